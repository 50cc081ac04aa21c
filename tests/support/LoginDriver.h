#pragma once

// Drives the real login window the way the program runs it. Header-only: the tests that include it
// link the window's library.
#include "startup/LoginWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Types into the login window and presses "Acessa sistema".
inline void typeLogin(LoginWindow& w, const QString& user, const QString& password)
{
    w.userEdit()->setText(user);
    w.passwordEdit()->setText(password);
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
}

// Runs the login window as the program does, through exec(), doing `steps` once it is shown
// and connected. A window that never ends would hang the test: after a long while it is ended
// and the test fails.
inline int execLogin(LoginWindow& login, const std::function<void()>& steps = {})
{
    QObject::connect(&login, &LoginWindow::ready, &login, [&steps] {
        if (steps)
            steps();
    }, Qt::SingleShotConnection);
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &login, [&] {
        hung = true;
        login.done(QDialog::Rejected);
    });
    watchdog.start(120000);
    const int result = login.exec();
    if (hung) {
        QTest::qFail("the login window did not end", __FILE__, __LINE__);
        return -1;
    }
    return result;
}

// Logs `user` in through exec(), as the program's default login does.
inline int loginAs(LoginWindow& login, const QString& user, const QString& password)
{
    return execLogin(login, [&] { typeLogin(login, user, password); });
}
