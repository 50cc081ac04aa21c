/*
 * Lets the logged-in user replace his password in the TblUsuarios table, with no separate save
 * button. While the current password is typed, currentChanged() looks up name and password and
 * enables the two new-password boxes on a match. Leaving the retype box or pressing Enter in it
 * runs retypeLeft(), which hands the three texts to Users::changePassword and closes the dialog on
 * success. The session is held by reference and must outlive the window.
 */
#include "PasswordWindow.h"

#include "Prompter.h"
#include "users/UserRules.h"
#include "data/DM2.h"
#include "startup/Session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kTick = QStringLiteral("\u2714");
}

PasswordWindow::PasswordWindow(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm95"));
    setWindowTitle(QStringLiteral("Troca de senha de usuário"));
    m_user = new QLabel(session.state.UsuarioNome, this);
    m_user->setObjectName(QStringLiteral("Label2"));
    QFont bold = m_user->font();
    bold.setBold(true);
    m_user->setFont(bold);
    auto masked = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
        return e;
    };
    m_current = masked(QStringLiteral("Edit1"));
    m_new = masked(QStringLiteral("Edit2"));
    m_retype = masked(QStringLiteral("Edit3"));
    m_tick = new QLabel(kTick, this);
    m_tick->setObjectName(QStringLiteral("Image1"));
    m_tick->setStyleSheet(QStringLiteral("color: #1a8a1a; font-weight: bold;"));
    m_tick->setFixedWidth(20);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(m_current);
    currentRow->addWidget(m_tick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome do usuário"), m_user);
    form->addRow(QStringLiteral("Senha atual"), currentRow);
    form->addRow(QStringLiteral("Nova senha"), m_new);
    form->addRow(QStringLiteral("Redigite a senha"), m_retype);

    m_close = new QPushButton(QStringLiteral("Fecha"), this);
    m_close->setObjectName(QStringLiteral("BitBtn1"));
    // Keeps Enter in a text box from pressing this button.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_current, &QLineEdit::textChanged, this, &PasswordWindow::currentChanged);
    connect(m_retype, &QLineEdit::editingFinished, this, &PasswordWindow::retypeLeft);
    // No text has changed yet, so the signal has not fired: this call gives the tick and the two
    // new-password boxes their first state.
    currentChanged();
}

bool PasswordWindow::hasUser() const
{
    TableDataset* users = m_session.DM2()->table(QStringLiteral("TblUsuarios"));
    return users && users->isOpen()
           && users->locate(QStringLiteral("NOME"), m_session.state.UsuarioNome);
}

void PasswordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    TableDataset* users = m_session.DM2()->table(QStringLiteral("TblUsuarios"));
    // hasUser() counts a closed table as having no user, so the table is opened before it is
    // asked.
    if (users && !users->isOpen())
        users->open();
    if (!hasUser()) {
        // Rejected from the event loop, once the show has finished, and not from inside the show
        // event.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    m_current->setFocus();
}

void PasswordWindow::currentChanged()
{
    TableDataset* users = m_session.DM2()->table(QStringLiteral("TblUsuarios"));
    // findUser gives a negative number when name and password match no row. Without the table the
    // new-password boxes stay disabled too.
    const bool ok = users && Users::findUser(*users, m_session.state.UsuarioNome, m_current->text()) >= 0;
    m_tick->setVisible(ok);
    m_new->setEnabled(ok);
    m_retype->setEnabled(ok);
}

void PasswordWindow::retypeLeft()
{
    // editingFinished comes on Enter and again on the focus loss that follows: one check at a time.
    if (m_checking || !m_retype->isEnabled())
        return;
    m_checking = true;
    Prompter* p = m_session.prompter();
    TableDataset* users = m_session.DM2()->table(QStringLiteral("TblUsuarios"));
    // Relies on currentChanged(): the retype box is enabled only after the table was found and the
    // current password matched.
    const Users::PasswordChange r =
        Users::changePassword(*users, m_session.state.UsuarioNome, m_current->text(), m_new->text(), m_retype->text());
    if (r == Users::PasswordChange::Changed) {
        if (p)
            p->information(Users::passwordMessage(r));
        m_checking = false;
        accept();
        return;
    }
    if (p)
        p->information(Users::passwordMessage(r));
    // These three results concern the new password, so the retyped text goes and the focus returns
    // to m_new. After other refusals the boxes stay as they are.
    if (r == Users::PasswordChange::Mismatch || r == Users::PasswordChange::Empty
        || r == Users::PasswordChange::Duplicate) {
        m_retype->clear();
        m_new->setFocus();
    }
    m_checking = false;
}

void PasswordWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on like Tab and does not reach QDialog's own handling, which would press a
    // default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // No border icons: the window is left through "Fecha" only.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
