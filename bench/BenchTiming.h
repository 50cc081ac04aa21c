#pragma once

// Timing helpers shared by the benchmark tools: paired runs of our code against the bare SQL.
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <algorithm>

namespace bench {

// Resident and peak memory of this process, kB.
inline QPair<qint64, qint64> memory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    qint64 rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    return {rss, peak};
}


inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

template<typename F>
inline double millis(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Touches every value of every row of an executed query: the least any reader of it does.
inline qint64 readRows(QSqlQuery& q)
{
    qint64 values = 0;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            values += q.value(c).isNull() ? 0 : 1;
    return values;
}

// Runs statements and reads every value of their rows; -1 when one fails.
inline qint64 readAll(const QSqlDatabase& db, const QStringList& statements)
{
    qint64 values = 0;
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            QTextStream(stderr) << "SQL falhou: " << sql << "\n";
            return -1;
        }
        values += readRows(q);
    }
    return values;
}

struct Pair {
    QVector<double> ours, bare;
    // Each run of ours against the run of the bare SQL next to it, so that a drift of the machine's
    // speed during the measurement cancels out; the median of those ratios.
    double ratio() const
    {
        QVector<double> r;
        for (qsizetype i = 0; i < ours.size() && i < bare.size(); ++i)
            r << ours[i] / bare[i];
        return median(r);
    }
};

template<typename Ours, typename Bare>
inline Pair measure(int runs, Ours&& ours, Bare&& bare)
{
    ours();  // warm-up: the pages in the cache for both
    bare();
    Pair p;
    for (int i = 0; i < runs; ++i) {
        // Alternate the order so neither side always runs on a cache the other just warmed.
        if (i % 2 == 0) {
            p.ours << millis(ours);
            p.bare << millis(bare);
        } else {
            p.bare << millis(bare);
            p.ours << millis(ours);
        }
    }
    return p;
}

inline QString range(const QVector<double>& v)
{
    return QStringLiteral("median %1 ms (min %2, max %3)")
        .arg(median(v), 0, 'f', 1)
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1);
}

} // namespace bench
