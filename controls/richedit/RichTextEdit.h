#pragma once

#include <QByteArray>
#include <QTextEdit>

// The rich-text editor of the text columns: a QTextEdit that loads and saves RTF (code page
// 1252, as the rich-edit control stored it) or plain Windows-1252 text. Tab is typed into the
// text, as in the Windows editor.
class RichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget* parent = nullptr);

    // Shows stored rich text (or plain text); never fails on damaged RTF.
    void setRtf(const QByteArray& rtf);
    // The text as RTF; an empty document gives an empty array.
    QByteArray rtf() const;
    bool isEmptyDocument() const;
};
