/*
 * Tests the windows that move names between an available and a linked list: contacts and managers
 * of a contract, and taxes of an entity. The logic is checked at three levels: the plain list
 * difference, PairListLinks without a window, and the full windows driven by clicks. init() gives
 * each run a new database, a known contract in m_state and the prompter, and cleanup() takes the
 * global hooks down again. After most steps both the lists and the stored rows are compared, since
 * one can be right while the other is not.
 */
#include "Screenshot.h"
#include "pairlists/AssignmentWindows.h"
#include "pairlists/PairListWindow.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "dateedit/DBDateEdit.h"
#include "lookup/LookupDialog.h"
#include "startup/SharedState.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QSqlQuery>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Keeps the display order, so comparisons also check the sorting.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Matches case because "Ana" and "ANA" are two different contacts in the test data. Making the
// item current is also what brings up its details.
void choose(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list->setCurrentItem(found.first());
}

// Searches the children of the given widget, so passing the designation panel instead of the
// window limits the search to that panel's buttons.
void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestPairLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void availableIsCandidatesMinusLinked_data();
    void availableIsCandidatesMinusLinked();

    void contactsLinkUnlinkAndUnlinkAll();
    void contactOfAnotherContractOrEntityIsNotMixedIn();
    void managerStartsAsManagerAndDesignationIsStored();
    void designationClosedWithNoTypeStoresInspector();
    void failedLinkKeepsNothing();
    void entityTaxesHangOnTheEntityAlone();
    void renderWindows();

private:
    // Not a slot, so Qt Test does not run it as a test.
    int countRows(const QString& table);

    std::unique_ptr<TestDatabase> m_db;
    // The windows get the connection by name and not as an object, so the name is kept here for
    // each of them.
    QString m_conn;
    SharedState m_state;
    // One object serves the whole class; init() installs it and cleanup() withdraws it. Tests that
    // expect no message check that nothing was shown.
    ScriptedPrompter m_prompter;
};

// Qt Test runs this before every test function and before every data row, so no test sees rows
// left by another.
void TestPairLists::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QString error;
    QSqlDatabase c = m_db->connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_conn = c.connectionName();
    Prompter::setInstance(&m_prompter);

    // The state is a member that outlives a single test, and some tests change it, so it is reset
    // before the contract is set.
    m_state = SharedState();
    m_state.AnoAtual = 2026;
    m_state.ContratoAtual = QStringLiteral("12/2026");
    m_state.EntidadeAtual = QStringLiteral("ACME LTDA");
    QVERIFY(m_db->insert(QStringLiteral("REGISTRO"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                          {"DTINICIO", QDate(2026, 1, 1)}, {"DTFINAL", QDate(2026, 12, 31)},
                          {"OBJETO", QByteArray("Limpeza predial")}}));
    // "Ana" and "ANA" differ only in case and must be kept apart in the lists, in the stored links
    // and when unlinking.
    for (const char* name : {"Ana", "ANA", "Bruno", "Carla"})
        QVERIFY(m_db->insert(QStringLiteral("CONTATOS"),
                             {{"NOME", name}, {"ENTIDADE", "ACME LTDA"}, {"FUNCAO", "Compras"},
                              {"EMAIL", QString::fromLatin1(name).toLower() + "@acme.com.br"}}));
    // Another entity's contact never shows.
    QVERIFY(m_db->insert(QStringLiteral("CONTATOS"), {{"NOME", "Davi"}, {"ENTIDADE", "OUTRA SA"}}));
    for (const char* name : {"JOSÉ SILVA", "MARIA SOUZA", "PEDRO LIMA"})
        QVERIFY(m_db->insert(QStringLiteral("RESPONSAVEIS"),
                             {{"RESPONSAVEL", name}, {"FUNCAO", "Engenheiro"}, {"MATRICULA", "123"}}));
    // This is the only row, so the lookup in the manager test lands on it with first().
    QVERIFY(m_db->insert(QStringLiteral("TIPOGESTOR"), {{"TIPO", "Fiscal técnico"}}));
    for (const char* tax : {"COFINS", "ISS", "PIS"})
        QVERIFY(m_db->insert(QStringLiteral("TRIBUTOS"), {{"TRIBUTO", tax}}));
}

// Runs after a failed test too, so a lookup runner set by one test cannot answer in the next. The
// tests' windows are locals and already gone when the database is released.
void TestPairLists::cleanup()
{
    Prompter::setInstance(nullptr);
    setLookupRunner({});
    m_db.reset();
}

// Counts the links of the contract set by init(). The table needs the columns ANO and CONTRATO, so
// the tax test counts TRIBENTIDADE by entity instead. A table name cannot be bound as a parameter,
// hence the concatenation.
int TestPairLists::countRows(const QString& table)
{
    return m_db->scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ANO = 2026 and CONTRATO = '12/2026'"))
        .toInt();
}

// The rule is an exact comparison: case and trailing blanks make a different name, and nothing is
// trimmed or folded.
void TestPairLists::availableIsCandidatesMinusLinked_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QStringList>("linked");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing linked") << QStringList{"A", "B"} << QStringList{} << QStringList{"A", "B"};
    QTest::newRow("one linked") << QStringList{"A", "B", "C"} << QStringList{"B"} << QStringList{"A", "C"};
    QTest::newRow("all linked") << QStringList{"A", "B"} << QStringList{"B", "A"} << QStringList{};
    QTest::newRow("case counts") << QStringList{"Ana", "ANA"} << QStringList{"ANA"} << QStringList{"Ana"};
    QTest::newRow("blanks count") << QStringList{"Ana", "Ana "} << QStringList{"Ana"} << QStringList{"Ana "};
    QTest::newRow("linked name not in register") << QStringList{"A"} << QStringList{"Z"} << QStringList{"A"};
    // The remaining names keep the order of the candidates and are not sorted again, so C stays
    // ahead of B once A is taken out.
    QTest::newRow("order kept") << QStringList{"C", "A", "B"} << QStringList{"A"} << QStringList{"C", "B"};
}

void TestPairLists::availableIsCandidatesMinusLinked()
{
    QFETCH(QStringList, candidates);
    QFETCH(QStringList, linked);
    QFETCH(QStringList, expected);
    QCOMPARE(availableNames(candidates, linked), expected);
}

// Follows one window through linking, refusing a duplicate, showing details, unlinking one and
// unlinking all. sBitBtn2 links the chosen name, sBitBtn3 unlinks it and sBitBtn4 unlinks
// everything.
void TestPairLists::contactsLinkUnlinkAndUnlinkAll()
{
    std::unique_ptr<PairListWindow> w(createContractContactsWindow(m_state, m_conn));
    QCOMPARE(w->objectName(), QStringLiteral("TForm17"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Contatos para este Contrato"));
    w->show();
    // Capitals sort before small letters, so "ANA" precedes "Ana". "Davi" belongs to another
    // entity and is missing.
    QCOMPARE(items(w->availableList()), (QStringList{"ANA", "Ana", "Bruno", "Carla"}));
    QVERIFY(items(w->linkedList()).isEmpty());
    QVERIFY(!w->detailsPanel()->isVisible());

    choose(w->availableList(), QStringLiteral("Ana"));
    click(w.get(), "sBitBtn2");
    QCOMPARE(items(w->linkedList()), QStringList{"Ana"});
    // "ANA" is another person: still available.
    QCOMPARE(items(w->availableList()), (QStringList{"ANA", "Bruno", "Carla"}));
    // The link row takes its entity from m_state, not from anything chosen in the window.
    QCOMPARE(m_db->scalar("select ENTIDADE from CONTATOREG where CONTATO = 'Ana'").toString(), QStringLiteral("ACME LTDA"));

    // The same name again stores nothing more.
    QVERIFY(!w->links().link(QStringLiteral("Ana")));
    // The refusal is visible only in the return value: link() gives false and the one stored row
    // remains.
    QCOMPARE(countRows("CONTATOREG"), 1);

    choose(w->availableList(), QStringLiteral("Carla"));
    click(w.get(), "sBitBtn2");
    choose(w->availableList(), QStringLiteral("ANA"));
    click(w.get(), "sBitBtn2");
    // They were linked in the order Ana, Carla, ANA; the list shows them sorted.
    QCOMPARE(items(w->linkedList()), (QStringList{"ANA", "Ana", "Carla"}));
    QCOMPARE(countRows("CONTATOREG"), 3);

    // Details of the selected link come from the contact's row.
    choose(w->linkedList(), QStringLiteral("Carla"));
    QVERIFY(w->detailsPanel()->isVisible());
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("EMAIL"))->text(), QStringLiteral("carla@acme.com.br"));

    choose(w->linkedList(), QStringLiteral("Ana"));
    click(w.get(), "sBitBtn3");
    QCOMPARE(items(w->linkedList()), (QStringList{"ANA", "Carla"}));
    // Only "Ana" goes. "ANA" stays linked, which shows that the deletion also distinguishes case.
    QCOMPARE(m_db->scalar("select count(*) from CONTATOREG where CONTATO = 'Ana'").toInt(), 0);
    QCOMPARE(items(w->availableList()), (QStringList{"Ana", "Bruno"}));

    click(w.get(), "sBitBtn4");
    QVERIFY(items(w->linkedList()).isEmpty());
    QCOMPARE(countRows("CONTATOREG"), 0);
    QCOMPARE(items(w->availableList()), (QStringList{"ANA", "Ana", "Bruno", "Carla"}));
    // With no link left there is nothing to describe, so the details panel hides again.
    QVERIFY(!w->detailsPanel()->isVisible());
    QVERIFY(m_prompter.shown().isEmpty());
}

void TestPairLists::contactOfAnotherContractOrEntityIsNotMixedIn()
{
    // A link of another contract with the same name neither shows nor is removed by "X".
    QVERIFY(m_db->insert(QStringLiteral("CONTATOREG"),
                         {{"ANO", 2025}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"}, {"CONTATO", "Bruno"}}));
    QVERIFY(m_db->insert(QStringLiteral("CONTATOREG"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"}, {"CONTATO", "Carla"}}));
    // Uses the links without a window; refresh() has to come first, as it fills both lists from
    // the database.
    PairListLinks links(contractContactsDeclaration(), m_state, m_conn);
    QVERIFY(links.refresh());
    // Bruno's link has the same contract number, entity and contact but the year 2025, so the year
    // alone keeps it out and leaves him available.
    QCOMPARE(links.linked(), QStringList{"Carla"});
    QCOMPARE(links.available(), (QStringList{"ANA", "Ana", "Bruno"}));
    QVERIFY(links.unlinkAll());
    QCOMPARE(m_db->scalar("select count(*) from CONTATOREG").toInt(), 1);
    QCOMPARE(m_db->scalar("select ANO from CONTATOREG").toInt(), 2025);
}

// Linking stores a manager at once with type "G" and opens the designation panel. What is entered
// there stays pending until the next link stores it.
void TestPairLists::managerStartsAsManagerAndDesignationIsStored()
{
    std::unique_ptr<PairListWindow> w(createContractManagersWindow(m_state, m_conn));
    QCOMPARE(w->objectName(), QStringLiteral("TForm24"));
    w->show();
    QCOMPARE(items(w->availableList()), (QStringList{"JOSÉ SILVA", "MARIA SOUZA", "PEDRO LIMA"}));
    choose(w->availableList(), QStringLiteral("MARIA SOUZA"));
    click(w.get(), "sBitBtn2");
    QCOMPARE(m_db->scalar("select TIPO from GESTORCONTRATO where RESPONSAVEL = 'MARIA SOUZA'").toString(), QStringLiteral("G"));
    QVERIFY(w->designationPanel()->isVisible());
    QVERIFY(w->findChild<QRadioButton*>(QStringLiteral("Gestor"))->isChecked());

    // The function comes from the lookup; act, date and type are posted by the next link.
    setLookupRunner([](LookupDialog& d) {
        // Plays the user in the lookup: shows it, goes to the first row and picks it, so the test
        // does not wait for input.
        d.show();
        d.query()->first();
        d.pick();
    });
    click(w->designationPanel(), "SpeedButton7");
    QCOMPARE(m_state.ModoConsulta, 8);
    auto* act = w->designationPanel()->findChild<QLineEdit*>(QStringLiteral("DesignationAct"));
    act->setFocus();
    QTest::keyClicks(act, QStringLiteral("Portaria 7/2026"));
    // Return and, for the date, Tab leave the field as a user would, so that the typed value is
    // taken over.
    QTest::keyClick(act, Qt::Key_Return);
    auto* date = w->designationPanel()->findChild<TXDBDateEdit*>(QStringLiteral("DesignationDate"));
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("05/03/2026"));
    QTest::keyClick(date, Qt::Key_Tab);
    // Clicks near the left edge, on the button's mark, because the centre of a wide radio button
    // can lie outside the part that reacts to the mouse.
    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("Fiscal")), Qt::LeftButton, {}, QPoint(6, 6));
    click(w->designationPanel(), "sButton1");
    QVERIFY(!w->designationPanel()->isVisible());

    choose(w->availableList(), QStringLiteral("PEDRO LIMA"));
    click(w.get(), "sBitBtn2");
    QSqlQuery q(QSqlDatabase::database(m_conn));
    QVERIFY(q.exec("select TIPO, TIPOGESTOR, PORTARIA, DTPORTARIA from GESTORCONTRATO where RESPONSAVEL = 'MARIA SOUZA'"));
    QVERIFY(q.next());
    // "F" replaces the "G" stored at first, so the second write updated the row with the choice
    // made in the panel.
    QCOMPARE(q.value(0).toString(), QStringLiteral("F"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Fiscal técnico"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Portaria 7/2026"));
    QCOMPARE(q.value(3).toDate(), QDate(2026, 3, 5));
    // The next manager starts as "G" again; the choice made for the previous one is not carried
    // over.
    QCOMPARE(m_db->scalar("select TIPO from GESTORCONTRATO where RESPONSAVEL = 'PEDRO LIMA'").toString(), QStringLiteral("G"));

    // The details show the stored designation of the selected link.
    choose(w->linkedList(), QStringLiteral("MARIA SOUZA"));
    // The details spell out the stored letter: "F" is shown as "Fiscal". The registration number
    // below comes from the person's own row in RESPONSAVEIS.
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("DESCREVETIPO"))->text(), QStringLiteral("Fiscal"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("MATRICULA"))->text(), QStringLiteral("123"));

    click(w.get(), "sBitBtn4");
    QCOMPARE(countRows("GESTORCONTRATO"), 0);
    QCOMPARE(items(w->availableList()).size(), 3);
}

void TestPairLists::designationClosedWithNoTypeStoresInspector()
{
    std::unique_ptr<PairListWindow> w(createContractManagersWindow(m_state, m_conn));
    w->show();
    choose(w->availableList(), QStringLiteral("JOSÉ SILVA"));
    click(w.get(), "sBitBtn2");
    auto* manager = w->findChild<QRadioButton*>(QStringLiteral("Gestor"));
    // A button group that is exclusive does not let its checked button be unchecked, so this is
    // lifted first to reach the state with no type chosen.
    manager->group()->setExclusive(false);
    manager->setChecked(false);
    click(w->designationPanel(), "sButton1");
    // Closing the window stores the pending row.
    w->accept();
    // With neither button checked the row is stored as "F", although it began as "G".
    QCOMPARE(m_db->scalar("select TIPO from GESTORCONTRATO where RESPONSAVEL = 'JOSÉ SILVA'").toString(), QStringLiteral("F"));
}

void TestPairLists::failedLinkKeepsNothing()
{
    // Another workstation linked the same contact after the lists were filled: the database
    // refuses the second row, nothing is left pending, no message, and the lists show the link.
    PairListLinks links(contractContactsDeclaration(), m_state, m_conn);
    QVERIFY(links.refresh());
    // Inserted behind the back of links, whose lists still offer Bruno as available.
    QVERIFY(m_db->insert(QStringLiteral("CONTATOREG"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"}, {"CONTATO", "Bruno"}}));
    QVERIFY(!links.link(QStringLiteral("Bruno")));
    // The refused row must be dropped from the dataset; if it were still being edited, a later
    // post would try to store it again.
    QVERIFY(!links.linkedRows()->isEditing());
    // The test does not call refresh() again, so the failed link() itself has read the lists anew.
    QCOMPARE(links.linked(), QStringList{"Bruno"});
    QVERIFY(!links.available().contains(QStringLiteral("Bruno")));
    QCOMPARE(countRows("CONTATOREG"), 1);
    QVERIFY(m_prompter.shown().isEmpty());
}

void TestPairLists::entityTaxesHangOnTheEntityAlone()
{
    // Another entity's tax stays where it is, whatever is done here.
    QVERIFY(m_db->insert(QStringLiteral("TRIBENTIDADE"), {{"ENTIDADE", "OUTRA SA"}, {"TRIBUTO", "ISS"}}));
    // Year and contract are emptied to show that this window needs only EntidadeAtual.
    m_state.AnoAtual = 0;
    m_state.ContratoAtual.clear();
    std::unique_ptr<PairListWindow> w(createEntityTaxesWindow(m_state, m_conn));
    QCOMPARE(w->objectName(), QStringLiteral("TForm39"));
    // The window has no contract field at all, unlike one that hangs on a contract.
    QVERIFY(!w->findChild<QLineEdit*>(QStringLiteral("CONTRATO")));
    w->show();
    QCOMPARE(items(w->availableList()), (QStringList{"COFINS", "ISS", "PIS"}));
    choose(w->availableList(), QStringLiteral("PIS"));
    click(w.get(), "sBitBtn2");
    choose(w->availableList(), QStringLiteral("ISS"));
    click(w.get(), "sBitBtn2");
    QCOMPARE(items(w->linkedList()), (QStringList{"ISS", "PIS"}));
    QCOMPARE(items(w->availableList()), QStringList{"COFINS"});
    QCOMPARE(m_db->scalar("select count(*) from TRIBENTIDADE where ENTIDADE = 'ACME LTDA'").toInt(), 2);
    QVERIFY(!w->links().link(QStringLiteral("PIS")));
    choose(w->linkedList(), QStringLiteral("PIS"));
    click(w.get(), "sBitBtn3");
    QCOMPARE(items(w->linkedList()), QStringList{"ISS"});
    click(w.get(), "sBitBtn4");
    QVERIFY(items(w->linkedList()).isEmpty());
    QCOMPARE(m_db->scalar("select count(*) from TRIBENTIDADE where ENTIDADE = 'ACME LTDA'").toInt(), 0);
    // Unlinking everything is limited to the current entity, so the other entity's ISS survives.
    QCOMPARE(m_db->scalar("select count(*) from TRIBENTIDADE where ENTIDADE = 'OUTRA SA'").toInt(), 1);

    // The register button opens the register and fills the lists again.
    bool opened = false;
    // Stands in for the real register window and adds a tax as a user might do there. A list that
    // was not read again would lack IRRF.
    w->openRegister = [&](QWidget*) {
        opened = true;
        m_db->insert(QStringLiteral("TRIBUTOS"), {{"TRIBUTO", "IRRF"}});
    };
    click(w.get(), "SpeedButton8");
    QVERIFY(opened);
    // IRRF appears in its sorted place between COFINS and ISS, not at the end. ISS and PIS are
    // back because they were unlinked above.
    QCOMPARE(items(w->availableList()), (QStringList{"COFINS", "IRRF", "ISS", "PIS"}));
}

// Saves a picture of each window in a filled state. One link per table is stored first, since the
// loop selects the first linked name and needs one to exist.
void TestPairLists::renderWindows()
{
    QVERIFY(m_db->insert(QStringLiteral("GESTORCONTRATO"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"},
                          {"RESPONSAVEL", "PEDRO LIMA"}, {"TIPO", "G"}}));
    QVERIFY(m_db->insert(QStringLiteral("CONTATOREG"),
                         {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", "ACME LTDA"}, {"CONTATO", "Bruno"}}));
    QVERIFY(m_db->insert(QStringLiteral("TRIBENTIDADE"), {{"ENTIDADE", "ACME LTDA"}, {"TRIBUTO", "ISS"}}));
    for (auto make : {&createContractContactsWindow, &createContractManagersWindow, &createEntityTaxesWindow}) {
        // The third argument must be written out here: default arguments do not apply to a call
        // through a function pointer.
        std::unique_ptr<PairListWindow> w(make(m_state, m_conn, nullptr));
        w->resize(1280, 720);
        w->show();
        choose(w->linkedList(), w->links().linked().first());
        // Only a window with a designation has this panel; for the others the pointer is null and
        // must not be used.
        if (w->designationPanel())
            w->showDesignation();
        // The tax window, TForm39, keeps its details hidden even with a link selected, while the
        // other two show them.
        QCOMPARE(w->detailsPanel()->isVisible(), w->objectName() != QLatin1String("TForm39"));
        saveScreenshot(*w, QStringLiteral("pairlists_%1.png").arg(w->objectName()));
    }
}

QTEST_MAIN(TestPairLists)
#include "tst_pairlists.moc"
