#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Triggers a menu item whose window is modal and reports the window that opened (closed by its "Fecha").
QString openAndClose(QAction* action)
{
    QString seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = d->objectName();
            if (auto* close = d->findChild<QPushButton*>(QStringLiteral("BitBtn1")))
                close->click();
            else
                d->reject();
        }
    });
    action->trigger();
    return seen;
}

} // namespace

class TestAdminMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup() { Prompter::setInstance(nullptr); }
    void administratorOpensSettingsAndPassword();

private:
    ScriptedPrompter m_prompter;
};

void TestAdminMenu::administratorOpensSettingsAndPassword()
{
    AdminRun run;
    QAction* settings = run.window->action(QStringLiteral("Configurações de administração"));
    QAction* password = run.window->action(QStringLiteral("Configurações de senha"));
    QVERIFY(settings->isEnabled() && settings->isVisible());
    QVERIFY(password->isEnabled());
    QCOMPARE(openAndClose(settings), QStringLiteral("TForm13"));
    QCOMPARE(openAndClose(password), QStringLiteral("TForm95"));
    QVERIFY(m_prompter.texts().isEmpty());
}

QTEST_MAIN(TestAdminMenu)
#include "tst_admin_menu.moc"
