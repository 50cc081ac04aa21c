// bench_import: a generated product workbook imported into a fresh database, against a bare batch
// insert of the same rows (one prepared statement, one transaction), in one run; and the reader's
// memory for a sheet of N rows against one of 4N rows with the same shared strings.
//
//   bench_import [--rows N] [--runs R]
//
// Targets: the import takes at most twice the bare insert's time; the reader's memory does not grow
// with the rows beyond the shared strings.
//
//   bench_import --hostile
//
// only the reader's peak memory on the hostile workbooks of the tests (each refused at its limit).

#include "HostileWorkbooks.h"
#include "db/Database.h"
#include "products/ProductImport.h"
#include "sheet/XlsxReader.h"
#include "values/Win1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

const char* const kUnits[] = {"UN", "CX", "KG", "PC", "LT", "M", "M2", "RESMA"};

struct ProductRow {
    QString code, description, full, ncm, unit;
    double value = 0;
};

// Row i of the workbook; with `pool` > 0 the texts repeat from a pool of that size.
ProductRow productRow(int i, int pool = 0)
{
    const int t = pool > 0 ? i % pool : i;
    ProductRow r;
    r.code = pool > 0 ? QString() : QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0'));
    r.description = QStringLiteral("Produto de consumo número %1").arg(t);
    r.full = QStringLiteral("Descrição completa do produto %1, embalagem padrão, conforme especificação técnica").arg(t);
    r.ncm = QString::number(84710000 + (i % 9000));
    r.unit = QString::fromLatin1(kUnits[i % 8]);
    r.value = double((i * 7919) % 1000000) / 100.0 + 0.01;
    return r;
}

bool writeWorkbook(const QString& path, int rows, int pool)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Produtos");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "\"R$ \"#,##0.00");
    const char* const headings[] = {"Código", "Descrição curta", "Descrição", "NCM", "Unidade", "Valor"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        const ProductRow r = productRow(i, pool);
        const lxw_row_t row = lxw_row_t(i + 1);
        if (pool > 0)
            worksheet_write_number(ws, row, 0, double(i + 1), nullptr);   // a code shown by General
        else
            worksheet_write_string(ws, row, 0, r.code.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, row, 1, r.description.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, row, 2, r.full.toUtf8().constData(), nullptr);
        worksheet_write_number(ws, row, 3, r.ncm.toDouble(), nullptr);
        worksheet_write_string(ws, row, 4, r.unit.toUtf8().constData(), nullptr);
        worksheet_write_number(ws, row, 5, r.value, money);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

qint64 statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QSqlDatabase freshDatabase(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".fdb"));
    QFile::remove(path);
    QFile::copy(QStringLiteral(VELMORA_TEMPLATE_DB), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    QSqlDatabase db = Database::open(name, path, DatabaseCredentials::fromSettings(nullptr), &error);
    if (!db.isOpen())
        QTextStream(stderr) << error << "\n";
    return db;
}

// The same rows, already in memory, through one prepared insert in one transaction.
double bareInsert(QSqlDatabase& db, int rows)
{
    QList<QVariantList> values;
    values.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const ProductRow r = productRow(i);
        values.append({r.code, r.description, *Win1252::encode(r.full), r.unit, r.ncm, QString::number(r.value, 'f', 2)});
    }
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into PRODUTOS (CODIGO, DESCRICAO, DESCCOMPLETA, UNIDADE, NCM, VALORBASE) values (?, ?, ?, ?, ?, ?)"));
    for (const QVariantList& row : std::as_const(values)) {
        for (int c = 0; c < row.size(); ++c)
            q.bindValue(c, row[c]);
        if (!q.exec()) {
            QTextStream(stderr) << q.lastError().text() << "\n";
            return -1;
        }
    }
    q.finish();
    db.commit();
    return double(t.nsecsElapsed()) / 1e6;
}

// In a child process: reads every row of a workbook, printing the peak memory growth in KiB, the
// cells read and whether the reader refused it.
int readOnly(const QString& path)
{
    const qint64 before = statusKiB("VmRSS:");
    XlsxReader reader;
    qint64 cells = 0;
    if (reader.open(path)) {
        SheetRow row;
        while (reader.readRow(row))
            cells += row.cells.size();
    }
    const bool refused = reader.failure() != XlsxReader::Failure::None;
    QTextStream(stdout) << (statusKiB("VmHWM:") - before) << ' ' << cells << ' ' << (refused ? "recusada" : "lida") << "\n";
    return 0;
}

qint64 readerPeakKiB(const QString& workbook, QString* outcome = nullptr)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-only"), workbook});
    child.waitForFinished(-1);
    const QString line = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    if (outcome)
        *outcome = line.section(QLatin1Char(' '), 2, 2);
    return line.section(QLatin1Char(' '), 0, 0).toLongLong();
}

// The reader's peak memory on each hostile workbook of the tests: each must be refused.
bool reportHostile(const QString& folder, QTextStream& out)
{
    out << "memória do leitor nas planilhas hostis:\n";
    bool allRefused = true;
    // Besides the tests' cases, the most the shared texts can hold: ordinary texts up to the cap
    // of a part, the directory understating it.
    using HostileWorkbooks::Part;
    const Part atCap = {{}, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
                        "<si><t>" + QByteArray(1000, 'z') + "</t></si>", (qint64(256) << 20) / 1000 + 1, "</sst>"};
    QList<HostileWorkbooks::Case> cases = HostileWorkbooks::cases();
    cases.append({"shared texts up to the part cap, understated", HostileWorkbooks::workbook({}, &atCap),
                  QStringLiteral("xl/sharedStrings.xml"), {}});
    for (const HostileWorkbooks::Case& c : std::as_const(cases)) {
        const QString path = QDir(folder).filePath(QStringLiteral("hostil.xlsx"));
        if (!HostileWorkbooks::write(path, c)) {
            out << "  " << c.name << ": não pôde ser gerada\n";
            allRefused = false;
            continue;
        }
        QString outcome;
        const qint64 kib = readerPeakKiB(path, &outcome);
        allRefused = allRefused && outcome == u"recusada";
        out << "  " << QString::fromLatin1(c.name).leftJustified(44) << QString::number(kib / 1024.0, 'f', 1).rightJustified(8)
            << " MiB  " << outcome << "\n";
        out.flush();
    }
    return allRefused;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--read-only"))
        return readOnly(args[2]);
    int rows = 50000, runs = 3;
    bool hostileOnly = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hostile"))
            hostileOnly = true;
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else {
            QTextStream(stderr) << "uso: bench_import [--rows N] [--runs R] | --hostile\n";
            return 2;
        }
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (hostileOnly)
        return reportHostile(dir.path(), out) ? 0 : 3;
    const QString workbook = dir.filePath(QStringLiteral("produtos.xlsx"));
    out << "Gerando a planilha de " << rows << " produtos...\n";
    out.flush();
    if (!writeWorkbook(workbook, rows, 0))
        return 1;

    QList<double> imports, bares;
    for (int run = 0; run < runs; ++run) {
        {
            QSqlDatabase db = freshDatabase(dir.path(), QStringLiteral("importacao"));
            if (!db.isOpen())
                return 1;
            QElapsedTimer t;
            t.start();
            const ProductImportResult result = ProductImport(db).run(workbook);
            imports << double(t.nsecsElapsed()) / 1e6;
            if (!result.finished || result.inserted != rows) {
                QTextStream(stderr) << "importação incompleta: " << result.error << " (" << result.inserted << " linhas)\n";
                return 1;
            }
        }
        Database::close(QStringLiteral("importacao"));
        {
            QSqlDatabase db = freshDatabase(dir.path(), QStringLiteral("direta"));
            if (!db.isOpen())
                return 1;
            bares << bareInsert(db, rows);
        }
        Database::close(QStringLiteral("direta"));
    }
    std::sort(imports.begin(), imports.end());
    std::sort(bares.begin(), bares.end());
    const double importMs = imports[imports.size() / 2], bareMs = bares[bares.size() / 2];
    const double ratio = importMs / bareMs;
    out << "importação da planilha   " << QString::number(importMs, 'f', 0).rightJustified(8) << " ms "
        << QString::number(rows / importMs * 1000.0, 'f', 0).rightJustified(8) << " linhas/s\n";
    out << "inserção direta          " << QString::number(bareMs, 'f', 0).rightJustified(8) << " ms "
        << QString::number(rows / bareMs * 1000.0, 'f', 0).rightJustified(8) << " linhas/s\n";
    out << "razão " << QString::number(ratio, 'f', 2) << (ratio <= 2.0 ? "  (meta <= 2: ok)\n" : "  (meta <= 2: NÃO atingida)\n");

    // The reader alone: N and 4N rows over the same 1,000 shared texts.
    const QString small = dir.filePath(QStringLiteral("n.xlsx")), large = dir.filePath(QStringLiteral("4n.xlsx"));
    if (!writeWorkbook(small, rows, 1000) || !writeWorkbook(large, rows * 4, 1000))
        return 1;
    const qint64 smallKiB = readerPeakKiB(small), largeKiB = readerPeakKiB(large);
    out << "memória do leitor, " << rows << " linhas:  " << QString::number(smallKiB / 1024.0, 'f', 1) << " MiB\n";
    out << "memória do leitor, " << rows * 4 << " linhas: " << QString::number(largeKiB / 1024.0, 'f', 1) << " MiB"
        << (largeKiB <= smallKiB + 2048 ? "  (não cresce com as linhas: ok)\n" : "  (cresce com as linhas)\n");
    const bool refused = reportHostile(dir.path(), out);
    return ratio <= 2.0 && refused ? 0 : 3;
}
