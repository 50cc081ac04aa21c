// bench_forecast: "Consultar" of the budget forecast window (TForm93) over every contract not
// closed of the generated database, against the bare select of those contracts plus the grouped
// sums the balance needs, with every value read, in one run, with their ratio.
//
//   bench_forecast [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH]
//
// Without --database it uses the generated database of bench_balance (same size and seed), and
// writes it first when it is missing.

#include "BenchOptions.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "BudgetForecastWindow.h"
#include "calc/BalanceSql.h"
#include "data/DM.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_forecast [--contracts N] [--payments N] [--seed S] [--runs R] "
                                                 "[--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

    Session session(DatabaseCredentials::fromSettings(nullptr));
    if (!openAdministratorSession(session, path))
        return 1;
    const QSqlDatabase db = session.DM()->database();

    BudgetForecastWindow window(session);
    window.show();
    // The generated terms run over the years around today: start at the first day of this month.
    const QDate today = QDate::currentDate();
    window.dateEdit()->setDateValue(QDate(today.year(), today.month(), 1));

    const QStringList sums = groupedSumStatements();
    qint64 contracts = 0;
    auto ours = [&] {
        if (!window.GeraPrevisao())
            QTextStream(stderr) << "A previsão falhou.\n";
    };
    auto bare = [&] {
        const ReadTransaction reads(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("Select * from registro where (Ativo<> ?)"));
        q.addBindValue(1);
        q.exec();
        contracts = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                q.value(c);
            ++contracts;
        }
        bench::readAll(db, sums);
    };
    const bench::Pair p = bench::measure(o.runs, ours, bare);
    // The core part alone: the balance and the shares, without the window's labels and rows.
    ForecastFilter every;
    every.natureza = QStringLiteral("Todas as naturezas de despesa");
    QVector<double> core;
    for (int run = 0; run < o.runs; ++run)
        core << bench::millis([&] { GeraPrevisao(db, window.dateEdit()->dateValue(), every, QDate::currentDate()); });
    const auto mem = bench::memory();
    out << "Budget forecast (\"Consultar\", every nature, suspended included) over " << path << "\n"
        << "  " << contracts << " contracts not closed; " << window.TblContratos()->recordCount() << " rows; "
        << window.totals().contracts << " counted\n"
        << "  Consultar (balance, shares, totals on screen, grid rows): " << bench::range(p.ours) << "\n"
        << "  the forecast in core alone (no window), by itself:       " << bench::range(core) << "\n"
        << "  bare select of the contracts + grouped sums, every value:  " << bench::range(p.bare) << "\n"
        << "  ratio (median of pairs): " << QString::number(p.ratio(), 'f', 2) << "   (target <= 1.3)\n"
        << "  memory: " << mem.first / 1024 << " MB resident, peak " << mem.second / 1024 << " MB\n";
    return 0;
}
