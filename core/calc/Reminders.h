#pragma once

#include "BalanceRules.h"
#include "BalanceSql.h"
#include "values/Clock.h"

#include "db/Dataset.h"

#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QVector>
#include <functional>
#include <optional>

// The alert lists of the contract module (qMostraCV ... qVencidos, Entidades) and the payment-day
// alert table: the columns each list must return and the two figures computed on its rows,
// SOLUCIONADO (the contract's pending items count as solved today) and TEMPO (days between today
// and the item's reference date). The alert selection sets each list's statement before opening it.

struct AlertQuery {
    QString name;               // the dataset
    QString dataSource;         // empty: the list has none
    QString declaredStatement;  // the form the list is delivered in; never run, only a reference
    QVector<Field> columns;     // what every statement set at run time must return
    // The select list of a list over one of the contract's tables joined to REGISTRO: exactly
    // `columns`, qualified. Empty for the lists read from REGISTRO alone.
    QString select;
    bool solved = false;        // has SOLUCIONADO
    QString tempoFrom;          // the reference date of TEMPO; empty: no TEMPO
    EmptyReference tempoWhenEmpty = EmptyReference::Blank;
};

// Where the programs' lists differ, each difference an option that a program sets.
struct AlertQueryOptions {
    // The renewal notices (qMostraRenova) count TEMPO from the notice date DTAVISO (the main
    // program) or to the contract's end DTFINAL (the alerts program).
    enum class RenewalTempo { FromNotice, ToEndDate };
    RenewalTempo renewalTempo = RenewalTempo::FromNotice;
};

// A list as a program declares it: the module's list with the program's options applied.
AlertQuery alertQueryFor(const AlertQuery& list, const AlertQueryOptions& options);

// Every alert list of the contract module, in the order of the module.
const QVector<AlertQuery>& alertQueries();
// One of them by name (case as in the module); null when unknown.
const AlertQuery* alertQuery(const QString& name);

// Declares a list's columns and calculated fields on its dataset (before it opens). The statement
// is left as it is: an empty one refuses to open until the alert selection sets one.
void declareAlertQuery(QueryDataset& query, const AlertQuery& alert);

// The contracts whose registered solutions cover a day, read in one statement.
class SolvedContracts {
public:
    static std::optional<SolvedContracts> read(const QSqlDatabase& db, const QDate& day);
    bool contains(const ContractKey& key) const { return m_keys.contains(key); }
    const QDate& day() const { return m_day; }

private:
    QDate m_day;
    QSet<ContractKey> m_keys;
};

// Computes SOLUCIONADO, TEMPO and DIA, whichever the dataset has, for every row it calculates.
// The solved contracts are read once per reading of the rows (and again when the day changes),
// not once per row.
class AlertRowFields : public QObject {
    Q_OBJECT
public:
    AlertRowFields(Dataset& rows, DatabaseSource database, TodaySource today = &Clock::today);

    // TEMPO from this date column, 0 or empty without a date.
    void setTempo(const QString& referenceColumn, EmptyReference whenEmpty);
    void calculate(Dataset& rows);

private:
    DatabaseSource m_database;
    TodaySource m_today;
    QString m_tempoFrom;
    EmptyReference m_tempoWhenEmpty = EmptyReference::Blank;
    std::optional<SolvedContracts> m_solved;
    bool m_solvedRead = false;

    // The columns' indexes in the rows' current layout, resolved once per opening: looking the
    // names up for every row cost more than the fields themselves on long lists.
    struct Columns {
        quint64 layout = 0;
        int solucionado = -1, tempo = -1, tempoFrom = -1, dia = -1, data = -1, ano = -1, contrato = -1, entidade = -1;
    };
    const Columns& columnsOf(const Dataset& rows);
    Columns m_columns;
};

// Declares a list and computes its fields on every calculation of its rows. Returns null for a list
// without calculated fields.
AlertRowFields* setupAlertQuery(QueryDataset& query, const AlertQuery& alert, DatabaseSource database,
                                TodaySource today = &Clock::today);

// The calculated fields of the payment-day alert table (DM2.TblAlertaPagto): SOLUCIONADO (text 1)
// and DIA (the day of the month of DATA). Part of the table's definition, which memory tables take
// when they are built.
QVector<Field> alertPaymentDayCalcFields();
AlertRowFields* installAlertPaymentDayFields(Dataset& table, DatabaseSource database,
                                             TodaySource today = &Clock::today);
