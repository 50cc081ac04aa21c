/*
 * Holds the rules and database work of tenders: choosing winners among bids, refusing commands on
 * a closed tender, numbering, deletions, generating bids and building the report query. Changes
 * that span several statements run inside one transaction, and each statement reports its own
 * error text, so a failure part way leaves the data as it was. Bids live in LOTEENTIDADE, while
 * the winner of each product is written onto its row in LOTELICITA; removing a bid therefore has
 * to deal with both tables. Choosing a winner and checking for closure use no database, and the
 * callers supply the data.
 */
#include "TenderRules.h"

#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace TenderRules {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Null stays distinct from zero. The value goes through its text rather than a double, so decimal
// digits are not lost to binary rounding.
std::optional<Money> readMoney(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Money::fromDecimalText(v.toString().trimmed());
}

QString moneyText(const Money& m)
{
    return m.toPlainString();
}

// Runs a statement with its values bound in order; false and *error on failure.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    // Set before the statement runs, this asks the driver for numbers as text with all their
    // digits, which readMoney relies on.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Values go to the question marks by position, so the list must follow their order in the SQL
    // text.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    return run(q, sql, values, error);
}

// Runs `work` in one transaction: committed when it succeeds, rolled back otherwise.
template <class Work>
bool inTransaction(QSqlDatabase& db, QString* error, Work work)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The work has already put its own cause in *error, so only the rollback is left to do.
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // The text is read before the rollback, which could replace the connection's last error.
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// A withdrawn award is left with the empty text as its entity, not null: a bound null QString
// would store null.
const QString kNoEntity = QStringLiteral("");

// The withdrawal of an award, kept while something of the product was supplied.
const QString kWithdraw = QStringLiteral(
    "Update LoteLicita Set Valor=0, Indice=0, Vinculo=0, Entidade= ? where (Lote = ?) and (Numero = ?) "
    "and (Entidade = ?) and ((Fornecido=0) or (Fornecido is null))");

} // namespace

// ---- the award ---------------------------------------------------------------------------------

std::optional<Award> award(const QVector<Bid>& bids)
{
    // Lowest price wins, then the higher indice, then the lower vinculo. The sort settles the last
    // tie, because a later equal bid does not replace an earlier one. With (vinculo 1, 100.00,
    // indice 0), (2, 90.00, 1) and (3, 90.00, 2), the second beats the first on price and the
    // third beats the second on indice; had both indices been 1, vinculo 2 would have kept the
    // award.
    QVector<Bid> ordered = bids;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Bid& a, const Bid& b) { return a.vinculo < b.vinculo; });
    std::optional<Award> best;
    for (const Bid& bid : ordered) {
        // A missing, zero or negative price is no bid; without this test a zero would beat every
        // real price.
        if (!bid.valor || *bid.valor <= Money())
            continue;
        const bool take = !best || *bid.valor < best->valor || (*bid.valor == best->valor && bid.indice > best->indice);
        if (take)
            best = Award{bid.vinculo, bid.entidade, *bid.valor, bid.indice};
    }
    // Empty when no bid had a positive price.
    return best;
}

// ---- the closed guard ----------------------------------------------------------------------------

WhenClosed whenClosed(Command command)
{
    // The switch has no default, so a compiler that checks enumerations can point out a new
    // command that was not given a rule here.
    switch (command) {
    case Command::DeleteTender:
    case Command::NewLot:
    case Command::DeleteLot:
    case Command::LotProducts:
    case Command::NewParticipant:
    case Command::DeleteParticipant:
    case Command::ZeroBid:
    case Command::SaveBid:
    case Command::Award:
        return WhenClosed::Refused;
    case Command::GenerateBids:
        return WhenClosed::Nothing;
    case Command::SaveTender:
    case Command::SaveLot:
    case Command::SaveParticipant:
    case Command::TieBreakIndex:
    case Command::PickEntity:
    case Command::Reports:
        return WhenClosed::Available;
    }
    return WhenClosed::Available;
}

QString closedMessage(const QDate& closedOn)
{
    return QStringLiteral("Licitação com o status de encerrada em ") + closedOn.toString(kDateFormat);
}

// Three outcomes: a message means refuse and show it, an empty text with *silent false means go
// ahead, and an empty text with *silent true means stop without a word. A caller that passes no
// silent pointer cannot tell the last two apart, which matters for GenerateBids.
QString closedGuard(Command command, const QDate& closedOn, bool* silent)
{
    if (silent)
        *silent = false;
    // A null closing date means the tender is still open, so every command passes.
    if (closedOn.isNull())
        return {};
    switch (whenClosed(command)) {
    case WhenClosed::Refused:
        return closedMessage(closedOn);
    case WhenClosed::Nothing:
        if (silent)
            *silent = true;
        return {};
    case WhenClosed::Available:
        return {};
    }
    return {};
}

QString tenderCheck(const QString& numero)
{
    return numero.trimmed().isEmpty() ? QStringLiteral("Primeiro cadastre uma licitação!") : QString();
}

// ---- numbering -----------------------------------------------------------------------------------

qint64 nextVinculo(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Max over an empty table still returns one row, holding null, which counts as 0 and gives 1;
    // a highest number of 41 gives 42. A failed query gives 1 too.
    if (!Database::exec(q, QStringLiteral("select Max(Vinculo) as Ultimo From EntidadeLicita")) || !q.next())
        return 1;
    const QVariant last = q.value(0);
    return (last.isNull() ? 0 : last.toLongLong()) + 1;
}

qint64 freeVinculo(const QSqlDatabase& db, qint64 wanted)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from EntidadeLicita where Vinculo = ?"));
    q.bindValue(0, wanted);
    // The wanted number is kept only when it is positive and the count proves it unused; a failed
    // count is treated like a number already taken.
    if (wanted > 0 && Database::exec(q) && q.next() && q.value(0).toInt() == 0)
        return wanted;
    // With 5 wanted but taken and 9 the highest, the result is 10. The maximum keeps the result
    // from falling below the number asked for.
    return std::max(wanted, nextVinculo(db));
}

// ---- lots ------------------------------------------------------------------------------------------

QString lotNumberRefusal(const QSqlDatabase& db, const QString& numero, const QString& storedLote, const QString& lote)
{
    if (lote.trimmed().isEmpty())
        return QStringLiteral("Informe o número do lote.");
    // An empty stored number means a lot not saved before, which has nothing attached yet. The
    // comparison is exact, so a change in spaces alone counts as a new number.
    if (storedLote.isEmpty() || storedLote == lote)
        return {};
    // The products and bids name their lot by its number: under a new number they would be left
    // behind, belonging to no lot.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // RDB$DATABASE is Firebird's system table with a single row, used here to get the sum of both
    // counts in one result; the two values are therefore bound twice.
    q.prepare(QStringLiteral("select (select count(*) from LOTELICITA where (NUMERO = ?) and (LOTE = ?)) + "
                             "(select count(*) from LOTEENTIDADE where (NUMERO = ?) and (LOTE = ?)) from RDB$DATABASE"));
    for (const QString& v : {numero, storedLote, numero, storedLote})
        q.addBindValue(v);
    // Only a count that succeeded and came to zero allows the change; if the query fails, the new
    // number is refused as though the lot were in use.
    const bool counted = Database::exec(q) && q.next();
    if (counted && q.value(0).toLongLong() == 0)
        return {};
    return QStringLiteral("O lote %1 tem produtos ou propostas cadastrados: o número do lote não pode ser alterado.")
        .arg(storedLote);
}

// ---- deletions -----------------------------------------------------------------------------------

bool deleteTender(QSqlDatabase db, const QString& numero, QString* error)
{
    // The db parameter is a handle to the caller's connection, so its copy works in the same
    // transaction. The && chain stops at the first failure, and the rollback then restores the
    // rows already deleted; the tender's own row goes last.
    return inTransaction(db, error, [&] {
        const QVariantList key{numero};
        return exec(db, QStringLiteral("DELETE FROM DATALICITA where (NUMERO = ?)"), key, error)
               && exec(db, QStringLiteral("DELETE FROM LOTELICITA where (NUMERO = ?)"), key, error)
               && exec(db, QStringLiteral("DELETE FROM LOTEENTIDADE where (NUMERO = ?)"), key, error)
               && exec(db, QStringLiteral("DELETE FROM LICITACAO where (NUMERO = ?)"), key, error);
    });
}

bool deleteLot(QSqlDatabase db, const QString& numero, const QString& lote, QString* error)
{
    // The lot's rows in all three tables go together or not at all; the tender itself stays.
    return inTransaction(db, error, [&] {
        const QVariantList key{numero, lote};
        return exec(db, QStringLiteral("DELETE FROM LOTELICITA where (NUMERO = ?) and (LOTE = ?)"), key, error)
               && exec(db, QStringLiteral("DELETE FROM LOTEENTIDADE where (NUMERO = ?) and (LOTE = ?)"), key, error)
               && exec(db, QStringLiteral("DELETE FROM DATALICITA where (NUMERO = ?) and (LOTE = ?)"), key, error);
    });
}

bool zeroBid(QSqlDatabase db, const BidKey& bid, QString* error)
{
    return inTransaction(db, error, [&] {
        // The award is withdrawn only if this entity holds it and nothing was supplied. An update
        // that matches no row still succeeds, so the bid is deleted even when it had not won or
        // when its award is kept.
        return exec(db,
                    QStringLiteral("Update LoteLicita Set Valor=0, Indice=0, Vinculo=0, Entidade= ? where (Lote = ?) "
                                   "and (Numero = ?) and (Produto = ?) and (Entidade = ?) "
                                   "and ((Fornecido=0) or (Fornecido is null))"),
                    {kNoEntity, bid.lote, bid.numero, bid.produto, bid.entidade}, error)
               && exec(db,
                       QStringLiteral("DELETE FROM LOTEENTIDADE where (VINCULO = ?) and (ENTIDADE = ?) and (NUMERO = ?) "
                                      "and (LOTE = ?) and (PRODUTO = ?)"),
                       {bid.vinculo, bid.entidade, bid.numero, bid.lote, bid.produto}, error);
    });
}

bool deleteParticipant(QSqlDatabase db, const QString& numero, const QString& lote, const QString& entidade,
                       QString* error)
{
    return inTransaction(db, error, [&] {
        // The values follow the order of kWithdraw: the new entity, lot, tender, then the entity
        // being removed. No product is named, so one statement withdraws all of its awards in this
        // lot that have nothing supplied.
        return exec(db, kWithdraw, {kNoEntity, lote, numero, entidade}, error)
               && exec(db, QStringLiteral("DELETE FROM LOTEENTIDADE where (NUMERO = ?) and (LOTE = ?) and (ENTIDADE = ?)"),
                       {numero, lote, entidade}, error)
               && exec(db, QStringLiteral("DELETE FROM ENTIDADELICITA where (NUMERO = ?) and (ENTIDADE = ?)"),
                       {numero, entidade}, error);
    });
}

// ---- the award run and the bids ----------------------------------------------------------------

namespace {

// Fills two parallel lists: figures[i] holds unit and quantity of products[i]. Rows are appended,
// so callers pass empty lists, and figures may be null when only the names are needed. Reading
// everything first lets the caller update LOTELICITA without a cursor open on it.
bool lotProducts(QSqlDatabase& db, const QString& numero, const QString& lote, QStringList* products,
                 QVector<QVariantList>* figures, QString* error)
{
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("select PRODUTO, UNIDADE, QUANTIDADE from LOTELICITA where (NUMERO = ?) and (LOTE = ?) "
                            "order By NUMERO, LOTE, PRODUTO"),
             {numero, lote}, error))
        return false;
    while (q.next()) {
        products->append(q.value(0).toString());
        if (figures)
            figures->append({q.value(1), q.value(2)});
    }
    return true;
}

} // namespace

int runAward(QSqlDatabase db, const QString& numero, const QString& lote, QString* error)
{
    int awarded = 0;
    // All products of the lot are awarded in one transaction, so a failure at the last one also
    // restores the awards that were cleared at the start.
    const bool ok = inTransaction(db, error, [&] {
        QStringList products;
        if (!lotProducts(db, numero, lote, &products, nullptr, error))
            return false;
        // Clearing comes first, so a product that no longer has a valid bid does not keep the
        // winner of an earlier run.
        if (!exec(db,
                  QStringLiteral("update LOTELICITA set VINCULO = null, VALOR = null, ENTIDADE = null, INDICE = null "
                                 "where (NUMERO = ?) and (LOTE = ?)"),
                  {numero, lote}, error))
            return false;
        for (const QString& produto : products) {
            QSqlQuery q(db);
            if (!run(q,
                     QStringLiteral("Select VINCULO, ENTIDADE, VALOR, INDICE From LoteEntidade where (Lote = ?) and "
                                    "(Numero = ?) and (Produto = ?) and (Valor>0) order By VINCULO"),
                     {lote, numero, produto}, error))
                return false;
            QVector<Bid> bids;
            // A null INDICE is read as 0 and so loses a price tie to any positive one.
            while (q.next())
                bids.append(Bid{q.value(0).toLongLong(), q.value(1).toString(), readMoney(q.value(2)),
                                q.value(3).isNull() ? 0 : q.value(3).toLongLong()});
            const std::optional<Award> best = award(bids);
            // The product keeps the nulls written above and is not counted.
            if (!best)
                continue;
            if (!exec(db,
                      QStringLiteral("update LOTELICITA set VINCULO = ?, VALOR = ?, ENTIDADE = ?, INDICE = ? "
                                     "where (NUMERO = ?) and (LOTE = ?) and (PRODUTO = ?)"),
                      {best->vinculo, moneyText(best->valor), best->entidade, best->indice, numero, lote, produto}, error))
                return false;
            ++awarded;
        }
        return true;
    });
    // The counter may already have gone up when a later step or the commit fails, so the outcome
    // of the transaction decides. 0 means a good run without winners, -1 a failure.
    return ok ? awarded : -1;
}

int generateBids(QSqlDatabase db, const Participant& participant, const QString& lote, QString* error)
{
    int count = 0;
    const bool ok = inTransaction(db, error, [&] {
        QStringList products;
        QVector<QVariantList> figures;
        if (!lotProducts(db, participant.numero, lote, &products, &figures, error))
            return false;
        for (int i = 0; i < products.size(); ++i) {
            const QVariant unidade = figures.at(i).at(0);
            const QVariant quantidade = figures.at(i).at(1);
            QSqlQuery found(db);
            // Updating first makes a repeated run harmless: an existing bid gets the current
            // entity, unit and quantity and its INDICE back to 0, while VALOR is not in the list
            // and keeps the price entered.
            if (!run(found,
                     QStringLiteral("update LOTEENTIDADE set ENTIDADE = ?, UNIDADE = ?, QUANTIDADE = ?, INDICE = 0 "
                                    "where (VINCULO = ?) and (NUMERO = ?) and (LOTE = ?) and (PRODUTO = ?)"),
                     {participant.entidade, unidade, quantidade, participant.vinculo, participant.numero, lote,
                      products.at(i)},
                     error))
                return false;
            // No row changed means the bid does not exist yet and is inserted, without a VALOR.
            // For a lot of three products where one already has a bid, this makes one update and
            // two inserts.
            if (found.numRowsAffected() <= 0
                && !exec(db,
                         QStringLiteral("insert into LOTEENTIDADE (VINCULO, ENTIDADE, NUMERO, LOTE, PRODUTO, UNIDADE, "
                                        "QUANTIDADE, INDICE) values (?, ?, ?, ?, ?, ?, ?, 0)"),
                         {participant.vinculo, participant.entidade, participant.numero, lote, products.at(i), unidade,
                          quantidade},
                         error))
                return false;
            // Updated and inserted bids both count, so the example above returns 3.
            ++count;
        }
        return true;
    });
    return ok ? count : -1;
}

// ---- the tender report ---------------------------------------------------------------------------

QString reportStatement(const ReportFilter& filter, QVariantMap* params, QString* error)
{
    // The fixed condition lets each later filter simply start with "and".
    QString sql = QStringLiteral("Select * From licitacao where (Numero is not null) ");
    if (!filter.allPeriod) {
        const QDate from = QDate::fromString(filter.fromText.trimmed(), kDateFormat);
        const QDate to = QDate::fromString(filter.toText.trimmed(), kDateFormat);
        // Both dates are required unless the whole period is chosen. The empty statement returned
        // here is the sign of failure, and params has not been touched. A start later than the end
        // is not refused; it just matches no tender.
        if (!from.isValid() || !to.isValid()) {
            if (error)
                *error = QStringLiteral("Informe as duas datas do período (dd/mm/aaaa).");
            return {};
        }
        // Both ends are included, and the cast drops any time of day, so tenders of the last day
        // are found.
        sql += QStringLiteral(" and (cast(Data as date) >= :vDat) and (cast(Data as date) <= :vDet)");
        if (params) {
            // The keys carry no colon, unlike the placeholders in the statement, so the caller has
            // to allow for that when binding.
            params->insert(QStringLiteral("vDat"), from);
            params->insert(QStringLiteral("vDet"), to);
        }
    }
    // TenderState::Both adds no condition.
    if (filter.state == TenderState::Active)
        sql += QStringLiteral(" and (DtFinaliza is Null) ");
    else if (filter.state == TenderState::Closed)
        sql += QStringLiteral(" and (DtFinaliza is not Null) ");
    sql += QStringLiteral(" Order By Data");
    return sql;
}

QString reportFilterLine(const ReportFilter& filter)
{
    // The dates appear as typed, without being checked: 01/02/2024 and 28/02/2024 with active
    // tenders give "Período: 01/02/2024 a 28/02/2024- Ativas".
    QString line = filter.allPeriod
                       ? QStringLiteral("Período: Todas as licitações")
                       : QStringLiteral("Período: ") + filter.fromText + QStringLiteral(" a ") + filter.toText;
    switch (filter.state) {
    case TenderState::Both: line += QStringLiteral("- Ativas e encerradas"); break;
    case TenderState::Active: line += QStringLiteral("- Ativas"); break;
    case TenderState::Closed: line += QStringLiteral("- Encerradas"); break;
    }
    return line;
}

} // namespace TenderRules
