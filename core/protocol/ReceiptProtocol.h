#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

class MemoryTable;
class QObject;

// A receipt protocol: a number, the contracts handed over under it (the list TblCaptado) and the
// PROTOCOLO rows that record them. No widgets: the window shows what these return.
namespace ReceiptProtocol {

// The sequence the numbers come from.
QString sequenceName();

// Creates the sequence in a database made before it existed; true when it is there.
bool ensureSequence(const QSqlDatabase& db, QString* error = nullptr);

// A new protocol number that no other user is given, also at the same moment: the sequence is
// first raised past the highest recorded protocol, so a quiet database gives that maximum + 1
// (1 on an empty table). 0 when the database cannot give one.
int takeNumber(const QSqlDatabase& db, QString* error = nullptr);

// The list of contracts typed so far, indexed by CONTRATO.
std::unique_ptr<MemoryTable> makeList(QObject* parent = nullptr);

// Who adds contracts: a user who is not "A" adds only contracts of his business units.
struct User {
    QString nome;   // UsuarioNome
    QString tipo;   // UsuarioTipo
};

enum class AddResult { Added, Duplicate, Unknown, QueryError };

// Adds the first contract numbered `contrato` to the list, with `notes` as its OBSERVACOES.
// A number already listed (under any year) is refused as Duplicate; one that matches no
// contract the user may see is Unknown.
AddResult addContract(const QSqlDatabase& db, MemoryTable& list, const QString& contrato, const QString& notes,
                      const User& user);

// Whether PROTOCOLO holds the row (protocolo, contrato).
bool isRecorded(const QSqlDatabase& db, int protocolo, const QString& contrato);

// Removes the list's current contract, deleting its PROTOCOLO row when it was recorded.
bool removeCurrent(const QSqlDatabase& db, MemoryTable& list, int protocolo);
// The same for every listed contract.
void removeAll(const QSqlDatabase& db, MemoryTable& list, int protocolo);

// The time edit's text ("hh:mm") as a time; empty when it holds no valid time.
std::optional<QTime> parseTime(const QString& text);

// Records every listed contract that has no PROTOCOLO row yet, in list order, with the date and
// time; rows already recorded stay as they are. Returns how many rows were added; a row the
// database refuses is simply not recorded.
int recordList(const QSqlDatabase& db, MemoryTable& list, int protocolo, const QDate& data, const QTime& hora);

} // namespace ReceiptProtocol
