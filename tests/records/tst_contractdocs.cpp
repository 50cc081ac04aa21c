/*
 * Drives the contract document, check list and order windows through their widgets and compares
 * what they show with what the database tables hold. init() builds a new database, shared state
 * and error sink before a test, and cleanup() takes the process-wide hooks out again. Anything
 * that would wait for a user is replaced: questions go to m_prompter, the dual list dialog runs a
 * lambda, and the report preview writes a PDF. Rows that a window must show on opening are
 * inserted before the window is created. Dataset errors collect in m_reported, so a test can
 * demand that there were none, or exactly one.
 */
#include "Screenshot.h"
#include "contractdocs/CheckList.h"
#include "contractdocs/CheckListWindow.h"
#include "contractdocs/ContractDocuments.h"
#include "contractdocs/DualListDialog.h"
#include "contractdocs/OrderBalanceWindow.h"
#include "contractdocs/OrdersWindow.h"
#include "pairlists/PairListWindow.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "dateedit/DBDateEdit.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Texts come out in list order, so comparing the result with a QStringList checks the order as
// well as the content. An empty list gives an empty result.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Makes the named entry current, as a user would before pressing a link button. A failed check
// marks the test as failed but returns from this helper only, so the caller runs on to its next
// line.
void choose(QListWidget* list, const QString& name)
{
    // The whole text has to match, upper and lower case included. A name that merely contains the
    // wanted text is not taken.
    const auto found = list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    // With the usual selection modes this selects the item too, not just moves the current marker.
    list->setCurrentItem(found.first());
}

// Finds the button by object name at any depth below w. Searching for QAbstractButton lets one
// helper serve push buttons, tool buttons and radio buttons alike. The click is a real mouse
// event, so a disabled button does not react to it.
void click(QWidget* w, const char* name)
{
    // The search is recursive, so w may be the window or just a panel in it. Passing the panel
    // keeps a name from being found elsewhere in the window.
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Column 0 may be hidden, which does no harm when only the current row is to move. A click needs a
// shown cell, and doubleClickRow() looks for that itself.
QModelIndex indexOf(QTableView* grid, int row)
{
    return grid->model()->index(row, 0);
}

// Double-clicks the first shown cell of the row.
void doubleClickRow(QTableView* grid, int row)
{
    // A hidden column has no area to click, so the search goes on to the first shown one. With
    // columns 0 and 1 hidden, column 2 is taken.
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    // A row beyond the model gives an invalid index, whose rectangle is invalid too. The check
    // below then fails instead of clicking at a meaningless place.
    const QModelIndex cell = grid->model()->index(row, column);
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the grid itself.
    const QRect r = grid->visualRect(cell);
    QVERIFY(r.isValid());
    // A double click in a view follows a press on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// One object runs all the tests, so its members keep their values from one to the next. What a
// test may change, such as the picked order in m_state, has to be renewed in init().
class TestContractDocs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by name and calls them around each test function, and
    // around each data row of a data-driven one.
    void init();
    void cleanup();

    // Documents and actions
    void documentLinkedStartsNotDoneAndLeavesTheLeft();
    void documentPanelStoresItsFields();
    void documentLinkThatCannotBeStoredIsShown();

    // Check list
    void differenceIsASetDifference_data();
    void differenceIsASetDifference();
    void montaReconcilesWithTheRightList();
    void montaCancelledChangesNothing();
    void statusToggleAndTick();
    void checkListReport();

    // Orders
    void ordersShowProgrammedAndAvailable();
    void filterAndPick();
    void pickWithoutChoosingLeavesTheOrderInHand();
    void orderDeleteAsksOrRefuses();
    void orderBalanceWindow();

    void renderWindows();

private:
    // Counts rows of the contract in hand only.
    int countRows(const QString& table);
    void addProgramming(const QString& contrato, int day, const QString& order, const QVariant& valor);

    // Lives from init() to cleanup(). The windows of a test are its local variables, so they are
    // gone before the database is dropped.
    std::unique_ptr<TestDatabase> m_db;
    QString m_conn;
    // The windows take the contract in hand from here, and OrdersWindow writes the picked order
    // and its date back into it.
    SharedState m_state;
    ScriptedPrompter m_prompter;
    // Dataset errors in the order they arrived since init().
    QList<DatasetError> m_reported;
};

void TestContractDocs::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QString error;
    QSqlDatabase c = m_db->connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_conn = c.connectionName();
    // Without a scripted prompter a question would open a modal box and the test would wait for
    // ever. The pointer refers to a member of this object, so cleanup() takes it out again.
    Prompter::setInstance(&m_prompter);
    m_reported.clear();
    // The sink captures this object, so it must not outlive it; cleanup() replaces it with an
    // empty one.
    Dataset::setErrorSink([this](const DatasetError& e) { m_reported << e; });

    // Starting from a default state drops an order picked by an earlier test.
    // pickWithoutChoosingLeavesTheOrderInHand() needs this, as it expects an invalid date at its
    // end.
    m_state = SharedState();
    m_state.AnoAtual = 2026;
    m_state.ContratoAtual = QStringLiteral("12/2026");
    m_state.EntidadeAtual = QStringLiteral("ACME LTDA");
    // Year, contract and entity must equal the three state values above, since together they tie
    // the rows of the other tables to this contract.
    QVERIFY(m_db->insert(QStringLiteral("REGISTRO"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                          {"DTINICIO", QDate(2026, 1, 1)}, {"DTFINAL", QDate(2026, 12, 31)},
                          {"OBJETO", QByteArray("Limpeza predial")}}));
    // Four names in alphabetical order; the document tests count on finding exactly four on the
    // left when nothing is linked. fromUtf8() keeps the accented letters intact.
    for (const char* doc : {"Alvará", "Certidão negativa", "Garantia contratual", "Publicação do extrato"})
        QVERIFY(m_db->insert(QStringLiteral("DOCUMENTACAO"), {{"DOCUMENTO", QString::fromUtf8(doc)}}));
    // The catalogue the check list is filled from. The tests rely on the four items and on their
    // order, for instance on "Empenho" being the second row.
    for (const char* item : {"Assinatura", "Empenho", "Ordem de serviço", "Publicação"})
        QVERIFY(m_db->insert(QStringLiteral("ITENSCLIST"), {{"DESCRICAO", QString::fromUtf8(item)}}));
}

// The hooks are process-wide and hold a pointer to this object or lambdas that refer to a test's
// local variables. They are emptied after each test so that none is called once its variables are
// gone.
void TestContractDocs::cleanup()
{
    Prompter::setInstance(nullptr);
    Dataset::setErrorSink({});
    DualListDialog::setRunner({});
    setReportPreviewHandler({});
    m_db.reset();
}

int TestContractDocs::countRows(const QString& table)
{
    // The contract is fixed to the one set in init(), so rows stored for 13/2026 do not count. The
    // table given must have the columns ANO and CONTRATO.
    return m_db->scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ANO = 2026 and CONTRATO = '12/2026'"))
        .toInt();
}

// Stores one programmed payment in February 2026, so day must be from 1 to 28. The contract is a
// parameter because payments of several contracts can draw on the same order.
void TestContractDocs::addProgramming(const QString& contrato, int day, const QString& order, const QVariant& valor)
{
    QVERIFY(m_db->insert("PROGRAMAPAG", {{"ANO", 2026}, {"CONTRATO", contrato}, {"ENTIDADE", "ACME LTDA"},
                                         {"DATA", QDate(2026, 2, day)}, {"NUMORDEM", order}, {"VALOR", valor}}));
}

// ---- documents ------------------------------------------------------------------------------

void TestContractDocs::documentLinkedStartsNotDoneAndLeavesTheLeft()
{
    // The factory hands over a plain pointer; the unique_ptr owns the window and deletes it at the
    // end of the test.
    std::unique_ptr<PairListWindow> w(createContractDocumentsWindow(m_state, m_conn));
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TForm35"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Documentação e ações do contrato"));
    QCOMPARE(items(w->availableList()).size(), 4);
    // This check has meaning only after show(): a child of a window that is not shown counts as
    // not visible in any case.
    QVERIFY(!w->detailsPanel()->isVisible());

    // Linking works on the current entry of the left list, so the choice has to come before the
    // button.
    choose(w->availableList(), QStringLiteral("Alvará"));
    click(w.get(), "sBitBtn2");
    QCOMPARE(items(w->linkedList()), QStringList{QStringLiteral("Alvará")});
    QVERIFY(!items(w->availableList()).contains(QStringLiteral("Alvará")));
    // Read straight after the click, with no further step, so linking itself must have stored the
    // row, and with status "N".
    QCOMPARE(m_db->scalar("select STATUS from DOCCONTRATO where DOCUMENTO = 'Alvará'").toString(), QStringLiteral("N"));

    // A second link of the same name stores nothing more; unlink and "X" remove.
    QVERIFY(!w->links().link(QStringLiteral("Alvará")));
    // A different document links normally after the refused one.
    choose(w->availableList(), QStringLiteral("Publicação do extrato"));
    click(w.get(), "sBitBtn2");
    // Three links were tried and two rows exist: "Alvará" once, its second link refused, and
    // "Publicação do extrato".
    QCOMPARE(countRows("DOCCONTRATO"), 2);
    choose(w->linkedList(), QStringLiteral("Alvará"));
    // Removes the chosen link only; the other one has to stay on the right.
    click(w.get(), "sBitBtn3");
    QCOMPARE(items(w->linkedList()), QStringList{QStringLiteral("Publicação do extrato")});
    // Nothing is chosen first: this button clears all the remaining links, and the left list is
    // back to the four documents.
    click(w.get(), "sBitBtn4");
    QCOMPARE(countRows("DOCCONTRATO"), 0);
    QCOMPARE(items(w->availableList()).size(), 4);
    // Neither removal asks for confirmation, and no step reported a dataset error.
    QVERIFY(m_prompter.texts().isEmpty());
    QVERIFY(m_reported.isEmpty());
}

void TestContractDocs::documentPanelStoresItsFields()
{
    // A row stored by an older program without status gets "N" when it is picked.
    QVERIFY(m_db->insert("DOCCONTRATO", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DOCUMENTO", "Alvará"}}));
    // The second row has status and date set, so the panel has something to show that differs from
    // the first row.
    QVERIFY(m_db->insert("DOCCONTRATO", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DOCUMENTO", "Certidão negativa"}, {"STATUS", "S"},
                                         {"ENTREGUE", QDate(2026, 3, 4)}}));
    std::unique_ptr<PairListWindow> w(createContractDocumentsWindow(m_state, m_conn));
    w->show();
    // The focus changes and mouse clicks below need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QGroupBox* panel = w->detailsPanel();
    QCOMPARE(panel->title(), QStringLiteral("INFORMAÇÕES"));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("RightHint"))->text().contains(QStringLiteral("Clique no documento/ação")));

    // Choosing a linked document is what brings the panel up and fills it from that row.
    choose(w->linkedList(), QStringLiteral("Certidão negativa"));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("DOCUMENTO"))->text(), QStringLiteral("Certidão negativa"));
    QVERIFY(panel->findChild<QRadioButton*>(QStringLiteral("Sim"))->isChecked());
    auto* date = panel->findChild<TXDBDateEdit*>(QStringLiteral("DBDateEdit1"));
    QVERIFY(date);
    // Dates are shown with the day first: 4 March 2026 reads 04/03/2026.
    QCOMPARE(date->text(), QStringLiteral("04/03/2026"));
    // The button beside the date clears it.
    click(panel, "SpeedButton35");

    // Moving to another row stores the one being left, so the cleared date can be read from the
    // table a few lines below.
    choose(w->linkedList(), QStringLiteral("Alvará"));
    QVERIFY(panel->findChild<QRadioButton*>(QStringLiteral("Nao"))->isChecked());
    // The date cleared on the other row was stored when it was left.
    QVERIFY(m_db->scalar("select ENTREGUE from DOCCONTRATO where DOCUMENTO = 'Certidão negativa'").isNull());

    // The status and the notes are both changed on the "Alvará" row, and no button is pressed to
    // store them.
    click(panel, "Sim");
    auto* notes = panel->findChild<QPlainTextEdit*>(QStringLiteral("OBSERVA"));
    // The focus has to be inside the panel first; otherwise the later move to the list would not
    // count as leaving it.
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Entregue na portaria"));
    // Leaving the panel stores the row.
    w->linkedList()->setFocus();
    // Lets pending events run before the table is read.
    QApplication::processEvents();
    QCOMPARE(m_db->scalar("select STATUS from DOCCONTRATO where DOCUMENTO = 'Alvará'").toString(), QStringLiteral("S"));
    QCOMPARE(m_db->scalar("select OBSERVA from DOCCONTRATO where DOCUMENTO = 'Alvará'").toString(),
             QStringLiteral("Entregue na portaria"));
    // The panel's "X" hides it.
    click(panel, "sButton2");
    // Hiding the panel comes after the row was stored, so it has no part in the storing checked
    // above.
    QVERIFY(!panel->isVisible());
    QVERIFY(m_reported.isEmpty());
}

void TestContractDocs::documentLinkThatCannotBeStoredIsShown()
{
    // The server itself refuses the insert, for the name "Alvará" only. The exception text is what
    // the test looks for in the reported error.
    QVERIFY(m_db->exec(QStringLiteral("CREATE EXCEPTION RECUSA 'documento recusado'")));
    QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER DOC_RECUSA FOR DOCCONTRATO BEFORE INSERT AS BEGIN "
                                      "IF (NEW.DOCUMENTO = 'Alvará') THEN EXCEPTION RECUSA; END")));
    std::unique_ptr<PairListWindow> w(createContractDocumentsWindow(m_state, m_conn));
    w->show();
    choose(w->availableList(), QStringLiteral("Alvará"));
    click(w.get(), "sBitBtn2");
    // A refused link must leave both sides as they were: no row in the table, and the document
    // still offered on the left.
    QCOMPARE(countRows("DOCCONTRATO"), 0);
    QVERIFY(items(w->availableList()).contains(QStringLiteral("Alvará")));
    // Exactly one error for one refused insert. A second entry would mean the failure was reported
    // twice or the insert was tried again.
    QCOMPARE(m_reported.size(), 1);
    QVERIFY2(m_reported.first().message.contains(QStringLiteral("documento recusado")), qPrintable(m_reported.first().message));
}

// ---- check list -------------------------------------------------------------------------------

void TestContractDocs::differenceIsASetDifference_data()
{
    // held is what the contract has and wanted is what the right list holds on confirming; remove
    // and add are the expected answers.
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<QStringList>("add");
    QTest::newRow("nothing moved") << QStringList{"A", "B"} << QStringList{"A", "B"} << QStringList{} << QStringList{};
    QTest::newRow("all new") << QStringList{} << QStringList{"A", "B"} << QStringList{} << QStringList{"A", "B"};
    QTest::newRow("all out") << QStringList{"A", "B"} << QStringList{} << QStringList{"A", "B"} << QStringList{};
    // "B" is only in held, so it is removed, and "D" is only in wanted, so it is added. "A" and
    // "C" are in both and stay, although they come in another order.
    QTest::newRow("both ways") << QStringList{"A", "B", "C"} << QStringList{"C", "D", "A"} << QStringList{"B"}
                               << QStringList{"D"};
    // Case and a trailing blank make a different name. "Item" goes out, and "ITEM" and "Item "
    // both come in.
    QTest::newRow("exact names") << QStringList{"Item"} << QStringList{"ITEM", "Item "} << QStringList{"Item"}
                                 << QStringList{"ITEM", "Item "};
    // The same name twice in wanted must not lead to two rows.
    QTest::newRow("a repeated wish adds once") << QStringList{} << QStringList{"A", "A"} << QStringList{} << QStringList{"A"};
}

void TestContractDocs::differenceIsASetDifference()
{
    QFETCH(QStringList, held);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, remove);
    QFETCH(QStringList, add);
    // Comparing whole lists checks the order too: for "all new" the result must give "A" before
    // "B".
    const CheckList::Changes c = CheckList::difference(held, wanted);
    QCOMPARE(c.remove, remove);
    QCOMPARE(c.add, add);
}

// The essential rule is that confirming the dialog changes only the difference. Deleting all rows
// and adding the right list again would give the same names but lose the status and dates of the
// kept ones.
void TestContractDocs::montaReconcilesWithTheRightList()
{
    // Held: "Assinatura" (with dates and notes) and "Empenho"; another contract's row stays.
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Assinatura"}, {"STATUS", "S"}, {"DATAPREV", QDate(2026, 1, 5)},
                                       {"OBSERVA", QByteArray("assinado")}}));
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Empenho"}, {"STATUS", "S"}}));
    // Same year, entity and item, but another contract. It shows that the removal of "Assinatura"
    // is limited to the contract in hand.
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "13/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Assinatura"}}));
    CheckListWindow w(m_state, m_conn);
    w.show();

    QStringList offeredLeft, offeredRight;
    // The runner takes the place of showing the dialog, and its return value stands for the user's
    // answer, true for confirmed. The lists are copied before anything moves, so they show what
    // the dialog was opened with.
    DualListDialog::setRunner([&](DualListDialog& d) {
        offeredLeft = d.leftItems();
        offeredRight = d.rightItems();
        d.moveLeft(QStringLiteral("Assinatura"));
        d.moveRight(QStringLiteral("Publicação"));
        d.moveRight(QStringLiteral("Ordem de serviço"));
        return true;
    });
    click(&w, "sButton2");
    // The left side is the catalogue without what the contract holds: four items less "Assinatura"
    // and "Empenho" leaves two.
    QCOMPARE(offeredLeft, (QStringList{"Ordem de serviço", "Publicação"}));
    QCOMPARE(offeredRight, (QStringList{"Assinatura", "Empenho"}));

    // The inner query sorts the rows so that the joined text can be compared. Starting from
    // "Assinatura" and "Empenho", one is taken out and two are added, which leaves three names.
    QCOMPARE(m_db->scalar("select list(DESCRICAO, '|') from (select DESCRICAO from CHECKLIST where CONTRATO = '12/2026' "
                          "order by DESCRICAO)").toString(),
             QStringLiteral("Empenho|Ordem de serviço|Publicação"));
    // The kept row keeps its status; the new ones have none; the other contract is untouched.
    QCOMPARE(m_db->scalar("select STATUS from CHECKLIST where CONTRATO = '12/2026' and DESCRICAO = 'Empenho'").toString(),
             QStringLiteral("S"));
    // An added row has no status at all, which is not the same as "N".
    QVERIFY(m_db->scalar("select STATUS from CHECKLIST where CONTRATO = '12/2026' and DESCRICAO = 'Publicação'").isNull());
    QCOMPARE(m_db->scalar("select count(*) from CHECKLIST where CONTRATO = '13/2026'").toInt(), 1);
    // The window's own rows follow the change without being opened again.
    QCOMPARE(w.rows()->recordCount(), 3);

    // Confirmed without moving anything: nothing changes.
    DualListDialog::setRunner([](DualListDialog&) { return true; });
    // The right list now equals what is held, so the difference is empty both ways and the three
    // rows stay.
    click(&w, "sButton2");
    QCOMPARE(countRows("CHECKLIST"), 3);
    QVERIFY(m_reported.isEmpty());
}

// The runner empties the right list and then cancels. If the lists were applied in spite of the
// cancel, the only row would be deleted.
void TestContractDocs::montaCancelledChangesNothing()
{
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Assinatura"}, {"DATAPREV", QDate(2026, 1, 5)}}));
    CheckListWindow w(m_state, m_conn);
    w.show();
    DualListDialog::setRunner([](DualListDialog& d) {
        d.moveAllLeft();
        return false;
    });
    w.Monta();
    QCOMPARE(countRows("CHECKLIST"), 1);
    // The date shows that this is still the same row and not one deleted and added again, which
    // would have no date.
    QCOMPARE(m_db->scalar("select DATAPREV from CHECKLIST where DESCRICAO = 'Assinatura'").toDate(), QDate(2026, 1, 5));
}

void TestContractDocs::statusToggleAndTick()
{
    CheckListWindow w(m_state, m_conn);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Moving everything to the right gives the contract all four catalogue items, each without a
    // status.
    DualListDialog::setRunner([](DualListDialog& d) {
        d.moveAllRight();
        return true;
    });
    w.Monta();
    QCOMPARE(w.rows()->recordCount(), 4);
    // A row added by "Monta" is not ticked until its status is toggled.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(w.rows()->value(row, w.rows()->fieldIndex(QStringLiteral("MARCA"))).toString(), QStringLiteral("N"));

    // Rows are counted from 0 and sorted by description, so row 1 is "Empenho", the name the
    // queries below ask for.
    doubleClickRow(w.grid(), 1);
    QCOMPARE(w.rows()->recNo(), 1);
    QCOMPARE(w.rows()->asString(QStringLiteral("STATUS")), QStringLiteral("S"));
    QCOMPARE(w.rows()->asString(QStringLiteral("MARCA")), QStringLiteral("S"));
    // The row stays in edit until the next post.
    QVERIFY(w.rows()->isEditing());
    // The window shows "S" while the table still has no status, since the change is only pending
    // in the row being edited.
    QVERIFY(m_db->scalar("select STATUS from CHECKLIST where DESCRICAO = 'Empenho'").isNull());
    // The button toggles the same pending row: "S" becomes "N" here and "S" again with the next
    // click, which is the value post() then stores.
    click(&w, "sButton1");
    QCOMPARE(w.rows()->asString(QStringLiteral("STATUS")), QStringLiteral("N"));
    click(&w, "sButton1");
    QVERIFY(w.rows()->post());
    QCOMPARE(m_db->scalar("select STATUS from CHECKLIST where DESCRICAO = 'Empenho'").toString(), QStringLiteral("S"));

    // A stored "N" toggles to "S", anything else as well.
    w.rows()->first();
    // The first row is "Assinatura", which has no status yet. The first toggle makes it "S" and
    // the second "N", and this last value is left pending for the window to store on closing.
    QVERIFY(CheckList::toggleStatus(*w.rows()));
    QCOMPARE(w.rows()->asString(QStringLiteral("STATUS")), QStringLiteral("S"));
    QVERIFY(CheckList::toggleStatus(*w.rows()));
    QCOMPARE(w.rows()->asString(QStringLiteral("STATUS")), QStringLiteral("N"));
    // Closing stores the pending row.
    w.accept();
    QCOMPARE(m_db->scalar("select STATUS from CHECKLIST where DESCRICAO = 'Assinatura'").toString(), QStringLiteral("N"));
}

void TestContractDocs::checkListReport()
{
    // The report heading takes the institution's name from this table.
    QVERIFY(m_db->exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = 'PREFEITURA MUNICIPAL DE TESTE'")));
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Assinatura"}, {"STATUS", "S"}, {"DATAPREV", QDate(2026, 1, 5)},
                                       {"DATAREAL", QDate(2026, 1, 7)},
                                       {"OBSERVA", QByteArray("{\\rtf1\\ansi Assinado pelas partes\\par}")}}));
    // This row has no dates, so 10/02/2026 can reach the report only through the edit made below.
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Empenho"}}));
    CheckListWindow w(m_state, m_conn);
    w.show();
    // A pending edit is stored before printing.
    w.rows()->last();
    // The row is changed but deliberately not posted; the print button has to do that.
    QVERIFY(w.rows()->edit());
    w.rows()->setValue(QStringLiteral("DATAPREV"), QDate(2026, 2, 10));

    // The folder and the PDF in it are deleted when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("checklist.pdf"));
    // Writes the report to a file where the preview would open. The lambda refers to path, a local
    // variable, so cleanup() must drop the handler.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    click(&w, "sButton4");
    // Checked in the table itself, as the PDF alone could not tell a stored date from a pending
    // one.
    QCOMPARE(m_db->scalar("select DATAPREV from CHECKLIST where DESCRICAO = 'Empenho'").toDate(), QDate(2026, 2, 10));
    const QString text = ReadBack::pdfText(path);
    // Dates are printed with the day first, and the notes stored as RTF must appear as plain text.
    // Each missing text is named in the failure message.
    for (const char* expected : {"CHECK-LIST DO CONTRATO", "PREFEITURA MUNICIPAL DE TESTE", "Página 1 de 1", "ANO: 2026",
                                 "CONTRATO: 12/2026", "ENTIDADE: ACME LTDA", "ITEM", "STATUS", "DT PREVISTA",
                                 "DT REALIZADA", "Assinatura", "05/01/2026", "07/01/2026", "Assinado pelas partes",
                                 "Empenho", "10/02/2026"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// ---- orders -------------------------------------------------------------------------------------

void TestContractDocs::ordersShowProgrammedAndAvailable()
{
    // Payments count by order number, whatever contract they belong to. For OF-1, 250.25 and
    // 100.00 make 350.25 programmed, which leaves 1000.00 - 350.25 = 649.75 available. The payment
    // marked "S/N" belongs to neither order.
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "1000.00"}}));
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-2"}, {"DATA", QDate(2026, 1, 6)}, {"VALOR", "50.00"}}));
    addProgramming("12/2026", 1, "OF-1", "250.25");
    addProgramming("13/2026", 2, "OF-1", "100.00");
    addProgramming("12/2026", 3, "S/N", "99.00");

    OrdersWindow w(m_state, m_conn);
    w.show();
    TableDataset* o = w.orders();
    QVERIFY(o->locate(QStringLiteral("NUMORDEM"), QStringLiteral("OF-1")));
    QCOMPARE(o->displayText(QStringLiteral("VPROGRAMA")), QStringLiteral("350.25"));
    QCOMPARE(o->displayText(QStringLiteral("VDISPONIVEL")), QStringLiteral("649.75"));
    QVERIFY(o->locate(QStringLiteral("NUMORDEM"), QStringLiteral("OF-2")));
    // An order without payments shows a programmed amount of zero, so its whole value stays
    // available.
    QCOMPARE(o->asMoney(QStringLiteral("VPROGRAMA")), Money());
    QCOMPARE(o->displayText(QStringLiteral("VDISPONIVEL")), QStringLiteral("50.00"));
    // The model's columns follow the dataset's fields, so a field index serves as column number.
    QCOMPARE(w.ordersGrid()->model()->headerData(o->fieldIndex(QStringLiteral("VDISPONIVEL")), Qt::Horizontal).toString(),
             QStringLiteral("Vl Disponível"));

    // A new order, typed in lower case, is stored in upper case and its programmed payments count.
    addProgramming("12/2026", 9, "OF-3", "10.00");
    // The payment for OF-3 is already stored at this point, although the order it names does not
    // exist yet.
    click(&w, "Nova");
    QVERIFY(o->state() == Dataset::State::Insert);
    o->setValue(QStringLiteral("NUMORDEM"), QStringLiteral("of-3"));
    o->setValue(QStringLiteral("VALOR"), QStringLiteral("30"));
    QVERIFY(o->post());
    // The upper-case number is what joins the order to its payment; "of-3" would not match. 30
    // less the 10 already programmed gives 20.00.
    QCOMPARE(o->asString(QStringLiteral("NUMORDEM")), QStringLiteral("OF-3"));
    QCOMPARE(o->displayText(QStringLiteral("VDISPONIVEL")), QStringLiteral("20.00"));
}

void TestContractDocs::filterAndPick()
{
    for (const char* n : {"OF-10", "OF-11", "OS-20"})
        QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", n}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "1"}}));
    // The different date lets the checks below tell from the date as well which order was picked.
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OS-21"}, {"DATA", QDate(2026, 4, 30)}}));
    // Stands for a list of orders that another window keeps open. It is declared before the window
    // that refers to it, so it outlives that window.
    TableDataset shared(QStringLiteral("ORDEMFORNECE"), {QStringLiteral("NUMORDEM")});
    shared.setConnectionName(m_conn);
    QVERIFY(shared.open());

    OrdersWindow w(m_state, m_conn, &shared);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.filtered()->recordCount(), 4);
    // The filter ignores case: "os-2" leaves OS-20 and OS-21 out of the four orders.
    QTest::keyClicks(w.filterEdit(), QStringLiteral("os-2"));
    QCOMPARE(w.filtered()->recordCount(), 2);
    // Moving in the filtered list moves the register to the same order.
    w.filteredGrid()->setCurrentIndex(indexOf(w.filteredGrid(), 1));
    // Row 1 of the filtered list is OS-21, though in the full register it is the fourth row.
    QCOMPARE(w.orders()->asString(QStringLiteral("NUMORDEM")), QStringLiteral("OS-21"));

    // An order added elsewhere meanwhile: closing reads the shared orders again.
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-99"}}));
    // The double click picks and closes in one step: the number and date go into the shared state
    // and the window hides.
    doubleClickRow(w.filteredGrid(), 1);
    QVERIFY(w.picked());
    QVERIFY(!w.isVisible());
    QCOMPARE(m_state.OrdemEscolhida, QStringLiteral("OS-21"));
    QCOMPARE(m_state.DataOrdemEscolhida, QDate(2026, 4, 30));
    // Four orders were there when the shared dataset was opened, and OF-99 makes five. The count
    // can change only if the dataset is read again.
    QCOMPARE(shared.recordCount(), 5);

    // The register's own list picks too.
    OrdersWindow again(m_state, m_conn);
    again.resize(1180, 600);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // Without a filter, row 0 is the lowest number, OF-10, and its date replaces the one from the
    // earlier pick.
    doubleClickRow(again.ordersGrid(), 0);
    QCOMPARE(m_state.OrdemEscolhida, QStringLiteral("OF-10"));
    QCOMPARE(m_state.DataOrdemEscolhida, QDate(2026, 1, 5));
}

// Closing with "Fecha" is not a pick, even though the register stands on OF-1. The number in hand
// has to stay "S/N" and the date unset.
void TestContractDocs::pickWithoutChoosingLeavesTheOrderInHand()
{
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}}));
    m_state.OrdemEscolhida = QStringLiteral("S/N");
    OrdersWindow w(m_state, m_conn);
    w.show();
    click(&w, "Fecha");
    QVERIFY(!w.picked());
    QCOMPARE(m_state.OrdemEscolhida, QStringLiteral("S/N"));
    QVERIFY(!m_state.DataOrdemEscolhida.isValid());
}

void TestContractDocs::orderDeleteAsksOrRefuses()
{
    {
        // The inner block closes this window before an order is inserted, so the second window
        // starts on a table that has a row. With no row there is a message but no question.
        OrdersWindow w(m_state, m_conn);
        w.show();
        click(&w, "Exclui");
        QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
    }
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}}));
    // Drops the message of the first part, so what is shown from here on belongs to the second
    // window.
    m_prompter.clear();
    OrdersWindow w(m_state, m_conn);
    w.show();
    // false stands for No, and the order must still be there afterwards; the same click with true
    // deletes it.
    m_prompter.answer(false);
    click(&w, "Exclui");
    QCOMPARE(m_prompter.shown().last().text, QStringLiteral("Vai excluir esta Ordem ?"));
    QCOMPARE(m_prompter.shown().last().caption, QStringLiteral("Confirmação"));
    QCOMPARE(m_db->scalar("select count(*) from ORDEMFORNECE").toInt(), 1);
    m_prompter.answer(true);
    click(&w, "Exclui");
    QCOMPARE(m_db->scalar("select count(*) from ORDEMFORNECE").toInt(), 0);
    // An order that cannot be stored on closing is shown, never silently dropped.
    click(&w, "Nova");
    // Only the value is filled in. The order has no number, so the table cannot take it, and
    // accept() has to report that through the error sink.
    w.orders()->setValue(QStringLiteral("VALOR"), QStringLiteral("5"));
    w.accept();
    QCOMPARE(m_reported.size(), 1);
}

// The balance may go below zero. 250.25 and 1000.00, from two contracts, make 1,250.25 used, and
// 1,000.00 less that is -250.25. The "S/N" payment is left out, hence two rows.
void TestContractDocs::orderBalanceWindow()
{
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "1000.00"}}));
    addProgramming("12/2026", 1, "OF-1", "250.25");
    addProgramming("13/2026", 2, "OF-1", "1000.00");
    addProgramming("12/2026", 3, "S/N", "99.00");
    m_state.OrdemEscolhida = QStringLiteral("OF-1");
    OrderBalanceWindow w(m_state, m_conn);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm69"));
    QCOMPARE(w.rows()->recordCount(), 2);
    QCOMPARE(w.figure(QStringLiteral("Total da ordem")), QStringLiteral("1,000.00"));
    QCOMPARE(w.figure(QStringLiteral("Valor utilizado")), QStringLiteral("1,250.25"));
    QCOMPARE(w.figure(QStringLiteral("Saldo disponível")), QStringLiteral("-250.25"));
    // Clicking a caption reads everything again.
    addProgramming("14/2026", 4, "OF-1", "0.25");
    // The caption label carries its own text as object name. The further 0.25 brings the used
    // amount to 1,250.50 and the balance to -250.50.
    auto* caption = w.findChild<QLabel*>(QStringLiteral("Valor utilizado"));
    QTest::mouseClick(caption, Qt::LeftButton);
    QCOMPARE(w.rows()->recordCount(), 3);
    QCOMPARE(w.figure(QStringLiteral("Saldo disponível")), QStringLiteral("-250.50"));
}

// Opens each window with a few rows in it, saves a picture of it, and then checks that the main
// ones fit a screen of 1280 by 720.
void TestContractDocs::renderWindows()
{
    QVERIFY(m_db->insert("DOCCONTRATO", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                         {"DOCUMENTO", "Alvará"}, {"STATUS", "S"}, {"ENTREGUE", QDate(2026, 3, 4)}}));
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Assinatura"}, {"STATUS", "S"}, {"DATAPREV", QDate(2026, 1, 5)}}));
    QVERIFY(m_db->insert("CHECKLIST", {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                                       {"DESCRICAO", "Empenho"}}));
    QVERIFY(m_db->insert("ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2026, 1, 5)}, {"VALOR", "1000.00"}}));
    addProgramming("12/2026", 1, "OF-1", "250.25");
    // The balance window shows the order in hand, so one has to be set before it is created.
    m_state.OrdemEscolhida = QStringLiteral("OF-1");

    std::unique_ptr<PairListWindow> docs(createContractDocumentsWindow(m_state, m_conn));
    docs->resize(1280, 720);
    docs->show();
    QVERIFY(QTest::qWaitForWindowExposed(docs.get()));
    choose(docs->linkedList(), QStringLiteral("Alvará"));
    saveScreenshot(*docs, QStringLiteral("tform35.png"));

    CheckListWindow check(m_state, m_conn);
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    saveScreenshot(check, QStringLiteral("tform37.png"));
    DualListDialog dual(QStringLiteral("Check List para o contrato"), QStringLiteral("Itens de check-list"),
                        QStringLiteral("Itens para este contrato"));
    // Gives the same two lists a dialog would start from: the free catalogue items, and those the
    // contract already holds.
    const CheckList::Lists lists = CheckList::Acrescenta(m_conn, m_state);
    dual.setLists(lists.available, lists.chosen);
    // Shown directly and not through the runner, so the test can go on and take the picture while
    // the dialog is open.
    dual.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dual));
    saveScreenshot(dual, QStringLiteral("duallist.png"));

    OrdersWindow orders(m_state, m_conn);
    orders.show();
    QVERIFY(QTest::qWaitForWindowExposed(&orders));
    saveScreenshot(orders, QStringLiteral("tform68.png"));

    OrderBalanceWindow balance(m_state, m_conn);
    balance.show();
    QVERIFY(QTest::qWaitForWindowExposed(&balance));
    saveScreenshot(balance, QStringLiteral("tform69.png"));
    // The element type is spelled out because the four pointers have different classes. The second
    // check covers the height the layout insists on, which limits how far a user could shrink the
    // window.
    for (QWidget* w : std::initializer_list<QWidget*>{docs.get(), &check, &orders, &balance}) {
        QVERIFY2(w->width() <= 1280 && w->height() <= 720, qPrintable(w->objectName()));
        QVERIFY2(w->minimumSizeHint().height() <= 720, qPrintable(w->objectName()));
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestContractDocs)
#include "tst_contractdocs.moc"
