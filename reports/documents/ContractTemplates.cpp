/*
 * Fills contract templates by building a table of placeholder texts and merging it into the
 * template's RTF.
 */
#include "ContractTemplates.h"

#include "rtf/RichText.h"
#include "rtf/RtfMerge.h"
#include "rtf/RtfWriter.h"
#include "startup/Utilities.h"
#include "values/Clock.h"

#include <QTemporaryDir>
#include <QTextDocument>

namespace ContractTemplates {

QString signatureDateText(const QDate& date)
{
    const QDate d = date.isValid() ? date : Clock::today();
    // The year is padded to four digits, so 987 is written as 0987.
    return QStringLiteral("%1 de %2 de %3").arg(d.day()).arg(NomeMes(d.month())).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QHash<QString, QString> placeholders(const QDate& signature, const QStringList& values)
{
    QHash<QString, QString> out;
    out.insert(QStringLiteral("#dt#"), signatureDateText(signature));
    // Placeholders count from 1 and the list from 0: #campo1# takes values[0] and #campo36# takes
    // values[35].
    for (int n = 1; n <= FieldCount; ++n)
        out.insert(QStringLiteral("#campo%1#").arg(n), values.value(n - 1));
    return out;
}

std::optional<QByteArray> merge(const QByteArray& modelo, const QDate& signature, const QStringList& values)
{
    if (RichtToStr(modelo).isEmpty())
        return std::nullopt;
    QByteArray rtf = modelo;
    if (!Rtf::isRtf(modelo)) {
        QTextDocument document;
        Rtf::read(modelo, &document);
        rtf = Rtf::write(&document);
    }
    return Rtf::mergePlaceholders(rtf, placeholders(signature, values));
}

QString workFilePath()
{
    // Being static, the folder is created once and every call returns the same path; it is removed
    // at normal program exit. An empty path means it could not be created.
    static QTemporaryDir folder;
    return folder.isValid() ? folder.filePath(QStringLiteral("MINUTA.rtf")) : QString();
}

} // namespace ContractTemplates
