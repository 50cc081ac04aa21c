// The alerts program's transports against the real peers: the SMTP mail's headers, charset, body
// and attachments in both list modes, its priority and read receipt, its refused log-in and
// certificate; the mail script's form; an offline machine; addresses that would break a header.
#include "AlertsMailSender.h"
#include "BrevaltoFixture.h"
#include "MailPeers.h"
#include "PassHarness.h"
#include "VerificaAlertas.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace MailPeers;

namespace {

// The sender the SMTP job is set up with. The tests look for this one address in the envelope,
// From, Reply-To and the read receipt, and in the whole pass it is also where the administrator's
// digest goes.
const QString Admin = QStringLiteral("alertas@orgao.test");
const QString User = QStringLiteral("alertas");
// Holds characters outside ASCII, so a log-in that encoded the password differently from what the
// peer was started with would be refused.
const QString Password = QStringLiteral("s3nh@-Ç");
// The blank lines are a single space, not empty strings. The body check compares line by line, so
// the difference counts.
const QStringList Closing{QStringLiteral(" "), QStringLiteral("Favor verificar os prazos."), QStringLiteral(" ")};

// Undoes the base64 of the peer's JSON and returns raw bytes. The caller picks the charset: the
// tests read them as Latin-1, since that is the charset they expect the mail to declare.
QByteArray payload(const QJsonObject& part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("payload")).toString().toLatin1());
}

// The values of a header, every time it came.
QStringList header(const QJsonObject& message, const QString& name)
{
    // Repeated headers are kept instead of the first match, so comparing with a one-item list also
    // proves the header came once, and comparing with an empty list proves it is absent.
    QStringList out;
    for (const QJsonValue& h : message.value(QStringLiteral("allHeaders")).toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            out << pair.at(1).toString();
    }
    return out;
}

// Builds a mail whose accented letters exist in ISO-8859-1, so the body tests see whether they
// survive the charset. The salutation is expected in SMTP bodies but not in the script's message
// field.
AlertMail reminder(const QString& to, const QStringList& attachments = {})
{
    AlertMail mail;
    mail.recipients = {to};
    mail.salutation = QStringLiteral("João Gestor");
    mail.lines = {QStringLiteral("Contratos vencidos"), QStringLiteral("2026 / 12/2026 - Manutenção predial")};
    mail.attachments = attachments;
    return mail;
}

} // namespace

// The peers and certificates are made once in initTestCase and shared by the tests after it. The
// SMTP peer's messages pile up from row to row, so tests compare with a count taken beforehand.
// The script's peer holds one record, which tests clear before checking that a post came or did
// not come.
class TestBrevaltoMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void smtpMail_data();
    void smtpMail();
    void smtpRefused_data();
    void smtpRefused();
    void phpPost();
    void phpFailure();
    void offlineAndBadAddresses_data();
    void offlineAndBadAddresses();
    void wholePass_data();
    void wholePass();

private:
    AlertsMailJob smtpJob(const QString& tipo) const;
    AlertsMailSender sender(const AlertsMailJob& job, bool online = true);

    // Declared first, so it is destroyed last: the folder with the certificate files outlives the
    // peers started from them.
    QTemporaryDir m_dir;
    Certificate m_trusted, m_stranger;
    SmtpPeer m_smtp;
    PhpPeer m_php;
    // Filled by the callbacks of the senders made here and emptied each time sender() is called,
    // so they describe the latest sender as long as an earlier one is no longer used.
    QStringList m_log, m_errors, m_balloons;
};

void TestBrevaltoMail::initTestCase()
{
    m_trusted = makeCertificate(m_dir.path(), QStringLiteral("trusted"), QStringLiteral("127.0.0.1"));
    m_stranger = makeCertificate(m_dir.path(), QStringLiteral("stranger"), QStringLiteral("127.0.0.1"));
    // A failure in initTestCase stops Qt Test from running the other tests, which would have no
    // peer to talk to.
    QVERIFY2(!m_trusted.cert.isEmpty() && !m_stranger.cert.isEmpty(), "openssl could not make the certificates");
    QVERIFY2(m_smtp.start(m_trusted, User, Password), "the SMTP peer did not start");
    QVERIFY2(m_php.start(), "the PHP peer did not start");
}

// A complete, working SMTP job against the local peer; tests then spoil or change single settings.
// It reads the peer's port, so the peer must already be started. The argument is the list mode:
// "T" puts the lists in the body, "P" attaches files.
AlertsMailJob TestBrevaltoMail::smtpJob(const QString& tipo) const
{
    AlertsMailJob job;
    job.settings.modoserve = QStringLiteral("SMTP");
    job.settings.hostsmtp = QStringLiteral("127.0.0.1");
    job.settings.portasmtp = m_smtp.port();
    job.settings.userid = User;
    job.settings.senhaid = Password;
    job.settings.emailadministrador = Admin;
    job.settings.TipoArqEnvio = tipo;
    job.Memo2 = Closing;
    // Deliberately different from the subject smtpMail expects, "Quorvane - Alertas": the SMTP
    // mail does not take its subject from here, while the script's post does.
    job.assunto = QStringLiteral("Quorvane - Lembretes");
    // The peer's own certificate serves as the trust anchor, so the connection is verified without
    // relying on the machine's certificate store.
    job.caFile = m_trusted.cert;
    return job;
}

AlertsMailSender TestBrevaltoMail::sender(const AlertsMailJob& job, bool online)
{
    m_log.clear();
    m_errors.clear();
    m_balloons.clear();
    // The callbacks go in the order log, error panel, balloon, online check. The first three write
    // to this object's lists; the online flag is captured by value because the parameter is gone
    // by the time the returned sender asks for it.
    return AlertsMailSender(job, {[this](const QString& m) { m_log << m; }, [this](const QString& m) { m_errors << m; },
                                  [this](const QString& m) { m_balloons << m; }, [online] { return online; }});
}

void TestBrevaltoMail::smtpMail_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("prioridade");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("xPriority");
    QTest::addColumn<bool>("withFiles");

    // The header's number is the setting plus two: 0 gives "2 (High)", 1 gives "3 (Normal)", 2
    // gives "4 (Low)". This row also hands files to a text-mode mail, which must leave them out.
    QTest::newRow("texto, alta, com confirmação") << "T" << 0 << true << "2 (High)" << true;
    QTest::newRow("pdf, baixa") << "P" << 2 << false << "4 (Low)" << true;
    QTest::newRow("pdf, normal, com confirmação") << "P" << 1 << true << "3 (Normal)" << true;
    // A contact's mail has no files: its blocks go in the body in either mode.
    QTest::newRow("pdf, mail sem arquivos") << "P" << 1 << false << "3 (Normal)" << false;
}

void TestBrevaltoMail::smtpMail()
{
    QFETCH(QString, tipo);
    QFETCH(int, prioridade);
    QFETCH(bool, receipt);
    QFETCH(QString, xPriority);
    QFETCH(bool, withFiles);
    // Removed when the function ends, so the files are still on disk while the mail is being sent.
    QTemporaryDir files;
    QStringList attachments;
    for (const QString& name : {QStringLiteral("Contratos_Vencidos.pdf"), QStringLiteral("Eventos_à_Vencer.pdf"),
                                QStringLiteral("Pagamentos.pdf")}) {
        // The file object closes at the end of each turn, which flushes its contents before the
        // sender reads them. The name with "à" checks that a non-ASCII file name survives the
        // attachment's header.
        QFile f(files.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 " + name.toUtf8());
        attachments << f.fileName();
    }
    AlertsMailJob job = smtpJob(tipo);
    job.boxes.prioridade = prioridade;
    job.boxes.CheckBox3 = receipt;
    // Earlier rows and tests have left messages in the peer, so the check is for one more than
    // this and not for a total of one.
    const qsizetype before = m_smtp.messages().size();
    AlertsMailSender s = sender(job);
    if (!withFiles)
        attachments.clear();
    // Files travel when both conditions hold. "T" with three files and "P" with none both give
    // false, and then the blocks of lines are expected in the body.
    const bool attached = tipo == QLatin1String("P") && withFiles;
    const AlertMailOutcome outcome = s.send(reminder(QStringLiteral("gestor@orgao.test"), attachments));
    QVERIFY2(outcome.sent, qPrintable(outcome.error));
    QVERIFY(m_log.isEmpty());

    const QList<QJsonObject> messages = m_smtp.messages();
    // Checked before last() is called, which needs a list that is not empty.
    QCOMPARE(messages.size(), before + 1);
    const QJsonObject m = messages.last();
    QCOMPARE(m.value(QStringLiteral("mailFrom")).toString(), Admin);
    QCOMPARE(m.value(QStringLiteral("rcptTos")).toArray().size(), 1);
    QCOMPARE(header(m, QStringLiteral("To")), QStringList{QStringLiteral("<gestor@orgao.test>")});
    QCOMPARE(header(m, QStringLiteral("From")), QStringList{QStringLiteral("\"Quorvane\" <%1>").arg(Admin)});
    QCOMPARE(header(m, QStringLiteral("Reply-To")), QStringList{QStringLiteral("<%1>").arg(Admin)});
    // The fixed subject of the SMTP mail, not the "Quorvane - Lembretes" given in the job.
    QCOMPARE(header(m, QStringLiteral("Subject")), QStringList{QStringLiteral("Quorvane - Alertas")});
    QCOMPARE(header(m, QStringLiteral("X-Priority")), QStringList{xPriority});
    QCOMPARE(header(m, QStringLiteral("Disposition-Notification-To")),
             receipt ? QStringList{QStringLiteral("<%1>").arg(Admin)} : QStringList{});

    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    const QJsonObject body = parts.at(0).toObject();
    QCOMPARE(body.value(QStringLiteral("contentType")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(body.value(QStringLiteral("charset")).toString().toLower(), QStringLiteral("iso-8859-1"));
    // The first part is the text body, with lines ended by CRLF. Decoding as Latin-1 turns each
    // byte into one character, so a body sent as UTF-8 would show "ã" as two and fail the
    // comparison.
    const QStringList lines = QString::fromLatin1(payload(body)).split(QStringLiteral("\r\n"));
    QStringList expected{QStringLiteral("João Gestor,"), QStringLiteral(" ")};
    if (attached)
        expected << QStringLiteral("Em anexo o(s) arquivo(s) com a situação de contratos vencidos, à vencer e outros.")
                 << QStringLiteral(" ");
    else
        expected << QStringLiteral("Contratos vencidos") << QStringLiteral("2026 / 12/2026 - Manutenção predial")
                 << QStringLiteral("-------------------------------------------------- ");
    // The empty string at the end stands for what split() returns after the body's final CRLF.
    // Without it the expected list would be one item short.
    expected << QStringLiteral("Quorvane") << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]")
             << QStringLiteral(" ") << Closing << QStringLiteral(" ") << QString();
    QCOMPARE(lines, expected);

    QStringList names;
    // Starts at 1 because part 0 is the body. The comparison below also fixes the order of the
    // attachments.
    for (qsizetype i = 1; i < parts.size(); ++i)
        names << parts.at(i).toObject().value(QStringLiteral("filename")).toString();
    QCOMPARE(names, attached ? (QStringList{QStringLiteral("Contratos_Vencidos.pdf"),
                                                              QStringLiteral("Eventos_à_Vencer.pdf"),
                                                              QStringLiteral("Pagamentos.pdf")})
                                               : QStringList{});
}

// Each row breaks one thing and leaves the other right, so a refusal can be put down to that one
// cause.
void TestBrevaltoMail::smtpRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("senha errada") << "errada" << true;
    QTest::newRow("certificado não confiável") << Password << false;
}

void TestBrevaltoMail::smtpRefused()
{
    QFETCH(QString, password);
    QFETCH(bool, trusted);
    AlertsMailJob job = smtpJob(QStringLiteral("T"));
    job.settings.senhaid = password;
    job.caFile = trusted ? m_trusted.cert : m_stranger.cert;
    const qsizetype before = m_smtp.messages().size();
    AlertsMailSender s = sender(job);
    const AlertMailOutcome outcome = s.send(reminder(QStringLiteral("gestor@orgao.test")));
    QVERIFY(!outcome.sent);
    QCOMPARE(m_smtp.messages().size(), before);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Erro na conexão ou autenticação: ")), qPrintable(m_errors.first()));
    // The prefix alone is not enough: some reason from the transport has to follow it.
    QVERIFY(m_errors.first().size() > QStringLiteral("Erro na conexão ou autenticação: ").size());
    // The panel is never saved: the log keeps the same line, and never the password.
    QCOMPARE(m_log, m_errors);
    QVERIFY(!m_log.first().contains(Password));
}

// Sends through the script with settings read from a real database, then checks the form field by
// field and the cookie on a second post.
void TestBrevaltoMail::phpPost()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(setSettings(db, phpSettings(QStringLiteral("primeiro@orgao.test"))));
    PassHarness h(QDate(2026, 3, 20));
    QVERIFY(h.open(db));
    // The sender is read when the mail goes, not when the database was opened.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET EMAILADMI = ?"), {QStringLiteral("agora@orgao.test")}));

    AlertsMailJob job;
    job.settings = h.opening.settings;
    // The address stored by phpSettings is replaced with the test peer's; the other settings stay
    // as they were read on opening.
    job.settings.servidorphp = m_php.url();
    job.assunto = h.opening.assunto;
    job.connectionName = h.dm.connectionName();
    m_php.clearRecord();
    AlertsMailSender s = sender(job);
    AlertMail mail = reminder(QStringLiteral("um@orgao.test"));
    mail.recipients << QStringLiteral("dois@orgao.test");
    const AlertMailOutcome outcome = s.send(mail);
    QVERIFY2(outcome.sent, qPrintable(outcome.error));
    QVERIFY(m_log.isEmpty());

    const QJsonObject record = m_php.record();
    QCOMPARE(record.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/x-www-form-urlencoded"));
    // A list of pairs instead of a map, because the recipient field comes once per address and the
    // order of the fields is part of the check.
    QList<QPair<QString, QString>> fields;
    // The raw form is split before decoding, so an encoded "&" or "=" inside a value does not cut
    // it. fromPercentEncoding leaves "+" alone, so the spaces in the subject must arrive as %20 to
    // match.
    for (const QString& pair : record.value(QStringLiteral("raw")).toString().split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        fields << qMakePair(pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()));
    }
    // Two recipients give two destinatario fields. The message is the mail's lines, each ended by
    // CRLF, with neither the salutation nor the closing lines.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("destinatario"), QStringLiteral("um@orgao.test")},
        {QStringLiteral("destinatario"), QStringLiteral("dois@orgao.test")},
        {QStringLiteral("remetente"), QStringLiteral("agora@orgao.test")},
        {QStringLiteral("assunto"), QStringLiteral("Quorvane - Lembretes")},
        {QStringLiteral("mensagem"),
         QStringLiteral("Contratos vencidos\r\n2026 / 12/2026 - Manutenção predial\r\n")}};
    QCOMPARE(fields, expected);

    // The script's cookie goes back with the next post, from another database's sender too.
    AlertsMailSender later = sender(job);
    QVERIFY(later.send(reminder(QStringLiteral("tres@orgao.test"))).sent);
    QCOMPARE(m_php.record().value(QStringLiteral("cookies")).toObject().value(QStringLiteral("sessao")).toString(),
             QStringLiteral("correio-1"));
}

// A script failure is reported in the log with one fixed line and leaves the error panel empty,
// unlike a refused SMTP log-in, which writes to both.
void TestBrevaltoMail::phpFailure()
{
    AlertsMailJob job;
    job.settings.modoserve = QStringLiteral("PHP");
    job.settings.servidorphp = m_php.url() + QStringLiteral("/falha");
    AlertsMailSender s = sender(job);
    const AlertMailOutcome outcome = s.send(reminder(QStringLiteral("um@orgao.test")));
    QVERIFY(!outcome.sent);
    QCOMPARE(m_log, QStringList{QStringLiteral("Falha conexão PHP")});
    QVERIFY(m_errors.isEmpty());
}

void TestBrevaltoMail::offlineAndBadAddresses_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("logged");
    // Placed between angle brackets, this text would close the address and start a Bcc header of
    // its own. The expected log line shows the line break as one space, so the message stays on a
    // single line. The variable hides the header() helper inside this function.
    const QString header = QStringLiteral("um@orgao.test>\r\nBcc: <outro@fora.test");
    QTest::newRow("smtp sem conexão") << "SMTP" << false << "um@orgao.test"
                                      << "Verifique a conexão a internet em sua máquina";
    QTest::newRow("php sem conexão") << "PHP" << false << "um@orgao.test"
                                     << "Verifique a conexão a internet em sua máquina";
    QTest::newRow("smtp, endereço que quebra o cabeçalho")
        << "SMTP" << true << header << "Endereço de e-mail inválido: um@orgao.test> Bcc: <outro@fora.test";
    QTest::newRow("php, endereço que quebra o cabeçalho")
        << "PHP" << true << header << "Endereço de e-mail inválido: um@orgao.test> Bcc: <outro@fora.test";
    QTest::newRow("modo desconhecido") << "LOOK" << true << "um@orgao.test"
                                       << "Modo de envio de e-mail desconhecido: LOOK";
}

void TestBrevaltoMail::offlineAndBadAddresses()
{
    QFETCH(QString, modo);
    QFETCH(bool, online);
    QFETCH(QString, to);
    QFETCH(QString, logged);
    // Both transports get a live peer whatever the mode, so a mail that slipped through would be
    // seen arriving and would not merely fail to connect.
    AlertsMailJob job = smtpJob(QStringLiteral("T"));
    job.settings.modoserve = modo;
    job.settings.servidorphp = m_php.url();
    m_php.clearRecord();
    const qsizetype before = m_smtp.messages().size();
    AlertsMailSender s = sender(job, online);
    const AlertMailOutcome outcome = s.send(reminder(to));
    QVERIFY(!outcome.sent);
    QCOMPARE(m_log, QStringList{logged});
    // The offline message also goes to the balloon; a bad address or an unknown mode goes to the
    // log without one.
    QCOMPARE(m_balloons, online ? QStringList{} : QStringList{logged});
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_smtp.messages().size(), before);
    QVERIFY(m_php.record().isEmpty());
}

void TestBrevaltoMail::wholePass_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("sent");
    QTest::newRow("smtp") << "SMTP" << Password << true << true;
    QTest::newRow("php") << "PHP" << Password << true << true;
    QTest::newRow("smtp, senha errada") << "SMTP" << "errada" << true << false;
    QTest::newRow("sem conexão") << "SMTP" << Password << false << false;
    // Silent after each message: three mails wait out the deadline, then the pass gives up.
    QTest::newRow("smtp, servidor mudo") << "SMTP mudo" << Password << true << false;
}

// One database through the pass and its mail run: the manager's and the contact's mails, the log
// row and the dates only when the mails left.
void TestBrevaltoMail::wholePass()
{
    QFETCH(QString, modo);
    QFETCH(QString, password);
    QFETCH(bool, online);
    QFETCH(bool, sent);
    const QDate today(2026, 3, 20);
    const QString ent = QStringLiteral("Alfa Serviços Ltda");
    StalledPeer silent;
    // Worked out before modo is overwritten below. "SMTP mudo" is a label of this test, and the
    // database must be given plain "SMTP".
    const bool mute = modo == QLatin1String("SMTP mudo");
    if (mute) {
        QVERIFY(silent.startSmtp(m_trusted, User, Password));
        modo = QStringLiteral("SMTP");
        // The deadlines are static, so they apply to the transport as a whole and are put back
        // after the run.
        CurlTransport::setDeadlines({5, 1});
    }
    TestDatabase db;
    QVERIFY(db.isValid());
    // The list mode is "T", so the contract's line lands in the bodies, where the end of the test
    // looks for it. The port picks the silent peer or the normal one.
    QVERIFY(setSettings(db, {{QStringLiteral("EMAILADMI"), Admin}, {QStringLiteral("MODOSERVE"), modo},
                             {QStringLiteral("HOST"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("PORT"), mute ? silent.port() : m_smtp.port()},
                             {QStringLiteral("USEDID"), User}, {QStringLiteral("PASSWORD"), password},
                             {QStringLiteral("SERVEPHP"), m_php.url()}, {QStringLiteral("TIPOARQENVIA"), QStringLiteral("T")},
                             {QStringLiteral("AVISO1"), 0}, {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                             {QStringLiteral("FREQUENCIAEMAIL"), 0}, {QStringLiteral("ENVIAEMAILADMIN"), QStringLiteral("S")},
                             {QStringLiteral("FREQUENCIAADMIN"), 0}, {QStringLiteral("ENVIAEMAILGERENTE"), QStringLiteral("S")},
                             {QStringLiteral("FREQUENCIAGERENTE"), 0}}));
    // The unit's name, "Sede", is what ties this manager to the contract inserted next.
    QVERIFY(db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QStringLiteral("Sede")},
                                                         {QStringLiteral("GERENTE"), QStringLiteral("Carla")},
                                                         {QStringLiteral("EMAILGESTOR"), QStringLiteral("carla@orgao.test")},
                                                         {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    // The contract ended on 10 March 2026, ten days before the day the pass runs on, so it is
    // already expired.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                   "ATIVO, VLINICIAL, DESCRICAO) VALUES (2026, 'VENC', ?, 'Serviços', 'Sede', '2026-01-01', "
                                   "'2026-03-10', 0, 100, 'Limpeza')"),
                    {ent}));
    QVERIFY(db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana")},
                                                       {QStringLiteral("EMAIL"), QStringLiteral("ana@orgao.test")},
                                                       {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                                                       {QStringLiteral("FREQEMAIL"), 1}}));
    // Ties Ana to the contract by year, number and entity. The date of her last mail is read back
    // from this row.
    QVERIFY(db.insert(QStringLiteral("GESTORCONTRATO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("VENC")},
                                                         {QStringLiteral("ENTIDADE"), ent}, {QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana")}}));
    QVERIFY(db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), QStringLiteral("Bruno")}, {QStringLiteral("ENTIDADE"), ent},
                                                   {QStringLiteral("EMAIL"), QStringLiteral("bruno@orgao.test")}}));
    QVERIFY(db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("VENC")},
                                                     {QStringLiteral("ENTIDADE"), ent}, {QStringLiteral("CONTATO"), QStringLiteral("Bruno")}}));
    // Switches on the contact's notice for the end of the contract; DCONTRATO in this same row
    // later shows that the notice went out.
    QVERIFY(db.insert(QStringLiteral("PARAMETRIZA"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("VENC")},
                                                      {QStringLiteral("ENTIDADE"), ent},
                                                      {QStringLiteral("TERMINOCONTRATO"), QStringLiteral("S")}}));

    // Holds the clock at 20 March 2026, so the dates the pass writes can be compared with a fixed
    // day whenever the test runs.
    PassHarness h(today);
    QVERIFY(h.open(db));
    const qsizetype before = m_smtp.messages().size();
    m_php.clearRecord();
    VerificaAlertas pass({m_trusted.cert, [online] { return online; }});
    h.run(pass);
    // Put back straight after the run, ahead of the checks, because a failing check returns at
    // once and would leave the changed deadlines to later rows.
    CurlTransport::setDeadlines({});

    // A column still null becomes an invalid date and then an empty string, so comparing with
    // QString() below means that no date was written.
    const QString managerDate =
        db.scalar(QStringLiteral("SELECT DATAUEMAIL FROM GESTORCONTRATO")).toDate().toString(Qt::ISODate);
    const QString contactDate = db.scalar(QStringLiteral("SELECT DCONTRATO FROM PARAMETRIZA")).toDate().toString(Qt::ISODate);
    const QString adminDate = db.scalar(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")).toDate().toString(Qt::ISODate);
    const QString unitsDate = db.scalar(QStringLiteral("SELECT DATAUEMAILG FROM CONFIGURA")).toDate().toString(Qt::ISODate);
    const int logged = db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt();
    if (!sent) {
        QCOMPARE(m_smtp.messages().size(), before);
        QCOMPARE(logged, 0);
        QCOMPARE(managerDate, QString());
        QCOMPARE(contactDate, QString());
        QCOMPARE(adminDate, QString());
        QCOMPARE(unitsDate, QString());
        // The silent server is tested first because that row is online too; of the remaining
        // failures, online means the wrong password.
        const QString expected = mute ? QStringLiteral("Erro ao enviar a mensagem: O servidor não respondeu (")
            : online                  ? QStringLiteral("Erro na conexão ou autenticação: ")
                                      : QStringLiteral("Verifique a conexão a internet em sua máquina");
        // Looks for a line that starts with the text, since the log holds other lines and the end
        // of the message varies. On failure the whole log is printed.
        QVERIFY2(std::any_of(h.log.cbegin(), h.log.cend(), [&](const QString& l) { return l.startsWith(expected); }),
                 qPrintable(h.log.join(QLatin1Char('\n'))));
        QCOMPARE(h.balloons.contains(QStringLiteral("Verifique a conexão a internet em sua máquina")), !online);
        if (mute) {
            // The manager's, the contact's and the administrator's mails were tried; the unit
            // manager's is left to the next pass, and the log says why.
            QCOMPARE(silent.stalled(), 3);
            QCOMPARE(h.log.filter(QStringLiteral("Envio de e-mails interrompido: 3 envios seguidos falharam.")).size(), 1);
        }
        return;
    }
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(QLatin1Char('\n'))));
    // The manager's and the digests' mails are logged; the contact's is kept by its switch date alone.
    QCOMPARE(db.scalar(QStringLiteral("SELECT LIST(EMAIL, ',') FROM (SELECT EMAIL FROM EMAILENVIADOS ORDER BY EMAIL)")).toString(),
             QStringLiteral("alertas@orgao.test,ana@orgao.test,carla@orgao.test"));
    QCOMPARE(logged, 3);
    for (const QString& date : {managerDate, contactDate, adminDate, unitsDate})
        QCOMPARE(date, today.toString(Qt::ISODate));
    if (modo == QLatin1String("SMTP")) {
        // Skips what earlier tests left in the peer, keeping the mails of this pass in the order
        // they arrived.
        const QList<QJsonObject> messages = m_smtp.messages().mid(before);
        QStringList to;
        for (const QJsonObject& m : messages) {
            to << header(m, QStringLiteral("To"));
            // The contract's line reaches every mail's body.
            const QString body = QString::fromLatin1(payload(m.value(QStringLiteral("parts")).toArray().at(0).toObject()));
            QVERIFY2(body.contains(QStringLiteral("VENC")), qPrintable(body));
        }
        // Managers, contacts, the administrator, the unit managers, in that order.
        QCOMPARE(to, (QStringList{QStringLiteral("<ana@orgao.test>"), QStringLiteral("<bruno@orgao.test>"),
                                  QStringLiteral("<alertas@orgao.test>"), QStringLiteral("<carla@orgao.test>")}));
    } else {
        // The script keeps the last post: the unit manager's, after the others.
        const QJsonObject record = m_php.record();
        // The "@" is percent-encoded in the raw form, and the closing "&" makes sure the first
        // field holds this address and nothing more.
        QVERIFY(record.value(QStringLiteral("raw")).toString().startsWith(QStringLiteral("destinatario=carla%40orgao.test&")));
    }
}

// The test class is declared in this .cpp with Q_OBJECT, so its generated moc file has to be
// included after it for the program to link.
QTEST_MAIN(TestBrevaltoMail)
#include "tst_brevalto_mail.moc"
