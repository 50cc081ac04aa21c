/*
 * Shows the register's names on the left and the linked ones on the right, with buttons that move
 * names between them. The constructor builds the controls from the declaration and binds the
 * detail fields to the linked rows, so whichever row is current in that dataset is the one
 * displayed. Selecting a name on the right makes its row current; link changes go through
 * PairListLinks, and fillLists then reloads both sides. Edits made in the panels stay pending in
 * the dataset until a selection, a move or closing the window stores them.
 */
#include "PairListWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "binders/FieldBinders.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "lookup/LookupDialog.h"
#include "rtf/RichText.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* readOnlyLine(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    ReadOnlyLook::apply(e);
    return e;
}

} // namespace

// The links are created in the initialiser list because the body opens and binds them. The
// declaration reference is used just while the constructor runs; slots that need it later read the
// copy held by m_links.
PairListWindow::PairListWindow(const PairListDeclaration& declaration, SharedState& state,
                               const QString& connectionName, QWidget* parent)
    : QDialog(parent), m_state(state), m_connection(connectionName),
      m_links(std::make_unique<PairListLinks>(declaration, state, connectionName))
{
    setObjectName(declaration.formName);
    // Open the links before the controls bind to them: a binder learns its field's rights then.
    m_links->refresh();
    setWindowTitle(declaration.caption);
    auto* layout = new QVBoxLayout(this);
    if (!declaration.title.isEmpty()) {
        auto* title = new QLabel(declaration.title, this);
        title->setObjectName(QStringLiteral("Title"));
        title->setAlignment(Qt::AlignCenter);
        QFont f = title->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        title->setFont(f);
        layout->addWidget(title);
    }
    if (declaration.contractHeader)
        buildHeader(layout, connectionName);

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* leftBox = new QVBoxLayout;
    auto* leftCaption = new QLabel(declaration.leftCaption, this);
    leftCaption->setObjectName(QStringLiteral("LeftCaption"));
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("ListBox1"));
    leftBox->addWidget(leftCaption);
    leftBox->addWidget(m_left, 1);
    body->addLayout(leftBox, 2);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    // The lambda captures locals by reference, which is fine because it is called here and not
    // kept; the connection itself stores the slot pointer and this window.
    auto addMove = [&](const QString& text, const char* name, void (PairListWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(48);
        connect(b, &QPushButton::clicked, this, slot);
        moves->addWidget(b);
    };
    addMove(QStringLiteral(">"), "sBitBtn2", &PairListWindow::linkSelected);
    addMove(QStringLiteral("<"), "sBitBtn3", &PairListWindow::unlinkSelected);
    addMove(QStringLiteral("X"), "sBitBtn4", &PairListWindow::unlinkAll);
    moves->addStretch();
    body->addLayout(moves);

    auto* rightBox = new QVBoxLayout;
    auto* rightCaption = new QLabel(declaration.rightCaption, this);
    rightCaption->setObjectName(QStringLiteral("RightCaption"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("ListBox2"));
    // Both objects need the filter: an item view receives key events itself, while mouse events
    // arrive at its viewport.
    m_right->installEventFilter(this);
    m_right->viewport()->installEventFilter(this);
    rightBox->addWidget(rightCaption);
    rightBox->addWidget(m_right, 1);
    if (!declaration.rightHintLines.isEmpty()) {
        auto* rightHint = new QLabel(declaration.rightHintLines.join(QLatin1Char('\n')), this);
        rightHint->setObjectName(QStringLiteral("RightHint"));
        rightBox->addWidget(rightHint);
    }
    body->addLayout(rightBox, 2);
    // Fires for the user's selection and also when linkSelected sets the current item; fillLists
    // blocks it while the list is rebuilt.
    connect(m_right, &QListWidget::currentRowChanged, this, [this] { showSelectedDetails(); });

    // Details of the selected link, read from the linked row's calculated fields.
    m_details = new QGroupBox(declaration.detailsTitle, this);
    m_details->setObjectName(QStringLiteral("Panel1"));
    auto* form = new QFormLayout(m_details);
    Dataset* rows = m_links->linkedRows();
    // Each detail is a line bound to one field of the current linked row. The object name is the
    // field name, and the binder is read-only so the value cannot be edited here.
    auto addDetail = [&](const QString& label, const QString& field) {
        auto* e = readOnlyLine(m_details);
        e->setObjectName(field);
        auto* binder = new LineEditBinder(e, rows, field);
        binder->setReadOnly(true);
        form->addRow(label, e);
    };
    // The name comes first for each declaration, so it is not repeated in the declared details.
    addDetail(QStringLiteral("NOME"), declaration.nameColumn);
    for (const auto& [label, field] : declaration.details)
        addDetail(label, field);
    if (declaration.designationPanel) {
        auto* info = new QPushButton(QStringLiteral("Informações sobre o gestor/fiscal"), m_details);
        info->setObjectName(QStringLiteral("sButton3"));
        connect(info, &QPushButton::clicked, this, &PairListWindow::showDesignation);
        form->addRow(info);
    }
    if (declaration.buildDetails) {
        declaration.buildDetails(*this, form, rows);
        // Leaving the panel stores what was typed in it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Stores when focus goes from a control inside the panel to one outside it, or to none
            // at all, as when another application is activated. Moving between two fields of the
            // panel stores nothing yet.
            if (old && m_details->isAncestorOf(old) && !(now && m_details->isAncestorOf(now)))
                m_links->postPending();
        });
    }
    // Hidden until there is a link to show; fillLists and showSelectedDetails decide when it
    // appears.
    m_details->hide();
    // The enabled state doubles as a flag: both places that show the panel test isEnabled(), so a
    // panel switched off here never appears. It is then left out of the layout but remains a child
    // of the window. The tax declaration, with neither details nor buildDetails, takes this
    // branch.
    if (declaration.details.isEmpty() && !declaration.buildDetails)
        m_details->setEnabled(false);   // nothing to show beyond the name in the list
    else
        body->addWidget(m_details, 3);

    if (declaration.designationPanel) {
        m_designation = buildDesignation();
        body->addWidget(m_designation, 3);
    }

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(declaration.hintLines.join(QLatin1Char('\n')), this);
    hint->setObjectName(QStringLiteral("Hint"));
    bottom->addWidget(hint);
    bottom->addStretch();
    if (declaration.designationPanel) {
        auto* designate = new QPushButton(QStringLiteral("I"), this);
        designate->setObjectName(QStringLiteral("sBitBtn1"));
        designate->setFixedWidth(32);
        connect(designate, &QPushButton::clicked, this, &PairListWindow::showDesignation);
        bottom->addWidget(designate);
    }
    if (!declaration.registerButton.isEmpty()) {
        auto* reg = new QPushButton(declaration.registerButton, this);
        reg->setObjectName(QStringLiteral("SpeedButton8"));
        connect(reg, &QPushButton::clicked, this, [this] {
            // A pending edit is stored before the register opens, so nothing half typed is left in
            // the linked rows meanwhile. The lists are reloaded afterwards, because names may have
            // been added to or removed from the register.
            if (openRegister) {
                m_links->postPending();
                openRegister(this);
            }
            fillLists();
        });
        bottom->addWidget(reg);
    }
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // Enter moves to the next control; no button is pressed by it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    resize(1100, 560);
}

PairListWindow::~PairListWindow() = default;

void PairListWindow::buildHeader(QVBoxLayout* layout, const QString& connectionName)
{
    layout->addLayout(contractHeaderLayout(this, m_state, connectionName));
}

// Builds the read-only header from the key in the shared state plus one row of REGISTRO. It takes
// the owner as a parameter and uses no window members, so it can serve other windows; the caller
// places the returned layout.
QGridLayout* contractHeaderLayout(QWidget* owner, const SharedState& state, const QString& connectionName)
{
    QDate start, end;
    QString objeto;
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.prepare(QStringLiteral(
        "select DTINICIO, DTFINAL, OBJETO from REGISTRO where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE"));
    q.bindValue(QStringLiteral(":ANO"), state.AnoAtual);
    q.bindValue(QStringLiteral(":CONTRATO"), state.ContratoAtual);
    q.bindValue(QStringLiteral(":ENTIDADE"), state.EntidadeAtual);
    // When the query fails or finds no row, the dates stay invalid and print as empty text, and
    // the object stays empty. Year, contract and entity are still shown, as they come from the
    // shared state.
    if (Database::exec(q) && q.next()) {
        start = q.value(0).toDate();
        end = q.value(1).toDate();
        objeto = RichtToStr(q.value(2).toByteArray());
    }
    auto* header = new QGridLayout;
    // Puts the label at the given column and its line in the next one, so the starts 0, 2, 4 and 6
    // fill columns 0 to 7.
    auto field = [&](int row, int col, const QString& label, const QString& text, const char* name) {
        header->addWidget(new QLabel(label, owner), row, col);
        auto* e = readOnlyLine(owner);
        e->setObjectName(QLatin1String(name));
        e->setText(text);
        header->addWidget(e, row, col + 1);
    };
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    field(0, 0, QStringLiteral("Ano"), QString::number(state.AnoAtual), "ANO");
    field(0, 2, QStringLiteral("Contrato"), state.ContratoAtual, "CONTRATO");
    field(0, 4, QStringLiteral("Início"), start.toString(fmt), "DTINICIO");
    field(0, 6, QStringLiteral("Término"), end.toString(fmt), "DTFINAL");
    header->addWidget(new QLabel(QStringLiteral("Entidade"), owner), 1, 0);
    auto* entity = readOnlyLine(owner);
    entity->setObjectName(QStringLiteral("ENTIDADE"));
    entity->setText(state.EntidadeAtual);
    // One row and seven columns from column 1, which reaches column 7 and lines up with the end of
    // the first row. The object below uses the same span.
    header->addWidget(entity, 1, 1, 1, 7);
    header->addWidget(new QLabel(QStringLiteral("Objeto"), owner), 2, 0, Qt::AlignTop);
    auto* obj = new QPlainTextEdit(objeto, owner);
    obj->setObjectName(QStringLiteral("OBJETO"));
    ReadOnlyLook::apply(obj);
    obj->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    obj->setMaximumHeight(64);
    header->addWidget(obj, 2, 1, 1, 7);
    // Column 3 holds the contract number, which takes the spare width when the window grows.
    header->setColumnStretch(3, 1);
    return header;
}

// Builds the second panel, for how a manager or inspector was designated. Name, function, act and
// date are bound to the current linked row. The kind is not bound: showDesignation reads TIPO into
// the radio buttons and closeDesignation writes it back.
QGroupBox* PairListWindow::buildDesignation()
{
    Dataset* rows = m_links->linkedRows();
    auto* panel = new QGroupBox(QStringLiteral("INFORMAÇÕES SOBRE O GESTOR/FISCAL"), this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* form = new QFormLayout(panel);
    m_designationName = readOnlyLine(panel);
    m_designationName->setObjectName(QStringLiteral("DesignationName"));
    auto* nameBinder = new LineEditBinder(m_designationName, rows, m_links->declaration().nameColumn);
    nameBinder->setReadOnly(true);
    form->addRow(m_designationName);

    auto* kindBox = new QGroupBox(QStringLiteral("Tipo de responsabilidade"), panel);
    kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto* kindLayout = new QHBoxLayout(kindBox);
    m_manager = new QRadioButton(QStringLiteral("Gestor"), kindBox);
    m_inspector = new QRadioButton(QStringLiteral("Fiscal"), kindBox);
    m_manager->setObjectName(QStringLiteral("Gestor"));
    m_inspector->setObjectName(QStringLiteral("Fiscal"));
    // The group makes the two buttons exclude each other; showDesignation lifts that for a moment
    // to be able to clear both.
    m_kind = new QButtonGroup(kindBox);
    m_kind->addButton(m_manager, 0);
    m_kind->addButton(m_inspector, 1);
    kindLayout->addWidget(m_manager);
    kindLayout->addWidget(m_inspector);
    form->addRow(kindBox);

    auto* function = readOnlyLine(panel);
    function->setObjectName(QStringLiteral("DesignationFunction"));
    auto* functionBinder = new LineEditBinder(function, rows, QStringLiteral("TIPOGESTOR"));
    functionBinder->setReadOnly(true);
    auto* pick = new QToolButton(panel);
    pick->setObjectName(QStringLiteral("SpeedButton7"));
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this] {
        // The rows are fetched again at the click, so the lambda captures nothing but the window.
        // Without a linked row there is nothing to write to, and the lookup is not opened.
        Dataset* rows = m_links->linkedRows();
        if (rows->isEmpty())
            return;
        const QString chosen = pickLookupValue(this, m_state, m_connection, 8, rows->asString(QStringLiteral("TIPOGESTOR")));
        // edit() is called just when the row is not being edited yet, so a change already pending
        // in another field is kept. The value is set in the row and waits there for the next
        // postPending.
        if (rows->isEditing() || rows->edit())
            rows->setValue(QStringLiteral("TIPOGESTOR"), chosen);
    });
    auto* functionRow = new QHBoxLayout;
    functionRow->addWidget(function, 1);
    functionRow->addWidget(pick);
    form->addRow(QStringLiteral("Descrição da função"), functionRow);

    auto* act = new QLineEdit(panel);
    act->setObjectName(QStringLiteral("DesignationAct"));
    act->setMaxLength(30);
    // Unlike the name and the function, this binder is left editable, so what is typed goes to
    // PORTARIA; the line accepts at most 30 characters.
    new LineEditBinder(act, rows, QStringLiteral("PORTARIA"));
    form->addRow(QStringLiteral("Portaria de designação"), act);

    auto* date = new TXDBDateEdit(panel);
    date->setObjectName(QStringLiteral("DesignationDate"));
    date->setDataSource(rows);
    date->setDataField(QStringLiteral("DTPORTARIA"));
    form->addRow(QStringLiteral("Dt da designação"), date);

    auto* close = new QPushButton(QStringLiteral("Fecha"), panel);
    close->setObjectName(QStringLiteral("sButton1"));
    connect(close, &QPushButton::clicked, this, &PairListWindow::closeDesignation);
    form->addRow(close);
    panel->hide();
    return panel;
}

void PairListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reloads on each show event, so the lists reflect what changed in the tables since the
    // constructor opened the links.
    fillLists();
}

void PairListWindow::fillLists()
{
    m_links->refresh();
    m_left->clear();
    m_left->addItems(m_links->available());
    {
        // Clearing and filling would emit currentRowChanged and run showSelectedDetails in the
        // middle of the rebuild, moving the dataset and the panel. The block ends with this scope,
        // before the panel's visibility is set.
        const QSignalBlocker block(m_right);
        m_right->clear();
        m_right->addItems(m_links->linked());
    }
    // With at least one link the panel appears even before a name is picked, showing the dataset's
    // current row. With no links, or with a panel switched off in the constructor, it stays
    // hidden.
    m_details->setVisible(m_details->isEnabled() && !m_links->linked().isEmpty());
}

void PairListWindow::linkSelected()
{
    QListWidgetItem* item = m_left->currentItem();
    if (!item)
        return;
    // The text is copied out first, because fillLists clears the left list and deletes the item.
    const QString name = item->text();
    // A refused link still reloads both lists, so they show what the table holds now.
    if (!m_links->link(name)) {
        fillLists();
        return;
    }
    fillLists();
    // Matching is exact and case-sensitive, as in PairListLinks, so linking "Ana" does not select
    // "ANA".
    const auto found = m_right->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        m_right->setCurrentItem(found.first());
    // Runs after the new link has become the current row, so the panel opens on the person just
    // linked and the designation can be filled in at once.
    if (m_designation)
        showDesignation();
}

void PairListWindow::unlinkSelected()
{
    QListWidgetItem* item = m_right->currentItem();
    if (!item)
        return;
    // The name is taken from the right list and its row is looked up by PairListLinks, so the
    // delete does not depend on which row was current before.
    m_links->unlink(item->text());
    // The panel was showing the row that is now gone; left open, its bound fields would show a
    // different person.
    if (m_designation)
        m_designation->hide();
    fillLists();
}

void PairListWindow::unlinkAll()
{
    // Stops at the first row that cannot be deleted. Rows removed before it stay removed, and the
    // reload below shows the ones that remain.
    m_links->unlinkAll();
    if (m_designation)
        m_designation->hide();
    fillLists();
}

void PairListWindow::showSelectedDetails()
{
    // Hidden first, so that when no name is selected or its link cannot be found, the panel does
    // not go on showing the previous row.
    m_details->hide();
    QListWidgetItem* item = m_right->currentItem();
    if (!item)
        return;
    // The edit belongs to the row that was current until now, so it has to be stored before
    // select() moves to another one.
    m_links->postPending();
    // The row is made current even when the details panel is switched off, as in the tax window;
    // just the callback and the display are skipped. The callback runs before the panel is shown,
    // so what it sets up is in place when the user sees it.
    if (m_links->select(item->text()) && m_details->isEnabled()) {
        if (m_links->declaration().onLinkSelected)
            m_links->declaration().onLinkSelected(*m_links->linkedRows());
        m_details->show();
    }
}

void PairListWindow::showDesignation()
{
    if (!m_designation)
        return;
    Dataset* rows = m_links->linkedRows();
    if (rows->isEmpty())
        return;
    const QString kind = rows->asString(QStringLiteral("TIPO"));
    // An exclusive group refuses to uncheck its checked button. Lifting the rule lets both be
    // cleared when TIPO is neither "G" nor "F"; otherwise the choice of the person shown before
    // would remain. With "F", Gestor is cleared and Fiscal checked.
    m_kind->setExclusive(false);
    m_manager->setChecked(kind == QLatin1String("G"));
    m_inspector->setChecked(kind == QLatin1String("F"));
    m_kind->setExclusive(true);
    m_designation->show();
}

void PairListWindow::closeDesignation()
{
    Dataset* rows = m_links->linkedRows();
    // Writes "G" when Gestor is checked and "F" otherwise. The row is put into editing first if
    // needed, and the value then waits with the other changes of the panel until postPending
    // stores them.
    if (!rows->isEmpty() && (rows->isEditing() || rows->edit()))
        rows->setValue(QStringLiteral("TIPO"), m_manager->isChecked() ? QStringLiteral("G") : QStringLiteral("F"));
    m_designation->hide();
}

void PairListWindow::done(int result)
{
    // QDialog routes accept and reject through here, so the last edit is stored whether the window
    // is closed by its button or by Escape.
    m_links->postPending();
    QDialog::done(result);
}

void PairListWindow::keyPressEvent(QKeyEvent* event)
{
    // Handles both Enter keys, the main one and the keypad's. Returning without the base call
    // keeps QDialog from pressing a default button; other keys, Escape among them, go on to it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Needed because a click on the row that is already current emits no currentRowChanged, although
// the details may be hidden or the dataset may stand on another row. The event is not consumed:
// the base class decides the result, and the list handles it as usual.
bool PairListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys and clicks on the linked list reselect the current link, like its selection change.
    if ((watched == m_right || watched == m_right->viewport())
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
        showSelectedDetails();
    return QDialog::eventFilter(watched, event);
}
