// Mail runs against real peers on 127.0.0.1, as offices run them: two runs at once over one
// database mail each recipient once and date each thing once; a server that goes silent stops a
// run after three mails in a row, with nothing dated for what did not go, and the next run mails
// the rest.
#include "AlertListFixture.h"
#include "MailPeers.h"
#include "alerts/ProgramMailRun.h"
#include "db/Database.h"
#include "mail/CurlTransport.h"

#include <QJsonArray>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

using namespace MailPeers;

namespace {

const QString kUser = QStringLiteral("remetente");
const QString kPassword = QStringLiteral("certa");
const QString kAdmin = QStringLiteral("admin@velmora.test");
const QString kChefe = QStringLiteral("chefe@velmora.test");

QString address(const QString& name)
{
    return name.toLower() + QStringLiteral("@velmora.test");
}

// Sends each mail as the programs' transports do: over SMTP with implicit TLS, or, with a script
// address, as a post to the mail script.
class PeerSender : public AlertMailSender {
public:
    MailSettings smtp;
    QString scriptUrl;
    std::atomic<int> tried{0};

    AlertMailOutcome send(const AlertMail& mail) override
    {
        ++tried;
        AlertMailOutcome outcome;
        if (!scriptUrl.isEmpty()) {
            const CurlTransport::PostResult r = CurlTransport::postForm(
                scriptUrl + QStringLiteral("/email.php"),
                {{QStringLiteral("destinatario"), mail.recipients.value(0)}, {QStringLiteral("mensagem"), mail.text()}});
            outcome.sent = r.ok;
            outcome.error = r.error;
            return outcome;
        }
        CurlTransport::SmtpMessage m;
        m.fromAddress = smtp.adminAddress;
        m.fromName = QStringLiteral("Quorvane");
        m.recipients = mail.recipients;
        m.subject = QStringLiteral("Quorvane - Lembretes");
        m.plainLatin1 = mail.text().toLatin1();
        m.attachments = mail.attachments;
        const CurlTransport::SmtpResult r = CurlTransport::sendSmtp(smtp, m);
        outcome.sent = r.sent();
        outcome.error = r.explained();
        return outcome;
    }
};

// The main program's run over `connection`, with the settings row as it stands there.
ProgramMailRunInputs mainRun(AlertMailSender& sender, const QString& connection, const Selected& sel,
                             std::function<void(const QString&)> tell)
{
    ProgramMailRunInputs in(sender);
    in.connectionName = connection;
    in.gates = MailRunGateOptions::main(QStringLiteral("A"));
    QSqlQuery q(QSqlDatabase::database(connection));
    if (q.exec(QStringLiteral("SELECT * FROM CONFIGURA")) && q.next())
        in.settings = MailRunSettings::fromRecord(q.record());
    in.today = kToday;
    in.sets = sel.sets;
    in.greeting = {QStringLiteral("Prezado(a),")};
    in.fileType = QStringLiteral("T");
    in.tell = std::move(tell);
    return in;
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
    void silentServerStopsTheRun_data();
    void silentServerStopsTheRun();

private:
    void managers(Selected& sel, const QStringList& names);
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
