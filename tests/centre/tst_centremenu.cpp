/*
 * Looks up two menu handlers in the window registry, opens the windows they lead to and checks
 * that a modal dialog with the right object name comes up. Opening blocks until the dialog closes,
 * so a timer set beforehand inspects the dialog and dismisses it from inside its own event loop.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowRegistry.h"
#include "db/Database.h"
#include "startup/Session.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

// The menu items of the projection and of the index open their windows, modally.
class TestCentreMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuItemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("form");
        QTest::newRow("projection") << QStringLiteral("Relaodecontratospordatadepagamento1Click") << QStringLiteral("TForm103");
        QTest::newRow("index") << QStringLiteral("ndicedecontratossemtermodeencerramento1Click") << QStringLiteral("TForm94");
    }
    void menuItemsOpenTheirWindows()
    {
        QFETCH(QString, handler);
        QFETCH(QString, form);
        TestDatabase db;
        ScriptedPrompter prompter;
        Prompter::setInstance(&prompter);
        Session session{DatabaseCredentials::fromSettings(nullptr)};
        session.setPrompter(&prompter);
        session.state.CaminhoBase = db.path();
        session.state.UsuarioTipo = QStringLiteral("A");
        QVERIFY(session.ConectaBases());

        WindowRegistry registry;
        addMainCommands(registry);
        installWindows(registry);
        // Two lookups follow each other: the handler name gives the command, and the form name it
        // carries gives the entry that opens the window.
        const Command* command = registry.command(handler);
        QVERIFY(command);
        QCOMPARE(command->window, form);
        const WindowEntry* entry = registry.window(form);
        QVERIFY(entry && entry->open);
        QString opened;
        bool modal = false;
        // Fires once the dialog's event loop runs, so it must be armed before open is called. If
        // no modal dialog is up, opened stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = d->objectName();
                modal = d->isModal();
                d->reject();
            }
        });
        QWidget owner;
        WindowContext c{session, &owner};
        entry->open(c);
        QCOMPARE(opened, form);
        QVERIFY(modal);
        QVERIFY(prompter.shown().isEmpty());
        session.FechaBases();
        Prompter::setInstance(nullptr);
    }
};

QTEST_MAIN(TestCentreMenu)
#include "tst_centremenu.moc"
