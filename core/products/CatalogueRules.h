#pragma once

#include "values/Money.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a row of the product catalogue (PRODUTOS) must be before it is stored, wherever it comes
// from: the catalogue window or a workbook import.
namespace CatalogueRules {

// Widths of the text columns, in characters.
inline constexpr int CodigoWidth = 20;
inline constexpr int DescricaoWidth = 120;
inline constexpr int NcmWidth = 20;
inline constexpr int UnidadeWidth = 8;

struct Product {
    QString codigo;
    QString descricao;
    QString descCompleta;   // the full description (a text blob: no width)
    QString ncm;
    QString unidade;
    std::optional<Money> valorBase;
};

// The texts cut to their columns' widths, as the catalogue stores them.
Product cutToWidths(Product product);

// What cutToWidths cuts of the product, one phrase a text ("descrição curta cortada em 120
// caracteres"); the code is named too, though an import leaves such a row out instead.
QStringList cutTexts(const Product& product);

// Why the product cannot be stored ("" when it can): a missing code or short description, or a
// character the database cannot hold.
QString refusal(const Product& product);

} // namespace CatalogueRules
