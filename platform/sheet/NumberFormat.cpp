#include "NumberFormat.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kDecimal = QLatin1Char(',');
constexpr QChar kThousands = QLatin1Char('.');

// ---------------------------------------------------------------------------------------------
// Decimal digits of a value: 0.d1d2d3... × 10^exponent, at most 15 significant digits (what a
// spreadsheet keeps of a number), so that rounding for display works on the digits the user typed
// and not on the binary fraction beneath them (1.005 shown with two decimals is 1,01).

struct Decimal {
    QString digits;    // no leading or trailing zeros; empty for zero
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }
};

Decimal decimalOf(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0.0 || !std::isfinite(value))
        return d;
    const QString s = QString::number(value, 'e', 14);  // "1.23450000000000e+03"
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    QString digits = s.left(1) + s.mid(2, e - 2);
    d.exponent = s.mid(e + 1).toInt() + 1;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    d.digits = digits;
    return d;
}

// Adds one unit to the last digit of a digit string; true when it grew by a digit ("99" -> "100").
bool increment(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        digits[i] = QLatin1Char('0');
    }
    digits.prepend(QLatin1Char('1'));
    return true;
}

// A value rounded half away from zero to `decimals` places: integer digits without leading zeros
// ("" for a zero integer part) and exactly `decimals` fraction digits.
struct Fixed {
    QString integer;
    QString fraction;

    bool isZero() const
    {
        return integer.isEmpty() && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == QLatin1Char('0'); });
    }
};

Fixed fixedOf(const Decimal& d, int decimals)
{
    Fixed f;
    const int keep = d.exponent + decimals;   // digits at or above the last place shown
    QString kept;
    if (keep >= 0) {
        kept = d.digits.left(keep);
        kept = kept.leftJustified(keep, QLatin1Char('0'));
        if (keep < d.digits.size() && d.digits[keep] >= QLatin1Char('5'))
            increment(kept);
    }
    if (kept.size() < decimals)
        kept = kept.rightJustified(decimals, QLatin1Char('0'));
    f.fraction = kept.right(decimals);
    f.integer = kept.left(kept.size() - decimals);
    qsizetype lead = 0;
    while (lead < f.integer.size() && f.integer[lead] == QLatin1Char('0'))
        ++lead;
    f.integer = f.integer.mid(lead);
    return f;
}

QString stripFractionZeros(const Fixed& f)
{
    QString fraction = f.fraction;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = f.integer.isEmpty() ? QStringLiteral("0") : f.integer;
    if (!fraction.isEmpty())
        out += kDecimal + fraction;
    return out;
}

QString exponentText(int exponent, int minDigits, bool alwaysSign)
{
    QString out = exponent < 0 ? QStringLiteral("-") : (alwaysSign ? QStringLiteral("+") : QString());
    out += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    return out;
}

// General: up to eleven characters, scientific from twelve integer digits or for tiny values.
QString general(double value)
{
    const Decimal d = decimalOf(value);
    if (d.isZero())
        return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int sci = d.exponent - 1;
    if (sci < 11 && sci >= -9) {
        const int integerDigits = std::max(d.exponent, 1);
        const Fixed f = fixedOf(d, std::max(10 - integerDigits, 0));
        if (!f.isZero())
            return sign + stripFractionZeros(f);
    }
    const int expDigits = std::abs(sci) >= 100 ? 3 : 2;
    Decimal mantissa = d;
    mantissa.exponent = 1;
    Fixed f = fixedOf(mantissa, expDigits == 3 ? 4 : 5);
    int exponent = sci;
    if (f.integer.size() > 1) {   // 9,999999 rounded up to 10
        ++exponent;
        mantissa.exponent = 0;
        f = fixedOf(mantissa, expDigits == 3 ? 4 : 5);
        f.integer = QStringLiteral("1");
    }
    return sign + stripFractionZeros(f) + QLatin1Char('E') + exponentText(exponent, 2, true);
}

// ---------------------------------------------------------------------------------------------
// Format codes.

enum class Kind { Literal, Digit, Point, Comma, Percent, Exponent, Text, General, DatePart, Slash };

struct Token {
    Kind kind;
    QString text;   // literal text, digit placeholder, date part ("yyyy", "mm", "[h]", "am/pm", ".00"), "E+"
};

struct Section {
    QList<Token> tokens;
    bool isDate = false;
    bool hasDigits = false;
    bool hasText = false;
    bool hasGeneral = false;
    bool empty = true;
};

bool isDateLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

Section parseSection(const QString& code)
{
    Section s;
    s.empty = code.isEmpty();
    auto literal = [&s](const QString& text) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Kind::Literal)
            s.tokens.last().text += text;
        else
            s.tokens.append({Kind::Literal, text});
    };
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end;
        } else if (c == u'\\') {
            if (i + 1 < n)
                literal(QString(code[++i]));
        } else if (c == u'_') {
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == u'*') {
            ++i;   // the fill, repeated as often as the column has room: none at the narrowest
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end;
            if (inside.startsWith(QLatin1Char('$'))) {
                literal(inside.mid(1).section(QLatin1Char('-'), 0, 0));
            } else if (!inside.isEmpty() && isDateLetter(inside[0]) && inside.toLower() != QLatin1String("red")
                       && std::all_of(inside.begin(), inside.end(), [&](QChar x) { return x.toLower() == inside[0].toLower(); })) {
                const QChar l = inside[0].toLower();
                if (l == u'h' || l == u'm' || l == u's')
                    s.tokens.append({Kind::DatePart, QLatin1Char('[') + inside.toLower() + QLatin1Char(']')});
            }
            // colours, conditions and locale codes show nothing
        } else if (c == u'0' || c == u'#' || c == u'?') {
            s.tokens.append({Kind::Digit, QString(c)});
        } else if (c == u'.') {
            if (s.isDate || (!s.tokens.isEmpty() && s.tokens.last().kind == Kind::DatePart)) {
                qsizetype j = i + 1;
                while (j < n && code[j] == u'0')
                    ++j;
                if (j > i + 1) {
                    s.tokens.append({Kind::DatePart, QLatin1Char('.') + code.mid(i + 1, j - i - 1)});
                    i = j - 1;
                    continue;
                }
            }
            s.tokens.append({Kind::Point, {}});
        } else if (c == u',') {
            s.tokens.append({Kind::Comma, {}});
        } else if (c == u'%') {
            s.tokens.append({Kind::Percent, {}});
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            s.tokens.append({Kind::Exponent, QStringLiteral("E") + code[i + 1]});
            ++i;
        } else if (c == u'@') {
            s.tokens.append({Kind::Text, {}});
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            s.tokens.append({Kind::General, {}});
            i += 6;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            s.tokens.append({Kind::DatePart, QStringLiteral("am/pm")});
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            s.tokens.append({Kind::DatePart, code.mid(i, 3)});
            i += 2;
        } else if (isDateLetter(c)) {
            qsizetype j = i;
            while (j < n && code[j].toLower() == c.toLower())
                ++j;
            s.tokens.append({Kind::DatePart, code.mid(i, j - i).toLower()});
            s.isDate = true;
            i = j - 1;
        } else if (c == u'/') {
            s.tokens.append({Kind::Slash, {}});
        } else {
            literal(QString(c));
        }
    }
    for (const Token& t : s.tokens) {
        s.isDate = s.isDate || (t.kind == Kind::DatePart && t.text.startsWith(QLatin1Char('[')));
        s.hasDigits = s.hasDigits || t.kind == Kind::Digit;
        s.hasText = s.hasText || t.kind == Kind::Text;
        s.hasGeneral = s.hasGeneral || t.kind == Kind::General;
    }
    return s;
}

QStringList splitSections(const QString& code)
{
    QStringList out;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Dates and times.

const char* const kMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                               "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char* const kDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                             "sexta-feira", "sábado", "domingo"};

struct Moment {
    int year = 0, month = 0, day = 0, dayOfWeek = 1;   // dayOfWeek: 1 Monday .. 7 Sunday
    qint64 hour = 0, minute = 0, second = 0;           // of the day
    qint64 subsecond = 0;                              // in units of the shown precision
    double serial = 0;                                 // for elapsed hours, minutes, seconds
};

Moment momentOf(double serial, bool date1904, int fractionDigits)
{
    Moment m;
    m.serial = serial;
    qint64 days = qint64(std::floor(serial));
    const qint64 scale = qint64(std::pow(10, fractionDigits));
    qint64 units = qint64(std::llround((serial - double(days)) * 86400.0 * double(scale)));
    if (units >= 86400 * scale) {
        units -= 86400 * scale;
        ++days;
    }
    m.subsecond = units % scale;
    const qint64 seconds = units / scale;
    m.hour = seconds / 3600;
    m.minute = seconds / 60 % 60;
    m.second = seconds % 60;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        // The day that 1900 never had, kept by spreadsheets for compatibility.
        m.year = 1900;
        m.month = 2;
        m.day = 29;
        m.dayOfWeek = 3;
        return m;
    } else {
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    }
    m.year = date.year();
    m.month = date.month();
    m.day = date.day();
    m.dayOfWeek = date.dayOfWeek();
    return m;
}

QString two(qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString formatDate(double value, const Section& s, bool date1904)
{
    int fractionDigits = 0;
    bool twelveHour = false;
    for (const Token& t : s.tokens) {
        if (t.kind == Kind::DatePart && t.text.startsWith(QLatin1Char('.')))
            fractionDigits = int(t.text.size() - 1);
        if (t.kind == Kind::DatePart && (t.text == u"am/pm" || t.text.compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0))
            twelveHour = true;
    }
    const Moment m = momentOf(value, date1904, fractionDigits);

    // "m" after an hour or before a second is minutes.
    QList<bool> minutes(s.tokens.size(), false);
    int lastTime = -1;   // index of the previous date part
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        if (t.kind != Kind::DatePart)
            continue;
        if (t.text.startsWith(QLatin1Char('m'))) {
            bool afterHour = lastTime >= 0 && (s.tokens[lastTime].text.startsWith(QLatin1Char('h')) || s.tokens[lastTime].text == u"[h]");
            bool beforeSecond = false;
            for (int j = i + 1; j < s.tokens.size(); ++j) {
                if (s.tokens[j].kind != Kind::DatePart)
                    continue;
                beforeSecond = s.tokens[j].text.startsWith(QLatin1Char('s')) || s.tokens[j].text.startsWith(QLatin1String("[s"));
                break;
            }
            minutes[i] = (afterHour || beforeSecond) && t.text.size() <= 2;
        }
        lastTime = i;
    }

    QString out;
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        const QString& p = t.text;
        switch (t.kind) {
        case Kind::Literal: out += p; break;
        case Kind::Slash: out += QLatin1Char('/'); break;
        case Kind::Point: out += kDecimal; break;
        case Kind::Comma: out += QLatin1Char(','); break;
        case Kind::Percent: out += QLatin1Char('%'); break;
        case Kind::Digit: if (p == u"0") out += QLatin1Char('0'); break;
        case Kind::DatePart: {
            const QChar l = p[0];
            if (l == u'y') {
                out += p.size() <= 2 ? two(m.year % 100) : QString::number(m.year);
            } else if (l == u'm' && minutes[i]) {
                out += p.size() == 1 ? QString::number(m.minute) : two(m.minute);
            } else if (l == u'm') {
                const QString name = QString::fromUtf8(kMonths[m.month - 1]);
                out += p.size() == 1 ? QString::number(m.month)
                     : p.size() == 2 ? two(m.month)
                     : p.size() == 3 ? name.left(3)
                     : p.size() == 5 ? name.left(1)
                                     : name;
            } else if (l == u'd') {
                const QString name = QString::fromUtf8(kDays[m.dayOfWeek - 1]);
                out += p.size() == 1 ? QString::number(m.day)
                     : p.size() == 2 ? two(m.day)
                     : p.size() == 3 ? name.left(3)
                                     : name;
            } else if (l == u'h') {
                qint64 h = m.hour;
                if (twelveHour)
                    h = h % 12 == 0 ? 12 : h % 12;
                out += p.size() == 1 ? QString::number(h) : two(h);
            } else if (l == u's') {
                out += p.size() == 1 ? QString::number(m.second) : two(m.second);
            } else if (l == u'.') {
                out += kDecimal + QString::number(m.subsecond).rightJustified(p.size() - 1, QLatin1Char('0'));
            } else if (p == u"[h]" || p.startsWith(QLatin1String("[h"))) {
                out += QString::number(qint64(std::floor(m.serial)) * 24 + m.hour);
            } else if (p.startsWith(QLatin1String("[m"))) {
                out += two((qint64(std::floor(m.serial)) * 24 + m.hour) * 60 + m.minute);
            } else if (p.startsWith(QLatin1String("[s"))) {
                out += two(((qint64(std::floor(m.serial)) * 24 + m.hour) * 60 + m.minute) * 60 + m.second);
            } else if (p == u"am/pm") {
                out += m.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            } else {   // a/p, in the case written
                out += m.hour < 12 ? p.left(1) : p.right(1);
            }
            break;
        }
        default: break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Numbers.

struct NumberLayout {
    int integerDigits = 0;    // placeholders before the decimal point (of the mantissa)
    int fractionDigits = 0;   // placeholders after it
    int exponentIndex = -1;   // token of "E+" / "E-"
    int slashIndex = -1;      // token of a fraction's "/"
    bool grouping = false;
    int scaleThousands = 0;
    int percents = 0;
};

NumberLayout layoutOf(const Section& s)
{
    NumberLayout l;
    bool afterPoint = false;
    int lastDigit = -1;
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        if (t.kind == Kind::Exponent && l.exponentIndex < 0)
            l.exponentIndex = i;
        if (t.kind == Kind::Slash && l.slashIndex < 0 && l.exponentIndex < 0)
            l.slashIndex = i;
        if (t.kind == Kind::Percent)
            ++l.percents;
        if (l.exponentIndex >= 0 || l.slashIndex >= 0)
            continue;
        if (t.kind == Kind::Point)
            afterPoint = true;
        if (t.kind == Kind::Digit) {
            (afterPoint ? l.fractionDigits : l.integerDigits)++;
            lastDigit = i;
        }
    }
    // A comma between two digit placeholders groups thousands; commas right after the last one scale.
    for (int i = 0; i < s.tokens.size(); ++i) {
        if (s.tokens[i].kind != Kind::Comma || (l.exponentIndex >= 0 && i > l.exponentIndex))
            continue;
        bool digitBefore = false, digitAfter = false;
        for (int j = 0; j < i; ++j)
            digitBefore = digitBefore || s.tokens[j].kind == Kind::Digit;
        for (int j = i + 1; j < s.tokens.size() && (l.exponentIndex < 0 || j < l.exponentIndex); ++j)
            digitAfter = digitAfter || s.tokens[j].kind == Kind::Digit;
        if (digitBefore && digitAfter)
            l.grouping = true;
        else if (digitBefore && i > lastDigit)
            ++l.scaleThousands;
    }
    return l;
}

// The digits of the integer placeholders, right-aligned: the leftmost placeholder takes any
// digits beyond the placeholders' count; "0" pads with zeros, "?" with blanks, "#" with nothing.
class IntegerFiller {
public:
    IntegerFiller(QString digits, int placeholders, bool grouping)
        : m_digits(std::move(digits)), m_count(placeholders), m_grouping(grouping) {}

    void next(QChar placeholder, QString& out)
    {
        const int position = m_count - 1 - m_index;   // from the right, 0 = units
        if (m_index == 0)
            for (int p = int(m_digits.size()) - 1; p > position; --p)
                put(m_digits[m_digits.size() - 1 - p], p, out);
        if (position < m_digits.size())
            put(m_digits[m_digits.size() - 1 - position], position, out);
        else if (placeholder == u'0')
            put(QLatin1Char('0'), position, out);
        else if (placeholder == u'?')
            out += QLatin1Char(' ');
        ++m_index;
    }

private:
    void put(QChar digit, int position, QString& out) const
    {
        out += digit;
        if (m_grouping && position > 0 && position % 3 == 0)
            out += kThousands;
    }

    QString m_digits;
    int m_count;
    bool m_grouping;
    int m_index = 0;
};

// Fraction digits as shown: trailing zeros of "#" placeholders dropped, of "?" blanked.
QStringList fractionCells(const Section& s, int from, int to, const QString& digits)
{
    QString placeholders;
    for (int i = from; i < to; ++i)
        if (s.tokens[i].kind == Kind::Digit)
            placeholders += s.tokens[i].text;
    QStringList cells;
    for (qsizetype i = 0; i < placeholders.size(); ++i)
        cells << QString(i < digits.size() ? digits[i] : QLatin1Char('0'));
    for (qsizetype i = placeholders.size() - 1; i >= 0 && cells[i] == u"0" && placeholders[i] != u'0'; --i)
        cells[i] = placeholders[i] == u'?' ? QStringLiteral(" ") : QString();
    return cells;
}

QString renderLiteralOrSkip(const Token& t)
{
    switch (t.kind) {
    case Kind::Literal: return t.text;
    case Kind::Percent: return QStringLiteral("%");
    default: return {};
    }
}

QString formatScientific(const Decimal& value, const Section& s, const NumberLayout& l)
{
    const int n = std::max(l.integerDigits, 1);
    bool engineering = false;
    for (int i = 0; i < l.exponentIndex; ++i)
        engineering = engineering || (s.tokens[i].kind == Kind::Digit && s.tokens[i].text == u"#");
    engineering = engineering && n > 1;
    int exponent = 0;
    Fixed f;
    if (!value.isZero()) {
        const int natural = value.exponent - 1;
        exponent = engineering ? int(std::floor(double(natural) / n)) * n : value.exponent - n;
        Decimal mantissa = value;
        mantissa.exponent = value.exponent - exponent;
        f = fixedOf(mantissa, l.fractionDigits);
        if (f.integer.size() > n) {   // rounded up past the placeholders
            exponent += engineering ? n : 1;
            mantissa.exponent = value.exponent - exponent;
            f = fixedOf(mantissa, l.fractionDigits);
        }
    } else {
        f.fraction = QString(l.fractionDigits, QLatin1Char('0'));
    }
    QString out;
    IntegerFiller integer(f.integer, l.integerDigits, l.grouping);
    int pointIndex = -1;
    for (int i = 0; i < l.exponentIndex; ++i)
        if (s.tokens[i].kind == Kind::Point && pointIndex < 0)
            pointIndex = i;
    const QStringList fraction = pointIndex >= 0 ? fractionCells(s, pointIndex, l.exponentIndex, f.fraction) : QStringList();
    int fractionIndex = 0;
    for (int i = 0; i < l.exponentIndex; ++i) {
        const Token& t = s.tokens[i];
        if (t.kind == Kind::Digit)
            (pointIndex >= 0 && i > pointIndex) ? void(out += fraction.value(fractionIndex++)) : integer.next(t.text[0], out);
        else if (t.kind == Kind::Point)
            out += kDecimal;
        else
            out += renderLiteralOrSkip(t);
    }
    int minDigits = 0;
    int after = l.exponentIndex + 1;
    for (; after < s.tokens.size() && s.tokens[after].kind == Kind::Digit; ++after)
        minDigits += s.tokens[after].text == u"0" ? 1 : 0;
    out += QLatin1Char('E') + exponentText(exponent, std::max(minDigits, 1), s.tokens[l.exponentIndex].text == u"E+");
    for (int i = after; i < s.tokens.size(); ++i)
        out += renderLiteralOrSkip(s.tokens[i]);
    return out;
}

QString formatFraction(double value, const Section& s, const NumberLayout& l)
{
    // The numerator is the run of digit placeholders right before "/"; any before it (after a
    // literal) are the whole part.
    int numeratorStart = l.slashIndex;
    while (numeratorStart > 0 && s.tokens[numeratorStart - 1].kind == Kind::Digit)
        --numeratorStart;
    int wholeDigits = 0;
    for (int i = 0; i < numeratorStart; ++i)
        wholeDigits += s.tokens[i].kind == Kind::Digit ? 1 : 0;
    int denominatorEnd = l.slashIndex + 1;
    QString fixedDenominator;
    int denominatorDigits = 0;
    while (denominatorEnd < s.tokens.size()) {
        const Token& t = s.tokens[denominatorEnd];
        if (t.kind == Kind::Digit) {
            ++denominatorDigits;
        } else if (t.kind == Kind::Literal && denominatorDigits == 0 && !t.text.isEmpty() && t.text[0].isDigit()) {
            qsizetype k = 0;
            while (k < t.text.size() && t.text[k].isDigit())
                ++k;
            fixedDenominator = t.text.left(k);
            break;
        } else {
            break;
        }
        ++denominatorEnd;
    }
    double whole = wholeDigits > 0 ? std::floor(value) : 0.0;
    const double rest = value - whole;
    qint64 numerator = 0, denominator = 1;
    if (!fixedDenominator.isEmpty()) {
        denominator = std::max<qint64>(fixedDenominator.toLongLong(), 1);
        numerator = std::llround(rest * double(denominator));
    } else {
        const qint64 maxDen = qint64(std::pow(10, std::max(denominatorDigits, 1))) - 1;
        double best = 2.0;
        for (qint64 d = 1; d <= maxDen; ++d) {
            const qint64 num = std::llround(rest * double(d));
            const double err = std::fabs(rest - double(num) / double(d));
            if (err < best - 1e-12) {
                best = err;
                numerator = num;
                denominator = d;
            }
        }
    }
    if (wholeDigits > 0 && numerator == denominator) {
        whole += 1;
        numerator = 0;
    }
    QString out;
    const QString wholeText = whole == 0.0 ? QString() : QString::number(qint64(whole));
    IntegerFiller integer(wholeText, wholeDigits, false);
    for (int i = 0; i < numeratorStart; ++i) {
        const Token& t = s.tokens[i];
        if (t.kind == Kind::Digit)
            integer.next(t.text[0], out);
        else
            out += renderLiteralOrSkip(t);
    }
    if (wholeDigits > 0 && numerator == 0)
        return (out.trimmed().isEmpty() ? QStringLiteral("0") : out.trimmed());
    out += QString::number(numerator) + QLatin1Char('/');
    out += fixedDenominator.isEmpty() ? QString::number(denominator) : QString();
    for (int i = denominatorEnd; i < s.tokens.size(); ++i)
        out += renderLiteralOrSkip(s.tokens[i]);
    return out;
}

QString formatFixed(const Decimal& value, const Section& s, const NumberLayout& l)
{
    const Fixed f = fixedOf(value, l.fractionDigits);
    int pointIndex = -1;
    for (int i = 0; i < s.tokens.size(); ++i)
        if (s.tokens[i].kind == Kind::Point && pointIndex < 0)
            pointIndex = i;
    const QStringList fraction = pointIndex >= 0 ? fractionCells(s, pointIndex, int(s.tokens.size()), f.fraction) : QStringList();
    IntegerFiller integer(f.integer, l.integerDigits, l.grouping);
    int fractionIndex = 0;
    QString out;
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        if (t.kind == Kind::Digit)
            (pointIndex >= 0 && i > pointIndex) ? void(out += fraction.value(fractionIndex++)) : integer.next(t.text[0], out);
        else if (t.kind == Kind::Point && i == pointIndex)
            out += kDecimal;
        else
            out += renderLiteralOrSkip(t);
    }
    return out;
}

QString formatInSection(double magnitude, const Section& s, bool date1904)
{
    if (s.isDate)
        return formatDate(magnitude, s, date1904);
    if (s.hasGeneral) {
        QString out;
        for (const Token& t : s.tokens)
            out += t.kind == Kind::General ? general(magnitude) : renderLiteralOrSkip(t);
        return out;
    }
    if (!s.hasDigits) {
        QString out;
        for (const Token& t : s.tokens)
            out += renderLiteralOrSkip(t);
        return out;
    }
    const NumberLayout l = layoutOf(s);
    Decimal d = decimalOf(magnitude);
    if (!d.isZero())
        d.exponent += 2 * l.percents - 3 * l.scaleThousands;
    if (l.exponentIndex >= 0)
        return formatScientific(d, s, l);
    if (l.slashIndex >= 0)
        return formatFraction(magnitude * std::pow(100.0, l.percents), s, l);
    return formatFixed(d, s, l);
}

bool showsDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

// A workbook uses a handful of formats for all its cells: each is parsed once.
const QList<Section>& sectionsOf(const QString& code)
{
    static thread_local QHash<QString, QList<Section>> cache;
    auto it = cache.constFind(code);
    if (it == cache.constEnd()) {
        if (cache.size() > 4096)
            cache.clear();
        QList<Section> sections;
        for (const QString& c : splitSections(code))
            sections << parseSection(c);
        it = cache.insert(code, sections);
    }
    return *it;
}

} // namespace

namespace NumberFormat {

QString builtInCode(int id)
{
    static const QHash<int, QString> codes = {
        {0, QStringLiteral("General")},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {5, QStringLiteral("\"R$ \"#,##0;\\-\"R$ \"#,##0")},
        {6, QStringLiteral("\"R$ \"#,##0;[Red]\\-\"R$ \"#,##0")},
        {7, QStringLiteral("\"R$ \"#,##0.00;\\-\"R$ \"#,##0.00")},
        {8, QStringLiteral("\"R$ \"#,##0.00;[Red]\\-\"R$ \"#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ??/??")},
        {14, QStringLiteral("dd/mm/yyyy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("dd/mm/yyyy h:mm")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {41, QStringLiteral("_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-")},
        {42, QStringLiteral("_-\"R$ \"* #,##0_-;\\-\"R$ \"* #,##0_-;_-\"R$ \"* \"-\"_-;_-@_-")},
        {43, QStringLiteral("_-* #,##0.00_-;\\-* #,##0.00_-;_-* \"-\"?\?_-;_-@_-")},
        {44, QStringLiteral("_-\"R$ \"* #,##0.00_-;\\-\"R$ \"* #,##0.00_-;_-\"R$ \"* \"-\"?\?_-;_-@_-")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return codes.value(id, QStringLiteral("General"));
}

QString formatNumber(double value, const QString& code, bool date1904)
{
    if (!std::isfinite(value))
        return QString();
    const QList<Section>& all = sectionsOf(code.isEmpty() ? QStringLiteral("General") : code);
    // A text section is not one for numbers.
    qsizetype count = std::min<qsizetype>(all.size(), 3);
    while (count > 1 && all[count - 1].hasText && !all[count - 1].hasDigits)
        --count;

    const Section* section = &all[0];
    bool sharedBySigns = value < 0;   // the minus sign is shown only with a section shared by both signs
    if (value < 0 && count >= 2) {
        section = &all[1];
        sharedBySigns = false;
    } else if (value == 0 && count >= 3) {
        section = &all[2];
    }
    if (section->hasText && !section->hasDigits && !section->hasGeneral && !section->isDate)
        return general(value);
    if (section->isDate && value < 0)
        return general(value);
    if (section->empty && count > 1)
        return QString();
    const QString body = formatInSection(std::fabs(value), *section, date1904);
    return sharedBySigns && !section->isDate && showsDigit(body) ? QLatin1Char('-') + body : body;
}

QString formatText(const QString& text, const QString& code)
{
    const QList<Section>& all = sectionsOf(code);
    const Section* s = nullptr;
    if (all.size() >= 4)
        s = &all[3];
    else if (all.last().hasText)
        s = &all.last();
    else
        return text;
    QString out;
    for (const Token& t : s->tokens)
        out += t.kind == Kind::Text ? text : renderLiteralOrSkip(t);
    return out;
}

QString formatBoolean(bool value)
{
    return value ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
}

} // namespace NumberFormat
