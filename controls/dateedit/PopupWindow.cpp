/*
 * Shows a pop-up at the edit that asks for it and hides it when its host window goes away or, if
 * autoHide allows, when activation is lost. showFor records the edit, reparents through attachTo,
 * then places and shows the window. One event filter serves both the host and the drag handles.
 */
#include "dateedit/PopupWindow.h"

#include "dateedit/ButtonEdit.h"

#include <QEvent>
#include <QMouseEvent>

PopupWindow::PopupWindow(Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
    , m_flags(flags)
{
}

void PopupWindow::attachTo(QWidget* host)
{
    if (m_host == host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    // Reparenting hides the widget and would drop its window flags, so m_flags is passed again and
    // showFor calls show() afterwards.
    setParent(host, m_flags);
    if (host)
        host->installEventFilter(this);
}

void PopupWindow::showFor(ButtonEdit* edit, const QSize& referenceSize)
{
    m_owner = edit;
    attachTo(edit->window());
    ensurePolished();
    move(edit->popupPosition(frameGeometry().size(), referenceSize));
    show();
    raise();
    activateWindow();
}

void PopupWindow::closePopup()
{
    hide();
}

void PopupWindow::dragBy(QWidget* handle)
{
    handle->installEventFilter(this);
}

bool PopupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        // The opener's window goes away: the pop-up leaves it rather than die with it.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            hide();
            m_host->removeEventFilter(this);
            m_host = nullptr;
            setParent(nullptr, m_flags);
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            m_dragStart = e->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() & Qt::LeftButton) {
            const QPoint now = e->globalPosition().toPoint();
            // Global positions are used since the handle moves along with the window. The start
            // point advances each time: x going 100, 103, 107 moves it by 3, then 4.
            move(pos() + (now - m_dragStart));
            m_dragStart = now;
        }
    }
    return false;
}

void PopupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    const bool active = isActiveWindow();
    activationChanged(active);
    if (!active && isVisible() && autoHide())
        closePopup();
}
