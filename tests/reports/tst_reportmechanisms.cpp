/*
 * Builds small tables in memory, prints them through ReportRenderer to PDF files, and checks the
 * text, page sizes or pixels read back from those files. The helpers first make the rows and a
 * base layout; a test then adjusts the layout, binds it to the tables and, in many cases, goes
 * through write(), which returns the printed text for searching. In that text a form feed
 * separates the pages, and the position of a string stands for its print order. Tables are handed
 * over as references or raw pointers, so each test owns its tables and keeps them alive until the
 * renderer is done. The last tests check number patterns by themselves and in print, and a
 * workbook sheet read back cell by cell.
 */
#include "ReadBack.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "SheetExport.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A table of rows in the order given; values by field, in the order of `fields`.
std::unique_ptr<MemoryTable> table(const QVector<Field>& fields, const QVector<QVariantList>& rows)
{
    // The table is opened before the first append, and each append is closed by its own post. The
    // caller gets it still open and owns it.
    auto t = std::make_unique<MemoryTable>(fields);
    t->open();
    for (const QVariantList& values : rows) {
        t->append();
        // Stops at the shorter of the two lists: a row with fewer values leaves its last fields
        // unset, and surplus values are ignored.
        for (int i = 0; i < fields.size() && i < values.size(); ++i)
            t->setValue(fields[i].name, values[i]);
        t->post();
    }
    return t;
}

// Takes whole cents, so amounts stay exact: 1000 becomes 10.00. The Money is wrapped in a QVariant
// to fit a row's value list.
QVariant money(qint64 cents)
{
    return QVariant::fromValue(Money::fromCents(cents));
}

// Contracts: CONTRATO, OBJETO, ASSINADO.
std::unique_ptr<MemoryTable> contracts(int count)
{
    QVector<QVariantList> rows;
    // Odd contracts get "S" and even ones "N", so contracts(2) yields one signed and one unsigned
    // contract.
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, QStringLiteral("Objeto do contrato %1").arg(i), i % 2 ? QStringLiteral("S") : QStringLiteral("N")};
    return table({Field::make(QStringLiteral("CONTRATO"), FieldType::Integer),
                  Field::make(QStringLiteral("OBJETO"), FieldType::String, 80),
                  Field::make(QStringLiteral("ASSINADO"), FieldType::String, 1)},
                 rows);
}

// Amendments: CONTRATO, ADITIVO, VALOR; `perContract[c - 1]` of them for contract c.
std::unique_ptr<MemoryTable> amendments(const QVector<int>& perContract)
{
    QVector<QVariantList> rows;
    // The number tells the parent: {2, 0, 3} gives 1001 and 1002, nothing for contract 2, then
    // 3001 to 3003. It stays unambiguous below 1000 amendments per contract. Amounts are 10.00,
    // 20.00, 30.00 and so on, starting again for each contract.
    for (int c = 1; c <= perContract.size(); ++c)
        for (int a = 1; a <= perContract[c - 1]; ++a)
            rows << QVariantList{c, c * 1000 + a, money(1000 * a)};
    return table({Field::make(QStringLiteral("CONTRATO"), FieldType::Integer),
                  Field::make(QStringLiteral("ADITIVO"), FieldType::Integer),
                  Field::make(QStringLiteral("VALOR"), FieldType::Money)},
                 rows);
}

// The sub-list the tests hang under a contract. Its source name must be the key under which the
// test registers the child table in ReportSources::datasets.
ReportSubList amendmentList(bool always)
{
    ReportSubList s;
    s.source = QStringLiteral("aditivos");
    // The linking field exists under this name in both the contracts and the amendments table.
    s.keys = {QStringLiteral("CONTRATO")};
    s.title = ReportBand::of({ReportItem::label(QStringLiteral("Aditivos do contrato"), 10, 60).bolded()});
    s.headings = ReportBand::of({ReportItem::label(QStringLiteral("Termo"), 10, 30), ReportItem::label(QStringLiteral("Valor aditivo"), 60, 40).right()});
    // Pattern "0" prints the number without a thousands separator, so the tests can search for
    // 1001 as it stands.
    s.detail = ReportBand::of({ReportItem::value(QStringLiteral("ADITIVO"), 10, 30).formatted(QStringLiteral("0")),
                               ReportItem::value(QStringLiteral("VALOR"), 60, 40).formatted(QStringLiteral("#,0.00")).right()});
    // The sum is given no pattern here, yet the tests expect two decimals and a comma, as in
    // 113,250.00.
    s.summary = ReportBand::of({ReportItem::count(QStringLiteral("Termos:"), QStringLiteral("ADITIVO"), 10, 40),
                                ReportItem::sum(QStringLiteral("Total dos aditivos:"), QStringLiteral("VALOR"), 60, 60)});
    s.always = always;
    return s;
}

// Base layout that tests copy and then alter: they append sub-lists, set a shade, or replace the
// title and orientation.
ReportLayout contractLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("CONTRATOS E ADITIVOS");
    r.headings = ReportBand::of({ReportItem::label(QStringLiteral("Contrato"), 0, 30), ReportItem::label(QStringLiteral("Objeto"), 32, 120)});
    // The prefix makes the first column print as "Contrato 1", which the form test matches
    // together with its tick mark.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 30).prefixed(QStringLiteral("Contrato")),
                               ReportItem::value(QStringLiteral("OBJETO"), 32, 120)});
    r.summary = ReportBand::of({ReportItem::count(QStringLiteral("Contratos:"), QStringLiteral("CONTRATO"), 0, 60)});
    return r;
}

// The print time is a constant, so the output does not depend on the clock.
ReportHeader header()
{
    ReportHeader h;
    h.company = QStringLiteral("PREFEITURA DE SÃO JOÃO");
    h.printedAt = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    return h;
}

// Must give the same text that contracts() puts in OBJETO. The text for contract 1 is also the
// beginning of that for 10, so plain searches with it are only sound for fewer than ten contracts.
QString contractLine(int c)
{
    return QStringLiteral("Objeto do contrato %1").arg(c);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data supplies.
// Tests build their own tables and layouts, so none relies on another having run first.
class TestReportMechanisms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void subListsWithAndWithoutChildRows_data();
    void subListsWithAndWithoutChildRows();
    void childRowsFlowAcrossPages();
    void nestedSubLists();
    void lineHiddenByItsCondition_data();
    void lineHiddenByItsCondition();
    void keptTogetherGroupsNeverBreak_data();
    void keptTogetherGroupsNeverBreak();
    void everySecondRowShaded();
    void printedFormItems();
    void sectionsCountPagesOverTheDocument();
    void sectionsKeepTheirOrientation_data();
    void sectionsKeepTheirOrientation();
    void previewShowsEachSectionInItsOrientation();
    void numberPatterns_data();
    void numberPatterns();
    void numberPatternsInAPrintedReport();
    void sheetTextsReadBackAsWritten();

private:
    // Prints to a file in the shared folder and returns its text. A failed write is only a warning
    // here and reading goes on, so it is up to the caller's checks on the text to fail the test.
    QString write(ReportRenderer& renderer, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!renderer.writePdf(path, &error))
            qWarning() << error;
        return ReadBack::pdfText(path);
    }
    // One folder for all the tests, deleted with the test object. Tests keep apart by file name;
    // the rows of a data-driven test may write over the same file.
    QTemporaryDir m_dir;
};

void TestReportMechanisms::subListsWithAndWithoutChildRows_data()
{
    QTest::addColumn<bool>("always");
    QTest::newRow("only with child rows") << false;
    QTest::newRow("always") << true;
}

void TestReportMechanisms::subListsWithAndWithoutChildRows()
{
    QFETCH(bool, always);
    auto parents = contracts(3);
    // The contract without amendments sits between two that have some, so a list printed wrongly
    // for it would show between its neighbours.
    auto children = amendments({2, 0, 3});
    ReportLayout layout = contractLayout();
    layout.subLists << amendmentList(always);
    ReportSources sources;
    // Only the pointer is passed. The child table is declared before the renderer and so is
    // destroyed after it.
    sources.datasets.insert(QStringLiteral("aditivos"), children.get());
    ReportRenderer renderer(layout, *parents, header(), sources);
    const QString text = write(renderer, QStringLiteral("sublista.pdf"));
    QVERIFY(!text.isEmpty());
    // Contract 2 has no amendment: its sub-list prints only when declared "always".
    QCOMPARE(text.count(QStringLiteral("Aditivos do contrato")), always ? 3 : 2);
    QCOMPARE(text.count(QStringLiteral("Valor aditivo")), always ? 3 : 2);
    // Each child row under its own parent, summed over its own child rows only.
    const int c1 = text.indexOf(contractLine(1)), c2 = text.indexOf(contractLine(2)), c3 = text.indexOf(contractLine(3));
    // Order in the text stands for parentage: amendments 1001 and 1002 must lie between the lines
    // of contracts 1 and 2.
    QVERIFY(c1 >= 0 && c1 < text.indexOf(QStringLiteral("1001")) && text.indexOf(QStringLiteral("1002")) < c2);
    QVERIFY(c3 < text.indexOf(QStringLiteral("3001")) && text.indexOf(QStringLiteral("3003")) > c3);
    // 2001 would be the first amendment of contract 2, which has none.
    QVERIFY(!text.contains(QStringLiteral("2001")));
    // The gap between two columns can read back as any run of blanks, hence \\s+. Contract 1 adds
    // 10.00 and 20.00; contract 3 adds 10.00, 20.00 and 30.00.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Termos: 2\\s+Total dos aditivos: 30.00"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Termos: 3\\s+Total dos aditivos: 60.00"))));
    // An empty list printed under "always" still has its summary, with a count of 0 and a sum of
    // 0.00; otherwise that line must be absent.
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("Termos: 0\\s+Total dos aditivos: 0.00"))), always);
    QVERIFY(text.indexOf(QStringLiteral("Total dos aditivos: 30.00")) < c2);
    // The report's own summary counts parent rows only: 3, not the 5 child rows nor the 8
    // together.
    QVERIFY(text.contains(QStringLiteral("Contratos: 3")));
}

void TestReportMechanisms::childRowsFlowAcrossPages()
{
    auto parents = contracts(2);
    // 150 child rows overflow the first page, so the breaks fall inside one parent's list; the
    // single row of contract 2 shows that the next parent still follows.
    auto children = amendments({150, 1});
    ReportLayout layout = contractLayout();
    layout.subLists << amendmentList(false);
    ReportSources sources;
    sources.datasets.insert(QStringLiteral("aditivos"), children.get());
    ReportRenderer renderer(layout, *parents, header(), sources);
    const QString text = write(renderer, QStringLiteral("quebra.pdf"));
    // Skipping empty parts drops the piece after a closing form feed, which would otherwise count
    // as one more page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(renderer.pageCount() >= 3);
    QCOMPARE(pages.size(), renderer.pageCount());
    // Exactly one match each proves that no row is lost or repeated at a page break. Amounts
    // cannot be mistaken for row numbers, since they carry a comma from 1,000.00 on.
    for (int a = 1; a <= 150; ++a)
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(1000 + a))), 1);
    // The child rows go on over the following pages, each page with its own header.
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())));
    // Gives the zero-based index of the first page holding the text, or -1 when no page does, so a
    // missing text also fails the checks for a minimum page.
    auto pageOf = [&](const QString& t) {
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].contains(t))
                return p;
        return -1;
    };
    QCOMPARE(pageOf(QStringLiteral("1001")), 0);
    QVERIFY(pageOf(QStringLiteral("1150")) >= 2);
    // 10.00 + 20.00 + ... + 1,500.00
    QVERIFY(text.contains(QStringLiteral("Total dos aditivos: 113,250.00")));
    // The total is 10.00 times 150 * 151 / 2, that is 10.00 * 11,325. It has to come after the
    // last child row and before the next contract.
    QVERIFY(text.indexOf(QStringLiteral("113,250.00")) < text.indexOf(contractLine(2)));
    // Contract 2 may share the page on which the long list ends or start on a later one; both are
    // right.
    QVERIFY(pageOf(QStringLiteral("2001")) >= pageOf(QStringLiteral("1150")));
}

void TestReportMechanisms::nestedSubLists()
{
    auto parents = contracts(2);
    // Gives amendments 1001, 1002 and 2001. Only 1002 is left without a publication.
    auto children = amendments({2, 1});
    // Publications of each amendment: ADITIVO, JORNAL.
    auto grandChildren = table({Field::make(QStringLiteral("ADITIVO"), FieldType::Integer),
                                Field::make(QStringLiteral("JORNAL"), FieldType::String, 40)},
                               {{1001, QStringLiteral("Diário Oficial A")}, {1001, QStringLiteral("Jornal da Cidade A")},
                                {2001, QStringLiteral("Diário Oficial C")}});
    ReportSubList publications;
    publications.source = QStringLiteral("publicacoes");
    // The key is a field of the enclosing amendment row, not of the contract: a nested list links
    // to the level directly above it.
    publications.keys = {QStringLiteral("ADITIVO")};
    publications.detail = ReportBand::of({ReportItem::value(QStringLiteral("JORNAL"), 20, 80)});
    publications.summary = ReportBand::of({ReportItem::count(QStringLiteral("Publicações:"), QStringLiteral("JORNAL"), 20, 50)});
    ReportSubList list = amendmentList(false);
    // The inner list is added first, because the layout then receives the outer list as it stands
    // at that moment.
    list.subLists << publications;
    ReportLayout layout = contractLayout();
    layout.subLists << list;
    ReportSources sources;
    sources.datasets.insert(QStringLiteral("aditivos"), children.get());
    // Tables of every nesting level are registered side by side, found by source name alone.
    sources.datasets.insert(QStringLiteral("publicacoes"), grandChildren.get());
    ReportRenderer renderer(layout, *parents, header(), sources);
    const QString text = write(renderer, QStringLiteral("aninhada.pdf"));
    const int a1 = text.indexOf(QStringLiteral("1001")), a2 = text.indexOf(QStringLiteral("1002"));
    QVERIFY(a1 >= 0 && a2 > a1);
    // A nested row prints right after its own amendment and before the next one, not gathered at
    // the end of the contract's list.
    QVERIFY(text.indexOf(QStringLiteral("Diário Oficial A")) > a1 && text.indexOf(QStringLiteral("Diário Oficial A")) < a2);
    QVERIFY(text.indexOf(QStringLiteral("Jornal da Cidade A")) < a2);
    QVERIFY(text.indexOf(QStringLiteral("Diário Oficial C")) > text.indexOf(QStringLiteral("2001")));
    QCOMPARE(text.count(QStringLiteral("Publicações: 2")), 1);
    QCOMPARE(text.count(QStringLiteral("Publicações: 1")), 1);
    QCOMPARE(text.count(QStringLiteral("Publicações:")), 2);   // 1002 has none and is not "always"
}

void TestReportMechanisms::lineHiddenByItsCondition_data()
{
    QTest::addColumn<bool>("includeContacts");
    QTest::newRow("option off") << false;
    QTest::newRow("option on") << true;
}

void TestReportMechanisms::lineHiddenByItsCondition()
{
    QFETCH(bool, includeContacts);
    // Bruno's e-mail is null, the case that hides the line depending on EMAIL.
    auto rows = table({Field::make(QStringLiteral("NOME"), FieldType::String, 40), Field::make(QStringLiteral("EMAIL"), FieldType::String, 40)},
                      {{QStringLiteral("Ana"), QStringLiteral("ana@exemplo.br")}, {QStringLiteral("Bruno"), QVariant()},
                       {QStringLiteral("Cecília"), QStringLiteral("ce@exemplo.br")}});
    ReportLayout layout;
    layout.title = QStringLiteral("CONTATOS");
    layout.detail = ReportBand::of({ReportItem::value(QStringLiteral("NOME"), 0, 60)});
    // A line shown by a row value, another by the caller's report option.
    ReportLine email{{ReportItem::value(QStringLiteral("EMAIL"), 10, 80).prefixed(QStringLiteral("E-mail:"))},
                     ReportCondition::filled(QStringLiteral("EMAIL"))};
    ReportLine contacts{{ReportItem::label(QStringLiteral("Contato registrado"), 10, 80)},
                        ReportCondition::option(QStringLiteral("Incluir contatos na relação"))};
    layout.detail.lines << email << contacts;
    ReportSources sources;
    // Options are looked up by their text, so this key must equal the one given to
    // ReportCondition::option above.
    sources.options.insert(QStringLiteral("Incluir contatos na relação"), includeContacts);
    ReportRenderer renderer(layout, *rows, header(), sources);
    const QString text = write(renderer, QStringLiteral("condicao.pdf"));
    // Printed for Ana and Cecília only; for Bruno the prefix goes away with the value.
    QCOMPARE(text.count(QStringLiteral("E-mail:")), 2);
    QVERIFY(text.contains(QStringLiteral("E-mail: ana@exemplo.br")));
    QCOMPARE(text.count(QStringLiteral("Contato registrado")), includeContacts ? 3 : 0);
    // A hidden line takes no room: Bruno's next neighbour follows right under him.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Blank lines come from the spacing of the page. Without them, the next entry in the list is
    // the next printed line.
    lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    int bruno = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == QStringLiteral("Bruno"))
            bruno = i;
    QVERIFY(bruno >= 0);
    // Bruno's e-mail line is hidden in both runs. With the option on, the contact line is next;
    // with it off, the next row's name. value() yields an empty string past the end instead of
    // failing on the index.
    QCOMPARE(lines.value(bruno + 1).trimmed(), includeContacts ? QStringLiteral("Contato registrado") : QStringLiteral("Cecília"));
}

void TestReportMechanisms::keptTogetherGroupsNeverBreak_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::newRow("kept together") << true;
    QTest::newRow("free") << false;
}

void TestReportMechanisms::keptTogetherGroupsNeverBreak()
{
    QFETCH(bool, keepTogether);
    // Twelve groups of 13 rows, each with a header and a footer, make 180 lines in all. Item texts
    // carry their group number, so a page can be searched for the rows of one group.
    QVector<QVariantList> data;
    for (int g = 1; g <= 12; ++g)
        for (int i = 1; i <= 13; ++i)
            data << QVariantList{QStringLiteral("Unidade %1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("item-%1-%2").arg(g).arg(i)};
    auto rows = table({Field::make(QStringLiteral("UNIDADE"), FieldType::String, 40), Field::make(QStringLiteral("ITEM"), FieldType::String, 40)}, data);
    ReportLayout layout;
    layout.title = QStringLiteral("GRUPOS");
    ReportGroup g;
    g.field = QStringLiteral("UNIDADE");
    g.header = ReportBand::of({ReportItem::value(QStringLiteral("UNIDADE"), 0, 60).bolded()});
    g.footer = ReportBand::of({ReportItem::count(QStringLiteral("Itens da unidade:"), QStringLiteral("ITEM"), 0, 60)});
    // The only difference between the two runs; the data and the rest of the layout are the same.
    g.keepTogether = keepTogether;
    layout.groups << g;
    layout.detail = ReportBand::of({ReportItem::value(QStringLiteral("ITEM"), 10, 60)});
    layout.detail.pointSize = 10;
    ReportRenderer renderer(layout, *rows, header());
    const QString text = write(renderer, QStringLiteral("juntos.pdf"));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() > 2);
    int broken = 0;
    for (int u = 1; u <= 12; ++u) {
        int pagesWithGroup = 0;
        // The hyphen after the group number keeps group 1 from matching the items of groups 10 to
        // 12.
        for (const QString& page : pages)
            if (page.contains(QRegularExpression(QStringLiteral("item-%1-\\d+\\b").arg(u))))
                ++pagesWithGroup;
        QVERIFY(pagesWithGroup >= 1);
        if (pagesWithGroup > 1)
            ++broken;
    }
    // The free run guards the kept one: were the page ends to fall between groups by chance, zero
    // broken groups would prove nothing.
    if (keepTogether)
        QCOMPARE(broken, 0);
    else
        QVERIFY2(broken > 0, "the fixture must break some group when free");
    // The closing \\b keeps item-1-1 from matching item-1-13. One match each shows that moving a
    // group to the next page neither drops nor repeats its rows.
    for (int u = 1; u <= 12; ++u)
        for (int i = 1; i <= 13; ++i)
            QCOMPARE(text.count(QRegularExpression(QStringLiteral("item-%1-%2\\b").arg(u).arg(i))), 1);
}

void TestReportMechanisms::everySecondRowShaded()
{
    auto rows = contracts(7);
    ReportLayout layout = contractLayout();
    layout.detail.shade = QColor(0xd0, 0xd0, 0xd0);
    ReportRenderer renderer(layout, *rows, header());
    const QString path = m_dir.filePath(QStringLiteral("zebra.pdf"));
    // Written directly instead of through write(), because the path is needed again for the
    // picture.
    QVERIFY(renderer.writePdf(path));
    const QString text = ReadBack::pdfText(path);
    for (int c = 1; c <= 7; ++c)
        QVERIFY(text.contains(contractLine(c)));
    // The page as a picture: grey bands behind rows 2, 4 and 6 only, at the left margin.
    QProcess raster;
    // At 72 dots per inch one pixel is one point. With -singlefile the tool adds only .png to the
    // given name, without a page number, which gives the zebra.png loaded below.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                              path, m_dir.filePath(QStringLiteral("zebra"))});
    QVERIFY(raster.waitForFinished(60000) && raster.exitCode() == 0);
    const QImage page(m_dir.filePath(QStringLiteral("zebra.png")));
    QVERIFY(!page.isNull());
    const int x = 100;   // inside the printable area, right of the contract's number
    int bands = 0;
    int bandHeight = 0;
    bool inBand = false;
    // Walks down a single pixel column. A band is counted where grey begins, so its height does
    // not matter, while bandHeight adds up the grey pixels of all bands.
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(x, y);
        // Each channel may differ slightly from the shade set above, but the three must be equal.
        // White is 47 away from 0xd0 and stays out.
        const bool grey = qAbs(c.red() - 0xd0) < 6 && c.red() == c.green() && c.green() == c.blue();
        if (grey && !inBand)
            ++bands;
        if (grey)
            ++bandHeight;
        inBand = grey;
    }
    QCOMPARE(bands, 3);
    QVERIFY(bandHeight > 3 * 8);   // three whole rows, not hairlines
}

void TestReportMechanisms::printedFormItems()
{
    auto rows = contracts(2);   // contract 1 signed ("S"), contract 2 not
    ReportLayout layout;
    layout.title = QStringLiteral("ESPELHO DO CONTRATO");
    // The tick box takes its state from ASSINADO; its label is printed in either state.
    layout.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 30).prefixed(QStringLiteral("Contrato")),
                                    ReportItem::tickBox(QStringLiteral("ASSINADO"), QStringLiteral("Assinado"), 40, 40)});
    layout.summary = ReportBand::of({ReportItem::signature(QStringLiteral("Gestor do contrato"), 0, 70),
                                     ReportItem::dateLine(QStringLiteral("Recebido em"), 100, 80)});
    ReportRenderer renderer(layout, *rows, header());
    const QString text = write(renderer, QStringLiteral("formulario.pdf"));
    // An X stands between the number and the label for the signed contract. For the unsigned one
    // the next check allows nothing but blanks there.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Contrato 1\\s+X\\s+Assinado"))), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Contrato 2\\s+Assinado"))));
    QCOMPARE(text.count(QStringLiteral("Assinado")), 2);
    QVERIFY(text.contains(QStringLiteral("Gestor do contrato")));
    QVERIFY(text.contains(QStringLiteral("Recebido em ____/____/________")));
}

void TestReportMechanisms::sectionsCountPagesOverTheDocument()
{
    auto first = contracts(1);
    // One row, 150 rows and two rows: a single page, at least two pages and a single page, hence
    // the minimum of four below.
    auto second = contracts(150);
    auto third = contracts(2);
    // The section keeps a raw pointer to its data, so the three tables must outlive the renderer
    // that prints the document.
    auto section = [](const QString& title, const Dataset* data) {
        ReportSection s;
        s.layout = contractLayout();
        s.layout.title = title;
        s.data = data;
        return s;
    };
    ReportDocument doc;
    doc.title = QStringLiteral("Painel de alertas");
    doc.sections << section(QStringLiteral("CONTRATOS VENCENDO"), first.get()) << section(QStringLiteral("PAGAMENTOS PENDENTES"), second.get())
                 << section(QStringLiteral("GARANTIAS A VENCER"), third.get());
    ReportRenderer renderer(doc, header());
    const QString text = write(renderer, QStringLiteral("secoes.pdf"));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    const int total = renderer.pageCount();
    QVERIFY(total >= 4);
    QCOMPARE(pages.size(), total);
    // Numbers run on through the sections, and the total is that of the whole document, not of the
    // section.
    for (int p = 0; p < total; ++p)
        QVERIFY2(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(total)), qPrintable(pages[p].left(300)));
    // Each section on pages of its own, under its own title.
    QVERIFY(pages.first().contains(QStringLiteral("CONTRATOS VENCENDO")));
    QVERIFY(!pages.first().contains(QStringLiteral("PAGAMENTOS PENDENTES")));
    QVERIFY(pages[1].contains(QStringLiteral("PAGAMENTOS PENDENTES")));
    QVERIFY(pages.last().contains(QStringLiteral("GARANTIAS A VENCER")));
    QVERIFY(!pages.last().contains(QStringLiteral("PAGAMENTOS PENDENTES")));
    QCOMPARE(pages.last().count(QStringLiteral("Objeto do contrato")), 2);
    QVERIFY(pages.first().contains(QStringLiteral("Contratos: 1")));
    // Index total - 2 is the page before the last. The third section takes one page, so this is
    // where the second ends and prints its summary. Counts start afresh in each section: 1, then
    // 150.
    QVERIFY(pages[total - 2].contains(QStringLiteral("Contratos: 150")));
    // The renderer reports the document's title, not that of its first section.
    QCOMPARE(renderer.title(), QStringLiteral("Painel de alertas"));
}

namespace {

// A portrait summary of one row followed by a landscape analytic section long enough for several pages.
ReportDocument summaryThenAnalytic(const Dataset* summary, const Dataset* rows)
{
    ReportDocument doc;
    doc.title = QStringLiteral("Resumo e analítico");
    // No orientation is set on this section; the tests expect the default to be portrait.
    ReportSection first;
    first.layout = contractLayout();
    first.layout.title = QStringLiteral("RESUMO");
    first.data = summary;
    ReportSection second;
    second.layout = contractLayout();
    second.layout.title = QStringLiteral("ANALÍTICO");
    second.layout.orientation = QPageLayout::Landscape;
    // Beyond a portrait page's width: only a landscape page holds it.
    second.layout.detail.lines.first().items.append(ReportItem::value(QStringLiteral("ASSINADO"), 230, 20).prefixed(QStringLiteral("Assinado:")));
    // Both data pointers are borrowed from the caller, who keeps the tables alive while the
    // returned document is in use.
    second.data = rows;
    doc.sections << first << second;
    return doc;
}

} // namespace

void TestReportMechanisms::sectionsKeepTheirOrientation_data()
{
    // Chooses between the two ways out of the renderer: writing the PDF itself, or drawing on a
    // paged device given by the caller.
    QTest::addColumn<bool>("throughPainter");
    QTest::newRow("PDF file") << false;
    QTest::newRow("printer") << true;
}

void TestReportMechanisms::sectionsKeepTheirOrientation()
{
    QFETCH(bool, throughPainter);
    auto one = contracts(1);
    auto many = contracts(60);
    ReportRenderer renderer(summaryThenAnalytic(one.get(), many.get()), header());
    const int total = renderer.pageCount();
    QVERIFY(total >= 3);
    const QString path = m_dir.filePath(throughPainter ? QStringLiteral("orientacao-impressora.pdf") : QStringLiteral("orientacao.pdf"));
    if (throughPainter) {
        // A PDF writer serves as the printer because its pages can be read back. It goes out of
        // scope with this block, before the tools below open the file.
        QPdfWriter printer(path);
        QVERIFY(renderer.render(&printer));
    } else {
        QString error;
        QVERIFY2(renderer.writePdf(path, &error), qPrintable(error));
    }
    // With a page range, pdfinfo prints one size line for each page instead of a single line for
    // the document.
    const QString info = ReadBack::toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                         QString::number(total), path});
    const QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    int seen = 0;
    for (auto it = size.globalMatch(info); it.hasNext(); ++seen) {
        const auto m = it.next();
        const bool landscape = m.captured(2).toDouble() > m.captured(3).toDouble();
        // The one-row summary fills page 1 only, so exactly the pages after it must be wider than
        // high.
        QVERIFY2(landscape == (m.captured(1).toInt() > 1), qPrintable(info));
        // pdfinfo counts pages from 1 and pageLayout() from 0.
        QCOMPARE(renderer.pageLayout(m.captured(1).toInt() - 1).orientation(),
                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    // Without this the loop would also pass when the pattern matched nothing.
    QCOMPARE(seen, total);
    const QStringList pages = ReadBack::pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), total);
    for (int p = 0; p < total; ++p)
        QVERIFY2(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(total)), qPrintable(pages[p].left(300)));
    QVERIFY(pages.first().contains(QStringLiteral("RESUMO")));
    QVERIFY(pages[1].contains(QStringLiteral("ANALÍTICO")));
    // The landscape pages are laid out on their own width: the far column is on every row.
    QString analytic;
    // Starts at the second page, leaving out the summary's own contract line, which would make 61.
    for (int p = 1; p < total; ++p)
        analytic += pages[p];
    QCOMPARE(analytic.count(QStringLiteral("Assinado:")), 60);
    QCOMPARE(analytic.count(QStringLiteral("Objeto do contrato")), 60);
}

void TestReportMechanisms::previewShowsEachSectionInItsOrientation()
{
    auto one = contracts(1);
    // Enough rows for more than eight pages, so the page indexes visited below all exist.
    auto many = contracts(400);
    ReportRenderer renderer(summaryThenAnalytic(one.get(), many.get()), header());
    QVERIFY(renderer.pageCount() > 8);
    ReportPreview preview(renderer);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Handles the events still pending after the window appears, before the page pictures are
    // taken.
    QCoreApplication::processEvents();
    const QImage summary = preview.pageImage(0);
    const QImage analytic = preview.pageImage(1);
    QVERIFY(summary.height() > summary.width());
    QVERIFY(analytic.width() > analytic.height());
    // Moving through pages of both sizes lands on the page asked for.
    for (int p : {5, 1, 0, 2}) {
        // The order crosses between landscape and portrait both ways: from 1 to 0, then from 0 to
        // 2.
        preview.showPage(p);
        QCOMPARE(preview.currentPage(), p);
    }
}

void TestReportMechanisms::numberPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // A semicolon separates the patterns for positive and negative values. The negative one brings
    // its own parentheses and takes no minus sign, so -1234.5 gives (1,234.50).
    QTest::newRow("accounting positive") << "#,0.00;(#,0.00)" << 1234567.891 << "1,234,567.89";
    QTest::newRow("accounting negative") << "#,0.00;(#,0.00)" << -1234.5 << "(1,234.50)";
    QTest::newRow("accounting small negative") << "#,0.00;(#,0.00)" << -0.5 << "(0.50)";
    QTest::newRow("accounting zero") << "#,0.00;(#,0.00)" << 0.0 << "0.00";
    // The value is rounded before its sign picks a section: -0.001 becomes zero and must not print
    // as (0.00).
    QTest::newRow("accounting rounds to zero") << "#,0.00;(#,0.00)" << -0.001 << "0.00";
    QTest::newRow("percent with space") << "0.00 %" << 12.5 << "12.50 %";
    // With a single section, a negative value gets a minus sign in front.
    QTest::newRow("percent negative") << "0.00 %" << -3.25 << "-3.25 %";
    QTest::newRow("percent glued") << "##0.00%" << 5.0 << "5.00%";
    QTest::newRow("plain negative") << "#,###,###,##0.00" << -9876543.21 << "-9,876,543.21";
    // A third section, when there is one, is for zero; without it zero uses the first, as in the
    // accounting rows above.
    QTest::newRow("zero section") << "0.00;(0.00);-" << 0.0 << "-";
}

void TestReportMechanisms::numberPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    // Every row is compared as a double. The run through Money takes only whole cents: 12.5 gives
    // 1250 and qualifies, 1234567.891 gives 123456789.1 and is left out.
    QCOMPARE(Formats::number(value, pattern), text);
    // The same through exact money.
    if (const auto m = Money::fromDouble(value); m && qAbs(value * 100 - qRound64(value * 100)) < 1e-9)
        QCOMPARE(Formats::number(*m, pattern), text);
}

void TestReportMechanisms::numberPatternsInAPrintedReport()
{
    // The amounts are cents: -1,234.56 and 987.65, which add up to -246.91. One negative and one
    // positive row exercise both halves of the pattern.
    auto rows = table({Field::make(QStringLiteral("SALDO"), FieldType::Money), Field::make(QStringLiteral("TAXA"), FieldType::Float)},
                      {{money(-123456), -7.5}, {money(98765), 12.25}});
    ReportLayout layout;
    layout.title = QStringLiteral("SALDOS");
    layout.detail = ReportBand::of({ReportItem::value(QStringLiteral("SALDO"), 0, 40).formatted(QStringLiteral("#,0.00;(#,0.00)")).right(),
                                    ReportItem::value(QStringLiteral("TAXA"), 50, 30).formatted(QStringLiteral("0.00 %")).right()});
    // The sum is given the pattern itself, which is why its negative total is expected in
    // parentheses.
    layout.summary = ReportBand::of({ReportItem::sum(QStringLiteral("Saldo:"), QStringLiteral("SALDO"), 0, 60).formatted(QStringLiteral("#,0.00;(#,0.00)"))});
    ReportRenderer renderer(layout, *rows, header());
    const QString text = write(renderer, QStringLiteral("padroes.pdf"));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\(1,234.56\\)\\s+-7.50 %"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("987.65\\s+12.25 %"))));
    QVERIFY(text.contains(QStringLiteral("Saldo: (246.91)")));
    QVERIFY(text.contains(QStringLiteral("PREFEITURA DE SÃO JOÃO")));
}

// A listing's sheet (streamed, its texts in the cells) holds texts that look like the workbook
// format's escape as they were; one the writer cannot take whole for its escapes is cut and told,
// never lost.
void TestReportMechanisms::sheetTextsReadBackAsWritten()
{
    // In a workbook, _x0041_ in a text stands for the letter A, so such a text has to be escaped
    // on writing or it would read back changed. The list also has near misses, overlapping forms
    // and carriage returns.
    const QStringList texts{"_x0041_ e _x000D_", "_x0041_", "a_x005F_b", "_x000D_", "_x004a_", "_x004A_", "_X0041_",
                            "_x41_", "_x0041_x0042_", "a\rb", "linha 1\r\nlinha 2"};
    // Exactly as long as a cell allows: the filler plus the seven characters of _x0041_. Escaping
    // the latter makes the stored form longer than the limit.
    const QString nearLimit = QString(SheetExport::kCellLimit - 7, QLatin1Char('a')) + QStringLiteral("_x0041_");
    SheetPlan plan;
    for (int i = 0; i < texts.size(); ++i)
        plan.append({i, 0, texts[i], SheetValue::Text});
    // The long text takes the row after the others. Plan rows count from 0 and cells from 1, so
    // with eleven texts it lands in A12.
    plan.append({int(texts.size()), 0, nearLimit, SheetValue::Text});
    SheetExport::setFolder(m_dir.path());
    QStringList cut;
    const QString path = SheetExport::writePlan(plan, SheetLayout::Calc, &cut);
    // The folder is a setting shared by all exports. It is put back before the first check, since
    // a failing QVERIFY leaves the function at once.
    SheetExport::setFolder({});
    QVERIFY(!path.isEmpty());

    const auto cells = ReadBack::xlsxCells(path);
    QVERIFY(!cells.isEmpty());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(i + 1)).value, texts[i]);
    const QString last = QStringLiteral("A%1").arg(texts.size() + 1);
    const QString kept = cells.value(last).value;
    // The cut may take part or all of the escape-like ending, but none of the filler, and what
    // remains must be the beginning of the original.
    QVERIFY2(kept.size() >= SheetExport::kCellLimit - 7 && nearLimit.startsWith(kept), qPrintable(QString::number(kept.size())));
    // Names exactly one cell, so the shorter texts must not be reported as cut.
    QCOMPARE(cut, QStringList{last});
}

// The preview test needs a widget application, which this macro creates when built with Qt
// Widgets. The .moc include below is needed because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(TestReportMechanisms)
#include "tst_reportmechanisms.moc"
