// bench_listings: listing windows over the generated database against the bare selects of their
// rows. "Relação de pagamentos" (every payment, by delivery date, a period covering every date, a
// user granted every unit): its rows ready (statement, currency and entity look-ups, TOTAL) and
// then its PDF through the report layer; "Notas de empenho para contratos ativos": its contracts
// with their committed values against the contracts' select and the grouped read of the notes;
// "Relação de pagamentos consolidado" by invoice over every payment, and "Relação consolidada de
// ordens de fornecimento/serviço" over every order, each against its bare selects. First of all
// (so that the peak memory is its own) the preview of "Relação de pagamentos" as the user gets it
// from "Imprime": the time to its first page on screen and to its last page with the final count,
// the process's peak memory meanwhile, against the bare select of the same rows (its first row and
// all of them) and against laying it out only after every row is read. Then, on its own as well, its
// export ("Exporta para planilha", the Excel layout) against the bare select of the same rows, with
// the process's peak memory while exporting.
//
//   bench_listings [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]
//                  [--only preview|export|others]

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "PaymentListings.h"
#include "BenchPrompter.h"
#include "Prompter.h"
#include "SheetExport.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>

using namespace bench;

namespace {

// Every value of every row of the window's query, the calculated ones included.
qint64 touchRows(Dataset& d)
{
    qint64 values = 0;
    const int columns = int(d.fields().size());
    for (int r = 0; r < d.recordCount(); ++r)
        for (int c = 0; c < columns; ++c)
            values += d.value(r, c).isNull() ? 0 : 1;
    return values;
}

// Every value of every row of the bare statement; the rows read in *rows.
qint64 bareRows(const QSqlDatabase& db, const ListingQuery& q, qint64* rows = nullptr)
{
    QSqlQuery s(db);
    s.setForwardOnly(true);
    s.prepare(q.sql);
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec()) {
        QTextStream(stderr) << s.lastError().text() << "\n";
        return -1;
    }
    qint64 values = 0;
    const int columns = s.record().count();
    qint64 read = 0;
    while (s.next()) {
        ++read;
        for (int c = 0; c < columns; ++c)
            values += s.value(c).isNull() ? 0 : 1;
    }
    if (rows)
        *rows = read;
    return values;
}

// The bare statement until its first row, then to its last.
QPair<double, double> bareFirstAndAll(const QSqlDatabase& db, const ListingQuery& q)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery s(db);
    s.setForwardOnly(true);
    s.prepare(q.sql);
    for (const auto& [name, value] : q.params)
        s.bindValue(QLatin1Char(':') + name, value);
    if (!s.exec() || !s.next())
        return {-1, -1};
    const double first = double(t.nsecsElapsed()) / 1e6;
    const int columns = s.record().count();
    qint64 values = 0;
    do {
        for (int c = 0; c < columns; ++c)
            values += s.value(c).isNull() ? 0 : 1;
    } while (s.next());
    return {first, double(t.nsecsElapsed()) / 1e6};
}

// The process's peak memory starts again from what it holds now.
void resetPeak()
{
    // What an earlier run freed goes back to the system first, so that it is not counted again.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct PreviewRun {
    double firstPage = 0;   // from the click to the first page drawn on screen
    double lastPage = 0;    // to the last page drawn with the final count
    int pages = 0;
    qint64 peakKb = 0;
};

// "Imprime" of the window into the real preview, offscreen: the first page on screen while the rows
// are read, then the last page once every row is in.
PreviewRun previewRun(ListingReportWindow& window)
{
    PreviewRun run;
    QElapsedTimer t;
    setReportPreviewHandler([&](ReportRenderer& r, QWidget* parent) {
        ReportPreview preview(r, parent);
        preview.show();
        while (r.pagesReady() == 0 && preview.isReading())
            QCoreApplication::processEvents();
        preview.pageImage(0);
        run.firstPage = double(t.nsecsElapsed()) / 1e6;
        if (preview.isReading()) {
            QEventLoop loop;
            QObject::connect(&preview, &ReportPreview::readingFinished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        run.pages = r.pagesReady();
        preview.showPage(run.pages - 1);
        preview.pageImage(run.pages - 1);
        run.lastPage = double(t.nsecsElapsed()) / 1e6;
        run.peakKb = memory().second;
        return true;
    });
    resetPeak();
    t.start();
    window.Imprime();
    setReportPreviewHandler({});
    return run;
}

// The same preview laid out only after every row was read (the rows read whole, then paged).
PreviewRun onePassRun(ListingReportWindow& window)
{
    PreviewRun run;
    resetPeak();
    QElapsedTimer t;
    t.start();
    if (!window.Filtro())
        return run;
    ReportRenderer r(window.declaration().report, *window.query(), ReportHeader());
    ReportPreview preview(r, nullptr);
    preview.show();
    preview.pageImage(0);
    run.firstPage = double(t.nsecsElapsed()) / 1e6;
    run.pages = r.pageCount();
    preview.pageImage(run.pages - 1);
    run.lastPage = run.firstPage;
    run.peakKb = memory().second;
    window.query()->close();
    return run;
}

std::unique_ptr<ListingReportWindow> open(const QString& form, SharedState& state, const QString& connection)
{
    for (const ListingWindow& w : paymentListings())
        if (w.id == form) {
            auto window = makeListingWindow(w, state, connection, nullptr);
            window->fillLists();
            return window;
        }
    return nullptr;
}

} // namespace

// Long on purpose: one measured script, each listing's section after the last in the order its figures print.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    o.runs = 3;
    // "--only preview", "--only export" or "--only others": one part alone (to profile it).
    QStringList args = app.arguments();
    QString only;
    if (const qsizetype k = args.indexOf(QStringLiteral("--only")); k > 0 && k + 1 < args.size()) {
        only = args[k + 1];
        args.remove(k, 2);
    }
    auto wants = [&only](const char* part) { return only.isEmpty() || only == QLatin1String(part); };
    if (!o.parse(args, QStringLiteral("Uso: bench_listings [--contracts N] [--payments N] [--seed S] [--runs R] "
                                      "[--database CAMINHO] [--regenerate] [--only preview|export|others]")))
        return 2;
    QTextStream out(stdout);
    if (!o.ensureDatabase(out))
        return 1;
    const QString connection = QStringLiteral("bench");
    QString error;
    int status = 0;
    {
        QSqlDatabase db = Database::open(connection, o.databasePath(), DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        // The generator's first administrator is granted every unit.
        SharedState state;
        state.UsuarioNome = QStringLiteral("usuario001");
        state.UsuarioTipo = QStringLiteral("A");

        // ---- payments -----------------------------------------------------------------------------
        auto payments = open(QStringLiteral("TForm54"), state, connection);
        payments->radio(QStringLiteral("RadioGroup1"), 0)->setChecked(true);
        payments->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(1900, 1, 1));
        payments->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2100, 12, 31));
        const ListingQuery paymentStatement = buildListingQuery(payments->declaration(), payments->currentState());

        // ---- payments: the preview from the click ---------------------------------------------
        if (wants("preview")) {
            QVector<double> first, last, bareFirst, bareAll, oneFirst;
            QVector<double> peak, onePeak;
            int pages = 0;
            bareFirstAndAll(db, paymentStatement);   // warm-up: the pages in the cache
            for (int i = 0; i < o.runs; ++i) {
                const PreviewRun run = previewRun(*payments);
                first << run.firstPage;
                last << run.lastPage;
                peak << double(run.peakKb) / 1024.0;
                pages = run.pages;
                const QPair<double, double> bare = bareFirstAndAll(db, paymentStatement);
                bareFirst << bare.first;
                bareAll << bare.second;
            }
            const qint64 listed = payments->query()->isOpen() ? payments->query()->recordCount() : 0;
            payments->query()->close();
            for (int i = 0; i < o.runs; ++i) {
                const PreviewRun run = onePassRun(*payments);
                oneFirst << run.firstPage;
                onePeak << double(run.peakKb) / 1024.0;
            }
            out << "Relação de pagamentos, preview of " << listed << " rows, " << pages << " pages:\n"
                << "  first page on screen " << range(first) << " (target < 1000 ms); bare select's first row "
                << range(bareFirst) << "\n"
                << "  last page with the count " << range(last) << "; bare select of every row " << range(bareAll)
                << ", ratio " << QString::number(median(last) / median(bareAll), 'f', 2) << "\n"
                << "  peak memory while previewing: median " << QString::number(median(peak), 'f', 0) << " MB\n"
                << "  laid out only after every row is read: first page " << range(oneFirst) << ", peak "
                << QString::number(median(onePeak), 'f', 0) << " MB\n";
        }

        // ---- payments: the export from the click ----------------------------------------------
        if (wants("export")) {
            SilentPrompter quiet;
            Prompter::setInstance(&quiet);
            QTemporaryDir sheets;
            SheetExport::setFolder(sheets.path());
            SheetExport::setOpener([](const QString&) { return true; });
            payments->calcBox()->setChecked(false);
            QVector<double> ours, bare, peak;
            qint64 size = 0;
            qint64 exported = 0;
            for (int i = 0; i < o.runs; ++i) {
                payments->query()->close();
                resetPeak();
                QElapsedTimer t;
                t.start();
                const QString path = payments->Exporta();
                ours << double(t.nsecsElapsed()) / 1e6;
                peak << double(memory().second) / 1024.0;
                if (path.isEmpty())
                    status = 1;
                size = QFileInfo(path).size();
                payments->query()->close();
                QFile::remove(path);
                t.restart();
                bareRows(db, paymentStatement, &exported);
                bare << double(t.nsecsElapsed()) / 1e6;
            }
            SheetExport::setOpener({});
            SheetExport::setFolder({});
            Prompter::setInstance(nullptr);
            out << "Relação de pagamentos, export of " << exported << " rows (Excel layout, " << size / 1024 << " kB): "
                << range(ours) << "; bare select of every row " << range(bare) << ", ratio "
                << QString::number(median(ours) / median(bare), 'f', 2) << " (target <= 1.5)\n"
                << "  peak memory while exporting: median " << QString::number(median(peak), 'f', 0) << " MB\n";
        }

        if (wants("others")) {
            qint64 rows = 0;
            const Pair ready = measure(
                o.runs,
                [&] {
                    if (!payments->Filtro())
                        status = 1;
                    touchRows(*payments->query());
                    rows = payments->query()->recordCount();
                },
                [&] { bareRows(db, paymentStatement); });
            out << "Relação de pagamentos, " << rows << " rows ready: ours " << range(ready.ours) << ", bare "
                << range(ready.bare) << ", ratio " << QString::number(ready.ratio(), 'f', 2) << " (target <= 1.5)\n";

            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("pagamentos.pdf"));
            int pages = 0;
            double renderMs = 0;
            QPair<qint64, qint64> before, after;
            setReportPreviewHandler([&](ReportRenderer& r, QWidget*) {
                before = memory();
                renderMs = millis([&] {
                    pages = r.pageCount();
                    if (!r.writePdf(pdf))
                        status = 1;
                });
                after = memory();
                return true;
            });
            if (!payments->Imprime())
                status = 1;
            setReportPreviewHandler({});
            out << "  to PDF: " << pages << " pages, " << QFileInfo(pdf).size() / 1024 << " kB; layout + PDF "
                << QString::number(renderMs / 1000.0, 'f', 2) << " s = " << QString::number(renderMs * 1000.0 / std::max<qint64>(1, rows), 'f', 1)
                << " us a row\n";
            out << "  memory while writing: " << before.first / 1024 << " MB resident before, " << after.first / 1024
                << " MB after, peak " << after.second / 1024 << " MB\n";
            payments.reset();

            // ---- active contracts ---------------------------------------------------------------------
            auto contracts = open(QStringLiteral("TForm113"), state, connection);
            const ListingQuery contractStatement = buildListingQuery(contracts->declaration(), contracts->currentState());
            const Pair committed = measure(
                o.runs,
                [&] {
                    if (!contracts->Filtro())
                        status = 1;
                    touchRows(*contracts->query());
                    rows = contracts->query()->recordCount();
                },
                [&] {
                    bareRows(db, contractStatement);
                    readAll(db, {committedNotesStatement()});
                });
            out << "Notas de empenho para contratos ativos, " << rows << " contracts with committed values: ours "
                << range(committed.ours) << ", bare " << range(committed.bare) << ", ratio "
                << QString::number(committed.ratio(), 'f', 2) << " (target <= 1.5)\n";
            contracts.reset();

            // ---- consolidated payments by invoice -----------------------------------------------------
            auto consolidated = open(QStringLiteral("TForm72"), state, connection);
            consolidated->radio(QStringLiteral("RadioGroup1"), 0)->setChecked(true);
            consolidated->radio(QStringLiteral("RadioButton"), 1)->setChecked(true);
            consolidated->dateEdit(QStringLiteral("DateEdit1"))->setDateValue(QDate(1900, 1, 1));
            consolidated->dateEdit(QStringLiteral("DateEdit2"))->setDateValue(QDate(2100, 12, 31));
            const ListingQuery byInvoice = buildListingQuery(consolidated->declaration(), consolidated->currentState());
            const Pair invoices = measure(
                o.runs,
                [&] {
                    if (!consolidated->Filtro())
                        status = 1;
                    touchRows(*consolidated->query());
                    rows = consolidated->query()->recordCount();
                },
                [&] { bareRows(db, byInvoice); });
            out << "Relação de pagamentos consolidado por nota fiscal, " << rows << " rows ready: ours " << range(invoices.ours)
                << ", bare " << range(invoices.bare) << ", ratio " << QString::number(invoices.ratio(), 'f', 2) << " (target <= 1.5)\n";
            consolidated.reset();

            // ---- orders -------------------------------------------------------------------------------
            auto orders = open(QStringLiteral("TForm73"), state, connection);
            orders->dateEdit(QStringLiteral("XDateEdit1"))->setDateValue(QDate(1900, 1, 1));
            orders->dateEdit(QStringLiteral("XDateEdit2"))->setDateValue(QDate(2100, 12, 31));
            const ListingDeclaration orderDeclaration = orders->declaration();
            const ListingQuery orderStatement = buildListingQuery(orderDeclaration, orders->currentState());
            QStringList orderSums;
            for (const ListingRowLookup& l : orderDeclaration.rowLookups)
                orderSums << l.source;
            const Pair orderRows = measure(
                o.runs,
                [&] {
                    if (!orders->Filtro())
                        status = 1;
                    touchRows(*orders->query());
                    rows = orders->query()->recordCount();
                },
                [&] {
                    bareRows(db, orderStatement);
                    readAll(db, orderSums);
                });
            out << "Relação consolidada de ordens, " << rows << " orders with their values: ours " << range(orderRows.ours) << ", bare "
                << range(orderRows.bare) << ", ratio " << QString::number(orderRows.ratio(), 'f', 2) << " (target <= 1.5)\n";
        }
    }
    Database::close(connection);
    return status;
}
