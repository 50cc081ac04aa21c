/*
 * Lists the contracts of the business units a user ticks, as a landscape report or as a workbook.
 * Both outputs take the same path: the ticked units and the chosen phase go to
 * MontaContratosUnidades, which empties and refills the window's in-memory table, and that table
 * is then passed to the preview or to the export. The table is ordered by unit first, which the
 * report's grouping by unit relies on. The box that hides the dates changes the report's layout
 * only; the table holds them in either case.
 */
#include "UnitContractsWindow.h"

#include "banner/TitlePanel.h"
#include "ListingReport.h"
#include "ReportRenderer.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// Date fields get their day, month and year pattern here, so the table's definition need not
// repeat it for each one.
Field labelled(const QString& name, FieldType type, int size, const QString& label, bool required = false)
{
    Field f = Field::make(name, type, size);
    f.label = label;
    f.required = required;
    if (type == FieldType::Date)
        f.displayFormat = QStringLiteral("dd/mm/yyyy");
    return f;
}

// Each column begins 1 after the previous one ends: 0 + 120 leads to 121, 121 + 12 to 134, 134 +
// 26 to 161, 161 + 70 to 232, 232 + 24 to 257, and the last ends at 284. Headings and detail
// repeat these numbers separately, so a change to one must be made in the other.
ReportLayout unitContractsReport(bool hideDates)
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS DAS UNIDADES DE NEGÓCIO");
    r.orientation = QPageLayout::Landscape;
    auto caption = [](const QString& text, double left, double width) {
        ReportItem i = ReportItem::label(text, left, width).bolded();
        i.pointSize = 7;
        return i;
    };
    // Grouping by unit expects the rows of a unit to arrive together. The index fields of
    // makeUnitContractsTable begin with UNIDADENEGOCIO and provide that.
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    ReportLine headings{{caption(QStringLiteral("ENTIDADE"), 0, 120), caption(QStringLiteral("ANO"), 121, 12),
                         caption(QStringLiteral("CONTRATO"), 134, 26), caption(QStringLiteral("TIPO"), 161, 70)},
                        {}};
    // This test and the one on the detail line must agree, or headings would stand without values.
    // The other columns keep their places, so hiding the dates leaves the right side of the page
    // blank.
    if (!hideDates)
        headings.items << caption(QStringLiteral("DT INÍCIO"), 232, 24) << caption(QStringLiteral("DT TÉRMINO"), 257, 27);
    unit.header.lines = {ReportLine{{ReportItem::label(QStringLiteral("UNIDADE DE NEGÓCIO:"), 0, 40).bolded(),
                                     ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 160).bolded()},
                                    {}},
                         headings};
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    r.groups = {unit};
    r.detail.lines = {ReportLine{{ReportItem::value(QStringLiteral("ENTIDADE"), 0, 120),
                                  ReportItem::value(QStringLiteral("ANO"), 121, 12),
                                  ReportItem::value(QStringLiteral("CONTRATO"), 134, 26),
                                  ReportItem::value(QStringLiteral("TIPO"), 161, 70)},
                                 {}}};
    if (!hideDates) {
        ReportItem end = ReportItem::label(QString(), 257, 27);
        // A missing end date prints as "INDETERMINADO". MontaContratosUnidades leaves DTFINAL
        // unset when the database has null there, and an unset value converts to an invalid date.
        end.compute = [](const Dataset& d, int row) {
            const QDate date = d.value(row, d.fieldIndex(QStringLiteral("DTFINAL"))).toDate();
            return date.isValid() ? Formats::date(date) : QStringLiteral("INDETERMINADO");
        };
        r.detail.lines[0].items << ReportItem::value(QStringLiteral("DTINICIO"), 232, 24).formatted(QStringLiteral("dd/mm/yyyy"))
                                << end;
    }
    r.detail.pointSize = 8;
    return r;
}

} // namespace

// The names given here are the ones MontaContratosUnidades writes and the report reads by text, so
// a renamed field must be changed in all three places. The returned pointer owns the table; if a
// parent is given too, the pointer must let go of the table before that parent is destroyed.
std::unique_ptr<MemoryTable> makeUnitContractsTable(QObject* parent)
{
    auto t = std::make_unique<MemoryTable>(
        QVector<Field>{labelled(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50, QStringLiteral("Unidade de Negócio")),
                       labelled(QStringLiteral("ENTIDADE"), FieldType::String, 100, QStringLiteral("Entidade"), true),
                       labelled(QStringLiteral("TIPO"), FieldType::String, 50, QStringLiteral("Tipo")),
                       labelled(QStringLiteral("ANO"), FieldType::Integer, 0, QStringLiteral("Ano"), true),
                       labelled(QStringLiteral("CONTRATO"), FieldType::String, 18, QStringLiteral("Contrato"), true),
                       labelled(QStringLiteral("DTINICIO"), FieldType::Date, 0, QStringLiteral("Dt Início")),
                       labelled(QStringLiteral("DTFINAL"), FieldType::Date, 0, QStringLiteral("Dt Término")),
                       labelled(QStringLiteral("ATIVO"), FieldType::Integer, 0, QStringLiteral("ATIVO"))},
        QStringList{QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("ENTIDADE"), QStringLiteral("DTINICIO")}, parent);
    t->setObjectName(QStringLiteral("TblContratos"));
    return t;
}

// Runs one query per unit. A unit that fails to prepare or run turns the result to false and the
// loop goes on with the next. An empty list of units leaves the table empty and returns true.
bool MontaContratosUnidades(const QSqlDatabase& db, const QStringList& units, UnitContractsPhase phase, MemoryTable& table)
{
    // A table that has not been opened yet is opened here, so callers may pass a new one. Clearing
    // it next keeps the rows of an earlier call out of this one.
    if (!table.isOpen())
        table.open(Dataset::ErrorPolicy::Quiet);
    table.clear();
    bool ok = true;
    // The order of the selected columns is what the numbered reads below depend on, from ANO at 0
    // to ATIVO at 7; a column added in the middle would shift them.
    QString sql = QStringLiteral(
        "select ANO, CONTRATO,ENTIDADE,TIPO,DTINICIO,DTFINAL,UNIDADENEGOCIO,ATIVO from REGISTRO where UNIDADENEGOCIO = :unidade ");
    // "Active" keeps every phase but the closed one: suspended contracts too.
    if (phase == UnitContractsPhase::Active)
        sql += QStringLiteral(" and ATIVO <> :vModo ");
    else if (phase == UnitContractsPhase::Closed)
        sql += QStringLiteral(" and ATIVO = :vModo ");
    for (const QString& unit : units) {
        QSqlQuery q(db);
        // The rows are read once from first to last, so the driver need not keep them for going
        // back. This has to be set before the query runs.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            ok = false;
            continue;
        }
        q.bindValue(QStringLiteral(":unidade"), unit);
        // The value 1 serves both conditions, as "<> 1" for Active and "= 1" for Closed. For Both
        // the text has no :vModo placeholder, so nothing is bound to it.
        if (phase != UnitContractsPhase::Both)
            q.bindValue(QStringLiteral(":vModo"), 1);
        if (!Database::exec(q)) {
            ok = false;
            continue;
        }
        while (q.next()) {
            table.append();
            table.setValue(QStringLiteral("ANO"), q.value(0));
            table.setValue(QStringLiteral("CONTRATO"), q.value(1));
            table.setValue(QStringLiteral("ENTIDADE"), q.value(2));
            table.setValue(QStringLiteral("TIPO"), q.value(3));
            // A null date is skipped so that the field stays unset; toDate also drops any time of
            // day.
            if (!q.value(4).isNull())
                table.setValue(QStringLiteral("DTINICIO"), q.value(4).toDate());
            if (!q.value(5).isNull())
                table.setValue(QStringLiteral("DTFINAL"), q.value(5).toDate());
            table.setValue(QStringLiteral("UNIDADENEGOCIO"), q.value(6));
            table.setValue(QStringLiteral("ATIVO"), q.value(7));
            // A row that cannot be kept is left out; the others go on.
            if (!table.post(Dataset::ErrorPolicy::Quiet))
                table.cancel();
        }
    }
    return ok;
}

// The table is made without a parent, so m_table is its only owner. build comes before fillUnits
// because the latter writes into the list that build creates.
UnitContractsWindow::UnitContractsWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_connection(connectionName)
    , m_table(makeUnitContractsTable())
{
    setObjectName(QStringLiteral("TForm126"));
    setWindowTitle(QStringLiteral("Relação de contratos das Unidades de Negócios"));
    build();
    m_table->open(Dataset::ErrorPolicy::Quiet);
    fillUnits();
}

// Defined here rather than in the header, where MemoryTable is only declared: the unique_ptr needs
// the complete type to delete it.
UnitContractsWindow::~UnitContractsWindow() = default;

void UnitContractsWindow::build()
{
    QLabel* title = titlePanel(QStringLiteral("RELAÇÃO DE CONTRATOS DAS UNIDADES DE NEGÓCIOS"), this);

    m_units = new QListWidget(this);
    m_units->setObjectName(QStringLiteral("CheckListBox1"));

    auto* filter = new QGroupBox(QStringLiteral("Filtrar por ..."), this);
    filter->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(filter);
    m_phase = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Somente ativos"), QStringLiteral("Somente inativos"), QStringLiteral("Ambos")};
    // Each button's id is its index and is cast to UnitContractsPhase when the table is filled, so
    // the captions must follow the enumeration's values. Starting with Both, id 2, also means that
    // a phase is checked from the outset.
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], filter);
        r->setChecked(i == int(UnitContractsPhase::Both));
        m_phase->addButton(r, i);
        radios->addWidget(r);
    }
    m_hideDates = new QCheckBox(QStringLiteral("Não mostrar datas de início e término (no relatório)"), this);
    m_hideDates->setObjectName(QStringLiteral("CheckBox1"));

    auto* print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("sButton1"));
    auto* exportButton = new QPushButton(QStringLiteral("Exporta para planilha"), this);
    exportButton->setObjectName(QStringLiteral("sButton2"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then set
    // off a print or an export.
    for (QPushButton* b : {print, exportButton, close})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { Exporta(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Unidades de negócio"), this));
    layout->addWidget(m_units, 1);
    layout->addWidget(filter);
    layout->addWidget(m_hideDates);
    layout->addLayout(buttons);
    resize(640, 480);
}

// Reloading clears the earlier ticks, since each unit comes back unticked. If the query fails the
// list simply stays empty.
void UnitContractsWindow::fillUnits()
{
    m_units->clear();
    // The user's own units, administrators included.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("Select * From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where "
                                  "USUARIO = :USUARIO) order By Unidade")))
        return;
    q.bindValue(QStringLiteral(":USUARIO"), m_state.UsuarioNome);
    if (!Database::exec(q))
        return;
    // The query selects every column of the table, so the unit's place is looked up by name
    // instead of being assumed.
    const int unit = q.record().indexOf(QStringLiteral("UNIDADE"));
    while (q.next()) {
        auto* item = new QListWidgetItem(q.value(unit).toString(), m_units);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone shows no box: Qt draws one only once the item has a check state, so it is
        // set even though it is unticked.
        item->setCheckState(Qt::Unchecked);
    }
}

// The units come out in list order, and the text of each item is the very value compared with
// UNIDADENEGOCIO in the query.
QStringList UnitContractsWindow::tickedUnits() const
{
    QStringList out;
    for (int i = 0; i < m_units->count(); ++i)
        if (m_units->item(i)->checkState() == Qt::Checked)
            out << m_units->item(i)->text();
    return out;
}

// The table is refilled on each click, so ticks and phase are taken as they stand now. With no
// unit ticked the table is empty and still goes to the preview.
bool UnitContractsWindow::Imprime()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MontaContratosUnidades(QSqlDatabase::database(m_connection, false), tickedUnits(),
                           UnitContractsPhase(m_phase->checkedId()), *m_table);
    QApplication::restoreOverrideCursor();
    ReportHeader header = companyReportHeader(QSqlDatabase::database(m_connection, false));
    return previewReport(unitContractsReport(m_hideDates->isChecked()), *m_table, header, this);
}

// Fills the table as Imprime does, then lends it to the exporter, which is local and so gone
// before the table is. The box for hiding dates is not consulted.
QString UnitContractsWindow::Exporta()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MontaContratosUnidades(QSqlDatabase::database(m_connection, false), tickedUnits(),
                           UnitContractsPhase(m_phase->checkedId()), *m_table);
    QApplication::restoreOverrideCursor();
    ExcelExport excel;
    excel.setDataset(m_table.get());
    excel.setOpener(m_opener);
    if (!excel.Execute())
        return {};
    return excel.LastFile();
}
