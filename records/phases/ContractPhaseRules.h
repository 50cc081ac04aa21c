#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// The phase history of one contract (ACOFASES) and the rules that keep it in order: the
// initial rows, the precedence of a phase over its predecessor (FASES.FASEPRECEDE), the
// duplicate test and the phase the contract takes when the history is closed.
namespace ContractPhaseRules {

struct Contract {
    int ano = 0;
    QString contrato;
    QString entidade;
};

// One history row: its phase and its date.
struct Entry {
    qint64 numero = 0;
    QDate data;
    bool operator==(const Entry& o) const { return numero == o.numero && data == o.data; }
};

// The rows a contract without history starts with: phase 0 dated the start; a closed contract
// (ATIVO 1) also phase 1 dated the end; any phase above 1 also that phase dated the start. A
// missing date is today.
QVector<Entry> initialEntries(const QDate& inicio, const QDate& fim, qint64 ativo, const QDate& today);

// Rows of the contract's history; an error counts as none.
int historyCount(QSqlDatabase db, const Contract& contract);

// Gives a contract without history its initial rows (each stored on its own; a failing one is
// skipped). True when rows were added.
bool ensureInitialEntries(QSqlDatabase db, const Contract& contract, const QDate& inicio, const QDate& fim,
                          qint64 ativo, const QDate& today);

// The outcome of the precedence test of a phase: `breaks` when the phase's predecessor is not in
// the history or is dated after the row; the predecessor's name for the message.
struct Precedence {
    bool breaks = false;
    QString predecessor;
};

// Tests `phase` dated `date` against the stored history. `enabled` is the VERFASEPRECEDE switch
// ("S"); off, every phase passes. `own` is the stored key of the row being tested, which never
// stands as its own predecessor. Errors give a pass.
Precedence verificaprecedente(QSqlDatabase db, bool enabled, const Contract& contract, qint64 phase,
                              const QDate& date, const std::optional<Entry>& own = std::nullopt);

// Whether another stored row of the contract has this phase on this date. `own` is the stored
// key of the row in hand (nullopt for a new row): the test never finds the row in hand itself.
bool duplicateEntry(QSqlDatabase db, const Contract& contract, const Entry& entry,
                    const std::optional<Entry>& own = std::nullopt);

// The phase the contract takes from its history: the row with the latest date; among rows of
// the same latest date the first in the list. 0 when no row is dated after 01/01/1900.
qint64 closingPhase(const QVector<Entry>& history);

// "Fase anterior: ..." for a refused phase.
QString precedenceMessage(const QString& predecessor);

} // namespace ContractPhaseRules
