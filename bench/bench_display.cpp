// bench_display: the time to show a contract (MostraContrato: the contract row with its balance,
// its 25 child datasets, the entity and unit registers narrowed to it, the payment totals, the
// status of the page and the commitment-note list) against the bare selects that this needs, for a
// sample of contracts of the generated database, in one run, with their ratio.
//
//   bench_display [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--sample K]
//
// Without --database it uses the generated database of bench_balance (same size and seed), and
// writes it first when it is missing.

#include "BenchOptions.h"
#include "BenchSession.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "display/ContractDisplay.h"
#include "display/PaymentTotals.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// The vector comes by value, so sorting leaves the caller's samples in run order. No samples give
// 0.0, an even count the mean of the two middle ones: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives
// (2 + 3) / 2 = 2.5.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

template <typename F>
double millis(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Nanoseconds are divided as a double so that fractions survive: 2,500,000 ns gives 2.5 ms.
    return double(t.nsecsElapsed()) / 1e6;
}

// What identifies a contract, plus the values its look-ups bind (unit, type, phase number). They
// are read once before timing, so the bare side never pays for finding them. The rows of the
// sample select fill the members by position, so both orders must agree.
struct Key {
    int ano;
    QString contrato, entidade, unidade, tipo;
    qint64 ativo;
};

// One prepared select with bound values, every value of every row touched.
qint64 readAll(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    // Rows are only walked forward once, which spares the driver from keeping those already read.
    q.setForwardOnly(true);
    // A statement that fails to prepare or execute is reported and counts as 0 while the run goes
    // on, so a message on stderr means that the bare time lacks that statement.
    if (!q.prepare(sql)) {
        QTextStream(stderr) << "SQL falhou: " << sql << "\n";
        return 0;
    }
    // Binding is positional: the values must come in the order of the question marks in the SQL.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        QTextStream(stderr) << "SQL falhou: " << sql << "\n";
        return 0;
    }
    qint64 n = 0;
    // Started after exec(), so the detail printed below covers fetching the rows, not preparing or
    // executing the statement.
    QElapsedTimer timer;
    timer.start();
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            n += q.value(c).isNull() ? 0 : 1;
    // BENCH_DISPLAY_DETAIL set: the statements that take longest, to see where the time goes.
    if (qEnvironmentVariableIsSet("BENCH_DISPLAY_DETAIL") && timer.nsecsElapsed() > 2000000)
        QTextStream(stderr) << timer.nsecsElapsed() / 1000000 << " ms " << sql.left(90) << "\n";
    return n;
}

// The selects showing a contract needs, bare: the contract row, its balance sums and look-ups,
// the 25 child tables, the five entity datasets and the units of the user, the payment totals,
// the counters, the phase, the type, the tenders and the commitment notes with their payments.
qint64 bareSelects(const QSqlDatabase& db, const QSqlDatabase& registers, const Key& k, const QString& user)
{
    // Same order as the three placeholders of byKey; the two must change together.
    const QVariantList key{k.ano, k.contrato, k.entidade};
    const QString byKey = QStringLiteral(" WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?");
    qint64 n = 0;
    // Lives until the function returns, so it spans every select on db. Those on registers go
    // through the other connection.
    const ReadTransaction reads(db);
    n += readAll(db, QStringLiteral("SELECT * FROM REGISTRO") + byKey, key);
    // The summed columns come from the program's own function, so a change to them reaches both
    // sides of the comparison.
    n += readAll(db, QStringLiteral("SELECT ") + paymentStateSumColumns() + QStringLiteral(" FROM PAGAMENTOS") + byKey, key);
    n += readAll(db, QStringLiteral("SELECT EVENTO, VALOR FROM NOTAEMPENHO") + byKey + QStringLiteral(" AND VALOR > 0"), key);
    n += readAll(db, QStringLiteral("SELECT SUM(VALOR), SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) FROM PROGRAMAPAG") + byKey
                         + QStringLiteral(" AND VALOR > 0"), key);
    n += readAll(db, QStringLiteral("SELECT SUM(VALOR), SUM(CASE WHEN PAGTO IS NOT NULL THEN VALOR END) FROM EMBARQUE") + byKey
                         + QStringLiteral(" AND VALOR > 0"), key);
    n += readAll(db, QStringLiteral("SELECT TIPO, GERENTE, ENVIAEMAILGESTOR, EMAILGESTOR, CODIGOUNIDADE FROM UNIDADENEGOCIO WHERE UNIDADE = ?"),
                 {k.unidade});
    // The program's own list of children drives the loop, so both sides follow it. A child added
    // there needs an entry in the table below: without one the table name is empty and the select
    // fails.
    for (const ContractChild& c : contractChildren()) {
        // Static, so it is built on the first call only, which falls in the untimed warm-up.
        static const QHash<QString, QString> tables{
            {QStringLiteral("tblAditivos"), QStringLiteral("ADITIVOS")}, {QStringLiteral("tblGestorContrato"), QStringLiteral("GESTORCONTRATO")},
            {QStringLiteral("tblBanco"), QStringLiteral("BANCO")}, {QStringLiteral("TblPagamentos"), QStringLiteral("PAGAMENTOS")},
            {QStringLiteral("TblMultas"), QStringLiteral("MULTAS")}, {QStringLiteral("tblParametriza"), QStringLiteral("PARAMETRIZA")},
            {QStringLiteral("tblRecursos"), QStringLiteral("RECURSOS")}, {QStringLiteral("TblAnalise"), QStringLiteral("ANALISE")},
            {QStringLiteral("TblCheckList"), QStringLiteral("CHECKLIST")}, {QStringLiteral("tblComposicao"), QStringLiteral("COMPOSICAO2")},
            {QStringLiteral("tblIndicaContrato"), QStringLiteral("INDICACONTRATO")}, {QStringLiteral("tblCaminhos"), QStringLiteral("CAMINHOS")},
            {QStringLiteral("TblNotaEmpenho"), QStringLiteral("NOTAEMPENHO")}, {QStringLiteral("TblRegistraSolucao"), QStringLiteral("REGISTRASOLUCAO")},
            {QStringLiteral("tblGarantias"), QStringLiteral("GARANTIAS2")}, {QStringLiteral("TblEventos"), QStringLiteral("EVENTOS")},
            {QStringLiteral("TblDocContrato"), QStringLiteral("DOCCONTRATO")}, {QStringLiteral("TblApostilamento"), QStringLiteral("APOSTILAMENTO")},
            {QStringLiteral("TblEmbarque"), QStringLiteral("EMBARQUE")}, {QStringLiteral("TblReajustes"), QStringLiteral("REAJUSTES")},
            {QStringLiteral("TblProgramaPG"), QStringLiteral("PROGRAMAPAG")}, {QStringLiteral("TblContatoReg"), QStringLiteral("CONTATOREG")},
            {QStringLiteral("TblAcoFases"), QStringLiteral("ACOFASES")}, {QStringLiteral("TblPagEmpenho"), QStringLiteral("PAGEMPENHO")},
            {QStringLiteral("TblProdContrato"), QStringLiteral("PRODCONTRATO")},
        };
        QString sql = QStringLiteral("SELECT * FROM ") + tables.value(QLatin1String(c.dataset)) + byKey;
        // An empty orderBy means no ORDER BY clause. The pointer is dereferenced, so it must not
        // be null.
        if (*c.orderBy)
            sql += QStringLiteral(" ORDER BY ") + QLatin1String(c.orderBy);
        n += readAll(db, sql, key);
    }
    // Each pair is a table and its ordering columns, put into %1 and %2 of the select.
    for (const QStringList& t : {QStringList{QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE")},
                                 QStringList{QStringLiteral("DADOSENTIDADE"), QStringLiteral("ENTIDADE")},
                                 QStringList{QStringLiteral("CONTATOS"), QStringLiteral("NOME")},
                                 QStringList{QStringLiteral("TRIBENTIDADE"), QStringLiteral("TRIBUTO")},
                                 QStringList{QStringLiteral("BRINDES"), QStringLiteral("CONTATO, DATA")}})
        n += readAll(registers, QStringLiteral("SELECT * FROM %1 WHERE ENTIDADE = ? ORDER BY %2").arg(t[0], t[1]), {k.entidade});
    n += readAll(registers, QStringLiteral("SELECT * FROM UNIDADENEGOCIO WHERE UNIDADE IN (SELECT UNIDADENEGOCIO FROM RESTRITO "
                                           "WHERE USUARIO = ?) ORDER BY UNIDADE"), {user});
    const QStringList totals = availabilityStatements();
    n += readAll(db, totals[0], key);
    n += readAll(db, totals[1], key);
    // The third statement takes the contract key twice: six values, year, contract and entity,
    // then the same three again.
    n += readAll(db, totals[2], key + key);
    n += readAll(db, ContractDisplay::countStatement(), {});
    n += readAll(db, QStringLiteral("Select FASE From FASES where Numero = ?"), {k.ativo});
    n += readAll(registers, QStringLiteral("SELECT UTILIZAEMBARQUE FROM TIPO WHERE TIPO = ?"), {k.tipo});
    // The notes are read again, now without the VALOR > 0 filter of the balance and with the
    // columns of the commitment-note list.
    n += readAll(db, QStringLiteral("SELECT EVENTO, DATA, NUMERO, VALOR FROM NOTAEMPENHO") + byKey, key);
    n += readAll(db, QStringLiteral("SELECT DATA, EMPENHO, VALOR FROM PAGEMPENHO") + byKey, key);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int sample = 200;
    // The option and its value are removed before BenchOptions parses the rest. An --sample with
    // no value after it stays in the list and is left to that parser.
    if (const qsizetype at = args.indexOf(QStringLiteral("--sample")); at > 0 && at + 1 < args.size()) {
        // Text that is not a number converts to 0, which becomes 1, as do negative values.
        sample = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    BenchOptions o;
    if (!o.parse(args, QStringLiteral("Uso: bench_display [--contracts N] [--payments N] [--seed S] [--runs R] "
                                      "[--database CAMINHO] [--regenerate] [--sample K]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

    Session session(DatabaseCredentials::fromSettings(nullptr));
    SharedState& s = session.state;
    if (!openAdministratorSession(session, path, true))
        return 1;
    if (Dataset* cfg = session.DM2()->dataset(QStringLiteral("TblConfigura")); cfg && cfg->open()) {
        // The settings are copied from the current row, hence the move to the first one, and
        // before the display is used.
        cfg->first();
        copySettings(*cfg, s);
    }
    // Contracts spread over the whole table, richest first within the spread.
    QVector<Key> keys;
    {
        QSqlQuery q(session.DM()->database());
        // The correlated count ranks each contract by its payments and ROWS keeps the first K, so
        // the sample is the K contracts with the most payments.
        q.exec(QStringLiteral("SELECT R.ANO, R.CONTRATO, R.ENTIDADE, R.UNIDADENEGOCIO, R.TIPO, R.ATIVO FROM REGISTRO R "
                              "ORDER BY (SELECT COUNT(*) FROM PAGAMENTOS P WHERE P.ANO = R.ANO AND P.CONTRATO = R.CONTRATO "
                              "AND P.ENTIDADE = R.ENTIDADE) DESC ROWS ") + QString::number(sample));
        while (q.next())
            keys.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toLongLong()});
    }
    // Stops here also because the times are later divided by the number of contracts.
    if (keys.isEmpty()) {
        QTextStream(stderr) << "Nenhum contrato em " << path << "\n";
        return 1;
    }
    // The bare selects use the session's own connections, already open, so no connection cost
    // enters either side.
    const QSqlDatabase db = session.DM()->database();
    const QSqlDatabase registers = session.DM2()->database();
    ContractDisplay display(session);
    qint64 rows = 0;
    auto ours = [&] {
        for (const Key& k : keys) {
            // The display is told which contract to show through the shared state, so the three
            // key fields are set before each call.
            s.AnoAtual = k.ano;
            s.ContratoAtual = k.contrato;
            s.EntidadeAtual = k.entidade;
            display.MostraContrato();
            display.CalculaTotaisEmpenho();
            rows += session.DM()->TblPagamentos->recordCount();
        }
    };
    auto bare = [&] {
        for (const Key& k : keys)
            bareSelects(db, registers, k, s.UsuarioNome);
    };
    // One untimed pass of each side, so that the first measured run does not pay for cold caches.
    ours();
    bare();
    QVector<double> o1, b1, ratios;
    for (int i = 0; i < o.runs; ++i) {
        double a, b;
        // The side that goes first alternates, so that neither always profits from pages the other
        // has just read.
        if (i % 2 == 0) {
            a = millis(ours);
            b = millis(bare);
        } else {
            b = millis(bare);
            a = millis(ours);
        }
        o1 << a;
        b1 << b;
        // Each ratio pairs two neighbouring timings, so a slow spell of the machine weighs on
        // both. With 10/5, 30/10 and 12/8 the ratios are 2, 3 and 1.5, median 2, while the medians
        // of the times would give 12/8 = 1.5.
        ratios << a / b;
    }
    // Each timing covers the whole sample: 400 ms over 200 contracts prints as 2.00 ms a contract.
    const double n = double(keys.size());
    out << "Contracts shown: " << keys.size() << " (the ones with most payments), " << o.runs << " runs\n";
    out << "  MostraContrato + totals + notes: " << QString::number(median(o1) / n, 'f', 2) << " ms a contract\n";
    out << "  bare selects it needs:           " << QString::number(median(b1) / n, 'f', 2) << " ms a contract\n";
    out << "  ratio (median of paired runs):   " << QString::number(median(ratios), 'f', 2) << "\n";
    session.FechaBases();
    return 0;
}
