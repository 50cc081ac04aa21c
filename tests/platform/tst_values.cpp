/*
 * Checks how amounts, dates, Windows-1252 text and password hashes are read, written and refused.
 * An amount is held as a 64-bit count of ten-thousandths, so 1234.56 is raw 12345600, and the
 * money tests compare that raw count as well as the text shown. Table tests take their rows from a
 * slot of the same name ending in _data; the others carry their cases inline. Money has three
 * outcomes that the tests keep apart: a held amount, an overflow and no number at all. The tests
 * share no state, so each can run alone.
 */
#include "security/PasswordHash.h"
#include "values/Formats.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include <QTest>
#include <QVariant>
#include <cmath>
#include <limits>

// Qt Test finds the private slots through the meta-object and calls x_data before x, then runs x
// once for each row. The pairing is by name alone, so both slots of a pair must be renamed
// together.
class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseAndFormat_data();
    void parseAndFormat();
    void rejectsGarbage_data();
    void rejectsGarbage();
    void roundToCents_data();
    void roundToCents();
    void arithmetic();
    void amountsAtTheEdgesOfTheRange_data();
    void amountsAtTheEdgesOfTheRange();
    void overflowIsNeverAnotherNumber();
    void databaseText_data();
    void databaseText();
    void dates();
    void win1252();
    void passwordHash();
};

void TestValues::parseAndFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("plain") << "1234.56" << qint64(12345600) << "1,234.56";
    QTest::newRow("grouped input") << "1,234.5" << qint64(12345000) << "1,234.50";
    QTest::newRow("negative") << "-0.5" << qint64(-5000) << "-0.50";
    QTest::newRow("negative grouped") << "-1,000,000" << qint64(-10000000000) << "-1,000,000.00";
    QTest::newRow("largest amount") << "999,999,999,999.99" << qint64(9999999999999900) << "999,999,999,999.99";
    QTest::newRow("leading point") << ".25" << qint64(2500) << "0.25";
    // Input is rounded to four decimals with ties to even: 0.00005 is half a unit and goes to raw
    // 0, while 0.00015 is one and a half units and goes to raw 2. Both show as 0.00, so only the
    // raw column tells them apart.
    QTest::newRow("fifth decimal ties to even (down)") << "0.00005" << qint64(0) << "0.00";
    QTest::newRow("fifth decimal ties to even (up)") << "0.00015" << qint64(2) << "0.00";
    QTest::newRow("blanks around") << "  12  " << qint64(120000) << "12.00";
    QTest::newRow("plus sign") << "+3" << qint64(30000) << "3.00";
    // Here the raw value keeps the third decimal and only the display rounds: 212.5 cents go to
    // the even 212, and in the next row 213.5 go to 214.
    QTest::newRow("display rounds half even") << "2.125" << qint64(21250) << "2.12";
    QTest::newRow("display rounds half even up") << "2.135" << qint64(21350) << "2.14";
}

void TestValues::parseAndFormat()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QFETCH(QString, formatted);
    const auto m = Money::parse(text);
    // A failed check returns from the test function, so the value is not dereferenced below when
    // the text was refused.
    QVERIFY(m.has_value());
    QCOMPARE(m->raw(), raw);
    QCOMPARE(m->format(), formatted);
    QCOMPARE(Formats::amount(*m), formatted);
    // The plain text keeps four decimals and so gives back the same amount, which the two decimals
    // of format() could not: raw 2 is 0.0002 in plain text but 0.00 on display.
    QCOMPARE(Money::parse(m->toPlainString()), m);
}

void TestValues::rejectsGarbage_data()
{
    QTest::addColumn<QString>("text");
    for (const char* t : {"", "-", ".", "1.2.3", "12a", "abc", "1 2", ",5", "--1", "1e5"})
        QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
    // For typed text an amount too large is refused with the same empty result as garbage;
    // moneyFromValue, further down, keeps the two apart.
    QTest::newRow("overflow") << QStringLiteral("99999999999999999999999");
}

void TestValues::rejectsGarbage()
{
    QFETCH(QString, text);
    QVERIFY(!Money::parse(text).has_value());
}

// NUMERIC values as the database driver hands them over: whole values in exponent form.
void TestValues::databaseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "150000.5" << qint64(1500005000);
    QTest::newRow("whole") << "120000" << qint64(1200000000);
    QTest::newRow("exponent") << "1e+05" << qint64(1000000000);
    QTest::newRow("mantissa with decimals") << "1.23e+08" << qint64(1230000000000);
    QTest::newRow("negative") << "-2e+05" << qint64(-2000000000);
    // The exponent may also move the point left: 1.5e-03 is 0.0015, which is raw 15.
    QTest::newRow("negative exponent") << "1.5e-03" << qint64(15);
    QTest::newRow("trillion") << "1e+12" << qint64(10000000000000000);
}

void TestValues::databaseText()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    const std::optional<Money> m = Money::fromDecimalText(text);
    QVERIFY(m);
    QCOMPARE(m->raw(), raw);
    // An exponent needs digits after its sign and a mantissa before it, and nothing may follow the
    // number. These refusals do not depend on the row and simply run again with each one.
    QVERIFY(!Money::fromDecimalText(QStringLiteral("1e+")));
    QVERIFY(!Money::fromDecimalText(QStringLiteral("e+05")));
    QVERIFY(!Money::fromDecimalText(QStringLiteral("12abc")));
    QVERIFY(!Money::fromDecimalText(QString()));
    // What a user types is not read in exponent form.
    QVERIFY(!Money::parse(u"1e+05"));
}

void TestValues::roundToCents_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("tie to even down") << "0.005" << "0.00";
    QTest::newRow("tie to even up") << "0.015" << "0.02";
    QTest::newRow("tie 2.125") << "2.125" << "2.12";
    // Only an exact half goes to the even cent: 2.1251 is 212.51 cents, past the half, so it goes
    // up to 213.
    QTest::newRow("above tie") << "2.1251" << "2.13";
    QTest::newRow("negative tie") << "-0.025" << "-0.02";
    QTest::newRow("negative tie up") << "-0.035" << "-0.04";
    QTest::newRow("already cents") << "10.10" << "10.10";
}

void TestValues::roundToCents()
{
    QFETCH(QString, value);
    QFETCH(QString, rounded);
    // Both columns are dereferenced unchecked, so each text in the table must be one that parse
    // accepts.
    QCOMPARE(Money::parse(value)->roundedToCents(), *Money::parse(rounded));
}

void TestValues::arithmetic()
{
    const Money unit = *Money::parse(u"2.125");
    QCOMPARE((unit * Money::fromInt(1)).roundedToCents().format(), QStringLiteral("2.12"));
    // The product is exact at four decimals, and the quotient below is cut to 0.3333, so
    // multiplying back gives 0.9999 and not 1.
    QCOMPARE((*Money::parse(u"0.3333") * *Money::parse(u"3")).toPlainString(), QStringLiteral("0.9999"));
    QCOMPARE(Money::fromInt(1).dividedBy(Money::fromInt(3))->toPlainString(), QStringLiteral("0.3333"));
    // Division by zero gives an empty result, not an overflow.
    QVERIFY(!Money::fromInt(1).dividedBy(Money()).has_value());
    // 0.1 + 0.2 is exact here, unlike in a double.
    QCOMPARE(*Money::parse(u"0.1") + *Money::parse(u"0.2"), *Money::parse(u"0.3"));
    // The double sum is slightly above 0.3; rounding to four decimals drops the excess.
    QCOMPARE(Money::fromDouble(0.1 + 0.2)->toPlainString(), QStringLiteral("0.3000"));
    QVERIFY(!Money::fromDouble(1e300).has_value());
}

// Texts at and beyond the edges of the amounts held: read exactly, or refused as too large (and
// told apart from a text that is no number).
void TestValues::amountsAtTheEdgesOfTheRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inRange");
    QTest::addColumn<qint64>("raw");
    const qint64 top = std::numeric_limits<qint64>::max();
    QTest::newRow("largest amount") << "922337203685477.5807" << true << top;
    // The range is symmetrical: its lower end is the negated top, one above the lowest qint64.
    // Negating a held amount therefore stays in range, and the text one unit lower is refused as
    // too large.
    QTest::newRow("smallest amount") << "-922337203685477.5807" << true << -top;
    QTest::newRow("largest in cents") << "922,337,203,685,477.58" << true << qint64(9223372036854775800);
    QTest::newRow("past the largest") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("past the smallest") << "-922337203685477.5808" << false << qint64(0);
    // Ten to the fifteenth has sixteen digits, but times 10000 it is ten to the nineteenth, above
    // the qint64 top of about 9.22 times ten to the eighteenth.
    QTest::newRow("one followed by fifteen zeros") << "1000000000000000" << false << qint64(0);
    QTest::newRow("twenty nines") << "99999999999999999999" << false << qint64(0);
    // This is the qint64 top read with two decimals; with four it would need a raw value a hundred
    // times larger.
    QTest::newRow("the column's own largest") << "92233720368547758.07" << false << qint64(0);
    QTest::newRow("exponent beyond") << "1e19" << false << qint64(0);
    QTest::newRow("negative exponent beyond") << "-1e30" << false << qint64(0);
    QTest::newRow("far beyond") << "1e300" << false << qint64(0);
    QTest::newRow("far below the last decimal") << "1e-300" << true << qint64(0);
    // Scaled, this is ...5806.5 plus a tiny rest. An exact tie would go to the even 5806; the far
    // digit makes it more than half, so it goes up to 5807, the very top.
    QTest::newRow("a tie decided past the twentieth decimal")
        << "922337203685477.580650000000000000000000000001" << true << qint64(9223372036854775807);
    QTest::newRow("an exact tie however long") << "0.000050000000000000000000000000" << true << qint64(0);
    // The digits alone would be too large, but the letter makes the text no number, so the whole
    // text must be read before it is called too large.
    QTest::newRow("many digits, then a letter") << "99999999999999999999999999x" << false << qint64(-1);
    // Zero stays zero whatever the exponent, so the exponent's size alone must not decide that a
    // text is too large.
    QTest::newRow("zero with any exponent") << "0e999999" << true << qint64(0);
}

void TestValues::amountsAtTheEdgesOfTheRange()
{
    QFETCH(QString, text);
    QFETCH(bool, inRange);
    QFETCH(qint64, raw);
    bool tooLarge = false;
    const std::optional<Money> m = Money::fromDecimalText(text, &tooLarge);
    QCOMPARE(m.has_value(), inRange);
    // raw -1: no number at all, neither held nor too large.
    QCOMPARE(tooLarge, !inRange && raw != -1);
    if (m)
        QCOMPARE(m->raw(), raw);
    // Read as a database value: an amount beyond those held is an overflow, not nothing.
    const std::optional<Money> read = moneyFromValue(text);
    // The result is empty only for a text that is no number; one that is too large gives a value
    // that is present but not valid.
    QCOMPARE(read.has_value(), inRange || raw != -1);
    if (read)
        QCOMPARE(read->isValid(), inRange);
    // The flag means too large and nothing else, so a text refused for its letters must leave it
    // false.
    bool noNumber = false;
    QVERIFY(!Money::fromDecimalText(QStringLiteral("12abc"), &noNumber));
    QVERIFY(!noNumber);
}

// Every step past the range gives an overflow, which stays one and is never shown, compared or
// converted as a number.
void TestValues::overflowIsNeverAnotherNumber()
{
    const Money cent = Money::fromCents(1);
    QVERIFY(Money::max().isValid() && Money::min().isValid());
    QCOMPARE(Money::min(), -Money::max());
    // Each entry leaves the range by another route. Min less one unit would land on the lowest
    // qint64, which still fits the integer but is no amount. Rounding max to whole units goes up
    // to 922337203685478, past the top, and dividing it by raw 5000, which is 0.5, doubles it.
    const QList<Money> beyond{Money::max() + Money::fromRaw(1), Money::min() - Money::fromRaw(1), Money::max() - Money::min(),
                              Money::max() * Money::fromInt(2), Money::min() * qint64(2), Money::fromInt(922337203685478),
                              Money::fromCents(std::numeric_limits<qint64>::max()), Money::max().roundedTo(0),
                              *Money::max().dividedBy(Money::fromRaw(5000)), Money::fromInt(-922337203685478)};
    for (const Money& m : beyond) {
        QVERIFY(!m.isValid());
        QVERIFY(!m.checked());
        QCOMPARE(m.format(), Money::overflowText());
        QCOMPARE(m.toPlainString(), Money::overflowText());
        QCOMPARE(Formats::amount(m), Money::overflowText());
        QCOMPARE(Formats::number(m, QStringLiteral("R$ #,##0.00")), Money::overflowText());
        QVERIFY(std::isnan(m.toDouble()));
        // An overflow has no sign and is not zero, so code that branches on these two must test
        // isValid() first.
        QVERIFY(!m.isNegative() && !m.isZero());
        // Sticky: nothing brings it back into the range.
        QVERIFY(!(m - Money::max()).isValid());
        QVERIFY(!(m + cent).isValid() && !(-m).isValid() && !m.abs().isValid() && !m.roundedToCents().isValid());
        // Even times zero it stays an overflow, so a zero factor cannot hide an earlier one.
        QVERIFY(!(m * Money()).isValid() && !(m * qint64(0)).isValid());
        // The optional is filled here, with an overflow inside; it is empty for a zero divisor.
        QVERIFY(!m.dividedBy(Money::fromInt(2))->isValid());
        // In comparisons an overflow sorts below the smallest amount, whichever end of the range
        // it left.
        QVERIFY(m < Money::min());
    }
    // The top itself can be reached and left again: only a step beyond it overflows.
    QVERIFY((Money::max() - cent + cent).isValid());
    QCOMPARE(Money::fromInt(922337203685477) + *Money::parse(u"0.5807"), Money::max());
    QVERIFY(!Money::fromInt(1).dividedBy(Money()).has_value());

    // A sum of many payments, each well inside the range, is told once it leaves it and never
    // wraps round to a number, not even after amounts of the other sign follow.
    const Money payment = *Money::parse(u"99,999,999,999.99");
    Money total;
    int added = 0;
    // The cap ends the loop should the total never overflow.
    while (total.isValid() && added < 20000) {
        total += payment;
        ++added;
    }
    // 9223 payments make 922,299,999,999,907.77, still under the top of 922,337,203,685,477.5807;
    // one more makes 922,399,999,999,907.76, past it.
    QCOMPARE(added, 9224);
    QVERIFY(!total.isValid());
    // More payments are taken off than were added, so a total that had merely wrapped would come
    // back into the range and show up as valid.
    for (int i = 0; i < 10000; ++i)
        total -= payment;
    QVERIFY(!total.isValid());
    QCOMPARE(total.format(), Money::overflowText());

    // Numbers handed over by a database or a dataset.
    QVERIFY(!moneyFromValue(QVariant(1e300))->isValid());
    // Infinity counts as an overflow, while NaN on the next line is no number and gives an empty
    // result.
    QVERIFY(!moneyFromValue(QVariant(std::numeric_limits<double>::infinity()))->isValid());
    QVERIFY(!moneyFromValue(QVariant(std::numeric_limits<double>::quiet_NaN())));
    QVERIFY(!moneyFromValue(QVariant(std::numeric_limits<quint64>::max()))->isValid());
    QVERIFY(!moneyFromValue(QVariant::fromValue<qint64>(1000000000000000))->isValid());
    QCOMPARE(*moneyFromValue(QVariant::fromValue<qint64>(922337203685477)), Money::fromInt(922337203685477));
    // A whole number beyond the amounts still shows its digits.
    QCOMPARE(Formats::display(QVariant::fromValue<qint64>(1000000000000000), QStringLiteral("#,##0")),
             QStringLiteral("1,000,000,000,000,000"));
}

void TestValues::dates()
{
    QCOMPARE(Formats::date(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    QCOMPARE(Formats::date(QDate()), QString());
    QCOMPARE(Formats::time(QTime(9, 7)), QStringLiteral("09:07"));
    // The day comes first and single digits are accepted; 31/02 has the right shape but is no day
    // of the calendar, and the year-first form is refused.
    QCOMPARE(Formats::parseDate(QStringLiteral("5/3/2026")), QDate(2026, 3, 5));
    QVERIFY(!Formats::parseDate(QStringLiteral("31/02/2026")).has_value());
    QVERIFY(!Formats::parseDate(QStringLiteral("2026-03-05")).has_value());
    QCOMPARE(Formats::monthName(3), QStringLiteral("Março"));
    // Days count from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where Monday is
    // 1.
    QCOMPARE(Formats::dayName(1), QStringLiteral("Domingo"));
    QCOMPARE(Formats::shortDayName(7), QStringLiteral("Sab"));
    QCOMPARE(Formats::dayName(2), QStringLiteral("Segunda"));
    QCOMPARE(Formats::sundayFirstDayOfWeek(QDate(2026, 3, 1)), 1);  // a Sunday
    // A month outside 1 to 12 gives an empty name.
    QCOMPARE(Formats::monthName(13), QString());
}

void TestValues::win1252()
{
    const QString text = QStringLiteral("Ação €");
    const auto bytes = Win1252::encode(text);
    QVERIFY(bytes.has_value());
    // The euro sign is byte 0x80 in Windows-1252, which Latin-1 does not give it. The escape \xE3
    // ends only because o is no hex digit; a letter from a to f there would be read as part of it.
    QCOMPARE(*bytes, QByteArray("A\xE7\xE3o \x80"));
    QCOMPARE(Win1252::decode(*bytes), text);
    // One character outside the code page refuses the whole text, with no substitute put in;
    // firstUnencodable then names the character itself, not its position.
    QVERIFY(!Win1252::encode(QStringLiteral("Ω")).has_value());
    QCOMPARE(Win1252::firstUnencodable(QStringLiteral("aΩb")), QChar(0x03A9));
}

void TestValues::passwordHash()
{
    const QString stored = PasswordHash::make(QStringLiteral("Segredo 1"));
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(stored.size() <= 200);
    QVERIFY(!stored.contains(QStringLiteral("Segredo")));
    QVERIFY(PasswordHash::verify(QStringLiteral("Segredo 1"), stored));
    QVERIFY(!PasswordHash::verify(QStringLiteral("segredo 1"), stored));   // case counts
    QVERIFY(!PasswordHash::verify(QStringLiteral("Segredo 1 "), stored));  // trailing blank counts
    // A stored plain text never matches, even when it equals the password given.
    QVERIFY(!PasswordHash::verify(QStringLiteral("Segredo 1"), QStringLiteral("Segredo 1")));  // not a hash
    // As two hashes of one password differ, a password can be checked only through verify, not by
    // comparing hashes.
    QVERIFY(PasswordHash::make(QStringLiteral("x")) != PasswordHash::make(QStringLiteral("x")));  // salted
    QCOMPARE(PasswordHash::generate(12).size(), 12);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
