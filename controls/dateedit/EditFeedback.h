#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the edits tell the user that they refused something. A beep alone is not heard on most
// desktops, so a refusal also shows its reason at the field (a tool tip under it) and on the
// window's status line when the window has one. Tests swap the beep and the whole telling.
namespace EditFeedback {

void beep();
// Replaces the beep; an empty function restores the default one.
void setBeepHandler(std::function<void()> handler);

// Whether a refusal sounds: the keys dropped because the field is full are silent.
enum class Sound { Beep, Silent };

// Something typed, pasted or left in the edit was refused, with the words for the user. Without
// a handler: the beep (unless silent), the reason in a tool tip at the edit and on the window's
// status line.
void refuse(QWidget* edit, const QString& message, Sound sound = Sound::Beep);
void setRefusalHandler(std::function<void(QWidget* edit, const QString& message)> handler);

// The reason shown at a field, as the default refusal shows it; it goes away by itself after a
// few seconds, when the field loses the focus or when the field accepts a key.
void showReason(QWidget* edit, const QString& message);
void hideReason(QWidget* edit);
// The reason shown now, and at which field (empty and null when none is shown).
QString shownReason();
QWidget* shownReasonField();

} // namespace EditFeedback
