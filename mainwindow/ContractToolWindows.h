#pragma once

class MainWindow;
class WindowRegistry;

// The openers of the contract tools: document paths (TForm62), selected contracts (TForm28),
// mass replacement of managers (TForm104) and batch deletion of contracts (TForm132).
void registerContractToolWindows(WindowRegistry& registry);

// After a batch deletion: when the contract on screen was among the deleted, the main window
// moves to the last contract of the user's units; otherwise nothing on screen changed.
void refreshAfterContractDeletion(MainWindow& window);
