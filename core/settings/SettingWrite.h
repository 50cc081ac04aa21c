#pragma once

#include <QString>

class IniFile;

// Writes one setting of Pele.ini through (the old programs' write-through), over what the other
// programs wrote meanwhile. A file that cannot be written (full disk, no permission, another
// program's write that does not end, a file that cannot be read) keeps its old contents, and the
// user is told which setting was not kept and why, through the Prompter, instead of finding it
// gone at the next start; the value stays in memory for this run and goes with the next save.
// False when the file was not written.
bool writeSetting(IniFile& ini, const QString& section, const QString& key, const QString& value);

// Saves the changes made in `ini` since its last save; told as writeSetting tells.
bool saveSettings(IniFile& ini);

// The texts told when a setting, or the changes of a whole copy, could not be written.
QString settingsNotWrittenText(const QString& path, const QString& reason);
QString settingNotWrittenText(const QString& key, const QString& path, const QString& reason);
