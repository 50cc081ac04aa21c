#pragma once

#include "binders/FieldBinder.h"

class RichTextEdit;

// A rich-text editor over a text column holding RTF (or plain text written by a plain memo):
// the column is read into the editor and, once the user changed something, written back as
// RTF when the editor is left or the row is posted. An emptied editor stores null. A value
// the user did not touch is never rewritten.
class RichTextBinder : public FieldBinder {
    Q_OBJECT
public:
    RichTextBinder(RichTextEdit* editor, Dataset* dataset, const QString& field);

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool writable) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RichTextEdit* const m_editor;
    bool m_bytesField = false;   // a Blob field takes bytes, a text field text
};

namespace Bind {
RichTextBinder* richText(RichTextEdit* editor, Dataset* dataset, const QString& field);
} // namespace Bind
