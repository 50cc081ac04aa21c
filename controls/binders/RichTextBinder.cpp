/*
 * Moves RTF between a dataset column and an editor. show() loads the stored value and notes
 * whether the column takes bytes, and widgetValue() relies on that note when it hands the editor's
 * RTF back, so for a Blob field show() has to run first. Edits are reported through userChanged(),
 * and losing focus commits them.
 */
#include "binders/RichTextBinder.h"
#include "readonly/ReadOnlyLook.h"

#include "db/Dataset.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RichText.h"
#include "values/Win1252.h"

#include <QEvent>

RichTextBinder::RichTextBinder(RichTextEdit* editor, Dataset* dataset, const QString& field)
    : FieldBinder(editor, dataset, field)
    , m_editor(editor)
{
    connect(editor, &QTextEdit::textChanged, this, [this] { userChanged(false); });
    editor->installEventFilter(this);
    start();
}

void RichTextBinder::show(const QVariant& value)
{
    const Field* f = link()->field();
    m_bytesField = f && f->type == FieldType::Blob;
    // Bytes go to the editor as they are; text is first turned back into its stored bytes.
    if (value.typeId() == QMetaType::QByteArray)
        m_editor->setRtf(value.toByteArray());
    else
        m_editor->setRtf(Rtf::storedBytes(value.toString()));
}

QVariant RichTextBinder::widgetValue() const
{
    const QByteArray rtf = m_editor->rtf();
    if (rtf.isEmpty())
        return {};
    // The RTF written is plain ASCII, so the text column's decoding keeps it byte for byte.
    return m_bytesField ? QVariant(rtf) : QVariant(Win1252::decode(rtf));
}

void RichTextBinder::setWritable(bool writable)
{
    ReadOnlyLook::apply(m_editor, !writable);
}

bool RichTextBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        commit();
    return FieldBinder::eventFilter(watched, event);
}

namespace Bind {
RichTextBinder* richText(RichTextEdit* editor, Dataset* dataset, const QString& field)
{
    return new RichTextBinder(editor, dataset, field);
}
} // namespace Bind
