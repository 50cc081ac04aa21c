// bench_contractlist: the contract list window's export of kind 3 ("Todos os contratos") with
// amendments and apostilles to an .xlsx workbook over the generated database, against the bare
// selects it needs (the contracts, the grouped sums, the amendments, the apostilles and the
// look-ups) with every value read, in one run, with their ratio.
//
//   bench_contractlist [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--calc]
//
// Without --database it uses the generated database of bench_balance (same size and seed), and
// writes it first when it is missing. --calc writes the Calc layout (every cell text).
//
// Then the printed report of the same kind with every box of the panel ticked: its data part (the
// statement, the totals, the look-ups, the memo lines and the sub-lists' rows) against the bare
// selects it needs, and the whole print to PDF as contracts per second.

#include "BenchOptions.h"
#include "BenchSession.h"
#include "BenchTiming.h"
#include "ContractListWindow.h"
#include "ReportRenderer.h"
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
    if (!openAdministratorSession(session, path))
        return 1;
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

    // The printed report, every box ticked.
    for (const char* box : {"CheckBox5", "CheckBox6", "CheckBox7"})
        window.findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(true);
    const ContractListStatement printed = window.build(ContractListKind::All, ContractListUse::Print);
    QStringList printLookups = lookups;
    printLookups << QStringLiteral("select ANO, CONTRATO, ENTIDADE, RESPONSAVEL from GESTORCONTRATO")
                 << QStringLiteral("select ANO, CONTRATO, ENTIDADE, CONTATO from CONTATOREG")
                 << QStringLiteral("select UNIDADE, GERENTE from UNIDADENEGOCIO");
    auto printData = [&] {
        if (!window.preparePrint(ContractListKind::All))
            contracts = 0;
    };
    auto printBare = [&] {
        const ReadTransaction reads(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(printed.sql());
        for (const auto& [name, value] : printed.params)
            q.bindValue(QLatin1Char(':') + name, value);
        q.exec();
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                q.value(c);
        bench::readAll(db, printLookups);
    };
    const bench::Pair data = bench::measure(o.runs, printData, printBare);
    const QString pdf = folder.filePath(QStringLiteral("contratos.pdf"));
    int pages = 0;
    QVector<double> whole, render;
    for (int run = 0; run < o.runs; ++run) {
        double renderMs = 0;
        whole << bench::millis([&] {
            const std::unique_ptr<ContractListPrintJob> job = window.preparePrint(ContractListKind::All);
            if (!job)
                return;
            renderMs = bench::millis([&] {
                ReportRenderer renderer(job->layout, job->contracts, job->header, job->sources);
                pages = renderer.pageCount();
                if (!renderer.writePdf(pdf))
                    pages = 0;
            });
        });
        render << renderMs;
    }
    const double seconds = bench::median(render) / 1000.0;
    out << "Contract list report, kind 3 with every box ticked, to PDF\n"
        << "  data part (statement, totals, look-ups, memo lines, sub-lists): " << bench::range(data.ours) << "\n"
        << "  bare selects, every value read:                                 " << bench::range(data.bare) << "\n"
        << "  ratio (median of pairs): " << QString::number(data.ratio(), 'f', 2) << "   (target <= 1.5)\n"
        << "  whole print (data part, layout, PDF): " << bench::range(whole) << ", " << pages << " pages, "
        << QFileInfo(pdf).size() / 1024 << " kB\n"
        << "  layout and PDF: " << bench::range(render) << " = " << QString::number(contracts / seconds, 'f', 0)
        << " contracts/s (bench_report's rows/s within 20 %)\n";
    window.reject();
    return written.isEmpty() || contracts == 0 || pages == 0 ? 1 : 0;
}
