#pragma once

#include <QString>

class IniFile;

// Writes one setting of Pele.ini through (the old programs' write-through). A file that cannot be
// written (full disk, no permission) keeps its old contents, and the user is told which setting
// was not kept and why, through the Prompter, instead of finding it gone at the next start; the
// value stays in memory for this run. False when the file was not written.
bool writeSetting(IniFile& ini, const QString& section, const QString& key, const QString& value);

// The text told when a setting could not be written.
QString settingNotWrittenText(const QString& key, const QString& path, const QString& reason);
