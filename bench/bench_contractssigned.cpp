// bench_contractssigned: the contracts signed listing (TForm51) over every contract of the generated
// database, sub-lists off, through the window's filter and the report layer to a PDF, against the
// bare statements it needs: the select of its rows and the grouped sums of the balance.
//
//   bench_contractssigned [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]
//
// (a) the data part (the query, the balance and the look-ups of every row) against the bare
// statements: target <= 1.3; (b) the whole print against the same statements, with the rows
// written a second (bench_report prints the same figure for the phases listing).

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ContractsSignedListings.h"
#include "ReportRenderer.h"
#include "calc/BalanceSql.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace bench;

namespace {

// Milliseconds as seconds with two decimals for the report lines: 1530 ms becomes "1.53 s".
QString seconds(double ms)
{
    return QString::number(ms / 1000.0, 'f', 2) + QStringLiteral(" s");
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since Qt picks its platform plugin there.
    // The offscreen one lets the window and the report work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    // Set ahead of parse, so that three runs is only the default and --runs can still replace it.
    o.runs = 3;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_contractssigned [--contracts N] [--payments N] [--seed S] [--runs R] "
                                                 "[--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    if (!o.ensureDatabase(out))
        return 1;

    const QString connection = QStringLiteral("bench");
    QString error;
    int status = 0;
    {
        // The inner block holds the connection handle, the window and the queries. They have to be
        // gone before Database::close below, because Qt warns about, and breaks, queries that
        // outlive their connection.
        QSqlDatabase db = Database::open(connection, o.databasePath(), DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        SharedState state;
        state.UsuarioNome = QStringLiteral("ADMIN");
        state.UsuarioTipo = QStringLiteral("A");
        ListingReportWindow window(contractsSignedListing(), state, connection);
        window.fillLists();
        // Dates wide enough that the period leaves out no contract signed from 1900 to 2100; the
        // listing is meant to cover the whole database.
        window.dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(1900, 1, 1));
        window.dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2100, 12, 31));
        // Built from the window's state only after the dates are set, so that the bare select runs
        // with the same criteria and parameters as the window's own query.
        const ListingQuery statement = buildListingQuery(window.declaration(), window.currentState());
        const QStringList calculated{QStringLiteral("TOTUTILIZADO"), QStringLiteral("VALOR"), QStringLiteral("FASE"),
                                     QStringLiteral("SIMBOLO"), QStringLiteral("TOTPROGP")};

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("celebrados.pdf"));
        int pages = 0;
        double renderMs = 0;
        QPair<qint64, qint64> beforeRender, afterRender;
        // Stands in for the preview: the print hands its renderer here, and the handler writes the
        // PDF and leaves pages, renderMs and the memory figures in the locals above. It captures
        // those by reference, so it has to be removed before they go out of scope.
        setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
            beforeRender = memory();
            renderMs = millis([&] {
                // Asked inside the timed part, so that laying out the pages counts together with
                // writing them.
                pages = r.pageCount();
                if (!r.writePdf(pdf))
                    status = 1;
            });
            afterRender = memory();
            return true;
        });

        // The yardstick for both ratios: the listing's select with every value of every row read,
        // then the grouped sums. Returns the number of rows of the select; a negative result from
        // readAll turns the exit status to 1.
        auto bareStatements = [&] {
            QSqlQuery s(db);
            s.setForwardOnly(true);
            s.prepare(statement.sql);
            for (const auto& [name, value] : statement.params)
                s.bindValue(QLatin1Char(':') + name, value);
            s.exec();
            qint64 n = 0;
            const int columns = s.record().count();
            while (s.next()) {
                for (int c = 0; c < columns; ++c)
                    s.value(c);
                ++n;
            }
            if (readAll(db, groupedSumStatements()) < 0)
                status = 1;
            return n;
        };

        QVector<double> data, dataBare, dataRatio, whole, wholeBare, wholeRatio, render;
        qint64 rows = 0;
        for (int run = 0; run < o.runs; ++run) {
            // Each of our steps is timed right after a bare run of its own, so that a slow moment
            // of the machine tends to touch both halves of a pair.
            const double b1 = millis([&] { rows = bareStatements(); });
            const double d = millis([&] {
                if (!window.Filtro())
                    status = 1;
                // Every row's figures and look-ups, as the report reads them.
                QueryDataset* q = window.query();
                // The field positions are looked up once, so that the loop over the rows times the
                // values and not the search by name.
                QVector<int> idx;
                for (const QString& f : calculated)
                    idx << q->fieldIndex(f);
                for (int r = 0; r < q->recordCount(); ++r)
                    for (int i : idx)
                        q->value(r, i);
            });
            const double b2 = millis([&] { bareStatements(); });
            const double w = millis([&] {
                if (!window.Imprime())
                    status = 1;
            });
            data << d;
            dataBare << b1;
            // The ratio is kept per pair and its median printed, which can differ from the ratio
            // of the two medians. Pairs of 130/100, 240/200 and 150/100 ms give 1.3, 1.2 and 1.5,
            // so 1.3 is shown, while the medians alone would give 150/100 = 1.5.
            dataRatio << d / b1;
            whole << w;
            wholeBare << b2;
            wholeRatio << w / b2;
            // renderMs was set by the handler during the print just timed, so it has to be stored
            // before the next run overwrites it.
            render << renderMs;
        }
        setReportPreviewHandler({});
        out << "Contracts signed listing (TForm51) to PDF: " << rows << " rows, " << pages << " pages, "
            << QFileInfo(pdf).size() / 1024 << " kB; " << o.runs << " runs (medians)\n";
        out << "  (a) data part (query, balance, look-ups): " << seconds(median(data)) << " against bare select + grouped sums "
            << seconds(median(dataBare)) << ": ratio " << QString::number(median(dataRatio), 'f', 2) << " (target <= 1.3)\n";
        out << "  (b) whole print to PDF:                   " << seconds(median(whole)) << " against the same "
            << seconds(median(wholeBare)) << ": ratio " << QString::number(median(wholeRatio), 'f', 1) << "\n";
        // Rows over the median in seconds: 50000 rows in 10000 ms are 5000 rows/s.
        out << "      rows a second, whole print: " << QString::number(rows / (median(whole) / 1000.0), 'f', 0)
            << "; layout + PDF alone " << seconds(median(render)) << " = "
            << QString::number(rows / (median(render) / 1000.0), 'f', 0) << " rows/s, "
            << QString::number(pages / (median(render) / 1000.0), 'f', 0) << " pages/s\n";
        out << "  memory while writing the PDF: " << beforeRender.first / 1024 << " MB resident before, "
            << afterRender.first / 1024 << " MB after, peak " << afterRender.second / 1024 << " MB\n";
    }
    Database::close(connection);
    return status;
}
