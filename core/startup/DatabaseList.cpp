#include "DatabaseList.h"

#include "ini/IniFile.h"
#include "settings/SettingWrite.h"

namespace {
const QString kSection = QStringLiteral("Base Dados");

QString key(const char* prefix, int n)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString DatabaseEntry::label() const
{
    return QStringLiteral("%1 %2").arg(number, 2, 10, QLatin1Char('0')).arg(name);
}

QVector<DatabaseEntry> verbases(IniFile& ini)
{
    const QString old = ini.value(kSection, QStringLiteral("Caminho"));
    bool changed = false;
    if (!old.isEmpty()) {
        ini.remove(kSection, QStringLiteral("Caminho"));
        changed = true;
    }
    if (ini.value(kSection, key("Caminho", 0)).isEmpty()) {
        ini.setValue(kSection, key("Nome", 0), QStringLiteral("Base Principal"));
        // Relative to the data folder, as the Windows programs wrote it next to the executable.
        ini.setValue(kSection, key("Caminho", 0), old.isEmpty() ? QStringLiteral("Dados\\VELMORA.FDB") : old);
        changed = true;
    }
    if (changed)
        saveSettings(ini);  // a file that cannot be written keeps the list in memory only, and the user is told
    QVector<DatabaseEntry> entries;
    for (int n = 0; n <= 99; ++n) {
        const QString path = ini.value(kSection, key("Caminho", n));
        if (path.isEmpty())
            continue;
        entries.append({n, path, ini.value(kSection, key("Nome", n))});
    }
    return entries;
}

int entryNumberOf(const QString& listText)
{
    bool ok = false;
    const int n = listText.left(2).toInt(&ok);
    return ok && n >= 0 && n <= 99 ? n : 0;
}
