// The contract listings by payment base day (TForm117), filing place (TForm118) and validity
// (TForm125), run on a real database: their statements per panel state, what they print read back
// with pdftotext and their sheets read back cell by cell in both layouts.
#include "ContractFilingListings.h"

#include "ListingHooks.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "startup/SharedState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// Texts a list shows when it is not narrowed down. dayPanel() takes the first three as defaults,
// so a panel built without naming a unit, nature or type is expected to give a statement without
// those clauses.
const QString kAllUnits = QStringLiteral("Todas as unidades de negócio");
const QString kAllNatures = QStringLiteral("Todas as naturezas de despesa");
const QString kAllTypes = QStringLiteral("Todos os tipos");
const QString kAllEntities = QStringLiteral("Todas as entidades");

// Expected statements are written out in full and compared as whole strings, so line breaks,
// doubled words and trailing blanks count. The null test here is what keeps contract 005/2024,
// which has no base day, out of the lists below.
const QString kDayBase = QStringLiteral(
    "select DIABASEPAGTO, ANO, CONTRATO, ENTIDADE, DTINICIO, UNIDADENEGOCIO, VLINICIAL, ATIVO from registro\n"
    " where (DIABASEPAGTO is not null) ");
// The day comes first and the entity breaks ties: 001/2025 and 003/2025 share day 10, and ALFA
// sorts before BETA.
const QString kDayOrder = QStringLiteral("\n order By DIABASEPAGTO, ENTIDADE");
// Expected in both the payment day and the validity statement, after the filters and before the
// order. The data rows want it for user types "O" and "C" and not for "A".
const QString kRestriction =
    QStringLiteral("\n and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
// Two conditions, two exclusions in the test data: 004/2024 has no signing date, and 002/2025 has
// ATIVO 1, the value bound to :eAtivo.
const QString kValidityBase = QStringLiteral("Select * From Registro\n where (DataCelebra is not null)\n and (Ativo <> :eAtivo)");

// TForm117's panel: "Mostrar", "Modalidade", the two day edits and the three lists.
ListingState dayPanel(const QString& type, int show, int days, const QString& low, const QString& high,
                      const QString& unit = kAllUnits, const QString& nature = kAllNatures,
                      const QString& contractType = kAllTypes)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    // Positions follow the filters of the declaration. The two day edits are separate entries: the
    // lower day is the lowText of entry 2, the upper day the highText of entry 3, and the other
    // half of each stays empty.
    s.values.resize(6);
    s.values[0].choice = show;
    s.values[1].choice = days;
    s.values[2].lowText = low;
    s.values[2].highText = high;
    s.values[3].text = unit;
    s.values[4].text = nature;
    s.values[5].text = contractType;
    return s;
}

ListingState orderPanel(const QString& type, int order)
{
    ListingState s;
    s.userName = QStringLiteral("MARIA");
    s.userType = type;
    // This panel has one filter, the choice of the order, so the index passed in is the whole
    // state apart from the user.
    s.values.resize(1);
    s.values[0].choice = order;
    return s;
}

// Makes text from a PDF comparable: blank lines go, and simplified() trims each line and turns
// every run of white space into one blank. Column gaps of any width thus read as "ALFA LTDA 2025
// 001/2025", whatever spacing pdftotext gave.
QStringList simplifiedLines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

// Builds a sheet reference such as "B6" from 'B' and 6. The column is a single character, so this
// reaches as far as column Z.
QString cell(char column, int row)
{
    return QString(QLatin1Char(column)) + QString::number(row);
}

} // namespace

// Lets a ListingState travel inside a QVariant, which is how QTest carries data columns to QFETCH.
// The macro specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(ListingState)

class TestFilingListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls these four by name: initTestCase() and cleanupTestCase() once around the whole
    // run, init() and cleanup() around each test and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the suffix,
    // which then runs once per row.
    void paymentDayStatementPerPanelState_data();
    void paymentDayStatementPerPanelState();
    void dayEditsOnLeaving_data();
    void dayEditsOnLeaving();
    void paymentDayGroupsTotalsAndStatus();
    void filingPrintFollowsTheUser();
    void filingSheetCellByCell_data();
    void filingSheetCellByCell();
    void validityStatementPerOrder_data();
    void validityStatementPerOrder();
    void validitySheetCellByCell_data();
    void validitySheetCellByCell();
    void validityPrintAndEmptyExport();

private:
    // Takes the function that makes the declaration, not the declaration itself, so each window
    // gets a freshly built one.
    std::unique_ptr<ListingReportWindow> window(ListingDeclaration (*declare)(), const QString& user = QStringLiteral("MARIA"),
                                                const QString& type = QStringLiteral("A"));
    QStringList contracts(const ListingQuery& q);
    QString print(ListingReportWindow& w, const QString& name);

    // The connection is kept by name and looked up again when needed. Windows receive m_state by
    // reference and the hooks a pointer to m_opened, so both must outlive their users: windows are
    // locals of the tests, and the hooks are removed in cleanupTestCase().
    TestDatabase m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    QStringList m_opened;
};

void TestFilingListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    m_connection = c.connectionName();
    // This text is what the sheet tests expect in cell A1.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Each contract sits on an edge of some filter. 002/2025 is the closed one, 003/2025 has
    // another ATIVO value and no end date, 004/2024 has day 16, one past the range 10 to 15, and
    // no signing date, and 005/2024 has no base day. The filing place is plain Latin-1 in one
    // contract, rich text in another and absent in the rest. The first user has all three units,
    // the second only SAUDE; a third user, in the last test, has none. Changing a row moves
    // several expected lists and totals.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "TRANSPORTE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "TRANSPORTE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "JOSE"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}}},
        {"ENTIDADE", {{"ENTIDADE", "GAMA ME"}}},
        {"TIPO", {{"TIPO", "Serviços"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "3.3.90.39"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"DIABASEPAGTO", 10}, {"VLINICIAL", 1000.5}, {"ATIVO", 0}, {"DATACELEBRA", QDate(2025, 1, 10)},
                      {"DTINICIO", QDate(2025, 2, 1)}, {"DTFINAL", QDate(2025, 12, 31)}, {"LOCAL", "Sala 1"},
                      {"PROCESSO2", "P-1"}, {"TIPO", "Serviços"}, {"NATUREZADESP", "3.3.90.39"},
                      {"ARQUIVAMENTO", QStringLiteral("Armário 3, gaveta 2").toLatin1()}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DIABASEPAGTO", 15}, {"VLINICIAL", 200}, {"ATIVO", 1}, {"DATACELEBRA", QDate(2025, 1, 20)},
                      {"ARQUIVAMENTO", QByteArray("{\\rtf1\\ansi Arquivo \\b central\\b0}")}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "003/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DIABASEPAGTO", 10}, {"VLINICIAL", 300}, {"ATIVO", 999}, {"DATACELEBRA", QDate(2025, 2, 5)},
                      {"DTINICIO", QDate(2025, 3, 1)}, {"LOCAL", "Sede"}}},
        {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "004/2024"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"DIABASEPAGTO", 16}, {"VLINICIAL", 50}, {"ATIVO", 0}}},
        {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "005/2024"}, {"ENTIDADE", "GAMA ME"}, {"UNIDADENEGOCIO", "TRANSPORTE"},
                      {"LOCAL", "Anexo"}, {"ATIVO", 0}, {"DATACELEBRA", QDate(2024, 6, 1)}, {"DTINICIO", QDate(2024, 7, 1)},
                      {"DTFINAL", QDate(2026, 6, 30)}}},
    };
    // The table's name is the failure message. A failed check leaves initTestCase(), and QTest
    // then runs none of the tests.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    // From here on the tests read what the windows said from m_prompter, and which sheets were
    // opened from m_opened.
    installListingHooks(m_prompter, m_dir.path(), &m_opened);
}

void TestFilingListings::cleanupTestCase()
{
    // Done while m_prompter and m_opened still exist, since the hooks were given both.
    removeListingHooks();
}

void TestFilingListings::init()
{
    // Several tests compare the exact messages or expect none, so texts left by an earlier test or
    // data row would make them fail.
    m_prompter.clear();
    m_opened.clear();
}

void TestFilingListings::cleanup()
{
    // Resets the preview handler after every test and data row, so that none carries over into the
    // next.
    setReportPreviewHandler({});
}

// Opens a listing window as the given user and type. The result may be null, which is why each
// caller checks it with QVERIFY before use.
std::unique_ptr<ListingReportWindow> TestFilingListings::window(ListingDeclaration (*declare)(), const QString& user,
                                                                const QString& type)
{
    auto w = showListingAs(m_state, user, type, [&] { return std::make_unique<ListingReportWindow>(declare(), m_state, m_connection); });
    // The picture is named after the window's object name alone, so tests that open the same
    // listing ask for the same picture name.
    if (w)
        saveScreenshot(*w, w->objectName() + QStringLiteral(".png"));
    return w;
}

// Runs a built statement directly, without a window, and returns the CONTRATO column in result
// order. Errors come back as a one-entry list, which cannot equal an expected list, so the
// comparison in the calling test fails and shows the reason.
QStringList TestFilingListings::contracts(const ListingQuery& q)
{
    QSqlQuery s(QSqlDatabase::database(m_connection));
    if (!s.prepare(q.sql))
        return {QStringLiteral("prepare failed")};
    // Parameters are stored without the colon that the placeholders carry in the text: {"DIADE",
    // 10} is bound as ":DIADE".
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec())
        return {QStringLiteral("exec failed")};
    QStringList got;
    // The column is found by name because its position differs: one statement lists its columns,
    // the other selects all of them.
    while (s.next())
        got << s.value(s.record().indexOf(QStringLiteral("CONTRATO"))).toString();
    return got;
}

// The PDF goes to the temporary directory. A test may print under the same name again, since the
// text is read back at once and returned.
QString TestFilingListings::print(ListingReportWindow& w, const QString& name)
{
    return printedText(w, m_dir.filePath(name));
}

void TestFilingListings::paymentDayStatementPerPanelState_data()
{
    // Columns have to be declared before the first row, in the order in which the rows stream
    // their values.
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("listed");
    // Both phases bind the same value and differ only in the operator. The third item, both
    // phases, adds no clause and binds nothing.
    const QString active = QStringLiteral("\n and (ATIVO <> :ativo) ");
    const QString closed = QStringLiteral("\n and (ATIVO = :ativo) ");
    const QString days = QStringLiteral("\n and DIABASEPAGTO >= :DIADE and DIABASEPAGTO <= :DIAATE ");
    const QVariant maria = QStringLiteral("MARIA");
    // As the window opens: the contracts not closed, of every day; never one without a base day.
    QTest::newRow("opening") << dayPanel("A", 0, 0, "", "") << kDayBase + active + kDayOrder << Params{{"ativo", 1}}
                             << QStringList{"001/2025", "003/2025", "004/2024"};
    // Only 002/2025 is closed, and its day 15 lies on the upper end. Parameters are expected in
    // the order of their clauses, with the user last; this user has every unit, so the restriction
    // adds its text but removes no row.
    QTest::newRow("closed, days 10 to 15, operator")
        << dayPanel("O", 1, 1, "10", "15") << kDayBase + closed + days + kRestriction + kDayOrder
        << Params{{"ativo", 1}, {"DIADE", 10}, {"DIAATE", 15}, {"USUARIO", maria}} << QStringList{"002/2025"};
    // Both ends count; edits never left count as 1 and 31.
    QTest::newRow("both phases, days 10 to 15") << dayPanel("A", 2, 1, "10", "15") << kDayBase + days + kDayOrder
                                                << Params{{"DIADE", 10}, {"DIAATE", 15}}
                                                << QStringList{"001/2025", "003/2025", "002/2025"};
    // With 1 and 31 as limits 004/2024 on day 16 comes in, while 005/2024 stays out because a null
    // day fails the base condition.
    QTest::newRow("empty day edits") << dayPanel("A", 2, 1, "", "") << kDayBase + days + kDayOrder
                                     << Params{{"DIADE", 1}, {"DIAATE", 31}}
                                     << QStringList{"001/2025", "003/2025", "002/2025", "004/2024"};
    // Typed days are kept while "Todos os dias" is chosen, and not applied.
    QTest::newRow("every day, lists") << dayPanel("A", 2, 0, "20", "25", "OBRAS", "3.3.90.39", "Serviços")
                                      << kDayBase + "\n and (UNIDADENEGOCIO = :unidade) \n and (NATUREZADESP = :natureza) "
                                                    "\n and (TIPO = :tipo) " + kDayOrder
                                      << Params{{"unidade", QStringLiteral("OBRAS")}, {"natureza", QStringLiteral("3.3.90.39")},
                                                {"tipo", QStringLiteral("Serviços")}}
                                      << QStringList{"001/2025"};
}

// Checks three things in turn: the exact text, the parameters with their order, and the contracts
// the statement finds. The state is built by hand, so no window takes part.
void TestFilingListings::paymentDayStatementPerPanelState()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, listed);
    const ListingQuery q = buildListingQuery(paymentDayListing(), state);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QCOMPARE(contracts(q), listed);
}

void TestFilingListings::dayEditsOnLeaving_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    // The fallback depends on the edit: the lower one returns to 1, the upper one to 31. A text
    // counts as a day only as a whole number, so "2.5" gives 1, not 2, and "x7" gives 31, not 7.
    QTest::newRow("from, letters") << 0 << "abc" << "1";
    QTest::newRow("from, empty") << 0 << "" << "1";
    QTest::newRow("from, a fraction") << 0 << "2.5" << "1";
    QTest::newRow("from, a day") << 0 << "12" << "12";
    QTest::newRow("to, letters") << 1 << "x7" << "31";
    QTest::newRow("to, empty") << 1 << "" << "31";
    QTest::newRow("to, a day") << 1 << "28" << "28";
}

void TestFilingListings::dayEditsOnLeaving()
{
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    auto w = window(&paymentDayListing);
    QVERIFY(w);
    auto* from = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* to = w->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    QVERIFY(from && to);
    // Only the second "Modalidade" item enables the edits.
    QVERIFY(!from->isEnabled() && !to->isEnabled());
    // click() is used as a user would press the button. It selects the item and also emits the
    // clicked signal.
    w->radio(QStringLiteral("RadioGroup1"), 1)->click();
    QVERIFY(from->isEnabled() && to->isEnabled());
    QLineEdit* e = edit == 0 ? from : to;
    e->setText(typed);
    // setText() alone does not end an edit. The Return key does, as QLineEdit then emits
    // editingFinished.
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), left);
    // What the print binds is what the edit shows.
    const Params params = buildListingQuery(w->declaration(), w->currentState()).params;
    // Parameter 0 is the phase, since the window opens with the closed contracts left out; the
    // lower day is 1 and the upper day 2, hence edit + 1. A missing parameter would read as 0,
    // which none of the rows expects.
    QCOMPARE(params.value(edit + 1).second.toInt(), left.toInt());
    w->radio(QStringLiteral("RadioGroup1"), 0)->click();
    QVERIFY(!from->isEnabled());
}

void TestFilingListings::paymentDayGroupsTotalsAndStatus()
{
    auto w = window(&paymentDayListing);
    QVERIFY(w);
    // The third item of RadioGroup2 asks for both phases, the second of RadioGroup1 for a range of
    // days. The range 10 to 15 leaves out 004/2024, due on day 16.
    w->radio(QStringLiteral("RadioGroup2"), 2)->click();
    w->radio(QStringLiteral("RadioGroup1"), 1)->click();
    w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("10"));
    w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("15"));
    QStringList lines = simplifiedLines(print(*w, QStringLiteral("dia-base.pdf")));
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("RELAÇÃO DE CONTRATOS - DIA DE PAGAMENTO")), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("Unidade de negócio: Todas as unidades de negócio Natureza da despesa: "
                                        "Todas as naturezas de despesa")));
    QVERIFY(all.contains(QStringLiteral("Tipo de contrato: Todos os tipos Modalidade: Contratos ativos e encerrados")));
    // Day 10, then day 15, each with its total; the closed contract marked "E".
    const QStringList expected{"Dia base: 10",
                               "ALFA LTDA 2025 001/2025 OBRAS 1,000.50",
                               "BETA SA 2025 003/2025 SAUDE 300.00",
                               "TOTAL NO DIA.......... 1,300.50",
                               "Dia base: 15",
                               "BETA SA 2025 002/2025 SAUDE E 200.00",
                               "TOTAL NO DIA.......... 200.00",
                               "TOTAL ....................... 1,500.50"};
    // Each search starts behind the previous hit, and indexOf() gives -1 when nothing is found, so
    // next > at fails for a line that is absent and for one out of order. Other lines may stand in
    // between. The totals follow from the rows: 1,000.50 + 300.00 = 1,300.50 for day 10, plus
    // 200.00 for day 15 = 1,500.50.
    int at = -1;
    for (const QString& line : expected) {
        const int next = lines.indexOf(line, at + 1);
        QVERIFY2(next > at, qPrintable(line + QStringLiteral("\n--\n") + all));
        at = next;
    }
    QVERIFY(!all.contains(QStringLiteral("004/2024")));

    // Closed ones only: every row carries the mark; active ones only: none does.
    w->radio(QStringLiteral("RadioGroup2"), 1)->click();
    // Back to every day, though the edits still hold 10 and 15. That is why 004/2024 on day 16
    // turns up in the next print.
    w->radio(QStringLiteral("RadioGroup1"), 0)->click();
    lines = simplifiedLines(print(*w, QStringLiteral("dia-base.pdf")));
    QVERIFY(lines.contains(QStringLiteral("BETA SA 2025 002/2025 SAUDE E 200.00")));
    QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Modalidade: Somente contratos encerrados")));
    w->radio(QStringLiteral("RadioGroup2"), 0)->click();
    lines = simplifiedLines(print(*w, QStringLiteral("dia-base.pdf")));
    QVERIFY(lines.contains(QStringLiteral("BETA SA 2024 004/2024 SAUDE 50.00")));
    // ATIVO 999 is not the closed value, so 003/2025 is listed here without the mark.
    QVERIFY(lines.contains(QStringLiteral("BETA SA 2025 003/2025 SAUDE 300.00")));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("002/2025")));
    // Covers all three prints of this test: none of them raised a message.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestFilingListings::filingPrintFollowsTheUser()
{
    auto w = window(&filingListing);
    QVERIFY(w);
    QString text = print(*w, QStringLiteral("arquivamento.pdf"));
    QStringList lines = simplifiedLines(text);
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE CONTRATOS x LOCAL DE ARQUIVAMENTO")), qPrintable(text));
    QVERIFY(lines.contains(QStringLiteral("ANO CONTRATO ENTIDADE Nº PROCESSO TIPO DE CONTRATO NATUREZA DA DESPESA")));
    // The one contract with a process number, a type and a nature, so it shows every column
    // filled.
    QVERIFY(lines.contains(QStringLiteral("2025 001/2025 ALFA LTDA P-1 Serviços 3.3.90.39")));
    // The filing place in plain text or rich text, under the contract.
    QVERIFY(lines.contains(QStringLiteral("LOCAL: Armário 3, gaveta 2")));
    QVERIFY(lines.contains(QStringLiteral("LOCAL: Arquivo central")));
    QVERIFY(!text.contains(QStringLiteral("{\\rtf")));
    // This listing sets no condition on phase, base day or signing date, so all five contracts
    // count.
    QVERIFY(lines.contains(QStringLiteral("Total de registros: 5")));
    // The contract rows have no unit column. A line that consists of the unit's name alone is the
    // heading of its group.
    QVERIFY(lines.indexOf(QStringLiteral("OBRAS")) < lines.indexOf(QStringLiteral("SAUDE")));
    QVERIFY(lines.indexOf(QStringLiteral("SAUDE")) < lines.indexOf(QStringLiteral("TRANSPORTE")));
    // No filter line is printed.
    QVERIFY(!text.contains(QStringLiteral("Período")));

    // Another user sees his units' contracts only.
    auto jose = window(&filingListing, QStringLiteral("JOSE"), QStringLiteral("O"));
    QVERIFY(jose);
    lines = simplifiedLines(print(*jose, QStringLiteral("arquivamento-jose.pdf")));
    // This user's one unit, SAUDE, holds 002/2025, 003/2025 and 004/2024.
    QVERIFY(lines.contains(QStringLiteral("Total de registros: 3")));
    QVERIFY(!lines.contains(QStringLiteral("OBRAS")));
}

void TestFilingListings::filingSheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestFilingListings::filingSheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(&filingListing, QStringLiteral("JOSE"), QStringLiteral("O"));
    QVERIFY(w);
    // The box decides between the two sheet layouts and has to be set before the export.
    w->calcBox()->setChecked(calc);
    QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Relação de contratos x local de arquivamento"));
    // Headings on the fifth row in Calc, on the fourth in Excel; the contracts right under them.
    const int headings = calc ? 5 : 4;
    for (int r = 3; r < headings; ++r)
        QVERIFY2(!cells.contains(cell('A', r)), qPrintable(cell('A', r)));
    // The titles differ between the layouts in the last column only.
    const QStringList titles{"Ano", "Contrato", "Unidade de negócio", "Entidade", "Tipo de contrato", "Natureza da despesa",
                             "Processo", calc ? "Local arquivamento" : "Local de arquivamento"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(cells.value(cell(char('A' + c), headings)).value, titles[c]);
    QVERIFY(!cells.contains(cell('I', headings)));
    // The rows begin right under the headings: B6 to B8 in Calc, B5 to B7 in Excel. The row after
    // them must be empty.
    const QStringList contracts{"004/2024", "002/2025", "003/2025"};
    for (int r = 0; r < contracts.size(); ++r)
        QCOMPARE(cells.value(cell('B', headings + 1 + r)).value, contracts[r]);
    QVERIFY(!cells.contains(cell('A', headings + 4)));
    QCOMPARE(cells.value(cell('A', headings + 1)).value, QStringLiteral("2024"));
    // The year is a number in the Excel layout and text in the Calc layout.
    QCOMPARE(cells.value(cell('A', headings + 1)).number, !calc);
    QCOMPARE(cells.value(cell('C', headings + 2)).value, QStringLiteral("SAUDE"));
    QCOMPARE(cells.value(cell('D', headings + 2)).value, QStringLiteral("BETA SA"));
    QCOMPARE(cells.value(cell('H', headings + 2)).value, QStringLiteral("Arquivo central"));
    // 004/2024 has no filing place, so its cell is left out of the sheet altogether and not
    // written as an empty text.
    QVERIFY(!cells.contains(cell('H', headings + 1)));

    // A list without rows still gets its title and headings, and is opened.
    w->list(QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("ALFA LTDA"));
    // Forgets the sheet opened by the first export, so that the comparison below sees the second
    // alone. The list is empty because the chosen entity's only contract belongs to a unit this
    // user does not have.
    m_opened.clear();
    path = w->Exporta();
    QVERIFY(!path.isEmpty());
    QCOMPARE(m_opened, QStringList{path});
    cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Relação de contratos x local de arquivamento"));
    QCOMPARE(cells.value(cell('H', headings)).value, titles.last());
    QVERIFY(!cells.contains(cell('A', headings + 1)));
    // The messages were not cleared between the exports, so there is one for each; the last names
    // the sheet just written.
    QCOMPARE(m_prompter.texts().size(), 2);
    QCOMPARE(m_prompter.texts().last(), sheetsWritten({path}).first());
}

void TestFilingListings::validityStatementPerOrder_data()
{
    QTest::addColumn<ListingState>("state");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("listed");
    // Shared by the five administrator rows, where the statements differ in nothing but their
    // order.
    const Params admin{{"eAtivo", 1}};
    // Never a closed contract nor one without a signing date; a suspended one is listed.
    QTest::newRow("Contrato") << orderPanel("A", 0) << kValidityBase + "\n Order By Contrato" << admin
                              << QStringList{"001/2025", "003/2025", "005/2024"};
    QTest::newRow("Data de início") << orderPanel("A", 1) << kValidityBase + "\n Order By DTINICIO" << admin
                                    << QStringList{"005/2024", "001/2025", "003/2025"};
    // A contract without an end comes first.
    QTest::newRow("Data de término") << orderPanel("A", 2) << kValidityBase + "\n Order By DTFINAL" << admin
                                     << QStringList{"003/2025", "001/2025", "005/2024"};
    QTest::newRow("Entidade") << orderPanel("A", 3) << kValidityBase + "\n Order By ENTIDADE" << admin
                              << QStringList{"001/2025", "003/2025", "005/2024"};
    // The order is by the text of the place: "Anexo", "Sala 1", "Sede".
    QTest::newRow("Local") << orderPanel("A", 4) << kValidityBase + "\n Order By LOCAL" << admin
                           << QStringList{"005/2024", "001/2025", "003/2025"};
    // Type "C" is restricted just as "O" is in the payment day rows. The user's clause stands
    // before the order and its parameter comes last.
    QTest::newRow("Unidade, operator") << orderPanel("C", 5) << kValidityBase + kRestriction + "\n Order By UNIDADENEGOCIO"
                                       << Params{{"eAtivo", 1}, {"USUARIO", QStringLiteral("MARIA")}}
                                       << QStringList{"001/2025", "003/2025", "005/2024"};
}

void TestFilingListings::validityStatementPerOrder()
{
    QFETCH(ListingState, state);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, listed);
    const ListingQuery q = buildListingQuery(validityListing(), state);
    QCOMPARE(q.sql, sql);
    QCOMPARE(q.params, params);
    QCOMPARE(contracts(q), listed);
}

void TestFilingListings::validitySheetCellByCell_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

void TestFilingListings::validitySheetCellByCell()
{
    QFETCH(bool, calc);
    auto w = window(&validityListing);
    QVERIFY(w);
    QCOMPARE(w->calcBox()->objectName(), QStringLiteral("CheckBox5"));
    QCOMPARE(w->exportButton()->text(), QStringLiteral("Exporta planilha"));
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY(!path.isEmpty());
    const auto cells = ReadBack::xlsxCells(path);
    QCOMPARE(cells.value("A1").value, QStringLiteral("PREFEITURA DE TESTE"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("Quorvane - Relatório de contratos ativos - vigência"));
    // Two titles depend on the layout, one of them only by a capital letter, which the exact
    // comparison notices.
    const QStringList titles{"Ano",   "Contrato",
                             "Entidade", calc ? "Tipo de contrato" : "Tipo contrato",
                             "Natureza da despesa", "Local",
                             calc ? "Unidade de negócio" : "Unidade de Negócio", "Dt Início",
                             "Dt Término"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(cells.value(cell(char('A' + c), 3)).value, titles[c]);
    // Calc goes on at once; Excel leaves two rows empty.
    const int first = calc ? 4 : 6;
    // Runs over rows 4 and 5 in Excel and not at all in Calc, where row 4 already holds the first
    // contract.
    for (int r = 4; r < first; ++r)
        QVERIFY(!cells.contains(cell('A', r)));
    // The window opens with the order by contract, so the rows come as in the first row of the
    // statement test.
    QCOMPARE(cells.value(cell('B', first)).value, QStringLiteral("001/2025"));
    QCOMPARE(cells.value(cell('B', first + 1)).value, QStringLiteral("003/2025"));
    QCOMPARE(cells.value(cell('B', first + 2)).value, QStringLiteral("005/2024"));
    QVERIFY(!cells.contains(cell('A', first + 3)));
    QCOMPARE(cells.value(cell('D', first)).value, QStringLiteral("Serviços"));
    QCOMPARE(cells.value(cell('F', first)).value, QStringLiteral("Sala 1"));
    QCOMPARE(cells.value(cell('G', first + 1)).value, QStringLiteral("SAUDE"));
    // Dates: text in Calc, date values in Excel; none without the date.
    if (calc) {
        QCOMPARE(cells.value(cell('H', first)).value, QStringLiteral("01/02/2025"));
        QVERIFY(!cells.value(cell('A', first)).number);
    } else {
        QVERIFY(cells.value(cell('H', first)).number);
        // A spreadsheet date is a count of days from 30 December 1899; 1 February 2025 is 45689.
        QCOMPARE(cells.value(cell('H', first)).value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 1))));
        QVERIFY(cells.value(cell('A', first)).number);
    }
    // 003/2025 has no end date, and its cell must be absent rather than hold a zero date.
    QVERIFY(!cells.contains(cell('I', first + 1)));
}

void TestFilingListings::validityPrintAndEmptyExport()
{
    auto w = window(&validityListing);
    QVERIFY(w);
    // The second item orders by start date, which puts 001/2025 before 003/2025.
    w->radio(QStringLiteral("RadioGroup1"), 1)->click();
    const QStringList lines = simplifiedLines(print(*w, QStringLiteral("vigencia.pdf")));
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("RELAÇÃO DE CONTRATOS ATIVOS - VIGÊNCIA")), qPrintable(all));
    QVERIFY(lines.contains(QStringLiteral("CONTRATO UNIDADE CONTRATUAL ENTIDADE DT INÍCIO DT TÉRMINO LOCAL")));
    QVERIFY(lines.contains(QStringLiteral("001/2025 OBRAS ALFA LTDA 01/02/2025 31/12/2025 Sala 1")));
    // The absent end date leaves no mark in print, so once the blanks are collapsed the place
    // follows the start date directly.
    QVERIFY(lines.contains(QStringLiteral("003/2025 SAUDE BETA SA 01/03/2025 Sede")));
    QVERIFY(lines.indexOf(QStringLiteral("001/2025 OBRAS ALFA LTDA 01/02/2025 31/12/2025 Sala 1"))
            < lines.indexOf(QStringLiteral("003/2025 SAUDE BETA SA 01/03/2025 Sede")));
    QVERIFY(!all.contains(QStringLiteral("002/2025")));
    QVERIFY(!all.contains(QStringLiteral("004/2024")));

    // A user without units: nothing listed, no sheet opened and nothing said.
    auto none = window(&validityListing, QStringLiteral("PEDRO"), QStringLiteral("O"));
    QVERIFY(none);
    // Here an empty result writes no sheet at all, unlike the filing listing, which still writes
    // its title and headings.
    QVERIFY(none->Exporta().isEmpty());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_prompter.texts().isEmpty());
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFilingListings)
#include "tst_filinglistings.moc"
