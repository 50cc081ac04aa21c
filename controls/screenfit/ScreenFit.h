#pragma once

#include <QMargins>
#include <QRect>

class QApplication;
class QWidget;

// A window opens no larger than its screen's available area (the desktop less its panels) with the
// frame the window manager puts around it, so that its title bar and its bottom buttons are both
// on the screen. Windows keep the size they ask for wherever that fits.
namespace ScreenFit {

// The title bar and borders counted for a window whose frame the window manager has not told yet.
QMargins usualFrame();

// The frame counted for `window`: its own once it has been shown, or that of its owner, and never
// less than the usual one (a window's frame is only known after it is on the screen).
QMargins frameOf(const QWidget& window);

// What the contents of `window` may fill on its screen: the available area less the frame.
QRect contentsArea(const QWidget& window);

// Shrinks `window` to its contents area where it is wider or taller.
void fit(QWidget& window);

// Fits every window of the program the first time it is shown; later sizes are the user's.
void fitEveryWindow(QApplication& app);

} // namespace ScreenFit
