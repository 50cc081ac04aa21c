/*
 * Checks, from tables of cases, the functions that turn typed text into a date. Text passes
 * through TypedChar one character at a time, then CompleteDateText makes day/month/year of it; the
 * result is judged by IsEmptyDate and IsValidDate, mended by FixDate, or converted by DateOf and
 * back by FormatDate. The current year or day is passed in as an argument, so the expected results
 * do not change with the clock.
 */
#include "dateedit/DateText.h"

#include <QTest>

using namespace DateText;

// The rules that turn what a user types into a date, without any widget.
class TestDateEditCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name: completion_data() fills the table and completion() then
    // runs once for each of its rows. A column name must be the same in addColumn and in QFETCH.
    void completion_data();
    void completion();
    void typedCompletion_data();
    void typedCompletion();
    void emptyAndValid_data();
    void emptyAndValid();
    void repair_data();
    void repair();
    void monthLength_data();
    void monthLength();
    void dateOfText_data();
    void dateOfText();
};

// The expected rules: parts are split at "/", anything else that is not a digit is dropped, day
// and month keep their last two digits and are padded to two, and a missing part becomes zeros. A
// short year is filled from the left with the current year's digits: "7" in 2026 takes "202" and
// gives 2027. Completion does not judge the date, so "15/00/0000" is a proper result.
void TestDateEditCore::completion_data()
{
    QTest::addColumn<QString>("text");
    // The pivot for short years; 0 turns it off. A year whose number is above it goes back a
    // century: with 50, 75 gives 1975 and 45 stays 2045.
    QTest::addColumn<int>("overCentury");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<QString>("completed");

    QTest::newRow("one-digit parts") << "1/2/7" << 0 << 2026 << "01/02/2027";
    QTest::newRow("two-digit year") << "15/3/26" << 0 << 2026 << "15/03/2026";
    QTest::newRow("no year typed") << "5/3" << 0 << 2026 << "05/03/0000";
    QTest::newRow("day only") << "15" << 0 << 2026 << "15/00/0000";
    QTest::newRow("digits without separators stay in the day") << "010203" << 0 << 2026 << "03/00/0000";
    // Without separators the whole text is the day: "15032026" keeps its last two digits, 26.
    QTest::newRow("blanks are dropped") << "15 03 2026" << 0 << 2026 << "26/00/0000";
    QTest::newRow("letters are dropped") << "1a5/x3/2b6" << 0 << 2026 << "15/03/2026";
    QTest::newRow("point is not a separator here") << "15.3.26" << 0 << 2026 << "26/00/0000";
    // A typed 0 is a year digit and is filled to 2020, while a year left out stays 0000.
    QTest::newRow("zero year digit") << "0/0/0" << 0 << 2026 << "00/00/2020";
    QTest::newRow("empty") << "" << 0 << 2026 << "00/00/0000";
    QTest::newRow("zeros") << "0/0" << 0 << 2026 << "00/00/0000";
    QTest::newRow("blanks and separators") << "  /  /    " << 0 << 2026 << "00/00/0000";
    QTest::newRow("full date") << "31/12/1999" << 0 << 2026 << "31/12/1999";
    QTest::newRow("five year digits kept") << "1/1/12345" << 0 << 2026 << "01/01/12345";
    QTest::newRow("extra parts ignored") << "1/2/3/4" << 0 << 2026 << "01/02/2023";
    QTest::newRow("long day keeps last two") << "123/4/2026" << 0 << 2026 << "23/04/2026";
    QTest::newRow("year filled from another century") << "1/1/5" << 0 << 1999 << "01/01/1995";
    QTest::newRow("pivot 50: above goes back") << "1/2/75" << 50 << 2026 << "01/02/1975";
    QTest::newRow("pivot 50: below stays") << "1/2/45" << 50 << 2026 << "01/02/2045";
    // This row and the next mark the edge: the year must be greater than the pivot, so 31 goes
    // back and 30 does not.
    QTest::newRow("pivot 30: 31 goes back") << "1/1/31" << 30 << 2026 << "01/01/1931";
    QTest::newRow("pivot 30: 30 stays") << "1/1/30" << 30 << 2026 << "01/01/2030";
    QTest::newRow("pivot ignores three digits") << "1/1/031" << 30 << 2026 << "01/01/2031";
    QTest::newRow("pivot with one digit") << "1/1/7" << 5 << 2026 << "01/01/1927";
    QTest::newRow("pivot ignores missing year") << "1/1" << 30 << 2026 << "01/01/0000";
    QTest::newRow("pivot 99 never applies") << "1/1/99" << 99 << 2026 << "01/01/2099";
}

void TestDateEditCore::completion()
{
    QFETCH(QString, text);
    QFETCH(int, overCentury);
    QFETCH(int, currentYear);
    QFETCH(QString, completed);
    QCOMPARE(CompleteDateText(text, overCentury, currentYear), completed);
}

// The same "15.3.26" that completion() expects to become "26/00/0000" gives the full date here,
// since the point has become a slash on its way through TypedChar.
void TestDateEditCore::typedCompletion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");
    QTest::newRow("points") << "15.3.26" << "15/03/2026";
    QTest::newRow("mixed") << "1.2/2027" << "01/02/2027";
    QTest::newRow("slashes unchanged") << "7/8/9" << "07/08/2029";
}

void TestDateEditCore::typedCompletion()
{
    QFETCH(QString, typed);
    QFETCH(QString, completed);
    QString text;
    for (const QChar c : typed)
        text += TypedChar(c);
    QCOMPARE(CompleteDateText(text, 0, 2026), completed);
}

// Empty and valid are two separate questions: "00/00/2020" is neither, because a year was typed
// but there is no such day. The years 1900 and 2000 test the Gregorian rule that a century year is
// a leap year only when 400 divides it.
void TestDateEditCore::emptyAndValid_data()
{
    QTest::addColumn<QString>("completed");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("valid");
    QTest::newRow("no date") << "00/00/0000" << true << false;
    QTest::newRow("zero year digit is not empty") << "00/00/2020" << false << false;
    QTest::newRow("leap day") << "29/02/2024" << false << true;
    QTest::newRow("leap day in a common year") << "29/02/2026" << false << false;
    QTest::newRow("leap day 1900") << "29/02/1900" << false << false;
    QTest::newRow("leap day 2000") << "29/02/2000" << false << true;
    QTest::newRow("31 April") << "31/04/2026" << false << false;
    QTest::newRow("month 13") << "01/13/2026" << false << false;
    QTest::newRow("day 0") << "00/05/2026" << false << false;
    QTest::newRow("year 0") << "05/05/0000" << false << false;
    QTest::newRow("plain") << "15/03/2026" << false << true;
    QTest::newRow("blanks") << "  /  /    " << true << false;
}

void TestDateEditCore::emptyAndValid()
{
    QFETCH(QString, completed);
    QFETCH(bool, empty);
    QFETCH(bool, valid);
    QCOMPARE(IsEmptyDate(completed), empty);
    QCOMPARE(IsValidDate(completed), valid);
}

// The expected repairs: a day or month of 0 is taken from today, a month above 12 becomes 12, a
// missing year becomes this year, and then the day is cut to the length of the month. "0/13/2026"
// on 15 July gives 15/12/2026.
void TestDateEditCore::repair_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("century");
    QTest::addColumn<QString>("fixed");

    const QDate mid(2026, 7, 15);
    // A 31st, to test a day taken from today that does not fit: "0/2/2026" takes 31 and is cut to
    // 28.
    const QDate last(2026, 7, 31);
    QTest::newRow("31 February") << "31/2/2026" << mid << true << "28/02/2026";
    QTest::newRow("29 February leap year stays") << "29/2/2024" << mid << true << "29/02/2024";
    QTest::newRow("29 February common year") << "29/2/2026" << mid << true << "28/02/2026";
    QTest::newRow("31 April this year") << "31/4" << mid << true << "30/04/2026";
    QTest::newRow("day 0 month 13") << "0/13/2026" << mid << true << "15/12/2026";
    QTest::newRow("day 0 month 13 at the 31st") << "0/13/2026" << last << true << "31/12/2026";
    QTest::newRow("today's day capped to the month") << "0/2/2026" << last << true << "28/02/2026";
    QTest::newRow("day and month missing") << "15 03 2026" << mid << true << "26/07/2026";
    QTest::newRow("zero year digit") << "0/0/0" << mid << true << "15/07/2020";
    QTest::newRow("no year") << "5/3" << mid << true << "05/03/2026";
    QTest::newRow("valid date only normalised") << "1/1/2026" << mid << true << "01/01/2026";
    QTest::newRow("without century") << "15/3/26" << mid << false << "15/03/26";
    QTest::newRow("without century, old year") << "15/3/1999" << mid << false << "15/03/99";
    QTest::newRow("typed points") << "15.3.26" << mid << true << "15/03/2026";
}

void TestDateEditCore::repair()
{
    QFETCH(QString, typed);
    QFETCH(QDate, today);
    QFETCH(bool, century);
    QFETCH(QString, fixed);
    QString text;
    for (const QChar c : typed)
        text += TypedChar(c);
    // The year used for completing comes from the same today that FixDate gets, so both steps
    // agree on the current year.
    QCOMPARE(FixDate(CompleteDateText(text, 0, today.year()), today, century), fixed);
}

// A month outside 1 to 12 has length 0, so a caller gets a number and no error for it.
void TestDateEditCore::monthLength_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::newRow("January") << 1 << 2026 << 31;
    QTest::newRow("February 2024") << 2 << 2024 << 29;
    QTest::newRow("February 2026") << 2 << 2026 << 28;
    QTest::newRow("February 1900") << 2 << 1900 << 28;
    QTest::newRow("February 2000") << 2 << 2000 << 29;
    QTest::newRow("April") << 4 << 2026 << 30;
    QTest::newRow("September") << 9 << 2026 << 30;
    QTest::newRow("December") << 12 << 2026 << 31;
    QTest::newRow("no month") << 0 << 2026 << 0;
    QTest::newRow("month 13") << 13 << 2026 << 0;
}

void TestDateEditCore::monthLength()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(MonthLength(month, year), days);
}

// Text that is no real date gives a null QDate and is not mended: "31/02/2026" becomes nothing
// here, where FixDate would make 28/02/2026 of it.
void TestDateEditCore::dateOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("twoDigitYear");
    QTest::addColumn<QDate>("date");
    QTest::newRow("full") << "15/03/2026" << false << QDate(2026, 3, 15);
    QTest::newRow("two-digit year read in this century") << "15/03/26" << true << QDate(2026, 3, 15);
    QTest::newRow("empty") << "00/00/0000" << false << QDate();
    QTest::newRow("invalid") << "31/02/2026" << false << QDate();
    QTest::newRow("nothing") << "" << false << QDate();
}

void TestDateEditCore::dateOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, twoDigitYear);
    QFETCH(QDate, date);
    QCOMPARE(DateOf(text, twoDigitYear, 2026), date);
    // A real date must also turn back into the very same text, with the year as long as it was.
    // Null dates are left out because three different texts lead to the same null date.
    if (date.isValid())
        QCOMPARE(FormatDate(date, !twoDigitYear), text);
}

// No widget is used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestDateEditCore)
#include "tst_dateeditcore.moc"
