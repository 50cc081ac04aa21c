#include "ModuleFixture.h"
#include "data/Counters.h"
#include "data/DM2.h"

#include <QSqlQuery>
#include <QTest>

// The settings row is read at login and saved much later: what others stored in between (a
// counter drawn by another workstation, the alerts program's mail dates) must survive the save.
class TestSettingsStale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveKeepsWhatOthersStoredSinceTheRead();
};

void TestSettingsStale::saveKeepsWhatOthersStoredSinceTheRead()
{
    ModuleFixture<TDM2> m;
    QVERIFY(m.db.exec(QStringLiteral("UPDATE CONFIGURA SET REGPRODUTO = 41, REGFORNECE = 7, DATAUEMAIL = '2026-01-01', "
                                     "DATAUEMAILG = '2026-01-01'")));
    QVERIFY(m.connect());
    TableDataset* settings = m.openWith(QStringLiteral("TblConfigura"), {});
    QVERIFY(settings);

    // Another workstation draws a product line number and a request number; the alerts program
    // records the day of its mails.
    QSqlDatabase other = m.db.connect();
    QCOMPARE(drawSettingsCounter(other, QStringLiteral("REGPRODUTO")).value_or(-1), 43);
    QCOMPARE(drawSettingsCounter(other, QStringLiteral("REGFORNECE")).value_or(-1), 9);
    QSqlQuery q(other);
    QVERIFY(q.exec(QStringLiteral("UPDATE CONFIGURA SET DATAUEMAIL = '2026-05-20', DATAUEMAILG = '2026-05-21'")));

    // This workstation saves the settings it read at login, with one value changed.
    QVERIFY(settings->edit());
    QVERIFY(settings->setValue(QStringLiteral("HOST"), QStringLiteral("smtp.orgao.gov.br")));
    QVERIFY(settings->post());
    QCOMPARE(m.count(QStringLiteral("SELECT REGPRODUTO FROM CONFIGURA")), 42);
    QCOMPARE(m.count(QStringLiteral("SELECT REGFORNECE FROM CONFIGURA")), 8);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")).toDate(), QDate(2026, 5, 20));
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT DATAUEMAILG FROM CONFIGURA")).toDate(), QDate(2026, 5, 21));
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT HOST FROM CONFIGURA")).toString(), QStringLiteral("smtp.orgao.gov.br"));
    // The next product line gets the next number, not one handed out already.
    QCOMPARE(drawSettingsCounter(other, QStringLiteral("REGPRODUTO")).value_or(-1), 44);
    QVERIFY(m.reported.isEmpty());
}

QTEST_MAIN(TestSettingsStale)
#include "tst_settingsstale.moc"
