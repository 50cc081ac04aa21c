/*
 * Loads the ticked detail blocks in bulk and then serves them per contract from memory. The read
 * step fills one hash per block, keyed by the contract key or, for unit managers, by the trimmed
 * unit name. The options are kept with the hashes, so the lookup step shows the same blocks that
 * were read. One failed statement discards the whole result.
 */
#include "ContractListDetails.h"

#include "ContractListQuery.h"
#include "data/ContractFields.h"
#include "db/SqlExec.h"

#include <QSqlQuery>

namespace {

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Relies on ANO, CONTRATO and ENTIDADE being the first three selected columns, so the block
// statements must keep that order.
ContractKey keyOf(const QSqlQuery& q)
{
    return ContractKey::make(q.value(0), textOf(q.value(1)), textOf(q.value(2)));
}

bool run(QSqlQuery& q, const QString& sql)
{
    // Must be set before the query runs; the rows are walked once, so Qt need not cache them.
    q.setForwardOnly(true);
    return q.prepare(sql) && Database::exec(q);
}

// Names joined with "; ", in the order the table gives them.
void join(QString& into, const QString& value)
{
    // The first value gets no separator: "Ana" then "Rui" gives "Ana; Rui". An empty value after a
    // name still adds "; ".
    into = into.isEmpty() ? value : into + QStringLiteral("; ") + value;
}

// The last column of each row joined per contract.
bool readNames(const QSqlDatabase& db, const QString& sql, QHash<ContractKey, QString>& out)
{
    QSqlQuery q(db);
    if (!run(q, sql))
        return false;
    while (q.next())
        join(out[keyOf(q)], textOf(q.value(3)));
    return true;
}

} // namespace

std::optional<ContractListDetails> ContractListDetails::read(const QSqlDatabase& db,
                                                             const ContractListDetailOptions& options)
{
    ContractListDetails d;
    d.m_options = options;
    // Held until the function returns, so the statements of all ticked blocks run within its
    // lifetime.
    const ReadTransaction reads(db);
    if (options.managers
        && !readNames(db, QStringLiteral("select ANO, CONTRATO, ENTIDADE, RESPONSAVEL from GESTORCONTRATO"), d.m_managers))
        return std::nullopt;
    if (options.contacts
        && !readNames(db, QStringLiteral("select ANO, CONTRATO, ENTIDADE, CONTATO from CONTATOREG"), d.m_contacts))
        return std::nullopt;
    if (options.unitManager) {
        QSqlQuery q(db);
        if (!run(q, QStringLiteral("select UNIDADE, GERENTE from UNIDADENEGOCIO")))
            return std::nullopt;
        // The name is trimmed here and again at lookup, so padding cannot break the match. If two
        // rows share a name, the later one replaces the earlier.
        while (q.next())
            d.m_unitManagers.insert(textOf(q.value(0)).trimmed(), textOf(q.value(1)));
    }
    if (options.amendments) {
        QSqlQuery q(db);
        // The order column comes from the fixed list only.
        if (!run(q, QStringLiteral("select ANO, CONTRATO, ENTIDADE, ADITIVO, DTINICIO, DTFINAL, VLADITIVO, VLCONTRATUAL, "
                                   "TIPO, DESCRICAO from Aditivos order by ANO, CONTRATO, ENTIDADE, ")
                        + ContractListQuery::amendmentOrder(options.amendmentOrder)))
            return std::nullopt;
        while (q.next()) {
            ContractAmendmentRow r;
            r.aditivo = textOf(q.value(3));
            r.dtInicio = q.value(4).toDate();
            r.dtFinal = q.value(5).toDate();
            r.vlAditivo = moneyFromValue(q.value(6));
            r.vlContratual = moneyFromValue(q.value(7));
            r.tipo = textOf(q.value(8));
            r.descricao = q.value(9).toByteArray();
            // The two stored amounts stay empty when null, but the calculation takes a null as
            // zero.
            r.valor = ContractFields::amendmentValue(r.tipo, r.vlContratual.value_or(Money()), r.vlAditivo.value_or(Money()));
            // Appending keeps the statement's order within each contract; the hash does the
            // grouping.
            d.m_amendments[keyOf(q)].append(r);
        }
    }
    if (options.apostilles) {
        QSqlQuery q(db);
        if (!run(q, QStringLiteral("select ANO, CONTRATO, ENTIDADE, REFERENTE, DATA, STATUS, VALOR, NUMERO, EMPENHO "
                                   "from Apostilamento order by ANO, CONTRATO, ENTIDADE, Data ASC")))
            return std::nullopt;
        while (q.next()) {
            ContractApostilleRow r;
            r.referente = textOf(q.value(3));
            r.data = q.value(4).toDate();
            r.status = ContractFields::apostilleStatusText(textOf(q.value(5)));
            r.valor = moneyFromValue(q.value(6));
            r.numero = textOf(q.value(7));
            r.empenho = textOf(q.value(8));
            d.m_apostilles[keyOf(q)].append(r);
        }
    }
    return d;
}

// Needs no database access. A contract without rows gets empty text or empty blocks from the
// hashes, never an error.
ContractDetail ContractListDetails::detailFor(const ContractKey& key, const QString& unidadeNegocio,
                                              const QDate& dtFinal) const
{
    ContractDetail c;
    // The month needs capital MM, as Qt reads mm as minutes.
    c.endDate = dtFinal.isValid() ? dtFinal.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("INDETER");
    // A ticked box prints its caption even when nothing was found.
    if (m_options.managers)
        c.lines << QStringLiteral("Gestores do contrato: ") + m_managers.value(key);
    if (m_options.unitManager)
        c.lines << QStringLiteral("Gerente: ") + m_unitManagers.value(unidadeNegocio.trimmed());
    if (m_options.contacts)
        c.lines << QStringLiteral("Contatos da entidade: ") + m_contacts.value(key);
    if (m_options.amendments)
        c.amendments = m_amendments.value(key);
    if (m_options.apostilles)
        c.apostilles = m_apostilles.value(key);
    return c;
}
