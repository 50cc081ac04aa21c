// bench_contractfilter: the contract filter window's list (its statement, the numbered and
// calculated rows, the count) over the generated database with three criteria set, against the
// bare select it runs with every value of every row read, in one run, with their ratio.
//
//   bench_contractfilter [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH]
//
// Without --database it uses the generated database of bench_balance (same size and seed), and
// writes it first when it is missing.

#include "BenchOptions.h"
#include "BenchSession.h"
#include "ContractFilter.h"
#include "ContractFilterWindow.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_contractfilter [--contracts N] [--payments N] [--seed S] [--runs R] "
                                                 "[--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

    Session session(DatabaseCredentials::fromSettings(nullptr));
    SharedState& s = session.state;
    if (!openAdministratorSession(session, path, true))
        return 1;
    const QString connection = session.DM()->connectionName();
    const QSqlDatabase db = session.DM()->database();

    // Three criteria: the active phase, a year of the 2020s and entities with an "a" in the name.
    ContractFilterWindow window(s, connection);
    window.edit(3)->setText(QStringLiteral("a"));
    window.edit(1)->setText(QStringLiteral("202"));
    const ContractFilterStatement statement = contractFilterStatement(window.criteria(), s.UsuarioNome);

    qint64 ourRows = 0, bareRows = 0;
    auto ours = [&] {
        window.Gera();
        ourRows = window.list()->recordCount();
    };
    auto bare = [&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(statement.sql);
        for (auto it = statement.params.begin(); it != statement.params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        q.exec();
        qint64 n = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                q.value(c);
            ++n;
        }
        bareRows = n;
    };
    // One of each first, so that both find the pages in the cache.
    ours();
    bare();
    QVector<double> oursMs, bareMs;
    for (int r = 0; r < o.runs; ++r) {
        QElapsedTimer t;
        t.start();
        ours();
        oursMs << t.nsecsElapsed() / 1e6;
        t.restart();
        bare();
        bareMs << t.nsecsElapsed() / 1e6;
    }
    const double a = median(oursMs), b = median(bareMs);
    out << "Contract filter over " << path << "\n"
        << "  criteria: phase \"" << window.criteria().fase << "\", year \"202\", entity \"a\"; " << ourRows << " rows listed ("
        << bareRows << " by the bare select), count " << window.countText() << "\n"
        << "  program (Gera: statement, numbered and calculated rows, count): " << QString::number(a, 'f', 1) << " ms (median of "
        << o.runs << ")\n"
        << "  bare select, every value read:                                 " << QString::number(b, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(b > 0 ? a / b : 0, 'f', 2) << "\n";
    window.reject();
    return ourRows == bareRows ? 0 : 1;
}
