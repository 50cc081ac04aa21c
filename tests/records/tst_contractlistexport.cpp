// The contract list window: its lists and switches, and the sheets it exports per report kind and
// spreadsheet program, planned cell by cell and read back from the written workbook.
#include "ContractListDetails.h"
#include "ContractListExport.h"
#include "ContractListWindow.h"

#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "TestDatabase.h"
#include "calc/ContractBalance.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "excelexport/ExcelExport.h"
#include "sheet/XlsxReader.h"
#include "startup/SharedState.h"
#include "values/Clock.h"
#include "values/Money.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A planned cell as "<ref> <kind> <value>": kinds t(ext), i(nteger), d(ate), m(oney), f(loat).
QString describe(const SheetPlanCell& c)
{
    // Builds the reference from a zero-based column and row: column 3, row 8 gives "D9". A single
    // letter is added to 'A', so this holds for columns A to Z; the widest plan here ends at T.
    const QString ref = QChar(QLatin1Char('A' + c.column)) + QString::number(c.row + 1);
    switch (c.type) {
    case SheetValue::Text: return ref + QStringLiteral(" t ") + c.value.toString();
    case SheetValue::Integer: return ref + QStringLiteral(" i ") + c.value.toString();
    case SheetValue::Date: return ref + QStringLiteral(" d ") + c.value.toDate().toString(Qt::ISODate);
    case SheetValue::Money:
    case SheetValue::Float:
        // Both kinds are read from the variant as Money and differ only in the letter.
        // QString::number keeps six significant digits, so 1200 prints as "1200", but an amount of
        // 1234567 would print as "1.23457e+06".
        return ref + (c.type == SheetValue::Money ? QStringLiteral(" m ") : QStringLiteral(" f "))
            + QString::number(c.value.value<Money>().toDouble());
    }
    // Reached by a cell type without a case above: the bare reference then matches no expected
    // cell and the comparison fails.
    return ref;
}

// Keeps the order of the plan, so comparing two of these lists also checks the order in which the
// cells were planned.
QStringList describe(const SheetPlan& plan)
{
    QStringList out;
    for (const SheetPlanCell& c : plan)
        out << describe(c);
    return out;
}

// The cells of one sheet row, "A9 i 2026"-like, in the order given.
QStringList row(int number, const QStringList& cells)
{
    QStringList out;
    // Puts the row number after the first character, so "E t Aditivo" in row 10 becomes "E10 t
    // Aditivo". Only one letter is taken as the column.
    for (const QString& c : cells)
        out << c.left(1) + QString::number(number) + c.mid(1);
    return out;
}

// What changes from one report kind and program to the next. cellPlanOfAMember builds its whole
// expected sheet from these fields, and what they don't cover is the same for every member.
struct Member {
    int kind = 0;
    bool calc = false;
    QString title;
    // An empty line means that no cell is expected in that row; the headings stay in row 8 either
    // way.
    QString line6, line7;
    // Whether the sheet has the "Ativo" column M. Without it the columns after it stand one letter
    // further left.
    bool ativo = false;
    // Read for the Excel layout only; the Calc rows leave them empty or unused, since their
    // headings are the same for every kind.
    QString headingD, lastHeading;
    // True where the dates of that block are planned as text such as "01/03/2026" instead of as
    // date cells.
    bool amendmentDatesText = false, apostilleDateText = false;
};

} // namespace

// Lets addColumn and QFETCH carry a Member in a QVariant. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Member)

class TestContractListExport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the tests, and init() and cleanup() around every data row. The
    // database rows made here are therefore shared, and a test that changes them has to put them
    // back.
    void initTestCase();
    void init();
    void cleanup();
    void cellPlanOfAMember_data();
    void cellPlanOfAMember();
    void blocksFollowTheirContract_data();
    void blocksFollowTheirContract();
    void workbookReadBack_data();
    void workbookReadBack();
    void windowListsAndTenderSwitch_data();
    void windowListsAndTenderSwitch();
    void windowSwitchesAndDays();
    void windowExportsTheChosenKind();
    void windowExportLandsInTheWorkArea_data();
    void windowExportLandsInTheWorkArea();

private:
    SheetPlan plan(ContractListKind kind, SheetLayout layout, bool amendments, bool apostilles);
    std::unique_ptr<ContractListWindow> window();

    // Declared before m_conn: members are destroyed in reverse order, so the connection handle
    // goes before the database it belongs to.
    TestDatabase m_db;
    QSqlDatabase m_conn;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    QTemporaryDir m_dir;
    // The paths handed to the opener since the last init(), oldest first. Its size tells a test
    // how many sheets were exported.
    QStringList m_opened;
};

void TestContractListExport::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    m_conn = m_db.connect(&error);
    QVERIFY2(m_conn.isOpen(), qPrintable(error));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Today is 15 June 2026 for every test. The contract that ended on 1 June is then 14 days past
    // its end, which passes a limit of 10 days and fails one of 400.
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    // RAZAO is the name expected in cell A1, and 'S' is the state of the tender switch that
    // cleanup() restores after each row.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE VELMORA', VERLICITACAO = 'S'")));
    // The expected cells come from these rows. Contract 001/2026 has a payment, an amendment and
    // an apostille; 002/2026 has an apostille alone, which shows when that block depends on
    // amendments. MARIA is granted ALMOXARIFADO but not SAUDE, so the unit list can be told from
    // the full table.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "ALMOXARIFADO"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"TIPO", {{"TIPO", "SERVICOS"}}},
        {"TIPO", {{"TIPO", "OBRAS"}}},
        {"TIPOENTIDADE", {{"TIPO", "FORNECEDOR"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "MATERIAL"}}},
        {"PROCESSO", {{"PROCESSO", "PREGAO"}}},
        {"FASES", {{"NUMERO", 5}, {"FASE", "Em execução"}}},
        {"ENTIDADE", {{"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "FORNECEDOR"}}},
        {"ENTIDADE", {{"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "FORNECEDOR"}}},
        // Ended 14 days before today; paid 300 and counts what it paid.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"TIPO", "SERVICOS"},
                      {"NATUREZADESP", "MATERIAL"}, {"OBJETO", "Papel A4"}, {"DTINICIO", QDate(2026, 1, 1)},
                      {"DTFINAL", QDate(2026, 6, 1)}, {"VLINICIAL", 100}, {"VLCONTINICIAL", 1000}, {"TOTALCT", 1200},
                      {"ATIVO", 5}, {"LOCAL", "SEDE"}, {"UNIDADENEGOCIO", "ALMOXARIFADO"}, {"CONTATO", "LUCIA"},
                      {"CONSIDERAAGPG", 1}}},
        // Without dates and amounts.
        {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"TIPO", "SERVICOS"},
                      {"ATIVO", 6}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"PAGAMENTOS", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"NOTAFISCAL", "1"},
                        {"SEQ", 0}, {"DATA", QDate(2026, 2, 1)}, {"VALOR", 300}, {"PAGTO", QDate(2026, 2, 10)}}},
        {"ADITIVOS", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"ADITIVO", "01"},
                      {"DTINICIO", QDate(2026, 3, 1)}, {"DTFINAL", QDate(2026, 9, 30)}, {"TIPO", "S"},
                      {"VLCONTRATUAL", 1200}, {"VLADITIVO", 100}, {"DESCRICAO", QByteArray("{\\rtf1\\ansi\\ansicpg1252 Supress\\'e3o\\par}")}}},
        {"APOSTILAMENTO", {{"ANO", 2026}, {"CONTRATO", "001/2026"}, {"ENTIDADE", "PAPELARIA CENTRAL"}, {"REFERENTE", "0001"},
                           {"NUMERO", "12"}, {"EMPENHO", "2026NE1"}, {"DATA", QDate(2026, 5, 1)}, {"STATUS", "V"},
                           {"VALOR", 50}}},
        {"APOSTILAMENTO", {{"ANO", 2026}, {"CONTRATO", "002/2026"}, {"ENTIDADE", "CLINICA BOA SAUDE"}, {"REFERENTE", "0002"},
                           {"STATUS", "C"}}},
    };
    // A failed insert ends the set-up and names its table; Qt Test then skips the tests instead of
    // running them on half the rows.
    for (const auto& [table, values] : rows)
        QVERIFY2(m_db.insert(table, values), qPrintable(table));

    // The name has to match the USUARIO of the RESTRITO row, from which the unit list of the
    // window is expected.
    m_state.UsuarioNome = QStringLiteral("MARIA");
    m_state.UsuarioTipo = QStringLiteral("A");
    Prompter::setInstance(&m_prompter);
    SheetExport::setFolder(m_dir.path());
    // Stands in for opening the sheet: the path is only recorded, so no spreadsheet program starts
    // during the tests.
    SheetExport::setOpener([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestContractListExport::init()
{
    // Messages and opened paths are counted from zero in each data row; without this the counts
    // would depend on the rows run before.
    m_prompter.clear();
    m_opened.clear();
}

void TestContractListExport::cleanup()
{
    // The second row of windowListsAndTenderSwitch sets the switch to 'N'. Resetting it here also
    // works when a check has failed and left the test early.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set VERLICITACAO = 'S'")));
}

// Plans the sheet of all contracts straight from the dataset, without a window. No filter is
// applied, so every kind gets both contracts and the tests see only what the kind changes in the
// layout.
SheetPlan TestContractListExport::plan(ContractListKind kind, SheetLayout layout, bool amendments, bool apostilles)
{
    // The order by CONTRATO puts 001/2026 before 002/2026; the row numbers expected in the tests
    // rest on it.
    QueryDataset list(QStringLiteral("select * from REGISTRO order by CONTRATO"));
    list.setConnectionName(m_conn.connectionName());
    // The balance, its options and its lookups are all set up before the dataset is opened. Keep
    // that order when adding another option.
    ContractListBalance* calc = installContractListBalance(list, [this] { return m_conn; });
    calc->setOptions(BalanceOptions{true, kind == ContractListKind::Expired});
    calc->addLookups(list);
    // A list that can't be opened gives an empty plan, which then fails the comparison in the
    // calling test.
    if (!list.open())
        return {};
    // Fixed texts, 30 days and the date 1 April 2026. They are expected again as "Tempo: 30 DIAS"
    // and "Data limite: 01/04/2026", in the kinds that show them.
    ContractListSheetHeader header{"PREFEITURA DE VELMORA", "Todos os tipos", "Todas as unidades de negócio",
                                   "PAPELARIA CENTRAL", 30, false, "Em execução", amendments, apostilles,
                                   QDate(2026, 4, 1)};
    // The blocks are read once for all contracts, and the result stays alive in this variable
    // while cells() uses the pointer to it. Without a result a null pointer is passed.
    const auto details = ContractListDetails::read(m_conn, ContractListDetailOptions{false, false, false, amendments, apostilles, 0});
    return ContractListExport::cells(kind, layout, header, list, details ? &*details : nullptr);
}

// Every member in both programs: the lines above the headings, the headings, and the contract rows.
void TestContractListExport::cellPlanOfAMember_data()
{
    QTest::addColumn<Member>("member");
    // Comes from the 30 days in the header that plan() builds, so the two have to change together.
    const QString tempo = QStringLiteral("Tempo: 30 DIAS");
    const QString fase = QStringLiteral("Fase: Em execução");
    auto add = [](const char* name, Member m) { QTest::newRow(name) << m; };
    // The arguments after the first six may be left out: the Calc rows then have no headings of
    // their own, and both date flags are false.
    auto member = [](int kind, bool calc, const char* title, const QString& line6, const QString& line7, bool ativo,
                     const char* headingD = "", const char* lastHeading = "", bool amendmentDatesText = false,
                     bool apostilleDateText = false) {
        Member m;
        m.kind = kind;
        m.calc = calc;
        m.title = QString::fromUtf8(title);
        m.line6 = line6;
        m.line7 = line7;
        m.ativo = ativo;
        m.headingD = QString::fromUtf8(headingD);
        m.lastHeading = QString::fromUtf8(lastHeading);
        m.amendmentDatesText = amendmentDatesText;
        m.apostilleDateText = apostilleDateText;
        return m;
    };
    // Kind 0 is the one that plans dates as text: those of the amendments in both programs, those
    // of the apostilles in Excel alone.
    add("0 Calc", member(0, true, "Quorvane - Vencidos", tempo, fase, true, "", "", true, false));
    add("0 Excel", member(0, false, "Quorvane - Vencidos", tempo, fase, true, "Tipo contrato", "Disponível", true, true));
    // Kinds 1 and 3 say zero days in Calc although the header holds 30.
    const QString tempo0 = QStringLiteral("Tempo: 0 DIAS");
    add("1 Calc", member(1, true, "Quorvane - Ativos", tempo0, fase, false));
    // In Excel this kind has no line for the time: the phase moves up to row 6 and row 7 has no
    // cell.
    add("1 Excel", member(1, false, "Quorvane - Ativos", fase, QString(), false, "Tipo", "Disponível"));
    add("2 Calc", member(2, true, "Quorvane - Encerrados", tempo, QString(), false));
    // The blank at the end of the last heading belongs to the expected text, here and in "3
    // Excel"; the comparison is exact, so trimming it fails the row.
    add("2 Excel", member(2, false, "Quorvane - Encerrados", QString(), QString(), false, "Tipo", "Disponível "));
    add("3 Calc", member(3, true, "Quorvane - Ativos e Encerrados", tempo0, fase, true));
    add("3 Excel", member(3, false, "Quorvane - Ativos e Encerrados", fase, QString(), true, "Tipo", "Disponível "));
    add("4 Calc", member(4, true, "Quorvane - à Vencer", tempo, fase, false));
    add("4 Excel", member(4, false, "Quorvane - Vincendos", tempo, fase, false, "Tipo de contrato", "Disponível"));
    // Kind 5 shows the date limit in place of the time, in Calc only. Its title ends in a slash
    // and a blank.
    add("5 Calc", member(5, true, "Quorvane - Ativos / ", "Data limite: 01/04/2026", fase, false));
    add("5 Excel", member(5, false, "Quorvane - Ativos", fase, QString(), false, "Tipo", "Disponível"));
}

void TestContractListExport::cellPlanOfAMember()
{
    QFETCH(Member, member);
    // Both blocks are asked for, so each member also shows how its amendment and apostille dates
    // are planned.
    const SheetPlan cells = plan(ContractListKind(member.kind), member.calc ? SheetLayout::Calc : SheetLayout::Excel, true, true);

    QStringList expected{"A1 t PREFEITURA DE VELMORA", "A2 t " + member.title, "A3 t Tipo: Todos os tipos",
                         "A4 t Unidade de negócio: Todas as unidades de negócio", "A5 t Entidade: PAPELARIA CENTRAL"};
    if (!member.line6.isEmpty())
        expected << "A6 t " + member.line6;
    if (!member.line7.isEmpty())
        expected << "A7 t " + member.line7;
    QStringList headings{"Ano", "Contrato", "Entidade", "Tipo de contrato", "Natureza da despesa", "Objeto", "Dt Início",
                         "Dt Término", "Vl prev mensal", "Vl Inicial", "Vl Contratual", "Observações", "Ativo", "Local",
                         "Unidade de negócio", "Critérios", "Contato", "Qualificação", "Total utilizado", "Disponível"};
    // The Excel layout words four headings differently. The indexes count the full list, so this
    // has to come before "Ativo" is removed.
    if (!member.calc) {
        headings[3] = member.headingD;
        headings[14] = QStringLiteral("Unidade de Negócio");
        headings[18] = QStringLiteral("Total Utilizado");
        headings[19] = member.lastHeading;
    }
    // Index 12 is column M. Taking it out leaves 19 headings, A8 to S8, instead of 20 ending at
    // T8.
    if (!member.ativo)
        headings.removeAt(12);
    for (int i = 0; i < headings.size(); ++i)
        expected << QStringLiteral("%1 t %2").arg(QChar(QLatin1Char('A' + i)) + QStringLiteral("8"), headings[i]);

    // Without "Ativo" the columns after "Observações" move one place left.
    auto shift = [&](QStringList cells) {
        // The list is taken by value, so the caller's cells keep their letters. Only letters past
        // M move: "T f 900" becomes "S f 900", while "K m 1200" stays.
        if (!member.ativo)
            for (QString& c : cells)
                if (c[0] > QLatin1Char('M'))
                    c[0] = QChar(c[0].unicode() - 1);
        return cells;
    };
    // Fields left unset in the fixture, such as "Observações" in L and "Critérios" in P, are
    // expected to have no cell at all.
    QStringList first{"A i 2026", "B t 001/2026", "C t PAPELARIA CENTRAL", "D t SERVICOS", "E t MATERIAL", "F t Papel A4",
                      "G d 2026-01-01", "H d 2026-06-01", "I m 100", "J m 1000", "K m 1200"};
    if (member.ativo)
        first << "M i 5";
    // The total used is the one payment of 300, and what remains is the contract total less that:
    // 1200 - 300 = 900. Both are planned as plain floats, not as money.
    first << "N t SEDE" << "O t ALMOXARIFADO" << "Q t LUCIA" << "S f 300" << "T f 900";
    expected << row(9, shift(first));
    // Gives the kind and the value together, so one flag switches between "d 2026-03-01" and "t
    // 01/03/2026".
    const auto date = [](bool text, const QString& iso, const QString& shown) {
        return text ? QStringLiteral("t ") + shown : QStringLiteral("d ") + iso;
    };
    // Amendments fill rows 10 and 11, apostilles rows 12 and 13. The amendment is of type "S", so
    // its 100 is taken off the 1200 and J11 holds 1100. The description arrives as RTF and is
    // expected as plain text. These cells end at column J and so need no shift.
    expected << row(10, {"E t Aditivo", "F t Descrição", "G t Dt Início", "H t Dt Final", "I t Vl Aditivo", "J t Valor"})
             << row(11, {"E t 01", "F t Supressão", "G " + date(member.amendmentDatesText, "2026-03-01", "01/03/2026"),
                         "H " + date(member.amendmentDatesText, "2026-09-30", "30/09/2026"), "I m 100", "J f 1100"})
             << row(12, {"E t Referência", "F t Número", "G t Data", "H t Empenho", "I t Tipo", "J t Valor"})
             << row(13, {"E t 0001", "F t 12", "G " + date(member.apostilleDateText, "2026-05-01", "01/05/2026"),
                         "H t 2026NE1", "I t Variação do valor contratual", "J m 50"});
    // A contract without amendments: no block, not even its apostilles; null amounts are 0.
    QStringList second{"A i 2026", "B t 002/2026", "C t CLINICA BOA SAUDE", "D t SERVICOS", "I m 0", "J m 0", "K m 0"};
    if (member.ativo)
        second << "M i 6";
    // Unset dates and texts have no cell in this row, unlike the amounts.
    second << "O t SAUDE" << "S f 0" << "T f 0";
    // Kind 5 leaves one empty row after each contract.
    expected << row(member.kind == 5 ? 15 : 14, shift(second));
    // Compares the whole plan in order, so an extra, missing or moved cell fails too.
    QCOMPARE(describe(cells), expected);
}

// The blocks under a contract by the boxes ticked, in both programs.
void TestContractListExport::blocksFollowTheirContract_data()
{
    QTest::addColumn<bool>("amendments");
    QTest::addColumn<bool>("apostilles");
    QTest::addColumn<QStringList>("blockRows");   // "row: first cell of the block row", under row 8
    QTest::newRow("none") << false << false << QStringList{"9 A", "10 A"};
    // Contract 002/2026 has no amendment, so it follows directly in row 12 and nothing comes after
    // it.
    QTest::newRow("amendments") << true << false << QStringList{"9 A", "10 E Aditivo", "11 E 01", "12 A"};
    // With amendments unticked the apostilles no longer depend on them: 002/2026 gets its block in
    // rows 13 and 14, which it doesn't get when both boxes are ticked.
    QTest::newRow("apostilles right under the contract")
        << false << true
        << QStringList{"9 A", "10 E Referência", "11 E 0001", "12 A", "13 E Referência", "14 E 0002"};
}

void TestContractListExport::blocksFollowTheirContract()
{
    QFETCH(bool, amendments);
    QFETCH(bool, apostilles);
    QFETCH(QStringList, blockRows);
    // The same rows are expected in both programs; where the blocks stand doesn't depend on the
    // layout.
    for (const SheetLayout layout : {SheetLayout::Calc, SheetLayout::Excel}) {
        QStringList found;
        int last = 8;
        for (const SheetPlanCell& c : plan(ContractListKind::All, layout, amendments, apostilles)) {
            // Zero-based row 8 is sheet row 9, the first below the headings. The second test keeps
            // only the first cell of a row, which relies on the plan giving the cells of a row one
            // after another, leftmost first.
            if (c.row < 8 || c.row + 1 == last)
                continue;
            last = c.row + 1;
            // A contract row starts in column A and is noted by its letter alone. A block row
            // starts in column E, index 4, and adds its text, so "10 E Aditivo" can be told from
            // "12 E Referência".
            found << QString::number(last) + QLatin1Char(' ') + QChar(QLatin1Char('A' + c.column))
                    + (c.column == 4 ? QLatin1Char(' ') + c.value.toString() : QString());
        }
        QCOMPARE(found, blockRows);
    }
}

// One written workbook per program, read back: Calc holds text only, Excel numbers and dates.
void TestContractListExport::workbookReadBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("calc");
    QTest::addColumn<QStringList>("cells");   // "<ref> <n|s> [format] <shown text>"
    QTest::addColumn<int>("emptyRow");        // a row with no cell at all; 0: none looked at
    // In Calc the numbers are written as text in a fixed form, "1,200.00", and dates as
    // "01/01/2026". Row 12 is the second contract, whose missing total is written as 0.00.
    QTest::newRow("Calc") << 3 << true
                          << QStringList{"T8 s Disponível", "A9 s 2026", "G9 s 01/01/2026", "K9 s 1,200.00",
                                         "M9 s 5", "T9 s 900.00", "G11 s 01/03/2026", "J11 s 1,100.00", "K12 s 0.00"}
                          << 0;
    // Money cells carry a number format and are compared by the text shown, "1.200,00". The float
    // cells T9 and J11 have none and are compared by their bare value.
    QTest::newRow("Excel") << 3 << false
                           << QStringList{"T8 s Disponível ", "A9 n 2026", "G9 n dd/mm/yyyy 01/01/2026",
                                          "K9 n #,###,###,##0.00 1.200,00", "M9 n 5", "T9 n 900",
                                          "G11 n dd/mm/yyyy 01/03/2026", "J11 n 1100", "K12 n #,###,###,##0.00 0,00"}
                           << 0;
    // Kind 5 has no "Ativo" column, so the balance heading stands in S instead of T. The first
    // contract and its amendment end in row 11, row 12 stays empty and the second contract starts
    // in row 13.
    QTest::newRow("5 Calc") << 5 << true
                            << QStringList{"A2 s Quorvane - Ativos / ", "A6 s Data limite: 01/04/2026",
                                           "A7 s Fase: Em execução", "D8 s Tipo de contrato", "S8 s Disponível",
                                           "A9 s 2026", "R9 s 300.00", "E10 s Aditivo", "G11 s 01/03/2026",
                                           "A13 s 2026", "B13 s 002/2026"}
                            << 12;
    // "A7 s " with nothing after it expects an empty cell: this sheet has no second line above the
    // headings.
    QTest::newRow("5 Excel") << 5 << false
                             << QStringList{"A2 s Quorvane - Ativos", "A6 s Fase: Em execução", "A7 s ", "D8 s Tipo",
                                            "N8 s Unidade de Negócio", "R8 s Total Utilizado", "S8 s Disponível",
                                            "A9 n 2026", "K9 n #,###,###,##0.00 1.200,00", "E10 s Aditivo",
                                            "G11 n dd/mm/yyyy 01/03/2026", "A13 n 2026", "B13 s 002/2026"}
                             << 12;
}

void TestContractListExport::workbookReadBack()
{
    QFETCH(int, kind);
    QFETCH(bool, calc);
    QFETCH(QStringList, cells);
    QFETCH(int, emptyRow);
    // The layout is given twice, once to plan the cells and once to write them, and both have to
    // agree. Only amendments are asked for, so the second contract is in row 12, or 13 for kind 5.
    const QString path = SheetExport::writePlan(plan(ContractListKind(kind), calc ? SheetLayout::Calc : SheetLayout::Excel, true, false),
                                                calc ? SheetLayout::Calc : SheetLayout::Excel);
    QVERIFY(!path.isEmpty());
    XlsxReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QHash<QString, SheetCell> read;
    SheetRow r;
    bool anyNumber = false;
    while (reader.readRow(r))
        for (int c = 0; c < r.cells.size(); ++c) {
            // The reader numbers rows from 1 but its cells count from 0, so index 0 of row 9 is
            // stored as "A9".
            read.insert(QChar(QLatin1Char('A' + c)) + QString::number(r.number), r.cells[c]);
            anyNumber = anyNumber || r.cells[c].type == SheetCell::Type::Number;
        }
    // Looks at the whole sheet: a single number cell fails Calc, and Excel needs at least one.
    QCOMPARE(anyNumber, !calc);
    for (const QString& expected : cells) {
        const QString ref = expected.section(QLatin1Char(' '), 0, 0);
        // A reference that was not read gives a default cell, which prints as "s" with an empty
        // text.
        const SheetCell cell = read.value(ref);
        QString got = ref + (cell.type == SheetCell::Type::Number ? QStringLiteral(" n ") : QStringLiteral(" s "));
        // The format is named only when the cell has one of its own; "General" and an empty code
        // are left out, as in "A9 n 2026".
        if (cell.type == SheetCell::Type::Number && cell.formatCode != QLatin1String("General") && !cell.formatCode.isEmpty())
            got += cell.formatCode + QLatin1Char(' ');
        // The condition covers both tests before the question mark: a number without a format code
        // gives its stored value, and every other cell gives the text shown.
        got += cell.type == SheetCell::Type::Number && cell.formatCode.isEmpty() ? cell.value : cell.text;
        QCOMPARE(got, expected);
    }
    // Columns have one letter here, so the key without its first character is the row number. A
    // cell may exist in that row as long as it is of the empty type.
    if (emptyRow > 0)
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            QVERIFY2(it.key().mid(1) != QString::number(emptyRow) || it.value().type == SheetCell::Type::Empty, qPrintable(it.key()));
}

std::unique_ptr<ContractListWindow> TestContractListExport::window()
{
    auto w = std::make_unique<ContractListWindow>(m_state, m_conn.connectionName());
    // Shown at once because isVisible() is false for every child of a window that isn't shown, and
    // the tests ask for it.
    w->show();
    return w;
}

void TestContractListExport::windowListsAndTenderSwitch_data()
{
    QTest::addColumn<QString>("verLicitacao");
    QTest::addColumn<QString>("userType");
    QTest::newRow("tenders shown, administrator") << "S" << "A";
    QTest::newRow("tenders hidden, clerk") << "N" << "O";
}

void TestContractListExport::windowListsAndTenderSwitch()
{
    QFETCH(QString, verLicitacao);
    QFETCH(QString, userType);
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set VERLICITACAO = ?"), {verLicitacao}));
    m_state.UsuarioTipo = userType;
    auto w = window();
    // Put back before the first check on the window, since a failing check would leave the
    // function and pass the clerk on to later tests.
    m_state.UsuarioTipo = QStringLiteral("A");
    QCOMPARE(w->objectName(), QStringLiteral("TForm8"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Relatórios de contratos"));

    // A combo box that isn't found gives an empty list, so the comparison fails instead of the
    // test crashing.
    auto items = [&](const char* name) {
        QStringList out;
        auto* c = w->findChild<QComboBox*>(QString::fromLatin1(name));
        for (int i = 0; c && i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // The entry for all comes first and the rest in alphabetical order: the fixture inserts
    // SERVICOS before OBRAS.
    QCOMPARE(items("ComboBox1"), (QStringList{"Todos os tipos", "OBRAS", "SERVICOS"}));
    // The units granted to the user, whatever his type.
    QCOMPARE(items("ComboBox2"), (QStringList{"Todas as unidades de negócio", "ALMOXARIFADO"}));
    QCOMPARE(items("ComboBox3"), (QStringList{"Todas as entidades", "CLINICA BOA SAUDE", "PAPELARIA CENTRAL"}));
    QCOMPARE(items("ComboBox4"), (QStringList{"Todos os tipos de entidade", "FORNECEDOR"}));
    QCOMPARE(items("ComboBox5"), (QStringList{"Todas as naturezas de despesa", "MATERIAL"}));
    QCOMPARE(items("ComboBox6"), (QStringList{"Todas as modalidades de licitação", "PREGAO"}));
    // "Em execução" is the phase inserted with number 5. It stands at index 2, which
    // windowSwitchesAndDays picks.
    QCOMPARE(items("DBLookupComboBox1"),
             (QStringList{"Contrato ATIVO", "Contrato ENCERRADO", "Em execução", "Contrato SUSPENSO"}));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("1"));

    const bool tenders = verLicitacao == QLatin1String("S");
    QList<QRadioButton*> orders;
    // Only visible buttons are counted, because the order by tender type may be hidden rather than
    // absent.
    for (QRadioButton* b : w->findChild<QGroupBox*>(QStringLiteral("rg1"))->findChildren<QRadioButton*>())
        if (b->isVisible())
            orders << b;
    QCOMPARE(orders.size(), tenders ? 11 : 10);
    // The button that depends on tenders is the last one, so hiding it leaves the end date as the
    // last order.
    QCOMPARE(orders.last()->text(), tenders ? QStringLiteral("Modalidade de licitação") : QStringLiteral("Data de término (vencimento)"));
    QVERIFY(orders.first()->isChecked());
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("ComboBox6"))->isVisible(), tenders);
    QCOMPARE(w->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->isVisible(), tenders);
    saveScreenshot(*w, QStringLiteral("TForm8-%1.png").arg(verLicitacao));
}

void TestContractListExport::windowSwitchesAndDays()
{
    auto w = window();
    // The position in this list is used as the number of the report kind, so kinds[5] is kind 5.
    // The size is checked first because the indexes below rely on it.
    const auto kinds = w->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>();
    QCOMPARE(kinds.size(), 6);
    auto* all = w->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
    auto* phase = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
    auto* dateBox = w->findChild<QGroupBox*>(QStringLiteral("GroupBox3"));
    QVERIFY(all->isChecked() && all->isEnabled() && !phase->isEnabled() && !dateBox->isVisible());

    // The phase is picked once "Todas" is off.
    all->click();
    QVERIFY(phase->isEnabled());
    phase->setCurrentIndex(2);
    // setCurrentIndex doesn't emit activated(), which comes only from a choice by the user, so the
    // test emits it.
    emit phase->activated(2);
    // The phase is the number stored with it in FASES, 5, not the index 2 in the list.
    QCOMPARE(w->FaseEscolhida(), 5);
    QCOMPARE(w->panel().allPhases, false);
    QCOMPARE(w->panel().phase, 5);

    // Closed contracts are never filtered by phase; kind 5 asks for its date.
    kinds[2]->click();
    // "Todas" was switched off above, so this shows that the click on kind 2 ticks it again as
    // well as locking it.
    QVERIFY(all->isChecked() && !all->isEnabled() && !phase->isEnabled());
    kinds[5]->click();
    QVERIFY(dateBox->isVisible() && all->isEnabled());

    // Enter moves on to the next control.
    auto* days = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    w->activateWindow();
    // Keyboard focus is only dependable in an active window, and the checks on Enter below need
    // it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->findChild<QWidget*>(QStringLiteral("DateEdit1")));
    QVERIFY(m_prompter.shown().isEmpty());
    // A start date makes the period apply: the days become 0.
    auto* from = w->findChild<TXDateEdit*>(QStringLiteral("DateEdit1"));
    // The date is set by code, so leaving the field is played by emitting its signal.
    from->setDateValue(QDate(2026, 6, 1));
    emit from->OnExit();
    QCOMPARE(days->text(), QStringLiteral("0"));
    // Leaving an empty end date gives it the start date.
    auto* to = w->findChild<TXDateEdit*>(QStringLiteral("DateEdit2"));
    emit to->OnExit();
    QCOMPARE(to->dateValue(), QDate(2026, 6, 1));
    // Both dates are emptied again, so the period doesn't affect the statement and the export
    // below.
    from->setDateValue(QDate());
    to->setDateValue(QDate());

    // Days that are not a number become 1; the builder's own message for its 0 days.
    days->setFocus();
    days->setText(QStringLiteral("dez"));
    emit days->editingFinished();
    QCOMPARE(days->text(), QStringLiteral("1"));
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().text, QStringLiteral("Não é um número de dias válido!"));
    // No editingFinished follows this time: the field would turn the text into 1, and the wrong
    // text has to reach build().
    days->setText(QStringLiteral("3o"));
    const ContractListStatement s = w->build(ContractListKind::Expired, ContractListUse::Export);
    QCOMPARE(s.days, 0);
    QCOMPARE(m_prompter.shown().last().text, QStringLiteral("Valor não é um inteiro válido\ro aplicativo assumiu 0 dias."));

    // Kind 5 without a date exports every started contract, with no word but where the sheet is.
    m_prompter.clear();
    // Kind 5 is still chosen from the clicks above and its date was never filled in. The messages
    // were cleared just before, so the list compared below holds those of this export alone.
    w->findChild<QPushButton*>(QStringLiteral("sButton2"))->click();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("A planilha foi gravada em \"%1\".").arg(m_opened.first())});
}

// The export button writes the kind chosen with the window's filters; an empty selection writes nothing.
void TestContractListExport::windowExportsTheChosenKind()
{
    auto w = window();
    const auto kinds = w->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>();
    auto* days = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* exportButton = w->findChild<QPushButton*>(QStringLiteral("sButton2"));
    // This box picks the Calc sheet, and it stays ticked for every export in this test.
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);

    // Ended at least 10 days ago: the first contract.
    days->setText(QStringLiteral("10"));
    kinds[0]->click();
    exportButton->click();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(w->DiasTempo(), 10);
    XlsxReader reader;
    QVERIFY(reader.open(m_opened.first()));
    QStringList rowsRead;
    SheetRow r;
    // Each row is reduced to its number and its first two columns. The blank before column B is
    // always added, so rows with text in A alone end in one.
    while (reader.readRow(r))
        rowsRead << QString::number(r.number) + QLatin1Char(' ') + r.text(0) + QLatin1Char(' ') + r.text(1);
    // Only 001/2026 is listed: it ended 14 days ago, and 002/2026 has no end date.
    QCOMPARE(rowsRead, (QStringList{"1 PREFEITURA DE VELMORA ", "2 Quorvane - Vencidos ", "3 Tipo: Todos os tipos ",
                                    "4 Unidade de negócio: Todas as unidades de negócio ", "5 Entidade: Todas as entidades ",
                                    "6 Tempo: 10 DIAS ", "7 Fase: Todas as fases ", "8 Ano Contrato", "9 2026 001/2026"}));

    // Kind 3 lists whatever the days: its Calc sheet says time zero. Nothing ended 400 days ago.
    kinds[3]->click();
    exportButton->click();
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(reader.open(m_opened.last()));
    QString line6;
    while (reader.readRow(r))
        if (r.number == 6)
            line6 = r.text(0);
    QCOMPARE(line6, QStringLiteral("Tempo: 0 DIAS"));
    // 14 days fall short of 400, so nothing is selected and the count of opened sheets stays at 2.
    days->setText(QStringLiteral("400"));
    kinds[0]->click();
    exportButton->click();
    QCOMPARE(m_opened.size(), 2);

    // Kind 5 lists what is in force on DateEdit3, and its Calc sheet says so; after the end, nothing.
    auto* onDate = w->findChild<TXDateEdit*>(QStringLiteral("DateEdit3"));
    // 1 May lies between the start on 1 January and the end on 1 June, so 001/2026 is in force.
    onDate->setDateValue(QDate(2026, 5, 1));
    kinds[5]->click();
    exportButton->click();
    QCOMPARE(m_opened.size(), 3);
    QVERIFY(reader.open(m_opened.last()));
    rowsRead.clear();
    while (reader.readRow(r))
        rowsRead << QString::number(r.number) + QLatin1Char(' ') + r.text(0) + QLatin1Char(' ') + r.text(1);
    // The title ends in two blanks, one of its own and one added before the empty column B.
    QCOMPARE(rowsRead, (QStringList{"1 PREFEITURA DE VELMORA ", "2 Quorvane - Ativos /  ", "3 Tipo: Todos os tipos ",
                                    "4 Unidade de negócio: Todas as unidades de negócio ", "5 Entidade: Todas as entidades ",
                                    "6 Data limite: 01/05/2026 ", "7 Fase: Todas as fases ", "8 Ano Contrato",
                                    "9 2026 001/2026"}));
    // After the contract's own end on 1 June. Its amendment runs to 30 September, but that doesn't
    // keep it in the list.
    onDate->setDateValue(QDate(2026, 7, 1));
    exportButton->click();
    QCOMPARE(m_opened.size(), 3);
    // Each sheet written said where it is; the empty selection said nothing.
    QStringList told;
    for (const QString& path : m_opened)
        told << QStringLiteral("A planilha foi gravada em \"%1\".").arg(path);
    QCOMPARE(m_prompter.texts(), told);
}

void TestContractListExport::windowExportLandsInTheWorkArea_data()
{
    QTest::addColumn<bool>("calc");
    QTest::newRow("Calc") << true;
    QTest::newRow("Excel") << false;
}

// Without a folder chosen the sheet goes to "Planilhas" in the data folder as a file of the
// user's, and the end message names it; objects longer than a cell holds are cut to the limit
// and their cells named in the same message.
void TestContractListExport::windowExportLandsInTheWorkArea()
{
    QFETCH(bool, calc);
    QString object;
    // Numbered words of six characters, "00000 00001 ", make each stretch of the text different,
    // so a cut at the wrong place shows. 6667 of them give 40002 characters, which are then cut to
    // 40000.
    for (int i = 0; object.size() < 40000; ++i)
        object += QStringLiteral("%1 ").arg(i, 5, 10, QLatin1Char('0'));
    object.truncate(40000);
    // Without a where clause, so both contracts get the long text and two cut cells are expected.
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = ?"), {object.toLatin1()}));
    // Both contracts started, so that kind 5 lists both.
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set DTINICIO = '2026-02-01' where CONTRATO = '002/2026'")));
    QTemporaryDir home;
    // Points the data folder at a temporary directory, and the empty folder below means that none
    // was chosen. Both are set before the window is made and used.
    qputenv("VELMORA_HOME", home.path().toUtf8());
    SheetExport::setFolder({});
    auto w = window();
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(calc);
    w->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>()[5]->click();
    w->findChild<QPushButton*>(QStringLiteral("sButton2"))->click();
    // Folder, environment and rows are put back before the results are compared, since a failing
    // comparison ends the function at once and later tests share all of them.
    SheetExport::setFolder(m_dir.path());
    qunsetenv("VELMORA_HOME");
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = 'Papel A4' where CONTRATO = '001/2026'")));
    QVERIFY(m_db.exec(QStringLiteral("update REGISTRO set OBJETO = null, DTINICIO = null where CONTRATO <> '001/2026'")));

    QCOMPARE(m_opened.size(), 1);
    const QString path = m_opened.first();
    const QString workArea = QDir(home.path()).filePath(QStringLiteral("Planilhas"));
    QCOMPARE(QFileInfo(path).absolutePath(), workArea);
    // The name must not start with a dot, which would hide the file on Unix systems.
    QVERIFY2(!QFileInfo(path).fileName().startsWith(QLatin1Char('.')) && path.endsWith(QStringLiteral(".xlsx")), qPrintable(path));
    // An ordinary file made in the same folder shows which permissions the user's new files get,
    // and the sheet must have the same. A file created as a private temporary one and then renamed
    // would differ.
    QFile plain(QDir(workArea).filePath(QStringLiteral("comum.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QCOMPARE(QFileInfo(path).permissions(), QFileInfo(plain.fileName()).permissions());

    // Both contracts' objects, each cut to the limit where its heading puts it.
    XlsxReader reader;
    QVERIFY(reader.open(path));
    SheetRow r;
    // Stays at -1 until the heading "Objeto" is found; the column is looked up because the test
    // doesn't fix its place.
    int objectColumn = -1;
    QStringList cutCells;
    while (reader.readRow(r)) {
        for (int c = 0; c < r.cells.size() && objectColumn < 0; ++c)
            if (r.text(c) == QLatin1String("Objeto"))
                objectColumn = c;
        // The heading itself is short, so a length above 100 picks only the contract rows.
        if (objectColumn >= 0 && r.text(objectColumn).size() > 100) {
            QCOMPARE(r.text(objectColumn), object.left(32767));
            // ColumnLetter is given a column counted from 1, while objectColumn counts from 0. The
            // references are collected in sheet order, the order in which the message has to name
            // them.
            cutCells << ExcelExport::ColumnLetter(objectColumn + 1) + QString::number(r.number);
        }
    }
    QCOMPARE(cutCells.size(), 2);
    // Compares the full list of messages, so the cut is reported together with the path and not in
    // a second message.
    QCOMPARE(m_prompter.texts(),
             QStringList{QStringLiteral("A planilha foi gravada em \"%1\".\nOs textos de 2 células passavam de 32.767 "
                                        "caracteres, o limite de uma célula, e foram gravados só até esse limite: %2.")
                             .arg(path, cutCells.join(QStringLiteral(", ")))});
}

// Supplies main() with the QApplication that the windows of these tests need, then runs the
// private slots.
QTEST_MAIN(TestContractListExport)
#include "tst_contractlistexport.moc"
