// The consolidated payment, payments by account, nature, fines, programmed-payment and order
// listings on a small database: the period checks, the statements per date kind and choice, the
// sums and order figures per row, the restriction per user type, the printed reports and both sheet
// layouts.
#include "PaymentListings.h"

#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ListingHooks.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "dateedit/DateEdit.h"
#include "payments/OrderFigures.h"
#include "startup/SharedState.h"
#include "values/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Params = QVector<QPair<QString, QVariant>>;

// A null amount becomes the word "null", so that a missing value and a zero differ in the expected
// rows. Money values are printed directly and other numbers pass through a double first; both end
// as plain text with four decimals, such as 150.0000.
QString amountText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    return Money::fromDouble(v.toDouble())->toPlainString();
}

// Sends an expected figure through the same parser and formatter as the computed one, so the
// comparison does not hang on how the decimals are typed. The text must be a valid amount, as the
// parse result is used unchecked.
QString money(const char* text)
{
    return Money::parse(QString::fromLatin1(text))->toPlainString();
}

// "field=value" of every row, the amounts as plain numbers, the dates as dd/MM.
QStringList rowsOf(const Dataset& d, const QStringList& fields)
{
    // Only the values are joined, with one blank between them and no field names: "10/03 150.0000
    // 150.0000". An empty text keeps its place, so a row may start with a blank or hold two in a
    // row; the expected rows below count on that. Each name in `fields` must exist in the dataset.
    QStringList out;
    for (int r = 0; r < d.recordCount(); ++r) {
        QStringList parts;
        for (const QString& f : fields) {
            const QVariant v = d.value(r, d.fieldIndex(f));
            const Field& def = d.fields()[d.fieldIndex(f)];
            // The year is dropped, so two rows exactly a year apart would read the same; the
            // fixture's expected rows lie within one year.
            if (def.type == FieldType::Date)
                parts << v.toDate().toString(QStringLiteral("dd/MM"));
            else if (def.isNumeric() && def.type != FieldType::Integer)
                parts << amountText(v);
            else
                parts << v.toString().trimmed();
        }
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// One database serves the whole class: initTestCase() fills it once and the slots after it only
// read, so a new fixture row can change the expected rows of many data rows. A test makes a
// listing with window(), sets its controls with setUp(), then runs the query, the print or the
// sheet. A shared prompter collects the messages, which are cleared before each data row.
class TestPaymentSummaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void orderFiguresRule_data();
    void orderFiguresRule();
    void consolidatedPeriodCheck_data();
    void consolidatedPeriodCheck();
    void rowsPerPanelState_data();
    void rowsPerPanelState();
    void accountPaymentsPerPanelState_data();
    void accountPaymentsPerPanelState();
    void natureListingDates();
    void finesStartOnTheLastThirtyDays();
    void printedReports_data();
    void printedReports();
    void sheetsCellByCell_data();
    void sheetsCellByCell();

private:
    // The default user ANA is an administrator (type "A") who is granted both units, so tests that
    // are not about restriction see the whole fixture.
    std::unique_ptr<ListingReportWindow> window(const QString& form, const QString& user = QStringLiteral("ANA"),
                                                const QString& type = QStringLiteral("A"));
    void setUp(ListingReportWindow& w, const QVariantMap& panel);

    TestDatabase m_db;
    QString m_connection;
    SharedState m_state;
    ScriptedPrompter m_prompter;
    // Receives the PDF files and the sheets; QTemporaryDir deletes the directory when the test
    // object goes.
    QTemporaryDir m_dir;
};

void TestPaymentSummaries::initTestCase()
{
    QVERIFY(m_db.isValid());
    QString error;
    QSqlDatabase c = m_db.connect(&error);
    QVERIFY2(c.isOpen(), qPrintable(error));
    // The windows are given the name of the connection and look it up themselves, so only the name
    // is kept.
    m_connection = c.connectionName();
    QVERIFY(m_db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'PREFEITURA DE TESTE'")));
    // Rich text with two paragraphs. The reports and sheets below must show its plain words, with
    // the paragraph mark turned into a line break.
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Pago com atraso\\par Segunda parcela}");
    // Each payment has the year 2025 and sequence 1, so contract, entity, invoice and date tell
    // them apart. The lambda sets just the key and the value; the dates and deductions that decide
    // which listing shows a payment are added below.
    auto payment = [](const char* contrato, const char* entidade, const char* nf, const QDate& data, const char* valor) {
        return QVariantMap{{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}, {"NOTAFISCAL", nf}, {"SEQ", 1},
                           {"DATA", data}, {"VALOR", QString::fromLatin1(valor)}};
    };
    // The one payment with every kind of addition and deduction, chosen so that the net equals the
    // value: 100 + 10 - 3 - 2 - 4 - 1 = 100. The 5.00 of ACRESCE2V would make it 105 if it
    // counted.
    QVariantMap p1 = payment("001/2025", "ALFA LTDA", "10", QDate(2025, 3, 10), "100.00");
    p1.insert({{"ACRESCE1V", "10.00"}, {"ACRESCE2V", "5.00"}, {"DEDUZ1V", "3.00"}, {"MULTAS", "2.00"}, {"DEDUZ2V", "4.00"},
               {"OUTRADEDUCAO", 1.0}, {"PRAZO", QDate(2025, 3, 20)}, {"MODOUE", "U"}, {"PLANOPAG", "3.3.90.30"}, {"NUMORDEM", "OF-1"}});
    // Issued and due on the same days as the first payment, which makes a sum per date differ from
    // a list per payment. It is the only one paid by "E", and being paid on 25/03 it drops out of
    // the unpaid listings.
    QVariantMap p2 = payment("001/2025", "ALFA LTDA", "11", QDate(2025, 3, 10), "50.00");
    p2.insert({{"PRAZO", QDate(2025, 3, 20)}, {"PAGTO", QDate(2025, 3, 25)}, {"MODOUE", "E"}, {"NUMORDEM", "OF-1"}});
    // Belongs to the contract of the other unit, so users restricted to OBRAS must not see it. Its
    // net stays at 200 in spite of ACRESCE2V, it has no due date, and it is paid on the last day
    // of the default period.
    QVariantMap p3 = payment("002/2025", "BETA SA", "20", QDate(2025, 3, 12), "200.00");
    p3.insert({{"ACRESCE2V", "20.00"}, {"PAGTO", QDate(2025, 3, 31)}, {"MODOUE", "U"}});
    // Issued in February but due on 1 March: listings by issue date leave it out, those by due
    // date show it on the first day of the period.
    QVariantMap p4 = payment("001/2025", "ALFA LTDA", "12", QDate(2025, 2, 1), "30.00");
    p4.insert({{"PRAZO", QDate(2025, 3, 1)}, {"MODOUE", "U"}});
    // The amount is a QVariant and not text so that a programmed payment without a value can be
    // stored; the row of 07/03 uses this.
    auto programmed = [](const char* contrato, const char* entidade, const QDate& data, const char* ordem, const QVariant& valor) {
        return QVariantMap{{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}, {"DATA", data}, {"NUMORDEM", ordem},
                           {"VALOR", valor}};
    };
    QVariantMap pp1 = programmed("001/2025", "ALFA LTDA", QDate(2025, 3, 5), "OF-1", "300.00");
    pp1.insert(QStringLiteral("OBSERVA"), rtf);
    // A null date for `paga` makes the fine count as unpaid.
    auto fine = [](const char* contrato, const char* entidade, const QDate& data, const char* valor, const QDate& paga) {
        return QVariantMap{{"ANO", 2025}, {"CONTRATO", contrato}, {"ENTIDADE", entidade}, {"DATA", data},
                           {"VALOR", QString::fromLatin1(valor)}, {"DTPAGA", paga}};
    };
    // The only paid fine, with 31/03 as its date and 02/04 as the day it was paid. It shows up in
    // the March listing, so that listing goes by DATA and not by DTPAGA.
    QVariantMap f2 = fine("001/2025", "ALFA LTDA", QDate(2025, 3, 31), "5.00", QDate(2025, 4, 2));
    f2.insert(QStringLiteral("OBSERVA"), rtf);
    // The rows are inserted from top to bottom: units before the users' grants, entity types
    // before entities, contracts before their payments. The RESTRITO rows grant ANA both units,
    // MARIA and RITA only OBRAS. The last two fines move with the clock for the thirty-day test,
    // and with a clock past 1 May 2025 they stay out of the March listings.
    const QList<QPair<QString, QVariantMap>> rows = {
        {"UNIDADENEGOCIO", {{"UNIDADE", "OBRAS"}}},
        {"UNIDADENEGOCIO", {{"UNIDADE", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "MARIA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"RESTRITO", {{"USUARIO", "ANA"}, {"UNIDADENEGOCIO", "SAUDE"}}},
        {"RESTRITO", {{"USUARIO", "RITA"}, {"UNIDADENEGOCIO", "OBRAS"}}},
        {"TIPOENTIDADE", {{"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"TIPO", "MUNICIPAL"}}},
        {"ENTIDADE", {{"ENTIDADE", "BETA SA"}, {"TIPO", "MUNICIPAL"}}},
        {"MOEDA", {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}}},
        {"DADOSENTIDADE", {{"ENTIDADE", "ALFA LTDA"}, {"CODIGO", "A-01"}}},
        {"PLANOCONTAS", {{"IDENTIFICA", "3.3.90.30"}, {"DESCRICAO", "Material de consumo"}}},
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "001/2025"}, {"ENTIDADE", "ALFA LTDA"}, {"UNIDADENEGOCIO", "OBRAS"},
                      {"NATUREZADESP", "3390"}, {"TOTALCT", 2000}, {"VLCONTINICIAL", 1500}, {"MOEDA", "Real"}, {"TIPO", "SERVICOS"}}},
        // No nature of expense.
        {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "002/2025"}, {"ENTIDADE", "BETA SA"}, {"UNIDADENEGOCIO", "SAUDE"},
                      {"TOTALCT", 900}, {"MOEDA", "Real"}}},
        {"PAGAMENTOS", p1},
        {"PAGAMENTOS", p2},
        {"PAGAMENTOS", p3},
        {"PAGAMENTOS", p4},
        {"ORDEMFORNECE", {{"NUMORDEM", "OF-1"}, {"DATA", QDate(2025, 3, 1)}, {"VALOR", "1000.00"}}},
        {"ORDEMFORNECE", {{"NUMORDEM", "OF-2"}, {"DATA", QDate(2025, 3, 1)}, {"VALOR", "500.00"}}},
        {"ORDEMFORNECE", {{"NUMORDEM", "OF-3"}, {"DATA", QDate(2025, 3, 20)}, {"VALOR", "50.00"}}},
        {"ORDEMFORNECE", {{"NUMORDEM", "OF-4"}, {"DATA", QDate(2025, 3, 21)}, {"VALOR", "80.00"}}},
        {"PROGRAMAPAG", pp1},
        {"PROGRAMAPAG", programmed("001/2025", "ALFA LTDA", QDate(2025, 4, 10), "OF-1", "200.00")},
        {"PROGRAMAPAG", programmed("001/2025", "ALFA LTDA", QDate(2025, 3, 7), "OF-1", QVariant())},
        {"PROGRAMAPAG", programmed("002/2025", "BETA SA", QDate(2025, 3, 6), "OF-2", "100.00")},
        {"PROGRAMAPAG", programmed("001/2025", "ALFA LTDA", QDate(2025, 3, 9), "OF-3", "40.00")},
        {"MULTAS", fine("001/2025", "ALFA LTDA", QDate(2025, 3, 1), "9.00", QDate())},
        {"MULTAS", f2},
        {"MULTAS", fine("002/2025", "BETA SA", QDate(2025, 3, 15), "7.00", QDate())},
        {"MULTAS", fine("001/2025", "ALFA LTDA", QDate(2025, 2, 28), "3.00", QDate())},
        {"MULTAS", fine("001/2025", "ALFA LTDA", QDate::currentDate().addDays(-30), "1.00", QDate())},
        {"MULTAS", fine("001/2025", "ALFA LTDA", QDate::currentDate().addDays(-31), "2.00", QDate())},
    };
    for (const auto& [table, row] : rows)
        QVERIFY2(m_db.insert(table, row), qPrintable(table));
    // The hooks work on the prompter and the directory of this object, so cleanupTestCase()
    // removes them while both still exist.
    installListingHooks(m_prompter, m_dir.path());
}

void TestPaymentSummaries::cleanupTestCase()
{
    removeListingHooks();
}

void TestPaymentSummaries::init()
{
    // Qt Test calls this before each data row as well as each plain slot, so a test may compare
    // the complete list of messages with what it expects.
    m_prompter.clear();
}

void TestPaymentSummaries::cleanup()
{
    // The handlers set in the tests capture local variables by reference. Taking the handler out
    // after each run keeps a later print from calling one whose variables are gone.
    setReportPreviewHandler({});
}

// Finds the listing by its id and has it made inside the callback, so that showListingAs() can
// handle the user and type around the making. An unknown id gives a null pointer, which is why
// each caller checks the window first.
std::unique_ptr<ListingReportWindow> TestPaymentSummaries::window(const QString& form, const QString& user, const QString& type)
{
    for (const ListingWindow& entry : paymentListings())
        if (entry.id == form)
            return showListingAs(m_state, user, type, [&] { return makeListingWindow(entry, m_state, m_connection, nullptr); });
    return nullptr;
}

// The panel's changes: "from"/"to" dates (an invalid date empties the edit), a choice's item by its
// group's name (int), a box's state (bool), an order picked ("ComboBox1"), the account picked.
void TestPaymentSummaries::setUp(ListingReportWindow& w, const QVariantMap& panel)
{
    // Looks the date edits up through the declaration because their names differ between forms,
    // for instance XDateEdit1 on TForm74 and DateEdit1 on TForm83. The listing must declare a
    // "Periodo" filter with two widgets, start first; the index is used without a check.
    const int period = w.declaration().indexOf(QStringLiteral("Periodo"));
    const QStringList edits = w.declaration().filters[period].widgetNames;
    // The default of March 2025 applies only when the key is absent. A null QDate in the panel is
    // an entry like any other and empties the edit.
    w.dateEdit(edits[0])->setDateValue(panel.value(QStringLiteral("from"), QDate(2025, 3, 1)).toDate());
    w.dateEdit(edits[1])->setDateValue(panel.value(QStringLiteral("to"), QDate(2025, 3, 31)).toDate());
    // The map is walked in key order, not in the order the data row lists its entries. This puts
    // CheckBox3 before DBLookupComboBox3, so the account filter is switched on before an account
    // is picked.
    for (auto it = panel.cbegin(); it != panel.cend(); ++it) {
        if (it.key() == QLatin1String("from") || it.key() == QLatin1String("to"))
            continue;
        // The type of the value picks the kind of control: 1 presses the second radio button of a
        // group, true ticks a box and a text picks a combo entry. Writing 1 for true would
        // therefore look for a radio group.
        if (it.value().typeId() == QMetaType::Int) {
            // click() emits the same signals as a user's click, so whatever the form ties to the
            // choice runs too, such as switching the date edits off on TForm74.
            w.radio(it.key(), it.value().toInt())->click();
        } else if (it.value().typeId() == QMetaType::Bool) {
            w.box(it.key())->setChecked(it.value().toBool());
        } else {
            auto* combo = w.findChild<QComboBox*>(it.key());
            const int index = combo->findText(it.value().toString());
            combo->setCurrentIndex(index);
            // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(),
            // so it is sent by hand to reach code that listens to it. A text that is not in the
            // list gives index -1, which clears the choice.
            Q_EMIT combo->activated(index);
        }
    }
}

// ---- rules --------------------------------------------------------------------------------------

void TestPaymentSummaries::orderFiguresRule_data()
{
    // Each expected text holds three figures for an order of 1000.00. In the first row 1000 - 500
    // leaves 500 available, and the linked sum is 100 - 0.125 = 99.8750.
    QTest::addColumn<QString>("programmed");   // "" none
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("expected");     // programmed available linked
    QTest::newRow("programmed and paid") << "500.00" << true << "500.0000 500.0000 99.8750";
    QTest::newRow("nothing programmed, nothing paid") << "" << false << "0.0000 1000.0000 0.0000";
    // More programmed than ordered gives a negative available figure, 1000 - 1200 = -200; it is
    // not cut off at zero.
    QTest::newRow("more programmed than the order") << "1200.00" << false << "1200.0000 -200.0000 0.0000";
}

void TestPaymentSummaries::orderFiguresRule()
{
    QFETCH(QString, programmed);
    QFETCH(bool, paid);
    QFETCH(QString, expected);
    std::optional<PaymentSums> sums;
    // When nothing is paid the sums stay an empty optional, which is not the same input as sums of
    // zero; the linked figure must still come out as 0.
    if (paid) {
        PaymentSums s;
        s.valor = *Money::parse(u"100.00");
        s.acresce2 = *Money::parse(u"20.00");   // never counts
        s.outraDeducao = 0.125;
        sums = s;
    }
    const OrderFigures f = computeOrderFigures(*Money::parse(u"1000.00"),
                                               programmed.isEmpty() ? std::nullopt : Money::parse(programmed), sums);
    // section() takes the first, second and third figure out of the expected text, and money()
    // brings each to the layout of the computed one. Joined into one text, a failure shows the
    // three figures side by side.
    QCOMPARE(QStringList({f.programmed.toPlainString(), f.available.toPlainString(), f.linked.toPlainString()}).join(' '),
             QStringList({money(expected.section(' ', 0, 0).toLatin1()), money(expected.section(' ', 1, 1).toLatin1()),
                          money(expected.section(' ', 2, 2).toLatin1())}).join(' '));
}

// ---- consolidated payments ----------------------------------------------------------------------

void TestPaymentSummaries::consolidatedPeriodCheck_data()
{
    // The checks run in a fixed order, start date first, so with both dates missing only the start
    // is reported. An empty message marks a period that must be accepted.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");   // empty: accepted
    QTest::newRow("no start") << QDate() << QDate(2025, 3, 31) << "Data inicial não informada";
    QTest::newRow("no end") << QDate(2025, 3, 1) << QDate() << "Data final não informada";
    QTest::newRow("neither: the start first") << QDate() << QDate() << "Data inicial não informada";
    QTest::newRow("end before start") << QDate(2024, 3, 10) << QDate(2024, 3, 9) << "Data final maior que a inicial";
    // Start and end may be the same day; only an end before the start is refused.
    QTest::newRow("one day") << QDate(2025, 3, 10) << QDate(2025, 3, 10) << "";
}

// Printing and exporting go through the same period check: a refused period must give no preview,
// no sheet and the message once for each of the two calls.
void TestPaymentSummaries::consolidatedPeriodCheck()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    auto w = window(QStringLiteral("TForm72"));
    QVERIFY(w);
    setUp(*w, {{"from", from}, {"to", to}});
    bool previewed = false;
    // The handler stands in for the preview window. It notes that it was reached and returns true,
    // which lets Imprime() report success.
    setReportPreviewHandler([&](ReportRenderer&, QWidget*) { return previewed = true; });
    QCOMPARE(w->Imprime(), message.isEmpty());
    QCOMPARE(previewed, message.isEmpty());
    // The path of the written sheet, or an empty text when the period was refused; an accepted run
    // expects that same path in the prompter's only message.
    const QString sheet = w->Exporta();
    QCOMPARE(sheet.isEmpty(), !message.isEmpty());
    // A refused period says why twice; an accepted one only where the sheet went.
    QCOMPARE(m_prompter.texts(), (message.isEmpty() ? sheetsWritten({sheet}) : QStringList{message, message}));
}

// Each row names a form, a user, the changes to the default panel and the exact rows the query
// must give, in order. With an empty panel the period is March 2025 and the other controls stay as
// the form opens. The row names begin with the number of the form.
void TestPaymentSummaries::rowsPerPanelState_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");
    // By date, one line sums the payments of that day: 10/03 holds 100 + 50 = 150. By invoice,
    // `notes` lists each payment on its own.
    const QStringList sums{"DATA", "VALOR", "TOTAL"};
    const QStringList notes{"DATA", "NOTAFISCAL", "TOTAL"};
    const QString c72 = QStringLiteral("TForm72");

    // Sums per issue date, TOTAL without the second addition; a user of one unit.
    QTest::newRow("72 issued, administrator") << c72 << "ANA" << QVariantMap{} << sums
                                              << QStringList{"10/03 150.0000 150.0000", "12/03 200.0000 200.0000"};
    // MARIA is granted only OBRAS, so the 200.00 of the SAUDE contract on 12/03 disappears.
    QTest::newRow("72 issued, one unit") << c72 << "MARIA" << QVariantMap{} << sums << QStringList{"10/03 150.0000 150.0000"};
    // A payment without the chosen date is never listed; both bounds included.
    QTest::newRow("72 due") << c72 << "ANA" << QVariantMap{{"RadioGroup1", 4}} << sums
                            << QStringList{"01/03 30.0000 30.0000", "20/03 150.0000 150.0000"};
    // Of the 150 due on 20/03, the 50 already paid go out and 100 remain.
    QTest::newRow("72 due, paid left out") << c72 << "ANA" << QVariantMap{{"RadioGroup1", 4}, {"CheckBox2", false}} << sums
                                           << QStringList{"01/03 30.0000 30.0000", "20/03 100.0000 100.0000"};
    // A listing by payment date takes only payments that have one, and leaving out the paid takes
    // only those that have none, so no row can meet both.
    QTest::newRow("72 by payment date, paid left out: nothing") << c72 << "ANA"
                                                                << QVariantMap{{"RadioGroup1", 5}, {"CheckBox2", false}} << sums
                                                                << QStringList{};
    QTest::newRow("72 delivered: no payment has the date") << c72 << "ANA" << QVariantMap{{"RadioGroup1", 0}} << sums
                                                           << QStringList{};
    // RITA has the same single grant as MARIA but is an administrator, and for this listing the
    // user type lifts the restriction. TForm50 below treats the same user differently.
    QTest::newRow("72 one unit's administrator sees every unit") << c72 << "RITA" << QVariantMap{} << sums
                                                                 << QStringList{"10/03 150.0000 150.0000", "12/03 200.0000 200.0000"};
    QTest::newRow("72 by payment date") << c72 << "ANA" << QVariantMap{{"RadioGroup1", 5}} << sums
                                        << QStringList{"25/03 50.0000 50.0000", "31/03 200.0000 200.0000"};
    QTest::newRow("72 paid by the entity") << c72 << "ANA" << QVariantMap{{"RadioGroup2", 1}} << sums
                                           << QStringList{"10/03 50.0000 50.0000"};
    QTest::newRow("72 account") << c72 << "ANA" << QVariantMap{{"CheckBox3", true}, {"DBLookupComboBox3", "Material de consumo"}}
                                << sums << QStringList{"10/03 100.0000 100.0000"};
    // The order is date first and then invoice, so invoice 12, due on 01/03, stands ahead of 10
    // and 11.
    QTest::newRow("72 by invoice, due") << c72 << "ANA" << QVariantMap{{"RadioGroup1", 4}, {"RadioButton", 1}} << notes
                                        << QStringList{"01/03 12 30.0000", "20/03 10 100.0000", "20/03 11 50.0000"};

    // Natures: unpaid (the dates not read), paid in a period; an empty nature is one line.
    QTest::newRow("74 unpaid") << "TForm74" << "ANA" << QVariantMap{{"from", QDate()}, {"to", QDate()}}
                               << QStringList{"NATUREZADESP", "VALOR", "TOTAL"} << QStringList{"3390 130.0000 130.0000"};
    // Paid goes by the payment date: 200 on 31/03 for the contract without a nature, 50 on 25/03
    // for nature 3390. The leading blank of the first row is the empty nature. The unpaid row
    // before it sums 100 + 30 = 130.
    QTest::newRow("74 paid in March") << "TForm74" << "ANA" << QVariantMap{{"RadioButton", 0}}
                                      << QStringList{"NATUREZADESP", "VALOR", "TOTAL"}
                                      << QStringList{" 200.0000 200.0000", "3390 50.0000 50.0000"};
    QTest::newRow("74 paid, one unit") << "TForm74" << "MARIA" << QVariantMap{{"RadioButton", 0}}
                                       << QStringList{"NATUREZADESP", "VALOR", "TOTAL"} << QStringList{"3390 50.0000 50.0000"};

    // Fines: both bounds, the three choices, the restriction.
    const QStringList fine{"DATA", "CONTRATO", "VALOR"};
    // The fines of 01/03 and 31/03 sit on the bounds and are in; the one of 28/02 is out.
    QTest::newRow("83 all") << "TForm83" << "ANA" << QVariantMap{} << fine
                            << QStringList{"01/03 001/2025 9.0000", "15/03 002/2025 7.0000", "31/03 001/2025 5.0000"};
    QTest::newRow("83 unpaid") << "TForm83" << "ANA" << QVariantMap{{"RadioButton", 0}} << fine
                               << QStringList{"01/03 001/2025 9.0000", "15/03 002/2025 7.0000"};
    QTest::newRow("83 paid") << "TForm83" << "ANA" << QVariantMap{{"RadioButton", 1}} << fine << QStringList{"31/03 001/2025 5.0000"};
    QTest::newRow("83 one unit") << "TForm83" << "MARIA" << QVariantMap{} << fine
                                 << QStringList{"01/03 001/2025 9.0000", "31/03 001/2025 5.0000"};
    // Empty dates are no error on this form: Filtro() must succeed and give no rows, whereas
    // TForm121 refuses the same input.
    QTest::newRow("83 empty dates: nothing") << "TForm83" << "ANA" << QVariantMap{{"from", QDate()}, {"to", QDate()}} << fine
                                             << QStringList{};

    // Programmed payments: restricted for every user, SIMBOLO and CODIGO looked up.
    const QStringList prog{"DATA", "CONTRATO", "CODIGO", "SIMBOLO", "VALOR"};
    QTest::newRow("50 one unit") << "TForm50" << "MARIA" << QVariantMap{} << prog
                                 << QStringList{"05/03 001/2025 A-01 R$ 300.0000", "07/03 001/2025 A-01 R$ null",
                                                "09/03 001/2025 A-01 R$ 40.0000"};
    // BETA SA has no row in DADOSENTIDADE, so its code is empty and two blanks follow the
    // contract. The programmed payment without a value is listed too, as "null".
    QTest::newRow("50 two units") << "TForm50" << "ANA" << QVariantMap{} << prog
                                  << QStringList{"05/03 001/2025 A-01 R$ 300.0000", "06/03 002/2025  R$ 100.0000",
                                                 "07/03 001/2025 A-01 R$ null", "09/03 001/2025 A-01 R$ 40.0000"};
    QTest::newRow("50 restricted for administrators too") << "TForm50" << "RITA" << QVariantMap{} << prog
                                                          << QStringList{"05/03 001/2025 A-01 R$ 300.0000", "07/03 001/2025 A-01 R$ null",
                                                                         "09/03 001/2025 A-01 R$ 40.0000"};
    QTest::newRow("50 empty dates: nothing") << "TForm50" << "ANA" << QVariantMap{{"from", QDate()}, {"to", QDate()}} << prog
                                             << QStringList{};

    // Orders: two orders of one date in two groups; values over every programmed payment.
    const QStringList order{"NUMORDEM1", "DATA", "VALOR", "VLPROGRAMADO", "VLDISPONIVEL"};
    // The programmed sum covers the whole order and not just the period: OF-1 shows 300 + 200 =
    // 500 although the 200 fall in April and have no line here. Available is the order's value
    // less that sum, such as 50 - 40 = 10 for OF-3.
    QTest::newRow("70 period") << "TForm70" << "ANA" << QVariantMap{} << order
                               << QStringList{"OF-1 05/03 300.0000 500.0000 500.0000", "OF-1 07/03 null 500.0000 500.0000",
                                              "OF-2 06/03 100.0000 100.0000 400.0000", "OF-3 09/03 40.0000 40.0000 10.0000"};
    QTest::newRow("70 period, one unit") << "TForm70" << "MARIA" << QVariantMap{} << order
                                         << QStringList{"OF-1 05/03 300.0000 500.0000 500.0000", "OF-1 07/03 null 500.0000 500.0000",
                                                        "OF-3 09/03 40.0000 40.0000 10.0000"};
    // With one order chosen the period is not read at all: the start date is empty and the line of
    // 10/04 appears.
    QTest::newRow("70 one order, any date") << "TForm70" << "ANA"
                                            << QVariantMap{{"RadioButton", 1}, {"ComboBox1", "OF-1"}, {"from", QDate()}} << order
                                            << QStringList{"OF-1 05/03 300.0000 500.0000 500.0000",
                                                           "OF-1 07/03 null 500.0000 500.0000",
                                                           "OF-1 10/04 200.0000 500.0000 500.0000"};
    // The period applies to the date of the order. MARIA sees OF-2 too, although its programmed
    // payment belongs to a unit she is not granted. The linked 150 of OF-1 are the net totals of
    // the two payments that name it, and OF-4, with nothing programmed, stays fully available at
    // 80.
    QTest::newRow("73 period") << "TForm73" << "MARIA" << QVariantMap{}
                               << QStringList{"NUMORDEM", "VLORDEM", "VLPROGRAMADO", "VLVINCULADO", "VLDISPONIVEL"}
                               << QStringList{"OF-1 1000.0000 500.0000 150.0000 500.0000", "OF-2 500.0000 100.0000 0.0000 400.0000",
                                              "OF-3 50.0000 40.0000 0.0000 10.0000", "OF-4 80.0000 0.0000 0.0000 80.0000"};
}

void TestPaymentSummaries::rowsPerPanelState()
{
    QFETCH(QString, form);
    QFETCH(QString, user);
    QFETCH(QVariantMap, panel);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    // ANA and RITA are administrators, MARIA is not; RITA and MARIA are granted one unit.
    auto w = window(form, user, user == QLatin1String("MARIA") ? QStringLiteral("O") : QStringLiteral("A"));
    QVERIFY(w);
    setUp(*w, panel);
    // Filtro() runs the query that query() then returns, so it has to succeed before the rows are
    // read; on failure the collected messages explain why.
    QVERIFY2(w->Filtro(), qPrintable(m_prompter.texts().join('\n')));
    QCOMPARE(rowsOf(*w->query(), fields), rows);
}

// The payments by account: the column read as DATA by the date kind, the clauses in their fixed
// order, each payment's net TOTAL (the second addition never counts) and its account's description.
void TestPaymentSummaries::accountPaymentsPerPanelState_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<QString>("sql");      // empty: refused
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("rows");
    // Builds the statement the program is expected to produce, line by line. It is compared as
    // exact text, so the blanks at the ends of the lines count, including the double blank in the
    // clauses below. `column` appears in the select list, the null check, the bounds and the sort
    // order, so a date kind changes all of them together.
    auto statement = [](const char* column, const QStringList& clauses, bool restricted) {
        const QString c = QString::fromLatin1(column);
        QStringList lines{
            QStringLiteral("select Pagamentos.PlanoPag, Pagamentos.ModoUE, Pagamentos.%1 as Data, Pagamentos.Valor, Pagamentos.Multas, "
                           "Pagamentos.Acresce1v, Pagamentos.Deduz1v, Pagamentos.Deduz2v, Pagamentos.OUTRADEDUCAO, "
                           "Pagamentos.NotaFiscal, Pagamentos.Seq from Pagamentos")
                .arg(c),
            QStringLiteral(" where (Pagamentos.%1 is not null) ").arg(c)};
        // The optional clauses stand between the null check and the period, in the order payer,
        // account, unpaid; a data row has to list them in that order.
        lines << clauses;
        lines << QStringLiteral(" and (Pagamentos.%1 >= :vdat) and (Pagamentos.%1 <= :vDet) ").arg(c);
        // A user of type "O" gets this extra condition, which keeps a payment only if its contract
        // belongs to a unit granted to that user; :USUARIO is then the last parameter.
        if (restricted)
            lines << QStringLiteral(
                " and exists (select 1 from Registro where (Registro.Ano = Pagamentos.Ano) and (Registro.Contrato = Pagamentos.Contrato) "
                "and (Registro.Entidade = Pagamentos.Entidade) and "
                "Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)) ");
        lines << QStringLiteral(" order by Pagamentos.%1, Pagamentos.NotaFiscal, Pagamentos.Seq").arg(c);
        return lines.join(QLatin1Char('\n'));
    };
    const QString mode = QStringLiteral(" and  (ModoUE = :vmodo) ");
    const QString account = QStringLiteral(" and  (PlanoPag = :vplano) ");
    const QString unpaid = QStringLiteral(" and  (Pagto is Null) ");
    // The parameters are compared as a list, so their order counts: those of the optional clauses
    // first, then the two dates, then the user.
    const Params march{{"vdat", QDate(2025, 3, 1)}, {"vDet", QDate(2025, 3, 31)}};
    const Params tenToTwelve{{"vdat", QDate(2025, 3, 10)}, {"vDet", QDate(2025, 3, 12)}};

    // Payments stand on both bounds, 10/03 and 12/03, so a strict comparison at either end would
    // lose rows.
    QTest::newRow("issued, both ends included") << "ANA" << QVariantMap{{"from", QDate(2025, 3, 10)}, {"to", QDate(2025, 3, 12)}}
                                                << statement("Data", {}, false) << tenToTwelve
                                                << QStringList{"10 10/03 Material de consumo U 100.0000", "11 10/03  E 50.0000",
                                                               "20 12/03  U 200.0000"};
    QTest::newRow("issued, a user of one unit") << "MARIA" << QVariantMap{} << statement("Data", {}, true)
                                                << (march + Params{{"USUARIO", QStringLiteral("MARIA")}})
                                                << QStringList{"10 10/03 Material de consumo U 100.0000", "11 10/03  E 50.0000"};
    // Only invoice 10 passes every condition. Invoice 12 is also due in March, unpaid and by the
    // unit, but has no account; invoice 11 was paid by the entity.
    QTest::newRow("due, by the unit, one account, unpaid")
        << "ANA"
        << QVariantMap{{"RadioGroup1", 4}, {"RadioGroup2", 0}, {"CheckBox3", true}, {"DBLookupComboBox3", "Material de consumo"},
                       {"CheckBox2", false}}
        << statement("Prazo", {mode, account, unpaid}, false)
        << (Params{{"vmodo", QStringLiteral("U")}, {"vplano", QStringLiteral("3.3.90.30")}} + march)
        << QStringList{"10 20/03 Material de consumo U 100.0000"};
    QTest::newRow("issued, by the entity") << "ANA" << QVariantMap{{"RadioGroup2", 1}} << statement("Data", {mode}, false)
                                           << (Params{{"vmodo", QStringLiteral("E")}} + march) << QStringList{"11 10/03  E 50.0000"};
    // The statement asks for a payment date that is both filled and empty. It is still built and
    // run, and simply finds nothing.
    QTest::newRow("paid date, paid left out: nothing") << "ANA" << QVariantMap{{"RadioGroup1", 5}, {"CheckBox2", false}}
                                                       << statement("Pagto", {unpaid}, false) << march << QStringList{};
    QTest::newRow("delivered: no payment has the date") << "ANA" << QVariantMap{{"RadioGroup1", 0}}
                                                        << statement("DataEntrega", {}, false) << march << QStringList{};
    // An empty statement marks a refused panel; the test then checks the message and not the rows.
    QTest::newRow("no end date: refused") << "ANA" << QVariantMap{{"to", QDate()}} << QString() << Params{} << QStringList{};
}

void TestPaymentSummaries::accountPaymentsPerPanelState()
{
    QFETCH(QString, user);
    QFETCH(QVariantMap, panel);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, rows);
    auto w = window(QStringLiteral("TForm121"), user, user == QLatin1String("MARIA") ? QStringLiteral("O") : QStringLiteral("A"));
    QVERIFY(w);
    setUp(*w, panel);
    // Builds the statement from the declaration and the panel without running it, so its text and
    // parameters are checked apart from the rows that Filtro() fetches afterwards.
    const ListingQuery q = buildListingQuery(w->declaration(), w->currentState());
    QCOMPARE(q.sql, sql);
    // A refused panel has no rows to compare: Filtro() must return false with just this one
    // message, and the data row ends here.
    if (sql.isEmpty()) {
        QVERIFY(!w->Filtro());
        QCOMPARE(m_prompter.texts(), QStringList{"Data inválida, proceda a correção."});
        return;
    }
    QCOMPARE(q.params, params);
    QVERIFY2(w->Filtro(), qPrintable(m_prompter.texts().join('\n')));
    QCOMPARE(rowsOf(*w->query(), {"NOTAFISCAL", "DATA", "DESCREVE", "MODOUE", "TOTAL"}), rows);
}

void TestPaymentSummaries::natureListingDates()
{
    // Paid: the program's date edits refuse an empty date; unpaid reads no date at all.
    auto w = window(QStringLiteral("TForm74"));
    QVERIFY(w);
    // Item 0 of the group is "paid", which needs both dates; only the end is left empty here, and
    // that is enough for a refusal.
    setUp(*w, {{"RadioButton", 0}, {"to", QDate()}});
    QVERIFY(!w->Filtro());
    QCOMPARE(m_prompter.texts(), QStringList{"Data inválida, proceda a correção."});
    QVERIFY(w->dateEdit(QStringLiteral("XDateEdit1"))->isEnabled());
    // Switching to "unpaid" disables the date edits and makes the query skip them. The end date is
    // still empty, so the Filtro() below succeeds only because it is no longer read.
    w->radio(QStringLiteral("RadioButton"), 1)->click();
    QVERIFY(!w->dateEdit(QStringLiteral("XDateEdit1"))->isEnabled());
    QVERIFY(w->Filtro());
}

// setUp() is left out on purpose here, since it would overwrite the dates the form opens with. The
// defaults have to come from the window itself.
void TestPaymentSummaries::finesStartOnTheLastThirtyDays()
{
    auto w = window(QStringLiteral("TForm83"));
    QVERIFY(w);
    const QDate today = QDate::currentDate();
    QCOMPARE(w->dateEdit(QStringLiteral("DateEdit1"))->dateValue(), today.addDays(-30));
    QCOMPARE(w->dateEdit(QStringLiteral("DateEdit2"))->dateValue(), today);
    // Item 2, all fines, is the choice at the start; the March data rows that leave RadioButton
    // out depend on it.
    QVERIFY(w->radio(QStringLiteral("RadioButton"), 2)->isChecked());
    // This listing offers no sheet, so it has no rows in sheetsCellByCell_data().
    QVERIFY(!w->exportButton()->isVisible());
    QVERIFY(w->Filtro());
    // The fine of today - 30 is in, the one of the day before is not.
    QCOMPARE(rowsOf(*w->query(), {"VALOR"}), QStringList{"1.0000"});
}

// ---- reports ------------------------------------------------------------------------------------

void TestPaymentSummaries::printedReports_data()
{
    // The texts must be found one after another in the text of the PDF. They need not be adjacent,
    // so a row lists headings and key figures and skips what lies between them.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<QStringList>("texts");   // in the text of the pages, in this order
    // By due date: 30 on 01/03 and 150 on 20/03 make the 180.00 of the period.
    QTest::newRow("72 by date") << "TForm72" << QVariantMap{{"RadioGroup1", 4}}
                                << QStringList{"RELAÇÃO CONSOLIDADA DE PAGAMENTOS", "Filtrado pela data do vencimento da nota fiscal",
                                               "Período: 01/03/2025 a 31/03/2025", "Todas as contas (Plano de contas)",
                                               "Pagamentos pela Unidade e Entidade", "OUTRA DEDUÇÃO", "01/03/2025", "30.00",
                                               "20/03/2025", "150.00", "Totais no período", "180.00"};
    // Due date, unit and account together leave one payment, so the line and the total of its date
    // both read 100.00.
    QTest::newRow("72 by invoice") << "TForm72"
                                   << QVariantMap{{"RadioGroup1", 4}, {"RadioButton", 1}, {"RadioGroup2", 0}, {"CheckBox3", true},
                                                  {"DBLookupComboBox3", "Material de consumo"}}
                                   << QStringList{"Conta (Plano de contas): Material de consumo",
                                                  "Pagamentos realizados pela Unidade de Negócio", "NOTAS FISCAIS - DATA", "20/03/2025",
                                                  "VALOPR", "10", "100.00", "Totais na data", "100.00"};
    // This form prints a line per payment even by date, hence 10/03/2025 twice. The totals follow
    // column by column: value 100 + 50 + 200 = 350, then fines 2, additions 10, deductions 3,
    // taxes 4, other deductions 1 and the net 350 - 2 + 10 - 3 - 4 - 1 = 350.
    QTest::newRow("121 by date") << "TForm121" << QVariantMap{}
                                 << QStringList{"RELAÇÃO CONSOLIDADA DE PAGAMENTOS", "Filtrado pela data de emissão da nota fiscal",
                                                "Período: 01/03/2025 a 31/03/2025", "Todas as contas (Plano de contas)",
                                                "Pagamentos pela Unidade e Entidade", "PLANO DE CONTAS", "OUTRA DEDUÇÃO",
                                                "Material de consumo", "10/03/2025", "100.00", "10/03/2025", "50.00", "12/03/2025",
                                                "200.00", "Totais no período", "350.00", "2.00", "10.00", "3.00", "4.00", "1.00",
                                                "350.00"};
    // By invoice: a block per date of the same period's rows.
    QTest::newRow("121 by invoice") << "TForm121" << QVariantMap{{"RadioButton", 1}}
                                    << QStringList{"NOTAS FISCAIS - DATA", "10/03/2025", "PLANO DE CONTAS", "NF/Dctº", "VALOPR",
                                                   "OUTRAS DEDUÇÕES", "Material de consumo", "10", "100.00", "11", "50.00",
                                                   "Totais na data", "150.00", "NOTAS FISCAIS - DATA", "12/03/2025", "20", "200.00",
                                                   "Totais na data", "200.00"};
    QTest::newRow("74 paid") << "TForm74" << QVariantMap{{"RadioButton", 0}}
                             << QStringList{"RELAÇÃO CONSOLIDADA DE PAGAMENTOS POR NATUREZA DE DESPESA", "Período: 01/03/2025 a 31/03/2025",
                                            "OUTRAS DED", "200.00", "3390", "50.00", "Totais", "250.00"};
    // The notes are stored as rich text; the page must show the two paragraphs as plain words
    // after the payment date of the fine.
    QTest::newRow("83") << "TForm83" << QVariantMap{}
                        << QStringList{"RELAÇÃO DE MULTAS CONTRATUAIS", "Período: 01/03/2025 a 31/03/2025 Multas: Todas as multas",
                                       "OBSERVAÇÕES", "01/03/2025", "9.00", "31/03/2025", "5.00", "02/04/2025", "Pago com atraso",
                                       "Segunda parcela"};
    // The total is 300 + 100 + 40 = 440; the programmed payment without a value adds nothing.
    // Dates on this report have a two-digit year.
    QTest::newRow("50") << "TForm50" << QVariantMap{}
                        << QStringList{"RELAÇÃO DE PAGAMENTOS PROGRAMADOS", "Período de 01/03/2025 a 31/03/2025", "CÓDIGO ENT",
                                       "05/03/25", "A-01", "R$", "300.00", "Observações:", "Pago com atraso", "06/03/25", "100.00",
                                       "Total de pagamentos programados", "440.00"};
    // Two sums with different reach meet here. The available 500.00 of OF-1 takes off the April
    // payment as well, while "Total programado" adds only the lines shown: 300 and one without a
    // value.
    QTest::newRow("70") << "TForm70" << QVariantMap{}
                        << QStringList{"RELAÇÃO DE ORDENS DE FORNECIMENTO/SERVIÇO", "Nº", "OF-1", "Data:", "01/03/2025", "Valor:",
                                       "1,000.00", "Valor disponível:", "500.00", "DT PAGTO", "300.00", "Total programado", "300.00",
                                       "OF-2", "01/03/2025", "500.00", "400.00", "100.00", "Total programado", "100.00", "OF-3"};
    // The totals run over four orders: value 1000 + 500 + 50 + 80 = 1630, programmed 500 + 100 +
    // 40 = 640, linked 150, available 500 + 400 + 10 + 80 = 990.
    QTest::newRow("73") << "TForm73" << QVariantMap{}
                        << QStringList{"RELAÇÃO CONSOLIDADA DE ORDENS DE FORNECIMENTO/SERVIÇO", "Período: 01/03/2025 a 31/03/2025",
                                       "VL VINCULADO", "OF-1", "1,000.00", "500.00", "150.00", "OF-4", "80.00", "Totais", "1,630.00",
                                       "640.00", "150.00", "990.00"};
}

void TestPaymentSummaries::printedReports()
{
    QFETCH(QString, form);
    QFETCH(QVariantMap, panel);
    QFETCH(QStringList, texts);
    auto w = window(form);
    QVERIFY(w);
    setUp(*w, panel);
    saveScreenshot(*w, form + QStringLiteral(".png"));
    const QString path = m_dir.filePath(form + QStringLiteral(".pdf"));
    // Writes the pages to a PDF file and not to a preview. The file is named after the form, so a
    // later data row of the same form replaces it; it is read back within the same run.
    setReportPreviewHandler([&](ReportRenderer& r, QWidget*) { return r.writePdf(path); });
    QVERIFY2(w->Imprime(), qPrintable(m_prompter.texts().join('\n')));
    const QString text = ReadBack::pdfText(path);
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = text.indexOf(t, at);
        QVERIFY2(found >= 0, qPrintable(t + QStringLiteral(" after ") + QString::number(at) + QStringLiteral(" in\n") + text));
        // Going on behind the match makes the order count and forces repeated texts, such as the
        // two 10/03/2025 lines, to be found as often as they are listed.
        at = found + t.size();
    }
}

// ---- sheets -------------------------------------------------------------------------------------

void TestPaymentSummaries::sheetsCellByCell_data()
{
    // `cells` names only the cells worth checking; `empty` names cells that must hold nothing,
    // mainly the row below the last one or the column after the last one, so that extra output is
    // noticed. With `calc` true the Calc layout is written, otherwise the Excel one.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariantMap>("panel");
    QTest::addColumn<bool>("calc");
    QTest::addColumn<QVariantMap>("cells");    // reference -> text, or a number as a double
    QTest::addColumn<QStringList>("empty");

    const QVariantMap byInvoice{{"RadioGroup1", 4}, {"RadioButton", 1}};
    // The cells that both layouts have in common. The heading is in row 6 and the invoices start
    // in row 7, sorted by due date: 12 on 01/03, then 10 and 11 on 20/03.
    QVariantMap c{{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Pagamentos pela data de vencimento da NF"},
                  {"A3", "Período: 01/03/2025 a 31/03/2025"}, {"A4", "Todas as contas (Plano de Contas)"},
                  {"A5", "Pagamentos realizados pela Unidade e pela entidade"}, {"A6", "Nota Fiscal"}, {"G6", "Total"},
                  {"A7", "12"}, {"A8", "10"}, {"A9", "11"}};
    // The Calc layout writes amounts as formatted text, the Excel layout further down as numbers.
    // The type of the expected value, text or double, says which one is meant.
    QVariantMap calc = c;
    calc.insert({{"B8", "100.00"}, {"C8", "2.00"}, {"G8", "100.00"}, {"G9", "50.00"}});
    QTest::newRow("72 by invoice, Calc") << "TForm72" << byInvoice << true << calc << QStringList{"H6", "A10"};
    QVariantMap excel = c;
    excel.insert({{"B8", 100.0}, {"C8", 2.0}, {"G8", 100.0}, {"G9", 50.0}});
    QTest::newRow("72 by invoice, Excel") << "TForm72" << byInvoice << false << excel << QStringList{"H6", "A10"};
    // 45717 is the serial day number of 1 March 2025 in a spreadsheet. The two payments of 20/03
    // share row 8 with 100 + 50 = 150, so A9 is already empty.
    QTest::newRow("72 by date, Excel") << "TForm72" << QVariantMap{{"RadioGroup1", 4}} << false
                                       << QVariantMap{{"A6", "Data"}, {"A7", 45717.0}, {"B8", 150.0}, {"G8", 150.0}}
                                       << QStringList{"A9"};

    // By invoice: every payment of the period, date after date, as the preview shows them.
    QVariantMap c121{{"A1", "PREFEITURA DE TESTE"}, {"A2", "Quorvane - Pagamentos pela data de emissão da NF"},
                     {"A3", "Período: 01/03/2025 a 31/03/2025"}, {"A4", "Todas as contas (Plano de Contas)"},
                     {"A5", "Pagamentos realizados pela Unidade e pela entidade"}, {"A6", "Nota Fiscal"}, {"B6", "Valor"},
                     {"C6", "Multa"}, {"D6", "Acréscimo"}, {"E6", "Dedução"}, {"F6", "Tributos"}, {"G6", "Total"},
                     {"A7", "10"}, {"A8", "11"}, {"A9", "20"}};
    QVariantMap calc121 = c121;
    // Row 7 is the payment with every deduction. The sheet has no column for the other deduction
    // of 1.00 (H6 and H7 are empty), yet the total of 100.00 has it taken off: 100 + 10 - 2 - 3 -
    // 4 - 1.
    calc121.insert({{"B7", "100.00"}, {"C7", "2.00"}, {"D7", "10.00"}, {"E7", "3.00"}, {"F7", "4.00"}, {"G7", "100.00"},
                    {"G9", "200.00"}});
    QTest::newRow("121 by invoice, Calc") << "TForm121" << QVariantMap{{"RadioButton", 1}} << true << calc121
                                          << QStringList{"H6", "H7", "A10"};
    QVariantMap excel121 = c121;
    excel121.insert({{"B7", 100.0}, {"C7", 2.0}, {"D7", 10.0}, {"E7", 3.0}, {"F7", 4.0}, {"G7", 100.0}, {"G9", 200.0}});
    QTest::newRow("121 by invoice, Excel") << "TForm121" << QVariantMap{{"RadioButton", 1}} << false << excel121
                                           << QStringList{"H6", "H7", "A10"};
    // By date this form still writes one row per payment, so 10/03 fills rows 7 and 8, unlike
    // TForm72, which sums the day into one row.
    QTest::newRow("121 by date, Calc") << "TForm121" << QVariantMap{} << true
                                       << QVariantMap{{"A6", "Data"}, {"A7", "10/03/2025"}, {"A8", "10/03/2025"}, {"A9", "12/03/2025"},
                                                      {"B8", "50.00"}, {"G9", "200.00"}}
                                       << QStringList{"A10"};
    // Choosing an account and a payer changes the two description lines A4 and A5 as well as the
    // rows. Only the payment of 10/03, serial day 45726, is left.
    QTest::newRow("121 by date, one account, Excel")
        << "TForm121" << QVariantMap{{"RadioGroup2", 0}, {"CheckBox3", true}, {"DBLookupComboBox3", "Material de consumo"}} << false
        << QVariantMap{{"A4", "Conta (Plano de contas): Material de consumo"}, {"A5", "Pagamentos realizados pela Unidade de Negócio"},
                       {"A6", "Data"}, {"A7", 45726.0}, {"B7", 100.0}, {"G7", 100.0}}
        << QStringList{"A8"};

    // The panel is left as it opens, which on this form means unpaid; A4 then names that choice
    // where the paid listing names the period.
    QTest::newRow("74 unpaid, Calc") << "TForm74" << QVariantMap{} << true
                                     << QVariantMap{{"A2", "Quorvane"}, {"A3", "RELAÇÃO CONSOLIDADA DE PAGAMENTOS POR NATUREZA DE DESPESA"},
                                                    {"A4", "Filtro: a serem pagas"}, {"A5", "Natureza da despesa"}, {"F5", "Tributo"},
                                                    {"A6", "3390"}, {"B6", "130.00"}, {"G6", "130.00"}}
                                     << QStringList{"A7"};
    // A6 is empty because the first line is the contract without a nature; its amounts in B6 and
    // G6 show that the row is there all the same.
    QTest::newRow("74 paid, Excel") << "TForm74" << QVariantMap{{"RadioButton", 0}} << false
                                    << QVariantMap{{"A4", "Período: 01/03/2025 a 31/03/2025"}, {"B6", 200.0}, {"G6", 200.0},
                                                   {"A7", "3390"}, {"B7", 50.0}}
                                    << QStringList{"A6"};

    // The plain form of the rich text from initTestCase(): its paragraph mark becomes a line break
    // inside the one cell.
    const QString observa = QStringLiteral("Pago com atraso\nSegunda parcela");
    // Rows 5, 6 and 7 are the programmed payments of 05/03, 06/03 and 07/03. The last has no
    // value, so K7 must stay empty and not read 0.00.
    QTest::newRow("50 Calc") << "TForm50" << QVariantMap{} << true
                             << QVariantMap{{"A2", "Quorvane - Pagamentos Programados"}, {"A4", "Ano"}, {"F4", "VLInicial"},
                                            {"L4", "Observações"}, {"A5", "2025"}, {"D5", "A-01"}, {"F5", "1,500.00"}, {"H5", "05/03/2025"},
                                            {"K5", "300.00"}, {"L5", observa}}
                             << QStringList{"A3", "K7"};
    // The headings differ between the layouts in detail ("VLInicial" and "Vl Inicial"), so each
    // layout is checked against its own spelling. 45721 is the serial day of 5 March 2025.
    QTest::newRow("50 Excel") << "TForm50" << QVariantMap{} << false
                              << QVariantMap{{"F4", "Vl Inicial"}, {"A5", 2025.0}, {"F5", 1500.0}, {"H5", 45721.0}, {"K5", 300.0},
                                             {"L5", observa}}
                              << QStringList{"A3", "K7"};

    QTest::newRow("70 period, Calc") << "TForm70" << QVariantMap{} << true
                                     << QVariantMap{{"A2", "Quorvane - Relação de ordens de fornecimento/serviços"},
                                                    {"A3", "Período: 01/03/2025 a 31/03/2025"}, {"A5", "Ano"}, {"E5", "Dt Pagto"},
                                                    {"B6", "001/2025"}, {"D6", "300.00"}}
                                     << QStringList{"A4"};
    // The Calc layout has separate rows for the two descriptions, the period in row 3 and the
    // order in row 4. The one that does not apply stays empty, and the heading remains in row 5.
    QTest::newRow("70 order, Calc") << "TForm70" << QVariantMap{{"RadioButton", 1}, {"ComboBox1", "OF-2"}} << true
                                    << QVariantMap{{"A4", "Número da ordem de fornecimento/serviço: OF-2"}, {"A5", "Ano"},
                                                   {"B6", "002/2025"}}
                                    << QStringList{"A3", "A7"};
    // The Excel layout writes the order into row 3, so its heading and data stand one row higher
    // than in the Calc layout: row 4 and row 5.
    QTest::newRow("70 order, Excel") << "TForm70" << QVariantMap{{"RadioButton", 1}, {"ComboBox1", "OF-2"}} << false
                                     << QVariantMap{{"A2", "Quorvane - Relação de ordens de fornecimento/serviço"},
                                                    {"A3", "Número da ordem de fornecimento/serviço: OF-2"}, {"A4", "Ano"},
                                                    {"A5", 2025.0}, {"D5", 100.0}}
                                     << QStringList{"A6"};

    QTest::newRow("73 Calc") << "TForm73" << QVariantMap{} << true
                             << QVariantMap{{"A2", "Quorvane"}, {"A3", "Relação consolidada de ordens de fornecimento"},
                                            {"A4", "Período: 01/03/2025 a 31/03/2025"}, {"C5", "Vl da ordem"}, {"A6", "OF-1"},
                                            {"B6", "01/03/2025"}, {"E6", "150.00"}, {"F9", "80.00"}}
                             << QStringList{"A10"};
    // E7 is the linked sum of OF-2, which no payment names; it must be written as the number 0 and
    // not left blank.
    QTest::newRow("73 Excel") << "TForm73" << QVariantMap{} << false
                              << QVariantMap{{"C5", "Vl ordem"}, {"A6", "OF-1"}, {"B6", 45717.0}, {"C6", 1000.0}, {"E6", 150.0},
                                             {"E7", 0.0}}
                              << QStringList{"A10"};
}

void TestPaymentSummaries::sheetsCellByCell()
{
    QFETCH(QString, form);
    QFETCH(QVariantMap, panel);
    QFETCH(bool, calc);
    QFETCH(QVariantMap, cells);
    QFETCH(QStringList, empty);
    auto w = window(form);
    QVERIFY(w);
    setUp(*w, panel);
    // The layout box is set apart from the panel because it changes only how the sheet is written,
    // not which rows it holds.
    w->calcBox()->setChecked(calc);
    const QString path = w->Exporta();
    QVERIFY2(!path.isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('\n'))));
    // The differences are collected and then shown together, so one run names each cell that is
    // off and not just the first.
    const QStringList differences = ReadBack::sheetDifferences(ReadBack::xlsxCells(path), cells, empty);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

// QTEST_MAIN supplies a QApplication, which the listing windows need. The generated moc code is
// included after it because the class is declared in this source file.
QTEST_MAIN(TestPaymentSummaries)
#include "tst_paymentsummaries.moc"
