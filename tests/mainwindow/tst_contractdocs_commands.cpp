/*
 * Runs the main window against a seeded test database and checks that three of its commands open
 * the right modal window, and that two of those windows write rows for the contract shown. A
 * command blocks while its dialog is open, so each test queues a zero-delay timer beforehand; the
 * timer fires inside the dialog's event loop, presses its buttons and closes it. The outcome is
 * then read from captured strings or straight from the database. A scripted prompter stands in for
 * message boxes.
 */
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "WindowRegistry.h"
#include "contractdocs/DualListDialog.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// One contract, one document and one check-list item: with a single source row of each, the scalar
// queries in the tests have one possible answer.
void seedContract(TestDatabase& db)
{
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {
        {QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
        {QStringLiteral("ENTIDADE"), QStringLiteral("Limpeza Sol Ltda")}, {QStringLiteral("ATIVO"), 0},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")},
        {QStringLiteral("TOTALCT"), QStringLiteral("30000")}}));
    QVERIFY(db.insert(QStringLiteral("DOCUMENTACAO"), {{QStringLiteral("DOCUMENTO"), QStringLiteral("Alvará")}}));
    QVERIFY(db.insert(QStringLiteral("ITENSCLIST"), {{QStringLiteral("DESCRICAO"), QStringLiteral("Assinatura")}}));
}

} // namespace

class TestContractDocsCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    // Runs after a failed test too, so a runner or prompter set by one test does not reach the
    // next.
    void cleanup()
    {
        Prompter::setInstance(nullptr);
        DualListDialog::setRunner({});
    }

    void windowsOpenFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("documents") << "sBitBtn34Click" << "TForm35" << "Documentação e ações do contrato";
        QTest::newRow("check list") << "sBitBtn39Click" << "TForm37" << "Check List para o contrato";
        QTest::newRow("orders") << "Ordemfornecimentoservio1Click" << "TForm68"
                                << "Cadastramento de ordens de fornecimento/serviço";
    }

    // Each command opens its window for the contract shown, and "Fecha" closes it.
    void windowsOpenFromTheMainWindow()
    {
        QFETCH(QString, handler);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        MainWindowRun app(QStringLiteral("A"), seedContract);
        MainWindow& w = *app.w;
        QCOMPARE(w.registry().window(form)->caption, caption);
        QString seen, title;
        // Queued before runCommand, which returns once the dialog has closed. If no modal dialog
        // is up when the timer fires, both strings stay empty and the comparisons below fail.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = d->objectName();
                title = d->windowTitle();
                d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
            }
        });
        QVERIFY(w.runCommand(handler));
        QCOMPARE(seen, form);
        QCOMPARE(title, caption);
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    }

    // The documents window links on the contract in hand; the check list builds it from the register.
    void windowsWorkOnTheContractShown()
    {
        MainWindowRun app(QStringLiteral("A"), seedContract);
        MainWindow& w = *app.w;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* left = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            left->setCurrentRow(0);
            d->findChild<QPushButton*>(QStringLiteral("sBitBtn2"))->click();
            d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
        });
        QVERIFY(w.runCommand(QStringLiteral("sBitBtn34Click")));
        // Joining the columns checks them in one query; a NULL in any of them makes the whole
        // result NULL and fails the comparison.
        QCOMPARE(app.db.scalar(QStringLiteral("select CONTRATO || '|' || DOCUMENTO || '|' || STATUS from DOCCONTRATO")).toString(),
                 QStringLiteral("7/2026|Alvará|N"));

        // Takes the place of showing the inner dialog: everything is moved right and true is
        // returned as acceptance, so no second modal loop has to be driven by a timer.
        DualListDialog::setRunner([](DualListDialog& d) {
            d.moveAllRight();
            return true;
        });
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            d->findChild<QPushButton*>(QStringLiteral("sButton2"))->click();
            d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
        });
        QVERIFY(w.runCommand(QStringLiteral("sBitBtn39Click")));
        QCOMPARE(app.db.scalar(QStringLiteral("select CONTRATO || '|' || DESCRICAO from CHECKLIST")).toString(),
                 QStringLiteral("7/2026|Assinatura"));
    }

private:
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestContractDocsCommands)
#include "tst_contractdocs_commands.moc"
