// The listings of price adjustments (TForm82), evaluations (TForm84) and designated managers and
// inspectors (TForm87) on a real database: statements per panel state, the phase rule, empty
// dates, and the labels and rows of what they print read back with pdftotext.
#include "AdjustmentEvaluationListings.h"

#include "ListingHooks.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// Read once at start-up, so the fixture rows, the bound dates and the expected print lines are all
// counted from the same day.
const QDate kToday = QDate::currentDate();
// What an empty period edit binds. The fixture contracts were signed in 2025, so a period that
// starts and ends on this day matches none of them.
const QDate kZeroDate(1899, 12, 30);

// Compared character for character, so the double space, the line breaks and the mixed case all
// count. An adjustment is joined to its contract on year, contract and entity together, and both
// ends of the period are inclusive.
const QString kAdjustmentsBase = QStringLiteral(
    "select Reajustes.*, Registro.Tipo, Registro.UnidadeNegocio, Registro.NaturezaDesp  From Reajustes, registro\n"
    " where (reajustes.Ano=registro.Ano) and (reajustes.Contrato=Registro.contrato) and (reajustes.entidade=registro.entidade)\n"
    " and (reajustes.Data >= :vDat) and (reajustes.Data <= :vDet)");
// Expected for user type O only, after the panel's own conditions and before the order. MARIA's
// single RESTRITO row names SAUDE, which leaves her contract 002/2025 and hides 001/2025.
const QString kRestriction =
    QStringLiteral("\n and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
// The period tests the contract's signing date, not the date of the designation. The trailing
// blank before the closing quote is part of the expected text.
const QString kDesignationsBase = QStringLiteral(
    "select GestorContrato.*, Responsaveis.Matricula, Responsaveis.Funcao, Registro.DataCelebra, registro.PROCESSO2 From "
    "GestorContrato, Responsaveis, Registro \n"
    " where (GestorContrato.Responsavel=Responsaveis.Responsavel) and (GestorContrato.Ano=Registro.Ano) and "
    "(GestorContrato.Entidade=Registro.Entidade)  and (GestorContrato.Contrato=Registro.Contrato)\n"
    " and (Registro.DataCelebra >= :vDat) and (Registro.DataCelebra <= :vDet) ");

// TForm82's panel: the period, then type, unit, entity and nature lists, then the order.
ListingState adjustmentsPanel(const QString& type, int order, const QString& entity = QStringLiteral("Todas as entidades"),
                              const QString& contractType = QStringLiteral("Todos os tipos"))
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    // The values are found by position, so their order here has to match the order of the filters
    // in the declaration.
    s.values.resize(6);
    s.values[0].from = kToday.addDays(-30);
    s.values[0].to = kToday;
    s.values[1].text = contractType;
    s.values[2].text = QStringLiteral("Todas as unidades de negócio");
    s.values[3].text = entity;
    s.values[4].text = QStringLiteral("Todas as naturezas de despesa");
    // Zero-based index into the order choices; -1 means none is chosen and leaves ORDER BY out.
    s.values[5].choice = order;
    return s;
}

// An invalid QDate stands for an empty date edit. Role 0 adds no condition, 1 binds "G" and 2
// binds "F".
ListingState designationsPanel(const QString& type, const QDate& from, const QDate& to, int role)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    s.values.resize(2);
    s.values[0].from = from;
    s.values[0].to = to;
    s.values[1].choice = role;
    return s;
}

// Makes the text of a PDF comparable: blank lines go and each run of spaces becomes one, so column
// widths don't matter. An empty cell leaves no trace either, so a row with no ordinance reads "Rui
// Fiscal M-2 F P-1 ...".
QStringList simplifiedLines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

} // namespace

// Needed to carry a ListingState through addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ListingState)

class TestAdjustmentListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the tests and skips them all if it fails; init and cleanup run
    // around each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a _data slot with its test by name, so the two must be renamed together.
    void adjustmentsStatementPerPanelState_data();
    void adjustmentsStatementPerPanelState();
    void everyAdjustmentOrderReads();
    void adjustmentsPrintShowsTheAllTexts();
    void evaluationsPhaseRule_data();
    void evaluationsPhaseRule();
    void evaluationsPrintEverySection();
    void designationsStatementPerPanelState_data();
    void designationsStatementPerPanelState();
    void designationsEmptyDatesAndRoles();

private:
    // Can return null, so callers check the result before using it.
    std::unique_ptr<ListingReportWindow> window(ListingDeclaration (*declare)(), const QString& type = QStringLiteral("A"));
    // Returns one entry per row, or a single entry with the error text when the statement fails.
    QStringList column(const ListingQuery& q, const QString& field);
    QString print(ListingReportWindow& w, const QString& name);

    TestDatabase m_db;
    // The name, not a handle: windows and queries look the open connection up by it.
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    // Holds the printed PDFs and is deleted with the fixture.
    QTemporaryDir m_dir;
};

void TestAdjustmentListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // The three columns that tie adjustments, evaluations and designations to their contract.
    auto key = [](const char* contract, const char* entity) {
        return QVariantMap{{"ANO", 2025}, {"CONTRATO", contract}, {"ENTIDADE", entity}};
    };
    // Takes the row by value, so alfa and beta stay bare keys and can be reused for every table.
    auto with = [](QVariantMap row, const QVariantMap& more) {
        row.insert(more);
        return row;
    };
    // The two contracts differ in everything a filter tests: alfa is OBRAS, Serviços and phase 0,
    // beta is SAUDE, Obras and phase 999. One surviving row therefore tells which condition was
    // applied.
    const QVariantMap alfa = key("001/2025", "ALFA LTDA");
    const QVariantMap beta = key("002/2025", "BETA SA");
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}}},
        {"TIPO", {{"TIPO", "Serviços"}}},
        {"TIPO", {{"TIPO", "Obras"}}},
        {"REGISTRO", with(alfa, {{"UNIDADENEGOCIO", "OBRAS"}, {"TIPO", "Serviços"}, {"ATIVO", 0},
                                 {"DATACELEBRA", QDate(2025, 3, 10)}, {"PROCESSO2", "P-1"}})},
        {"REGISTRO", with(beta, {{"UNIDADENEGOCIO", "SAUDE"}, {"TIPO", "Obras"}, {"ATIVO", 999},
                                 {"DATACELEBRA", QDate(2025, 4, 1)}, {"PROCESSO2", "P-2"}})},
        {"REAJUSTES", with(alfa, {{"DATA", kToday.addDays(-10)}, {"INDICADOR", "IPCA"}, {"VLORIGINAL", 1000},
                                  {"PERCENTUAL", 5.5}, {"VLATUAL", 1055}})},
        {"REAJUSTES", with(beta, {{"DATA", kToday.addDays(-5)}, {"INDICADOR", "IGPM"}, {"VLORIGINAL", 2000},
                                  {"PERCENTUAL", 3}, {"VLATUAL", 2060}})},
        // Outside the period the window opens with.
        {"REAJUSTES", with(alfa, {{"DATA", kToday.addDays(-60)}, {"INDICADOR", "INPC"}, {"VLORIGINAL", 900},
                                  {"PERCENTUAL", 1}, {"VLATUAL", 909}})},
        {"ANALISE", with(alfa, {{"DATA", kToday.addDays(-3)}, {"NOTA", 8.5},
                                {"PTOSFORTES", QByteArray("Prazo cumprido")}})},
        {"ANALISE", with(beta, {{"DATA", kToday.addDays(-2)}, {"NOTA", 6},
                                {"COMENTARIOS", QByteArray("{\\rtf1\\ansi Entregas \\b atrasadas\\b0}")}})},
        {"RESPONSAVEIS", {{"RESPONSAVEL", "Ana Gestora"}, {"MATRICULA", "M-1"}}},
        {"RESPONSAVEIS", {{"RESPONSAVEL", "Rui Fiscal"}, {"MATRICULA", "M-2"}}},
        {"GESTORCONTRATO", with(alfa, {{"RESPONSAVEL", "Ana Gestora"}, {"TIPO", "G"}, {"TIPOGESTOR", "Titular"},
                                       {"PORTARIA", "Port. 12"}, {"DTPORTARIA", QDate(2025, 3, 15)}})},
        {"GESTORCONTRATO", with(alfa, {{"RESPONSAVEL", "Rui Fiscal"}, {"TIPO", "F"}})},
        {"GESTORCONTRATO", with(beta, {{"RESPONSAVEL", "Rui Fiscal"}, {"TIPO", "F"}, {"PORTARIA", "Port. 20"}})},
    };
    // The check returns at the first row that can't be inserted and names its table.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    // From here on, messages go to m_prompter, which is how the tests can assert that none was
    // shown.
    installListingHooks(m_prompter, m_dir.path());
}

void TestAdjustmentListings::cleanupTestCase()
{
    // Runs while m_prompter and m_dir, which were handed to the hooks, still exist.
    removeListingHooks();
}

void TestAdjustmentListings::init()
{
    // Without this, a message from an earlier test would break a later check that no text was
    // shown.
    m_prompter.clear();
}

void TestAdjustmentListings::cleanup()
{
    // Runs after a failed test too, so a preview handler set while printing can't carry over into
    // the next one.
    setReportPreviewHandler({});
}

std::unique_ptr<ListingReportWindow> TestAdjustmentListings::window(ListingDeclaration (*declare)(), const QString& type)
{
    // Opens the window as MARIA with the given user type. The declaration is built inside the
    // factory, so each window gets its own.
    auto w = showListingAs(m_state, QStringLiteral("MARIA"), type,
                           [&] { return std::make_unique<ListingReportWindow>(declare(), m_state, m_connection); });
    // The file is named after the window, so tests that open the same listing write the same
    // screenshot name.
    if (w)
        saveScreenshot(*w, w->objectName() + QStringLiteral(".png"));
    return w;
}

QStringList TestAdjustmentListings::column(const ListingQuery& q, const QString& field)
{
    QSqlQuery s(QSqlDatabase::database(m_connection));
    // Failures come back as a list entry, not as an empty list. Some data rows expect no rows at
    // all, and an empty list would let a broken statement pass there.
    if (!s.prepare(q.sql))
        return {QStringLiteral("prepare failed: ") + s.lastError().text()};
    // The parameter names are stored without the colon that the placeholders carry in the
    // statement.
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec())
        return {QStringLiteral("exec failed: ") + s.lastError().text()};
    QStringList got;
    // QSqlRecord::indexOf ignores case, so an upper-case field name also finds a column the driver
    // reports in another case. Duplicates are kept, in the order read.
    while (s.next())
        got << s.value(s.record().indexOf(field)).toString();
    return got;
}

QString TestAdjustmentListings::print(ListingReportWindow& w, const QString& name)
{
    // Printing again under the same name reuses the path, as the designations test does with
    // gestores.pdf.
    return printedText(w, m_dir.filePath(name));
}

// Each row gives a panel state, its exact statement and parameters, and the index names it should
// read. Sorting by type puts "Obras" (beta, IGPM) before "Serviços" (alfa, IPCA).
void TestAdjustmentListings::adjustmentsStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("indexes");
    // The parameters are a list, not a map, so their order is compared too: the period first, then
    // the filters or the user.
    const Params period{{"vDat", kToday.addDays(-30)}, {"vDet", kToday}};
    // No order chosen: no ORDER BY at all.
    QTest::newRow("opening") << adjustmentsPanel("A", -1) << kAdjustmentsBase + "\n" << period << QStringList();
    // The type alone, without the date as a second key.
    QTest::newRow("by type") << adjustmentsPanel("A", 5) << kAdjustmentsBase + "\n Order By Tipo" << period
                             << QStringList{"IGPM", "IPCA"};
    // Both adjustments fall in the period, but the restriction leaves only beta's IGPM.
    QTest::newRow("by date, operator") << adjustmentsPanel("O", 0) << kAdjustmentsBase + kRestriction + "\n Order By Data, Contrato"
                                       << (Params(period) << QPair<QString, QVariant>{"USUARIO", QStringLiteral("MARIA")})
                                       << QStringList{"IGPM"};
    // The type condition precedes the entity one, as the filters do on the panel. Alfa also has an
    // INPC adjustment, but at 60 days old it lies outside the 30-day period.
    QTest::newRow("entity and type") << adjustmentsPanel("A", 8, "ALFA LTDA", "Serviços")
                                     << kAdjustmentsBase + "\n and (Registro.Tipo = :vTipo)\n and (Reajustes.Entidade = :vEntidade) "
                                                           "\n Order By Indicador"
                                     << (Params(period) << QPair<QString, QVariant>{"vTipo", QStringLiteral("Serviços")}
                                                        << QPair<QString, QVariant>{"vEntidade", QStringLiteral("ALFA LTDA")})
                                     << QStringList{"IPCA"};
}

void TestAdjustmentListings::adjustmentsStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, indexes);
    // Built from the declaration and the state alone, with no window. The text and parameters are
    // compared first, then the statement is run on the real database.
    const ListingQuery q = buildListingQuery(adjustmentsListing(), state);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QStringList got = column(q, QStringLiteral("INDICADOR"));
    // An empty list marks a state without an order here, not one without rows.
    if (indexes.isEmpty()) {
        // Unordered: the two of the period, in whatever order the database gives them.
        got.sort();
        QCOMPARE(got, (QStringList{"IGPM", "IPCA"}));
    } else {
        QCOMPARE(got, indexes);
    }
}

void TestAdjustmentListings::everyAdjustmentOrderReads()
{
    // Each of the nine orders names columns the joined statement can sort by.
    const ListingDeclaration d = adjustmentsListing();
    // Taken from the declaration, so an added or removed order fails the count below instead of
    // going untested.
    const int items = int(d.filters[d.indexOf(QStringLiteral("RadioGroup1"))].choices.size());
    QCOMPARE(items, 9);
    for (int order = 0; order < items; ++order) {
        const QStringList got = column(buildListingQuery(d, adjustmentsPanel("A", order)), QStringLiteral("INDICADOR"));
        // Two rows are the adjustments inside the period. A failed statement gives a list of one,
        // so it is caught here too, and the message shows the order and the error.
        QVERIFY2(got.size() == 2, qPrintable(QString::number(order) + QLatin1Char(' ') + got.join(QLatin1Char(','))));
    }
}

void TestAdjustmentListings::adjustmentsPrintShowsTheAllTexts()
{
    // Nothing on the panel is touched, so this prints the state the window opens with.
    auto w = window(&adjustmentsListing);
    QVERIFY(w);
    const QString period =
        QStringLiteral("Período: ") + Formats::date(kToday.addDays(-30)) + QStringLiteral(" a ") + Formats::date(kToday);
    const QStringList lines = simplifiedLines(print(*w, QStringLiteral("reajustes.pdf")));
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("RELAÇÃO DE REAJUSTES CONTRATUAIS")), qPrintable(all));
    // Labels printed side by side come back as one line, so the whole line has to match.
    QVERIFY(lines.contains(period + QStringLiteral(" Unidade de Negócio: Todas as unidades de negócio Tipo de contrato: Todos os tipos")));
    QVERIFY(lines.contains(QStringLiteral("Natureza da despesa: Todas as naturezas de despesa Entidade: Todas as entidades")));
    QVERIFY(lines.contains(QStringLiteral("DT REAJUSTE CONTRATO ENTIDADE VL ORIGINAL ÍNDICE PERC VL ATUALIZADO")));
    // 1000 prints with a thousands comma and two decimals, 5.5 as "5.50 %". Each row is looked up
    // on its own because the opening state sets no order.
    QVERIFY(lines.contains(Formats::date(kToday.addDays(-10)) + QStringLiteral(" 001/2025 ALFA LTDA 1,000.00 IPCA 5.50 % 1,055.00")));
    QVERIFY(lines.contains(Formats::date(kToday.addDays(-5)) + QStringLiteral(" 002/2025 BETA SA 2,000.00 IGPM 3.00 % 2,060.00")));
    // INPC belongs to the adjustment of 60 days ago, before the period starts.
    QVERIFY(!all.contains(QStringLiteral("INPC")));
    QVERIFY(m_prompter.texts().isEmpty());
}

// A ticked box lists every phase; a cleared one lists only the picked phase. Contract 001/2025 has
// ATIVO 0 and 002/2025 has 999, the number "Contrato SUSPENSO" selects.
void TestAdjustmentListings::evaluationsPhaseRule_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QStringList>("contracts");
    QTest::newRow("all phases") << true << QString() << QStringList{"001/2025", "002/2025"};
    // Cleared without a pick: the active phase, number 0.
    QTest::newRow("cleared, nothing picked") << false << QString() << QStringList{"001/2025"};
    QTest::newRow("suspended picked") << false << QStringLiteral("Contrato SUSPENSO") << QStringList{"002/2025"};
    // Neither contract is in this phase, so the pick has to give an empty list and not fall back
    // to all.
    QTest::newRow("closed picked") << false << QStringLiteral("Contrato ENCERRADO") << QStringList();
    // The pick stays in the combo box, but the ticked box overrides it.
    QTest::newRow("picked, ticked again") << true << QStringLiteral("Contrato SUSPENSO") << QStringList{"001/2025", "002/2025"};
}

void TestAdjustmentListings::evaluationsPhaseRule()
{
    QFETCH(bool, ticked);
    QFETCH(QString, picked);
    QFETCH(QStringList, contracts);
    auto w = window(&evaluationsListing);
    QVERIFY(w);
    QCheckBox* box = w->box(QStringLiteral("CheckBox3"));
    auto* phases = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
    QVERIFY(box && phases);
    // The window opens with all phases ticked and the phase list disabled.
    QVERIFY(box->isChecked());
    QVERIFY(!phases->isEnabled());
    // Cleared for every data row, even those that end ticked, because the list can only be picked
    // from while the box is clear.
    box->setChecked(false);
    QVERIFY(phases->isEnabled());
    if (!picked.isEmpty()) {
        const int item = phases->findText(picked);
        QVERIFY(item >= 0);
        phases->setCurrentIndex(item);
        // setCurrentIndex doesn't emit activated, which Qt sends only for a user's choice, so the
        // test sends it itself.
        emit phases->activated(item);
    }
    // Changes nothing for the rows that stay cleared; for the others it ticks the box after the
    // pick.
    box->setChecked(ticked);
    // Runs the filter, after which query() holds the rows read below.
    QVERIFY(w->Filtro());
    QStringList got;
    for (int r = 0; r < w->query()->recordCount(); ++r)
        got << w->query()->value(r, w->query()->fieldIndex(QStringLiteral("CONTRATO"))).toString();
    QCOMPARE(got, contracts);
}

void TestAdjustmentListings::evaluationsPrintEverySection()
{
    auto w = window(&evaluationsListing);
    QVERIFY(w);
    const QStringList lines = simplifiedLines(print(*w, QStringLiteral("avaliacoes.pdf")));
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("AVALIAÇÕES REALIZADAS")), qPrintable(all));
    QVERIFY(lines.contains(QStringLiteral("Período: ") + Formats::date(kToday.addDays(-30)) + QStringLiteral(" a ") +
                           Formats::date(kToday)));
    // The heading and the row are matched as whole lines; the grade 8.5 prints as 8.50.
    QVERIFY(lines.contains(QStringLiteral("DATA CONTRATO ENTIDADE NOTA")));
    QVERIFY(lines.contains(Formats::date(kToday.addDays(-3)) + QStringLiteral(" 001/2025 ALFA LTDA 8.50")));
    // Each evaluation prints all five sections, empty memos too, in their order.
    const QStringList sections{"PONTOS FORTES", "PONTOS FRACOS", "OPORTUNIDADES", "AMEAÇAS", "COMENTÁRIOS"};
    // Two evaluations, so each heading has to appear twice, though each fixture row fills only one
    // memo.
    for (const QString& s : sections)
        QCOMPARE(lines.count(s), 2);
    // The first evaluation's memo takes one line. Its empty PONTOS FRACOS would leave only blank
    // lines, which are dropped, so that heading follows at first + 2.
    const int first = lines.indexOf(QStringLiteral("PONTOS FORTES"));
    QCOMPARE(lines.value(first + 1), QStringLiteral("Prazo cumprido"));
    QCOMPARE(lines.value(first + 2), QStringLiteral("PONTOS FRACOS"));
    // This memo is stored as RTF with "atrasadas" in bold. It has to print as plain words, and the
    // next check makes sure no control codes come through.
    QVERIFY(lines.contains(QStringLiteral("Entregas atrasadas")));
    QVERIFY(!all.contains(QStringLiteral("{\\rtf")));
}

void TestAdjustmentListings::designationsStatementPerPanelState_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("people");
    // The order closes the statement; the role condition comes before the restriction, and both
    // follow the period.
    const QString order = QStringLiteral("\n order by GestorContrato.Responsavel");
    const QString role = QStringLiteral("\n and (GestorContrato.Tipo = :vTipo) ");
    const QDate from(2025, 1, 1);
    const QDate to(2025, 12, 31);
    // Empty dates bind the edits' zero date to both ends: nothing is listed.
    QTest::newRow("opening, empty dates") << designationsPanel("A", QDate(), QDate(), 0) << kDesignationsBase + order
                                          << Params{{"vDat", kZeroDate}, {"vDet", kZeroDate}} << QStringList();
    // One row per designation, not per person: Rui Fiscal is named on both contracts and so
    // appears twice.
    QTest::newRow("both roles") << designationsPanel("A", from, to, 0) << kDesignationsBase + order
                                << Params{{"vDat", from}, {"vDet", to}}
                                << QStringList{"Ana Gestora", "Rui Fiscal", "Rui Fiscal"};
    QTest::newRow("managers") << designationsPanel("A", from, to, 1) << kDesignationsBase + role + order
                              << Params{{"vDat", from}, {"vDet", to}, {"vTipo", QStringLiteral("G")}}
                              << QStringList{"Ana Gestora"};
    // Rui inspects both contracts, but MARIA may see only SAUDE, so just the one on 002/2025 is
    // left.
    QTest::newRow("inspectors, operator") << designationsPanel("O", from, to, 2) << kDesignationsBase + role + kRestriction + order
                                          << Params{{"vDat", from}, {"vDet", to}, {"vTipo", QStringLiteral("F")},
                                                    {"USUARIO", QStringLiteral("MARIA")}}
                                          << QStringList{"Rui Fiscal"};
}

void TestAdjustmentListings::designationsStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, people);
    const ListingQuery q = buildListingQuery(designationsListing(), state);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    // No sorting is needed, as the statement always orders by person. For the row that expects
    // nobody, a failed statement still shows up, as column returns its error text.
    QCOMPARE(column(q, QStringLiteral("RESPONSAVEL")), people);
}

void TestAdjustmentListings::designationsEmptyDatesAndRoles()
{
    auto w = window(&designationsListing);
    QVERIFY(w);
    // Radio buttons are found by group name and zero-based position, so position 2 is
    // RadioButton3.
    QVERIFY(w->radio(QStringLiteral("Tipo"), 0)->isChecked());
    QCOMPARE(w->radio(QStringLiteral("Tipo"), 2)->objectName(), QStringLiteral("RadioButton3"));
    // Printed as it opens: both dates empty, headers only, no message.
    QStringList lines = simplifiedLines(print(*w, QStringLiteral("gestores.pdf")));
    QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("RELAÇÃO DE GESTORES FISCAIS")), qPrintable(all));
    // What remains of the label when both dates print blank and the spaces are collapsed. With
    // both roles chosen, no "Tipo:" text follows it.
    QVERIFY(lines.contains(QStringLiteral("Período: a")));
    QVERIFY2(lines.contains(QStringLiteral("RESPONSÁVEL MATRÍCULA TIP FUNÇÃO PORTARIA DT DESIGNAÇÃO PROCESSO CONTRATO ENTIDADE DT "
                                           "CELEBRADO")),
             qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("Gestora")));
    QVERIFY(m_prompter.texts().isEmpty());

    // The same window is used from here on, so each print must read the panel again and not repeat
    // the earlier rows.
    w->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(2025, 1, 1));
    w->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2025, 12, 31));
    // click() goes through the button as a user would, so the button's own signals fire.
    w->radio(QStringLiteral("Tipo"), 2)->click();
    lines = simplifiedLines(print(*w, QStringLiteral("gestores.pdf")));
    all = lines.join(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Período: 01/01/2025 a 31/12/2025 Tipo: F - Fiscais")));
    // This designation has no ordinance number or date, so the process follows the role letter
    // directly. The last date is the contract's signing date.
    QVERIFY(lines.contains(QStringLiteral("Rui Fiscal M-2 F P-1 001/2025 ALFA LTDA 10/03/2025")));
    QVERIFY(lines.contains(QStringLiteral("Rui Fiscal M-2 F Port. 20 P-2 002/2025 BETA SA 01/04/2025")));
    QVERIFY(!all.contains(QStringLiteral("Ana Gestora")));
    // Moving from inspectors to managers has to replace the role condition; if both applied, no
    // row would be left.
    w->radio(QStringLiteral("Tipo"), 1)->click();
    lines = simplifiedLines(print(*w, QStringLiteral("gestores.pdf")));
    QVERIFY(lines.contains(QStringLiteral("Período: 01/01/2025 a 31/12/2025 Tipo: G - Gestores")));
    // The filled-in counterpart: "Titular" is the row's TIPOGESTOR, and 15/03/2025 is the date of
    // the ordinance, apart from the signing date at the end.
    QVERIFY(lines.contains(QStringLiteral("Ana Gestora M-1 G Titular Port. 12 15/03/2025 P-1 001/2025 ALFA LTDA 10/03/2025")));
}

// Creates the QApplication that the windows need and runs the slots. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestAdjustmentListings)
#include "tst_adjustmentlistings.moc"
