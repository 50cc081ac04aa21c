/*
 * Drives the register windows as a user would, with clicks and keystrokes, and then checks the
 * database with plain SQL. Most tests build a Fixture, seed rows, and call open() with a
 * RegisterDeclaration, which turns the general CadastroPadrao window into one particular register.
 * Buttons are found by object name and editors by field name, while the window's engine gives
 * access to the dataset behind them. An answer must be given to the prompter before the click that
 * asks, because a question without one counts as No. Windows are declared after the Fixture, so
 * they are destroyed before the data module and state they point to.
 */
#include "BusinessUnits.h"
#include "CadastroPadrao.h"
#include "IndicatorVariations.h"
#include "ReferenceRegisters.h"
#include "ReportRenderer.h"

#include "ReadBack.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "binders/FieldBinder.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "keys/KeyRenameService.h"
#include "numedit/DBNumEdit.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The registers module on a fresh database, answering through a scripted prompter, with the
// main window's shared state of user ANA.
struct Fixture {
    // The order of these members matters. They are destroyed in reverse, so dm2 goes before the
    // prompter whose address it was given and before the database it is connected to.
    TestDatabase db;
    ScriptedPrompter prompter;
    TDM2 dm2;
    SharedState state;

    Fixture()
    {
        dm2.setPrompter(&prompter);
        QString error;
        // A failed connection only writes a warning with the driver's text; the test then fails at
        // its own first check.
        if (!dm2.connectTo(db.path(), DatabaseCredentials::fromSettings(nullptr), &error))
            qWarning("%s", qPrintable(error));
        // The name decides which units the search can find, since RESTRITO grants units by user
        // name.
        state.UsuarioNome = QStringLiteral("ANA");
        state.UsuarioTipo = QStringLiteral("A");
    }
    int count(const QString& sql, const QVariantList& values = {})
    {
        // Works for a query of a single number, not only for COUNT: one test reads FREQEMAIL with
        // it. A null result reads as 0.
        return db.scalar(sql, values).toInt();
    }
    // The caller owns the window and must let it go before the Fixture, because the window keeps
    // the address of the Fixture's state and data module.
    std::unique_ptr<CadastroPadrao> open(const RegisterDeclaration& d)
    {
        auto w = std::make_unique<CadastroPadrao>(d, &dm2);
        // The context is set before show(), so the shared state is in place by the time the window
        // appears.
        w->setContext(RegisterContext{&state, {}, {}});
        w->show();
        // The tests type and move the focus straight away, which needs a window that is really on
        // screen.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        return w;
    }
};

// Replaces the editor's text and leaves it. The final Tab is part of the job: storing a new key,
// granting a unit or refusing a value happens when the field is left, not while it is typed into.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Focus may arrive only after events have been processed, so this waits for it instead of
    // checking once.
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Looks the button up by object name, not by its caption. It gives null when no button bears the
// name, so renaming one in a window means changing it here too.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class RegisterWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, even one stopped by a failed check, which a reset at the end of the
    // test body would not. The preview handler set in listReports refers to a local path of that
    // test and must not outlive it; the clock fixed in indicatorVariations would shift later
    // dates.
    void cleanup()
    {
        setReportPreviewHandler({});
        Clock::setFixed({});
    }

    // A unit typed after "Nova" is stored and then granted to every user; typing the name of an
    // existing unit grants nothing to anybody.
    void unitsGrantOnlyAStoredNewUnit()
    {
        Fixture fx;
        // Two users, so storing a new unit must add two grants. OBRAS is granted to ANA alone: a
        // mistaken grant to everybody would raise its count above 1.
        for (const char* user : {"ANA", "RUI"})
            QVERIFY(fx.db.insert("USUARIOS", {{"NOME", user}, {"SENHA", "x"}, {"TIPO", "U"}}));
        QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}));
        QVERIFY(fx.db.insert("RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", "OBRAS"}}));
        auto w = fx.open(businessUnitsDeclaration());
        Dataset* t = w->engine().table();

        button(*w, "Nova")->click();
        QVERIFY(!w->isLocked());
        // These two values come from the register's defaults for a new row, before anything has
        // been typed.
        QCOMPARE(t->value("SEQAUTOMATICA").toString(), QStringLiteral("N"));
        QCOMPARE(t->value("ENVIAEMAILGESTOR").toString(), QStringLiteral("S"));
        typeInto(w->keyEdit(), QStringLiteral("SAUDE"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM UNIDADENEGOCIO WHERE UNIDADE = 'SAUDE'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM RESTRITO WHERE UNIDADENEGOCIO = 'SAUDE'"), 2);
        // The unit stays in hand for its other fields.
        QVERIFY(t->isEditing());
        auto* manager = qobject_cast<QLineEdit*>(w->editor("GERENTE"));
        // Typed into a row that is already stored but still open. It must survive the next "Nova",
        // which the last query of this test confirms.
        typeInto(manager, QStringLiteral("Dra. Lucia"));

        button(*w, "Nova")->click();
        typeInto(w->keyEdit(), QStringLiteral("OBRAS"));
        QVERIFY(fx.prompter.texts().contains(KeyRenameService::takenValueMessage(QStringLiteral("OBRAS"))));
        // The refused new row is gone, and the dataset now stands on the stored unit of that name.
        QCOMPARE(t->value("UNIDADE").toString(), QStringLiteral("OBRAS"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM RESTRITO WHERE UNIDADENEGOCIO = 'OBRAS'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM UNIDADENEGOCIO"), 2);
        // Leaving the name of the stored unit again (the flag of "Nova" is spent) grants nothing.
        typeInto(w->keyEdit(), QStringLiteral("OBRAS"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM RESTRITO WHERE UNIDADENEGOCIO = 'OBRAS'"), 1);
        button(*w, "Fecha")->click();
        QCOMPARE(fx.db.scalar("SELECT GERENTE FROM UNIDADENEGOCIO WHERE UNIDADE = 'SAUDE'").toString(),
                 QStringLiteral("Dra. Lucia"));
    }

    // The first opening of a register (its table not open before): a text longer than the column
    // stops at the column's width and is stored, never dropped.
    void editsStopAtTheColumnWidthOnTheFirstOpening()
    {
        Fixture fx;
        QVERIFY(fx.db.insert("NATUREZADESPESA", {{"NATUREZADESP", "CUSTEIO"}, {"CODIGO", "1"}}));
        const RegisterDeclaration d = ReferenceRegisters::byForm("TForm53");
        // Guards the premise of the test: with the dataset already open, the width would be known
        // beforehand and the first opening would not be exercised.
        QVERIFY(!fx.dm2.dataset(d.dataset)->isOpen());
        auto w = fx.open(d);
        auto* code = qobject_cast<QLineEdit*>(w->editor("CODIGO"));
        QVERIFY(code);
        QCOMPARE(code->maxLength(), 6);
        QVERIFY(w->engine().table()->locate(d.key, QStringLiteral("CUSTEIO")));
        w->engine().table()->edit();
        typeInto(code, QStringLiteral("33903912"));
        // Eight characters typed into a column of six: 33903912 stops at 339039.
        QCOMPARE(code->text(), QStringLiteral("339039"));
        button(*w, "Fecha")->click();
        QCOMPARE(fx.db.scalar("SELECT CODIGO FROM NATUREZADESPESA WHERE NATUREZADESP = 'CUSTEIO'").toString(),
                 QStringLiteral("339039"));
        // The limit works while typing, so there is nothing left to refuse or report on closing.
        QVERIFY(fx.prompter.shown().isEmpty());
    }

    // The names of the phases of active and closed contracts stay; another phase's name changes.
    void phasesZeroAndOneKeepTheirNames()
    {
        Fixture fx;
        QVERIFY(fx.db.insert("FASES", {{"NUMERO", 5}, {"FASE", "Obra"}}));
        // The names of phases 0 and 1 are read before the window opens instead of being written
        // into the test. The ordered subquery makes LIST join them by number, so the two readings
        // can be compared as text.
        const QString reserved = fx.db.scalar("SELECT LIST(FASE, '|') FROM (SELECT FASE FROM FASES WHERE NUMERO IN (0, 1) ORDER BY NUMERO)").toString();
        QVERIFY(!reserved.isEmpty());
        auto w = fx.open(ReferenceRegisters::byForm("TForm76"));
        Dataset* t = w->engine().table();
        auto* name = qobject_cast<QLineEdit*>(w->editor("FASE"));
        // All three phases get the same treatment, so the difference in the outcome comes from the
        // phase number alone.
        for (int numero : {0, 1, 5}) {
            QVERIFY(t->locate("NUMERO", numero));
            typeInto(name, QStringLiteral("Outro %1").arg(numero));
        }
        button(*w, "Fecha")->click();
        // The reserved names must come back unchanged, followed by "Outro 5" for the ordinary
        // phase.
        QCOMPARE(fx.db.scalar("SELECT LIST(FASE, '|') FROM (SELECT FASE FROM FASES WHERE NUMERO IN (0, 1, 5) ORDER BY NUMERO)").toString(),
                 reserved + QStringLiteral("|Outro 5"));
    }

    // Ticking "Envia e-mail lembrete ?" without a frequency sets one day in the row at once.
    void managerReminderWithoutFrequencyGetsOneDay()
    {
        Fixture fx;
        // FREQEMAIL is left out, so the row starts without a frequency. That is the condition for
        // the value 1 to be filled in.
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "JOSE"}, {"ENVIAEMAIL", "N"}}));
        auto w = fx.open(ReferenceRegisters::byForm("TForm23"));
        Dataset* t = w->engine().table();
        QVERIFY(t->locate("RESPONSAVEL", QStringLiteral("JOSE")));
        auto* remind = qobject_cast<QCheckBox*>(w->editor("ENVIAEMAIL"));
        QVERIFY(remind && !remind->isChecked());
        remind->click();
        // Read from the dataset before post(): the click has to write both fields into the row in
        // hand, not wait for the row to be stored.
        QCOMPARE(t->value("ENVIAEMAIL").toString(), QStringLiteral("S"));
        QCOMPARE(t->asInteger("FREQEMAIL"), 1);
        QVERIFY(t->post());
        QCOMPARE(fx.db.scalar("SELECT FREQEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = 'JOSE'").toInt(), 1);
    }

    // A new guarantee modality is stored as soon as its name is left, the window still open.
    void modalityStoredWhenItsNameIsLeft()
    {
        Fixture fx;
        auto w = fx.open(ReferenceRegisters::byForm("TForm77"));
        button(*w, "Nova")->click();
        typeInto(w->keyEdit(), QStringLiteral("CAUCAO"));
        // Counted with "Fecha" not yet pressed, so it is leaving the name that stores the row.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MODALIDADE WHERE MODALIDADE = 'CAUCAO'"), 1);
        // Two states are accepted: the row is back to browsing, or it is open for more fields with
        // nothing unsaved in it.
        QVERIFY(!w->engine().table()->isEditing() || !w->engine().table()->isModified());
        QVERIFY(fx.prompter.shown().isEmpty());
    }

    // Locked on opening: nothing can be typed until "Edita"; "Trava" stores and locks again.
    void unitsLockAndEdit()
    {
        Fixture fx;
        QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"GERENTE", "Paulo"}, {"TIPO", "Secretaria"},
                                                {"SEQUENCIA", 4}, {"SEQAUTOMATICA", "S"}}));
        auto w = fx.open(businessUnitsDeclaration());
        Dataset* t = w->engine().table();
        auto* manager = qobject_cast<QLineEdit*>(w->editor("GERENTE"));
        auto* sequence = qobject_cast<QLineEdit*>(w->editor("SEQUENCIA"));
        auto* automatic = qobject_cast<QCheckBox*>(w->editor("SEQAUTOMATICA"));
        auto* type = qobject_cast<QComboBox*>(w->editor("TIPO"));
        QVERIFY(manager && sequence && automatic && type);
        QCOMPARE(type->findText("Secretaria"), 0);

        // The list shows the unit, its tax number, manager and code.
        QStringList shown;
        // Hidden columns are still in the model, so they must be skipped to get what the user
        // sees.
        for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
            if (!w->grid()->isColumnHidden(c))
                shown << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
        // Sorted because only the set of columns is checked, not their order on screen.
        shown.sort();
        QCOMPARE(shown, (QStringList{"CNPJ/CPF", "Código", "Gerente", "Unidade de negócio"}));

        QVERIFY(w->isLocked());
        QVERIFY(button(*w, "Edita")->isVisible());
        QVERIFY(!button(*w, "Trava")->isVisible());
        QVERIFY(w->keyEdit()->isReadOnly());
        QVERIFY(manager->isReadOnly());
        // Each kind of editor is locked in its own way. The line edits become read-only, the check
        // box has no such mode and lets the mouse pass through, and the combo box is disabled.
        // "Edita" has to undo all three.
        QVERIFY(automatic->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!type->isEnabled());
        QVERIFY(!t->isEditing());
        saveScreenshot(*w, QStringLiteral("TForm11.png"));

        button(*w, "Edita")->click();
        QVERIFY(!w->isLocked());
        QVERIFY(t->isEditing());
        QVERIFY(!w->keyEdit()->isReadOnly());
        QVERIFY(!manager->isReadOnly());
        QVERIFY(!automatic->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(type->isEnabled());
        QVERIFY(!sequence->isReadOnly());
        typeInto(manager, QStringLiteral("Marcia"));
        // Leaving the unit's name closes the sequence again; "A" opens it.
        w->keyEdit()->setFocus();
        // The name is only entered and left, with nothing typed: leaving it is enough to close the
        // sequence, although "Edita" had just opened it.
        QTRY_VERIFY(w->keyEdit()->hasFocus());
        QTest::keyClick(w->keyEdit(), Qt::Key_Tab);
        QVERIFY(sequence->isReadOnly());
        button(*w, "LiberaSequencia")->click();
        QVERIFY(!sequence->isReadOnly());
        saveScreenshot(*w, QStringLiteral("TForm11-edita.png"));

        button(*w, "Trava")->click();
        QVERIFY(w->isLocked());
        QVERIFY(manager->isReadOnly());
        // Locking has to post the row first, otherwise the manager's new name would stay in an
        // open edit and the query below would still read Paulo.
        QVERIFY(!t->isEditing());
        QCOMPARE(fx.db.scalar("SELECT GERENTE FROM UNIDADENEGOCIO WHERE UNIDADE = 'OBRAS'").toString(), QStringLiteral("Marcia"));
        // Typing into a locked field changes nothing.
        manager->setFocus();
        // The key goes directly to the editor, past any focus rule, so it is the read-only state
        // itself that keeps the X out.
        QTest::keyClicks(manager, "X");
        QCOMPARE(manager->text(), QStringLiteral("Marcia"));
    }

    // The search is blind to case and sees only the units granted to the user.
    void unitsSearchAmongTheUsersUnits()
    {
        Fixture fx;
        for (const char* unit : {"ALMOXARIFADO", "OBRAS", "OBRAS NOVAS"})
            QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", unit}}));
        // OBRAS NOVAS is stored but not granted, which makes it the row the search must not reach.
        for (const char* unit : {"ALMOXARIFADO", "OBRAS"})
            QVERIFY(fx.db.insert("RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", unit}}));
        auto w = fx.open(businessUnitsDeclaration());
        Dataset* t = w->engine().table();
        auto* search = w->findChild<QLineEdit*>("localiza");
        QVERIFY(search);
        // Starts from a known row, so a search that finds nothing can be told by the row not
        // moving.
        t->first();
        // Ignoring the grants, "novas" would match OBRAS NOVAS. Among ANA's units it matches none,
        // so the dataset stays on ALMOXARIFADO.
        QTest::keyClicks(search, "novas");
        QCOMPARE(t->value("UNIDADE").toString(), QStringLiteral("ALMOXARIFADO"));
        search->clear();
        // Lower case and from the middle of the word: "bra" must find OBRAS, so the match is not
        // tied to the start of the name.
        QTest::keyClicks(search, "bra");
        QCOMPARE(t->value("UNIDADE").toString(), QStringLiteral("OBRAS"));
    }

    // A unit that a contract uses stays; one nobody uses goes and its grants stay; a count that
    // cannot be made refuses.
    void unitsDelete()
    {
        Fixture fx;
        for (const char* unit : {"OBRAS", "LIVRE"}) {
            QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", unit}}));
            QVERIFY(fx.db.insert("RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", unit}}));
        }
        // This one contract is what makes OBRAS a unit in use; LIVRE has none.
        QVERIFY(fx.db.insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "1/2026"}, {"ENTIDADE", "X"}, {"UNIDADENEGOCIO", "OBRAS"}}));
        auto w = fx.open(businessUnitsDeclaration());
        Dataset* t = w->engine().table();
        QVERIFY(t->locate("UNIDADE", "OBRAS"));
        button(*w, "Edita")->click();
        // The answer is Yes on purpose, to show that agreeing does not get past the check for
        // contracts.
        fx.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(fx.prompter.texts().last(), QStringLiteral("Existem contratos cadastrados para esta Unidade!"));
        // A refused deletion leaves the window unlocked, while the successful one further down
        // locks it again.
        QVERIFY(!w->isLocked());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM UNIDADENEGOCIO WHERE UNIDADE = 'OBRAS'"), 1);

        QVERIFY(t->locate("UNIDADE", "LIVRE"));
        fx.prompter.answer(true);
        button(*w, "Exclui")->click();
        QCOMPARE(fx.count("SELECT COUNT(*) FROM UNIDADENEGOCIO WHERE UNIDADE = 'LIVRE'"), 0);
        // Deleting the unit does not cascade to RESTRITO, so ANA's grant for LIVRE is still there.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM RESTRITO WHERE UNIDADENEGOCIO = 'LIVRE'"), 1);
        QVERIFY(w->isLocked());
        w->close();

        // A copy of the declaration whose counting query names a table that does not exist, so the
        // count fails instead of returning a number.
        RegisterDeclaration broken = businessUnitsDeclaration();
        broken.guardSql = QStringLiteral("SELECT COUNT(*) FROM REGISTRO_INEXISTENTE WHERE UNIDADENEGOCIO = ?");
        // An engine built directly on the same dataset, with no window of its own. The first
        // window is closed by now but not destroyed.
        RegisterEngine engine(broken, t, fx.dm2.database(), &fx.prompter);
        QVERIFY(t->locate("UNIDADE", "OBRAS"));
        fx.prompter.answer(true);
        // A failed count must not be read as zero contracts. Although the answer is Yes,
        // removeCurrent returns false and the row stays.
        QVERIFY(!engine.removeCurrent());
        QCOMPARE(fx.prompter.texts().last(), RegisterEngine::guardFailedMessage());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM UNIDADENEGOCIO WHERE UNIDADE = 'OBRAS'"), 1);
    }

    // The variations of one indicator: listed alone, a new one dated today, deleted on a Yes.
    void indicatorVariations()
    {
        Fixture fx;
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // Both indicators get a row on the same date, so a list that mixed them would show 2
        // records instead of 1 and a careless deletion would touch IPCA.
        for (const char* ind : {"IGPM", "IPCA"}) {
            QVERIFY(fx.db.insert("INDICADORES", {{"INDICADOR", ind}}));
            QVERIFY(fx.db.insert("VARIACOES", {{"INDICADOR", ind}, {"DATA", QDate(2026, 1, 1)}, {"INDICE", 0.5}}));
        }
        {
            // The inner block destroys this window before a second one is opened on the same data
            // module, so the second has to read its rows again.
            IndicatorVariationsWindow w(QStringLiteral("IGPM"), &fx.dm2);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.objectName(), QStringLiteral("TForm111"));
            QVERIFY(w.findChild<QLabel*>("indicador")->text().contains("IGPM"));
            Dataset* t = w.engine().table();
            QCOMPARE(t->recordCount(), 1);
            // Four decimals are needed to keep a value such as 1.2345 whole.
            QCOMPARE(w.indexEdit()->decimals(), 4);
            button(w, "Nova")->click();
            QCOMPARE(t->value("INDICADOR").toString(), QStringLiteral("IGPM"));
            QCOMPARE(t->asDate("DATA"), QDate(2026, 3, 10));
            // Set through the dataset and not typed, so that closing with "Fecha" is what has to
            // store it.
            QVERIFY(t->setValue("INDICE", 1.2345));
            saveScreenshot(w, QStringLiteral("TForm111.png"));
            button(w, "Fecha")->click();
        }
        // The date in the query is the one the clock was fixed to, which the new row took by
        // itself.
        QCOMPARE(fx.db.scalar("SELECT INDICE FROM VARIACOES WHERE INDICADOR = 'IGPM' AND DATA = '2026-03-10'").toDouble(), 1.2345);

        IndicatorVariationsWindow w(QStringLiteral("IGPM"), &fx.dm2);
        w.show();
        Dataset* t = w.engine().table();
        // The seeded January row and the one just added. Deleting January leaves the count of 1
        // checked at the end.
        QCOMPARE(t->recordCount(), 2);
        QVERIFY(t->locate("DATA", QDate(2026, 1, 1)));
        button(w, "Exclui")->click();   // no answer: No
        QCOMPARE(fx.prompter.texts().last(), QStringLiteral("Vai excluir esta variação ?"));
        fx.prompter.answer(true);
        button(w, "Exclui")->click();
        button(w, "Fecha")->click();
        QCOMPARE(fx.count("SELECT COUNT(*) FROM VARIACOES WHERE INDICADOR = 'IGPM'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM VARIACOES WHERE INDICADOR = 'IPCA'"), 1);
    }

    // "Variações" of the indicators register hands the indicator over and opens the variations.
    void indicatorsOpenTheirVariations()
    {
        Fixture fx;
        for (const char* ind : {"IGPM", "IPCA"})
            QVERIFY(fx.db.insert("INDICADORES", {{"INDICADOR", ind}}));
        auto w = fx.open(ReferenceRegisters::byForm("TForm27"));
        QVERIFY(w->engine().table()->locate("INDICADOR", "IPCA"));
        QString seen, header;
        // The timer has to be set before the click, because the click opens a modal dialog and
        // does not return until it closes. The lambda then runs inside the dialog's own event
        // loop, and the locals it captures by reference are still alive there.
        QTimer::singleShot(0, [&] {
            // If no dialog came up, both strings stay empty and the comparison after the click
            // fails.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = d->objectName();
                header = d->findChild<QLabel*>("indicador")->text();
                // Ends the dialog's event loop; without it the click would never return and the
                // test would hang.
                d->accept();
            }
        });
        button(*w, "Variacoes")->click();
        QCOMPARE(seen, QStringLiteral("TForm111"));
        QVERIFY(header.contains("IPCA"));
        // The indicator is also left in the shared state, where other windows can read it.
        QCOMPARE(fx.state.IndicadorAtual, QStringLiteral("IPCA"));
    }

    // CNPJ/CPF and CEP take their digits and punctuation; letters and blanks do not get in.
    void documentNumbersTakeDigitsAndPunctuation()
    {
        Fixture fx;
        auto w = fx.open(businessUnitsDeclaration());
        // The window opens locked, so a new row is started to make the fields accept typing.
        button(*w, "Nova")->click();
        auto* cnpj = qobject_cast<QLineEdit*>(w->editor("CNPJCPF"));
        auto* cep = qobject_cast<QLineEdit*>(w->editor("CEP"));
        QVERIFY(cnpj && cep);
        cnpj->setFocus();
        // Sent one key at a time, so an unwanted character is dropped alone: without the a, the
        // blank and the x, what remains is 12.345/0001-90.
        QTest::keyClicks(cnpj, QStringLiteral("12a.34 5/0001-x90"));
        QCOMPARE(cnpj->text(), QStringLiteral("12.345/0001-90"));
        cep->setFocus();
        // The second character after the hyphen is the letter O, not a zero. It and the blank are
        // dropped, which leaves 80010-00.
        QTest::keyClicks(cep, QStringLiteral("80 010-0O0"));
        QCOMPARE(cep->text(), QStringLiteral("80010-00"));
    }

    // "abc", or a number no whole-number field holds, in a number field is refused at the field,
    // for a new manager and for a stored one: the window says why and stays open with the text
    // in hand, whether closed by "Fecha" or Esc; once mended, the row is stored.
    void unstorableValueIsRefusedAtTheField_data()
    {
        // The rows vary three things: a new or a stored manager, "Fecha" or Esc, and a value that
        // is either no number at all or one too large.
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        const QString abc = QStringLiteral("O valor abc não é válido.");
        QTest::newRow("new, Fecha") << true << false << "abc" << abc;
        QTest::newRow("new, Esc") << true << true << "abc" << abc;
        QTest::newRow("stored, Fecha") << false << false << "abc" << abc;
        QTest::newRow("stored, Esc") << false << true << "abc" << abc;
        // Twenty nines go beyond even a 64-bit integer, whose largest value has 19 digits. The
        // text is all digits, so it needs a message other than the one for abc.
        QTest::newRow("twenty nines, new") << true << false << "99999999999999999999" << tooLargeText();
        QTest::newRow("twenty nines, stored") << false << true << "99999999999999999999" << tooLargeText();
    }
    void unstorableValueIsRefusedAtTheField()
    {
        QFETCH(bool, newRow);
        QFETCH(bool, escape);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        Fixture fx;
        // The stored frequency of 3 is what a wrongly reset editor would show again instead of the
        // typed text.
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "ANA SOUZA"}, {"FREQEMAIL", 3}}));
        auto w = fx.open(ReferenceRegisters::byForm("TForm23"));
        if (newRow) {
            button(*w, "Nova")->click();
            typeInto(w->keyEdit(), QStringLiteral("RUI COSTA"));
        }
        auto* frequency = qobject_cast<QLineEdit*>(w->editor("FREQEMAIL"));
        typeInto(frequency, typed);
        const auto close = [&] {
            // Esc is sent to whatever holds the focus, as a real key press would be, so it takes
            // the same path through the window.
            if (escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                button(*w, "Fecha")->click();
        };
        close();
        QVERIFY(w->isVisible());
        QVERIFY2(fx.prompter.texts().contains(told), qPrintable(fx.prompter.texts().join("|")));
        // The refused text must stay for the user to mend; neither the old value nor a blank may
        // replace it.
        QCOMPARE(frequency->text(), typed);
        // Waits, because the focus may come back only after the close attempt has been dealt with.
        QTRY_VERIFY(frequency->hasFocus());

        typeInto(frequency, QStringLiteral("5"));
        close();
        QVERIFY(!w->isVisible());
        const QString who = newRow ? QStringLiteral("RUI COSTA") : QStringLiteral("ANA SOUZA");
        // The count helper is used here to read the value itself, so 5 is the frequency stored for
        // that manager.
        QCOMPARE(fx.count("SELECT FREQEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = ?", {who}), 5);
    }

    // The grid's columns are headed by their titles on the form, never by the column's name.
    void gridColumnsAreTitled_data()
    {
        // Each row names a form, a field of its dataset and the title the grid must show above it.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::newRow("payment forms") << "TForm25" << "FORMAREM" << "Forma de pagamento";
        QTest::newRow("phases") << "TForm76" << "FASEPRECEDE" << "Nº Fase Relativa";
        QTest::newRow("phases' relative phase") << "TForm76" << "NOMEPRECEDE" << "Fase Relativa";
        QTest::newRow("managers' unit") << "TForm23" << "UNIDADE" << "Unidade de negócio";
        QTest::newRow("managers") << "TForm23" << "RESPONSAVEL" << "Gestor/fiscal";
        QTest::newRow("managers' frequency") << "TForm23" << "FREQEMAIL" << "Frequência (dias)";
        QTest::newRow("contract types keep theirs") << "TForm3" << "UTILIZAEMBARQUE" << "Import";
    }
    void gridColumnsAreTitled()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, title);
        Fixture fx;
        auto w = fx.open(ReferenceRegisters::byForm(form));
        // The field's index in the dataset serves as the column number of the grid, so the model
        // has to keep the dataset's field order.
        const int column = w->engine().table()->fieldIndex(field);
        // A negative index would mean that the register's query no longer delivers the field at
        // all.
        QVERIFY(column >= 0);
        QVERIFY(!w->grid()->isColumnHidden(column));
        QCOMPARE(w->grid()->model()->headerData(column, Qt::Horizontal).toString(), title);
    }

    // A register opened to choose: a double click hands the row's key back and closes.
    void pickerHandsBackTheValue()
    {
        Fixture fx;
        for (const char* type : {"Empresa", "Órgão público"})
            QVERIFY(fx.db.insert("TIPOENTIDADE", {{"TIPO", type}}));
        auto w = fx.open(ReferenceRegisters::byForm("TForm49"));
        QTableView* grid = w->grid();
        // The second row, so a picker that always handed back the first would be caught.
        const int row = 1;
        QVERIFY(w->engine().table()->moveTo(row));
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // An empty rectangle would mean that the cell is not laid out, and the clicks below would
        // hit nothing.
        QVERIFY(cell.isValid());
        // A double click in a view follows a press on the same cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The choice is handed back twice: in the shared state, and from the window through
        // picked().
        QCOMPARE(fx.state.ItemEscolhido, QStringLiteral("Órgão público"));
        QCOMPARE(w->picked().toString(), QStringLiteral("Órgão público"));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));

        // The chart of accounts only closes on the chosen account.
        QVERIFY(fx.db.insert("PLANOCONTAS", {{"IDENTIFICA", "1.1"}, {"DESCRICAO", "Custeio"}}));
        // Cleared so that the final check means something: this register must leave the shared
        // state alone and return the account through picked() only.
        fx.state.ItemEscolhido.clear();
        auto plan = fx.open(ReferenceRegisters::byForm("TForm120"));
        const QRect first = plan->grid()->visualRect(plan->grid()->model()->index(0, 0));
        QTest::mouseClick(plan->grid()->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(plan->grid()->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(!plan->isVisible());
        QCOMPARE(plan->picked().toString(), QStringLiteral("1.1"));
        QVERIFY(fx.state.ItemEscolhido.isEmpty());
    }

    // "Relação": the register's list with the company's name, read back from the PDF.
    void listReports_data()
    {
        // The expected texts mix the report's title with values from the rows seeded in the test.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("TForm3") << "TForm3"
                                << QStringList{"RELAÇÃO DE TIPOS DE CONTRATOS", "Obras", "Serviços contínuos"};
        QTest::newRow("TForm23") << "TForm23"
                                 << QStringList{"RELAÇÃO DE GESTORES E FISCAIS DE CONTRATO", "Ana Souza", "Engenheira",
                                                "Secretaria de Obras", "ana@prefeitura.gov.br", "Matrícula", "3333-1000",
                                                "99999-0001", "Bruno Lima"};
        QTest::newRow("TForm11") << "TForm11"
                                 << QStringList{"RELAÇÃO DE UNIDADES DE NEGÓCIOS", "UNIDADE", "GERENTE",
                                                "Secretaria de Obras", "Paulo Reis", "Secretaria de Saúde"};
    }
    void listReports()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, expected);
        Fixture fx;
        // An UPDATE, not an insert: the fresh database already has the configuration row from
        // which the report takes the company's name.
        QVERIFY(fx.db.exec("UPDATE CONFIGURA SET RAZAO = 'PREFEITURA MUNICIPAL DE TESTE'"));
        for (const char* type : {"Obras", "Serviços contínuos"})
            QVERIFY(fx.db.insert("TIPO", {{"TIPO", type}}));
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "Ana Souza"}, {"FUNCAO", "Engenheira"},
                                              {"UNIDADE", "Secretaria de Obras"}, {"TELEFONE", "3333-1000"},
                                              {"RAMAL", "21"}, {"EMAIL", "ana@prefeitura.gov.br"},
                                              {"MATRICULA", "12345"}, {"CELULAR", "99999-0001"}}));
        // A manager with nothing but a name, so the report also has to cope with empty columns.
        QVERIFY(fx.db.insert("RESPONSAVEIS", {{"RESPONSAVEL", "Bruno Lima"}}));
        QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", "Secretaria de Obras"}, {"GERENTE", "Paulo Reis"}}));
        QVERIFY(fx.db.insert("UNIDADENEGOCIO", {{"UNIDADE", "Secretaria de Saúde"}}));
        // Deleted with its contents when the test ends, so the PDF must be read before that.
        QTemporaryDir dir;
        const QString path = dir.filePath("relacao.pdf");
        // Takes the place of the preview: the report is written to a file and no window waits for
        // the user. It refers to the local path, which is why cleanup() removes it.
        setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
        // The business units have a declaration of their own, outside ReferenceRegisters, so this
        // form is picked out by name.
        const RegisterDeclaration d = form == "TForm11" ? businessUnitsDeclaration() : ReferenceRegisters::byForm(form);
        auto w = fx.open(d);
        QPushButton* list = button(*w, "Relacao");
        QVERIFY(list);
        QCOMPARE(list->text(), d.listReport.button);
        list->click();
        const QString text = ReadBack::pdfText(path);
        // With the environment variable set, a copy is kept for viewing, since the temporary
        // directory disappears. QFile::copy does not overwrite, so a copy from an earlier run
        // stays as it was.
        if (const QString grab = qEnvironmentVariable("VELMORA_GRAB_DIR"); !grab.isEmpty())
            QFile::copy(path, QDir(grab).filePath(form + ".pdf"));
        QVERIFY2(text.contains("PREFEITURA MUNICIPAL DE TESTE"), qPrintable(text));
        QVERIFY(text.contains("Página 1 de 1"));
        // Only the presence of each text is checked, not its order or place on the page. On
        // failure the whole text of the PDF is printed with the missing piece.
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + "\n" + text));
        // Printing the list must not unlock a register that opened locked.
        if (d.lockable)
            QVERIFY(w->isLocked());
    }
};

QTEST_MAIN(RegisterWindowsTest)
#include "tst_register_windows.moc"
