/*
 * Connects a session to a private test database and puts one contract in hand, so that a child
 * editor can be driven without a main window. Construction gives the session its prompter,
 * database path and user before connecting. A test then stores rows with addContract and calls
 * openContract, which binds the data module's tables to the contract key; the contract's row must
 * be stored by then, since openContract ends by putting it in edit. dm() and state() reach into
 * the session and are usable only while it lives.
 */
#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "startup/Session.h"

#include <QTest>
#include <QVariantMap>
#include <memory>

// A session on a fresh database with one contract in hand, its row and child tables open on
// the contract key as the main window leaves them before a child editor opens.
struct EditorRun {
    // Declared before the session and so destroyed after it: the session is connected to this
    // database's path.
    TestDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;
    QList<DatasetError> reported;

    EditorRun()
        : session(std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr)))
    {
        session->setPrompter(&prompter);
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = QStringLiteral("gestor");
        session->state.UsuarioTipo = QStringLiteral("A");
        // The sink is set on the class, not on this session, so a second live EditorRun would take
        // over the errors of the first.
        Dataset::setErrorSink([this](const DatasetError& e) { reported << e; });
        // A failed connection is only logged; the object is still constructed and session is still
        // set.
        if (!session->ConectaBases())
            qWarning("the test database did not connect");
    }
    ~EditorRun()
    {
        // Unhooked before the session goes, so errors reported during its teardown are not
        // collected. The sink captures this and must not outlive it.
        Dataset::setErrorSink({});
        session.reset();
    }
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    TDM* dm() const { return session->DM(); }
    SharedState& state() const { return session->state; }

    // The three key fields are written last, so an entry of the same name in extra is overwritten.
    bool addContract(int ano, const QString& contrato, const QString& entidade, QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("ANO"), ano);
        extra.insert(QStringLiteral("CONTRATO"), contrato);
        extra.insert(QStringLiteral("ENTIDADE"), entidade);
        return db.insert(QStringLiteral("REGISTRO"), extra);
    }

    // The contract in hand: the shared state, the contract row in edit and the child tables open.
    bool openContract(int ano, const QString& contrato, const QString& entidade, double value = 0)
    {
        state().AnoAtual = ano;
        state().ContratoAtual = contrato;
        state().EntidadeAtual = entidade;
        state().ValorContratualAtual = value;
        const QVariantMap key{{QStringLiteral("ANO"), ano},
                              {QStringLiteral("CONTRATO"), contrato},
                              {QStringLiteral("ENTIDADE"), entidade}};
        // Each dataset is closed before its parameters change, then reopened on the same key. The
        // first that fails to open ends the loop and leaves the later ones untouched.
        for (Dataset* d : {static_cast<Dataset*>(dm()->tblRegistros), static_cast<Dataset*>(dm()->tblAditivos),
                           static_cast<Dataset*>(dm()->TblEventos), static_cast<Dataset*>(dm()->TblReajustes),
                           static_cast<Dataset*>(dm()->tblRecursos), static_cast<Dataset*>(dm()->tblIndicaContrato),
                           static_cast<Dataset*>(dm()->TblAcoFases)}) {
            d->close();
            for (auto it = key.cbegin(); it != key.cend(); ++it)
                d->setParam(it.key(), it.value());
            if (!d->open()) {
                qWarning("%s: %s", qPrintable(d->objectName()), qPrintable(d->lastError().message));
                return false;
            }
        }
        return dm()->tblRegistros->edit();
    }

    // A null or non-numeric scalar converts to 0.
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
};
