/*
 * Opens the register windows the way the main window does, through its window registry, and checks
 * what they show and what they hand back. The tests start an AdminRun and go through
 * openThroughRegistry, which opens a window modally, lets a callback act on it while it is shown,
 * and closes it. Results are then read from the shared state, the database, the contract dataset
 * and the messages recorded by the prompter. The prompter is global: init installs it, and cleanup
 * removes and empties it.
 */
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ReferenceRegisters.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "db/DatabaseCreator.h"
#include "db/Dataset.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Opens the window `id` through the main window's registry; `act` runs on the window while it
// is shown (its "Fecha" closes it afterwards). Returns the object name of the window shown.
QString openThroughRegistry(MainWindow& window, const QString& id, std::function<void(QDialog&)> act = {})
{
    // An unknown id or an entry without an opener gives an empty string, which fails the
    // comparison with the id in the caller.
    const WindowEntry* entry = window.registry().window(id);
    if (!entry || !entry->open)
        return {};
    QString seen;
    // Has to be queued before open(), which blocks while the dialog runs; the timer fires in the
    // dialog's own event loop. seen may be captured by reference because this function is still
    // waiting in open() at that moment. If no dialog is up, seen stays empty.
    QTimer::singleShot(0, [&seen, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = d->objectName();
            if (act)
                act(*d);
            // One of the two branches has to end the dialog, or open() would not return and the
            // test would hang. reject() serves windows without a "Fecha" button.
            if (auto* close = d->findChild<QPushButton*>(QStringLiteral("Fecha")))
                close->click();
            else
                d->reject();
        }
    });
    // Carries the session and the main window as owner to the opener. It is a local object, valid
    // until this function returns.
    WindowContext context{window.session(), &window};
    entry->open(context);
    return seen;
}

} // namespace

class TestRegisterMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup()
    {
        Prompter::setInstance(nullptr);
        m_prompter.clear();
    }

    // Every register window opens from the main window's registry under its caption, and its
    // "Fecha" closes it.
    void everyRegisterOpensFromTheRegistry()
    {
        AdminRun run;
        QStringList ids;
        for (const ReferenceRegister& r : ReferenceRegisters::all())
            ids << r.declaration.formName;
        // These two are not among the declared reference registers and are added by hand. With
        // them the total is 19, so 17 come from the declarations; a new register needs this number
        // changed.
        ids << QStringLiteral("TForm11") << QStringLiteral("TForm111");
        QCOMPARE(ids.size(), 19);
        for (const QString& id : ids) {
            const WindowEntry* entry = run.window->registry().window(id);
            QVERIFY2(entry && entry->open, qPrintable(id));
            QVERIFY(!entry->caption.isEmpty());
            // A window's object name equals its registry id, which is how the test knows that the
            // right one opened.
            QCOMPARE(openThroughRegistry(*run.window, id), id);
        }
        QCOMPARE(run.window->registry().window("TForm11")->caption, QStringLiteral("Cadastramento de Unidades de Negócio"));
        QCOMPARE(run.window->registry().window("TForm3")->caption, QStringLiteral("Cadastramento de Tipos de Contratos"));
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    }

    // The shipment flag of a contract type shows only where shipments are used.
    void shipmentFlagFollowsTheSetting()
    {
        AdminRun run;
        for (const QString& setting : {QStringLiteral("S"), QStringLiteral("N")}) {
            // Changed on the same running main window, with the register opened anew in each
            // round, so the setting must be read on opening and not once at login.
            run.window->state().ConfigUtilizaEmbarque = setting;
            bool visible = false;
            bool column = false;
            openThroughRegistry(*run.window, "TForm3", [&visible, &column](QDialog& d) {
                // Read while the dialog is on screen: isVisible() would be false for any child
                // once it has closed.
                visible = d.findChild<QCheckBox*>(QStringLiteral("UTILIZAEMBARQUE"))->isVisible();
                auto* grid = d.findChild<QTableView*>(QStringLiteral("DBGrid1"));
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Import"))
                        column = !grid->isColumnHidden(c);
            });
            QCOMPARE(visible, setting == QLatin1String("S"));
            QCOMPARE(column, setting == QLatin1String("S"));
        }
    }

    // The entity types opened to choose one: a double click hands the type to the main window.
    void pickerHandsTheTypeToTheMainWindow()
    {
        AdminRun run;
        // Row 1 is "Pessoa física" both in the order of insertion and in alphabetical order.
        for (const char* type : {"Empresa", "Pessoa física"})
            QVERIFY(run.db.insert("TIPOENTIDADE", {{"TIPO", type}}));
        // Emptied so that the value found afterwards must come from the double click.
        run.window->state().ItemEscolhido.clear();
        const QString seen = openThroughRegistry(*run.window, "TForm49", [](QDialog& d) {
            auto* grid = d.findChild<QTableView*>(QStringLiteral("DBGrid1"));
            const QRect cell = grid->visualRect(grid->model()->index(1, 0));
            // visualRect() gives viewport coordinates, so the clicks go to the viewport and not to
            // the grid itself. The single click first makes the row current, as a user's double
            // click would.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QCOMPARE(seen, QStringLiteral("TForm49"));
        QCOMPARE(run.window->state().ItemEscolhido, QStringLiteral("Pessoa física"));
    }

    // Renaming a payment form moves the contract in hand with it and reads the contract again.
    void renameReloadsTheContract()
    {
        AdminRun run;
        TestDatabase& db = run.db;
        QVERIFY(db.insert("REMUNERA", {{"FORMAREM", "MENSAL"}}));
        QVERIFY(db.insert("ENTIDADE", {{"ENTIDADE", "Construtora Horizonte"}}));
        // A contract of a unit granted to the user, so that searching it again finds it.
        QVERIFY(db.insert("RESTRITO", {{"USUARIO", "gestor"}, {"UNIDADENEGOCIO", "Secretaria de Obras"}}));
        QVERIFY(db.insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "7/2026"}, {"ENTIDADE", "Construtora Horizonte"},
                                       {"FORMAREM", "MENSAL"}, {"ATIVO", 0}, {"UNIDADENEGOCIO", "Secretaria de Obras"}}));
        SharedState& s = run.window->state();
        s.AnoAtual = 2026;
        s.ContratoAtual = QStringLiteral("7/2026");
        s.EntidadeAtual = QStringLiteral("Construtora Horizonte");
        // The contract must be in hand before the rename, since its reload is what the test is
        // about.
        QVERIFY(run.window->MostraContrato());
        Dataset* contract = run.session->DM()->tblRegistros;
        QCOMPARE(contract->asString("FORMAREM"), QStringLiteral("MENSAL"));

        const QString seen = openThroughRegistry(*run.window, "TForm25", [](QDialog& d) {
            auto* key = d.findChild<QLineEdit*>(QStringLiteral("chave"));
            // The keys need a focused field, and selectAll makes them replace the old name;
            // without it "QUINZENAL" would be added to "MENSAL". Tab then leaves the field, which
            // finishes the entry before the helper closes the window.
            key->setFocus();
            QTRY_VERIFY(key->hasFocus());
            key->selectAll();
            QTest::keyClicks(key, "QUINZENAL");
            QTest::keyClick(key, Qt::Key_Tab);
        });
        QCOMPARE(seen, QStringLiteral("TForm25"));
        // Two separate effects are checked: the new name reached the contract's row in the
        // database, and the dataset already open in the main window shows it too. The number
        // confirms that the reload came back to the same contract.
        QCOMPARE(db.scalar("SELECT FORMAREM FROM REGISTRO WHERE CONTRATO = '7/2026'").toString(), QStringLiteral("QUINZENAL"));
        QCOMPARE(contract->asString("FORMAREM"), QStringLiteral("QUINZENAL"));
        QCOMPARE(contract->asString("CONTRATO"), QStringLiteral("7/2026"));
        QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
    }

private:
    // Outlives the single tests, since one object serves the whole class; its recorded texts are
    // therefore cleared in cleanup.
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestRegisterMenu)
#include "tst_register_menu.moc"
