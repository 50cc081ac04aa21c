/*
 * Builds a mail's body text, ending the last line too with CR LF.
 */
#include "AlertMail.h"

QString AlertMail::text() const
{
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}
