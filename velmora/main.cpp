// Velmora: the contract browser and editor.
#include "MainWindow.h"
#include "MessageBoxPrompter.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "screenfit/ScreenFit.h"
#include "signals/TerminationSignals.h"
#include "startup/QtTranslations.h"
#include "startup/Session.h"
#include "startup/SplashWindow.h"

#include <QApplication>
#include <QLocale>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread inherits the block (see TerminationSignals).
    TerminationSignals::blockInAllThreads();
    QApplication app(argc, argv);
    // The program's formats are fixed ("dd/mm/yyyy", "." decimal, "," thousands) and do not
    // follow the machine's locale; the values layer formats with them explicitly.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setApplicationName(QStringLiteral("velmora"));
    app.setApplicationDisplayName(QStringLiteral("Quorvane"));
    installQtTranslations(app);
    ScreenFit::fitEveryWindow(app);

    // Read from the start: the main window's constructor may already ask a question (the update
    // choice on a first run), and a kill must not wait behind it.
    TerminationSignals termination;
    MainWindow* mainWindow = nullptr;
    // kill, Ctrl+C or a closed session: closed as the user closes the main window, without
    // any question, saving what "Encerrar" saves (the login window too, which then ends the
    // program). Before the main window
    // exists nothing is open or pending, so the process simply ends.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&mainWindow] {
        if (!mainWindow)
            std::_Exit(0);
        mainWindow->terminate();
        QCoreApplication::exit(0);
    });

    MessageBoxPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(DataFolder::iniPath());
    // A Pele.ini that cannot be read would leave the program on the default database, and its
    // writes would put the few keys they know in place of everything else.
    if (!ini.unreadable().isEmpty()) {
        prompter.error(ini.refusalText());
        Prompter::setInstance(nullptr);
        return 1;
    }
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow window(session, ini);
    mainWindow = &window;
    prompter.setParent(&window);
    {
        SplashWindow splash;
        splash.run();
    }
    window.show();
    const int rc = app.exec();
    Prompter::setInstance(nullptr);
    return rc;
}
