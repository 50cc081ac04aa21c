// Which mailers a run starts, for both programs, from the settings row's switches and dates, and
// the order in which the run calls them and moves its dates.
#include "alerts/AlertMailRun.h"

#include <QTest>

// Test columns carry their values in QVariant, so the structs used as column types are declared to
// the metatype system, at global scope as the macro requires.
Q_DECLARE_METATYPE(MailRunGateOptions)
Q_DECLARE_METATYPE(MailRunSettings)
Q_DECLARE_METATYPE(MailRunPlan)

namespace {

// Passed to planMailRun as the current day, so the cases do not depend on the clock. The dates in
// the cases are offsets from it.
const QDate kToday(2026, 3, 16);

// Every mailer switched on, every date long past: each case changes only what it is about.
MailRunSettings allDue()
{
    // dataUEmail and dataUEmailG stay null here, which the first case expects to count as long
    // past.
    MailRunSettings s;
    s.enviaEmail = s.enviaEmailAdmin = s.enviaEmailGerente = true;
    // Three different frequencies, so that a gate reading another mailer's number gives a wrong
    // answer in the cases near the limits.
    s.frequenciaEmail = 7;
    s.frequenciaAdmin = 2;
    s.frequenciaGerente = 3;
    // Must not be blank: the main program's plan stops without an administrator address, and every
    // case built on this would stop with it.
    s.emailAdmi = QStringLiteral("admin@orgao.gov.br");
    return s;
}

} // namespace

// Tests the decision and its execution apart. plan() checks the flags planMailRun derives from
// settings and a day; run() gives runMailRun hand-made plans and stub steps, so neither test
// depends on the other's function.
class TstMailRunGates : public QObject {
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void run_data();
    void run();
};

// dataUEmail serves two gates, the contacts' and the administrator's, while dataUEmailG serves the
// units'. Moving dataUEmail in a case therefore affects two of the expected flags unless a switch
// holds one of them off.
void TstMailRunGates::plan_data()
{
    QTest::addColumn<MailRunGateOptions>("options");
    QTest::addColumn<MailRunSettings>("settings");
    QTest::addColumn<bool>("managers");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("units");
    QTest::addColumn<bool>("stopped");

    // Both programs are expected to gate alike in the shared cases; they differ only in the user
    // and address tests, which have rows of their own after the loop.
    const QList<std::pair<QByteArray, MailRunGateOptions>> programs{
        {"main", MailRunGateOptions::main(QStringLiteral("A"))}, {"alerts", MailRunGateOptions::alerts()}};

    for (const auto& [name, options] : programs) {
        // Hands back the address of the row because a lambda returning by deduced value would try
        // to copy it, and QTestData cannot be copied. The joined name may be a temporary, as
        // newRow keeps its own copy.
        auto row = [&](const char* what) { return &QTest::newRow((name + ": " + what).constData()); };
        MailRunSettings s = allDue();
        *row("empty dates are long past") << options << s << true << true << true << true << false;

        s = allDue();
        // The managers' mailer has no switch among these three, so it stays planned with all of
        // them off.
        s.enviaEmail = s.enviaEmailAdmin = s.enviaEmailGerente = false;
        *row("switches off: only the managers") << options << s << true << false << false << false << false;

        s = allDue();
        s.frequenciaAdmin = s.frequenciaGerente = 0;
        s.frequenciaEmail = 0;
        // No days have passed: the contacts are due at 0 >= 0, but the digests need 0 > 0 and
        // wait.
        s.dataUEmail = s.dataUEmailG = kToday;
        *row("dates today, no frequency: only the contacts") << options << s << true << true << false << false << false;

        // Carries on from the case above without a reset, so the frequencies are still 0 and one
        // day passed is enough for all.
        s.dataUEmail = s.dataUEmailG = kToday.addDays(-1);
        *row("dates yesterday, no frequency") << options << s << true << true << true << true << false;

        // Administrator every 2 days, units every 3: due only once strictly more days have passed.
        s = allDue();
        // 2 > 2 and 3 > 3 both fail. The contacts read this same date and are not due either, with
        // 2 of their 7 days gone.
        s.dataUEmail = kToday.addDays(-2);
        s.dataUEmailG = kToday.addDays(-3);
        *row("digests on their frequency: not yet") << options << s << true << false << false << false << false;
        // One day more on each date: 3 > 2 and 4 > 3 hold, while the contacts are still short of
        // 7.
        s.dataUEmail = kToday.addDays(-3);
        s.dataUEmailG = kToday.addDays(-4);
        *row("digests a day past their frequency") << options << s << true << false << true << true << false;

        // Contacts every 7 days: due on the seventh day, not the sixth; long past stays due.
        s = allDue();
        // Both digests are switched off so that moving dataUEmail can change only the contacts'
        // flag.
        s.enviaEmailAdmin = s.enviaEmailGerente = false;
        s.dataUEmail = kToday.addDays(-6);
        *row("contacts six days after") << options << s << true << false << false << false << false;
        s.dataUEmail = kToday.addDays(-7);
        *row("contacts seven days after") << options << s << true << true << false << false << false;
        // Ten is no multiple of seven, so this fails if the gate tests for an exact interval
        // instead of at least 7 days.
        s.dataUEmail = kToday.addDays(-10);
        *row("contacts ten days after") << options << s << true << true << false << false << false;
        s.dataUEmail = kToday.addDays(-3);
        *row("contacts three days after") << options << s << true << false << false << false << false;

        s = allDue();
        s.enviaEmail = false;
        s.frequenciaAdmin = 0;
        // Minus one day has passed, and -1 > 0 fails even with frequency 0. The units go by
        // dataUEmailG, still empty, and remain due.
        s.dataUEmail = kToday.addDays(1);
        *row("a date in the future holds the digest") << options << s << true << false << false << true << false;
    }

    QTest::newRow("main: consultation user sends nothing")
        << MailRunGateOptions::main(QStringLiteral("C")) << allDue() << false << false << false << false << false;
    MailRunSettings blank = allDue();
    // Spaces only, to show that the address counts as missing after trimming. The main program
    // then plans nothing, managers included, whereas the alerts program plans everything from the
    // same settings.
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
    // Compared in every case, so a plan that was not stopped must also carry no message.
    QCOMPARE(plan.stopMessage,
             stopped ? QStringLiteral("Para enviar e-mail é necessário cadastrar o e-mail do administrador!") : QString());
}

void TstMailRunGates::run_data()
{
    QTest::addColumn<MailRunPlan>("plan");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("adminSent");
    QTest::addColumn<int>("unitsSent");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("stopMessage");

    // The first member is the stop message; the flags follow in the order managers, contacts,
    // administrator, units.
    const MailRunPlan all{{}, true, true, true, true};
    const QString offline = QStringLiteral("Verifique a conexão a internet em sua máquina");
    // The steps are one log of mailers and date writes, so each digest's date must move right
    // after its own mailer and before the next one starts.
    QTest::newRow("everything due, both digests sent")
        << all << true << 1 << 2
        << QStringList{"managers", "contacts", "administrator", "DATAUEMAIL", "units", "DATAUEMAILG"} << QString();
    QTest::newRow("digests that sent nothing move no date")
        << all << true << 0 << 0 << QStringList{"managers", "contacts", "administrator", "units"} << QString();
    QTest::newRow("only the units sent")
        << all << true << 0 << 1 << QStringList{"managers", "contacts", "administrator", "units", "DATAUEMAILG"}
        << QString();
    // The counts are 1 although neither digest may run: a mailer called despite its closed gate
    // would show in the steps.
    QTest::newRow("gates closed: managers only")
        << MailRunPlan{{}, true, false, false, false} << true << 1 << 1 << QStringList{"managers"} << QString();
    QTest::newRow("no connection: nothing tried, told once")
        << all << false << 1 << 1 << QStringList{} << offline;
    const QString missing = QStringLiteral("Para enviar e-mail é necessário cadastrar o e-mail do administrador!");
    QTest::newRow("stopped plan: nothing runs")
        << MailRunPlan{missing, false, false, false, false} << true << 1 << 1 << QStringList{} << missing;
    // The connection is down here, yet no message is expected: an empty plan must end before the
    // connection is asked about.
    QTest::newRow("consultation user: nothing, not even the connection test")
        << MailRunPlan{} << false << 1 << 1 << QStringList{} << QString();
}

void TstMailRunGates::run()
{
    QFETCH(MailRunPlan, plan);
    QFETCH(bool, online);
    QFETCH(int, adminSent);
    QFETCH(int, unitsSent);
    QFETCH(QStringList, steps);
    QFETCH(QString, stopMessage);

    QStringList done;
    // Builds a stub that logs its name and reports the given count. The inner lambda copies name
    // and sent, which end with this call, and refers only to done, which outlives the run.
    auto mailer = [&done](const char* name, int sent) {
        return [&done, name, sent] {
            done << QString::fromLatin1(name);
            return MailerTally{sent, 0};
        };
    };
    MailRunSteps wired;
    wired.online = [online] { return online; };
    wired.managers = mailer("managers", 1);
    wired.contacts = mailer("contacts", 1);
    wired.administrator = mailer("administrator", adminSent);
    wired.units = mailer("units", unitsSent);
    // The date writers log the column name and report success; a write that fails is not among
    // these cases.
    wired.writeAdministratorDate = [&done] { done << QStringLiteral("DATAUEMAIL"); return true; };
    wired.writeUnitsDate = [&done] { done << QStringLiteral("DATAUEMAILG"); return true; };

    const MailRunResult result = runMailRun(plan, wired);
    QCOMPARE(done, steps);
    QCOMPARE(result.stopMessage, stopMessage);
    // Expected flags are derived from the steps, so a date counts as moved exactly when its writer
    // was due to be called.
    QCOMPARE(result.administratorDateMoved, steps.contains(QStringLiteral("DATAUEMAIL")));
    QCOMPARE(result.unitsDateMoved, steps.contains(QStringLiteral("DATAUEMAILG")));
    // A mailer that was not called must leave its tally at 0, whatever count its stub would have
    // reported.
    QCOMPARE(result.administrator.sent, steps.contains(QStringLiteral("administrator")) ? adminSent : 0);
}

QTEST_GUILESS_MAIN(TstMailRunGates)
#include "tst_mailrungates.moc"
