#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the print and file dialogs, the edits' context
// menus) in Brazilian Portuguese, from the translations Debian installs with Qt
// (qt6-translations-l10n). Every program calls it at start-up, after creating its application.
// False when the catalogue is not installed: Qt's texts then stay in English.
bool installQtTranslations(QCoreApplication& app);
