/*
 * Calls the number parsing, formatting and key filter functions with strings and caret positions
 * in place of a widget. The tests come in pairs: a _data function declares columns and named rows,
 * and the function of the same name fetches one row and compares. The key tests build an EditState
 * and Options, hand them to Press or PasteNumber, then check the state changed in place and the
 * returned Result with its beep, reason and requests to the edit. Column names and types must
 * match in both halves, as QFETCH resolves them at run time.
 */
#include "numedit/NumberKeyChain.h"
#include "numedit/NumberText.h"

#include <QTest>

using namespace NumberKeys;
using namespace NumberText;

namespace {

// Key names used in the tables for the control characters.
QChar keyOf(const QString& name)
{
    // The names must be matched before the fallback below, or "COPY" and "CUT" would both be sent
    // as the letter C, which has a meaning of its own.
    if (name == QLatin1String("BS"))
        return BackspaceKey;
    if (name == QLatin1String("ESC"))
        return EscapeKey;
    if (name == QLatin1String("ENTER"))
        return EnterKey;
    if (name == QLatin1String("COPY"))
        return CopyKey;
    if (name == QLatin1String("PASTE"))
        return PasteKey;
    if (name == QLatin1String("CUT"))
        return CutKey;
    // Any other name stands for its first character, so "7" is the digit key. An empty name is not
    // allowed, as there is no character to take.
    return name.at(0);
}

} // namespace

// The numeric edits' texts and key filter, without any widget.
class TestNumEditCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test does not run a slot ending in _data as a test; it calls it once to fill the table
    // and then runs its partner once per row.
    void parseNumberText_data();
    void parseNumberText();
    void plainText_data();
    void plainText();
    void fixedAndSeparated_data();
    void fixedAndSeparated();
    void zeroPad_data();
    void zeroPad();
    void keyAtCaret_data();
    void keyAtCaret();
    void keyRequests_data();
    void keyRequests();
    void typing_data();
    void typing();
    void widthLimit_data();
    void widthLimit();
    void writableOnly_data();
    void writableOnly();
    void paste_data();
    void paste();
};

// The rules behind these rows: a minus counts only as the very first character, the first
// separator splits whole part and decimals, and anything else that is not a digit is skipped.
void TestNumEditCore::parseNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("comma decimal") << "-1.234,56" << "," << "-1234.56" << -1234.56;
    // The minus is not the first character, so it is lost; the first point becomes the decimal
    // point and the comma is skipped, which leaves 1.23456.
    QTest::newRow("only the first separator counts") << "R$ -1.234,56" << "." << "1.23456" << 1.23456;
    QTest::newRow("thousands skipped") << "1,234.56" << "." << "1234.56" << 1234.56;
    QTest::newRow("no digits") << "abc" << "." << "0" << 0.0;
    QTest::newRow("empty") << "" << "." << "0" << 0.0;
    QTest::newRow("lone minus") << "-" << "." << "0" << 0.0;
    QTest::newRow("lone separator") << "." << "." << "0" << 0.0;
    QTest::newRow("minus and separator") << "-." << "." << "0" << 0.0;
    QTest::newRow("leading separator") << "-.5" << "." << "-0.5" << -0.5;
    QTest::newRow("trailing separator") << "12." << "." << "12" << 12.0;
    // One blank in front is enough to take the minus out of first place, so the result is
    // positive.
    QTest::newRow("sign not first") << " -5" << "." << "5" << 5.0;
    QTest::newRow("leading zeros") << "007.50" << "." << "7.5" << 7.5;
    // The number column proves that the sign is dropped; the value column could not, because 0.0
    // and -0.0 compare as equal.
    QTest::newRow("negative zero") << "-0.00" << "." << "0" << 0.0;
    QTest::newRow("letters inside") << "1a2b.3c" << "." << "12.3" << 12.3;
    // Both E and the inner minus are skipped as foreign characters, so the digits 1 and 5 join to
    // 15 instead of giving 0.00001.
    QTest::newRow("exponent is not read as one") << "1E-5" << "." << "15" << 15.0;
}

void TestNumEditCore::parseNumberText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, number);
    QFETCH(double, value);
    // The collected text is compared exactly, while QCOMPARE on doubles allows a small relative
    // difference. The text check is therefore the stricter of the two.
    QCOMPARE(CollectNumberText(text, separator.at(0)), number);
    QCOMPARE(ParseNumberText(text, separator.at(0)), value);
}

void TestNumEditCore::plainText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("decimal") << 1650.55 << "1650.55";
    // In binary the sum is about 0.30000000000000004; cut to fifteen significant digits it reads
    // 0.3.
    QTest::newRow("float noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("a third") << 1.0 / 3.0 << "0.333333333333333";
    // The usual general format would switch to an exponent for values this large or as small as
    // the next one. The parser skips the letter E, so such a text would be read back as another
    // number.
    QTest::newRow("large, no exponent") << 1e15 << "1000000000000000";
    QTest::newRow("small, no exponent") << 3e-6 << "0.000003";
    // Only fifteen significant digits survive: 123456789012345678 becomes 123456789012346 followed
    // by three zeros.
    QTest::newRow("fifteen digits") << 123456789012345678.0 << "123456789012346000";
    QTest::newRow("integer") << 220.0 << "220";
}

void TestNumEditCore::plainText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PlainText(value), text);
}

// The input is decimal text, not a double, so a half is exactly a half when it is rounded.
// FixedText and SeparatedText must agree on the digits and differ only in the thousands commas.
void TestNumEditCore::fixedAndSeparated_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("separated");
    QTest::newRow("padded") << "1234.5" << 2 << "1234.50" << "1,234.50";
    QTest::newRow("millions") << "-1234567.891" << 2 << "-1234567.89" << "-1,234,567.89";
    QTest::newRow("half rounds away from zero") << "0.005" << 2 << "0.01" << "0.01";
    // As a double, 2.675 lies slightly below the half and would round to 2.67; working on the text
    // gives 2.68, away from zero.
    QTest::newRow("negative half") << "-2.675" << 2 << "-2.68" << "-2.68";
    // The sign has to be judged after rounding: -0.004 has no digit other than zero left at two
    // decimals, so "-0.00" must not appear.
    QTest::newRow("rounds to zero without sign") << "-0.004" << 2 << "0.00" << "0.00";
    // The carry runs through all the nines and adds a fourth whole digit, so the grouping has to
    // be done on the rounded text.
    QTest::newRow("carry into a new digit") << "999.995" << 2 << "1000.00" << "1,000.00";
    QTest::newRow("no decimals") << "2.5" << 0 << "3" << "3";
    QTest::newRow("four decimals") << "123" << 4 << "123.0000" << "123.0000";
    QTest::newRow("zero") << "0" << 2 << "0.00" << "0.00";
    QTest::newRow("three digits, no separator") << "999" << 2 << "999.00" << "999.00";
}

void TestNumEditCore::fixedAndSeparated()
{
    QFETCH(QString, number);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, separated);
    QCOMPARE(FixedText(number, decimals), fixed);
    QCOMPARE(SeparatedText(number, decimals), separated);
}

void TestNumEditCore::zeroPad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("padded");
    QTest::newRow("padded") << "42" << 5 << "00042";
    // A text that is too long keeps its end, not its start: with length 5, "1234567" loses the
    // leading 12.
    QTest::newRow("cut to the last digits") << "1234567" << 5 << "34567";
    QTest::newRow("exact") << "12345" << 5 << "12345";
    QTest::newRow("empty") << "" << 3 << "000";
}

void TestNumEditCore::zeroPad()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, padded);
    QCOMPARE(ZeroPad(text, length), padded);
}

// With a selection, cursor is the position where it starts and selection its length: cursor 3 and
// selection 2 in "12.34" cover the "34".
void TestNumEditCore::keyAtCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("resultCursor");
    QTest::addColumn<bool>("beep");

    // A full decimal part keeps its length.
    QTest::newRow("digit between the decimals") << "12.34" << 4 << 0 << 2 << "9" << "12.39" << 5 << false;
    // The last decimal makes way first, 12.34 to 12.3, and the 9 then goes in at position 3:
    // 12.93.
    QTest::newRow("digit right after the separator") << "12.34" << 3 << 0 << 2 << "9" << "12.93" << 4 << false;
    // With the caret at the end there is no decimal behind it to give up, so the digit is refused
    // and beeps.
    QTest::newRow("digit at the end of full decimals") << "12.34" << 5 << 0 << 2 << "5" << "12.34" << 5 << true;
    // Backspace gives up a decimal too: the 4 behind the caret goes first, then the 3 before it is
    // deleted, leaving "12.".
    QTest::newRow("backspace between the decimals") << "12.34" << 4 << 0 << 2 << "BS" << "12." << 3 << false;
    QTest::newRow("backspace at the end") << "12.34" << 5 << 0 << 2 << "BS" << "12.3" << 4 << false;
    QTest::newRow("digit in the whole part") << "12.34" << 1 << 0 << 2 << "7" << "172.34" << 2 << false;
    QTest::newRow("digit over a selection in the decimals") << "12.34" << 3 << 2 << 2 << "5" << "12.5" << 4 << false;
    QTest::newRow("decimals not yet full") << "12.3" << 4 << 0 << 2 << "4" << "12.34" << 5 << false;
    // The separator.
    QTest::newRow("separator cuts to the decimals") << "12345" << 2 << 0 << 2 << "." << "12.34" << 3 << false;
    QTest::newRow("comma types the separator") << "12" << 2 << 0 << 2 << "," << "12." << 3 << false;
    // A second separator never enters the text. The caret moves just behind the existing one, here
    // from 0 to 3, without a beep.
    QTest::newRow("separator jumps to the existing one") << "12.34" << 0 << 0 << 2 << "." << "12.34" << 3 << false;
    // A comma after the decimal point is the decimal comma of 1.234,56: refused, not a jump.
    QTest::newRow("comma after the separator refused") << "12.34" << 5 << 0 << 2 << "," << "12.34" << 5 << true;
    // The selection covers the old separator, so the comma has nothing to clash with: it replaces
    // the text and is turned into a point.
    QTest::newRow("comma over the whole text") << "12.34" << 0 << 5 << 2 << "," << "." << 1 << false;
    QTest::newRow("separator over the whole text") << "12.34" << 0 << 5 << 2 << "." << "." << 1 << false;
    QTest::newRow("separator with no decimals beeps") << "12" << 2 << 0 << 0 << "." << "12" << 2 << true;
    // The text is split after the 1 and the rest cut to three decimals, so the 5 and the 6 are
    // lost.
    QTest::newRow("separator with three decimals") << "123456" << 1 << 0 << 3 << "." << "1.234" << 2 << false;
    // The sign.
    QTest::newRow("minus on a positive value") << "12.34" << 2 << 0 << 2 << "-" << "-12.34" << 3 << false;
    // The sign key works on the whole number wherever the caret is, and the caret moves along with
    // the digit it stood behind.
    QTest::newRow("minus at the end") << "5" << 1 << 0 << 2 << "-" << "-5" << 2 << false;
    QTest::newRow("minus on a negative value") << "-12.34" << 3 << 0 << 2 << "-" << "12.34" << 2 << false;
    // Removing the sign normally takes the caret one place left, but it must not go below 0.
    QTest::newRow("minus before the sign") << "-5" << 0 << 0 << 2 << "-" << "5" << 0 << false;
    // Zero takes no sign, yet the key is not treated as an error, so there is no beep and no
    // reason.
    QTest::newRow("minus on zero") << "0.00" << 4 << 0 << 2 << "-" << "0.00" << 4 << false;
    QTest::newRow("minus over the whole text") << "12.34" << 0 << 5 << 2 << "-" << "-" << 1 << false;
    QTest::newRow("minus into an empty edit") << "" << 0 << 0 << 2 << "-" << "-" << 1 << false;
    // Only a selection of the whole text is replaced by the sign. With a part selected, the digits
    // stay and the sign is put in front.
    QTest::newRow("minus over part of the text") << "12.34" << 0 << 2 << 2 << "-" << "-12.34" << 1 << false;
    // Accepting the digit here would give "7-5", so nothing may be typed in front of the sign.
    QTest::newRow("digit before the sign beeps") << "-5" << 0 << 0 << 2 << "7" << "-5" << 0 << true;
    QTest::newRow("backspace before the sign beeps") << "-5" << 0 << 0 << 2 << "BS" << "-5" << 0 << true;
    QTest::newRow("digit after the sign") << "-5" << 1 << 0 << 2 << "7" << "-75" << 2 << false;
    // The selected sign is replaced by the digit, so no minus is left behind it and the key is
    // accepted.
    QTest::newRow("digit over a selected sign") << "-5" << 0 << 1 << 2 << "7" << "75" << 1 << false;
    // Refused keys.
    QTest::newRow("letter beeps") << "12" << 2 << 0 << 2 << "a" << "12" << 2 << true;
    QTest::newRow("plus beeps") << "12" << 2 << 0 << 2 << "+" << "12" << 2 << true;
    QTest::newRow("blank beeps") << "12" << 2 << 0 << 2 << " " << "12" << 2 << true;
    // C is a key of its own only when Options::buttonEnabled is set; here it is refused like other
    // letters.
    QTest::newRow("C without a button beeps") << "12" << 2 << 0 << 2 << "C" << "12" << 2 << true;
    // Copying changes nothing, not even in a full decimal part.
    QTest::newRow("copy in the decimals") << "12.34" << 4 << 0 << 2 << "COPY" << "12.34" << 4 << false;
    // Press only asks for the cut, so the last decimal must not make way as it does for a digit at
    // this position.
    QTest::newRow("cut in the decimals leaves the cut to the edit") << "12.34" << 4 << 0 << 2 << "CUT" << "12.34" << 4 << false;
}

void TestNumEditCore::keyAtCaret()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selection);
    QFETCH(int, decimals);
    QFETCH(QString, key);
    QFETCH(QString, result);
    QFETCH(int, resultCursor);
    QFETCH(bool, beep);

    EditState s{text, cursor, selection};
    Options o;
    // The other options keep their defaults, so no width check and no edit permission is set by
    // this test.
    o.decimals = decimals;
    const Result r = Press(s, keyOf(key), o);
    QCOMPARE(s.text, result);
    QCOMPARE(s.cursor, resultCursor);
    QCOMPARE(r.beep, beep);
    QCOMPARE(!r.reason.isEmpty(), beep);   // every refused key says why
    QVERIFY(!r.clickButton);
}

// These keys leave the text alone and only set flags in Result, which the edit then has to carry
// out.
void TestNumEditCore::keyRequests_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("dataAware");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("clipboard");
    QTest::addColumn<bool>("beep");
    // The clipboard request travels through the table as an int, so the expected and the actual
    // value are both cast before they are compared.
    const int none = int(Result::Clipboard::None);
    QTest::newRow("Enter goes to the window") << "ENTER" << false << false << true << false << false << none << false;
    QTest::newRow("Enter, data-aware") << "ENTER" << true << false << true << false << false << none << false;
    QTest::newRow("Esc goes to the window") << "ESC" << false << false << true << false << false << none << false;
    // Esc does two things in a data-aware edit: it asks for the field to be restored and still
    // goes on to the window.
    QTest::newRow("Esc restores the field") << "ESC" << true << false << true << true << false << none << false;
    // A C that clicks the button is used up by it, so it is not forwarded as well.
    QTest::newRow("C clicks the button") << "C" << false << true << false << false << true << none << false;
    QTest::newRow("c clicks the button") << "c" << true << true << false << false << true << none << false;
    QTest::newRow("copy") << "COPY" << true << false << false << false << false << int(Result::Clipboard::Copy) << false;
    QTest::newRow("paste") << "PASTE" << false << false << false << false << false << int(Result::Clipboard::Paste) << false;
    QTest::newRow("cut") << "CUT" << false << false << false << false << false << int(Result::Clipboard::Cut) << false;
}

void TestNumEditCore::keyRequests()
{
    QFETCH(QString, key);
    QFETCH(bool, dataAware);
    QFETCH(bool, button);
    QFETCH(bool, forward);
    QFETCH(bool, restore);
    QFETCH(bool, click);
    QFETCH(int, clipboard);
    QFETCH(bool, beep);

    EditState s{QStringLiteral("12.34"), 2, 0};
    Options o;
    o.dataAware = dataAware;
    o.buttonEnabled = button;
    const Result r = Press(s, keyOf(key), o);
    QCOMPARE(r.forwardToForm, forward);
    QCOMPARE(r.restoreField, restore);
    QCOMPARE(r.clickButton, click);
    QCOMPARE(int(r.clipboard), clipboard);
    QCOMPARE(r.beep, beep);
    QCOMPARE(s.text, QStringLiteral("12.34"));
    // Restoring also selects the whole text, all five characters of "12.34", so the next key typed
    // replaces it.
    if (restore)
        QCOMPARE(s.selectionLength, 5);
}

void TestNumEditCore::typing_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("third decimal beeps") << 2 << "12.345" << "12.34" << 1;
    QTest::newRow("comma as separator") << 2 << "1,5" << "1.5" << 0;
    QTest::newRow("sign typed last") << 2 << "5-" << "-5" << 0;
    // The sign key toggles: 5, then -5, then 5 again.
    QTest::newRow("sign twice") << 2 << "5--" << "5" << 0;
    QTest::newRow("sign typed first") << 2 << "-5" << "-5" << 0;
    // The second point moves the caret back to position 2, between "1." and the 2, so the 3 lands
    // before the 2.
    QTest::newRow("second separator jumps back") << 2 << "1.2.3" << "1.32" << 0;
    // The point is refused with one beep and the digit after it is still taken, which joins the
    // two digits to 15.
    QTest::newRow("no decimals") << 0 << "1.5" << "15" << 1;
    QTest::newRow("four decimals") << 4 << "0.12345" << "0.1234" << 1;
}

void TestNumEditCore::typing()
{
    QFETCH(int, decimals);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    // One state is carried through all the keys, so each Press starts from the text and caret the
    // previous one left.
    EditState s;
    Options o;
    o.decimals = decimals;
    int count = 0;
    for (const QChar c : typed)
        count += Press(s, c, o).beep ? 1 : 0;
    QCOMPARE(s.text, result);
    QCOMPARE(count, beeps);
}

void TestNumEditCore::widthLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("digit dropped") << "123" << 3 << 0 << "4" << "123";
    QTest::newRow("separator dropped") << "123" << 3 << 0 << "." << "123";
    QTest::newRow("sign dropped on a positive value") << "123" << 3 << 0 << "-" << "123";
    // Taking the sign away makes the text shorter, so the width check must not stop it, even when
    // nothing fits.
    QTest::newRow("sign still removes on a negative value") << "-123" << 4 << 0 << "-" << "123";
    QTest::newRow("over a selection") << "123" << 0 << 1 << "4" << "423";
    QTest::newRow("backspace is not limited") << "123" << 3 << 0 << "BS" << "12";
}

void TestNumEditCore::widthLimit()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selection);
    QFETCH(QString, key);
    QFETCH(QString, result);
    EditState s{text, cursor, selection};
    Options o;
    // The check says no to everything, so a row whose text still changes shows a key that goes in
    // regardless of the width.
    o.fits = [](const EditState&, QChar) { return false; };
    const Result r = Press(s, keyOf(key), o);
    QCOMPARE(s.text, result);
    QVERIFY(!r.beep);   // keys dropped for width make no sound, but say why
    // An unchanged text marks a dropped key in this table, so the expected reason follows from the
    // row itself.
    QCOMPARE(r.reason, result == text ? Reasons::DoesNotFit : QString());
}

void TestNumEditCore::writableOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("asked");
    QTest::newRow("digit") << "5" << true;
    QTest::newRow("separator") << "." << true;
    QTest::newRow("sign") << "-" << true;
    QTest::newRow("backspace") << "BS" << true;
    QTest::newRow("paste") << "PASTE" << true;
    QTest::newRow("cut") << "CUT" << true;
    // Copying only reads the text, so the row must not be put into edit for it.
    QTest::newRow("copy") << "COPY" << false;
    // A key that is refused anyway has to be sorted out before the permission is asked, or a stray
    // letter would start an edit.
    QTest::newRow("letter") << "x" << false;
}

void TestNumEditCore::writableOnly()
{
    QFETCH(QString, key);
    QFETCH(bool, asked);
    EditState s{QStringLiteral("12.3"), 1, 0};
    Options o;
    o.dataAware = true;
    int asks = 0;
    // The permission is counted and then denied. Only asks > 0 is checked, so a key may ask more
    // than once.
    o.beginEdit = [&asks] { ++asks; return false; };
    const Result r = Press(s, keyOf(key), o);
    QCOMPARE(asks > 0, asked);
    QCOMPARE(s.text, QStringLiteral("12.3"));
    QCOMPARE(s.cursor, 1);
    // A denied cut or paste must not leave its request standing, as the edit would then carry it
    // out.
    if (asked)
        QCOMPARE(int(r.clipboard), int(Result::Clipboard::None));
}

void TestNumEditCore::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("result");   // empty: refused, the text stays
    QTest::addColumn<QString>("reason");
    const QString none;
    QTest::newRow("grouped amount") << "1,234.56" << 2 << "1234.56" << none;
    QTest::newRow("grouped without decimals") << "12,345,678" << 2 << "12345678" << none;
    QTest::newRow("negative") << "-42" << 2 << "-42" << none;
    // Zeros at the end are dropped before the decimals are counted, so three written decimals pass
    // a limit of two.
    QTest::newRow("trailing zeros are no decimals") << "12.500" << 2 << "12.5" << none;
    QTest::newRow("text around") << "R$ 10.5 reais" << 2 << "10.5" << none;
    // A text without digits is read as 0 and replaces the number; it is not a refusal.
    QTest::newRow("nothing numeric") << "abc" << 2 << "0" << none;
    // Never a part of the number: a paste goes in whole or is refused with its reason.
    QTest::newRow("too many decimals") << "12.3456" << 2 << "" << Reasons::TooManyDecimals(2);
    QTest::newRow("decimals with none allowed") << "12.75" << 0 << "" << Reasons::NoDecimals;
    QTest::newRow("decimal comma after points") << "25.000,00" << 2 << "" << Reasons::CommaSeparator;
    // A comma counts as grouping only with three digits after it, so "25,5" is refused rather than
    // read as 255.
    QTest::newRow("decimal comma alone") << "25,5" << 2 << "" << Reasons::CommaSeparator;
    QTest::newRow("comma before four digits") << "1,2345" << 2 << "" << Reasons::CommaSeparator;
    QTest::newRow("too long for the edit") << "12345678901" << 2 << "" << Reasons::DoesNotFit;
}

void TestNumEditCore::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(int, decimals);
    QFETCH(QString, result);
    QFETCH(QString, reason);
    // The middle 9 is selected, so a refusal must keep text, caret and selection, while an
    // accepted paste must replace the whole text and not just that digit.
    EditState s{QStringLiteral("999"), 1, 1};
    Options o;
    o.decimals = decimals;
    o.maxLength = 10;
    const Result r = PasteNumber(s, clipboard, o);
    QCOMPARE(r.reason, reason);
    // A number that is too long is refused silently, like keys dropped for width, but its reason
    // is still given.
    QCOMPARE(r.beep, !reason.isEmpty() && reason != Reasons::DoesNotFit);
    if (result.isEmpty()) {
        QCOMPARE(s.text, QStringLiteral("999"));
        QCOMPARE(s.cursor, 1);
        QCOMPARE(s.selectionLength, 1);
    } else {
        QCOMPARE(s.text, result);
        QCOMPARE(s.cursor, int(result.size()));
    }
}

// No widget is created here, so a plain core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestNumEditCore)
#include "tst_numeditcore.moc"
