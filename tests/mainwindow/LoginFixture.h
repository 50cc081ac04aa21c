#pragma once

#include "Installation.h"
#include "LoginDriver.h"
#include "MainWindow.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/Session.h"

#include <QSqlDatabase>
#include <functional>
#include <QTemporaryDir>
#include <memory>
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

// The main window of an administrator, started on a fresh database.
struct AdminRun {
    TestDatabase db;
    QTemporaryDir home;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;

    AdminRun()
    {
        qputenv("VELMORA_HOME", home.path().toUtf8());
        QSqlDatabase c = db.connect();
        DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Base Dados]\nCaminho00=%1\nNome00=Teste\n[Atualizado]\nAcessaFTP=não\n").arg(db.path()).toUtf8());
        f.close();
        ini = std::make_unique<IniFile>(f.fileName());
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        window = std::make_unique<MainWindow>(*session, *ini);
        window->runLogin = [this](MainWindow& mw) {
            LoginWindow login(mw.session(), *ini, &mw);
            loginAs(login, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        };
        window->EncerraProcesso = [] { QFAIL("must not end"); };
        window->startUp();
    }
    ~AdminRun()
    {
        window.reset();
        session.reset();
        qunsetenv("VELMORA_HOME");
    }
};

// A main window started by the user "gestor" of `type` on a database that `seed` fills first; the
// user is granted the unit "Secretaria de Obras" only.
struct MainWindowRun {
    TestDatabase db;
    std::unique_ptr<Installation> inst;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> w;

    MainWindowRun(const QString& type, const std::function<void(TestDatabase&)>& seed)
    {
        addUser(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"), type);
        seed(db);
        // Administrators hold a grant for every unit too; a restricted user only this one.
        db.exec(QStringLiteral("DELETE FROM RESTRITO"));
        db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("gestor")},
                                               {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")}});
        inst = std::make_unique<Installation>(QStringList{QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                                                          QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
        ini = std::make_unique<IniFile>(inst->ini);
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        w = std::make_unique<MainWindow>(*session, *ini);
        w->resize(1280, 720);
        startAs(*w, *ini, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        w->resize(1280, 720);
        w->show();
        QCoreApplication::processEvents();
    }
};
