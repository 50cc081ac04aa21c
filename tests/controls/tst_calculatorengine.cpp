/*
 * Feeds keys and button calls to a CalculatorEngine and compares what it displays, what it
 * requests and what it keeps. The bulk of the cases are rows of a table: keySequences() opens an
 * engine of the row's variant with a value, presses the keys one at a time and looks at the
 * display after the last one. The other slots cover the length limit of an entry, the two clear
 * buttons, whose roles swap between the variants, and the state left by a division by zero. Every
 * case builds its own engine, so nothing carries over.
 */
#include "numedit/CalculatorEngine.h"

#include <QTest>

using Variant = CalculatorEngine::Variant;
using Request = CalculatorEngine::Request;

// The calculator pop-up's arithmetic and keys, without the pop-up.
class TestCalculatorEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keySequences_data();
    void keySequences();
    void entryLength();
    void buttonsDifferByVariant_data();
    void buttonsDifferByVariant();
    void divisionByZeroResets();
};

void TestCalculatorEngine::keySequences_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("request");

    // The enums travel as int columns, and keySequences() casts the variant back and compares the
    // request as an int.
    const int db = int(Variant::DataAware);
    const int plain = int(Variant::Plain);
    const int none = int(Request::None);
    const QString twelveNines = QStringLiteral("999999999999");

    QTest::newRow("opening shows the value") << db << 1500.5 << "" << "1500.5" << none;
    // Percent turns the entry into that share of the running value: 10% of 1500.5 is 150.05, and =
    // then adds it to give 1650.55.
    QTest::newRow("percent of the opening value") << db << 1500.5 << "+10%=" << "1650.55" << none;
    QTest::newRow("percent gives the entry") << db << 0.0 << "200+10%" << "20" << none;
    QTest::newRow("percent then result") << db << 0.0 << "200+10%=" << "220" << none;
    // Operators have no precedence: 2 + 3 is worked out when * arrives, and 5 * 4 gives 20 rather
    // than 14.
    QTest::newRow("strictly left to right") << db << 0.0 << "2+3*4=" << "20" << none;
    QTest::newRow("division") << db << 0.0 << "10/4=" << "2.5" << none;
    QTest::newRow("subtraction below zero") << db << 0.0 << "3-5=" << "-2" << none;
    QTest::newRow("division by zero") << db << 0.0 << "1/0=" << "E" << none;
    // The product is about 1e24, too large for the calculator, which shows E rather than a rounded
    // figure.
    QTest::newRow("overflow") << db << 0.0 << twelveNines + "*" + twelveNines + "=" << "E" << none;
    QTest::newRow("error stays through further results") << db << 0.0 << twelveNines + "*" + twelveNines + "=/2=" << "E" << none;
    QTest::newRow("a digit clears the error") << db << 0.0 << "1/0=7" << "7" << none;
    QTest::newRow("the operator shows the running result") << db << 0.0 << "2+3+" << "5" << none;
    QTest::newRow("a result continues with an operator") << db << 0.0 << "2+3=*2=" << "10" << none;
    // The 7 replaces the result 5 instead of extending it, so the sum is 7 + 1.
    QTest::newRow("a digit after a result starts anew") << db << 0.0 << "2+3=7+1=" << "8" << none;
    QTest::newRow("equals without an operator") << db << 0.0 << "5=" << "5" << none;
    QTest::newRow("equals without a new entry") << db << 0.0 << "5+=" << "5" << none;
    QTest::newRow("comma, point and middle dot are the separator") << db << 0.0 << "1,5+0.5+0\u00b75=" << "2.5" << none;
    QTest::newRow("second separator ignored") << db << 0.0 << "1.2.3" << "1.23" << none;
    QTest::newRow("backspace") << db << 0.0 << "123\b" << "12" << none;
    QTest::newRow("backspace to nothing shows 0") << db << 0.0 << "1\b" << "0" << none;
    // The opening value is not an entry, so Backspace has nothing to remove and the 7 stays.
    QTest::newRow("backspace on no entry") << db << 7.0 << "\b" << "7" << none;
    QTest::newRow("sign of the entry") << db << 0.0 << "5t" << "-5" << none;
    QTest::newRow("sign twice") << db << 0.0 << "5TT" << "5" << none;
    QTest::newRow("sign of the result") << db << 0.0 << "2+3=t" << "-5" << none;
    QTest::newRow("sign with nothing") << db << 0.0 << "T" << "0" << none;
    QTest::newRow("a lone minus reads as 0") << db << 0.0 << "7+5t\b\b=" << "7" << none;
    QTest::newRow("a lone separator reads as 0") << db << 0.0 << "7+.=" << "7" << none;
    QTest::newRow("Enter is equals") << db << 0.0 << "6*7\r" << "42" << none;
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows;
    // unsplit, the 2 would become part of the escape and never arrive as a key.
    QTest::newRow("Esc clears all in the data-aware one") << db << 0.0 << "5+3\x1b" "2=" << "2" << none;
    QTest::newRow("Esc clears the entry in the plain one") << plain << 0.0 << "5+3\x1b" "2=" << "7" << none;
    QTest::newRow("C key clears the entry in the data-aware one") << db << 0.0 << "5+3c2=" << "7" << none;
    QTest::newRow("C key closes the plain one") << plain << 0.0 << "5c" << "5" << int(Request::Cancel);
    QTest::newRow("L key clears all in the plain one") << plain << 0.0 << "5+3L2=" << "2" << none;
    // The ignored L leaves the entry 3 open, so the 2 extends it to 32 and the result is 5 + 32 =
    // 37.
    QTest::newRow("L key means nothing in the data-aware one") << db << 0.0 << "5+3L2=" << "37" << none;
    QTest::newRow("O key is OK") << db << 0.0 << "5o" << "5" << int(Request::Ok);
    QTest::newRow("percent without an entry") << db << 100.0 << "+%" << "100" << none;
    // The result has 15 digits, one more than can be typed as an entry, and must still be shown
    // whole.
    QTest::newRow("percent keeps whole digits") << db << 900000000000000.0 << "+50%" << "450000000000000" << none;
    QTest::newRow("percent cuts decimals to the entry") << db << 1.0 << "+33.333333%" << "0.33333333" << none;
    QTest::newRow("tiny result without exponent") << db << 0.0 << "1/300000=" << "0.00000333333333333333" << none;
}

void TestCalculatorEngine::keySequences()
{
    QFETCH(int, variant);
    QFETCH(double, opening);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(int, request);

    CalculatorEngine calc{Variant(variant)};
    calc.open(opening);
    // Holds the last request other than None, so keys that ask for nothing do not wipe out an
    // earlier Ok or Cancel.
    Request last = Request::None;
    for (const QChar c : keys) {
        const Request r = calc.key(c);
        if (r != Request::None)
            last = r;
    }
    QCOMPARE(calc.display(), display);
    QCOMPARE(int(last), request);
}

void TestCalculatorEngine::entryLength()
{
    CalculatorEngine calc;
    calc.open(0);
    for (int i = 0; i < 15; ++i)
        calc.key(QLatin1Char('1' + i % 9));
    // Fifteen digits are pressed, 1 to 9 and then 1 to 6. The entry stops at 14 characters, so the
    // final 6 is dropped and the earlier digits stay as they were.
    QCOMPARE(calc.entry(), QStringLiteral("12345678912345"));
    QCOMPARE(calc.display(), calc.entry());
}

void TestCalculatorEngine::buttonsDifferByVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("ceResetsAll");
    QTest::newRow("data-aware: CE resets, C clears the entry") << int(Variant::DataAware) << true;
    QTest::newRow("plain: CE clears the entry, C resets") << int(Variant::Plain) << false;
}

void TestCalculatorEngine::buttonsDifferByVariant()
{
    QFETCH(int, variant);
    QFETCH(bool, ceResetsAll);

    // 5 + 3, then one clear button, then 2 =: 7 when only the entry went, 2 after a reset.
    const auto run = [variant](bool ce) {
        CalculatorEngine calc{Variant(variant)};
        calc.open(0);
        for (const QChar c : QStringLiteral("5+3"))
            calc.key(c);
        if (ce)
            calc.clearEntryButton();
        else
            calc.clearButton();
        const QString afterClear = calc.display();
        calc.key(QLatin1Char('2'));
        calc.resultButton();
        return std::make_pair(afterClear, calc.display());
    };
    const auto ce = run(true);
    const auto c = run(false);
    QCOMPARE(ce.first, QStringLiteral("0"));
    QCOMPARE(c.first, QStringLiteral("0"));
    QCOMPARE(ce.second, QString::fromLatin1(ceResetsAll ? "2" : "7"));
    QCOMPARE(c.second, QString::fromLatin1(ceResetsAll ? "7" : "2"));
}

void TestCalculatorEngine::divisionByZeroResets()
{
    CalculatorEngine calc;
    calc.open(50);
    for (const QChar c : QStringLiteral("/0="))
        calc.key(c);
    // The error also drops the opening 50, the entry and the operator, so no operand from before
    // the error can enter a later calculation.
    QVERIFY(calc.showsError());
    QCOMPARE(calc.accumulator(), 0.0);
    QVERIFY(calc.entry().isEmpty());
    QVERIFY(calc.pendingOperator().isNull());
}

// The engine needs no widgets, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestCalculatorEngine)
#include "tst_calculatorengine.moc"
