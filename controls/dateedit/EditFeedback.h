#pragma once

#include <functional>

// The system's default beep with which the edits refuse input when the window assigned no
// handler of its own. Tests swap it for a counter.
namespace EditFeedback {

void beep();
// Replaces the beep; an empty function restores the default one.
void setBeepHandler(std::function<void()> handler);

} // namespace EditFeedback
