#pragma once

#include "ReportRenderer.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "display/ContractDisplay.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

// An administrator's session on a fresh database on a fixed day, the scripted prompter answering
// every box and each dataset error both kept and told through it. With a PDF prefix, every print
// is written as a PDF in the database's folder instead of being previewed (and copied beside the
// window pictures when VELMORA_GRAB_DIR is set, for a developer to look at).
template<typename Window>
struct ContractSessionRun {
    TestDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;
    std::unique_ptr<ContractDisplay> display;
    std::unique_ptr<Window> window;
    QStringList pdfs;
    QList<DatasetError> reported;

    explicit ContractSessionRun(const QDate& today, const QString& pdfPrefix = {})
    {
        Clock::setFixed(QDateTime(today, QTime(9, 0)));
        Prompter::setInstance(&prompter);
        Dataset::setErrorSink([this](const DatasetError& e) {
            reported << e;
            prompter.error(e.message);
        });
        if (!pdfPrefix.isEmpty())
            setReportPreviewHandler([this, pdfPrefix](ReportRenderer& r, QWidget*) {
                const QString path = QDir(db.folder()).filePath(pdfPrefix + QString::number(pdfs.size()) + QStringLiteral(".pdf"));
                if (!r.writePdf(path))
                    return false;
                pdfs << path;
                const QString grab = qEnvironmentVariable("VELMORA_GRAB_DIR");
                if (!grab.isEmpty())
                    QFile::copy(path, QDir(grab).filePath(QString::fromLatin1(QTest::currentTestFunction())
                                                          + QLatin1Char('-') + QFileInfo(path).fileName()));
                return true;
            });
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr));
        session->setPrompter(&prompter);
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = QStringLiteral("gestor");
        session->state.UsuarioTipo = QStringLiteral("A");
        if (!session->ConectaBases())
            qWarning("the test database did not connect");
    }
    ~ContractSessionRun()
    {
        window.reset();
        display.reset();
        session.reset();
        setReportPreviewHandler({});
        Dataset::setErrorSink({});
        Prompter::setInstance(nullptr);
        Clock::setFixed({});
    }
    ContractSessionRun(const ContractSessionRun&) = delete;
    ContractSessionRun& operator=(const ContractSessionRun&) = delete;
};
