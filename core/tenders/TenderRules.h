#pragma once

#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

// The rules of a tender, from its lots and bids to the award, kept apart from the register window
// so that they can be run and checked on a database alone. Every statement binds its values.
namespace TenderRules {

// ---- the award ---------------------------------------------------------------------------------

// One participant's offer for one product of a lot.
struct Bid {
    qint64 vinculo = 0;
    QString entidade;
    std::optional<Money> valor;  // empty: no price typed
    qint64 indice = 0;
};

// What a lot product receives from the winning bid.
struct Award {
    qint64 vinculo = 0;
    QString entidade;
    Money valor;
    qint64 indice = 0;
    bool operator==(const Award&) const = default;
};

// The best of a product's bids: the lowest positive price; among equal prices the higher index;
// among equal prices and indexes the bid with the lower VINCULO. None without a positive price.
std::optional<Award> award(const QVector<Bid>& bids);

// ---- the closed guard and the tender check -------------------------------------------------------

enum class Command {
    DeleteTender, NewLot, DeleteLot, LotProducts, NewParticipant, DeleteParticipant, ZeroBid, SaveBid, Award,
    GenerateBids,
    SaveTender, SaveLot, SaveParticipant, TieBreakIndex, PickEntity, Reports,
};

// What a command does on a closed tender: runs as usual, is refused with the closed message, or
// does nothing without a word.
enum class WhenClosed { Available, Refused, Nothing };
WhenClosed whenClosed(Command command);

// "Licitação com o status de encerrada em dd/mm/yyyy".
QString closedMessage(const QDate& closedOn);

// The answer of the guard for a tender closed on `closedOn` (null: open): the refusal to show, or
// an empty text; *silent tells a command that must stop without a word.
QString closedGuard(Command command, const QDate& closedOn, bool* silent = nullptr);

// "Primeiro cadastre uma licitação!" when no tender is in hand, else an empty text.
QString tenderCheck(const QString& numero);

// ---- statements on the database ------------------------------------------------------------------

// The next participant link number: the maximum over every tender's participants plus one (1 for
// the first participant ever, and when the maximum cannot be read).
qint64 nextVinculo(const QSqlDatabase& db);

// `wanted` when no participant holds it yet, else the next free number: a number that another
// user took between the new row and its save is not given twice.
qint64 freeVinculo(const QSqlDatabase& db, qint64 wanted);

// Why a lot cannot be stored under `lote`: an empty number, or a stored lot (read as `storedLote`)
// whose number changes while products or bids of the tender hang on its old number. Empty when
// it may be stored.
QString lotNumberRefusal(const QSqlDatabase& db, const QString& numero, const QString& storedLote, const QString& lote);

// Each of these runs in one transaction of its own: all or nothing; false and *error on failure.

// The tender's lots, lot products and bids, and the tender row; its participants stay.
bool deleteTender(QSqlDatabase db, const QString& numero, QString* error = nullptr);

// The lot's products and bids and the lot row.
bool deleteLot(QSqlDatabase db, const QString& numero, const QString& lote, QString* error = nullptr);

// The key of one bid.
struct BidKey {
    qint64 vinculo = 0;
    QString entidade;
    QString numero;
    QString lote;
    QString produto;
};

// "Zerar": the product's award to this participant is withdrawn unless something was supplied,
// and the bid is deleted.
bool zeroBid(QSqlDatabase db, const BidKey& bid, QString* error = nullptr);

// A participant leaves: its awards in the lot are withdrawn as "Zerar" does (the lot's products
// stay), its bids of that lot are deleted, and so is the participant row. Its bids in other lots
// stay.
bool deleteParticipant(QSqlDatabase db, const QString& numero, const QString& lote, const QString& entidade,
                       QString* error = nullptr);

// The award run of a lot: every product's award cleared, then each product given its best bid.
// Returns the number of products awarded, or -1 on failure.
int runAward(QSqlDatabase db, const QString& numero, const QString& lote, QString* error = nullptr);

// A participant's bids for every product of a lot: an existing bid keeps its price and
// description and gets the product's unit and quantity again with index 0; a missing one is
// added without price. Returns the number of products, or -1 on failure.
struct Participant {
    qint64 vinculo = 0;
    QString entidade;
    QString numero;
};
int generateBids(QSqlDatabase db, const Participant& participant, const QString& lote, QString* error = nullptr);

// ---- the tender report ---------------------------------------------------------------------------

enum class TenderState { Active, Closed, Both };

struct ReportFilter {
    bool allPeriod = true;
    QString fromText;   // dd/mm/yyyy as typed
    QString toText;
    TenderState state = TenderState::Both;
};

// The report's statement and its bound values (vDat and vDet, the two dates, when the period
// counts). A date that cannot be read gives *error and an empty statement.
QString reportStatement(const ReportFilter& filter, QVariantMap* params, QString* error = nullptr);

// "Período: Todas as licitações- Ativas e encerradas" and the like.
QString reportFilterLine(const ReportFilter& filter);

} // namespace TenderRules
