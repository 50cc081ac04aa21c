/*
 * Opens the entity windows through the main window's registry and follows an entity rename back
 * into the main window. Each test starts an AdminRun, looks a window up by its identifier and
 * opens it with a context made of the session and the main window. The windows are modal, so
 * whatever a test does inside one is queued on a zero timer before the opening call blocks. One
 * prompter member serves all the tests and is installed around each of them.
 */
#include "EntityRegisterWindow.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "startup/Session.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

class TestEntityWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup() { Prompter::setInstance(nullptr); }

    // The main window's registry opens each window of the entities, under its caption.
    void everyEntityWindowOpensFromTheRegistry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("register") << "TForm4" << "Cadastramento de Entidades Cadastrais";
        QTest::newRow("gifts") << "TForm18" << "Brindes para contatos";
        QTest::newRow("contract contacts") << "TForm17" << "Contatos para este Contrato";
        QTest::newRow("managers") << "TForm24" << "Gestores e fiscais para o contrato";
        QTest::newRow("entity taxes") << "TForm39" << "Tributos da entidade";
    }
    void everyEntityWindowOpensFromTheRegistry()
    {
        QFETCH(QString, id);
        QFETCH(QString, caption);
        AdminRun run;
        const WindowEntry* entry = run.window->registry().window(id);
        QVERIFY(entry && entry->open);
        QCOMPARE(entry->caption, caption);
        QString seen, title;
        // Runs inside the dialog's event loop. It copies name and title before rejecting, since
        // the dialog may be gone once open() returns.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = d->objectName();
                title = d->windowTitle();
                d->reject();
            }
        });
        WindowContext c{run.window->session(), run.window.get()};
        entry->open(c);
        QCOMPARE(seen, id);
        QCOMPARE(title, caption);
    }

    // Renaming the entity of the contract in hand shows that contract under its new name.
    void renameFollowsTheContractInHand()
    {
        AdminRun run;
        QVERIFY(run.db.insert(QStringLiteral("ENTIDADE"), {{"ENTIDADE", "ACME LTDA"}}));
        QVERIFY(run.db.insert(QStringLiteral("REGISTRO"), {{"ANO", 2024}, {"CONTRATO", "7/2024"}, {"ENTIDADE", "ACME LTDA"},
                                                           {"UNIDADENEGOCIO", "Não definida"}}));
        SharedState& s = run.window->state();
        // Year, number and entity together pick the contract, so all three are set before
        // MostraContrato() is called.
        s.AnoAtual = 2024;
        s.ContratoAtual = QStringLiteral("7/2024");
        s.EntidadeAtual = QStringLiteral("ACME LTDA");
        QVERIFY(run.window->MostraContrato());
        Dataset* contracts = run.session->DM()->dataset(QStringLiteral("tblRegistros"));
        contracts->cancel();
        // Answered in advance, because the test is blocked in open() while the window is up.
        m_prompter.answer(true);
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<EntityRegisterWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            // The calls keep the order of a user's actions: unlock, enter the key field, change
            // it, leave it, accept. The key field's enter and leave handlers must enclose the
            // change for the rename to be noticed as one.
            w->unlock();
            w->keyEditEntered();
            QVERIFY(w->entities()->edit());
            QVERIFY(w->entities()->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("ACME SERVIÇOS LTDA")));
            w->keyEditLeft();
            w->accept();
        });
        WindowContext c{run.window->session(), run.window.get()};
        run.window->registry().window(QStringLiteral("TForm4"))->open(c);
        // The contract row was inserted under the old name, so a count of 1 shows that the rename
        // reached REGISTRO as well as the entity's own row.
        QCOMPARE(run.db.scalar(QStringLiteral("select count(*) from REGISTRO where ENTIDADE = 'ACME SERVIÇOS LTDA'")).toInt(), 1);
        // The same dataset pointer as before the rename is read here, so the new name must have
        // arrived in the data the main window works on.
        QCOMPARE(contracts->asString(QStringLiteral("ENTIDADE")), QStringLiteral("ACME SERVIÇOS LTDA"));
        QCOMPARE(contracts->asString(QStringLiteral("CONTRATO")), QStringLiteral("7/2024"));
        QCOMPARE(s.EntidadeAtual, QStringLiteral("ACME SERVIÇOS LTDA"));
    }

private:
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestEntityWindows)
#include "tst_entitywindows.moc"
