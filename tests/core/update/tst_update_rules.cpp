/*
 * Checks the rules that decide whether an update is offered and accepted: how dotted version
 * numbers are ordered, what a transfer shows for given byte counts, which manifests are parsed or
 * refused, and which values the program reports about its own version. Qt Test runs a test slot
 * once per row built by the slot of the same name ending in _data. The test then picks the row's
 * values by column name, so the names and types of the columns must agree on both sides. The last
 * test has no table and asks the running program itself.
 */
#include "update/ProgramUpdate.h"
#include "update/ProgramVersion.h"
#include "update/ReleaseSignature.h"

#include <QTest>

class TestUpdateRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versions_data();
    void versions();
    void progress_data();
    void progress();
    void manifest_data();
    void manifest();
    void versionResourceValues();
};

void TestUpdateRules::versions_data()
{
    // A plain literal streamed into a row is stored as a QString, so the text columns must have
    // that type; Qt Test stops the run when the types differ.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("order");   // -1, 0, 1; 2: not comparable
    QTest::addColumn<bool>("newer");
    QTest::newRow("next build") << "3.0.0.7" << "3.0.0.6" << 1 << true;
    QTest::newRow("same") << "3.0.0.6" << "3.0.0.6" << 0 << false;
    QTest::newRow("older") << "3.0.0.5" << "3.0.0.6" << -1 << false;
    // Removing the dots would give 3010 < 30010 and refuse a real update.
    QTest::newRow("minor above a two-digit build") << "3.0.1.0" << "3.0.0.10" << 1 << true;
    // 39999 as a 16-bit number is negative; part by part 4 > 3 as it should be.
    QTest::newRow("major above many parts") << "4.0.0.0" << "3.9.9.99" << 1 << true;
    QTest::newRow("two-digit part") << "3.0.0.10" << "3.0.0.9" << 1 << true;
    QTest::newRow("missing parts are zero") << "3.0" << "3.0.0.0" << 0 << false;
    QTest::newRow("longer is above when the extra part counts") << "3.0.0.0.1" << "3.0.0.0" << 1 << true;
    QTest::newRow("leading zeros") << "3.0.0.07" << "3.0.0.7" << 0 << false;
    QTest::newRow("blanks around") << " 3.1 " << "3.0" << 1 << true;
    // From this row on, one of the two sides cannot be read as a version. Such a pair has no order
    // at all, and it must not count as newer either.
    QTest::newRow("not a number") << "3.0.0.x" << "3.0.0.6" << 2 << false;
    QTest::newRow("empty") << "" << "3.0.0.6" << 2 << false;
    QTest::newRow("empty part") << "3..1" << "3.0" << 2 << false;
    QTest::newRow("sign") << "-4" << "3" << 2 << false;
    QTest::newRow("letters") << "v4" << "3" << 2 << false;
    QTest::newRow("local not a number") << "4.0" << "dev" << 2 << false;
    // 99999999999 is beyond 32 bits (the largest unsigned value is 4294967295). The part has to be
    // refused, not wrapped into a smaller number that still compares.
    QTest::newRow("huge part") << "99999999999" << "3" << 2 << false;
}

void TestUpdateRules::versions()
{
    QFETCH(QString, server);
    QFETCH(QString, local);
    QFETCH(int, order);
    QFETCH(bool, newer);
    // The result is an optional. 99 is none of the orders in the table, so a result that is
    // unexpectedly empty fails the comparison below instead of passing for a real order.
    const auto c = ProgramVersion::compare(server, local);
    if (order == 2)
        QVERIFY(!c.has_value());
    else
        QCOMPARE(c.value_or(99), order);
    QCOMPARE(ProgramVersion::isNewer(server, local), newer);
}

void TestUpdateRules::progress_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("transferred");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<int>("barValue");
    QTest::newRow("start") << qint64(10 * 1024) << qint64(0) << "Porcentagem: 0%" << "Transmitidos: 0 KB de 10 KB" << 10 << 0;
    // The percentage comes from whole KB here: 5 * 1024 + 1000 bytes count as 5 KB, and 5 of 10 is
    // 50%. The bytes themselves, 6120 of 10240, would give 59%.
    QTest::newRow("half") << qint64(10 * 1024) << qint64(5 * 1024 + 1000) << "Porcentagem: 50%" << "Transmitidos: 5 KB de 10 KB" << 10 << 5;
    QTest::newRow("done") << qint64(10 * 1024 + 500) << qint64(10 * 1024 + 500) << "Porcentagem: 100%" << "Transmitidos: 10 KB de 10 KB" << 10 << 10;
    // Everything is cut down, not rounded: 1234567890 / 1024 is 1205632.7 and 2345678901 / 1024 is
    // 2290702.05, and 1205632 of 2290702 is 52.6%, shown as 52%.
    QTest::newRow("thousands") << qint64(2'345'678'901) << qint64(1'234'567'890) << "Porcentagem: 52%"
                               << "Transmitidos: 1,205,632 KB de 2,290,702 KB" << 2290702 << 1205632;
    // Below 1 KB the total in KB is 0: the percentage comes from the bytes.
    QTest::newRow("tiny, half") << qint64(600) << qint64(300) << "Porcentagem: 50%" << "Transmitidos: 0 KB de 0 KB" << 100 << 50;
    // With no whole KB to count, the bar runs to 100 and its value is the percentage.
    QTest::newRow("tiny, done") << qint64(600) << qint64(600) << "Porcentagem: 100%" << "Transmitidos: 0 KB de 0 KB" << 100 << 100;
    // The server could not tell the size: only what has come in.
    QTest::newRow("unknown size") << qint64(-1) << qint64(3 * 1024) << "" << "Transmitidos: 3 KB" << 0 << 0;
    // A size of 0 shows the same as an unknown one: no percentage line and a bar of 0 out of 0.
    QTest::newRow("empty file") << qint64(0) << qint64(0) << "" << "Transmitidos: 0 KB" << 0 << 0;
    // A server that under-reports the size never shows more than 100%.
    QTest::newRow("more than announced") << qint64(2048) << qint64(4096) << "Porcentagem: 100%" << "Transmitidos: 4 KB de 2 KB" << 2 << 2;
}

void TestUpdateRules::progress()
{
    QFETCH(qint64, size);
    QFETCH(qint64, done);
    const TransferProgress p = progressTexts(size, done);
    QTEST(p.percentLine, "percent");
    QTEST(p.transferredLine, "transferred");
    QTEST(p.barMaximum, "barMaximum");
    QTEST(p.barValue, "barValue");
}

void TestUpdateRules::manifest_data()
{
    // 64 characters is the length of a SHA-256 in hex. Rows refused for another reason use it too,
    // so that the hash is not what fails.
    const QByteArray sha(64, 'a');
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as signed") << QByteArray("Versao=3.0.0.7\nArquivo=Quorvane.zip\nSHA256=" + sha + "\n") << true;
    // The test expects the same values as for the row above, so the carriage returns must go and
    // the hash must come out in lower case.
    QTest::newRow("crlf and upper hex") << QByteArray("Versao=3.0.0.7\r\nArquivo=Quorvane.zip\r\nSHA256=" + sha.toUpper() + "\r\n") << true;
    QTest::newRow("no hash") << QByteArray("Versao=3.0.0.7\nArquivo=Quorvane.zip\n") << false;
    QTest::newRow("no version") << QByteArray("Arquivo=Quorvane.zip\nSHA256=" + sha + "\n") << false;
    QTest::newRow("short hash") << QByteArray("Versao=3\nArquivo=Quorvane.zip\nSHA256=abc\n") << false;
    // The length is right, which leaves only the check of the digits to refuse it.
    QTest::newRow("hash not hex") << QByteArray("Versao=3\nArquivo=Quorvane.zip\nSHA256=" + QByteArray(64, 'g') + "\n") << false;
    QTest::newRow("repeated version") << QByteArray("Versao=3\nVersao=4\nArquivo=Quorvane.zip\nSHA256=" + sha + "\n") << false;
    QTest::newRow("unknown key") << QByteArray("Versao=3\nArquivo=Quorvane.zip\nSHA256=" + sha + "\nExtra=1\n") << false;
    QTest::newRow("garbage line") << QByteArray("Versao=3\nArquivo=Quorvane.zip\nSHA256=" + sha + "\nxyz\n") << false;
}

void TestUpdateRules::manifest()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QString error;
    const auto m = ReleaseManifest::parse(text, &error);
    QCOMPARE(m.has_value(), valid);
    // The expected values are fixed here, so a new valid row has to carry this same version,
    // archive and hash.
    if (valid) {
        QCOMPARE(m->version, QStringLiteral("3.0.0.7"));
        QCOMPARE(m->archive, QStringLiteral("Quorvane.zip"));
        QCOMPARE(m->sha256, QByteArray(64, 'a'));
    } else {
        QVERIFY(!error.isEmpty());
    }
}

void TestUpdateRules::versionResourceValues()
{
    const QString version = ProgramVersion::fileVersion();
    // Having an order against "0" shows that the version consists of numbers; a text such as "dev"
    // would give no result.
    QVERIFY(ProgramVersion::compare(version, QStringLiteral("0")).has_value());
    QCOMPARE(ProgramVersion::VerificaVersaoArquivo(QStringLiteral("FileVersion")), version);
    QCOMPARE(ProgramVersion::VerificaVersaoArquivo(QStringLiteral("ProductVersion")), version);
    QCOMPARE(ProgramVersion::VerificaVersaoArquivo(QStringLiteral("ProductName")), QStringLiteral("Quorvane"));
    // An empty text and the question marks of the next check are different answers: the first for
    // an entry with nothing in it, the second for a name that is not an entry.
    QCOMPARE(ProgramVersion::VerificaVersaoArquivo(QStringLiteral("Comments")), QString());
    QCOMPARE(ProgramVersion::VerificaVersaoArquivo(QStringLiteral("Versao")), QStringLiteral("?????"));
}

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_update_rules.moc"
