#pragma once

#include "calc/BalanceSql.h"
#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

class MemoryTable;
class QObject;

// The balance of a contract's commitment notes against the payments charged to them ("Saldo à
// pagar") and the list of note movements (TblNotas). Amounts are exact decimals throughout.

// Credit: notes created, reinforced or without a movement; debit: annulled notes and every
// payment charged to a note. The movement is compared with its surrounding blanks removed and
// with its case; another text is ignored.
struct NoteBalance {
    Money credit;
    Money debit;
    Money saldo() const { return credit - debit; }
    void addNote(const QString& evento, bool eventoIsNull, const Money& valor);
    void addPayment(const Money& valor) { debit += valor; }
};

// "Total para empenhar" of the notes window: the contract value less the credit total. An
// annulled note does not give its value back here (the contract row's TOTALPARAEMPENHAR does).
inline Money totalParaEmpenhar(const Money& totalCt, const NoteBalance& balance)
{
    return totalCt - balance.credit;
}

// "C" for a credit movement (no movement, "Criação", "Reforço"), "D" for a debit ("Anulação",
// "Pagamento"), empty otherwise.
QString notaTipo(const QString& evento, bool eventoIsNull);

struct NoteMovement {
    QString evento;   // "Pagamento" for a payment charged to a note
    QDate data;       // invalid when the row has none
    QString numero;   // the note's number (EMPENHO of a payment)
    std::optional<Money> valor;
    bool eventoIsNull = false;
};

struct CommitmentNotesResult {
    NoteBalance balance;
    QVector<NoteMovement> movements;  // notes first, then payments, as read
};

// Reads the notes and the payments charged to them of one contract. A read that fails ends its
// own pass: what was read before it is kept.
CommitmentNotesResult readCommitmentNotes(const QSqlDatabase& db, const ContractKey& key);

// The memory table of note movements: Evento, Data, Numero, Valor and the calculated Tipo, in
// the order of DATA, NUMERO, EVENTO. Open and empty.
MemoryTable* createTblNotas(QObject* parent);
// Empties the table and inserts one row per movement; a row that fails to post is skipped.
void fillTblNotas(MemoryTable& notas, const QVector<NoteMovement>& movements);
