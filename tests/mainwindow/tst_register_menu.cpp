#include "LoginFixture.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


class TestRegisterMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup() { Prompter::setInstance(nullptr); }

    // Every register of the "Tabelas" menu opens its own window, which its "Fecha" closes.
    void everyRegisterOpensFromTheMenu()
    {
        AdminRun run;
        for (const ReferenceRegister& r : ReferenceRegisters::all()) {
            QAction* action = run.window->action(r.menuCaption);
            QVERIFY2(action && action->isEnabled(), qPrintable(r.menuCaption));
            QString seen;
            QTimer::singleShot(0, [&seen] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = d->objectName();
                    if (auto* close = d->findChild<QPushButton*>(QStringLiteral("Fecha")))
                        close->click();
                    else
                        d->reject();
                }
            });
            action->trigger();
            QCOMPARE(seen, r.declaration.formName);
        }
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    }

private:
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestRegisterMenu)
#include "tst_register_menu.moc"
