/*
 * Checks RTF along three paths: stored bytes to plain text through RichtToStr, bytes to a
 * QTextDocument through Rtf::read, and a document back to bytes through Rtf::write. Small RTF
 * bodies pin down one rule of the format at a time, while the fixtures bring whole documents with
 * fonts, lists and a table. The round trip joins reader and writer by comparing a textual
 * signature of two documents, not the RTF itself. The last tests feed cut and damaged bytes to
 * both readers. The tests share no state: they build their own documents and reload the fixtures
 * they need.
 */
#include "rtf/RichText.h"
#include "rtf/RtfParser.h"
#include "rtf/RtfWriter.h"
#include "ReadBack.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// A missing fixture aborts the whole run through qFatal. QVERIFY could not be used here, because
// it leaves the function with a plain return and this one has to return a value.
QByteArray fixture(const QString& name)
{
    // The macro must expand to a string literal, since it is joined with "/" at compile time.
    QFile file(QStringLiteral(VELMORA_RTF_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The fragment of a block that holds a text, for its format.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    // The first fragment containing the text wins, so the text sought must be unique enough and
    // lie within one run. A text that crosses a change of format is not found.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    // The format returned here has no properties set, so a later check for bold, italic or a
    // colour fails, with this warning giving the cause.
    qWarning() << "no fragment holds" << text;
    return {};
}

// What a reader sees of a document: per paragraph its text, alignment, list and tab stops,
// and per run its text and character format.
QStringList signature(const QTextDocument& doc)
{
    // The round trip compares documents only through these lines, so a property it is to protect
    // has to be written out here.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // The list styles of QTextListFormat are negative numbers (ListDisc is -1), which leaves 0
        // free to mean a paragraph outside a list.
        QString line = QStringLiteral("P align=%1 list=%2 indent=%3 left=%4 first=%5 tabs=")
                           .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(b.textList() ? int(b.textList()->format().style()) : 0)
                           .arg(b.textList() ? b.textList()->format().indent() : 0)
                           .arg(bf.leftMargin())
                           .arg(bf.textIndent());
        for (const QTextOption::Tab& t : bf.tabPositions())
            line += QString::number(t.position) + QLatin1Char(',');
        out << line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Weight is reduced to bold or not, since \b in RTF knows only on and off. A colour is
            // written only when the property is set: an empty field means no colour was given,
            // which differs from an explicit black, "#000000".
            const QTextCharFormat f = it.fragment().charFormat();
            out << QStringLiteral("  [%1] %2 %3pt b=%4 i=%5 u=%6 s=%7 fg=%8 bg=%9")
                       .arg(it.fragment().text(), f.fontFamilies().toStringList().value(0))
                       .arg(f.fontPointSize())
                       .arg(f.fontWeight() >= QFont::DemiBold)
                       .arg(f.fontItalic())
                       .arg(f.fontUnderline())
                       .arg(f.fontStrikeOut())
                       .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString())
                       .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name() : QString());
        }
    }
    return out;
}

// A line break inside a paragraph does not start a new entry; it stays in the block's text as
// U+2028.
QStringList blocks(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

} // namespace

// RTF as the rich-edit control and word processors write it, read into plain text and into a
// document; damaged input gives what it can and never crashes.
class TestRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot ending in _data first and then calls its partner once for each row it
    // added.
    void plainText_data();
    void plainText();
    void richEditSampleFormatting();
    void libreOfficeFixtures_data();
    void libreOfficeFixtures();
    void roundTripKeepsTextAndFormat_data();
    void roundTripKeepsTextAndFormat();
    void writerEscapesText();
    void libreOfficeReadsWhatIsWritten();
    void truncatedInputYieldsItsBeginning();
    void damagedInputNeverCrashes();
};

void TestRtf::plainText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("plain");
    // Puts a body in a minimal document whose font 0 uses code page 1252. The body follows a
    // closing brace directly, so a blank at its start would count as text.
    const auto doc = [](const char* body) {
        return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}") + body + "}";
    };
    QTest::newRow("empty") << QByteArray() << QString();
    // Without an RTF header the bytes are taken as Windows-1252 and their line ends stay. Byte
    // 0x80 becomes "€", which a Latin-1 decoding would not give.
    QTest::newRow("plain 1252 passes through") << QByteArray("A\xE7\xE3o\r\nde \x80 5") << QStringLiteral("Ação\r\nde € 5");
    // The header counts only at the start of the value; further on it is ordinary text, braces and
    // all.
    QTest::newRow("plain text that mentions rtf") << QByteArray("ver {\\rtf1}") << QStringLiteral("ver {\\rtf1}");
    // \par ends a paragraph instead of separating two, so the final one yields no trailing line
    // end. The next row, without that mark, must give the same text.
    QTest::newRow("paragraphs, last mark adds nothing") << doc("\\f0\\fs20 um\\par dois\\par\r\n") << QStringLiteral("um\r\ndois");
    QTest::newRow("last paragraph without a mark") << doc("um\\par dois") << QStringLiteral("um\r\ndois");
    QTest::newRow("empty paragraphs kept") << doc("a\\par\\par b\\par") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("hex escapes in 1252") << doc("a\\'e7\\'e3o \\'80\\'96") << QStringLiteral("ação €–");
    QTest::newRow("unicode with one fallback") << doc("\\uc1 \\u8364?x \\u-4064?y") << QStringLiteral("€x \uF020y");
    // A \'e7 escape counts as one fallback character although it takes four bytes.
    QTest::newRow("unicode with hex fallback") << doc("\\uc1\\u231\\'e7o") << QStringLiteral("ço");
    QTest::newRow("uc2 drops two fallbacks") << doc("\\uc2\\u945\\'e1\\'e2b") << QStringLiteral("αb");
    QTest::newRow("uc0 drops none") << doc("\\uc0\\u945 b") << QStringLiteral("αb");
    // Three fallbacks are due, but the opening brace ends the skipping, so x, y and z are all
    // kept.
    QTest::newRow("fallback stops at a group") << doc("\\uc3\\u945{x}yz") << QStringLiteral("αxyz");
    QTest::newRow("uc is scoped by groups") << doc("{\\uc2\\u945 ab}\\u946 cd") << QStringLiteral("βd").prepend(QChar(0x3B1));
    QTest::newRow("surrogate pair") << doc("\\u-10179?\\u-8694?!") << QStringLiteral("\U0001F60A!");
    QTest::newRow("line break and tab") << doc("a\\line b\\tab c") << QStringLiteral("a\r\nb\tc");
    QTest::newRow("escaped symbols") << doc("\\{x\\} \\\\ a\\~b c\\-d") << QStringLiteral("{x} \\ a\u00A0b cd");
    // The first blank after a control word ends it and is not text; the second of the two blanks
    // is the one that shows.
    QTest::newRow("named characters") << doc("\\lquote a\\rquote  \\ldblquote b\\rdblquote  \\emdash\\endash\\bullet")
                                      << QStringLiteral("‘a’ “b” —–•");
    // The \* mark makes an unknown group skippable as a whole, nested groups included.
    QTest::newRow("starred groups skipped") << doc("a{\\*\\generator Riched20 10.0;}b{\\*\\foo {nested {deep}} text}c")
                                            << QStringLiteral("abc");
    // These destinations carry no \* mark, so the reader has to know them by name to keep titles,
    // style names and picture data out of the text.
    QTest::newRow("known destinations skipped") << doc("{\\info{\\title T}{\\author X}}{\\stylesheet{\\s0 Normal;}}"
                                                       "{\\colortbl;\\red1\\green2\\blue3;}x{\\pict\\wmetafile8 0102ff}y")
                                                << QStringLiteral("xy");
    QTest::newRow("field shows its result") << doc("see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt site}}.")
                                            << QStringLiteral("see site.");
    // \v ends either with its group, as for "secret", or with \v0, as for "c".
    QTest::newRow("hidden text left out") << doc("a{\\v secret}b\\v c\\v0 d") << QStringLiteral("abd");
    // The four bytes after the blank are "}}{{" and must be passed over by count. Read as braces
    // they would upset the nesting and "b" would be lost or misplaced.
    QTest::newRow("binary data skipped") << doc("a{\\*\\blob\\bin4 }}{{}b") << QStringLiteral("ab");
    QTest::newRow("binary outside a skipped group") << doc("a\\bin3 \\'}b") << QStringLiteral("ab");
    QTest::newRow("list markers left out") << doc("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}um\\par"
                                                  "{\\listtext 2.\\tab}dois\\par")
                                           << QStringLiteral("um\r\ndois");
    // \cell becomes a tab and \row a line end, but the last cell of a row leaves no tab behind it.
    QTest::newRow("table cells and rows") << doc("\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c\\par")
                                          << QStringLiteral("a\tb\r\nc");
    // Escapes are decoded by the current font's charset. Under \f1 with charset 204 (Windows-1251)
    // 'e1 is "б"; back under \f0 the same byte is "á".
    QTest::newRow("cyrillic font code page") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial;}}"
                                                           "\\f1\\'c0\\'e1\\f0\\'e1}")
                                             << QStringLiteral("Абá");
    QTest::newRow("alternative unicode group") << doc("{\\upr{ansi text}{\\*\\ud{\\u945?}}}z") << QStringLiteral("αz");
    QTest::newRow("backslash line end is a paragraph") << doc("a\\\r\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("raw line ends are not text") << doc("a\r\nb\nc") << QStringLiteral("abc");
    QTest::newRow("raw 1252 bytes in rtf") << doc("ol\xE1") << QStringLiteral("olá");
    QTest::newRow("blanks before the header") << QByteArray(" \r\n{\\rtf1 x\\par}") << QStringLiteral("x");
}

void TestRtf::plainText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, plain);
    QCOMPARE(RichtToStr(stored), plain);
}

// Blocks are numbered from 0: title, object, clause, two list items and the value line.
void TestRtf::richEditSampleFormatting()
{
    const QByteArray rtf = fixture(QStringLiteral("richedit_sample.rtf"));
    QCOMPARE(RichtToStr(rtf), QStringLiteral("Contrato de prestação de serviços\r\n"
                                             "Objeto: manutenção preventiva e corretiva.\r\n"
                                             "Cláusula única\r\nItem um\r\nItem dois\r\nValor:\tR$ 1.000,00 € €"));
    // The dataset hands the column over decoded from Windows-1252.
    QCOMPARE(RichtToStr(QString::fromLatin1(rtf)), RichtToStr(rtf));

    QTextDocument doc;
    Rtf::read(rtf, &doc);
    QCOMPARE(blocks(doc), (QStringList{QStringLiteral("Contrato de prestação de serviços"),
                                       QStringLiteral("Objeto: manutenção preventiva e corretiva."),
                                       QStringLiteral("Cláusula única"), QStringLiteral("Item um"),
                                       QStringLiteral("Item dois"), QStringLiteral("Valor:\tR$ 1.000,00 € €")}));

    const QTextCharFormat title = formatOf(doc, QStringLiteral("Contrato"));
    QCOMPARE(title.fontFamilies().toStringList(), QStringList{QStringLiteral("Tahoma")});
    QCOMPARE(title.fontPointSize(), 8.0);
    QCOMPARE(title.fontWeight(), int(QFont::Normal));
    QCOMPARE(formatOf(doc, QStringLiteral("Objeto:")).fontWeight(), int(QFont::Bold));
    // The leading blank is part of the search, so it must lie in the same run as the word: bold
    // ends right after the colon.
    QCOMPARE(formatOf(doc, QStringLiteral(" manutenção")).fontWeight(), int(QFont::Normal));
    QVERIFY(formatOf(doc, QStringLiteral("preventiva")).fontItalic());
    QVERIFY(!formatOf(doc, QStringLiteral("preventiva")).fontUnderline());
    QVERIFY(formatOf(doc, QStringLiteral("corretiva")).fontUnderline());

    const QTextBlock clause = doc.findBlockByNumber(2);
    QCOMPARE(clause.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat clauseText = formatOf(doc, QStringLiteral("Cláusula"));
    QCOMPARE(clauseText.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(clauseText.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    QCOMPARE(clauseText.fontPointSize(), 12.0);

    const QTextBlock one = doc.findBlockByNumber(3), two = doc.findBlockByNumber(4);
    // The same QTextList object is required, not merely two lists that look alike; otherwise the
    // items would be separate lists of one.
    QVERIFY(one.textList() && one.textList() == two.textList());
    QCOMPARE(one.textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!doc.findBlockByNumber(5).textList());
    QVERIFY(!doc.findBlockByNumber(0).textList());

    const QTextBlock value = doc.findBlockByNumber(5);
    QCOMPARE(value.blockFormat().tabPositions().size(), 1);
    // RTF measures in twips, 1440 to the inch. At 96 pixels per inch a pixel is 15 twips, so the
    // stop lies at 96.
    QCOMPARE(value.blockFormat().tabPositions().first().position, 1440 / 15.0);
    QCOMPARE(formatOf(doc, QStringLiteral("R$")).foreground().color(), QColor(0, 0, 255));
    // AlignHorizontal_Mask keeps the AlignAbsolute bit, so it has to appear in the expected value;
    // a bare AlignLeft would not match.
    QCOMPARE(value.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
}

void TestRtf::libreOfficeFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("plain");
    QTest::newRow("formatting") << QStringLiteral("lo_formatting.rtf")
                                << QStringLiteral("CONTRATO DE PRESTAÇÃO DE SERVIÇOS\r\n"
                                                  "Objeto: manutenção preventiva e corretiva dos equipamentos, ao custo de € 1.250,00.\r\n"
                                                  "Cláusula única – prazo ≥ 12 meses; fórmula α·β.\r\n"
                                                  "Primeiro item\r\nSegundo item\r\nEtapa um\r\nEtapa dois\r\n"
                                                  "São Paulo, 17 de dezembro de 2026\r\nDiretoria");
    QTest::newRow("table") << QStringLiteral("lo_table.rtf")
                           << QStringLiteral("Parcelas do contrato:\r\nParcela\tValor\r\n1ª\tR$ 500,00\r\nObservação final.");
    QTest::newRow("rich-edit sample") << QStringLiteral("richedit_sample.rtf")
                                      << QStringLiteral("Contrato de prestação de serviços\r\n"
                                                        "Objeto: manutenção preventiva e corretiva.\r\n"
                                                        "Cláusula única\r\nItem um\r\nItem dois\r\nValor:\tR$ 1.000,00 € €");
}

void TestRtf::libreOfficeFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, plain);
    QCOMPARE(RichtToStr(fixture(file)), plain);
    // The other fixtures are compared as plain text only; the format checks below fit this one
    // file.
    if (file != QLatin1String("lo_formatting.rtf"))
        return;
    QTextDocument doc;
    Rtf::read(fixture(file), &doc);
    // Eight blocks against nine lines of plain text: the signature ends in one paragraph with a
    // line break inside it.
    QCOMPARE(doc.blockCount(), 8);
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(formatOf(doc, QStringLiteral("CONTRATO")).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(doc, QStringLiteral("CONTRATO")).fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    QCOMPARE(formatOf(doc, QStringLiteral("CONTRATO")).fontPointSize(), 12.0);
    QVERIFY(formatOf(doc, QStringLiteral("preventiva")).fontItalic());
    QVERIFY(formatOf(doc, QStringLiteral("corretiva")).fontUnderline());
    const QTextCharFormat clause = formatOf(doc, QStringLiteral("Cláusula"));
    QCOMPARE(clause.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(clause.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
    QCOMPARE(clause.fontPointSize(), 14.0);
    QTextList* bullets = doc.findBlockByNumber(3).textList();
    QTextList* numbers = doc.findBlockByNumber(5).textList();
    // Bullets and numbers must not merge into one list, although their paragraphs follow one
    // another. The counts of 2 below confirm where one stops and the other begins.
    QVERIFY(bullets && numbers && bullets != numbers);
    QCOMPARE(bullets->count(), 2);
    QCOMPARE(bullets->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(numbers->count(), 2);
    QCOMPARE(numbers->format().style(), QTextListFormat::ListDecimal);
    const QTextBlock signed_ = doc.lastBlock();
    QCOMPARE(signed_.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    QCOMPARE(signed_.text(), QStringLiteral("São Paulo, 17 de dezembro de 2026\u2028Diretoria"));
}

void TestRtf::roundTripKeepsTextAndFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    for (const char* name : {"richedit_sample.rtf", "lo_formatting.rtf", "lo_table.rtf"})
        QTest::newRow(name) << fixture(QString::fromLatin1(name));
    // Collects features in one small input: escapes, an empty paragraph, justification, negative
    // first-line indent, highlight, strike-out and older \pn numbering. \highlight1 is the green,
    // because the empty entry before the first semicolon of the colour table is number 0.
    QTest::newRow("escapes and empty paragraphs")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green128\\blue0;}"
                      "\\f0\\fs18 \\{a\\} \\\\ \\u945? \\u-10179?\\u-8694? \\'80\\par\\par"
                      "\\pard\\qj\\li720\\fi-360\\ri144\\highlight1\\strike x\\strike0\\super 2\\nosupersub\\par"
                      "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}um\\par{\\pntext 2.\\tab}dois\\par}");
}

// Comparing the written bytes with the source would fail for harmless differences of wording, so
// the meaning is compared: both inputs are read and their signatures and plain texts must agree.
void TestRtf::roundTripKeepsTextAndFormat()
{
    QFETCH(QByteArray, rtf);
    QTextDocument first;
    Rtf::read(rtf, &first);
    const QByteArray written = Rtf::write(&first);
    QVERIFY(Rtf::isRtf(written));
    QTextDocument second;
    Rtf::read(written, &second);
    QCOMPARE(signature(second), signature(first));
    QCOMPARE(RichtToStr(written), RichtToStr(rtf));
    // Writing again changes nothing more.
    QCOMPARE(Rtf::write(&second), written);
}

void TestRtf::writerEscapesText()
{
    QTextDocument doc;
    // Covers the writer's cases in one string: RTF's own symbols, characters inside and outside
    // Windows-1252, a surrogate pair, a tab and U+FFFC, the character Qt puts where an embedded
    // object stands.
    doc.setPlainText(QStringLiteral("{chave} \\ ação € α \U0001F60A\tfim\uFFFC"));
    const QByteArray rtf = Rtf::write(&doc);
    QVERIFY2(rtf.contains("\\{chave\\} \\\\ a\\'e7\\'e3o \\'80 \\u945? \\u-10179?\\u-8694?\\tab fim"), rtf.constData());
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // The cast matters where char is signed: byte 0xE7 would then be negative and pass the
    // comparison.
    for (char c : rtf)
        QVERIFY2(uchar(c) < 0x80, "the written RTF is plain ASCII");
    // A picture pasted into the editor is not kept.
    QCOMPARE(RichtToStr(rtf), QStringLiteral("{chave} \\ ação € α \U0001F60A\tfim"));
}

void TestRtf::libreOfficeReadsWhatIsWritten()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    QTextDocument doc;
    Rtf::read(fixture(QStringLiteral("richedit_sample.rtf")), &doc);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    // The added line brings what the sample may lack for another reader: a letter outside
    // Windows-1252, braces, and a backslash as the very last character.
    cursor.insertText(QStringLiteral("Grego α, {chaves} e \\barra\\"));
    QFile out(dir.filePath(QStringLiteral("escrito.rtf")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(Rtf::write(&doc));
    // Closing flushes the buffered bytes, so the other program finds the complete file.
    out.close();

    bool converted = false;
    QString seen = ReadBack::libreOfficeText(out.fileName(), dir.path(), &converted);
    QVERIFY(converted);
    // LibreOffice writes list markers into plain text; the words and their order are what count.
    seen.remove(QChar(0x2022)).remove(QChar(0xB7));
    // Trimming removes the blanks left where a list marker was taken out, and carriage returns;
    // the tab inside the value line stays.
    QStringList lines;
    for (const QString& l : seen.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << l.trimmed();
    QCOMPARE(lines, (QStringList{QStringLiteral("Contrato de prestação de serviços"),
                                 QStringLiteral("Objeto: manutenção preventiva e corretiva."),
                                 QStringLiteral("Cláusula única"), QStringLiteral("Item um"), QStringLiteral("Item dois"),
                                 QStringLiteral("Valor:\tR$ 1.000,00 € €"),
                                 QStringLiteral("Grego α, {chaves} e \\barra\\")}));
}

void TestRtf::truncatedInputYieldsItsBeginning()
{
    const QByteArray rtf = fixture(QStringLiteral("richedit_sample.rtf"));
    // The search gives -1 when the text is absent, which would turn the cut below into three
    // bytes. Adding 4 keeps "Item" and drops the rest.
    const int cut = rtf.indexOf("Item um");
    QVERIFY(cut > 0);
    const QString partial = RichtToStr(rtf.left(cut + 4));
    QCOMPARE(partial, QStringLiteral("Contrato de prestação de serviços\r\n"
                                     "Objeto: manutenção preventiva e corretiva.\r\nCláusula única\r\nItem"));
    QTextDocument doc;
    Rtf::read(rtf.left(cut + 4), &doc);
    // The paragraph still open at the cut counts as the fourth block.
    QCOMPARE(doc.blockCount(), 4);
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("Item"));
    // Cut inside an escape or a control word: the rest of the text is still there.
    QCOMPARE(RichtToStr(QByteArray("{\\rtf1 ab\\'e")), QStringLiteral("ab"));
    // What is left of the number is used as it stands: 12 is U+000C. An incomplete \' escape, by
    // contrast, gives no character.
    QCOMPARE(RichtToStr(QByteArray("{\\rtf1 ab\\u12")), QStringLiteral("ab\u000C"));
    QCOMPARE(RichtToStr(QByteArray("{\\rtf1 ab{\\*\\gen")), QStringLiteral("ab"));
    QCOMPARE(RichtToStr(QByteArray("{\\rtf1 ab\\")), QStringLiteral("ab"));
}

void TestRtf::damagedInputNeverCrashes()
{
    // The checks below address the samples by index, with the fixture at 0, so a new shape belongs
    // at the end.
    QList<QByteArray> samples{fixture(QStringLiteral("richedit_sample.rtf"))};
    // Hostile shapes: endless nesting, stray braces, huge numbers, binary runs past the end.
    samples << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "x" << QByteArray("{\\rtf1 }}}}a}}") + QByteArray(5000, '}')
            << QByteArray("{\\rtf1\\fs99999999999999999 \\u99999999999 \\uc99999 x\\bin999999999 ")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset999 ") + QByteArray(1000, 'A')
            << QByteArray("{\\rtf1{\\colortbl") + QByteArray(9000, ';') + "}\\cf8000 x\\cf-5 y}"
            << QByteArray("{\\rtf1 \\") + QByteArray(100, 'a') + "123 z}";
    // The "x" lies 200001 groups deep and yields no text; what matters is that such nesting does
    // not exhaust the stack.
    QVERIFY(RichtToStr(samples[1]).isEmpty());
    // Text after the header group has closed is still read, and the surplus braces are ignored.
    QCOMPARE(RichtToStr(samples[2]), QStringLiteral("a"));
    // Neither a colour number in the thousands nor a negative one may cost any text.
    QCOMPARE(RichtToStr(samples[5]), QStringLiteral("xy"));

    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    QRandomGenerator random(20261217);
    for (const QByteArray& sample : std::as_const(samples)) {
        for (int round = 0; round < 150; ++round) {
            // The upper bound is exclusive, so size + 1 lets the cut range from nothing to the
            // whole sample.
            QByteArray damaged = sample.left(int(random.bounded(sample.size() + 1)));
            // Flip a few bytes to RTF's own special characters or to anything at all.
            static const char specials[] = "{}\\'*;u0-9 ";
            // Zero to three bytes are changed; with zero, the cut alone is tested. An emptied
            // sample has no position to choose, hence the second condition.
            for (int n = int(random.bounded(4)); n > 0 && !damaged.isEmpty(); --n) {
                const int at = int(random.bounded(damaged.size()));
                // The 1 taken off leaves out the terminating NUL, so indexes run from 0 to 10.
                // "0-9" in the array is three separate characters, not a range.
                damaged[at] = random.bounded(2) ? specials[random.bounded(int(sizeof specials) - 1)]
                                                : char(random.bounded(256));
            }
            const QString plain = RichtToStr(damaged);
            QTextDocument doc;
            Rtf::read(damaged, &doc);
            // Even an empty QTextDocument counts one character, its final paragraph separator, so
            // less would mean a broken document.
            QVERIFY(doc.characterCount() >= 1);
            // Limits the output to two UTF-16 units per input byte, so damaged numbers or counts
            // cannot inflate the text; empty input must give empty text.
            QVERIFY(plain.size() <= damaged.size() * 2);
        }
    }
}

// Documents with fonts need a GUI application object, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
