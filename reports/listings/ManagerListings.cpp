/*
 * Builds the window, printed report and spreadsheet that list contracts with the people appointed
 * to them. makeManagersWindow creates the window from managersListing, which sets the query,
 * filters, look-ups, report layout and sheet columns, and then ties the radio buttons to
 * rebuildManagers, which refills the names in ComboBox1. Several functions find a filter by its
 * text name, so renaming one means changing it in each of them. kRoleAll, kRoles and the choices
 * of RadioGroup2 share one order, since the chosen index is used on all three.
 */
#include "ManagerListings.h"
#include "ListingItems.h"

#include "ListingLookups.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "values/Formats.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSqlQuery>

using listing::kAmount;
using listing::caption;
using listing::amount;
using listing::listText;

namespace {

using F = ListingFilter;

const QString kShortDate = QStringLiteral("dd/mm/yy");
// Must stay above kRoleAll, which copies it during initialisation. It is also the catch-all text
// of the ComboBox1 filter, so rebuildManagers can put it back and still mean no filter.
const QString kAllManagers = QStringLiteral("Todos os Fiscais/Gestores");
// The names offered per "Tipo" item, and the catch-all text each begins with.
const QStringList kRoleAll{kAllManagers, QStringLiteral("Todos os Gestores"), QStringLiteral("Todos os Fiscais")};
// The Tipo values of GestorContrato by RadioGroup2 index: 1 gives "G", 2 gives "F". Entry 0 only
// keeps the places aligned, because rebuildManagers binds no role for index 0.
const QStringList kRoles{QString(), QStringLiteral("G"), QStringLiteral("F")};

// A radio item that decides which date column the period tests. Its piece fills {DATA} in the
// period's condition: with DtInicio the text becomes "(DtInicio >= :vDat) and (DtInicio <=
// :vDet)". The column goes in without a table name, so it may exist in only one of the two joined
// tables.
ListingChoice dateItem(const QString& caption, const QString& column)
{
    ListingChoice c;
    c.caption = caption;
    c.pieces = {{QStringLiteral("DATA"), column}};
    return c;
}

// The dates as typed, whether the period applies or not.
QString datesText(const ListingDeclaration& d, const ListingState& s)
{
    const ListingFilterValue v = s.values.value(d.indexOf(QStringLiteral("Periodo")));
    return QStringLiteral("Período: ") + Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
}

// A bold sum without a caption of its own; the band's separate "Total" caption labels it. Give it
// the same left and width as the detail amount so that the figures line up.
ReportItem total(const QString& field, double left, double width)
{
    return ReportItem::sum(QString(), field, left, width).formatted(kAmount).bolded();
}

// Lays out two nested groups, business unit and then entity, over one detail line per appointment.
// Items sit on a shared grid with one unit between neighbours: TIPO starts at 34 and is 34 wide,
// so PROCESSO2 starts at 69. Moving a detail column means moving its caption in the entity header
// and, for the two amounts, the totals in the unit footer and the summary.
ReportLayout managersReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS - FISCAIS / GESTORES");
    r.orientation = QPageLayout::Landscape;

    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.keepTogether = true;
    unit.header = ReportBand::of({caption(QStringLiteral("UNIDADE DE NEGÓCIO:"), 0, 40),
                                  ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 41, 160)});
    unit.header.ruleAbove = unit.header.ruleBelow = 0.3;
    unit.footer = ReportBand::of({caption(QStringLiteral("Total ............................"), 0, 120),
                                  total(QStringLiteral("VLCONTINICIAL"), 226, 28), total(QStringLiteral("TOTALCT"), 255, 29)});

    // The entity's data takes two lines and the third holds the captions of the detail columns, so
    // they are printed again for each entity. CODIGO, CNPJCPF, TELEFONE and the address fields
    // come from entityDataLookup, and FASE from the look-up on ATIVO; neither is in the query
    // itself.
    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.keepTogether = true;
    entity.header.lines = {
        ReportLine{{ReportItem::value(QStringLiteral("CODIGO"), 0, 20, QStringLiteral("CÓDIGO")),
                    ReportItem::value(QStringLiteral("ENTIDADE"), 21, 110, QStringLiteral("ENTIDADE")).bolded(),
                    ReportItem::value(QStringLiteral("CNPJCPF"), 132, 40, QStringLiteral("CNPJ/CPF")),
                    ReportItem::value(QStringLiteral("TELEFONE"), 173, 40, QStringLiteral("TELEFONE")),
                    ReportItem::value(QStringLiteral("FASE"), 214, 70, QStringLiteral("FASE"))},
                   {}},
        ReportLine{{ReportItem::value(QStringLiteral("ENDERECO"), 0, 110, QStringLiteral("ENDEREÇO")),
                    ReportItem::value(QStringLiteral("BAIRRO"), 111, 60, QStringLiteral("BAIRRO")),
                    ReportItem::value(QStringLiteral("CIDADE"), 172, 70, QStringLiteral("CIDADE")),
                    ReportItem::value(QStringLiteral("ESTADO"), 243, 10, QStringLiteral("UF"))},
                   {}},
        ReportLine{{caption(QStringLiteral("ANO"), 0, 10, true), caption(QStringLiteral("CONTRATO"), 11, 22, true),
                    caption(QStringLiteral("TIPO CONTRATO"), 34, 34), caption(QStringLiteral("PROCESSO"), 69, 24),
                    caption(QStringLiteral("FISCAL/GESTOR"), 100, 55), caption(QStringLiteral("DT CELEBR."), 156, 14),
                    caption(QStringLiteral("DT PUBLICAÇÃO"), 171, 18), caption(QStringLiteral("DT INÍCIO"), 190, 17),
                    caption(QStringLiteral("DT TÉRMINO"), 208, 17), caption(QStringLiteral("VL CONTRATUAL"), 226, 28, true),
                    caption(QStringLiteral("VL CONTRATUAL ATUAL"), 255, 29, true)},
                   {}},
    };
    entity.header.pointSize = 7;
    // The outer group comes first, in step with the query's order by UnidadeNegocio, Entidade. The
    // groups are copied here, so a later change to unit or entity would not reach the report.
    r.groups = {unit, entity};

    // The end date is computed rather than read as a value so that a contract with a null DTFINAL
    // prints "INDETER" instead of a blank. The function has to be set before the item is copied
    // into the detail band below.
    ReportItem end = ReportItem::label(QString(), 208, 17);
    end.compute = [](const Dataset& d, int row) {
        const QDate date = d.value(row, d.fieldIndex(QStringLiteral("DTFINAL"))).toDate();
        return date.isValid() ? Formats::date(date) : QStringLiteral("INDETER");
    };
    // The narrow cell shows the appointment's role, "G" or "F".
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ANO"), 0, 10).right(),
                               ReportItem::value(QStringLiteral("CONTRATO"), 11, 22).right(),
                               ReportItem::value(QStringLiteral("TIPO"), 34, 34),
                               ReportItem::value(QStringLiteral("PROCESSO2"), 69, 24),
                               ReportItem::value(QStringLiteral("TIPO1"), 94, 5),
                               ReportItem::value(QStringLiteral("RESPONSAVEL"), 100, 55),
                               ReportItem::value(QStringLiteral("DATACELEBRA"), 156, 14).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DATAPUBLICA"), 171, 18).formatted(kShortDate),
                               ReportItem::value(QStringLiteral("DTINICIO"), 190, 17).formatted(QStringLiteral("dd/mm/yyyy")),
                               end, amount(QStringLiteral("VLCONTINICIAL"), 226, 28), amount(QStringLiteral("TOTALCT"), 255, 29)});
    r.detail.pointSize = 7;
    // The grand total repeats the two sums of the unit footer at the same positions, this time
    // over the whole list.
    r.summary = ReportBand::of({caption(QStringLiteral("Total ............................"), 0, 120),
                                total(QStringLiteral("VLCONTINICIAL"), 226, 28), total(QStringLiteral("TOTALCT"), 255, 29)});
    r.summary.ruleAbove = 0.3;
    return r;
}

// Either radio group rebuilds the names offered for the role chosen under "Tipo" and resets the
// pick to the catch-all; without an appointment of that role the names stay as they were.
void rebuildManagers(ListingReportWindow& w, const QString& connection)
{
    // Only the combo's contents change here. The role is read from the window's current state, so
    // the same function serves both radio groups.
    QComboBox* combo = w.list(QStringLiteral("ComboBox1"));
    // qMax turns a negative choice, meaning no button picked, into 0, which offers the names of
    // both roles and keeps the index valid for the lists above.
    const int role = qMax(0, w.currentState().values.value(w.declaration().indexOf(QStringLiteral("RadioGroup2"))).choice);
    // The false argument keeps Qt from opening the connection here; the query relies on it being
    // open already. If preparing or running fails, names stays empty and the old items remain.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    QStringList names;
    const bool all = role == 0;
    if (q.prepare(all ? QStringLiteral("Select Distinct(Responsavel) From GestorContrato Order By Responsavel")
                      : QStringLiteral("Select Distinct(Responsavel) From GestorContrato where (Tipo = :vTipo) Order By Responsavel"))) {
        if (!all)
            q.bindValue(QStringLiteral(":vTipo"), kRoles[role]);
        if (Database::exec(q))
            while (q.next())
                names << q.value(0).toString();
    }
    // Clearing and refilling would otherwise emit a change signal for each step. Signals stay
    // blocked until the function returns, on the early return too.
    const QSignalBlocker quiet(combo);
    // Set before the empty check, so even when the items are kept the text goes back to the
    // general catch-all and drops a name picked earlier.
    combo->setEditText(kAllManagers);
    if (names.isEmpty())
        return;
    combo->clear();
    combo->addItem(kRoleAll[role]);
    combo->addItems(names);
    combo->setCurrentIndex(0);
    combo->setEditText(kRoleAll[role]);
}

} // namespace

// Declares the whole listing as data: the fixed query, the conditions each filter adds, and what
// goes to paper and to the sheet. It touches neither the window nor the database, so
// makeManagersWindow can call it before a window exists.
ListingDeclaration managersListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm57");
    d.caption = QStringLiteral("Relação de contratos Fiscais / Gestores");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS - FISCAIS/GESTORES");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qProgramados");
    // The appointment's role is named TIPO1 beside the contract's own TIPO.
    d.select = QStringLiteral(
        "Select Registro.*, GestorContrato.Tipo as Tipo1, GestorContrato.Responsavel, GestorContrato.TipoGestor from Registro, "
        "GestorContrato ");
    // Joins on year, contract and entity together. A contract with two appointments gives two
    // rows, and one without an appointment gives none. The filters' conditions start with "and",
    // so they need this where clause in front of them.
    d.where = QStringLiteral(
        " where (GestorContrato.Ano=Registro.Ano) and (GestorContrato.Contrato=Registro.Contrato) and "
        "(GestorContrato.Entidade=Registro.Entidade) ");
    // Must begin with the report's group fields in their order, or a unit or entity would break
    // into several groups.
    d.order = QStringLiteral(" order by UnidadeNegocio, Entidade, Ano, Contrato");

    // Switches the Periodo filter off, so no date condition applies while it is chosen. It still
    // names DataCelebra as its column, like the first item.
    ListingChoice all = dateItem(QStringLiteral("Todos os contratos"), QStringLiteral("DataCelebra"));
    all.turnsOff = {QStringLiteral("Periodo")};
    // The three role choices carry a caption and nothing else; they act through rebuildManagers,
    // which changes the names on offer.
    ListingChoice both{QStringLiteral("Gestores e fiscais"), {}, {}, {}, {}, {}, {}};
    ListingChoice managers{QStringLiteral("Somente Gestores"), {}, {}, {}, {}, {}, {}};
    ListingChoice inspectors{QStringLiteral("Somente Fiscais"), {}, {}, {}, {}, {}, {}};
    // Both ends are included, so equal dates select a single day. The column comes from the item
    // chosen in RadioGroup1.
    ListingFilter period = F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Período"),
                                          QStringLiteral(" and ({DATA} >= :vDat) and ({DATA} <= :vDet)"), QStringLiteral("vDat"),
                                          QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")});
    period.startingAt(-30, 0);
    ListingFilter manager = F::list(QStringLiteral("ComboBox1"), QStringLiteral("Gestor"), kAllManagers,
                                    QStringLiteral("Select Distinct(Responsavel) From GestorContrato Order By Responsavel"),
                                    QStringLiteral(" and (GestorContrato.Responsavel = :vResponsa)"), QStringLiteral("vResponsa"),
                                    6, QStringLiteral("SpeedButton1"));
    // rebuildManagers can leave either of these texts in the combo. Without this they would be
    // bound to :vResponsa as if they were a person's name and the list would come out empty.
    manager.alsoAll({kRoleAll[1], kRoleAll[2]});
    ListingFilter phase = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Fase em que se encontra o contrato"),
                                  QStringLiteral("Todas as fases"), QStringLiteral("select Fase, Numero from Fases Order By Fase"),
                                  QStringLiteral(" and (Registro.Ativo = :vAtivo) "), QStringLiteral("vAtivo"));
    // The user sees Fase, but Registro.Ativo holds the phase's Numero, so the key of the picked
    // item is bound instead of its text.
    phase.bindsPickedKey = true;
    phase.allItemKey = 999;
    ListingFilter managerType = F::list(QStringLiteral("ComboBox3"), QStringLiteral("Tipo de fiscal/gestor"),
                                        QStringLiteral("Todos os tipos gestores/fiscais"),
                                        QStringLiteral("select Tipo From TipoGestor order By Tipo"),
                                        QStringLiteral(" and (GestorContrato.TipoGestor = :vTipoGestor) "),
                                        QStringLiteral("vTipoGestor"));
    // It opens on a text that is not one of its items, and means no filter all the same.
    managerType.alsoAll({QStringLiteral("Todos os tipos de gestores/fiscais")}, QStringLiteral("Todos os tipos de gestores/fiscais"));
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Período por..."),
                  {dateItem(QStringLiteral("Data da celebração do contrato"), QStringLiteral("DataCelebra")),
                   dateItem(QStringLiteral("Data do início do contrato"), QStringLiteral("DtInicio")),
                   dateItem(QStringLiteral("Data do término do contrato"), QStringLiteral("DtFinal")), all},
                  3),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Tipo"), {both, managers, inspectors}),
        period,
        phase,
        manager,
        managerType,
        F::list(QStringLiteral("ComboBox4"), QStringLiteral("Natureza da despesa"), QStringLiteral("Todas as natureza de despesas"),
                QStringLiteral("select NaturezaDesp From NaturezaDespesa order by NaturezaDesp"),
                QStringLiteral(" and (Registro.NaturezaDesp = :vNatureza)"), QStringLiteral("vNatureza")),
        F::list(QStringLiteral("ComboBox5"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos de contrato"),
                QStringLiteral("select Tipo From Tipo order by Tipo"), QStringLiteral(" and (Registro.Tipo = :vTipoContrato)"),
                QStringLiteral("vTipoContrato")),
    };
    // Adds a FASE text to each row by matching its ATIVO to NUMERO in FASES. The entity header and
    // the sheet both read that field.
    d.lookups = {{QStringLiteral("FASE"), 50, QStringLiteral("ATIVO"), QStringLiteral("select NUMERO, FASE from FASES")}};
    d.rowLookups = {entityDataLookup()};
    // An empty list previews empty and exports nothing, without a word.
    d.messages.emptyStopsExport = true;

    d.report = managersReport();
    // Joins the period and the texts of three combos into a single label. ComboBox4 and ComboBox5
    // also narrow the list but are not mentioned in it.
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{periodLabel(decl, s, QStringLiteral("Períoso: Todos o período")) + QStringLiteral("    Fiscal/Gestor: ") +
                           listText(decl, s, QStringLiteral("ComboBox1")) + QStringLiteral("    Fase: ") +
                           listText(decl, s, QStringLiteral("ComboBox2")) + QStringLiteral("    Tipo gestor/fiscal:") +
                           listText(decl, s, QStringLiteral("ComboBox3"))};
    };

    d.sheetTitle = QStringLiteral("Quorvane - Contratos Fiscais/Gestores");
    using V = SheetValue;
    // Columns are found by field name in the finished rows, so FASE can come from the look-up.
    // TIPO is the contract's type; the appointment's role, TIPO1, has no column, while RESPONSAVEL
    // and TIPOGESTOR come from the joined GestorContrato.
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("OBJETO"), QStringLiteral("Objeto"), V::Text, {}},
        {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início"), V::Date, {}},
        {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término"), V::Date, {}},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("OBSERVACAO"), QStringLiteral("Observações"), V::Text, {}},
        {QStringLiteral("FASE"), QStringLiteral("Fase"), V::Text, {}},
        {QStringLiteral("LOCAL"), QStringLiteral("Local"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, QStringLiteral("Unidade de Negócio")},
        {QStringLiteral("CRITERIOS"), QStringLiteral("Critérios"), V::Text, {}},
        {QStringLiteral("CONTATO"), QStringLiteral("Contato"), V::Text, {}},
        {QStringLiteral("QUALIFICA"), QStringLiteral("Qualificação"), V::Text, {}},
        {QStringLiteral("RESPONSAVEL"), QStringLiteral("Fiscal/Gestor"), V::Text, {}},
        {QStringLiteral("TIPOGESTOR"), QStringLiteral("Tipo de gestor/fiscal"), V::Text, QStringLiteral("Tipo gestor/fiscal")},
    };
    // Unlike the report label, this prints the dates even when the period is switched off. The
    // Calc layout gets four lines; the other gets five, with an empty one before the type and a
    // different wording for it.
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout layout) {
        QStringList lines{datesText(decl, s), QStringLiteral("Fiscal/Gestor: ") + listText(decl, s, QStringLiteral("ComboBox1")),
                          QStringLiteral("Fase: ") + listText(decl, s, QStringLiteral("ComboBox2"))};
        const QString type = listText(decl, s, QStringLiteral("ComboBox3"));
        if (layout == SheetLayout::Calc)
            lines << QStringLiteral("Tipo de gestor/fiscal: ") + type;
        else
            lines << QString() << QStringLiteral("Tipo de gestor/contrato: ") + type;
        return lines;
    };
    d.sheetBlankRowInCalc = false;
    return d;
}

// Builds the standard window, then connects the radio buttons. The connections come after
// construction, so button changes made while the window is being built don't trigger a rebuild,
// and ComboBox1 keeps its first contents until the user picks another button.
std::unique_ptr<ListingReportWindow> makeManagersWindow(SharedState& state, const QString& connection, QWidget* owner)
{
    auto w = std::make_unique<ListingReportWindow>(managersListing(), state, connection, owner);
    // The plain pointer stays valid after the return, because moving the unique_ptr hands over
    // ownership without moving the window.
    ListingReportWindow* window = w.get();
    for (const QString& group : {QStringLiteral("RadioGroup1"), QStringLiteral("RadioGroup2")}) {
        const ListingFilter& f = window->declaration().filters[window->declaration().indexOf(group)];
        // Connects four buttons of RadioGroup1 and three of RadioGroup2. The window is the context
        // object, so the connections end with it, and the connection name is captured by copy
        // because the lambda outlives this call.
        for (int i = 0; i < f.choices.size(); ++i)
            QObject::connect(window->radio(group, i), &QRadioButton::toggled, window, [window, connection](bool on) {
                // A change toggles two buttons, the old one off and the new one on; reacting only
                // to the second gives one rebuild per change.
                if (on)
                    rebuildManagers(*window, connection);
            });
    }
    return w;
}

// Since this entry has a maker, makeListingWindow uses that and doesn't call managersListing
// itself. The id and caption therefore have to be kept equal by hand to formName and caption in
// managersListing.
ListingModule managerListings()
{
    return {{QStringLiteral("TForm57"), QStringLiteral("Relação de contratos Fiscais / Gestores"), &managersListing,
             &makeManagersWindow}};
}
