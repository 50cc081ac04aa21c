/*
 * Drives MailDispatcher against servers running on this machine and checks both what reached the
 * peer and what the job and the user were told. initTestCase makes the certificates and starts an
 * SMTP and a PHP peer that later tests share; if it fails, Qt Test runs none of them. A typical
 * test fills a MailJob, takes a MailDispatcher whose callbacks write into the fixture's lists, and
 * calls ConexaoA for a real send or ConexaoTeste for a trial one, with a code that picks the
 * route. The outcome is read from job.failed, from those lists and from the files the peers wrote.
 * The shared SMTP peer keeps its messages for the whole run, so tests compare counts before and
 * after, while the PHP record is cleared first.
 */
#include "MailPeers.h"

#include "mail/CurlTransport.h"
#include "mail/MailDispatcher.h"
#include "mail/MailText.h"

#include <QTest>
#include <QTemporaryDir>

using namespace MailPeers;

namespace {

// Sender of the mails and, in an ordinary SMTP send, also the first envelope recipient, so
// expected recipient lists begin with it.
const QString Admin = QStringLiteral("admin@velmora.test");
const QString User = QStringLiteral("remetente");
// The Ç lies outside ASCII, so a successful log-in also shows that such a password reaches the
// peer intact. The refusal tests look for this text in the warnings, where it must not appear.
const QString Password = QStringLiteral("s3gr3d0-Ç");

// The peer's JSON holds each part's content in base64, which lets a test compare exact bytes, such
// as Latin-1 text that is not valid UTF-8. An absent payload gives an empty array.
QByteArray payload(const QJsonObject& part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("payload")).toString().toLatin1());
}

// A value that is absent or no array gives an empty list, so a malformed record shows up as a
// failed comparison.
QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& s : v.toArray())
        out << s.toString();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls name_data before name,
// once per row for the latter. Peers and recorded lists belong to the one object all tests share,
// so a test must not count on finding them empty.
class TestMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void htmlFromText_data();
    void htmlFromText();

    void smtpMessage_data();
    void smtpMessage();
    void smtpTestMessage();
    void smtpRefused_data();
    void smtpRefused();
    void smtpRefusedMessage();
    void smtpTestNamesTheCause_data();
    void smtpTestNamesTheCause();

    void formPost();
    void formPostFailures_data();
    void formPostFailures();
    void formPostTest();

    void offlineAndUnknownCode_data();
    void offlineAndUnknownCode();
    void desktopClient_data();
    void desktopClient();

private:
    // A dispatcher on the settings given, recording what it tells the user.
    MailDispatcher dispatcher(const MailSettings& settings);
    MailSettings smtpSettings(int port, const QString& caFile) const;

    // Declared ahead of the peers so that it is destroyed after them: the servers stop before the
    // folder with their certificate files is removed.
    QTemporaryDir m_certs;
    Certificate m_trusted;     // the server's certificate, named in the settings
    Certificate m_stranger;    // a certificate nobody trusts
    Certificate m_otherName;   // trusted, but for another host name
    SmtpPeer m_smtp;
    PhpPeer m_php;
    // Written by the callbacks that dispatcher() installs and emptied on its next call, so they
    // describe the latest dispatcher only.
    QStringList m_informed, m_warned;
    // Which row of settings was asked for, in order. Its size also shows whether the settings were
    // read at all.
    QList<MailDispatcher::SettingsRow> m_rowsRead;
};

void TestMail::initTestCase()
{
    m_trusted = makeCertificate(m_certs.path(), QStringLiteral("trusted"), QStringLiteral("127.0.0.1"));
    m_stranger = makeCertificate(m_certs.path(), QStringLiteral("stranger"), QStringLiteral("127.0.0.1"));
    m_otherName = makeCertificate(m_certs.path(), QStringLiteral("othername"), QStringLiteral("mail.example.org"));
    // makeCertificate returns empty paths when openssl fails; stopping here gives a clearer
    // message than a TLS error in a later test.
    QVERIFY2(!m_trusted.cert.isEmpty() && !m_stranger.cert.isEmpty() && !m_otherName.cert.isEmpty(),
             "openssl could not make the test certificates");
    QVERIFY2(m_smtp.start(m_trusted, User, Password), "the SMTP peer (python3-aiosmtpd) did not start");
    QVERIFY2(m_php.start(), "the PHP built-in server (php-cli) did not start");
}

// Clears the recorded lists, so a second call within one test drops what the first dispatcher
// reported. The callbacks capture this and must not outlive the fixture. desktopClient is left
// unset; tests that need it set it themselves.
MailDispatcher TestMail::dispatcher(const MailSettings& settings)
{
    m_informed.clear();
    m_warned.clear();
    m_rowsRead.clear();
    MailDispatcher d;
    d.isConnected = [] { return true; };
    // The settings are captured by copy, so the caller may change its own afterwards without
    // effect. Every row gets the same answer; the row is only noted.
    d.settings = [this, settings](MailDispatcher::SettingsRow row) {
        m_rowsRead << row;
        return settings;
    };
    d.inform = [this](const QString& t) { m_informed << t; };
    d.warn = [this](const QString& t) { m_warned << t; };
    return d;
}

// Settings that succeed with the shared peer when given its port and m_trusted.cert. The refusal
// tests start from these and spoil one value, so that value alone explains the failure.
MailSettings TestMail::smtpSettings(int port, const QString& caFile) const
{
    MailSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = User;
    s.password = Password;
    s.adminAddress = Admin;
    s.caFile = caFile;
    return s;
}

void TestMail::htmlFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("markup escaped") << "a<b>&c" << "a&lt;b&gt;&amp;c";
    // Text that already looks like an entity is escaped again: the & of "&amp;" becomes "&amp;",
    // giving "&amp;amp;", so the reader sees what was typed.
    QTest::newRow("entities stay text") << "&amp;" << "&amp;amp;";
    // CR LF, a lone LF and a lone CR each count as one break and become "<br>" plus CR LF. The CR
    // LF pair must not yield two breaks.
    QTest::newRow("line breaks kept") << "um\r\ndois\ntrês\r" << "um<br>\r\ndois<br>\r\ntrês<br>\r\n";
    QTest::newRow("blanks kept") << "  A   B" << "  A   B";
}

// The Latin-1 check uses no column, so it repeats with each row. In it ç and ã become the bytes E7
// and E3, while €, U+20AC, becomes its decimal reference 8364.
void TestMail::htmlFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(MailText::htmlFromText(text), html);
    // Latin-1 characters are one byte each; the others become references, never "?".
    QCOMPARE(MailText::latin1Html(QStringLiteral("ação € “x”")),
             QByteArray("a\xe7\xe3o &#8364; &#8220;x&#8221;"));
}

void TestMail::smtpMessage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("body only") << QStringList();
    // The ó in the second name checks that a file name outside ASCII comes back unchanged from the
    // message headers.
    QTest::newRow("two attachments") << QStringList{QStringLiteral("Extrato.txt"), QStringLiteral("Relatório.pdf")};
}

void TestMail::smtpMessage()
{
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    MailJob job;
    job.recipients = {QStringLiteral("gestor@velmora.test"), QStringLiteral("fiscal@velmora.test"),
                      QStringLiteral("contato@velmora.test")};
    // Set to a text that must not turn up: the header checked below is the fixed "Quorvane".
    job.subject = QStringLiteral("Assunto que o SMTP não usa");
    job.body = QStringLiteral("Contrato 2024/001 <ativo> & vencido\r\nValor: € 1.000,00 — ação");
    QList<QByteArray> contents;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = dir.path() + QLatin1Char('/') + files.at(i);
        // f closes at the end of each pass, so the content is on disk before the dispatcher is
        // asked to send it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The number and the repeated letter differ per file, a for the first and b for the
        // second, so swapped attachments would be noticed.
        contents << QByteArray("conteúdo ") + QByteArray::number(i) + QByteArray(3000, char('a' + i)) + "\x00\xff";
        f.write(contents.last());
        job.attachments << path;
    }
    // Starts as failed, so the check after the send passes only if the dispatcher clears it.
    job.failed = true;

    const qsizetype before = m_smtp.messages().size();
    MailDispatcher d = dispatcher(smtpSettings(m_smtp.port(), m_trusted.cert));
    d.ConexaoA(job, QStringLiteral("SMTP"));
    QVERIFY2(!job.failed, qPrintable(m_warned.join('\n')));
    QVERIFY(m_warned.isEmpty());
    // One send reads the settings once, from the first row.
    QCOMPARE(m_rowsRead, QList<MailDispatcher::SettingsRow>{MailDispatcher::SettingsRow::First});

    const QList<QJsonObject> all = m_smtp.messages();
    QCOMPARE(all.size(), before + 1);
    const QJsonObject m = all.last();
    QVERIFY(m.value("authenticated").toBool());
    QCOMPARE(m.value("mailFrom").toString(), Admin);
    // The administrator is put ahead of the job's three addresses, so the envelope holds four.
    QCOMPARE(strings(m.value("rcptTos")), QStringList{Admin} + job.recipients);
    const QJsonObject h = m.value("headers").toObject();
    QCOMPARE(h.value("From").toString(), QStringLiteral("\"Quorvane\" <admin@velmora.test>"));
    QCOMPARE(h.value("Reply-To").toString(), QStringLiteral("<admin@velmora.test>"));
    QCOMPARE(h.value("Subject").toString(), QStringLiteral("Quorvane"));
    QVERIFY(h.value("To").toString().startsWith(QStringLiteral("<admin@velmora.test>, <gestor@velmora.test>")));
    QVERIFY(!h.value("Date").toString().isEmpty());
    // The type stays multipart/mixed in the "body only" row too, where the body is the single
    // part.
    QCOMPARE(m.value("contentType").toString(), QStringLiteral("multipart/mixed"));

    const QJsonArray parts = m.value("parts").toArray();
    QCOMPARE(parts.size(), 1 + files.size());
    const QJsonObject body = parts.at(0).toObject();
    QCOMPARE(body.value("contentType").toString(), QStringLiteral("text/html"));
    QCOMPARE(body.value("charset").toString(), QStringLiteral("iso-8859-1"));
    // The body is escaped, its line break becomes <br>, and it is wrapped in a bare HTML page. €
    // and the long dash have no Latin-1 byte and become &#8364; and &#8212;, while ç and ã are
    // single bytes, matching the declared charset.
    QCOMPARE(payload(body),
             QByteArray("<html><head></head><body>Contrato 2024/001 &lt;ativo&gt; &amp; vencido<br>\r\n"
                        "Valor: &#8364; 1.000,00 &#8212; a\xe7\xe3o</body></html>"));
    // Part 0 is the body, so attachment i is part 1 + i, in the job's order.
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject part = parts.at(1 + i).toObject();
        QCOMPARE(part.value("filename").toString(), files.at(i));
        QCOMPARE(payload(part), contents.at(i));
    }
}

// A trial send uses testRecipient with a fixed subject and body. The job's recipients, body and
// attachments are filled with values that must have no effect; the attachment path does not exist,
// which would make an ordinary send fail.
void TestMail::smtpTestMessage()
{
    MailJob job;
    job.recipients = {QStringLiteral("nao-usado@velmora.test")};
    job.testRecipient = QStringLiteral("teste@velmora.test");
    job.body = QStringLiteral("corpo que o teste não usa");
    job.attachments = {QStringLiteral("/nao/existe.txt")};
    const qsizetype before = m_smtp.messages().size();
    MailDispatcher d = dispatcher(smtpSettings(m_smtp.port(), m_trusted.cert));
    d.ConexaoTeste(job, QStringLiteral("SMTP"));
    QVERIFY2(!job.failed, qPrintable(m_warned.join('\n')));
    // The mail settings window's values are tried as they stand, before they are saved.
    QCOMPARE(m_rowsRead, QList<MailDispatcher::SettingsRow>{MailDispatcher::SettingsRow::AsEdited});

    const QList<QJsonObject> all = m_smtp.messages();
    QCOMPARE(all.size(), before + 1);
    const QJsonObject m = all.last();
    // The administrator is not added here, unlike in an ordinary send.
    QCOMPARE(strings(m.value("rcptTos")), QStringList{QStringLiteral("teste@velmora.test")});
    const QJsonObject h = m.value("headers").toObject();
    QCOMPARE(h.value("Subject").toString(), QStringLiteral("Quorvane - Teste de envio de e-mail"));
    // A header the message lacks reads as an empty string, so this checks that the trial mail
    // carries no Reply-To.
    QCOMPARE(h.value("Reply-To").toString(), QString());
    const QJsonArray parts = m.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.at(0).toObject().value("charset").toString(), QStringLiteral("iso-8859-1"));
    QCOMPARE(payload(parts.at(0).toObject()),
             QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                        "</head><body>Teste de envio de email</body></html>"));
}

void TestMail::smtpRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("warning");   // after "Erro na conexão e/ou autenticação: "
    // Reading the fixture here works because Qt Test runs initTestCase before it asks for any
    // test's rows.
    const QString trusted = m_trusted.cert;
    QTest::newRow("wrong password") << "errada" << trusted << "127.0.0.1"
                                    << "535 5.7.8 Authentication credentials invalid";
    // The settings name the stranger's certificate as the one to trust while the server presents
    // m_trusted, so verification fails although the host address matches.
    QTest::newRow("certificate of a stranger") << Password << m_stranger.cert << "127.0.0.1" << "SSL certificate";
    QTest::newRow("only the system's certificates") << Password << QString() << "127.0.0.1" << "SSL certificate";
    // The ":closed" ending is a mark for smtpRefused, which then swaps in an unused port. The host
    // in the settings stays 127.0.0.1.
    QTest::newRow("nothing listening") << Password << trusted << "127.0.0.1:closed" << "Failed to connect";
}

// A connection or log-in that fails must mark the job failed, deliver nothing and raise exactly
// one warning, with no information box.
void TestMail::smtpRefused()
{
    QFETCH(QString, password);
    QFETCH(QString, caFile);
    QFETCH(QString, host);
    QFETCH(QString, warning);
    MailSettings s = smtpSettings(m_smtp.port(), caFile);
    s.password = password;
    // freePort binds a port and releases it again, so a connection there is expected to be
    // refused.
    if (host.endsWith(QLatin1String(":closed")))
        s.port = freePort();
    MailJob job;
    job.recipients = {QStringLiteral("gestor@velmora.test")};
    job.body = QStringLiteral("x");
    const qsizetype before = m_smtp.messages().size();
    MailDispatcher d = dispatcher(s);
    d.ConexaoA(job, QStringLiteral("SMTP"));
    QVERIFY(job.failed);
    QCOMPARE(m_smtp.messages().size(), before);
    QCOMPARE(m_warned.size(), 1);
    const QString prefix = QStringLiteral("Erro na conexão e/ou autenticação: ");
    // Only the start is compared, since the client's text goes on with details such as the port.
    QVERIFY2(m_warned.first().startsWith(prefix + warning), qPrintable(m_warned.first()));
    QVERIFY(!m_warned.first().contains(Password));
    QVERIFY(m_informed.isEmpty());
}

void TestMail::smtpRefusedMessage()
{
    // A certificate for another host name is refused although it is trusted.
    {
        // The settings trust the very certificate this server presents, so the host name is the
        // one thing left to refuse. It needs its own peer because the shared one presents
        // m_trusted.
        Certificate other = m_otherName;
        SmtpPeer peer;
        QVERIFY(peer.start(other, User, Password));
        MailJob job;
        MailDispatcher d = dispatcher(smtpSettings(peer.port(), other.cert));
        d.ConexaoA(job, QStringLiteral("SMTP"));
        QVERIFY(job.failed);
        QCOMPARE(m_warned.size(), 1);
        QVERIFY2(m_warned.first().contains(QStringLiteral("127.0.0.1")), qPrintable(m_warned.first()));
        QVERIFY(peer.messages().isEmpty());
    }
    // A message that cannot leave after the log-in (its attachment is gone) fails without a box.
    MailJob job;
    job.attachments = {QStringLiteral("/nao/existe.pdf")};
    // This call also empties m_warned, which still holds the warning from the first half; without
    // that, the check for no warning would fail.
    MailDispatcher d = dispatcher(smtpSettings(m_smtp.port(), m_trusted.cert));
    d.ConexaoA(job, QStringLiteral("SMTP"));
    QVERIFY(job.failed);
    QVERIFY(m_warned.isEmpty());
}

// Most rows stop inside the bracket because the client's text varies after that point; the wrong
// password row gives the whole warning.
void TestMail::smtpTestNamesTheCause_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("warning");   // the cause in words, then the client's text in brackets
    QTest::newRow("nothing listening") << "closed"
        << "Erro na conexão e/ou autenticação: Conexão recusada pelo servidor (Failed to connect";
    QTest::newRow("certificate of a stranger") << "stranger"
        << "Erro na conexão e/ou autenticação: Certificado do servidor não confiável (SSL certificate";
    QTest::newRow("wrong password") << "password"
        << "Erro na conexão e/ou autenticação: Conta recusada pelo servidor (usuário ou senha) (535 5.7.8 "
           "Authentication credentials invalid)";
    QTest::newRow("silent after the message") << "silent"
        << "Erro ao enviar a mensagem: O servidor não respondeu (";
}

// The mail settings' test is where the settings are mended: its warning names the cause before
// the client's text. The mails of a run keep the client's text alone.
void TestMail::smtpTestNamesTheCause()
{
    QFETCH(QString, case_);
    QFETCH(QString, warning);
    // Started in the "silent" row only. In the others its destructor finds no running process and
    // does nothing.
    StalledPeer silent;
    MailSettings s = smtpSettings(m_smtp.port(), m_trusted.cert);
    if (case_ == QLatin1String("closed"))
        s.port = freePort();
    else if (case_ == QLatin1String("stranger"))
        s.caFile = m_stranger.cert;
    else if (case_ == QLatin1String("password"))
        s.password = QStringLiteral("errada");
    else if (case_ == QLatin1String("silent")) {
        QVERIFY(silent.startSmtp(m_trusted, User, Password));
        s.port = silent.port();
        // Shortens the waits so that a server that never answers is given up on quickly. The
        // deadlines are set on the class, not on this dispatcher, so they would also apply to
        // later tests.
        CurlTransport::setDeadlines({5, 1});
    }
    MailJob job;
    job.testRecipient = QStringLiteral("teste@velmora.test");
    MailDispatcher d = dispatcher(s);
    d.ConexaoTeste(job, QStringLiteral("SMTP"));
    // Put back before the first check: a failing QVERIFY returns from the function at once and
    // would leave the short deadlines in force for the tests that follow.
    CurlTransport::setDeadlines({});
    QVERIFY(job.failed);
    QCOMPARE(m_warned.size(), 1);
    QVERIFY2(m_warned.first().startsWith(warning), qPrintable(m_warned.first()));
    QVERIFY(!m_warned.first().contains(Password));
}

void TestMail::formPost()
{
    MailSettings s;
    s.adminAddress = Admin;
    s.phpServer = m_php.url();
    MailJob job;
    job.recipients = {QStringLiteral("gestor@velmora.test"), QStringLiteral("fiscal+1@velmora.test")};
    job.subject = QStringLiteral("Vencimentos & avisos");
    job.body = QStringLiteral("Linha 1 = ação\r\nLinha 2: 50% <ok>");
    // This file exists, yet the script must count no uploads: the form route leaves attachments
    // out and the send still succeeds.
    job.attachments = {QStringLiteral(VELMORA_MAIL_PEERS "/php/email.php")};
    job.failed = true;
    // Removes the record of an earlier post, which could otherwise pass for this one.
    m_php.clearRecord();
    MailDispatcher d = dispatcher(s);
    d.ConexaoA(job, QStringLiteral("PHP"));
    QVERIFY(!job.failed);

    const QJsonObject r = m_php.record();
    QCOMPARE(r.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(r.value("contentType").toString(), QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(r.value("files").toInt(), 0);
    // The raw text is compared because PHP keeps only the last of several fields with the same
    // name, which would hide the first destinatario. A space is sent as %20 and a plus as %2B, and
    // ç and ã travel as UTF-8, %C3%A7%C3%A3, not as Latin-1 like the SMTP body.
    QCOMPARE(r.value("raw").toString(),
             QStringLiteral("destinatario=gestor%40velmora.test&destinatario=fiscal%2B1%40velmora.test"
                            "&remetente=admin%40velmora.test&assunto=Vencimentos%20%26%20avisos"
                            "&mensagem=Linha%201%20%3D%20a%C3%A7%C3%A3o%0D%0ALinha%202%3A%2050%25%20%3Cok%3E"));
    const QJsonObject post = r.value("post").toObject();
    QCOMPARE(post.value("mensagem").toString(), job.body);
    QCOMPARE(post.value("assunto").toString(), job.subject);
}

// The rows starting with a slash are added to the PHP peer's address: /falha holds a script that
// answers with an error, and /nada was never created. The other two are marks that
// formPostFailures turns into full addresses.
void TestMail::formPostFailures_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("error reply") << "/falha";
    QTest::newRow("no script") << "/nada";
    QTest::newRow("nothing listening") << "closed";
    QTest::newRow("not http") << "ftp";
}

void TestMail::formPostFailures()
{
    QFETCH(QString, server);
    MailSettings s;
    s.adminAddress = Admin;
    if (server == QLatin1String("closed"))
        s.phpServer = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
    else if (server == QLatin1String("ftp"))
        s.phpServer = QStringLiteral("ftp://127.0.0.1:%1").arg(freePort());
    else
        s.phpServer = m_php.url() + server;
    MailJob job;
    job.recipients = {QStringLiteral("gestor@velmora.test")};
    MailDispatcher d = dispatcher(s);
    d.ConexaoA(job, QStringLiteral("PHP"));
    QVERIFY(job.failed);
    // On this route a failure shows in job.failed alone, even when the server cannot be reached,
    // whereas SMTP warns about that.
    QVERIFY(m_warned.isEmpty() && m_informed.isEmpty());
}

// The trial post replaces the recipients with the administrator but keeps the job's subject and
// body, unlike the SMTP trial with its fixed texts.
void TestMail::formPostTest()
{
    MailSettings s;
    s.adminAddress = Admin;
    s.phpServer = m_php.url();
    MailJob job;
    job.recipients = {QStringLiteral("outro@velmora.test"), QStringLiteral("mais@velmora.test")};
    job.subject = QStringLiteral("Teste");
    job.body = QStringLiteral("Corpo");
    m_php.clearRecord();
    MailDispatcher d = dispatcher(s);
    d.ConexaoTeste(job, QStringLiteral("PHP"));
    QVERIFY(!job.failed);
    QCOMPARE(m_php.record().value("raw").toString(),
             QStringLiteral("destinatario=admin%40velmora.test&remetente=admin%40velmora.test&assunto=Teste&mensagem=Corpo"));
    // The job keeps the single address afterwards.
    QCOMPARE(job.recipients, QStringList{Admin});
}

void TestMail::offlineAndUnknownCode_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("test");
    QTest::newRow("offline") << false << "SMTP" << false;
    QTest::newRow("offline test") << false << "PHP" << true;
    // Codes are matched by exact case, so "smtp" is as unknown as "MAPI".
    QTest::newRow("lower case code") << true << "smtp" << false;
    QTest::newRow("empty code") << true << "" << false;
    QTest::newRow("unknown test code") << true << "MAPI" << true;
}

void TestMail::offlineAndUnknownCode()
{
    QFETCH(bool, online);
    QFETCH(QString, code);
    QFETCH(bool, test);
    // Both the SMTP and the PHP settings would work, so a send that wrongly went ahead would leave
    // a trace in one of the peers.
    MailSettings s = smtpSettings(m_smtp.port(), m_trusted.cert);
    s.phpServer = m_php.url();
    MailDispatcher d = dispatcher(s);
    // Replaces the answer that dispatcher() installed, which is true.
    d.isConnected = [online] { return online; };
    int handed = 0;
    d.desktopClient = [&handed](const DesktopMail&) { ++handed; return true; };
    MailJob job;
    job.failed = false;   // the previous send went out
    const qsizetype before = m_smtp.messages().size();
    m_php.clearRecord();
    if (test)
        d.ConexaoTeste(job, code);
    else
        d.ConexaoA(job, code);
    QVERIFY(job.failed);
    // Being offline informs the user once; an unknown code fails without a word.
    QCOMPARE(m_informed, online ? QStringList() : QStringList{QStringLiteral("Verifique a conexão a internet em sua máquina")});
    QVERIFY(m_warned.isEmpty());
    // Both cases are turned away before the settings are read.
    QVERIFY(m_rowsRead.isEmpty());
    QCOMPARE(handed, 0);
    QCOMPARE(m_smtp.messages().size(), before);
    QVERIFY(m_php.record().isEmpty());
}

void TestMail::desktopClient_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("test");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("attachments");
    const QStringList to{QStringLiteral("gestor@velmora.test"), QStringLiteral("cc:fiscal@velmora.test")};
    const QStringList files{QStringLiteral("/tmp/Extrato.txt")};
    // The HTML form of the job's body "a < b", line break, "ç". OUTO hands this form over, while
    // LOOK hands over the text unchanged.
    const QString html = QStringLiteral("<html><body>a &lt; b<br>\r\nç</body></html>");
    QTest::newRow("OUTO") << "OUTO" << false << true << to << "Extrato" << html << files;
    QTest::newRow("OUTO refused") << "OUTO" << false << false << to << "Extrato" << html << files;
    QTest::newRow("LOOK") << "LOOK" << false << true << to << "Extrato" << "a < b\nç" << files;
    // A trial replaces the recipients and subject and drops the attachments, but the body is still
    // the job's own.
    QTest::newRow("OUTO test") << "OUTO" << true << true << QStringList{Admin} << "Teste de envio de email" << html
                               << QStringList();
    QTest::newRow("LOOK test") << "LOOK" << true << true << QStringList{Admin} << "Teste de envio de email"
                               << "a < b\nç" << QStringList();
}

// Checks the mail handed to the callback field by field. The "cc:" prefix of a recipient must pass
// through untouched, as splitting it off is not done on this side.
void TestMail::desktopClient()
{
    QFETCH(QString, code);
    QFETCH(bool, test);
    QFETCH(bool, taken);
    QFETCH(QStringList, recipients);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, attachments);
    MailSettings s;
    s.adminAddress = Admin;
    MailDispatcher d = dispatcher(s);
    QList<DesktopMail> handed;
    d.desktopClient = [&](const DesktopMail& m) { handed << m; return taken; };
    MailJob job;
    job.recipients = {QStringLiteral("gestor@velmora.test"), QStringLiteral("cc:fiscal@velmora.test")};
    job.attachments = {QStringLiteral("/tmp/Extrato.txt")};
    job.subject = QStringLiteral("Extrato");
    job.body = QStringLiteral("a < b\nç");
    // Starts as the opposite of the expected result, so the dispatcher has to write it in either
    // case: taken gives false, refused gives true.
    job.failed = taken;
    if (test)
        d.ConexaoTeste(job, code);
    else
        d.ConexaoA(job, code);
    QCOMPARE(job.failed, !taken);
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().recipients, recipients);
    QCOMPARE(handed.first().subject, subject);
    QCOMPARE(handed.first().body, body);
    QCOMPARE(handed.first().attachments, attachments);
    // The first row is read even for a trial, where the SMTP route takes the values as edited.
    QCOMPARE(m_rowsRead, QList<MailDispatcher::SettingsRow>{MailDispatcher::SettingsRow::First});

    // Without a mail client to hand to, nothing leaves.
    MailDispatcher none = dispatcher(s);
    // Reset so that the failure seen next comes from this send. The dispatcher used here has no
    // desktopClient callback.
    job.failed = false;
    none.ConexaoA(job, code);
    QVERIFY(job.failed);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
