/*
 * Forecasts contract spending from a chosen start date and shows it as period totals, a grid of
 * contracts and a details panel, with two printed reports. A run reads the filter controls, passes
 * them to the free GeraPrevisao, then puts the totals in m_totals and the rows in m_table. The
 * grid, the details panel and the analytic report all read m_table, while the summary report reads
 * m_totals and the period labels. The reports therefore need a successful run before them to have
 * figures to print. Closing the dialog closes the table.
 */
#include "BudgetForecastWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "db/SqlExec.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "ListingReport.h"
#include "banner/TitlePanel.h"
#include "data/DM.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "lookup/LookupDialog.h"
#include "startup/Session.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAllNatures = QStringLiteral("Todas as naturezas de despesa");
const QString kReportTitle = QStringLiteral("PREVISÃO ORÇAMENTÁRIA");
const QString kAmountPattern = QStringLiteral("#,0.00;(#,0.00)");
// The on-screen totals are repainted at most this often while a run goes on.
constexpr qint64 kRepaintMs = 100;

// Pads to two digits, so 3 gives "03" and 12 gives "12".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Takes an index counted from zero while the field names count from one: 0 gives PERIODO01 and 11
// gives PERIODO12. The table, the filling and the details panel build the name here, so they
// cannot drift apart.
QString periodField(int n)
{
    return QStringLiteral("PERIODO") + two(n + 1);
}

// Same numbering as periodField, so index n of both names the text and the amount of one period: 0
// gives RESUMO01.
QString shareField(int n)
{
    return QStringLiteral("RESUMO") + two(n + 1);
}

// An empty label falls back to the field name. Money fields keep four decimals but display two, so
// the shown amounts can differ in the last digit from the sum of the stored ones.
Field labelled(const QString& name, FieldType type, int size, const QString& label = {})
{
    Field f = Field::make(name, type, size);
    f.label = label.isEmpty() ? name : label;
    if (type == FieldType::Date)
        f.displayFormat = QStringLiteral("dd/mm/yyyy");
    if (type == FieldType::Money) {
        f.scale = 4;
        f.displayFormat = QStringLiteral("#,###,###,##0.00");
    }
    return f;
}

// Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then press
// it. Turning that off leaves Enter free to move the focus, which keyPressEvent relies on.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The details panel shows the rows' values as the grid does (amounts with two decimals), not as
// they are edited.
class DisplayTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // DisplayRole carries the formatted text, where the base class would load the edit value.
        // Editors other than a QLineEdit are left untouched, since the base class is not called.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(index.data(Qt::DisplayRole).toString());
    }
    // Left empty so that the mapper cannot write the formatted, rounded text back into the row;
    // the panel only reads.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

// Works on its own copy of the item, so it can wrap a whole chain of ReportItem calls in the
// layouts below.
ReportItem small(ReportItem item, double points)
{
    item.pointSize = points;
    return item;
}

} // namespace

// Builds the table without opening it; appendForecastRows or showEvent does that. The nature of
// expense leads the ordering key because the analytic report groups on it, and a group needs its
// rows next to each other.
std::unique_ptr<MemoryTable> makeForecastTable(QObject* parent)
{
    QVector<Field> fields;
    for (int n = 0; n < kForecastPeriods; ++n)
        fields << labelled(periodField(n), FieldType::String, 25);
    for (int n = 0; n < kForecastPeriods; ++n)
        fields << labelled(shareField(n), FieldType::Money, 0);
    fields << labelled(QStringLiteral("ANO"), FieldType::Integer, 0, QStringLiteral("Ano"))
           << labelled(QStringLiteral("CONTRATO"), FieldType::String, 18, QStringLiteral("Contrato"))
           << labelled(QStringLiteral("ENTIDADE"), FieldType::String, 100, QStringLiteral("Entidade"))
           << labelled(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50, QStringLiteral("Unid Negócio"))
           << labelled(QStringLiteral("NATUREZADESP"), FieldType::String, 50, QStringLiteral("Natureza Despesa"))
           << labelled(QStringLiteral("DTINICIO"), FieldType::Date, 0, QStringLiteral("Dt Início"))
           << labelled(QStringLiteral("DTFINAL"), FieldType::Date, 0, QStringLiteral("Dt Final"))
           << labelled(QStringLiteral("TIPO"), FieldType::String, 50, QStringLiteral("Tipo"));
    auto t = std::make_unique<MemoryTable>(
        fields, QStringList{QStringLiteral("NATUREZADESP"), QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")},
        parent);
    t->setObjectName(QStringLiteral("TblContratos"));
    // TOTAL is declared as calculated and added apart from the stored fields, so its value comes
    // from onCalcFields and not from appendForecastRows.
    Field total = labelled(QStringLiteral("TOTAL"), FieldType::Money, 0, QStringLiteral("TOTAL"));
    total.calculated = true;
    t->addCalculatedField(total);
    // The positions are looked up once here, after TOTAL has been added, and not by name for every
    // calculated row. The lambda holds them by value because it outlives this function.
    QVector<int> shares;
    for (int n = 0; n < kForecastPeriods; ++n)
        shares << t->fieldIndex(shareField(n));
    const int totalAt = t->fieldIndex(QStringLiteral("TOTAL"));
    // Edits of a share in the grid change the row's total with it.
    t->onCalcFields = [shares, totalAt](Dataset& d) {
        // A share with no readable amount counts as zero, so one blank cell does not blank the
        // total. Shares of 100.00 and 50.00 with the rest empty give 150.00.
        Money sum;
        for (int at : shares)
            sum += moneyFromValue(d.currentValue(at)).value_or(Money());
        d.setCalculated(totalAt, QVariant::fromValue(sum));
    };
    return t;
}

namespace {

// Replaces the rows with those of the forecast. It changes the table step by step and leaves the
// cursor wherever the last row ends up, so fillForecastTable wraps it and settles both.
void appendForecastRows(const BudgetForecast& forecast, MemoryTable& table)
{
    if (!table.isOpen())
        table.open(Dataset::ErrorPolicy::Quiet);
    // Runs before the loop and regardless of the row count, so an empty forecast is the way to
    // empty the table; the window's GeraPrevisao uses it like that.
    table.clear();
    for (const ForecastRow& r : forecast.rows) {
        table.append();
        // The period texts are the same in every row. They are repeated because the details panel
        // is bound to the current row and takes both the periods and the shares from there.
        for (int n = 0; n < kForecastPeriods; ++n) {
            table.setValue(periodField(n), forecast.periods[n].text());
            table.setValue(shareField(n), QVariant::fromValue(r.shares.shares[n]));
        }
        table.setValue(QStringLiteral("ANO"), r.ano);
        table.setValue(QStringLiteral("CONTRATO"), r.contrato);
        table.setValue(QStringLiteral("ENTIDADE"), r.entidade);
        table.setValue(QStringLiteral("UNIDADENEGOCIO"), r.unidadeNegocio);
        table.setValue(QStringLiteral("NATUREZADESP"), r.naturezaDesp);
        table.setValue(QStringLiteral("TIPO"), r.tipo);
        // A contract may lack either date. The field is then left unset, and no invalid date is
        // stored.
        if (r.dtInicio.isValid())
            table.setValue(QStringLiteral("DTINICIO"), r.dtInicio);
        if (r.dtFinal.isValid())
            table.setValue(QStringLiteral("DTFINAL"), r.dtFinal);
        // A row that cannot be kept is left out; the totals already hold it.
        if (!table.post(Dataset::ErrorPolicy::Quiet))
            table.cancel();
    }
}

} // namespace

// The inner braces matter: the blocker has to be gone before refresh() runs, or the grid and the
// details would miss that signal too and keep showing the old rows.
void fillForecastTable(const BudgetForecast& forecast, MemoryTable& table)
{
    {
        // The grid and the details hear of the new rows once, by the refresh below, not of every
        // value of every row (which costs them many times the filling itself).
        const QSignalBlocker quiet(&table);
        appendForecastRows(forecast, table);
    }
    table.refresh();
    // Puts the cursor on the first row of the key order, so the details panel starts there and not
    // on the row appended last.
    table.first();
}

// The table is created in the initialiser list because build() binds the grid and the details
// panel to it. showTotals comes after build(), which creates the labels it writes to, and skips
// the repaint as nothing is on screen yet.
BudgetForecastWindow::BudgetForecastWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_table(makeForecastTable())
{
    setObjectName(QStringLiteral("TForm93"));
    setWindowTitle(QStringLiteral("Relatórios e consultas gerenciais"));
    build();
    showTotals(m_totals, false);
}

// Defined here and not in the header, where MemoryTable is only forward declared and the
// unique_ptr could not delete it.
BudgetForecastWindow::~BudgetForecastWindow() = default;

// Creates the controls and lays them out. Apart from the title and the plain captions, widgets get
// an object name, and the ones other methods need are kept in members. It must run once, before
// anything calls showTotals or showPeriods.
void BudgetForecastWindow::build()
{
    QLabel* title = titlePanel(QStringLiteral("RELATÓRIOS E CONSULTAS GERENCIAIS"), this);

    m_date = new TXDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_nature = new QComboBox(this);
    m_nature->setObjectName(QStringLiteral("ComboBox5"));
    // The nature can be typed as well as chosen, and the run uses whatever text stands in the box.
    // NoInsert keeps typed text from being added to the list.
    m_nature->setEditable(true);
    m_nature->setInsertPolicy(QComboBox::NoInsert);
    m_nature->setMinimumContentsLength(30);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton7"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Consulta dinâmica"));
    connect(pick, &QToolButton::clicked, this, [this] { pickNature(); });
    m_suspended = new QCheckBox(QStringLiteral("Incluir contratos suspensos ?"), this);
    m_suspended->setObjectName(QStringLiteral("CheckBox1"));
    m_suspended->setChecked(true);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("A partir de ..."), this), 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Natureza de despesa"), this), 0, 1);
    filters->addWidget(m_date, 1, 0);
    auto* natureRow = new QHBoxLayout;
    natureRow->addWidget(m_nature, 1);
    natureRow->addWidget(pick);
    filters->addLayout(natureRow, 1, 1);
    filters->addWidget(m_suspended, 1, 2);
    filters->setColumnStretch(1, 1);

    QPushButton* run = button(QStringLiteral("Consultar"), QStringLiteral("sButton3"), this);
    QPushButton* summary = button(QStringLiteral("Imprimir Resumo"), QStringLiteral("sButton1"), this);
    QPushButton* analytic = button(QStringLiteral("Imprimir Analítico"), QStringLiteral("sButton5"), this);
    QPushButton* close = button(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    connect(run, &QPushButton::clicked, this, [this] { GeraPrevisao(); });
    connect(summary, &QPushButton::clicked, this, [this] { ImprimeResumo(); });
    connect(analytic, &QPushButton::clicked, this, [this] { ImprimeAnalitico(); });
    // reject() ends in done(), so this button cleans up the table in the same way as Escape does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addStretch();
    buttons->addWidget(summary);
    buttons->addWidget(analytic);
    buttons->addWidget(close);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_grid->setToolTip(QStringLiteral("Duplo clique para visualizar valores do contrato"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click shows the details; typing or F2 edits the cell (in memory only).
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DatasetGridBinding::bind(m_grid, m_table.get(),
                             {{QStringLiteral("ANO"), QStringLiteral("Ano"), 6},
                              {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), 14},
                              {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), 30},
                              {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), 10},
                              {QStringLiteral("DTFINAL"), QStringLiteral("Dt Final"), 10},
                              {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unid Negócio"), 20},
                              {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza Despesa"), 20},
                              {QStringLiteral("TIPO"), QStringLiteral("Tipo"), 16}});
    // The clicked index is dropped on purpose: the details follow the table's current row, so the
    // slot only has to show the panel.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { SMDBGrid1DblClick(); });
    auto* hint = new QLabel(QStringLiteral("Duplo clique para visualizar valores do contrato"), this);

    auto* gridSide = new QVBoxLayout;
    gridSide->addWidget(m_grid, 1);
    gridSide->addWidget(hint);
    auto* middle = new QHBoxLayout;
    // The three parts stand side by side: period totals, grid, details. Only the grid side has a
    // stretch factor, so it takes the spare width, including that of the details panel while it is
    // hidden.
    middle->addWidget(buildPeriods());
    middle->addLayout(gridSide, 1);
    middle->addWidget(buildDetails());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addLayout(middle, 1);
    resize(1240, 640);
}

// Row 0 holds the headings and period n sits in row n + 1. With twelve periods these are rows 1 to
// 12, the total is row 13, the contract count row 14, and row 15 takes the spare height.
QWidget* BudgetForecastWindow::buildPeriods()
{
    auto* box = new QGroupBox(this);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("PERÍODO"), box), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("VALOR"), box), 0, 2, Qt::AlignRight);
    for (int n = 0; n < kForecastPeriods; ++n) {
        g->addWidget(new QLabel(two(n + 1) + QLatin1Char('-'), box), n + 1, 0);
        // Object names run on from a fixed start: periods are Label3 to Label14 and amounts
        // Label16 to Label27.
        m_periodLabels[n] = namedLabel(QString(), QStringLiteral("Label%1").arg(3 + n), box);
        // The labels start out empty. Reserving the width of a full period text keeps the panel
        // from jumping when the first run fills them.
        m_periodLabels[n]->setMinimumWidth(m_periodLabels[n]->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 a 00/00/0000")));
        g->addWidget(m_periodLabels[n], n + 1, 1);
        m_totalLabels[n] = namedLabel(QString(), QStringLiteral("Label%1").arg(16 + n), box);
        m_totalLabels[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Measured with a negative amount in brackets, which is wider than the same amount when
        // positive.
        m_totalLabels[n]->setMinimumWidth(m_totalLabels[n]->fontMetrics().horizontalAdvance(QStringLiteral("(999,999,999.99)")));
        g->addWidget(m_totalLabels[n], n + 1, 2);
    }
    g->addWidget(new QLabel(QStringLiteral("Total....."), box), kForecastPeriods + 1, 1);
    m_grand = namedLabel(QString(), QStringLiteral("Label29"), box);
    m_grand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(m_grand, kForecastPeriods + 1, 2);
    g->addWidget(new QLabel(QStringLiteral("CONTRATOS CONSULTADOS:"), box), kForecastPeriods + 2, 0, 1, 2);
    m_count = namedLabel(QString(), QStringLiteral("Label30"), box);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(m_count, kForecastPeriods + 2, 2);
    g->setRowStretch(kForecastPeriods + 3, 1);
    return box;
}

// Builds the panel for a single contract, hidden until a grid row is double-clicked. Its edits are
// bound to m_table, so they follow the current row without code of their own, and a new run
// updates them through the table's refresh.
QWidget* BudgetForecastWindow::buildDetails()
{
    auto* panel = new QGroupBox(QStringLiteral("VALORES PARA O CONTRATO"), this);
    panel->setObjectName(QStringLiteral("SMFramePanel1"));
    // The panel owns the binding and the binding owns the delegate, so both are freed with the
    // panel and need no member.
    auto* binding = new DatasetFormBinding(panel, m_table.get());
    binding->mapper()->setItemDelegate(new DisplayTextDelegate(binding));
    const int periodWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 a 00/00/0000")) + 12;
    auto* g = new QGridLayout(panel);
    // Creates an edit, makes it look read-only and ties it to a table field. It captures by
    // reference, which is fine only because it is used within this method.
    auto field = [&](const QString& name, const QString& objectName) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(objectName);
        ReadOnlyLook::apply(e);
        binding->addField(e, name);
        return e;
    };
    int row = 0;
    const QList<std::pair<QString, QString>> heads{{QStringLiteral("Ano"), QStringLiteral("ANO")},
                                                   {QStringLiteral("Contrato"), QStringLiteral("CONTRATO")},
                                                   {QStringLiteral("Natureza da despesa"), QStringLiteral("NATUREZADESP")},
                                                   {QStringLiteral("Entidade"), QStringLiteral("ENTIDADE")},
                                                   {QStringLiteral("Unidade de negócio"), QStringLiteral("UNIDADENEGOCIO")}};
    for (const auto& [caption, name] : heads) {
        g->addWidget(new QLabel(caption, panel), row, 0);
        // The caption above uses the row as it stands; the increment here moves on once both cells
        // of the line are placed.
        g->addWidget(field(name, QStringLiteral("Detalhe") + name), row++, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("PERÍODO"), panel), row, 0);
    g->addWidget(new QLabel(QStringLiteral("VALOR"), panel), row++, 1);
    for (int n = 0; n < kForecastPeriods; ++n) {
        QLineEdit* period = field(periodField(n), QStringLiteral("Detalhe") + periodField(n));
        period->setMinimumWidth(periodWidth);
        g->addWidget(period, row, 0);
        QLineEdit* share = field(shareField(n), QStringLiteral("Detalhe") + shareField(n));
        share->setAlignment(Qt::AlignRight);
        g->addWidget(share, row++, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("TOTAL........."), panel), row, 0);
    QLineEdit* total = field(QStringLiteral("TOTAL"), QStringLiteral("DetalheTOTAL"));
    total->setAlignment(Qt::AlignRight);
    g->addWidget(total, row++, 1);
    QPushButton* close = button(QStringLiteral("Fecha"), QStringLiteral("sButton2"), panel);
    // Hides just the panel, not the dialog; another double click in the grid brings it back.
    connect(close, &QPushButton::clicked, panel, &QWidget::hide);
    g->addWidget(close, row, 1, Qt::AlignRight);
    panel->hide();
    m_details = panel;
    return panel;
}

// Qt sends a show event each time the window appears, also after it was minimised. m_shown limits
// the loading to the first one, so a nature already chosen is not reset.
void BudgetForecastWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fillNatures();
    // The table is already open if a run was made before the window was first shown, and its rows
    // must then stay.
    if (!m_table->isOpen())
        m_table->open(Dataset::ErrorPolicy::Quiet);
    m_date->setFocus();
}

// The entry for all natures is added before the query, so the box still offers it when the query
// fails or returns nothing.
void BudgetForecastWindow::fillNatures()
{
    m_nature->clear();
    m_nature->addItem(kAllNatures);
    QSqlQuery q(m_session.DM()->database());
    // The rows are read once from top to bottom, so the driver need not keep them for moving back.
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp")))
        while (q.next())
            m_nature->addItem(q.value(0).toString());
    m_nature->setCurrentText(kAllNatures);
}

void BudgetForecastWindow::pickNature()
{
    // The lookup starts from the text now in the box, and what it returns replaces that text even
    // if it is not in the list.
    const QString picked = pickLookupValue(this, m_session.state, m_session.DM()->connectionName(), 3, m_nature->currentText());
    m_nature->setCurrentText(picked);
}

void BudgetForecastWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next control, as everywhere in the program; in the grid it edits.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != m_grid) {
        // Returning without calling the base class keeps QDialog from taking Enter as a press of
        // its default button.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepting, rejecting and closing the dialog all pass through here. A row still being edited is
// cancelled first, so the table is not closed in the middle of an edit.
void BudgetForecastWindow::done(int result)
{
    if (m_table->isEditing())
        m_table->cancel();
    m_table->close();
    QDialog::done(result);
}

// ImprimeResumo reads these label texts back for its period column, so they are data for the
// report as well as display.
void BudgetForecastWindow::showPeriods(const ForecastPeriods& periods)
{
    for (int n = 0; n < kForecastPeriods; ++n)
        m_periodLabels[n]->setText(periods[n].text());
}

// setText only schedules painting, and a run keeps the event loop from getting to it. With repaint
// set, the labels are painted at once, so the totals can be seen growing while the contracts are
// read.
void BudgetForecastWindow::showTotals(const ForecastTotals& totals, bool repaint)
{
    for (int n = 0; n < kForecastPeriods; ++n)
        m_totalLabels[n]->setText(Formats::amount(totals.periods[n]));
    m_grand->setText(Formats::amount(totals.grand));
    m_count->setText(QString::number(totals.contracts));
    if (repaint) {
        for (QLabel* l : m_totalLabels)
            l->repaint();
        m_grand->repaint();
        m_count->repaint();
    }
}

// Checks the date, clears the old result, runs the forecast and shows the new one. Clearing comes
// first so that a failed run leaves an empty grid and reset totals, not the previous figures
// beside the new periods.
bool BudgetForecastWindow::GeraPrevisao()
{
    const QDate from = m_date->dateValue();
    if (!from.isValid()) {
        // Counting from the zero date would forecast the year 1900.
        m_session.prompter()->warning(QStringLiteral("Informe a data a partir da qual a previsão é feita."), windowTitle());
        m_date->setFocus();
        return false;
    }
    // An unfinished edit belongs to a row that is about to be removed, so it is dropped and not
    // posted.
    if (m_table->isEditing())
        m_table->cancel();
    m_periods = forecastPeriods(from);
    showPeriods(m_periods);
    m_totals = ForecastTotals{};
    showTotals(m_totals, true);
    fillForecastTable(BudgetForecast{}, *m_table);

    ForecastFilter filter;
    // The text goes over as it stands in the box, including the entry for all natures.
    filter.natureza = m_nature->currentText();
    filter.includeSuspended = m_suspended->isChecked();
    // Every user type other than "A" runs restricted. The user name is passed in both cases.
    filter.restricted = m_session.state.UsuarioTipo != QLatin1String("A");
    filter.usuario = m_session.state.UsuarioNome;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sinceRepaint.start();
    QString error;
    // The leading :: is needed: inside the class the plain name means this slot, which takes no
    // arguments.
    const std::optional<BudgetForecast> forecast = ::GeraPrevisao(
        m_session.DM()->database(), from, filter, Clock::today(),
        [this](const ForecastTotals& t) {
            // Painting on each progress call would slow the run. With the 100 ms limit, a call 40
            // ms after the last painting is skipped, and one at 130 ms paints and restarts the
            // clock.
            if (m_sinceRepaint.elapsed() < kRepaintMs)
                return;
            showTotals(t, true);
            m_sinceRepaint.restart();
        },
        &error);
    // Restored before the result is looked at, so the warning below does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!forecast) {
        m_session.prompter()->warning(QStringLiteral("Não foi possível ler os contratos para a previsão."), windowTitle());
        return false;
    }
    // The last progress call may have been skipped by the time limit, so the final totals are
    // always set and painted here.
    m_totals = forecast->totals;
    showTotals(m_totals, true);
    fillForecastTable(*forecast, *m_table);
    return true;
}

void BudgetForecastWindow::SMDBGrid1DblClick()
{
    m_details->show();
}

// Reads the controls at the moment of printing, not the values of the last run. The result reads
// like "natureza da despesa: Todas as naturezas de despesa  A partir de: " followed by the date
// text.
QString BudgetForecastWindow::filterLine(const QString& natureCaption, const QString& separator) const
{
    return natureCaption + m_nature->currentText() + separator + m_date->dateText();
}

// The detail band takes PERIODO and VALOR from the small table that ImprimeResumo builds, so the
// names must match there. The total and the contract count are written in as finished text from
// m_totals, which ties the layout to the run it was made after.
ReportLayout BudgetForecastWindow::summaryLayout() const
{
    ReportLayout r;
    r.title = kReportTitle;
    r.orientation = QPageLayout::Portrait;
    r.headings = ReportBand::of({ReportItem::label(QStringLiteral("PERÍODO"), 30, 60).bolded(),
                                 ReportItem::label(QStringLiteral("VALOR"), 100, 40).bolded().right()});
    r.headings.ruleBelow = 0.3;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("PERIODO"), 30, 60),
                               ReportItem::value(QStringLiteral("VALOR"), 100, 40).formatted(kAmountPattern).right()});
    r.detail.pointSize = 9;
    r.summary.pointSize = 9;
    r.summary.ruleAbove = 0.3;
    r.summary.lines = {
        ReportLine{{ReportItem::label(QStringLiteral("Total......."), 30, 60).bolded(),
                    ReportItem::label(Formats::number(m_totals.grand, kAmountPattern), 100, 40).bolded().right()},
                   {}},
        ReportLine{{ReportItem::label(QStringLiteral("Nº contratos:"), 30, 60).bolded(),
                    ReportItem::label(QString::number(m_totals.contracts), 100, 40).bolded().right()},
                   {}}};
    return r;
}

// Lays out seven descriptive columns, one column per period and the total. With twelve periods of
// width 12 starting at 118, the total starts at 118 + 144 = 262 and, being 14 wide, ends at 276.
// Changing a width means checking that sum again.
ReportLayout BudgetForecastWindow::analyticLayout() const
{
    ReportLayout r;
    r.title = kReportTitle;
    r.orientation = QPageLayout::Landscape;
    constexpr double points = 5.5;
    constexpr double shareWidth = 12;
    constexpr double sharesAt = 118;
    const double totalAt = sharesAt + kForecastPeriods * shareWidth;
    struct Column {
        QString heading, field;
        double left, width;
        QString format;
    };
    // Each column starts after the one before it ends; the last one ends at 103 + 14.5 = 117.5,
    // just short of the first share at 118.
    const QList<Column> columns{{QStringLiteral("ANO"), QStringLiteral("ANO"), 0, 7, {}},
                                {QStringLiteral("CONTRATO"), QStringLiteral("CONTRATO"), 8, 16, {}},
                                {QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE"), 25, 22, {}},
                                {QStringLiteral("UNIDADE DE NEGÓCIO"), QStringLiteral("UNIDADENEGOCIO"), 48, 24.5, {}},
                                {QStringLiteral("TIPO"), QStringLiteral("TIPO"), 73, 15, {}},
                                {QStringLiteral("DT INÍCIO"), QStringLiteral("DTINICIO"), 89, 13.5, QStringLiteral("dd/mm/yyyy")},
                                {QStringLiteral("DT TÉRMINO"), QStringLiteral("DTFINAL"), 103, 14.5, QStringLiteral("dd/mm/yyyy")}};

    ReportGroup nature;
    nature.field = QStringLiteral("NATUREZADESP");
    ReportLine headings;
    ReportLine detail;
    // Heading and value take their place from the same entry, so they stay aligned when a column
    // is moved.
    for (const Column& c : columns) {
        headings.items << small(ReportItem::label(c.heading, c.left, c.width).bolded(), points);
        detail.items << ReportItem::value(c.field, c.left, c.width).formatted(c.format);
    }
    ReportLine groupSums{{small(ReportItem::label(QStringLiteral("TOTAIS DA NATUREZA DE DESPESA"), 0, 100).bolded(), points)}, {}};
    ReportLine reportSums{{small(ReportItem::label(QStringLiteral("TOTAIS DO RELATÓRIO"), 0, 100).bolded(), points)}, {}};
    // Runs one turn past the periods: the last turn adds the TOTAL column, with its own position,
    // width and field. The share columns are 11.5 wide, which leaves a gap of 0.5 between amounts.
    for (int n = 0; n <= kForecastPeriods; ++n) {
        const bool isTotal = n == kForecastPeriods;
        const double left = isTotal ? totalAt : sharesAt + n * shareWidth;
        const double width = isTotal ? 14 : shareWidth - 0.5;
        const QString field = isTotal ? QStringLiteral("TOTAL") : shareField(n);
        headings.items << small(ReportItem::label(isTotal ? QStringLiteral("TOTAL") : QString::number(n + 1) + QStringLiteral("º"),
                                                  left, width)
                                    .bolded()
                                    .right(),
                                points);
        detail.items << ReportItem::value(field, left, width).formatted(kAmountPattern).right();
        // Added up from the rows of the group, so an amount edited in the grid changes this sum,
        // while the report totals below stay those of the run.
        groupSums.items << small(ReportItem::sum(QString(), field, left, width).formatted(kAmountPattern).bolded(), points);
        // The run's own totals: a contract with a negative forecast lowers them without a row.
        const Money total = isTotal ? m_totals.grand : m_totals.periods[n];
        reportSums.items << small(ReportItem::label(Formats::number(total, kAmountPattern), left, width).bolded().right(), points);
    }
    // The column headings belong to the group header, so they are printed again for each nature of
    // expense.
    nature.header.lines = {ReportLine{{small(ReportItem::label(QStringLiteral("Natureza da despesa"), 0, 30).bolded(), 7),
                                       small(ReportItem::value(QStringLiteral("NATUREZADESP"), 31, 150).bolded(), 7)},
                                      {}},
                           headings};
    nature.header.ruleAbove = 0.3;
    nature.header.ruleBelow = 0.2;
    nature.footer.lines = {groupSums};
    nature.footer.ruleAbove = 0.2;
    r.groups = {nature};
    r.detail.lines = {detail};
    r.detail.pointSize = points;
    r.summary.lines = {reportSums};
    r.summary.ruleAbove = 0.3;
    return r;
}

// The twelve periods are columns in m_table, but the report needs them as rows, so a small table
// is built with one row per period. It is local and handed over by reference, so it lives only as
// long as this call.
bool BudgetForecastWindow::ImprimeResumo()
{
    MemoryTable periods({labelled(QStringLiteral("PERIODO"), FieldType::String, 25),
                         labelled(QStringLiteral("VALOR"), FieldType::Money, 0)});
    periods.open(Dataset::ErrorPolicy::Quiet);
    for (int n = 0; n < kForecastPeriods; ++n) {
        periods.append();
        periods.setValue(QStringLiteral("PERIODO"), m_periodLabels[n]->text());
        periods.setValue(QStringLiteral("VALOR"), QVariant::fromValue(m_totals.periods[n]));
        periods.post(Dataset::ErrorPolicy::Quiet);
    }
    ReportHeader header = companyReportHeader(m_session.DM()->database());
    header.labels = {filterLine(QStringLiteral("natureza da despesa: "), QStringLiteral("  A partir de: "))};
    return previewReport(summaryLayout(), periods, header, this);
}

// An edit still open in the grid is posted first so that the report includes it. If it cannot be
// posted it is cancelled, and the row prints with its earlier values.
bool BudgetForecastWindow::ImprimeAnalitico()
{
    if (m_table->isEditing() && !m_table->post(Dataset::ErrorPolicy::Quiet))
        m_table->cancel();
    ReportHeader header = companyReportHeader(m_session.DM()->database());
    header.labels = {filterLine(QStringLiteral("Natureza da despesa: "), QStringLiteral("  | A partir de: "))};
    return previewReport(analyticLayout(), *m_table, header, this);
}

// The window lives on the stack and exec() returns once it is closed, so it is destroyed here and
// the owner never has to delete it.
void openBudgetForecast(Session& session, QWidget* owner)
{
    BudgetForecastWindow w(session, owner);
    w.exec();
}
