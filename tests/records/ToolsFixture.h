/*
 * Gives a test a private database and a session whose user it chooses at login. Construction
 * installs the prompter for the application but makes no session, so login must come before
 * anything that dereferences session; contract and count go straight to the database and do not
 * need it.
 */
#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "startup/Session.h"

#include <QTest>
#include <memory>

// A fresh database and a session connected to it as `user` of type `type`, with the scripted
// prompter installed for the windows and for the application.
struct ToolsFixture {
    TestDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;

    ToolsFixture() { Prompter::setInstance(&prompter); }
    ~ToolsFixture()
    {
        session.reset();
        Prompter::setInstance(nullptr);
    }

    bool login(const QString& user = QStringLiteral("ADMIN"), const QString& type = QStringLiteral("A"))
    {
        // On a second login the new session is built before the assignment destroys the old one.
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr));
        session->setPrompter(&prompter);
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = user;
        session->state.UsuarioTipo = type;
        return session->ConectaBases();
    }

    bool contract(int ano, const QString& contrato, const QString& entidade, const QString& unidade = QStringLiteral("SEDE"),
                  const QVariantMap& more = {})
    {
        QVariantMap row{{QStringLiteral("ANO"), ano}, {QStringLiteral("CONTRATO"), contrato},
                        {QStringLiteral("ENTIDADE"), entidade}, {QStringLiteral("UNIDADENEGOCIO"), unidade},
                        {QStringLiteral("ATIVO"), 0}};
        // Applied last, so more can replace the defaults and even the key: {"ATIVO", 1} overrides
        // the 0 above.
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return db.insert(QStringLiteral("REGISTRO"), row);
    }

    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
};
