/*
 * Lays out the statement mail dialog, fills it once from the shared state and the database, and
 * sends what the user leaves in it. The constructor reads no lists; the first show opens the
 * configuration table and then fills message, attachments and recipients. Recipient items, m_names
 * and m_addresses run in parallel, so the same index must mean the same person in all three.
 * Sending copies the widgets' contents into SharedState, lets m_mail do the transport, reads the
 * result back from FalhaEmail and then logs the ticked addresses. The statement itself must
 * already be in SharedState when the window is shown.
 */
#include "StatementMailWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "cursor/WaitCursor.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "alerts/MailBookkeeping.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/SqlExec.h"
#include "paths/DataFolder.h"
#include "rtf/RichText.h"
#include "startup/Session.h"
#include "startup/Utilities.h"
#include "values/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Envio de extrato e mensagens para gestores/fiscais e contatos");
// Serves as display text and as a marker: addRecipient puts it into the item and recipientChanged
// searches for it to refuse the tick.
const QString kNoAddress = QStringLiteral("<CADASTRAR EMAIL>");
const QString kNotSent = QStringLiteral("Não foi possível enviar o e-mail");

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in another field
    // could press one. Here Enter moves the focus instead, see keyPressEvent.
    b->setAutoDefault(false);
    return b;
}

// Extrato.txt and Extrato.pdf, asked for below, are the names GeraExtrato writes to this same
// folder when it is given none of its own, so both places must change together.
QString dataFile(const QString& name)
{
    return QDir(DataFolder::path()).filePath(name);
}

} // namespace

// Only builds and connects widgets; their contents wait for showEvent. Qt's parent chain owns the
// widgets, and m_cfg is a table obtained from DM2 that this window does not delete.
StatementMailWindow::StatementMailWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_cfg(session.DM2()->table(QStringLiteral("TblConfigura")))
    , m_mail(session.state, *session.DM2(), session.prompter())
{
    setObjectName(QStringLiteral("TForm92"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QLabel(QStringLiteral("ENVIO DE EXTRATO E MENSAGENS POR E-MAIL"), this);
    QFont f = bar->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    bar->setFont(f);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setMinimumHeight(30);
    layout->addWidget(bar);

    auto* header = new QGridLayout;
    Dataset* contract = session.DM()->tblRegistros;
    // column0 is the grid column of the label and the field takes the next one: labels go to 0, 2,
    // 4 and 6, fields to 1, 3, 5 and 7. The stretches on 5 and 7 below therefore widen Entidade
    // and Unidade de negócio, and must move if an entry is added before them.
    const struct {
        const char* label;
        const char* column;
        int column0;
    } kHeader[] = {{"Ano", "ANO", 0}, {"Contrato", "CONTRATO", 2}, {"Entidade", "ENTIDADE", 4}, {"Unidade de negócio", "UNIDADENEGOCIO", 6}};
    for (const auto& h : kHeader) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String("DBEdit_") + QLatin1String(h.column));
        // Keeps the header out of the focus chain, so Tab and Enter go straight through the
        // controls that can be used.
        e->setFocusPolicy(Qt::NoFocus);
        if (contract)
            Bind::edit(e, contract, QLatin1String(h.column))->setReadOnly(true);
        ReadOnlyLook::apply(e);
        header->addWidget(new QLabel(QString::fromUtf8(h.label), this), 0, h.column0);
        header->addWidget(e, 0, h.column0 + 1);
    }
    header->setColumnStretch(5, 2);
    header->setColumnStretch(7, 2);
    layout->addLayout(header);

    auto* middle = new QHBoxLayout;
    auto* to = new QGroupBox(QStringLiteral("Destinatários"), this);
    auto* tl = new QVBoxLayout(to);
    m_recipients = new QListWidget(to);
    m_recipients->setObjectName(QStringLiteral("CheckListBox1"));
    // itemChanged is also emitted when code changes a check state, which is why recipientChanged
    // carries a guard and fillRecipients blocks the signal.
    connect(m_recipients, &QListWidget::itemChanged, this, &StatementMailWindow::recipientChanged);
    tl->addWidget(m_recipients);
    tl->addWidget(new QLabel(QStringLiteral("F-Fiscal   G-Gestor  C-Contato  A-Administrador UN"), to));
    middle->addWidget(to, 1);

    auto* text = new QGroupBox(QStringLiteral("Mensagem"), this);
    auto* ml = new QVBoxLayout(text);
    m_message = new QPlainTextEdit(text);
    m_message->setObjectName(QStringLiteral("SynMemo1"));
    m_message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ml->addWidget(m_message);
    m_adminCopy = new QCheckBox(QStringLiteral("Enviar cópia para o administrador"), text);
    m_adminCopy->setObjectName(QStringLiteral("CheckBox1"));
    m_adminCopy->setChecked(true);
    ml->addWidget(m_adminCopy);
    middle->addWidget(text, 2);
    layout->addLayout(middle, 3);

    auto* files = new QGroupBox(QStringLiteral("Anexos"), this);
    auto* fl = new QHBoxLayout(files);
    m_attachments = new QListWidget(files);
    m_attachments->setObjectName(QStringLiteral("ListBox1"));
    fl->addWidget(m_attachments, 1);
    auto* fb = new QVBoxLayout;
    m_attach = button(QStringLiteral("SpeedButton33"), QStringLiteral("+"), files);
    m_attach->setToolTip(QStringLiteral("Anexar documentos a este email"));
    QPushButton* remove = button(QStringLiteral("SpeedButton3"), QStringLiteral("X"), files);
    remove->setToolTip(QStringLiteral("Excluir o documento anexado"));
    QPushButton* view = button(QStringLiteral("sBitBtn28"), QStringLiteral("..."), files);
    view->setToolTip(QStringLiteral("Visualiza o anexo"));
    for (QPushButton* b : {m_attach, remove, view}) {
        b->setMaximumWidth(40);
        fb->addWidget(b);
    }
    fb->addStretch();
    fl->addLayout(fb);
    connect(m_attach, &QPushButton::clicked, this, &StatementMailWindow::SpeedButton33Click);
    connect(remove, &QPushButton::clicked, this, &StatementMailWindow::SpeedButton3Click);
    connect(view, &QPushButton::clicked, this, &StatementMailWindow::sBitBtn28Click);
    layout->addWidget(files, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* send = button(QStringLiteral("sButton1"), QStringLiteral("Enviar e-mail"), this);
    QPushButton* close = button(QStringLiteral("sButton4"), QStringLiteral("Fecha"), this);
    connect(send, &QPushButton::clicked, this, &StatementMailWindow::sButton1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(send);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(980, 640);
}

void StatementMailWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // A dialog can be shown again after being hidden; loading only the first time keeps the text,
    // attachments and ticks the user has already changed.
    m_shown = true;
    if (!m_cfg->isOpen())
        m_cfg->open();
    // The configuration is read from the table's first row, here and in fillMessage, so the cursor
    // is put there before any column is taken.
    m_cfg->first();
    // With MODOSERVE equal to PHP only the add button is disabled; the attachments listed by
    // fillAttachments are the same in both modes.
    m_attach->setEnabled(m_cfg->asString(QStringLiteral("MODOSERVE")) != QLatin1String("PHP"));
    fillMessage();
    fillAttachments();
    fillRecipients();
}

// Composes the initial body: the whole statement when ConfigEnviaAnexo is not S, otherwise four
// lines that merely identify the contract. The configured signature and a fixed closing follow in
// both cases. The result replaces whatever the editor held.
void StatementMailWindow::fillMessage()
{
    const SharedState& s = m_session.state;
    QStringList lines;
    if (s.ConfigEnviaAnexo != QLatin1String("S")) {
        lines = s.Extrato;
    } else {
        Dataset* c = m_session.DM()->tblRegistros;
        lines << QStringLiteral("Extrato do contrato: ") << QStringLiteral("Ano     : ") + c->asString(QStringLiteral("ANO"))
              << QStringLiteral("Contrato: ") + c->asString(QStringLiteral("CONTRATO"))
              << QStringLiteral("Entidade: ") + c->asString(QStringLiteral("ENTIDADE"));
    }
    if (!m_cfg->isNull(QStringLiteral("ASSINATURA"))) {
        lines << QStringLiteral(" ");
        const QString signature = RichtToStr(m_cfg->asString(QStringLiteral("ASSINATURA")));
        // CRLF comes first in the alternation so that it counts as one break; split on the single
        // characters it would leave an empty line between each two lines of the signature.
        for (const QString& line : signature.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            lines << line.trimmed();
    }
    lines << QStringLiteral(" ") << QStringLiteral("Quorvane") << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    m_message->setPlainText(lines.join(QLatin1Char('\n')));
}

// The statement's own file goes first, as text for T or PDF for P; another setting adds none. The
// contract's documents follow. Each item's text is the full path, which the viewer and the sending
// code use directly.
void StatementMailWindow::fillAttachments()
{
    const SharedState& s = m_session.state;
    m_attachments->clear();
    if (s.ConfigTipoArqEnvia == QLatin1String("T"))
        m_attachments->addItem(dataFile(QStringLiteral("Extrato.txt")));
    else if (s.ConfigTipoArqEnvia == QLatin1String("P"))
        m_attachments->addItem(dataFile(QStringLiteral("Extrato.pdf")));
    // The contract's documents, first to last, as the document-paths window lists them.
    QueryDataset paths(QStringLiteral("select CAMINHOLOG from CAMINHOS where ANO = :ANO and CONTRATO = :CONTRATO "
                                      "and ENTIDADE = :ENTIDADE order by DESCRICAO"));
    paths.setConnectionName(m_session.DM()->connectionName());
    paths.setParam(QStringLiteral("ANO"), s.AnoAtual);
    paths.setParam(QStringLiteral("CONTRATO"), s.ContratoAtual);
    paths.setParam(QStringLiteral("ENTIDADE"), s.EntidadeAtual);
    // The documents are an extra: if their query fails, the list simply keeps the statement's file
    // and no message is raised.
    if (!paths.open(Dataset::ErrorPolicy::Quiet))
        return;
    for (paths.first(); !paths.eof(); paths.next()) {
        const QString path = paths.asString(QStringLiteral("CAMINHOLOG"));
        // Rows with an empty path, a folder or a file that is no longer there are passed over, so
        // the documents offered exist at the time the window opens.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            m_attachments->addItem(path);
    }
}

// Appends to the item list and both string lists in one step, which keeps their indexes equal;
// recipients must not be added in another way. Without an address, prefix "C - " and a name give
// "C - name <CADASTRAR EMAIL>".
void StatementMailWindow::addRecipient(const QString& prefix, const QString& name, const QString& email)
{
    auto* item = new QListWidgetItem(prefix + name + (email.isEmpty() ? QStringLiteral(" ") + kNoAddress
                                                                      : QStringLiteral(" <") + email + QLatin1Char('>')));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The checkable flag alone is not enough: the view draws a checkbox only once a check state
    // has been stored.
    item->setCheckState(Qt::Unchecked);
    m_recipients->addItem(item);
    m_names << name;
    m_addresses << email;
}

// Lists the unit manager first, when the contract has ENVIAEMAILGERENTE set to S, then managers
// and supervisors, then contacts. The two queries are independent, so a failure in one leaves out
// only its own group.
void StatementMailWindow::fillRecipients()
{
    const SharedState& s = m_session.state;
    // Holds back itemChanged while the rows are rebuilt, so that refilling cannot reach
    // recipientChanged; the signals come back when the method returns.
    QSignalBlocker block(m_recipients);
    m_recipients->clear();
    m_names.clear();
    m_addresses.clear();
    Dataset* c = m_session.DM()->tblRegistros;
    // A unit manager without an address is listed like the others, to be refused when ticked.
    if (c && c->asString(QStringLiteral("ENVIAEMAILGERENTE")) == QLatin1String("S"))
        addRecipient(QStringLiteral("A - "), c->asString(QStringLiteral("GERENTE")), c->asString(QStringLiteral("EMAILGERENTE")).trimmed());

    // Bound by position to both queries below, whose placeholders run year, entity, contract.
    // Changing the order in one place means changing it in all three.
    const QVariantList key{s.AnoAtual, s.EntidadeAtual, s.ContratoAtual};
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    // The join is an inner one: a manager with no row in Responsaveis is not listed, while one
    // whose row lacks an address is listed with the marker. Tipo goes in front as stored, so G
    // gives "G - ".
    q.prepare(QStringLiteral(
        "select GestorContrato.Tipo, GestorContrato.Responsavel, Responsaveis.Email from GestorContrato, Responsaveis "
        "where (GestorContrato.Responsavel = Responsaveis.Responsavel) and (GestorContrato.Ano = ?) "
        "and (GestorContrato.Entidade = ?) and (GestorContrato.Contrato = ?) order by GestorContrato.Responsavel"));
    for (const QVariant& v : key)
        q.addBindValue(v);
    if (Database::exec(q)) {
        while (q.next())
            addRecipient(q.value(0).toString() + QStringLiteral(" - "), q.value(1).toString(), q.value(2).toString().trimmed());
    }
    q.prepare(QStringLiteral(
        "select ContatoReg.Contato, Contatos.EMAIL from ContatoReg, Registro, Contatos "
        "where (ContatoReg.Contato = Contatos.Nome) and (ContatoReg.Entidade = Contatos.Entidade) "
        "and (ContatoReg.Ano = Registro.Ano) and (ContatoReg.Contrato = Registro.Contrato) "
        "and (ContatoReg.Entidade = Registro.Entidade) and (ContatoReg.Ano = ?) and (ContatoReg.Entidade = ?) "
        "and (ContatoReg.Contrato = ?) order by ContatoReg.Contato"));
    for (const QVariant& v : key)
        q.addBindValue(v);
    if (Database::exec(q)) {
        while (q.next())
            addRecipient(QStringLiteral("C - "), q.value(0).toString(), q.value(1).toString().trimmed());
    }
}

void StatementMailWindow::recipientChanged(QListWidgetItem* item)
{
    if (m_refusing || !item || !item->text().contains(kNoAddress))
        return;
    // Unticking emits itemChanged again for the same item; the flag makes that nested call return
    // at once, so the user gets one message for one click.
    m_refusing = true;
    item->setCheckState(Qt::Unchecked);
    m_refusing = false;
    if (Prompter* p = m_session.prompter())
        p->information(QStringLiteral("Email não foi cadastrado"));
}

// Item i is matched with m_addresses at i, not by parsing the displayed text. Someone ticked on
// two rows appears twice in the result.
QStringList StatementMailWindow::tickedAddresses() const
{
    QStringList out;
    for (int i = 0; i < m_recipients->count(); ++i)
        if (m_recipients->item(i)->checkState() == Qt::Checked && !m_addresses.value(i).isEmpty())
            out << m_addresses.value(i);
    return out;
}

// Gathers the mail into SharedState, sends it through m_mail and logs it. It tells the user the
// outcome itself, so callers need the return value only for their own flow.
bool StatementMailWindow::EnviaEmailGestor()
{
    SharedState& s = m_session.state;
    Prompter* p = m_session.prompter();
    m_cfg->first();
    const QStringList ticked = tickedAddresses();
    // Two lists are kept because the administrator's address joins the mail but not the log, which
    // goes through the ticked addresses only.
    QStringList to = ticked;
    if (m_adminCopy->isChecked())
        to << m_cfg->asString(QStringLiteral("EMAILADMI")).trimmed();
    // Drops blank entries, such as an administrator address that was never configured, so that the
    // emptiness test below counts real addresses.
    to.removeAll(QString());
    // Nobody to send to: the transports are not bothered with an empty message.
    if (to.isEmpty()) {
        if (p)
            p->information(kNotSent);
        return false;
    }
    s.AssuntoEmail = QStringLiteral("Quorvane - Extrato do contrato n. ") + m_session.DM()->tblRegistros->asString(QStringLiteral("CONTRATO"));
    s.Destinatarios = to;
    QString body = m_message->toPlainText();
    // The editor returns its text with bare line feeds whatever was put in, so this gives CRLF
    // breaks without doubling any carriage return.
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    s.CorpoEmail = body;
    s.Anexos.clear();
    for (int i = 0; i < m_attachments->count(); ++i)
        s.Anexos << m_attachments->item(i)->text();
    // The failure comes back through this shared flag; it is cleared first so that an earlier
    // failed mail is not taken for this one.
    s.FalhaEmail = false;
    try {
        m_mail.ConexaoA();
    } catch (...) {
    }
    if (s.FalhaEmail) {
        if (p)
            p->information(kNotSent);
        return false;
    }
    // Each recipient's row holds the statement as it was written for this mail; the administrator's
    // copy is not logged.
    s.CaminhoArquivo = dataFile(QStringLiteral("Extrato.txt"));
    // The log takes the statement lines from Extrato, not the edited message body.
    const QString statement = s.Extrato.join(QStringLiteral("\r\n"));
    MailBookkeeping books(m_session.DM2()->connectionName());
    for (const QString& address : ticked)
        books.logSent(Clock::now(), address, statement);
    if (p)
        p->information(QStringLiteral("E-mail enviado com sucesso"));
    return true;
}

void StatementMailWindow::sButton1Click()
{
    // Shows the busy cursor until the slot returns, which includes the time the closing message is
    // open.
    WaitCursor wait;
    EnviaEmailGestor();
}

void StatementMailWindow::SpeedButton33Click()
{
    Prompter* p = m_session.prompter();
    if (!p)
        return;
    // The dialog opens in the data folder; cancelling yields an empty name and leaves the list as
    // it was.
    const QString file = p->openFileName(QString(), DataFolder::path(), QString());
    if (!file.isEmpty())
        m_attachments->addItem(QFileInfo(file).absoluteFilePath());
}

void StatementMailWindow::SpeedButton3Click()
{
    Prompter* p = m_session.prompter();
    if (!p || !p->confirm(QStringLiteral("Tem certeza que deseja excluir este anexo da Lista?"), QStringLiteral("Aviso do Sistema\\")))
        return;
    const int row = m_attachments->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_attachments->takeItem(row);
    // Selects the row above: removing row 2 selects row 1. Removing row 0 passes -1, which leaves
    // nothing selected.
    m_attachments->setCurrentRow(row - 1);
}

void StatementMailWindow::sBitBtn28Click()
{
    QListWidgetItem* item = m_attachments->currentItem();
    if (m_attachments->currentRow() < 0 || !item) {
        if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Caminho para o anexo não selecionado"));
        return;
    }
    ExecFile(item->text(), openRunner);
}

void StatementMailWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter starts a line in the message and moves on everywhere else.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != m_message) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void registerStatementMailWindow(WindowRegistry& registry)
{
    // The window lives on the stack for one modal run, so each opening starts from a fresh fill.
    registry.setOpener(QStringLiteral("TForm92"), [](WindowContext& c) {
        StatementMailWindow w(c.session, c.owner);
        w.exec();
    }, kTitle);
}
