/*
 * Tests a contract-phases listing from its filter state through to its outputs: SQL text, rows,
 * printed PDF and exported sheet. The statement tests hand a Panel straight to buildListingQuery;
 * the others open a real window on a database that initTestCase fills once, set its controls, and
 * read the dataset, PDF text or sheet cells back. Handlers installed by the tests take the place
 * of the preview and the lookup dialog, while m_prompter and m_opened record messages and opened
 * files. Those two records are emptied before each test, and the shared state is renewed whenever
 * a window is built. The last two tests drive the same window code from declarations written on
 * the spot.
 */
#include "Screenshot.h"
#include "ContractPhasesReport.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "lookup/LookupDialog.h"
#include "startup/SharedState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// A panel state for the phases listing: the filters in declaration order (phase, period, unit,
// entity, entity type, contract type, nature).
struct Panel {
    // The phase needs a flag beside its value, because an unticked box with nothing chosen is a
    // state of its own: phaseActive true with an invalid phase, which the statement builder must
    // refuse.
    QVariant phase;           // invalid: box ticked
    bool phaseActive = false;
    // The period has no separate flag: state() calls it active when from is valid, so setting to
    // alone has no effect.
    QDate from, to;           // invalid from: box ticked
    // Each list starts on its own "all" item, written exactly as the window shows it. A default
    // that differs by one letter would count as a value and add a clause to the statement.
    QString unit = QStringLiteral("Todas as unidades de negócio");
    QString entity = QStringLiteral("Todas as entidades");
    QString entityType = QStringLiteral("Todos os tipos de entidade");
    QString contractType = QStringLiteral("Todos os tipos");
    QString nature = QStringLiteral("Todas as naturezas de despesa");
    // "O" and "C" get the unit restriction in the expected statements, "A" does not. The default
    // is therefore the restricted case, and a row that wants its filter clause alone has to set
    // "A".
    QString userType = QStringLiteral("O");

    // Builds seven values by position, not by name: phase, period, then the five lists. Swapping
    // two of them would bind a text to another filter's clause without any error here, and the
    // statement comparison would be what catches it.
    ListingState state() const
    {
        ListingState s;
        s.userName = QStringLiteral("MARIA");
        s.userType = userType;
        ListingFilterValue v;
        v.active = phaseActive;
        v.code = phase;
        s.values << v;
        // A fresh value is taken before the period is filled in, so that the phase's code does not
        // travel along with the dates.
        v = ListingFilterValue();
        v.active = from.isValid();
        v.from = from;
        v.to = to;
        s.values << v;
        // The lists carry text and leave the active flag at its default, since it is the text
        // itself that tells "all" from a choice.
        for (const QString& text : {unit, entity, entityType, contractType, nature}) {
            v = ListingFilterValue();
            v.text = text;
            s.values << v;
        }
        return s;
    }
};

// Compared character by character with the built statement, so the line breaks, the odd spacing
// and the two trailing blanks count. The WHERE already holds the joins, which lets each filter
// clause start with "and".
const char* kSelect = "select ACOFASES.*, Registro.UnidadeNegocio, Registro.NaturezaDesp, Entidade.Tipo, Registro.Tipo as "
                      "TipoContrato, Registro.Processo2 from Registro, ACOFASES, Entidade \n"
                      " where (Registro.Entidade=Entidade.Entidade) and (ACOFASES.Entidade=Registro.Entidade) and "
                      "(ACOFASES.Ano=Registro.Ano) and (ACOFASES.Contrato=Registro.Contrato)  ";
// Limits the rows to the units granted to the user in RESTRITO. The user name is bound as USUARIO,
// so a statement with this clause must also carry that parameter, in last place.
const char* kRestriction = "\n and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ";
const char* kOrder = "\n Order By UnidadeNegocio, Data ";

} // namespace

// Lets a Panel travel through a QVariant, which addColumn and QFETCH need. It has to stand outside
// the unnamed namespace, at global scope. Params needs no such line, because Qt registers QVector
// and QPair of known types by itself.
Q_DECLARE_METATYPE(Panel)

class TestListingReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void filterStateToStatement_data();
    void filterStateToStatement();
    void phaseWithoutChoiceIsRefused();

    void listsAreFilledFromTheirSources();
    void freshWindowListsEveryPhaseByUnitAndDate();
    void filtersNarrowTheRows_data();
    void filtersNarrowTheRows();
    void lookupButtonPutsThePickInTheList();
    void printedReportReadBack();
    void exportLayoutsReadBackCellByCell_data();
    void exportLayoutsReadBackCellByCell();
    void exportOfNoRowsKeepsTitlesAndHeadings();
    void exportNoProgramTookNamesTheFile();
    void exportLandsInTheWorkAreaAndSaysWhere();
    void longTextIsCutToTheCellLimitAndTold_data();
    void longTextIsCutToTheCellLimitAndTold();
    void anotherListingIsADeclaration();

private:
    std::unique_ptr<ContractPhasesReport> window(const QString& user, const QString& type);
    // What the export ended with: the one message it showed.
    QString endMessage() const;

    TestDatabase m_db;
    QString m_connection;
    // The windows work on this very object: the lookup test reads from it what a window wrote when
    // its button was clicked.
    SharedState m_state;
    ScriptedPrompter m_prompter;
    // Receives the PDFs and, except in the work-area test, the exported sheets. It is deleted with
    // the test object, so nothing written here outlives the run.
    QTemporaryDir m_dir;
    QStringList m_opened;
};

// Fills the database once for the whole run. Tests share these rows, so one that changes a column
// has to consider the tests that run after it.
void TestListingReport::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    // Windows are given the connection by name, not the QSqlDatabase object.
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA MUNICIPAL DE TESTE'")));
    // The rows are chosen so that wrong results show. Every phase has a different date, so a date
    // identifies its row. 002/2025 has the earliest date but belongs to OBRAS, so sorting by date
    // alone would put it ahead of ALMOXARIFADO. MARIA is granted two units and CHEFE the third,
    // which splits the five phases four to one. One description is plain text and one is RTF, with
    // accents as hex escapes (\'e7 is "ç"), to check that the report prints text and not markup.
    // Phase number 1 is used by 002/2025 but its name is not inserted here.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"FASES", {{"NUMERO", 6}, {"FASE", "Aguardando assinatura"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "ALMOXARIFADO"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "CHEFE"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"TIPOENTIDADE", {{"TIPO", "FORNECEDOR"}}},
        {"TIPOENTIDADE", {{"TIPO", "PRESTADOR"}}},
        {"TIPO", {{"TIPO", "SERVICOS"}}},
        {"TIPO", {{"TIPO", "OBRAS"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "MATERIAL"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "SERVICOS DE TERCEIROS"}}},
        {"ENTIDADE", {{"ENTIDADE", "Todas as Obras Ltda"}, {"TIPO", "PRESTADOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "FORNECEDOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "PRESTADOR"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "ALMOXARIFADO"}, {"NATUREZADESP", "MATERIAL"}, {"PROCESSO2", "PROC-11"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"TIPO", "OBRAS"},
                      {"UNIDADENEGOCIO", "OBRAS"}, {"NATUREZADESP", "SERVICOS DE TERCEIROS"}, {"PROCESSO2", "PROC-22"}}},
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "SERVICOS"},
                      {"UNIDADENEGOCIO", "SAUDE"}, {"NATUREZADESP", "SERVICOS DE TERCEIROS"}, {"PROCESSO2", "PROC-33"}}},
        {"ACOFASES", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"NUMERO", 6},
                      {"DATA", QDate(2025, 2, 10)}, {"DESCRICAO", QByteArray("Contrato enviado para assinatura")}}},
        {"ACOFASES", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"NUMERO", 5},
                      {"DATA", QDate(2025, 3, 1)},
                      {"DESCRICAO", QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 In\\'edcio da execu\\'e7\\'e3o\\par Segunda linha}")}}},
        {"ACOFASES", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"NUMERO", 5},
                      {"DATA", QDate(2025, 1, 15)}}},
        {"ACOFASES", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "Todas as Obras Ltda"}, {"NUMERO", 1},
                      {"DATA", QDate(2025, 12, 31)}}},
        {"ACOFASES", {{"ANO", 2026}, {"CONTRATO", "003/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"NUMERO", 5},
                      {"DATA", QDate(2026, 1, 5)}}},
    };
    for (const auto& [table, row] : rows)
        QVERIFY(m_db.insert(table, row));
    // From here on messages go to m_prompter and opened sheets are noted in m_opened, so no test
    // waits for a person or starts a program.
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

void TestListingReport::cleanupTestCase()
{
    removeListingHooks();
}

// Runs before each test and each data row. endMessage() accepts exactly one message and several
// tests compare the whole list of opened files, so leftovers from an earlier row would make them
// fail.
void TestListingReport::init()
{
    m_prompter.clear();
    m_opened.clear();
}

// The handlers set by the tests capture local variables by reference. Qt Test calls this after a
// failed test too, so no later test can reach a handler whose variables are gone.
void TestListingReport::cleanup()
{
    setReportPreviewHandler({});
    setLookupRunner({});
}

// Opens the listing for a user of the given type and waits until it is on screen. Returns null if
// it does not appear, since QVERIFY cannot be used in a function that returns a value; callers
// check the pointer first.
std::unique_ptr<ContractPhasesReport> TestListingReport::window(const QString& user, const QString& type)
{
    // Wipes what earlier lookups left in the state. An older window that is still open sees the
    // new user from now on, so a test with two windows must finish with the first before asking
    // for the second.
    m_state = SharedState();
    m_state.UsuarioNome = user;
    m_state.UsuarioTipo = type;
    auto w = std::make_unique<ContractPhasesReport>(m_state, m_connection);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

// Returns the text when exactly one message was shown and it was an information. Otherwise it
// returns a summary such as "<2 messages: a | b>", which equals no expected text and puts the real
// messages into the failure output.
QString TestListingReport::endMessage() const
{
    return m_prompter.shown().size() == 1 && m_prompter.shown().first().kind == QLatin1String("information")
        ? m_prompter.shown().first().text
        : QStringLiteral("<%1 messages: %2>").arg(m_prompter.shown().size()).arg(m_prompter.texts().join(" | "));
}

// Rows give the clauses expected between kSelect and kOrder, and the parameters in binding order.
// One Panel is reused and altered between rows, so a row inherits whatever was set since the last
// p = Panel().
void TestListingReport::filterStateToStatement_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<QString>("clauses");
    QTest::addColumn<Params>("params");
    const QString u = QStringLiteral("USUARIO");
    const QVariant maria = QStringLiteral("MARIA");

    // With no filter set, the user type alone decides: operator and consultation get the
    // restriction and its one parameter, the administrator gets neither.
    Panel p;
    QTest::newRow("nothing, operator") << p << QString::fromUtf8(kRestriction) << Params{{u, maria}};
    p.userType = QStringLiteral("A");
    QTest::newRow("nothing, administrator") << p << QString() << Params{};
    p.userType = QStringLiteral("C");
    QTest::newRow("nothing, consultation") << p << QString::fromUtf8(kRestriction) << Params{{u, maria}};

    p = Panel();
    p.userType = QStringLiteral("A");
    p.phaseActive = true;
    p.phase = 5;
    QTest::newRow("phase") << p << QStringLiteral("\n and ACOFASES.Numero = :nfase") << Params{{"nfase", 5}};

    p = Panel();
    p.userType = QStringLiteral("A");
    // Both ends are compared as dates with >= and <=, so the 1st and the 31st of January belong to
    // the period. The cast drops a time of day, which would otherwise push a record of the last
    // day past the upper bound.
    p.from = QDate(2025, 1, 1);
    p.to = QDate(2025, 1, 31);
    QTest::newRow("period")
        << p << QStringLiteral("\n and (cast(ACOFASES.DATA as date) >= :VDAT) and (cast(ACOFASES.DATA as Date) <= :VDET) ")
        << Params{{"VDAT", QDate(2025, 1, 1)}, {"VDET", QDate(2025, 1, 31)}};

    // Every filter at once: the clauses in their fixed order, the restriction last.
    p = Panel();
    p.phaseActive = true;
    p.phase = 6;
    p.from = QDate(2025, 2, 1);
    p.to = QDate(2025, 2, 28);
    p.unit = QStringLiteral("OBRAS");
    // The apostrophe would end a quoted SQL literal. As a bound parameter it needs no doubling,
    // and the expected value is the name unchanged.
    p.entity = QStringLiteral("O'Brien & Filhos");
    p.entityType = QStringLiteral("FORNECEDOR");
    p.contractType = QStringLiteral("SERVICOS");
    p.nature = QStringLiteral("MATERIAL");
    QTest::newRow("all filters, operator")
        << p
        << QStringLiteral("\n and ACOFASES.Numero = :nfase"
                          "\n and (cast(ACOFASES.DATA as date) >= :VDAT) and (cast(ACOFASES.DATA as Date) <= :VDET) "
                          "\n and registro.UnidadeNegocio = :nunidade\n and Acofases.Entidade = :nentidade"
                          "\n and Entidade.Tipo = :ntipoentidade\n and registro.Tipo = :ntipocontrato"
                          "\n and registro.NaturezaDesp = :nnatureza")
               + QString::fromUtf8(kRestriction)
        << Params{{"nfase", 6},
                  {"VDAT", QDate(2025, 2, 1)},
                  {"VDET", QDate(2025, 2, 28)},
                  {"nunidade", QStringLiteral("OBRAS")},
                  {"nentidade", QStringLiteral("O'Brien & Filhos")},
                  {"ntipoentidade", QStringLiteral("FORNECEDOR")},
                  {"ntipocontrato", QStringLiteral("SERVICOS")},
                  {"nnatureza", QStringLiteral("MATERIAL")},
                  {u, maria}};

    // Only the list's own first item means "all": a name that begins with "Todas" is a value.
    p = Panel();
    p.userType = QStringLiteral("A");
    p.entity = QStringLiteral("Todas as Obras Ltda");
    QTest::newRow("entity named Todas") << p << QStringLiteral("\n and Acofases.Entidade = :nentidade")
                                        << Params{{"nentidade", QStringLiteral("Todas as Obras Ltda")}};
    // The "all" item is recognised with regard to case: in small letters it is an ordinary value
    // and yields a clause that looks for an entity of that name.
    p.entity = QStringLiteral("todas as entidades");
    QTest::newRow("all item in other case") << p << QStringLiteral("\n and Acofases.Entidade = :nentidade")
                                            << Params{{"nentidade", QStringLiteral("todas as entidades")}};
    // An empty text counts as "all", not as a search for an empty name. userType is still "A" from
    // above, so neither clause nor parameter is expected.
    p.entity = QString();
    QTest::newRow("empty list text") << p << QString() << Params{};

    // Wildcards and quotes typed in a list are values bound as they are.
    p = Panel();
    p.userType = QStringLiteral("A");
    p.contractType = QStringLiteral("%'; drop table REGISTRO; --");
    QTest::newRow("hostile text") << p << QStringLiteral("\n and registro.Tipo = :ntipocontrato")
                                  << Params{{"ntipocontrato", QStringLiteral("%'; drop table REGISTRO; --")}};
}

// Checks the statement as a whole, so a clause in the wrong place fails as surely as a missing
// one. The parameters are compared as a sequence: name, value and order must agree.
void TestListingReport::filterStateToStatement()
{
    QFETCH(Panel, panel);
    QFETCH(QString, clauses);
    QFETCH(Params, params);
    const ListingQuery q = buildListingQuery(contractPhasesListing(), panel.state());
    QVERIFY(q.error.isEmpty());
    QCOMPARE(q.sql, QString::fromUtf8(kSelect) + clauses + QString::fromUtf8(kOrder));
    QCOMPARE(q.params, params);
}

// Covers the box that is unticked with no phase picked, first in the builder and then in the
// window. The builder answers with an error and an empty statement, so there is nothing that could
// run by mistake.
void TestListingReport::phaseWithoutChoiceIsRefused()
{
    Panel p;
    p.phaseActive = true;
    const ListingQuery q = buildListingQuery(contractPhasesListing(), p.state());
    QVERIFY(q.sql.isEmpty());
    QCOMPARE(q.error, QStringLiteral("Escolha um item de \"Fase\" ou marque \"Todas\"."));

    // In the window, neither the preview nor the export runs.
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    bool previewed = false;
    // The assignment is also the handler's return value: if the preview did run, it would set the
    // flag and report success.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    w->box(QStringLiteral("CheckBox3"))->setChecked(false);
    QVERIFY(!w->Imprime());
    QVERIFY(w->Exporta().isEmpty());
    QVERIFY(!previewed);
    QVERIFY(m_opened.isEmpty());
    // Two messages, one from Imprime and one from Exporta, both with the builder's own wording.
    QCOMPARE(m_prompter.texts(), QStringList(2, q.error));
}

void TestListingReport::listsAreFilledFromTheirSources()
{
    // An administrator's unit list holds only the units granted to him.
    auto w = window(QStringLiteral("CHEFE"), QStringLiteral("A"));
    QVERIFY(w);
    // Collects the texts of a list from top to bottom, so the comparisons below check the order
    // and the leading "all" item as well as the contents.
    auto items = [&](const QString& name) {
        QStringList out;
        QComboBox* c = w->list(name);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // The controls do not follow the filter order: ComboBox2 is the unit, 3 the entity, 4 the
    // entity type, 1 the contract type and 5 the nature. The unit list depends on grants even for
    // an administrator, while the entities of other units are still offered. The expected order is
    // alphabetical, not that of insertion: OBRAS comes before SERVICOS though it was inserted
    // after it.
    QCOMPARE(items(QStringLiteral("ComboBox2")), (QStringList{"Todas as unidades de negócio", "SAUDE"}));
    QCOMPARE(items(QStringLiteral("ComboBox3")),
             (QStringList{"Todas as entidades", "CLINICA BOA SAUDE", "PAPELARIA CENTRAL", "Todas as Obras Ltda"}));
    QCOMPARE(items(QStringLiteral("ComboBox4")), (QStringList{"Todos os tipos de entidade", "FORNECEDOR", "PRESTADOR"}));
    QCOMPARE(items(QStringLiteral("ComboBox1")), (QStringList{"Todos os tipos", "OBRAS", "SERVICOS"}));
    QCOMPARE(items(QStringLiteral("ComboBox5")), (QStringList{"Todas as naturezas de despesa", "MATERIAL", "SERVICOS DE TERCEIROS"}));
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5"})
        QCOMPARE(w->list(QString::fromLatin1(name))->currentIndex(), 0);
    // CheckBox2 stands for "whole period" and CheckBox3 for "all phases". Ticked means no filter,
    // so the date fields are disabled until CheckBox2 is unticked.
    QVERIFY(w->box(QStringLiteral("CheckBox2"))->isChecked());
    QVERIFY(w->box(QStringLiteral("CheckBox3"))->isChecked());
    QVERIFY(!w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    w->box(QStringLiteral("CheckBox2"))->setChecked(false);
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit1"))->isEnabled());
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit2"))->isEnabled());
    // Unticked means the Excel layout, which is what the export tests get when they leave this box
    // alone.
    QVERIFY(!w->calcBox()->isChecked());
    saveScreenshot(*w, QStringLiteral("TForm116.png"));
}

void TestListingReport::freshWindowListsEveryPhaseByUnitAndDate()
{
    struct Row {
        QString unit, contract, phase;
        QDate date;
    };
    // Copies the rows out by moving the dataset's cursor, which is left on the last record.
    auto rows = [](QueryDataset* q) {
        QVector<Row> out;
        for (int r = 0; r < q->recordCount(); ++r) {
            q->moveTo(r);
            out.append({q->asString(QStringLiteral("UNIDADENEGOCIO")), q->asString(QStringLiteral("CONTRATO")),
                        q->asString(QStringLiteral("NOMEFASE")), q->asDate(QStringLiteral("DATA"))});
        }
        return out;
    };
    // An operator sees the contracts of his units, by unit and date.
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    QVERIFY(w->Filtro());
    QVector<Row> got = rows(w->query());
    // Stops the test before the loop below could index past the end of a shorter result.
    QCOMPARE(got.size(), 4);
    const QVector<Row> expected = {{"ALMOXARIFADO", "001/2025", "Aguardando assinatura", QDate(2025, 2, 10)},
                                   {"ALMOXARIFADO", "001/2025", "Em execução", QDate(2025, 3, 1)},
                                   {"OBRAS", "002/2025", "Em execução", QDate(2025, 1, 15)},
                                   {"OBRAS", "002/2025", "Contrato ENCERRADO", QDate(2025, 12, 31)}};
    // Compares field by field, since Row has no equality operator and a failure then tells which
    // field differs.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(got[i].unit, expected[i].unit);
        QCOMPARE(got[i].contract, expected[i].contract);
        QCOMPARE(got[i].phase, expected[i].phase);
        QCOMPARE(got[i].date, expected[i].date);
    }
    // An administrator sees every contract, whatever his grants.
    auto a = window(QStringLiteral("CHEFE"), QStringLiteral("A"));
    QVERIFY(a);
    QVERIFY(a->Filtro());
    // All five phases, although CHEFE is granted one unit: for an administrator the grants shape
    // the unit list but not the rows. SAUDE sorts last by unit.
    QCOMPARE(a->query()->recordCount(), 5);
    QCOMPARE(rows(a->query()).last().unit, QStringLiteral("SAUDE"));
}

// The expected dates identify the rows and also fix their order. An empty list name, an invalid
// date or phase -1 leaves that filter untouched.
void TestListingReport::filtersNarrowTheRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QStringList>("dates");
    const QDate none;
    QTest::newRow("entity named Todas") << "ComboBox3" << "Todas as Obras Ltda" << none << none << -1
                                        << QStringList{"15/01/2025", "31/12/2025"};
    QTest::newRow("unit") << "ComboBox2" << "ALMOXARIFADO" << none << none << -1 << QStringList{"10/02/2025", "01/03/2025"};
    QTest::newRow("entity type") << "ComboBox4" << "FORNECEDOR" << none << none << -1 << QStringList{"10/02/2025", "01/03/2025"};
    QTest::newRow("contract type") << "ComboBox1" << "OBRAS" << none << none << -1 << QStringList{"15/01/2025", "31/12/2025"};
    QTest::newRow("nature") << "ComboBox5" << "MATERIAL" << none << none << -1 << QStringList{"10/02/2025", "01/03/2025"};
    // Both bounds are whole days of the period.
    QTest::newRow("period bounds") << QString() << QString() << QDate(2025, 2, 10) << QDate(2025, 3, 1) << -1
                                   << QStringList{"10/02/2025", "01/03/2025"};
    QTest::newRow("one day") << QString() << QString() << QDate(2025, 12, 31) << QDate(2025, 12, 31) << -1
                             << QStringList{"31/12/2025"};
    // March comes before January because the unit sorts ahead of the date: 01/03/2025 is in
    // ALMOXARIFADO, 15/01/2025 in OBRAS. The third contract also has a phase 5, dated 05/01/2026,
    // but its unit SAUDE is not granted to MARIA.
    QTest::newRow("phase") << QString() << QString() << none << none << 5 << QStringList{"01/03/2025", "15/01/2025"};
}

// Sets the filters through the controls, as a user would, so the path from control to statement to
// rows is covered and not the SQL alone.
void TestListingReport::filtersNarrowTheRows()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, phase);
    QFETCH(QStringList, dates);
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    if (!list.isEmpty())
        w->list(list)->setEditText(text);
    if (from.isValid()) {
        w->box(QStringLiteral("CheckBox2"))->setChecked(false);
        w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(from);
        w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(to);
    }
    if (phase >= 0) {
        w->box(QStringLiteral("CheckBox3"))->setChecked(false);
        QComboBox* phases = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
        QVERIFY(phases);
        // The items carry the phase number as data, so the choice does not depend on the name or
        // position of the phase.
        phases->setCurrentIndex(phases->findData(phase));
    }
    QVERIFY(w->Filtro());
    QStringList got;
    for (int r = 0; r < w->query()->recordCount(); ++r) {
        w->query()->moveTo(r);
        got << w->query()->displayText(QStringLiteral("DATA"));
    }
    QCOMPARE(got, dates);
}

void TestListingReport::lookupButtonPutsThePickInTheList()
{
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    QString slotSeen;
    // Takes the place of the dialog's modal loop, so the click below returns by itself. The state
    // is read while the dialog is up, to see what the window put there before calling it.
    setLookupRunner([&](LookupDialog& d) {
        slotSeen = m_state.ConsultaUnidade;
        d.show();
        // The cursor counts from 0, so this is the second unit offered; the pick is expected to
        // bring back OBRAS.
        d.query()->moveTo(1);
        d.pick();
    });
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
    QCOMPARE(slotSeen, QStringLiteral("Todas as unidades de negócio"));
    QCOMPARE(m_state.ModoConsulta, 2);
    QCOMPARE(w->list(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("OBRAS"));
    // Closed without a pick: the list keeps its text.
    setLookupRunner([](LookupDialog& d) { d.reject(); });
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
    QCOMPARE(w->list(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("OBRAS"));
    QVERIFY(w->Filtro());
    // The picked text works as a filter too: OBRAS holds the two phases of 002/2025.
    QCOMPARE(w->query()->recordCount(), 2);
}

// Prints through the button, writes the pages to a PDF in place of a preview, and searches its
// text. Finding "Início da execução" but not "rtf1" shows that the RTF description was turned into
// plain text.
void TestListingReport::printedReportReadBack()
{
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    const QString path = m_dir.filePath(QStringLiteral("fases.pdf"));
    int pages = 0;
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
        pages = r.pageCount();
        return r.writePdf(path);
    });
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(path));
    // QFile::copy does not overwrite, so the copy of an earlier run must go first. This copy
    // outlives m_dir and can be opened after the run.
    QFile::remove(QStringLiteral("/tmp/tst_tform116.pdf"));
    QFile::copy(path, QStringLiteral("/tmp/tst_tform116.pdf"));
    const QString text = ReadBack::pdfText(path);
    for (const char* expected : {"RELAÇÃO DE CONTRATOS x FASES", "PREFEITURA MUNICIPAL DE TESTE", "Período: todos",
                                 "Página 1 de 1", "ALMOXARIFADO", "OBRAS", "DATA", "FASE", "Nº PROCESSO", "TIPO DE CONTRATO",
                                 "ENTIDADE", "TIPO DE ENTIDADE", "NATUREZA DA DESPESA", "DESCRIÇÃO", "Aguardando assinatura",
                                 "PROC-11", "10/02/2025", "Contrato enviado para assinatura", "Início da execução",
                                 "Segunda linha", "Total de registros: 4"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The restriction must reach the printed pages as well: SAUDE is not one of MARIA's units.
    QVERIFY(!text.contains(QStringLiteral("SAUDE")));
    QVERIFY(!text.contains(QStringLiteral("rtf1")));
    QVERIFY(text.indexOf(QStringLiteral("ALMOXARIFADO")) < text.indexOf(QStringLiteral("PROC-11")));
    QVERIFY(text.indexOf(QStringLiteral("PROC-11")) < text.indexOf(QStringLiteral("PROC-22")));

    // With a period, the label shows it.
    w->box(QStringLiteral("CheckBox2"))->setChecked(false);
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 1, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 2, 28));
    // The handler is still installed and writes over the same file, so the text is read again
    // afterwards. Of MARIA's four phases, 15/01/2025 and 10/02/2025 fall in the period, hence the
    // total of 2.
    QVERIFY(w->Imprime());
    const QString period = ReadBack::pdfText(path);
    QVERIFY(period.contains(QStringLiteral("Período: 01/01/2025 a 28/02/2025")));
    QVERIFY(period.contains(QStringLiteral("Total de registros: 2")));
}

void TestListingReport::exportLayoutsReadBackCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Runs once per layout. The two differ in the position of the headings, the spelling of one
// heading, the trailing blank of the period line and the typing of the cells.
void TestListingReport::exportLayoutsReadBackCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    QCOMPARE(m_opened, QStringList{path});
    QCOMPARE(endMessage(), QStringLiteral("A planilha foi gravada em \"%1\".").arg(QDir::toNativeSeparators(path)));
    const auto cells = ReadBack::xlsxCells(path);
    auto text = [&](const QString& ref) { return cells.value(ref).value; };

    QCOMPARE(text("A1"), QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"));
    QCOMPARE(text("A2"), QStringLiteral("Quorvane - Acompanhamento de Fases"));
    // Only the Calc layout keeps the trailing blank of the period line.
    QCOMPARE(text("A3"), calc ? QStringLiteral("Período: Todos ") : QStringLiteral("Período: Todos"));
    // Calc leaves row 4 empty and puts the headings in row 5; Excel has them in row 4. The data
    // starts one row further down.
    const int heading = calc ? 5 : 4;
    if (calc)
        for (const char* col : {"A", "B", "C", "J"})
            QVERIFY(!cells.contains(QString::fromLatin1(col) + QLatin1Char('4')));
    const QStringList headings{"Ano", "Contrato", "Unidade de negócio", "Entidade",
                               calc ? "Tipo de entidade" : "Tipo de Entidade", "Tipo de contrato", "Natureza da despesa",
                               "Processo", "Data", "Fase"};
    const QString letters = QStringLiteral("ABCDEFGHIJ");
    for (int c = 0; c < headings.size(); ++c) {
        const ReadBack::Cell cell = cells.value(letters[c] + QString::number(heading));
        QCOMPARE(cell.value, headings[c]);
        QVERIFY(!cell.number);
    }
    // The first data row, cell by cell: text everywhere in Calc, typed in Excel.
    const int row = heading + 1;
    struct Expected {
        QChar column;
        QString calcText;
        QString excelValue;
        bool excelNumber;
    };
    // Sheets store a date as a count of days from 30/12/1899, so 10/02/2025 is 45698. Five digits
    // fit the six that QString::number writes by default, and the value comes back whole.
    const double serial = QDate(1899, 12, 30).daysTo(QDate(2025, 2, 10));
    const QVector<Expected> first = {{'A', "2025", "2025", true},
                                     {'B', "001/2025", "001/2025", false},
                                     {'C', "ALMOXARIFADO", "ALMOXARIFADO", false},
                                     {'D', "PAPELARIA CENTRAL", "PAPELARIA CENTRAL", false},
                                     {'E', "FORNECEDOR", "FORNECEDOR", false},
                                     {'F', "SERVICOS", "SERVICOS", false},
                                     {'G', "MATERIAL", "MATERIAL", false},
                                     {'H', "PROC-11", "PROC-11", false},
                                     {'I', "10/02/2025", QString::number(serial), true},
                                     {'J', "Aguardando assinatura", "Aguardando assinatura", false}};
    for (const Expected& e : first) {
        const QString ref = e.column + QString::number(row);
        // A missing cell would read as an empty default value, so its presence is checked first.
        QVERIFY2(cells.contains(ref), qPrintable(ref));
        const ReadBack::Cell cell = cells.value(ref);
        if (calc) {
            QCOMPARE(cell.value, e.calcText);
            QVERIFY2(!cell.number, qPrintable(ref));
        } else {
            // The type is compared before the value: a year stored as the text "2025" would look
            // right but could not be calculated with.
            QCOMPARE(cell.number, e.excelNumber);
            if (e.excelNumber)
                QCOMPARE(cell.value.toDouble(), e.excelValue.toDouble());
            else
                QCOMPARE(cell.value, e.excelValue);
        }
    }
    // Four rows and nothing below them.
    QCOMPARE(text(QStringLiteral("B%1").arg(row + 3)), QStringLiteral("002/2025"));
    QVERIFY(!cells.contains(QStringLiteral("A%1").arg(row + 4)));
}

// NINGUEM has no grants, so the restriction matches no unit. An empty result is not an error: the
// file is written with titles and headings and the usual end message appears. In the default Excel
// layout the headings sit in row 4, so the first data row would be 5.
void TestListingReport::exportOfNoRowsKeepsTitlesAndHeadings()
{
    auto w = window(QStringLiteral("NINGUEM"), QStringLiteral("O"));
    QVERIFY(w);
    w->box(QStringLiteral("CheckBox2"))->setChecked(false);
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 2, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 2, 28));
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"));
    QCOMPARE(cells.value("A3").value, QStringLiteral("Período: 01/02/2025 a 28/02/2025"));
    QCOMPARE(cells.value("J4").value, QStringLiteral("Fase"));
    QVERIFY(!cells.contains(QStringLiteral("A5")));
    QVERIFY(endMessage().startsWith(QStringLiteral("A planilha foi gravada em")));
}

// No program took the sheet: the user is told where the file was written, and it is there.
void TestListingReport::exportNoProgramTookNamesTheFile()
{
    // An opener that returns false stands for a workstation where nothing takes the file.
    SheetExport::setOpener([](const QString&) { return false; });
    auto w = window(QStringLiteral("NINGUEM"), QStringLiteral("O"));
    QVERIFY(w);
    const QString path = w->Exporta();
    // Puts a recording opener back before the result is checked, because a failing check leaves
    // the function at once and the next tests rely on m_opened.
    SheetExport::setOpener([this](const QString& p) {
        m_opened << p;
        return true;
    });
    QVERIFY(QFileInfo::exists(path));
    // Written is not failed: the message says where the file is and that nothing opened it.
    QCOMPARE(endMessage(), QStringLiteral("A planilha foi gravada em \"%1\".\nNão há programa de planilhas para abri-la "
                                          "nesta área de trabalho: abra o arquivo com o programa de sua escolha.")
                               .arg(QDir::toNativeSeparators(path)));
}

// Without a folder chosen the workbook goes to "Planilhas" in the data folder, as a file of the
// user's (not a hidden temporary one), and the end message names it.
void TestListingReport::exportLandsInTheWorkAreaAndSaysWhere()
{
    // Keeps the exports out of the real user's data folder. It is deleted when the function ends,
    // so the files must be checked before that.
    QTemporaryDir home;
    qputenv("VELMORA_HOME", home.path().toUtf8());
    SheetExport::setFolder({});
    auto w = window(QStringLiteral("MARIA"), QStringLiteral("O"));
    QVERIFY(w);
    const QString path = w->Exporta();
    // A second export in the same session must get a name of its own and leave the first file in
    // place.
    const QString second = w->Exporta();
    SheetExport::setFolder(m_dir.path());
    qunsetenv("VELMORA_HOME");

    const QString workArea = QDir(home.path()).filePath(QStringLiteral("Planilhas"));
    for (const QString& p : {path, second}) {
        QCOMPARE(QFileInfo(p).absolutePath(), workArea);
        QVERIFY2(!QFileInfo(p).fileName().startsWith(QLatin1Char('.')) && p.endsWith(QStringLiteral(".xlsx")), qPrintable(p));
    }
    QVERIFY(path != second);
    QCOMPARE(m_opened, (QStringList{path, second}));
    // The permissions any new file of the user gets.
    QFile plain(QDir(workArea).filePath(QStringLiteral("comum.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QCOMPARE(QFileInfo(path).permissions(), QFileInfo(plain.fileName()).permissions());
    // The expected permissions come from a file created beside the workbook, so they follow the
    // umask of the machine. Group read is checked as well, since a temporary file usually grants
    // access to its owner alone.
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadGroup);
    QCOMPARE(ReadBack::xlsxCells(path).value("A1").value, QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"));
    // Two exports mean two messages, which endMessage() would report as a mismatch, so the list is
    // compared directly.
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("A planilha foi gravada em \"%1\".").arg(path),
                                              QStringLiteral("A planilha foi gravada em \"%1\".").arg(second)}));
}

void TestListingReport::longTextIsCutToTheCellLimitAndTold_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// A text longer than a cell of the sheet holds (a contract's object of 40,000 characters) is
// written up to the limit instead of leaving the cell empty, and the end message names the cell.
void TestListingReport::longTextIsCutToTheCellLimitAndTold()
{
    QFETCH(bool, calc);
    QString object;
    // Numbered groups of six characters ("00000 00001 ...") make a shifted or repeated piece
    // visible, which a single repeated letter would hide. 6667 groups give 40002 characters, and
    // the truncation brings them to 40000.
    for (int i = 0; object.size() < 40000; ++i)
        object += QStringLiteral("%1 ").arg(i, 5, 10, QLatin1Char('0'));
    object.truncate(40000);
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = ? where CONTRATO = '002/2025'"), {object.toLatin1()}));
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = 'Papel' where CONTRATO = '001/2025'")));

    ListingDeclaration d;
    d.formName = QStringLiteral("TFormObjetos");
    d.caption = QStringLiteral("Objetos dos contratos");
    d.panelTitle = QStringLiteral("OBJETOS DOS CONTRATOS");
    d.queryName = QStringLiteral("qObjetos");
    d.select = QStringLiteral("select CONTRATO, OBJETO from REGISTRO");
    // A condition that is true for each row, so that clauses beginning with "and" can be appended
    // without a special case for the first one.
    d.where = QStringLiteral(" where (1 = 1) ");
    d.order = QStringLiteral(" order by CONTRATO");
    // No unit clause at all, so the three contracts are listed whatever the user is granted.
    d.restriction = UnitRestriction::None;
    d.report.title = QStringLiteral("OBJETOS");
    d.report.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 40)});
    d.sheetTitle = QStringLiteral("Objetos");
    d.sheetColumns = {{QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), SheetValue::Text, {}},
                      {QStringLiteral("OBJETO"), QStringLiteral("Objeto"), SheetValue::Text, {}}};
    m_state = SharedState();
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.UsuarioTipo = QStringLiteral("A");
    ListingReportWindow w(d, m_state, m_connection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.calcBox()->setChecked(calc);
    const QString path = w.Exporta();
    QVERIFY(!path.isEmpty());

    // Headings in row 5 (Calc) or 4 (Excel); 001/2025, 002/2025, 003/2026 below them.
    const int first = calc ? 6 : 5;
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value(QStringLiteral("B%1").arg(first)).value, QStringLiteral("Papel"));
    const QString cut = cells.value(QStringLiteral("B%1").arg(first + 1)).value;
    QCOMPARE(cut.size(), 32767);
    // 32767 is 5461 groups of six plus one character, so the cut falls inside a group. Comparing
    // with left() shows that the start is kept and no mark is added for the missing part.
    QCOMPARE(cut, object.left(32767));
    // The row after the long text is still in its place, so the cut does not disturb what follows.
    QCOMPARE(cells.value(QStringLiteral("A%1").arg(first + 2)).value, QStringLiteral("003/2026"));
    // The cell is named by its place in the sheet, which depends on the layout: B7 in Calc, B6 in
    // Excel.
    QCOMPARE(endMessage(), QStringLiteral("A planilha foi gravada em \"%1\".\nO texto da célula B%2 passava de 32.767 "
                                          "caracteres, o limite de uma célula, e foi gravado só até esse limite.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(first + 1));
    // The database serves the whole run, and initTestCase gives OBJETO no value, so the column is
    // emptied again for the tests that follow.
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = null")));
}

// A listing of its own made of nothing but a declaration: its filter, statement, report and sheet.
void TestListingReport::anotherListingIsADeclaration()
{
    // The amounts differ so that a total shows which contracts it includes. 003/2026 shares the
    // type SERVICOS with 001/2025; if the restriction let it through, that total would be 1,334.50
    // and not 1,234.50.
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set TOTALCT = 1234.5 where CONTRATO = '001/2025'")));
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set TOTALCT = 100 where CONTRATO <> '001/2025'")));
    ListingDeclaration d;
    d.formName = QStringLiteral("TFormTeste");
    d.caption = QStringLiteral("Relação de contratos por tipo");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTRATOS POR TIPO");
    d.queryName = QStringLiteral("qContratos");
    d.select = QStringLiteral("select ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, TOTALCT from REGISTRO");
    d.where = QStringLiteral(" where (1 = 1) ");
    // The order begins with TIPO, the field the report groups by, so the contracts of one type
    // come together under one header and one total.
    d.order = QStringLiteral(" order by TIPO, CONTRATO");
    // The name vTipo appears in the clause and again as the parameter, and the two must agree for
    // the value to be bound. The test leaves the list on its "all" item, so the clause plays no
    // part in the rows checked below.
    d.filters = {ListingFilter::list(QStringLiteral("ComboBox1"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                                     QStringLiteral("select TIPO from TIPO order by tipo"), QStringLiteral(" and TIPO = :vTipo"),
                                     QStringLiteral("vTipo"), 5, QStringLiteral("SpeedButton1"))};
    // Unlike in the phases listing, administrators are restricted too. The user below is of type
    // "A" to prove it, and the clause is needed here because this declaration brings its own table
    // names.
    d.restriction = UnitRestriction::Everyone;
    d.restrictionClause = QStringLiteral(" and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
    d.report.title = QStringLiteral("CONTRATOS POR TIPO");
    d.report.headings = ReportBand::of({ReportItem::label(QStringLiteral("Contrato"), 0, 40),
                                        ReportItem::label(QStringLiteral("Valor"), 60, 40).right()});
    ReportGroup type;
    type.field = QStringLiteral("TIPO");
    type.header = ReportBand::of({ReportItem::value(QStringLiteral("TIPO"), 0, 100).bolded()});
    // The sum is given no number format, yet the printed totals are expected with two decimals and
    // a thousands separator.
    type.footer = ReportBand::of({ReportItem::sum(QStringLiteral("Total do tipo:"), QStringLiteral("TOTALCT"), 40, 60)});
    d.report.groups = {type};
    d.report.detail = ReportBand::of({ReportItem::value(QStringLiteral("CONTRATO"), 0, 40),
                                      ReportItem::value(QStringLiteral("TOTALCT"), 60, 40).formatted(QStringLiteral("#,###,###,##0.00")).right()});
    d.report.summary = ReportBand::of({ReportItem::count(QStringLiteral("Total de registros:"), QStringLiteral("CONTRATO"), 0, 60)});
    d.sheetTitle = QStringLiteral("Contratos por tipo");
    d.sheetColumns = {{QStringLiteral("CONTRATO"), QStringLiteral("Contrato"), SheetValue::Text, {}},
                      {QStringLiteral("TOTALCT"), QStringLiteral("Valor"), SheetValue::Money, {}}};

    m_state = SharedState();
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.UsuarioTipo = QStringLiteral("A");
    ListingReportWindow w(d, m_state, m_connection);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("TFormTeste"));
    // The "all" item plus the two types in table TIPO, OBRAS and SERVICOS.
    QCOMPARE(w.list(QStringLiteral("ComboBox1"))->count(), 3);

    const QString path = m_dir.filePath(QStringLiteral("tipos.pdf"));
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w.Imprime());
    const QString text = ReadBack::pdfText(path);
    // Restricted for administrators too: MARIA's units hold the first two contracts only.
    for (const char* expected : {"CONTRATOS POR TIPO", "Período: todos", "OBRAS", "SERVICOS", "Total do tipo: 1,234.50",
                                 "Total do tipo: 100.00", "Total de registros: 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!text.contains(QStringLiteral("003/2026")));

    const QString sheet = w.Exporta();
    const auto cells = ReadBack::xlsxCells(sheet);
    QCOMPARE(cells.value("A2").value, QStringLiteral("Contratos por tipo"));
    QCOMPARE(cells.value("B4").value, QStringLiteral("Valor"));
    // Excel layout, so data starts in row 5. OBRAS sorts before SERVICOS, which puts 002/2025
    // ahead of 001/2025 and the amount 1234.5 in B6.
    QCOMPARE(cells.value("A5").value, QStringLiteral("002/2025"));
    // A Money column must hold a number, not the formatted text that the report prints.
    QVERIFY(cells.value("B6").number);
    QCOMPARE(cells.value("B6").value.toDouble(), 1234.5);
}

// Supplies main() and runs the slots in the order they are declared; a slot with a partner ending
// in _data runs once for each row of it. The include after it is needed because a class with
// Q_OBJECT is defined in a .cpp and not in a header.
QTEST_MAIN(TestListingReport)
#include "tst_listingreport.moc"
