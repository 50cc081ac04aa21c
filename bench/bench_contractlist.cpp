// bench_contractlist: the contract list window's export of kind 3 ("Todos os contratos") with
// amendments and apostilles to an .xlsx workbook over the generated database, against the bare
// selects it needs (the contracts, the grouped sums, the amendments, the apostilles and the
// look-ups) with every value read, in one run, with their ratio.
//
//   bench_contractlist [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--calc]
//
// Without --database it uses the generated database of bench_balance (same size and seed), and
// writes it first when it is missing. --calc writes the Calc layout (every cell text).

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ContractListWindow.h"
#include "SheetExport.h"
#include "calc/BalanceSql.h"
#include "data/DM.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool calc = args.removeAll(QStringLiteral("--calc")) > 0;
    BenchOptions o;
    if (!o.parse(args, QStringLiteral("Uso: bench_contractlist [--contracts N] [--payments N] [--seed S] [--runs R] "
                                      "[--database CAMINHO] [--regenerate] [--calc]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

    Session session(DatabaseCredentials::fromSettings(nullptr));
    SharedState& s = session.state;
    s.CaminhoBase = path;
    if (!session.ConectaBases()) {
        QTextStream(stderr) << "Não foi possível abrir " << path << "\n";
        return 1;
    }
    s.UsuarioNome = QStringLiteral("bench");
    s.UsuarioTipo = QStringLiteral("A");
    const QSqlDatabase db = session.DM()->database();

    // The workbooks go to a folder of their own and are handed to no program.
    QTemporaryDir folder;
    SheetExport::setFolder(folder.path());
    QString written;
    SheetExport::setOpener([&](const QString& file) {
        written = file;
        return true;
    });

    ContractListWindow window(s, session.DM()->connectionName());
    window.show();
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(calc);
    const ContractListStatement statement = window.build(ContractListKind::All, ContractListUse::Export);

    QStringList lookups{QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA"),
                        QStringLiteral("select ENTIDADE, CNPJCPF from DADOSENTIDADE"),
                        QStringLiteral("select NUMERO, FASE from FASES"),
                        QStringLiteral("select TIPO, UTILIZAEMBARQUE from TIPO"),
                        QStringLiteral("select * from Aditivos order by ANO, CONTRATO, ENTIDADE, Aditivo"),
                        QStringLiteral("select * from Apostilamento order by ANO, CONTRATO, ENTIDADE, Data")};
    lookups << groupedSumStatements();
    qint64 contracts = 0;
    auto ours = [&] { window.Exporta3(); };
    auto bare = [&] {
        const ReadTransaction reads(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(statement.sql());
        for (const auto& [name, value] : statement.params)
            q.bindValue(QLatin1Char(':') + name, value);
        q.exec();
        contracts = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                q.value(c);
            ++contracts;
        }
        bench::readAll(db, lookups);
    };
    const bench::Pair p = bench::measure(o.runs, ours, bare);
    out << "Contract list, kind 3 with amendments and apostilles, to .xlsx (" << (calc ? "Calc" : "Excel")
        << " layout) over " << path << "\n"
        << "  " << contracts << " contracts; workbook " << QFileInfo(written).size() / 1024 << " kB\n"
        << "  export (statement, totals, look-ups, blocks, cells, workbook): " << bench::range(p.ours) << "\n"
        << "  bare selects, every value read:                                " << bench::range(p.bare) << "\n"
        << "  ratio (median of pairs): " << QString::number(p.ratio(), 'f', 2) << "   (target <= 2)\n";
    window.reject();
    return written.isEmpty() || contracts == 0 ? 1 : 0;
}
