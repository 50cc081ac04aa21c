/*
 * Connects a numeric edit to a dataset field through m_link. dataChange turns the field's value
 * into plain number text and formats it for editing or for display; updateData takes the edit's
 * number the other way, checks it and stores it according to the field's type. A Money value that
 * overflowed is shown as a text of its own and is kept out of the write path. The shared
 * calculator opens on the edit's number and returns its result through calculatorOk.
 */
#include "numedit/DBNumEdit.h"

#include "dateedit/EditFeedback.h"
#include "numedit/Calculator.h"
#include "numedit/NumberText.h"

#include <QKeyEvent>

TXDBNumEdit::TXDBNumEdit(QWidget* parent)
    : DataAwareEdit(new TEvBtnDBNumEdit, QStringLiteral(":/DBNUMED_CALC"), QStringLiteral(":/DBNUMED_PESQ"), parent)
{
}

void TXDBNumEdit::setEnabledBtn(bool on)
{
    m_enabledBtn = on;
    refreshButton();
}

QColor TXDBNumEdit::unfocusedTextColor() const
{
    return isEnabled() ? palette().color(QPalette::Text) : QColor(128, 128, 128);
}

void TXDBNumEdit::refreshText()
{
    // A zero length also caps what can be typed; without one the limit is 32767.
    setMaxLength(zeroLength() != 0 ? zeroLength() : 32767);
    m_link->reset();
}

QString TXDBNumEdit::fieldNumber() const
{
    const Field* f = m_link->field();
    if (!f || !m_link->isActive())
        return QStringLiteral("0");
    const QVariant v = m_link->dataset()->value(f->name);
    if (!v.isValid() || v.isNull())
        return QStringLiteral("0");
    // Money passes through its decimal text and not through a double, so no digits are lost to
    // binary rounding. A missing field, an inactive link and a null value have already given 0.
    switch (f->type) {
    case FieldType::Money:
        return NumberText::CollectNumberText(v.value<Money>().toPlainString());
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Float:
        return NumberText::PlainText(v.toDouble());
    default:
        return NumberText::CollectNumberText(v.toString());
    }
}

void TXDBNumEdit::dataChange()
{
    const Field* f = m_link->field();
    QString shown;
    if (f) {
        setAlignment((f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (m_link->isActive() && fieldOverflowed()) {
            shown = Money::overflowText();
        } else if (m_link->isActive()) {
            const QString n = fieldNumber();
            // The editing form is used only while the edit has the focus and the field can be
            // modified. Otherwise a zero length takes precedence over separators and decimals.
            if (isFocused() && m_link->canModify())
                shown = editText(n);
            else
                shown = zeroLength() != 0 ? NumberText::ZeroPad(n, zeroLength())
                                          : NumberText::SeparatedText(n, decimals());
        }
    }
    showFieldText(shown);
}

QString TXDBNumEdit::unfocusedText() const
{
    if (!m_link->isActive())
        return QString();
    // The overflow text is returned as it stands, since it is not a number that could be
    // formatted.
    return showsOverflow() ? text() : displayText(numberText());
}

bool TXDBNumEdit::fieldOverflowed() const
{
    const Field* f = m_link->field();
    if (!f || !m_link->isActive())
        return false;
    const QVariant v = m_link->dataset()->value(f->name);
    // Overflow is recognised by a Money value that is not valid; a value of another type does not
    // count.
    return v.typeId() == qMetaTypeId<Money>() && !v.value<Money>().isValid();
}

bool TXDBNumEdit::rangeFails(double value) const
{
    if (!m_link->isActive())
        return false;
    // A limit of 0 means no limit: with maximum 100 and minimum 0, 150 fails but -5 passes.
    return (maxValue() != 0.0 && value > maxValue()) || (minValue() != 0.0 && value < minValue());
}

bool TXDBNumEdit::updateData()
{
    // The range is checked before anything is written; false tells the caller that the number was
    // refused and the field left as it was.
    if (!CheckValueRange())
        return false;
    const Field* f = m_link->field();
    // An overflow the field holds, shown as such, is not a number to write back.
    if (!f || showsOverflow())
        return true;
    QString number = numberText();
    if (zeroLength() != 0)
        number = NumberText::CollectNumberText(NumberText::ZeroPad(number, zeroLength()));
    QVariant value;
    switch (f->type) {
    case FieldType::Money:
    case FieldType::Integer: {
        // The exact digits go to the field, which rounds them to its column's decimals; a number
        // its column cannot hold is refused here, at the field, never stored as another.
        bool tooLarge = false;
        value = fromSqlValue(*f, f->type == FieldType::Integer ? NumberText::FixedText(number, 0) : number, &tooLarge);
        if (tooLarge || !fitsColumn(*f, value)) {
            refuse(tooLargeText());
            selectAll();
            return false;
        }
        break;
    }
    case FieldType::Float:
        value = number.toDouble();
        break;
    default:
        value = number;
        break;
    }
    return m_link->dataset()->setValue(f->name, value);
}

bool TXDBNumEdit::exitControl()
{
    if (!CheckValueRange())
        return false;
    return leaveField();
}

bool TXDBNumEdit::beginEdit()
{
    return m_link->edit();
}

bool TXDBNumEdit::canPaste() const
{
    return m_link->isEditing();
}

void TXDBNumEdit::restoreField()
{
    m_link->reset();
}

bool TXDBNumEdit::keyDown(QKeyEvent* event)
{
    return linkKeyDown(event);
}

void TXDBNumEdit::ShowCalculator()
{
    if (!popupAllowed())
        return;
    // The window is shared by the data-aware edits, so each opening passes this edit as the one to
    // receive the result.
    TFrmXDBNumEdit::Instance()->open(this, ValorTexto());
}

void TXDBNumEdit::calculatorOk(const QString& display)
{
    takePopupChoice(display);
}
