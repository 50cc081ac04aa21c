/*
 * Runs the alerts program's start-up and its interval box against temporary configuration files,
 * and opens test databases through the data module alone. The interval box tests share one order:
 * install a scripted prompter, let verbases() load the file, type a text, call Edit1Exit(), then
 * compare the prompts and the file as it stands on disk. The prompter is a global pointer to a
 * local object, so it is set back to null once the program's block has closed. The abrebase tests
 * leave the file out and put their input in the database's settings row. The last tests open
 * declared queries on the schema and check the log's exact bytes.
 */
#include "AlertInterval.h"
#include "AlertLog.h"
#include "AlertsProgram.h"
#include "AlertsWindow.h"
#include "BrevaltoFixture.h"
#include "FullDisk.h"
#include "Installation.h"
#include "ScriptedPrompter.h"
#include "alerts/AlertsDataModule.h"
#include "ini/IniFile.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QStringEncoder>
#include <QTest>

// What the alerts program takes from Pele.ini, the interval box and each database's settings row
// before it walks: the interval, and whether a database can be mailed from at all.
class TestBrevaltoSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tempo_data();
    void tempo();
    void intervalBox_data();
    void intervalBox();
    void intervalNotWrittenIsTold();
    void intervalBoxKeepsTheMainProgramsWrites();
    void intervalBoxWithTheFileLockedElsewhere();
    void undecodableFileIsNotWalkedNorWritten();
    void abrebaseChecks_data();
    void abrebaseChecks();
    void closingBlockWithRichTextSignature();
    void declaredStatementsRunOnTheSchema();
    void logLinesAndFile();
};

// Each row gives the file's lines, the interval the program must use and the text the file must
// hold afterwards. Everything but a positive number falls back to 120.
void TestBrevaltoSettings::tempo_data()
{
    QTest::addColumn<QStringList>("iniLines");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("written");
    // With no lines at all, the section and the key both have to be created.
    QTest::newRow("missing") << QStringList{} << 120 << QStringLiteral("120");
    QTest::newRow("empty") << QStringList{QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=")} << 120 << QStringLiteral("120");
    QTest::newRow("not a number") << QStringList{QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=abc")} << 120
                                  << QStringLiteral("120");
    QTest::newRow("negative") << QStringList{QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=-5")} << 120
                              << QStringLiteral("120");
    QTest::newRow("zero") << QStringList{QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=0")} << 120 << QStringLiteral("120");
    QTest::newRow("valid") << QStringList{QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=45")} << 45 << QStringLiteral("45");
}

// Reading also repairs: for "Tempo=-5" the call returns 120 and the file then says 120 too.
void TestBrevaltoSettings::tempo()
{
    QFETCH(QStringList, iniLines);
    QFETCH(int, used);
    QFETCH(QString, written);
    Installation home(iniLines);
    IniFile ini(home.ini);
    QCOMPARE(AlertInterval::read(ini), used);
    // A second object on the same path shows what reached the disk, not what the first one holds
    // in memory.
    IniFile reread(home.ini);
    QCOMPARE(reread.value(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo")), written);
}

// A refused text brings 120, not the interval that was in force before it was typed.
void TestBrevaltoSettings::intervalBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("refused");
    QTest::newRow("valid") << QStringLiteral("15") << 15 << false;
    QTest::newRow("not a number") << QStringLiteral("abc") << 120 << true;
    QTest::newRow("empty") << QString() << 120 << true;
    QTest::newRow("zero") << QStringLiteral("0") << 120 << true;
    QTest::newRow("negative") << QStringLiteral("-3") << 120 << true;
}

void TestBrevaltoSettings::intervalBox()
{
    QFETCH(QString, typed);
    QFETCH(int, used);
    QFETCH(bool, refused);
    // The starting 30 differs from every expected result, 15 or 120, so a box or a file left
    // untouched would fail the test.
    Installation home({QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=30")});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(home.ini);
    {
        // The block ends the program's life before the prompter is withdrawn and the file is read
        // again; ini stands outside it because the program works on it.
        AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
        program.verbases();
        QCOMPARE(program.window().intervalText(), QStringLiteral("30"));
        program.window().setIntervalText(typed);
        // Called directly, since the window is never shown and no focus change would trigger it.
        program.Edit1Exit();
        QCOMPARE(program.tempoalerta(), used);
        QCOMPARE(program.window().intervalText(), QString::number(used));
        // Compares the whole list of prompts: a refused text is told exactly once, and an accepted
        // one brings no prompt.
        QCOMPARE(prompter.texts(), refused ? QStringList{QStringLiteral("Tempo de intervalo deve ser um número!")} : QStringList{});
        // Leaving the box starts no walk: the new interval counts from the next walk's end.
        QVERIFY(!program.Timer1().isActive());
    }
    Prompter::setInstance(nullptr);
    IniFile reread(home.ini);
    QCOMPARE(reread.value(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo")), QString::number(used));
}

// A full disk keeps Pele.ini as it was, and the user learns that the interval was not kept
// (it still counts for this run).
void TestBrevaltoSettings::intervalNotWrittenIsTold()
{
    Installation home({QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=30")});
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("Pele.ini"));
    const QByteArray original = "[TempoAlerta]\r\nTempo=30\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(original), original.size());
    }
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(path);
    QByteArray stored;  // as the program left it before the disk filled up
    {
        AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
        program.verbases();
        QCOMPARE(program.window().intervalText(), QStringLiteral("30"));
        program.window().setIntervalText(QStringLiteral("45"));
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        stored = before.readAll();
        // Makes sure the old interval is still in the file, so that equal bytes at the end prove
        // that 45 was never written.
        QVERIFY(stored.contains("Tempo=30"));
        // The disk is full only around the call under test: start-up has already done its own
        // writing, and the space is given back before the checks.
        disk.fill();
        program.Edit1Exit();
        disk.release();
        QCOMPARE(program.tempoalerta(), 45);
    }
    Prompter::setInstance(nullptr);
    // Checked before constFirst(), which needs a list that is not empty.
    QCOMPARE(prompter.texts().size(), 1);
    // The setting, the file and the system's reason.
    const QString told = prompter.texts().constFirst();
    const QString opening = QStringLiteral("Não foi possível gravar a configuração \"Tempo\" em ") + path + QStringLiteral(": ");
    // The system's own wording is left open; the message only has to go on after the fixed
    // opening.
    QVERIFY2(told.startsWith(opening) && told.size() > opening.size(), qPrintable(told));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Compared with the bytes read after start-up rather than with the original text, because
    // start-up may write to the file itself.
    QCOMPARE(kept.readAll(), stored);
}

// The main program writes Pele.ini while the alerts program runs (a new database, the update
// choice): leaving the interval box keeps what it wrote, in the file's own encoding.
void TestBrevaltoSettings::intervalBoxKeepsTheMainProgramsWrites()
{
    Installation home({});
    // QStringEncoder adds no byte order mark unless asked, so FF FE is put in front by hand, here
    // and in the expected bytes.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const QString start = QStringLiteral("[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\nNome00=Base Principal\r\n"
                                         "[TempoAlerta]\r\nTempo=30\r\n");
    {
        QFile f(home.ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\xFF\xFE") + QByteArray(utf16.encode(start)));
    }
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(home.ini);
    {
        AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
        program.verbases();
        // Slot 00 arriving at index 0 shows that the UTF-16 text was decoded before the other
        // writes begin.
        QCOMPARE(program.BasesVA().at(0), QStringLiteral("Dados\\VELMORA.FDB"));
        // A second object on the same path plays the main program. Its writes come after ini has
        // been used by the start-up, so saving the box from what was read then would lose
        // Caminho01 and the whole Atualizado section.
        IniFile mainProgram(home.ini);
        QVERIFY(mainProgram.write(QStringLiteral("Base Dados"), QStringLiteral("Caminho01"), QStringLiteral("servidor:/bases/filial.fdb")));
        QVERIFY(mainProgram.write(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), QStringLiteral("não")));
        program.window().setIntervalText(QStringLiteral("45"));
        program.Edit1Exit();
    }
    Prompter::setInstance(nullptr);
    QCOMPARE(prompter.texts(), QStringList{});
    QFile f(home.ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringEncoder again(QStringConverter::Utf16LE);
    // The expected bytes also fix the places: the new key goes to the end of its section, Tempo
    // changes where it stands, and the new section comes last. The "ã" of "não" checks a character
    // outside ASCII.
    QCOMPARE(f.readAll(), QByteArray("\xFF\xFE")
                              + QByteArray(again.encode(QStringLiteral(
                                  "[Base Dados]\r\nCaminho00=Dados\\VELMORA.FDB\r\nNome00=Base Principal\r\n"
                                  "Caminho01=servidor:/bases/filial.fdb\r\n[TempoAlerta]\r\nTempo=45\r\n"
                                  "[Atualizado]\r\nAcessaFTP=não\r\n"))));
}

// Another program's write that does not end in time: the file stays whole and the user is told.
void TestBrevaltoSettings::intervalBoxWithTheFileLockedElsewhere()
{
    Installation home({QStringLiteral("[TempoAlerta]"), QStringLiteral("Tempo=30")});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(home.ini);
    // Shortens the wait for the lock, which this test lets run out.
    ini.setLockWait(200);
    QByteArray original;  // with the database list the start-up wrote
    {
        AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
        program.verbases();
        QFile before(home.ini);
        QVERIFY(before.open(QIODevice::ReadOnly));
        original = before.readAll();
        // Shows that start-up has already added the database list, so the final comparison is with
        // the file as it was just before the box was left.
        QVERIFY(original.contains("Caminho00="));
        // Taken only after verbases(), which needs the lock free for its own write. tryLock(0)
        // does not wait, so a lock still held by the program would fail here at once.
        QLockFile other(IniFile::lockPath(home.ini));
        QVERIFY(other.tryLock(0));
        program.window().setIntervalText(QStringLiteral("45"));
        program.Edit1Exit();
        // As with a full disk, the new interval counts for this run although it could not be
        // saved.
        QCOMPARE(program.tempoalerta(), 45);
    }
    Prompter::setInstance(nullptr);
    // Giving both paths in one arg() call replaces them in a single step, so a percent sign inside
    // a path is not taken for a placeholder.
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("Não foi possível gravar a configuração \"Tempo\" em %1: o arquivo está sendo gravado por "
                                        "outro programa (%2); tente novamente")
                             .arg(home.ini, IniFile::lockPath(home.ini))});
    QFile after(home.ini);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), original);
}

// The file turned unreadable while the program ran (saved over by an editor in the middle of a
// character): no database is walked, the log says which file and why, and nothing is written.
void TestBrevaltoSettings::undecodableFileIsNotWalkedNorWritten()
{
    Installation home({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=nao-existe/BASE.FDB")});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(home.ini);
    const QByteArray broken("\xFF\xFE[\0B\0a\0s\0e\0 \0D\0a\0d\0o\0s\0]\0\n");
    {
        // The file is replaced after ini was created on a readable one, so the damage has to be
        // noticed by the start-up that follows.
        QFile f(home.ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
    }
    {
        AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
        program.verbases();
        // Joining the slots checks that all of them are empty without depending on how many there
        // are.
        QCOMPARE(program.BasesVA().join(QString()), QString());
        QCOMPARE(program.log().size(), 1);
        // Only the end of the line is compared, because it begins with the time of the run.
        QVERIFY2(program.log().first().endsWith(QStringLiteral(" O arquivo de configuração %1 não pôde ser lido: o texto em "
                                                               "UTF-16 LE termina no meio de um caractere. Ele não será "
                                                               "alterado; corrija-o ou restaure uma cópia.")
                                                    .arg(home.ini)),
                 qPrintable(program.log().first()));
    }
    Prompter::setInstance(nullptr);
    QFile after(home.ini);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Not even the default interval may be added, although a readable file without Tempo gets 120
    // written into it.
    QCOMPARE(after.readAll(), broken);
}

// portPop is checked for unusable rows as well: the SMTP rows expect 110 in place of an empty or
// zero port even when the database is refused, while the other rows stay at 0.
void TestBrevaltoSettings::abrebaseChecks_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("portPop");

    // Usable as it stands; each SMTP row below changes only what it is about, so a refusal can be
    // traced to that change.
    const QVariantMap smtp{{QStringLiteral("EMAILADMI"), QStringLiteral("admin@orgao.gov.br")},
                           {QStringLiteral("MODOSERVE"), QStringLiteral("SMTP")},
                           {QStringLiteral("HOST"), QStringLiteral("smtp.orgao.gov.br")},
                           {QStringLiteral("USEDID"), QStringLiteral("alertas")},
                           {QStringLiteral("PASSWORD"), QStringLiteral("segredo")},
                           {QStringLiteral("REQUERAUTENTICA"), QStringLiteral("N")}};
    // The map is taken by value, so the shared base stays as it was and calls can be nested to
    // change two columns.
    auto with = [](QVariantMap m, const char* column, const QVariant& value) {
        m.insert(QLatin1String(column), value);
        return m;
    };
    QTest::newRow("php") << phpSettings(QStringLiteral("admin@orgao.gov.br")) << true << 0;
    QTest::newRow("empty address") << with(phpSettings(QStringLiteral("a@b")), "EMAILADMI", QString()) << false << 0;
    // These three modes make the database unusable, whereas a mode the program does not know, such
    // as XPTO, is accepted.
    for (const char* mode : {"O", "OUTO", "LOOK"})
        QTest::newRow(mode) << with(phpSettings(QStringLiteral("a@b")), "MODOSERVE", QLatin1String(mode)) << false << 0;
    QTest::newRow("other mode") << with(phpSettings(QStringLiteral("a@b")), "MODOSERVE", QStringLiteral("XPTO")) << true << 0;
    QTest::newRow("smtp, pop port empty") << smtp << true << 110;
    QTest::newRow("smtp, pop port zero") << with(smtp, "PORTPOP", 0) << true << 110;
    QTest::newRow("smtp, pop port kept") << with(smtp, "PORTPOP", 995) << true << 995;
    QTest::newRow("smtp without host") << with(smtp, "HOST", QString()) << false << 110;
    QTest::newRow("smtp without user") << with(smtp, "USEDID", QString()) << false << 110;
    QTest::newRow("smtp without password") << with(smtp, "PASSWORD", QString()) << false << 110;
    // The POP host is needed only when REQUERAUTENTICA is "S"; the base row has "N" and no
    // HOSTPOP, and is usable.
    QTest::newRow("smtp authenticating without pop host") << with(smtp, "REQUERAUTENTICA", QStringLiteral("S")) << false << 110;
    QTest::newRow("smtp authenticating with pop host")
        << with(with(smtp, "REQUERAUTENTICA", QStringLiteral("S")), "HOSTPOP", QStringLiteral("pop.orgao.gov.br")) << true << 110;
    // A settings table without rows gives empty settings.
    QTest::newRow("no settings row") << QVariantMap{} << false << 0;
}

void TestBrevaltoSettings::abrebaseChecks()
{
    QFETCH(QVariantMap, settings);
    QFETCH(bool, usable);
    QFETCH(int, portPop);
    TestDatabase db;
    QVERIFY(db.isValid());
    // An empty map stands for a table without rows, so the existing ones have to go first.
    if (settings.isEmpty())
        QVERIFY(db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    QVERIFY(setSettings(db, settings));

    AlertsDataModule dm;
    QStringList logged;
    const AlertsOpening opening = dm.abrebase(db.path(), DatabaseCredentials::fromSettings(nullptr),
                                              [&logged](const QString& m) { logged << m; });
    QCOMPARE(opening.falha, !usable);
    QCOMPARE(opening.settings.PORTPOP, portPop);
    // Unusable settings skip the database without a log line.
    QCOMPARE(logged, QStringList{});
    // The subject is expected for refused databases too, not only for usable ones.
    QCOMPARE(opening.assunto, QStringLiteral("Quorvane - Lembretes"));
    // A key missing from the map reads as an empty string, so the row without settings expects an
    // empty address.
    QCOMPARE(opening.settings.emailadministrador, settings.value(QStringLiteral("EMAILADMI")).toString());
}

// The closing block is built in a fixed order: a line holding one space, the mail text split at
// its line ends, the signature as plain text, and another line holding one space.
void TestBrevaltoSettings::closingBlockWithRichTextSignature()
{
    QFile sample(QStringLiteral(VELMORA_RTF_FIXTURES "/richedit_sample.rtf"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(setSettings(db, phpSettings(QStringLiteral("admin@orgao.gov.br"))));
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET TEXTOEMAIL = ?, ASSINATURA = ?"),
                    {QByteArray("Prezados,\r\nseguem os alertas."), sample.readAll()}));
    // Puts a known text on the clipboard, so that turning the rich text signature into plain lines
    // by way of the clipboard would show in the later check.
    QGuiApplication::clipboard()->setText(QStringLiteral("o que o usuário copiou"));

    AlertsDataModule dm;
    QStringList logged;
    const AlertsOpening opening = dm.abrebase(db.path(), DatabaseCredentials::fromSettings(nullptr),
                                              [&logged](const QString& m) { logged << m; });
    QVERIFY(!opening.falha);
    QCOMPARE(opening.Memo2, (QStringList{QStringLiteral(" "), QStringLiteral("Prezados,"), QStringLiteral("seguem os alertas."),
                                         QStringLiteral("Contrato de prestação de serviços"),
                                         QStringLiteral("Objeto: manutenção preventiva e corretiva."),
                                         QStringLiteral("Cláusula única"), QStringLiteral("Item um"),
                                         QStringLiteral("Item dois"), QStringLiteral("Valor:\tR$ 1.000,00 € €"),
                                         QStringLiteral(" ")}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("o que o usuário copiou"));
    QCOMPARE(logged, QStringList{});

    // Without a signature the block is the text between its blank lines.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET ASSINATURA = NULL, TEXTOEMAIL = NULL")));
    // A NULL text still gives one empty line of its own, so the block has three entries and not
    // two.
    QCOMPARE(dm.abrebase(db.path(), DatabaseCredentials::fromSettings(nullptr), [](const QString&) {}).Memo2,
             (QStringList{QStringLiteral(" "), QString(), QStringLiteral(" ")}));
}

// Opens each named query once on a test database, so a column or table that the schema lacks shows
// up here. No settings row is needed because connectTo() is used instead of abrebase().
void TestBrevaltoSettings::declaredStatementsRunOnTheSchema()
{
    TestDatabase db;
    AlertsDataModule dm;
    QVERIFY(dm.connectTo(db.path(), DatabaseCredentials::fromSettings(nullptr)));
    for (const char* name : {"QSolucionada", "qUnidades", "qGestorC", "qParametriza", "qContratos"}) {
        QueryDataset* q = dm.query(QLatin1String(name));
        // Stops on a name the data module does not know before the pointer is used.
        QVERIFY2(q, name);
        // The quiet policy leaves the reporting to this check, which adds the query's name to the
        // database's message.
        QVERIFY2(q->open(Dataset::ErrorPolicy::Quiet), qPrintable(QLatin1String(name) + QLatin1Char(' ') + q->lastError().message));
    }
}

void TestBrevaltoSettings::logLinesAndFile()
{
    // Single digits are padded: day 5, month 3 and 7:08:09 become 05/03/2026 07:08:09.
    QCOMPARE(AlertLog::line(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), QStringLiteral("Abertura de base de dados x")),
             QStringLiteral("05/03/2026 07:08:09 Abertura de base de dados x"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logerros.txt"));
    QFile old(path);
    // The old content is longer than the 47 bytes saved over it, so writing without truncating
    // would leave a tail that the final comparison catches.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("linhas antigas de uma execução anterior, mais longas que as novas\r\n");
    old.close();
    // What the code page cannot hold is one "?" a character, whatever its size in the string.
    QVERIFY(AlertLog::save(path, {QStringLiteral("05/03/2026 07:08:09 Conversão"), QStringLiteral("€ ✓"),
                                  QStringLiteral("ç \U0001F600 \uFFFD fim")}));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The euro sign as byte 80 belongs to Windows-1252 and not to Latin-1. The emoji takes two
    // units in the string but gives one "?", and the last line ends in CRLF like the others.
    QCOMPARE(saved.readAll(), QByteArray("05/03/2026 07:08:09 Convers\xe3o\r\n\x80 ?\r\n\xe7 ? ? fim\r\n"));
}

// Creates the application object before the slots run; the windows and the clipboard used above
// need it.
QTEST_MAIN(TestBrevaltoSettings)
#include "tst_brevalto_settings.moc"
