#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A data folder with Pele.ini pointing at the test database.
struct Installation {
    QTemporaryDir dir;
    QString ini;
    explicit Installation(const QStringList& lines)
    {
        qputenv("VELMORA_HOME", dir.path().toUtf8());
        ini = dir.path() + QStringLiteral("/Pele.ini");
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    ~Installation() { qunsetenv("VELMORA_HOME"); }
};
