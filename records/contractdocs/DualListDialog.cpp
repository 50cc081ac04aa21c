/*
 * Lets the user split a set of names between two sorted lists. Buttons and double clicks all end
 * in the static move(), which takes an item out of one list and adds its text to the other, so a
 * name is transferred and not copied. The caller fills the lists with setLists(), calls run(), and
 * reads rightItems() if that returned true. Cancelling does not put the lists back, so their
 * contents mean something only after an OK.
 */
#include "DualListDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One runner shared by all dialogs of the process, created on first use. It starts empty, which
// run() takes as the order to show the real dialog.
DualListDialog::Runner& runnerSlot()
{
    static DualListDialog::Runner runner;
    return runner;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

DualListDialog::DualListDialog(const QString& caption, const QString& leftCaption, const QString& rightCaption,
                               QWidget* parent)
    : QDialog(parent), m_left(new QListWidget(this)), m_right(new QListWidget(this))
{
    setObjectName(QStringLiteral("DualListDialog1"));
    setWindowTitle(caption);
    m_left->setObjectName(QStringLiteral("SrcList"));
    m_right->setObjectName(QStringLiteral("DstList"));
    for (QListWidget* l : {m_left, m_right}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Both lists keep themselves in text order, so leftItems() and rightItems() return sorted
        // names, whatever order they were given or moved in.
        l->setSortingEnabled(true);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(leftCaption, this), 0, 0);
    grid->addWidget(new QLabel(rightCaption, this), 0, 2);
    grid->addWidget(m_left, 1, 0);
    grid->addWidget(m_right, 1, 2);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    auto add = [&](const QString& text, const char* name, std::function<void()> f) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Without this a button in a dialog can become the one that Enter presses, and Enter would
        // move items instead of confirming.
        b->setAutoDefault(false);
        b->setFixedWidth(48);
        connect(b, &QPushButton::clicked, this, std::move(f));
        moves->addWidget(b);
    };
    add(QStringLiteral(">"), "IncludeBtn", [this] { moveRight(); });
    add(QStringLiteral(">>"), "IncAllBtn", [this] { moveAllRight(); });
    add(QStringLiteral("<"), "ExcludeBtn", [this] { moveLeft(); });
    add(QStringLiteral("<<"), "ExAllBtn", [this] { moveAllLeft(); });
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    connect(m_left, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { moveRight(i->text()); });
    connect(m_right, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { moveLeft(i->text()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);
    resize(900, 480);
}

// Replaces the contents of both lists. Names are not compared between them, so the caller must
// leave out of the left list what it puts in the right one.
void DualListDialog::setLists(const QStringList& left, const QStringList& right)
{
    m_left->clear();
    m_right->clear();
    m_left->addItems(left);
    m_right->addItems(right);
}

QStringList DualListDialog::leftItems() const { return itemsOf(m_left); }
QStringList DualListDialog::rightItems() const { return itemsOf(m_right); }

void DualListDialog::move(QListWidget* from, QListWidget* to, const QString& item)
{
    // The texts are copied before anything moves, because the loop below deletes the items that
    // the selection points to.
    QStringList names;
    if (!item.isEmpty())
        names << item;
    else
        for (QListWidgetItem* i : from->selectedItems())
            names << i->text();
    for (const QString& name : names) {
        // The match is exact and case sensitive, and a name that is not there is skipped. With
        // duplicates one item moves per entry: two selected items "A" give two entries, and each
        // pass takes the first "A" left.
        const auto found = from->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found.isEmpty())
            continue;
        // takeItem() hands ownership to the caller, so the item must be deleted here.
        delete from->takeItem(from->row(found.first()));
        to->addItem(name);
    }
}

void DualListDialog::moveRight(const QString& item) { move(m_left, m_right, item); }
void DualListDialog::moveLeft(const QString& item) { move(m_right, m_left, item); }

void DualListDialog::moveAllRight()
{
    // Walks a snapshot of the names, since each move shortens the list itself.
    for (const QString& name : leftItems())
        move(m_left, m_right, name);
}

void DualListDialog::moveAllLeft()
{
    for (const QString& name : rightItems())
        move(m_right, m_left, name);
}

bool DualListDialog::run()
{
    // A runner that is set replaces exec() entirely and its result is returned as the answer;
    // setting an empty one brings the modal dialog back.
    if (runnerSlot())
        return runnerSlot()(*this);
    return exec() == QDialog::Accepted;
}

void DualListDialog::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}
