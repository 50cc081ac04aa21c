/*
 * Writes settings to the ini file and turns a failed write into one error message for the user,
 * while the caller gets false. Both write functions leave the wording to the text builders at the
 * end.
 */
#include "SettingWrite.h"

#include "Prompter.h"
#include "ini/IniFile.h"

#include <QDir>

bool writeSetting(IniFile& ini, const QString& section, const QString& key, const QString& value)
{
    QString error;
    if (ini.write(section, key, value, &error))
        return true;
    // With no Prompter nothing is shown, and the false result is the only sign of the failure.
    if (Prompter* p = Prompter::instance())
        p->error(settingNotWrittenText(key, ini.path(), error));
    return false;
}

bool saveSettings(IniFile& ini)
{
    QString error;
    if (ini.save(&error))
        return true;
    if (Prompter* p = Prompter::instance())
        p->error(settingsNotWrittenText(ini.path(), error));
    return false;
}

QString settingsNotWrittenText(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar as configurações em %1: %2")
        .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? QStringLiteral("erro desconhecido") : reason);
}

QString settingNotWrittenText(const QString& key, const QString& path, const QString& reason)
{
    // The three-argument arg fills all places in one pass, so a "%2" inside a key or path stays
    // plain text.
    return QStringLiteral("Não foi possível gravar a configuração \"%1\" em %2: %3")
        .arg(key, QDir::toNativeSeparators(path), reason.isEmpty() ? QStringLiteral("erro desconhecido") : reason);
}
