/*
 * Describes three printed product lists as layouts and builds the in-memory tables for two of
 * them, the contract's products and the entities' products. A layout and its rows meet only
 * through field names, so a name changed in a band must change in the table or query behind it
 * too. The catalogue list has no table builder here and takes its rows from a dataset with
 * matching fields. The builders copy figures that are already worked out, number the rows in the
 * order given, and hand the caller an open table standing on its first row.
 */
#include "ProductReports.h"

#include "db/Dataset.h"

namespace {

// Groups the thousands and keeps two decimals, so 0.5 shows as 0.50. Used for money; quantities
// are printed without it.
const QString kValues = QStringLiteral("#,##0.00");

// `right` is meant for titles above right-aligned figures, so that title and figures share the
// same right edge.
ReportItem heading(const QString& text, double left, double width, bool right = false)
{
    ReportItem i = ReportItem::label(text, left, width);
    i.bold = true;
    if (right)
        i.align = Qt::AlignRight;
    return i;
}

ReportItem value(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width);
}

ReportItem amount(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width).right().formatted(kValues);
}

// Serves both the tender's footer and the closing summary, which keeps the two total lines alike
// in format and weight.
ReportItem total(const QString& field, double left, double width)
{
    ReportItem i = ReportItem::sum(QString(), field, left, width);
    i.format = kValues;
    i.bold = true;
    return i;
}

// Only the String columns below pass a size; numbers and Text leave it at 0.
Field column(const QString& name, FieldType type, int size = 0)
{
    return Field::make(name, type, size);
}

} // namespace

namespace ProductReports {

// Headings and detail repeat the same left and width for each column, so a column has to be moved
// in both bands. The columns lie 2 mm apart: the code ends at 30 and the description starts at 32,
// that one ends at 122 and the NCM starts at 124. The last column ends at 170 + 26 = 196 mm.
ReportLayout catalogueLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PRODUTOS");
    r.headings = ReportBand::of({heading(QStringLiteral("CÓDIGO"), 0, 30), heading(QStringLiteral("DESCRIÇÃO"), 32, 90),
                                 heading(QStringLiteral("NCM"), 124, 26), heading(QStringLiteral("UNIDADE"), 152, 16),
                                 heading(QStringLiteral("VALOR BASE"), 170, 26, true)});
    r.headings.ruleBelow = 0.3;
    r.detail = ReportBand::of({value(QStringLiteral("CODIGO"), 0, 30), value(QStringLiteral("DESCRICAO"), 32, 90).growing(),
                               value(QStringLiteral("NCM"), 124, 26), value(QStringLiteral("UNIDADE"), 152, 16),
                               amount(QStringLiteral("VALORBASE"), 170, 26)});
    return r;
}

// Columns of the contract's list, left to right (mm from the margin).
namespace cols {
// Shared by the titles, the detail and the totals, so one change here shifts a column in all of
// them. The widths are given in the bands and leave 1 mm between columns: the description ends at
// 21 + 52 = 73 and the unit starts at 74. Widening a column therefore means moving every offset to
// its right; the last column now ends at 262 + 20 = 282 mm.
constexpr double codigo = 0, descricao = 21, unidade = 74, valorUnit = 87, quantidade = 105, vlQtdade = 125,
                 solicitado = 145, vlSolicita = 165, fornecido = 185, vlFornecido = 205, qtRestac = 225,
                 vlRestac = 242, vlMedio = 262;
}

// Prints one block per tender, with its own header and totals, and a grand total at the end.
// Nothing here or in contractProductsTable() sorts the lines, so bringing those of one tender
// together is up to whoever supplies them.
ReportLayout contractProductsLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE PRODUTOS DO CONTRATO");
    r.orientation = QPageLayout::Landscape;

    ReportGroup tender;
    tender.field = QStringLiteral("LICITACAO");
    tender.header.lines.append(ReportLine{{ReportItem::label(QStringLiteral("LICITAÇÃO:"), 0, 20).bolded(),
                                           value(QStringLiteral("LICITACAO"), 22, 60).bolded()}, {}});
    // The column titles sit in the group header, not in the layout's headings, so they come under
    // the tender's name. Four columns share the title "VALOR"; each belongs to the quantity on its
    // left.
    tender.header.lines.append(ReportLine{
        {heading(QStringLiteral("CÓDIGO"), cols::codigo, 20), heading(QStringLiteral("DESCRIÇÃO"), cols::descricao, 52),
         heading(QStringLiteral("UNIDADE"), cols::unidade, 12), heading(QStringLiteral("VALOR UNIT"), cols::valorUnit, 17, true),
         heading(QStringLiteral("À FORNECER"), cols::quantidade, 19, true), heading(QStringLiteral("VALOR"), cols::vlQtdade, 19, true),
         heading(QStringLiteral("SOLICITADA"), cols::solicitado, 19, true), heading(QStringLiteral("VALOR"), cols::vlSolicita, 19, true),
         heading(QStringLiteral("FORNECIDA"), cols::fornecido, 19, true), heading(QStringLiteral("VALOR"), cols::vlFornecido, 19, true),
         heading(QStringLiteral("RESTA"), cols::qtRestac, 16, true), heading(QStringLiteral("VALOR"), cols::vlRestac, 19, true),
         heading(QStringLiteral("VALOR MÉDIO"), cols::vlMedio, 20, true)},
        {}});
    tender.header.ruleBelow = 0.2;
    tender.header.pointSize = 7;
    // Totals start 6 mm further left and are 25 mm wide instead of 19, which gives larger sums
    // room and keeps the right edge: 125 - 6 + 25 = 144, the same as 125 + 19 in the detail. The
    // first total starts at 119, clear of the label that ends at 110. If the width changes, the
    // shift of 6 must change by the same amount.
    tender.footer.lines.append(ReportLine{
        {ReportItem::label(QStringLiteral("TOTAIS DA LICITAÇÃO ................................"), 0, 110).bolded(),
         total(QStringLiteral("VLQTDADE"), cols::vlQtdade - 6, 25), total(QStringLiteral("VLSOLICITA"), cols::vlSolicita - 6, 25),
         total(QStringLiteral("VLFORNECIDO"), cols::vlFornecido - 6, 25), total(QStringLiteral("VLRESTAC"), cols::vlRestac - 6, 25)},
        {}});
    tender.footer.ruleAbove = 0.1;
    tender.footer.pointSize = 7;
    r.groups.append(tender);

    // The items follow the order, offsets and widths of the titles in the group header. Quantities
    // are only right-aligned and show their decimals as they come, while the money columns use the
    // two-decimal pattern.
    r.detail = ReportBand::of(
        {value(QStringLiteral("CODIGO"), cols::codigo, 20), value(QStringLiteral("DESCRICAO"), cols::descricao, 52).growing(),
         value(QStringLiteral("UNIDADE"), cols::unidade, 12), amount(QStringLiteral("VALORUNIT"), cols::valorUnit, 17),
         value(QStringLiteral("QUANTIDADE"), cols::quantidade, 19).right(), amount(QStringLiteral("VLQTDADE"), cols::vlQtdade, 19),
         value(QStringLiteral("SOLICITADO"), cols::solicitado, 19).right(), amount(QStringLiteral("VLSOLICITA"), cols::vlSolicita, 19),
         value(QStringLiteral("FORNECIDO"), cols::fornecido, 19).right(), amount(QStringLiteral("VLFORNECIDO"), cols::vlFornecido, 19),
         value(QStringLiteral("QTRESTAC"), cols::qtRestac, 16).right(), amount(QStringLiteral("VLRESTAC"), cols::vlRestac, 19),
         amount(QStringLiteral("VLMEDIO"), cols::vlMedio, 20)});
    r.detail.pointSize = 7;

    // Repeats the four sums of the tender's footer at the same places, so a total added to or
    // moved in one belongs in the other as well.
    r.summary.lines.append(ReportLine{
        {ReportItem::label(QStringLiteral("TOTAIS ....................................................."), 0, 110).bolded(),
         total(QStringLiteral("VLQTDADE"), cols::vlQtdade - 6, 25), total(QStringLiteral("VLSOLICITA"), cols::vlSolicita - 6, 25),
         total(QStringLiteral("VLFORNECIDO"), cols::vlFornecido - 6, 25), total(QStringLiteral("VLRESTAC"), cols::vlRestac - 6, 25)},
        {}});
    r.summary.ruleAbove = 0.3;
    r.summary.pointSize = 7;
    return r;
}

// SEQ is the key because nothing else in a line is sure to be unique: the same product may stand
// under two tenders, and both lines must stay. An empty list gives an open table without rows. The
// caller owns the table and must keep it alive while it is being printed.
std::unique_ptr<MemoryTable> contractProductsTable(const QList<PrintedProductLine>& lines)
{
    const QVector<Field> fields{
        column(QStringLiteral("SEQ"), FieldType::Integer), column(QStringLiteral("REGPRODUTO"), FieldType::Integer),
        column(QStringLiteral("LICITACAO"), FieldType::String, 20), column(QStringLiteral("CODIGO"), FieldType::String, 20),
        column(QStringLiteral("DESCRICAO"), FieldType::String, 120), column(QStringLiteral("NCM"), FieldType::String, 20),
        column(QStringLiteral("UNIDADE"), FieldType::String, 8), column(QStringLiteral("OBSERVACAO"), FieldType::Text),
        column(QStringLiteral("VALORUNIT"), FieldType::Float), column(QStringLiteral("QUANTIDADE"), FieldType::Float),
        column(QStringLiteral("VLMEDIO"), FieldType::Float), column(QStringLiteral("FORNECIDO"), FieldType::Float),
        column(QStringLiteral("SOLICITADO"), FieldType::Float), column(QStringLiteral("VLFORNECIDO"), FieldType::Float),
        column(QStringLiteral("VLSOLICITA"), FieldType::Float), column(QStringLiteral("VLQTDADE"), FieldType::Float),
        column(QStringLiteral("QTRESTAC"), FieldType::Float), column(QStringLiteral("VLRESTAC"), FieldType::Float),
        column(QStringLiteral("VLTOTAL"), FieldType::Float)};
    auto table = std::make_unique<MemoryTable>(fields, QStringList{QStringLiteral("SEQ")});
    table->open();
    int seq = 0;
    for (const PrintedProductLine& l : lines) {
        table->append();
        const PrintLineFigures& f = l.figures;
        // Each name must match a column declared above, so a new figure needs an entry in both
        // places. `++seq` is evaluated once per line, which numbers the rows 1, 2, 3 in the order
        // of the list. The names are plain ASCII, so fromLatin1() gives them back unchanged.
        const QList<QPair<const char*, QVariant>> values{
            {"SEQ", ++seq}, {"REGPRODUTO", l.regProduto}, {"LICITACAO", l.licitacao}, {"CODIGO", l.codigo},
            {"DESCRICAO", l.descricao}, {"NCM", l.ncm}, {"UNIDADE", l.unidade}, {"OBSERVACAO", l.observacao},
            {"VALORUNIT", l.valorUnit}, {"QUANTIDADE", l.quantidade}, {"VLMEDIO", f.vlMedio}, {"FORNECIDO", f.fornecido},
            {"SOLICITADO", f.solicitado}, {"VLFORNECIDO", f.vlFornecido}, {"VLSOLICITA", f.vlSolicita},
            {"VLQTDADE", f.vlQtdade}, {"QTRESTAC", f.qtRestac}, {"VLRESTAC", f.vlRestac}, {"VLTOTAL", f.vlTotal}};
        for (const auto& [name, v] : values)
            table->setValue(QString::fromLatin1(name), v);
        // Closes the row begun by append() before the next one starts; all its values have been
        // set by then.
        table->post();
    }
    // After the loop the table stands on the last line added, so it is taken back to SEQ 1 for the
    // reader.
    table->first();
    return table;
}

// A flat list without groups or totals: each row carries its own entity and contract. The offsets
// are written out in both bands and must be changed together. The gaps are 2 mm except after the
// unit value, which ends at 168 while the entity starts at 172; that keeps the right-aligned
// figure away from the text beside it. The last column ends at 244 + 40 = 284 mm.
ReportLayout entityProductsLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE ENTIDADES x PRODUTOS");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading(QStringLiteral("CÓDIGO"), 0, 26), heading(QStringLiteral("DESCRIÇÃO"), 28, 96),
                                 heading(QStringLiteral("UNIDADE"), 126, 16), heading(QStringLiteral("VALOR UNIT"), 144, 24, true),
                                 heading(QStringLiteral("ENTIDADE"), 172, 70), heading(QStringLiteral("CONTRATO"), 244, 40)});
    r.headings.ruleBelow = 0.3;
    r.detail = ReportBand::of({value(QStringLiteral("CODIGO"), 0, 26), value(QStringLiteral("DESCRICAO"), 28, 96),
                               value(QStringLiteral("UNIDADE"), 126, 16), amount(QStringLiteral("VALORUNIT"), 144, 24),
                               value(QStringLiteral("ENTIDADE"), 172, 70), value(QStringLiteral("CONTRATO"), 244, 40)});
    r.detail.shade = QColor(211, 211, 211);
    return r;
}

// Works like contractProductsTable(), with SEQ as the key, so a product held by several entities
// or contracts keeps one row for each. The rows stay in the order received.
std::unique_ptr<MemoryTable> entityProductsTable(const QList<EntityProductRow>& rows)
{
    const QVector<Field> fields{
        column(QStringLiteral("SEQ"), FieldType::Integer), column(QStringLiteral("REGPRODUTO"), FieldType::Integer),
        column(QStringLiteral("ENTIDADE"), FieldType::String, 100), column(QStringLiteral("ANO"), FieldType::Integer),
        column(QStringLiteral("CONTRATO"), FieldType::String, 18), column(QStringLiteral("LICITACAO"), FieldType::String, 20),
        column(QStringLiteral("CODIGO"), FieldType::String, 20), column(QStringLiteral("DESCRICAO"), FieldType::String, 120),
        column(QStringLiteral("UNIDADE"), FieldType::String, 8), column(QStringLiteral("OBSERVACAO"), FieldType::Text),
        column(QStringLiteral("VALORUNIT"), FieldType::Float), column(QStringLiteral("QUANTIDADE"), FieldType::Float)};
    auto table = std::make_unique<MemoryTable>(fields, QStringList{QStringLiteral("SEQ")});
    table->open();
    int seq = 0;
    for (const EntityProductRow& row : rows) {
        table->append();
        const QList<QPair<const char*, QVariant>> values{
            {"SEQ", ++seq}, {"REGPRODUTO", row.regProduto}, {"ENTIDADE", row.entidade}, {"ANO", row.ano},
            {"CONTRATO", row.contrato}, {"LICITACAO", row.licitacao}, {"CODIGO", row.codigo}, {"DESCRICAO", row.descricao},
            {"UNIDADE", row.unidade}, {"OBSERVACAO", row.observacao}, {"VALORUNIT", row.valorUnit.toDouble()},
            {"QUANTIDADE", row.quantidade.toDouble()}};
        for (const auto& [name, v] : values)
            table->setValue(QString::fromLatin1(name), v);
        table->post();
    }
    table->first();
    return table;
}

} // namespace ProductReports
