/*
 * Describes the listing of contracts and their phases as data: the pieces of its SQL statement,
 * the filters, a name lookup, the printed layout and the spreadsheet columns.
 * contractPhasesListing fills one declaration, taking the printed layout from phasesReport, and
 * the window's constructor passes it to ListingReportWindow. The parts are tied together by field
 * names given as text, so renaming a column or alias in the select means changing it in the layout
 * and the sheet columns too.
 */
#include "ContractPhasesReport.h"

namespace {

// Offers just the units that RESTRITO lists for one user. :USUARIO needs a value before the query
// runs, which is why the filter using this source is marked sourceRestricted below.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio \n"
    " where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
    " order By Unidade");

ReportLayout phasesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS x FASES");
    r.orientation = QPageLayout::Landscape;

    // The statement's order clause sorts by UnidadeNegocio first, so the rows of one unit arrive
    // together for this group.
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header = ReportBand::of({ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 1, 280).bolded()});
    unit.header.background = QColor(0xd9, 0xd9, 0xd9);
    unit.header.pointSize = 9;
    unit.footer.ruleBelow = 0.3;
    unit.footer.padding = 0.5;
    r.groups.append(unit);

    // Captions are read as UTF-8 because they hold accented letters, as in "DESCRIÇÃO"; read as
    // Latin-1, each of those would turn into two characters. The field names are plain ASCII.
    auto v = [](const char* field, double left, double width, const char* caption) {
        return ReportItem::value(QString::fromLatin1(field), left, width, QString::fromUtf8(caption));
    };
    // A reference, so the lines appended below go into r itself.
    ReportBand& d = r.detail;
    d.ruleAbove = 0.5;
    // Positions are left edge and width, with a gap of 2 between neighbours: DATA covers 0 to 22
    // and NOMEFASE starts at 24. All three detail lines end at 284, so widening one item means
    // moving or narrowing those after it. NOMEFASE is not a column of the select; it comes from
    // the lookup in the declaration.
    d.lines.append(ReportLine{{v("DATA", 0, 22, "DATA").formatted(QStringLiteral("dd/mm/yyyy")),
                               v("NOMEFASE", 24, 60, "FASE"), v("ANO", 86, 14, "ANO"), v("CONTRATO", 102, 36, "CONTRATO"),
                               v("PROCESSO2", 140, 44, "Nº PROCESSO"), v("TIPOCONTRATO", 186, 98, "TIPO DE CONTRATO")}});
    d.lines.append(ReportLine{{v("ENTIDADE", 0, 138, "ENTIDADE"), v("TIPO", 140, 60, "TIPO DE ENTIDADE"),
                               v("NATUREZADESP", 202, 82, "NATUREZA DA DESPESA")}});
    d.lines.append(ReportLine{{v("DESCRICAO", 0, 284, "DESCRIÇÃO").rich()}});

    r.summary = ReportBand::of({ReportItem::count(QStringLiteral("Total de registros:"), QStringLiteral("CONTRATO"), 0, 80).bolded()});
    r.summary.ruleAbove = 0.3;
    r.summary.pointSize = 9;
    return r;
}

} // namespace

// Builds a fresh declaration on each call. In every filter the parameter name passed after the
// clause must match the one written inside it, as ":nfase" and "nfase" do. The period clause casts
// ACOFASES.DATA to a date on both sides, so a row stamped 15:30 on the last day is still included.
ListingDeclaration contractPhasesListing()
{
    using F = ListingFilter;
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm116");
    d.caption = QStringLiteral("Relação de contratos x fases");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS X FASES");
    d.queryName = QStringLiteral("qFasesContrato");
    // Entidade and Registro both have a Tipo column. The alias TipoContrato keeps them apart: TIPO
    // is the entity's type and TIPOCONTRATO the contract's.
    d.select = QStringLiteral(
        "select ACOFASES.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, Registro.Tipo as TipoContrato, "
        "Registro.Processo2 from Registro, ACOFASES, Entidade ");
    // A contract is matched by entity, year and number together; without one of these, phases
    // would also pair with other contracts. The where is already present here, so each filter
    // clause can begin with "and". The blanks at the ends of the pieces keep words apart when they
    // are joined.
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (ACOFASES.Entidade=Registro.Entidade) and "
        "(ACOFASES.Ano=Registro.Ano) and (ACOFASES.Contrato=Registro.Contrato)  ");
    // UnidadeNegocio has to stay first for the report's grouping; Data then puts the phases of
    // each unit in date order.
    d.order = QStringLiteral(" Order By UnidadeNegocio, Data ");
    // In the order the clauses join the statement.
    d.filters = {
        F::code(QStringLiteral("CheckBox3"), QStringLiteral("Fase"), QStringLiteral("select NUMERO, FASE from FASES order by FASE"),
                QStringLiteral(" and ACOFASES.Numero = :nfase"), QStringLiteral("nfase"), QStringLiteral("DBLookupComboBox1")),
        F::period(QStringLiteral("CheckBox2"), QStringLiteral("Período"),
                  QStringLiteral(" and (cast(ACOFASES.DATA as date) >= :VDAT) and (cast(ACOFASES.DATA as Date) <= :VDET) "),
                  QStringLiteral("VDAT"), QStringLiteral("VDET"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")}),
        F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"), QStringLiteral("Todas as unidades de negócio"),
                kUnitSource, QStringLiteral(" and registro.UnidadeNegocio = :nunidade"), QStringLiteral("nunidade"), 2,
                QStringLiteral("SpeedButton4")),
        F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"),
                QStringLiteral(" and Acofases.Entidade = :nentidade"), QStringLiteral("nentidade"), 1, QStringLiteral("SpeedButton5")),
        F::list(QStringLiteral("ComboBox4"), QStringLiteral("Tipo de entidade"), QStringLiteral("Todos os tipos de entidade"),
                QStringLiteral("Select Tipo From TipoEntidade order by Tipo"),
                QStringLiteral(" and Entidade.Tipo = :ntipoentidade"), QStringLiteral("ntipoentidade"), 4, QStringLiteral("SpeedButton6")),
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                QStringLiteral("select TIPO from TIPO order by tipo"),
                QStringLiteral(" and registro.Tipo = :ntipocontrato"), QStringLiteral("ntipocontrato"), 5, QStringLiteral("SpeedButton3")),
        F::list(QStringLiteral("ComboBox5"), QStringLiteral("Natureza da despesa"), QStringLiteral("Todas as naturezas de despesa"),
                QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp"),
                QStringLiteral(" and registro.NaturezaDesp = :nnatureza"), QStringLiteral("nnatureza"), 3, QStringLiteral("SpeedButton7")),
    };
    // Index 2 is the business unit filter, after phase and period. Adding or moving a filter ahead
    // of it would put this mark on the wrong list, so the index must change along with the order
    // above.
    d.filters[2].sourceRestricted = true;
    d.restriction = UnitRestriction::NotAdministrators;
    // The rows carry just the phase's NUMERO; this lookup supplies its name as NOMEFASE, which
    // both the printed layout and the sheet show.
    d.lookups = {{QStringLiteral("NOMEFASE"), 30, QStringLiteral("NUMERO"), QStringLiteral("select NUMERO, FASE from FASES")}};
    d.report = phasesReport();

    d.sheetTitle = QStringLiteral("Quorvane - Acompanhamento de Fases");
    using V = SheetValue;
    // These fields repeat those of the printed report, except DESCRICAO, which is printed only.
    // ANO and DATA are typed as integer and date, the rest as text. TIPO alone fills the fourth
    // value, with a text that differs from its second one by a capital letter.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de entidade"), V::Text, QStringLiteral("Tipo de Entidade")},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("PROCESSO2"), QStringLiteral("Processo"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("NOMEFASE"), QStringLiteral("Fase"), V::Text, {}},
    };
    return d;
}

// The declaration is built before the base class exists, so it has to come from a free function
// and not from a member that relies on the window.
ContractPhasesReport::ContractPhasesReport(SharedState& state, const QString& connectionName, QWidget* parent)
    : ListingReportWindow(contractPhasesListing(), state, connectionName, parent)
{
}
