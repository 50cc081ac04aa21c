// bench_report: the phases listing of 20,000 rows rendered to PDF through the report layer (the
// window's filter, its lookup of phase names, layout and PDF writing) against the bare select of
// the same rows, in one run, with their ratio.
//
//   bench_report [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate] [--rows N]
//
// The generated database has no phase history: the first run adds one ACOFASES row per contract
// (up to --rows) and later runs reuse them.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ContractPhasesReport.h"
#include "ReportCanvas.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "pdf/PdfDocument.h"
#include "db/Database.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <malloc.h>

using namespace bench;

namespace {

// CPU time of this process, ms: the machine may be shared, and wall time then says little.
double cpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

// Long on purpose: one measured script: the preview's first page, the whole document and its heap, each timed apart.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int wanted = 20000;
    const int at = args.indexOf(QStringLiteral("--rows"));
    if (at > 0 && at + 1 < args.size()) {
        wanted = args[at + 1].toInt();
        args.remove(at, 2);
    }
    BenchOptions o;
    o.runs = 3;
    if (!o.parse(args, QStringLiteral("Uso: bench_report [--contracts N] [--payments N] [--seed S] [--runs R] "
                                      "[--database CAMINHO] [--regenerate] [--rows N]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    if (!o.ensureDatabase(out))
        return 1;

    const QString connection = QStringLiteral("bench");
    QString error;
    int status = 0;
    {
        QSqlDatabase db = Database::open(connection, path, DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*) from ACOFASES"));
        q.next();
        if (q.value(0).toInt() < wanted) {
            out << "Adding " << wanted << " phase rows ...\n";
            out.flush();
            QSqlQuery add(db);
            const bool ok = add.exec(QStringLiteral(
                "insert into ACOFASES (ANO, CONTRATO, ENTIDADE, NUMERO, DATA, DESCRICAO) "
                "select first %1 r.ANO, r.CONTRATO, r.ENTIDADE, 0, coalesce(r.DTINICIO, current_date), "
                "'Fase registrada para o contrato ' || r.CONTRATO || ascii_char(10) || 'Acompanhamento da execução do objeto' "
                "from REGISTRO r where not exists (select 1 from ACOFASES a where a.ANO = r.ANO and a.CONTRATO = r.CONTRATO "
                "and a.ENTIDADE = r.ENTIDADE)").arg(wanted));
            if (!ok) {
                QTextStream(stderr) << add.lastError().text() << "\n";
                return 1;
            }
            db.commit();
        }

        SharedState state;
        state.UsuarioNome = QStringLiteral("ADMIN");
        state.UsuarioTipo = QStringLiteral("A");
        ContractPhasesReport window(state, connection);
        window.fillLists();
        const ListingQuery statement = buildListingQuery(window.declaration(), window.currentState());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fases.pdf"));
        int pages = 0;
        double renderMs = 0;
        double renderCpuMs = 0;
        double measureMs = 0;
        double writeMs = 0;
        double firstPageMs = 0;
        QPair<qint64, qint64> beforeRender, afterRender;
        double heldPerPage = -1;
        setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
            // The preview as a user opens it: a fresh layout, the window, its first page drawn.
            firstPageMs = millis([&] {
                ReportRenderer fresh(r.layout(), r.data(), r.header());
                ReportPreview preview(fresh);
                preview.pageImage(0);
            });
            beforeRender = memory();
            const double cpu = cpuMillis();
            renderMs = millis([&] {
                measureMs = millis([&] { pages = r.pageCount(); });
                writeMs = millis([&] {
                    if (!r.writePdf(pdf))
                        status = 1;
                });
            });
            renderCpuMs = cpuMillis() - cpu;
            afterRender = memory();
            if (heldPerPage < 0) {
                // The heap a document holds with every page drawn and the file not yet saved: the
                // PDF library keeps each page until it writes the file.
                const double before = double(mallinfo2().uordblks);
                PdfDocument held;
                const QPageLayout page = r.pageLayout();
                const QRectF full = page.fullRect(QPageLayout::Point);
                const QRectF paint = page.paintRect(QPageLayout::Point);
                PdfCanvas canvas(held, full.width(), full.height(), paint.left(), paint.top());
                for (int p = 0; p < pages; ++p)
                    r.renderPage(p, canvas);
                heldPerPage = (double(mallinfo2().uordblks) - before) / qMax(1, pages);
            }
            return true;
        });

        QVector<double> ours, bare, ratios, render, renderCpu, measure, write, firstPage;
        qint64 rows = 0;
        for (int run = 0; run < o.runs; ++run) {
            const double b = millis([&] {
                QSqlQuery s(db);
                s.setForwardOnly(true);
                s.prepare(statement.sql);
                for (const auto& [name, value] : statement.params)
                    s.bindValue(QLatin1Char(':') + name, value);
                s.exec();
                qint64 n = 0;
                while (s.next()) {
                    const int columns = s.record().count();
                    for (int c = 0; c < columns; ++c)
                        s.value(c);
                    ++n;
                }
                rows = n;
            });
            const double ourMs = millis([&] {
                if (!window.Imprime())
                    status = 1;
            }) - firstPageMs;   // the preview's own opening is timed apart
            ours << ourMs;
            bare << b;
            ratios << ourMs / b;
            render << renderMs;
            renderCpu << renderCpuMs;
            measure << measureMs;
            write << writeMs;
            firstPage << firstPageMs;
        }
        setReportPreviewHandler({});
        out << "Phases listing to PDF: " << rows << " rows, " << pages << " pages, "
            << QFileInfo(pdf).size() / 1024 << " kB; " << o.runs << " runs\n";
        out << "  our code (filter + rows + layout + PDF): " << QString::number(median(ours) / 1000.0, 'f', 2) << " s"
            << "   (of which layout + PDF " << QString::number(median(render) / 1000.0, 'f', 2) << " s, "
            << QString::number(median(renderCpu) / 1000.0, 'f', 2) << " s of CPU)\n";
        out << "  bare select of the same rows:            " << QString::number(median(bare) / 1000.0, 'f', 2) << " s\n";
        out << "  ratio our/bare (median of runs):         " << QString::number(median(ratios), 'f', 1) << " (target <= 3)\n";
        out << "  measuring pass " << QString::number(median(measure) / 1000.0, 'f', 2) << " s; writing "
            << QString::number(median(write) / 1000.0, 'f', 2) << " s = " << QString::number(pages / (median(write) / 1000.0), 'f', 0)
            << " pages/s (target >= 2000)\n";
        out << "  preview's first page on screen (layout + window + page): " << QString::number(median(firstPage) / 1000.0, 'f', 2)
            << " s (target < 0.5 s)\n";
        out << "  memory while writing the PDF: " << beforeRender.first / 1024 << " MB resident before, "
            << afterRender.first / 1024 << " MB after, peak " << afterRender.second / 1024 << " MB; the document holds "
            << QString::number(heldPerPage / 1024, 'f', 1) << " kB a page until it is saved ("
            << QString::number(heldPerPage * pages / 1048576, 'f', 1) << " MB for " << pages << " pages)\n";
    }
    Database::close(connection);
    return status;
}
