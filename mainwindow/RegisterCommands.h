#pragma once

class MainWindow;

// Makes the "Tabelas" items of the reference registers open their register windows.
void installRegisterCommands(MainWindow& window);
