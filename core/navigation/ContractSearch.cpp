/*
 * Looks up contracts within a user's scope and completes names while they are typed. Each contract
 * query takes the scope in two steps: `clause` adds the restriction to the SQL text, and `bind`
 * supplies the user name once the query is prepared. Results come back as optional values, so
 * finding nothing is an ordinary outcome, and the contract lookups hand database errors back
 * separately.
 */
#include "ContractSearch.h"

#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QSqlError>
#include <QSqlQuery>

ContractScope ContractScope::of(const SharedState& state)
{
    return ContractScope{state.UsuarioNome};
}

QString ContractScope::clause(bool statementHasWhere) const
{
    return RestricaoUnidade(statementHasWhere);
}

void ContractScope::bind(QSqlQuery& query) const
{
    query.bindValue(QStringLiteral(":USUARIO"), usuario);
}

std::optional<FoundContract> lastContract(const QSqlDatabase& db, const ContractScope& scope, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, ATIVO from REGISTRO") + scope.clause(false));
    scope.bind(q);
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().databaseText();
        return std::nullopt;
    }
    std::optional<FoundContract> last;
    // Each row overwrites the one before, so the last one fetched remains. With no rows `last`
    // stays empty.
    while (q.next())
        last = FoundContract{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return last;
}

QString contractSearchStatement(const QString& column, const ContractScope& scope)
{
    // The column name is pasted in as text and cannot be bound, so it must come from the code and
    // not from user input. The placeholder is :CONTRATO for either column, which lets the caller
    // bind the same name both times.
    return QStringLiteral("select ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, ATIVO from REGISTRO where ") + column
        + QStringLiteral(" = :CONTRATO") + scope.clause(true);
}

std::optional<FoundContract> findContractByNumber(const QSqlDatabase& db, const QString& numero, const ContractScope& scope,
                                                  QString* error)
{
    // The order sets the priority: a match on the contract number returns at once, and the process
    // number is tried only without one. Error text from the first pass stays in `error` even when
    // the second finds a contract, so judge success by the returned value.
    for (const char* column : {"CONTRATO", "PROCESSO2"}) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(contractSearchStatement(QLatin1String(column), scope));
        q.bindValue(QStringLiteral(":CONTRATO"), numero);
        scope.bind(q);
        if (!Database::exec(q)) {
            // A statement that did not open counts as "no row": the process number is tried next.
            if (error)
                *error = q.lastError().databaseText();
            continue;
        }
        if (q.next())
            return FoundContract{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    }
    return std::nullopt;
}

QString firstNameStartingWith(const QSqlDatabase& db, CompletedName kind, const QString& typed, const QString& usuario)
{
    if (typed.isEmpty())
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (kind == CompletedName::Entity) {
        q.prepare(QStringLiteral("select first 1 ENTIDADE from ENTIDADE where ENTIDADE starting with :prefixo order by ENTIDADE"));
    } else {
        // :USUARIO appears in the unit statement only, so it is bound only in this branch.
        q.prepare(QStringLiteral("select first 1 UNIDADE from UNIDADENEGOCIO where UNIDADE starting with :prefixo and UNIDADE in "
                                 "(SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) order by UNIDADE"));
        q.bindValue(QStringLiteral(":USUARIO"), usuario);
    }
    q.bindValue(QStringLiteral(":prefixo"), typed);
    if (!Database::exec(q) || !q.next())
        return {};
    return q.value(0).toString();
}

std::optional<Completion> completionFor(const QString& typed, const QString& name)
{
    // A name equal to the typed text is turned down too, as no rest is left to propose. Typing
    // "Sec" with the name "Secretaria" gives the full name with the selection starting at 3 and 7
    // characters long.
    if (name.size() <= typed.size() || !name.startsWith(typed))
        return std::nullopt;
    return Completion{typed + name.mid(typed.size()), int(typed.size()), int(name.size() - typed.size())};
}
