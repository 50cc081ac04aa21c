#pragma once

class WindowRegistry;

// The entity register and the windows of an entity's and a contract's people: their openers.
void registerEntityWindows(WindowRegistry& registry);
