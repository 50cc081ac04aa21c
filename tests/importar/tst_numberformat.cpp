// What a cell shows: a value through its number format, with the importer's fixed separators.
#include "sheet/NumberFormat.h"

#include <QtTest>

// Each table gives a format, or the number of a built-in one, with a value and the exact text
// expected, blanks included. The tests only pass a row on, so a new rule is covered by adding a
// row.
class NumberFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void builtIns_data();
    void builtIns();
};

void NumberFormatTest::numbers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");

    // The typed parameters turn literals such as 0 or 42 into the double that the column needs;
    // streamed directly they would be int and stop the run.
    auto row = [](const char* name, const QString& code, double value, const QString& text, bool date1904 = false) {
        QTest::newRow(name) << code << value << date1904 << text;
    };
    // General: eleven characters at most, scientific from twelve integer digits.
    row("general zero", "General", 0, "0");
    row("general decimals", "General", 1234.5, "1234,5");
    row("general negative", "General", -1234.5, "-1234,5");
    row("general eleven digits", "General", 99999999999.0, "99999999999");
    // The result is itself eleven characters long, which is why only five decimals are left.
    row("general twelve digits", "General", 123456789012.0, "1,23457E+11");
    row("general many decimals", "General", 0.1234567890123, "0,123456789");
    // Eleven characters would leave "12345678,90", and the zero at the end is dropped.
    row("general rounded to fit", "General", 12345678.9012345, "12345678,9");
    row("general a third", "General", 1.0 / 3.0, "0,333333333");
    row("general tiny", "General", 1e-10, "1E-10");
    row("empty code is general", "", 42, "42");
    // Fixed decimals and grouping.
    row("integer rounds half up", "0", 1234.5, "1235");
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. The rounding has to start from the decimal digits.
    row("two decimals of a binary fraction", "0.00", 1.005, "1,01");
    row("grouped", "#,##0.00", 1234567.891, "1.234.567,89");
    row("grouped negative", "#,##0.00", -1234.5, "-1.234,50");
    row("grouped zero", "#,##0", 0, "0");
    row("hashes show nothing for zero", "#,###", 0, "");
    // The number is padded to 012345 first, and the literal then falls between the digits.
    row("zero padding with literal", "000-000", 12345, "012-345");
    // Each comma after the last digit place divides by 1000: 1234567890 becomes 1234.56789,
    // rounded to 1235 and then grouped.
    row("scaled to millions", "#,##0,,", 1234567890, "1.235");
    row("optional decimals", "0.##", 2.5, "2,5");
    row("large grouped", "#,##0", -1234567, "-1.234.567");
    // Percent and scientific.
    row("percent", "0.0%", 0.1234, "12,3%");
    row("negative percent", "0%", -0.5, "-50%");
    row("scientific", "0.00E+00", 12345, "1,23E+04");
    row("scientific small", "0.00E+00", 0.000123, "1,23E-04");
    // Three integer places make the exponent a multiple of 3: 12345 is 12.345 times 10 to the 3rd.
    row("engineering", "##0.0E+0", 12345, "12,3E+3");
    // Sections, currency text, colours and conditions.
    row("negative section in brackets", "#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)");
    row("zero section text", "0;-0;\"zero\"", 0, "zero");
    row("empty zero section", "0.00;;", 0, "");
    row("currency text", "\"R$ \"#,##0.00", 1500, "R$ 1.500,00");
    // With a single section the minus is added by the formatter, and it goes before the currency
    // and not before the digits.
    row("currency code with sign", "[$R$-416]\\ #,##0.00", -1500, "-R$ 1.500,00");
    row("colours ignored", "[Blue]#,##0;[Red]-#,##0", -1234, "-1.234");
    // "_-" leaves one blank at each end, and the fill "* " adds nothing, since a text has no
    // column width to fill.
    row("skip and fill", "_-\"R$ \"* #,##0.00_-", 1500, " R$ 1.500,00 ");
    row("escaped literal", "0\\ \\k\\g", 12, "12 kg");
    row("general in a section", "General\" un\"", 3, "3 un");
    // Dates and times, with the day that 1900 never had.
    row("date", "dd/mm/yyyy", 45356, "05/03/2024");
    row("short date parts", "d/m/yy", 45356, "5/3/24");
    row("date and time", "dd/mm/yyyy hh:mm", 45356.75, "05/03/2024 18:00");
    row("month name", "mmm yyyy", 45356, "mar 2024");
    row("full month name", "mmmm", 45356, "março");
    row("weekday", "dddd", 45356, "terça-feira");
    // "mm" means minutes after an hour or before seconds, and a month elsewhere.
    row("minutes after hours", "h:mm AM/PM", 0.75, "6:00 PM");
    // The brackets keep the hours from starting again at 24: 1.5 days are 36 hours.
    row("elapsed hours", "[h]:mm:ss", 1.5, "36:00:00");
    // 61.5 seconds written as a part of a day. The point in the format comes out as the fixed
    // decimal comma.
    row("seconds with tenths", "mm:ss.0", 0.5 / 86400.0 + 61.0 / 86400.0, "01:01,5");
    row("first day of 1900", "dd/mm/yyyy", 1, "01/01/1900");
    row("1900-02-29", "dd/mm/yyyy", 60, "29/02/1900");
    row("after 1900-02-29", "dd/mm/yyyy", 61, "01/03/1900");
    // Day 0 of this system is the first of January 1904, so the same number means another date
    // than in the 1900 system.
    row("1904 date system", "dd/mm/yyyy", 0, "01/01/1904", true);
    row("fraction", "# ?/?", 1.5, "1 1/2");
}

void NumberFormatTest::numbers()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::formatNumber(value, code, date1904), text);
}

void NumberFormatTest::texts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text format") << "@" << "abc" << "abc";
    QTest::newRow("text with literal") << "\"Cód. \"@" << "abc" << "Cód. abc";
    QTest::newRow("fourth section") << "0;-0;0;\"texto: \"@" << "x" << "texto: x";
    // A text that looks like a number stays a text, so the zeros of a code such as 007 are kept.
    QTest::newRow("number format leaves text") << "#,##0.00" << "007" << "007";
}

void NumberFormatTest::texts()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::formatText(value, code), text);
}

void NumberFormatTest::builtIns_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // These rows are streamed directly, so the values need their decimal point to be stored as
    // double.
    QTest::newRow("general") << 0 << 1234.5 << "1234,5";
    QTest::newRow("two decimals") << 2 << 3.14159 << "3,14";
    QTest::newRow("grouped") << 4 << 1234.5 << "1.234,50";
    QTest::newRow("currency") << 7 << -1500.0 << "-R$ 1.500,00";
    QTest::newRow("percent") << 10 << 0.25 << "25,00%";
    QTest::newRow("scientific") << 11 << 1500.0 << "1,50E+03";
    QTest::newRow("short date") << 14 << 45356.0 << "05/03/2024";
    QTest::newRow("accounting") << 44 << 1500.0 << " R$ 1.500,00 ";
    // Zero shows as a dash, and the blanks after it belong to the expected text.
    QTest::newRow("accounting zero") << 44 << 0.0 << " R$ -   ";
    // An id without a built-in code must still show the number plainly.
    QTest::newRow("unknown id") << 300 << 7.0 << "7";
}

void NumberFormatTest::builtIns()
{
    QFETCH(int, id);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The id is first turned into its code and then takes the same path as the codes in numbers(),
    // here without naming a date system.
    QCOMPARE(NumberFormat::formatNumber(value, NumberFormat::builtInCode(id)), text);
}

QTEST_GUILESS_MAIN(NumberFormatTest)
#include "tst_numberformat.moc"
