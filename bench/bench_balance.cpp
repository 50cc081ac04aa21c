// bench_balance: the time to compute the balance of every contract through our code against the
// time of the bare grouped SQL that holds the same sums, in one run, with their ratio.
//
//   bench_balance [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]
//
// Without --database the generated database is kept in the temporary folder and reused by the next
// run of the same size and seed.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "calc/ContractBalance.h"
#include "db/Database.h"
#include "db/Dataset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_balance [--contracts N] [--payments N] [--seed S] "
                                                 "[--runs R] [--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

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
