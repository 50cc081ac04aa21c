/*
 * Checks two things an administrator does from the main window's menu: opening the settings and
 * password windows, and switching the tender menu on and off through its setting. AdminRun
 * supplies the window and the database behind it. Triggering these actions blocks until the modal
 * window closes, so the code that drives the window is queued on a zero timer first and runs
 * inside that window's event loop. Both tests end by requiring that the shared prompter recorded
 * no message.
 */
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "settings/SettingsWindow.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Triggers a menu item whose window is modal and reports the window that opened (closed by its "Fecha").
QString openAndClose(QAction* action)
{
    QString seen;
    // Queued before trigger(), which returns only once the modal window has closed, so `seen`
    // outlives the lambda that refers to it. Without a modal dialog the result stays empty and the
    // caller's comparison fails.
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
    void tenderMenuFollowsItsSettingAtOnce();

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

// "Visualizar módulo de licitação" shows the "Licitação" menu as soon as the settings window
// closes, and hides it again, without a new start.
void TestAdminMenu::tenderMenuFollowsItsSettingAtOnce()
{
    AdminRun run;
    QAction* tenders = run.window->menu(QStringLiteral("Licitação"))->menuAction();
    QVERIFY(!tenders->isVisible());
    for (const bool on : {true, false}) {
        // Starts as the opposite of the expected value: a lambda that stops at one of its QVERIFYs
        // leaves it unchanged, and the comparison below fails.
        bool ticked = !on;
        QTimer::singleShot(0, [&ticked] {
            auto* w = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            auto* box = qobject_cast<QCheckBox*>(w->control(QStringLiteral("VERLICITACAO")));
            QVERIFY(box);
            box->click();
            ticked = box->isChecked();
            w->button(QStringLiteral("BitBtn1"))->click();
        });
        run.window->action(QStringLiteral("Configurações de administração"))->trigger();
        QCOMPARE(ticked, on);
        // First pass: the box is clicked on and the column must hold 'S'. Second pass: off and
        // 'N', still in the same main window.
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT VERLICITACAO FROM CONFIGURA")).toString(),
                 on ? QStringLiteral("S") : QStringLiteral("N"));
        QCOMPARE(tenders->isVisible(), on);
    }
    QVERIFY(m_prompter.texts().isEmpty());
}

QTEST_MAIN(TestAdminMenu)
#include "tst_admin_menu.moc"
