// velmora-gendb: writes a generated contract database of the chosen size.
#include "BenchOptions.h"

#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchOptions o;
    // Both a parse failure and an absent path leave with status 2 before any file is touched; the
    // short usage below is printed just for the absent path.
    if (!o.parse(app.arguments(), QStringLiteral("Uso: velmora-gendb CAMINHO [--contracts N] [--payments N] [--seed S] "
                                                 "[--template MODELO.fdb]"),
                 true)
        || o.database.isEmpty()) {
        if (o.database.isEmpty())
            QTextStream(stderr) << "Uso: velmora-gendb CAMINHO [--contracts N] [--payments N] [--seed S]\n";
        return 2;
    }
    QTextStream out(stdout);
    QElapsedTimer t;
    // Starts before create, so the printed seconds cover copying the template and opening the
    // database as well as inserting and committing the rows.
    t.start();
    GeneratedCounts counts;
    QString error;
    if (!DatabaseGenerator::create(o.databasePath(), o.templatePath, o.generator, &counts, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    out << o.databasePath() << ": " << counts.contracts << " contracts, " << counts.payments << " payments, "
        << counts.total() << " rows in " << t.elapsed() / 1000.0 << " s\n";
    return 0;
}
