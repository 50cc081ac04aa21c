/*
 * Edits the mail settings held in the first row of TblConfigura, sends a test message with them
 * and edits the reminder text kept in the same table. Controls are bound to the dataset, and
 * GravaPadroesEmail is the one place where the settings window posts the row, both before a test
 * and on closing. The mail settings that other code uses are mirrored in the shared state, so a
 * stored change must be copied there too. ModoTexto must hold kTextMode before the reminder window
 * is shown, or it neither loads nor stores its text.
 */
#include "MailSettingsWindow.h"

#include "cursor/WaitCursor.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DM2.h"
#include "db/SqlExec.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RichText.h"
#include "startup/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString kSettingsTitle = QStringLiteral("Configurar email");
const QString kTextTitle = QStringLiteral("Texto para o e-mail de envio de lembrete ao Gestor/Fiscal");
// The value of ModoTexto under which ReminderTextWindow works on TEXTOEMAIL; with another value
// its editor stays empty and closing stores nothing.
constexpr int kTextMode = 10;

// The transports in the order of the radio group, with the line the test message gives each.
struct Transport {
    // The code is what MODOSERVE and ConfigModoServe hold; the caption and the test line are UTF-8
    // text for the user.
    const char* code;
    const char* caption;
    const char* testLine;
};
// A transport's position here is also its radio button's id and its place in the list of codes
// given to the binder, so id 3 means "PHP" in all three. Reordering the entries is harmless, but
// code that builds its own list of ids must follow.
const Transport kTransports[] = {
    {"SMTP", "Envio direto - Smtp", "Enviado via smtp direto"},
    {"OUTO", "Abre serviço email", "Enviado via serviço de email"},
    {"LOOK", "Conta padrão Oulook", "Enviado via conta padrão de email"},
    {"PHP", "PHP (sem anexo)", "Enviado via PHP"},
};

QLabel* banner(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setMinimumHeight(30);
    return label;
}

// autoDefault is off so that Enter on a focused button moves the focus on, as it does in the
// fields, and does not press it.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The settings dataset read again from the table, on its first row.
void reopenSettings(TableDataset* cfg)
{
    // Closing and opening makes the dataset read the table anew and leaves the row out of edit;
    // whoever wants to go on editing must call edit() afterwards.
    cfg->close();
    cfg->open();
    cfg->first();
}

} // namespace

// Builds and binds the controls only; the row is read at the first show. DM2 must exist, since
// both the settings table and the mailer are taken from it.
MailSettingsWindow::MailSettingsWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_cfg(session.DM2()->table(QStringLiteral("TblConfigura")))
    , m_mail(session.state, *session.DM2(), session.prompter())
{
    setObjectName(QStringLiteral("TForm91"));
    setWindowTitle(kSettingsTitle);
    // The default way to open the text window. It is a replaceable hook, and SpeedButton4Click
    // sets the mode before calling it.
    openReminderText = [this] {
        ReminderTextWindow w(m_session, this);
        w.exec();
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("INFORMAÇÕES ENVIO EMAIL"), this));

    auto* transportBox = new QGroupBox(this);
    transportBox->setObjectName(QStringLiteral("DBRadioGroup4"));
    auto* tg = new QGridLayout(transportBox);
    m_transport = new QButtonGroup(this);
    QVariantList codes;
    int i = 0;
    for (const Transport& t : kTransports) {
        auto* radio = new QRadioButton(QString::fromUtf8(t.caption), transportBox);
        radio->setObjectName(QLatin1String("Transporte") + QLatin1String(t.code));
        m_transport->addButton(radio, i);
        tg->addWidget(radio, i / 3, i % 3);
        codes << QString::fromLatin1(t.code);
        ++i;
    }
    Bind::radio(m_transport, m_cfg, QStringLiteral("MODOSERVE"), codes);
    // idClicked comes only from the user's clicks, not from the binder checking a button, which is
    // why showEvent calls the slot itself.
    connect(m_transport, &QButtonGroup::idClicked, this, &MailSettingsWindow::DBRadioGroup4Click);
    layout->addWidget(transportBox);

    auto* admin = new QGroupBox(QStringLiteral("DADOS DO ADMINISTRADOR"), this);
    auto* ag = new QGridLayout(admin);
    ag->addWidget(new QLabel(QStringLiteral("E-mail administrador"), admin), 0, 0);
    ag->addWidget(edit(QStringLiteral("EMAILADMI"), admin), 0, 1, 1, 3);
    auto* shortLabel = new QLabel(QStringLiteral("Nome reduzido "), admin);
    QLineEdit* shortName = edit(QStringLiteral("NOMEREDUZIDO"), admin);
    shortName->setToolTip(QStringLiteral("Nome que oirá aparecer nos e-mails enviados."));
    ag->addWidget(shortLabel, 1, 0);
    ag->addWidget(shortName, 1, 1, 1, 3);
    ag->addWidget(new QLabel(QStringLiteral("Assinatura para os e-mails enviados automaticamente"), admin), 2, 0, 1, 4);
    auto* signature = new RichTextEdit(admin);
    signature->setObjectName(QStringLiteral("ASSINATURA"));
    signature->setMinimumHeight(90);
    Bind::richText(signature, m_cfg, QStringLiteral("ASSINATURA"));
    ag->addWidget(signature, 3, 0, 1, 4);
    ag->addWidget(new QLabel(QStringLiteral("E-mail envio teste"), admin), 4, 0);
    // Not bound to a column: the address serves the test alone and is not stored in the settings.
    m_testAddress = new QLineEdit(admin);
    m_testAddress->setObjectName(QStringLiteral("EditTeste"));
    ag->addWidget(m_testAddress, 4, 1, 1, 2);
    QPushButton* test = button(QStringLiteral("sButton6"), QStringLiteral("Testa envio e-mail"), admin);
    connect(test, &QPushButton::clicked, this, &MailSettingsWindow::sButton6Click);
    ag->addWidget(test, 4, 3);
    ag->setColumnStretch(1, 1);
    layout->addWidget(admin);

    auto* files = new QHBoxLayout;
    auto* attach = new QCheckBox(QStringLiteral("Enviar lembrete como anexo "), this);
    attach->setObjectName(QStringLiteral("ENVIAANEXO"));
    attach->setToolTip(QStringLiteral("Opção para gerar PDF via PDFCreator ao invés do MS Office"));
    Bind::check(attach, m_cfg, QStringLiteral("ENVIAANEXO"));
    files->addWidget(attach);
    auto* typeBox = new QGroupBox(QStringLiteral("Tipo de arquivo para enviar no e-mail"), this);
    typeBox->setObjectName(QStringLiteral("TIPOARQENVIA"));
    auto* th = new QHBoxLayout(typeBox);
    auto* types = new QButtonGroup(this);
    auto* txt = new QRadioButton(QStringLiteral("TXT"), typeBox);
    txt->setObjectName(QStringLiteral("TipoT"));
    auto* pdf = new QRadioButton(QStringLiteral("PDF "), typeBox);
    pdf->setObjectName(QStringLiteral("TipoP"));
    types->addButton(txt, 0);
    types->addButton(pdf, 1);
    th->addWidget(txt);
    th->addWidget(pdf);
    // The codes follow the button ids: 0 (TXT) is stored as "T" and 1 (PDF) as "P".
    Bind::radio(types, m_cfg, QStringLiteral("TIPOARQENVIA"), {QStringLiteral("T"), QStringLiteral("P")});
    files->addWidget(typeBox);
    files->addStretch();
    layout->addLayout(files);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("Texto para e-mail"), this));
    QPushButton* text = button(QStringLiteral("SpeedButton4"), QStringLiteral("..."), this);
    text->setToolTip(QStringLiteral("Cadastre o texto para o e-mail de envio de contratos, aditivos, documentação pendente, "
                                    "eventos, etc para o Gestor/Fiscal."));
    connect(text, &QPushButton::clicked, this, &MailSettingsWindow::SpeedButton4Click);
    textRow->addWidget(text);
    textRow->addStretch();
    QPushButton* close = button(QStringLiteral("sButton4"), QStringLiteral("Fecha"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    textRow->addWidget(close);
    layout->addLayout(textRow);

    // Both panels share the bottom of the window; the transport shows at most one of them.
    m_smtp = smtpPanel();
    m_php = phpPanel();
    // Both start hidden and take no room in the layout until DBRadioGroup4Click shows the one that
    // fits.
    m_smtp->hide();
    m_php->hide();
    layout->addWidget(m_smtp);
    layout->addWidget(m_php);
    layout->addStretch();
    resize(720, 620);
}

// Makes a line edit bound to the given column of the settings row, with the column as its object
// name. With `integer` set it accepts only 0 to 65535, the range of a port number. The parent owns
// the edit, and the edit owns its validator.
QLineEdit* MailSettingsWindow::edit(const QString& column, QWidget* parent, bool integer)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(column);
    if (integer) {
        e->setValidator(new QIntValidator(0, 65535, e));
        e->setMaximumWidth(90);
    }
    Bind::edit(e, m_cfg, column);
    return e;
}

QWidget* MailSettingsWindow::smtpPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("SERVIDOR SMTP"), this);
    panel->setObjectName(QStringLiteral("PanelSmtp"));
    auto* g = new QGridLayout(panel);
    g->addWidget(new QLabel(QStringLiteral("Host (Smtp)"), panel), 0, 0);
    g->addWidget(edit(QStringLiteral("HOST"), panel), 0, 1);
    auto* portLabel = new QLabel(QStringLiteral("Porta "), panel);
    QLineEdit* port = edit(QStringLiteral("PORT"), panel, true);
    port->setToolTip(QStringLiteral("Porta padrão SMTP é 587"));
    g->addWidget(portLabel, 0, 2);
    g->addWidget(port, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Usuário (ID)"), panel), 1, 0);
    g->addWidget(edit(QStringLiteral("USEDID"), panel), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Senha"), panel), 1, 2);
    QLineEdit* password = edit(QStringLiteral("PASSWORD"), panel);
    password->setEchoMode(QLineEdit::Password);
    password->setMinimumWidth(180);
    g->addWidget(password, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Host (POP)"), panel), 2, 0);
    QLineEdit* pop = edit(QStringLiteral("HOSTPOP"), panel);
    // ClickFocus takes the two POP fields out of the Tab and Enter order; they are reached with
    // the mouse.
    pop->setFocusPolicy(Qt::ClickFocus);
    g->addWidget(pop, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Porta "), panel), 2, 2);
    QLineEdit* popPort = edit(QStringLiteral("PORTPOP"), panel, true);
    popPort->setToolTip(QStringLiteral("Porta padrão SMTP é 25"));
    popPort->setFocusPolicy(Qt::ClickFocus);
    g->addWidget(popPort, 2, 3);
    g->setColumnStretch(1, 1);
    return panel;
}

QWidget* MailSettingsWindow::phpPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("PHP"), this);
    panel->setObjectName(QStringLiteral("PanelPhp"));
    auto* g = new QGridLayout(panel);
    g->addWidget(new QLabel(QStringLiteral("Servidor (há necessidade de gravar o email.php)"), panel), 0, 0);
    QLineEdit* server = edit(QStringLiteral("SERVEPHP"), panel);
    server->setToolTip(QStringLiteral("Informe o endereço completo da pasta do servidor onde está o arquivo email.php"));
    g->addWidget(server, 1, 0);
    return panel;
}

void MailSettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a hidden window returns; reading the row a second time
    // would disturb what the user has typed since.
    if (m_shown)
        return;
    m_shown = true;
    reopenSettings(m_cfg);
    // The row goes into edit from the start, and the test address is proposed from the
    // administrator's.
    m_cfg->edit();
    m_testAddress->setText(m_cfg->asString(QStringLiteral("EMAILADMI")));
    // Brings the panels in line with the transport just read from the row.
    DBRadioGroup4Click();
}

QString MailSettingsWindow::chosenTransport() const
{
    const int id = m_transport->checkedId();
    // checkedId is -1 while no button is checked, for instance when the column holds none of the
    // known codes; the result is then an empty string.
    return id >= 0 ? QString::fromLatin1(kTransports[id].code) : QString();
}

void MailSettingsWindow::DBRadioGroup4Click()
{
    // A test leaves the row out of edit, so a click on a transport puts it back.
    if (!m_cfg->isEditing())
        m_cfg->edit();
    const QString code = chosenTransport();
    if (code.isEmpty())
        return;
    // "SMTP" and "PHP" each show their own panel, while "OUTO" and "LOOK" hide both. With no
    // choice the method has already returned and the panels stay as they were.
    m_smtp->setVisible(code == QLatin1String("SMTP"));
    m_php->setVisible(code == QLatin1String("PHP"));
}

// Stores the settings row and reads it again. Returns false only when the post fails, and callers
// must then stop. After a successful store the row is out of edit and holds the values as the
// table has them.
bool MailSettingsWindow::GravaPadroesEmail()
{
    SharedState& s = m_session.state;
    // A control the user is still in hands its text to the row first.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // With no row there is nothing to store, which counts as success so that the window can close.
    if (m_cfg->isEmpty())
        return true;
    // A column never set gets its default before the post: "S" here and "T" for the file type
    // below. The shared state receives the same value at once. If the row cannot be put into edit,
    // the default is left out.
    if (m_cfg->isNull(QStringLiteral("ENVIAANEXO")) && (m_cfg->isEditing() || m_cfg->edit())) {
        m_cfg->setValue(QStringLiteral("ENVIAANEXO"), QStringLiteral("S"));
        s.ConfigEnviaAnexo = QStringLiteral("S");
    }
    if (m_cfg->isNull(QStringLiteral("TIPOARQENVIA")) && (m_cfg->isEditing() || m_cfg->edit())) {
        m_cfg->setValue(QStringLiteral("TIPOARQENVIA"), QStringLiteral("T"));
        s.ConfigTipoArqEnvia = QStringLiteral("T");
    }
    // A row that cannot be stored is told by the data module's handler and kept as typed, so that
    // nothing is lost unseen.
    if (m_cfg->isEditing() && !m_cfg->post())
        return false;
    // Read again so that the callers, which copy columns into the shared state next, take the
    // stored values.
    reopenSettings(m_cfg);
    return true;
}

// Stores the settings, puts the test message and its recipient into the shared state, and lets the
// mailer send it. The result is read back from FalhaEmail, which decides between the two closing
// messages.
void MailSettingsWindow::sButton6Click()
{
    Prompter* p = m_session.prompter();
    const QString address = m_testAddress->text().trimmed();
    if (address.isEmpty()) {
        if (p)
            p->information(QStringLiteral("Informe o e-mail para enviar o teste!"));
        return;
    }
    WaitCursor wait;
    SharedState& s = m_session.state;
    s.DestinatarioTeste = address;
    // Storing comes before the message is built, so SERVEPHP and the signature read below are the
    // ones on screen.
    if (!GravaPadroesEmail())
        return;
    s.ConfigServePHP = m_cfg->asString(QStringLiteral("SERVEPHP"));
    QStringList body{QStringLiteral("Email de teste do programa de Quorvane ")};
    const int id = m_transport->checkedId();
    // With id 0 the mode becomes "SMTP" and the body says "Enviado via smtp direto". With nothing
    // checked, ConfigModoServe keeps its earlier value and the body has no such line.
    if (id >= 0) {
        s.ConfigModoServe = QString::fromLatin1(kTransports[id].code);
        body << QString::fromUtf8(kTransports[id].testLine);
    }
    body << QStringLiteral(" ");
    // The signature comes from a rich text editor, so it goes through RichtToStr before joining
    // the plain lines of the body; a null one adds no line.
    if (!m_cfg->isNull(QStringLiteral("ASSINATURA")))
        body << RichtToStr(m_cfg->asString(QStringLiteral("ASSINATURA")));
    body << QStringLiteral(" ") << QStringLiteral("Quorvane")
         << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    // Lines are joined with CR LF and the last one is ended too: "a" and "b" would give
    // "a\r\nb\r\n".
    s.CorpoEmail = body.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    s.AssuntoEmail = QStringLiteral("Quorvane - teste de envio");
    try {
        m_mail.ConexaoTeste();
    } catch (...) {
        return;
    }
    // A failure already told with what to do needs no second box.
    if (p && !m_mail.testFailureTold())
        p->information(s.FalhaEmail ? QStringLiteral("Teste de conexão FALHOU")
                                    : QStringLiteral("Teste de conexão realizado com sucesso"));
}

void MailSettingsWindow::SpeedButton4Click()
{
    // Must be set before the window opens, as its showEvent and done both test it.
    m_session.state.ModoTexto = kTextMode;
    if (!m_cfg->isEditing())
        m_cfg->edit();
    if (openReminderText)
        openReminderText();
}

void MailSettingsWindow::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In the signature Enter belongs to the text; elsewhere it moves to the next control.
    if (enter && !qobject_cast<RichTextEdit*>(focusWidget())) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fecha, Esc and the title bar's close button arrive here, so cancelling also stores the row. When
// storing fails, returning without QDialog::done keeps the window open.
void MailSettingsWindow::done(int result)
{
    if (!GravaPadroesEmail())
        return;
    SharedState& s = m_session.state;
    // Copied after the store, so the running program uses the new settings without a restart.
    s.ConfigTipoArqEnvia = m_cfg->asString(QStringLiteral("TIPOARQENVIA"));
    s.ConfigEnviaAnexo = m_cfg->asString(QStringLiteral("ENVIAANEXO"));
    s.ConfigModoServe = m_cfg->asString(QStringLiteral("MODOSERVE"));
    QDialog::done(result);
}

ReminderTextWindow::ReminderTextWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_cfg(session.DM2()->table(QStringLiteral("TblConfigura")))
{
    setObjectName(QStringLiteral("TForm47"));
    setWindowTitle(kTextTitle);
    auto* layout = new QVBoxLayout(this);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(m_editor);
    resize(720, 480);
}

void ReminderTextWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads once only: a later show event would overwrite the text being typed.
    if (m_shown)
        return;
    m_shown = true;
    m_editor->clear();
    if (!m_cfg->isOpen())
        m_cfg->open();
    m_cfg->first();
    // In another mode the editor is left empty, and done skips the store for the same reason.
    if (m_session.state.ModoTexto != kTextMode)
        return;
    // The settings dataset only edits the row there is; a table without one gets it here.
    if (m_cfg->isEmpty()) {
        QSqlQuery insert(m_session.DM2()->database());
        if (insert.prepare(QStringLiteral("INSERT INTO CONFIGURA (RAZAO) VALUES (?)"))) {
            insert.addBindValue(QStringLiteral("Empresa Modelo"));
            // Reopening lets the dataset see the new row. If the insert fails the dataset stays
            // empty, and done then closes without storing.
            if (Database::exec(insert))
                reopenSettings(m_cfg);
        }
    }
    setWindowTitle(kTextTitle);
    m_editor->setPlainText(m_cfg->asString(QStringLiteral("TEXTOEMAIL")));
}

void ReminderTextWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter starts a line in the editor (which takes it itself) and moves on elsewhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Writes the editor's text to TEXTOEMAIL and closes. With no row or another mode it just closes;
// an edit or a post that fails returns early and leaves the window open.
void ReminderTextWindow::done(int result)
{
    if (m_session.state.ModoTexto == kTextMode && !m_cfg->isEmpty()) {
        if (!m_cfg->isEditing() && !m_cfg->edit())
            return;
        // Stored with CR LF breaks, as the mailers and the other editors of the column read it.
        QString text = m_editor->toPlainText();
        // toPlainText separates lines with a bare LF, so no CR is doubled: "a\nb", three
        // characters, is stored as four.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        m_cfg->setValue(QStringLiteral("TEXTOEMAIL"), text);
        // A text that cannot be stored is told and the window stays, so that the typing is not lost.
        if (!m_cfg->post())
            return;
        // The opener keeps the row in edit.
        m_cfg->edit();
    }
    QDialog::done(result);
}

void registerMailSettingsWindows(WindowRegistry& registry)
{
    registry.setOpener(QStringLiteral("TForm91"), [](WindowContext& c) {
        MailSettingsWindow w(c.session, c.owner);
        w.exec();
    }, kSettingsTitle);
    registry.setOpener(QStringLiteral("TForm47"), [](WindowContext& c) {
        // This opener is a second way into the text window, so it sets the mode itself, as
        // SpeedButton4Click does.
        c.state().ModoTexto = kTextMode;
        ReminderTextWindow w(c.session, c.owner);
        w.exec();
    }, kTextTitle);
}
