#pragma once

#include "values/Money.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The product catalogue's search, a contract's product lines as the printed list values them,
// and the lines of the chosen entities with their lowest prices. Plain rules over a database
// connection; the windows only show what these return.

namespace ProductSearch {
// The catalogue rows whose code or short description holds the typed text, in any case, ordered
// by the short description; its one parameter is :produto.
QString statement();
// :produto for the typed text: "%" + the text trimmed and in capitals + "%" (empty: every row).
QString pattern(const QString& typed);
// Whether the catalogue holds exactly this code (case counting).
bool exists(QSqlDatabase db, const QString& codigo);
} // namespace ProductSearch

// The values of a product line as the printed list gives them, from the line's own values and the
// sums of its requests (S requested, F supplied, M the plain mean of the requests' unit prices, 0
// without requests). Unlike the window's figures nothing is rounded, and once any request exists
// the contracted and remaining quantities are valued at M rather than at the contractual price.
struct PrintLineFigures {
    double vlMedio = 0;
    double fornecido = 0;
    double solicitado = 0;    // requested and not yet supplied
    double vlFornecido = 0;
    double vlSolicita = 0;
    double vlQtdade = 0;
    double qtRestac = 0;      // not yet requested
    double vlRestac = 0;
    double vlTotal = 0;
};
PrintLineFigures printLineFigures(double valorUnit, double quantidade, double supplied, double meanPrice,
                                  double requested);

struct ContractKey {
    int ano = 0;
    QString contrato;
    QString entidade;
};

// One line of the printed list of a contract's products.
struct PrintedProductLine {
    int regProduto = 0;
    QString licitacao, codigo, observacao;
    double valorUnit = 0;
    double quantidade = 0;
    QString descricao, ncm, unidade;   // empty when the code is not in the catalogue
    PrintLineFigures figures;
};

namespace ContractProducts {
// "Relação com resto a fornecer" keeps only the lines with a quantity still to request.
inline bool hasRemainder(const PrintLineFigures& f) { return f.qtRestac > 0; }
// The contract's lines with their products and request sums, read in one select, in the order
// they were registered; `onlyRemainder` leaves out the lines with nothing left. *ok false when
// the select failed (the list is then empty).
QList<PrintedProductLine> printedLines(QSqlDatabase db, const ContractKey& key, bool onlyRemainder, bool* ok = nullptr);
// Deletes the line and its requests and supplies in one transaction; "" or the reason it failed.
QString removeLine(QSqlDatabase db, const QVariant& regProduto);
} // namespace ContractProducts

// One line of a contract of a chosen entity, with its product.
struct EntityProductRow {
    int regProduto = 0;
    QString entidade;
    int ano = 0;
    QString contrato, licitacao, codigo, observacao;
    Money valorUnit;
    Money quantidade;
    QString descricao, unidade;
};

enum class EntityProductOrder { Entidade, Contrato, Codigo, Descricao };

struct EntityProductQuery {
    QStringList entities;           // in the order of the list
    bool onlyActive = true;         // contracts whose phase is not closed (ATIVO other than 1)
    QString restrictToUser;         // not empty: only contracts of this user's business units
};

namespace EntityProducts {
// One select per entity, each line joined to its product; *ok false when one failed (the rows
// read before stay).
QList<EntityProductRow> rows(QSqlDatabase db, const EntityProductQuery& query, bool* ok = nullptr);
// The lowest unit price of every code, over the rows in their order (the first price of a code,
// lowered only by a strictly lower one).
QHash<QString, Money> lowestPrices(const QList<EntityProductRow>& rows);
// "Menor preço ÚNICO": drops every row priced above its code's lowest price; ties all stay.
void keepLowestOnly(QList<EntityProductRow>& rows);
// The four orders; `priceSecond` ("Menor preço") adds the unit price after the code or the
// description. Rows that compare equal keep their order.
void order(QList<EntityProductRow>& rows, EntityProductOrder by, bool priceSecond);
} // namespace EntityProducts
