#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The key of a contract found by a search.
struct FoundContract {
    int ano = 0;
    QString contrato;
    QString entidade;
};

// The number search: the contract whose CONTRATO equals `numero`, else the one whose process
// number PROCESSO2 does, among the contracts of the business units granted to `usuario` in
// RESTRITO (for every user type). The first row the database returns wins. Nothing when no
// contract matches or the statement fails (its text in `error`).
std::optional<FoundContract> findContractByNumber(const QSqlDatabase& db, const QString& numero, const QString& usuario,
                                                  QString* error = nullptr);

// The statement of the number search on one column ("CONTRATO" or "PROCESSO2").
QString contractSearchStatement(const QString& column);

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
