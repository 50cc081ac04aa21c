/*
 * Checks and trims a catalogue row in memory, with no database access. Callers cut a copy and pass
 * that to refusal, but must keep the uncut product for cutTexts, which finds nothing to report
 * once the texts have been shortened.
 */
#include "CatalogueRules.h"

#include "values/Win1252.h"

namespace CatalogueRules {

Product cutToWidths(Product p)
{
    p.codigo.truncate(CodigoWidth);
    p.descricao.truncate(DescricaoWidth);
    p.ncm.truncate(NcmWidth);
    p.unidade.truncate(UnidadeWidth);
    return p;
}

QStringList cutTexts(const Product& p)
{
    QStringList cuts;
    if (p.codigo.size() > CodigoWidth)
        cuts << QStringLiteral("código cortado em %1 caracteres").arg(CodigoWidth);
    if (p.descricao.size() > DescricaoWidth)
        cuts << QStringLiteral("descrição curta cortada em %1 caracteres").arg(DescricaoWidth);
    if (p.ncm.size() > NcmWidth)
        cuts << QStringLiteral("NCM cortado em %1 caracteres").arg(NcmWidth);
    if (p.unidade.size() > UnidadeWidth)
        cuts << QStringLiteral("unidade cortada em %1 caracteres").arg(UnidadeWidth);
    return cuts;
}

QString refusal(const Product& p)
{
    if (p.codigo.trimmed().isEmpty())
        return QStringLiteral("código não informado");
    if (p.descricao.trimmed().isEmpty())
        return QStringLiteral("descrição curta não informada");
    // The full description is checked too, though it has no width. Because the import passes the
    // cut product, a character beyond a column's width cannot cause a refusal.
    for (const QString* text : {&p.codigo, &p.descricao, &p.descCompleta, &p.ncm, &p.unidade}) {
        const QChar c = Win1252::firstUnencodable(*text);
        if (!c.isNull())
            return QStringLiteral("o caractere \"%1\" não é aceito pela base de dados").arg(c);
    }
    return {};
}

} // namespace CatalogueRules
