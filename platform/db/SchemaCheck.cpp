#include "SchemaCheck.h"

#include "DatabaseCreator.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace SchemaCheck {

QMap<QString, QStringList> declaredColumns(const QString& script)
{
    QMap<QString, QStringList> tables;
    static const QRegularExpression table(QStringLiteral(R"(CREATE\s+TABLE\s+("?)(\w+)\1\s*\(([^;]*)\)\s*;)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral(R"(^\s*("?)(\w+)\1\s+\S)"));
    static const QSet<QString> notColumns{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                          QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
    for (auto it = table.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList columns;
        for (const QString& line : m.captured(3).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1String("--")))
                continue;
            const QRegularExpressionMatch c = column.match(line);
            if (c.hasMatch() && !notColumns.contains(c.captured(2).toUpper()))
                columns << c.captured(2).toUpper();
        }
        tables.insert(m.captured(2).toUpper(), columns);
    }
    return tables;
}

QStringList missing(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                               "where RDB$SYSTEM_FLAG = 0 or RDB$SYSTEM_FLAG is null"))) {
        if (error)
            *error = q.lastError().databaseText();
        return {};
    }
    QHash<QString, QSet<QString>> present;
    while (q.next())
        present[q.value(0).toString().toUpper()].insert(q.value(1).toString().toUpper());
    const QMap<QString, QStringList> declared = declaredColumns(DatabaseCreator::schemaScript());
    QStringList lacking;
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        const auto found = present.constFind(it.key());
        if (found == present.cend()) {
            lacking << it.key();
            continue;
        }
        for (const QString& c : it.value())
            if (!found->contains(c))
                lacking << it.key() + QLatin1Char('.') + c;
    }
    return lacking;
}

} // namespace SchemaCheck
