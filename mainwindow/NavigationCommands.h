#pragma once

class WindowRegistry;

// The main window's commands that move between contracts and pages (page buttons, search,
// filter, the documents' and tender notice's "Ver", the export of the "Lista" page) and the
// opener of the contract filter window TForm21.
void addNavigationCommands(WindowRegistry& registry);
