#include "numedit/DBNumEdit.h"

#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "numedit/Calculator.h"
#include "numedit/NumberText.h"

#include <QKeyEvent>

TXDBNumEdit::TXDBNumEdit(QWidget* parent)
    : NumberEdit(new TEvBtnDBNumEdit, QStringLiteral(":/DBNUMED_CALC"), parent)
    , m_link(new FieldDataLink(this))
{
    setReadOnly(true);
    connect(m_link, &FieldDataLink::dataChange, this, &TXDBNumEdit::dataChange);
    connect(m_link, &FieldDataLink::editingChange, this, &TXDBNumEdit::editingChange);
    m_link->onUpdateData = [this] { return updateData(); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            m_link->setModified();
    });
    refreshButton();
}

QString TXDBNumEdit::dataField() const
{
    return m_link->fieldName();
}

void TXDBNumEdit::setDataField(const QString& field)
{
    m_link->setFieldName(field);
    refreshButton();
}

Dataset* TXDBNumEdit::dataSource() const
{
    return m_link->dataset();
}

void TXDBNumEdit::setDataSource(Dataset* dataset)
{
    m_link->setDataset(dataset);
    refreshButton();
}

bool TXDBNumEdit::autoEdit() const
{
    return m_link->autoEdit();
}

void TXDBNumEdit::setAutoEdit(bool on)
{
    m_link->setAutoEdit(on);
}

void TXDBNumEdit::setEnabledBtn(bool on)
{
    m_enabledBtn = on;
    refreshButton();
}

void TXDBNumEdit::setPesquisa(bool on)
{
    m_pesquisa = on;
    if (on)
        embeddedButton()->setGlyph(QPixmap(QStringLiteral(":/DBNUMED_PESQ")));
}

bool TXDBNumEdit::isDataReadOnly() const
{
    return m_link->isReadOnly();
}

void TXDBNumEdit::setDataReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

void TXDBNumEdit::refreshButton()
{
    embeddedButton()->setEnabled(m_enabledBtn && m_link->field() != nullptr);
}

void TXDBNumEdit::paintEvent(QPaintEvent* event)
{
    refreshButton();
    NumberEdit::paintEvent(event);
}

QColor TXDBNumEdit::unfocusedTextColor() const
{
    return isEnabled() ? palette().color(QPalette::Text) : QColor(128, 128, 128);
}

void TXDBNumEdit::refreshText()
{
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
    m_loading = true;
    const Field* f = m_link->field();
    QString shown;
    if (f) {
        setAlignment((f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (m_link->isActive()) {
            const QString n = fieldNumber();
            if (m_focused && m_link->canModify())
                shown = editText(n);
            else
                shown = zeroLength() != 0 ? NumberText::ZeroPad(n, zeroLength())
                                          : NumberText::SeparatedText(n, decimals());
        }
    }
    setText(shown);
    m_loading = false;
    if (hasFocus() && !m_link->isEditing())
        selectAll();
    update();
}

void TXDBNumEdit::editingChange()
{
    setReadOnly(!m_link->isEditing());
}

void TXDBNumEdit::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    m_link->reset();
}

QString TXDBNumEdit::unfocusedText() const
{
    if (!m_link->isActive())
        return QString();
    return displayText(numberText());
}

bool TXDBNumEdit::rangeFails(double value) const
{
    if (!m_link->isActive())
        return false;
    return (maxValue() != 0.0 && value > maxValue()) || (minValue() != 0.0 && value < minValue());
}

bool TXDBNumEdit::updateData()
{
    if (!CheckValueRange())
        return false;
    const Field* f = m_link->field();
    if (!f)
        return true;
    QString number = numberText();
    if (zeroLength() != 0)
        number = NumberText::CollectNumberText(NumberText::ZeroPad(number, zeroLength()));
    QVariant value;
    switch (f->type) {
    case FieldType::Money: {
        const std::optional<Money> m = Money::parse(number);
        if (!m) {
            // Beyond what an amount can hold: refused like a value out of range.
            EditFeedback::beep();
            selectAll();
            return false;
        }
        value = QVariant::fromValue(*m);
        break;
    }
    case FieldType::Integer:
        value = NumberText::FixedText(number, 0).toLongLong();
        break;
    case FieldType::Float:
        value = number.toDouble();
        break;
    default:
        value = number;
        break;
    }
    return m_link->dataset()->setValue(f->name, value);
}

void TXDBNumEdit::enterControl()
{
    setFocused(true);
    selectAll();
    update();
}

bool TXDBNumEdit::exitControl()
{
    if (!CheckValueRange())
        return false;
    if (!m_link->updateRecord()) {
        selectAll();
        return false;
    }
    setFocused(false);
    setCursorPosition(0);
    return true;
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
    const int key = event->key();
    if (key == Qt::Key_Delete || (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier)))
        m_link->edit();
    if (!m_link->isReadOnly() && m_link->isEditing() && !m_clickKey.isEmpty()
        && QKeySequence(event->keyCombination()) == m_clickKey) {
        EmbeddedButtonClick();
        return true;
    }
    return false;
}

void TXDBNumEdit::EmbeddedButtonClick()
{
    if (m_link->isReadOnly())
        return;
    if (isSignalAssigned("OnBtnClick()"))
        Q_EMIT OnBtnClick();
    else
        ShowCalculator();
}

void TXDBNumEdit::ShowCalculator()
{
    Dataset* ds = m_link->dataset();
    if (!m_link->autoEdit() && !(ds && ds->isEditing()))
        return;
    TFrmXDBNumEdit::Instance()->open(this, ValorTexto());
}

void TXDBNumEdit::calculatorOk(const QString& display)
{
    // The result goes in like a keystroke would: it starts editing where auto-edit allows.
    m_link->edit();
    takeFocusFromPopup();
    if (m_link->isEditing())
        setText(display);
    selectAll();
}
