// bench_balance: the time to compute the balance of every contract through our code against the
// time of the bare grouped SQL that holds the same sums, in one run, with their ratio.
//
//   bench_balance [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]
//
// Without --database the generated database is kept in the temporary folder and reused by the next
// run of the same size and seed.

#include "BenchOptions.h"
#include "calc/ContractBalance.h"
#include "db/Database.h"
#include "db/Dataset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

template<typename F>
double millis(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs statements and touches every value of every row: the least any reader of them does.
qint64 readAll(const QSqlDatabase& db, const QStringList& statements)
{
    qint64 values = 0;
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            QTextStream(stderr) << "SQL falhou: " << sql << "\n";
            return -1;
        }
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                values += q.value(c).isNull() ? 0 : 1;
    }
    return values;
}

struct Pair {
    QVector<double> ours, bare;
    // Each run of ours against the run of the bare SQL next to it, so that a drift of the machine's
    // speed during the measurement cancels out; the median of those ratios.
    double ratio() const
    {
        QVector<double> r;
        for (qsizetype i = 0; i < ours.size() && i < bare.size(); ++i)
            r << ours[i] / bare[i];
        return median(r);
    }
};

template<typename Ours, typename Bare>
Pair measure(int runs, Ours&& ours, Bare&& bare)
{
    ours();  // warm-up: the pages in the cache for both
    bare();
    Pair p;
    for (int i = 0; i < runs; ++i) {
        // Alternate the order so neither side always runs on a cache the other just warmed.
        if (i % 2 == 0) {
            p.ours << millis(ours);
            p.bare << millis(bare);
        } else {
            p.bare << millis(bare);
            p.ours << millis(ours);
        }
    }
    return p;
}

QString range(const QVector<double>& v)
{
    return QStringLiteral("median %1 ms (min %2, max %3)")
        .arg(median(v), 0, 'f', 1)
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_balance [--contracts N] [--payments N] [--seed S] "
                                                 "[--runs R] [--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (o.regenerate || !QFile::exists(path)) {
        out << "Generating " << path << " ...\n";
        out.flush();
        GeneratedCounts counts;
        QString error;
        const double ms = millis([&] {
            if (!DatabaseGenerator::create(path, o.templatePath, o.generator, &counts, &error))
                counts.contracts = -1;
        });
        if (counts.contracts < 0) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        out << "  " << counts.total() << " rows (" << counts.contracts << " contracts, " << counts.payments
            << " payments, " << counts.amendments << " amendments, " << counts.events << " events, " << counts.notes
            << " commitment notes, " << counts.programmed << " programmed payments, " << counts.shipments
            << " shipments) in " << QString::number(ms / 1000.0, 'f', 1) << " s\n";
    }

    QString error;
    const QString connection = QStringLiteral("bench");
    int status = 0;
    {
        QSqlDatabase db = Database::open(connection, path, DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        const QDate today = o.generator.reference;
        QSqlQuery count(db);
        count.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM REGISTRO), (SELECT COUNT(*) FROM PAGAMENTOS) FROM RDB$DATABASE"));
        count.next();
        out << "Database " << path << ": " << count.value(0).toLongLong() << " contracts, " << count.value(1).toLongLong()
            << " payments; " << o.runs << " runs each\n\n";

        // 1. Every contract's balance: our reads and rules against the same statements, bare.
        QStringList bareStatements{contractTermsStatement()};
        bareStatements << groupedSumStatements();
        Money checksum;
        qint64 rows = 0;
        const Pair balances = measure(
            o.runs,
            [&] {
                const auto result = computeContractBalances(db, today, BalanceDetail::Full);
                checksum = Money();
                rows = result ? result->size() : -1;
                if (result)
                    for (const ContractBalanceRow& r : *result)
                        checksum += r.figures.valor.value_or(Money());
            },
            [&] {
                const ReadTransaction reads(db);
                readAll(db, bareStatements);
            });
        out << "Balance of every contract (" << rows << " contracts, sum of the available values " << checksum.format()
            << ")\n";
        out << "  our code (grouped reads + rules):   " << range(balances.ours) << "\n";
        out << "  bare grouped SQL, same sums:         " << range(balances.bare) << "\n";
        out << "  ratio our/bare (median of pairs):    " << QString::number(balances.ratio(), 'f', 3)
            << "   (target <= 1.3)\n\n";
        if (rows <= 0)
            status = 1;

        // 2. The all-contracts list as the registers module shows it: a dataset of every REGISTRO row
        // with its balance fields, against the bare select of the same rows and the grouped sums.
        QueryDataset list(QStringLiteral("select * from REGISTRO"));
        list.setObjectName(QStringLiteral("qRegistros"));
        list.setConnectionName(connection);
        installContractListBalance(list, [&] { return QSqlDatabase::database(connection, false); }, [&] { return today; });
        QStringList bareList{QStringLiteral("select * from REGISTRO")};
        bareList << groupedSumStatements();
        const Pair dataset = measure(
            o.runs,
            [&] {
                list.close();
                if (!list.open())
                    status = 1;
            },
            [&] {
                const ReadTransaction reads(db);
                readAll(db, bareList);
            });
        out << "All-contracts list (dataset of every REGISTRO row with its balance fields)\n";
        out << "  our code (dataset + balance):        " << range(dataset.ours) << "\n";
        out << "  bare select + grouped SQL:           " << range(dataset.bare) << "\n";
        out << "  ratio our/bare (median of pairs):    " << QString::number(dataset.ratio(), 'f', 3) << "\n\n";

        // 3. For scale: the same list read contract by contract, as a per-row routine would.
        QVector<ContractKey> sample;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT FIRST 300 ANO, CONTRATO, ENTIDADE FROM REGISTRO"));
            while (q.next())
                sample << ContractKey::make(q.value(0), q.value(1).toString(), q.value(2).toString());
        }
        if (!sample.isEmpty()) {
            const double ms = millis([&] {
                for (const ContractKey& k : std::as_const(sample))
                    readContractSums(db, k);  // each in a transaction of its own, as a row's calculation is
            });
            out << "Contract by contract (3 statements a contract), " << sample.size() << " contracts: "
                << QString::number(ms, 'f', 1) << " ms, about " << QString::number(ms / sample.size() * rows / 1000.0, 'f', 1)
                << " s for every contract\n";
        }
    }
    Database::close(connection);
    return status;
}
