/*
 * Looks up one trimmed ini value and lets DataFolder turn it into a path.
 */
#include "MailSettingsFile.h"

#include "ini/IniFile.h"
#include "paths/DataFolder.h"

QString mailCaFile(const IniFile& ini)
{
    const QString named = ini.value(QStringLiteral("Email"), QStringLiteral("CertificadoCA")).trimmed();
    return named.isEmpty() ? QString() : DataFolder::resolve(named);
}
