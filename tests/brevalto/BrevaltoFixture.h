#pragma once

#include "TestDatabase.h"

#include <QStringList>
#include <QTest>
#include <QVariantMap>

// Settings a database mails with through the mail script: enough for the alerts program to walk it.
inline QVariantMap phpSettings(const QString& admin)
{
    return {{QStringLiteral("EMAILADMI"), admin}, {QStringLiteral("MODOSERVE"), QStringLiteral("PHP")},
            {QStringLiteral("SERVEPHP"), QStringLiteral("http://127.0.0.1:1/mail")}};
}

// Sets columns of the settings row every database starts with.
inline bool setSettings(TestDatabase& db, const QVariantMap& columns)
{
    QStringList sets;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    return sets.isEmpty() || db.exec(QStringLiteral("UPDATE CONFIGURA SET ") + sets.join(QStringLiteral(", ")), values);
}

// Pele.ini lines listing databases in the given slots.
inline QStringList databaseSlots(const QList<QPair<int, QString>>& entries, const QString& tempo = {})
{
    QStringList lines{QStringLiteral("[Base Dados]")};
    for (const auto& [slot, path] : entries)
        lines << QStringLiteral("Caminho%1=%2").arg(slot, 2, 10, QLatin1Char('0')).arg(path);
    if (!tempo.isNull())
        lines << QStringLiteral("[TempoAlerta]") << QStringLiteral("Tempo=") + tempo;
    return lines;
}
