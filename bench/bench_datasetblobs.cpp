// bench_datasetblobs: how a log of many rows with a text blob each opens as a table dataset,
// against the same rows without the blob column, in one run: time and memory of each opening.
//
//   bench_datasetblobs [--rows N] [--text-size BYTES] [--database PATH] [--regenerate]
//
// The database (the template with two log tables filled) is kept in the temporary folder and
// reused by the next run of the same size.

#include "db/Database.h"
#include "db/Dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Resident memory of this process in KiB (Linux).
qint64 residentKiB()
{
    // Where /proc is missing the result is -1 both before and after an opening, so the growth
    // comes out as 0 instead of a wrong figure.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmRSS:   51200 kB": mid(6) drops the label, trimming removes the
    // padding, and the first word, 51200, is the value.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Runs one statement with its values bound by position, the first to the first "?". A failure is
// printed with the driver's message and returned as false, so that the caller can stop.
bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        QTextStream(stderr) << "SQL falhou: " << sql << ": " << q.lastError().text() << "\n";
        return false;
    }
    return true;
}

// Fills the two logs with the same DATA and EMAIL in each row, so that the text column is what
// sets them apart. EMAILENVIADOS has to come with the template, since only LOGSEMTEXTO is created
// here.
bool fill(QSqlDatabase& db, int rows, int textSize)
{
    if (!exec(db, QStringLiteral("CREATE TABLE LOGSEMTEXTO (DATA TIMESTAMP NOT NULL, EMAIL VARCHAR(120) NOT NULL, "
                                 "CONSTRAINT PK_LOGSEMTEXTO PRIMARY KEY (DATA, EMAIL))")))
        return false;
    // Started after the table is created, because Firebird lets other statements use a new table
    // only once its creation is committed. One transaction for all the rows also spares a commit
    // per insert.
    db.transaction();
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    QByteArray text;
    // Whole sentences are added until the size is reached, and the excess is then cut. The
    // sentence has 74 bytes, so a size of 2000 takes 28 copies, 2072 bytes, cut back to 2000. The
    // text is plain ASCII, so the cut can't split a character.
    while (text.size() < textSize)
        text += "Prezado(a), segue o aviso de vencimento do contrato e das suas garantias. ";
    text.truncate(textSize);
    QSqlQuery withText(db), without(db);
    withText.prepare(QStringLiteral("INSERT INTO EMAILENVIADOS (DATA, EMAIL, TEXTO) VALUES (?, ?, ?)"));
    without.prepare(QStringLiteral("INSERT INTO LOGSEMTEXTO (DATA, EMAIL) VALUES (?, ?)"));
    for (int i = 0; i < rows; ++i) {
        // Rows are a minute apart, which keeps the key (DATA, EMAIL) unique although the addresses
        // repeat every 500 rows: row 500 has the address of row 0 again, but at 08:20.
        const QDateTime when = start.addSecs(i * 60);
        const QString mail = QStringLiteral("gestor%1@orgao.gov.br").arg(i % 500);
        withText.bindValue(0, when);
        withText.bindValue(1, mail);
        withText.bindValue(2, text);
        without.bindValue(0, when);
        without.bindValue(1, mail);
        if (!withText.exec() || !without.exec()) {
            QTextStream(stderr) << "Falha ao gerar a linha " << i << "\n";
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

struct Figures {
    double ms = 0;
    // Growth of the resident memory over the opening, not the total of the process.
    qint64 kib = 0;
    int rows = 0;
};

// Opens one table as a dataset, newest rows first, and measures it. With defer the dataset is told
// to put off reading the blobs. If the opening fails, the error is printed and the figures stay at
// zero. The table without TEXTO skips the step that shows texts.
Figures openLog(const QString& connection, const QString& table, bool defer)
{
    Figures f;
    const qint64 before = residentKiB();
    QElapsedTimer t;
    t.start();
    {
        TableDataset log(table, {QStringLiteral("DATA"), QStringLiteral("EMAIL")});
        log.setConnectionName(connection);
        log.setOrderBy(QStringLiteral("DATA DESC"));
        log.setDeferBlobs(defer);
        if (!log.open(Dataset::ErrorPolicy::Quiet)) {
            QTextStream(stderr) << log.lastError().message << "\n";
            return f;
        }
        // And what a grid shows first: the texts of the first rows.
        if (log.fieldIndex(QStringLiteral("TEXTO")) >= 0)
            for (int r = 0; r < 30; ++r)
                log.displayText(r, log.fieldIndex(QStringLiteral("TEXTO")));
        // The figures are taken inside the block, while the dataset still holds its rows; once it
        // is destroyed, part of the memory could already have been given back.
        f.ms = double(t.nsecsElapsed()) / 1e6;
        f.kib = residentKiB() - before;
        f.rows = log.recordCount();
    }
    return f;
}

} // namespace

// The program plays two roles: started normally it prepares the database and prints the
// comparison, and started by itself with --measure it does a single opening and prints the raw
// figures.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 100000, textSize = 2000;
    QString path;
    bool regenerate = false;
    const QStringList args = app.arguments();
    // The five arguments are the program, --measure, the table, 1 or 0 for deferred blobs, and the
    // path. With any other count --measure falls through to the option loop, which answers with
    // the usage and exit code 2.
    if (args.size() == 5 && args[1] == QLatin1String("--measure")) {
        // One opening, in this process: "milliseconds KiB rows" on the standard output.
        QString error;
        // The returned handle isn't kept: the connection stays registered under its name, and the
        // dataset finds it by that name.
        if (!Database::open(QStringLiteral("bench"), args[4], DatabaseCredentials::fromSettings(nullptr), &error).isOpen()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        const Figures f = openLog(QStringLiteral("bench"), args[2], args[3] == QLatin1String("1"));
        // measureApart reads these three numbers by position, so both places have to change
        // together.
        QTextStream(stdout) << f.ms << ' ' << f.kib << ' ' << f.rows << "\n";
        return 0;
    }
    for (int i = 1; i < args.size(); ++i) {
        // An option that needs a value but comes last fails the i + 1 test and ends in the usage
        // message.
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--text-size") && i + 1 < args.size())
            textSize = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            path = args[++i];
        else if (args[i] == QLatin1String("--regenerate"))
            regenerate = true;
        else {
            QTextStream(stderr) << "uso: bench_datasetblobs [--rows N] [--text-size BYTES] [--database PATH] [--regenerate]\n";
            return 2;
        }
    }
    // The sizes are part of the name, so each size gets a file of its own: the defaults give
    // velmora-bench-log-100000r-2000b.fdb.
    if (path.isEmpty())
        path = QDir::temp().filePath(QStringLiteral("velmora-bench-log-%1r-%2b.fdb").arg(rows).arg(textSize));
    const bool fresh = regenerate || !QFile::exists(path);
    if (fresh) {
        // QFile::copy doesn't overwrite, so an old file has to go first.
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(VELMORA_TEMPLATE_DB), path)) {
            QTextStream(stderr) << "Não foi possível copiar a base modelo para " << path << "\n";
            return 1;
        }
        // The copy takes over the template's permissions, which may be read-only, and the filling
        // needs to write.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString connection = QStringLiteral("bench");
    QString error;
    QSqlDatabase db = Database::open(connection, path, DatabaseCredentials::fromSettings(nullptr), &error);
    if (!db.isOpen()) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    if (fresh) {
        QTextStream(stdout) << "Gerando " << rows << " linhas (textos de " << textSize << " bytes) em " << path << "...\n";
        QTextStream(stdout).flush();
        if (!fill(db, rows, textSize))
            return 1;
    }
    // The handle is emptied first because Qt complains when a connection is removed while a copy
    // of it is alive. After this the parent holds no connection while the children measure.
    db = QSqlDatabase();
    Database::close(connection);

    // Each opening runs in a process of its own, so that its memory is its own and not what an
    // earlier opening left to the allocator; each twice, the first to warm the page cache.
    auto measureApart = [&](const QString& table, bool defer) {
        Figures f;
        for (int pass = 0; pass < 2; ++pass) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--measure"), table, defer ? QStringLiteral("1") : QStringLiteral("0"), path});
            // Waits without a limit, since an opening of many rows could outlast the default of 30
            // seconds.
            child.waitForFinished(-1);
            const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Only a complete answer replaces the figures, so the second pass normally wins. A
            // child that failed to open the database prints nothing here, and the earlier values,
            // or zeros, remain.
            if (parts.size() == 3) {
                f.ms = parts[0].toDouble();
                f.kib = parts[1].toLongLong();
                f.rows = parts[2].toInt();
            }
        }
        return f;
    };
    QTextStream out(stdout);
    auto line = [&](const QString& what, const Figures& f) {
        out << what.leftJustified(44) << QString::number(f.rows).rightJustified(8) << " linhas "
            << QString::number(f.ms, 'f', 0).rightJustified(7) << " ms " << QString::number(f.kib / 1024.0, 'f', 1).rightJustified(8)
            << " MiB\n";
    };
    const Figures plain = measureApart(QStringLiteral("LOGSEMTEXTO"), false);
    const Figures deferred = measureApart(QStringLiteral("EMAILENVIADOS"), true);
    const Figures eager = measureApart(QStringLiteral("EMAILENVIADOS"), false);
    line(QStringLiteral("tabela sem texto"), plain);
    line(QStringLiteral("com texto, lido quando pedido"), deferred);
    line(QStringLiteral("com texto, lido na abertura (comparação)"), eager);
    // Guards the division when the plain opening failed and left zeros. 600 ms against 500 ms
    // shows 1.20; the memory ratio shows 0 when the plain opening had no measurable growth.
    if (plain.ms > 0)
        out << "razão (lido quando pedido / sem texto): tempo " << QString::number(deferred.ms / plain.ms, 'f', 2)
            << ", memória " << QString::number(plain.kib > 0 ? double(deferred.kib) / double(plain.kib) : 0, 'f', 2) << "\n";
    return 0;
}

