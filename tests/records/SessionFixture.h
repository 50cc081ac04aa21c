#pragma once

#include "Prompter.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "startup/Session.h"

#include <QTemporaryDir>
#include <memory>

// A session (the three data modules and the shared state) on a fresh database, with the data
// folder in a temporary folder, a scripted prompter and every reported dataset error kept.
struct SessionFixture {
    TestDatabase db;
    QTemporaryDir home;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;
    QList<DatasetError> reported;

    SessionFixture()
    {
        qputenv("VELMORA_HOME", home.path().toUtf8());
        Prompter::setInstance(&prompter);
        Dataset::setErrorSink([this](const DatasetError& e) { reported << e; });
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr));
        session->setPrompter(&prompter);
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = QStringLiteral("gestor");
        session->state.UsuarioTipo = QStringLiteral("A");
        if (!session->ConectaBases())
            qWarning("the session did not connect");
    }
    ~SessionFixture()
    {
        session.reset();
        Dataset::setErrorSink({});
        Prompter::setInstance(nullptr);
    }
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;
};
