/*
 * Runs the login dialog from its first showing to its result. That showing queues prepare(), which
 * fills the database list and has abrindo() connect the first entry; a login is then checked
 * against the users dataset of the connected database. m_connected holds the number of the open
 * entry, or -1 while none is connected, and both the list and the login depend on it. Closing is
 * refused until m_mayClose is set, which each way out does before it ends the dialog. The outcome
 * reaches the caller through the dialog result and the session's shared state.
 */
#include "LoginWindow.h"
#include "settings/SettingWrite.h"

#include "startup/LoginCheck.h"
#include "Prompter.h"
#include "startup/Session.h"
#include "data/DM2.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTick = QStringLiteral("\u2714");
}

LoginWindow::LoginWindow(Session& session, IniFile& ini, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_ini(ini)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Quorvane"));
    // An empty setting is treated as "não" and passed to writeSetting() with that value, so the
    // default is put into the settings as well as used here.
    QString trava = m_ini.value(QStringLiteral("Skin"), QStringLiteral("Travasaida"));
    if (trava.isEmpty()) {
        trava = QStringLiteral("não");
        writeSetting(m_ini, QStringLiteral("Skin"), QStringLiteral("Travasaida"), trava);
    }
    // The comparison is exact: "sim" locks the window, while "Sim" or "1" leaves the exit
    // available.
    m_trava = trava == QLatin1String("sim");
    if (m_trava)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                       | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("VALIDAÇÃO DE ACESSO"), this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    auto* product = new QLabel(QStringLiteral("Quorvane"), this);
    QFont pf = product->font();
    pf.setPointSize(pf.pointSize() * 2);
    pf.setBold(true);
    product->setFont(pf);
    m_company = new QLabel(QStringLiteral("EMPRESA MODELO"), this);
    m_company->setObjectName(QStringLiteral("sLabelFX3"));
    layout->addWidget(title);
    layout->addWidget(product);
    layout->addWidget(m_company);

    auto* form = new QFormLayout;
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    m_listLabel = new QLabel(QStringLiteral("Base de dados"), this);
    form->addRow(m_listLabel, m_list);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Edit1"));
    m_user->setMaxLength(30);
    m_userTick = new QLabel(kTick, this);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(m_user);
    userRow->addWidget(m_userTick);
    form->addRow(QStringLiteral("Usuário"), userRow);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordTick = new QLabel(kTick, this);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_passwordTick);
    form->addRow(QStringLiteral("Senha"), passwordRow);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_login = new QPushButton(QStringLiteral("Acessa sistema"), this);
    m_login->setObjectName(QStringLiteral("sButton1"));
    m_quit = new QPushButton(QStringLiteral("Encerra aplicação"), this);
    m_quit->setObjectName(QStringLiteral("sButton2"));
    // With the lock on, the quit button goes the same way as the title bar's close button, which
    // the window flags above leave out.
    m_quit->setVisible(!m_trava);
    // Neither button may become the dialog's default one, so Enter is left to keyPressEvent().
    m_login->setAutoDefault(false);
    m_quit->setAutoDefault(false);
    buttons->addWidget(m_login);
    buttons->addWidget(m_quit);
    layout->addLayout(buttons);
    // A line kept for what the window waits on, so that it does not change size when it connects.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Conectando"));
    m_status->setMinimumHeight(m_status->fontMetrics().height());
    layout->addWidget(m_status);
    setTicks(false);
    setMinimumWidth(400);
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::AcessaSistema);
    connect(m_quit, &QPushButton::clicked, this, &LoginWindow::EncerraAplicacao);
    // activated fires only on a choice by the user, even of the entry already shown; filling the
    // list in verbases() therefore starts no connection.
    connect(m_list, &QComboBox::activated, this, [this](int) { chooseFromList(); });
    // textEdited reports typing but not clear() or setText(), so code that empties the fields has
    // to reset the ticks itself.
    connect(m_user, &QLineEdit::textEdited, this, [this] { setTicks(false); });
    connect(m_password, &QLineEdit::textEdited, this, [this] { setTicks(false); });
}

void LoginWindow::setTicks(bool visible)
{
    m_userTick->setVisible(visible);
    m_passwordTick->setVisible(visible);
}

void LoginWindow::verbases()
{
    // The leading :: picks the free function rather than this method. abrindo() and
    // AcessaSistema() later look entries up in m_entries by number.
    m_entries = ::verbases(m_ini);
    m_list->clear();
    m_list->setEnabled(true);
    for (const DatabaseEntry& e : std::as_const(m_entries))
        m_list->addItem(e.label(), e.number);
    m_list->setCurrentIndex(0);
    // A single entry leaves nothing to choose, so the list is hidden; with two entries, or with
    // none, it stays visible.
    const bool several = m_entries.size() != 1;
    m_list->setVisible(several);
    m_listLabel->setVisible(several);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Qt sends a show event each time the window reappears, so this flag keeps the list and the
    // connection to one run.
    m_shown = true;
    // The connection and its error boxes wait until the window is on the screen at its size
    // and exec() runs its loop, so that ending the window there ends exec() too.
    QMetaObject::invokeMethod(this, &LoginWindow::prepare, Qt::QueuedConnection);
}

void LoginWindow::prepare()
{
    if (!isVisible())
        return;   // left before it came to this
    // Cleared before connecting, so a value left by an earlier run cannot pass for this window's
    // outcome.
    m_session.state.EncerrarAplicacao = false;
    verbases();
    abrindo(entryNumberOf(m_list->currentText()));
    // abrindo() may have ended the dialog, either because the only entry failed or because the
    // user quit during the probe; ready() is then not emitted.
    if (!isVisible())
        return;
    m_user->setFocus();
    Q_EMIT ready();
}

bool LoginWindow::abrindo(int entry)
{
    // The previous database is closed before the shared path and name are changed to those of the
    // new entry.
    m_session.FechaBases();
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [entry](const DatabaseEntry& e) { return e.number == entry; });
    if (it == m_entries.end())
        return false;
    m_session.state.CaminhoBase = DataFolder::resolve(it->path);
    m_session.state.NomeBase = it->name;
    // No entry counts as connected until ConectaBases() succeeds. After a failure the value stays
    // -1, so choosing the same entry again makes a new attempt.
    m_connected = -1;
    QString serverCause;
    // A path without a server address skips the probe and goes straight to ConectaBases() with an
    // empty cause.
    if (const std::optional<Database::ServerAddress> server = Database::serverOf(m_session.state.CaminhoBase)) {
        const std::optional<QString> probed = probeWhileConnecting(*server);
        // No answer means the user left during the wait, so no connection is attempted for a
        // dialog that has already ended.
        if (!probed)
            return false;
        serverCause = *probed;
    }
    const bool connected = m_session.ConectaBases(serverCause);
    // Cleared on success and on failure alike, since the list and the login button stay disabled
    // while a status is shown.
    setConnecting(QString());
    if (!connected) {
        m_session.FechaBases();
        if (m_entries.size() <= 1) {
            // Nothing else to choose: the program cannot go on.
            m_mayClose = true;
            done(QDialog::Rejected);
        } else {
            // Another entry may work: leave the window open and let the user choose.
            m_session.state.EncerrarAplicacao = false;
        }
        return false;
    }
    // Set only after the connection holds; from here on AcessaSistema() accepts login attempts on
    // this entry.
    m_connected = entry;
    openUsersAndSettings();
    return true;
}

std::optional<QString> LoginWindow::probeWhileConnecting(const Database::ServerAddress& server)
{
    setConnecting(QStringLiteral("Conectando ao servidor %1:%2...").arg(server.host).arg(server.port));
    // Leaving the window ("Encerra aplicação") ends the wait; the probe's thread ends by its deadline.
    QEventLoop loop;
    // done() emits finished, which stops this local loop. With the loop as receiver, the
    // connection disappears when the loop is destroyed on return.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    const std::optional<QString> cause = Database::probeServerWhileRunning(server, loop);
    // When there is a result the status is kept, because abrindo() still has to connect and clears
    // it afterwards.
    if (!cause)
        setConnecting(QString());
    return cause;
}

// While it connects the window shows what it waits on and takes no other database nor a login;
// the attach that follows a probe runs here, and shows the same words until it ends.
void LoginWindow::setConnecting(const QString& status)
{
    // The status text also decides the state: any non-empty text means connecting, an empty one
    // means idle.
    m_connecting = !status.isEmpty();
    m_status->setText(status);
    m_list->setEnabled(!m_connecting);
    m_login->setEnabled(!m_connecting);
}

void LoginWindow::chooseFromList()
{
    const int chosen = entryNumberOf(m_list->currentText());
    // Picking the open entry again does nothing. With entry 2 connected, choosing 2 is ignored and
    // choosing 3 reconnects.
    if (chosen != m_connected)
        abrindo(chosen);
}

void LoginWindow::openUsersAndSettings()
{
    // The default name goes in first, so a database whose settings cannot be opened or are empty
    // does not show the previous company's name.
    m_company->setText(QStringLiteral("EMPRESA MODELO"));
    TDM2* dm2 = m_session.DM2();
    if (Dataset* users = dm2->dataset(QStringLiteral("TblUsuarios")))
        users->reopen();
    if (Dataset* cfg = dm2->dataset(QStringLiteral("TblConfigura"))) {
        if (cfg->reopen() && !cfg->isEmpty()) {
            cfg->first();
            m_company->setText(cfg->asString(QStringLiteral("RAZAO")));
        }
    }
}

void LoginWindow::AcessaSistema()
{
    // Enter in the password field calls this method directly, so disabling the button is not
    // enough to hold back a login while connecting.
    if (m_connecting)
        return;
    Prompter* p = m_session.prompter();
    if (m_connected < 0) {
        // No database behind the list's entry: nothing to check the user against, and no
        // attempt to count.
        if (p)
            p->warning(QStringLiteral("A base de dados escolhida não está aberta. Escolha outra base de dados na lista."));
        if (m_list->isVisible())
            m_list->setFocus();
        return;
    }
    Dataset* users = m_session.DM2()->dataset(QStringLiteral("TblUsuarios"));
    const bool ok = users && checkLogin(*users, m_user->text(), m_password->text());
    if (ok) {
        setTicks(true);
        SharedState& s = m_session.state;
        s.setUser(*users);
        // The name comes from the entry that is connected, not from the text now selected in the
        // list.
        auto entry = std::find_if(m_entries.begin(), m_entries.end(), [this](const DatabaseEntry& e) { return e.number == m_connected; });
        if (entry != m_entries.end())
            s.NomeBase = entry->name;
        m_mayClose = true;
        accept();
        return;
    }
    if (p)
        p->warning(QStringLiteral("Usuário ou senha inválidos."));
    ++m_failures;
    // Failures one and two empty both fields and return to the user name; the third falls through
    // to the closing steps. The count lasts as long as the window and is not reset by changing
    // database.
    if (m_failures < 3) {
        m_user->clear();
        m_password->clear();
        setTicks(false);
        m_user->setFocus();
        return;
    }
    m_mayClose = true;
    if (users)
        users->close();
    if (p)
        p->warning(QStringLiteral("Sistema será fechado após 3 tentativas!"));
    m_session.FechaBases();
    // Tells the rest of the program to end, and is set before done() so that it is in place when
    // exec() returns.
    m_session.state.EncerrarAplicacao = true;
    done(QDialog::Rejected);
}

void LoginWindow::EncerraAplicacao()
{
    // The quit button stays enabled during a probe. Ending the dialog here stops that wait, and
    // abrindo() then returns without connecting.
    m_mayClose = true;
    if (Dataset* users = m_session.DM2()->dataset(QStringLiteral("TblUsuarios")))
        users->close();
    m_session.FechaBases();
    m_session.state.EncerrarAplicacao = true;
    done(QDialog::Rejected);
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    // An ignored event leaves the window open, whichever way the close was requested.
    if (!m_mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// accept() and done() do not pass through here, so the login and the exits that call them directly
// are not held back.
void LoginWindow::reject()
{
    // Esc and the window's close button: only once leaving is allowed.
    if (m_mayClose)
        QDialog::reject();
}

void LoginWindow::keyPressEvent(QKeyEvent* event)
{
    // A focused button is excluded, so Enter there keeps QDialog's handling. Elsewhere Enter in
    // the user field moves the focus on, and in the password field it tries the login.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        // Enter after the password is the way in, as in every login box; elsewhere it moves on.
        if (focusWidget() == m_password) {
            AcessaSistema();
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
