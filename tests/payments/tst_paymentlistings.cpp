// The commitment-note and payment listings on a small database: the statements each panel state
// gives and the rows they read, the committed values and payment totals per row, the titles,
// groups and totals of the printed reports and both sheet layouts.
#include "PaymentListings.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "startup/SharedState.h"
#include "values/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// Asks the listing for a new declaration on each call, so a caller may change its copy. An id that
// isn't registered gives an empty declaration and no error.
ListingDeclaration declarationOf(const QString& form)
{
    for (const ListingWindow& w : paymentListings())
        if (w.id == form)
            return w.declare();
    return {};
}

// The panel of a fresh window, then the changes of a test row: a choice's item (int), a list's
// text (QString), a period (two dates), an account picked (a QByteArray with its key).
ListingState panelState(const ListingDeclaration& d, const QString& user, const QString& type, const QVariantMap& changes)
{
    // Stands in for the widgets: it fills one value for each filter, in the order of the
    // declaration, and then applies the changes. The statements can be tested this way without
    // opening a window.
    ListingState s;
    s.userName = user;
    s.userType = type;
    for (const ListingFilter& f : d.filters) {
        // A filter kind that isn't named in the switch still gets an entry. Positions in values
        // and in d.filters must agree, as indexOf is used for both.
        ListingFilterValue v;
        switch (f.kind) {
        case ListingFilter::Kind::Choice: v.choice = f.initialChoice; break;
        case ListingFilter::Kind::List: v.text = f.allItem; break;
        case ListingFilter::Kind::Period:
            // March 2025 is the default because the rows are laid out around it, with dates on its
            // first and last day and just outside it.
            v.active = true;
            v.from = QDate(2025, 3, 1);
            v.to = QDate(2025, 3, 31);
            break;
        default: break;
        }
        s.values.append(v);
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // The key must be the name of a filter of this declaration, since the index found is used
        // without a check.
        ListingFilterValue& v = s.values[d.indexOf(it.key())];
        const QVariant& c = it.value();
        // The type of the variant selects the field to change. An account comes as a QByteArray
        // only to tell it from a list's text, which is a QString.
        if (c.typeId() == QMetaType::Int) {
            v.choice = c.toInt();
        } else if (c.typeId() == QMetaType::QVariantList) {
            // Two null dates are valid here and stand for date boxes left empty; the caller has no
            // other way to ask for that.
            v.from = c.toList().value(0).toDate();
            v.to = c.toList().value(1).toDate();
        } else if (c.typeId() == QMetaType::QByteArray) {
            // An empty array means the box is ticked but no account was picked, so the filter is
            // active with a null code. That is the case refusedPanels needs.
            v.active = true;
            v.code = c.toByteArray().isEmpty() ? QVariant() : QVariant(QString::fromUtf8(c.toByteArray()));
        } else {
            v.text = c.toString();
        }
    }
    return s;
}

// What identifies a row of each listing.
QString rowKeyField(const QString& form)
{
    // The field has to tell the rows of one listing apart in these tests. TForm71 is identified by
    // DATA, the alias its statement gives to the chosen date.
    if (form == QLatin1String("TForm112"))
        return QStringLiteral("NUMERO");
    if (form == QLatin1String("TForm113"))
        return QStringLiteral("CONTRATO");
    if (form == QLatin1String("TForm71"))
        return QStringLiteral("DATA");
    return QStringLiteral("NOTAFISCAL");
}

// Reads one field of all rows in the order the dataset gives them, so comparing the lists also
// checks the sorting. Trimming keeps padded text from differing, and a date becomes year-month-day
// text such as 2025-03-10.
QStringList column(const Dataset& d, const QString& field)
{
    QStringList out;
    const int i = d.fieldIndex(field);
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.value(r, i).toString().trimmed();
    return out;
}

// Computed fields may hold Money while others come as plain numbers. Both are turned into the same
// text, so the comparison depends neither on the type nor on trailing zeros.
QString plain(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    return Money::fromDouble(v.toDouble())->toPlainString();
}

// The expected texts take the same way through Money as the values read, so the tests need not
// know how toPlainString writes an amount. Each text must be one that Money can parse.
QStringList amounts(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts)
        out << Money::parse(t)->toPlainString();
    return out;
}

// Day zero of the serial dates that spreadsheets use. Two listings bind it for an empty date, and
// the Excel sheets below count their days from it: 45717 is 1 March 2025.
const QDate kDayZero(1899, 12, 30);

} // namespace

// Lets a test column carry the parameter list inside a QVariant. It must stand outside the unnamed
// namespace, and the alias is needed because a macro argument can't contain the comma of the full
// type.
Q_DECLARE_METATYPE(Params)

class TestPaymentListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once. The rows inserted there serve all tests of the class, so a test must only read
    // them; one that wrote would change what the later ones expect.
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init and cleanup around every data row, not just around every test function.
    void init();
    void cleanup();

    void statementsPerPanelState_data();
    void statementsPerPanelState();
    void refusedPanels_data();
    void refusedPanels();
    void committedValuesPerRow_data();
    void committedValuesPerRow();
    void paymentTotalsPerRow_data();
    void paymentTotalsPerRow();
    void windowsOpenAsDeclared();
    void printedReports_data();
    void printedReports();
    void sheetsCellByCell_data();
    void sheetsCellByCell();
    void keptColumnsPrintAndExportAsEveryColumn();

private:
    // The default user is MARIA, type O, who is granted OBRAS and SAUDE but not EDUCA. Tests that
    // need the contract in EDUCA name another user.
    std::unique_ptr<ListingReportWindow> window(const QString& form, const QString& user = QStringLiteral("MARIA"),
                                                const QString& type = QStringLiteral("O"));
    void typePeriod(ListingReportWindow& w, const QDate& from, const QDate& to);

    // The windows and queries find this database through the name of its connection, kept in
    // m_connection.
    TestDatabase m_db;
    QString m_connection;
    // One state serves all windows; the user and type are set anew each time a window is made.
    SharedState m_state;
    ScriptedPrompter m_prompter;
    // Takes the PDF files written by the tests and is handed to the listing hooks. The folder is
    // removed with the test object.
    QTemporaryDir m_dir;
};

void TestPaymentListings::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    // Only the name is kept. The connection itself stays registered with Qt after this local
    // handle is gone.
    m_connection = c.connectionName();
    // The name set here comes back as the text of cell A1 in the sheets.
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Rich text with an escaped letter and a paragraph mark. The sheet test expects it as plain
    // text: \'e9 becomes é and \par a line break, so two lines come out.
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Entrega parcial, conf\\'e9rida\\par Segunda via}");
    // ATIVO decides whether TForm113 lists the contract: 5 and 999 are listed, 1 is not. bruto is
    // a variant so that CONSIDERABRUTO can also be left NULL, which the payment totals treat
    // differently from "N".
    auto contract = [](int ano, const char* numero, const char* entidade, const char* unidade, const char* natureza,
                       int ativo, int total, const QVariant& bruto) {
        return QVariantMap{{"ANO", ano}, {"CONTRATO", numero}, {"ENTIDADE", entidade}, {"UNIDADENEGOCIO", unidade},
                           {"NATUREZADESP", natureza}, {"ATIVO", ativo}, {"TOTALCT", total}, {"CONSIDERABRUTO", bruto},
                           {"TIPO", "SERVICOS"}, {"MOEDA", "Real"}, {"PROCESSO2", QStringLiteral("P-%1").arg(numero)},
                           {"VLCONTINICIAL", total}};
    };
    // The amount is passed as text, which keeps the cents exact. natureza is the note's own and
    // may differ from its contract's; NE-2 has 4490 under a contract with 3390.
    auto note = [](int ano, const char* contrato, const char* entidade, const char* numero, const QDate& data,
                   const char* valor, const QVariant& evento, const char* natureza = "3390") {
        return QVariantMap{{"ANO", ano}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}, {"NUMERO", numero}, {"DATA", data},
                           {"VALOR", QString::fromLatin1(valor)}, {"EVENTO", evento}, {"NATUREZADESPESA", natureza}};
    };
    // The grants in RESTRITO give the users their roles: MARIA sees OBRAS and SAUDE, ANA only
    // OBRAS, LUIS only EDUCA. JOAO is used by the tests but has no row, so he stands for a user
    // without units.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "EDUCA"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "LUIS"}, {"UNIDADENEGOCIO", "EDUCA"}}},
        {"TIPOENTIDADE", {{"TIPO", "ESTADUAL"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}, {"TIPO", "ESTADUAL"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "3390"}}},
        {"NATUREZADESPESA", {{"NATUREZADESP", "4490"}}},
        {"MOEDA", {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"CODIGO", "A-01"}}},
        {"PLANOCONTAS", {{"IDENTIFICA", "3.3.90.30"}, {"DESCRICAO", "Material de consumo"}}},
        {"PLANOCONTAS", {{"IDENTIFICA", "3.3.90.39"}, {"DESCRICAO", "Serviços de terceiros"}}},
        // Net, suspended gross, closed, and a unit granted to nobody here.
        {"REGISTRO", contract(2025, "001/2025", "ALFA LTDA", "OBRAS", "3390", 5, 2000, "N")},
        {"REGISTRO", contract(2025, "002/2025", "BETA SA", "SAUDE", "4490", 999, 500, "S")},
        {"REGISTRO", contract(2024, "003/2024", "BETA SA", "OBRAS", "3390", 1, 300, QVariant())},
        {"REGISTRO", contract(2025, "004/2025", "ALFA LTDA", "EDUCA", "3390", 5, 100, "n")},
        // 1,000 + 500 - 300 committed; a movement the rule does not know counts nowhere. The
        // reinforcement has a nature of its own; the creation lies outside March.
        {"NOTAEMPENHO", note(2025, "001/2025", "ALFA LTDA", "NE-1", QDate(2025, 1, 10), "1000.00", " Criação ")},
        {"NOTAEMPENHO", note(2025, "001/2025", "ALFA LTDA", "NE-2", QDate(2025, 3, 15), "500.00", "Reforço", "4490")},
        {"NOTAEMPENHO", note(2025, "001/2025", "ALFA LTDA", "NE-3", QDate(2025, 3, 31), "300.00", "Anulação")},
        {"NOTAEMPENHO", note(2025, "001/2025", "ALFA LTDA", "NE-4", QDate(2025, 3, 1), "50.00", "Estorno")},
        {"NOTAEMPENHO", note(2025, "002/2025", "BETA SA", "NE-5", QDate(2025, 3, 5), "200.00", QVariant())},
        {"NOTAEMPENHO", note(2024, "003/2024", "BETA SA", "NE-6", QDate(2025, 3, 10), "100.00", "Criação")},
        {"NOTAEMPENHO", note(2025, "004/2025", "ALFA LTDA", "NE-7", QDate(2025, 4, 1), "40.00", "Criação")},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "100"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 10)}, {"VALOR", "100.00"}, {"ACRESCE1V", "10.00"}, {"ACRESCE2V", "5.00"},
                        {"DEDUZ1V", "3.00"}, {"MULTAS", "2.00"}, {"DEDUZ2V", "4.00"}, {"OUTRADEDUCAO", 1.0},
                        {"DATAENTREGA", QDate(2025, 3, 11)}, {"AGENDADO", QDate(2025, 3, 31)}, {"PRAZO", QDate(2025, 4, 10)},
                        {"DATAPROGRAMA", QDate(2025, 3, 1)}, {"MODOUE", "U"}, {"PLANOPAG", "3.3.90.30"},
                        {"MEDICAO", "Medição 1"}, {"PERIODODE", QDate(2025, 2, 1)}, {"OBSERVA", rtf}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"NOTAFISCAL", "200"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 1)}, {"VALOR", "80.00"}, {"ACRESCE1V", "10.00"}, {"AGENDADO", QDate(2025, 3, 20)},
                        {"PAGTO", QDate(2025, 3, 31)}, {"MODOUE", "E"}, {"PLANOPAG", "3.3.90.39"}}},
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "004/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "400"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 3, 5)}, {"VALOR", "50.00"}, {"MULTAS", "7.00"}, {"AGENDADO", QDate(2025, 3, 6)},
                        {"MODOUE", "U"}}},
        // Every amount but VALOR empty; its schedule on the first day of the period.
        {"PAGAMENTOS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"NOTAFISCAL", "101"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 4, 1)}, {"VALOR", "70.00"}, {"AGENDADO", QDate(2025, 3, 1)}, {"MODOUE", "E"}}},
        // The closed contract, CONSIDERABRUTO empty: issued in February, scheduled in March.
        {"PAGAMENTOS", {{"ANO", 2024}, {"CONTRATO", "003/2024"}, {"ENTIDADE", "BETA SA"}, {"NOTAFISCAL", "300"}, {"SEQ", 1},
                        {"DATA", QDate(2025, 2, 20)}, {"VALOR", "30.00"}, {"DEDUZ1V", "1.00"}, {"ACRESCE2V", "4.00"},
                        {"AGENDADO", QDate(2025, 3, 15)}, {"MODOUE", "U"}}},
        // A fine of the net contract, not part of any payment.
        {"MULTAS", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"DATA", QDate(2025, 3, 10)},
                    {"VALOR", "9.00"}}},
    };
    // The failure message names the table, since the row can't be told from the line number inside
    // a loop.
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    // From here on messages of the listings go to m_prompter, where the tests read them, and no
    // dialog waits for an answer.
    installListingHooks(m_prompter, m_dir.path());
}

void TestPaymentListings::cleanupTestCase()
{
    // Taken out before the test object is destroyed, because the hooks were given its prompter.
    removeListingHooks();
}

void TestPaymentListings::init()
{
    // Several tests compare the complete list of messages, so one left over from the last data row
    // would make the next fail.
    m_prompter.clear();
}

void TestPaymentListings::cleanup()
{
    // The handlers set by the tests refer to their local variables. Removing them here also covers
    // a test that a failed QVERIFY ended early.
    setReportPreviewHandler({});
}

std::unique_ptr<ListingReportWindow> TestPaymentListings::window(const QString& form, const QString& user, const QString& type)
{
    // Opens the registered listing as the given user, and the window is created inside the
    // callback, once the user is set. An unknown form gives a null pointer, so callers check the
    // result first.
    for (const ListingWindow& entry : paymentListings())
        if (entry.id == form)
            return showListingAs(m_state, user, type, [&] { return makeListingWindow(entry, m_state, m_connection, nullptr); });
    return nullptr;
}

void TestPaymentListings::typePeriod(ListingReportWindow& w, const QDate& from, const QDate& to)
{
    // The two date boxes have different names in different listings, so they are looked up in the
    // declaration: the first is the start, the second the end. The listing must have a "Periodo"
    // filter; TForm113 has none and is skipped by the callers.
    const int i = w.declaration().indexOf(QStringLiteral("Periodo"));
    const QStringList edits = w.declaration().filters[i].widgetNames;
    w.dateEdit(edits[0])->setDateValue(from);
    w.dateEdit(edits[1])->setDateValue(to);
}

// ---- statements ---------------------------------------------------------------------------------

void TestPaymentListings::statementsPerPanelState_data()
{
    // A data row names the panel's changes against a fresh window, the clauses the statement must
    // contain, the exact parameters and the rows that come back from the test database.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<QStringList>("clauses");   // in the statement, in this order
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("rows");
    // In the restricted statements the user comes as the last parameter. Where this pair is
    // missing from the expected list, the listing isn't limited to granted units.
    const QPair<QString, QVariant> maria{"USUARIO", QStringLiteral("MARIA")};
    // Both days are bound as they were entered. NE-4 lies on the first and NE-3 on the last, so a
    // comparison that left out either end would lose a note.
    const Params march{{"vDat", QDate(2025, 3, 1)}, {"vDet", QDate(2025, 3, 31)}};
    // Two null dates, as an untouched period gives them.
    const QVariantList zero{QDate(), QDate()};

    // Commitment notes of a period: both ends of the period included, the contract's nature.
    QTest::newRow("112 March, operator") << "TForm112" << "MARIA" << "O" << QVariantMap{}
                                         << QStringList{"NotaEmpenho.Data >= :vDat", "RESTRITO"} << (march + Params{maria})
                                         << QStringList{"NE-4", "NE-2", "NE-3", "NE-5", "NE-6"};
    // Type A drops the restriction in this listing, so NE-7 of unit EDUCA appears although ANA is
    // granted only OBRAS. The notes come entity by entity and by date within each, which puts NE-7
    // of 1 April before BETA SA's notes of March.
    QTest::newRow("112 administrator sees every unit") << "TForm112" << "ANA" << "A" << QVariantMap{{"Periodo", QVariantList{QDate(2025, 1, 1), QDate(2025, 12, 31)}}}
                                                       << QStringList{"NotaEmpenho.Data >= :vDat"}
                                                       << Params{{"vDat", QDate(2025, 1, 1)}, {"vDet", QDate(2025, 12, 31)}}
                                                       << QStringList{"NE-1", "NE-4", "NE-2", "NE-3", "NE-7", "NE-5", "NE-6"};
    // NE-2 has 4490 itself but belongs to a contract with 3390 and is left out. NE-5 has 3390
    // itself and is found through its contract, which has 4490.
    QTest::newRow("112 nature is the contract's") << "TForm112" << "MARIA" << "O" << QVariantMap{{"ComboBox1", "4490"}}
                                                  << QStringList{"(Registro.NaturezaDesp = :Natureza)"}
                                                  << (march + Params{{"Natureza", "4490"}, maria}) << QStringList{"NE-5"};
    // Three lists at once narrow March down to one note, since 003/2024 is the only contract of
    // OBRAS with BETA SA. The clauses are joined with "and", and the parameters follow their
    // order.
    QTest::newRow("112 unit, entity and type") << "TForm112" << "MARIA" << "O"
                                               << QVariantMap{{"ComboBox2", "OBRAS"}, {"ComboBox3", "BETA SA"}, {"ComboBox4", "ESTADUAL"}}
                                               << QStringList{"(Registro.UnidadeNegocio = :Negocio)", "(NotaEmpenho.Entidade = :Entidade)",
                                                              "(Entidade.Tipo = :TipoEntidade)"}
                                               << (march + Params{{"Negocio", "OBRAS"}, {"Entidade", "BETA SA"},
                                                                  {"TipoEntidade", "ESTADUAL"}, maria})
                                               << QStringList{"NE-6"};
    // The item that means "all" is recognised only in its exact spelling. In lower case it is
    // bound like a name, and no entity has that name.
    QTest::newRow("112 an all text in lower case is a value") << "TForm112" << "MARIA" << "O"
                                                              << QVariantMap{{"ComboBox3", "todas as entidades"}}
                                                              << QStringList{"(NotaEmpenho.Entidade = :Entidade)"}
                                                              << (march + Params{{"Entidade", "todas as entidades"}, maria})
                                                              << QStringList{};
    // This listing accepts an empty period and binds day zero for both ends, so it finds nothing.
    // TForm71 refuses the same input, as refusedPanels shows.
    QTest::newRow("112 empty dates are day zero") << "TForm112" << "MARIA" << "O" << QVariantMap{{"Periodo", zero}}
                                                  << QStringList{"NotaEmpenho.Data >= :vDat"}
                                                  << Params{{"vDat", kDayZero}, {"vDet", kDayZero}, maria} << QStringList{};
    // Without any row in RESTRITO the result is empty; a missing grant must not be read as access
    // to everything.
    QTest::newRow("112 user without units") << "TForm112" << "JOAO" << "O" << QVariantMap{} << QStringList{"RESTRITO"}
                                            << (march + Params{{"USUARIO", "JOAO"}}) << QStringList{};

    // Active contracts: closed ones left out, suspended ones in.
    QTest::newRow("113 operator") << "TForm113" << "MARIA" << "O" << QVariantMap{} << QStringList{"RESTRITO"}
                                  << Params{maria} << QStringList{"001/2025", "002/2025"};
    // Ordered by unit: EDUCA, OBRAS, SAUDE. 003/2024 is missing because its ATIVO is 1, and
    // neither parameters nor a restriction are left for this user.
    QTest::newRow("113 administrator") << "TForm113" << "ANA" << "A" << QVariantMap{} << QStringList{}
                                       << Params{} << QStringList{"004/2025", "001/2025", "002/2025"};
    // 002/2025 drops out twice, by the type of BETA SA and by its nature 4490. The type is bound
    // before the nature here, while TForm54 has them the other way round.
    QTest::newRow("113 type and nature") << "TForm113" << "ANA" << "A"
                                         << QVariantMap{{"ComboBox4", "MUNICIPAL"}, {"ComboBox1", "3390"}}
                                         << QStringList{"(Entidade.Tipo = :TipoEntidade)", "(Registro.NaturezaDesp = :Natureza)"}
                                         << Params{{"TipoEntidade", "MUNICIPAL"}, {"Natureza", "3390"}}
                                         << QStringList{"004/2025", "001/2025"};

    // Payments: restricted for administrators too; the date of the chosen kind.
    QTest::newRow("54 scheduled in March") << "TForm54" << "MARIA" << "O" << QVariantMap{}
                                           << QStringList{"(Pagamentos.Agendado >= :vDat) and (Pagamentos.Agendado <= :vDet)", "RESTRITO"}
                                           << (march + Params{maria}) << QStringList{"100", "101", "300", "200"};
    // Type A makes no difference in this listing: the user is bound all the same, and invoice 200
    // of SAUDE is missing for ANA.
    QTest::newRow("54 administrator restricted too") << "TForm54" << "ANA" << "A" << QVariantMap{}
                                                     << QStringList{"RESTRITO"}
                                                     << (march + Params{{"USUARIO", "ANA"}}) << QStringList{"100", "101", "300"};
    QTest::newRow("54 user without units") << "TForm54" << "JOAO" << "A" << QVariantMap{} << QStringList{"RESTRITO"}
                                           << (march + Params{{"USUARIO", "JOAO"}}) << QStringList{};
    // Item 0 filters by delivery, and only invoice 100 has a DATAENTREGA. Rows where the chosen
    // date is NULL fail the comparison and are left out.
    QTest::newRow("54 delivered") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup1", 0}}
                                  << QStringList{"(Pagamentos.DataEntrega >= :vDat)"} << (march + Params{maria})
                                  << QStringList{"100"};
    // Invoice 100 is due on 10 April and the others have no PRAZO, so the correct result for March
    // is an empty list.
    QTest::newRow("54 due") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup1", 2}}
                            << QStringList{"(Pagamentos.Prazo >= :vDat)"} << (march + Params{maria}) << QStringList{};
    // Invoice 200 was paid on 31 March, the last day of the period, which must still count.
    QTest::newRow("54 paid") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup1", 3}}
                             << QStringList{"(Pagamentos.Pagto >= :vDat)"} << (march + Params{maria}) << QStringList{"200"};
    // This choice is separate from the kind of date: the period still applies to AGENDADO, and the
    // test for NULL is added to it. Invoice 200 is paid and drops out.
    QTest::newRow("54 only unpaid") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup2", 1}}
                                    << QStringList{"(Pagamentos.Pagto is Null)", "(Pagamentos.Agendado >= :vDat)"}
                                    << (march + Params{maria}) << QStringList{"100", "101", "300"};
    // The counterpart of the row before; together the two give the same four invoices as the
    // unfiltered listing.
    QTest::newRow("54 only paid") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup2", 2}}
                                  << QStringList{"(Pagamentos.Pagto is not Null)"} << (march + Params{maria})
                                  << QStringList{"200"};
    // The clause for who pays stands before the period, so vmodo must come first in the parameter
    // list too.
    QTest::newRow("54 paid by the unit") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup3", 0}}
                                         << QStringList{"(Pagamentos.ModoUE = :vmodo)", "(Pagamentos.Agendado >= :vDat)"}
                                         << (Params{{"vmodo", "U"}} + march + Params{maria}) << QStringList{"100", "300"};
    QTest::newRow("54 paid by the entity") << "TForm54" << "MARIA" << "O" << QVariantMap{{"RadioGroup3", 1}}
                                           << QStringList{"(Pagamentos.ModoUE = :vmodo)"}
                                           << (Params{{"vmodo", "E"}} + march + Params{maria}) << QStringList{"101", "200"};
    // Ticking the box with an account picked adds one more clause before the period. The code
    // arrives as text, although the test passes it as a byte array.
    QTest::newRow("54 account") << "TForm54" << "MARIA" << "O" << QVariantMap{{"CheckBox3", QByteArray("3.3.90.39")}}
                                << QStringList{"(Pagamentos.PlanoPag = :vplano)", "(Pagamentos.Agendado >= :vDat)"}
                                << (Params{{"vplano", "3.3.90.39"}} + march + Params{maria}) << QStringList{"200"};
    // All four lists set at once fix the order of their clauses, which here stand after the
    // period: unit, nature, entity, type.
    QTest::newRow("54 four lists") << "TForm54" << "MARIA" << "O"
                                   << QVariantMap{{"ComboBox2", "OBRAS"}, {"ComboBox1", "3390"}, {"ComboBox3", "ALFA LTDA"},
                                                  {"ComboBox4", "MUNICIPAL"}}
                                   << QStringList{"(Registro.UnidadeNegocio = :Negocio)", "(Registro.NaturezaDesp = :Natureza)",
                                                  "(Pagamentos.Entidade = :Entidade)", "(Entidade.Tipo = :TipoEntidade)"}
                                   << (march + Params{{"Negocio", "OBRAS"}, {"Natureza", "3390"}, {"Entidade", "ALFA LTDA"},
                                                      {"TipoEntidade", "MUNICIPAL"}, maria})
                                   << QStringList{"100", "101"};
    // As in TForm112, an empty period is bound as day zero and isn't an error.
    QTest::newRow("54 empty dates list nothing") << "TForm54" << "MARIA" << "O" << QVariantMap{{"Periodo", zero}}
                                                 << QStringList{"(Pagamentos.Agendado >= :vDat)"}
                                                 << Params{{"vDat", kDayZero}, {"vDet", kDayZero}, maria} << QStringList{};

    // Unpaid payments by a date of the invoice, ordered by it.
    QTest::newRow("71 issued in March") << "TForm71" << "MARIA" << "O" << QVariantMap{}
                                        << QStringList{"Pagamentos.Data as Data", "(Pagto is Null)", "(Pagamentos.Data >= :vDat)", "RESTRITO",
                                                       "order By Data"}
                                        << (march + Params{maria}) << QStringList{"2025-03-10"};
    // The chosen date is selected under the alias Data, which is how one ordering and one report
    // can serve all four kinds.
    QTest::newRow("71 delivered: no date, not listed") << "TForm71" << "MARIA" << "O" << QVariantMap{{"RadioGroup1", 0}}
                                                       << QStringList{"Pagamentos.DataEntrega as Data", "(Pagamentos.DataEntrega >= :vDat)"}
                                                       << (march + Params{maria}) << QStringList{"2025-03-11"};
    // DATAPROGRAMA is 1 March for invoice 100, the first day of the period. The other payments
    // have none.
    QTest::newRow("71 programmed") << "TForm71" << "MARIA" << "O" << QVariantMap{{"RadioGroup1", 2}}
                                   << QStringList{"Pagamentos.DataPrograma as Data"} << (march + Params{maria})
                                   << QStringList{"2025-03-01"};
    // The three dates belong to invoices 101, 300 and 100, in order of date and not of number. The
    // user is bound for type A here as well.
    QTest::newRow("71 scheduled: the paid one never") << "TForm71" << "ANA" << "A" << QVariantMap{{"RadioGroup1", 3}}
                                                      << QStringList{"Pagamentos.Agendado as Data", "RESTRITO"}
                                                      << (march + Params{{"USUARIO", "ANA"}})
                                                      << QStringList{"2025-03-01", "2025-03-15", "2025-03-31"};
    // In this listing the clauses of the lists stand before the period, the reverse of TForm54, so
    // their parameters come first.
    QTest::newRow("71 lists") << "TForm71" << "MARIA" << "O"
                              << QVariantMap{{"RadioGroup1", 3}, {"ComboBox2", "OBRAS"}, {"ComboBox4", "ESTADUAL"}}
                              << QStringList{"(Registro.UnidadeNegocio = :Negocio)", "(Entidade.Tipo = :TipoEntidade)",
                                             "(Pagamentos.Agendado >= :vDat)"}
                              << (Params{{"Negocio", "OBRAS"}, {"TipoEntidade", "ESTADUAL"}} + march + Params{maria})
                              << QStringList{"2025-03-15"};
    // Uses the scheduled date, for which other users do get rows, so the empty result can only
    // come from the missing grants.
    QTest::newRow("71 user without units") << "TForm71" << "JOAO" << "O" << QVariantMap{{"RadioGroup1", 3}}
                                           << QStringList{"RESTRITO"} << (march + Params{{"USUARIO", "JOAO"}}) << QStringList{};
}

void TestPaymentListings::statementsPerPanelState()
{
    QFETCH(QString, form);
    QFETCH(QString, user);
    QFETCH(QString, type);
    QFETCH(QVariantMap, panel);
    QFETCH(QStringList, clauses);
    QFETCH(Params, params);
    QFETCH(QStringList, rows);
    const ListingDeclaration d = declarationOf(form);
    // The builder gets the declaration and the panel's values and nothing else, so a failure here
    // lies in the statement and not in a window.
    const ListingQuery q = buildListingQuery(d, panelState(d, user, type, panel));
    QVERIFY2(q.error.isEmpty(), qPrintable(q.error));
    // Each search starts where the last clause was found, which checks the order of the clauses
    // but lets any text stand between them.
    qsizetype at = 0;
    // The list names only what must be present. That a clause is absent shows in the parameters
    // and in the rows, both of which are compared in full.
    for (const QString& clause : clauses) {
        const qsizetype found = q.sql.indexOf(clause, at);
        QVERIFY2(found >= 0, qPrintable(clause + QStringLiteral("\n in \n") + q.sql));
        at = found;
    }
    // Names, values and order must all agree.
    QCOMPARE(q.params, params);

    QueryDataset rowsRead(q.sql);
    // The query runs on the test's own connection, which must be set before open().
    rowsRead.setConnectionName(m_connection);
    for (const auto& [name, value] : q.params)
        rowsRead.setParam(name, value);
    // With the quiet policy a failed statement shows no message of its own, and its error text is
    // passed to the test output instead.
    QVERIFY2(rowsRead.open(Dataset::ErrorPolicy::Quiet), qPrintable(rowsRead.lastError().message));
    QCOMPARE(column(rowsRead, rowKeyField(form)), rows);
}

void TestPaymentListings::refusedPanels_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("Data inválida, proceda a correção.");
    // One end missing is enough for a refusal, at either side, and both cases give the same text.
    QTest::newRow("71 empty start") << "TForm71" << QVariantMap{{"Periodo", QVariantList{QDate(), QDate(2025, 3, 31)}}} << invalid;
    QTest::newRow("71 empty end") << "TForm71" << QVariantMap{{"Periodo", QVariantList{QDate(2025, 3, 1), QDate()}}} << invalid;
    // The period is left at March here, so the account is the only thing that can be refused.
    QTest::newRow("54 account ticked, none picked")
        << "TForm54" << QVariantMap{{"CheckBox3", QByteArray()}}
        << QStringLiteral("Escolha um item de \"Conta (Plano de Contas)\" ou desmarque \"Selecionar\".");
}

void TestPaymentListings::refusedPanels()
{
    QFETCH(QString, form);
    QFETCH(QVariantMap, panel);
    QFETCH(QString, error);
    const ListingDeclaration d = declarationOf(form);
    const ListingQuery q = buildListingQuery(d, panelState(d, QStringLiteral("MARIA"), QStringLiteral("O"), panel));
    QCOMPARE(q.error, error);
    // A refused panel gives no statement at all, so a caller that overlooked the error would have
    // nothing to run.
    QVERIFY(q.sql.isEmpty());

    // The window tells it and neither prints nor exports.
    auto w = window(form);
    QVERIFY(w);
    // The dates come from the same panelState as above, so the window is given exactly what the
    // builder refused.
    typePeriod(*w, panelState(d, {}, {}, panel).values[d.indexOf(QStringLiteral("Periodo"))].from,
               panelState(d, {}, {}, panel).values[d.indexOf(QStringLiteral("Periodo"))].to);
    // Only the tick is set and no account is picked, which is what the empty byte array stood for.
    if (panel.contains(QStringLiteral("CheckBox3")))
        w->box(QStringLiteral("CheckBox3"))->setChecked(true);
    bool previewed = false;
    // The handler replaces the preview and notes that it was reached. The assignment inside the
    // return also reports success to the caller.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    QVERIFY(!w->Imprime());
    QVERIFY(w->Exporta().isEmpty());
    QVERIFY(!previewed);
    // The same message twice, once from Imprime and once from Exporta. Each of them checks the
    // panel for itself.
    QCOMPARE(m_prompter.texts(), (QStringList{error, error}));
}

// ---- per-row values -----------------------------------------------------------------------------

void TestPaymentListings::committedValuesPerRow_data()
{
    // The values are worked out for every row in code, from all notes of the contract and not just
    // from those listed. For 001/2025 that is 1,000 + 500 - 300 = 1,200 committed and 2,000 -
    // 1,200 = 800 left, the same on each of its three rows.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("values");   // per row, in the listing's order
    // March only: the creation of January still counts, the unknown movement does not.
    QTest::newRow("112 still to commit") << "TForm112" << "NAOEMPENHADO"
                                         << QStringList{"800.00", "800.00", "800.00", "300.00", "200.00"};
    // The order is 004/2025, 001/2025, 002/2025. The last has 200.00 although its note's EVENTO is
    // NULL, so an empty movement counts as a commitment while "Estorno" doesn't.
    QTest::newRow("113 committed") << "TForm113" << "VLEMPENHADO" << QStringList{"40.00", "1200.00", "200.00"};
    // TOTALCT less the committed value: 100 - 40, 2,000 - 1,200 and 500 - 200.
    QTest::newRow("113 balance") << "TForm113" << "SALDO" << QStringList{"60.00", "800.00", "300.00"};
}

void TestPaymentListings::committedValuesPerRow()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QStringList, values);
    // An administrator is used so that TForm113 also lists 004/2025, whose unit is EDUCA.
    auto w = window(form, QStringLiteral("ANA"), QStringLiteral("A"));
    QVERIFY(w);
    if (form == QLatin1String("TForm112"))
        typePeriod(*w, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Runs the query without printing or exporting. The computed fields can be read from the
    // window's dataset afterwards.
    QVERIFY(w->Filtro());
    QStringList got;
    for (int r = 0; r < w->query()->recordCount(); ++r)
        got << plain(w->query()->value(r, w->query()->fieldIndex(field)));
    QCOMPARE(got, amounts(values));
    // Working out the values must not raise a message, for example about the movement that isn't
    // known.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPaymentListings::paymentTotalsPerRow_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("user");
    // The item of RadioGroup1. "Scheduled" is item 1 in TForm54 but item 3 in TForm71.
    QTest::addColumn<int>("dateKind");
    QTest::addColumn<QStringList>("notes");
    // Invoice 100 in TForm54 is 100 + 10 + 5 - 3 - 2 - 4 - 1 = 105.00. TForm71 leaves out the
    // second addition of 5.00 and comes to 100.00. Invoice 300 is 30.00 gross, but 30 - 1 = 29.00
    // in TForm71, which ignores the contract's flag.
    QTest::addColumn<QStringList>("totals");
    // By the contract: net with both additions (and the stored fines), gross for "S", "n" and empty.
    QTest::newRow("54 net, gross and empty flags") << "TForm54" << "MARIA" << 1 << QStringList{"100", "101", "300", "200"}
                                                   << QStringList{"105.00", "70.00", "30.00", "80.00"};
    // LUIS is the one user granted EDUCA. The contract's flag is a small "n", so the fine of 7.00
    // isn't taken off; only a capital "N" asks for the net value.
    QTest::newRow("54 lower-case n is gross") << "TForm54" << "LUIS" << 1 << QStringList{"400"} << QStringList{"50.00"};
    // Always net, without the second addition; empty amounts count as 0.
    QTest::newRow("71 scheduled") << "TForm71" << "MARIA" << 3 << QStringList{} << QStringList{"70.00", "29.00", "100.00"};
}

void TestPaymentListings::paymentTotalsPerRow()
{
    QFETCH(QString, form);
    QFETCH(QString, user);
    QFETCH(int, dateKind);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, totals);
    auto w = window(form, user);
    QVERIFY(w);
    // Clicked like a user would, so whatever the window does on a change of the choice happens
    // too.
    w->radio(QStringLiteral("RadioGroup1"), dateKind)->click();
    typePeriod(*w, QDate(2025, 3, 1), QDate(2025, 3, 31));
    QVERIFY(w->Filtro());
    // TForm71 has no list of invoice numbers to compare here; its rows are told apart by their
    // totals alone.
    if (form == QLatin1String("TForm54"))
        QCOMPARE(column(*w->query(), QStringLiteral("NOTAFISCAL")), notes);
    QStringList got;
    for (int r = 0; r < w->query()->recordCount(); ++r)
        got << plain(w->query()->value(r, w->query()->fieldIndex(QStringLiteral("TOTAL"))));
    QCOMPARE(got, amounts(totals));
}

// ---- windows ------------------------------------------------------------------------------------

void TestPaymentListings::windowsOpenAsDeclared()
{
    // All four listings have the list of units under the same name, so one loop can check them.
    const QStringList forms{"TForm112", "TForm113", "TForm54", "TForm71"};
    for (const QString& form : forms) {
        // An administrator is offered only the units granted to him.
        auto w = window(form, QStringLiteral("ANA"), QStringLiteral("A"));
        QVERIFY(w);
        QCOMPARE(w->objectName(), form);
        QComboBox* units = w->list(QStringLiteral("ComboBox2"));
        // The entry for all units and OBRAS. SAUDE and EDUCA exist but aren't granted to ANA, not
        // even in the two listings whose results show her every unit.
        QCOMPARE(units->count(), 2);
        QCOMPARE(units->itemText(0), QStringLiteral("Todas as unidades de negócio"));
        QCOMPARE(units->itemText(1), QStringLiteral("OBRAS"));
        QCOMPARE(units->currentText(), QStringLiteral("Todas as unidades de negócio"));
        saveScreenshot(*w, form + QStringLiteral(".png"));
    }
    auto w = window(QStringLiteral("TForm54"));
    // These starting choices are what panelState takes from the declaration: scheduled, paid or
    // not, paid by either side. A difference would make the statement tests describe another
    // window.
    QVERIFY(w->radio(QStringLiteral("RadioGroup1"), 1)->isChecked());
    QVERIFY(w->radio(QStringLiteral("RadioGroup2"), 0)->isChecked());
    QVERIFY(w->radio(QStringLiteral("RadioGroup3"), 2)->isChecked());
    QVERIFY(!w->box(QStringLiteral("CheckBox3"))->isChecked());
    // The period starts empty in the window, unlike the March that panelState assumes, so tests
    // that open a window type the dates first.
    QVERIFY(w->dateEdit(QStringLiteral("DateEdit1"))->dateValue().isNull());
    // The new window is complete before the old one is destroyed by the assignment.
    w = window(QStringLiteral("TForm71"));
    // Item 1 is the date of issue in this listing, while the same number means scheduled in
    // TForm54.
    QVERIFY(w->radio(QStringLiteral("RadioGroup1"), 1)->isChecked());
    QVERIFY(w->dateEdit(QStringLiteral("XDateEdit2"))->dateValue().isNull());
}

// ---- reports ------------------------------------------------------------------------------------

void TestPaymentListings::printedReports_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("choice");   // item of RadioGroup1; -1: none
    QTest::addColumn<QStringList>("texts");   // in the text of the pages, in this order
    // The totals add the notes as they stand, whatever their movement: 50 + 500 + 300 = 850.00 for
    // ALFA LTDA, with the cancellation NE-3 counted as well. With 200 + 100 for BETA SA the period
    // comes to 1,150.00.
    QTest::newRow("112") << "TForm112" << -1
                         << QStringList{"RELAÇÃO DE NOTAS DE EMPENHO", "Período de 01/03/2025 a 31/03/2025", "Natureza da despesa:Todas",
                                        "Tipo:Todos os tipos de entidade", "ENTIDADE", "ALFA LTDA", "Nº NOTA EMPENHO", "NE-4", "NE-2", "NE-3",
                                        "800.00", "Totais da entidade", "850.00", "ENTIDADE", "BETA SA", "NE-5", "NE-6",
                                        "Totais da entidade", "300.00", "Totais do período", "1,150.00"};
    // The closing line adds the committed values, 40 + 1,200 + 200 = 1,440.00, and the balances,
    // 60 + 800 + 300 = 1,160.00, over the three units.
    QTest::newRow("113") << "TForm113" << -1
                         << QStringList{"RELAÇÃO DE NOTAS DE EMPENHO", "Natureza da despesa:Todas", "UNIDADE DE NEGÓCIO:", "EDUCA",
                                        "VALOR EMPENHADO", "004/2025", "40.00", "60.00", "Totais da Unidade", "UNIDADE DE NEGÓCIO:",
                                        "OBRAS", "001/2025", "1,200.00", "800.00", "UNIDADE DE NEGÓCIO:", "SAUDE", "002/2025",
                                        "Totais do período", "1,440.00", "1,160.00"};
    // The report adds the value of the invoices, so invoice 100 counts with 100.00 and not with
    // its net 105.00. ALFA LTDA has 100 + 70 = 170.00, OBRAS with BETA SA's 30.00 has 200.00, and
    // SAUDE's 80.00 brings the total to 280.00.
    QTest::newRow("54 scheduled") << "TForm54" << 1
                                  << QStringList{"RELAÇÃO DE PAGAMENTOS - AGENDADOS", "Período de 01/03/2025 a 31/03/2025",
                                                 "Plano de conta:", "Pagas pela Unidade e entidade contratual", "UNIDADE DE NEGÓCIO:",
                                                 "OBRAS", "ENTIDADE CONTRATUAL:", "ALFA LTDA", "CÓDIGO ENT", "A-01", "R$", "100.00",
                                                 "70.00", "Total da Entidade Contratual", "170.00", "BETA SA", "300", "30.00",
                                                 "Total da Entidade Contratual", "30.00", "Total da Unidade de Negócio",
                                                 "200.00", "SAUDE", "BETA SA", "80.00", "Total Geral", "280.00"};
    // The title changes with the kind of date, and only invoice 200 was paid in March.
    QTest::newRow("54 paid") << "TForm54" << 3 << QStringList{"RELAÇÃO DE PAGAMENTOS - REALIZADOS", "BETA SA", "Total Geral", "80.00"};
    // One group for each date, with its own total. 70 + 29 + 100 make 199.00, so these are the net
    // totals without the second addition.
    QTest::newRow("71 scheduled") << "TForm71" << 3
                                  << QStringList{"RELAÇÃO DE PAGAMENTOS PELA DATA DE AGENDAMENTO DE PAGTO DA NOTA FISCAL",
                                                 "Período: 01/03/2025 a 31/03/2025", "Data:", "01/03/2025", "001/2025", "70.00",
                                                 "na data", "70.00", "Data:", "15/03/2025", "003/2024", "29.00",
                                                 "Data:", "31/03/2025", "100.00", "na data", "100.00", "Total de pagamentos", "199.00"};
    // Again the title follows the chosen date, and the group is headed by the day of delivery.
    QTest::newRow("71 delivered") << "TForm71" << 0
                                  << QStringList{"RELAÇÃO DE PAGAMENTOS PELA DATA DA ENTREGA DA NOTA FISCAL", "11/03/2025"};
}

void TestPaymentListings::printedReports()
{
    QFETCH(QString, form);
    QFETCH(int, choice);
    QFETCH(QStringList, texts);
    // Every unit of the active contracts: an administrator's list.
    const bool administrator = form == QLatin1String("TForm113");
    // MARIA can't see EDUCA, and the expected totals of the active contracts include that unit.
    auto w = administrator ? window(form, QStringLiteral("ANA"), QStringLiteral("A")) : window(form);
    QVERIFY(w);
    // -1 leaves the window's own starting choice, or marks a listing without the radio group.
    if (choice >= 0)
        w->radio(QStringLiteral("RadioGroup1"), choice)->click();
    if (!administrator)
        typePeriod(*w, QDate(2025, 3, 1), QDate(2025, 3, 31));
    const QString path = m_dir.filePath(form + QStringLiteral(".pdf"));
    // The report goes to a file and no preview opens. The handler refers to path, a local
    // variable, and cleanup() removes it after the test.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY(w->Imprime());
    const QString text = ReadBack::pdfText(path);
    // Unlike in the statement test, the search goes on behind the text just found. A text listed
    // twice, such as "Totais da entidade", must therefore be printed twice.
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = text.indexOf(t, at);
        QVERIFY2(found >= 0, qPrintable(t + QStringLiteral(" after ") + QString::number(at) + QStringLiteral(" in\n") + text));
        at = found + t.size();
    }
}

// ---- sheets -------------------------------------------------------------------------------------

void TestPaymentListings::sheetsCellByCell_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("calc");
    // The type of an expected value matters: the Calc layout writes amounts and dates as text,
    // while the Excel layout writes numbers, with dates as day counts.
    QTest::addColumn<QVariantMap>("cells");    // reference -> text, or a number as a double
    QTest::addColumn<QStringList>("empty");    // cells left empty

    // These two title lines are the same for both commitment-note listings and both layouts, so
    // the maps below start from them.
    const QVariantMap notesBoth{{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Notas de Empenho"}};
    QVariantMap c = notesBoth;
    // The Calc layout has its headings in row 5 and the first record in row 6. The first record is
    // NE-4, with 50.00 and the 800.00 its contract still has open.
    c.insert({{"A5", "Ano"}, {"E5", "Tipo de entidade"}, {"J5", "Data"}, {"L5", "Vl Não Empenhado"},
              {"A6", "2025"}, {"B6", "001/2025"}, {"J6", "01/03/2025"}, {"K6", "50.00"}, {"L6", "800.00"}});
    QTest::newRow("112 Calc") << "TForm112" << true << c << QStringList{"A3", "A4"};
    // Started again from the titles; inserting into the old map would keep the expected Calc cells
    // of rows 5 and 6.
    c = notesBoth;
    // Everything sits one row higher than in the Calc layout, and 1 March 2025 is the number
    // 45717. The headings are compared letter by letter, and the two layouts don't spell all of
    // them alike.
    c.insert({{"A4", "Ano"}, {"E4", "Tipo de Entidade"}, {"L4", "Vl Não Empenhado"}, {"A5", 2025.0}, {"B5", "001/2025"},
              {"J5", 45717.0}, {"K5", 50.0}, {"L5", 800.0}});
    QTest::newRow("112 Excel") << "TForm112" << false << c << QStringList{"A3"};
    c = notesBoth;
    // The first contract MARIA sees is 001/2025, as the one in EDUCA that an administrator gets
    // first isn't granted to her.
    c.insert({{"J5", "Vl Empenhado"}, {"K5", "Saldo"}, {"B6", "001/2025"}, {"J6", "1,200.00"}, {"K6", "800.00"}});
    QTest::newRow("113 Calc") << "TForm113" << true << c << QStringList{"A3", "A4"};
    c = notesBoth;
    // The same two amounts as in the Calc sheet, one row higher and as numbers.
    c.insert({{"J4", "Vl Empenhado"}, {"K4", "Saldo"}, {"B5", "001/2025"}, {"J5", 1200.0}, {"K5", 800.0}});
    QTest::newRow("113 Excel") << "TForm113" << false << c << QStringList{"A3"};

    // Payments scheduled in March; the value is the contract's total; the notes as plain text.
    c = {{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Pagamentos Agendados"}, {"A5", "Ano"}, {"G5", "Ref de"},
         {"J5", "Tipo de entidade"}, {"T5", "Dt Pegamento"}, {"U5", "Valor"}, {"W5", "Observações"},
         {"A6", "2025"}, {"E6", "3.3.90.30"}, {"F6", "Medição 1"}, {"G6", "01/02/2025"}, {"I6", "A-01"}, {"L6", "2,000.00"},
         {"R6", "31/03/2025"}, {"U6", "105.00"}, {"V6", "U"}, {"W6", "Entrega parcial, conférida\nSegunda via"},
         {"O8", "300"}, {"U8", "30.00"}, {"O9", "200"}, {"T9", "31/03/2025"}, {"U9", "80.00"}};
    // H6 and T6 stay empty because invoice 100 has no end of its reference period and no payment
    // date. A missing date must not appear as day zero.
    QTest::newRow("54 Calc") << "TForm54" << true << c << QStringList{"A3", "A4", "H6", "T6"};
    // U5 is the net total of 105.00, while the printed report shows 100.00 for the same invoice. 1
    // February 2025, the start of the reference period, is day 45689.
    c = {{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Pagamentos Agendados"}, {"A4", "Ano"}, {"G4", "Ref. de"},
         {"H4", "Ref. até"}, {"J4", "Tipo de Entidade"}, {"T4", "Dt Pagamento"}, {"A5", 2025.0}, {"G5", 45689.0},
         {"L5", 2000.0}, {"U5", 105.0}, {"W5", "Entrega parcial, conférida\nSegunda via"}, {"U7", 30.0}, {"U8", 80.0}};
    QTest::newRow("54 Excel") << "TForm54" << false << c << QStringList{"A3", "H5"};

    // Unpaid payments by schedule: the period line, the headings in row 4 in both programs.
    c = {{"A2", "Quorvane - Pagamentos pela data de agendamento de pagto da NF"}, {"A3", "Período: 01/03/2025 a 31/03/2025"},
         {"G4", "Data"}, {"I4", "Multa"}, {"K4", "Dedução 1"}, {"M4", "Total"}, {"B5", "001/2025"}, {"G5", "01/03/2025"},
         {"H5", "70.00"}, {"B6", "003/2024"}, {"G6", "15/03/2025"}, {"M6", "29.00"}, {"G7", "31/03/2025"}, {"I7", "2.00"},
         {"J7", "10.00"}, {"M7", "100.00"}};
    // I5 is the fine of invoice 101, which was never filled in. It must stay empty and not become
    // 0.00, although it counts as 0 in the total.
    QTest::newRow("71 Calc") << "TForm71" << true << c << QStringList{"I5"};
    // For this listing the rows are the same in both layouts, and what differs is the type of the
    // cells and some headings.
    c = {{"A3", "Período: 01/03/2025 a 31/03/2025"}, {"I4", "Multas"}, {"K4", "Dedução"}, {"M4", "Total"}, {"A5", 2025.0},
         {"G5", 45717.0}, {"H5", 70.0}, {"M6", 29.0}, {"I7", 2.0}, {"M7", 100.0}};
    QTest::newRow("71 Excel") << "TForm71" << false << c << QStringList{"I5"};
}

void TestPaymentListings::sheetsCellByCell()
{
    QFETCH(QString, form);
    QFETCH(bool, calc);
    QFETCH(QVariantMap, cells);
    QFETCH(QStringList, empty);
    auto w = window(form);
    QVERIFY(w);
    // Item 3 is the scheduled date. TForm54 needs no click, since it already starts on that kind.
    if (form == QLatin1String("TForm71"))
        w->radio(QStringLiteral("RadioGroup1"), 3)->click();
    if (form != QLatin1String("TForm113"))
        typePeriod(*w, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // The box selects the layout and has to be set before the export, as the sheet is written
    // within that call.
    w->calcBox()->setChecked(calc);
    // An empty path means that nothing was exported; the reason is then among the messages, which
    // the check below prints.
    const QString path = w->Exporta();
    QVERIFY2(!path.isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('\n'))));
    // The differences are collected first, so one failed run names every cell that is wrong and
    // not just the first.
    const QStringList differences = ReadBack::sheetDifferences(ReadBack::xlsxCells(path), cells, empty);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

// A listing that keeps only some columns of its rows prints and exports what it would with every
// column: nothing its pages, totals, look-ups or sheet read was left out.
void TestPaymentListings::keptColumnsPrintAndExportAsEveryColumn()
{
    // The header's print time may move on between the two prints.
    const QRegularExpression clock(QStringLiteral("\\d{2}:\\d{2}(:\\d{2})?"));
    // Counts the listings that do name their columns, for the check at the end.
    int checked = 0;
    for (const ListingWindow& entry : paymentListings()) {
        const ListingDeclaration kept = entry.declare();
        // A listing without such a list already reads every column, so there would be nothing to
        // compare.
        if (kept.columns.isEmpty())
            continue;
        ++checked;
        ListingDeclaration every = kept;
        // An empty list means that all columns are kept. The rest of the declaration stays as it
        // is, so any difference found must come from the columns.
        every.columns.clear();
        QStringList printed;
        QVector<QHash<QString, ReadBack::Cell>> sheets;
        QVector<qsizetype> fieldCounts;
        // The narrow declaration comes first, so index 0 of printed and fieldCounts is the narrow
        // one and index 1 the full one.
        for (const ListingDeclaration& d : {kept, every}) {
            // The window is built directly from the declaration, because the changed copy isn't
            // among the registered listings.
            auto w = showListingAs(m_state, QStringLiteral("MARIA"), QStringLiteral("O"),
                                   [&] { return std::make_unique<ListingReportWindow>(d, m_state, m_connection); });
            QVERIFY(w);
            // February to April takes in more rows than the March used elsewhere, so more columns
            // have a value to lose.
            if (d.indexOf(QStringLiteral("Periodo")) >= 0)
                typePeriod(*w, QDate(2025, 2, 1), QDate(2025, 4, 30));
            // Both prints use the same file name, which works because the text is read back before
            // the next one is written.
            const QString text = printedText(*w, m_dir.filePath(QStringLiteral("kept.pdf")));
            // Two empty reports would be equal as well. Finding a known contract makes sure there
            // are rows to compare.
            QVERIFY2(text.contains(QStringLiteral("001/2025")), qPrintable(entry.id + QStringLiteral(": ") + text));
            printed << QString(text).remove(clock);
            fieldCounts << w->query()->fields().size();
            // Two sheets for each declaration, Excel first and then Calc, which gives the order
            // narrow Excel, narrow Calc, full Excel, full Calc.
            for (bool calc : {false, true}) {
                w->calcBox()->setChecked(calc);
                const QString path = w->Exporta();
                QVERIFY2(!path.isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('\n'))));
                sheets << ReadBack::xlsxCells(path);
            }
        }
        // The rows really were narrower.
        QVERIFY2(fieldCounts[0] < fieldCounts[1], qPrintable(entry.id));
        QCOMPARE(printed[0], printed[1]);
        for (int layout = 0; layout < 2; ++layout) {
            // The full sheet of the same layout lies two places further on: 0 goes with 2 and 1
            // with 3.
            const QHash<QString, ReadBack::Cell>& narrow = sheets[layout];
            const QHash<QString, ReadBack::Cell>& whole = sheets[layout + 2];
            // The loop below walks only the cells of the full sheet, so a surplus cell in the
            // narrow one would be noticed by this count alone.
            QCOMPARE(narrow.size(), whole.size());
            for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
                // A cell that is missing gives a default one here, which then differs from the
                // full sheet's and is reported with its reference.
                const ReadBack::Cell c = narrow.value(it.key());
                // Text, number and style must all agree, so an amount that turned into text or
                // lost its format is found too.
                QVERIFY2(c.value == it.value().value && c.number == it.value().number && c.style == it.value().style,
                         qPrintable(entry.id + QStringLiteral(" ") + it.key() + QStringLiteral(": ") + c.value
                                    + QStringLiteral(" / ") + it.value().value));
            }
        }
    }
    // If no listing named its columns, the loop would skip them all and the test would pass
    // without having compared anything.
    QVERIFY(checked > 0);
}

// Provides the main function with the QApplication that the windows and the PDF output need.
QTEST_MAIN(TestPaymentListings)
#include "tst_paymentlistings.moc"
