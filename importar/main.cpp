// Importar: the product catalogue loaded from a workbook.
#include "MessageBoxPrompter.h"
#include "ProductImportWindow.h"
#include "screenfit/ScreenFit.h"
#include "signals/TerminationSignals.h"
#include "startup/QtTranslations.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread inherits the block (see TerminationSignals).
    TerminationSignals::blockInAllThreads();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setApplicationName(QStringLiteral("importar"));
    app.setApplicationDisplayName(QStringLiteral("Quorvane"));
    installQtTranslations(app);
    ScreenFit::fitEveryWindow(app);

    ProductImportWindow window;
    MessageBoxPrompter prompter(&window);
    Prompter::setInstance(&prompter);
    QObject::connect(&window, &ProductImportWindow::ended, &app, [](int code) { QCoreApplication::exit(code); });
    // kill, Ctrl+C or a closed session end the program as "Encerra" does, after the import under way.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&window] { window.end(0); });

    window.show();
    const int rc = app.exec();
    Prompter::setInstance(nullptr);
    return rc;
}
