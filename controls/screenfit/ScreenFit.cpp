/*
 * Shrinks windows that would not fit their screen. An application-wide event filter catches the
 * first Show of each window or dialog and calls fit, which bounds the size by contentsArea, the
 * screen's available area less the frame from frameOf.
 */
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const char* const kFitted = "screenFitted";

QMargins shownFrame(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    // Zero margins stand for "not known yet" and lose to the usual frame in larger.
    return handle && handle->isVisible() ? handle->frameMargins() : QMargins();
}

// Compared side by side: (4, 36, 4, 4) and (8, 31, 8, 8) give (8, 36, 8, 8).
QMargins larger(const QMargins& a, const QMargins& b)
{
    return QMargins(qMax(a.left(), b.left()), qMax(a.top(), b.top()), qMax(a.right(), b.right()),
                    qMax(a.bottom(), b.bottom()));
}

class FirstShowFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the window reaches the screen, so the window manager is
        // handed the fitted size.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog) || widget->property(kFitted).toBool())
            return false;
        // The mark stays on the widget, so hiding and showing it again keeps the size it has by
        // then.
        widget->setProperty(kFitted, true);
        ScreenFit::fit(*widget);
        return false;
    }
};

} // namespace

namespace ScreenFit {

QMargins usualFrame()
{
    // A title bar as tall as the common desktops draw it, and thin borders.
    return QMargins(4, 36, 4, 4);
}

QMargins frameOf(const QWidget& window)
{
    QMargins frame = larger(usualFrame(), shownFrame(&window));
    if (const QWidget* owner = window.parentWidget())
        frame = larger(frame, shownFrame(owner->window()));
    return frame;
}

QRect contentsArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen the window's own rectangle is returned, so fit changes nothing.
    if (!screen)
        return QRect(window.pos(), window.size());
    // An available area of 1366 x 728 with the usual frame leaves 1358 x 688; a window of 1400 x
    // 600 then becomes 1358 x 600.
    return screen->availableGeometry().marginsRemoved(frameOf(window));
}

void fit(QWidget& window)
{
    const QSize fitted = window.size().boundedTo(contentsArea(window).size());
    if (fitted != window.size())
        window.resize(fitted);
}

void fitEveryWindow(QApplication& app)
{
    // The application is the filter's parent and deletes it.
    app.installEventFilter(new FirstShowFit(&app));
}

} // namespace ScreenFit
