/*
 * Lets the user compose a contract listing and preview it. One ReportComposition holds the
 * choices: the title, the situation and the sort ticks are passed to it as they change, while the
 * column and move buttons ask it to change and then redraw the lists from its answer. GerarClick
 * takes the SQL and its parameters from the composition, opens the rows on the named connection
 * and hands them to the preview with the page that composedReport lays out. The rules on width and
 * order therefore belong to the composition, not to the widgets.
 */
#include "ReportComposerWindow.h"

#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "db/Dataset.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page is laid out in screen pixels at 96 dpi; the report layer measures in millimetres.
double mmOf(int pixels)
{
    return pixels * 25.4 / 96.0;
}

// Each column leaves this much of its width blank on its right: a right-aligned value would
// otherwise end where the next column's text begins and read as one number with it.
constexpr double kColumnGapMm = 2.0;

// The parent owns the button, so the returned pointer is only for wiring and layout and must not
// be deleted by the caller.
QToolButton* arrow(Qt::ArrowType type, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(type);
    b->setObjectName(name);
    return b;
}

} // namespace

// Walks the chosen columns and their left edges with one index, so the composition must give an
// edge for each chosen column, in the same order.
ReportLayout composedReport(const ReportComposition& composition)
{
    ReportLayout r;
    r.title = composition.title;
    r.titlePointSize = 10;
    r.orientation = composition.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QVector<ComposerColumn> columns = composition.chosenColumns();
    const QVector<int> lefts = composition.columnLefts();
    ReportLine headings, values;
    for (int i = 0; i < columns.size(); ++i) {
        const ComposerColumn& c = columns[i];
        const double left = mmOf(lefts[i]);
        // A column's width counts in steps of 5 pixels: a width of 20 is 100 pixels, or 26.46 mm,
        // and 24.46 mm remain for the text once the gap is taken off. The left edge is not moved,
        // so the whole gap falls on the right.
        const double width = mmOf(c.width * 5) - kColumnGapMm;
        headings.items << ReportItem::label(c.label, left, width).bolded();
        ReportItem value = ReportItem::value(c.field, left, width);
        // Amounts are set to the right with two decimals, so that their digits stand under one
        // another down the page.
        if (c.money)
            value.right().formatted(QStringLiteral("#,###,###,##0.00"));
        values.items << value;
    }
    // Headings and values are one line each, filled by the same loop, so both hold the same items
    // in the same order and at the same places.
    r.headings.lines = {headings};
    r.headings.ruleBelow = 0.2;
    r.detail.lines = {values};
    return r;
}

// The shared state is kept by reference and read again when the report is generated, so it must
// outlive the window.
ReportComposerWindow::ReportComposerWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm109"));
    setWindowTitle(QStringLiteral("Monta relatório"));

    auto* heading = new QLabel(QStringLiteral("MONTAR RELATÓRIO"), this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    heading->setFont(bold);

    auto* titleLabel = new QLabel(QStringLiteral("Título"), this);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("Edit1"));
    titleLabel->setBuddy(m_title);
    // The title is kept in capitals as it is typed.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is saved and put back; otherwise
        // typing in the middle of a title would jump to the end after each letter. textEdited is
        // not emitted for setText, so this handler does not call itself.
        const int cursor = m_title->cursorPosition();
        m_title->setText(text.toUpper());
        m_title->setCursorPosition(cursor);
    });
    // textChanged, unlike textEdited, is also emitted when the text is set from code, so the
    // composition hears of both kinds of change.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) { m_composition.setTitle(text); });

    auto* tabs = new QTabWidget(this);
    auto* fieldsPage = new QWidget(tabs);
    fieldsPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* sortPage = new QWidget(tabs);
    sortPage->setObjectName(QStringLiteral("TabSheet2"));
    tabs->addTab(fieldsPage, QStringLiteral("Definindo campos"));
    tabs->addTab(sortPage, QStringLiteral("Ordenando"));

    m_available = new QListWidget(fieldsPage);
    m_available->setObjectName(QStringLiteral("ListBox1"));
    m_chosen = new QListWidget(fieldsPage);
    m_chosen->setObjectName(QStringLiteral("ListBox2"));
    auto* include = arrow(Qt::RightArrow, QStringLiteral("IncluirCampo"), fieldsPage);
    auto* remove = arrow(Qt::LeftArrow, QStringLiteral("RemoverCampo"), fieldsPage);
    auto* up = arrow(Qt::UpArrow, QStringLiteral("CampoUP"), fieldsPage);
    auto* down = arrow(Qt::DownArrow, QStringLiteral("CampoDown"), fieldsPage);
    connect(include, &QToolButton::clicked, this, [this] { IncluirCampoClick(); });
    connect(remove, &QToolButton::clicked, this, [this] { RemoverCampoClick(); });
    connect(up, &QToolButton::clicked, this, [this] { CampoUPClick(); });
    connect(down, &QToolButton::clicked, this, [this] { CampoDownClick(); });

    auto* situationBox = new QGroupBox(QStringLiteral("Situação dos contratos"), fieldsPage);
    situationBox->setObjectName(QStringLiteral("RadioGroup1"));
    m_situation = new QButtonGroup(situationBox);
    auto* situationRow = new QHBoxLayout(situationBox);
    const QStringList situations = {QStringLiteral("Ativos"), QStringLiteral("Encerrados"), QStringLiteral("Ativos e Encerrados")};
    // The button's id is its index here and is cast straight to ReportComposition::Situation on a
    // click, so the captions must stay in the numeric order of that enumeration.
    for (int i = 0; i < situations.size(); ++i) {
        auto* radio = new QRadioButton(situations[i], situationBox);
        m_situation->addButton(radio, i);
        situationRow->addWidget(radio);
    }
    // Checking a button from code does not emit idClicked, so the composition is not told of this
    // choice: its own starting situation has to be the one with value 0.
    m_situation->button(0)->setChecked(true);
    connect(m_situation, &QButtonGroup::idClicked, this,
            [this](int id) { m_composition.situation = ReportComposition::Situation(id); });

    auto* fields = new QGridLayout(fieldsPage);
    fields->addWidget(new QLabel(QStringLiteral("Lista de campos"), fieldsPage), 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Campos selecionados"), fieldsPage), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Ordem de impressão"), fieldsPage), 0, 3);
    fields->addWidget(m_available, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(include);
    moves->addWidget(remove);
    moves->addStretch();
    fields->addLayout(moves, 1, 1);
    fields->addWidget(m_chosen, 1, 2);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    fields->addLayout(order, 1, 3);
    fields->addWidget(situationBox, 2, 0, 1, 4);

    m_sort = new QListWidget(sortPage);
    m_sort->setObjectName(QStringLiteral("CheckListBox1"));
    auto* sortUp = arrow(Qt::UpArrow, QStringLiteral("OrdemUp"), sortPage);
    auto* sortDown = arrow(Qt::DownArrow, QStringLiteral("OrdemDown"), sortPage);
    connect(sortUp, &QToolButton::clicked, this, [this] { OrdemUpClick(); });
    connect(sortDown, &QToolButton::clicked, this, [this] { OrdemDownClick(); });
    // The row in the widget is passed on as the row in the composition's sort list, so the two
    // must keep the same order; refreshSort rebuilds the widget after each move for that reason.
    connect(m_sort, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_composition.setSortChecked(m_sort->row(item), item->checkState() == Qt::Checked);
    });
    auto* sorting = new QGridLayout(sortPage);
    sorting->addWidget(new QLabel(QStringLiteral("Ordenar por ..."), sortPage), 0, 0);
    sorting->addWidget(m_sort, 1, 0);
    auto* sortMoves = new QVBoxLayout;
    sortMoves->addStretch();
    sortMoves->addWidget(sortUp);
    sortMoves->addWidget(sortDown);
    sortMoves->addStretch();
    sorting->addLayout(sortMoves, 1, 1);

    auto* generate = new QPushButton(QStringLiteral("Gerar"), this);
    generate->setObjectName(QStringLiteral("Gerar"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton1"));
    connect(generate, &QPushButton::clicked, this, [this] { GerarClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(generate);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(titleRow);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // The first fill comes after the widgets exist, since both methods write to them; -1 leaves
    // the sort list without a selected row.
    refreshLists();
    refreshSort(-1);
    resize(620, 460);
}

// May be null, which is why the callers test it before showing a message.
Prompter* ReportComposerWindow::prompter() const
{
    return Prompter::instance();
}

// Enter moves on to the next field. Left to QDialog it would press the default button and could
// start the report while the user is still typing the title. Other keys go to the base class, so
// Escape still closes the window.
void ReportComposerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Rebuilds both lists from the composition. The selection is given by label because rows shift
// when a column changes sides; a label that is not in the list selects nothing.
void ReportComposerWindow::refreshLists(const QString& selectChosen, const QString& selectAvailable)
{
    auto fill = [](QListWidget* list, const QStringList& items, const QString& select) {
        list->clear();
        list->addItems(items);
        const int at = int(items.indexOf(select));
        if (at >= 0)
            list->setCurrentRow(at);
    };
    fill(m_available, m_composition.available(), selectAvailable);
    fill(m_chosen, m_composition.chosen(), selectChosen);
}

void ReportComposerWindow::refreshSort(int select)
{
    // Without the blocker, setting an item's flags would emit itemChanged while its check state is
    // still unset. The handler would read that as unticked and clear the entry's tick in the
    // composition in the middle of this loop.
    const QSignalBlocker quiet(m_sort);
    m_sort->clear();
    for (const ReportComposition::SortEntry& e : m_composition.sortList()) {
        auto* item = new QListWidgetItem(e.label, m_sort);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (select >= 0)
        m_sort->setCurrentRow(select);
}

// The composition decides whether the column goes in. A refusal leaves the lists as they are and
// shows a message only when the reason is the page's width.
void ReportComposerWindow::IncluirCampoClick()
{
    QListWidgetItem* item = m_available->currentItem();
    if (!item)
        return;
    // The label is copied because refreshLists clears the list and deletes the item it came from.
    const QString label = item->text();
    bool tooWide = false;
    if (!m_composition.include(label, &tooWide)) {
        if (tooWide && prompter())
            prompter()->information(ReportComposition::tooWideMessage());
        return;
    }
    refreshLists(label);
}

// The removed column is selected in the available list, so the include arrow can bring it straight
// back.
void ReportComposerWindow::RemoverCampoClick()
{
    QListWidgetItem* item = m_chosen->currentItem();
    if (!item)
        return;
    const QString label = item->text();
    if (m_composition.remove(label))
        refreshLists({}, label);
}

void ReportComposerWindow::moveChosen(int step)
{
    const int row = m_chosen->currentRow();
    if (row < 0)
        return;
    // The row returned by the composition is used rather than row plus step, which leaves the ends
    // of the list to the composition. Selecting the moved column again lets repeated clicks carry
    // the same one along.
    const int to = m_composition.moveChosen(row, step);
    refreshLists(m_composition.chosen().value(to));
}

void ReportComposerWindow::moveSort(int step)
{
    const int row = m_sort->currentRow();
    if (row < 0)
        return;
    refreshSort(m_composition.moveSort(row, step));
}

bool ReportComposerWindow::GerarClick()
{
    // With no column chosen there is nothing to print, and the method ends without a message.
    if (m_composition.chosen().isEmpty())
        return false;
    const ReportComposition::Statement s = m_composition.statement(m_state.UsuarioNome, m_state.UsuarioTipo);
    // The rows live only until this method returns, so the preview has to be done with them by
    // then.
    QueryDataset rows(s.sql);
    rows.setConnectionName(m_connection);
    for (const auto& [name, value] : s.params)
        rows.setParam(name, value);
    {
        // The wait cursor covers only the reading and is restored before either outcome, so
        // neither the warning nor the preview appears under it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = rows.open(Dataset::ErrorPolicy::Quiet);
        QApplication::restoreOverrideCursor();
        if (!opened) {
            if (prompter())
                prompter()->warning(QStringLiteral("Não foi possível ler os dados do relatório."), windowTitle());
            return false;
        }
    }
    // An empty selection still prints its page, with the headings alone.
    return previewReport(composedReport(m_composition), rows,
                         companyReportHeader(QSqlDatabase::database(m_connection, false)), this);
}

void openReportComposer(SharedState& state, const QString& connectionName, QWidget* owner)
{
    // The composition belongs to the window, so the choices are lost on closing and each opening
    // starts afresh.
    ReportComposerWindow window(state, connectionName, owner);
    window.exec();
}
