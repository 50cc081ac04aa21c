// The writers of the line files: the text form's bytes, the PDF form's pages and metadata.
#include "ReadBack.h"
#include "text/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ReadBack::toolOutput;

int pageCount(const QString& path) { return ReadBack::pdfPageCount(path); }

// The text of each page (pdftotext separates pages by form feeds and ends the last one with one).
QStringList pageTexts(const QString& path)
{
    // The final "-" makes pdftotext write to standard output, which toolOutput hands back, so no
    // text file has to be created or removed.
    QStringList pages = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                          QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // Splitting "a\f" gives "a" and an empty piece, and that piece is no page. At most one piece
    // is dropped: an empty page after "a" gives "a\f\f", which still comes back as two entries.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file. textBytes tells
    // the two apart by listing the folder afterwards.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test: it fills the table for the slot of the same name, which then runs once per row.
class TestTextFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ajustaStr_data();
    void ajustaStr();
    void textBytes_data();
    void textBytes();
    void textFailureKeepsTheOldFile();
    void pdfPages_data();
    void pdfPages();
    void pdfCondensesWideLines();
    void pdfReadsBackEveryCharacter_data();
    void pdfReadsBackEveryCharacter();
    void pdfMetadata();
    void pdfFailureIsReported();
};

void TestTextFiles::ajustaStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    // Four characters and six blanks make the width of 10.
    QTest::newRow("padded") << "Data" << 10 << "Data      ";
    // The width counts characters, not bytes: "Número" is 6 characters long but takes 7 bytes in
    // UTF-8.
    QTest::newRow("cut") << "Número muito comprido" << 6 << "Número";
    QTest::newRow("exact") << "abcd" << 4 << "abcd";
    QTest::newRow("empty") << "" << 3 << "   ";
    QTest::newRow("no width") << "abc" << 0 << "";
}

void TestTextFiles::ajustaStr()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, result);
    QCOMPARE(TextFiles::AjustaStr(text, width), result);
}

void TestTextFiles::textBytes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    // The blank after the colon has to survive in front of the CR LF, so a writer that trims its
    // lines fails here. In windows-1252 ç is E7, ã is E3 and the euro sign is 80, one byte each.
    QTest::newRow("windows-1252, CR LF after the last line too")
        << QStringList{QStringLiteral("Descrição: "), QStringLiteral("€ 1.234,56")}
        << QByteArray("Descri\xE7\xE3o: \r\n\x80 1.234,56\r\n");
    QTest::newRow("an empty line keeps its CR LF") << QStringList{QString(), QStringLiteral("x")} << QByteArray("\r\nx\r\n");
    QTest::newRow("no line, no byte") << QStringList() << QByteArray();
    // One character without a windows-1252 code moves the whole file to UTF-8, so ç and ã take two
    // bytes here as well. The expected literal is split after BF because the A that follows is a
    // hexadecimal digit and would be read as part of the escape.
    QTest::newRow("outside windows-1252: UTF-8 with its mark")
        << QStringList{QStringLiteral("Ação ✓")} << QByteArray("\xEF\xBB\xBF" "A\xC3\xA7\xC3\xA3o \xE2\x9C\x93\r\n");
}

void TestTextFiles::textBytes()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lista.txt"));
    {   // an older, longer file is replaced whole
        // 500 bytes are more than any row expects, so a tail left from the old content would show
        // in the comparison. The inner block closes the file, and so flushes it, before writeText
        // replaces it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'z'));
    }
    QString error;
    QVERIFY2(TextFiles::writeText(lines, path, &error), qPrintable(error));
    QCOMPARE(readAll(path), bytes);
    // Nothing of the temporary name is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Lista.txt")});
}

void TestTextFiles::textFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    QString error;
    // The parent folders do not exist and writeText does not create them. The message has to name
    // the file that could not be written.
    QVERIFY(!TextFiles::writeText({QStringLiteral("x")}, dir.filePath(QStringLiteral("nao/existe/Lista.txt")), &error));
    QVERIFY(error.contains(QStringLiteral("Lista.txt")));

    // A folder that cannot take the temporary file: the target stays as it was.
    const QString path = dir.filePath(QStringLiteral("Lista.txt"));
    QVERIFY(TextFiles::writeText({QStringLiteral("antes")}, path));
    // Without write permission on the folder no new file can be created in it, although Lista.txt
    // itself stays writable. Read and execute remain, so the path can still be resolved.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The result is kept in a variable because a failing check returns at once. The permissions
    // must be given back first, or the temporary folder could not be emptied when it is destroyed.
    const bool refused = !TextFiles::writeText({QStringLiteral("depois")}, path, &error);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!refused)
        QSKIP("the folder's permissions do not bind this user (root)");
    QCOMPARE(readAll(path), QByteArray("antes\r\n"));
}

void TestTextFiles::pdfPages_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QList<int>>("linesPerPage");
    // A page takes 56 lines, and the expected number of pages is lineCount / 56 + 1 in whole
    // division: 55 gives 1, 56 gives 2, 63 gives 2 and 112 gives 3. The page after a full one is
    // therefore there even with nothing to print on it.
    QTest::newRow("one line") << 1 << QList<int>{1};
    QTest::newRow("55 lines") << 55 << QList<int>{55};
    QTest::newRow("exactly 56: an empty page follows") << 56 << QList<int>{56, 0};
    QTest::newRow("57 lines") << 57 << QList<int>{56, 1};
    QTest::newRow("63 lines") << 63 << QList<int>{56, 7};
    QTest::newRow("112 lines") << 112 << QList<int>{56, 56, 0};
}

void TestTextFiles::pdfPages()
{
    QFETCH(int, lineCount);
    QFETCH(QList<int>, linesPerPage);
    QTemporaryDir dir;
    QStringList lines;
    // Numbers are padded to three digits so that no line is found inside another: "Linha 1" would
    // also match "Linha 10", while "Linha 001" matches one line.
    for (int i = 1; i <= lineCount; ++i)
        lines << QStringLiteral("Linha %1 ação").arg(i, 3, 10, QLatin1Char('0'));
    const QString path = dir.filePath(QStringLiteral("Lista.pdf"));
    QString error;
    QVERIFY2(TextFiles::writePdf(lines, path, &error), qPrintable(error));
    QCOMPARE(pageCount(path), int(linesPerPage.size()));
    QStringList pages = pageTexts(path);
    while (pages.size() < linesPerPage.size())
        pages << QString();   // empty trailing pages give no text
    // Each page holds its lines in order, and the last line is on the last page that has any.
    int next = 1;
    // The count shows that no line is missing or extra on the page, and the inner loop then looks
    // for the expected numbers. next runs on across the pages: with 57 lines it leaves the first
    // page at 57 and the second at 58.
    for (int p = 0; p < linesPerPage.size(); ++p) {
        QCOMPARE(pages[p].count(QStringLiteral("Linha ")), linesPerPage[p]);
        for (int i = 0; i < linesPerPage[p]; ++i, ++next)
            QVERIFY2(pages[p].contains(QStringLiteral("Linha %1 ação").arg(next, 3, 10, QLatin1Char('0'))),
                     qPrintable(QString::number(next)));
    }
    // Guards the table itself: the entries of linesPerPage have to add up to lineCount.
    QCOMPARE(next, lineCount + 1);
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

void TestTextFiles::pdfCondensesWideLines()
{
    QTemporaryDir dir;
    const QString entity = QStringLiteral("Entidade: Companhia Estadual de Saneamento Básico e Abastecimento de Água "
                                          "do Interior Paulista e Regiões Metropolitanas Adjacentes S/A FIM");
    // The wide line, 55 short ones and "ultima" make 57 lines, one more than a page takes, so
    // "ultima" has to open the second page.
    QStringList lines{entity};
    for (int i = 0; i < 55; ++i)
        lines << QStringLiteral("x");
    lines << QStringLiteral("ultima");
    const QString path = dir.filePath(QStringLiteral("Lista.pdf"));
    QVERIFY(TextFiles::writePdf(lines, path));
    QCOMPARE(pageCount(path), 2);
    const QStringList pages = pageTexts(path);
    QVERIFY(pages.size() >= 2);
    // Whole, on one line, on the first page: the end of the name was not cut off by the margin.
    QString first = pages[0];
    // Line breaks become blanks and simplified() shortens runs of blanks to one, so the spacing
    // pdftotext chooses does not decide the comparison. "FIM" closes the text and would be the
    // first word lost at the margin.
    first.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QVERIFY2(first.simplified().contains(entity), qPrintable(first.left(300)));
    QVERIFY(pages[1].contains(QStringLiteral("ultima")));
    // Every word lies inside the text box: pdftotext's bounding boxes put the last one before 564 points.
    const QString boxes = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\""));
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const double xMax = it.next().captured(1).toDouble();
        // Half a point of tolerance above the limit: 564.4 passes, 564.6 fails.
        QVERIFY2(xMax <= 564.5, qPrintable(QString::number(xMax)));
    }
}

void TestTextFiles::pdfReadsBackEveryCharacter_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("readBack");
    // In a PDF literal string parentheses delimit the text and a backslash starts an escape.
    // Unescaped, the unbalanced ones at the end would close the string early or leave it open, and
    // \2026 would be read as the octal code 202 followed by a 6.
    QTest::newRow("parentheses and backslash") << QStringLiteral("Contrato (aditivo) nº 12\\2026 ((ok)) fim) :(")
                                               << QStringList{QStringLiteral("Contrato (aditivo) nº 12\\2026 ((ok)) fim) :(")};
    // The dash, the curly quotes, the euro sign and the bullet lie between 80 and 9F in
    // windows-1252, where Latin-1 has no printable characters.
    QTest::newRow("accents and typographic marks") << QStringLiteral("Ação – “Órgão” é já € 1,00 • ÇÃÕ")
                                                   << QStringList{QStringLiteral("Ação – “Órgão” é já € 1,00 • ÇÃÕ")};
    // The three words are looked for separately, so what is printed in place of the tab and the
    // carriage return is left open.
    QTest::newRow("control characters") << QStringLiteral("antes\tmeio\rdepois")
                                        << QStringList{QStringLiteral("antes"), QStringLiteral("meio"), QStringLiteral("depois")};
}

void TestTextFiles::pdfReadsBackEveryCharacter()
{
    QFETCH(QString, line);
    QFETCH(QStringList, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lista.pdf"));
    QVERIFY(TextFiles::writePdf({line, QStringLiteral("seguinte")}, path));
    const QStringList pages = pageTexts(path);
    QVERIFY(!pages.isEmpty());
    for (const QString& part : readBack)
        QVERIFY2(pages[0].contains(part), qPrintable(pages[0]));
    // Nothing in the line spills into the next one.
    QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("\\nseguinte\\s*$"))), qPrintable(pages[0]));
}

void TestTextFiles::pdfMetadata()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lista.pdf"));
    QVERIFY(TextFiles::writePdf({QStringLiteral("a")}, path));
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Quorvane"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))), qPrintable(info));
    // The XMP packet is stored apart from the entries that plain pdfinfo prints, so the creator
    // has to be checked in both places.
    const QString xmp = toolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    QVERIFY2(xmp.contains(QRegularExpression(QStringLiteral("<dc:creator>\\s*<rdf:Seq>\\s*<rdf:li>Quorvane</rdf:li>"))),
             qPrintable(xmp));
    const QString fonts = toolOutput(QStringLiteral("pdffonts"), {path});
    // Which font is embedded depends on those installed on the machine, so the substitute with the
    // same character widths passes too.
    QVERIFY2(fonts.contains(QStringLiteral("Arial")) || fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));
}

void TestTextFiles::pdfFailureIsReported()
{
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("nao/existe/Lista.pdf"));
    QVERIFY(!TextFiles::writePdf({QStringLiteral("a")}, path, &error));
    QVERIFY2(error.contains(QStringLiteral("Lista.pdf")), qPrintable(error));
    // A failed write must not leave a partial PDF under the final name.
    QVERIFY(!QFile::exists(path));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below the
// definition, or the meta-object would be missing when linking.
QTEST_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
