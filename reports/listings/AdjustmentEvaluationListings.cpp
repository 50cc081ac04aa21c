/*
 * Declares three printed listings: contract adjustments, evaluations made, and the people
 * designated to manage or inspect contracts. Each listing function joins its own table to
 * Registro, sets the filters, takes its layout from a report function above it and adds a callback
 * that writes the chosen filters under the title. The three share periodFilter, which binds vDat
 * and vDet, and datesText, which finds that filter again by its name. The module at the end lists
 * the functions by pointer.
 */
#include "AdjustmentEvaluationListings.h"
#include "ListingItems.h"

#include "values/Formats.h"

using listing::kAmount;
using listing::caption;
using listing::amount;
using listing::listText;

namespace {

using F = ListingFilter;

const QString kDate = QStringLiteral("dd/mm/yyyy");
// Has a :USUARIO parameter, so a filter that uses it as its source must also set sourceRestricted,
// as adjustmentsListing does.
const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio  where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) "
    "order By Unidade");
const QStringList kDateEdits{QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")};

// "Período: " and the dates as the edits show them (nothing for an empty edit).
QString datesText(const ListingDeclaration& d, const ListingState& s)
{
    // The filter is found by name, so it can stand anywhere in the declaration's list, but the
    // name must match the one given in periodFilter. With both edits empty, the label still prints
    // "Período: " followed by " a ".
    const ListingFilterValue v = s.values.value(d.indexOf(QStringLiteral("Periodo")));
    return QStringLiteral("Período: ") + Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
}

// The period always applies; an empty edit binds the edits' zero date, so it lists nothing.
ListingFilter periodFilter(const QString& label, const QString& clause)
{
    // The clause passed in must use the parameters :vDat and :vDet, since these names are fixed
    // here for the three listings. The edit names are shared in the same way.
    ListingFilter f = F::fixedPeriod(QStringLiteral("Periodo"), label, clause, QStringLiteral("vDat"), QStringLiteral("vDet"),
                                     kDateEdits);
    // These starting values are only a default: a caller may call startingAt again on the returned
    // filter, as designationsListing does.
    f.startingAt(-30, 0).emptyAsDayZero();
    return f;
}

// ---- TForm82 ------------------------------------------------------------------------------------

ListingChoice orderItem(const QString& caption, const QString& order)
{
    // Makes one sort option. Its piece takes the place of {ORDEM} in the order clause: picking
    // "Data" turns it into " Order By Data, Contrato". The leading space keeps it apart from the
    // conditions before it. Inside this function the parameter hides the imported caption().
    ListingChoice c;
    c.caption = caption;
    c.pieces = {{QStringLiteral("ORDEM"), order}};
    return c;
}

// Headings and details are separate bands, so each column's left and width are written twice and
// must be moved together: CONTRATO is at 23 with width 30 in both. The captions given true stand
// over the numeric columns.
ReportLayout adjustmentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE REAJUSTES CONTRATUAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({caption(QStringLiteral("DT REAJUSTE"), 0, 22), caption(QStringLiteral("CONTRATO"), 23, 30),
                                 caption(QStringLiteral("ENTIDADE"), 54, 90), caption(QStringLiteral("VL ORIGINAL"), 145, 32, true),
                                 caption(QStringLiteral("ÍNDICE"), 180, 35), caption(QStringLiteral("PERC"), 216, 24, true),
                                 caption(QStringLiteral("VL ATUALIZADO"), 244, 40, true)});
    r.headings.ruleBelow = 0.2;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("DATA"), 0, 22).formatted(kDate),
                               ReportItem::value(QStringLiteral("CONTRATO"), 23, 30),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 54, 90),
                               amount(QStringLiteral("VLORIGINAL"), 145, 32),
                               ReportItem::value(QStringLiteral("INDICADOR"), 180, 35),
                               ReportItem::value(QStringLiteral("PERCENTUAL"), 216, 24).right().formatted(QStringLiteral("0.00 %")),
                               amount(QStringLiteral("VLATUAL"), 244, 40)});
    return r;
}

// ---- TForm84 ------------------------------------------------------------------------------------

ReportLayout evaluationsReport()
{
    // No orientation is set, so the layout's default applies, and the columns are kept narrower
    // than in the two landscape reports: the last one ends at 170 + 27 = 197.
    ReportLayout r;
    r.title = QStringLiteral("AVALIAÇÕES REALIZADAS");
    r.headings = ReportBand::of({caption(QStringLiteral("DATA"), 0, 22), caption(QStringLiteral("CONTRATO"), 23, 35),
                                 caption(QStringLiteral("ENTIDADE"), 59, 110), caption(QStringLiteral("NOTA"), 170, 27, true)});
    r.headings.ruleBelow = 0.2;
    // This assignment replaces the whole list of lines, so it has to come before the loop that
    // appends to it.
    r.detail.lines = {ReportLine{{ReportItem::value(QStringLiteral("DATA"), 0, 22).formatted(kDate),
                                  ReportItem::value(QStringLiteral("CONTRATO"), 23, 35),
                                  ReportItem::value(QStringLiteral("ENTIDADE"), 59, 110),
                                  ReportItem::value(QStringLiteral("NOTA"), 170, 27).right()},
                                 {}}};
    // Every section prints, its heading and rules also when the memo is empty.
    const QVector<QPair<QString, QString>> sections{
        {QStringLiteral("PONTOS FORTES"), QStringLiteral("PTOSFORTES")},
        {QStringLiteral("PONTOS FRACOS"), QStringLiteral("PTOSFRACOS")},
        {QStringLiteral("OPORTUNIDADES"), QStringLiteral("OPORTUNIDADES")},
        {QStringLiteral("AMEAÇAS"), QStringLiteral("AMEACAS")},
        {QStringLiteral("COMENTÁRIOS"), QStringLiteral("COMENTARIOS")},
    };
    // Adds two lines for each section, a heading and its memo, in the order of the table. With the
    // first line and five sections, one evaluation takes 1 + 5 * 2 = 11 lines. A new section needs
    // only a new pair, provided the query returns its memo column.
    for (const auto& [heading, memo] : sections) {
        r.detail.lines.append(ReportLine{{caption(heading, 0, 80)}, {}});
        // The memo is printed as rich text, set in by 5 from its heading; its width of 192 brings
        // it to 197, level with the right end of the NOTA column.
        r.detail.lines.append(ReportLine{{ReportItem::value(memo, 5, 192).rich()}, {}});
    }
    // Belongs to the band and not to a line, so it closes the whole evaluation and not each
    // section.
    r.detail.ruleBelow = 0.3;
    return r;
}

// ---- TForm87 ------------------------------------------------------------------------------------

const QStringList kRoleTexts{QString(), QStringLiteral("    Tipo: G - Gestores"), QStringLiteral("    Tipo: F - Fiscais")};

// Ten columns share the landscape width, the last ending at 259 + 25 = 284, hence the smaller type
// in both bands. As in adjustmentsReport, positions in the headings and in the details must agree.
ReportLayout designationsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE GESTORES FISCAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({caption(QStringLiteral("RESPONSÁVEL"), 0, 45), caption(QStringLiteral("MATRÍCULA"), 46, 20),
                                 caption(QStringLiteral("TIP"), 67, 7), caption(QStringLiteral("FUNÇÃO"), 75, 32),
                                 caption(QStringLiteral("PORTARIA"), 108, 24), caption(QStringLiteral("DT DESIGNAÇÃO"), 133, 26),
                                 caption(QStringLiteral("PROCESSO"), 160, 24), caption(QStringLiteral("CONTRATO"), 185, 22),
                                 caption(QStringLiteral("ENTIDADE"), 208, 50), caption(QStringLiteral("DT CELEBRADO"), 259, 25)});
    r.headings.pointSize = 7;
    r.headings.ruleBelow = 0.2;
    // MATRICULA, PROCESSO2 and DATACELEBRA come from the joined tables and are named one by one in
    // the select of designationsListing. The other fields arrive through GestorContrato.*, so a
    // further column from Responsaveis or Registro has to be added to that select first.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("RESPONSAVEL"), 0, 45),
                               ReportItem::value(QStringLiteral("MATRICULA"), 46, 20),
                               ReportItem::value(QStringLiteral("TIPO"), 67, 7),
                               ReportItem::value(QStringLiteral("TIPOGESTOR"), 75, 32),
                               ReportItem::value(QStringLiteral("PORTARIA"), 108, 24),
                               ReportItem::value(QStringLiteral("DTPORTARIA"), 133, 26).formatted(kDate),
                               ReportItem::value(QStringLiteral("PROCESSO2"), 160, 24),
                               ReportItem::value(QStringLiteral("CONTRATO"), 185, 22),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 208, 50),
                               ReportItem::value(QStringLiteral("DATACELEBRA"), 259, 25).formatted(kDate)});
    r.detail.pointSize = 7;
    return r;
}

} // namespace

// The window's choices reach the query in two ways: the period and the lists add conditions after
// the fixed where, while the radio group adds none and only fills in the order clause.
ListingDeclaration adjustmentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm82");
    d.caption = QStringLiteral("Relação de reajustes contratuais");
    d.panelTitle = QStringLiteral("RELAÇÃO DE REAJUSTES CONTRATUAIS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qReajustes");
    // The three Registro columns are there for sorting too: the options for unit, expense nature
    // and type order by them.
    d.select = QStringLiteral(
        "select Reajustes.*, Registro.Tipo, Registro.UnidadeNegocio, Registro.NaturezaDesp  From Reajustes, registro");
    // Year, contract and entity together tie an adjustment to its contract. Dropping one of the
    // three would pair it with other contracts that share the remaining two. An adjustment without
    // a matching Registro row is not listed.
    d.where = QStringLiteral(
        " where (reajustes.Ano=registro.Ano) and (reajustes.Contrato=Registro.contrato) and (reajustes.entidade=registro.entidade)");
    // No order chosen (as the window opens): the rows as the database gives them.
    d.order = QStringLiteral("{ORDEM}");
    // Gives {ORDEM} an empty text while the radio group stands at -1, its starting value below.
    // The key must be the same as the one in orderItem.
    d.defaultPieces = {{QStringLiteral("ORDEM"), QString()}};
    ListingFilter unit = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"),
                                 QStringLiteral("Todas as unidades de negócio"), kUnitSource,
                                 QStringLiteral(" and (Registro.UnidadeNegocio = :vUnidade) "), QStringLiteral("vUnidade"), 2,
                                 QStringLiteral("SpeedButton4"));
    // Set before the filter is copied into the list below; a later change to the local variable
    // would not reach the declaration.
    unit.sourceRestricted = true;
    // Each condition starts with "and" because it follows the fixed where, and each has its own
    // parameter name because they can all end up in the same query. Names are qualified by table,
    // as Ano, Contrato and Entidade exist in both.
    d.filters = {
        periodFilter(QStringLiteral("Período de reajuste"), QStringLiteral(" and (reajustes.Data >= :vDat) and (reajustes.Data <= :vDet)")),
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                QStringLiteral("select TIPO from TIPO order by tipo"), QStringLiteral(" and (Registro.Tipo = :vTipo)"),
                QStringLiteral("vTipo"), 5, QStringLiteral("SpeedButton3")),
        unit,
        F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"),
                QStringLiteral(" and (Reajustes.Entidade = :vEntidade) "), QStringLiteral("vEntidade"), 1,
                QStringLiteral("SpeedButton5")),
        F::list(QStringLiteral("ComboBox5"), QStringLiteral("Natureza de despesa"), QStringLiteral("Todas as naturezas de despesa"),
                QStringLiteral("select NaturezaDesp From NaturezaDespesa order by NaturezaDesp"),
                QStringLiteral(" and (Registro.NaturezaDesp = :vnatureza) "), QStringLiteral("vnatureza"), 3,
                QStringLiteral("SpeedButton7")),
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Ordenação do relatório"),
                  {orderItem(QStringLiteral("Data"), QStringLiteral(" Order By Data, Contrato")),
                   orderItem(QStringLiteral("Contrato"), QStringLiteral(" Order By Contrato, Data")),
                   orderItem(QStringLiteral("Entidade"), QStringLiteral(" Order By Entidade, Data")),
                   orderItem(QStringLiteral("Unidade de Negócio"), QStringLiteral(" Order By UnidadeNegocio, Data")),
                   orderItem(QStringLiteral("Natureza da Despesa"), QStringLiteral(" Order By NaturezaDesp, Data")),
                   orderItem(QStringLiteral("Tipo de contrato"), QStringLiteral(" Order By Tipo")),
                   orderItem(QStringLiteral("Valor original"), QStringLiteral(" Order By VLOriginal")),
                   orderItem(QStringLiteral("Valor atualizado"), QStringLiteral(" Order By VLAtual")),
                   orderItem(QStringLiteral("Índice"), QStringLiteral(" Order By Indicador"))},
                  -1),
    };
    d.report = adjustmentsReport();
    // The lists' texts are printed as they stand, their "all" items too.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // Builds two label lines, looking up each list by the widget name given to its filter
        // above; renaming a combo box there means renaming it here. The callback captures nothing
        // and works on the declaration passed in, so it stays valid after this function returns.
        return QStringList{datesText(decl, s) + QStringLiteral("    Unidade de Negócio: ") +
                               listText(decl, s, QStringLiteral("ComboBox2")) + QStringLiteral("    Tipo de contrato: ") +
                               listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Natureza da despesa: ") + listText(decl, s, QStringLiteral("ComboBox5")) +
                               QStringLiteral("    Entidade: ") + listText(decl, s, QStringLiteral("ComboBox3"))};
    };
    return d;
}

// Prints one block for each evaluation in the period whose contract is in the chosen phase. The
// trailing space in the caption is repeated in the module entry at the end.
ListingDeclaration evaluationsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm84");
    d.caption = QStringLiteral("Relação de avaliações ");
    d.panelTitle = QStringLiteral("RELAÇÃO DE AVALIAÇÕES REALIZADAS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qAnalise");
    // Analise.* brings the five memo columns that evaluationsReport reads by name.
    d.select = QStringLiteral("Select Analise.*, Registro.Ativo From Analise, registro");
    // The same three-part key as in adjustmentsListing: an evaluation appears only if its contract
    // is found in Registro.
    d.where = QStringLiteral(
        " where (Analise.Ano = Registro.Ano) and (Analise.Contrato = Registro.Contrato) and (Analise.Entidade = Registro.Entidade)");
    d.order = QStringLiteral(" Order By Data, Contrato");
    d.filters = {
        periodFilter(QStringLiteral("Período da avaliação"), QStringLiteral(" and (Analise.Data >= :vDat) and (Analise.Data <= :vDet) ")),
        // Cleared, the box lists the phase picked last: the active phase (0) before any pick.
        F::code(QStringLiteral("CheckBox3"), QStringLiteral("Fase em que se encontra o contrato"),
                QStringLiteral("select NUMERO, FASE from FASES order by FASE"), QStringLiteral(" and (Registro.Ativo = :nAtivo)"),
                QStringLiteral("nAtivo"), QStringLiteral("DBLookupComboBox1"))
            .withBox(QString(), true)
            .whenUnpicked(ListingFilter::Unpicked::LastPicked),
    };
    d.report = evaluationsReport();
    // Only the period goes under the title; the chosen phase is not printed.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) { return QStringList{datesText(decl, s)}; };
    return d;
}

// Lists designations, not contracts: a contract with two managers and one inspector gives three
// rows. The period is applied to the date the contract was signed, not to the date of the
// designation.
ListingDeclaration designationsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm87");
    d.caption = QStringLiteral("Relação de contratos: fiscais/gestores");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS: FUNÇÃO DO GESTOR/FISCAL");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qGestores");
    d.select = QStringLiteral(
        "select GestorContrato.*, Responsaveis.Matricula, Responsaveis.Funcao, Registro.DataCelebra, registro.PROCESSO2 From "
        "GestorContrato, Responsaveis, Registro ");
    // Two joins in one: the person's name leads to Responsaveis, and year, entity and contract
    // lead to Registro. A designation that lacks a match in either table is left out.
    d.where = QStringLiteral(
        " where (GestorContrato.Responsavel=Responsaveis.Responsavel) and (GestorContrato.Ano=Registro.Ano) and "
        "(GestorContrato.Entidade=Registro.Entidade)  and (GestorContrato.Contrato=Registro.Contrato)");
    d.order = QStringLiteral(" order by GestorContrato.Responsavel");
    // Both dates start empty: printed at once, the report lists nothing.
    ListingFilter period = periodFilter(QStringLiteral("Período de celebração"),
                                        QStringLiteral(" and (Registro.DataCelebra >= :vDat) and (Registro.DataCelebra <= :vDet) "));
    // Overrides the starting dates set inside periodFilter, so it has to follow that call. The
    // empty-date rule set there stays in force.
    period.startingAt(std::nullopt, std::nullopt);
    // Shared by the two narrower choices, which differ only in the value bound to :vTipo, "G" or
    // "F". The first choice has no clause, so both kinds are listed.
    const QString role = QStringLiteral(" and (GestorContrato.Tipo = :vTipo) ");
    ListingFilter roles = F::choice(QStringLiteral("Tipo"), QString(),
                                    {{QStringLiteral("Gestores e fiscais"), {}, {}, {}, {}, {}, {}},
                                     {QStringLiteral("Somente gestores"), role, QStringLiteral("G"), {}, {}, {}, {}},
                                     {QStringLiteral("Somente fiscais"), role, QStringLiteral("F"), {}, {}, {}, {}}},
                                    0, QStringLiteral("vTipo"));
    // One name for each choice, in the same order: RadioButton2 stands for "Somente gestores".
    roles.widgetNames = {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")};
    d.filters = {period, roles};
    d.report = designationsReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // The choice's number is used as an index into kRoleTexts, so that list must keep the
        // order of the choices above. Choice 1 adds "    Tipo: G - Gestores" after the dates;
        // choice 0 adds an empty text, as would a number outside the list.
        const int chosen = s.values.value(decl.indexOf(QStringLiteral("Tipo"))).choice;
        return QStringList{datesText(decl, s) + kRoleTexts.value(chosen)};
    };
    return d;
}

// Form names and captions are written here again and must match those inside each function. The
// functions are stored as pointers, so building this module does not build the declarations.
ListingModule adjustmentEvaluationListings()
{
    return {
        {QStringLiteral("TForm82"), QStringLiteral("Relação de reajustes contratuais"), &adjustmentsListing, {}},
        {QStringLiteral("TForm84"), QStringLiteral("Relação de avaliações "), &evaluationsListing, {}},
        {QStringLiteral("TForm87"), QStringLiteral("Relação de contratos: fiscais/gestores"), &designationsListing, {}},
    };
}
