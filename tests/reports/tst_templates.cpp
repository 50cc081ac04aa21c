#include "ContractTemplates.h"
#include "ModuleFixture.h"
#include "ReadBack.h"
#include "Screenshot.h"
#include "TemplateEditorWindow.h"
#include "TemplatesWindow.h"
#include "data/DM2.h"
#include "dateedit/DateEdit.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RichText.h"
#include "rtf/RtfMerge.h"
#include "rtf/RtfParser.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace {

// One piece of text with the character format the parser reported for it.
struct Run {
    QString text;
    Rtf::CharFormat format;
};

// Keeps the text pieces in the order the parser hands them over, so a test can check format as
// well as wording. Paragraph ends are dropped, so text from neighbouring paragraphs is not told
// apart here.
class RunCollector final : public Rtf::Sink {
public:
    QList<Run> runs;
    void text(const QString& t, const Rtf::CharFormat& f) override { runs.append({t, f}); }
    void paragraphEnd(const Rtf::ParaFormat&) override {}
};

// VALOR1..VALOR36: "V<n>", with the few values the cases need in their place.
QStringList sampleValues()
{
    QStringList values;
    for (int n = 1; n <= ContractTemplates::FieldCount; ++n)
        values << QStringLiteral("V%1").arg(n);
    // The list counts from 0 and the placeholders from 1, so index 2 feeds #campo3#. The value
    // mixes RTF's own special characters with letters outside ASCII, including one that
    // Windows-1252 lacks.
    values[2] = QStringLiteral("a{b}c\\d é ç Ω");
    values[3] = QStringLiteral("#campo4#");
    // #campo4# is filled with its own placeholder, which would show up a merge that scans its
    // output again.
    values[5] = QString();
    // A null string, not a missing entry: the list keeps its full length and #campo6# must vanish
    // from the text.
    values[6] = QStringLiteral("2024");
    return values;
}

// Returns an empty array both for an empty file and for one that can't be opened, so a caller that
// must tell them apart has to check that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure too. The file is closed when f goes out of scope, so the bytes
// are there for the next reader.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Differs from the day the clock is fixed at in init(), so a test can tell a chosen signature date
// from today's.
const QDate kSignature(2025, 1, 1);

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so database,
// prompter and clock start afresh every time. The temporary folder is the exception: it lasts as
// long as the test object, and files in it stay from one test to the next.
class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The merge on the RTF source.
    void merge_data();
    void merge();
    void mergeKeepsEverythingElse();
    void placeholderTakesFormatOfFirstCharacter();
    void emptyTemplateHasNothingToMerge();
    void signatureDate_data();
    void signatureDate();
    void libreOfficeReadsMergedValues();

    // The templates window.
    void openWritesWorkFileAndKeepsFilledDocument();
    void emptyTemplateIsTold();
    void deleteAsksAndTells();
    void consultationUserOnlyFillsIn();
    void printGoesToThePrinter();
    void editStoresTheTemplateOnlyWhenSaved();

    // The template editor.
    void editorCommandRoundTrip_data();
    void editorCommandRoundTrip();
    void boldWithNothingSelectedFormatsTyping();
    void toolBarFollowsTheCaret();
    void unreadableFileIsNeverWrittenOver();
    void unkeptTablesAreAskedAbout();

private:
    std::unique_ptr<TemplatesWindow> window(const QString& userType = QStringLiteral("A"));
    // Values maps further column names, such as VALOR1, to what the row should hold; columns left
    // out are not set by the test.
    void addTemplate(const QString& name, const QVariant& modelo, const QVariantMap& values = {});

    // Database, connected data module and prompter for the running test; replaced in init() and
    // released in cleanup().
    std::unique_ptr<ModuleFixture<TDM2>> f;
    SharedState state;
    QTemporaryDir folder;
};

void TestTemplates::init()
{
    // Fixed before anything else is built, so that whatever asks for today's date gets 17 December
    // 2026.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    f = std::make_unique<ModuleFixture<TDM2>>();
    QVERIFY(f->db.isValid());
    QVERIFY(f->connect());
    // Messages and questions go to the fixture's prompter, which records them and gives the
    // prepared answers, so no dialog waits for a user.
    Prompter::setInstance(&f->prompter);
    // The work file has one path for all tests; removing it keeps a test from reading what an
    // earlier one wrote.
    QFile::remove(ContractTemplates::workFilePath());
}

void TestTemplates::cleanup()
{
    // The prompter belongs to the fixture, so the global pointer is cleared before the fixture is
    // destroyed.
    Prompter::setInstance(nullptr);
    f.reset();
    Clock::setFixed({});
}

std::unique_ptr<TemplatesWindow> TestTemplates::window(const QString& userType)
{
    // Starts from a blank state on each call, so a user type set for an earlier window does not
    // carry over. The type is set before the window is built from it.
    state = SharedState();
    state.UsuarioTipo = userType;
    auto w = std::make_unique<TemplatesWindow>(f->dm.get(), state);
    // The rows each test stored after the module was connected.
    w->templates()->refresh();
    // Harmless defaults, so that no test starts a real application or printer. The first two
    // return a message to show, with an empty string for success; editDocument returns whether the
    // file was saved. Tests replace the one they want to watch.
    w->openFile = [](const QString&) { return QString(); };
    w->printDocument = [](const QByteArray&) { return QString(); };
    w->editDocument = [](QWidget*, const QString&) { return false; };
    return w;
}

void TestTemplates::addTemplate(const QString& name, const QVariant& modelo, const QVariantMap& values)
{
    QVariantMap row = values;
    // The name and the template go in last and so win over the same keys in values. A null modelo
    // stands for a template not yet written.
    row.insert(QStringLiteral("MINUTA"), name);
    row.insert(QStringLiteral("MODELO"), modelo);
    // QVERIFY only leaves this helper: a failed insert marks the test as failed, but the calling
    // test function goes on.
    QVERIFY(f->db.insert(QStringLiteral("MINUTAMODELO"), row));
}

void TestTemplates::merge_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("campo1 beside campo10") << QByteArray("{\\rtf1\\ansi #campo1# e #campo10#\\par}") << "V1 e V10";
    // Only whole numbers from 1 to 36 without a leading zero are placeholders; the other three
    // stay in the text as written.
    QTest::newRow("36th filled, 0, 37 and 01 kept")
        << QByteArray("{\\rtf1 #campo36# #campo0# #campo37# #campo01#\\par}") << "V36 #campo0# #campo37# #campo01#";
    QTest::newRow("repeats on one line and another") << QByteArray("{\\rtf1 #campo5#-#campo5#\\par #campo5#\\par}")
                                                     << "V5-V5\r\nV5";
    // The placeholder is spread over a bold group, an italic group and plain text, so it can only
    // be found in the joined text and not in the raw bytes.
    QTest::newRow("across runs of other formats") << QByteArray("{\\rtf1 A {\\b #cam}{\\i po2}# B\\par}") << "A V2 B";
    // The value must be escaped on its way into the RTF, or its braces would open a group and \d
    // would be read as a control word.
    QTest::newRow("braces, backslash and accents escaped") << QByteArray("{\\rtf1 [#campo3#]\\par}")
                                                           << QStringLiteral("[a{b}c\\d é ç Ω]");
    QTest::newRow("value holding its own placeholder") << QByteArray("{\\rtf1 #campo4#|#campo4#\\par}") << "#campo4#|#campo4#";
    QTest::newRow("null value removes the placeholder") << QByteArray("{\\rtf1 x#campo6#y\\par}") << "xy";
    // Covers the date placeholder next to an escaped letter: \'ed is the byte for í and must
    // survive the merge.
    QTest::newRow("signature date") << QByteArray("{\\rtf1 Bras\\'edlia, #dt#.\\par}") << QStringLiteral("Brasília, 1 de janeiro de 2025.");
    // A paragraph end breaks a placeholder: #cam and po1# are in different paragraphs and are not
    // joined.
    QTest::newRow("split by a paragraph stays") << QByteArray("{\\rtf1 #cam\\par po1#\\par}") << "#cam\r\npo1#";
    // No space parts the control words from the hashes. The result is V1, V2 and 2024 run
    // together; \fs20 must not swallow or gain digits from the value that follows.
    QTest::newRow("right after control words") << QByteArray("{\\rtf1\\b#campo1#\\b0#campo2#\\fs20#campo7#\\par}") << "V1V22024";
    // Of the doubled hashes only the inner pair belongs to the placeholder, so one hash stays on
    // each side of V1.
    QTest::newRow("stray hashes around") << QByteArray("{\\rtf1 ##campo1##\\par}") << "#V1#";
    // A cell end separates text as a paragraph end does: #campo1# is filled within its cell, while
    // #cam and po2# stay in theirs.
    QTest::newRow("table cells are apart")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000 #campo1#\\cell #cam\\cell po2#\\cell\\row}")
        << "V1\t#cam\tpo2#";
    // 23 is the hexadecimal code of the hash, so the placeholder must be looked for in decoded
    // text.
    QTest::newRow("escaped hash is a hash") << QByteArray("{\\rtf1 \\'23campo8\\'23\\par}") << "V8";
}

void TestTemplates::merge()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto merged = ContractTemplates::merge(rtf, kSignature, sampleValues());
    // The result may be absent, when there is nothing to merge; it has to be checked before it is
    // dereferenced.
    QVERIFY(merged);
    QCOMPARE(RichtToStr(*merged), text);
}

void TestTemplates::mergeKeepsEverythingElse()
{
    // The picture data holds #campo1# as well, and there it has to stay: only document text is
    // merged. Header, generator group, page settings and table are there to show that they come
    // through byte for byte.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                           "{\\*\\generator Msftedit 5.41;}\\paperw11906\\margl1701"
                           "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a #campo1# 1a0a}"
                           "\\pard\\qj\\f0\\fs20 Contratada: #campo1#\\par\n\\trowd\\cellx2000 c\\cell\\row}";
    QByteArray expected = rtf;
    // QByteArray::replace changes each match, so the word before the placeholder is needed to
    // leave the one in the picture alone.
    expected.replace("Contratada: #campo1#", "Contratada: V1");
    QCOMPARE(*ContractTemplates::merge(rtf, kSignature, sampleValues()), expected);
}

void TestTemplates::placeholderTakesFormatOfFirstCharacter()
{
    const auto merged = ContractTemplates::merge("{\\rtf1 A {\\b #cam}{\\i po2}# B\\par}", kSignature, sampleValues());
    QVERIFY(merged);
    RunCollector runs;
    Rtf::Parser(*merged).parse(runs);
    QString bold;
    QString plain;
    // Gathers the text by weight, so the check doesn't depend on how many pieces the parser
    // delivers.
    for (const Run& r : runs.runs)
        (r.format.bold ? bold : plain) += r.text;
    QCOMPARE(bold, QStringLiteral("V2"));
    // Two spaces: the one after A and the one before B meet once the bold value between them is
    // taken out.
    QCOMPARE(plain, QStringLiteral("A  B"));
    // The italic group held only the middle of the placeholder, so no italic text may be left.
    for (const Run& r : runs.runs)
        QVERIFY2(!r.format.italic, qPrintable(r.text));
}

void TestTemplates::emptyTemplateHasNothingToMerge()
{
    QVERIFY(!ContractTemplates::merge({}, kSignature, sampleValues()));
    // A font table is not document text, so a template with a header alone counts as empty, just
    // like no bytes at all.
    QVERIFY(!ContractTemplates::merge("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}}", kSignature, sampleValues()));
    // A template kept as plain text is filled in as a document.
    const auto plain = ContractTemplates::merge("Objeto: #campo1#", kSignature, sampleValues());
    QVERIFY(plain && Rtf::isRtf(*plain));
    QCOMPARE(RichtToStr(*plain), QStringLiteral("Objeto: V1"));
}

void TestTemplates::signatureDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("first of January") << QDate(2025, 1, 1) << "1 de janeiro de 2025";
    QTest::newRow("March, two digits") << QDate(2024, 3, 15) << QStringLiteral("15 de março de 2024");
    // An invalid date falls back to the fixed clock, hence the day set in init().
    QTest::newRow("cleared edit is today") << QDate() << "17 de dezembro de 2026";
}

void TestTemplates::signatureDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(ContractTemplates::signatureDateText(date), text);
}

// Has another RTF reader check the output, as an escaping mistake shared by merge and the
// project's own parser would cancel out in the other tests.
void TestTemplates::libreOfficeReadsMergedValues()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed");
    const auto merged = ContractTemplates::merge("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 [#campo3#] {\\b #dt#}\\par}",
                                                 kSignature, sampleValues());
    QVERIFY(merged);
    const QString path = folder.filePath(QStringLiteral("lido.rtf"));
    QVERIFY(writeFile(path, *merged));
    bool ok = false;
    const QString text = ReadBack::libreOfficeText(path, folder.path(), &ok);
    QVERIFY(ok);
    // Trimmed because the line end after the paragraph is of no interest here.
    QCOMPARE(text.trimmed(), QStringLiteral("[a{b}c\\d é ç Ω] 1 de janeiro de 2025"));
}

void TestTemplates::openWritesWorkFileAndKeepsFilledDocument()
{
    addTemplate(QStringLiteral("Padrão"), QByteArray("{\\rtf1 Contrato com #campo1# em #dt#\\par}"),
                {{QStringLiteral("VALOR1"), QStringLiteral("ACME LTDA")}});
    auto w = window();
    QStringList opened;
    w->openFile = [&opened](const QString& path) {
        opened << path;
        return QString();
    };
    // The date edit starts at today; changing it before the click shows that the merge uses the
    // edit's value and not the clock.
    QCOMPARE(w->signatureDate()->dateValue(), Clock::today());
    w->signatureDate()->setDateValue(kSignature);
    w->findChild<QPushButton*>(QStringLiteral("sButton4"))->click();
    QCOMPARE(opened, QStringList{ContractTemplates::workFilePath()});
    const QByteArray written = readFile(ContractTemplates::workFilePath());
    QCOMPARE(RichtToStr(written), QStringLiteral("Contrato com ACME LTDA em 1 de janeiro de 2025"));
    // The filled contract is a working copy and must be written outside the database folder.
    QVERIFY(!ContractTemplates::workFilePath().startsWith(f->db.folder()));
    w->accept();
    // MODIFICADO gets the same bytes that were opened, and the check comes after accept(), which
    // ends the window's work on the row.
    QCOMPARE(f->db.scalar(QStringLiteral("select MODIFICADO from MINUTAMODELO")).toByteArray(), written);
    QVERIFY(f->prompter.texts().isEmpty());
}

void TestTemplates::emptyTemplateIsTold()
{
    addTemplate(QStringLiteral("Vazia"), QVariant());
    auto w = window();
    bool opened = false;
    w->openFile = [&opened](const QString&) {
        opened = true;
        return QString();
    };
    // With a null template the user gets a message and openFile must not be called.
    w->openInRtfApplication();
    QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Minuta ainda não foi criada.  Edite a minuta.")});
    QVERIFY(!opened);
}

void TestTemplates::deleteAsksAndTells()
{
    {
        // The table is still empty here. The window lives in its own block, so it is gone before
        // the row is added and a new one reads it.
        auto w = window();
        w->deleteTemplate();
        QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
    }
    addTemplate(QStringLiteral("Padrão"), QByteArray("{\\rtf1 x\\par}"));
    // Drops the message from the empty table, so that the next question is the only one counted.
    f->prompter.clear();
    auto w = window();
    // Refused first: the row must still be there, which also leaves it for the accepted deletion
    // below.
    f->prompter.answer(false);
    w->deleteTemplate();
    QCOMPARE(f->prompter.shown().size(), 1);
    QCOMPARE(f->prompter.shown().first().text, QStringLiteral("Vai excluir esta  minuta ?"));
    QCOMPARE(f->prompter.shown().first().caption, QStringLiteral("Confirmação"));
    QCOMPARE(f->count(QStringLiteral("select count(*) from MINUTAMODELO")), 1);
    f->prompter.answer(true);
    w->deleteTemplate();
    QCOMPARE(f->count(QStringLiteral("select count(*) from MINUTAMODELO")), 0);
}

void TestTemplates::consultationUserOnlyFillsIn()
{
    addTemplate(QStringLiteral("Padrão"), QByteArray("{\\rtf1 #campo1#\\par}"), {{QStringLiteral("VALOR1"), QStringLiteral("X")}});
    auto w = window(QStringLiteral("C"));
    // The buttons that change templates are disabled for user type C, while filling in and opening
    // stay possible.
    for (const char* name : {"sButton1", "sButton2", "sButton5"})
        QVERIFY2(!w->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
    QVERIFY(name->isReadOnly());
    QVERIFY(w->templates()->isReadOnly());
    QStringList opened;
    w->openFile = [&opened](const QString& path) {
        opened << path;
        return QString();
    };
    w->openInRtfApplication();
    QCOMPARE(opened.size(), 1);
    // Called directly, past the disabled buttons, so the methods themselves must refuse to change
    // anything.
    w->newTemplate();
    w->deleteTemplate();
    w->accept();
    // The window is destroyed before the last check: the dataset belongs to the module and
    // outlives the window, so it has to be writable again for the next user of it.
    w.reset();
    // Opening filled the template in, yet accept() must not store the filled document for this
    // user type.
    QCOMPARE(f->count(QStringLiteral("select count(*) from MINUTAMODELO where MODIFICADO is null")), 1);
    QCOMPARE(f->count(QStringLiteral("select count(*) from MINUTAMODELO")), 1);
    QVERIFY(!f->dm->dataset(QStringLiteral("TblMinutaModelo"))->isReadOnly());
}

void TestTemplates::printGoesToThePrinter()
{
    addTemplate(QStringLiteral("Padrão"), QByteArray("{\\rtf1 Valor: #campo2#\\par}"), {{QStringLiteral("VALOR2"), QStringLiteral("10")}});
    auto w = window();
    QList<QByteArray> printed;
    // Returns a failure text after taking the document, so one call shows both what is sent to
    // print and that the text reaches the user.
    w->printDocument = [&printed](const QByteArray& rtf) {
        printed << rtf;
        return QStringLiteral("Nenhuma impressora está instalada. A minuta não foi impressa.");
    };
    w->printTemplate();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(RichtToStr(printed.first()), QStringLiteral("Valor: 10"));
    QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Nenhuma impressora está instalada. A minuta não foi impressa.")});
    w->resize(1280, 720);
    w->show();
    saveScreenshot(*w, QStringLiteral("TForm106.png"));
}

void TestTemplates::editStoresTheTemplateOnlyWhenSaved()
{
    const QByteArray before("{\\rtf1 antes\\par}");
    addTemplate(QStringLiteral("Padrão"), before);
    auto w = window();
    QByteArray seen;
    // Stands for an editor closed without saving: it reads the file it is given, to show that it
    // holds the stored template, and returns false.
    w->editDocument = [&seen](QWidget*, const QString& path) {
        seen = readFile(path);
        return false;
    };
    w->editTemplate();
    QCOMPARE(seen, before);
    w->accept();
    QCOMPARE(f->db.scalar(QStringLiteral("select MODELO from MINUTAMODELO")).toByteArray(), before);

    w = window();
    const QByteArray after("{\\rtf1 depois #campo1#\\par}");
    // Writes the file and returns true, as a saved edit does; only then may MODELO change.
    w->editDocument = [&after](QWidget*, const QString& path) { return writeFile(path, after); };
    w->editTemplate();
    w->accept();
    QCOMPARE(f->db.scalar(QStringLiteral("select MODELO from MINUTAMODELO")).toByteArray(), after);
}

void TestTemplates::editorCommandRoundTrip_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("bold") << "BoldButton" << int(QTextFormat::FontWeight) << QVariant(int(QFont::Bold));
    QTest::newRow("italic") << "ItalicButton" << int(QTextFormat::FontItalic) << QVariant(true);
    QTest::newRow("underline") << "UnderlineButton" << int(QTextFormat::TextUnderlineStyle)
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("size") << "FontSize" << int(QTextFormat::FontPointSize) << QVariant(14.0);
    QTest::newRow("font") << "FontName" << int(QTextFormat::FontFamilies) << QVariant(QStringList{QStringLiteral("Courier New")});
    QTest::newRow("colour") << "ColorName" << int(QTextFormat::ForegroundBrush) << QVariant(QColor(255, 0, 0));
    QTest::newRow("centre") << "CenterAlign" << int(QTextFormat::BlockAlignment) << QVariant(int(Qt::AlignHCenter));
    QTest::newRow("right") << "RightAlign" << int(QTextFormat::BlockAlignment) << QVariant(int(Qt::AlignRight | Qt::AlignAbsolute));
    QTest::newRow("justify") << "JustifyAlign" << int(QTextFormat::BlockAlignment) << QVariant(int(Qt::AlignJustify));
    // Being in a list is not a character or alignment property, so -1 sends this row to a check of
    // its own.
    QTest::newRow("bullets") << "BulletsButton" << -1 << QVariant(true);
}

void TestTemplates::editorCommandRoundTrip()
{
    QFETCH(QString, command);
    QFETCH(int, property);
    QFETCH(QVariant, expected);
    const QString path = folder.filePath(QStringLiteral("MINUTA.rtf"));
    // Written again for each row, as the file keeps the name. \fs20 counts half points, so the
    // text starts at 10 points and the size row's 14 is a real change.
    QVERIFY(writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Texto da minuta\\par}"));
    {
        TemplateEditorWindow editor(path, nullptr, &f->prompter);
        QVERIFY(editor.load());
        editor.editor()->selectAll();
        if (command == QLatin1String("FontSize")) {
            editor.fontSize()->setValue(14);
        } else if (command == QLatin1String("FontName")) {
            // Setting the text from code does not emit textActivated, which Qt sends only for a
            // user's choice; the test emits it by hand. The same goes for activated on the colour
            // box below.
            editor.fontName()->setEditText(QStringLiteral("Courier New"));
            emit editor.fontName()->textActivated(QStringLiteral("Courier New"));
        } else if (command == QLatin1String("ColorName")) {
            const int red = editor.colorName()->findText(QStringLiteral("Vermelho"));
            editor.colorName()->setCurrentIndex(red);
            emit editor.colorName()->activated(red);
        } else {
            editor.action(command)->trigger();
        }
        editor.accept();
        QVERIFY(editor.savedFile());
    }
    // A second editor loads the saved file, so the checks see what went through RTF and not what
    // the first document still held in memory.
    TemplateEditorWindow again(path, nullptr, &f->prompter);
    QVERIFY(again.load());
    QTextCursor cursor(again.editor()->document());
    // Past the first letter, since charFormat() describes the character before the cursor.
    cursor.movePosition(QTextCursor::NextCharacter);
    if (property == -1) {
        QVERIFY(cursor.currentList());
        QVERIFY(again.action(command)->isChecked());
        return;
    }
    if (property == QTextFormat::BlockAlignment) {
        QCOMPARE(int(cursor.blockFormat().alignment()), expected.toInt());
        // Moves the caret in the editor itself; the cursor above is separate, and the tool bar
        // follows only the editor's own.
        again.editor()->setTextCursor(cursor);
        QVERIFY(again.action(command)->isChecked());
        return;
    }
    const QTextCharFormat format = cursor.charFormat();
    if (property == QTextFormat::ForegroundBrush)
        QCOMPARE(format.foreground().color(), expected.value<QColor>());
    else if (property == QTextFormat::FontFamilies)
        QCOMPARE(format.fontFamilies().toStringList(), expected.toStringList());
    else if (property == QTextFormat::FontPointSize)
        QCOMPARE(format.fontPointSize(), expected.toDouble());
    else
        QCOMPARE(format.property(property).toInt(), expected.toInt());
    // The untouched text around keeps its own format: the command went on the selection only.
    QCOMPARE(RichtToStr(readFile(path)), QStringLiteral("Texto da minuta"));
}

void TestTemplates::boldWithNothingSelectedFormatsTyping()
{
    const QString path = folder.filePath(QStringLiteral("vazia.rtf"));
    // An empty file must load as an empty document, not fail as an unreadable one.
    QVERIFY(writeFile(path, QByteArray()));
    {
        TemplateEditorWindow editor(path, nullptr, &f->prompter);
        QVERIFY(editor.load());
        // With no selection the command has to stay in force for the next keys typed.
        editor.action(QStringLiteral("BoldButton"))->trigger();
        QTest::keyClicks(editor.editor(), QStringLiteral("abc"));
        editor.accept();
    }
    const QByteArray saved = readFile(path);
    QVERIFY2(saved.contains("MS Sans Serif"), saved.constData());
    RunCollector runs;
    Rtf::Parser(saved).parse(runs);
    // The three keys must come back as one bold run, not one run per letter.
    QCOMPARE(runs.runs.size(), 1);
    QCOMPARE(runs.runs.first().text, QStringLiteral("abc"));
    QVERIFY(runs.runs.first().format.bold);
    // 16 half points are 8 points, the size that goes with the default font checked above.
    QCOMPARE(runs.runs.first().format.halfPoints, 16);
}

void TestTemplates::toolBarFollowsTheCaret()
{
    const QString path = folder.filePath(QStringLiteral("formatos.rtf"));
    // Three paragraphs: justified, bulleted and plain. Each \pard resets the paragraph format, so
    // the bulleted one is left aligned again and the last one has no bullet.
    QVERIFY(writeFile(path, "{\\rtf1\\ansi\\pard\\qj Justificado\\par\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}"
                            "\\fi-360\\li720 Item\\par\\pard Comum\\par}"));
    TemplateEditorWindow editor(path, nullptr, &f->prompter);
    QVERIFY(editor.load());
    // Puts the caret at the start of the given paragraph, counted from 0.
    auto caretIn = [&editor](int block) {
        QTextCursor c(editor.editor()->document()->findBlockByNumber(block));
        editor.editor()->setTextCursor(c);
    };
    caretIn(0);
    QVERIFY(editor.action(QStringLiteral("JustifyAlign"))->isChecked());
    QVERIFY(!editor.action(QStringLiteral("BulletsButton"))->isChecked());
    caretIn(1);
    QVERIFY(editor.action(QStringLiteral("BulletsButton"))->isChecked());
    QVERIFY(editor.action(QStringLiteral("LeftAlign"))->isChecked());
    caretIn(2);
    QVERIFY(!editor.action(QStringLiteral("BulletsButton"))->isChecked());
    editor.show();
    saveScreenshot(editor, QStringLiteral("TF_EditorMinuta.png"));
}

void TestTemplates::unreadableFileIsNeverWrittenOver()
{
    // The folder nada is never created, so the file can't be read.
    const QString path = folder.filePath(QStringLiteral("nada/MINUTA.rtf"));
    TemplateEditorWindow editor(path, nullptr, &f->prompter);
    // Uses show() and not load(), to cover the window loading by itself and closing when that
    // fails. The wait lets the event loop run until it has closed.
    editor.show();
    QTRY_VERIFY(!editor.isVisible());
    QVERIFY(!editor.savedFile());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(f->prompter.shown().size(), 1);
    QCOMPARE(f->prompter.shown().first().kind, QStringLiteral("error"));
}

void TestTemplates::unkeptTablesAreAskedAbout()
{
    const QString path = folder.filePath(QStringLiteral("tabela.rtf"));
    const QByteArray table = "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000 a\\cell b\\cell\\row}";
    QVERIFY(writeFile(path, table));
    {
        // The editor can't keep tables, so saving asks first. Refusing must leave savedFile()
        // false and the file unchanged to the byte.
        TemplateEditorWindow editor(path, nullptr, &f->prompter);
        QVERIFY(editor.load());
        f->prompter.answer(false);
        editor.accept();
        QVERIFY(!editor.savedFile());
    }
    QCOMPARE(readFile(path), table);
    QCOMPARE(f->prompter.shown().last().kind, QStringLiteral("confirm"));
    TemplateEditorWindow editor(path, nullptr, &f->prompter);
    QVERIFY(editor.load());
    f->prompter.answer(true);
    editor.accept();
    QVERIFY(editor.savedFile());
    // Once the user agrees, the file is written without the table's row definition.
    QVERIFY(!readFile(path).contains("\\trowd"));
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
