/*
 * Compares a live Firebird database with the schema script built into the program, and reports or
 * fills the gaps. The declared tables, indexes and sequences are pulled out of the script text
 * with regular expressions, while catalogue queries collect what exists. Names on both sides are
 * put in capitals, so plain set look-ups decide what is absent. missing() only reads; addMissing()
 * runs the script's own statement for each absent object. Neither needs the other to be called
 * first.
 */
#include "SchemaCheck.h"

#include "DatabaseCreator.h"
#include "SqlScript.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace SchemaCheck {

// Reads each table body line by line, so the script has to keep one column to a line and no
// semicolon inside the body. A table declared twice keeps the later list.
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
            // A column line is a name with something after it: "ID INTEGER NOT NULL," yields ID,
            // while an empty line yields nothing. Table constraints have the same shape, so their
            // leading keyword is what rules them out.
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
    // The catalogue pads names with blanks, which would defeat the comparison without trim().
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
        // A missing table is listed once under its own name, without its columns.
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

QVector<Addition> declaredAdditions(const QString& script)
{
    // "create unique descending index IX_A on T (B)" yields IX_A; the anchor means the statement
    // has to begin with CREATE.
    static const QRegularExpression index(
        QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+("?)(\w+)\1\s)"),
        QRegularExpression::CaseInsensitiveOption);
    // The name has to end the statement: CREATE SEQUENCE S is taken, one with further clauses is
    // not.
    static const QRegularExpression sequence(QStringLiteral(R"(^CREATE\s+(?:SEQUENCE|GENERATOR)\s+("?)(\w+)\1\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QVector<Addition> additions;
    for (const QString& statement : splitSqlScript(script)) {
        const QString text = statement.trimmed();
        if (const QRegularExpressionMatch m = index.match(text); m.hasMatch())
            additions.append({Addition::Kind::Index, m.captured(2).toUpper(), text});
        else if (const QRegularExpressionMatch m = sequence.match(text); m.hasMatch())
            additions.append({Addition::Kind::Sequence, m.captured(2).toUpper(), text});
    }
    return additions;
}

QStringList addMissing(const QSqlDatabase& db, QStringList* errors)
{
    auto names = [&db, errors](const QString& sql) -> std::optional<QSet<QString>> {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            if (errors)
                *errors << q.lastError().databaseText();
            return std::nullopt;
        }
        QSet<QString> found;
        while (q.next())
            found.insert(q.value(0).toString().toUpper());
        return found;
    };
    const std::optional<QSet<QString>> indexes = names(QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES"));
    const std::optional<QSet<QString>> sequences =
        names(QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS"));
    // Both lists must have been read before anything is created: a failed reading taken for an
    // empty list would make every declared object seem missing.
    if (!indexes || !sequences)
        return {};
    QStringList created;
    for (const Addition& a : declaredAdditions(DatabaseCreator::schemaScript())) {
        const QSet<QString>& present = a.kind == Addition::Kind::Index ? *indexes : *sequences;
        if (present.contains(a.name))
            continue;
        // A refused statement is noted and the loop goes on, so one failure does not hold back the
        // objects after it.
        QSqlQuery q(db);
        if (q.exec(a.statement))
            created << a.name;
        else if (errors)
            *errors << a.name + QStringLiteral(": ") + q.lastError().databaseText();
    }
    return created;
}

} // namespace SchemaCheck
