#pragma once

#include <QPointer>
#include <QWidget>

class ButtonEdit;

// A pop-up of the edits (calendar, calculator): one instance per kind for the program's
// lifetime, shown without blocking and placed at the edit that opened it last. It is made a
// window of the opener's own window each time, so that a modal dialog does not block it, and
// it leaves that window again when the window goes away.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    ButtonEdit* owner() const { return m_owner; }
    // Places the pop-up at the edit (reference size: the size the placement rule assumes) and
    // shows it active.
    void showFor(ButtonEdit* edit, const QSize& referenceSize);
    // Hides the pop-up (its "close": the instance stays).
    void closePopup();

protected:
    PopupWindow(Qt::WindowFlags flags);

    // Whether losing the activation hides the pop-up (the owning edit's auto-hide setting).
    virtual bool autoHide() const = 0;
    // The activation changed: the pop-up repaints its caption.
    virtual void activationChanged(bool active) { Q_UNUSED(active); }
    // Mouse presses on these widgets drag the pop-up.
    void dragBy(QWidget* handle);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void attachTo(QWidget* host);

    Qt::WindowFlags m_flags;
    QPointer<ButtonEdit> m_owner;
    QPointer<QWidget> m_host;
    QPoint m_dragStart;
};
