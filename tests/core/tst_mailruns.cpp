// Mail runs against real peers on 127.0.0.1, as offices run them: two runs at once over one
// database mail each recipient once and date each thing once; a run beside another that is stuck
// in a send leaves that run's recipient to it and mails the others, in another process or in the
// same one; a server that goes silent stops a run after three mails in a row, with nothing dated
// for what did not go, and the next run mails the rest.
#include "AlertListFixture.h"
#include "MailPeers.h"
#include "MailRunKit.h"
#include "alerts/MailBookkeeping.h"
#include "alerts/ProgramMailRun.h"
#include "db/Database.h"
#include "mail/CurlTransport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <latch>
#include <semaphore>
#include <thread>

using namespace MailPeers;

namespace {

const QString kUser = QStringLiteral("remetente");
const QString kPassword = QStringLiteral("certa");
const QString kAdmin = QStringLiteral("admin@velmora.test");
const QString kChefe = QStringLiteral("chefe@velmora.test");
const QString kGil = QStringLiteral("gil@velmora.test");

QString address(const QString& name)
{
    return name.toLower() + QStringLiteral("@velmora.test");
}

// The addresses of TestMailRuns::stageEveryMailer's recipients, in order.
QStringList everyMailersRecipients()
{
    QStringList everyone{kAdmin, address(QStringLiteral("Ana")), address(QStringLiteral("Bia")), address(QStringLiteral("Carla")),
                         kChefe, address(QStringLiteral("Davi")), kGil};
    everyone.sort();
    return everyone;
}

using MailRunKit::PeerSender;

// The main program's run over `connection`, with the settings row as it stands there.
ProgramMailRunInputs mainRun(AlertMailSender& sender, const QString& connection, const Selected& sel,
                             std::function<void(const QString&)> tell)
{
    return MailRunKit::programRun(sender, connection, sel.sets, kToday, true, std::move(tell));
}

QStringList column(const QString& connection, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    QStringList out;
    if (!q.exec(sql))
        return {QStringLiteral("<erro> ") + q.lastError().text()};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        out << row.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestMailRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void twoRunsAtOnceMailEachRecipientOnce();
    void settingsReadAtLoginDoNotMailTheDigestsTwice();
    void runBesideAStuckRunInAnotherProcess_data();
    void runBesideAStuckRunInAnotherProcess();
    void claimOfARunThatDiedGoesToARunAlreadyGoing();
    void twoRunsInOneProcessLeaveTheHeldRecipient_data();
    void twoRunsInOneProcessLeaveTheHeldRecipient();
    void silentServerStopsTheRun_data();
    void silentServerStopsTheRun();

private:
    void managers(Selected& sel, const QStringList& names);
    void stageEveryMailer(Selected& sel);
    void nextRunMailsWhatWasLeft(Selected& sel, const QStringList& everyone, qsizetype before);
    MailSettings smtpSettings(int port) const;

    QTemporaryDir m_home;
    Certificate m_certificate;
    SmtpPeer m_smtp;
};

void TestMailRuns::initTestCase()
{
    qputenv("VELMORA_HOME", m_home.path().toUtf8());
    m_certificate = makeCertificate(m_home.path(), QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
    QVERIFY(!m_certificate.cert.isEmpty());
    QVERIFY(m_smtp.start(m_certificate, kUser, kPassword));
}

void TestMailRuns::cleanupTestCase()
{
    CurlTransport::setDeadlines({});
    qunsetenv("VELMORA_HOME");
}

MailSettings TestMailRuns::smtpSettings(int port) const
{
    MailSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = kUser;
    s.password = kPassword;
    s.adminAddress = kAdmin;
    s.caFile = m_certificate.cert;
    return s;
}

// People who ask for reminders, each assigned to the contract with alerts of every kind.
void TestMailRuns::managers(Selected& sel, const QStringList& names)
{
    for (const QString& name : names) {
        QVERIFY(sel.f.db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), name},
                                                                 {QStringLiteral("EMAIL"), address(name)},
                                                                 {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                                                                 {QStringLiteral("FREQEMAIL"), 7}}));
        QVERIFY(sel.f.db.insert(QStringLiteral("GESTORCONTRATO"),
                                {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                                 {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("RESPONSAVEL"), name}}));
    }
}

void TestMailRuns::twoRunsAtOnceMailEachRecipientOnce()
{
    Selected sel;
    // Every mailer has something due: two managers, two contacts of one contract, the
    // administrator's digest and one unit's.
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?, ENVIAEMAIL = 'S', FREQUENCIAEMAIL = 0, "
                                         "ENVIAEMAILADMIN = 'S', FREQUENCIAADMIN = 0, ENVIAEMAILGERENTE = 'S', "
                                         "FREQUENCIAGERENTE = 0, DATAUEMAIL = NULL, DATAUEMAILG = NULL"),
                          {kAdmin}));
    managers(sel, {QStringLiteral("Ana"), QStringLiteral("Bia")});
    QVERIFY(sel.f.db.insert(QStringLiteral("UNIDADENEGOCIO"),
                            {{QStringLiteral("UNIDADE"), QStringLiteral("Filial Norte")}, {QStringLiteral("GERENTE"), QStringLiteral("Chefe")},
                             {QStringLiteral("EMAILGESTOR"), kChefe}, {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    for (const QString& name : {QStringLiteral("Carla"), QStringLiteral("Davi")}) {
        QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), name},
                                                             {QStringLiteral("ENTIDADE"), kEnt},
                                                             {QStringLiteral("EMAIL"), address(name)}}));
        QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), 2026},
                                                               {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                                                               {QStringLiteral("ENTIDADE"), kEnt},
                                                               {QStringLiteral("CONTATO"), name}}));
    }
    QVERIFY(sel.f.db.insert(QStringLiteral("PARAMETRIZA"),
                            {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                             {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("TERMINOCONTRATO"), QStringLiteral("S")},
                             {QStringLiteral("LIMITEEVENTO"), QStringLiteral("S")},
                             {QStringLiteral("GARANTIAVENCE"), QStringLiteral("S")}}));
    const QStringList everyone{address(QStringLiteral("Ana")), address(QStringLiteral("Bia")), address(QStringLiteral("Carla")),
                               address(QStringLiteral("Davi")), kAdmin, kChefe};

    // Two runs started together, each over a connection of its own, as two programs run them.
    const qsizetype before = m_smtp.messages().size();
    PeerSender senders[2];
    MailRunResult results[2];
    QStringList failures;
    QMutex told;
    std::latch start(2);
    auto runOn = [&](int which) {
        const QString name = QStringLiteral("mailrun%1").arg(which);
        {
            QString error;
            const QSqlDatabase db = Database::open(name, sel.f.db.path(), DatabaseCredentials::fromSettings(nullptr), &error);
            senders[which].smtp = smtpSettings(m_smtp.port());
            const ProgramMailRunInputs in = mainRun(senders[which], name, sel, [&](const QString& text) {
                QMutexLocker lock(&told);
                failures << text;
            });
            start.arrive_and_wait();
            if (db.isOpen())
                results[which] = runProgramMailRun(in);
            else {
                QMutexLocker lock(&told);
                failures << error;
            }
        }
        Database::close(name);
    };
    std::thread first(runOn, 0), second(runOn, 1);
    first.join();
    second.join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    QStringList mailed;
    for (const QJsonObject& message : m_smtp.messages().mid(before))
        mailed << message.value("rcptTos").toArray().last().toString();
    mailed.sort();
    QStringList expected = everyone;
    expected.sort();
    QCOMPARE(mailed, expected);
    QCOMPARE(senders[0].tried + senders[1].tried, int(everyone.size()));
    auto sent = [](const MailRunResult& r) {
        return r.managers.sent + r.contacts.sent + r.administrator.sent + r.units.sent;
    };
    QCOMPARE(sent(results[0]) + sent(results[1]), int(everyone.size()));

    // Every date and log row once.
    const QString conn = sel.f.dm->connectionName();
    QCOMPARE(column(conn, QStringLiteral("SELECT EMAIL FROM EMAILENVIADOS ORDER BY EMAIL")),
             (QStringList{kAdmin, address(QStringLiteral("Ana")), address(QStringLiteral("Bia")), kChefe}));
    const QString today = kToday.toString(Qt::ISODate);
    QCOMPARE(column(conn, QStringLiteral("SELECT DATAUEMAIL, DATAUEMAILG FROM CONFIGURA")), QStringList{today + QLatin1Char(' ') + today});
    QCOMPARE(column(conn, QStringLiteral("SELECT RESPONSAVEL, DATAUEMAIL FROM RESPONSAVEIS ORDER BY RESPONSAVEL")),
             (QStringList{QStringLiteral("Ana ") + today, QStringLiteral("Bia ") + today}));
    QCOMPARE(column(conn, QStringLiteral("SELECT DCONTRATO, DEVENTO, DGARANTIA FROM PARAMETRIZA")),
             QStringList{QStringList(3, today).join(QLatin1Char(' '))});
    QCOMPARE(results[0].administratorDateMoved != results[1].administratorDateMoved, true);
    QCOMPARE(results[0].unitsDateMoved != results[1].unitsDateMoved, true);

    // A third run the same day has nothing left to send.
    PeerSender third;
    third.smtp = smtpSettings(m_smtp.port());
    QStringList thirdTold;
    const MailRunResult again = runProgramMailRun(mainRun(third, conn, sel, [&](const QString& t) { thirdTold << t; }));
    QVERIFY2(thirdTold.isEmpty(), qPrintable(thirdTold.join(QLatin1Char('\n'))));
    QCOMPARE(third.tried.load(), 0);
    QCOMPARE(sent(again), 0);
    QCOMPARE(m_smtp.messages().size(), before + everyone.size());
    QCOMPARE(column(conn, QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")), QStringList{QStringLiteral("4")});
}

// Someone due in each mailer, each with a mailbox of his own: the managers Ana and Bia, the
// contacts Carla (of 002) and Davi (of 005), the administrator, and the managers of the units
// Filial Norte and Sede.
void TestMailRuns::stageEveryMailer(Selected& sel)
{
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?, ENVIAEMAIL = 'S', FREQUENCIAEMAIL = 0, "
                                         "ENVIAEMAILADMIN = 'S', FREQUENCIAADMIN = 0, ENVIAEMAILGERENTE = 'S', "
                                         "FREQUENCIAGERENTE = 0, DATAUEMAIL = NULL, DATAUEMAILG = NULL"),
                          {kAdmin}));
    managers(sel, {QStringLiteral("Ana"), QStringLiteral("Bia")});
    for (const auto& [unit, manager, email] : {std::tuple(QStringLiteral("Filial Norte"), QStringLiteral("Chefe"), kChefe),
                                               std::tuple(QStringLiteral("Sede"), QStringLiteral("Gil"), kGil)})
        QVERIFY(sel.f.db.insert(QStringLiteral("UNIDADENEGOCIO"),
                                {{QStringLiteral("UNIDADE"), unit}, {QStringLiteral("GERENTE"), manager},
                                 {QStringLiteral("EMAILGESTOR"), email}, {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    // Two contracts, so that the contacts' claims (their contracts' switch rows) are two. Every
    // kind with rows is switched on, so that both programs send the contact the same kinds.
    const QVector<std::tuple<QString, QString, QVariantMap>> contacts{
        {QStringLiteral("Carla"), QStringLiteral("002/2026"),
         {{QStringLiteral("TERMINOCONTRATO"), QStringLiteral("S")}, {QStringLiteral("LIMITEEVENTO"), QStringLiteral("S")},
          {QStringLiteral("GARANTIAVENCE"), QStringLiteral("S")}}},
        {QStringLiteral("Davi"), QStringLiteral("005/2026"),
         {{QStringLiteral("REAJUSTECONTRATO"), QStringLiteral("S")}, {QStringLiteral("PRAZORECURSO"), QStringLiteral("S")}}}};
    for (const auto& [name, contract, switches] : contacts) {
        QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), name},
                                                             {QStringLiteral("ENTIDADE"), kEnt},
                                                             {QStringLiteral("EMAIL"), address(name)}}));
        const QVariantMap key{{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), contract}, {QStringLiteral("ENTIDADE"), kEnt}};
        QVariantMap link = key;
        link.insert(QStringLiteral("CONTATO"), name);
        QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOREG"), link));
        QVariantMap row = key;
        row.insert(switches);
        QVERIFY(sel.f.db.insert(QStringLiteral("PARAMETRIZA"), row));
    }
}

// After the runs: a next run of the main program mails whatever is still undated, leaving nobody
// to another run; everyone has then been mailed once, and a run after that mails nobody.
void TestMailRuns::nextRunMailsWhatWasLeft(Selected& sel, const QStringList& everyone, qsizetype before)
{
    const QString conn = sel.f.dm->connectionName();
    PeerSender next;
    next.smtp = smtpSettings(m_smtp.port());
    QStringList told;
    const MailRunResult result = runProgramMailRun(mainRun(next, conn, sel, [&](const QString& t) { told << t; }));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QVERIFY(result.left().isEmpty());

    QStringList mailed;
    for (const QJsonObject& message : m_smtp.messages().mid(before))
        mailed << message.value("rcptTos").toArray().last().toString();
    mailed.sort();
    QCOMPARE(mailed.join(QLatin1Char(' ')), everyone.join(QLatin1Char(' ')));

    PeerSender last;
    last.smtp = smtpSettings(m_smtp.port());
    runProgramMailRun(mainRun(last, conn, sel, [&](const QString& t) { told << t; }));
    QCOMPARE(last.tried.load(), 0);
}

void TestMailRuns::runBesideAStuckRunInAnotherProcess_data()
{
    QTest::addColumn<QString>("holder");        // the program stuck in a send: "main" or "alerts"
    QTest::addColumn<QString>("other");         // the program that runs beside it
    QTest::addColumn<QString>("stuckOn");       // the address whose send never ends
    QTest::addColumn<bool>("holderDies");       // else its send gives up and its run ends
    QTest::addColumn<QStringList>("left");      // whom the other run leaves to it
    const QStringList units{QStringLiteral("Chefe (Filial Norte)"), QStringLiteral("Gil (Sede)")};
    QTest::newRow("manager mail: the main program beside the alerts program, which dies")
        << "alerts" << "main" << address(QStringLiteral("Ana")) << true << QStringList{QStringLiteral("Ana")};
    QTest::newRow("contact mail: the alerts program beside the main program, which dies")
        << "main" << "alerts" << address(QStringLiteral("Carla")) << true << QStringList{QStringLiteral("Carla")};
    QTest::newRow("administrator's digest: two runs of the main program, the first dies")
        << "main" << "main" << kAdmin << true << (QStringList{QStringLiteral("Administrador")} + units);
    QTest::newRow("unit managers' digest: two runs of the alerts program, the first dies")
        << "alerts" << "alerts" << kChefe << true << units;
    QTest::newRow("manager mail: the stuck send gives up and its run ends")
        << "main" << "alerts" << address(QStringLiteral("Ana")) << false << QStringList{QStringLiteral("Ana")};
}

// One program is stuck in a send on a server that went silent, holding its recipient; the other
// program's run ends within seconds, mails everyone else once and says whom it left. The stuck
// run's recipient is mailed once by the next run, whether the stuck run died or ended.
void TestMailRuns::runBesideAStuckRunInAnotherProcess()
{
    QFETCH(QString, holder);
    QFETCH(QString, other);
    QFETCH(QString, stuckOn);
    QFETCH(bool, holderDies);
    QFETCH(QStringList, left);
    Selected sel;
    stageEveryMailer(sel);
    if (QTest::currentTestFailed())
        return;
    const QStringList everyone = everyMailersRecipients();
    StalledPeer silent;
    QVERIFY(silent.startSmtp(m_certificate, kUser, kPassword));
    const qsizetype before = m_smtp.messages().size();
    const QString port = QString::number(m_smtp.port());

    QProcess stuck;
    stuck.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto end = qScopeGuard([&] { stop(stuck); });
    // A run that dies stays in its send until it is killed; the other gives up after 20 s.
    stuck.start(QStringLiteral(VELMORA_MAILRUNPEER), {sel.f.db.path(), holder, port, m_certificate.cert, stuckOn,
                                                      QString::number(silent.port()),
                                                      holderDies ? QStringLiteral("600") : QStringLiteral("20")});
    QTRY_COMPARE_WITH_TIMEOUT(silent.stalled(), 1, 120000);

    QProcess beside;
    beside.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    beside.start(QStringLiteral(VELMORA_MAILRUNPEER), {sel.f.db.path(), other, port, m_certificate.cert});
    QVERIFY(beside.waitForFinished(120000));
    // It ended while the other was still in its send, and not long after it began.
    QCOMPARE(stuck.state(), QProcess::Running);
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(beside.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(beside.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^(deixados|falhas) "))),
             (QStringList{QStringLiteral("falhas 0"), QStringLiteral("deixados ") + left.join(QLatin1Char('|'))}));
    QCOMPARE(lines.filter(QStringLiteral("disse: ")), QStringList{QStringLiteral("disse: ") + leftToAnotherRunText(left)});

    if (holderDies) {
        stuck.kill();
        QVERIFY(stuck.waitForFinished(30000));
    } else {
        QVERIFY(stuck.waitForFinished(120000));
        QCOMPARE(stuck.exitCode(), 0);
    }
    QCOMPARE(silent.stalled(), 1);
    nextRunMailsWhatWasLeft(sel, everyone, before);
}

// A run that was already going when the holder died: its connection meets the dead run's lock,
// which the embedded engine frees only once a wait on it ends, and takes the recipient then.
void TestMailRuns::claimOfARunThatDiedGoesToARunAlreadyGoing()
{
    Selected sel;
    stageEveryMailer(sel);
    if (QTest::currentTestFailed())
        return;
    StalledPeer silent;
    QVERIFY(silent.startSmtp(m_certificate, kUser, kPassword));
    QProcess stuck;
    stuck.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto end = qScopeGuard([&] { stop(stuck); });
    stuck.start(QStringLiteral(VELMORA_MAILRUNPEER),
                {sel.f.db.path(), QStringLiteral("main"), QString::number(m_smtp.port()), m_certificate.cert,
                 address(QStringLiteral("Ana")), QString::number(silent.port()), QStringLiteral("600")});
    QTRY_COMPARE_WITH_TIMEOUT(silent.stalled(), 1, 120000);

    MailBookkeeping books(sel.f.dm->connectionName());
    const QString lockAna = QStringLiteral("SELECT DATAUEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = ? WITH LOCK");
    QString error;
    QCOMPARE(books.claim(lockAna, {QStringLiteral("Ana")}, nullptr, &error), MailBookkeeping::Claim::Busy);
    stuck.kill();
    QVERIFY(stuck.waitForFinished(30000));
    QCOMPARE(books.claim(lockAna, {QStringLiteral("Ana")}, nullptr, &error), MailBookkeeping::Claim::Held);
    books.abandonMail();
}

void TestMailRuns::twoRunsInOneProcessLeaveTheHeldRecipient_data()
{
    QTest::addColumn<bool>("holderMain");
    QTest::addColumn<bool>("otherMain");
    QTest::addColumn<QString>("stuckOn");
    QTest::addColumn<QStringList>("left");
    const QStringList units{QStringLiteral("Chefe (Filial Norte)"), QStringLiteral("Gil (Sede)")};
    QTest::newRow("manager mail, two runs of the main program")
        << true << true << address(QStringLiteral("Ana")) << QStringList{QStringLiteral("Ana")};
    QTest::newRow("contact mail, the main program's run beside the alerts program's")
        << false << true << address(QStringLiteral("Carla")) << QStringList{QStringLiteral("Carla")};
    QTest::newRow("administrator's digest, the alerts program's run beside the main program's")
        << true << false << kAdmin << (QStringList{QStringLiteral("Administrador")} + units);
    QTest::newRow("unit managers' digest, two runs of the alerts program") << false << false << kChefe << units;
}

// Two runs in one process, each on a connection of its own: while the first is held in a send,
// the second leaves that recipient to it and mails the others; the first then sends its mail,
// and nobody is mailed twice.
void TestMailRuns::twoRunsInOneProcessLeaveTheHeldRecipient()
{
    QFETCH(bool, holderMain);
    QFETCH(bool, otherMain);
    QFETCH(QString, stuckOn);
    QFETCH(QStringList, left);
    // The claims' wait is a setting of the process, which both runs share here: a short one.
    const std::chrono::milliseconds wait = MailBookkeeping::claimWait();
    MailBookkeeping::setClaimWait(std::chrono::seconds(1));
    auto restore = qScopeGuard([wait] { MailBookkeeping::setClaimWait(wait); });
    Selected sel;
    stageEveryMailer(sel);
    if (QTest::currentTestFailed())
        return;
    const QStringList everyone = everyMailersRecipients();
    const qsizetype before = m_smtp.messages().size();
    auto runOn = [&](const QString& name, PeerSender& sender, bool mainProgram, QStringList& told) {
        MailRunResult result;
        {
            QString error;
            const QSqlDatabase db = Database::open(name, sel.f.db.path(), DatabaseCredentials::fromSettings(nullptr), &error);
            sender.smtp = smtpSettings(m_smtp.port());
            if (db.isOpen())
                result = runProgramMailRun(MailRunKit::programRun(sender, name, sel.sets, kToday, mainProgram,
                                                                  [&told](const QString& text) { told << text; }));
            else
                told << error;
        }
        Database::close(name);
        return result;
    };

    std::binary_semaphore stuck{0}, release{0};
    bool released = false;
    PeerSender holding;
    holding.stallAddress = stuckOn;
    // Held until the other run has ended, or for a minute should that run wait for this one.
    holding.holdAt = [&] {
        stuck.release();
        (void)release.try_acquire_for(std::chrono::seconds(60));
    };
    MailRunResult held;
    QStringList heldTold;
    std::thread first([&] { held = runOn(QStringLiteral("holder"), holding, holderMain, heldTold); });
    auto end = qScopeGuard([&] {
        if (!released)
            release.release();
        first.join();
    });
    QVERIFY(stuck.try_acquire_for(std::chrono::seconds(120)));

    PeerSender beside;
    QStringList told;
    QElapsedTimer clock;
    clock.start();
    const MailRunResult result = runOn(QStringLiteral("beside"), beside, otherMain, told);
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.left(), left);
    QCOMPARE(told, QStringList{leftToAnotherRunText(left)});

    released = true;
    release.release();
    end.dismiss();
    first.join();
    QVERIFY2(heldTold.isEmpty(), qPrintable(heldTold.join(QLatin1Char('\n'))));
    QVERIFY(held.left().isEmpty());
    nextRunMailsWhatWasLeft(sel, everyone, before);
}

// The program's copy of the settings row is the one read at login: its dates say nothing of the
// digests sent since, by this session's last run or by the other program.
void TestMailRuns::settingsReadAtLoginDoNotMailTheDigestsTwice()
{
    Selected sel;
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?, ENVIAEMAIL = 'N', ENVIAEMAILADMIN = 'S', "
                                         "FREQUENCIAADMIN = 0, ENVIAEMAILGERENTE = 'S', FREQUENCIAGERENTE = 0, "
                                         "DATAUEMAIL = NULL, DATAUEMAILG = NULL"),
                          {kAdmin}));
    QVERIFY(sel.f.db.insert(QStringLiteral("UNIDADENEGOCIO"),
                            {{QStringLiteral("UNIDADE"), QStringLiteral("Filial Norte")}, {QStringLiteral("GERENTE"), QStringLiteral("Chefe")},
                             {QStringLiteral("EMAILGESTOR"), kChefe}, {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    const QString conn = sel.f.dm->connectionName();
    PeerSender sender;
    sender.smtp = smtpSettings(m_smtp.port());
    QStringList told;
    const ProgramMailRunInputs atLogin = mainRun(sender, conn, sel, [&](const QString& t) { told << t; });
    const MailRunResult first = runProgramMailRun(atLogin);
    QCOMPARE(first.administrator.sent, 1);
    QCOMPARE(first.units.sent, 1);

    // The same session runs again with the row it read at login; then the other program, whose
    // copy is as old.
    for (int run = 0; run < 2; ++run) {
        const MailRunResult again = runProgramMailRun(atLogin);
        QCOMPARE(again.administrator.sent + again.units.sent, 0);
    }
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QCOMPARE(sender.tried.load(), 2);
    QCOMPARE(column(conn, QStringLiteral("SELECT EMAIL FROM EMAILENVIADOS ORDER BY EMAIL")), (QStringList{kAdmin, kChefe}));
}

void TestMailRuns::silentServerStopsTheRun_data()
{
    QTest::addColumn<bool>("script");
    QTest::newRow("SMTP server silent after the message") << false;
    QTest::newRow("mail script that never answers") << true;
}

void TestMailRuns::silentServerStopsTheRun()
{
    QFETCH(bool, script);
    Selected sel;
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?, ENVIAEMAIL = 'N', ENVIAEMAILADMIN = 'N', "
                                         "ENVIAEMAILGERENTE = 'N'"),
                          {kAdmin}));
    const QStringList names{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Duda"),
                            QStringLiteral("Enzo")};
    managers(sel, names);
    // Short deadlines: each silent mail costs them, not the client's minutes.
    CurlTransport::setDeadlines({5, 2});

    StalledPeer silent;
    QVERIFY(script ? silent.startHttp() : silent.startSmtp(m_certificate, kUser, kPassword));
    PeerSender sender;
    sender.smtp = smtpSettings(silent.port());
    if (script)
        sender.scriptUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
    const QString conn = sel.f.dm->connectionName();
    QStringList told;
    const MailRunResult stopped = runProgramMailRun(mainRun(sender, conn, sel, [&](const QString& t) { told << t; }));

    // Three mails tried and failed, then the run stopped and said why, once.
    QCOMPARE(sender.tried.load(), 3);
    QCOMPARE(silent.stalled(), 3);
    QCOMPARE(stopped.managers.sent, 0);
    QCOMPARE(stopped.managers.failed, 3);
    QVERIFY(stopped.transportStopped);
    const QStringList stops = told.filter(QStringLiteral("Envio de e-mails interrompido"));
    QCOMPARE(stops.size(), 1);
    QVERIFY2(stops.first().startsWith(QStringLiteral("Envio de e-mails interrompido: 3 envios seguidos falharam. "
                                                     "Os e-mails que faltam serão enviados na próxima verificação.")),
             qPrintable(stops.first()));
    // Nothing dated and nothing logged for the mails that did not go.
    QCOMPARE(column(conn, QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEIS WHERE DATAUEMAIL IS NOT NULL")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(column(conn, QStringLiteral("SELECT COUNT(*) FROM GESTORCONTRATO WHERE DATAUEMAIL IS NOT NULL")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(column(conn, QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")), QStringList{QStringLiteral("0")});

    // The next run, with the server answering again, mails them all.
    CurlTransport::setDeadlines({});
    PeerSender answering;
    answering.smtp = smtpSettings(m_smtp.port());
    const qsizetype before = m_smtp.messages().size();
    told.clear();
    const MailRunResult next = runProgramMailRun(mainRun(answering, conn, sel, [&](const QString& t) { told << t; }));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QCOMPARE(next.managers.sent, int(names.size()));
    QCOMPARE(m_smtp.messages().size(), before + names.size());
    QCOMPARE(column(conn, QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")), QStringList{QString::number(names.size())});
}

QTEST_MAIN(TestMailRuns)
#include "tst_mailruns.moc"
