/*
 * Describes the printed extract of one contract and prepares the single row it starts from.
 * layout() puts the contract's own block first and then a series of sections, each naming its data
 * source, its key fields and, apart from the contract's object, the option that switches it on.
 * options() lists those same captions, so the two must agree word for word. contractRow() copies
 * the current contract into a memory table and adds the entity and phase fields that the block
 * prints. Nothing here draws; the results are descriptions and data for a report.
 */
#include "ContractDossier.h"

#include "db/Dataset.h"
#include "values/Formats.h"

namespace ContractDossier {

namespace {

// Negative amounts are put in parentheses instead of carrying a minus sign.
const QString kMoney = QStringLiteral("#,0.00;(#,0.00)");
const QString kDate = QStringLiteral("dd/mm/yyyy");
// The three fields that together identify a contract. table() uses them unless told otherwise, and
// contractText() uses them for the contract's own texts.
const QStringList kContractKey{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
// Full width of the page area. Positions below are worked out by hand against it: the last item of
// the contract block's first line starts at 175 and is 22 wide, ending at 197.
constexpr double kWidth = 197;

// Captions of the options the sections are printed by.
const QString kArquivamento = QStringLiteral("Imprimir sobre arquivamento do contrato");
const QString kEntidade = QStringLiteral("Imprimir dados cadastrais da entidade?");
const QString kQualifica = QStringLiteral("Imprimir qualificações do contrato");
const QString kTributosPagamento = QStringLiteral("Imprimir tributos dos pagamentos?");
const QString kRenovacao = QStringLiteral("Imprimir critérios para renovação?");
const QString kReajuste = QStringLiteral("Imprimir critérios para reajuste?");
const QString kObservacoes = QStringLiteral("Imprimir observações do contrato");

// One column of a table section. Kind and format have defaults, so a plain text column is written
// with three values only; format is read just for the Other kind.
struct Column {
    QString field;
    QString heading;
    double width;
    enum Kind { Text, Date, Money, Other } kind = Text;
    QString format = {};
};

// Turns a column into the item that prints its value. The kind decides the look: dates are
// centred, money and Other are right-aligned with a mask, and text may grow when it does not fit.
ReportItem valueOf(const Column& c, double left)
{
    ReportItem i = ReportItem::value(c.field, left, c.width);
    switch (c.kind) {
    case Column::Date: i.formatted(kDate); i.align = Qt::AlignHCenter; break;
    case Column::Money: i.right().formatted(kMoney); break;
    case Column::Other: i.right().formatted(c.format); break;
    case Column::Text: i.growing(); break;
    }
    return i;
}

// Common title look for the sections. It makes a band of one line with one item, which payments()
// relies on when it indents the title of the taxes.
ReportBand titleBand(const QString& title)
{
    ReportBand b = ReportBand::of({ReportItem::label(title, 0, kWidth).bolded()});
    b.pointSize = 9;
    b.ruleBelow = 0.3;
    b.padding = 1.5;
    return b;
}

// A table section: title, column headings, one line per row (and the rich texts under it).
ReportSubList table(const QString& source, const QString& title, const QString& option, const QVector<Column>& columns,
                    const QVector<QPair<QString, QString>>& richTexts = {}, const QStringList& keys = kContractKey)
{
    // Collects two parallel lines, one of headings and one of values, from the same column list.
    // That way a column is described once and its heading cannot drift away from its values.
    ReportSubList s;
    s.source = source;
    s.keys = keys;
    s.title = titleBand(title);
    s.always = true;
    // Without an option the section gets no condition from here.
    if (!option.isEmpty())
        s.condition = ReportCondition::option(option);
    ReportLine headings;
    ReportLine values;
    // Columns are laid from left to right with a gap of 1. For the payments, widths 16, 20, 16, 16
    // and 16 put the first money column at 17 + 21 + 17 + 17 + 17 = 89. A section's widths plus
    // its gaps should stay within kWidth.
    double left = 0;
    for (const Column& c : columns) {
        ReportItem h = ReportItem::label(c.heading, left, c.width).bolded();
        // Headings follow the alignment valueOf() gives the values: centred for dates, right for
        // money and Other. Text headings keep the label's default.
        if (c.kind != Column::Text)
            h.align = c.kind == Column::Date ? Qt::AlignHCenter : Qt::AlignRight;
        headings.items << h;
        values.items << valueOf(c, left);
        left += c.width + 1;
    }
    s.headings.lines = {headings};
    s.headings.pointSize = 7;
    s.headings.background = QColor(225, 225, 225);
    s.detail.lines = {values};
    s.detail.pointSize = 7;
    // Each rich text gets its own line below the row. It is indented by 4 and narrowed by 4, so it
    // still ends at 197, and its condition ties the line to the field being filled, so an empty
    // text takes no space.
    for (const auto& [field, caption] : richTexts) {
        ReportItem text = ReportItem::value(field, 4, kWidth - 4).rich();
        // An empty caption leaves the item's own caption untouched, so the text stands alone.
        if (!caption.isEmpty())
            text.caption = caption;
        s.detail.lines << ReportLine{{text}, ReportCondition::filled(field)};
    }
    return s;
}

// A rich text of the contract row under its title.
ReportSubList contractText(const QString& title, const QString& field, const QString& option)
{
    // The source is the contract itself, so the section takes one field of that record and prints
    // it as rich text over the full width. An empty option, as for the contract's object, sets no
    // condition.
    ReportSubList s;
    s.source = kContract;
    s.keys = kContractKey;
    s.title = titleBand(title);
    s.always = true;
    if (!option.isEmpty())
        s.condition = ReportCondition::option(option);
    s.detail = ReportBand::of({ReportItem::value(field, 0, kWidth).rich()});
    s.detail.pointSize = 8;
    return s;
}

// A captioned value that may grow, for texts of unknown length. Amounts and the signing date in
// the contract block are built without growing.
ReportItem labelled(const QString& caption, const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width, caption).growing();
}

// An item bound to no field: it starts as an empty label, and its text comes from the function,
// which gets the dataset and the row number. Used where one caption covers several fields.
ReportItem computed(const QString& caption, double left, double width, std::function<QString(const Dataset&, int)> f)
{
    ReportItem i = ReportItem::label(QString(), left, width);
    i.caption = caption;
    i.compute = std::move(f);
    i.grows = true;
    return i;
}

// A field the dataset lacks and a null value both give an empty string, so the computed items can
// join texts without testing first.
QString textAt(const Dataset& d, int row, const QString& field)
{
    const int i = d.fieldIndex(field);
    if (i < 0)
        return {};
    const QVariant v = d.value(row, i);
    return v.isNull() ? QString() : v.toString();
}

// Date counterpart of textAt(): a field the dataset lacks gives an empty string, and otherwise
// Formats::date writes the value.
QString dateAt(const Dataset& d, int row, const QString& field)
{
    const int i = d.fieldIndex(field);
    return i < 0 ? QString() : Formats::date(d.value(row, i).toDate());
}

// Each line is a row of captioned boxes with left and width set by hand and a gap of 1 between
// boxes. The amounts, for example, stand at 0, 39, 78, 117 and 158, the last ending at 197.
// CNPJCPF, CODIGO and FASENOME may be missing from the contract's own fields; contractRow() then
// supplies them.
ReportBand contractBlock()
{
    auto money = [](const QString& caption, const QString& field, double left, double width) {
        return ReportItem::value(field, left, width, caption).formatted(kMoney);
    };
    ReportBand b;
    b.pointSize = 8;
    b.padding = 1;
    b.lines = {
        ReportLine{{labelled(QStringLiteral("NÚMERO"), QStringLiteral("CONTRATO"), 0, 30),
                    labelled(QStringLiteral("ANO"), QStringLiteral("ANO"), 31, 12),
                    labelled(QStringLiteral("ENTIDADE CONTRATUAL"), QStringLiteral("ENTIDADE"), 44, 95),
                    labelled(QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJCPF"), 140, 34),
                    labelled(QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO"), 175, 22)},
                   {}},
        ReportLine{{labelled(QStringLiteral("UNIDADE DE NEGÓCIO"), QStringLiteral("UNIDADENEGOCIO"), 0, 70),
                    labelled(QStringLiteral("LOCAL"), QStringLiteral("LOCAL"), 71, 75),
                    ReportItem::value(QStringLiteral("DATACELEBRA"), 147, 30, QStringLiteral("DT CELEBRAÇÃO")).formatted(kDate)},
                   {}},
        ReportLine{{computed(QStringLiteral("PERÍODO CONTRATUAL"), 0, 50,
                             [](const Dataset& d, int r) {
                                 // Joins start and end into one period. The joining word is
                                 // printed even if one of the fields is absent from the dataset.
                                 return dateAt(d, r, QStringLiteral("DTINICIO")) + QStringLiteral(" a ")
                                     + dateAt(d, r, QStringLiteral("DTFINAL"));
                             }),
                    labelled(QStringLiteral("TEMPO"), QStringLiteral("TEMPO"), 51, 30),
                    labelled(QStringLiteral("BASE LEGAL"), QStringLiteral("LEI"), 82, 60),
                    labelled(QStringLiteral("PROCESSO Nº"), QStringLiteral("PROCESSO2"), 143, 54)},
                   {}},
        ReportLine{{labelled(QStringLiteral("MODALIDADE"), QStringLiteral("MODALIDADELICITA"), 0, 60),
                    labelled(QStringLiteral("EDITAL Nº"), QStringLiteral("EDITAL"), 61, 35),
                    labelled(QStringLiteral("TIPO DE CONTRATO"), QStringLiteral("TIPO"), 97, 50),
                    labelled(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("FORMAREM"), 148, 49)},
                   {}},
        ReportLine{{computed(QStringLiteral("MOEDA"), 0, 60,
                             [](const Dataset& d, int r) {
                                 // Trimming removes the joining space when either part is empty: a
                                 // currency without a symbol prints its name alone, and with both
                                 // empty nothing is left.
                                 return (textAt(d, r, QStringLiteral("MOEDA")) + QLatin1Char(' ')
                                         + textAt(d, r, QStringLiteral("SIMBOLO")))
                                     .trimmed();
                             }),
                    labelled(QStringLiteral("MULTA RESCISÓRIA"), QStringLiteral("MULTARESCI"), 61, 45),
                    labelled(QStringLiteral("NATUREZA DA DESPESA"), QStringLiteral("NATUREZADESP"), 107, 90)},
                   {}},
        ReportLine{{money(QStringLiteral("VL CONTRATUAL ORIGINAL"), QStringLiteral("VLCONTINICIAL"), 0, 38),
                    money(QStringLiteral("VL PREVISTO MENSAL"), QStringLiteral("VLINICIAL"), 39, 38),
                    money(QStringLiteral("VALOR CONTRATUAL"), QStringLiteral("TOTALCT"), 78, 38),
                    money(QStringLiteral("PAGAMENTOS REALIZADOS"), QStringLiteral("TOTPAGO"), 117, 40),
                    money(QStringLiteral("VALOR DISPONÍVEL"), QStringLiteral("VALOR"), 158, 39)},
                   {}},
        ReportLine{{labelled(QStringLiteral("FASE EM QUE SE ENCONTRA"), QStringLiteral("FASENOME"), 0, 120)}, {}},
    };
    return b;
}

// Keyed by ENTIDADE alone, because these details belong to the entity and not to one contract.
// Built by hand instead of through table(), since it shows captioned boxes over several lines and
// not columns.
ReportSubList entityData()
{
    ReportSubList s;
    s.source = kEntityData;
    s.keys = {QStringLiteral("ENTIDADE")};
    s.title = titleBand(QStringLiteral("DADOS DA ENTIDADE"));
    s.always = true;
    s.condition = ReportCondition::option(kEntidade);
    s.detail.pointSize = 8;
    s.detail.lines = {
        ReportLine{{labelled(QStringLiteral("ENDEREÇO"), QStringLiteral("ENDERECO"), 0, 90),
                    labelled(QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO"), 91, 45),
                    labelled(QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 137, 40),
                    labelled(QStringLiteral("UF"), QStringLiteral("ESTADO"), 178, 19)},
                   {}},
        ReportLine{{labelled(QStringLiteral("CEP"), QStringLiteral("CEP"), 0, 25),
                    labelled(QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJCPF"), 26, 38),
                    labelled(QStringLiteral("IE/RG"), QStringLiteral("IERG"), 65, 30),
                    labelled(QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 96, 30),
                    labelled(QStringLiteral("FAX"), QStringLiteral("FAX"), 127, 25),
                    labelled(QStringLiteral("SITE"), QStringLiteral("SITE"), 153, 44)},
                   {}},
        ReportLine{{computed(QStringLiteral("ENDEREÇO DE COBRANÇA"), 0, kWidth,
                             [](const Dataset& d, int r) {
                                 // Collects the billing address from five fields and leaves out
                                 // the blank ones, so no stray dashes appear. With only a street
                                 // RUA A and a city RECIFE filled, the result is RUA A - RECIFE.
                                 QStringList parts;
                                 for (const char* f : {"ENDERECOCOBRA", "BAIRRCOBRA", "CIDADECOBRA", "ESTADOCOBRA", "CEPCOBRA"})
                                     if (const QString t = textAt(d, r, QLatin1String(f)).trimmed(); !t.isEmpty())
                                         parts << t;
                                 return parts.join(QStringLiteral(" - "));
                             })},
                   {}},
        ReportLine{{ReportItem::value(QStringLiteral("OBSERVACOES"), 0, kWidth, QStringLiteral("OBSERVAÇÕES:")).rich()}, {}},
    };
    return s;
}

// Starts from a plain table section, adds a line of totals, and nests under it the section of
// taxes that belong to a single payment.
ReportSubList payments()
{
    ReportSubList s = table(kPayments, QStringLiteral("PAGAMENTOS REALIZADOS"), QStringLiteral("Pagamentos"),
                            {{QStringLiteral("DATAENTREGA"), QStringLiteral("DATA ENTREGA"), 16, Column::Date},
                             {QStringLiteral("NOTAFISCAL"), QStringLiteral("NOTA FISCAL"), 20},
                             {QStringLiteral("DATA"), QStringLiteral("DT EMISSÃO"), 16, Column::Date},
                             {QStringLiteral("PRAZO"), QStringLiteral("DT VENCTO"), 16, Column::Date},
                             {QStringLiteral("PAGTO"), QStringLiteral("DT PAGTO"), 16, Column::Date},
                             {QStringLiteral("VALOR"), QStringLiteral("VALOR BRUTO"), 21, Column::Money},
                             {QStringLiteral("ACRESCE1V"), QStringLiteral("ACRÉSCIMOS"), 21, Column::Money},
                             {QStringLiteral("DEDUZ1V"), QStringLiteral("DEDUÇÕES"), 21, Column::Money},
                             {QStringLiteral("DEDUZ2V"), QStringLiteral("TRIBUTOS"), 21, Column::Money},
                             {QStringLiteral("TOTAL"), QStringLiteral("VALOR LÍQUIDO"), 20, Column::Money}});
    // The sums stand under their columns.
    auto sum = [](const QString& field, double left, double width) {
        // The sum has no caption of its own, as one label on the left serves the whole line. The
        // format is the money mask of the columns above.
        ReportItem i = ReportItem::sum(QString(), field, left, width);
        i.format = kMoney;
        return i;
    };
    // Lefts and widths repeat what table() works out from the column list: 89, 111, 133 and 155
    // with width 21, then 177 with width 20. Changing a width or inserting a column above means
    // changing these numbers too.
    s.summary = ReportBand::of({ReportItem::label(QStringLiteral("Total de registrados..........."), 0, 80).bolded(),
                                sum(QStringLiteral("VALOR"), 89, 21), sum(QStringLiteral("ACRESCE1V"), 111, 21),
                                sum(QStringLiteral("DEDUZ1V"), 133, 21), sum(QStringLiteral("DEDUZ2V"), 155, 21),
                                sum(QStringLiteral("TOTAL"), 177, 20)});
    s.summary.pointSize = 7;
    s.summary.ruleAbove = 0.2;

    // The keys add NOTAFISCAL and SEQ to the contract's three, which narrows the rows from the
    // whole contract to one payment. No rich texts are passed, so the detail band has exactly one
    // line.
    ReportSubList taxes = table(kPaymentTaxes, QStringLiteral("TRIBUTOS DO PAGAMENTO"), kTributosPagamento,
                                {{QStringLiteral("TRIBUTO"), QStringLiteral("TRIBUTO"), 60},
                                 {QStringLiteral("BASECALCULO"), QStringLiteral("BASE DE CÁLCULO"), 30, Column::Money},
                                 {QStringLiteral("PERCENTUAL"), QStringLiteral("PERCENTUAL"), 22, Column::Other,
                                  QStringLiteral("#,0.00")},
                                 {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 30, Column::Money}},
                                {}, {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                                     QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ")});
    // table() sets this flag for every section; the nested taxes are the one case that turns it
    // off again.
    taxes.always = false;
    // Shifts the title by 10 to set the taxes apart from the payment above. The first line and
    // first item exist because titleBand() makes them.
    taxes.title.lines[0].items[0].left = 10;
    taxes.title.pointSize = 7;
    taxes.title.ruleBelow = 0;
    for (ReportBand* band : {&taxes.headings, &taxes.detail})
        for (ReportItem& i : band->lines[0].items)
            i.left += 10;
    // The left edge is the indent plus the widths and gaps of the three columns before VALOR: 10 +
    // 60 + 1 + 30 + 1 + 22 + 1 = 125. That is where the shifted VALOR column starts.
    ReportItem total = ReportItem::sum(QString(), QStringLiteral("VALOR"), 10 + 60 + 1 + 30 + 1 + 22 + 1, 30);
    total.format = kMoney;
    taxes.summary = ReportBand::of({ReportItem::label(QStringLiteral("Total de tributos............"), 10, 80), total});
    taxes.summary.pointSize = 7;
    // The braces copy the section, so this comes after every change to it.
    s.subLists = {taxes};
    return s;
}

} // namespace

// The choices offered for printing, in the same order as the sections of layout(). The list is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const QVector<Option>& options()
{
    // Each caption is paired with the source it governs. The second value is left empty for the
    // contract's own texts, the entity data and the payment taxes. Captions written out here, such
    // as Bancos, are typed again in layout(); a spelling changed in one place only would leave
    // that section's condition naming an option that is not in this list.
    static const QVector<Option> all{
        {kArquivamento, {}},
        {kEntidade, {}},
        {QStringLiteral("Bancos"), kBanks},
        {QStringLiteral("Tributos entidade"), kEntityTaxes},
        {kQualifica, {}},
        {QStringLiteral("Gestores"), kManagers},
        {QStringLiteral("Contatos"), kContacts},
        {QStringLiteral("Apostilamento"), kApostilles},
        {QStringLiteral("Aditivos"), kAmendments},
        {QStringLiteral("Recursos"), kResources},
        {QStringLiteral("Eventos"), kEvents},
        {QStringLiteral("Reajustes"), kAdjustments},
        {QStringLiteral("Pagamentos"), kPayments},
        {kTributosPagamento, {}},
        {QStringLiteral("Garantias"), kGuarantees},
        {QStringLiteral("Documentos"), kDocuments},
        {QStringLiteral("Multas"), kFines},
        {QStringLiteral("Avaliação"), kEvaluations},
        {kRenovacao, {}},
        {kReajuste, {}},
        {kObservacoes, {}},
    };
    return all;
}

// Builds a fresh description on every call. The contract's block is the detail, and the sections
// hang below it as sub-lists.
ReportLayout layout()
{
    ReportLayout r;
    r.title = QStringLiteral("EXTRATO DO CONTRATO");
    r.detail = contractBlock();
    // The object of the contract passes no option, so it has no condition; the rest name one each.
    // Column widths are chosen to fit the page with their gaps: the banks use 30 + 50 + 22 + 30 +
    // 61 = 193, and four gaps make 197. The entity's taxes are keyed by ENTIDADE alone, like the
    // entity data, while the other tables here keep the contract key.
    r.subLists = {
        contractText(QStringLiteral("OBJETO CONTRATUAL"), QStringLiteral("OBJETO"), {}),
        contractText(QStringLiteral("ARQUIVAMENTO"), QStringLiteral("ARQUIVAMENTO"), kArquivamento),
        entityData(),
        table(kBanks, QStringLiteral("BANCOS"), QStringLiteral("Bancos"),
              {{QStringLiteral("BANCO"), QStringLiteral("BANCO"), 30},
               {QStringLiteral("NOME"), QStringLiteral("NOME"), 50},
               {QStringLiteral("AGENCIA"), QStringLiteral("AGÊNCIA"), 22},
               {QStringLiteral("CONTA"), QStringLiteral("CONTA"), 30},
               {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"), 61}}),
        table(kEntityTaxes, QStringLiteral("TRIBUTOS DA ENTIDADE"), QStringLiteral("Tributos entidade"),
              {{QStringLiteral("TRIBUTO"), QStringLiteral("TRIBUTO"), kWidth}}, {}, {QStringLiteral("ENTIDADE")}),
        contractText(QStringLiteral("QUALIFICAÇÕES"), QStringLiteral("QUALIFICA"), kQualifica),
        table(kManagers, QStringLiteral("GESTORES E FISCAIS DO CONTRATO"), QStringLiteral("Gestores"),
              {{QStringLiteral("TIPO"), QString(), 8},
               {QStringLiteral("RESPONSAVEL"), QStringLiteral("NOME"), 60},
               {QStringLiteral("FUNCAO"), QStringLiteral("FUNÇÃO"), 45},
               {QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 30},
               {QStringLiteral("PORTARIA"), QStringLiteral("PORTARIA"), 50}}),
        table(kContacts, QStringLiteral("CONTATOS DO CONTRATO"), QStringLiteral("Contatos"),
              {{QStringLiteral("CONTATO"), QStringLiteral("NOME"), 55},
               {QStringLiteral("FUNCAO"), QStringLiteral("FUNÇÃO"), 40},
               {QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 28},
               {QStringLiteral("RAMAL"), QStringLiteral("RAMAL"), 14},
               {QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 56}}),
        table(kApostilles, QStringLiteral("APOSTILAMENTOS AO CONTRATO"), QStringLiteral("Apostilamento"),
              {{QStringLiteral("REFERENTE"), QStringLiteral("REFERÊNCIA"), 40},
               {QStringLiteral("NUMERO"), QStringLiteral("NÚMERO"), 25},
               {QStringLiteral("DATA"), QStringLiteral("DATA"), 18, Column::Date},
               {QStringLiteral("EMPENHO"), QStringLiteral("EMPENHO"), 25},
               {QStringLiteral("DSTATUS"), QStringLiteral("Descrição"), 55},
               {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 29, Column::Money}}),
        table(kAmendments, QStringLiteral("ADITIVOS AO CONTRATO"), QStringLiteral("Aditivos"),
              {{QStringLiteral("ADITIVO"), QStringLiteral("ADITIVO"), 40},
               {QStringLiteral("DTINICIO"), QStringLiteral("DT INÍCIO"), 18, Column::Date},
               {QStringLiteral("DTFINAL"), QStringLiteral("DT TÉRMINO"), 18, Column::Date},
               {QStringLiteral("VLCONTRATUAL"), QStringLiteral("VL CONTRATUAL"), 38, Column::Money},
               {QStringLiteral("VLADITIVO"), QStringLiteral("VL ADITIVO"), 38, Column::Money},
               {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 38, Column::Money}},
              {{QStringLiteral("DESCRICAO"), QString()}, {QStringLiteral("OBSERVACAO"), QString()}}),
        table(kResources, QStringLiteral("RECURSOS ALOCADOS NO CONTRATO"), QStringLiteral("Recursos"),
              {{QStringLiteral("RECURSO"), QStringLiteral("RECURSO"), 55},
               {QStringLiteral("RECEBIDO"), QStringLiteral("RESPONSÁVEL PELA ENTREGA"), 60},
               {QStringLiteral("QUANTIDADE"), QStringLiteral("QTDADE"), 20, Column::Other, QStringLiteral("#,0.###")},
               {QStringLiteral("PRAZO"), QStringLiteral("PRAZO ENTREGA"), 28, Column::Date},
               {QStringLiteral("DATA"), QStringLiteral("DT ENTREGA"), 30, Column::Date}},
              {{QStringLiteral("DESCRICAO"), QStringLiteral("DECSRIÇÃO")}}),
        table(kEvents, QStringLiteral("EVENTOS DO CONTRATO"), QStringLiteral("Eventos"),
              {{QStringLiteral("DATA"), QStringLiteral("DATA"), 22, Column::Date},
               {QStringLiteral("DTLIMITE"), QStringLiteral("DATA LIMITE"), 22, Column::Date},
               {QStringLiteral("ASSUNTO"), QStringLiteral("DESCRIÇÃO"), 120},
               {QStringLiteral("REALIZADO"), QStringLiteral("DATA REALIZAÇÃO"), 30, Column::Date}},
              {{QStringLiteral("EVENTO"), QString()}}),
        table(kAdjustments, QStringLiteral("REAJUSTES AO CONTRATO"), QStringLiteral("Reajustes"),
              {{QStringLiteral("DATA"), QStringLiteral("DATA"), 20, Column::Date},
               {QStringLiteral("INDICADOR"), QStringLiteral("INDICADOR"), 50},
               {QStringLiteral("INDICE"), QStringLiteral("ÍNDICE"), 25, Column::Other, QStringLiteral("#,0.0000;-#,0.0000")},
               {QStringLiteral("PERCENTUAL"), QStringLiteral("PERCENTUAL"), 25, Column::Other, QStringLiteral("#,0.00")},
               {QStringLiteral("VLORIGINAL"), QStringLiteral("VALOR ORIGINAL"), 36, Column::Money},
               {QStringLiteral("VLATUAL"), QStringLiteral("VALOR ATUAL"), 36, Column::Money}}),
        payments(),
        [] {
            // Built in a function called on the spot, because table() makes no summary and one has
            // to be added before the section joins the list.
            ReportSubList g = table(kGuarantees, QStringLiteral("GARANTIAS"), QStringLiteral("Garantias"),
                                    {{QStringLiteral("DTINICIO"), QStringLiteral("DATA INÍCIO"), 25, Column::Date},
                                     {QStringLiteral("MODALIDADE"), QStringLiteral("MODALIDADE"), 70},
                                     {QStringLiteral("DTVENCTO"), QStringLiteral("DT VENCTO"), 25, Column::Date},
                                     {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 36, Column::Money},
                                     {QStringLiteral("REALIZADO"), QStringLiteral("DT REALIZADO"), 36, Column::Date}},
                                    {{QStringLiteral("GARANTIAS"), QString()}});
            // Stands under VALOR: the columns before it take 25 + 1 + 70 + 1 + 25 + 1 = 123. A
            // changed width in the list above has to be carried over here.
            ReportItem total = ReportItem::sum(QString(), QStringLiteral("VALOR"), 123, 36);
            total.format = kMoney;
            g.summary = ReportBand::of({ReportItem::label(QStringLiteral("Total de garantias..........."), 0, 90).bolded(), total});
            g.summary.pointSize = 7;
            g.summary.ruleAbove = 0.2;
            return g;
        }(),
        table(kDocuments, QStringLiteral("DOCUMENTOS"), QStringLiteral("Documentos"),
              {{QStringLiteral("STATUS"), QString(), 10},
               {QStringLiteral("DOCUMENTO"), QStringLiteral("DOCUMENTO"), 150},
               {QStringLiteral("ENTREGUE"), QStringLiteral("DT ENTREGA"), 35, Column::Date}},
              {{QStringLiteral("OBSERVA"), QString()}}),
        // The summary column shows the fine's own text.
        [] {
            ReportSubList f = table(kFines, QStringLiteral("MULTAS CONTRATUAIS"), QStringLiteral("Multas"),
                                    {{QStringLiteral("DATA"), QStringLiteral("DATA"), 22, Column::Date},
                                     {QStringLiteral("OBSERVA"), QStringLiteral("SÍNTESE"), 115},
                                     {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 30, Column::Money},
                                     {QStringLiteral("DTPAGA"), QStringLiteral("DT PAGTO"), 27, Column::Date}});
            // Item 1 is the second column, OBSERVA. Text columns print as plain text by default,
            // so the flag is set on the finished item. The index depends on the column order above
            // and has to follow it if a column is inserted before.
            f.detail.lines[0].items[1].richText = true;
            return f;
        }(),
        table(kEvaluations, QStringLiteral("AVALIAÇÃO DO CONTRATO"), QStringLiteral("Avaliação"),
              {{QStringLiteral("DATA"), QStringLiteral("DATA"), 22, Column::Date},
               {QStringLiteral("NOTA"), QStringLiteral("NOTA"), 30, Column::Other, QStringLiteral("#,0.00")}},
              {{QStringLiteral("PTOSFORTES"), QStringLiteral("PONTOS FORTES")},
               {QStringLiteral("PTOSFRACOS"), QStringLiteral("PONTOS FRACOS")},
               {QStringLiteral("OPORTUNIDADES"), QStringLiteral("OPORTUNIDADES")},
               {QStringLiteral("AMEACAS"), QStringLiteral("AMEAÇAS")}}),
        contractText(QStringLiteral("CRITÉRIOS PARA RENOVAÇÃO"), QStringLiteral("CRIT_RENOVA"), kRenovacao),
        contractText(QStringLiteral("CRITÉRIOS PARA REAJUSTE"), QStringLiteral("CRITERIOS"), kReajuste),
        contractText(QStringLiteral("OBSERVAÇÕES"), QStringLiteral("OBSERVACAO"), kObservacoes),
    };
    return r;
}

// Copies the contract's current record into a new memory table, so the report has one row with
// every field it prints. Either lookup dataset may be null, and its fields are then not filled
// from there. An empty contract gives an open table without rows, not a null pointer. The table is
// created under the given parent.
MemoryTable* contractRow(const Dataset& contract, const Dataset* entityData, const Dataset* phases, QObject* parent)
{
    QVector<Field> fields;
    // Takes each field by value, so clearing flags does not touch the contract dataset.
    // Calculated, lookup and read-only fields become plain ones that simply hold the copied value,
    // and the pointer to the lookup dataset is dropped along with them.
    for (Field f : contract.fields()) {
        f.calculated = f.key = f.required = f.lookup = f.readOnly = f.stamp = f.shadowsColumn = false;
        f.lookupDataset = nullptr;
        fields << f;
    }
    for (const char* extra : {"CNPJCPF", "CODIGO", "FASENOME"})
        if (contract.fieldIndex(QLatin1String(extra)) < 0)
            fields << Field::make(QLatin1String(extra), FieldType::String, 100);
    auto* row = new MemoryTable(fields, {}, parent);
    // The table must be open before a row is appended, and it is also what an empty contract
    // returns.
    row->open(Dataset::ErrorPolicy::Quiet);
    if (contract.isEmpty())
        return row;
    row->append();
    // Loops over the contract's fields and not the new list, since the added ones have no value to
    // copy. Values go by name, so positions need not match.
    for (const Field& f : contract.fields())
        row->setValue(f.name, contract.value(f.name));
    const QString entidade = contract.asString(QStringLiteral("ENTIDADE"));
    if (entityData) {
        const int key = entityData->fieldIndex(QStringLiteral("ENTIDADE"));
        // Looks for the entity by its name compared as text and stops at the first match, so later
        // duplicates are ignored. A missing ENTIDADE field gives a key of -1 and the loop never
        // runs. A match overwrites a CNPJCPF or CODIGO copied from the contract.
        for (int r = 0; key >= 0 && r < entityData->recordCount(); ++r)
            if (entityData->value(r, key).toString() == entidade) {
                row->setValue(QStringLiteral("CNPJCPF"), entityData->value(r, entityData->fieldIndex(QStringLiteral("CNPJCPF"))));
                row->setValue(QStringLiteral("CODIGO"), entityData->value(r, entityData->fieldIndex(QStringLiteral("CODIGO"))));
                break;
            }
    }
    // Read again at every print: a contract whose phase no row names shows none.
    if (phases && !contract.isNull(QStringLiteral("ATIVO"))) {
        const int numero = phases->fieldIndex(QStringLiteral("NUMERO"));
        const int fase = phases->fieldIndex(QStringLiteral("FASE"));
        const qint64 ativo = contract.asInteger(QStringLiteral("ATIVO"));
        // Finds the phase whose NUMERO equals the contract's ATIVO, first match only. The null
        // test matters because a null converts to 0 and would otherwise match a contract whose
        // ATIVO is 0. If either field is missing, the loop does not run.
        for (int r = 0; numero >= 0 && fase >= 0 && r < phases->recordCount(); ++r)
            if (!phases->value(r, numero).isNull() && phases->value(r, numero).toLongLong() == ativo) {
                row->setValue(QStringLiteral("FASENOME"), phases->value(r, fase));
                break;
            }
    }
    // Ends the append begun above. It comes last so that the entity and phase values are part of
    // the stored row.
    row->post(Dataset::ErrorPolicy::Quiet);
    return row;
}

} // namespace ContractDossier
