/*
 * Sends mail through the main program's mail objects to local SMTP and PHP peers, then checks what
 * arrived, what the user was told and what the database holds. A test normally stores server
 * settings in CONFIGURA, fills the shared state and calls ConexaoA or ConexaoTeste; the outcome
 * comes back in FalhaEmail and in the prompter's texts. The peers start once and keep their
 * records between tests, so message counts are compared with one taken just before the call, and
 * the script record is cleared first. Database, state and mail object are renewed for each test.
 */
#include "AlertListFixture.h"
#include "MailPeers.h"
#include "ModuleFixture.h"
#include "alerts/ManagerMailer.h"
#include "data/DM2.h"
#include "mail/MainAlertMailSender.h"
#include "mail/MainMail.h"
#include "startup/SharedState.h"

#include <QTest>

using namespace MailPeers;

namespace {

// Stored as EMAILADMI. Over SMTP it is expected as the first recipient, ahead of those in
// Destinatarios; in the script's test mail it replaces them.
const QString Admin = QStringLiteral("admin@velmora.test");

} // namespace

// The main program's mail over the shared mail job and the settings row, end to end.
class TestMainMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void smtpThroughSharedState();
    void wrongPasswordIsToldAndFails();
    void testsUsePendingOrStoredSettings();
    void mailClientHandOff_data();
    void mailClientHandOff();
    void offlineIsTold();
    void scriptAddressIsTheProgramsCopy();
    void reminderMailSender_data();
    void reminderMailSender();
    void managerMailEndToEnd();

private:
    void setSettings(const QString& password);
    MainMail& mail();

    QTemporaryDir m_home;
    Certificate m_certificate;
    SmtpPeer m_smtp;
    PhpPeer m_php;
    std::unique_ptr<ModuleFixture<TDM2>> m_fixture;
    SharedState m_state;
    // Built from m_state and m_fixture, so it is declared after both and destroyed before them.
    std::unique_ptr<MainMail> m_mail;
};

void TestMainMail::initTestCase()
{
    // The data folder holds Pele.ini, which names the private server's certificate relatively.
    qputenv("VELMORA_HOME", m_home.path().toUtf8());
    // The certificate is written into this folder, so it has to exist before makeCertificate runs.
    QDir(m_home.path()).mkpath(QStringLiteral("certificados"));
    m_certificate = makeCertificate(m_home.path() + QStringLiteral("/certificados"), QStringLiteral("servidor"),
                                    QStringLiteral("127.0.0.1"));
    // A failed check in initTestCase makes Qt Test skip all the test functions, so no test runs
    // against a half-built setup.
    QVERIFY(!m_certificate.cert.isEmpty());
    QFile ini(m_home.path() + QStringLiteral("/Pele.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Email]\r\nCertificadoCA=certificados\\servidor.pem\r\n");
    // Closing flushes the text to disk, so the entry can be read when the first mail needs it.
    ini.close();
    // The peer accepts only this user and password pair; tests that store "errada" rely on it
    // refusing the login.
    QVERIFY(m_smtp.start(m_certificate, QStringLiteral("remetente"), QStringLiteral("certa")));
    QVERIFY(m_php.start());
}

void TestMainMail::cleanupTestCase()
{
    qunsetenv("VELMORA_HOME");
}

void TestMainMail::init()
{
    m_fixture = std::make_unique<ModuleFixture<TDM2>>();
    QVERIFY(m_fixture->connect());
    // A fresh state keeps recipients, attachments and FalhaEmail of one test from reaching the
    // next.
    m_state = SharedState();
    m_mail.reset();
}

void TestMainMail::cleanup()
{
    // The mail object goes first because it was given the fixture's data module and prompter; the
    // other order would leave it pointing at destroyed objects.
    m_mail.reset();
    m_fixture.reset();
}

// Builds the object on the first call of a test and returns the same one afterwards, so a runner
// or connection check set through it still applies at the later ConexaoA call.
MainMail& TestMainMail::mail()
{
    if (!m_mail) {
        m_mail = std::make_unique<MainMail>(m_state, *m_fixture->dm, &m_fixture->prompter);
        // Replaces the connection check, so the result does not depend on the network of the
        // machine running the tests.
        m_mail->dispatcher().isConnected = [] { return true; };
    }
    return *m_mail;
}

void TestMainMail::setSettings(const QString& password)
{
    // The values bind by position, so their order must follow the column list. A failed QVERIFY
    // here returns only from this helper: the test is marked as failed, but its remaining lines
    // still run.
    QVERIFY(m_fixture->db.exec(
        QStringLiteral("UPDATE CONFIGURA SET HOST = ?, PORT = ?, USEDID = ?, PASSWORD = ?, EMAILADMI = ?, SERVEPHP = ?"),
        {QStringLiteral("127.0.0.1"), m_smtp.port(), QStringLiteral("remetente"), password, Admin, m_php.url()}));
}

void TestMainMail::smtpThroughSharedState()
{
    setSettings(QStringLiteral("certa"));
    m_state.ConfigModoServe = QStringLiteral("SMTP");
    m_state.Destinatarios = {QStringLiteral("gestor@velmora.test")};
    m_state.CorpoEmail = QStringLiteral("Contratos vencidos:\r\n2024/001 <Entidade & Cia>");
    // Starts at the opposite of the expected result, so a call that never writes the flag cannot
    // pass.
    m_state.FalhaEmail = true;
    const qsizetype before = m_smtp.messages().size();
    mail().ConexaoA();
    QVERIFY2(!m_state.FalhaEmail, qPrintable(m_fixture->prompter.texts().join('\n')));
    const QList<QJsonObject> all = m_smtp.messages();
    QCOMPARE(all.size(), before + 1);
    QCOMPARE(all.last().value("rcptTos").toArray().at(0).toString(), Admin);
    QCOMPARE(all.last().value("rcptTos").toArray().at(1).toString(), QStringLiteral("gestor@velmora.test"));
}

void TestMainMail::wrongPasswordIsToldAndFails()
{
    setSettings(QStringLiteral("errada"));
    m_state.ConfigModoServe = QStringLiteral("SMTP");
    m_state.Destinatarios = {QStringLiteral("gestor@velmora.test")};
    m_state.FalhaEmail = false;
    mail().ConexaoA();
    QVERIFY(m_state.FalhaEmail);
    const auto& shown = m_fixture->prompter.shown();
    // Exactly one message is expected: the server's own 535 reply behind the program's prefix,
    // shown as a warning.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, QStringLiteral("warning"));
    QCOMPARE(shown.first().text,
             QStringLiteral("Erro na conexão e/ou autenticação: 535 5.7.8 Authentication credentials invalid"));
}

void TestMainMail::testsUsePendingOrStoredSettings()
{
    setSettings(QStringLiteral("errada"));
    TableDataset* configura = m_fixture->openWith(QStringLiteral("TblConfigura"), {});
    QVERIFY(configura);
    // The mail settings window has the right password typed but not saved.
    QVERIFY(configura->edit());
    QVERIFY(configura->setValue(QStringLiteral("PASSWORD"), QStringLiteral("certa")));

    m_state.ConfigModoServe = QStringLiteral("SMTP");
    m_state.DestinatarioTeste = QStringLiteral("teste@velmora.test");
    // The stored password is still "errada", which the peer refuses, so success here shows that
    // the value pending in the dataset was used.
    mail().ConexaoTeste();
    QVERIFY2(!m_state.FalhaEmail, qPrintable(m_fixture->prompter.texts().join('\n')));
    // The SMTP test must leave the edit open and the row unchanged, so the user can still cancel.
    QVERIFY(configura->isEditing());
    QCOMPARE(m_fixture->db.scalar(QStringLiteral("SELECT PASSWORD FROM CONFIGURA")).toString(), QStringLiteral("errada"));

    // The script's test moves to the first row, which stores the pending values.
    m_state.ConfigModoServe = QStringLiteral("PHP");
    m_state.ConfigServePHP = m_php.url();
    m_state.Destinatarios = {QStringLiteral("x@velmora.test"), QStringLiteral("y@velmora.test")};
    m_state.AssuntoEmail = QStringLiteral("Teste");
    m_state.CorpoEmail = QStringLiteral("Corpo");
    m_php.clearRecord();
    mail().ConexaoTeste();
    QVERIFY(!m_state.FalhaEmail);
    QVERIFY(!configura->isEditing());
    QCOMPARE(m_fixture->db.scalar(QStringLiteral("SELECT PASSWORD FROM CONFIGURA")).toString(), QStringLiteral("certa"));
    // The two addresses set above are gone: the script's test mail goes to the administrator
    // alone, and the state shows it.
    QCOMPARE(m_state.Destinatarios, QStringList{Admin});
    // The post is form encoded, so "@" arrives as %40, and the recipient is the first field.
    QVERIFY(m_php.record().value("raw").toString().startsWith(QStringLiteral("destinatario=admin%40velmora.test&")));
}

void TestMainMail::scriptAddressIsTheProgramsCopy()
{
    // The row's address was emptied (the copy kept the last one) or points elsewhere: the post
    // goes to the copy, which is what the program read last.
    setSettings(QStringLiteral("certa"));
    // Undoes the address that setSettings has just stored, leaving the copy in the state as the
    // only source.
    QVERIFY(m_fixture->db.exec(QStringLiteral("UPDATE CONFIGURA SET SERVEPHP = NULL")));
    m_state.ConfigServePHP = m_php.url();
    m_state.ConfigModoServe = QStringLiteral("PHP");
    m_state.Destinatarios = {QStringLiteral("gestor@velmora.test")};
    m_state.AssuntoEmail = QStringLiteral("Extrato");
    m_state.CorpoEmail = QStringLiteral("Corpo");
    m_php.clearRecord();
    mail().ConexaoA();
    QVERIFY2(!m_state.FalhaEmail, qPrintable(m_fixture->prompter.texts().join('\n')));
    QVERIFY(m_php.record().value("raw").toString().contains(QStringLiteral("gestor%40velmora.test")));
}

// With OUTO the body becomes HTML: "<" turns into "&lt;" and the line break gains a "<br>" before
// it. With LOOK the same text passes unchanged. The exit code is what the fake mail client
// returns.
void TestMainMail::mailClientHandOff_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("body");
    QTest::newRow("OUTO taken") << "OUTO" << 0 << "<html><body>1 &lt; 2<br>\r\nfim</body></html>";
    QTest::newRow("OUTO no client") << "OUTO" << 3 << "<html><body>1 &lt; 2<br>\r\nfim</body></html>";
    QTest::newRow("LOOK taken") << "LOOK" << 0 << "1 < 2\r\nfim";
}

void TestMainMail::mailClientHandOff()
{
    QFETCH(QString, code);
    QFETCH(int, exitCode);
    QFETCH(QString, body);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Extrato.txt");
    QFile f(file);
    // Opening for writing creates the empty file, so the attachment path names something that
    // exists.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    m_state.ConfigModoServe = code;
    m_state.Destinatarios = {QStringLiteral("gestor@velmora.test")};
    m_state.Anexos = {file};
    m_state.AssuntoEmail = QStringLiteral("Extrato do contrato");
    m_state.CorpoEmail = QStringLiteral("1 < 2\r\nfim");
    QString program;
    QStringList arguments;
    // The lambda writes to locals of this test by reference, so it must not be called after the
    // test returns. It replaces the start of a real mail client.
    mail().setMailClientRunner([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return exitCode;
    });
    mail().ConexaoA();
    // Exit code 0 clears the failure and 3 reports it; the arguments must be the same in both
    // cases.
    QCOMPARE(m_state.FalhaEmail, exitCode != 0);
    QCOMPARE(program, QStringLiteral("xdg-email"));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), m_state.AssuntoEmail,
                                     QStringLiteral("--body"), body, QStringLiteral("--attach"), file,
                                     QStringLiteral("mailto:gestor@velmora.test")}));
}

void TestMainMail::offlineIsTold()
{
    setSettings(QStringLiteral("certa"));
    m_state.ConfigModoServe = QStringLiteral("SMTP");
    m_state.FalhaEmail = false;
    // The first mail() call installs the check that answers true, so this one has to be set after
    // it.
    mail().dispatcher().isConnected = [] { return false; };
    const qsizetype before = m_smtp.messages().size();
    mail().ConexaoA();
    QVERIFY(m_state.FalhaEmail);
    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("Verifique a conexão a internet em sua máquina")});
    // An unchanged count shows that the mail stopped at the connection check and never reached the
    // server.
    QCOMPARE(m_smtp.messages().size(), before);
}

void TestMainMail::reminderMailSender_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("sent") << QStringLiteral("certa") << true;
    QTest::newRow("refused") << QStringLiteral("errada") << false;
}

void TestMainMail::reminderMailSender()
{
    QFETCH(QString, password);
    QFETCH(bool, sent);
    setSettings(password);
    m_state.ConfigModoServe = QStringLiteral("SMTP");
    // What an earlier mail left in the job must not ride along.
    m_state.Anexos = {m_home.path() + QStringLiteral("/Pele.ini")};
    m_state.Destinatarios = {QStringLiteral("outro@velmora.test")};
    // Left as a failure on purpose: the "sent" row passes only if the old flag does not decide the
    // outcome.
    m_state.FalhaEmail = true;
    AlertMail reminder;
    reminder.recipients = {QStringLiteral("gestor@velmora.test")};
    reminder.subject = QStringLiteral("Quorvane - Lembretes");
    reminder.lines = {QStringLiteral("CONTRATO VENCIDO"), QStringLiteral("Contrato: 001/2026")};
    const qsizetype before = m_smtp.messages().size();
    MainAlertMailSender sender(m_state, mail());
    const AlertMailOutcome outcome = sender.send(reminder);

    QCOMPARE(outcome.sent, sent);
    // An error text is present exactly when the mail was not sent.
    QCOMPARE(outcome.error.isEmpty(), sent);
    // Each line ends with CRLF, the last one included.
    QCOMPARE(m_state.CorpoEmail, QStringLiteral("CONTRATO VENCIDO\r\nContrato: 001/2026\r\n"));
    QCOMPARE(m_state.AssuntoEmail, reminder.subject);
    QVERIFY(m_state.Anexos.isEmpty());
    const QList<QJsonObject> all = m_smtp.messages();
    QCOMPARE(all.size(), before + (sent ? 1 : 0));
    if (sent) {
        const QJsonArray to = all.last().value("rcptTos").toArray();
        // The administrator and the reminder's manager; the stale "outro" address would make it
        // three.
        QCOMPARE(to.size(), 2);
        QCOMPARE(to.at(1).toString(), QStringLiteral("gestor@velmora.test"));
        // A single part means the body alone, without the Pele.ini left in Anexos.
        QCOMPARE(all.last().value("parts").toArray().size(), 1);
    }
}

void TestMainMail::managerMailEndToEnd()
{
    // A manager's reminder mail composed from a real alert selection, sent by the main program's
    // dispatcher over SMTP, then dated and logged.
    Selected sel;
    // Selected brings its own database, so the settings go there directly; setSettings would write
    // to m_fixture's.
    QVERIFY(sel.f.db.exec(
        QStringLiteral("UPDATE CONFIGURA SET HOST = ?, PORT = ?, USEDID = ?, PASSWORD = ?, EMAILADMI = ?"),
        {QStringLiteral("127.0.0.1"), m_smtp.port(), QStringLiteral("remetente"), QStringLiteral("certa"), Admin}));
    QVERIFY(sel.f.db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Souza")},
                                                             {QStringLiteral("EMAIL"), QStringLiteral("ana@velmora.test")},
                                                             {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                                                             {QStringLiteral("FREQEMAIL"), 7}}));
    // Both contracts belong to the same manager, so the run has one it should date and one it
    // should leave alone.
    for (const char* contrato : {"002/2026", "003/2026"})
        QVERIFY(sel.f.db.insert(QStringLiteral("GESTORCONTRATO"),
                                {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QString::fromLatin1(contrato)},
                                 {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Souza")}}));

    // State, mail object and sender are declared in order of dependence, so they are destroyed in
    // reverse.
    SharedState state;
    state.ConfigModoServe = QStringLiteral("SMTP");
    MainMail mainMail(state, sel.dm2, &sel.f.prompter);
    mainMail.dispatcher().isConnected = [] { return true; };
    MainAlertMailSender sender(state, mainMail);
    const auto figures = ContractBlockFigures::read(QSqlDatabase::database(sel.f.dm->connectionName()), kToday);
    // Must hold before *figures is dereferenced below.
    QVERIFY(figures);
    ContractAlertBlocks content(sel.sets, {3, 8}, *figures, {QStringLiteral("Prezado(a),")}, std::nullopt);
    const qsizetype before = m_smtp.messages().size();
    const ManagerMailerRun run = ManagerMailer(sel.f.dm->connectionName()).enviaemailgestor(content, sender, kToday);
    QVERIFY2(run.sent == 1, qPrintable(sel.f.prompter.texts().join('\n')));

    const QList<QJsonObject> all = m_smtp.messages();
    QCOMPARE(all.size(), before + 1);
    const QJsonObject message = all.last();
    QCOMPARE(message.value("rcptTos").toArray().last().toString(), QStringLiteral("ana@velmora.test"));
    QCOMPARE(state.AssuntoEmail, QStringLiteral("Quorvane - Lembretes"));
    const QJsonArray parts = message.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    const QByteArray payload = QByteArray::fromBase64(parts.at(0).toObject().value("payload").toString().toLatin1());
    const QString charset = parts.at(0).toObject().value("charset").toString();
    // The accented lines compare correctly only if the bytes are decoded with the charset the part
    // declares: "À" is two bytes in UTF-8 and one in Latin-1.
    const QString body = charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ? QString::fromUtf8(payload)
                                                                                          : QString::fromLatin1(payload);
    for (const QString& line : {QStringLiteral("Prezado(a),"), QStringLiteral("CONTRATO À VENCER"),
                                QStringLiteral("DOCUMENTO PENDENTE"), QStringLiteral("Documento: Certidão negativa de débitos"),
                                QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]")})
        QVERIFY2(body.contains(line), qPrintable(body));
    // Only the contract that gave blocks is dated; the log holds the text that left.
    QCOMPARE(sel.f.db.scalar(QStringLiteral("SELECT LIST(CONTRATO) FROM GESTORCONTRATO WHERE DATAUEMAIL = ?"), {kToday})
                 .toString(),
             QStringLiteral("002/2026"));
    QCOMPARE(sel.f.db.scalar(QStringLiteral("SELECT EMAIL FROM EMAILENVIADOS")).toString(),
             QStringLiteral("ana@velmora.test"));
    // The text is stored as Windows-1252 bytes, so it is decoded before being compared with the
    // body in the state.
    QCOMPARE(Win1252::decode(sel.f.db.scalar(QStringLiteral("SELECT TEXTO FROM EMAILENVIADOS")).toByteArray()),
             state.CorpoEmail);
}

// The class has Q_OBJECT in a source file, so its moc output must be included here, after the
// definition.
QTEST_MAIN(TestMainMail)
#include "tst_mainmail.moc"
