/*
 * Tells the user that an edit refused something, through a sound, a tip under the field and the
 * window's status line. refuse is the entry point and hands over entirely to a refusal handler
 * when one is set. A single ReasonTip serves all fields: it is created by the first reason shown,
 * moves to whichever field refused last, and watches that field through an event filter so that it
 * can leave with it.
 */
#include "dateedit/EditFeedback.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>

namespace EditFeedback {

namespace {

constexpr int kShownMs = 5000;

// Held inside a function so that it exists from the first call, even one made while other statics
// are still being set up.
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}

std::function<void(QWidget*, const QString&)>& refusalHandler()
{
    static std::function<void(QWidget*, const QString&)> h;
    return h;
}

// A tool tip of our own: QToolTip hides itself on the release of the very key whose refusal it
// would tell, so the reason would only flash.
class ReasonTip : public QLabel {
public:
    ReasonTip()
        : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("EditRefusalTip"));
        // The tip must not take the activation: the field would lose the focus, and the event
        // filter would dismiss the tip at once.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(3);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(); });
    }

    void tell(QWidget* field, const QString& message)
    {
        // A further refusal at the same field keeps the filter and the connection already in
        // place; only the text, the position and the timer are renewed.
        if (m_field != field) {
            forget();
            m_field = field;
            field->installEventFilter(this);
            m_gone = QObject::connect(field, &QObject::destroyed, this, [this] { dismiss(); });
        }
        setText(message);
        adjustSize();
        move(field->mapToGlobal(QPoint(0, field->height() + 1)));
        show();
        raise();
        // Starting a running timer begins it again, so the latest reason gets its full time.
        m_timer.start(kShownMs);
    }

    void dismiss()
    {
        m_timer.stop();
        forget();
        clear();
        hide();
    }

    QWidget* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field) {
            switch (event->type()) {
            case QEvent::FocusOut:
            case QEvent::Hide:
                dismiss();
                break;
            default:
                break;
            }
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    void forget()
    {
        QObject::disconnect(m_gone);
        // The QPointer is null once the field has been destroyed, and then there is no filter left
        // to remove.
        if (m_field)
            m_field->removeEventFilter(this);
        m_field = nullptr;
    }

    QPointer<QWidget> m_field;
    QMetaObject::Connection m_gone;
    QTimer m_timer;
};

// Callers that only ask or hide pass false, so they never create the label. The QPointer turns
// null when the label is deleted, so no stale pointer is handed out.
ReasonTip* tip(bool create)
{
    static QPointer<ReasonTip> t;
    if (!t && create) {
        t = new ReasonTip;
        // Gone with the application, whichever window the fields were on.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, t, &QObject::deleteLater);
    }
    return t;
}

// The status line of the field's window: a main window's, or one that a dialog laid out itself.
QStatusBar* statusLine(QWidget* field)
{
    QWidget* window = field->window();
    // QMainWindow::statusBar() creates a status bar when the window has none; any other window
    // gives null in that case.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->statusBar();
    return window->findChild<QStatusBar*>();
}

} // namespace

void beep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

void setBeepHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

void refuse(QWidget* edit, const QString& message, Sound sound)
{
    if (refusalHandler()) {
        refusalHandler()(edit, message);
        return;
    }
    // The beep comes before the check on the edit, so a refusal without a field or without words
    // is still heard.
    if (sound == Sound::Beep)
        beep();
    if (!edit || message.isEmpty())
        return;
    showReason(edit, message);
    if (QStatusBar* status = statusLine(edit))
        status->showMessage(message, kShownMs);
}

void setRefusalHandler(std::function<void(QWidget*, const QString&)> h)
{
    refusalHandler() = std::move(h);
}

void showReason(QWidget* edit, const QString& message)
{
    if (edit && !message.isEmpty())
        tip(true)->tell(edit, message);
}

void hideReason(QWidget* edit)
{
    ReasonTip* t = tip(false);
    // Only the field that owns the tip may take it down. The status line is not touched and its
    // message runs out by itself.
    if (t && t->field() == edit)
        t->dismiss();
}

QString shownReason()
{
    ReasonTip* t = tip(false);
    return t && t->isVisible() ? t->text() : QString();
}

QWidget* shownReasonField()
{
    ReasonTip* t = tip(false);
    return t && t->isVisible() ? t->field() : nullptr;
}

} // namespace EditFeedback
