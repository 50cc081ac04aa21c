/*
 * Describes three listings of records that hang on contracts, namely resources, events and
 * guarantees, as ListingDeclaration values with SQL, filters and printed layout. Small helpers
 * build the filters the listings share and fix their control and parameter names; the label
 * functions later use the same control names to read the user's picks from a ListingState.
 * Resources and events are joined to Registro, while guarantees are read alone and take their
 * "where" from the period filter. childRecordListings() offers the three builders by form name.
 */
#include "ChildRecordListings.h"

#include "values/Formats.h"

namespace {

using F = ListingFilter;

// Two-digit year for the date columns; the periods in the label lines go through Formats::date
// instead.
const QString kShortDate = QStringLiteral("dd/mm/yy");
// Holds the :USUARIO parameter, so a filter built on it must be marked as restricted, as
// unitList() does.
const QString kUnits = QStringLiteral(
    "Select Unidade From UnidadeNegocio \n where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
    " order By Unidade");
// Not restricted by user: all entities are offered, even those without a contract in a unit the
// user may see.
const QString kEntities = QStringLiteral("select ENTIDADE from ENTIDADE order by entidade");
const QString kPickContract = QStringLiteral("Selecione um contrato.");

// Bold label for the column titles; amounts add right() to it so that the title stands over
// right-aligned values.
ReportItem heading(const QString& text, double left, double width)
{
    return ReportItem::label(text, left, width).bolded();
}

// Puts the date columns of the three reports through one format, so a change here reaches all of
// them.
ReportItem date(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width).formatted(kShortDate);
}

ListingChoice item(const QString& caption, const QString& clause = {})
{
    ListingChoice c;
    c.caption = caption;
    c.clause = clause;
    return c;
}

// The clause must use :vUnidade. contractPick() names ComboBox2 and the same parameter to narrow
// its own list, so a rename here has to be made there too.
ListingFilter unitList(const QString& clause)
{
    ListingFilter f = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"),
                              QStringLiteral("Todas as unidades de negócio"), kUnits, clause, QStringLiteral("vUnidade"), 2,
                              QStringLiteral("SpeedButton4"));
    f.sourceRestricted = true;
    return f;
}

// The clause must use :vEntidade, which contractPick() also relies on, together with the name
// ComboBox3.
ListingFilter entityList(const QString& clause)
{
    return F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"), kEntities,
                   clause, QStringLiteral("vEntidade"), 1, QStringLiteral("SpeedButton5"));
}

// "Todos os contratos" and the contracts of the chosen unit and entity; the pick is one contract,
// its year, number and entity bound together.
ListingFilter contractPick(const QString& table)
{
    // arg() replaces all three %1 at once: "Recursos" gives (Recursos.Ano = :vAno) and so on. The
    // contract's own entity is bound as vEntidadeContrato because vEntidade already belongs to the
    // entity list, and both can stand in one query. The clauses for ComboBox2 and ComboBox3 narrow
    // the contracts offered, not the records listed.
    return F::contract(QStringLiteral("CheckBox2"), QStringLiteral("XDBLookUp1"), QStringLiteral("Contrato"),
                       QStringLiteral(" and (%1.Ano = :vAno) and (%1.Contrato = :vContrato) and (%1.Entidade = :vEntidadeContrato) ")
                           .arg(table),
                       QStringLiteral("vContrato"),
                       {{QStringLiteral("ComboBox2"), QStringLiteral(" and (UnidadeNegocio = :vUnidade)")},
                        {QStringLiteral("ComboBox3"), QStringLiteral(" and (Entidade = :vEntidade)")}})
        .bindingWholeKey(QStringLiteral("vAno"), QStringLiteral("vEntidadeContrato"))
        .whenNonePicked(kPickContract);
}

// A period with its box "Todos ..." ticked at first and the dates today and today + 30; an empty
// date stands for day zero.
ListingFilter boxedPeriod(const QString& box, const QString& label, const QString& boxText, const QString& clause,
                          const QString& suffix, const QStringList& edits, bool ticked = true)
{
    // The suffix keeps the parameters of several periods in one query apart: "i" gives vDati and
    // vDeti. The clause is written by the caller and has to spell them the same way.
    return F::period(box, label, clause, QStringLiteral("vDat") + suffix, QStringLiteral("vDet") + suffix, edits)
        .withBox(boxText, ticked)
        .startingAt(0, 30)
        .emptyAsDayZero();
}

const ListingFilterValue& valueOf(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    // Static, so that the reference returned for a missing filter stays valid after the call. For
    // a filter that is found, the reference points into the state and lasts only as long as that
    // does.
    static const ListingFilterValue none;
    const int i = d.indexOf(name);
    // Checks both ends, since a state may hold fewer values than the declaration has filters.
    return i >= 0 && i < s.values.size() ? s.values[i] : none;
}

// Doesn't look at whether the period applies; callers with a box must test active first.
QString datesText(const ListingFilterValue& v)
{
    return Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
}

// "<prefix>Todo o período" while the box means all, else "<prefix><from> a <to>".
QString periodText(const ListingDeclaration& d, const ListingState& s, const QString& name, const QString& prefix)
{
    // Here active means that the dates apply, that is, the box for all is cleared.
    const ListingFilterValue& v = valueOf(d, s, name);
    return prefix + (v.active ? datesText(v) : QStringLiteral("Todo o período"));
}

// The state keeps only the index of the choice, so the text is fetched from the declaration. An
// unknown filter or an index outside the choices gives an empty string; the tests run from left to
// right, so filters[i] isn't touched when i is negative.
QString chosenCaption(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    const int i = d.indexOf(name);
    const int c = valueOf(d, s, name).choice;
    return i >= 0 && c >= 0 && c < d.filters[i].choices.size() ? d.filters[i].choices[c].caption : QString();
}

// Falls back on the text of the default value when no filter has that name.
QString listText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    return valueOf(d, s, name).text;
}

// A flat list without groups. Titles and values are placed by the same numbers, written once in
// the headings and once in the detail: 0+20+1 = 21, 21+45+1 = 67, up to 236+48 = 284. Only after
// the right-aligned quantity is the gap two units, from 122 to 124.
ReportLayout resourcesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE RECURSOS CONTRATUAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading(QStringLiteral("CONTRATO"), 0, 20), heading(QStringLiteral("RECURSO"), 21, 45),
                                 heading(QStringLiteral("RESPONSÁVEL ENTREGA"), 67, 40),
                                 heading(QStringLiteral("QTDADE"), 108, 14).right(), heading(QStringLiteral("PRAZO ENTR"), 124, 21),
                                 heading(QStringLiteral("DT ENTREGA"), 146, 21), heading(QStringLiteral("DT INSPEÇÃO"), 168, 23),
                                 heading(QStringLiteral("PRÓX INSP"), 192, 21), heading(QStringLiteral("DT RETIRA"), 214, 21),
                                 heading(QStringLiteral("RESPONSÁVEL RETIRADA"), 236, 48)});
    r.headings.ruleAbove = r.headings.ruleBelow = 0.3;
    // Some field names differ from their titles: RECEBIDO prints under RESPONSÁVEL ENTREGA, PRAZO
    // under PRAZO ENTR and DATA under DT ENTREGA.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 20),
                               ReportItem::value(QStringLiteral("RECURSO"), 21, 45),
                               ReportItem::value(QStringLiteral("RECEBIDO"), 67, 40),
                               ReportItem::value(QStringLiteral("QUANTIDADE"), 108, 14).right(),
                               date(QStringLiteral("PRAZO"), 124, 21), date(QStringLiteral("DATA"), 146, 21),
                               date(QStringLiteral("DTINSPECAO"), 168, 23), date(QStringLiteral("PROXINSPECAO"), 192, 21),
                               date(QStringLiteral("DTRETIRADA"), 214, 21),
                               ReportItem::value(QStringLiteral("RESPONSARETIRA"), 236, 48)});
    r.detail.ruleBelow = 0.1;
    return r;
}

// Prints an event on two lines, the short fields in columns up to 260 and the description below,
// from 41 to 284.
ReportLayout eventsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE EVENTOS CONTRATUAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading(QStringLiteral("CONTRATO"), 0, 25), heading(QStringLiteral("ENTIDADE"), 26, 80),
                                 heading(QStringLiteral("ASSUNTO"), 107, 90), heading(QStringLiteral("DT CRIAÇÃO"), 198, 20),
                                 heading(QStringLiteral("DT LIMITE"), 219, 20), heading(QStringLiteral("DT REALIZ"), 240, 20)});
    r.headings.ruleAbove = r.headings.ruleBelow = 0.3;
    // Has to come before the description is appended, since assigning the band replaces its lines.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 25),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 26, 80),
                               ReportItem::value(QStringLiteral("ASSUNTO"), 107, 90), date(QStringLiteral("DATA"), 198, 20),
                               date(QStringLiteral("DTLIMITE"), 219, 20), date(QStringLiteral("REALIZADO"), 240, 20)});
    // The description under each event, as long as it is.
    r.detail.lines.append(ReportLine{{heading(QStringLiteral("DESCRIÇÃO DO EVENTO"), 0, 40),
                                      ReportItem::value(QStringLiteral("EVENTO"), 41, 243).rich()},
                                     {}});
    r.detail.ruleBelow = 0.1;
    // The summary holds no items, only a rule that closes the list.
    r.summary.ruleAbove = 0.3;
    return r;
}

// Six columns on one line that end at 165+119 = 284, the same right edge as the description in the
// events report. REALIZADO, under DT REALIZAÇÃO, is the field the situation filter tests for null.
ReportLayout guaranteesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE GARANTIAS CONTRATUAIS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading(QStringLiteral("MODALIDADE"), 0, 60), heading(QStringLiteral("DT INÍCIO"), 61, 20),
                                 heading(QStringLiteral("DT VENCTO"), 82, 20), heading(QStringLiteral("DT REALIZAÇÃO"), 103, 30),
                                 heading(QStringLiteral("CONTRATO"), 134, 30), heading(QStringLiteral("ENTIDADE"), 165, 119)});
    r.headings.ruleAbove = r.headings.ruleBelow = 0.3;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("MODALIDADE"), 0, 60), date(QStringLiteral("DTINICIO"), 61, 20),
                               date(QStringLiteral("DTVENCTO"), 82, 20), date(QStringLiteral("REALIZADO"), 103, 30),
                               ReportItem::value(QStringLiteral("CONTRATO"), 134, 30),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 165, 119)});
    r.detail.ruleBelow = 0.1;
    return r;
}

} // namespace

ListingDeclaration resourcesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm80");
    d.caption = QStringLiteral("Relação de recursos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE RECURSOS ALOCADOS EM CONTRATOS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qRecursos");
    // Registro is joined for UnidadeNegocio, which the unit filter tests; no other column of it is
    // read.
    d.select = QStringLiteral("Select Recursos.*, Registro.UnidadeNegocio From Recursos, Registro");
    // An inner join on the three parts of the contract key: a resource whose contract isn't in
    // Registro isn't listed.
    d.where = QStringLiteral(
        "where (Recursos.Ano=Registro.Ano) and (Recursos.Entidade=Registro.Entidade) and (Recursos.Contrato=Registro.Contrato)");
    d.order = QStringLiteral(" Order By Recursos.Prazo, Recursos.Recebido");

    ListingFilter situation = F::choice(QStringLiteral("GroupBox1"), QStringLiteral("Filtro para situação"),
                                        {item(QStringLiteral("Todos os recursos")),
                                         item(QStringLiteral("Recursos não alocados"), QStringLiteral(" and (Recursos.Data is Null) ")),
                                         item(QStringLiteral("Recursos alocados"), QStringLiteral(" and (Recursos.Data is not Null) "))});
    // Follows the order of the choices, not of the button numbers: choice 0 is RadioButton3, 1 is
    // RadioButton1 and 2 is RadioButton2. Reordering one list alone would tie a button to another
    // clause.
    situation.widgetNames = {QStringLiteral("RadioButton3"), QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2")};
    // Four periods can apply together, each with its own suffix: none, i, p and r. Once a period
    // applies, rows with a null in its date column drop out, since null meets no comparison in
    // SQL. The contract list depends on the place in ComboBox1 as well as on unit and entity.
    // Resource fields are tested on Recursos, the unit on Registro.
    d.filters = {
        boxedPeriod(QStringLiteral("CheckBox1"), QStringLiteral("Prazo de entrega"), QStringLiteral("Todos os prazos"),
                    QStringLiteral("and (Recursos.Prazo >= :vDat) and (Recursos.Prazo <= :vDet)"), QString(),
                    {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")}),
        boxedPeriod(QStringLiteral("CheckBox3"), QStringLiteral("Prazo da inspeção"), QStringLiteral("Todos as datas de inspeção"),
                    QStringLiteral("and (Recursos.DtInspecao >= :vDati) and (Recursos.DtInspecao <= :vDeti)"), QStringLiteral("i"),
                    {QStringLiteral("DateEdit3"), QStringLiteral("DateEdit4")}),
        boxedPeriod(QStringLiteral("CheckBox4"), QStringLiteral("Próxima inspeção"),
                    QStringLiteral("Todos as datas de próximas inspeções"),
                    QStringLiteral("and (Recursos.ProxInspecao >= :vDatp) and (Recursos.ProxInspecao <= :vDetp)"), QStringLiteral("p"),
                    {QStringLiteral("DateEdit5"), QStringLiteral("DateEdit6")}),
        boxedPeriod(QStringLiteral("CheckBox5"), QStringLiteral("Dt retirada"), QStringLiteral("Todos as datas de retirada"),
                    QStringLiteral("and (Recursos.Dtretirada >= :vDatr) and (Recursos.DtRetirada <= :vDetr)"), QStringLiteral("r"),
                    {QStringLiteral("DateEdit7"), QStringLiteral("DateEdit8")}),
        contractPick(QStringLiteral("Recursos")).rebuiltAlsoBy({QStringLiteral("ComboBox1")}),
        situation,
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Local onde está o recurso"), QStringLiteral("Todos os locais"),
                QStringLiteral("Select distinct(local) as local From recursos \n order By Local"),
                QStringLiteral(" and (Recursos.Local = :vLocal)"), QStringLiteral("vLocal")),
        entityList(QStringLiteral(" and (Recursos.Entidade = :vEntidade)")),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :vUnidade) ")),
    };
    d.messages.empty = QStringLiteral("Nenhum recurso com esta seleção");
    d.messages.emptyStopsPrint = true;

    d.report = resourcesReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        const QString gap = QStringLiteral("     ");
        return QStringList{
            periodText(decl, s, QStringLiteral("CheckBox1"), QStringLiteral("Período entrega: ")) + gap +
                QStringLiteral("Filtro: ") + chosenCaption(decl, s, QStringLiteral("GroupBox1")) + gap +
                periodText(decl, s, QStringLiteral("CheckBox3"), QStringLiteral("Período inspeção: ")) + gap +
                QStringLiteral("Local: ") + listText(decl, s, QStringLiteral("ComboBox1")),
            periodText(decl, s, QStringLiteral("CheckBox4"), QStringLiteral("Período próx inspeção: ")) + gap +
                periodText(decl, s, QStringLiteral("CheckBox5"), QStringLiteral("Período retirada: ")),
            QStringLiteral("Unidade de negócio: ") + listText(decl, s, QStringLiteral("ComboBox2")) + gap +
                QStringLiteral("Entidade contratual: ") + listText(decl, s, QStringLiteral("ComboBox3"))};
    };
    return d;
}

ListingDeclaration eventsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm81");
    d.caption = QStringLiteral("Relação de eventos contratuais");
    d.panelTitle = QStringLiteral("RELAÇÃO DE EVENTOS CONTRATUAIS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qEventos");
    d.select = QStringLiteral("Select Eventos.*, Registro.UnidadeNegocio From Eventos, registro");
    // The same three-part key as for resources; the filter clauses begin with "and" because this
    // text already opens the condition.
    d.where = QStringLiteral(
        "where (Eventos.Ano=Registro.ano) and (Eventos.entidade=registro.entidade) and (Eventos.contrato=Registro.contrato) ");
    d.order = QStringLiteral(" Order By DtLimite, Assunto");

    ListingFilter situation = F::choice(QStringLiteral("GroupBox1"), QStringLiteral("Filtro para situação"),
                                        {item(QStringLiteral("Eventos não realizados"), QStringLiteral(" and (Eventos.Realizado is Null) ")),
                                         item(QStringLiteral("Eventos realizados"), QStringLiteral(" and (Eventos.Realizado is not Null) ")),
                                         item(QStringLiteral("Todos os eventos"))},
                                        2);
    // Here buttons and choices run in the same order, unlike in the resources listing.
    situation.widgetNames = {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")};
    // The false leaves the period box cleared, so the window opens with the events due from today
    // to 30 days ahead, not with all of them. An event without DtLimite shows only when the box is
    // ticked.
    d.filters = {
        boxedPeriod(QStringLiteral("CheckBox1"), QStringLiteral("Prazo de entrega"), QStringLiteral("Todos os prazos"),
                    QStringLiteral(" and (Eventos.DTLimite >= :vDat) and (Eventos.DtLimite <= :vDet)"), QString(),
                    {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")}, false),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :vUnidade) ")),
        entityList(QStringLiteral(" and (Eventos.Entidade = :vEntidade) ")),
        contractPick(QStringLiteral("Eventos")),
        situation,
    };
    d.messages.empty = QStringLiteral("Nenhum evento com esta seleção");
    d.messages.emptyStopsPrint = true;

    d.report = eventsReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        const ListingFilterValue& period = valueOf(decl, s, QStringLiteral("CheckBox1"));
        const QString situation = valueOf(decl, s, QStringLiteral("GroupBox1")).choice == 2
            ? QStringLiteral("Todos")
            : chosenCaption(decl, s, QStringLiteral("GroupBox1"));
        const QString filters = QStringLiteral("Unidade de Negócio : ") + listText(decl, s, QStringLiteral("ComboBox2")) +
            QStringLiteral("  Entidade: ") + listText(decl, s, QStringLiteral("ComboBox3")) + QStringLiteral(" Situação: ") +
            situation;
        // A single line: the period comes first in both cases and the same filter text follows.
        return QStringList{period.active ? QStringLiteral("Período: ") + datesText(period) + QStringLiteral("   ") + filters
                                         : QStringLiteral("Período: Todo o período  ") + filters};
    };
    return d;
}

ListingDeclaration guaranteesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm79");
    d.caption = QStringLiteral("Relação de garantias contratuais");
    d.panelTitle = QStringLiteral("RELAÇÃO DE GARANTIAS CONTRATUAIS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qGarantias");
    // Has neither a join nor a d.where. The period clause supplies the "where", and the
    // restriction reaches the contract through its own subselect, so Registro doesn't have to be
    // joined for it.
    d.select = QStringLiteral("Select * From Garantias2");
    d.order = QStringLiteral(" Order By DtVencto, Modalidade");

    // Starts on choice 2, all guarantees. The texts printed for the choices are kept apart, in the
    // label function below, and must stay in the same order.
    ListingFilter situation = F::choice(
        QStringLiteral("GroupBox1"), QString(),
        {item(QStringLiteral("Não realizadas / não cumpridas"), QStringLiteral(" and (Realizado is Null) ")),
         item(QStringLiteral("Realizadas / cumpridas"), QStringLiteral(" and (Realizado is not Null) ")),
         item(QStringLiteral("Todas as garantias"))},
        2);
    // Buttons in the order of the choices, so RadioButton3 is the one set at first.
    situation.widgetNames = {QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3")};
    // The period must stay first and must always apply, because its clause alone begins with
    // "where"; the situation, the modality and the restriction follow with "and". Another filter
    // put ahead of it, or a box that switches it off, would leave the SQL without a valid
    // condition.
    d.filters = {
        // Always applied; an empty date stands for day zero, which lists nothing.
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("Período de vencimento"),
                       QStringLiteral("where (DTVencto >= :vDat) and (DtVencto <= :vDet)"), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(0, 30)
            .emptyAsDayZero(),
        situation,
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Modalidade da garantia"), QStringLiteral("Todas as modalidades"),
                QStringLiteral("select Modalidade From Modalidade order by Modalidade"),
                QStringLiteral(" and (Modalidade = :vModalidade) "), QStringLiteral("vModalidade")),
    };
    // The guarantee's contract decides whether the user may see it.
    d.restrictionClause = QStringLiteral(
        " and exists (select 1 from Registro where (Registro.Ano = Garantias2.Ano) and (Registro.Contrato = Garantias2.Contrato)"
        " and (Registro.Entidade = Garantias2.Entidade)"
        " and Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)) ");

    d.report = guaranteesReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        // Parallel to the three choices of GroupBox1, with wording that also makes sense away from
        // the buttons; static, so it is built once.
        static const QStringList kind{QStringLiteral("Garantias não realizadas / não cumpridas"),
                                      QStringLiteral("Garantias realizadas / cumpridas"), QStringLiteral("Todas as garantias")};
        // An index into kind: 1 gives "Garantias realizadas / cumpridas", and a value outside 0 to
        // 2 falls back on "Todas as garantias", where chosenCaption() would give an empty text.
        const int choice = valueOf(decl, s, QStringLiteral("GroupBox1")).choice;
        // The dates are printed without a test of active, since this period has no box to switch
        // it off.
        return QStringList{QStringLiteral("Período: ") + datesText(valueOf(decl, s, QStringLiteral("Periodo"))) +
                           QStringLiteral("         Modalidade: ") + listText(decl, s, QStringLiteral("ComboBox1")) +
                           QStringLiteral("   Garantias: ") + kind.value(choice, kind.last())};
    };
    return d;
}

// Gives the builders as function pointers, so nothing is built until one is called. The form names
// repeat formName in the three declarations and have to change together with them.
ListingModule childRecordListings()
{
    return {{QStringLiteral("TForm80"), QStringLiteral("Relação de recursos"), &resourcesListing, {}},
            {QStringLiteral("TForm81"), QStringLiteral("Relação de eventos contratuais"), &eventsListing, {}},
            {QStringLiteral("TForm79"), QStringLiteral("Relação de garantias contratuais"), &guaranteesListing, {}}};
}
