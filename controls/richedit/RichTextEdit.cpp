/*
 * Moves RTF in and out of the editor's document through Rtf::read and Rtf::write.
 */
#include "richedit/RichTextEdit.h"

#include "rtf/RichText.h"
#include "rtf/RtfWriter.h"

#include <QTextBlock>

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

void RichTextEdit::setRtf(const QByteArray& rtf)
{
    Rtf::read(rtf, document());
    // Cleared after the read, so that only later edits count as modifications.
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
}

QByteArray RichTextEdit::rtf() const
{
    return isEmptyDocument() ? QByteArray() : Rtf::write(document());
}

bool RichTextEdit::isEmptyDocument() const
{
    const QTextDocument* doc = document();
    // An empty block still has length 1 for its separator. A lone empty list item is not an empty
    // document.
    return doc->blockCount() == 1 && doc->firstBlock().length() <= 1 && !doc->firstBlock().textList();
}
