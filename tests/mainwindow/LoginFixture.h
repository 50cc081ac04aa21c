#pragma once

#include "Installation.h"
#include "LoginDriver.h"
#include "MainWindow.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"

#include <QSqlDatabase>
#include <QTest>

// Logging in to a main window on a test database: the data folder, the user and the start-up.

inline void addUser(TestDatabase& db, const QString& name, const QString& password, const QString& type)
{
    QSqlDatabase c = db.connect();
    QVERIFY(DatabaseCreator::addAdministrator(c, name, password));
    QVERIFY(db.exec(QStringLiteral("UPDATE USUARIOS SET TIPO = ? WHERE NOME = ?"), {type, name}));
}

// Runs the whole start-up of a main window, logging in as `user`; it must not end.
inline void startAs(MainWindow& w, IniFile& ini, const QString& user, const QString& password)
{
    w.runLogin = [&ini, user, password](MainWindow& mw) {
        LoginWindow login(mw.session(), ini, &mw);
        loginAs(login, user, password);
    };
    w.EncerraProcesso = [] { QFAIL("must not end"); };
    w.startUp();
}
