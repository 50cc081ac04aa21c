/*
 * Drives the alerts window by looking up its child widgets by object name, clicking them, and
 * reading the outcome from the window's accessors, its signals and the log file on disk. Two tests
 * use a window on its own; the last runs a whole program over a prepared installation, waits for
 * its walk to finish and then leaves it in one of three ways. Object names, captions and message
 * texts are compared literally, so a change to one of them in the window has to be made here too.
 */
#include "AlertsProgram.h"
#include "AlertsWindow.h"
#include "Installation.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "ini/IniFile.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

namespace {

// The match is on the exact text, ampersand included: "&Sair" is found, "Sair" is not. Callers use
// the result straight away, so the text must be that of an existing item.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The window offscreen: its controls, the error panel, the tray commands where there is no
// notification area, and how each way out treats logerros.txt.
class TestBrevaltoWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAndErrorPanel();
    void trayCommandsWithoutATray();
    void endingsAndTheLogFile_data();
    void endingsAndTheLogFile();
};

void TestBrevaltoWindow::controlsAndErrorPanel()
{
    AlertsWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("TForm1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Sistema de Alertas - Quorvane"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The choices the pass reads.
    AlertBoxes boxes = window.boxes();
    QVERIFY(!boxes.CheckBox1 && !boxes.CheckBox2 && !boxes.CheckBox3);
    QCOMPARE(boxes.prioridade, 1);
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // The radios are taken by position: the first one found stands for prioridade 0, while the
    // window starts on 1.
    const auto radios = window.findChildren<QRadioButton*>();
    QCOMPARE(radios.size(), 3);
    radios[0]->setChecked(true);
    boxes = window.boxes();
    QVERIFY(boxes.CheckBox2 && !boxes.CheckBox1);
    QCOMPARE(boxes.prioridade, 0);

    // Enter moves on from the interval box.
    auto* edit1 = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // The spy has to exist before the key press, since it records nothing emitted earlier.
    QSignalSpy left(&window, &AlertsWindow::intervalLeft);
    edit1->setFocus();
    QTest::keyClick(edit1, Qt::Key_Return);
    QVERIFY(!edit1->hasFocus());
    QVERIFY(!left.isEmpty());

    // The line is added while the panel is hidden; it must not open the panel, yet must be in the
    // list once the panel is shown.
    window.addErrorLine(QStringLiteral("Falha no envio para gestor@orgao.gov.br"));
    auto* panel = window.findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(!panel->isVisible());
    saveScreenshot(window, QStringLiteral("brevalto_TForm1.png"));
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), window.rect());
    saveScreenshot(window, QStringLiteral("brevalto_TForm1_erros.png"));
    auto* listBox5 = window.findChild<QListWidget*>(QStringLiteral("ListBox5"));
    QCOMPARE(listBox5->count(), 1);
    // The count is read before the panel is hidden, so it is Button3 that empties the list and not
    // the hiding by Button4.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(listBox5->count(), 0);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button4")), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestBrevaltoWindow::trayCommandsWithoutATray()
{
    // The refusals to hide checked below depend on there being no tray, so a desktop that has one
    // stops the test here.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    AlertsWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setBalloon(QStringLiteral("Falha na verificação da base de dados"));
    QCOMPARE(window.trayIcon()->toolTip(), QStringLiteral("Falha na verificação da base de dados"));

    QMenu* menu = window.trayMenu();
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{QStringLiteral("&Apresentar"), QStringLiteral("&Esconder"), QStringLiteral("-"),
                                 QStringLiteral("&Sair")}));

    // With nowhere to hide to, the window stays on screen and says why, whichever way it was asked.
    ScriptedPrompter prompter;
    // Set before the first request to hide, so that both messages are recorded by the prompter.
    Prompter::setInstance(&prompter);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(window.isVisible());
    menuAction(menu, QStringLiteral("&Esconder"))->trigger();
    Prompter::setInstance(nullptr);
    QVERIFY(window.isVisible());
    QVERIFY(!window.trayIcon()->isVisible());
    const QString noTray = QStringLiteral("Esta área de trabalho não tem área de notificação: a janela do sistema de "
                                          "alertas continua aberta para que o programa não se perca.");
    // One message for Button1 and one for the menu command, with the same text.
    QCOMPARE(prompter.texts(), (QStringList{noTray, noTray}));
    QCOMPARE(prompter.shown().first().kind, QStringLiteral("information"));
    // A minimised window still counts as visible in Qt, so the window state is checked as well to
    // show that it was restored.
    window.showMinimized();
    menuAction(menu, QStringLiteral("&Apresentar"))->trigger();
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));

    QSignalSpy encerrar(&window, &AlertsWindow::encerrarRequested);
    menuAction(menu, QStringLiteral("&Sair"))->trigger();
    QCOMPARE(encerrar.size(), 1);
}

void TestBrevaltoWindow::endingsAndTheLogFile_data()
{
    // "how" holds a button or menu caption, or "close"; "written" tells whether that way out
    // replaces the log file.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    QTest::newRow("Encerrar") << QStringLiteral("Encerrar") << false;
    QTest::newRow("&Sair") << QStringLiteral("&Sair") << false;
    QTest::newRow("closing the window") << QStringLiteral("close") << true;
}

void TestBrevaltoWindow::endingsAndTheLogFile()
{
    QFETCH(QString, how);
    QFETCH(bool, written);
    // The one database cannot be opened, so the walk leaves a line in the log.
    Installation home({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=nao-existe/BASE.FDB")});
    const QByteArray older("linha de uma execução anterior\r\n");
    {
        // diretorio() gives the path of the log file itself. The block closes the file, and so
        // flushes it, before the program starts.
        QFile f(AlertsProgram::diretorio());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    IniFile ini(home.ini);
    AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr));
    QSignalSpy finished(&program, &AlertsProgram::walkFinished);
    QSignalSpy ended(&program, &AlertsProgram::ended);
    program.window().show();
    // Runs the event loop for up to two minutes. The way out is taken after the walk, when the log
    // already holds its one line.
    QVERIFY(finished.wait(120000));
    QCOMPARE(program.log().size(), 1);

    if (how == QLatin1String("Encerrar"))
        QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        program.window().close();
    else
        menuAction(program.window().trayMenu(), how)->trigger();
    // No wait comes before this check, so ended must be emitted, once, while the click, close or
    // menu command is being handled.
    QCOMPARE(ended.size(), 1);
    const QByteArray now = readFile(AlertsProgram::diretorio());
    if (written) {
        // The byte \xe3 is "ã" in Latin-1, where UTF-8 would take two bytes. The start of the line
        // is left out of the comparison, and the older text must be gone: the file is replaced,
        // not appended to.
        QVERIFY(now.endsWith(" Abertura de base de dados nao-existe/BASE.FDB: arquivo n\xe3o encontrado\r\n"));
        QVERIFY(!now.contains(older));
    } else {
        QCOMPARE(now, older);
    }
}

QTEST_MAIN(TestBrevaltoWindow)
#include "tst_brevalto_window.moc"
