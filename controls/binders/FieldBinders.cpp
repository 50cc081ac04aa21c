/*
 * Ties line edits, check boxes, radio groups, picture labels and memos to dataset fields. Each
 * binder says how its widget shows a value, gives it back and is locked, while FieldBinder decides
 * when: reload leads to show, and a user's change goes through userChanged to store, which reads
 * widgetValue. Check boxes, radio groups and pictures store at once; line edits and memos wait
 * until they are left or the row is posted. Constructors call start last, because it calls the
 * virtual show, which needs the subclass and its widget pointer in place.
 */
#include "binders/FieldBinders.h"

#include "db/Dataset.h"
#include "readonly/ReadOnlyLook.h"
#include "rtf/RichText.h"
#include "values/Win1252.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Codes compare as trimmed text, so that CHAR padding and integer columns match alike.
bool sameCode(const QVariant& a, const QVariant& b)
{
    // A null matches nothing, not even another null, so a null field selects no button and leaves
    // a check box unchecked.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return false;
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

// A read-only button keeps its look but takes neither clicks nor focus.
void setButtonWritable(QAbstractButton* button, bool writable)
{
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !writable);
    button->setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
}

} // namespace

// ---- line edit --------------------------------------------------------------------------------

namespace {

// Document numbers take their digits and their own punctuation only, wherever they are typed:
// CNPJ/CPF "00.000.000/0000-00", CEP "00000-000".
QValidator* documentNumberValidator(const QString& field, QObject* parent)
{
    const QString f = field.toUpper();
    // The patterns limit characters, not length or layout. They accept an empty text too, which
    // matters because a line edit emits editingFinished only for text its validator accepts:
    // clearing the field can still be committed.
    if (f == QLatin1String("CNPJCPF") || f == QLatin1String("CNPJ") || f == QLatin1String("CPF"))
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./-]*")), parent);
    if (f == QLatin1String("CEP") || f == QLatin1String("CEPCOBRA"))
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.-]*")), parent);
    return nullptr;
}

} // namespace

LineEditBinder::LineEditBinder(QLineEdit* edit, Dataset* dataset, const QString& field)
    : FieldBinder(edit, dataset, field)
    , m_edit(edit)
{
    if (QValidator* v = documentNumberValidator(field, edit))
        edit->setValidator(v);
    // textEdited fires for the user's typing only, not for the setText in show, so showing a row
    // does not start an edit.
    connect(edit, &QLineEdit::textEdited, this, [this] { userChanged(false); });
    connect(edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    start();
}

void LineEditBinder::show(const QVariant& value)
{
    Dataset* ds = dataset();
    // Dates, numbers and money show as the dataset writes them as text; rich text as its words.
    m_edit->setText(ds && value.isValid() ? Rtf::displayLine(ds->asString(fieldName())) : QString());
    // Setting a text leaves the cursor at its end; moving it back makes a long value show its
    // beginning.
    m_edit->setCursorPosition(0);
}

QVariant LineEditBinder::widgetValue() const
{
    // An emptied edit is stored as null, not as an empty string.
    const QString text = m_edit->text();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void LineEditBinder::setWritable(bool writable)
{
    ReadOnlyLook::apply(m_edit, !writable);
}

// ---- check box ---------------------------------------------------------------------------------

CheckBoxBinder::CheckBoxBinder(QCheckBox* box, Dataset* dataset, const QString& field,
                               const QVariant& checkedValue, const QVariant& uncheckedValue)
    : FieldBinder(box, dataset, field)
    , m_box(box)
    , m_checked(checkedValue)
    , m_unchecked(uncheckedValue)
{
    box->setTristate(false);
    // toggled also fires when show sets the box; userChanged ignores that call because the binder
    // is loading then.
    connect(box, &QAbstractButton::toggled, this, [this] { userChanged(true); });
    start();
}

void CheckBoxBinder::show(const QVariant& value)
{
    // Any value other than the checked one shows as unchecked. With "S" and "N", a field holding
    // "X" looks unchecked and keeps "X" until the user toggles the box.
    m_box->setChecked(sameCode(value, m_checked));
}

QVariant CheckBoxBinder::widgetValue() const
{
    return m_box->isChecked() ? m_checked : m_unchecked;
}

void CheckBoxBinder::setWritable(bool writable)
{
    setButtonWritable(m_box, writable);
}

// ---- radio group -------------------------------------------------------------------------------

RadioGroupBinder::RadioGroupBinder(QButtonGroup* group, Dataset* dataset, const QString& field,
                                   const QVariantList& values)
    : FieldBinder(group, dataset, field)
    , m_group(group)
    , m_values(values)
{
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        // Moving the choice in an exclusive group toggles two buttons, one off and one on;
        // reacting only to the one switched on stores the choice once.
        if (checked)
            userChanged(true);
    });
    start();
}

void RadioGroupBinder::show(const QVariant& value)
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    int chosen = -1;
    // Buttons and values pair by position, in the order the buttons were added to the group.
    // Extras on either side are ignored, and the first matching value wins.
    for (int i = 0; i < m_values.size() && i < buttons.size(); ++i) {
        if (sameCode(value, m_values[i])) {
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) {
        buttons[chosen]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button.
    const bool exclusive = m_group->exclusive();
    m_group->setExclusive(false);
    for (QAbstractButton* b : buttons)
        b->setChecked(false);
    // The group's own setting is put back, so the user's next click again leaves a single choice.
    // The unchecking above stores nothing, since the handler skips buttons going off.
    m_group->setExclusive(exclusive);
}

QVariant RadioGroupBinder::widgetValue() const
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    for (int i = 0; i < buttons.size() && i < m_values.size(); ++i) {
        if (buttons[i]->isChecked())
            return m_values[i];
    }
    // No checked button, or one without a paired value, is stored as null.
    return {};
}

void RadioGroupBinder::setWritable(bool writable)
{
    for (QAbstractButton* b : m_group->buttons())
        setButtonWritable(b, writable);
}

// ---- image -------------------------------------------------------------------------------------

ImageBinder::ImageBinder(QLabel* label, Dataset* dataset, const QString& field)
    : FieldBinder(label, dataset, field)
    , m_label(label)
{
    start();
}

bool ImageBinder::setImageData(const QByteArray& bytes)
{
    if (!isWritable())
        return false;
    const QByteArray before = m_bytes;
    // The bytes must be in place before userChanged, which stores at once through widgetValue, and
    // that reads m_bytes.
    m_bytes = bytes;
    userChanged(true);
    // A link that could not start editing showed the field again.
    if (!link()->isEditing() || m_bytes != bytes) {
        m_bytes = before;
        reload();
        return false;
    }
    return true;
}

void ImageBinder::show(const QVariant& value)
{
    // reload raises the loading flag around show, so the field's bytes replace m_bytes only when
    // they come from the dataset.
    if (isLoading()) {
        // A text column hands its bytes over decoded from Windows-1252, which maps every byte.
        if (value.typeId() == QMetaType::QString)
            m_bytes = Win1252::encode(value.toString()).value_or(QByteArray());
        else
            m_bytes = value.toByteArray();
    }
    // Bytes that are no loadable picture leave the label blank but stay in m_bytes, so widgetValue
    // still returns them unchanged.
    QPixmap picture;
    if (!m_bytes.isEmpty() && picture.loadFromData(m_bytes))
        m_label->setPixmap(picture);
    else
        m_label->clear();
}

QVariant ImageBinder::widgetValue() const
{
    if (m_bytes.isEmpty())
        return {};
    // The reverse of show: a text column gets the bytes decoded to a string, other columns get
    // them raw. No bytes means null.
    const Field* f = link()->field();
    return f && f->type == FieldType::Text ? QVariant(Win1252::decode(m_bytes)) : QVariant(m_bytes);
}

// ---- memo --------------------------------------------------------------------------------------

MemoBinder::MemoBinder(QPlainTextEdit* memo, Dataset* dataset, const QString& field)
    : FieldBinder(memo, dataset, field)
    , m_memo(memo)
{
    // textChanged fires for setPlainText as well, and the loading flag filters that out. The memo
    // has no editingFinished signal, so the event filter commits when focus leaves.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { userChanged(false); });
    memo->installEventFilter(this);
    start();
}

void MemoBinder::show(const QVariant& value)
{
    // A plain memo over a rich-text column shows the words, not the codes.
    QString text = RichtToStr(value.toString());
    // Pairs must go before lone carriage returns: the other way round, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_memo->setPlainText(text);
}

QVariant MemoBinder::widgetValue() const
{
    QString text = m_memo->toPlainText();
    if (text.isEmpty())
        return {};
    // The memo holds bare line feeds, while the field is given CR LF pairs, which show turns back
    // into single line feeds.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void MemoBinder::setWritable(bool writable)
{
    ReadOnlyLook::apply(m_memo, !writable);
}

bool MemoBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::FocusOut)
        commit();
    // The event is passed on after the commit, so the memo still does its own focus handling.
    return FieldBinder::eventFilter(watched, event);
}

// ---- one-line binding --------------------------------------------------------------------------

namespace Bind {
// Each function here returns a binder already owned by its widget, or by the button group for
// radio, so the caller may drop the pointer and need not delete it.
LineEditBinder* edit(QLineEdit* edit, Dataset* dataset, const QString& field)
{
    return new LineEditBinder(edit, dataset, field);
}
CheckBoxBinder* check(QCheckBox* box, Dataset* dataset, const QString& field, const QVariant& checkedValue,
                      const QVariant& uncheckedValue)
{
    return new CheckBoxBinder(box, dataset, field, checkedValue, uncheckedValue);
}
RadioGroupBinder* radio(QButtonGroup* group, Dataset* dataset, const QString& field, const QVariantList& values)
{
    return new RadioGroupBinder(group, dataset, field, values);
}
ImageBinder* image(QLabel* label, Dataset* dataset, const QString& field)
{
    return new ImageBinder(label, dataset, field);
}
MemoBinder* memo(QPlainTextEdit* memo, Dataset* dataset, const QString& field)
{
    return new MemoBinder(memo, dataset, field);
}
} // namespace Bind
