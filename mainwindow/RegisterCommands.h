#pragma once

class WindowRegistry;

// The openers of the register windows: the reference registers, the business units and the
// variations of an indicator.
void registerReferenceWindows(WindowRegistry& registry);
