/*
 * Builds a benchmark database by copying a template file over the target, opening the copy and
 * filling it with generated rows. The registers are written first, then the contracts, their
 * payments and the other child rows, and the names inserted early stay in lists from which later
 * rows pick their references. Random choices all come from one Rng, so adding or dropping a draw
 * changes the values drawn after it. Rows pass through a Writer, which splits them into
 * transactions and keeps the error text that fill hands back to its caller.
 */
#include "DatabaseGenerator.h"

#include "db/Database.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <QVector>
#include <memory>

namespace {

// splitmix64: small, fast and the same on every platform, so a seed always gives the same rows.
class Rng {
public:
    // Any seed will do, 0 included, because next adds its constant before mixing.
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // Only the addition changes the state; the mixing works on a copy. The unsigned arithmetic
        // wraps at 64 bits, which the method relies on.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing, so the sequence does not
    // advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(5, 60) calls below(56) and gives 5 to 60. If hi is less than
    // lo the result is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Takes one draw whatever the percentage: chance(8) is true for the values 0 to 7 out of 100.
    bool chance(int percent) { return below(100) < percent; }
    // A count with the given average (tenths), spread from 0 to twice the average.
    int countAround(int averageTenths)
    {
        // An average of 15 gives whole = 1, so below(3) yields 0 to 2, and half the time one more
        // is added: 1.5 on average. An average of 6 gives whole = 0, so the result is 1 in six
        // cases of ten and otherwise 0.
        const int whole = averageTenths / 10;
        int n = whole > 0 ? below(2 * whole + 1) : 0;
        if (below(10) < averageTenths % 10)
            ++n;
        return n;
    }
    // The list must not be empty, since below then returns 0, which is no valid index. The lists
    // filled in fill have minimum sizes for this reason or sit in loops that need contracts.
    template<typename T>
    const T& pick(const QVector<T>& v) { return v[below(int(v.size()))]; }

private:
    quint64 m_state;
};

// These nulls carry a type, so the driver can bind NULL as the right kind of value while isNull
// still answers true.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDate)); }
QVariant nullInt() { return QVariant(QMetaType(QMetaType::LongLong)); }
QVariant nullNumber() { return QVariant(QMetaType(QMetaType::Double)); }
QVariant nullBlob() { return QVariant(QMetaType(QMetaType::QByteArray)); }

// Amounts go to NUMERIC columns as exact text, the way the dataset layer sends them.
QVariant cents(qint64 c) { return Money::fromCents(c).toPlainString(); }

// Blob text is stored as Windows-1252 bytes. If the encoder returns no value the column becomes
// NULL, not partly converted text.
QVariant blobText(const QString& s)
{
    const auto bytes = Win1252::encode(s);
    return bytes ? QVariant(*bytes) : nullBlob();
}

// An invalid QDate is how the code below expresses "no date"; here it turns into a typed NULL.
QVariant maybeDate(const QDate& d) { return d.isValid() ? QVariant(d) : nullDate(); }

// Prepared inserts inside big transactions, committed every `perTransaction` rows. A statement
// prepared under one transaction is prepared again under the next.
class Writer {
public:
    // A size of 0 or less counts as 1, which means a transaction for each row.
    Writer(const QSqlDatabase& db, int perTransaction) : m_db(db), m_perTransaction(std::max(1, perTransaction)) {}

    // Registers the SQL and returns its index; nothing is prepared until the first insert. Callers
    // keep the index rather than a pointer because the vector may move its elements as it grows.
    // Generation -1 matches no transaction, so the first insert has to prepare.
    int statement(const QString& sql)
    {
        m_statements.push_back({sql, nullptr, -1});
        return int(m_statements.size()) - 1;
    }

    bool begin()
    {
        if (!m_db.transaction())
            return fail(m_db.lastError().text());
        // The new number makes the statements prepared under earlier transactions stale, and
        // insert compares against it.
        ++m_generation;
        m_pending = 0;
        return true;
    }

    // Inserts one row with the values in column order; begin must have been called before. On
    // false, error() holds the database's message.
    bool insert(int id, const QVariantList& values)
    {
        // The check comes before the row, so a full batch is committed only when another row
        // arrives. With 1000 per transaction, 2500 rows are committed here after 1000 and 2000,
        // and the last 500 by the caller's commit.
        if (m_pending >= m_perTransaction) {
            if (!commit() || !begin())
                return false;
        }
        Statement& s = m_statements[id];
        // Prepares once per statement and transaction; further rows of the same batch reuse the
        // query.
        if (s.generation != m_generation) {
            s.query = std::make_unique<QSqlQuery>(m_db);
            if (!s.query->prepare(s.sql))
                return fail(s.query->lastError().text() + QStringLiteral("\n") + s.sql);
            s.generation = m_generation;
        }
        // Positions start at 0, so the values must match the number and order of the columns given
        // to insertSql.
        for (int i = 0; i < values.size(); ++i)
            s.query->bindValue(i, values[i]);
        if (!s.query->exec())
            return fail(s.query->lastError().text() + QStringLiteral("\n") + s.sql);
        ++m_pending;
        return true;
    }

    bool commit()
    {
        // The queries are destroyed before the commit, so none is left open on the ending
        // transaction. The generation stays the same until begin, so begin has to run before the
        // next insert, as insert itself does between batches.
        for (Statement& s : m_statements)
            s.query.reset();
        if (!m_db.commit())
            return fail(m_db.lastError().text());
        return true;
    }

    const QString& error() const { return m_error; }

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(const QString& e)
    {
        m_error = e;
        return false;
    }
    // The query is null until the first insert and again after each commit; generation tells under
    // which transaction it was prepared.
    struct Statement {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
        int generation;
    };
    QSqlDatabase m_db;
    int m_perTransaction;
    // Number of the current transaction, 0 before the first begin.
    int m_generation = 0;
    // Rows inserted since the last begin.
    int m_pending = 0;
    std::vector<Statement> m_statements;
    QString m_error;
};

// Writes one mark per column: UG and FONTE would give "(UG, FONTE) VALUES (?, ?)". The names go
// into the text as they are, so they must be plain identifiers from the code.
QString insertSql(const char* table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Splits at commas and does not trim, so the lists carry no spaces. Where a list is broken over
// several literals, the comma at the end of each piece keeps two column names from running
// together.
QStringList cols(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// What the payment and child passes need to know about a contract already inserted, kept in memory
// so that nothing is read back from the database.
struct ContractRow {
    int ano;
    QString contrato;
    QString entidade;
    QDate start;
    QDate end;  // invalid: open-ended
    bool shipments;
    // Counts up per contract, so invoice numbers do not repeat within one.
    int nextInvoice = 1;
    bool withoutPayments;
};

} // namespace

// Sums the tables that have a counter; small registers such as MOEDA, FASES or PLANOCONTAS have
// none and are left out.
qint64 GeneratedCounts::total() const
{
    return contracts + payments + amendments + events + notes + guarantees + resources + programmed + shipments
        + solutions + units + users + restrictions + entities;
}

namespace DatabaseGenerator {

// Long on purpose: one pass in table order over one seeded sequence, kept whole so the order of the draws stays in sight.
bool fill(const QSqlDatabase& db, const GeneratorOptions& o, GeneratedCounts* countsOut, QString* error)
{
    Rng rng(o.seed);
    GeneratedCounts n;
    Writer w(db, o.rowsPerTransaction);
    // Copies the writer's message and rolls back the open transaction. Batches committed earlier
    // stay in the file. The temporary copy of db is there because rollback is not const and db is.
    auto failed = [&] {
        if (error)
            *error = w.error();
        if (db.isOpen())
            QSqlDatabase(db).rollback();
        return false;
    };
    if (!w.begin())
        return failed();
    // Dates are measured from the reference date in the options, not from the clock, so the data
    // does not drift from day to day.
    const QDate today = o.reference;
    const int contracts = std::max(0, o.contracts);

    // ---- registers ---------------------------------------------------------------------------
    const int moeda = w.statement(insertSql("MOEDA", cols("DESCRICAO,PLURAL,SIMBOLO")));
    const QVector<QStringList> currencies{{QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("R$")},
                                          {QStringLiteral("Dólar"), QStringLiteral("Dólares"), QStringLiteral("US$")},
                                          {QStringLiteral("Euro"), QStringLiteral("Euros"), QStringLiteral("€")}};
    for (const QStringList& c : currencies)
        if (!w.insert(moeda, {c[0], c[1], c[2]}))
            return failed();

    struct Type { QString name; QVariant shipments; };
    // The order matters: indexes 0 to 7 are types without shipments and 8 and 9 are those with
    // "S". The contract loop draws by these positions, so a new type means changing the numbers
    // there too.
    const QVector<Type> types{
        {QStringLiteral("Prestação de serviços"), QStringLiteral("N")},
        {QStringLiteral("Fornecimento de material"), QStringLiteral("N")},
        {QStringLiteral("Obras e engenharia"), QStringLiteral("N")},
        {QStringLiteral("Locação de imóveis"), QStringLiteral("N")},
        {QStringLiteral("Manutenção predial"), QStringLiteral("N")},
        {QStringLiteral("Tecnologia da informação"), QStringLiteral("N")},
        {QStringLiteral("Consultoria"), nullText()},
        {QStringLiteral("Convênio"), QStringLiteral("N")},
        {QStringLiteral("Importação de equipamentos"), QStringLiteral("S")},
        {QStringLiteral("Aquisição internacional"), QStringLiteral("S")},
    };
    const int tipo = w.statement(insertSql("TIPO", cols("TIPO,UTILIZAEMBARQUE,DATAALTERA")));
    for (const Type& t : types)
        if (!w.insert(tipo, {t.name, t.shipments, today.addDays(-400)}))
            return failed();

    const QStringList entityTypes{QStringLiteral("Pública"), QStringLiteral("Privada"), QStringLiteral("Mista"),
                                  QStringLiteral("ONG")};
    const int tipoEntidade = w.statement(insertSql("TIPOENTIDADE", cols("TIPO")));
    for (const QString& t : entityTypes)
        if (!w.insert(tipoEntidade, {t}))
            return failed();

    QVector<QString> units;
    // One unit per 500 contracts but at least three: 20,000 contracts give 40 units.
    const int unitCount = std::max(3, contracts / 500);
    const int unidade = w.statement(insertSql(
        "UNIDADENEGOCIO", cols("UNIDADE,GERENTE,CODIGOUNIDADE,TIPO,EMAILGESTOR,ENVIAEMAILGESTOR,CIDADE,ESTADO")));
    for (int i = 1; i <= unitCount; ++i) {
        // The first unit has a name of its own, so the numbered ones start at "Unidade Regional
        // 002".
        const QString name = i == 1 ? QStringLiteral("Não definida") : QStringLiteral("Unidade Regional %1").arg(i, 3, 10, QLatin1Char('0'));
        units << name;
        if (!w.insert(unidade, {name, QStringLiteral("Gerente %1").arg(i), QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0')),
                                i % 4 == 0 ? QStringLiteral("Central") : QStringLiteral("Regional"),
                                QStringLiteral("gerente%1@exemplo.gov.br").arg(i),
                                rng.chance(60) ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("Brasília"),
                                QStringLiteral("DF")}))
            return failed();
        ++n.units;
    }

    QVector<QString> natures;
    const int natureza = w.statement(insertSql("NATUREZADESPESA", cols("NATUREZADESP,CODIGO")));
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("3.3.90.%1 - Despesa %1").arg(i, 2, 10, QLatin1Char('0'));
        natures << name;
        if (!w.insert(natureza, {name, QStringLiteral("3390%1").arg(i, 2, 10, QLatin1Char('0'))}))
            return failed();
    }

    const int fase = w.statement(insertSql("FASES", cols("NUMERO,FASE")));
    // Covers 2 to 5, the same range from which a contract's ATIVO may be drawn further down.
    for (int i = 2; i <= 5; ++i)
        if (!w.insert(fase, {i, QStringLiteral("Fase %1 de execução").arg(i)}))
            return failed();

    QVector<QString> plans;
    const int plano = w.statement(insertSql("PLANOCONTAS", cols("IDENTIFICA,DESCRICAO")));
    for (int i = 1; i <= 60; ++i) {
        // The middle part groups the accounts by tens and the last part alone keeps them distinct:
        // i = 25 gives "1.03.025".
        const QString id = QStringLiteral("1.%1.%2").arg(i / 10 + 1, 2, 10, QLatin1Char('0')).arg(i, 3, 10, QLatin1Char('0'));
        plans << id;
        if (!w.insert(plano, {id, QStringLiteral("Conta de despesa nº %1").arg(i)}))
            return failed();
    }

    QVector<QString> orders;
    const int ordem = w.statement(insertSql("ORDEMFORNECE", cols("NUMORDEM,DATA,VALOR")));
    // At least ten orders, so that payments have something to pick even in a tiny database.
    for (int i = 1; i <= std::max(10, contracts / 20); ++i) {
        orders << QStringLiteral("OF%1").arg(i, 6, 10, QLatin1Char('0'));
        if (!w.insert(ordem, {orders.last(), today.addDays(-rng.below(2000)), cents(rng.between(100000, 50000000))}))
            return failed();
    }

    QVector<QString> entities;
    const int entidade = w.statement(insertSql("ENTIDADE", cols("ENTIDADE,TIPO,DATAALTERA")));
    for (int i = 1; i <= std::max(5, contracts / 10); ++i) {
        // Every seventh name has accents and an ampersand. Both forms contain i, so no two
        // entities share a name.
        const QString name = i % 7 == 0 ? QStringLiteral("Construções Álvares & Filhos %1 S.A.").arg(i)
                                        : QStringLiteral("Fornecedor %1 Ltda").arg(i, 5, 10, QLatin1Char('0'));
        entities << name;
        if (!w.insert(entidade, {name, rng.pick(QVector<QString>(entityTypes.begin(), entityTypes.end())),
                                 today.addDays(-rng.below(3000))}))
            return failed();
        ++n.entities;
    }

    // Users: administrators see every unit; the others a few.
    const int usuario = w.statement(insertSql("USUARIOS", cols("NOME,SENHA,TIPO")));
    const int restrito = w.statement(insertSql("RESTRITO", cols("USUARIO,UNIDADENEGOCIO")));
    for (int i = 1; i <= std::max(2, contracts / 700); ++i) {
        const QString name = QStringLiteral("usuario%1").arg(i, 3, 10, QLatin1Char('0'));
        // The first two users are administrators without a draw, so a database of minimum size
        // still has them.
        const QString kind = i <= 2 ? QStringLiteral("A") : (rng.chance(70) ? QStringLiteral("O") : QStringLiteral("C"));
        // Not a real hash: no one logs into a benchmark database.
        if (!w.insert(usuario, {name, QStringLiteral("bench$%1").arg(rng.next(), 16, 16, QLatin1Char('0')), kind}))
            return failed();
        ++n.users;
        QVector<int> chosen;
        if (kind == QLatin1String("A")) {
            for (int u = 0; u < units.size(); ++u)
                chosen << u;
        } else {
            // Never asks for more units than exist; otherwise the loop below could not end.
            const int k = rng.between(1, std::min<int>(8, int(units.size())));
            while (chosen.size() < k) {
                const int u = rng.below(int(units.size()));
                // A unit drawn twice is skipped and drawn again, so a user has no repeated
                // restriction.
                if (!chosen.contains(u))
                    chosen << u;
            }
        }
        for (int u : chosen) {
            if (!w.insert(restrito, {name, units[u]}))
                return failed();
            ++n.restrictions;
        }
    }

    // ---- contracts -----------------------------------------------------------------------------
    const int registro = w.statement(insertSql(
        "REGISTRO", cols("ANO,CONTRATO,ENTIDADE,TIPO,OBJETO,DTINICIO,DTFINAL,ORIGINAL,ATIVO,UNIDADENEGOCIO,DTAVISO,"
                         "DIASANTES,VLINICIAL,PROCESSO2,TOTALCT,DATACELEBRA,NATUREZADESP,VLCONTINICIAL,MOEDA,"
                         "CONSIDERAEMBARQ,CONSIDERAAGPG,GA,ATUALIZADOEM,DIABASEPAGTO,CONSIDERABRUTO")));
    QVector<ContractRow> rows;
    rows.reserve(contracts);
    for (int i = 1; i <= contracts; ++i) {
        ContractRow c;
        // The reference year or one of the ten years before it.
        c.ano = today.year() - rng.below(11);
        // The running number makes the contract unique by itself; 123 in 2020 becomes
        // "000123/2020".
        c.contrato = QStringLiteral("%1/%2").arg(i, 6, 10, QLatin1Char('0')).arg(c.ano);
        c.entidade = rng.pick(entities);
        // One contract in ten takes a shipment type, index 8 or 9; the others spread over the
        // first eight.
        const Type& type = types[rng.chance(10) ? 8 + rng.below(2) : rng.below(8)];
        c.shipments = type.shipments.toString() == QLatin1String("S");
        // Adds 0 to 364 days, so the start stays within the contract's year. In the reference year
        // it may lie after today.
        c.start = QDate(c.ano, 1, 1).addDays(rng.below(365));
        if (!rng.chance(8))
            c.end = c.start.addDays(rng.between(180, 1825));
        // Marks about 6 percent of the contracts to be avoided when payments are handed out.
        c.withoutPayments = rng.chance(6);

        const int ativoRoll = rng.below(100);
        // Out of 100 draws, 68 give 0, 20 give 1, 5 give 999, 5 give a number from 2 to 5 and 2
        // give NULL.
        const QVariant ativo = ativoRoll < 68 ? QVariant(0)
            : ativoRoll < 88                  ? QVariant(1)
            : ativoRoll < 93                  ? QVariant(999)
            : ativoRoll < 98                  ? QVariant(rng.between(2, 5))
                                              : nullInt();
        const int valueRoll = rng.below(100);
        // One percent each for NULL and zero; the rest lie between 1,000.00 and 5,000,000.00,
        // since the arguments are cents.
        const QVariant totalCt = valueRoll == 0 ? nullNumber() : valueRoll == 1 ? cents(0) : cents(rng.between(100000, 500000000));
        // What counts as used: mostly the six options, a few empty or out of range.
        const int agpgRoll = rng.below(100);
        // Draws 0 to 2 give NULL and 3 gives 7, which is out of range. The remaining 96 values,
        // taken modulo 6, fall evenly on 0 to 5, 16 each.
        const QVariant agpg = agpgRoll < 3 ? nullInt() : agpgRoll < 4 ? QVariant(7) : QVariant(agpgRoll % 6);
        // Contracts with shipments take 0, 1 or 2. The others are mostly NULL, with a 1 in about
        // five of a hundred.
        const QVariant embarq = c.shipments ? QVariant(rng.below(3)) : (rng.chance(5) ? QVariant(1) : nullInt());
        const int brutoRoll = rng.below(100);
        // Half "S", 35 percent "N", 10 percent NULL and 5 percent a lower-case "n", so readers of
        // the column meet all four forms.
        const QVariant bruto = brutoRoll < 50 ? QVariant(QStringLiteral("S"))
            : brutoRoll < 85                  ? QVariant(QStringLiteral("N"))
            : brutoRoll < 95                  ? nullText()
                                              : QVariant(QStringLiteral("n"));
        // Nine in ten use the first currency. Of the rest, one in twenty is "Iene", which has no
        // row in MOEDA, about 0.5 percent of all contracts; the others use the dollar or the euro.
        const QString currency = rng.chance(90) ? currencies[0][0] : (rng.chance(5) ? QStringLiteral("Iene") : currencies[1 + rng.below(2)][0]);
        if (!w.insert(registro,
                      {c.ano, c.contrato, c.entidade, type.name,
                       blobText(QStringLiteral("Contratação de %1 para a unidade, conforme processo nº %2.")
                                    .arg(type.name.toLower())
                                    .arg(i)),
                       c.start, maybeDate(c.end), QStringLiteral("1"), ativo, rng.pick(units),
                       rng.chance(30) ? QVariant(today.addDays(rng.between(-60, 120))) : nullDate(),
                       rng.chance(30) ? QVariant(rng.between(5, 60)) : nullInt(), cents(rng.between(10000, 5000000)),
                       QStringLiteral("23000.%1/%2").arg(i, 6, 10, QLatin1Char('0')).arg(c.ano), totalCt,
                       c.start.addDays(-rng.below(30)), rng.pick(natures), cents(rng.between(100000, 500000000)),
                       currency, embarq, agpg, rng.chance(10) ? QStringLiteral("S") : QStringLiteral("N"),
                       QDateTime(today.addDays(-rng.below(900)), QTime(rng.below(24), rng.below(60))),
                       rng.chance(40) ? QVariant(rng.between(1, 28)) : nullInt(), bruto}))
            return failed();
        rows.append(c);
        ++n.contracts;
    }

    // ---- payments: spread over the contracts in the order they were issued, as in real use -------
    const int pagamento = w.statement(insertSql(
        "PAGAMENTOS", cols("ANO,CONTRATO,ENTIDADE,NOTAFISCAL,SEQ,DATA,VALOR,PRAZO,PAGTO,DATAENTREGA,MULTAS,DEDUZ1A,DEDUZ1V,"
                           "DEDUZ2A,DEDUZ2V,ACRESCE1A,ACRESCE1V,ACRESCE2A,ACRESCE2V,AGENDADO,DATAPROGRAMA,NUMORDEM,"
                           "OUTRADEDUCAO,DESC_OUTRA,PLANOPAG,MODOUE,MEDICAO")));
    // Without contracts the loop does not run at all, as there would be no row to attach a payment
    // to.
    for (int p = 0; p < o.paymentCount() && !rows.isEmpty(); ++p) {
        // The pointer stays valid because rows no longer grows in this loop.
        ContractRow* c = &rows[rng.below(int(rows.size()))];
        // Redraws at most eight times, so the loop ends even if every contract is marked; the
        // payment then goes to the last one drawn.
        for (int tries = 0; c->withoutPayments && tries < 8; ++tries)
            c = &rows[rng.below(int(rows.size()))];
        // Invoices run up to the contract's end if that is past, otherwise up to 60 days after the
        // reference date.
        const QDate last = c->end.isValid() && c->end < today ? c->end : today.addDays(60);
        // A contract that starts after that limit has a negative span; the minimum of 1 then makes
        // below return 0 and the invoice falls on the start date.
        const QDate issued = c->start.addDays(rng.below(std::max<qint64>(1, c->start.daysTo(last))));
        const QDate due = rng.chance(5) ? QDate() : issued.addDays(30);
        QDate paid;
        // A payment already due is paid in 85 of 100 cases, 10 days before to 20 days after the
        // due date: due on 1 March 2024, it is paid between 20 February and 21 March. With no due
        // date, half follow the same path, counted from the issue date. Those remaining have an 8
        // percent chance of being paid within 20 days of issue.
        if (due.isValid() ? due < today : rng.chance(50))
            paid = rng.chance(85) ? (due.isValid() ? due : issued).addDays(rng.between(-10, 20)) : QDate();
        else if (rng.chance(8))
            paid = issued.addDays(rng.between(1, 20));
        QDate scheduled;
        // Unpaid invoices are scheduled more often, 45 percent against 25, on the due date or 30
        // days after issue.
        if (!paid.isValid() ? rng.chance(45) : rng.chance(25))
            scheduled = due.isValid() ? due : issued.addDays(30);
        const int seq = rng.chance(4) ? 2 : 1;
        const int modoRoll = rng.below(100);
        // 40 percent each for "U" and "E", 15 percent NULL and 5 percent a lower-case "u".
        const QVariant modo = modoRoll < 40 ? QVariant(QStringLiteral("U"))
            : modoRoll < 80                 ? QVariant(QStringLiteral("E"))
            : modoRoll < 95                 ? nullText()
                                            : QVariant(QStringLiteral("u"));
        const qint64 valor = rng.between(10000, 5000000);
        // Each flag is drawn once, ahead of the insert, because it decides both the name and the
        // amount column of its pair; they are therefore filled or NULL together.
        const bool deduz1 = rng.chance(20), deduz2 = rng.chance(10), acresce1 = rng.chance(10), acresce2 = rng.chance(5);
        // The other deduction is a floating-point column: amounts with cents, as typed.
        const QVariant outra = rng.chance(10) ? QVariant(double(rng.between(100, 90000)) / 100.0) : nullNumber();
        // The elements of a braced list are evaluated left to right, so nextInvoice has already
        // gone up when MEDICAO reads it, and the minus 1 brings back this invoice's number.
        // Deductions use whole-cent division: 5 percent of 10,019 cents is 500.
        if (!w.insert(pagamento,
                      {c->ano, c->contrato, c->entidade, QString::number(c->nextInvoice++), seq, issued,
                       rng.chance(1) ? nullNumber() : cents(valor), maybeDate(due), maybeDate(paid),
                       issued.addDays(rng.below(10)), rng.chance(5) ? cents(rng.between(100, 50000)) : nullNumber(),
                       deduz1 ? QVariant(QStringLiteral("ISS")) : nullText(),
                       deduz1 ? cents(valor * 5 / 100) : nullNumber(),
                       deduz2 ? QVariant(QStringLiteral("INSS")) : nullText(),
                       deduz2 ? cents(valor * 11 / 100) : nullNumber(),
                       acresce1 ? QVariant(QStringLiteral("Reajuste")) : nullText(),
                       acresce1 ? cents(rng.between(100, 100000)) : nullNumber(),
                       acresce2 ? QVariant(QStringLiteral("Juros")) : nullText(),
                       acresce2 ? cents(rng.between(100, 20000)) : nullNumber(), maybeDate(scheduled),
                       rng.chance(20) ? QVariant(issued.addDays(20)) : nullDate(), rng.pick(orders), outra,
                       outra.isNull() ? nullText() : QVariant(QStringLiteral("Glosa")),
                       rng.chance(70) ? QVariant(rng.pick(plans)) : nullText(), modo,
                       QStringLiteral("Medição %1").arg(c->nextInvoice - 1)}))
            return failed();
        ++n.payments;
    }

    // ---- the other child rows, contract by contract ----------------------------------------------
    const int aditivo = w.statement(insertSql("ADITIVOS", cols("ANO,CONTRATO,ENTIDADE,ADITIVO,DTINICIO,DTFINAL,DESCRICAO,"
                                                               "DATAALTERA,COMPUTADO,VLCONTRATUAL,VLADITIVO,TIPO")));
    const int evento = w.statement(insertSql("EVENTOS", cols("ANO,CONTRATO,ENTIDADE,DATA,ASSUNTO,EVENTO,DTLIMITE,REALIZADO")));
    const int nota = w.statement(insertSql("NOTAEMPENHO", cols("ANO,CONTRATO,ENTIDADE,NUMERO,DATA,VALOR,UG,FONTE,EVENTO")));
    const int garantia = w.statement(insertSql("GARANTIAS2", cols("ANO,CONTRATO,ENTIDADE,GARANTIAS,DTINICIO,DTVENCTO,"
                                                                  "REALIZADO,VALOR,MODALIDADE,SEQUENCIA")));
    const int recurso = w.statement(insertSql("RECURSOS", cols("ANO,CONTRATO,ENTIDADE,RECURSO,QUANTIDADE,DATA,PRAZO,"
                                                               "UNIDADE,DTINSPECAO,PROXINSPECAO,ALERTAINSP")));
    const int programa = w.statement(insertSql("PROGRAMAPAG", cols("ANO,CONTRATO,ENTIDADE,DATA,VALOR,PAGTO,NUMORDEM")));
    const int embarque = w.statement(insertSql("EMBARQUE", cols("ANO,CONTRATO,ENTIDADE,NUMERO,PREVISTO,DATA,TAXA,"
                                                                "FORNECEDOR,MOEDA,VALOR,PRAZO,PAGTO")));
    const int solucao = w.statement(insertSql("REGISTRASOLUCAO", cols("ENTIDADE,ANO,CONTRATO,DATA,DATADE,DATAATE,SOLUCAO")));
    // "Criação" appears three times to be drawn three times in eight. The null string is stored as
    // NULL, and the padded " Reforço " keeps its spaces.
    const QVector<QString> noteEvents{QStringLiteral("Criação"), QStringLiteral("Criação"), QStringLiteral("Criação"),
                                      QStringLiteral("Reforço"), QStringLiteral("Anulação"), QString(),
                                      QStringLiteral(" Reforço "), QStringLiteral("Outro")};
    for (const ContractRow& c : std::as_const(rows)) {
        const QVariantList key{c.ano, c.contrato, c.entidade};
        // The count is drawn in the loop's first part, so once per contract and table. An average
        // of 6 tenths means no amendment or one.
        for (int k = 1, count = rng.countAround(6); k <= count; ++k) {
            const QString kind = QString(QStringLiteral("ASN")[rng.below(3)]);
            const qint64 before = rng.between(100000, 50000000);
            // The amendment ends a year after the contract, or has no end if the contract has
            // none, and is worth a quarter of the value before it: 1,000.00 gives 250.00.
            if (!w.insert(aditivo, key + QVariantList{QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')), c.start,
                                                      maybeDate(c.end.isValid() ? c.end.addDays(365) : QDate()),
                                                      blobText(QStringLiteral("Termo aditivo nº %1").arg(k)),
                                                      today.addDays(-rng.below(700)), 0, cents(before),
                                                      cents(before / 4), kind}))
                return failed();
            ++n.amendments;
        }
        for (int k = 1, count = rng.countAround(20); k <= count; ++k) {
            // Steps of 17 days from the contract's start give each event of a contract its own
            // date.
            const QDate created = c.start.addDays(k * 17);
            const QDate limit = rng.chance(85) ? created.addDays(rng.between(10, 120)) : QDate();
            // The chance is drawn before the limit is tested, so the number of draws is the same
            // with or without a limit; an event without one is never marked as done.
            if (!w.insert(evento, key + QVariantList{created, QStringLiteral("Evento %1").arg(k),
                                                     blobText(QStringLiteral("Acompanhamento da execução")),
                                                     maybeDate(limit),
                                                     rng.chance(50) && limit.isValid() ? QVariant(limit) : nullDate()}))
                return failed();
            ++n.events;
        }
        for (int k = 1, count = rng.countAround(15); k <= count; ++k) {
            const QString ev = rng.pick(noteEvents);
            const int valueRoll = rng.below(100);
            // Three percent NULL and two percent zero; the others run from 100.00 to 200,000.00.
            const QVariant value = valueRoll < 3 ? nullNumber() : valueRoll < 5 ? cents(0) : cents(rng.between(10000, 20000000));
            if (!w.insert(nota, key + QVariantList{QStringLiteral("%1NE%2").arg(c.ano).arg(k, 5, 10, QLatin1Char('0')),
                                                   c.start.addDays(k * 9), value, QStringLiteral("UG 1%1").arg(k),
                                                   QStringLiteral("0100"), ev.isNull() ? nullText() : QVariant(ev)}))
                return failed();
            ++n.notes;
        }
        for (int k = 1, count = rng.countAround(3); k <= count; ++k) {
            const QDate due = c.start.addDays(rng.between(100, 900));
            // SEQUENCIA is 08:00 on the start date plus k seconds, which would keep several
            // guarantees of one contract apart.
            if (!w.insert(garantia, key + QVariantList{blobText(QStringLiteral("Caução")), c.start, due,
                                                       rng.chance(30) ? QVariant(due) : nullDate(),
                                                       cents(rng.between(10000, 5000000)), QStringLiteral("Seguro-garantia"),
                                                       QDateTime(c.start, QTime(8, 0)).addSecs(k)}))
                return failed();
            ++n.guarantees;
        }
        for (int k = 1, count = rng.countAround(5); k <= count; ++k) {
            const QDate inspected = c.start.addDays(rng.between(10, 400));
            if (!w.insert(recurso, key + QVariantList{QStringLiteral("Equipamento %1").arg(k), rng.between(1, 20),
                                                      c.start.addDays(5), c.start.addDays(rng.between(5, 60)),
                                                      QStringLiteral("UN"), inspected,
                                                      rng.chance(70) ? QVariant(inspected.addDays(180)) : nullDate(),
                                                      rng.chance(50) ? QStringLiteral("S") : QStringLiteral("N")}))
                return failed();
            ++n.resources;
        }
        for (int k = 1, count = rng.countAround(20); k <= count; ++k) {
            const QDate when = c.start.addDays(30 * k);
            // Programmed payments fall 30 days apart. The date is tested before the chance, so a
            // future one stays unpaid and uses no draw.
            if (!w.insert(programa, key + QVariantList{when, rng.chance(3) ? cents(0) : cents(rng.between(10000, 3000000)),
                                                       when < today && rng.chance(70) ? QVariant(when) : nullDate(),
                                                       rng.pick(orders)}))
                return failed();
            ++n.programmed;
        }
        // Shipments belong to import contracts; a few others have some that the balance must ignore.
        const int shipments = c.shipments ? rng.between(1, 6) : (rng.chance(3) ? 1 : 0);
        for (int k = 1; k <= shipments; ++k) {
            // Planned every 45 days from the start. Payment falls due 60 days after the planned
            // date and is recorded on that same day, if it is past, in 60 percent of cases.
            const QDate planned = c.start.addDays(45 * k);
            if (!w.insert(embarque, key + QVariantList{k, planned, planned.addDays(rng.between(-5, 15)),
                                                       QStringLiteral("5.%1").arg(rng.between(100, 999)),
                                                       QStringLiteral("Exporter Co. %1").arg(k), QStringLiteral("Dólar"),
                                                       cents(rng.between(100000, 80000000)), planned.addDays(60),
                                                       planned.addDays(60) < today && rng.chance(60) ? QVariant(planned.addDays(60))
                                                                                                    : nullDate()}))
                return failed();
            ++n.shipments;
        }
        if (rng.chance(5)) {
            const QDate from = today.addDays(-rng.below(60));
            // Without bounds both DATADE and DATAATE are NULL, and the length is not drawn.
            // Otherwise the period starts up to 59 days before the reference date and lasts at
            // most 90 days.
            const bool noBound = rng.chance(15);
            if (!w.insert(solucao, {c.entidade, c.ano, c.contrato, from.addDays(-1), noBound ? nullDate() : QVariant(from),
                                    maybeDate(noBound ? QDate() : from.addDays(rng.between(0, 90))),
                                    QStringLiteral("Pendência tratada")}))
                return failed();
            ++n.solutions;
        }
    }
    // Commits the last, usually incomplete batch, which no further insert would trigger.
    if (!w.commit())
        return failed();
    // The counts reach the caller only after the final commit; on failure its structure is left
    // unchanged.
    if (countsOut)
        *countsOut = n;
    return true;
}

bool create(const QString& target, const QString& templatePath, const GeneratorOptions& options, GeneratedCounts* counts,
            QString* error)
{
    // QFile::copy does not overwrite an existing file, so the old target has to go first. It is
    // gone even if the copy below then fails.
    if (QFile::exists(target) && !QFile::remove(target)) {
        if (error)
            *error = QStringLiteral("Cannot replace %1").arg(target);
        return false;
    }
    if (!QFile::copy(templatePath, target)) {
        if (error)
            *error = QStringLiteral("Cannot copy the template database %1 to %2").arg(templatePath, target);
        return false;
    }
    // The copy inherits the template's permissions, and a read-only template would give a database
    // that cannot be written.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // A fresh name for each call keeps it from replacing another open connection of the process.
    const QString connection = QStringLiteral("generator-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The inner block makes db, and with it the last handle held here, disappear before the
        // connection is closed by name. When opening fails, fill is skipped and the message comes
        // from open.
        QSqlDatabase db = Database::open(connection, target, DatabaseCredentials::fromSettings(nullptr), error);
        ok = db.isValid() && fill(db, options, counts, error);
    }
    Database::close(connection);
    return ok;
}

} // namespace DatabaseGenerator
