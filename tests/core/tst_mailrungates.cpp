// Which mailers a run starts, for both programs, from the settings row's switches and dates.
#include "alerts/AlertMailRun.h"

#include <QTest>

Q_DECLARE_METATYPE(MailRunGateOptions)
Q_DECLARE_METATYPE(MailRunSettings)

namespace {

const QDate kToday(2026, 3, 16);

// Every mailer switched on, every date long past: each case changes only what it is about.
MailRunSettings allDue()
{
    MailRunSettings s;
    s.enviaEmail = s.enviaEmailAdmin = s.enviaEmailGerente = true;
    s.frequenciaEmail = 7;
    s.frequenciaAdmin = 2;
    s.frequenciaGerente = 3;
    s.emailAdmi = QStringLiteral("admin@orgao.gov.br");
    return s;
}

} // namespace

class TstMailRunGates : public QObject {
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
};

void TstMailRunGates::plan_data()
{
    QTest::addColumn<MailRunGateOptions>("options");
    QTest::addColumn<MailRunSettings>("settings");
    QTest::addColumn<bool>("managers");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("units");
    QTest::addColumn<bool>("stopped");

    const QList<std::pair<QByteArray, MailRunGateOptions>> programs{
        {"main", MailRunGateOptions::main(QStringLiteral("A"))}, {"alerts", MailRunGateOptions::alerts()}};

    for (const auto& [name, options] : programs) {
        auto row = [&](const char* what) { return &QTest::newRow((name + ": " + what).constData()); };
        MailRunSettings s = allDue();
        *row("empty dates are long past") << options << s << true << true << true << true << false;

        s = allDue();
        s.enviaEmail = s.enviaEmailAdmin = s.enviaEmailGerente = false;
        *row("switches off: only the managers") << options << s << true << false << false << false << false;

        s = allDue();
        s.frequenciaAdmin = s.frequenciaGerente = 0;
        s.frequenciaEmail = 0;
        s.dataUEmail = s.dataUEmailG = kToday;
        *row("dates today, no frequency: only the contacts") << options << s << true << true << false << false << false;

        s.dataUEmail = s.dataUEmailG = kToday.addDays(-1);
        *row("dates yesterday, no frequency") << options << s << true << true << true << true << false;

        // Administrator every 2 days, units every 3: due only once strictly more days have passed.
        s = allDue();
        s.dataUEmail = kToday.addDays(-2);
        s.dataUEmailG = kToday.addDays(-3);
        *row("digests on their frequency: not yet") << options << s << true << false << false << false << false;
        s.dataUEmail = kToday.addDays(-3);
        s.dataUEmailG = kToday.addDays(-4);
        *row("digests a day past their frequency") << options << s << true << false << true << true << false;

        // Contacts every 7 days: due on the seventh day, not the sixth; long past stays due.
        s = allDue();
        s.enviaEmailAdmin = s.enviaEmailGerente = false;
        s.dataUEmail = kToday.addDays(-6);
        *row("contacts six days after") << options << s << true << false << false << false << false;
        s.dataUEmail = kToday.addDays(-7);
        *row("contacts seven days after") << options << s << true << true << false << false << false;
        s.dataUEmail = kToday.addDays(-10);
        *row("contacts ten days after") << options << s << true << true << false << false << false;
        s.dataUEmail = kToday.addDays(-3);
        *row("contacts three days after") << options << s << true << false << false << false << false;

        s = allDue();
        s.enviaEmail = false;
        s.frequenciaAdmin = 0;
        s.dataUEmail = kToday.addDays(1);
        *row("a date in the future holds the digest") << options << s << true << false << false << true << false;
    }

    QTest::newRow("main: consultation user sends nothing")
        << MailRunGateOptions::main(QStringLiteral("C")) << allDue() << false << false << false << false << false;
    MailRunSettings blank = allDue();
    blank.emailAdmi = QStringLiteral("   ");
    QTest::newRow("main: blank administrator address stops the run")
        << MailRunGateOptions::main(QStringLiteral("A")) << blank << false << false << false << false << true;
    QTest::newRow("alerts: no user and no address test")
        << MailRunGateOptions::alerts() << blank << true << true << true << true << false;
}

void TstMailRunGates::plan()
{
    QFETCH(MailRunGateOptions, options);
    QFETCH(MailRunSettings, settings);
    QFETCH(bool, managers);
    QFETCH(bool, contacts);
    QFETCH(bool, administrator);
    QFETCH(bool, units);
    QFETCH(bool, stopped);

    const MailRunPlan plan = planMailRun(settings, options, kToday);
    QCOMPARE(plan.managers, managers);
    QCOMPARE(plan.contacts, contacts);
    QCOMPARE(plan.administrator, administrator);
    QCOMPARE(plan.units, units);
    QCOMPARE(plan.stopMessage,
             stopped ? QStringLiteral("Para enviar e-mail é necessário cadastrar o e-mail do administrador!") : QString());
}

QTEST_GUILESS_MAIN(TstMailRunGates)
#include "tst_mailrungates.moc"
