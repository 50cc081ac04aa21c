/*
 * Builds the list of payments, the mirror of one payment and its receipt, and shows them in a
 * preview. Small helpers make report items and bands, and the layout functions combine these into
 * a ReportLayout that refers to data only by field and source names. The entry point at the end
 * collects the rows, computes texts such as the amount in words, and passes layout and data
 * together to previewReport. A source name in a layout must therefore be spelled exactly as it is
 * registered there. The list needs only the payments dataset, while the other two need a stored
 * current payment.
 */
#include "PaymentPrintoutReports.h"

#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "ReportText.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "extenso/VexnoExtenso.h"
#include "payments/PaymentPrintouts.h"
#include "startup/Session.h"
#include "values/Formats.h"

#include <QColor>
#include <QHash>

#include <QSqlQuery>

using namespace PaymentPrintouts;

namespace {

// The part after the semicolon formats negative amounts, which keep their minus sign in front. The
// printed rows and the preformatted totals share this pattern, so changing it here changes both.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QStringList kContractKey{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
// Identifies a single payment. Sub-lists that read the payment again use it to come back to the
// same row.
const QStringList kPaymentKey{QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ"), QStringLiteral("DATA")};

ReportItem label(const QString& text, double left, double width)
{
    return ReportItem::label(text, left, width);
}

ReportItem value(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width);
}

// An empty caption leaves a bare date, as in the list, where the headings are a separate line. The
// mirror's payment block passes captions instead.
ReportItem date(const QString& field, double left, double width, const QString& caption = {})
{
    return ReportItem::value(field, left, width, caption).formatted(kDate);
}

// The prefix may be more than a currency symbol: the mirror passes "VALOR CONTRATUAL " plus the
// symbol to get caption and currency in one item. The list passes nothing, so its columns show
// bare figures.
ReportItem amount(const QString& field, double left, double width, const QString& simbolo = {})
{
    return ReportItem::value(field, left, width).formatted(kMoney).right().prefixed(simbolo);
}

// A fixed text computed once for the print (the amount in words, the receipt's number, a total).
ReportItem fixed(const QString& text, double left, double width)
{
    // The item starts as an empty label and gets its text from compute, which ignores the dataset
    // and row it is given. The lambda holds its own copy of the text, because it runs during
    // rendering, after the caller's arguments are gone.
    ReportItem i = ReportItem::label(QString(), left, width);
    i.compute = [text](const Dataset&, int) { return text; };
    return i;
}

// Items without a point size of their own depend on the band's, so the default of 9 covers the
// mirror and receipt, and the denser list passes smaller sizes.
ReportBand band(std::initializer_list<ReportLine> lines, double points = 9)
{
    ReportBand b;
    b.lines = QVector<ReportLine>(lines);
    b.pointSize = points;
    return b;
}

ReportLine line(std::initializer_list<ReportItem> items)
{
    return ReportLine{QVector<ReportItem>(items), {}};
}

// A grey bar across 190 units, the full width the two portrait layouts work with.
ReportBand heading(const QString& text)
{
    ReportBand b = band({line({label(text, 0, 190).bolded()})}, 9);
    b.background = QColor(225, 225, 225);
    return b;
}

// The payment's discrimination: the value, the additions and deductions, each amount with the
// currency symbol; the taxes carry the mark "(1)" on the mirror.
QVector<ReportLine> discrimination(const QString& simbolo, bool mark)
{
    // One row fills four fixed places: the sign at 2, the description at 8, the amount from 75 to
    // 120 and an optional mark at 122. totalBand uses the same 8 and 75, so the total stands under
    // these amounts; move them together.
    auto row = [&](const QString& sign, ReportItem what, const QString& field, const QString& after = {}) {
        return line({label(sign, 2, 5), what, amount(field, 75, 45, simbolo), label(after, 122, 10)});
    };
    // Rows built with value() take their description from the payment itself, so ACRESCE1A names
    // what ACRESCE1V holds. The signs are only printed text: nothing is added up here, and the
    // total is read from its own field in totalBand.
    return {line({label(QStringLiteral("DISCRIMINAÇÃO"), 0, 60).bolded()}),
            row(QString(), label(QStringLiteral("Valor"), 8, 65), QStringLiteral("VALOR")),
            row(QStringLiteral("-"), label(QStringLiteral("Multa contratual"), 8, 65), QStringLiteral("MULTAS")),
            row(QStringLiteral("+"), value(QStringLiteral("ACRESCE1A"), 8, 65), QStringLiteral("ACRESCE1V")),
            row(QStringLiteral("+"), value(QStringLiteral("ACRESCE2A"), 8, 65), QStringLiteral("ACRESCE2V")),
            row(QStringLiteral("-"), value(QStringLiteral("DEDUZ1A"), 8, 65), QStringLiteral("DEDUZ1V")),
            row(QStringLiteral("-"), label(QStringLiteral("Tributos"), 8, 65), QStringLiteral("DEDUZ2V"),
                mark ? QStringLiteral("(1)") : QString()),
            row(QStringLiteral("-"), value(QStringLiteral("DESC_OUTRA"), 8, 65), QStringLiteral("OUTRADEDUCAO"))};
}

// The rule, "TOTAL" in bold and the amount in words.
ReportBand totalBand(const QString& simbolo, const QString& words)
{
    // The figure is read from the row while printing, but the words arrive ready made. The caller
    // must derive them from the TOTAL of the same payment, or the two will disagree on paper.
    ReportBand b = band({line({label(QStringLiteral("TOTAL"), 8, 65).bolded(),
                               amount(QStringLiteral("TOTAL"), 75, 45, simbolo).bolded()}),
                         line({label(QStringLiteral("VALOR POR EXTENSO"), 0, 60).bolded()}),
                         line({fixed(words, 0, 190).growing()})});
    b.ruleAbove = 0.3;
    return b;
}

// The source is looked up by name among the datasets registered in print(), and the keys are
// column names, so renaming either means changing both places.
ReportSubList subList(const QString& source, const QStringList& keys)
{
    ReportSubList s;
    s.source = source;
    s.keys = keys;
    return s;
}

// ---- the mirror -----------------------------------------------------------------------------

ReportLayout mirrorLayout(const QString& simbolo, const QString& words)
{
    ReportLayout l;
    l.title = QStringLiteral("ESPELHO DO PAGAMENTO");
    // This band prints the contract row, which is the mirror's main dataset. VALOR here is
    // therefore the contract's field, shown as the available value, and not the VALOR of the
    // payment printed further down.
    l.detail = band({line({value(QStringLiteral("TIPOU"), 0, 120).prefixed(QStringLiteral("UNIDADE DE NEGÓCIO -"))}),
                     line({value(QStringLiteral("UNIDADENEGOCIO"), 0, 190).bolded()}),
                     line({value(QStringLiteral("ANO"), 0, 30).prefixed(QStringLiteral("ANO")),
                           value(QStringLiteral("CONTRATO"), 32, 60).prefixed(QStringLiteral("CONTRATO")),
                           date(QStringLiteral("DTINICIO"), 95, 45).prefixed(QStringLiteral("VIGÊNCIA")),
                           date(QStringLiteral("DTFINAL"), 140, 30).prefixed(QStringLiteral("a"))}),
                     line({value(QStringLiteral("TIPOE"), 0, 120).prefixed(QStringLiteral("ENTIDADE CONTRATUAL -"))}),
                     line({value(QStringLiteral("ENTIDADE"), 0, 190).bolded()}),
                     line({amount(QStringLiteral("TOTALCT"), 0, 62, QStringLiteral("VALOR CONTRATUAL ") + simbolo),
                           amount(QStringLiteral("TOTUTILIZADO"), 64, 62, QStringLiteral("VALOR UTILIZADO ") + simbolo),
                           amount(QStringLiteral("VALOR"), 128, 62, QStringLiteral("VALOR DISPONÍVEL ") + simbolo)})});
    l.detail.ruleBelow = 0.2;

    ReportSubList managers = subList(QStringLiteral("gestores"), kContractKey);
    managers.always = true;
    managers.title = heading(QStringLiteral("GESTORES DO CONTRATO"));
    managers.detail = band({line({value(QStringLiteral("RESPONSAVEL"), 0, 70), value(QStringLiteral("TIPO"), 72, 10),
                                  value(QStringLiteral("TIPOGESTOR"), 84, 50), value(QStringLiteral("EMAIL"), 136, 60)})});

    // OBJETO comes from a second registration of the contract row under the name "contrato", so it
    // can have its own title and follow the managers.
    ReportSubList object = subList(QStringLiteral("contrato"), kContractKey);
    object.title = heading(QStringLiteral("OBJETO DO CONTRATO"));
    object.detail = band({line({value(QStringLiteral("OBJETO"), 0, 190).rich()})});

    ReportSubList payment = subList(QStringLiteral("pagamento"), kContractKey);
    // The captioned items touch each other: 42+22 gives 64, where the next begins, and the last
    // ends at 174+22 = 196. Widening one means shifting all those to its right.
    ReportBand p = band({line({ReportItem::value(QStringLiteral("NOTAFISCAL"), 0, 30, QStringLiteral("NF/Dctº")),
                               ReportItem::value(QStringLiteral("SEQ"), 31, 10, QStringLiteral("Seq")),
                               date(QStringLiteral("DATA"), 42, 22, QStringLiteral("DT EMISSÃO")),
                               date(QStringLiteral("DATAENTREGA"), 64, 22, QStringLiteral("DT ENTREGA")),
                               date(QStringLiteral("DATAPROGRAMA"), 86, 24, QStringLiteral("DT PROGRAMADA")),
                               ReportItem::value(QStringLiteral("NUMORDEM"), 110, 20, QStringLiteral("Nº OF/OS")),
                               date(QStringLiteral("AGENDADO"), 130, 22, QStringLiteral("DT AGENDADA")),
                               date(QStringLiteral("PRAZO"), 152, 22, QStringLiteral("DT VENCTO")),
                               date(QStringLiteral("PAGTO"), 174, 22, QStringLiteral("DT PAGTO"))}),
                         line({label(QStringLiteral("OBSERVAÇÕES"), 0, 60).bolded()}),
                         line({value(QStringLiteral("OBSERVA"), 0, 190).rich()}),
                         line({value(QStringLiteral("PLANOPAG"), 0, 70).prefixed(QStringLiteral("PLANO DE CONTA")),
                               value(QStringLiteral("DESCREVEPLANO"), 72, 118)})});
    // The discrimination joins the payment's own band, so its amounts come from the same row as
    // the dates and notes above. Passing true puts "(1)" beside the taxes.
    p.lines += discrimination(simbolo, true);
    p.ruleAbove = 0.2;
    payment.detail = p;

    // Reads the same source once more, now by the payment's key, so that the total becomes a block
    // of its own after the payment's details and can carry the taxes beneath it.
    ReportSubList total = subList(QStringLiteral("pagamento"), kPaymentKey);
    total.detail = totalBand(simbolo, words);

    // Taxes are tied to the payment by invoice and sequence alone; DATA is not part of this key,
    // unlike kPaymentKey.
    ReportSubList taxes = subList(QStringLiteral("tributos"), {QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ")});
    taxes.always = true;
    taxes.title = heading(QStringLiteral("TRIBUTOS RELACIONADOS"));
    taxes.detail = band({line({value(QStringLiteral("TRIBUTO"), 0, 90), amount(QStringLiteral("VALOR"), 92, 45, simbolo),
                               ReportItem::value(QStringLiteral("PERCENTUAL"), 140, 25).formatted(QStringLiteral("0.00 %")).right()})});
    // Uses the same position and width as the tax amounts above (92 and 45), so the sum lines up
    // with the column it adds. The format is set by hand because this item does not come from
    // amount().
    ReportItem sum = ReportItem::sum(simbolo, QStringLiteral("VALOR"), 92, 45);
    sum.format = kMoney;
    taxes.summary = band({line({label(QStringLiteral("Total dos tributos"), 0, 90).bolded(), sum.bolded()})});
    taxes.summary.ruleAbove = 0.2;

    // The nesting is put together from the inside out, because each assignment stores a copy: a
    // change made to taxes after this line would not reach the report.
    total.subLists = {taxes};
    payment.subLists = {total};
    l.subLists = {managers, object, payment};
    return l;
}

// ---- the receipt ----------------------------------------------------------------------------

ReportLayout receiptLayout(const QString& simbolo, const QString& words, qint64 number, const QString& receiptText)
{
    ReportLayout l;
    l.title = QStringLiteral("RECIBO DE PAGAMENTO");
    // The number is passed in rather than read from NUMERORECIBO, because the payment row being
    // printed was copied before the number was given and may not hold it.
    ReportItem numero = fixed(QString::number(number), 150, 45).bolded().right();
    numero.pointSize = 18;
    ReportItem no = label(QStringLiteral("Nº"), 120, 28).bolded().right();
    no.pointSize = 18;
    // Here the main dataset is the payment, so ENTIDADE and CONTRATO are read from the payment row
    // and not from the contract as on the mirror.
    l.detail = band({line({no, numero}),
                     line({value(QStringLiteral("ENTIDADE"), 0, 130).prefixed(QStringLiteral("NOME")),
                           value(QStringLiteral("CONTRATO"), 132, 60).prefixed(QStringLiteral("CONTRATO"))})});

    // ENTIDADE is the only key: the address and registration data depend on who is paid, not on
    // the contract.
    ReportSubList entity = subList(QStringLiteral("entidade"), {QStringLiteral("ENTIDADE")});
    entity.detail = band({line({value(QStringLiteral("ENDERECO"), 0, 95).prefixed(QStringLiteral("ENDEREÇO")),
                                value(QStringLiteral("BAIRRO"), 96, 40), value(QStringLiteral("CIDADE"), 137, 35),
                                value(QStringLiteral("ESTADO"), 173, 6)}),
                          line({value(QStringLiteral("CEP"), 0, 40).prefixed(QStringLiteral("CEP")),
                                value(QStringLiteral("CNPJCPF"), 42, 60).prefixed(QStringLiteral("CNPJ/CPF")),
                                value(QStringLiteral("CODIGO"), 104, 40).prefixed(QStringLiteral("CÓDIGO")),
                                value(QStringLiteral("IERG"), 146, 48).prefixed(QStringLiteral("I.R./RG"))})});
    entity.detail.ruleBelow = 0.2;

    ReportSubList body = subList(QStringLiteral("pagamento"), kPaymentKey);
    body.detail = band({line({value(QStringLiteral("PLANOPAG"), 0, 70).prefixed(QStringLiteral("PLANO DE CONTAS")),
                              value(QStringLiteral("DESCREVEPLANO"), 72, 118)})});
    // Same rows as on the mirror but without the "(1)", since the receipt has no list of taxes.
    body.detail.lines += discrimination(simbolo, false);
    ReportSubList total = subList(QStringLiteral("pagamento"), kPaymentKey);
    total.detail = totalBand(simbolo, words);
    body.subLists = {total};
    l.subLists = {entity, body};

    // The closing text comes from the program's settings and may be empty, in which case the
    // signature and date lines still print.
    l.summary = band({line({label(QStringLiteral("Recebemos"), 0, 40).bolded()}),
                      line({ReportItem::signature(QString(), 0, 110), ReportItem::dateLine(QString(), 120, 70)}),
                      line({fixed(receiptText, 0, 190).growing()})});
    l.summary.ruleAbove = 0.3;
    return l;
}

// ---- the list -------------------------------------------------------------------------------

struct Column {
    const char* head;
    const char* field;
    double left;
    double width;
    bool isDate;
};

// Each column leaves one unit before the next: CONTA covers 0 to 22 and DESCRIÇÃO starts at 23.
// The last ends at 284, which is why the list needs a landscape page.
const Column kColumns[] = {
    {"CONTA", "PLANOPAG", 0, 22, false},           {"DESCRIÇÃO", "DESCREVEPLANO", 23, 48, false},
    {"SERVIÇO/MEDIÇÃO", "MEDICAO", 72, 36, false}, {"REF. DE", "PERIODODE", 109, 17, true},
    {"REF. ATÉ", "PERIODOATE", 127, 17, true},     {"PAG", "MODOUE", 145, 8, false},
    {"NOTA FISCAL", "NOTAFISCAL", 154, 22, false}, {"SEQ", "SEQ", 177, 8, false},
    {"DT EMISSÃO", "DATA", 186, 19, true},         {"DT ENTREGA", "DATAENTREGA", 206, 19, true},
    {"DT PROGRAM", "DATAPROGRAMA", 226, 19, true}, {"DT VENCTO", "PRAZO", 246, 19, true},
    {"Nº ORD PAG", "NUMORDEM", 266, 18, false},
};

// The second line of a payment and of the totals: a small label over each amount.
struct Figure {
    // Empty for the plain value. In each figure just one of the two label members is filled, and
    // the code below chooses between fixed and row label by testing labelField.
    QString sign;
    QString labelText;    // fixed label
    QString labelField;   // label taken from the row
    QString field;
};

// The totals arrive already summed, and resumo maps field names of the contract's totals to their
// display text. Neither is queried here, so the layout can be built without database access.
ReportLayout listLayout(const ListTotals& t, const QHash<QString, QString>& resumo)
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE PAGAMENTOS");
    l.orientation = QPageLayout::Landscape;
    ReportLine heads, first;
    // Headings and first line come from one table, so a title cannot drift away from its column.
    // Titles contain accented letters and go through fromUtf8, while the field names are plain
    // ASCII.
    for (const Column& c : kColumns) {
        heads.items << label(QString::fromUtf8(c.head), c.left, c.width).bolded();
        ReportItem i = c.isDate ? date(QLatin1String(c.field), c.left, c.width) : value(QLatin1String(c.field), c.left, c.width);
        if (QLatin1String(c.field) == QLatin1String("PLANOPAG"))
            i.bold = true;
        first.items << i;
    }
    l.headings.lines = {heads};
    l.headings.pointSize = 6.5;
    l.headings.ruleBelow = 0.2;

    // This order fixes the columns of four lines: labels and amounts of each payment, and labels
    // and amounts of the totals. A new figure also needs an entry in sums, and in lastLabels if
    // its label comes from the row.
    const QVector<Figure> figures{
        {QString(), QStringLiteral("VALOR"), QString(), QStringLiteral("VALOR")},
        {QStringLiteral("+"), QString(), QStringLiteral("ACRESCE1A"), QStringLiteral("ACRESCE1V")},
        {QStringLiteral("+"), QString(), QStringLiteral("ACRESCE2A"), QStringLiteral("ACRESCE2V")},
        {QStringLiteral("-"), QStringLiteral("TRIBUTOS"), QString(), QStringLiteral("DEDUZ2V")},
        {QStringLiteral("-"), QStringLiteral("MULTAS"), QString(), QStringLiteral("MULTAS")},
        {QStringLiteral("-"), QString(), QStringLiteral("DEDUZ1A"), QStringLiteral("DEDUZ1V")},
        {QStringLiteral("-"), QString(), QStringLiteral("DESC_OUTRA"), QStringLiteral("OUTRADEDUCAO")},
        {QStringLiteral("="), QStringLiteral("TOTAL"), QString(), QStringLiteral("TOTAL")},
    };
    // The totals line has no payment row to read a label from, so the variable labels are taken
    // from the list's totals, keyed by the label field they replace.
    const QHash<QString, QString> lastLabels{{QStringLiteral("ACRESCE1A"), t.acresce1A},
                                             {QStringLiteral("ACRESCE2A"), t.acresce2A},
                                             {QStringLiteral("DEDUZ1A"), t.deduz1A},
                                             {QStringLiteral("DESC_OUTRA"), t.descOutra}};
    // Keyed by the amount field. A field missing here would print a default Money in the totals
    // without any error.
    const QHash<QString, Money> sums{{QStringLiteral("VALOR"), t.valor},     {QStringLiteral("ACRESCE1V"), t.acresce1},
                                     {QStringLiteral("ACRESCE2V"), t.acresce2}, {QStringLiteral("DEDUZ2V"), t.tributos},
                                     {QStringLiteral("MULTAS"), t.multas},   {QStringLiteral("DEDUZ1V"), t.deduz1},
                                     {QStringLiteral("OUTRADEDUCAO"), t.outra}, {QStringLiteral("TOTAL"), t.total}};

    // A payment's second line, each amount under its small label.
    ReportLine labels, amounts;
    // These three items use the space from 0 to 48, left of the first figure at 50.
    labels.items << label(QStringLiteral("DT PAGTO"), 0, 18) << label(QStringLiteral("Nº RECIBO"), 19, 18)
                 << label(QStringLiteral("DIAS"), 38, 10);
    amounts.items << date(QStringLiteral("PAGTO"), 0, 18) << value(QStringLiteral("NUMERORECIBO"), 19, 18)
                  << value(QStringLiteral("DIAS"), 38, 10);
    ReportLine totalLabels, totalAmounts;
    totalLabels.items << label(QStringLiteral("TOTAIS"), 0, 40).bolded();
    // An empty item under "TOTAIS", so the amounts line starts with the same slot as the line
    // above it.
    totalAmounts.items << label(QString(), 0, 40);
    for (int i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        // Steps of 29 with items 28 wide leave one unit between figures. With eight figures the
        // first starts at 50 and the last at 50 + 7 * 29 = 253, ending at 281, still inside the
        // width of the heading columns.
        const double left = 50 + i * 29;
        ReportItem small = f.labelField.isEmpty() ? label(f.sign + QLatin1Char(' ') + f.labelText, left, 28)
                                                  : value(f.labelField, left, 28).prefixed(f.sign);
        labels.items << small.right();
        ReportItem a = amount(f.field, left, 28);
        if (f.field == QLatin1String("TOTAL"))
            a.bold = true;
        amounts.items << a;
        // Trimming matters for the figure without a sign, where joining gives " VALOR", and for an
        // empty label, which leaves just the sign.
        totalLabels.items << label((f.sign + QLatin1Char(' ') + (f.labelField.isEmpty() ? f.labelText : lastLabels.value(f.labelField)))
                                       .trimmed(),
                                   left, 28)
                                 .right();
        // Formatted here into fixed text, since the sums belong to no row. Using kMoney keeps them
        // looking like the amounts above.
        totalAmounts.items << fixed(Formats::number(sums.value(f.field), kMoney), left, 28).right().bolded();
    }
    for (ReportItem& i : labels.items)
        i.pointSize = 6;
    // "TOTAIS" is recognised by its text and keeps the band's size; changing that caption above
    // without changing it here would shrink it to 6 points.
    for (ReportItem& i : totalLabels.items)
        if (i.text != QLatin1String("TOTAIS"))
            i.pointSize = 6;
    // Each payment takes three lines: its columns, the small labels, and the amounts under them.
    l.detail = band({first, labels, amounts}, 7.5);
    l.detail.ruleBelow = 0.1;

    // A field missing from resumo gives an empty text, so with no totals loaded the captions and
    // marks print without figures. With "100,00" and the mark "[U]" the item reads "100,00 [U]"
    // after its caption.
    auto figure = [&](const QString& caption, const QString& field, double left, double width, const QString& after = {}) {
        return fixed(resumo.value(field) + (after.isEmpty() ? QString() : QLatin1Char(' ') + after), left, width)
            .prefixed(caption);
    };
    // Printed once after the payments: first the two totals lines, then the contract's summary.
    // The names looked up are case-sensitive, so "AgendadosU" must match the dataset's field name
    // letter for letter.
    l.summary = band({totalLabels, totalAmounts,
                      line({label(QStringLiteral("RESUMO"), 0, 40).bolded()}),
                      line({figure(QStringLiteral("VALOR CONTRATUAL"), QStringLiteral("Contratual"), 0, 90)}),
                      line({figure(QStringLiteral("AGENDADOS"), QStringLiteral("AgendadosU"), 0, 60, QStringLiteral("[U]")),
                            figure(QString(), QStringLiteral("AgendadosE"), 62, 40, QStringLiteral("[E]")),
                            figure(QString(), QStringLiteral("AgendadosT"), 104, 40)}),
                      line({figure(QStringLiteral("PROGRAMADOS"), QStringLiteral("Programados"), 0, 90)}),
                      line({figure(QStringLiteral("REGISTRADOS"), QStringLiteral("RegistradosU"), 0, 60, QStringLiteral("[U]")),
                            figure(QString(), QStringLiteral("RegistradosE"), 62, 40, QStringLiteral("[E]")),
                            figure(QString(), QStringLiteral("RegistradosT"), 104, 40)}),
                      line({figure(QStringLiteral("EMPENHADOS"), QStringLiteral("Empenhados"), 0, 90)}),
                      line({figure(QStringLiteral("PAGOS"), QStringLiteral("PagosU"), 0, 60, QStringLiteral("[U]")),
                            figure(QString(), QStringLiteral("PagosE"), 62, 40, QStringLiteral("[E]")),
                            figure(QString(), QStringLiteral("PagosT"), 104, 40)}),
                      line({figure(QStringLiteral("VALOR UTILIZADO"), QStringLiteral("Utilizado"), 0, 90)}),
                      line({figure(QStringLiteral("VALOR DISPONÍVEL"), QStringLiteral("Disponivel"), 0, 90)}),
                      line({label(QStringLiteral("Legenda:"), 0, 20).bolded(), label(QStringLiteral("[U] Unidade de Negócio"), 21, 50),
                            label(QStringLiteral("[E] Entidade Contratual"), 72, 50)})},
                     8);
    l.summary.ruleAbove = 0.3;
    return l;
}

// ---- printing -------------------------------------------------------------------------------

QString settingsText(const QSqlDatabase& db, const char* column)
{
    // The column name is placed directly into the SQL, since an identifier cannot be bound as a
    // parameter; pass only names written in the code. Only the first row is read, and a failed
    // query or an empty table both give an empty text without a message.
    QSqlQuery q(db);
    if (Database::exec(q, QStringLiteral("SELECT %1 FROM CONFIGURA").arg(QLatin1String(column))) && q.next())
        return reportRichText(q.value(0));
    return {};
}

QString wordsOf(const Dataset& payment, const CurrencyNames& names)
{
    // With no payment row the words are those of a default Money, so the field is not read from an
    // empty dataset.
    const Money total = payment.isEmpty() ? Money() : payment.asMoney(QStringLiteral("TOTAL"));
    return VexnoExtenso::ValorPorExtenso(total, names.singular, names.plural);
}

// Without a prompter the message is dropped, and the caller's false is then the only sign of
// failure.
void tell(Session& session, const QString& text)
{
    if (Prompter* p = session.prompter())
        p->error(text);
}

} // namespace

namespace PaymentPrintoutReports {

// Returns false when something stops the print-out or its name is unknown; otherwise the result is
// that of previewReport. The copies made here are owned by local pointers and handed over as plain
// references and pointers, so they must stay alive until the preview returns.
bool print(Session& session, const QString& printOut, QWidget* parent)
{
    TDM* dm = session.DM();
    Dataset* payments = dm->TblPagamentos;
    Dataset* contract = dm->tblRegistros;
    const QString connection = dm->connectionName();
    const QSqlDatabase db = dm->database();
    ReportHeader header = companyReportHeader(db);
    const QString simbolo = contract->asString(QStringLiteral("SIMBOLO"));

    // Handled before the checks on the current payment, so the list can be shown even while a new
    // payment is being inserted.
    if (printOut == kRelacao) {
        const std::unique_ptr<MemoryTable> list = paymentList(*payments);
        QHash<QString, QString> resumo;
        // The totals are optional: if the dataset is closed or empty, the list still prints, with
        // a summary that has no figures.
        Dataset* disp = dm->TblDisponiveis;
        if (disp->isOpen() && !disp->isEmpty())
            for (const Field& f : disp->fields())
                resumo.insert(f.name, disp->displayText(f.name));
        return previewReport(listLayout(listTotals(*list), resumo), *list, header, parent);
    }

    // A payment still being inserted has no stored row to find taxes for or to give a receipt
    // number to. One that is stored and merely being edited passes.
    if (!payments->isOpen() || payments->isEmpty() || payments->state() == Dataset::State::Insert) {
        tell(session, QStringLiteral("Registre primeiro a nota fiscal!"));
        return false;
    }
    const CurrencyNames names = currencyNames(db, contract->asString(QStringLiteral("MOEDA")),
                                              contract->asString(QStringLiteral("PLURAL")));
    const PaymentKey key = PaymentKey::storedOf(*payments);
    QString error;
    // Runs for the receipt too, although only the mirror prints taxes. A failure therefore stops
    // either one, and does so before a receipt number is given.
    const std::unique_ptr<QueryDataset> taxes = paymentTaxes(connection, key, &error);
    if (!taxes) {
        tell(session, error);
        return false;
    }
    // The print works on this copy, and the words are made from it as well, so the figure and the
    // words come from the same TOTAL.
    const std::unique_ptr<MemoryTable> payment = currentPayment(*payments);
    const QString words = wordsOf(*payment, names);

    if (printOut == kEspelho) {
        // Takes only the current record of the contracts dataset; as the main dataset of the
        // mirror, the whole of it would bring in the other contracts.
        const std::unique_ptr<MemoryTable> contractRow = copyRows(*contract, {contract->recNo()}, {});
        ReportSources sources;
        sources.datasets.insert(QStringLiteral("gestores"), dm->tblGestorContrato);
        sources.datasets.insert(QStringLiteral("contrato"), contractRow.get());
        sources.datasets.insert(QStringLiteral("pagamento"), payment.get());
        sources.datasets.insert(QStringLiteral("tributos"), taxes.get());
        return previewReport(mirrorLayout(simbolo, words), *contractRow, header, parent, sources);
    }

    if (printOut == kRecibo) {
        const std::unique_ptr<QueryDataset> entity = entityData(connection, contract->asString(QStringLiteral("ENTIDADE")));
        // Giving the number comes last among the steps that can refuse, but before the preview.
        // Closing the preview without printing does not take the number back.
        const ReceiptNumber number = giveReceiptNumber(db, key);
        if (!number.ok) {
            tell(session, number.message);
            return false;
        }
        // The data module's row follows what was stored: a later save keeps the number.
        if (number.given && payments->isEditing() && payments->setValue(QStringLiteral("NUMERORECIBO"), number.number))
            payments->post(Dataset::ErrorPolicy::Quiet);
        // The payment is registered under "pagamento" and also passed as the main dataset, because
        // the receipt's top band reads it directly and the sub-lists reach it by name.
        ReportSources sources;
        sources.datasets.insert(QStringLiteral("entidade"), entity.get());
        sources.datasets.insert(QStringLiteral("pagamento"), payment.get());
        return previewReport(receiptLayout(simbolo, words, number.number, settingsText(db, "TEXTORECIBO")), *payment, header,
                             parent, sources);
    }
    // Reached only when the name matches none of the three print-outs; no message is shown for
    // that.
    return false;
}

} // namespace PaymentPrintoutReports
