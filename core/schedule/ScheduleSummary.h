#pragma once

#include "calc/BalanceSql.h"
#include "values/Money.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class Dataset;
class Prompter;

// What a contract has scheduled (shipments or programmed payments) and paid of its value. Only
// rows with a value above 0 count; "paid" are those of them with a payment date.
struct ScheduledPaid {
    // Each half is read on its own: a half that could not be read is left out (nullopt) so
    // that the window keeps showing what it showed before.
    struct Scheduled {
        qint64 quantity = 0;
        Money total;
        Money available;   // TOTALCT - total
    };
    struct Paid {
        Money total;
        Money available;   // TOTALCT - total
    };
    std::optional<Scheduled> scheduled;
    std::optional<Paid> paid;
};

// The shipments (EMBARQUE) of a contract against its value.
ScheduledPaid SomaEmbarque(const QSqlDatabase& db, const ContractKey& key, const Money& totalCt);
// The programmed payments (PROGRAMAPAG) of a contract against its value.
ScheduledPaid SomaPrograma(const QSqlDatabase& db, const ContractKey& key, const Money& totalCt);

// One supply/service order against the programmed payments of every contract charged to it.
struct OrderBalance {
    Money total;       // the order's value (0 without the order or its value)
    Money used;        // programmed payments with this order number, of every contract
    Money available;   // total - used
};
// A sum that cannot be read counts as 0.
OrderBalance orderBalance(const QSqlDatabase& db, const QString& numOrdem);
// The programmed payments of every order, in one statement: order number -> sum. Orders without
// programmed payments are absent. nullopt when the sums cannot be read.
std::optional<QHash<QString, Money>> programmedByOrder(const QSqlDatabase& db);

// The order number of a programmed payment that has none.
inline constexpr auto kNoOrder = "S/N";
// An order number as a programmed payment keeps it: "S/N" when empty, else upper case.
QString normalisedOrderNumber(const QString& typed);

// The check of a programmed payment's date and order, run when either is left.
struct ProgrammingCheck {
    bool checked = false;       // false: the row has no date, nothing was looked at
    QString order;              // the order in hand (OrdemEscolhida)
    bool orderMissing = false;  // a real order number that no order has
    // Another stored programmed payment of the contract has this date and order; the edits of
    // the row in hand give way to it. The row in hand never counts: a stored row whose date and
    // order were left as they were keeps its other edits.
    bool duplicate = false;
};
// `storedDate`/`storedOrder`: the key of the row in hand as stored; invalid/empty for a new row.
ProgrammingCheck Verifica(const QSqlDatabase& db, const ContractKey& key, const QDate& data, const QString& numOrdem,
                          const QDate& storedDate = {}, const QString& storedOrder = {});

// Asks whether the missing order `numOrdem` is to be created; on Yes appends it to `orders` (the
// orders register's dataset, left in insert for its value to be typed) with the payment's date.
// True when the order row was begun.
bool offerOrderCreation(Prompter& prompter, Dataset& orders, const QString& numOrdem, const QDate& data);
