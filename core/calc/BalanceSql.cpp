/*
 * Adds up a contract's payments, commitment notes, programmed payments and shipments, hands them
 * over as ContractSums and lists the balances of the contracts in REGISTRO. readContractSums asks
 * for one key, while AllContractSums::read groups whole tables into hashes that sumsFor looks up
 * by ContractKey. computeContractBalances walks REGISTRO, takes each contract's sums from those
 * hashes, or from readContractSums after an overflow, and passes them to computeContractFigures.
 * Results are read by column position, so a select list and its reader must change together. The
 * outermost ReadTransaction holds the transaction for the reads nested in it.
 */
#include "BalanceSql.h"

#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>

namespace {

// Firebird compares text without its trailing blanks, so keys built here drop them too.
QString withoutTrailingBlanks(const QString& s)
{
    // Only the plain space is dropped: a trailing tab stays part of the text, and a text of
    // nothing but spaces becomes empty.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

// NUMERIC arrives as exact text (high-precision policy); DOUBLE PRECISION and counts as numbers.
Money moneyOf(const QVariant& v)
{
    // A value that moneyFromValue gives no amount for becomes zero, so callers cannot tell it from
    // a real 0.
    return moneyFromValue(v).value_or(Money());
}

double doubleOf(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QVariant anoParam(const ContractKey& key)
{
    // A key without ANO binds a null of integer type. In SQL, ANO = NULL is true for no row, so
    // such a key finds no rows.
    return key.ano ? QVariant::fromValue<qint64>(*key.ano) : QVariant(QMetaType(QMetaType::LongLong));
}

// readPaymentSums reads these at offsets 0 to 6, and paymentsGroupedSql spells out the same order
// by hand: a column added or moved here has to be followed in both.
constexpr std::array<const char*, 7> kSumColumns{"VALOR", "ACRESCE1V", "ACRESCE2V", "MULTAS",
                                                 "DEDUZ1V", "DEDUZ2V", "OUTRADEDUCAO"};

// A sum of an amount column, read as exact text: the driver would take it through a binary float,
// which holds some fifteen digits. OUTRADEDUCAO is DOUBLE PRECISION and stays a number.
QString sumOf(const QString& column, const QString& expression)
{
    if (column == QLatin1String("OUTRADEDUCAO"))
        return QStringLiteral("SUM(%1)").arg(expression);
    return QStringLiteral("CAST(SUM(%1) AS VARCHAR(40))").arg(expression);
}

// Whether a read failed because a sum went beyond what the database adds up (64 bits of cents):
// it fails while the row is fetched, not when the statement runs.
bool sumOverflowed(const QSqlQuery& q)
{
    // The overflow is recognised by the database's message text, in any letter case. Any other
    // error gives false and leaves the part unread.
    const QSqlError e = q.lastError();
    return e.isValid()
        && (e.databaseText().contains(QLatin1String("Integer overflow"), Qt::CaseInsensitive)
            || e.databaseText().contains(QLatin1String("numeric value is out of range"), Qt::CaseInsensitive));
}

// Sums that went beyond every amount: each figure they feed is an overflow, never a number.
PaymentStateSums overflowedPayments()
{
    // outraDeducao stays at 0.0 because a value that is no number would make the totals empty
    // instead of an overflow.
    PaymentSums o;
    o.valor = o.acresce1 = o.acresce2 = o.multas = o.deduz1 = o.deduz2 = Money::overflow();
    return PaymentStateSums{o, o, o, o, o, o};
}

// In the order of PaymentStateSums; an empty condition takes every row.
constexpr std::array<const char*, 6> kStateConditions{
    "AGENDADO IS NOT NULL AND PAGTO IS NULL",
    "AGENDADO IS NOT NULL AND PAGTO IS NULL AND MODOUE = 'U'",
    "PAGTO IS NOT NULL",
    "PAGTO IS NOT NULL AND MODOUE = 'U'",
    "",
    "MODOUE = 'U'",
};

PaymentSums readPaymentSums(const QSqlQuery& q, int at)
{
    // `at` is the column of VALOR; the other six must follow it in the order of kSumColumns.
    PaymentSums s;
    s.valor = moneyOf(q.value(at));
    s.acresce1 = moneyOf(q.value(at + 1));
    s.acresce2 = moneyOf(q.value(at + 2));
    s.multas = moneyOf(q.value(at + 3));
    s.deduz1 = moneyOf(q.value(at + 4));
    s.deduz2 = moneyOf(q.value(at + 5));
    s.outraDeducao = doubleOf(q.value(at + 6));
    return s;
}

PaymentStateSums readPaymentStates(const QSqlQuery& q, int at)
{
    PaymentStateSums p;
    // The parts stand in the order of kStateConditions and take seven columns each. From at = 0,
    // scheduled is columns 0 to 6, scheduledUnit 7 to 13, paid starts at 14, and registeredUnit is
    // 35 to 41.
    PaymentSums* parts[] = {&p.scheduled, &p.scheduledUnit, &p.paid, &p.paidUnit, &p.registered, &p.registeredUnit};
    for (PaymentSums* part : parts) {
        *part = readPaymentSums(q, at);
        at += int(kSumColumns.size());
    }
    return p;
}

ContractKey keyAt(const QSqlQuery& q)
{
    // Needs ANO, CONTRATO and ENTIDADE as the first three columns of the select list.
    return ContractKey::make(q.value(0), textOf(q.value(1)), textOf(q.value(2)));
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = {})
{
    // Forward-only has to be set before the statement runs; the result can then be read just once,
    // from start to end. Values bind to the ? marks in list order. On failure q keeps the error
    // for the caller to look at.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return Database::exec(q);
}

// Every row of the table is read, so one pass in storage order and a sort beat walking the key
// index, which the optimizer would otherwise pick for the grouping and which jumps from page to page.
// The payments are grouped by contract, state (0 neither, 1 scheduled, 2 paid) and whether the
// business unit paid: seven sums a group instead of forty-two conditional ones a contract, added up
// into the six states afterwards.
const QString& paymentsGroupedSql()
{
    // PAGTO is tested first, so a payment with both dates is state 2 and not scheduled, as in
    // kStateConditions. A null MODOUE falls to the ELSE and counts as not paid by the unit. The
    // reader takes the state from column 3, the unit flag from 4 and the sums from 5 to 11.
    static const QString sql = QStringLiteral(
        "SELECT ANO, CONTRATO, ENTIDADE, "
        "CASE WHEN PAGTO IS NOT NULL THEN 2 WHEN AGENDADO IS NOT NULL THEN 1 ELSE 0 END, "
        "CASE WHEN MODOUE = 'U' THEN 1 ELSE 0 END, "
        "CAST(SUM(VALOR) AS VARCHAR(40)), CAST(SUM(ACRESCE1V) AS VARCHAR(40)), CAST(SUM(ACRESCE2V) AS VARCHAR(40)), "
        "CAST(SUM(MULTAS) AS VARCHAR(40)), CAST(SUM(DEDUZ1V) AS VARCHAR(40)), CAST(SUM(DEDUZ2V) AS VARCHAR(40)), "
        "SUM(OUTRADEDUCAO) "
        "FROM PAGAMENTOS GROUP BY 1, 2, 3, 4, 5 PLAN SORT (PAGAMENTOS NATURAL)");
    return sql;
}

void addPaymentGroup(PaymentStateSums& p, int state, bool unit, const PaymentSums& sums)
{
    // A payment is in exactly one group, so adding the group to each state it belongs to counts it
    // once there. A state 2 group of the unit with VALOR 100 adds 100 to registered,
    // registeredUnit, paid and paidUnit; a state 0 group not paid by the unit reaches registered
    // alone.
    p.registered += sums;
    if (unit)
        p.registeredUnit += sums;
    if (state == 2) {
        p.paid += sums;
        if (unit)
            p.paidUnit += sums;
    } else if (state == 1) {
        p.scheduled += sums;
        if (unit)
            p.scheduledUnit += sums;
    }
}

const QString& notesGroupedSql()
{
    // EVENTO is part of the grouping so that NoteTotals::add can still decide by movement what to
    // do with a sum. Notes with a null EVENTO form a group of their own, read as an empty text.
    static const QString sql = QStringLiteral(
        "SELECT ANO, CONTRATO, ENTIDADE, EVENTO, CAST(SUM(VALOR) AS VARCHAR(40)) FROM NOTAEMPENHO WHERE VALOR > 0 "
        "GROUP BY ANO, CONTRATO, ENTIDADE, EVENTO PLAN SORT (NOTAEMPENHO NATURAL)");
    return sql;
}

QString paidTotalsGroupedSql(const char* table)
{
    // arg fills in the table name at both %1 marks, since PLAN has to name the table FROM reads.
    // The CASE has no ELSE: unpaid rows give null, which SUM skips, and a contract with nothing
    // paid gets a null sum. `table` becomes part of the statement, so it has to be a fixed name.
    return QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE, CAST(SUM(VALOR) AS VARCHAR(40)), "
                          "CAST(SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) AS VARCHAR(40)) "
                          "FROM %1 WHERE VALOR > 0 GROUP BY ANO, CONTRATO, ENTIDADE PLAN SORT (%1 NATURAL)")
        .arg(QLatin1String(table));
}

} // namespace

// ---------------------------------------------------------------------------------------------

ReadTransaction::ReadTransaction(const QSqlDatabase& db)
    : m_db(db)
{
    // Fails, and leaves the caller's transaction alone, when one is already open.
    m_own = m_db.isOpen() && m_db.transaction();
}

ReadTransaction::~ReadTransaction()
{
    // Only the object that opened the transaction ends it. The functions here declare it ahead of
    // their queries, so those are destroyed before the commit runs.
    if (m_own)
        m_db.commit();
}

ContractKey ContractKey::make(const QVariant& ano, const QString& contrato, const QString& entidade)
{
    ContractKey k;
    // An ano that is null or does not convert to an integer leaves k.ano empty rather than 0,
    // which keeps it apart from a contract whose ANO is 0.
    if (!ano.isNull() && ano.isValid()) {
        bool ok = false;
        const qint64 n = ano.toLongLong(&ok);
        if (ok)
            k.ano = n;
    }
    k.contrato = withoutTrailingBlanks(contrato);
    k.entidade = withoutTrailingBlanks(entidade);
    return k;
}

size_t qHash(const ContractKey& key, size_t seed)
{
    // The same fields as in operator== are hashed, so equal keys hash alike. has_value() goes in
    // because value_or(0) alone would give a missing ano the same input as ano 0.
    return qHashMulti(seed, key.ano.has_value(), key.ano.value_or(0), key.contrato, key.entidade);
}

QString paymentStateSumColumns()
{
    // Conditions are the outer loop and columns the inner one, which gives the blocks of seven
    // that readPaymentStates steps through. Column 14, for example, is CAST(SUM(CASE WHEN PAGTO IS
    // NOT NULL THEN VALOR END) AS VARCHAR(40)).
    QStringList cols;
    for (const char* condition : kStateConditions)
        for (const char* column : kSumColumns) {
            const QString c = QLatin1String(column);
            cols << sumOf(c, *condition ? QStringLiteral("CASE WHEN %1 THEN %2 END").arg(QLatin1String(condition), c) : c);
        }
    return cols.join(QStringLiteral(", "));
}

ContractSums readContractSums(const QSqlDatabase& db, const ContractKey& key)
{
    ContractSums s;
    const ReadTransaction reads(db);
    const QVariantList keyValues{anoParam(key), key.contrato, key.entidade};
    {
        QSqlQuery q(db);
        // A SUM without GROUP BY returns one row even when no payment matches, so a failing next()
        // means an error and not a contract without payments. An overflow is marked as such; any
        // other error leaves payments empty.
        if (run(q, QStringLiteral("SELECT ") + paymentStateSumColumns()
                       + QStringLiteral(" FROM PAGAMENTOS WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
                keyValues)
            && q.next())
            s.payments = readPaymentStates(q, 0);
        else if (sumOverflowed(q))
            s.payments = overflowedPayments();
    }
    {
        QSqlQuery q(db);
        if (run(q, QStringLiteral("SELECT EVENTO, CAST(VALOR AS VARCHAR(40)) FROM NOTAEMPENHO "
                                  "WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? AND VALOR > 0"),
                keyValues)) {
            NoteTotals notes;
            while (q.next())
                notes.add(textOf(q.value(0)), moneyOf(q.value(1)));
            // next() returns false both after the last row and on a failed fetch. Only the error
            // tells them apart, and a total of part of the notes must not pass for the whole.
            if (!q.lastError().isValid())
                s.notes = notes;
        }
    }
    {
        QSqlQuery q(db);
        // Each subselect gives exactly one row, so the cross join gives one too and neither table
        // multiplies the other's sums. The key is bound twice, once for each table.
        if (run(q, QStringLiteral(
                       "SELECT CAST(P.T AS VARCHAR(40)), CAST(P.P AS VARCHAR(40)), CAST(E.T AS VARCHAR(40)), "
                       "CAST(E.P AS VARCHAR(40)) FROM "
                       "(SELECT SUM(VALOR) AS T, SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) AS P FROM PROGRAMAPAG "
                       " WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? AND VALOR > 0) P CROSS JOIN "
                       "(SELECT SUM(VALOR) AS T, SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) AS P FROM EMBARQUE "
                       " WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? AND VALOR > 0) E"),
                keyValues + keyValues)
            && q.next()) {
            s.programmed = PaidTotals{moneyOf(q.value(0)), moneyOf(q.value(1))};
            s.shipments = PaidTotals{moneyOf(q.value(2)), moneyOf(q.value(3))};
        } else if (sumOverflowed(q)) {
            // The error does not tell which table's sum overflowed, so both pairs are marked.
            s.programmed = s.shipments = PaidTotals{Money::overflow(), Money::overflow()};
        }
    }
    return s;
}

std::optional<ContractLookups> readContractLookups(const QSqlDatabase& db, const ContractLookupKeys& keys)
{
    // Six registers in one round trip; each branch returns its row only when it exists.
    static const QString sql = QStringLiteral(
        "SELECT 1, CAST(PLURAL AS VARCHAR(120)), CAST(SIMBOLO AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), "
        "  CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)) FROM MOEDA WHERE DESCRICAO = ? "
        "UNION ALL SELECT 2, CAST(TIPO AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), "
        "  CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)) FROM ENTIDADE WHERE ENTIDADE = ? "
        "UNION ALL SELECT 3, CAST(TIPO AS VARCHAR(120)), CAST(GERENTE AS VARCHAR(120)), "
        "  CAST(ENVIAEMAILGESTOR AS VARCHAR(120)), CAST(EMAILGESTOR AS VARCHAR(120)), "
        "  CAST(CODIGOUNIDADE AS VARCHAR(120)) FROM UNIDADENEGOCIO WHERE UNIDADE = ? "
        "UNION ALL SELECT 4, CAST(CODIGO AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), "
        "  CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)) FROM NATUREZADESPESA WHERE NATUREZADESP = ? "
        "UNION ALL SELECT 5, CAST(FASE AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), "
        "  CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)) FROM FASES WHERE NUMERO = ? "
        "UNION ALL SELECT 6, CAST(UTILIZAEMBARQUE AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), "
        "  CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)), CAST(NULL AS VARCHAR(120)) FROM TIPO WHERE TIPO = ?");
    // A null key stays null and matches no row, whereas an empty text would match a register row
    // with a blank name.
    auto text = [](const QVariant& v) {
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    };
    const QVariant ativo = keys.ativo.isNull() ? QVariant(QMetaType(QMetaType::LongLong))
                                               : QVariant::fromValue<qint64>(keys.ativo.toLongLong());
    QSqlQuery q(db);
    // The values follow the ? marks of the branches: ativo, compared with FASES.NUMERO, comes
    // before tipo.
    if (!run(q, sql, {text(keys.moeda), text(keys.entidade), text(keys.unidade), text(keys.natureza), ativo, text(keys.tipo)}))
        return std::nullopt;
    ContractLookups l;
    while (q.next()) {
        // The number each branch selects first tells which register a row comes from, so the order
        // of the rows does not matter. A row whose other columns are null still sets its flag,
        // with empty texts.
        switch (q.value(0).toInt()) {
        case 1:
            l.currencyFound = true;
            l.plural = textOf(q.value(1));
            l.simbolo = textOf(q.value(2));
            break;
        case 2:
            l.entityFound = true;
            l.entityType = textOf(q.value(1));
            break;
        case 3:
            l.unitFound = true;
            l.unitType = textOf(q.value(1));
            l.gerente = textOf(q.value(2));
            l.enviaEmailGestor = textOf(q.value(3));
            l.emailGestor = textOf(q.value(4));
            l.codigoUnidade = textOf(q.value(5));
            break;
        case 4:
            l.natureFound = true;
            l.natureCode = textOf(q.value(1));
            break;
        case 5:
            l.phaseFound = true;
            l.phase = textOf(q.value(1));
            break;
        case 6:
            l.typeFound = true;
            l.utilizaEmbarque = textOf(q.value(1));
            break;
        default:
            break;
        }
    }
    return l;
}

std::optional<ShipmentTypes> ShipmentTypes::read(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT TIPO, UTILIZAEMBARQUE FROM TIPO")))
        return std::nullopt;
    // Only exactly "S" is stored as true; "s", an empty text and null give false. Names lose their
    // trailing blanks here and in usesShipments, so both sides of the lookup agree.
    ShipmentTypes t;
    while (q.next())
        t.m_types.insert(withoutTrailingBlanks(textOf(q.value(0))), textOf(q.value(1)) == QLatin1String("S"));
    return t;
}

bool ShipmentTypes::usesShipments(const QString& tipo) const
{
    return m_types.value(withoutTrailingBlanks(tipo), false);
}

AllContractSums AllContractSums::read(const QSqlDatabase& db)
{
    AllContractSums all;
    const ReadTransaction reads(db);
    {
        QSqlQuery q(db);
        if (run(q, paymentsGroupedSql())) {
            // The groups of one contract come one after the other: look its entry up once.
            QVariant ano, contrato, entidade;
            PaymentStateSums* current = nullptr;
            while (q.next()) {
                // `current` points into m_payments, and an insertion in a QHash can move its
                // entries. The pointer is therefore taken anew whenever the key changes, and
                // nothing is inserted in between. Should a contract's groups come apart, [] would
                // find its entry again and the sums would still be right.
                if (!current || q.value(0) != ano || q.value(1) != contrato || q.value(2) != entidade) {
                    ano = q.value(0);
                    contrato = q.value(1);
                    entidade = q.value(2);
                    current = &all.m_payments[keyAt(q)];
                }
                addPaymentGroup(*current, q.value(3).toInt(), q.value(4).toInt() == 1, readPaymentSums(q, 5));
            }
            // After a failed fetch the groups already added stay in the hash; the false flag keeps
            // sumsFor from using them.
            all.m_paymentsRead = all.finished(q);
        }
    }
    {
        QSqlQuery q(db);
        if (run(q, notesGroupedSql())) {
            // A contract can have several rows here, one for each EVENTO, so they are added into
            // its entry instead of replacing it.
            while (q.next())
                all.m_notes[keyAt(q)].add(textOf(q.value(3)), moneyOf(q.value(4)));
            all.m_notesRead = all.finished(q);
        }
    }
    {
        QSqlQuery q(db);
        if (run(q, paidTotalsGroupedSql("PROGRAMAPAG"))) {
            // insert replaces an entry with the same key, so this relies on the grouping giving
            // one row per contract.
            while (q.next())
                all.m_programmed.insert(keyAt(q), PaidTotals{moneyOf(q.value(3)), moneyOf(q.value(4))});
            all.m_programmedRead = all.finished(q);
        }
    }
    {
        QSqlQuery q(db);
        if (run(q, paidTotalsGroupedSql("EMBARQUE"))) {
            while (q.next())
                all.m_shipments.insert(keyAt(q), PaidTotals{moneyOf(q.value(3)), moneyOf(q.value(4))});
            all.m_shipmentsRead = all.finished(q);
        }
    }
    return all;
}

bool AllContractSums::finished(const QSqlQuery& q)
{
    // A sum of one contract beyond what the database adds up stops the whole grouped reading.
    if (sumOverflowed(q))
        m_overflowed = true;
    // An overflow also counts as unfinished: it sets the flag above and returns false here.
    return !q.lastError().isValid();
}

ContractSums AllContractSums::sumsFor(const ContractKey& key) const
{
    // value() gives default sums, all 0, for a contract without rows. A table not read to its end
    // leaves its part empty instead, so an unknown sum is not shown as 0.
    ContractSums s;
    if (m_paymentsRead)
        s.payments = m_payments.value(key);
    if (m_notesRead)
        s.notes = m_notes.value(key);
    if (m_programmedRead)
        s.programmed = m_programmed.value(key);
    if (m_shipmentsRead)
        s.shipments = m_shipments.value(key);
    return s;
}

QString contractTermsStatement()
{
    // computeContractBalances reads these columns by position and puts extra ones in by replacing
    // the text " FROM REGISTRO", which therefore has to stay as written and occur once.
    return QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE, TIPO, CAST(TOTALCT AS VARCHAR(40)), CONSIDERAAGPG, "
                          "CONSIDERAEMBARQ, CONSIDERABRUTO, DTINICIO, DTFINAL, ATIVO FROM REGISTRO");
}

QStringList groupedSumStatements()
{
    // The last statement repeats the text in ShipmentTypes::read and has to change along with it.
    return {paymentsGroupedSql(), notesGroupedSql(), paidTotalsGroupedSql("PROGRAMAPAG"), paidTotalsGroupedSql("EMBARQUE"),
            QStringLiteral("SELECT TIPO, UTILIZAEMBARQUE FROM TIPO")};
}

std::optional<QVector<ContractBalanceRow>> computeContractBalances(const QSqlDatabase& db, const QDate& today,
                                                                   BalanceDetail detail, const QString& condition,
                                                                   const QVariantList& values, QString* error)
{
    ContractBalanceQuery query;
    query.detail = detail;
    query.condition = condition;
    query.values = values;
    return computeContractBalances(db, today, query, error);
}

std::optional<QVector<ContractBalanceRow>> computeContractBalances(const QSqlDatabase& db, const QDate& today,
                                                                   const ContractBalanceQuery& query, QString* error)
{
    // AllContractSums::read and readContractSums create a ReadTransaction too. While this one
    // holds the transaction, theirs own nothing and so do not commit while q is still being read.
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    QString sql = contractTermsStatement();
    // The number of columns in contractTermsStatement, and so the position of the first extra one:
    // two extra columns are read from 11 and 12.
    constexpr int kTermColumns = 11;
    if (!query.extraColumns.isEmpty())
        sql.replace(QStringLiteral(" FROM REGISTRO"), QStringLiteral(", ") + query.extraColumns.join(QStringLiteral(", "))
                                                          + QStringLiteral(" FROM REGISTRO"));
    if (!query.condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + query.condition;
    // A statement that cannot run returns before whole tables are read for the sums. `error` is
    // written only here and keeps its old content on success.
    if (!run(q, sql, query.values)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // Types that could not be read do not stop the list; every contract then counts as not using
    // shipments.
    const std::optional<ShipmentTypes> types = ShipmentTypes::read(db);
    const AllContractSums sums = AllContractSums::read(db);
    // A grouped reading that overflowed is read contract by contract, where only the contract
    // whose sum overflowed shows it.
    auto sumsOf = [&](const ContractKey& key) { return sums.overflowed() ? readContractSums(db, key) : sums.sumsFor(key); };
    QVector<ContractBalanceRow> rows;
    // Just an estimate: contracts without payments make the list longer, and a condition can make
    // it shorter.
    rows.reserve(sums.contractsWithPayments());
    while (q.next()) {
        ContractBalanceRow r;
        r.key = keyAt(q);
        const QString tipo = textOf(q.value(3));
        r.terms.totalCt = moneyOf(q.value(4));
        r.terms.consideraAgpg = q.value(5).isNull() ? 0 : q.value(5).toLongLong();
        r.terms.consideraEmbarq = q.value(6).isNull() ? 0 : q.value(6).toLongLong();
        r.terms.consideraBruto = textOf(q.value(7));
        r.terms.dtInicio = q.value(8).toDate();
        r.terms.dtFinal = q.value(9).toDate();
        // A null ATIVO stays empty, unlike a null CONSIDERAAGPG or CONSIDERAEMBARQ, which becomes
        // 0.
        if (!q.value(10).isNull())
            r.terms.ativo = q.value(10).toLongLong();
        r.terms.typeUsesShipments = types && types->usesShipments(tipo);
        // The terms have to be complete by now, as the figures are worked out from them. After an
        // overflow in any table, sumsOf runs the statements of readContractSums for each contract
        // listed, which makes a long list much slower.
        r.figures = computeContractFigures(r.terms, sumsOf(r.key), today, query.detail, query.options);
        for (int c = 0; c < query.extraColumns.size(); ++c)
            r.extra << q.value(kTermColumns + c);
        rows.append(std::move(r));
    }
    return rows;
}
