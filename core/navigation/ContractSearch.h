#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlQuery;
struct SharedState;

// The key of a contract found by a search.
struct FoundContract {
    int ano = 0;
    QString contrato;
    QString entidade;
};

// Which contracts the main window lets the logged-in user reach: those of the business units
// granted to him in RESTRITO, whatever his type. An administrator's reach is his grants too: the
// users window and a new unit grant administrators every unit, so this shows them every
// contract, and an administrator whose grants are missing is not listed a contract at start-up
// that the search then says does not exist. The start-up list, the number search and its reload,
// the reopening after the filter and the fall-back to the last contract all take it from here.
struct ContractScope {
    QString usuario;

    static ContractScope of(const SharedState& state);
    // The restriction for a statement with (" and ...") or without (" where ...") a condition.
    QString clause(bool statementHasWhere) const;
    // Binds :USUARIO.
    void bind(QSqlQuery& query) const;
};

// The start-up list: the contract the database returns last among those of `scope` (the list is
// not ordered). Nothing when there is none or the statement fails (its text in `error`).
std::optional<FoundContract> lastContract(const QSqlDatabase& db, const ContractScope& scope, QString* error = nullptr);

// The number search: the contract whose CONTRATO equals `numero`, else the one whose process
// number PROCESSO2 does, among the contracts of `scope`. The first row the database returns
// wins. Nothing when no contract matches or the statement fails (its text in `error`).
std::optional<FoundContract> findContractByNumber(const QSqlDatabase& db, const QString& numero, const ContractScope& scope,
                                                  QString* error = nullptr);

// The statement of the number search on one column ("CONTRATO" or "PROCESSO2").
QString contractSearchStatement(const QString& column, const ContractScope& scope);

// Name completion while typing in the contract's entity or business-unit field.
enum class CompletedName { Entity, Unit };

// The first name, in ascending order, that begins exactly with `typed`: an entity of ENTIDADE,
// or a business unit granted to `usuario`. Empty for an empty text, when none matches, or on an
// error. The typed text is a bound prefix, so quotes and wildcard characters are plain text.
QString firstNameStartingWith(const QSqlDatabase& db, CompletedName kind, const QString& typed, const QString& usuario);

// What the field shows after a completion: the typed text followed by the rest of `name`, with
// the proposed rest selected so that typing on replaces it.
struct Completion {
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;
};
// Nothing when `name` is not longer than `typed` or does not begin with it.
std::optional<Completion> completionFor(const QString& typed, const QString& name);
