#pragma once

#include "dateedit/EditFeedback.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

class QMenu;

// The square button inside a date or numeric edit: a speed button (it never takes the
// focus) whose picture is a strip of square glyphs (normal, disabled), drawn with a raised
// two-pixel border while it is up.
class EditButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EditButton(QWidget* parent = nullptr);

    // The number of square glyphs in a strip of this size: width / height when the width is a
    // multiple of the height and that is at most 4, otherwise 1.
    static int GlyphCount(const QSize& strip);

    void setGlyph(const QPixmap& strip);
    const QPixmap& glyph() const { return m_glyph; }
    int glyphCount() const { return m_count; }
    // The glyph drawn now: the disabled one when there is one and the button is disabled.
    QPixmap currentGlyph() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_glyph;
    int m_count = 1;
};

// The edit-with-button frame shared by the date and numeric edits: the embedded button at the
// right edge (hidden unless ShowButton, but still reachable by key), the text kept clear of
// it, the whole text selected by a click that brings the focus, Enter and Esc handed on to the
// window, and the edit's own painting of its value while it does not have the focus.
class ButtonEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool ShowButton READ showButton WRITE setShowButton)
    Q_PROPERTY(QString HintBtn READ hintBtn WRITE setHintBtn)
    Q_PROPERTY(QPixmap Glyph READ glyph WRITE setGlyph)
public:
    bool showButton() const { return m_showButton; }
    void setShowButton(bool show);
    QString hintBtn() const;
    void setHintBtn(const QString& hint);
    QPixmap glyph() const { return m_button->glyph(); }
    // A null picture brings back the edit's own resource picture.
    void setGlyph(const QPixmap& glyph);

    EditButton* embeddedButton() const { return m_button; }

    // Where a pop-up goes for an edit whose client area starts at clientOrigin (screen
    // coordinates): below the edit, or above it when the reference height does not fit the
    // desktop; left-aligned, or right-aligned when the reference width does not fit.
    static QPoint PopupPosition(const QPoint& clientOrigin, const QSize& editSize, const QSize& popupSize,
                                const QSize& referenceSize, const QRect& desktop);
    QPoint popupPosition(const QSize& popupSize, const QSize& referenceSize) const;

    // The text painted while the edit does not have the focus.
    virtual QString unfocusedText() const = 0;
    // True between entering the control and a completed exit.
    bool isEntered() const { return m_entered; }

    // Why the edit refused something last (a key, a paste, the value on leaving); empty when it
    // never refused anything.
    QString lastRefusal() const { return m_lastRefusal; }

    // A pop-up gives the focus back to its edit: the enter handling runs now, before the pop-up
    // writes into the edit, even while the edit's window is still inactive.
    void takeFocusFromPopup();

public Q_SLOTS:
    // The reaction to the embedded button (and to its keys).
    virtual void EmbeddedButtonClick() = 0;

Q_SIGNALS:
    // Replaces the pop-up as the reaction to the button when connected.
    void OnBtnClick();
    // The control was left and its value accepted.
    void OnExit();
    // The edit refused something; the reason is also shown to the user (EditFeedback).
    void refused(const QString& reason);

protected:
    ButtonEdit(EditButton* button, const QString& glyphResource, QWidget* parent);

    // Whether the window connected a handler to one of the edit's events, e.g. "OnDateError()".
    bool isSignalAssigned(const char* signal) const;

    // Enter and exit of the control (focus moving between the controls of a window; a window
    // losing or regaining activation neither enters nor exits). exitControl() answers false to
    // keep the focus in the edit.
    virtual void enterControl() {}
    virtual bool exitControl() { return true; }
    // Keeps the focus in the edit after a refused exit, with all text selected.
    void keepFocus();
    // Something was refused: the reason is kept, signalled and shown to the user. `told` is false
    // when the window's own handler (OnDateError, OnOutOfRange) already told the user.
    void refuse(const QString& reason, EditFeedback::Sound sound = EditFeedback::Sound::Beep, bool told = false);

    // Whether the edit paints as focused (the data-aware edits follow their focused flag).
    virtual bool paintsAsFocused() const { return hasFocus(); }
    virtual QColor unfocusedTextColor() const;

    // "C" or "c" typed: the button's click when it is enabled, even when hidden.
    bool handleButtonLetter(const QKeyEvent* event);
    // The character a key event types for the edits' key filters: printable text, Backspace (8),
    // Enter (13), Esc (27), copy (3), paste (22), cut (24); a null character otherwise.
    static QChar typedCharacter(const QKeyEvent* event);
    // A clipboard or editing action from the context menu, for the edits to route through their
    // own rules; the default runs the line edit's own.
    enum class MenuAction { Cut, Paste, Delete, Undo, Redo };
    virtual void menuAction(MenuAction action);
    // Hands Enter or Esc on to the window's own key handling.
    static void forwardToWindow(QKeyEvent* event) { event->ignore(); }

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

    void layoutButton();
    const QString& glyphResource() const { return m_glyphResource; }
    void setGlyphResource(const QString& resource);

private:
    QWidget* m_container = nullptr;
    EditButton* m_button = nullptr;
    QString m_glyphResource;
    bool m_showButton = false;
    bool m_entered = false;
    bool m_selectOnClick = false;
    QString m_lastRefusal;
};
