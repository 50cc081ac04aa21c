// A main program for the termination tests: the main window, its session and the login as
// velmora runs them, with the termination signals wired the same way, and a scripted prompter
// instead of message boxes. Prints "ready" when it waits at the login window ("login") or has
// logged in and started up ("work"), "database answers" when the database still works as the
// request to end arrives, then "closed ..." once its event loop has ended. Phase "editor": logged
// in, the contract's events editor open with a new row begun by "Novo" and its subject typed.
#include "ContractPage.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "data/DM.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "signals/TerminationSignals.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread inherits the block (see TerminationSignals).
    TerminationSignals::blockInAllThreads();
    QApplication app(argc, argv);
    const QString phase = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("login");
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    IniFile ini(DataFolder::iniPath());
    Session session(DatabaseCredentials::fromSettings(&ini));
    bool closed = false;
    {
        MainWindow window(session, ini);
        TerminationSignals termination;
        auto closeAll = [&window] {
            window.terminate();
            QCoreApplication::exit(0);
        };
        // First, whether the database still answers when the request reaches the program: what
        // the close does with pending edits needs it.
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, [&session] {
            QSqlQuery q(session.DM()->database());
            const bool alive = q.exec(QStringLiteral("select 1 from RDB$DATABASE")) && q.next();
            std::printf("database %s\n", alive ? "answers" : "gone");
            std::fflush(stdout);
        });
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, closeAll);

        bool said = false;
        QTimer watch;
        // "field": logged in, a text typed into the contract's currency and the field not left.
        const bool editor = phase == QLatin1String("editor");
        const bool working = phase == QLatin1String("work") || phase == QLatin1String("field") || editor;
        bool editorAsked = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* login = qobject_cast<LoginWindow*>(QApplication::activeModalWidget());
            if (working && login && login->connectedEntry() >= 0) {
                login->userEdit()->setText(QStringLiteral("ana"));
                login->passwordEdit()->setText(QStringLiteral("s"));
                login->loginButton()->click();
                return;
            }
            if (editor) {
                QWidget* modal = QApplication::activeModalWidget();
                if (!editorAsked && !login && window.Label47()->text().startsWith(QStringLiteral("USUÁRIO: "))) {
                    editorAsked = true;
                    // The editor runs modally: from the event loop, so that this watch goes on.
                    QTimer::singleShot(0, &window, [&window] { window.runCommand(QStringLiteral("sBitBtn9Click")); });
                    return;
                }
                if (said || !modal || modal->objectName() != QLatin1String("TForm14"))
                    return;
                said = true;
                modal->findChild<QPushButton*>(QStringLiteral("Novo"))->click();
                auto* subject = modal->findChild<QLineEdit*>(QStringLiteral("ASSUNTO"));
                modal->activateWindow();
                subject->setFocus();
                QCoreApplication::processEvents();
                for (const QChar ch : QStringLiteral("Vistoria final")) {
                    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                    QCoreApplication::sendEvent(subject, &key);
                }
                std::printf("editor typed, %s\n", subject->text() == QStringLiteral("Vistoria final") ? "shown" : "not shown");
                std::printf("ready\n");
                std::fflush(stdout);
                return;
            }
            const bool ready = working
                                   ? window.Label47()->text().startsWith(QStringLiteral("USUÁRIO: ")) && !login
                                   : login && login->connectedEntry() >= 0;
            if (ready && !said) {
                said = true;
                if (phase == QLatin1String("field")) {
                    window.Notebook1()->setCurrentIndex(1);
                    window.contractPages()->PermiteGravar();
                    window.activateWindow();
                    auto* currency = window.findChild<QLineEdit*>(QStringLiteral("DBEdit5"));
                    currency->setFocus();
                    QCoreApplication::processEvents();
                    currency->selectAll();
                    for (const QChar ch : QStringLiteral("Dólar do sinal")) {
                        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                        QCoreApplication::sendEvent(currency, &key);
                    }
                    std::printf("typed, %s\n", currency->hasFocus() ? "focused" : "not focused");
                }
                std::printf("signals %s\n", TerminationSignals::signalsBlocked() ? "blocked" : "not blocked");
                std::printf("ready\n");
                std::fflush(stdout);
            }
        });
        watch.start(20);
        window.show();
        const int rc = app.exec();
        closed = !window.isVisible();
        std::printf("closed rc=%d window=%s user=%s connected=%s prompts=%d\n", rc, closed ? "closed" : "open",
                    qPrintable(session.state.UsuarioNome), session.DM()->database().isOpen() ? "yes" : "no",
                    int(prompter.texts().size()));
        for (const QString& text : prompter.texts())
            std::printf("told: %s\n", qPrintable(text));
        std::fflush(stdout);
    }
    Prompter::setInstance(nullptr);
    return 0;
}
