#pragma once

class WindowRegistry;

// The contract's phase history (TForm115) and the contracts overview (TForm5).
void registerPhaseAndOverviewWindows(WindowRegistry& registry);
