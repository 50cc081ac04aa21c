// bench_listings: listing windows over the generated database against the bare selects of their
// rows. "Relação de pagamentos" (every payment, by delivery date, a period covering every date, a
// user granted every unit): its rows ready (statement, currency and entity look-ups, TOTAL) and
// then its PDF through the report layer; "Notas de empenho para contratos ativos": its contracts
// with their committed values against the contracts' select and the grouped read of the notes;
// "Relação de pagamentos consolidado" by invoice over every payment, and "Relação consolidada de
// ordens de fornecimento/serviço" over every order, each against its bare selects.
//
//   bench_listings [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "PaymentListings.h"
#include "ReportRenderer.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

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

qint64 bareRows(const QSqlDatabase& db, const ListingQuery& q)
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
    return readRows(s);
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    o.runs = 3;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_listings [--contracts N] [--payments N] [--seed S] [--runs R] "
                                                 "[--database CAMINHO] [--regenerate]")))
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
    Database::close(connection);
    return status;
}
