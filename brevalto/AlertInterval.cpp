/*
 * Turns the ini text into a usable number of minutes and back, replacing on disk what parse
 * refuses.
 */
#include "AlertInterval.h"
#include "settings/SettingWrite.h"

#include "ini/IniFile.h"

namespace {
const QString kSection = QStringLiteral("TempoAlerta");
const QString kKey = QStringLiteral("Tempo");
} // namespace

namespace AlertInterval {

std::optional<int> parse(const QString& text)
{
    bool ok = false;
    // " 90 " gives 90; an empty text, "1.5" or a number beyond int clears ok.
    const int minutes = text.trimmed().toInt(&ok);
    if (!ok || minutes <= 0)
        return std::nullopt;
    return minutes;
}

int read(IniFile& ini)
{
    if (const auto minutes = parse(ini.value(kSection, kKey)))
        return *minutes;
    // 120 is returned even if this write fails.
    write(ini, kDefaultMinutes);
    return kDefaultMinutes;
}

bool write(IniFile& ini, int minutes)
{
    return writeSetting(ini, kSection, kKey, QString::number(minutes));
}

} // namespace AlertInterval
