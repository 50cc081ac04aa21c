/*
 * Decides what the contract editor does with its key fields, dates and reference fields, without
 * touching any control. Key tracking keeps state: enter stores the key, and a later leaveKey
 * stores the new one and compares the two. The register functions share one fixed list, whose
 * entries supply the table and column that isRegistered counts in and insertPlaceholder writes to.
 */
#include "ContractEditRules.h"

#include "db/SqlExec.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ContractEditRules {

void KeySnapshot::enter(const ContractKeyValues& key)
{
    AnoAntes = key.ano;
    ContratoAntes = key.contrato;
    EntidadeAntes = key.entidade;
}

void KeySnapshot::leave(const ContractKeyValues& key, const QString& unidade)
{
    AnoDepois = key.ano;
    ContratoDepois = key.contrato;
    EntidadeDepois = key.entidade;
    UnidadeDepois = unidade;
}

// The whole key is stored, but only the named column decides: with KeyAno, 2024 on entry and 2025
// now give true, while a changed contract number alone gives false.
bool KeySnapshot::leaveKey(KeyColumn column, const ContractKeyValues& key, const QString& unidade)
{
    leave(key, unidade);
    ChaveAlterada = column;
    switch (column) {
    case KeyAno:
        return AnoDepois != AnoAntes;
    case KeyContrato:
        return ContratoDepois != ContratoAntes;
    case KeyEntidade:
        return EntidadeDepois != EntidadeAntes;
    case NoKey:
        break;
    }
    return false;
}

int phaseForEndDate(const QDate& dtfinal, const QDate& today)
{
    // The comparison is strict, so a contract ending on 10 March is still 0 that day and 1 on the
    // 11th. Without the validity test an empty date, which sorts before any real one, would close
    // the contract.
    return dtfinal.isValid() && today > dtfinal ? 1 : 0;
}

QVariantMap newContractDefaults(const SharedState& s, const QDate& today)
{
    return {
        {QStringLiteral("ANO"), today.year()},
        {QStringLiteral("ATIVO"), 0},
        {QStringLiteral("ORIGINAL"), QStringLiteral("1")},
        {QStringLiteral("MOEDA"), QStringLiteral("REAL")},
        {QStringLiteral("CONSIDERAEMBARQ"), s.ConfigConsideraEmbarq},
        {QStringLiteral("CONSIDERAAGPG"), s.ConfigConsideraAgPg},
        {QStringLiteral("CONSIDERABRUTO"), QStringLiteral("S")},
        {QStringLiteral("DTINICIO"), today},
        {QStringLiteral("DTFINAL"), today},
    };
}

const QList<Placeholder>& placeholders()
{
    // Built once and kept for the life of the program, so the pointers placeholderFor returns stay
    // valid. LOCAL is the one entry that sets skipEmpty.
    static const QList<Placeholder> list{
        {QStringLiteral("ENTIDADE"), QStringLiteral("DBEdit10"), QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE"),
         QStringLiteral("Entidade contratual: "), QStringLiteral(" não está cadastrada!"), false},
        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("DBEdit11"), QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("UNIDADE"),
         QStringLiteral("Unidade de Negócio: "), QStringLiteral(" não está cadastrada!"), false},
        {QStringLiteral("LOCAL"), QStringLiteral("DBEdit3"), QStringLiteral("LOCALIDADES"), QStringLiteral("LOCALIDADE"),
         QStringLiteral("Localidade: "), QStringLiteral(" não cadastrada!"), true},
        {QStringLiteral("TIPO"), QStringLiteral("RxDBLookupCombo1"), QStringLiteral("TIPO"), QStringLiteral("TIPO"),
         QStringLiteral("Tipo: "), QStringLiteral(" não cadastrado!"), false},
        {QStringLiteral("NATUREZADESP"), QStringLiteral("RxDBLookupCombo3"), QStringLiteral("NATUREZADESPESA"),
         QStringLiteral("NATUREZADESP"), QStringLiteral("Natureza da despesa: "), QStringLiteral(" não está cadastrada!"), false},
    };
    return list;
}

const Placeholder* placeholderFor(const QString& field)
{
    for (const Placeholder& p : placeholders())
        if (p.field.compare(field, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

bool isRegistered(QSqlDatabase db, const Placeholder& p, const QString& value, bool* ok)
{
    // Table and column names come from the fixed list above, never from the user.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.column));
    q.addBindValue(value);
    const bool done = Database::exec(q) && q.next();
    // A false return alone may mean an absent value or a failed query; `ok` tells the two apart.
    if (ok)
        *ok = done;
    return done && q.value(0).toInt() > 0;
}

bool insertPlaceholder(QSqlDatabase db, const Placeholder& p)
{
    // Asked twice, the register still holds one placeholder row.
    QSqlQuery q(db);
    // RDB$DATABASE has exactly one row, so the select yields one row or, when the placeholder
    // exists, none; both count as success. The cast gives the parameter a type, which Firebird
    // cannot infer in a select list. The text is bound twice, once to insert and once to check.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT CAST(? AS VARCHAR(100)) FROM RDB$DATABASE "
                             "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                  .arg(p.table, p.column));
    q.addBindValue(kPlaceholder);
    q.addBindValue(kPlaceholder);
    return Database::exec(q);
}

const QStringList& multiLineFields()
{
    static const QStringList fields{QStringLiteral("OBJETO"),     QStringLiteral("QUALIFICA"),   QStringLiteral("CRITERIOS"),
                                    QStringLiteral("CRIT_RENOVA"), QStringLiteral("OBSERVACAO"), QStringLiteral("DESCRFORMA"),
                                    QStringLiteral("ARQUIVAMENTO"), QStringLiteral("DESCRICAO")};
    return fields;
}

QString processMask(const QString& configMask)
{
    // A mask of blanks counts as none.
    return configMask.trimmed().isEmpty() ? QString() : Formats::inputMask(configMask.trimmed());
}

} // namespace ContractEditRules
