#pragma once

#include "MainWindow.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// Logging in to a main window on a test database: the data folder, the user and the start-up.

// A data folder with Pele.ini pointing at the test database.
struct Installation {
    QTemporaryDir dir;
    QString ini;
    explicit Installation(const QStringList& lines)
    {
        qputenv("VELMORA_HOME", dir.path().toUtf8());
        ini = dir.path() + QStringLiteral("/Pele.ini");
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    ~Installation() { qunsetenv("VELMORA_HOME"); }
};

inline void addUser(TestDatabase& db, const QString& name, const QString& password, const QString& type)
{
    QSqlDatabase c = db.connect();
    QVERIFY(DatabaseCreator::addAdministrator(c, name, password));
    QVERIFY(db.exec(QStringLiteral("UPDATE USUARIOS SET TIPO = ? WHERE NOME = ?"), {type, name}));
}

// Types into the login window and presses "Acessa sistema".
inline void typeLogin(LoginWindow& w, const QString& user, const QString& password)
{
    w.userEdit()->setText(user);
    w.passwordEdit()->setText(password);
    QTest::mouseClick(w.loginButton(), Qt::LeftButton);
}

// Runs the whole start-up of a main window on `db`, logging in as `user`; it must not end.
inline void startAs(MainWindow& w, IniFile& ini, const QString& user, const QString& password)
{
    w.runLogin = [&ini, user, password](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        login.show();
        typeLogin(login, user, password);
    };
    w.EncerraProcesso = [] { QFAIL("must not end"); };
    w.startUp();
}

