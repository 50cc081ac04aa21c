#pragma once

#include <QString>

#include <functional>

class QWidget;

// The system's default beep with which the edits refuse input when the window assigned no
// handler of its own. Tests swap it for a counter.
namespace EditFeedback {

void beep();
// Replaces the beep; an empty function restores the default one.
void setBeepHandler(std::function<void()> handler);

// A value refused by the edit that holds it, with the words for the user. The programs (and
// tests) hand it to whoever talks to the user; without a handler it beeps.
void refuse(QWidget* edit, const QString& message);
void setRefusalHandler(std::function<void(QWidget* edit, const QString& message)> handler);

} // namespace EditFeedback
