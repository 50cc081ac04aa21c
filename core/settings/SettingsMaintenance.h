#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

class Dataset;

// The settings window's maintenance routines and rules, without the window: each takes the
// connection (or dataset) it works on. Every statement is committed on its own; a statement that
// fails is skipped and the routine goes on with the next one, so a routine never stops half-way.
namespace SettingsMaintenance {

// "Limpa data": the last reminder mail dates of managers and contacts are forgotten.
void LimpaDatasEmail(QSqlDatabase db);

// Deletes the sent-mail history up to the end of `until`. An invalid date deletes nothing.
// True when the deletion was stored.
bool ExcluiHistoricoEmails(QSqlDatabase db, const QDate& until);

// "Define para todos os contratos": every contract takes the settings' balance options.
void DefineParaTodosContratos(QSqlDatabase db, const QVariant& consideraAgPg, const QVariant& consideraEmbarq);

// What the document-path replacement made of its input.
enum class PrefixCheck { Ok, EmptyFrom, EmptyTo };
PrefixCheck checkPrefixes(const QString& from, const QString& to);
QString prefixMessage(PrefixCheck check);  // "" for Ok
// A path with `from` in front (compared without case) gets `to` in its place; a path that
// already starts with `to` (without case) is left alone. nullopt-like: `*changed` tells.
QString replacePrefix(const QString& path, const QString& from, const QString& to, bool* changed);
// Walks every CAMINHOS row of the dataset (CAMINHOLOG) and stores the changed ones; the
// prefixes are trimmed first. Returns how many rows were changed.
int TrocaPrefixoCaminhos(Dataset& caminhos, const QString& from, const QString& to);

// The stored bytes of a text with every line break written as CR LF, as Windows' multi-line
// edits store it: a lone CR, a lone LF and LF CR all become CR LF; nothing else changes.
QByteArray normalizeLineBreaks(const QByteArray& text);
struct ContractKey {
    int ano = 0;
    QString contrato;
    QString entidade;
};
// "Rotina de correção de caracteres RTF": rewrites OBJETO of these contracts with normalised
// line breaks (rows without OBJETO, or already normal, are not written). Returns rows written.
int CorrigeObjetoRtf(QSqlDatabase db, const QVector<ContractKey>& contracts);

// Creates the entity rows that contracts name but ENTIDADE lacks (and their DADOSENTIDADE rows)
// before anything is deleted, then deletes the child rows of entities that do not exist, the
// orphan rows of the tenders, and fills the empty subjects of events and resources.
void RemoveInconsistencias(QSqlDatabase db);

// Gives every contract without phase history its initial history: phase 0 dated DTINICIO,
// with ATIVO 1 also phase 1 dated DTFINAL, with ATIVO above 1 also that phase dated DTINICIO;
// a missing date is `today`. Contracts with history are not touched. Returns contracts given one.
int verificafases(QSqlDatabase db, const QDate& today);

// The logo rule: a file below 30001 bytes is read into *bytes; a larger (or unreadable) one is
// refused and *bytes is emptied.
enum class LogoLoad { Loaded, TooLarge, Unreadable };
LogoLoad loadLogo(const QString& path, QByteArray* bytes);
QString logoTooLargeMessage();

// The skin's name from the chosen skin file: the file name without its four-character extension.
QString skinNameFromFile(const QString& path);

// The settings row's defaults on closing (the row in edit): an empty ENVIAANEXO is "S", an empty
// TIPOARQENVIA "T", and with the PHP transport ENVIAANEXO is always "N".
void applyClosingDefaults(Dataset& configura);

} // namespace SettingsMaintenance
