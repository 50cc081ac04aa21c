/*
 * Drives the lookup dialog against a database that is filled once, before the tests run. Each test
 * resets the shared state, sets ModoConsulta to the kind to list and builds a fresh dialog on that
 * state and the common connection. The dialog takes the kind and the user from the state and
 * writes a pick into the state's slot for that kind, where the tests look for it. The last test
 * goes through pickLookupValue() instead, with a runner that acts in place of a user.
 */
#include "Screenshot.h"
#include "lookup/LookupDialog.h"

#include "TestDatabase.h"
#include "db/Dataset.h"
#include "startup/SharedState.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The values a dialog lists, in its order.
QStringList listed(const LookupDialog& dialog, const QString& column)
{
    QStringList out;
    QueryDataset* q = dialog.query();
    // An unopened query gives the same empty list as an open one without rows, so a test that must
    // tell them apart asks isOpen() itself.
    if (!q->isOpen())
        return out;
    const int idx = q->fieldIndex(column);
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->value(r, idx).toString();
    return out;
}

// Aims at the first shown column, because visualRect() is empty for a hidden one and its centre
// would miss the row. The dialog must already be laid out and the row must exist.
void doubleClickRow(LookupDialog& dialog, int row)
{
    QTableView* grid = dialog.grid();
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    // The plain click makes the row current before the double click comes. Both go to the
    // viewport, whose coordinates visualRect() uses.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Qt Test makes one object for the whole run, so the members below outlive each test. A slot
// ending in _data feeds its rows to the slot of the same name, which runs once per row.
class TestLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyKindListsAndPicks_data();
    void everyKindListsAndPicks();
    void unitsAreThoseGrantedToTheUser_data();
    void unitsAreThoseGrantedToTheUser();
    void searchIsCapitalsAndSubstring_data();
    void searchIsCapitalsAndSubstring();
    void fechaKeepsTheSlot();
    void doubleClickOnEmptyGridEmptiesTheSlot();
    void unknownKindListsNothing();
    void helperPutsTheValueBack();

private:
    TestDatabase m_db;
    // Kept by name because the dialogs take a name; Qt's own registry holds the connection.
    QString m_connection;
    // Dialogs write their picks here, so each test starts by assigning a new SharedState;
    // otherwise a slot filled by one test would show up in the next.
    SharedState m_state;
};

void TestLookup::initTestCase()
{
    // A failed check in this slot makes Qt Test skip the tests, so none runs on a half-filled
    // database.
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    // ALFA SERVICOS goes in last of the entities but is expected first, so the listing has to
    // sort. One entity is in mixed case for the search test, and MARIA lacks FINANCEIRO so that a
    // missing grant shows.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"ENTIDADE", {{"ENTIDADE", "CONSTRUTORA NORTE LTDA"}}},
        {"ENTIDADE", {{"ENTIDADE", "Padaria Norteada"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA SERVICOS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "ALMOXARIFADO"}, {"CODIGOUNIDADE", "001"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "FINANCEIRO"}, {"CODIGOUNIDADE", "002"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}, {"CODIGOUNIDADE", "003"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "CHEFE"}, {"UNIDADENEGOCIO", "FINANCEIRO"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "MATERIAL DE CONSUMO"}, {"CODIGO", "339030"}}},
        {"TIPOENTIDADE", {{"TIPO", "FORNECEDOR"}}},
        {"TIPO", {{"TIPO", "SERVICOS CONTINUOS"}}},
        {"RESPONSAVEIS", {{"RESPONSAVEL", "JOAO GESTOR"}}},
        {"MODALIDADE", {{"MODALIDADE", "CAUCAO"}}},
        {"TIPOGESTOR", {{"TIPO", "FISCAL TECNICO"}}},
        {"LOCALIDADES", {{"LOCALIDADE", "ARQUIVO CENTRAL"}}},
        {"PROCESSO", {{"PROCESSO", "PREGAO ELETRONICO"}}},
    };
    for (const auto& [table, row] : rows)
        QVERIFY(m_db.insert(table, row));
}

void TestLookup::cleanupTestCase()
{
    // A failed check in helperPutsTheValueBack() returns before its own reset, and this clears the
    // runner it would leave behind.
    setLookupRunner({});
}

// The column "first" is both the top row and the value expected in the slot after the pick. Each
// kind's top value occurs in one seeded table only, so a dialog reading the wrong table fails.
// Kinds 2 and 3 show two columns: their tables also carry a code.
void TestLookup::everyKindListsAndPicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("columnsShown");
    QTest::newRow("1 entidade") << 1 << "ENTIDADES CONTRATUAIS" << "ALFA SERVICOS" << 1;
    QTest::newRow("2 unidade") << 2 << "UNIDADES DE NEGÓCIO" << "ALMOXARIFADO" << 2;
    QTest::newRow("3 natureza") << 3 << "NATUREZA DA DESPESA" << "MATERIAL DE CONSUMO" << 2;
    QTest::newRow("4 tipo de entidade") << 4 << "TIPO DE ENTIDADE" << "FORNECEDOR" << 1;
    QTest::newRow("5 tipo de contrato") << 5 << "TIPO DE CONTRATO" << "SERVICOS CONTINUOS" << 1;
    QTest::newRow("6 gestor") << 6 << "GESTORES E FISCAIS" << "JOAO GESTOR" << 1;
    QTest::newRow("7 modalidade") << 7 << "MODALIDADES DE GARANTIA" << "CAUCAO" << 1;
    QTest::newRow("8 tipo de gestor") << 8 << "TIPOS DE GESTORES E FISCAIS" << "FISCAL TECNICO" << 1;
    QTest::newRow("9 localidade") << 9 << "LOCALIDADES" << "ARQUIVO CENTRAL" << 1;
    QTest::newRow("10 processo") << 10 << "MODALIDADE DE LICITAÇÃO" << "PREGAO ELETRONICO" << 1;
}

void TestLookup::everyKindListsAndPicks()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, first);
    QFETCH(int, columnsShown);
    m_state = SharedState();
    // Matters for kind 2, whose list follows the user's grants; the first unit granted to MARIA is
    // ALMOXARIFADO.
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.ModoConsulta = kind;
    *m_state.consultaSlot(kind) = QStringLiteral("ANTES");

    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    // doubleClickRow() takes its click point from the laid-out grid, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QStringLiteral("TForm56"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Consulta dinâmica"));
    QCOMPARE(dialog.panelTitle(), title);
    QVERIFY(dialog.query()->isOpen());
    QVERIFY(dialog.query()->recordCount() >= 1);
    int shown = 0;
    // Takes grid column c to be field c of the query; a hidden column adds 0.
    for (int c = 0; c < dialog.query()->fields().size(); ++c)
        shown += dialog.grid()->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(shown, columnsShown);

    doubleClickRow(dialog, 0);
    // A dialog's result starts as Rejected, so Accepted proves that the double click made the
    // pick. The slot held ANTES before, so the next check cannot pass on an old value.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(*m_state.consultaSlot(kind), first);
}

void TestLookup::unitsAreThoseGrantedToTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("operator") << "MARIA" << "O" << QStringList{"ALMOXARIFADO", "OBRAS"};
    // Administrators see only their own grants as well.
    QTest::newRow("administrator") << "CHEFE" << "A" << QStringList{"FINANCEIRO"};
    // No RESTRITO row names this user, and the list must then be empty rather than unfiltered.
    QTest::newRow("no grants") << "NINGUEM" << "A" << QStringList{};
}

void TestLookup::unitsAreThoseGrantedToTheUser()
{
    QFETCH(QString, user);
    QFETCH(QString, type);
    QFETCH(QStringList, units);
    m_state = SharedState();
    m_state.UsuarioNome = user;
    m_state.UsuarioTipo = type;
    m_state.ModoConsulta = 2;
    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The order counts too: for MARIA, OBRAS before ALMOXARIFADO would fail.
    QCOMPARE(listed(dialog, QStringLiteral("UNIDADE")), units);
}

void TestLookup::searchIsCapitalsAndSubstring_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("entities");
    QTest::newRow("small letters") << "norte" << "NORTE" << QStringList{"CONSTRUTORA NORTE LTDA", "Padaria Norteada"};
    // ORTEA is found inside "Norteada", while "NORTE LTDA" has a space after the E and drops out.
    QTest::newRow("middle of a word") << "ortea" << "ORTEA" << QStringList{"Padaria Norteada"};
    QTest::newRow("underscore is any letter") << "alf_" << "ALF_" << QStringList{"ALFA SERVICOS"};
    // The % stands for "STRUTORA NORTE " here, as in an SQL LIKE pattern.
    QTest::newRow("percent is any text") << "con%ltda" << "CON%LTDA" << QStringList{"CONSTRUTORA NORTE LTDA"};
    QTest::newRow("quote is a plain character") << "o'" << "O'" << QStringList{};
    QTest::newRow("nothing matches") << "zzz" << "ZZZ" << QStringList{};
}

void TestLookup::searchIsCapitalsAndSubstring()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, entities);
    m_state = SharedState();
    m_state.ModoConsulta = 1;
    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The full list of three comes first, so any shorter one below is the work of the typed text.
    QCOMPARE(listed(dialog, QStringLiteral("ENTIDADE")).size(), 3);
    // Nothing waits between the last key and the checks, so the list must be filtered by the time
    // the key event returns. A search put on a timer would fail here.
    QTest::keyClicks(dialog.searchEdit(), typed);
    QCOMPARE(dialog.searchEdit()->text(), shown);
    QCOMPARE(listed(dialog, QStringLiteral("ENTIDADE")), entities);
}

void TestLookup::fechaKeepsTheSlot()
{
    m_state = SharedState();
    m_state.ModoConsulta = 1;
    m_state.ConsultaEntidade = QStringLiteral("VALOR DO CHAMADOR");
    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The grid's selection and the query's row are both moved off the first row, so a close that
    // stored either of them would change the slot.
    dialog.grid()->selectRow(1);
    dialog.query()->moveTo(1);
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_state.ConsultaEntidade, QStringLiteral("VALOR DO CHAMADOR"));
    QCOMPARE(dialog.closeButton()->text(), QStringLiteral("Fecha"));
}

void TestLookup::doubleClickOnEmptyGridEmptiesTheSlot()
{
    m_state = SharedState();
    m_state.ModoConsulta = 9;
    m_state.ConsultaLocalidade = QStringLiteral("ARQUIVO CENTRAL");
    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.searchEdit(), QStringLiteral("inexistente"));
    QVERIFY(dialog.query()->isEmpty());
    // With no rows there is no cell to aim at, so a fixed point in the viewport is used. The pick
    // still goes through and replaces the old value with an empty one.
    QTest::mouseDClick(dialog.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_state.ConsultaLocalidade, QString());
}

void TestLookup::unknownKindListsNothing()
{
    m_state = SharedState();
    // One past the last kind, 10.
    m_state.ModoConsulta = 11;
    LookupDialog dialog(m_state, m_connection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.panelTitle(), QStringLiteral("CONSULTA"));
    QVERIFY(!dialog.query()->isOpen());
    saveScreenshot(dialog, QStringLiteral("TForm56_unknown.png"));
}

// The runner receives the dialog that pickLookupValue() has built and decides how it ends. The
// first call rejects it and must return the text passed in; the second picks and must return the
// pick.
void TestLookup::helperPutsTheValueBack()
{
    m_state = SharedState();
    m_state.UsuarioNome = QStringLiteral("MARIA");
    // Closed without a pick: the caller's value comes back.
    setLookupRunner([](LookupDialog& d) {
        d.show();
        d.reject();
    });
    QCOMPARE(pickLookupValue(nullptr, m_state, m_connection, 2, QStringLiteral("Todas as unidades de negócio")),
             QStringLiteral("Todas as unidades de negócio"));
    QCOMPARE(m_state.ModoConsulta, 2);
    // A pick of the second row.
    setLookupRunner([](LookupDialog& d) {
        d.show();
        saveScreenshot(d, QStringLiteral("TForm56_units.png"));
        // pick() takes the query's current row: for MARIA row 0 is ALMOXARIFADO and row 1 is
        // OBRAS.
        d.query()->moveTo(1);
        d.pick();
    });
    // The value passed in is empty, so OBRAS can come only from the pick.
    QCOMPARE(pickLookupValue(nullptr, m_state, m_connection, 2, QString()), QStringLiteral("OBRAS"));
    QCOMPARE(m_state.ConsultaUnidade, QStringLiteral("OBRAS"));
    setLookupRunner({});
}

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
