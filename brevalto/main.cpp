// Brevalto: the alerts program in the notification area.
#include "AlertsProgram.h"
#include "AlertsWindow.h"
#include "MessageBoxPrompter.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "screenfit/ScreenFit.h"
#include "signals/TerminationSignals.h"
#include "startup/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QLockFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread inherits the block (see TerminationSignals).
    TerminationSignals::blockInAllThreads();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setApplicationName(QStringLiteral("brevalto"));
    app.setApplicationDisplayName(QStringLiteral("Quorvane"));
    installQtTranslations(app);
    ScreenFit::fitEveryWindow(app);
    // Hiding to the notification area hides the last window; the program ends only by its own
    // commands, the window's close, a signal or the session's end.
    app.setQuitOnLastWindowClosed(false);

    TerminationSignals termination;
    AlertsProgram* program = nullptr;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&program] {
        if (!program)
            std::_Exit(0);
        program->end(true);
    });

    MessageBoxPrompter prompter;
    Prompter::setInstance(&prompter);

    // One copy per data folder: a second one would walk the same databases and mail twice.
    QDir().mkpath(DataFolder::path());
    QLockFile lock(QDir(DataFolder::path()).filePath(QStringLiteral("brevalto.lock")));
    lock.setStaleLockTime(0);  // held for days by a running copy; freed only by its end or death
    if (!lock.tryLock(0)) {
        const QString text = QStringLiteral("O sistema de alertas já está em execução.");
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // A box on a screen nobody sees would keep this copy alive for nothing.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            prompter.information(text);
        Prompter::setInstance(nullptr);
        return 1;
    }

    IniFile ini(DataFolder::iniPath());
    // Unread, the file would leave the walk on the default database instead of the listed ones.
    if (!ini.unreadable().isEmpty()) {
        const QString text = ini.refusalText();
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            prompter.error(text);
        Prompter::setInstance(nullptr);
        return 1;
    }
    AlertsProgram alerts(ini, DatabaseCredentials::fromSettings(&ini));
    program = &alerts;
    prompter.setParent(&alerts.window());
    QObject::connect(&alerts, &AlertsProgram::ended, &app, [] { QCoreApplication::exit(0); });
    // The user logs out or the machine shuts down: the same end as closing the window.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &alerts, [&alerts](QSessionManager&) {
        alerts.SessionEnding = true;
        alerts.end(true);
    });
    alerts.window().show();
    const int rc = app.exec();
    program = nullptr;
    Prompter::setInstance(nullptr);
    return rc;
}
