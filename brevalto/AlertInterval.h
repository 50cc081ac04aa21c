#pragma once

#include <QString>
#include <optional>

class IniFile;

// The minutes between two walks over the databases: Pele.ini [TempoAlerta] Tempo, shown and
// changed in the window's interval box.
namespace AlertInterval {

constexpr int kDefaultMinutes = 120;

// The minutes a text gives: a whole number above zero. Nothing otherwise, as a walk that starts
// again as soon as it ends would keep the databases and the mail server busy for ever.
std::optional<int> parse(const QString& text);

// Reads Tempo; a missing, empty or unusable one is written back as 120 and 120 is used.
int read(IniFile& ini);

// Writes Tempo; false when Pele.ini could not be written (the user is told why).
bool write(IniFile& ini, int minutes);

} // namespace AlertInterval
