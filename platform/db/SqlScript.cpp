/*
 * Cuts a script into trimmed statements in one pass, with two quote flags that carry over from
 * line to line. Empty statements are dropped, and a last one without a semicolon still counts.
 */
#include "SqlScript.h"

QStringList splitSqlScript(const QString& script)
{
    QStringList out;
    QString current;
    bool inQuote = false;
    bool inDoubleQuote = false;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.endsWith(QLatin1Char('\r')) ? rawLine.chopped(1) : rawLine;
        if (!inQuote && !inDoubleQuote && line.trimmed().startsWith(QLatin1String("--")))
            continue;
        for (const QChar c : line) {
            // A doubled quote inside a literal flips the flag twice, so in 'a'';b' the semicolon
            // still counts as quoted.
            if (c == QLatin1Char('\'') && !inDoubleQuote)
                inQuote = !inQuote;
            else if (c == QLatin1Char('"') && !inQuote)
                inDoubleQuote = !inDoubleQuote;
            if (c == QLatin1Char(';') && !inQuote && !inDoubleQuote) {
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
            } else {
                current += c;
            }
        }
        current += QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}
