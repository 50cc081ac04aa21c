// The contact switches window opened from the main window's "Parametrização" button, on a real
// database: its boxes and dates over the contract's PARAMETRIZA row.
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives a modal window from inside its own event loop and checks both what it shows and what it
// leaves in the database. Each test gives MainWindowRun a seeding callback, queues a zero-delay
// timer and only then runs the command that opens the window, because control does not come back
// until the window closes. The timer's lambda finds the dialog, works its widgets, notes what it
// saw in local variables and closes it. The checks follow once the command has returned, mostly on
// those locals and on the stored row read back as one string.
const QString kEnt = QStringLiteral("Limpeza Sol Ltda");
// Top to bottom, which is also the order Enter moves through.
const QStringList kBoxes{QStringLiteral("TERMINOCONTRATO"), QStringLiteral("DOCUMENTOPENDENTE"), QStringLiteral("LIMITEEVENTO"),
                         QStringLiteral("REAJUSTECONTRATO"), QStringLiteral("PRAZORECURSO"), QStringLiteral("ENTREGANF"),
                         QStringLiteral("PAGTONF"), QStringLiteral("GARANTIAVENCE")};
// Parallel to kBoxes: the same index means the same switch, so index 6 pairs PAGTONF with DPAGTO.
// The names serve both as PARAMETRIZA columns and as widget object names, so a reordering must be
// made in both lists.
const QStringList kDates{QStringLiteral("DCONTRATO"), QStringLiteral("DDOCUMENTO"), QStringLiteral("DEVENTO"),
                         QStringLiteral("DREAJUSTE"), QStringLiteral("DRECURSO"), QStringLiteral("DENTREGA"),
                         QStringLiteral("DPAGTO"), QStringLiteral("DGARANTIA")};

void seedContract(TestDatabase& db)
{
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                                                   {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("ATIVO"), 0},
                                                   {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Secretaria de Obras")}}));
}

// The row as stored: each switch's value, and the dates that are set.
QString stored(TestDatabase& db)
{
    // Builds one part per switch in kBoxes order. The queries have no WHERE, so the result is
    // meaningful only while PARAMETRIZA holds a single row.
    QStringList parts;
    for (int i = 0; i < kBoxes.size(); ++i) {
        parts << db.scalar(QStringLiteral("SELECT ") + kBoxes[i] + QStringLiteral(" FROM PARAMETRIZA")).toString();
        // A NULL date converts to an invalid QDate and adds nothing. A switch "N" with 5 March
        // 2026 becomes "N:05/03"; the year is dropped.
        const QDate d = db.scalar(QStringLiteral("SELECT ") + kDates[i] + QStringLiteral(" FROM PARAMETRIZA")).toDate();
        if (d.isValid())
            parts.last() += d.toString(QStringLiteral(":dd/MM"));
    }
    return parts.join(QLatin1Char(' '));
}

// Null when no modal widget is active or it is not a QDialog. The lambdas then return early,
// leaving their results empty or false, which the later checks reject.
QDialog* modal()
{
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

} // namespace

class TestContactSwitches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so the prompter is installed
    // only while a test runs. The same m_prompter object serves all the tests.
    void init() { Prompter::setInstance(&m_prompter); }
    void cleanup() { Prompter::setInstance(nullptr); }

    void newRowFromTheButton();
    void existingRowShowsAndStores();
    void closeThatCannotStoreKeepsTheWindow();

private:
    ScriptedPrompter m_prompter;
};

void TestContactSwitches::newRowFromTheButton()
{
    // The seed adds the contract but no PARAMETRIZA row, so the row read back at the end comes
    // from opening the window.
    MainWindowRun app(QStringLiteral("A"), seedContract);
    QStringList seen, focusOrder;
    // Queued before the command runs, so it fires once the dialog's event loop is turning.
    // Capturing by reference works because the locals outlive that nested loop.
    QTimer::singleShot(0, [&] {
        QDialog* d = modal();
        if (!d)
            return;
        seen << d->objectName() << d->windowTitle();
        for (auto* label : d->findChildren<QLabel*>())
            seen << label->text();
        for (const QString& name : kBoxes) {
            auto* box = d->findChild<QCheckBox*>(name);
            // A missing box is recorded as its name, such as "ENTREGANF ?", so the failure message
            // shows which one was not found.
            seen << (box ? box->text() + (box->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : name + QStringLiteral(" ?"));
        }
        for (const QString& name : kDates) {
            auto* date = d->findChild<QLineEdit*>(name);
            // Only dates that break the expectation are recorded, hence the later check that this
            // text is absent.
            if (!date || !date->text().isEmpty() || !date->isReadOnly())
                seen << name + QStringLiteral(" not an empty read-only date");
        }
        saveScreenshot(*d, QStringLiteral("TForm46.png"));
        // Enter walks the boxes top to bottom, then reaches "Fecha".
        d->activateWindow();
        // Qt gives keyboard focus only within an active window, so activation has to come before
        // setFocus.
        QTest::qWaitForWindowActive(d);
        d->findChild<QCheckBox*>(kBoxes.first())->setFocus();
        for (int i = 0; i < kBoxes.size(); ++i) {
            // The name is noted before each Return, giving the eight boxes; the line after the
            // loop adds the ninth entry, where the last Return landed.
            focusOrder << d->focusWidget()->objectName();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        }
        focusOrder << d->focusWidget()->objectName();
        d->findChild<QCheckBox*>(QStringLiteral("DOCUMENTOPENDENTE"))->click();
        d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
    });
    QVERIFY(app.w->runCommand(QStringLiteral("sBitBtn48Click")));
    // value() yields an empty string when the list is empty, so a window that never appeared fails
    // the comparison instead of an index assertion.
    QCOMPARE(seen.value(0), QStringLiteral("TForm46"));
    QCOMPARE(seen.value(1), QStringLiteral("Parametrização de envio de e-mail para contatos"));
    QVERIFY2(seen.contains(QStringLiteral("PARAMETRIZAÇÃO - E-MAILS PARA CONTATOS")), qPrintable(seen.join('\n')));
    QVERIFY2(seen.contains(QStringLiteral("Envio de e-mail para informar sobre:")), qPrintable(seen.join('\n')));
    QVERIFY2(seen.contains(QStringLiteral("Documentos pendentes........................................... [ ]")),
             qPrintable(seen.join('\n')));
    QVERIFY2(seen.contains(QStringLiteral("Prazo de entrega de Nota Fiscal para pagamento ... [ ]")), qPrintable(seen.join('\n')));
    QVERIFY2(!seen.join('\n').contains(QStringLiteral("not an empty read-only date")), qPrintable(seen.join('\n')));
    QCOMPARE(focusOrder, kBoxes + QStringList{QStringLiteral("Fecha")});
    // Only the second switch, the one clicked, is "S": walking with Enter toggled nothing, and
    // switching on set no date.
    QCOMPARE(stored(app.db), QStringLiteral("N S N N N N N N"));
    // The two switches the window does not show are created "N" too.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT TERMINOADITIVO || RESULTADOAVALIA FROM PARAMETRIZA")).toString(),
             QStringLiteral("NN"));
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join('\n')));
}

void TestContactSwitches::existingRowShowsAndStores()
{
    MainWindowRun app(QStringLiteral("A"), [](TestDatabase& db) {
        seedContract(db);
        QVariantMap row{{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("7/2026")},
                        {QStringLiteral("ENTIDADE"), kEnt}};
        for (const QString& b : kBoxes)
            row.insert(b, QStringLiteral("N"));
        row.insert(QStringLiteral("PAGTONF"), QStringLiteral("S"));
        row.insert(QStringLiteral("GARANTIAVENCE"), QStringLiteral("S"));
        row.insert(QStringLiteral("DPAGTO"), QDate(2026, 3, 5));
        row.insert(QStringLiteral("DGARANTIA"), QDate(2025, 12, 31));
        QVERIFY(db.insert(QStringLiteral("PARAMETRIZA"), row));
    });
    QStringList shown;
    QTimer::singleShot(0, [&] {
        QDialog* d = modal();
        if (!d)
            return;
        // Joins state and date text per switch, so a ticked PAGTONF dated 5 March 2026 reads
        // "S05/03/2026" and an undated one that is off reads "N".
        for (int i = 0; i < kBoxes.size(); ++i)
            shown << (d->findChild<QCheckBox*>(kBoxes[i])->isChecked() ? QStringLiteral("S") : QStringLiteral("N"))
                    + d->findChild<QLineEdit*>(kDates[i])->text();
        d->findChild<QCheckBox*>(QStringLiteral("PAGTONF"))->click();
        d->findChild<QCheckBox*>(QStringLiteral("TERMINOCONTRATO"))->click();
        // Closed by the window's own close, not by "Fecha".
        d->close();
    });
    QVERIFY(app.w->runCommand(QStringLiteral("sBitBtn48Click")));
    QCOMPARE(shown, QStringList({QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
                                 QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("S05/03/2026"),
                                 QStringLiteral("S31/12/2025")}));
    // PAGTONF went from S to N yet kept its date, and TERMINOCONTRATO went from N to S without
    // gaining one.
    QCOMPARE(stored(app.db), QStringLiteral("S N N N N N N:05/03 S:31/12"));
}

void TestContactSwitches::closeThatCannotStoreKeepsTheWindow()
{
    MainWindowRun app(QStringLiteral("A"), [](TestDatabase& db) {
        seedContract(db);
        // The database refuses every change of the row.
        QVERIFY(db.exec(QStringLiteral("CREATE EXCEPTION PARAMETRIZA_TRAVADA 'Parametrização travada'")));
        // The trigger covers updates only, so the window can still insert its new row; just the
        // later change is refused.
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER PARAMETRIZA_BU FOR PARAMETRIZA BEFORE UPDATE AS "
                                       "BEGIN EXCEPTION PARAMETRIZA_TRAVADA; END")));
    });
    // Starts false so that a dialog that was never found also fails the test.
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        QDialog* d = modal();
        if (!d)
            return;
        d->findChild<QCheckBox*>(QStringLiteral("LIMITEEVENTO"))->click();
        d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
        stayed = d->isVisible();
        // Giving the change up lets the window close.
        app.session->DM()->tblParametriza->cancel();
        d->findChild<QPushButton*>(QStringLiteral("Fecha"))->click();
    });
    QVERIFY(app.w->runCommand(QStringLiteral("sBitBtn48Click")));
    QVERIFY(stayed);
    QVERIFY2(m_prompter.texts().join('\n').contains(QStringLiteral("Parametrização travada")),
             qPrintable(m_prompter.texts().join('\n')));
    // LIMITEEVENTO, third in the string, is still "N": the row was created, but the refused change
    // never reached it.
    QCOMPARE(stored(app.db), QStringLiteral("N N N N N N N N"));
}

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(TestContactSwitches)
#include "tst_contactswitches.moc"
