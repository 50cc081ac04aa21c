#include "dateedit/DBDateEdit.h"

#include "dateedit/DateCalendar.h"
#include "dateedit/DateText.h"
#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "values/Formats.h"

#include <QKeyEvent>

TXDBDateEdit::TXDBDateEdit(QWidget* parent)
    : ButtonEdit(new TEvBtnDBDateEdit, QStringLiteral(":/DBDATEED_CALEN"), parent)
    , m_link(new FieldDataLink(this))
{
    setReadOnly(true);
    connect(m_link, &FieldDataLink::dataChange, this, &TXDBDateEdit::dataChange);
    connect(m_link, &FieldDataLink::editingChange, this, &TXDBDateEdit::editingChange);
    m_link->onUpdateData = [this] { return updateData(); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            m_link->setModified();
    });
    refreshButton();
}

QString TXDBDateEdit::completed(const QString& text) const
{
    return DateText::CompleteDateText(text, m_overCentury, QDate::currentDate().year());
}

void TXDBDateEdit::setBaseChar(QChar blank)
{
    if (blank.isNull())
        return;
    m_baseChar = blank;
    m_link->reset();
}

void TXDBDateEdit::setCentury(bool on)
{
    m_century = on;
    m_link->reset();
}

QString TXDBDateEdit::dataField() const
{
    return m_link->fieldName();
}

void TXDBDateEdit::setDataField(const QString& field)
{
    m_link->setFieldName(field);
    refreshButton();
}

Dataset* TXDBDateEdit::dataSource() const
{
    return m_link->dataset();
}

void TXDBDateEdit::setDataSource(Dataset* dataset)
{
    m_link->setDataset(dataset);
    refreshButton();
}

bool TXDBDateEdit::autoEdit() const
{
    return m_link->autoEdit();
}

void TXDBDateEdit::setAutoEdit(bool on)
{
    m_link->setAutoEdit(on);
}

bool TXDBDateEdit::enabledBtn() const
{
    return embeddedButton()->isEnabled();
}

void TXDBDateEdit::setEnabledBtn(bool on)
{
    embeddedButton()->setEnabled(on);
}

void TXDBDateEdit::setOverCentury(int pivot)
{
    m_overCentury = std::clamp(pivot, 0, 99);
}

void TXDBDateEdit::setPesquisa(bool on)
{
    m_pesquisa = on;
    // Turning it off keeps the picture it brought.
    if (on)
        embeddedButton()->setGlyph(QPixmap(QStringLiteral(":/DBDATEED_PESQ")));
}

bool TXDBDateEdit::isDataReadOnly() const
{
    return m_link->isReadOnly();
}

void TXDBDateEdit::setDataReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
}

void TXDBDateEdit::refreshButton()
{
    // The button serves only an edit bound to a field.
    embeddedButton()->setEnabled(m_link->field() != nullptr);
}

void TXDBDateEdit::paintEvent(QPaintEvent* event)
{
    refreshButton();
    ButtonEdit::paintEvent(event);
}

void TXDBDateEdit::dataChange()
{
    m_loading = true;
    const Field* f = m_link->field();
    QString shown;
    if (f && m_link->isActive()) {
        const QVariant v = m_link->dataset()->value(f->name);
        if (v.isValid() && !v.isNull()) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            shown = Formats::date(d);
        }
    }
    setText(shown);
    m_loading = false;
    if (hasFocus() && !m_link->isEditing())
        selectAll();
    update();
}

void TXDBDateEdit::editingChange()
{
    setReadOnly(!m_link->isEditing());
}

void TXDBDateEdit::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    m_link->reset();
}

QString TXDBDateEdit::unfocusedText() const
{
    const QString s = completed(text());
    return DateText::IsValidDate(s) && !DateText::IsEmptyDate(s) ? text() : QString();
}

void TXDBDateEdit::DateError()
{
    if (isSignalAssigned("OnDateError()"))
        Q_EMIT OnDateError();
    else
        EditFeedback::beep();
    selectAll();
}

bool TXDBDateEdit::updateData()
{
    const Field* f = m_link->field();
    if (!f)
        return true;
    const QString s = completed(text());
    QVariant value;
    if (DateText::IsEmptyDate(s)) {
        value = QVariant();
    } else if (DateText::IsValidDate(s) || m_assumeDefault) {
        value = DateText::DateOf(DateText::FixDate(s, QDate::currentDate(), true));
    } else {
        DateError();
        return false;
    }
    return m_link->dataset()->setValue(f->name, value);
}

void TXDBDateEdit::enterControl()
{
    setFocused(true);
    selectAll();
    update();
}

bool TXDBDateEdit::exitControl()
{
    const QString s = completed(text());
    const bool empty = DateText::IsEmptyDate(s);
    const auto showFixed = [this, &s] {
        const QString fixed = DateText::FixDate(s, QDate::currentDate(), m_century);
        if (fixed != text())
            setText(fixed);
    };
    if (DateText::IsValidDate(s) || empty) {
        if (!empty)
            showFixed();
    } else if (!m_assumeDefault) {
        DateError();
        return false;
    } else {
        showFixed();
    }
    if (!m_link->updateRecord()) {
        selectAll();
        return false;
    }
    setFocused(false);
    setCursorPosition(0);
    return true;
}

void TXDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete || (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier)))
        m_link->edit();
    if (!m_link->isReadOnly() && m_link->isEditing() && !m_clickKey.isEmpty()
        && QKeySequence(event->keyCombination()) == m_clickKey) {
        EmbeddedButtonClick();
        return;
    }
    QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed == QChar(13)) {
        forwardToWindow(event);
        return;
    }
    if (typed == QChar(27)) {
        // The field's stored value comes back; the window still sees the key.
        m_link->reset();
        selectAll();
        forwardToWindow(event);
        return;
    }
    if (handleButtonLetter(event))
        return;
    const bool asSeparator = typed == DateText::TypedSeparator;
    typed = DateText::TypedChar(typed);
    const char16_t u = typed.unicode();
    const bool changesText = u == 8 || u == 22 || u == 24 || (u >= '0' && u <= '9') || typed == Formats::DateSeparator;
    if (changesText && !m_link->edit())
        return;   // the row cannot be edited: the read-only edit takes no key
    if (asSeparator) {
        QKeyEvent separator(event->type(), Qt::Key_Slash, event->modifiers(), QString(typed));
        QLineEdit::keyPressEvent(&separator);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TXDBDateEdit::menuAction(MenuAction action)
{
    if (action == MenuAction::Cut || action == MenuAction::Paste || action == MenuAction::Delete)
        m_link->edit();
    ButtonEdit::menuAction(action);
}

void TXDBDateEdit::EmbeddedButtonClick()
{
    if (m_link->isReadOnly())
        return;
    if (isSignalAssigned("OnBtnClick()"))
        Q_EMIT OnBtnClick();
    else
        ShowCalendar();
}

void TXDBDateEdit::ShowCalendar()
{
    Dataset* ds = m_link->dataset();
    if (!m_link->autoEdit() && !(ds && ds->isEditing()))
        return;
    const QDate current = DateText::DateOf(completed(text()));
    TFrmDBDateEdit::Instance()->open(this, current.isValid() ? current : QDate::currentDate());
}

void TXDBDateEdit::calendarChose(const QDate& date)
{
    m_link->edit();
    takeFocusFromPopup();
    if (m_link->isEditing())
        setText(DateText::FormatDate(date, m_century));
    selectAll();
}
