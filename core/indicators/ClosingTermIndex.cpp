#include "ClosingTermIndex.h"

#include "db/SqlExec.h"
#include "files/SafeSave.h"
#include "values/Formats.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ClosingTermIndex {

namespace {

// What a missing date reads as: the zero date of the calendar the contracts were first kept in.
const QDate kZeroDate(1899, 12, 30);

} // namespace

std::optional<Counts> count(const QSqlDatabase& db, const QDate& from, const QDate& to, QString* error)
{
    // Aggregates only, so every business unit is counted whoever asks.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral(
        "select coalesce(sum(case when ATIVO = 1 then 1 else 0 end), 0), "
        "coalesce(sum(case when ATIVO = 1 then 0 else 1 end), 0) from REGISTRO "
        "where coalesce(DTFINAL, cast(? as date)) >= ? and coalesce(DTINICIO, cast(? as date)) <= ?"));
    if (ok) {
        for (const QDate& d : {kZeroDate, from, kZeroDate, to})
            q.addBindValue(d);
        ok = Database::exec(q) && q.next();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return Counts{q.value(1).toInt(), q.value(0).toInt()};
}

double ICSE(const Counts& counts)
{
    const int total = counts.ativos + counts.encerrados;
    if (counts.ativos <= 0 || total <= 0)
        return 0;
    return 100.0 - double(qint64(counts.encerrados) * 100) / double(total);
}

QString ativosText(int count)
{
    return QStringLiteral("ATIVOS........") + QString::number(count);
}

QString encerradosText(int count)
{
    return QStringLiteral("ENCERRADOS....") + QString::number(count);
}

QString icseText(double icse)
{
    return QStringLiteral("ICSE..........") + Formats::number(icse, QStringLiteral("#,##0.00")) + QLatin1Char('%');
}

QString chartTitle(const QString& from, const QString& to)
{
    return QStringLiteral("ICSE - Período: ") + from + QStringLiteral(" a ") + to;
}

std::optional<QString> chartFile(const QString& folder, const QString& name)
{
    // The typed name goes into a path: only a plain file name keeps the picture inside the folder.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return QDir(folder).filePath(name + QStringLiteral(".bmp"));
}

bool saveChart(const QImage& chart, const QString& path, QString* error)
{
    // The picture is made whole in memory first: the file then goes out in one safe save, so
    // a failure never leaves a cut picture over the earlier chart.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(chart)) {
        if (error)
            *error = QStringLiteral("não foi possível gerar a imagem do gráfico");
        return false;
    }
    return SafeSave::write(path, bytes, error);
}

} // namespace ClosingTermIndex
