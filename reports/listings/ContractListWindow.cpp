/*
 * Runs the dialog where the user picks a kind of contract list, filters and sorts it, then
 * previews it in print or exports it to a spreadsheet. The constructor builds the controls, and
 * FormShow() fills their lists from the database each time the window is shown. Both buttons end
 * in openContracts(), which has build() turn the panel into a statement, binds its values,
 * attaches the balance lookups and opens the dataset. build() also stores the days in m_diasTempo,
 * which the titles and the sheet header read, so they must be filled after the contracts are
 * opened.
 */
#include "ContractListWindow.h"

#include "banner/TitlePanel.h"
#include "ContractListDetails.h"
#include "ContractListReport.h"
#include "ListingReport.h"
#include "ReportRenderer.h"
#include "Prompter.h"
#include "calc/ContractBalance.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "lookup/LookupDialog.h"
#include "numedit/NumEdit.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <tuple>

namespace {

// A combo showing its own "all" text does not filter. The same texts are the defaults of
// ContractListPanel, so a wording changed here has to be changed there as well.
const QString kAllTypes = QStringLiteral("Todos os tipos");
const QString kAllUnits = QStringLiteral("Todas as unidades de negócio");
const QString kAllEntities = QStringLiteral("Todas as entidades");
const QString kAllEntityTypes = QStringLiteral("Todos os tipos de entidade");
const QString kAllNatures = QStringLiteral("Todas as naturezas de despesa");
const QString kAllModalities = QStringLiteral("Todas as modalidades de licitação");

// The position of a text becomes its radio id and is cast straight to ContractListKind, so the
// order must follow the enumeration.
const char* const kKinds[] = {"Contratos vencidos (tempo)", "Contratos ativos", "Contratos encerrados (tempo)",
                              "Todos os contratos (inclusive encerrados)", "Contratos à vencer (tempo)",
                              "Contratos ativos na data "};

// Positions 0 to 9 travel as the order index to the statement builder, which picks the sort from a
// fixed list; reordering the texts alone would sort by something other than what the user reads.
// The eleventh item is added in buildOrderBoxes().
const char* const kOrders[] = {"Unidade de negócio", "Entidade contratual", "Ano, Contrato", "Número do contrato",
                               "Data de início", "Processo", "Natureza da despesa", "Tipo de contrato",
                               "Fase em que se encontra", "Data de término (vencimento)"};

QString notAvailable()
{
    return QStringLiteral("Esta função ainda não está disponível nesta versão do programa.");
}

// Button ids are the item positions, so checkedId() can be used directly as an index or a kind. If
// `checked` matches no item nothing is selected, and checkedId() then gives -1.
QButtonGroup* radios(QGroupBox* box, const QStringList& items, int checked, Qt::Orientation flow = Qt::Vertical)
{
    auto* group = new QButtonGroup(box);
    QBoxLayout* layout = flow == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    if (QAbstractButton* b = group->button(checked))
        b->setChecked(true);
    return group;
}

} // namespace

// The build calls must come before the layout code, which places members they create, such as
// m_orderBox, m_timeBox and m_calc. Their order matters too: Qt's default focus chain follows the
// creation of the widgets, and Enter walks along it.
ContractListWindow::ContractListWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Relatórios de contratos"));

    QLabel* title = titlePanel(QStringLiteral("RELATÓRIOS DE CONTRATOS"), this);
    QGroupBox* kindBox = buildKindBox();
    QGroupBox* amendmentOrderBox = buildOrderBoxes();
    QGroupBox* filters = buildFilters();
    QGroupBox* originalBox = buildOriginalBox();
    QGroupBox* rangeBox = buildRangeBox();
    buildTimeBox();
    buildDateBox();
    buildIncludeBoxes();

    auto* print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("sButton1"));
    auto* exportButton = new QPushButton(QStringLiteral("Exporta para planilha"), this);
    exportButton->setObjectName(QStringLiteral("sButton2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take Enter as a click before keyPressEvent() could move the focus on.
    for (QPushButton* b : {print, exportButton})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { sButton1Click(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { sButton2Click(); });

    auto* left = new QVBoxLayout;
    left->addWidget(kindBox);
    left->addWidget(m_orderBox);
    left->addStretch();

    auto* boxes = new QGridLayout;
    boxes->addWidget(m_amendments, 0, 0);
    boxes->addWidget(m_apostilles, 1, 0);
    boxes->addWidget(m_managers, 2, 0);
    boxes->addWidget(m_unitManager, 0, 1);
    boxes->addWidget(m_contacts, 1, 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(originalBox);
    lower->addWidget(rangeBox, 1);

    auto* right = new QVBoxLayout;
    // Tighter than the style's spacing: the column is the window's tallest, and the window must fit a
    // 680-pixel desktop with its title bar.
    right->setSpacing(3);
    right->addWidget(filters);
    right->addLayout(lower);
    right->addWidget(m_timeBox);
    right->addWidget(m_dateBox);
    auto* blocks = new QHBoxLayout;
    blocks->addLayout(boxes, 1);
    blocks->addWidget(amendmentOrderBox);
    right->addLayout(blocks);
    right->addStretch();

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_calc);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(exportButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
}

// Left: the report kind.
QGroupBox* ContractListWindow::buildKindBox()
{
    auto* kindBox = new QGroupBox(QStringLiteral("Seleção do relatório"), this);
    kindBox->setObjectName(QStringLiteral("RadioGroup1"));
    QStringList kinds;
    for (const char* k : kKinds)
        kinds << QString::fromUtf8(k);
    m_kind = radios(kindBox, kinds, 0);
    // idClicked comes from the user's clicks and not from setChecked(), which is why FormShow()
    // calls RadioGroup1Click() itself.
    connect(m_kind, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    return kindBox;
}

// The contracts' order (rg1, kept in m_orderBox) and the amendments' order, which is returned.
QGroupBox* ContractListWindow::buildOrderBoxes()
{
    m_orderBox = new QGroupBox(QStringLiteral("Ordenar contratos por ... "), this);
    m_orderBox->setObjectName(QStringLiteral("rg1"));
    QStringList orders;
    for (const char* o : kOrders)
        orders << QString::fromUtf8(o);
    // Gets id 10, the button that FormShow() shows or hides according to the tender setting.
    orders << QStringLiteral("Modalidade de licitação");
    m_order = radios(m_orderBox, orders, 0);

    auto* amendmentOrderBox = new QGroupBox(QStringLiteral("Ordenar o aditivos por ... "), this);
    amendmentOrderBox->setObjectName(QStringLiteral("rg2"));
    m_amendmentOrder = radios(amendmentOrderBox, {QStringLiteral("Nº aditivo"), QStringLiteral("Data início"),
                                                  QStringLiteral("Data término")}, 0);
    return amendmentOrderBox;
}

// Right: the filters.
QGroupBox* ContractListWindow::buildFilters()
{
    auto* filters = new QGroupBox(this);
    filters->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(filters);
    grid->setColumnStretch(1, 1);
    // In each of these calls the number after the "all" text is the lookup kind that the row's
    // button passes to pickLookupValue(), and the number after the grid is the row.
    m_type = combo(QStringLiteral("ComboBox1"), kAllTypes, 5, QStringLiteral("SpeedButton3"), filters, grid, 0,
                   QStringLiteral("Tipo de contrato"));
    m_unit = combo(QStringLiteral("ComboBox2"), kAllUnits, 2, QStringLiteral("SpeedButton4"), filters, grid, 1,
                   QStringLiteral("Unidade de negócio"));
    m_entity = combo(QStringLiteral("ComboBox3"), kAllEntities, 1, QStringLiteral("SpeedButton5"), filters, grid, 2,
                     QStringLiteral("Entidade"));
    m_entityType = combo(QStringLiteral("ComboBox4"), kAllEntityTypes, 4, QStringLiteral("SpeedButton6"), filters, grid, 3,
                         QStringLiteral("Tipo de entidade"));
    m_nature = combo(QStringLiteral("ComboBox5"), kAllNatures, 3, QStringLiteral("SpeedButton7"), filters, grid, 4,
                     QStringLiteral("Natureza da despesa"));
    m_modality = combo(QStringLiteral("ComboBox6"), kAllModalities, 10, QStringLiteral("SpeedButton1"), filters, grid, 5,
                       QStringLiteral("Modalidade de licitação"));
    // combo() returns only the combo, so the label is fetched back from the cell where combo() put
    // it and the button by its object name. Moving the modality to another row means changing the
    // 5 here too, since FormShow() hides all three together.
    m_modalityLabel = qobject_cast<QLabel*>(grid->itemAtPosition(5, 0)->widget());
    m_modalityButton = findChild<QToolButton*>(QStringLiteral("SpeedButton1"));

    grid->addWidget(new QLabel(QStringLiteral("Fase"), filters), 6, 0);
    auto* phaseRow = new QHBoxLayout;
    m_allPhases = new QCheckBox(QStringLiteral("Todas"), filters);
    m_allPhases->setObjectName(QStringLiteral("CheckBox3"));
    m_allPhases->setChecked(true);
    m_phase = new QComboBox(filters);
    m_phase->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // Matches the ticked "Todas" above; the toggled handler takes over from here.
    m_phase->setEnabled(false);
    phaseRow->addWidget(m_allPhases);
    phaseRow->addWidget(m_phase, 1);
    grid->addLayout(phaseRow, 6, 1, 1, 2);
    connect(m_allPhases, &QCheckBox::toggled, this, [this](bool all) { m_phase->setEnabled(!all); });
    // activated is sent for the user's choices only, so filling and clearing the combo in
    // FormShow() does not touch the chosen phase. What is kept is the phase's NUMERO from the item
    // data, not its position in the list.
    connect(m_phase, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_faseEscolhida = m_phase->itemData(index).toInt();
    });
    return filters;
}

QGroupBox* ContractListWindow::buildOriginalBox()
{
    // The positions 0, 1 and 2 are the values ContractListPanel expects in `original`; 2, "Ambos",
    // is the starting choice.
    auto* originalBox = new QGroupBox(QStringLiteral("Original"), this);
    originalBox->setObjectName(QStringLiteral("RadioGroup3"));
    // In a row, beside the range, so that the window fits a small screen's height.
    m_original = radios(originalBox, {QStringLiteral("Possui"), QStringLiteral("Não possui"), QStringLiteral("Ambos")}, 2,
                        Qt::Horizontal);
    return originalBox;
}

QGroupBox* ContractListWindow::buildRangeBox()
{
    auto* rangeBox = new QGroupBox(QStringLiteral("Faixa (valor contratual)"), this);
    auto* rangeRow = new QHBoxLayout(rangeBox);
    m_lower = new TXNumEdit(rangeBox);
    m_lower->setObjectName(QStringLiteral("XNumEdit1"));
    m_upper = new TXNumEdit(rangeBox);
    m_upper->setObjectName(QStringLiteral("XNumEdit2"));
    rangeRow->addWidget(m_lower);
    rangeRow->addWidget(new QLabel(QStringLiteral("a"), rangeBox));
    rangeRow->addWidget(m_upper);
    return rangeBox;
}

// The days and the period are two ways to say the same thing, and the exit handlers keep them in
// step. Typing 01/03 as the start sets the days to 0, and leaving the end empty then makes the
// period 01/03 to 01/03. The days field gets its first text in FormShow().
void ContractListWindow::buildTimeBox()
{
    m_timeBox = new QGroupBox(QStringLiteral("Tempo"), this);
    m_timeBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* timeGrid = new QGridLayout(m_timeBox);
    m_days = new QLineEdit(m_timeBox);
    m_days->setObjectName(QStringLiteral("Edit1"));
    m_days->setMaximumWidth(80);
    m_from = new TXDateEdit(m_timeBox);
    m_from->setObjectName(QStringLiteral("DateEdit1"));
    m_to = new TXDateEdit(m_timeBox);
    m_to->setObjectName(QStringLiteral("DateEdit2"));
    timeGrid->addWidget(new QLabel(QStringLiteral("Dias"), m_timeBox), 0, 0);
    timeGrid->addWidget(m_days, 0, 1);
    timeGrid->addWidget(m_from, 0, 2);
    timeGrid->addWidget(new QLabel(QStringLiteral("a"), m_timeBox), 0, 3);
    timeGrid->addWidget(m_to, 0, 4);
    timeGrid->addWidget(new QLabel(QStringLiteral("Representa a quantidade de dias: vencidos há quantos dias, "), m_timeBox), 1, 0, 1, 5);
    timeGrid->addWidget(new QLabel(QStringLiteral("à vencer daqui a quantos dias ou encerrados há quantos dias."), m_timeBox), 2, 0, 1, 5);
    timeGrid->addWidget(new QLabel(QStringLiteral("Obs.: Tempo zero apresenta todos e \npoderá informar um período para data final."),
                                   m_timeBox), 3, 0, 1, 5);
    connect(m_days, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
    // A start date means a period: the days give way to it.
    connect(m_from, &TXDateEdit::OnExit, this, [this] {
        // An empty start date leaves the typed days alone. setText() does not raise
        // editingFinished, so Edit1Exit() does not run for this change.
        if (m_from->dateValue().isValid())
            m_days->setText(QStringLiteral("0"));
    });

    // An empty end date is the start date: a one-day period.
    connect(m_to, &TXDateEdit::OnExit, this, [this] {
        if (!m_to->dateValue().isValid())
            m_to->setDateValue(m_from->dateValue());
    });
}

void ContractListWindow::buildDateBox()
{
    m_dateBox = new QGroupBox(QStringLiteral("Data para consulta de contratos ativos por período"), this);
    m_dateBox->setObjectName(QStringLiteral("GroupBox3"));
    m_date = new TXDateEdit(m_dateBox);
    m_date->setObjectName(QStringLiteral("DateEdit3"));
    (new QHBoxLayout(m_dateBox))->addWidget(m_date);
    // Stays hidden until RadioGroup1Click() sees the kind that lists by this date.
    m_dateBox->hide();
}

// What the report adds to each contract, and the spreadsheet program to export with.
void ContractListWindow::buildIncludeBoxes()
{
    // The boxes are children of the window and start unticked; the constructor places them, with
    // m_calc going to the button row instead of the group of includes.
    auto check = [this](const QString& name, const QString& caption) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(name);
        return b;
    };
    m_amendments = check(QStringLiteral("CheckBox1"), QStringLiteral("Incluir a relação de aditivos "));
    m_apostilles = check(QStringLiteral("CheckBox4"), QStringLiteral("Incluir a relação de apostilamentos"));
    m_managers = check(QStringLiteral("CheckBox6"), QStringLiteral("Incluir gestores dos contratos"));
    m_unitManager = check(QStringLiteral("CheckBox7"), QStringLiteral("Incluir gerente da unidade de negócio"));
    m_contacts = check(QStringLiteral("CheckBox5"), QStringLiteral("Incluir contatos do contrato"));
    m_calc = check(QStringLiteral("CheckBox2"), QStringLiteral("Exportar utilizando planilha do OpenOffice"));
}

// Builds one filter row: label, editable combo and lookup button. The "all" text must be the first
// item, because fillCombo() reads it back from position 0 before refilling the list.
QComboBox* ContractListWindow::combo(const QString& name, const QString& allItem, int lookupKind, const QString& buttonName,
                                     QWidget* parent, QGridLayout* grid, int row, const QString& label)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // Without this, pressing Enter on a typed text would add that text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItem(allItem);
    c->setMinimumContentsLength(36);
    auto* button = new QToolButton(parent);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Consulta dinâmica"));
    // The current text goes into the lookup and whatever it returns replaces it, so the filter can
    // hold a value that is not among the combo's items.
    connect(button, &QToolButton::clicked, this, [this, c, lookupKind] {
        c->setEditText(pickLookupValue(this, m_state, m_connection, lookupKind, c->currentText()));
    });
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(c, row, 1);
    grid->addWidget(button, row, 2);
    return c;
}

// The messages raised in this window test the result for null first, so without a prompter they
// are skipped and the work goes on. SheetExport::deliver() is handed the pointer as it is.
Prompter* ContractListWindow::prompter() const
{
    return Prompter::instance();
}

// Clears before filling, so showing the window again does not double the entries, and ends on the
// "all" item, which drops an earlier filter. Parameter names are given without the colon, which is
// added when they are bound.
void ContractListWindow::fillCombo(QComboBox* combo, const QString& sql, const QVector<QPair<QString, QVariant>>& params)
{
    const QString all = combo->itemText(0);
    combo->clear();
    combo->addItem(all);
    // The false keeps Qt from opening the connection here; it has to be open already for the list
    // to fill.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const auto& [name, value] : params)
            q.bindValue(QLatin1Char(':') + name, value);
        // A list that cannot be read keeps its "all" item alone.
        if (Database::exec(q))
            while (q.next())
                combo->addItem(q.value(0).toString());
    }
    combo->setCurrentIndex(0);
    combo->setEditText(all);
}

void ContractListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Resets the days, the filter combos, the phase list and the contract order. The chosen kind, the
// dates, the value range and the include boxes are left as they were, so the closing call to
// RadioGroup1Click() is needed to bring the boxes in line with the kind still selected.
void ContractListWindow::FormShow()
{
    m_days->setText(QStringLiteral("1"));
    fillCombo(m_entityType, QStringLiteral("Select Tipo From TipoEntidade order by Tipo"));
    fillCombo(m_type, QStringLiteral("select TIPO from TIPO order by tipo"));
    // Whatever his type, the user picks among the units granted to him.
    fillCombo(m_unit,
              QStringLiteral("Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO "
                             "where USUARIO = :USUARIO) order By Unidade"),
              {{QStringLiteral("USUARIO"), m_state.UsuarioNome}});
    fillCombo(m_entity, QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"));
    fillCombo(m_nature, QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp"));
    fillCombo(m_modality, QStringLiteral("select PROCESSO From Processo order by Processo"));

    m_phase->clear();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (Database::exec(q, QStringLiteral("select NUMERO, FASE from FASES order by NUMERO")))
        while (q.next())
            m_phase->addItem(q.value(1).toString(), q.value(0));
    // Qt selects the first item added to an empty combo; this undoes it, so that no phase looks
    // picked before the user picks one.
    m_phase->setCurrentIndex(-1);

    QString verLicitacao;
    // If the setting cannot be read the text stays empty, which counts as tenders not shown.
    if (Database::exec(q, QStringLiteral("select VERLICITACAO from CONFIGURA")) && q.next())
        verLicitacao = q.value(0).toString();

    // The eleventh order, by tender modality, is an item only where tenders are shown.
    const bool tenders = verLicitacao == QLatin1String("S");
    m_order->button(10)->setVisible(tenders);
    // Going back to the first order also makes sure that a hidden eleventh item is not left
    // selected.
    m_order->button(0)->setChecked(true);
    m_modality->setVisible(tenders);
    m_modalityLabel->setVisible(tenders);
    m_modalityButton->setVisible(tenders);
    if (!tenders)
        m_modality->setEditText(kAllModalities);
    RadioGroup1Click();
    // Items were shown or hidden above, so the geometry is worked out now instead of at the next
    // layout event.
    layout()->activate();
}

// Sets the state common to the kinds first and then applies the exceptions, so nothing of the
// previous kind lingers. One effect is that changing the kind ticks "Todas" again and drops the
// phase filter. The time box stays visible for each kind, also next to the date box.
void ContractListWindow::RadioGroup1Click()
{
    m_dateBox->hide();
    m_phase->setEnabled(false);
    m_allPhases->setEnabled(true);
    m_allPhases->setChecked(true);
    m_timeBox->show();
    const int kind = m_kind->checkedId();
    // Closed contracts are never filtered by phase.
    if (kind == int(ContractListKind::Closed))
        m_allPhases->setEnabled(false);
    if (kind == int(ContractListKind::ActiveOnDate))
        m_dateBox->show();
}

// Checks the text when the field is left: "abc" or an empty field brings the message and goes back
// to 1. Blanks around a number are accepted, and the text is then left as typed.
void ContractListWindow::Edit1Exit()
{
    bool ok = false;
    m_days->text().trimmed().toInt(&ok);
    if (!ok) {
        if (Prompter* p = prompter())
            p->information(QStringLiteral("Não é um número de dias válido!"));
        m_days->setText(QStringLiteral("1"));
    }
}

// Makes Enter work like Tab. Returning before the base class matters, because QDialog would
// otherwise use Enter to press a default button.
void ContractListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Takes a snapshot of the controls with no checks of its own. The phase number is passed along
// even while "Todas" is ticked, so a reader has to look at `allPhases` first.
ContractListPanel ContractListWindow::panel() const
{
    ContractListPanel p;
    p.contractType = m_type->currentText();
    p.unit = m_unit->currentText();
    p.entity = m_entity->currentText();
    p.entityType = m_entityType->currentText();
    p.nature = m_nature->currentText();
    p.modality = m_modality->currentText();
    p.allPhases = m_allPhases->isChecked();
    p.phase = m_faseEscolhida;
    p.original = m_original->checkedId();
    p.lowerValue = m_lower->value();
    p.upperValue = m_upper->value();
    p.days = m_days->text();
    p.from = m_from->dateValue();
    p.to = m_to->dateValue();
    p.reference = m_date->dateValue();
    p.order = m_order->checkedId();
    p.amendmentOrder = m_amendmentOrder->checkedId();
    return p;
}

// Completes the period before panel() is called, because the statement is built from that
// snapshot. Besides returning the statement it updates m_diasTempo, which makes it more than a
// query helper: calling it changes the days shown in later titles.
ContractListStatement ContractListWindow::build(ContractListKind kind, ContractListUse use)
{
    // Kind 5 completes the period as the end date's exit does, though it lists by DateEdit3.
    if (kind == ContractListKind::ActiveOnDate && !m_to->dateValue().isValid())
        m_to->setDateValue(m_from->dateValue());
    ContractListStatement s =
        ContractListQuery::build(kind, panel(), m_state.UsuarioNome, m_state.UsuarioTipo, use, Clock::today());
    // Kinds 1 and 3 read no days and keep what the last kind 0, 2 or 4 read.
    if (kind == ContractListKind::Expired || kind == ContractListKind::Closed || kind == ContractListKind::Expiring)
        m_diasTempo = s.days;
    // By now the statement is already built with 0 days; the message only informs, and the list
    // still runs.
    if (!s.daysMessage.isEmpty())
        if (Prompter* p = prompter())
            p->information(s.daysMessage);
    return s;
}

// No selection gives -1, and the range check keeps such a value from being cast to a kind. Here
// the click is simply ignored, whereas the export button answers it with a message.
void ContractListWindow::sButton1Click()
{
    const int kind = m_kind->checkedId();
    if (kind < 0 || kind > int(ContractListKind::ActiveOnDate))
        return;
    Imprimir(ContractListKind(kind));
}

void ContractListWindow::sButton2Click()
{
    const int kind = m_kind->checkedId();
    if (kind < 0 || kind > int(ContractListKind::ActiveOnDate)) {
        if (Prompter* p = prompter())
            p->information(notAvailable(), windowTitle());
        return;
    }
    Exporta(ContractListKind(kind));
}

// Shared by print and export, which differ only in `use` and so in their sort lists. False covers
// both a failed statement and an empty result, and the callers treat the two alike.
bool ContractListWindow::openContracts(ContractListKind kind, ContractListUse use, QueryDataset& contracts)
{
    const ContractListStatement s = build(kind, use);
    contracts.setSql(s.sql());
    contracts.setConnectionName(m_connection);
    for (const auto& [name, value] : s.params)
        contracts.setParam(name, value);
    const QString connection = m_connection;
    // The lambda holds a copy of the connection name and looks the connection up when asked. It
    // does not refer to the window, so the dataset can carry it along inside a print job.
    ContractListBalance* balance =
        installContractListBalance(contracts, [connection] { return QSqlDatabase::database(connection, false); });
    // The lists count the scheduled payments gross; the expired one counts only the unpaid programme.
    balance->setOptions(BalanceOptions{true, kind == ContractListKind::Expired});
    balance->addLookups(contracts);
    // A statement that cannot run leaves the list empty, and an empty list prints or exports nothing.
    return contracts.open(Dataset::ErrorPolicy::Quiet) && contracts.recordCount() > 0;
}

// Gathers what the preview needs into one job, or gives null when there are no contracts. The job
// sits on the heap because its sources hold pointers to its own datasets, and these stay valid
// when the unique_ptr is handed to the caller.
std::unique_ptr<ContractListPrintJob> ContractListWindow::preparePrint(ContractListKind kind)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack up, so each one set must be taken off; the destructor does this on
    // the early return as well. The wait cursor is therefore gone before Imprimir() opens the
    // preview.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    auto job = std::make_unique<ContractListPrintJob>();
    if (!openContracts(kind, ContractListUse::Print, job->contracts))
        return nullptr;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    ContractListPrintOptions o;
    o.contractType = m_type->currentText();
    o.entity = m_entity->currentText();
    o.daysText = m_days->text();
    // Valid only after openContracts(), whose build() has just updated it for the kinds that read
    // days.
    o.days = m_diasTempo;
    o.allPhases = m_allPhases->isChecked();
    o.phase = m_phase->currentText();
    QSqlQuery q(db);
    // Read again for each print, so a changed setting takes effect without reopening the window. A
    // failed read leaves the bidding block out.
    o.tenders = Database::exec(q, QStringLiteral("select VERLICITACAO from CONFIGURA")) && q.next()
        && q.value(0).toString().trimmed() == QLatin1String("S");
    o.managers = m_managers->isChecked();
    o.unitManager = m_unitManager->isChecked();
    o.contacts = m_contacts->isChecked();
    o.amendments = m_amendments->isChecked();
    o.apostilles = m_apostilles->isChecked();

    std::shared_ptr<const ContractListDetails> details;
    // The details are read only for the three memo boxes. If the read fails the pointer stays
    // null, and the layout then leaves the memo lines out while the rest of the list prints.
    if (o.managers || o.unitManager || o.contacts) {
        ContractListDetailOptions options;
        options.managers = o.managers;
        options.unitManager = o.unitManager;
        options.contacts = o.contacts;
        if (std::optional<ContractListDetails> read = ContractListDetails::read(db, options))
            details = std::make_shared<const ContractListDetails>(std::move(*read));
    }
    job->layout = ContractListReport::layout(kind, o, details, Clock::today());

    // The sub-lists' rows, read once for the whole list; a table that cannot be read leaves its
    // sub-list empty.
    job->sources.options.insert(ContractListReport::kAmendments, o.amendments);
    job->sources.options.insert(ContractListReport::kApostilles, o.apostilles);
    // These entries answer the conditions written into the layout; the names must be the constants
    // from ContractListReport, or a block would not find its switch.
    job->sources.options.insert(ContractListReport::kTenders, o.tenders);
    job->amendments.setSql(ContractListReport::amendmentRowsSql(m_amendmentOrder->checkedId()));
    job->apostilles.setSql(ContractListReport::apostilleRowsSql());
    // Both statements are set, but only a ticked list is opened and registered, which saves
    // reading a whole table for nothing. The tuples hold pointers, so it is the job's own datasets
    // that are opened.
    for (auto [on, data, name] : {std::tuple{o.amendments, &job->amendments, ContractListReport::kAmendmentRows},
                                  std::tuple{o.apostilles, &job->apostilles, ContractListReport::kApostilleRows}}) {
        if (!on)
            continue;
        data->setConnectionName(m_connection);
        data->open(Dataset::ErrorPolicy::Quiet);
        job->sources.datasets.insert(name, data);
    }
    job->header = companyReportHeader(db);
    // Must follow the assignment above, which replaces the whole header and would wipe labels set
    // earlier.
    job->header.labels = ContractListReport::labels(kind, o);
    return job;
}

// The job stays in scope until previewReport() returns, which keeps the datasets behind `sources`
// alive during the preview. False without a preview means there was nothing to list.
bool ContractListWindow::Imprimir(ContractListKind kind)
{
    const std::unique_ptr<ContractListPrintJob> job = preparePrint(kind);
    if (!job)
        return false;
    return previewReport(job->layout, job->contracts, job->header, this, job->sources);
}

// Gives the path of the written file, or an empty text when no contract was listed or the file
// could not be written. Only the second case brings a warning.
QString ContractListWindow::Exporta(ContractListKind kind)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;

    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QueryDataset contracts;
    if (!openContracts(kind, ContractListUse::Export, contracts))
        return {};

    ContractListSheetHeader header;
    QSqlQuery q(db);
    if (Database::exec(q, QStringLiteral("select RAZAO from CONFIGURA")) && q.next())
        header.company = q.value(0).toString();
    header.contractType = m_type->currentText();
    header.unit = m_unit->currentText();
    header.entity = m_entity->currentText();
    // Taken after openContracts() for the same reason as in preparePrint(): the days are set while
    // the statement is built.
    header.days = m_diasTempo;
    header.reference = m_date->dateValue();
    header.allPhases = m_allPhases->isChecked();
    header.phase = m_phase->currentText();
    header.amendments = m_amendments->isChecked();
    header.apostilles = m_apostilles->isChecked();

    std::optional<ContractListDetails> details;
    // The sheet takes amendments and apostilles from the details, in the order chosen for the
    // amendments, whereas the print gets them from sub-list datasets. The managers, unit manager
    // and contacts boxes are not passed to the export.
    if (header.amendments || header.apostilles) {
        ContractListDetailOptions options;
        options.amendments = header.amendments;
        options.apostilles = header.apostilles;
        options.amendmentOrder = m_amendmentOrder->checkedId();
        details = ContractListDetails::read(db, options);
    }
    // The same choice has to drive the cells, the file and the failure message, so it is made once
    // here.
    const SheetLayout layout = m_calc->isChecked() ? SheetLayout::Calc : SheetLayout::Excel;
    // The pointer reaches into the local optional and is good for this call. It is null when
    // neither list was ticked or the details could not be read.
    const SheetPlan plan = ContractListExport::cells(kind, layout, header, contracts, details ? &*details : nullptr);
    QStringList cut;
    // An empty path signals failure. `cut` is filled here and passed on to deliver() with the
    // finished file.
    const QString path = SheetExport::writePlan(plan, layout, &cut);
    if (path.isEmpty()) {
        if (Prompter* p = prompter())
            p->warning(SheetExport::failureMessage(layout));
        return {};
    }
    SheetExport::deliver(path, cut, prompter());
    return path;
}

// The window lives on the stack and exec() blocks until it is closed, so its choices are gone
// afterwards. `state` is passed by reference and must outlast the call.
void openContractListWindow(SharedState& state, const QString& connectionName, QWidget* owner)
{
    ContractListWindow window(state, connectionName, owner);
    window.exec();
}
