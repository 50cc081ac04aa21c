// One run of the main program's mail run, end to end: the alert selection of a real database,
// the program's mail job and dispatcher, and a real SMTP server on 127.0.0.1.
#include "AlertListFixture.h"
#include "MailPeers.h"
#include "alerts/ProgramMailRun.h"
#include "mail/MainAlertMailSender.h"
#include "mail/MainMail.h"
#include "startup/SharedState.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace MailPeers;

namespace {

const QString kAdmin = QStringLiteral("admin@velmora.test");
const QString kChefe = QStringLiteral("chefe@velmora.test");
const QString kAna = QStringLiteral("ana@velmora.test");

QString lastRecipient(const QJsonObject& message)
{
    return message.value("rcptTos").toArray().last().toString();
}

// Parts without a file name, such as the text of the mail, are skipped. The names keep the order
// of the parts, so the tests check the order of the attachments too.
QStringList attachmentNames(const QJsonObject& message)
{
    QStringList names;
    for (const QJsonValue& part : message.value("parts").toArray())
        if (!part.toObject().value("filename").toString().isEmpty())
            names << part.toObject().value("filename").toString();
    return names;
}

const QString kContato = QStringLiteral("ana@fornecedor.test");
// The line of 65 dashes that closes a block in the mail. Including it in the expected blocks
// proves that nothing follows the last expected line.
const QString kRule(65, QLatin1Char('-'));

// Takes the first part as the text of the mail, decodes its base64 payload and returns the lines
// without their HTML, ready to compare as plain text.
QStringList bodyLines(const QJsonObject& message)
{
    const QJsonObject body = message.value(QStringLiteral("parts")).toArray().at(0).toObject();
    const QByteArray bytes = QByteArray::fromBase64(body.value(QStringLiteral("payload")).toString().toLatin1());
    // Charset names are compared without regard to case. Anything other than UTF-8, a missing
    // charset included, is read as Latin-1, which covers the accented Portuguese letters of the
    // expected lines.
    const bool utf8 = body.value(QStringLiteral("charset")).toString().compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0;
    QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    // The main program's mails are HTML, a line of text to a "<br>".
    text.remove(QStringLiteral("<html><head></head><body>")).remove(QStringLiteral("</body></html>"));
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // Cuts the four characters of a closing "<br>", so "Tempo: 5<br>" becomes "Tempo: 5". A "<br>"
    // inside a line is left in and would make the comparison fail.
    for (QString& line : lines)
        if (line.endsWith(QStringLiteral("<br>")))
            line.chop(4);
    return lines;
}

bool holds(const QStringList& lines, const QStringList& block)
{
    // The block must appear as consecutive lines in the given order, but may start anywhere, so
    // the tests do not fix the order of the blocks. The bound keeps mid() from returning a shorter
    // piece; an empty block counts as found.
    for (qsizetype i = 0; i + block.size() <= lines.size(); ++i)
        if (lines.mid(i, block.size()) == block)
            return true;
    return false;
}

// The main program's mail run over SMTP as the main window starts it, on the settings row as it
// stands in the database.
struct MainProgramRun {
    // The order of these members matters: mainMail is built on state, sender on both, and in on
    // sender. C++ initialises members in the order they are declared, whatever the constructor's
    // list says.
    SharedState state;
    MainMail mainMail;
    MainAlertMailSender sender;
    ProgramMailRunInputs in;
    QStringList tells;
    // A failed check in a constructor could not end the test that builds the object, so the
    // outcome is kept here and each test verifies it before the run.
    bool settingsRead = false;

    // Reads CONFIGURA once, here, so a test must finish its changes to that table before it builds
    // this object. Selected has to outlive it, because the mail objects work on its parts.
    explicit MainProgramRun(Selected& sel)
        : state(smtpState()), mainMail(state, sel.dm2, &sel.f.prompter), sender(state, mainMail), in(sender)
    {
        // Replaces the connection check with a fixed yes, so that the run does not depend on the
        // network of the machine; the server is a local one.
        mainMail.dispatcher().isConnected = [] { return true; };
        QSqlQuery settingsRow(QSqlDatabase::database(sel.f.dm->connectionName()));
        // next() has to succeed before the record is read below, as a query that has not reached a
        // row has no values to give.
        settingsRead = settingsRow.exec(QStringLiteral("SELECT * FROM CONFIGURA")) && settingsRow.next();
        in.connectionName = sel.f.dm->connectionName();
        in.gates = MailRunGateOptions::main(QStringLiteral("A"));
        in.settings = MailRunSettings::fromRecord(settingsRow.record());
        in.today = kToday;
        in.sets = sel.sets;
        // Collects what the run would tell the user. The lambda holds the address of this object,
        // so the object must not be copied or moved once it is built.
        in.tell = [this](const QString& text) { tells << text; };
    }

private:
    // Static, because it is called to initialise state, the first member, when the rest of the
    // object does not exist yet.
    static SharedState smtpState()
    {
        SharedState s;
        s.ConfigModoServe = QStringLiteral("SMTP");
        return s;
    }
};

} // namespace

class TestProgramMailRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainProgramRunOverSmtp();
    void contactBlocksOverSmtp();

private:
    // Declared first and so destroyed last: the directory with the certificate and the settings
    // file is still there while the server is being torn down.
    QTemporaryDir m_home;
    Certificate m_certificate;
    // One server serves both tests and keeps its messages. Each test therefore notes the number of
    // messages before its run and looks only at those that came after.
    SmtpPeer m_smtp;
};

void TestProgramMailRun::initTestCase()
{
    // The environment is set before the settings file is written and before a run starts, so the
    // program's home is the temporary directory and not that of the machine.
    qputenv("VELMORA_HOME", m_home.path().toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("certificados"));
    m_certificate = makeCertificate(m_home.path() + QStringLiteral("/certificados"), QStringLiteral("servidor"),
                                    QStringLiteral("127.0.0.1"));
    QVERIFY(!m_certificate.cert.isEmpty());
    QFile ini(m_home.path() + QStringLiteral("/Pele.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Names the server's own certificate as the CA file, since no public authority has issued it.
    // The path is relative and has a backslash, as in a Windows settings file.
    ini.write("[Email]\r\nCertificadoCA=certificados\\servidor.pem\r\n");
    // Closing flushes the text to disk, so a later read finds the whole section.
    ini.close();
    // The account given here must be the one the tests write into USEDID and PASSWORD, or the
    // server would turn the login down.
    QVERIFY(m_smtp.start(m_certificate, QStringLiteral("remetente"), QStringLiteral("certa")));
}

void TestProgramMailRun::cleanupTestCase()
{
    // Takes the variable back, because the directory it names is deleted along with this object.
    qunsetenv("VELMORA_HOME");
}

void TestProgramMailRun::mainProgramRunOverSmtp()
{
    Selected sel;
    // The last administrator's mail is dated yesterday and the last unit mail has no date at all.
    // Both columns must hold today after the run, so the test covers a first mailing as well as a
    // repeated one.
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET HOST = ?, PORT = ?, USEDID = ?, PASSWORD = ?, EMAILADMI = ?, "
                                         "ENVIAEMAILADMIN = 'S', ENVIAEMAILGERENTE = 'S', DATAUEMAIL = ?, DATAUEMAILG = NULL"),
                          {QStringLiteral("127.0.0.1"), m_smtp.port(), QStringLiteral("remetente"), QStringLiteral("certa"),
                           kAdmin, kToday.addDays(-1)}));
    QVERIFY(sel.f.db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Souza")},
                                                             {QStringLiteral("EMAIL"), kAna},
                                                             {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                                                             {QStringLiteral("FREQEMAIL"), 7}}));
    // Ties Ana to contract 002/2026. RESPONSAVEL must have the same spelling as in RESPONSAVEIS
    // above, as the name is what the two rows share.
    QVERIFY(sel.f.db.insert(QStringLiteral("GESTORCONTRATO"),
                            {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                             {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Souza")}}));
    QVERIFY(sel.f.db.insert(QStringLiteral("UNIDADENEGOCIO"),
                            {{QStringLiteral("UNIDADE"), QStringLiteral("Filial Norte")}, {QStringLiteral("GERENTE"), QStringLiteral("Chefe")},
                             {QStringLiteral("EMAILGESTOR"), kChefe}, {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    // Built only now, after the settings are in place, because its constructor reads them.
    MainProgramRun run(sel);
    QVERIFY(run.settingsRead);
    ProgramMailRunInputs& in = run.in;
    in.tickedKinds = QSet<int>{6, 10, 13};
    in.greeting = {QStringLiteral("Prezado(a),")};
    in.attachLists = true;
    in.fileType = QStringLiteral("T");
    QStringList& tells = run.tells;
    const qsizetype before = m_smtp.messages().size();
    const MailRunResult result = runProgramMailRun(in);
    // Checked before the counts, so that if the run had something to say, the failure shows its
    // words and not just a wrong number.
    QVERIFY2(tells.isEmpty(), qPrintable(tells.join(QLatin1Char('\n'))));
    QVERIFY2(sel.f.prompter.texts().isEmpty(), qPrintable(sel.f.prompter.texts().join(QLatin1Char('\n'))));

    // Managers first, then the administrator's digest, then the unit's.
    QCOMPARE(result.managers.sent, 1);
    QCOMPARE(result.administrator.sent, 1);
    QCOMPARE(result.units.sent, 1);
    const QList<QJsonObject> all = m_smtp.messages().mid(before);
    QCOMPARE(all.size(), 3);
    QCOMPARE(lastRecipient(all.at(0)), kAna);
    QCOMPARE(lastRecipient(all.at(1)), kAdmin);
    QCOMPARE(lastRecipient(all.at(2)), kChefe);
    // attachLists is on, yet the manager's mail has no attachments; only the two digests carry the
    // lists.
    QCOMPARE(attachmentNames(all.at(0)), QStringList());
    QCOMPARE(attachmentNames(all.at(1)), QStringList({QStringLiteral("Contratos_Vencidos.txt"),
                                                     QStringLiteral("Garantias_vencidas.txt"),
                                                     QStringLiteral("Pagamentos_programados.txt")}));
    // The head office's expired contract is not the branch's.
    QCOMPARE(attachmentNames(all.at(2)), QStringList({QStringLiteral("Garantias_vencidas.txt"),
                                                     QStringLiteral("Pagamentos_programados.txt")}));

    QSqlQuery q(QSqlDatabase::database(sel.f.dm->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT DATAUEMAIL, DATAUEMAILG FROM CONFIGURA")) && q.next());
    // The dates are read back from the table, not from the run's result, as it is the stored date
    // that the next run will find.
    QCOMPARE(q.value(0).toDate(), kToday);
    QCOMPARE(q.value(1).toDate(), kToday);
    QVERIFY(q.exec(QStringLiteral("SELECT EMAIL, TEXTO FROM EMAILENVIADOS ORDER BY DATA, EMAIL")));
    QStringList logged;
    // Ana's row is logged without its text, because her mail spells out her contracts. The digests
    // have a fixed text, which is stored in Windows-1252 and has to be decoded before it is
    // compared.
    while (q.next())
        logged << q.value(0).toString() + QLatin1Char('|')
                      + (q.value(0).toString() == kAna ? QString() : Win1252::decode(q.value(1).toByteArray()));
    const QString digest = QStringLiteral("E-mail enviado nessa data com anexos diversos\r\n");
    // The clock stands still in the test: the rows share one time, and are ordered by address.
    QCOMPARE(logged, QStringList({kAdmin + QLatin1Char('|') + digest, kAna + QLatin1Char('|'),
                                  kChefe + QLatin1Char('|') + digest}));
}

// The main program's mail to a contract's contacts:
// its event blocks give the event's dates and the contract's amounts, not its subject (that is
// the managers' to read), and its renewal blocks count the days from the notice date.
void TestProgramMailRun::contactBlocksOverSmtp()
{
    Selected sel;
    sel.quoteFigures();
    // The administrator's and the units' mails are switched off and contact mails on, so the
    // single message expected below can only be the contact's.
    QVERIFY(sel.f.db.exec(QStringLiteral("UPDATE CONFIGURA SET HOST = ?, PORT = ?, USEDID = ?, PASSWORD = ?, EMAILADMI = ?, "
                                         "ENVIAEMAIL = 'S', FREQUENCIAEMAIL = 0, DATAUEMAIL = ?, ENVIAEMAILADMIN = 'N', "
                                         "ENVIAEMAILGERENTE = 'N'"),
                          {QStringLiteral("127.0.0.1"), m_smtp.port(), QStringLiteral("remetente"), QStringLiteral("certa"),
                           kAdmin, kToday.addDays(-1)}));
    QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), QStringLiteral("Ana")},
                                                        {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("EMAIL"), kContato}}));
    // Links the contact to contract 002/2026. The contact's name and the entity must match the
    // CONTATOS row above, since the address is stored only there.
    QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                                                          {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("CONTATO"), QStringLiteral("Ana")}}));
    QVERIFY(sel.f.db.insert(QStringLiteral("PARAMETRIZA"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("002/2026")},
                                                           {QStringLiteral("ENTIDADE"), kEnt},
                                                           {QStringLiteral("LIMITEEVENTO"), QStringLiteral("S")},
                                                           {QStringLiteral("REAJUSTECONTRATO"), QStringLiteral("S")}}));
    MainProgramRun run(sel);
    QVERIFY(run.settingsRead);
    ProgramMailRunInputs& in = run.in;
    // "Eventos à vencer", "Reajustes à vencer", "Eventos vencidos".
    in.tickedKinds = QSet<int>{4, 5, 7};
    in.fileType = QStringLiteral("T");
    QStringList& tells = run.tells;
    const qsizetype before = m_smtp.messages().size();
    runProgramMailRun(in);
    QVERIFY2(tells.isEmpty(), qPrintable(tells.join(QLatin1Char('\n'))));

    const QList<QJsonObject> all = m_smtp.messages().mid(before);
    // The three ticked kinds reach the contact in one message, not in one message each.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().value(QStringLiteral("rcptTos")).toArray().last().toString(), kContato);
    const QStringList body = bodyLines(all.first());
    const QString text = body.join(QLatin1Char('\n'));

    // The four lines that name the contract open each of the three blocks, right after the title.
    const QStringList head{QStringLiteral("Unidade de negócio: Filial Norte"), QStringLiteral("Entidade: ") + kEnt,
                           QStringLiteral("Ano: 2026"), QStringLiteral("Contrato: 002/2026")};
    // The amounts have a comma for thousands and a point for decimals, although the labels are
    // Portuguese and the dates have the day first.
    const QStringList amounts{QStringLiteral("Vl Inicial: R$ 1,500.50"), QStringLiteral("Vl contratual: R$ 1,234,567.89"),
                              QStringLiteral("Vl disponível: R$ 1,234,567.84")};
    // The days count from the fixed today, 20/03/2026: 15/03 is 5 days back and 24/03 is 4 days
    // ahead. Both appear without a sign, so only the title tells a past event from a coming one.
    const QStringList expired = QStringList{QStringLiteral("EVENTO VENCIDO")} + head
        + QStringList{QStringLiteral("Data limite: 15/03/2026")} + amounts + QStringList{QStringLiteral("Tempo: 5"), kRule};
    const QStringList due = QStringList{QStringLiteral("EVENTO À VENCER")} + head
        + QStringList{QStringLiteral("Data limite: 24/03/2026")} + amounts + QStringList{QStringLiteral("Tempo: 4"), kRule};
    // Noticed on 23/03, ending on 04/04: the main program counts the 3 days to the notice.
    const QStringList renewal = QStringList{QStringLiteral("RENOVAÇÃO DE CONTRATO")} + head
        + QStringList{QStringLiteral("Data início: 01/01/2026"), QStringLiteral("Data término: 04/04/2026")} + amounts
        + QStringList{QStringLiteral("Tempo: 3"), kRule};
    // On failure the whole body is printed, as holds() says only that a block was not found. For
    // the renewal, counting to the end on 04/04 would give 15 instead of 3.
    QVERIFY2(holds(body, expired), qPrintable(text));
    QVERIFY2(holds(body, due), qPrintable(text));
    QVERIFY2(holds(body, renewal), qPrintable(text));
    // Searches the whole text and not one block, so a subject line anywhere in the contact's mail
    // fails the test.
    QVERIFY2(!text.contains(QStringLiteral("Assunto")), qPrintable(text));
}

QTEST_MAIN(TestProgramMailRun)
#include "tst_programmailrun.moc"
