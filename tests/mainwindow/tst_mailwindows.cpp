// The mail windows of the main program on a real database and real mail peers: the mail settings
// with their test message, the reminder text, the statement mail with its log rows, and the
// sent-mail log with its printout.
#include "LoginFixture.h"
#include "MailPeers.h"
#include "MainWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "WindowRegistry.h"
#include "ContractPage.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "mail/MailSettingsWindow.h"
#include "mail/SentMailWindow.h"
#include "mail/StatementMailWindow.h"
#include "startup/Session.h"
#include "values/Clock.h"
#include "values/Win1252.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace MailPeers;

namespace {

// Used both in the seeded rows and in the expected texts, so a change here keeps the two in step.
// The administrator's address is stored in CONFIGURA and comes back as the default test address
// and as the copy's recipient.
const QString kEnt = QStringLiteral("Limpeza Sol Ltda");
const QString kUnit = QStringLiteral("Secretaria de Obras");
const QString Admin = QStringLiteral("admin@orgao.test");

// The mail columns of CONFIGURA that the tests vary. The defaults describe a working SMTP set-up;
// a test changes the one field its case is about and hands the row to start(), which fills in the
// port and the PHP address.
struct MailSettingsRow {
    int smtpPort = 0;
    QString php;
    // Must equal the password the SMTP peer is started with in initTestCase(); another value makes
    // the peer refuse the login.
    QString password = QStringLiteral("certa");
    QString transport = QStringLiteral("SMTP");
    // An empty string here or in fileType is stored as NULL, which stands for a setting that was
    // not chosen yet.
    QString attach = QStringLiteral("N");
    QString fileType = QStringLiteral("T");
};

// Writes the settings over the row CONFIGURA already holds; there is no WHERE, so an empty table
// would stay empty. The ten values are bound by position and must keep the order of the columns.
// The helper returns void because QVERIFY leaves a function with a plain return.
void seedSettings(TestDatabase& db, const MailSettingsRow& s)
{
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET HOST = ?, PORT = ?, USEDID = ?, PASSWORD = ?, EMAILADMI = ?, "
                                   "SERVEPHP = ?, MODOSERVE = ?, ENVIAANEXO = ?, TIPOARQENVIA = ?, RAZAO = ?"),
                    {QStringLiteral("127.0.0.1"), s.smtpPort, QStringLiteral("remetente"), s.password, Admin, s.php,
                     s.transport, s.attach.isEmpty() ? QVariant() : QVariant(s.attach),
                     s.fileType.isEmpty() ? QVariant() : QVariant(s.fileType), QStringLiteral("Prefeitura Modelo")}));
}

// A contract of the granted unit, whose manager is mailed, with two managers and two contacts,
// one of each without an address.
void seedContract(TestDatabase& db)
{
    // Year, number and entity are the key that the manager and contact rows below repeat; a row
    // that differs in one of them would not belong to this contract.
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                   {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("ATIVO"), 0},
                                                   {QStringLiteral("UNIDADENEGOCIO"), kUnit}}));
    QVERIFY(db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), kUnit}, {QStringLiteral("GERENTE"), QStringLiteral("Paula Reis")},
                                                         {QStringLiteral("EMAILGESTOR"), QStringLiteral("paula@orgao.test")},
                                                         {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
    // Managers and contacts are each inserted in the reverse of the order the window lists them
    // in, so the order checked in recipientsInOrder() cannot come from the order of insertion.
    const QVariantList people[] = {{QStringLiteral("Bruno Dias"), QStringLiteral("bruno@orgao.test"), QStringLiteral("G")},
                                   {QStringLiteral("Ana Lima"), QVariant(), QStringLiteral("F")}};
    for (const QVariantList& p : people) {
        // The address is kept with the person, and GESTORCONTRATO holds just the name and the
        // kind, G or F. The name must therefore be the same in both rows for the address to be
        // found.
        QVERIFY(db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), p[0]}, {QStringLiteral("EMAIL"), p[1]}}));
        QVERIFY(db.insert(QStringLiteral("GESTORCONTRATO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                             {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("RESPONSAVEL"), p[0]},
                                                             {QStringLiteral("TIPO"), p[2]}}));
    }
    const QVariantList contacts[] = {{QStringLiteral("Diego Melo"), QVariant()}, {QStringLiteral("Carla Souza"), QStringLiteral("carla@orgao.test")}};
    for (const QVariantList& c : contacts) {
        QVERIFY(db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), c[0]}, {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("EMAIL"), c[1]}}));
        // As with the managers, the link to the contract carries the contact's name and no
        // address.
        QVERIFY(db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                         {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("CONTATO"), c[0]}}));
    }
}

// Puts text and tick into one string, so a single comparison covers both: a ticked "a.txt" gives
// "a.txt [x]", an unticked one stays "a.txt". Expected lists without the mark therefore also state
// that nothing is ticked.
QStringList itemTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
    return out;
}

// A click on the check box of a list item, where the user would click it.
void clickCheck(QListWidget* list, int row)
{
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect r = list->visualItemRect(list->item(row));
    const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    // Three pixels of margin and half the indicator's width land inside the box: with an indicator
    // 13 pixels wide that is r.left() + 3 + 6. A click further right would hit the text and leave
    // the tick alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3 + indicator / 2, r.center().y()));
}

} // namespace

// The SMTP and PHP peers are started once and shared by the tests, while each test gets its own
// database and main window from start(). The SMTP peer's messages pile up over the run, so tests
// compare their number with one taken before the action and do not expect zero.
class TestMailWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void transportShowsItsPanel_data();
    void transportShowsItsPanel();
    void defaultsOnCloseAndTest_data();
    void defaultsOnCloseAndTest();
    void emptyTestAddress();
    void untrustedCertificateSaysWhereToNameIt();
    void testMessagePerTransport_data();
    void testMessagePerTransport();
    void reminderTextStoredOnClose_data();
    void reminderTextStoredOnClose();

    void recipientsInOrder();
    void addresslessRecipientRefused();
    void messageInBothModes_data();
    void messageInBothModes();
    void attachments();
    void sendLogsEachTickedRecipient();
    void failedSendLogsNothing_data();
    void failedSendLogsNothing();

    void logRangeTakesWholeDays();
    void recipientNamesAndDetail();
    void printoutWithAndWithoutText_data();
    void printoutWithAndWithoutText();

private:
    std::unique_ptr<MainWindowRun> start(const MailSettingsRow& settings, bool contract = true);
    std::unique_ptr<StatementMailWindow> statementMail(MainWindowRun& app);
    void prepare(MainMail& mail);

    ScriptedPrompter m_prompter;
    QTemporaryDir m_certDir;
    Certificate m_certificate;
    SmtpPeer m_smtp;
    PhpPeer m_php;
};

void TestMailWindows::initTestCase()
{
    // Made out to the same host that seedSettings() stores in HOST, because the name in the
    // certificate has to match the host the client connects to.
    m_certificate = makeCertificate(m_certDir.path(), QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
    QVERIFY(!m_certificate.cert.isEmpty());
    // User and password are the ones seedSettings() writes by default, so an unchanged
    // MailSettingsRow can log in.
    QVERIFY(m_smtp.start(m_certificate, QStringLiteral("remetente"), QStringLiteral("certa")));
    QVERIFY(m_php.start());
}

void TestMailWindows::init()
{
    Prompter::setInstance(&m_prompter);
    // Runs before each test and each data row. Assigning a new value keeps the object's address,
    // so the pointer just installed stays good while texts and prepared answers of the previous
    // row are dropped.
    m_prompter = ScriptedPrompter();
}

void TestMailWindows::cleanup()
{
    Prompter::setInstance(nullptr);
    // The preview handler and the fixed clock are process-wide. A handler set in a test refers to
    // that test's local variables, so it must not outlive it; cleanup() also runs after a test
    // that failed halfway.
    setReportPreviewHandler({});
    Clock::setFixed({});
}

// Starts a main window on a freshly seeded database. Pass false for `contract` when the test needs
// nothing but settings or the log, which also leaves the contacts and managers out.
std::unique_ptr<MainWindowRun> TestMailWindows::start(const MailSettingsRow& settings, bool contract)
{
    // Copied so that the peers' port and address can be filled in; both are known once the peers
    // run, and what the caller put there is overwritten.
    MailSettingsRow s = settings;
    s.smtpPort = m_smtp.port();
    s.php = m_php.url();
    // The seeding function holds the local `s` by reference, so it has to run while MainWindowRun
    // is being constructed and not later.
    return std::make_unique<MainWindowRun>(QStringLiteral("A"), [&](TestDatabase& db) {
        seedSettings(db, s);
        if (contract)
            seedContract(db);
    });
}

void TestMailWindows::prepare(MainMail& mail)
{
    // Replaces the check for a connection, so that the outcome does not depend on the machine the
    // test runs on.
    mail.dispatcher().isConnected = [] { return true; };
    // Copied into a local so that the callback owns its text and does not reach back into the test
    // object.
    const QString cert = m_certificate.cert;
    // Makes the peer's self-made certificate acceptable to the client.
    // untrustedCertificateSaysWhereToNameIt() leaves prepare() out for this very reason.
    mail.caFile = [cert] { return cert; };
}

// ---- mail settings ---------------------------------------------------------------------------

void TestMailWindows::transportShowsItsPanel_data()
{
    // The radio button's object name also carries the value to be stored: "Transporte" has ten
    // letters, so mid(10) turns "TransporteSMTP" into "SMTP" and "TransporteLOOK" into "LOOK".
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("smtp");
    QTest::addColumn<bool>("php");
    QTest::newRow("SMTP") << "TransporteSMTP" << true << false;
    QTest::newRow("mail client") << "TransporteOUTO" << false << false;
    QTest::newRow("Outlook") << "TransporteLOOK" << false << false;
    QTest::newRow("PHP") << "TransportePHP" << false << true;
}

void TestMailWindows::transportShowsItsPanel()
{
    QFETCH(QString, radio);
    QFETCH(bool, smtp);
    QFETCH(bool, php);
    MailSettingsRow row;
    // An empty transport leaves every radio button open, which is the state the first check on the
    // panels needs.
    row.transport = QString();
    auto app = start(row, false);
    MailSettingsWindow w(*app->session, app->w.get());
    w.resize(1280, 720);
    // isVisible() is false for a child of a hidden window, so without show() the checks for a
    // hidden panel would pass without proving anything.
    w.show();
    auto* smtpPanel = w.findChild<QWidget*>(QStringLiteral("PanelSmtp"));
    auto* phpPanel = w.findChild<QWidget*>(QStringLiteral("PanelPhp"));
    // No transport chosen yet: neither panel.
    QVERIFY(!smtpPanel->isVisible() && !phpPanel->isVisible());
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("EditTeste"))->text(), Admin);
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("PASSWORD"))->echoMode(), QLineEdit::Password);
    w.findChild<QRadioButton*>(radio)->click();
    QCOMPARE(smtpPanel->isVisible(), smtp);
    QCOMPARE(phpPanel->isVisible(), php);
    saveScreenshot(w, QStringLiteral("TForm91-%1.png").arg(radio));
    w.findChild<QPushButton*>(QStringLiteral("sButton4"))->click();
    // Closing has to write the choice to the table and to the session state alike; the two are
    // checked apart because either could be updated without the other.
    QCOMPARE(app->db.scalar(QStringLiteral("SELECT MODOSERVE FROM CONFIGURA")).toString(), radio.mid(10));
    QCOMPARE(app->session->state.ConfigModoServe, radio.mid(10));
}

void TestMailWindows::defaultsOnCloseAndTest_data()
{
    // Both ways out of the window save the settings: the close button and the test message. The
    // same defaults are expected from each.
    QTest::addColumn<bool>("byTest");
    QTest::newRow("closing") << false;
    QTest::newRow("test message") << true;
}

void TestMailWindows::defaultsOnCloseAndTest()
{
    QFETCH(bool, byTest);
    MailSettingsRow row;
    row.attach = QString();
    row.fileType = QString();
    auto app = start(row, false);
    SharedState& s = app->session->state;
    // The session read its state when it started. Clearing it here makes sure that the values
    // found at the end were put there by the window.
    s.ConfigEnviaAnexo.clear();
    s.ConfigTipoArqEnvia.clear();
    MailSettingsWindow w(*app->session, app->w.get());
    w.show();
    if (byTest) {
        // Offline: the test fails after the settings were saved.
        w.mail().dispatcher().isConnected = [] { return false; };
        w.findChild<QPushButton*>(QStringLiteral("sButton6"))->click();
        // Two messages in this order: first the cause, then the verdict on the test. The window
        // stays open afterwards so that the user can correct the settings.
        QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Verifique a conexão a internet em sua máquina"),
                                                  QStringLiteral("Teste de conexão FALHOU")}));
        QVERIFY(w.isVisible());
    } else {
        w.findChild<QPushButton*>(QStringLiteral("sButton4"))->click();
        QVERIFY(!w.isVisible());
    }
    // In SQL, joining with NULL gives NULL, so "ST" comes out just when both columns were filled:
    // "S" for the attachment and "T" for the file type.
    QCOMPARE(app->db.scalar(QStringLiteral("SELECT ENVIAANEXO || TIPOARQENVIA FROM CONFIGURA")).toString(), QStringLiteral("ST"));
    QCOMPARE(s.ConfigEnviaAnexo + s.ConfigTipoArqEnvia, QStringLiteral("ST"));
}

void TestMailWindows::emptyTestAddress()
{
    MailSettingsRow row;
    // Left NULL as a marker. Saving would turn it into "S", as defaultsOnCloseAndTest() shows, so
    // a NULL at the end proves that the address is checked before anything is saved.
    row.attach = QString();
    auto app = start(row, false);
    MailSettingsWindow w(*app->session, app->w.get());
    w.show();
    prepare(w.mail());
    const qsizetype before = m_smtp.messages().size();
    // The window fills this field with the administrator's address on opening, so it has to be
    // emptied by hand.
    w.findChild<QLineEdit*>(QStringLiteral("EditTeste"))->clear();
    w.findChild<QPushButton*>(QStringLiteral("sButton6"))->click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Informe o e-mail para enviar o teste!")});
    QCOMPARE(m_smtp.messages().size(), before);
    QVERIFY(app->db.scalar(QStringLiteral("SELECT ENVIAANEXO FROM CONFIGURA")).isNull());
}

// The server's certificate is a throw-away one that Pele.ini does not name: the test fails with
// one message, which says where to name the certificate, and no box after it.
void TestMailWindows::untrustedCertificateSaysWhereToNameIt()
{
    MailSettingsRow row;
    auto app = start(row, false);
    MailSettingsWindow w(*app->session, app->w.get());
    w.show();
    // Just the connection check is replaced here, and no certificate file is named, so the client
    // gets as far as the TLS handshake and rejects the peer.
    w.mail().dispatcher().isConnected = [] { return true; };
    const qsizetype before = m_smtp.messages().size();
    w.findChild<QLineEdit*>(QStringLiteral("EditTeste"))->setText(QStringLiteral("teste@orgao.test"));
    w.findChild<QPushButton*>(QStringLiteral("sButton6"))->click();
    QCOMPARE(m_prompter.shown().size(), 1);
    const QString told = m_prompter.texts().value(0);
    // The text in the parentheses comes with the certificate error and may differ between TLS
    // libraries, so the message is compared by its start and its end.
    QVERIFY2(told.startsWith(QStringLiteral("Erro na conexão e/ou autenticação: Certificado do servidor não confiável (")),
             qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("\n\nSe o servidor de e-mail usa um certificado próprio, informe o arquivo desse "
                                          "certificado em CertificadoCA, na seção [Email] do Pele.ini, e teste de novo.")),
             qPrintable(told));
    QVERIFY(app->session->state.FalhaEmail);
    // The certificate is rejected before any mail is handed over, so the peer's count must not
    // move.
    QCOMPARE(m_smtp.messages().size(), before);
    QVERIFY(w.isVisible());
}

void TestMailWindows::testMessagePerTransport_data()
{
    // SMTP mails the address typed in the window, while PHP and the mail client go to the
    // administrator whatever was typed. The signature is tried on the PHP row, where it can be
    // read back from the posted form.
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("signature");
    QTest::newRow("SMTP to the typed address") << "SMTP" << false;
    QTest::newRow("PHP to the administrator") << "PHP" << true;
    QTest::newRow("mail client to the administrator") << "LOOK" << false;
}

void TestMailWindows::testMessagePerTransport()
{
    QFETCH(QString, transport);
    QFETCH(bool, signature);
    MailSettingsRow row;
    row.transport = transport;
    auto app = start(row, false);
    if (signature)
        QVERIFY(app->db.exec(QStringLiteral("UPDATE CONFIGURA SET ASSINATURA = ?"),
                             {QByteArray("{\\rtf1\\ansi Jo\\'e3o Silva\\par Setor de Contratos}")}));
    // The row was read before the signature was written past the dataset. Closing the table makes
    // the window read it again.
    app->session->DM2()->table(QStringLiteral("TblConfigura"))->close();
    MailSettingsWindow w(*app->session, app->w.get());
    w.show();
    prepare(w.mail());
    QStringList client;
    // Stands in for starting a mail program: it keeps the arguments for the checks below and
    // returns 0, the exit code of success.
    w.mail().setMailClientRunner([&](const QString&, const QStringList& a) {
        client = a;
        return 0;
    });
    const qsizetype before = m_smtp.messages().size();
    // The PHP peer's record can be cleared, so the post read below belongs to this row. The SMTP
    // messages are told apart by their count instead.
    m_php.clearRecord();
    w.findChild<QLineEdit*>(QStringLiteral("EditTeste"))->setText(QStringLiteral("teste@orgao.test"));
    w.findChild<QPushButton*>(QStringLiteral("sButton6"))->click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Teste de conexão realizado com sucesso")});

    const SharedState& s = app->session->state;
    // The message names the way it was sent, so each transport has its own second line.
    const QString line = transport == QLatin1String("SMTP")  ? QStringLiteral("Enviado via smtp direto")
                         : transport == QLatin1String("PHP") ? QStringLiteral("Enviado via PHP")
                                                             : QStringLiteral("Enviado via conta padrão de email");
    // The body is built line by line, joined with CR LF and closed with one more. Without a
    // signature that is six lines, the ones with a single blank included. The signature is added
    // as one entry but brings a CR LF of its own, from the \par in the RTF; \'e3 there is the
    // Windows-1252 code of ã.
    QStringList body{QStringLiteral("Email de teste do programa de Quorvane "), line, QStringLiteral(" ")};
    if (signature)
        body << QStringLiteral("João Silva\r\nSetor de Contratos");
    body << QStringLiteral(" ") << QStringLiteral("Quorvane") << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    QCOMPARE(s.CorpoEmail, body.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QCOMPARE(s.AssuntoEmail, QStringLiteral("Quorvane - teste de envio"));
    QCOMPARE(s.DestinatarioTeste, QStringLiteral("teste@orgao.test"));

    if (transport == QLatin1String("SMTP")) {
        const QList<QJsonObject> all = m_smtp.messages();
        QCOMPARE(all.size(), before + 1);
        // Compared as a whole list, so a further recipient, such as a copy to the administrator,
        // would fail the test.
        QCOMPARE(all.last().value("rcptTos").toArray().toVariantList(), QVariantList{QStringLiteral("teste@orgao.test")});
    } else if (transport == QLatin1String("PHP")) {
        const QJsonObject post = m_php.record().value("post").toObject();
        // The administrator's address is expected although another one was typed in the window.
        QCOMPARE(post.value("destinatario").toString(), Admin);
        QCOMPARE(post.value("assunto").toString(), QStringLiteral("Quorvane - teste de envio"));
        QVERIFY2(post.value("mensagem").toString().contains(QStringLiteral("João Silva")), qPrintable(post.value("mensagem").toString()));
    } else {
        // The address comes as the last argument, as a mailto link.
        QCOMPARE(client.last(), QStringLiteral("mailto:") + Admin);
        QVERIFY2(client.join(QLatin1Char('\n')).contains(QStringLiteral("Enviado via conta padrão de email")), qPrintable(client.join('\n')));
    }
    // For PHP and the mail client the count must be the old one: nothing may also go out by SMTP.
    QCOMPARE(m_smtp.messages().size(), before + (transport == QLatin1String("SMTP") ? 1 : 0));
}

void TestMailWindows::reminderTextStoredOnClose_data()
{
    // A null `typed` means that the editor is not touched, an empty one that its text is wiped.
    // The two rows that differ in this alone expect "Texto antigo" and an empty text.
    QTest::addColumn<bool>("emptyTable");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changedElsewhere");
    QTest::addColumn<QString>("stored");
    // The editor holds line breaks as LF and the table gets CR LF, hence the different texts for
    // typed and stored.
    QTest::newRow("row created, text typed") << true << "Prezado,\nsegue o lembrete." << false << "Prezado,\r\nsegue o lembrete.";
    QTest::newRow("unchanged text") << false << QString() << false << "Texto antigo";
    QTest::newRow("emptied text") << false << "" << false << "";
    // A text that cannot be stored is told and the window stays with what was typed.
    QTest::newRow("row changed elsewhere") << false << "Novo texto" << true << "outro";
}

void TestMailWindows::reminderTextStoredOnClose()
{
    QFETCH(bool, emptyTable);
    QFETCH(QString, typed);
    QFETCH(bool, changedElsewhere);
    QFETCH(QString, stored);
    auto app = start(MailSettingsRow(), false);
    // Closed before the table is changed directly, so that the window reads the new state and not
    // rows the session loaded at its start.
    app->session->DM2()->table(QStringLiteral("TblConfigura"))->close();
    QVERIFY(app->db.exec(emptyTable ? QStringLiteral("DELETE FROM CONFIGURA")
                                    : QStringLiteral("UPDATE CONFIGURA SET TEXTOEMAIL = 'Texto antigo'")));
    // Set before the window is built; the value 10 goes with the title checked below.
    app->session->state.ModoTexto = 10;
    ReminderTextWindow w(*app->session, app->w.get());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Texto para o e-mail de envio de lembrete ao Gestor/Fiscal"));
    if (emptyTable) {
        // Opening the window on an empty table creates the settings row. The seeded name was
        // deleted with the old row, so "Empresa Modelo" can come from the new row alone.
        QCOMPARE(app->db.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")).toInt(), 1);
        QCOMPARE(app->db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("Empresa Modelo"));
    } else {
        QCOMPARE(w.editor()->toPlainText(), QStringLiteral("Texto antigo"));
    }
    // Written straight to the database after the window has read the row, as a second user would
    // do. The window now holds an outdated copy, and its save must be refused.
    if (changedElsewhere)
        QVERIFY(app->db.exec(QStringLiteral("UPDATE CONFIGURA SET TEXTOEMAIL = 'outro'")));
    if (!typed.isNull())
        w.editor()->setPlainText(typed);
    saveScreenshot(w, QStringLiteral("TForm47.png"));
    w.close();
    // COALESCE makes NULL and an empty text equal, so the emptied row passes in whichever of the
    // two forms it is stored.
    QCOMPARE(app->db.scalar(QStringLiteral("SELECT COALESCE(TEXTOEMAIL, '') FROM CONFIGURA")).toString(), stored);
    // The window closes in every case but the conflict, where closing would lose the typed text.
    QCOMPARE(w.isVisible(), changedElsewhere);
    if (changedElsewhere) {
        QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Ocorreu o seguinte erro: \rO registro foi alterado por outro usuário.")});
        QCOMPARE(w.editor()->toPlainText(), typed);
    } else {
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
        // The opener finds the row in edit, as it left it.
        QVERIFY(app->session->DM2()->table(QStringLiteral("TblConfigura"))->isEditing());
    }
}

// ---- statement mail --------------------------------------------------------------------------

std::unique_ptr<StatementMailWindow> TestMailWindows::statementMail(MainWindowRun& app)
{
    // Stays null if M16() does not call the hook, which is why recipientsInOrder() first checks
    // the pointer.
    std::unique_ptr<StatementMailWindow> w;
    // The hook replaces the opening of the window so that the test owns it and can run prepare()
    // before it is shown. It refers to the local `w` and serves this one call of M16(); each call
    // of statementMail() installs a new one.
    app.w->contractPages()->openStatementMail = [&] {
        w = std::make_unique<StatementMailWindow>(*app.session, app.w.get());
        prepare(w->mail());
        w->resize(1280, 720);
        w->show();
    };
    app.w->contractPages()->M16();
    return w;
}

void TestMailWindows::recipientsInOrder()
{
    auto app = start(MailSettingsRow());
    // The registry opens it under its name.
    const WindowEntry* entry = app->w->registry().window(QStringLiteral("TForm92"));
    QVERIFY(entry && entry->open);
    auto w = statementMail(*app);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Envio de extrato e mensagens para gestores/fiscais e contatos"));
    // Each item gives the kind, the name and the address. A is the manager of the unit, F and G
    // are the kinds from GESTORCONTRATO, and C is a contact. Someone without an address is listed
    // all the same, with a request to register one. The missing tick marks show that nobody is
    // chosen at first.
    QCOMPARE(itemTexts(w->recipients()), (QStringList{QStringLiteral("A - Paula Reis <paula@orgao.test>"),
                                                      QStringLiteral("F - Ana Lima <CADASTRAR EMAIL>"),
                                                      QStringLiteral("G - Bruno Dias <bruno@orgao.test>"),
                                                      QStringLiteral("C - Carla Souza <carla@orgao.test>"),
                                                      QStringLiteral("C - Diego Melo <CADASTRAR EMAIL>")}));
    QCOMPARE(w->names(), (QStringList{QStringLiteral("Paula Reis"), QStringLiteral("Ana Lima"), QStringLiteral("Bruno Dias"),
                                      QStringLiteral("Carla Souza"), QStringLiteral("Diego Melo")}));
    // Names and addresses run parallel to the list items, so one row number serves all three. An
    // absent address is an empty string at its place; leaving it out would shift the rows after
    // it.
    QCOMPARE(w->addresses(), (QStringList{QStringLiteral("paula@orgao.test"), QString(), QStringLiteral("bruno@orgao.test"),
                                          QStringLiteral("carla@orgao.test"), QString()}));
    QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
    saveScreenshot(*w, QStringLiteral("TForm92.png"));

    // A unit that does not mail its manager has no "A - " item.
    w.reset();
    QVERIFY(app->db.exec(QStringLiteral("UPDATE UNIDADENEGOCIO SET ENVIAEMAILGESTOR = 'N'")));
    // The contract dataset still holds what it read before the update, so it is refreshed before
    // the window is opened again.
    app->session->DM()->tblRegistros->refresh();
    w = statementMail(*app);
    QCOMPARE(w->recipients()->item(0)->text(), QStringLiteral("F - Ana Lima <CADASTRAR EMAIL>"));
    // Five recipients less the unit's manager.
    QCOMPARE(w->names().size(), 4);
}

void TestMailWindows::addresslessRecipientRefused()
{
    auto app = start(MailSettingsRow());
    auto w = statementMail(*app);
    QListWidget* list = w->recipients();
    // The same click ticks an item with an address.
    clickCheck(list, 2);
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    clickCheck(list, 1);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    list->setFocus();
    list->setCurrentRow(4);
    // The space bar is the other way to tick an item and has to be refused just like the mouse.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->item(4)->checkState(), Qt::Unchecked);
    // One message for each refused tick, and none for the accepted one on row 2.
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Email não foi cadastrado"), QStringLiteral("Email não foi cadastrado")}));
}

void TestMailWindows::messageInBothModes_data()
{
    QTest::addColumn<QString>("attach");
    QTest::newRow("statement in the body") << "N";
    QTest::newRow("statement attached") << "S";
}

void TestMailWindows::messageInBothModes()
{
    QFETCH(QString, attach);
    MailSettingsRow row;
    row.attach = attach;
    auto app = start(row);
    // The signature has blanks around the first line and a tab before the second. The expected
    // text has neither, so the window must trim each line.
    QVERIFY(app->db.exec(QStringLiteral("UPDATE CONFIGURA SET ASSINATURA = ?"),
                         {QByteArray("{\\rtf1\\ansi   Jo\\'e3o Silva  \\par\\tab Setor de Contratos}")}));
    app->session->DM2()->table(QStringLiteral("TblConfigura"))->close();
    auto w = statementMail(*app);
    const QStringList lines = w->message()->toPlainText().split(QLatin1Char('\n'));
    // Read after the window was opened, since the statement is made on the way there.
    const QStringList statement = app->session->state.Extrato;
    // An empty or very short statement would let the comparison for the body mode pass with hardly
    // anything to compare.
    QVERIFY(statement.size() > 3);
    // With the statement attached, the body starts with four lines that name the contract;
    // otherwise it starts with the whole statement.
    const QStringList head = attach == QLatin1String("S")
        ? QStringList{QStringLiteral("Extrato do contrato: "), QStringLiteral("Ano     : 2026"), QStringLiteral("Contrato: 7/2026"),
                      QStringLiteral("Entidade: ") + kEnt}
        : statement;
    QCOMPARE(lines.mid(0, head.size()), head);
    // Takes all lines after the head, so a statement that appears in the body although it is
    // attached would show up here.
    QCOMPARE(lines.mid(head.size()), (QStringList{QStringLiteral(" "), QStringLiteral("João Silva"), QStringLiteral("Setor de Contratos"),
                                                  QStringLiteral(" "), QStringLiteral("Quorvane"),
                                                  QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]")}));
    // Either way the statement file is attached.
    QCOMPARE(w->attachments()->item(0)->text(), QDir(qEnvironmentVariable("VELMORA_HOME")).filePath(QStringLiteral("Extrato.txt")));
}

void TestMailWindows::attachments()
{
    MailSettingsRow row;
    row.transport = QStringLiteral("PHP");
    auto app = start(row);
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    const QString doc = QDir(home).filePath(QStringLiteral("contrato.pdf"));
    QFile f(doc);
    // An empty file is enough, because the list depends on whether the file exists. The second
    // path, sumiu.pdf, is not created, and its row must be left out of the list.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QVariantList& p : {QVariantList{QStringLiteral("Contrato"), doc},
                                  QVariantList{QStringLiteral("Perdido"), QDir(home).filePath(QStringLiteral("sumiu.pdf"))}})
        QVERIFY(app->db.insert(QStringLiteral("CAMINHOS"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                           {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("DESCRICAO"), p[0]},
                                                           {QStringLiteral("CAMINHOLOG"), p[1].toString().toUtf8()}}));
    auto w = statementMail(*app);
    const QString statement = QDir(home).filePath(QStringLiteral("Extrato.txt"));
    QCOMPARE(itemTexts(w->attachments()), (QStringList{statement, doc}));
    // "PHP" takes no document of the user's, but lists those of the contract.
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("SpeedButton33"))->isEnabled());
    QVERIFY(w->findChild<QPushButton*>(QStringLiteral("SpeedButton3"))->isEnabled());

    // Row -1 is Qt's value for no current item, the case the message below is about.
    w->attachments()->setCurrentRow(-1);
    w->findChild<QPushButton*>(QStringLiteral("sBitBtn28"))->click();
    QCOMPARE(m_prompter.texts().value(0), QStringLiteral("Caminho para o anexo não selecionado"));
    QStringList opened;
    // Stands in for the program that would open the document. It records the arguments, and the
    // list must hold the one path and nothing else.
    w->openRunner = [&](const QString&, const QStringList& a) {
        opened << a;
        return 0;
    };
    w->attachments()->setCurrentRow(1);
    w->findChild<QPushButton*>(QStringLiteral("sBitBtn28"))->click();
    QCOMPARE(opened, QStringList{doc});

    // The answer has to be ready before the click, since the question comes up during it. With no,
    // both entries stay; with yes, the current one, row 1, goes.
    m_prompter.answer(false);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton3"))->click();
    QCOMPARE(w->attachments()->count(), 2);
    m_prompter.answer(true);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton3"))->click();
    QCOMPARE(itemTexts(w->attachments()), QStringList{statement});
    // With row 1 gone, the statement at row 0 becomes the current item, so the next action has
    // something to work on.
    QCOMPARE(w->attachments()->currentRow(), 0);
    // The caption ends in a single backslash; the second one is the escape in the C++ literal.
    QCOMPARE(m_prompter.shown().last().caption, QStringLiteral("Aviso do Sistema\\"));
}

void TestMailWindows::sendLogsEachTickedRecipient()
{
    auto app = start(MailSettingsRow());
    auto w = statementMail(*app);
    // A document the user adds goes along.
    const QString extra = QDir(qEnvironmentVariable("VELMORA_HOME")).filePath(QStringLiteral("ata.txt"));
    QFile f(extra);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ata");
    f.close();
    // Given before the click, because the file dialog is asked for while the click is handled.
    m_prompter.chooseFile(extra);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton33"))->click();
    // Ticked from the bottom up, so that the recipients in item order cannot be explained by the
    // order of ticking. Both rows have an address.
    for (int row : {3, 2})
        w->recipients()->item(row)->setCheckState(Qt::Checked);
    const qsizetype before = m_smtp.messages().size();
    // Fixed just before sending, so the log rows carry a time known to the minute.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 30)));
    w->findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("E-mail enviado com sucesso")});
    const QList<QJsonObject> all = m_smtp.messages();
    // One message goes to all the recipients together, not one message to each.
    QCOMPARE(all.size(), before + 1);
    // The sender first (the transport's own copy), then the ticked people in item order, then
    // the administrator's copy.
    QCOMPARE(all.last().value("rcptTos").toArray().toVariantList(),
             (QVariantList{Admin, QStringLiteral("bruno@orgao.test"), QStringLiteral("carla@orgao.test"), Admin}));
    QStringList files;
    // The parts without a file name are the text of the mail and are skipped; what remains are the
    // attachments in their order in the list.
    for (const QJsonValue& part : all.last().value("parts").toArray())
        if (!part.toObject().value("filename").toString().isEmpty())
            files << part.toObject().value("filename").toString();
    QCOMPARE(files, (QStringList{QStringLiteral("Extrato.txt"), QStringLiteral("ata.txt")}));

    // The log is compared with the statement alone: neither the signature nor the name of the
    // added document belongs in it.
    const QString statement = app->session->state.Extrato.join(QStringLiteral("\r\n"));
    QSqlQuery q(app->db.connect());
    // Sorted by address, so that the rows can be compared in a fixed order.
    QVERIFY(q.exec(QStringLiteral("SELECT DATA, EMAIL, TEXTO FROM EMAILENVIADOS ORDER BY EMAIL")));
    QStringList rows;
    while (q.next()) {
        rows << q.value(0).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QLatin1Char(' ') + q.value(1).toString();
        // The column holds Windows-1252 bytes, so it is decoded before the comparison; read as
        // UTF-8, the accented letters would be lost.
        const QString logged = Win1252::decode(q.value(2).toByteArray());
        QCOMPARE(logged, statement);
    }
    // Two rows for two ticked people. The administrator's copies went out with the mail but leave
    // no row.
    QCOMPARE(rows, (QStringList{QStringLiteral("17/12/2026 10:30 bruno@orgao.test"), QStringLiteral("17/12/2026 10:30 carla@orgao.test")}));
}

void TestMailWindows::failedSendLogsNothing_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("adminCopy");
    // The row to tick, or -1 to tick nobody.
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QStringList>("told");
    // The peer expects "certa" and answers the wrong password with 535. The user is told that
    // reason first and then that the mail was not sent.
    QTest::newRow("refused by the server") << "errada" << true << 2
        << QStringList{QStringLiteral("Erro na conexão e/ou autenticação: 535 5.7.8 Authentication credentials invalid"),
                       QStringLiteral("Não foi possível enviar o e-mail")};
    // The password is right, but with nobody ticked and no administrator's copy there is no
    // recipient. Just the general message is expected, with no error from the server before it.
    QTest::newRow("nobody to send to") << "certa" << false << -1 << QStringList{QStringLiteral("Não foi possível enviar o e-mail")};
}

void TestMailWindows::failedSendLogsNothing()
{
    QFETCH(QString, password);
    QFETCH(bool, adminCopy);
    QFETCH(int, ticked);
    QFETCH(QStringList, told);
    MailSettingsRow row;
    row.password = password;
    auto app = start(row);
    auto w = statementMail(*app);
    if (ticked >= 0)
        w->recipients()->item(ticked)->setCheckState(Qt::Checked);
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(adminCopy);
    const qsizetype before = m_smtp.messages().size();
    w->findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    QCOMPARE(m_prompter.texts(), told);
    // Neither case may leave a message with the peer or a row in the log; both are checked because
    // sending and logging are separate steps.
    QCOMPARE(m_smtp.messages().size(), before);
    QCOMPARE(app->db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), 0);
}

// ---- sent-mail log ---------------------------------------------------------------------------

void TestMailWindows::logRangeTakesWholeDays()
{
    auto app = start(MailSettingsRow(), false);
    const QDate today(2026, 12, 17);
    // Fixed before the window is built, since its two default dates are worked out from the clock.
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    // Four rows around the edges of the range 10/12 to 17/12. The last second of 09/12 and
    // midnight of 18/12 fall outside, midnight of 10/12 and 23:59:30 of 17/12 inside. The third
    // row is later than the fixed time of 09:00, so the range must reach to the end of the day and
    // not just to the present moment.
    const QList<QPair<QDateTime, QString>> rows{
        {QDateTime(today.addDays(-8), QTime(23, 59, 59)), QStringLiteral("antes@orgao.test")},
        {QDateTime(today.addDays(-7), QTime(0, 0)), QStringLiteral("meianoite@orgao.test")},
        {QDateTime(today, QTime(23, 59, 30)), QStringLiteral("ultimo@orgao.test")},
        {QDateTime(today.addDays(1), QTime(0, 0)), QStringLiteral("depois@orgao.test")}};
    for (const auto& r : rows)
        QVERIFY(app->db.insert(QStringLiteral("EMAILENVIADOS"), {{QStringLiteral("DATA"), r.first}, {QStringLiteral("EMAIL"), r.second},
                                                                 {QStringLiteral("TEXTO"), QStringLiteral("x")}}));
    const WindowEntry* entry = app->w->registry().window(QStringLiteral("TForm75"));
    QVERIFY(entry && entry->open);
    SentMailWindow w(*app->session, app->w.get());
    w.resize(1280, 720);
    w.show();
    QCOMPARE(w.firstDate()->dateValue(), today.addDays(-7));
    QCOMPARE(w.secondDate()->dateValue(), today);
    QStringList seen;
    for (int i = 0; i < w.emails()->recordCount(); ++i)
        seen << w.emails()->value(i, w.emails()->fieldIndex(QStringLiteral("EMAIL"))).toString();
    QCOMPARE(seen, (QStringList{QStringLiteral("meianoite@orgao.test"), QStringLiteral("ultimo@orgao.test")}));
    // The grid shows the time even at midnight, where a plain conversion might give the date
    // alone.
    QCOMPARE(w.findChild<QTableView*>(QStringLiteral("SMDBGrid1"))->model()->index(0, 0).data().toString(),
             today.addDays(-7).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00"));
}

void TestMailWindows::recipientNamesAndDetail()
{
    auto app = start(MailSettingsRow(), false);
    const QDate today(2026, 12, 17);
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    // An address in both registers is the contact's; a manager of a unit the user is not granted
    // is not named, administrators included.
    QVERIFY(app->db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), QStringLiteral("Carla Souza")}, {QStringLiteral("ENTIDADE"), kEnt},
                                                        {QStringLiteral("EMAIL"), QStringLiteral("dois@orgao.test")}}));
    // The same address as the contact above, to see which of the two registers wins.
    QVERIFY(app->db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Bruno Dias")},
                                                            {QStringLiteral("EMAIL"), QStringLiteral("dois@orgao.test")}}));
    QVERIFY(app->db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Lima")},
                                                            {QStringLiteral("EMAIL"), QStringLiteral("ana@orgao.test")}}));
    // The first unit is the granted one, the second is not, so just the first manager may appear
    // by name.
    for (const QVariantList& u : {QVariantList{kUnit, QStringLiteral("Paula Reis"), QStringLiteral("paula@orgao.test")},
                                  QVariantList{QStringLiteral("Secretaria de Saúde"), QStringLiteral("Rui Alves"), QStringLiteral("rui@orgao.test")}})
        QVERIFY(app->db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), u[0]}, {QStringLiteral("GERENTE"), u[1]},
                                                                  {QStringLiteral("EMAILGESTOR"), u[2]}}));
    const QStringList addresses{QStringLiteral("dois@orgao.test"), QStringLiteral("ana@orgao.test"), QStringLiteral("paula@orgao.test"),
                                QStringLiteral("rui@orgao.test"), QStringLiteral("ninguem@orgao.test")};
    // One minute apart, so that the order by date is the order of the list. The number in the
    // second line of the text tells which row the detail shows.
    for (int i = 0; i < addresses.size(); ++i)
        QVERIFY(app->db.insert(QStringLiteral("EMAILENVIADOS"), {{QStringLiteral("DATA"), QDateTime(today, QTime(8, i))},
                                                                 {QStringLiteral("EMAIL"), addresses[i]},
                                                                 {QStringLiteral("TEXTO"), QStringLiteral("Linha 1\r\nLinha %1").arg(i)}}));
    SentMailWindow w(*app->session, app->w.get());
    w.resize(1280, 720);
    w.show();
    QStringList names;
    for (int i = 0; i < w.emails()->recordCount(); ++i)
        names << w.emails()->value(i, w.emails()->fieldIndex(QStringLiteral("Destinatario"))).toString();
    // An address that gives no name, be it from a unit not granted or from no register at all, is
    // shown as "Administrador", as in the last two rows.
    QCOMPARE(names, (QStringList{QStringLiteral("Carla Souza"), QStringLiteral("Ana Lima"), QStringLiteral("Paula Reis"),
                                 QStringLiteral("Administrador"), QStringLiteral("Administrador")}));

    QVERIFY(!w.detail()->isVisible());
    QTableView* grid = w.findChild<QTableView*>(QStringLiteral("SMDBGrid1"));
    grid->setFocus();
    // Cell rectangles are in viewport coordinates, so the click goes to the viewport. Index (1, 1)
    // lies in the second row, the one written with i = 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    // Waits for the detail to appear, as it need not be there the moment the click returns.
    QTRY_VERIFY(w.detail()->isVisible());
    // The heading, a rule of 113 dashes and the logged text. The text was stored with CR LF, but
    // toPlainText() gives LF.
    QCOMPARE(w.detail()->toPlainText(), QStringLiteral("Data         : 17/12/2026\nDestinatário : Ana Lima\nE-mail       : ana@orgao.test\n")
                                            + QString(113, QLatin1Char('-')) + QStringLiteral("\nLinha 1\nLinha 1"));
    saveScreenshot(w, QStringLiteral("TForm75.png"));
}

void TestMailWindows::printoutWithAndWithoutText_data()
{
    QTest::addColumn<bool>("withText");
    QTest::newRow("list only") << false;
    QTest::newRow("with the messages") << true;
}

void TestMailWindows::printoutWithAndWithoutText()
{
    QFETCH(bool, withText);
    auto app = start(MailSettingsRow(), false);
    const QDate today(2026, 12, 17);
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    QVERIFY(app->db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana Lima")},
                                                            {QStringLiteral("EMAIL"), QStringLiteral("ana@orgao.test")}}));
    // Dated one day before the fixed date, so it lies within the default range that the printout
    // names, 10/12/2026 to 17/12/2026. The text is stored as Windows-1252 bytes, the form in which
    // the log keeps statements; the º in it shows whether it is decoded properly for the page.
    QVERIFY(app->db.insert(QStringLiteral("EMAILENVIADOS"), {{QStringLiteral("DATA"), QDateTime(today.addDays(-1), QTime(15, 0))},
                                                             {QStringLiteral("EMAIL"), QStringLiteral("ana@orgao.test")},
                                                             {QStringLiteral("TEXTO"), *Win1252::encode(QStringLiteral("EXTRATO DO CONTRATO Nº 7/2026"))}}));
    SentMailWindow w(*app->session, app->w.get());
    w.show();
    w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(withText);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relata.pdf"));
    // Takes the place of the preview window and writes the report to a file instead. It refers to
    // the local `pdf`, and cleanup() removes it after the test.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    QVERIFY(w.sButton1Click());
    const QString text = ReadBack::pdfText(pdf);
    for (const QString& expected : {QStringLiteral("RELAÇÃO DE E-MAILS ENCAMINHADOS NO PERÍODO"), QStringLiteral("Prefeitura Modelo"),
                                    QStringLiteral("Período: 10/12/2026 a 17/12/2026"), QStringLiteral("DESTINATÁRIO"),
                                    QStringLiteral("16/12/2026"), QStringLiteral("Ana Lima"), QStringLiteral("ana@orgao.test")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    // Works in both directions: the logged text must be on the page with the box ticked and must
    // not be there without it.
    QCOMPARE(text.contains(QStringLiteral("EXTRATO DO CONTRATO Nº 7/2026")), withText);
}

QTEST_MAIN(TestMailWindows)
#include "tst_mailwindows.moc"
