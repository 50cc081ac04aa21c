#include "PaymentListings.h"

#include "calc/ContractBalance.h"
#include "values/Formats.h"

namespace {

using F = ListingFilter;
using V = SheetValue;

const QString kAmount = QStringLiteral("#,0.00;(#,0.00)");

const QString kUnitSource = QStringLiteral(
    "Select Unidade From UnidadeNegocio \n"
    " where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
    " order By Unidade");

// The four lists every payment listing offers, each with its lookup button. The units offered are
// the user's own (RESTRITO), administrators included.
F unitList(const QString& clause, const QString& param)
{
    F f = F::list(QStringLiteral("ComboBox2"), QStringLiteral("Unidade de negócio"), QStringLiteral("Todas as unidades de negócio"),
                  kUnitSource, clause, param, 2, QStringLiteral("SpeedButton2"));
    f.sourceRestricted = true;
    return f;
}

F natureList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox1"), QStringLiteral("Natureza da despesa"), QStringLiteral("Todas as naturezas de despesa"),
                   QStringLiteral("select NATUREZADESP from NaturezaDespesa order By naturezaDesp"), clause, param, 3,
                   QStringLiteral("SpeedButton6"));
}

F entityList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox3"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                   QStringLiteral("select ENTIDADE from ENTIDADE order by entidade"), clause, param, 1,
                   QStringLiteral("SpeedButton4"));
}

F entityTypeList(const QString& clause, const QString& param)
{
    return F::list(QStringLiteral("ComboBox4"), QStringLiteral("Tipo de entidade"), QStringLiteral("Todos os tipos de entidade"),
                   QStringLiteral("Select Tipo From TipoEntidade order by Tipo"), clause, param, 4, QStringLiteral("SpeedButton5"));
}

ListingChoice item(const QString& caption, const QString& clause = {}, const QVariant& value = {})
{
    ListingChoice c;
    c.caption = caption;
    c.clause = clause;
    c.value = value;
    return c;
}

ListingChoice dateItem(const QString& caption, const QString& column, const QString& title, const QString& sheetTitle)
{
    ListingChoice c = item(caption);
    c.pieces = {{QStringLiteral("DATA"), column}};
    c.title = title;
    c.sheetTitle = sheetTitle;
    return c;
}

QString listText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    return listingValues(d, s).value(name).toString();
}

QString periodText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    const ListingFilterValue v = s.values.value(d.indexOf(name));
    return Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
}

// The net committed value and the contract value still to commit, read with the contracts.
ListingRowLookup committedNotes()
{
    ListingRowLookup l;
    l.keyFields = {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    l.source = committedNotesStatement();
    Field committed = Field::calc(QStringLiteral("VLEMPENHADO"), FieldType::Money);
    committed.scale = 2;
    committed.displayFormat = QStringLiteral("#,###,###,##0.00");
    Field rest = committed;
    rest.name = QStringLiteral("SALDO");
    l.fields = {committed, rest};
    return l;
}

ListingRowFigures paymentTotal(bool byContract)
{
    return [byContract](QueryDataset& query, const QString&) -> ListingRowCalculator {
        declarePaymentReportTotal(query);
        if (byContract)
            return [](Dataset& d) { calculateContractPaymentTotal(d); };
        return [](Dataset& d) { calculateNetPaymentTotal(d); };
    };
}

// Column headings a size below the rows, so that they fit over narrow columns.
ReportItem heading(const char* text, double left, double width, bool right = false, double points = 7)
{
    ReportItem i = ReportItem::label(QString::fromUtf8(text), left, width);
    i.bold = true;
    i.pointSize = points;
    if (right)
        i.align = Qt::AlignRight;
    return i;
}

ReportItem field(const char* name, double left, double width)
{
    return ReportItem::value(QString::fromLatin1(name), left, width);
}

ReportItem amount(const char* name, double left, double width)
{
    return field(name, left, width).formatted(kAmount).right();
}

ReportItem total(const char* text, const char* name, double left, double width)
{
    ReportItem i = ReportItem::sum(QString(), QString::fromLatin1(name), left, width).bolded();
    i.format = kAmount;
    if (text)
        i.text = QString::fromUtf8(text);
    return i;
}

ReportBand groupHeader(const char* caption, const char* name, const QVector<ReportItem>& headings = {})
{
    ReportBand b = ReportBand::of({heading(caption, 0, 45), field(name, 46, 200).bolded()});
    if (!headings.isEmpty())
        b.lines.append(ReportLine{headings, {}});
    b.pointSize = 8;
    return b;
}

ReportBand footer(std::initializer_list<ReportItem> items)
{
    ReportBand b = ReportBand::of(items);
    b.ruleAbove = 0.2;
    return b;
}

// ---- commitment notes ----------------------------------------------------------------------------

ReportLayout notesByPeriodReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.header = groupHeader("ENTIDADE", "ENTIDADE",
                                {heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("UNIDADE DE NEGÓCIO", 44, 60),
                                 heading("PROCESSO", 106, 30), heading("Nº NOTA EMPENHO", 138, 30), heading("DATA", 170, 20),
                                 heading("VALOR CONTRATUAL", 192, 30, true), heading("VALOR EMPENHADO", 224, 28, true),
                                 heading("SALDO", 254, 30, true)});
    entity.header.background = QColor(0xd9, 0xd9, 0xd9);
    entity.footer = footer({heading("Totais da entidade", 150, 70), total(nullptr, "VALOR", 224, 28)});
    r.groups.append(entity);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("UNIDADENEGOCIO", 44, 60),
                               field("PROCESSO2", 106, 30), field("NUMERO", 138, 30),
                               field("DATA", 170, 20).formatted(QStringLiteral("dd/mm/yyyy")), amount("TOTALCT", 192, 30),
                               amount("VALOR", 224, 28), amount("NAOEMPENHADO", 254, 30)});
    r.summary = footer({heading("Totais do período", 150, 70), total(nullptr, "VALOR", 224, 28)});
    return r;
}

ReportLayout activeContractNotesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO");
    r.orientation = QPageLayout::Landscape;
    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header = groupHeader("UNIDADE DE NEGÓCIO:", "UNIDADENEGOCIO",
                              {heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("ENTIDADE", 44, 90),
                               heading("PROCESSO", 136, 30), heading("VALOR CONTRATUAL", 168, 36, true),
                               heading("VALOR EMPENHADO", 206, 36, true), heading("SALDO", 244, 36, true)});
    unit.header.background = QColor(0xd9, 0xd9, 0xd9);
    unit.footer = footer({heading("Totais da Unidade", 120, 70), total(nullptr, "VLEMPENHADO", 206, 36),
                          total(nullptr, "SALDO", 244, 36)});
    r.groups.append(unit);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("ENTIDADE", 44, 90),
                               field("PROCESSO2", 136, 30), amount("TOTALCT", 168, 36), amount("VLEMPENHADO", 206, 36),
                               amount("SALDO", 244, 36)});
    r.summary = footer({heading("Totais do período", 120, 70), total(nullptr, "VLEMPENHADO", 206, 36),
                        total(nullptr, "SALDO", 244, 36)});
    return r;
}

QVector<SheetColumn> notesColumns(bool perNote)
{
    QVector<SheetColumn> c = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de entidade"), V::Text, QStringLiteral("Tipo de Entidade")},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("PROCESSO2"), QStringLiteral("Processo"), V::Text, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
    };
    if (perNote)
        c += {{QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
              {QStringLiteral("VALOR"), QStringLiteral("Vl Empenhado"), V::Money, {}},
              {QStringLiteral("NAOEMPENHADO"), QStringLiteral("Vl Não Empenhado"), V::Money, {}}};
    else
        c += {{QStringLiteral("VLEMPENHADO"), QStringLiteral("Vl Empenhado"), V::Money, {}},
              {QStringLiteral("SALDO"), QStringLiteral("Saldo"), V::Money, {}}};
    return c;
}

// The sheets of these listings carry no period or filter line: an empty third row keeps the
// headings where the spreadsheet users expect them.
QStringList noSheetLines(const ListingDeclaration&, const ListingState&, SheetLayout)
{
    return {QString()};
}

// ---- payments -----------------------------------------------------------------------------------

ReportLayout paymentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    r.orientation = QPageLayout::Landscape;
    const QString shortDate = QStringLiteral("dd/mm/yy");

    ReportGroup unit;
    unit.field = QStringLiteral("UNIDADENEGOCIO");
    unit.header = groupHeader("UNIDADE DE NEGÓCIO:", "UNIDADENEGOCIO");
    unit.header.background = QColor(0xd9, 0xd9, 0xd9);
    unit.footer = footer({heading("Total da Unidade de Negócio ............................", 80, 110),
                          total(nullptr, "VALOR", 192, 24)});
    r.groups.append(unit);

    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.header = groupHeader(
        "ENTIDADE CONTRATUAL:", "ENTIDADE",
        {heading("ANO", 0, 9, false, 6), heading("CONTRATO", 10, 20, false, 6), heading("PROCESSO", 31, 22, false, 6), heading("SERVIÇO/MEDIÇÃO", 54, 30, false, 6),
         heading("REF. DE", 85, 13, false, 6), heading("REF. ATÉ", 99, 13, false, 6), heading("PAG", 113, 7, false, 6), heading("CÓDIGO ENT", 121, 17, false, 6),
         heading("NF/Dctº", 139, 16, false, 6), heading("SEQ", 156, 7, false, 6), heading("DT EMISSÃO", 164, 17, false, 6), heading("VALOR", 189, 27, true, 6),
         heading("DT ENTREGA", 218, 16, false, 6), heading("DT AGEND", 235, 16, false, 6), heading("DT VENCTO", 252, 16, false, 6),
         heading("DT PAGTO", 269, 15, false, 6)});
    entity.footer = footer({heading("Total da Entidade Contratual ............................", 80, 110),
                            total(nullptr, "VALOR", 192, 24)});
    r.groups.append(entity);

    r.detail = ReportBand::of(
        {field("ANO", 0, 9), field("CONTRATO", 10, 20), field("PROCESSO2", 31, 22), field("MEDICAO", 54, 30),
         field("PERIODODE", 85, 13).formatted(shortDate), field("PERIODOATE", 99, 13).formatted(shortDate),
         field("MODOUE", 113, 7), field("CODIGO", 121, 17), field("NOTAFISCAL", 139, 16), field("SEQ", 156, 7),
         field("DATA", 164, 17).formatted(shortDate), field("SIMBOLO", 182, 8), amount("VALOR", 192, 24),
         field("DATAENTREGA", 218, 16).formatted(shortDate), field("AGENDADO", 235, 16).formatted(shortDate),
         field("PRAZO", 252, 16).formatted(shortDate), field("PAGTO", 269, 15).formatted(shortDate)});
    r.detail.pointSize = 7;
    r.summary = footer({heading("Total Geral............................", 80, 110), total(nullptr, "VALOR", 192, 24)});
    return r;
}

ReportLayout paymentsByDateReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS POR DATA");
    r.orientation = QPageLayout::Landscape;
    ReportGroup date;
    date.field = QStringLiteral("DATA");
    date.header = ReportBand::of({heading("Data:", 0, 12), field("DATA", 13, 30).formatted(QStringLiteral("dd/mm/yyyy")).bolded()});
    date.header.lines.append(ReportLine{{heading("ANO", 0, 12), heading("CONTRATO", 14, 28), heading("ENTIDADE", 44, 80),
                                         heading("UNIDADE DE NEGÓCIO", 126, 60), heading("TIPO DE CONTRATO", 188, 60),
                                         heading("VALOR", 250, 34, true)},
                                        {}});
    date.header.background = QColor(0xd9, 0xd9, 0xd9);
    date.footer = footer({heading("Total de pagamentos  na data                              ............................", 60, 150),
                          field("DATA", 212, 24).formatted(QStringLiteral("dd/mm/yyyy")), total(nullptr, "TOTAL", 250, 34)});
    r.groups.append(date);
    r.detail = ReportBand::of({field("ANO", 0, 12), field("CONTRATO", 14, 28), field("ENTIDADE", 44, 80),
                               field("UNIDADENEGOCIO", 126, 60), field("TIPOCONTRATO", 188, 60), amount("TOTAL", 250, 34)});
    r.summary = footer({heading("Total de pagamentos  ............................", 60, 150), total(nullptr, "TOTAL", 250, 34)});
    return r;
}

} // namespace

QString committedNotesStatement()
{
    // Contracts without notes come with 0 committed and their whole value still to commit.
    const QString net = QStringLiteral(
        "coalesce(sum(case when trim(NotaEmpenho.Evento) in ('Criação', 'Reforço') or coalesce(trim(NotaEmpenho.Evento), '') = '' "
        "then NotaEmpenho.Valor when trim(NotaEmpenho.Evento) = 'Anulação' then -NotaEmpenho.Valor else 0 end), 0)");
    return QStringLiteral("select Registro.Ano, Registro.Contrato, Registro.Entidade, %1, coalesce(Registro.TotalCt, 0) - %1 "
                          "from Registro left join NotaEmpenho on (NotaEmpenho.Ano = Registro.Ano) and "
                          "(NotaEmpenho.Contrato = Registro.Contrato) and (NotaEmpenho.Entidade = Registro.Entidade) "
                          "group by Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.TotalCt")
        .arg(net);
}

ListingDeclaration notesByPeriodListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm112");
    d.caption = QStringLiteral("Relação de notas de empenho por período");
    d.panelTitle = QStringLiteral("RELAÇÃO DE NOTAS DE EMPENHO POR PERÍODO");
    d.queryName = QStringLiteral("qNotas");
    d.select = QStringLiteral(
        "select NotaEmpenho.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Registro.Tipo as TipoContrato, Registro.TotalCt, "
        "Registro.Moeda, Registro.Processo2, Entidade.Tipo from NotaEmpenho, Registro, Entidade ");
    d.where = QStringLiteral(
        " where (NotaEmpenho.Ano=Registro.Ano) and (NotaEmpenho.Contrato=Registro.Contrato) and "
        "(NotaEmpenho.Entidade=Registro.Entidade) and (Registro.Entidade=Entidade.Entidade) ");
    d.order = QStringLiteral(" order by NotaEmpenho.Entidade, NotaEmpenho.Data");
    d.filters = {
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (NotaEmpenho.Data >= :vDat) and (NotaEmpenho.Data <= :vDet) "), QStringLiteral("vDat"),
                       QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        entityList(QStringLiteral(" and (NotaEmpenho.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        // The contract's nature, not the note's own.
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    ListingRowLookup notes = committedNotes();
    notes.fields[1].name = QStringLiteral("NAOEMPENHADO");
    d.rowLookups = {notes};
    d.report = notesByPeriodReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período de ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Notas de Empenho");
    d.sheetColumns = notesColumns(true);
    d.sheetLines = noSheetLines;
    return d;
}

ListingDeclaration activeContractNotesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm113");
    d.caption = QStringLiteral("Notas de empenho para contratos ativos");
    d.panelTitle = QStringLiteral("NOTAS DE EMPENHO PARA CONTRATOS ATIVOS");
    d.queryName = QStringLiteral("qContratos");
    d.select = QStringLiteral(
        "select Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.UnidadeNegocio, Registro.NaturezaDesp, "
        "Registro.Tipo as TipoContrato, Registro.TotalCt, Registro.Moeda, Registro.Processo2, Entidade.Tipo "
        "from Registro, Entidade ");
    // Every phase but closed (1), a contract without a phase included.
    d.where = QStringLiteral(" where (Registro.Entidade=Entidade.Entidade) and (coalesce(Registro.Ativo, 0) <> 1) ");
    d.order = QStringLiteral(" order by Registro.UnidadeNegocio, Registro.Entidade");
    d.filters = {
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
    };
    d.restriction = UnitRestriction::NotAdministrators;
    d.rowLookups = {committedNotes()};
    d.report = activeContractNotesReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Notas de Empenho");
    d.sheetColumns = notesColumns(false);
    d.sheetLines = noSheetLines;
    return d;
}

ListingDeclaration paymentsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm54");
    d.caption = QStringLiteral("Relação de pagamentos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    d.queryName = QStringLiteral("qProgramados");
    d.select = QStringLiteral(
        "select Pagamentos.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, Registro.Tipo as TipoContrato, "
        "Registro.VlContinicial, Registro.TOTALCT, Registro.Moeda, Registro.Processo2, Registro.ConsideraBruto "
        "from Pagamentos, Registro, Entidade  ");
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (Pagamentos.Entidade=Registro.Entidade) and "
        "(Pagamentos.Ano=Registro.Ano) and (Pagamentos.Contrato=Registro.Contrato) ");
    d.order = QStringLiteral(" order By UnidadeNegocio,Entidade");
    const QString modeClause = QStringLiteral(" and  (Pagamentos.ModoUE = :vmodo) ");
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Modalidade"),
                  {dateItem(QStringLiteral("Entrega NF"), QStringLiteral("DataEntrega"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS - ENTREGA DE NOTAS FISCAIS"),
                            QStringLiteral("Quorvane - Data entrega de Notas Fiscais")),
                   dateItem(QStringLiteral("Agendamento"), QStringLiteral("Agendado"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS - AGENDADOS"), QStringLiteral("Quorvane - Pagamentos Agendados")),
                   dateItem(QStringLiteral("Vencimento"), QStringLiteral("Prazo"), QStringLiteral("RELAÇÃO DE PAGAMENTOS - VENCIMENTO"),
                            QStringLiteral("Quorvane - Vencimento")),
                   dateItem(QStringLiteral("Pagamento"), QStringLiteral("Pagto"), QStringLiteral("RELAÇÃO DE PAGAMENTOS - REALIZADOS"),
                            QStringLiteral("Quorvane - Pagamentos Realizados"))},
                  1),
        F::choice(QStringLiteral("RadioGroup3"), QStringLiteral("Pagamento realizado pela:"),
                  {item(QStringLiteral("Unidade de Negócio"), modeClause, QStringLiteral("U")),
                   item(QStringLiteral("Entidade contratual"), modeClause, QStringLiteral("E")), item(QStringLiteral("Ambas"))},
                  2, QStringLiteral("vmodo")),
        F::account(QStringLiteral("CheckBox3"), QStringLiteral("Conta (Plano de Contas)"),
                   QStringLiteral(" and  (Pagamentos.PlanoPag = :vplano) "), QStringLiteral("vplano"),
                   QStringLiteral("DBLookupComboBox3")),
        F::choice(QStringLiteral("RadioGroup2"), QStringLiteral("Com relação as  notas fiscais filtrar para:"),
                  {item(QStringLiteral("Relação com notas fiscais não pagas e pagas")),
                   item(QStringLiteral("Relação somente com notas fiscais não pagas"), QStringLiteral(" and (Pagamentos.Pagto is Null) ")),
                   item(QStringLiteral("Relação somente com notas fiscais pagas"),
                        QStringLiteral(" and (Pagamentos.Pagto is not Null) "))}),
        // Always applies; an empty date edit stands for day zero, so it lists nothing.
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "),
                       QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("DateEdit1"), QStringLiteral("DateEdit2")})
            .startingAt(std::nullopt, std::nullopt)
            .emptyAsDayZero(),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
        entityList(QStringLiteral(" and (Pagamentos.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
    };
    d.restriction = UnitRestriction::Everyone;
    // The currency's symbol and the entity's code, each register read once per list.
    d.lookups = {{QStringLiteral("SIMBOLO"), 4, QStringLiteral("MOEDA"), QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA")},
                 {QStringLiteral("CODIGO"), 8, QStringLiteral("ENTIDADE"),
                  QStringLiteral("select ENTIDADE, CODIGO from DADOSENTIDADE where CODIGO is not null")}};
    // The sheet's value: what the payment counts for by its contract (the fines are the stored MULTAS).
    d.rowFigures = paymentTotal(true);
    d.report = paymentsReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        static const QStringList payers = {QStringLiteral("Pagas pela Unidade de Negócio"),
                                           QStringLiteral("Pagas pela Entidade contratual"),
                                           QStringLiteral("Pagas pela Unidade e entidade contratual")};
        const ListingValues v = listingValues(decl, s);
        return QStringList{QStringLiteral("Período de ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + v.value(QStringLiteral("ComboBox1")).toString(),
                           QStringLiteral("Plano de conta:") + v.value(QStringLiteral("CheckBox3")).toString(),
                           payers.value(v.value(QStringLiteral("RadioGroup3")).toInt()),
                           QStringLiteral("Tipo:") + v.value(QStringLiteral("ComboBox4")).toString()};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos Agendados");
    d.sheetLines = noSheetLines;
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("PLANOPAG"), QStringLiteral("Plano de contas"), V::Text, {}},
        {QStringLiteral("MEDICAO"), QStringLiteral("Serviço/medição"), V::Text, {}},
        {QStringLiteral("PERIODODE"), QStringLiteral("Ref de"), V::Date, QStringLiteral("Ref. de")},
        {QStringLiteral("PERIODOATE"), QStringLiteral("Ref até"), V::Date, QStringLiteral("Ref. até")},
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), V::Text, {}},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo de entidade"), V::Text, QStringLiteral("Tipo de Entidade")},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo de contrato"), V::Text, {}},
        {QStringLiteral("VLCONTINICIAL"), QStringLiteral("Vl Inicial"), V::Money, {}},
        {QStringLiteral("TOTALCT"), QStringLiteral("Vl Contratual"), V::Money, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("NOTAFISCAL"), QStringLiteral("Nota Fiscal"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Dt Emissão"), V::Date, {}},
        {QStringLiteral("DATAENTREGA"), QStringLiteral("Dt Entrega"), V::Date, {}},
        {QStringLiteral("AGENDADO"), QStringLiteral("Dt Agendamento"), V::Date, {}},
        {QStringLiteral("PRAZO"), QStringLiteral("Dt Vencimento"), V::Date, {}},
        {QStringLiteral("PAGTO"), QStringLiteral("Dt Pegamento"), V::Date, QStringLiteral("Dt Pagamento")},
        {QStringLiteral("TOTAL"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MODOUE"), QStringLiteral("Realizado pela"), V::Text, {}},
        {QStringLiteral("OBSERVA"), QStringLiteral("Observações"), V::Text, {}},
    };
    return d;
}

ListingDeclaration paymentsByInvoiceDateListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm71");
    d.caption = QStringLiteral("Relação de pagamentos por data da NF");
    d.panelTitle = QStringLiteral("RELAÇÃO DE PAGAMENTOS POR DATA");
    d.queryName = QStringLiteral("qProgramados");
    d.select = QStringLiteral(
        "select  Registro.Ano, Registro.Contrato, Registro.Entidade, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, "
        "Registro.Moeda, Registro.Tipo as TipoContrato,  Pagamentos.{DATA} as Data,  Pagamentos.Valor, Pagamentos.Multas, "
        "Pagamentos.Acresce1V, Pagamentos.Deduz1v, Pagamentos.Deduz2v, Pagamentos.Outradeducao from Registro , Entidade, Pagamentos ");
    // Unpaid payments only, whatever the date chosen.
    d.where = QStringLiteral(
        " where (Registro.Entidade=Entidade.Entidade) and (Pagamentos.Entidade=Registro.Entidade) and "
        "(Pagamentos.Ano=Registro.Ano) and (Pagamentos.Contrato=Registro.Contrato)  and (Pagto is Null) ");
    d.order = QStringLiteral(" order By Data");
    d.filters = {
        F::choice(QStringLiteral("RadioGroup1"), QStringLiteral("Filtro a ser utilizado para o relatório"),
                  {dateItem(QStringLiteral("Data da entrega"), QStringLiteral("DataEntrega"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DA ENTREGA DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de entrega da NF")),
                   dateItem(QStringLiteral("Data da emissão"), QStringLiteral("Data"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE EMISSÃO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de emissão da NF")),
                   dateItem(QStringLiteral("Data da programação"), QStringLiteral("DataPrograma"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE PROGRAMAÇÃO DE PAGTO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de programação de pagto da NF")),
                   dateItem(QStringLiteral("Data do agendamento"), QStringLiteral("Agendado"),
                            QStringLiteral("RELAÇÃO DE PAGAMENTOS PELA DATA DE AGENDAMENTO DE PAGTO DA NOTA FISCAL"),
                            QStringLiteral("Quorvane - Pagamentos pela data de agendamento de pagto da NF"))},
                  1),
        unitList(QStringLiteral(" and (Registro.UnidadeNegocio = :Negocio)"), QStringLiteral("Negocio")),
        natureList(QStringLiteral(" and (Registro.NaturezaDesp = :Natureza)"), QStringLiteral("Natureza")),
        entityList(QStringLiteral(" and (Pagamentos.Entidade = :Entidade)"), QStringLiteral("Entidade")),
        entityTypeList(QStringLiteral(" and (Entidade.Tipo = :TipoEntidade)"), QStringLiteral("TipoEntidade")),
        // An empty or invalid date is refused with "Data inválida, proceda a correção.".
        F::fixedPeriod(QStringLiteral("Periodo"), QStringLiteral("De"),
                       QStringLiteral(" and (Pagamentos.{DATA} >= :vDat) and (Pagamentos.{DATA} <= :vDet) "),
                       QStringLiteral("vDat"), QStringLiteral("vDet"), {QStringLiteral("XDateEdit1"), QStringLiteral("XDateEdit2")})
            .startingAt(std::nullopt, std::nullopt),
    };
    d.restriction = UnitRestriction::Everyone;
    d.rowFigures = paymentTotal(false);
    d.report = paymentsByDateReport();
    d.reportLabels = [](const ListingDeclaration& decl, const ListingState& s) {
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo")),
                           QStringLiteral("Natureza da despesa:") + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Tipo:") + listText(decl, s, QStringLiteral("ComboBox4"))};
    };
    d.sheetTitle = QStringLiteral("Quorvane - Pagamentos pela data de emissão da NF");
    d.sheetLines = [](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return QStringList{QStringLiteral("Período: ") + periodText(decl, s, QStringLiteral("Periodo"))};
    };
    d.sheetBlankRowInCalc = false;
    d.sheetColumns = {
        {QStringLiteral("ANO"), QStringLiteral("Ano"), V::Integer, {}},
        {QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), V::Text, {}},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"), V::Text, {}},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Unidade de negócio"), V::Text, {}},
        {QStringLiteral("TIPOCONTRATO"), QStringLiteral("Tipo contrato"), V::Text, {}},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa"), V::Text, {}},
        {QStringLiteral("DATA"), QStringLiteral("Data"), V::Date, {}},
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), V::Money, {}},
        {QStringLiteral("MULTAS"), QStringLiteral("Multa"), V::Money, QStringLiteral("Multas")},
        {QStringLiteral("ACRESCE1V"), QStringLiteral("Acréscimo"), V::Money, {}},
        {QStringLiteral("DEDUZ1V"), QStringLiteral("Dedução 1"), V::Money, QStringLiteral("Dedução")},
        {QStringLiteral("DEDUZ2V"), QStringLiteral("Tributos"), V::Money, {}},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), V::Money, {}},
    };
    return d;
}

ListingModule paymentListings()
{
    return {
        {QStringLiteral("TForm112"), QStringLiteral("Relação de notas de empenho por período"), notesByPeriodListing, {}},
        {QStringLiteral("TForm113"), QStringLiteral("Notas de empenho para contratos ativos"), activeContractNotesListing, {}},
        {QStringLiteral("TForm54"), QStringLiteral("Relação de pagamentos"), paymentsListing, {}},
        {QStringLiteral("TForm71"), QStringLiteral("Relação de pagamentos por data da NF"), paymentsByInvoiceDateListing, {}},
    };
}
