#include "numedit/NumberKeyChain.h"

#include "numedit/NumberText.h"
#include "values/Formats.h"

#include <algorithm>

namespace NumberKeys {

QString Reasons::TooManyDecimals(int decimals)
{
    return decimals == 1 ? QStringLiteral("No máximo 1 casa decimal")
                         : QStringLiteral("No máximo %1 casas decimais").arg(decimals);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool allSelected(const EditState& s)
{
    return s.selectionLength == s.text.size();
}

bool valueIsNegative(const EditState& s)
{
    return NumberText::IsNegative(NumberText::CollectNumberText(s.text));
}

void clamp(EditState& s)
{
    s.cursor = std::clamp(s.cursor, 0, int(s.text.size()));
    s.selectionLength = std::clamp(s.selectionLength, 0, int(s.text.size()) - s.cursor);
}

// What the edit itself does with the key once the chain has let it through.
void typeKey(EditState& s, QChar key, const Options& o, Result& r)
{
    if (key == BackspaceKey) {
        if (s.selectionLength > 0) {
            s.text.remove(s.cursor, s.selectionLength);
        } else if (s.cursor > 0) {
            s.text.remove(s.cursor - 1, 1);
            --s.cursor;
        } else {
            return;
        }
        s.selectionLength = 0;
        r.changed = true;
        return;
    }
    if (key == CopyKey) {
        r.clipboard = Result::Clipboard::Copy;
        return;
    }
    if (key == CutKey) {
        r.clipboard = Result::Clipboard::Cut;
        return;
    }
    if (key == PasteKey) {
        r.clipboard = Result::Clipboard::Paste;
        return;
    }
    QString next = s.text;
    next.replace(s.cursor, s.selectionLength, key);
    if (o.maxLength > 0 && next.size() > o.maxLength) {
        r.reason = Reasons::DoesNotFit;
        return;
    }
    s.text = next;
    ++s.cursor;
    s.selectionLength = 0;
    r.changed = true;
}

} // namespace

Result Press(EditState& s, QChar key, const Options& o)
{
    Result r;
    clamp(s);
    const QChar separator = Formats::DecimalSeparator;

    if (key == EnterKey || (key == EscapeKey && !o.dataAware)) {
        r.forwardToForm = true;
        return r;
    }
    if (key == EscapeKey)
        r.forwardToForm = true;

    if ((key == QLatin1Char('C') || key == QLatin1Char('c')) && o.buttonEnabled) {
        r.clickButton = true;
        return r;
    }

    const bool numberKey = isAsciiDigit(key) || key == QLatin1Char(',') || key == QLatin1Char('.')
        || key == QLatin1Char('-');
    if (numberKey && s.selectionLength == 0 && !(valueIsNegative(s) && key == QLatin1Char('-'))
        && o.fits && !o.fits(s, key)) {
        r.reason = Reasons::DoesNotFit;
        return r;   // no room: dropped without a sound, but said
    }

    const bool comma = key == QLatin1Char(',') && separator != QLatin1Char(',');
    if (comma && s.text.contains(separator) && !allSelected(s)) {
        // A second separator typed as a comma is the decimal comma of 1.234,56: the point
        // before it was taken as the decimal one, so the comma cannot go in.
        r.beep = true;
        r.reason = Reasons::CommaSeparator;
        return r;
    }
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const bool allowed = numberKey || key == separator || key == CopyKey || key == BackspaceKey
        || key == PasteKey || key == CutKey || (o.dataAware && key == EscapeKey);
    const bool beforeSign = valueIsNegative(s) && s.cursor == 0 && s.selectionLength == 0
        && key != QLatin1Char('-');
    if (!allowed || beforeSign || (key == separator && o.decimals == 0)) {
        r.beep = true;
        r.reason = !allowed ? Reasons::NotANumber : beforeSign ? Reasons::BeforeSign : Reasons::NoDecimals;
        return r;
    }
    if (key == EscapeKey) {
        r.restoreField = true;
        s.cursor = 0;
        s.selectionLength = int(s.text.size());
        r.changed = true;
        return r;
    }
    // Every key that changes the text, the sign included, needs the edit to be writable;
    // otherwise the text would differ from a value that can never be stored.
    if (key != CopyKey && o.beginEdit && !o.beginEdit())
        return r;

    if (key == QLatin1Char('-') && !allSelected(s)) {
        const QString number = NumberText::CollectNumberText(s.text);
        const int before = int(s.text.size());
        if (NumberText::IsNegative(number))
            s.text.remove(0, 1);
        else if (!NumberText::IsZero(number))
            s.text.prepend(QLatin1Char('-'));
        s.cursor += int(s.text.size()) - before;
        s.selectionLength = 0;
        clamp(s);
        r.changed = true;
        return r;
    }

    if (key == separator) {
        const qsizetype existing = s.text.indexOf(separator);
        if (existing >= 0 && !allSelected(s)) {
            s.cursor = int(existing) + 1;
            s.selectionLength = 0;
            r.changed = true;
            return r;
        }
        if (!allSelected(s) && s.cursor + o.decimals < s.text.size()) {
            s.text.truncate(s.cursor + o.decimals);
            clamp(s);
            r.changed = true;
        }
    }

    // A full decimal part keeps its length: the last decimal makes way for the new key.
    // Clipboard keys insert or remove nothing by themselves and are left alone.
    const bool clipboardKey = key == CopyKey || key == PasteKey || key == CutKey;
    const qsizetype point = s.text.indexOf(separator);
    if (!clipboardKey && point >= 0 && s.cursor > point && s.text.size() - point - 1 >= o.decimals
        && s.selectionLength == 0) {
        if (s.cursor < s.text.size()) {
            s.text.chop(1);
            r.changed = true;
        } else if (key != BackspaceKey) {
            r.beep = true;
            r.reason = Reasons::TooManyDecimals(o.decimals);
            return r;
        }
    }

    typeKey(s, key, o, r);
    return r;
}

namespace {

// Whether a "," of a pasted text is a decimal comma rather than a thousands separator: one after
// a point, or one not followed by exactly three digits.
bool hasDecimalComma(const QString& text)
{
    const QChar separator = Formats::DecimalSeparator;
    if (separator == QLatin1Char(','))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(','))
            continue;
        if (text.left(i).contains(separator))
            return true;
        qsizetype digits = 0;
        while (i + 1 + digits < text.size() && isAsciiDigit(text.at(i + 1 + digits)))
            ++digits;
        if (digits != 3)
            return true;
    }
    return false;
}

} // namespace

Result PasteNumber(EditState& state, const QString& clipboardText, const Options& options)
{
    Result total;
    if (hasDecimalComma(clipboardText)) {
        total.beep = true;
        total.reason = Reasons::CommaSeparator;
        return total;
    }
    const QString plain = NumberText::CollectNumberText(clipboardText);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    if (point >= 0 && plain.size() - point - 1 > options.decimals) {
        total.beep = true;
        total.reason = options.decimals == 0 ? Reasons::NoDecimals : Reasons::TooManyDecimals(options.decimals);
        return total;
    }
    EditState typed;
    for (const QChar c : plain) {
        typed.cursor = int(typed.text.size());
        typed.selectionLength = 0;
        const Result r = Press(typed, c, options);
        if (!r.reason.isEmpty()) {
            total.beep = r.beep;
            total.reason = r.reason;
            return total;
        }
    }
    state = typed;
    state.cursor = int(state.text.size());
    state.selectionLength = 0;
    total.changed = true;
    return total;
}

} // namespace NumberKeys
