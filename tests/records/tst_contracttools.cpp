/*
 * Drives the contract tool windows against a test database: selecting contracts and printing the
 * selection, replacing a manager in many contracts, and deleting contracts in a batch. Each test
 * builds its own ToolsFixture, inserts rows, logs in, and only then makes the window, because the
 * lists depend on the user's type and units. It then acts through the window's widgets and methods
 * and checks both the database rows and the texts the prompter recorded. The report and lookup
 * hooks are global, so they are cleared after each test.
 */
#include "ToolsFixture.h"

#include "BatchDeletionWindow.h"
#include "ContractPicker.h"
#include "ContractToolWindows.h"
#include "DatasetNavigator.h"
#include "ManagerReplacementWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "SelectedContractsReport.h"
#include "SelectedContractsWindow.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "keys/ContractKeyService.h"
#include "lookup/LookupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Selects an entry by its exact text, as a user would from the list. A failed check returns only
// from this helper: the test is marked as failed, but the caller goes on with the old choice.
void choose(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text + QStringLiteral(" not in ") + combo->objectName()));
    combo->setCurrentIndex(at);
}

// The order matters: choosing an entity refills the years, and choosing a year refills the
// contracts. A contract chosen first would be lost, or not be in the list yet.
void pick(ContractPicker* p, const QString& entity, const QString& year, const QString& contract)
{
    choose(p->entityList(), entity);
    choose(p->yearList(), year);
    choose(p->contractList(), contract);
}

// Gives the entries in list order, so a comparison also checks the sorting.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The tables a contract's rows are put in by the deletion tests, with a row each.
const QStringList kChildTables{QStringLiteral("ADITIVOS"), QStringLiteral("PAGAMENTOS"), QStringLiteral("SELECIONADOS"),
                               QStringLiteral("RENOVACAO"), QStringLiteral("CAMINHOS"), QStringLiteral("GESTORCONTRATO")};

} // namespace

class TestContractTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void pickerListsFollowTheChoiceAndTheUserUnits();
    void yearThatIsNotANumberIsRefused();
    void lookupButtonChoosesTheEntity();
    void selectedContractInsertedOnceAndMissingOneTold();
    void selectedContractsReportReadBack();
    void selectedListShowsOnlyTheUserUnits();

    void replacementListsTheOpenContractsOfThePerson();
    void replacementTouchesOnlyTheTickedYear();
    void replacementKeepsAContractWhereTheSubstituteIsAlready();
    void replacementRefusedToNonAdministrators();
    void replacementWindowFreedWhileShown();

    void batchDeletionGoesOnPastAFailingContract();
    void batchDeletionAskedAndRefused();
    void contractListedOnce();

    void openersRegisteredWithCaptions();
    void renderWindows();

private:
    void childRows(ToolsFixture& f, int ano, const QString& contrato, const QString& entidade);
    int rowsOf(ToolsFixture& f, int ano, const QString& contrato, const QString& entidade);
};

// Runs after each test, also after a failed one. The hooks hold references to a test's local
// variables and would outlive them otherwise.
void TestContractTools::cleanup()
{
    setReportPreviewHandler({});
    setLookupRunner({});
}

// The picker starts on ACME LTDA and the lookup returns BETA SA, so the final state can come only
// from the dialog's choice. The years and contracts must be refilled just as after a choice in the
// list itself.
void TestContractTools::lookupButtonChoosesTheEntity()
{
    ToolsFixture f;
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2025, QStringLiteral("9/2025"), QStringLiteral("BETA SA")));
    QVERIFY(f.db.insert(QStringLiteral("ENTIDADE"), {{"ENTIDADE", "BETA SA"}}));
    QVERIFY(f.login());
    SelectedContractsWindow w(*f.session);
    w.show();
    ContractPicker* p = w.picker();
    choose(p->entityList(), QStringLiteral("ACME LTDA"));
    int seen = 0;
    // Takes the place of running the dialog: it moves to the first row and picks it without
    // waiting for a user. The counter shows that the button opened the dialog exactly once.
    setLookupRunner([&seen](LookupDialog& d) {
        ++seen;
        d.show();
        d.query()->first();
        d.pick();
    });
    QTest::mouseClick(p->lookupButton(), Qt::LeftButton);
    QCOMPARE(seen, 1);
    QCOMPARE(p->entityList()->currentText(), QStringLiteral("BETA SA"));
    QCOMPARE(items(p->yearList()), QStringList{"2025"});
    QCOMPARE(items(p->contractList()), QStringList{"9/2025"});
    QCOMPARE(f.session->state.ModoConsulta, 1);
}

// Runs the same data for three user types. Type A sees every unit; O and C see only the units that
// RESTRITO gives them, here SEDE. That hides BETA SA altogether and the contract 3/2026 of ACME
// LTDA.
void TestContractTools::pickerListsFollowTheChoiceAndTheUserUnits()
{
    ToolsFixture f;
    QVERIFY(f.contract(2025, QStringLiteral("7/2025"), QStringLiteral("ACME LTDA"), QStringLiteral("SEDE")));
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA"), QStringLiteral("SEDE")));
    QVERIFY(f.contract(2026, QStringLiteral("3/2026"), QStringLiteral("ACME LTDA"), QStringLiteral("FILIAL")));
    QVERIFY(f.contract(2026, QStringLiteral("1/2026"), QStringLiteral("BETA SA"), QStringLiteral("FILIAL")));
    QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{"USUARIO", "JOAO"}, {"UNIDADENEGOCIO", "SEDE"}}));

    // years2026 holds the contract numbers expected once the year 2026 is chosen, not years.
    struct Case {
        const char* type;
        QStringList entities, years2026;
    };
    // "12/2026" stands before "3/2026" because the numbers are compared as text.
    const Case cases[] = {
        {"A", {"ACME LTDA", "BETA SA"}, {"12/2026", "3/2026"}},
        {"O", {"ACME LTDA"}, {"12/2026"}},
        {"C", {"ACME LTDA"}, {"12/2026"}},
    };
    for (const Case& c : cases) {
        QVERIFY(f.login(QStringLiteral("JOAO"), QLatin1String(c.type)));
        ContractPicker p(f.session->state, f.session->DM()->connectionName());
        p.fillEntities();
        QCOMPARE(items(p.entityList()), c.entities);
        // Filling the entities chooses none of them, so there are no years yet.
        QCOMPARE(p.yearList()->count(), 0);
        choose(p.entityList(), QStringLiteral("ACME LTDA"));
        QCOMPARE(items(p.yearList()), (QStringList{"2025", "2026"}));
        // Nobody has chosen a year at this point: the first one, 2025, is taken by itself and its
        // contracts are listed.
        QCOMPARE(items(p.contractList()), QStringList{"7/2025"});
        choose(p.yearList(), QStringLiteral("2026"));
        QCOMPARE(items(p.contractList()), c.years2026);
    }
}

// The year is typed text to the picker, so it may fail to be a number. Both the refill of the
// contracts and the insertion have to refuse it.
void TestContractTools::yearThatIsNotANumberIsRefused()
{
    ToolsFixture f;
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.login());
    SelectedContractsWindow w(*f.session);
    w.show();
    ContractPicker* p = w.picker();
    choose(p->entityList(), QStringLiteral("ACME LTDA"));
    // Appended to a list that already has a current year, so nothing changes until choose() moves
    // to it.
    p->yearList()->addItem(QStringLiteral("dois mil"));
    f.prompter.clear();
    choose(p->yearList(), QStringLiteral("dois mil"));
    QCOMPARE(p->contractList()->count(), 0);
    QVERIFY(!w.Inserir());
    // The message comes twice: once from choosing the year, once from Inserir().
    QCOMPARE(f.prompter.texts(), (QStringList{"O valor dois mil não é válido.", "O valor dois mil não é válido."}));
    QCOMPARE(f.count(QStringLiteral("select count(*) from SELECIONADOS")), 0);
}

// Follows a selection through its life: inserted, repeated, refused for a contract that is gone,
// and removed through the navigator.
void TestContractTools::selectedContractInsertedOnceAndMissingOneTold()
{
    ToolsFixture f;
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA"), QStringLiteral("SEDE"),
                       {{"PROCESSO2", "PR-77"}}));
    QVERIFY(f.contract(2026, QStringLiteral("3/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2025, QStringLiteral("9/2025"), QStringLiteral("BETA SA")));
    QVERIFY(f.login());
    SelectedContractsWindow w(*f.session);
    w.show();
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
    QVERIFY(w.Inserir());
    pick(w.picker(), QStringLiteral("BETA SA"), QStringLiteral("2025"), QStringLiteral("9/2025"));
    QVERIFY(w.Inserir());
    QCOMPARE(f.count(QStringLiteral("select count(*) from SELECIONADOS")), 2);
    // The picker gives only entity, year and number, so the process and the unit in the new row
    // must have been read from the contract in REGISTRO.
    QCOMPARE(f.db.scalar(QStringLiteral("select PROCESSO2 || '|' || UNIDADENEGOCIO from SELECIONADOS where CONTRATO = '12/2026'"))
                 .toString(),
             QStringLiteral("PR-77|SEDE"));

    // The same contract again: one selection, the list on it, nothing said.
    f.prompter.clear();
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
    QVERIFY(!w.Inserir());
    QCOMPARE(f.count(QStringLiteral("select count(*) from SELECIONADOS")), 2);
    // The list stood on BETA SA's selection before; a repeated insertion moves it to the row that
    // is already there.
    QCOMPARE(w.selections()->asString(QStringLiteral("CONTRATO")), QStringLiteral("12/2026"));
    // The refused insertion must not leave a new row open, or the next move in the list could try
    // to save it.
    QVERIFY(!w.selections()->isEditing());
    QVERIFY(f.prompter.texts().isEmpty());

    // A contract deleted after the lists were read.
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("3/2026"));
    // Deleted behind the window's back, so the picker still offers the number and Inserir() has to
    // look for the contract itself.
    QVERIFY(f.db.exec(QStringLiteral("delete from REGISTRO where CONTRATO = '3/2026'")));
    QVERIFY(!w.Inserir());
    QCOMPARE(f.prompter.texts(), QStringList{"Não existe o contrato filtrado!"});

    // The navigator's delete asks first; No keeps the selection.
    w.selections()->first();
    f.prompter.clear();
    // The prompter was given no answer since it was cleared, and that counts as No.
    w.navigator()->deleteCurrent();
    QCOMPARE(f.prompter.texts(), QStringList{"Excluir registro?"});
    QCOMPARE(f.count(QStringLiteral("select count(*) from SELECIONADOS")), 2);
    // The answer must be set before the call, because the question is asked and answered inside
    // it.
    f.prompter.answer(true);
    w.navigator()->deleteCurrent();
    QCOMPARE(f.count(QStringLiteral("select count(*) from SELECIONADOS")), 1);
}

// Prints two selections, one with all its data and one with little, and reads the PDF back. The
// sparse one checks what the report shows for a contract without an end date.
void TestContractTools::selectedContractsReportReadBack()
{
    ToolsFixture f;
    QVERIFY(f.db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE VALE VERDE'")));
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA"), QStringLiteral("SEDE"),
                       {{"DTINICIO", QDate(2026, 1, 5)}, {"DTFINAL", QDate(2026, 12, 31)}, {"TIPO", "Serviços"},
                        {"OBJETO", QByteArray("Limpeza predial das escolas")}, {"TOTALCT", "150000.50"},
                        {"PROCESSO2", "PR-77"}}));
    // The byte E1 is "á" in Latin-1, while the expected text below is UTF-8. Finding "Fornecimento
    // de água" in the PDF proves that the stored bytes were decoded on the way.
    QVERIFY(f.contract(2025, QStringLiteral("9/2025"), QStringLiteral("BETA SA"), QStringLiteral("SEDE"),
                       {{"DTINICIO", QDate(2025, 3, 1)}, {"OBJETO", QByteArray("Fornecimento de \xe1gua")}}));
    QVERIFY(f.db.insert(QStringLiteral("DADOSENTIDADE"),
                        {{"ENTIDADE", "ACME LTDA"}, {"ENDERECO", "Rua das Flores, 10"}, {"CIDADE", "Vale Verde"},
                         {"CNPJCPF", "12.345.678/0001-90"}}));
    // The selections are inserted directly, so this test does not depend on the picker or on
    // Inserir().
    for (const auto& [ano, contrato, entidade] :
         {std::tuple{2026, "12/2026", "ACME LTDA"}, std::tuple{2025, "9/2025", "BETA SA"}})
        QVERIFY(f.db.insert(QStringLiteral("SELECIONADOS"), {{"ANO", ano}, {"CONTRATO", contrato}, {"ENTIDADE", entidade},
                                                             {"UNIDADENEGOCIO", "SEDE"}, {"PROCESSO2", "PR-77"}}));
    QVERIFY(f.login());
    SelectedContractsWindow w(*f.session);
    w.show();
    // Checked before printing, so that a text not found later points to the report and not to the
    // list.
    QCOMPARE(w.selections()->recordCount(), 2);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("selecionados.pdf"));
    // Must be installed before Imprimir(), which hands the report to this handler in place of a
    // preview.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(pdf); });
    QVERIFY(w.Imprimir());
    const QString text = ReadBack::pdfText(pdf);
    if (const QString grab = qEnvironmentVariable("VELMORA_GRAB_DIR"); !grab.isEmpty())
        QFile::copy(pdf, QDir(grab).filePath(QStringLiteral("TForm29.pdf")));
    // The amount stored as 150000.50 is printed with a comma between thousands and a point before
    // the cents, while dates are printed day first.
    for (const char* expected : {"CONTRATOS SELECIONADOS", "PREFEITURA DE VALE VERDE", "12/2026", "ACME LTDA",
                                 "9/2025", "BETA SA", "31/12/2026", "INDETERMINADO", "Limpeza predial das escolas",
                                 "Fornecimento de água", "150,000.50", "Rua das Flores, 10", "12.345.678/0001-90",
                                 "OBSERVAÇÕES", "DT FINAL", "PR-77"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The contract without end date is the one marked INDETERMINADO.
    QVERIFY(text.indexOf(QStringLiteral("INDETERMINADO")) > text.indexOf(QStringLiteral("9/2025")));

    // pdftotext keeps one blank of the title's two.
    QCOMPARE(SelectedContractsReport(QString()).layout().title, QStringLiteral("CONTRATOS  SELECIONADOS"));
    // Negative amounts stand in parentheses without a minus sign: -123456 cents become (1,234.56).
    QCOMPARE(SelectedContractsReport::amount(QVariant::fromValue(Money::fromCents(-123456))), QStringLiteral("(1,234.56)"));
    // Amounts under one unit keep a leading zero and two decimals: 5 cents become 0.05.
    QCOMPARE(SelectedContractsReport::amount(QVariant::fromValue(Money::fromCents(5))), QStringLiteral("0.05"));
}

// The selections have no contract rows behind them here, so the list must be filtered by the unit
// stored in the selection itself.
void TestContractTools::selectedListShowsOnlyTheUserUnits()
{
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{"USUARIO", "JOAO"}, {"UNIDADENEGOCIO", "SEDE"}}));
    QVERIFY(f.db.insert(QStringLiteral("SELECIONADOS"),
                        {{"ANO", 2026}, {"CONTRATO", "1"}, {"ENTIDADE", "A"}, {"UNIDADENEGOCIO", "SEDE"}}));
    QVERIFY(f.db.insert(QStringLiteral("SELECIONADOS"),
                        {{"ANO", 2026}, {"CONTRATO", "2"}, {"ENTIDADE", "B"}, {"UNIDADENEGOCIO", "FILIAL"}}));
    QVERIFY(f.login(QStringLiteral("JOAO"), QStringLiteral("O")));
    {
        SelectedContractsWindow w(*f.session);
        w.show();
        QCOMPARE(w.selections()->recordCount(), 1);
        QCOMPARE(w.selections()->asString(QStringLiteral("UNIDADENEGOCIO")), QStringLiteral("SEDE"));
    }
    // Changed in the session without a new login: the second window reads the type when it is made
    // and shows both units.
    f.session->state.UsuarioTipo = QStringLiteral("A");
    SelectedContractsWindow w(*f.session);
    w.show();
    QCOMPARE(w.selections()->recordCount(), 2);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Fills the table behind both person lists of the replacement window, so each list has three
// entries in tests that call this.
void managers(ToolsFixture& f)
{
    for (const char* name : {"JOSÉ SILVA", "MARIA SOUZA", "PEDRO LIMA"})
        QVERIFY(f.db.insert(QStringLiteral("RESPONSAVEIS"), {{"RESPONSAVEL", name}}));
}

// Makes the person a manager of one contract. A contract may have several such rows, one for each
// person.
void manage(ToolsFixture& f, int ano, const char* contrato, const char* entidade, const char* person)
{
    QVERIFY(f.db.insert(QStringLiteral("GESTORCONTRATO"),
                        {{"ANO", ano}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}, {"RESPONSAVEL", person}, {"TIPO", "G"}}));
}

// The entries read "number entity (year)", for example "10 ACME LTDA (2025)". The year at the end
// is all that tells apart contracts with the same number and entity.
QStringList listed(const ManagerReplacementWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.contracts()->count(); ++i)
        out << w.contracts()->item(i)->text();
    return out;
}

// Gives all managers of a contract as one text, such as "MARIA SOUZA,PEDRO LIMA". The entity is
// not part of the condition, so a test using this must not give two entities the same year and
// number.
QString managerOf(ToolsFixture& f, int ano, const char* contrato)
{
    // The inner select sorts the names before they are joined, which gives the text a stable order
    // to compare with.
    return f.db.scalar(QStringLiteral("select list(RESPONSAVEL, ',') from (select RESPONSAVEL from GESTORCONTRATO "
                                      "where ANO = ? and CONTRATO = ? order by RESPONSAVEL)"),
                       {ano, QString::fromLatin1(contrato)})
        .toString();
}

} // namespace

// Covers the whole course of a replacement: the open contracts of one person are listed, ticked,
// processed, and the list is read again. The option to skip closed contracts is on from the start.
void TestContractTools::replacementListsTheOpenContractsOfThePerson()
{
    ToolsFixture f;
    managers(f);
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2024, QStringLiteral("4/2024"), QStringLiteral("ACME LTDA"), QStringLiteral("SEDE"), {{"ATIVO", 1}}));
    // ATIVO 999 still counts as open and is listed; only the contract with ATIVO 1 is left out as
    // closed.
    QVERIFY(f.contract(2026, QStringLiteral("2/2026"), QStringLiteral("BETA SA"), QStringLiteral("SEDE"), {{"ATIVO", 999}}));
    manage(f, 2026, "12/2026", "ACME LTDA", "JOSÉ SILVA");
    manage(f, 2024, "4/2024", "ACME LTDA", "JOSÉ SILVA");
    manage(f, 2026, "2/2026", "BETA SA", "JOSÉ SILVA");
    // A second manager on the same contract, whose row must survive when the first is replaced.
    manage(f, 2026, "12/2026", "ACME LTDA", "PEDRO LIMA");
    QVERIFY(f.login());
    ManagerReplacementWindow w(*f.session);
    w.show();
    QCOMPARE(w.replacedList()->count(), 3);
    QCOMPARE(w.substituteList()->count(), 3);
    QVERIFY(w.skipClosed()->isChecked());
    choose(w.replacedList(), QStringLiteral("JOSÉ SILVA"));
    w.buildList();
    QCOMPARE(listed(w), (QStringList{"12/2026 ACME LTDA (2026)", "2/2026 BETA SA (2026)"}));

    // "Marca contratos" ticks all; a closed contract is neither listed nor changed.
    w.tickAll(true);
    choose(w.substituteList(), QStringLiteral("MARIA SOUZA"));
    // The result is the number of contracts changed: 12/2026 and 2/2026.
    QCOMPARE(w.Processar(), 2);
    QCOMPARE(managerOf(f, 2024, "4/2024"), QStringLiteral("JOSÉ SILVA"));
    QCOMPARE(managerOf(f, 2026, "12/2026"), QStringLiteral("MARIA SOUZA,PEDRO LIMA"));
    // The list is read again after processing, and the changed contracts no longer belong to the
    // person being replaced.
    QVERIFY(listed(w).isEmpty());

    // Without the option the closed contract shows.
    w.skipClosed()->setChecked(false);
    w.buildList();
    QCOMPARE(listed(w), QStringList{"4/2024 ACME LTDA (2024)"});
}

void TestContractTools::replacementWindowFreedWhileShown()
{
    // Freed while shown with a name typed in its focused edit: the edit losing the focus as the
    // window goes must not rebuild the list of a window already half freed.
    ToolsFixture f;
    managers(f);
    QVERIFY(f.contract(2026, QStringLiteral("10"), QStringLiteral("ACME LTDA")));
    manage(f, 2026, "10", "ACME LTDA", "JOSÉ SILVA");
    QVERIFY(f.login());
    // Made on the heap so that the test decides the moment of its destruction.
    auto* w = new ManagerReplacementWindow(*f.session);
    w->show();
    // A window that is not on the screen gets no keyboard focus, and without focus the case would
    // not arise.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    w->replacedList()->lineEdit()->setFocus();
    QTest::keyClicks(w->replacedList()->lineEdit(), QStringLiteral("JOSÉ SILVA"));
    // Makes sure the edit really has the focus at the moment of deletion; otherwise the test would
    // pass without testing anything.
    QTRY_VERIFY(w->replacedList()->lineEdit()->hasFocus());
    delete w;
    // The name typed is a valid one, so a message here would mean that the window still reacted
    // while it was going.
    QVERIFY(f.prompter.shown().isEmpty());
}

// Entity and number alone do not identify a contract. A replacement that left the year out of its
// condition would change both rows here.
void TestContractTools::replacementTouchesOnlyTheTickedYear()
{
    ToolsFixture f;
    managers(f);
    // One entity, one number, two years, both managed by the same person.
    QVERIFY(f.contract(2025, QStringLiteral("10"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2026, QStringLiteral("10"), QStringLiteral("ACME LTDA")));
    manage(f, 2025, "10", "ACME LTDA", "JOSÉ SILVA");
    manage(f, 2026, "10", "ACME LTDA", "JOSÉ SILVA");
    QVERIFY(f.login());
    ManagerReplacementWindow w(*f.session);
    w.show();
    choose(w.replacedList(), QStringLiteral("JOSÉ SILVA"));
    w.buildList();
    QCOMPARE(listed(w), (QStringList{"10 ACME LTDA (2025)", "10 ACME LTDA (2026)"}));
    // Entries come with the older year first, so item 1 is the contract of 2026.
    w.contracts()->item(1)->setCheckState(Qt::Checked);
    choose(w.substituteList(), QStringLiteral("MARIA SOUZA"));
    QCOMPARE(w.Processar(), 1);
    QCOMPARE(managerOf(f, 2025, "10"), QStringLiteral("JOSÉ SILVA"));
    QCOMPARE(managerOf(f, 2026, "10"), QStringLiteral("MARIA SOUZA"));
    // Only the contract that was not ticked still belongs to the person, so it is the one left
    // after the list is read again.
    QCOMPARE(listed(w), QStringList{"10 ACME LTDA (2025)"});

    // Nothing ticked: nothing changes; the same person as substitute changes nothing either.
    QCOMPARE(w.Processar(), 0);
    w.tickAll(true);
    choose(w.substituteList(), QStringLiteral("JOSÉ SILVA"));
    // The returned count is not checked here; what matters is that the manager's row is the same
    // afterwards.
    w.Processar();
    QCOMPARE(managerOf(f, 2025, "10"), QStringLiteral("JOSÉ SILVA"));

    // A blank substitute is refused before anything changes.
    w.tickAll(true);
    // The list can be typed in, so dropping the current index and emptying the text are done
    // separately; together they leave no substitute at all.
    w.substituteList()->setCurrentIndex(-1);
    w.substituteList()->setEditText(QString());
    f.prompter.clear();
    QCOMPARE(w.Processar(), 0);
    // One message only, and it is given before any row is touched although a contract is ticked.
    QCOMPARE(f.prompter.texts(), QStringList{"Informe o gestor substituto."});
    QCOMPARE(managerOf(f, 2025, "10"), QStringLiteral("JOSÉ SILVA"));
}

// On 12/2026 both people are already managers. Replacing one by the other would name MARIA SOUZA
// twice there, so that contract is passed over.
void TestContractTools::replacementKeepsAContractWhereTheSubstituteIsAlready()
{
    ToolsFixture f;
    managers(f);
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2026, QStringLiteral("13/2026"), QStringLiteral("ACME LTDA")));
    manage(f, 2026, "12/2026", "ACME LTDA", "JOSÉ SILVA");
    manage(f, 2026, "12/2026", "ACME LTDA", "MARIA SOUZA");
    manage(f, 2026, "13/2026", "ACME LTDA", "JOSÉ SILVA");
    QVERIFY(f.login());
    ManagerReplacementWindow w(*f.session);
    w.show();
    choose(w.replacedList(), QStringLiteral("JOSÉ SILVA"));
    w.buildList();
    w.tickAll(true);
    choose(w.substituteList(), QStringLiteral("MARIA SOUZA"));
    f.prompter.clear();
    // Two contracts are ticked but one is counted: 13/2026 is changed, 12/2026 is skipped without
    // a message.
    QCOMPARE(w.Processar(), 1);
    QVERIFY(f.prompter.texts().isEmpty());
    QCOMPARE(managerOf(f, 2026, "12/2026"), QStringLiteral("JOSÉ SILVA,MARIA SOUZA"));
    QCOMPARE(managerOf(f, 2026, "13/2026"), QStringLiteral("MARIA SOUZA"));
    // The skipped contract still belongs to the replaced person, so it stays in the list.
    QCOMPARE(listed(w), QStringList{"12/2026 ACME LTDA (2026)"});
}

// Both other user types can open this window, build the list and tick entries when it is made
// directly; the refusal comes from Processar().
void TestContractTools::replacementRefusedToNonAdministrators()
{
    for (const char* type : {"O", "C"}) {
        ToolsFixture f;
        managers(f);
        QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
        manage(f, 2026, "12/2026", "ACME LTDA", "JOSÉ SILVA");
        QVERIFY(f.login(QStringLiteral("JOAO"), QLatin1String(type)));
        ManagerReplacementWindow w(*f.session);
        w.show();
        choose(w.replacedList(), QStringLiteral("JOSÉ SILVA"));
        w.buildList();
        w.tickAll(true);
        choose(w.substituteList(), QStringLiteral("MARIA SOUZA"));
        QCOMPARE(w.Processar(), 0);
        // The texts are not cleared before this, so the comparison also shows that building and
        // ticking the list said nothing.
        QCOMPARE(f.prompter.texts(), QStringList{"Sem permissão para acessar este módulo"});
        QCOMPARE(managerOf(f, 2026, "12/2026"), QStringLiteral("JOSÉ SILVA"));
    }
}

// ---------------------------------------------------------------------------------------------

void TestContractTools::childRows(ToolsFixture& f, int ano, const QString& contrato, const QString& entidade)
{
    const QVariantMap key{{"ANO", ano}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}};
    // Copies the key and adds the table's own columns; a column named in both would take the added
    // value.
    auto with = [&key](const QVariantMap& more) {
        QVariantMap row = key;
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    QVERIFY(f.db.insert(QStringLiteral("ADITIVOS"), with({{"ADITIVO", "1"}})));
    QVERIFY(f.db.insert(QStringLiteral("PAGAMENTOS"),
                        with({{"NOTAFISCAL", "NF1"}, {"SEQ", 1}, {"DATA", QDate(2026, 2, 1)}, {"VALOR", "10"}})));
    QVERIFY(f.db.insert(QStringLiteral("SELECIONADOS"), with({{"UNIDADENEGOCIO", "SEDE"}})));
    QVERIFY(f.db.insert(QStringLiteral("RENOVACAO"), key));
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), with({{"DESCRICAO", "CONTRATO"}, {"CAMINHOLOG", QByteArray("/tmp/x.pdf")}})));
    QVERIFY(f.db.insert(QStringLiteral("GESTORCONTRATO"), with({{"RESPONSAVEL", "JOSÉ SILVA"}})));
}

// Counts the rows of one contract over the child tables and REGISTRO. For a contract made with
// childRows(), 7 means it is whole, 0 means it is gone, and anything between would mean a deletion
// that stopped halfway.
int TestContractTools::rowsOf(ToolsFixture& f, int ano, const QString& contrato, const QString& entidade)
{
    int total = 0;
    // The table name is put into the text because SQL cannot bind it as a parameter; the names
    // come only from the constant list. The key values are bound.
    for (const QString& t : kChildTables + QStringList{QStringLiteral("REGISTRO")})
        total += f.count(QStringLiteral("select count(*) from %1 where ANO = ? and CONTRATO = ? and ENTIDADE = ?").arg(t),
                         {ano, contrato, entidade});
    return total;
}

// Each contract must be deleted entirely or not at all, and one failure must not stop the others.
// Of the three contracts two are listed, one of them made to fail, and the third is left out of
// the list to show that it stays.
void TestContractTools::batchDeletionGoesOnPastAFailingContract()
{
    ToolsFixture f;
    for (const auto& [ano, contrato] : {std::pair{2026, "12/2026"}, std::pair{2026, "13/2026"}, std::pair{2025, "9/2025"}}) {
        QVERIFY(f.contract(ano, QString::fromLatin1(contrato), QStringLiteral("ACME LTDA")));
        childRows(f, ano, QString::fromLatin1(contrato), QStringLiteral("ACME LTDA"));
    }
    // The database refuses to delete the payments of 12/2026, after other rows of it went.
    QVERIFY(f.db.exec(QStringLiteral("CREATE EXCEPTION E_PAGAMENTO_PRESO 'Pagamento preso pela contabilidade'")));
    // The trigger raises the exception for a single contract number, so payments of the other
    // contracts can still be deleted.
    QVERIFY(f.db.exec(QStringLiteral(
        "CREATE TRIGGER PAGAMENTOS_PRESOS FOR PAGAMENTOS BEFORE DELETE AS BEGIN "
        "IF (OLD.CONTRATO = '12/2026') THEN EXCEPTION E_PAGAMENTO_PRESO; END")));
    QVERIFY(f.login());
    BatchDeletionWindow w(*f.session);
    w.show();
    // The failing contract is listed first, so the deletion has to continue after the error to
    // reach 13/2026.
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
    QVERIFY(w.Inserir());
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("13/2026"));
    QVERIFY(w.Inserir());
    QCOMPARE(w.list()->recordCount(), 2);

    f.prompter.clear();
    f.prompter.answer(true);
    // Only contracts really deleted are counted: one of the two.
    QCOMPARE(w.Excluir(), 1);
    QCOMPARE(f.prompter.shown().first().text, BatchDeletionWindow::confirmationText());
    QCOMPARE(f.prompter.shown().first().caption, QStringLiteral("Confirmação"));
    // One question before the work and one report after it. The failure does not get a message of
    // its own in between.
    QCOMPARE(f.prompter.shown().size(), 2);
    const QString report = f.prompter.shown().last().text;
    // The report has to name the contract and carry the database's own reason, so the user knows
    // which one stayed and why.
    QVERIFY2(report.contains(QStringLiteral("12/2026")) && report.contains(QStringLiteral("Pagamento preso")), qPrintable(report));

    // 13/2026 is gone from every table; 12/2026 is whole and still listed; 9/2025 untouched.
    QCOMPARE(rowsOf(f, 2026, QStringLiteral("13/2026"), QStringLiteral("ACME LTDA")), 0);
    // All seven rows are back, which takes undoing the deletions made for this contract before its
    // payments were refused.
    QCOMPARE(rowsOf(f, 2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")), 7);
    QCOMPARE(rowsOf(f, 2025, QStringLiteral("9/2025"), QStringLiteral("ACME LTDA")), 7);
    QCOMPARE(w.list()->recordCount(), 1);
    QCOMPARE(w.list()->asString(QStringLiteral("CONTRATO")), QStringLiteral("12/2026"));
    // The key of a contract appears here only after its deletion has succeeded, so the failed one
    // is not in it.
    QCOMPARE(w.deleted(), (QList<ContractKeyValues>{{2026, QStringLiteral("13/2026"), QStringLiteral("ACME LTDA")}}));
}

// An administrator who answers No and two other users who would answer Yes all end the same way:
// nothing is deleted and the contract stays listed.
void TestContractTools::batchDeletionAskedAndRefused()
{
    struct Case {
        const char* type;
        bool answer;
        QStringList texts;
    };
    // For types O and C only the refusal is expected and not the question, so the permission is
    // checked before asking.
    const Case cases[] = {
        {"A", false, {BatchDeletionWindow::confirmationText()}},
        {"O", true, {"Sem permissão para acessar este módulo"}},
        {"C", true, {"Sem permissão para acessar este módulo"}},
    };
    for (const Case& c : cases) {
        ToolsFixture f;
        QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
        childRows(f, 2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA"));
        // Types O and C are offered only contracts of their units; without this row pick() would
        // not find the contract.
        QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{"USUARIO", "ADMIN"}, {"UNIDADENEGOCIO", "SEDE"}}));
        QVERIFY(f.login(QStringLiteral("ADMIN"), QLatin1String(c.type)));
        BatchDeletionWindow w(*f.session);
        w.show();
        // An empty list: nothing asked.
        QCOMPARE(w.Excluir(), 0);
        // Silence on an empty list is checked for administrators only. What the other types are
        // told here is not compared, and is cleared below.
        if (c.type[0] == 'A')
            QVERIFY(f.prompter.texts().isEmpty());
        f.prompter.clear();
        pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
        QVERIFY(w.Inserir());
        f.prompter.answer(c.answer);
        QCOMPARE(w.Excluir(), 0);
        QCOMPARE(f.prompter.texts(), c.texts);
        QCOMPARE(rowsOf(f, 2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")), 7);
        QCOMPARE(w.list()->recordCount(), 1);
    }
}

// The list of contracts to delete belongs to the window: it refuses repeats, can be edited without
// touching the contracts, and does not survive hiding and showing the window.
void TestContractTools::contractListedOnce()
{
    ToolsFixture f;
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.contract(2026, QStringLiteral("13/2026"), QStringLiteral("ACME LTDA")));
    QVERIFY(f.login());
    BatchDeletionWindow w(*f.session);
    w.show();
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("13/2026"));
    QVERIFY(w.Inserir());
    pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
    QVERIFY(w.Inserir());
    QVERIFY(!w.Inserir());
    QCOMPARE(w.list()->recordCount(), 2);
    // After the refused repeat the list stands on the entry already there, so the navigator's
    // delete below removes 12/2026.
    QCOMPARE(w.list()->asString(QStringLiteral("CONTRATO")), QStringLiteral("12/2026"));
    // Removing an entry from the list deletes nothing.
    f.prompter.answer(true);
    w.navigator()->deleteCurrent();
    QCOMPARE(w.list()->recordCount(), 1);
    // Both contracts are still in REGISTRO although one entry left the list.
    QCOMPARE(f.count(QStringLiteral("select count(*) from REGISTRO")), 2);
    // Showing the window again starts with an empty list.
    w.hide();
    w.show();
    QCOMPARE(w.list()->recordCount(), 0);
}

// The windows are found by their identifiers in the registry, so an identifier or caption changed
// on one side only is caught here.
void TestContractTools::openersRegisteredWithCaptions()
{
    WindowRegistry r;
    registerContractToolWindows(r);
    const QList<std::pair<const char*, const char*>> expected{
        {"TForm62", "Caminho de documentos digitais do contrato"},
        {"TForm28", "Relação de contratos selecionados"},
        {"TForm104", "Substituição de Gestores em Massa"},
        {"TForm132", "Selecionar contratos para exclusão"}};
    for (const auto& [id, caption] : expected) {
        // The result is a pointer and is tested before it is used, so an identifier that was not
        // registered fails with its name as the message.
        const WindowEntry* e = r.window(QLatin1String(id));
        QVERIFY2(e && e->open, id);
        QCOMPARE(e->caption, QString::fromUtf8(caption));
    }
    // Non-administrators are refused before either window is built.
    ToolsFixture f;
    QVERIFY(f.login(QStringLiteral("JOAO"), QStringLiteral("O")));
    for (const char* id : {"TForm104", "TForm132"}) {
        // Cleared in each round, so the one expected text belongs to this opener and not to the
        // one before it.
        f.prompter.clear();
        WindowContext c{*f.session, nullptr};
        // Goes through the registered opener rather than the window's constructor, because this
        // refusal is made by the opener.
        r.window(QLatin1String(id))->open(c);
        QCOMPARE(f.prompter.texts(), QStringList{"Sem permissão para acessar este módulo"});
    }
}

// Makes pictures of the three windows with data in them. The pictures are not compared with
// anything: only the preparation is checked, and the results of Inserir() are ignored.
void TestContractTools::renderWindows()
{
    ToolsFixture f;
    QVERIFY(f.contract(2026, QStringLiteral("12/2026"), QStringLiteral("ACME LTDA")));
    // The longer entity name shows how the columns and lists cope with more text.
    QVERIFY(f.contract(2025, QStringLiteral("9/2025"), QStringLiteral("BETA SERVIÇOS GERAIS LTDA")));
    managers(f);
    manage(f, 2026, "12/2026", "ACME LTDA", "JOSÉ SILVA");
    manage(f, 2025, "9/2025", "BETA SERVIÇOS GERAIS LTDA", "JOSÉ SILVA");
    QVERIFY(f.login());
    {
        // Each window has its own block and is destroyed before the next one is made.
        SelectedContractsWindow w(*f.session);
        w.resize(1000, 600);
        w.show();
        pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
        w.Inserir();
        pick(w.picker(), QStringLiteral("BETA SERVIÇOS GERAIS LTDA"), QStringLiteral("2025"), QStringLiteral("9/2025"));
        w.Inserir();
        saveScreenshot(w, QStringLiteral("TForm28.png"));
    }
    {
        BatchDeletionWindow w(*f.session);
        w.show();
        pick(w.picker(), QStringLiteral("ACME LTDA"), QStringLiteral("2026"), QStringLiteral("12/2026"));
        w.Inserir();
        saveScreenshot(w, QStringLiteral("TForm132.png"));
    }
    {
        ManagerReplacementWindow w(*f.session);
        w.show();
        choose(w.replacedList(), QStringLiteral("JOSÉ SILVA"));
        w.buildList();
        // One entry ticked and one not, so the picture shows both states. The list must not be
        // empty here, because item(0) would then be null.
        w.contracts()->item(0)->setCheckState(Qt::Checked);
        saveScreenshot(w, QStringLiteral("TForm104.png"));
    }
}

QTEST_MAIN(TestContractTools)
#include "tst_contracttools.moc"
