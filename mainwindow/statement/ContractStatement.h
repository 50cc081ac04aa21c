#pragma once

#include "values/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Dataset;
struct SharedState;

// The contract statement ("EXTRATO DE CONTRATO"): a fixed-width text of one contract, read from
// the database by its key with the program's balance and payment calculations, written to
// Extrato.txt (and Extrato.pdf) in the data folder. No window: the contract page's "Extrato"
// panel (M15, M16) calls GeraExtrato and shows or mails the files.
namespace ContractStatement {

// The plain text of a stored rich-text column, cut into runs of `width` characters, each padded
// to `width`; one run list per line of the text. Nothing for an empty text.
QStringList wrap(const QString& plainText, int width);

// Credit minus debit of a contract's commitment notes and the payments charged to them
// ("Saldo à pagar").
Money notesBalance(const QSqlDatabase& db, int ano, const QString& contrato, const QString& entidade,
                   QString* error = nullptr);

// The lines of the statement; empty when the contract cannot be read (`error` says why).
// `inHand`, when given, is the contract row as on screen (its columns by name): it stands for the
// stored row, so edits not saved yet are in the statement and a new contract has one too.
std::optional<QStringList> lines(const QSqlDatabase& db, int ano, const QString& contrato, const QString& entidade,
                                 const QDate& today, QString* error = nullptr, const QVariantMap* inHand = nullptr);

// GeraExtrato for the contract with this key, through the line-file writers (text/TextFiles.h): Extrato.txt in `folder` (the data folder when
// empty), Extrato.pdf when state.ConfigTipoArqEnvia is "P"; then state.CaminhoArquivo,
// state.CaminhoArquivoPDF and state.Extrato (Memo2, the statement's lines). On failure nothing
// of the state changes and the previous files stay as they were.
bool GeraExtrato(SharedState& state, const QSqlDatabase& db, int ano, const QString& contrato,
                 const QString& entidade, QString* error = nullptr, const QString& folder = {},
                 const QVariantMap* inHand = nullptr);

// The current row of `contract` as `lines` takes it in hand: its stored columns by name.
QVariantMap columnsInHand(const Dataset& contract);

// The statement file that M15 opens and the statement mail attaches: Extrato.txt when
// ConfigTipoArqEnvia is "T", Extrato.pdf when it is "P", nothing otherwise.
QString fileToSend(const SharedState& state);

} // namespace ContractStatement
