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

inline constexpr int PdfLinesPerPage = 56;

// s padded on the right with blanks to `width` characters, or cut to its first `width`.
QString AjustaStr(const QString& s, int width);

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

// Writes the lines to a text file (Windows-1252, CRLF; UTF-8 with a byte-order mark when a line
// holds a character Windows-1252 has not), replacing what was there only once all is written.
bool writeText(const QStringList& lines, const QString& path, QString* error = nullptr);

// Writes the lines as a PDF: A4, margins of 32 points, Arial 12 with a leading of 14, 56 lines a
// page; when the lines fill the last page exactly, an empty page follows.
bool writePdf(const QStringList& lines, const QString& path, QString* error = nullptr);

// GeraExtrato for the contract with this key: Extrato.txt in `folder` (the data folder when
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
