// Velmora: the contract browser and editor.
#include "MainWindow.h"
#include "MessageBoxPrompter.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "signals/TerminationSignals.h"
#include "startup/Session.h"
#include "startup/SplashWindow.h"

#include <QApplication>
#include <QLocale>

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

    MessageBoxPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(DataFolder::iniPath());
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow window(session, ini);
    prompter.setParent(&window);
    // kill, Ctrl+C or a closed session: closed as the user closes the main window, without
    // the question (the login window too, which then ends the program).
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] {
        window.close();
        QCoreApplication::exit(0);
    });
    {
        SplashWindow splash;
        splash.run();
    }
    window.show();
    const int rc = app.exec();
    Prompter::setInstance(nullptr);
    return rc;
}
