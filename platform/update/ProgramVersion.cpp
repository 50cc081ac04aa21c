/*
 * Reports the version text compiled in by the build and compares dotted version texts. A text is
 * first cut into numbers; one that cannot be cut this way gets no order at all, so isNewer()
 * answers false for it.
 */
#include "ProgramVersion.h"

#include <QList>
#include <QStringList>

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must come from the build"
#endif

namespace ProgramVersion {

QString fileVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

QString VerificaVersaoArquivo(const QString& key)
{
    static const QStringList known = {
        QStringLiteral("CompanyName"), QStringLiteral("FileDescription"), QStringLiteral("FileVersion"),
        QStringLiteral("InternalName"), QStringLiteral("LegalCopyright"), QStringLiteral("LegalTradeMarks"),
        QStringLiteral("OriginalFilename"), QStringLiteral("ProductName"), QStringLiteral("ProductVersion"),
        QStringLiteral("Comments")};
    if (!known.contains(key, Qt::CaseInsensitive))
        return QStringLiteral("?????");
    if (key.compare(QLatin1String("FileVersion"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("ProductVersion"), Qt::CaseInsensitive) == 0)
        return fileVersion();
    if (key.compare(QLatin1String("ProductName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Quorvane");
    return {};
}

namespace {

std::optional<QList<quint64>> parts(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QList<quint64> out;
    for (const QString& part : t.split(QLatin1Char('.'))) {
        // The empty test refuses "3..0" and "3."; the limit of nine digits keeps a part at
        // 999999999 or less, so the conversion to quint64 cannot overflow.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        out << part.toULongLong();
    }
    return out;
}

} // namespace

std::optional<int> compare(const QString& a, const QString& b)
{
    const auto pa = parts(a);
    const auto pb = parts(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 x = i < pa->size() ? pa->at(i) : 0;
        const quint64 y = i < pb->size() ? pb->at(i) : 0;
        // The first differing part decides: "3.10" against "3.9" is equal at 3, then 10 against 9
        // gives 1, where a text comparison would say the opposite.
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString& candidate, const QString& current)
{
    const auto c = compare(candidate, current);
    return c && *c > 0;
}

} // namespace ProgramVersion
