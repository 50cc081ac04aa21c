/*
 * Turns a benchmark's command line into settings and makes sure there is a database to measure. A
 * tool calls parse first, because the size, seed and path it stores decide what databasePath
 * returns. ensureDatabase then works on that same path, so the tool opens the file that was found
 * or generated. Changing the generator's settings between these calls could make the path name a
 * different file.
 */
#pragma once

#include "DatabaseGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>

// Command-line options shared by the benchmark tools.
struct BenchOptions {
    GeneratorOptions generator;
    QString database;         // empty: a file per size and seed in the temporary folder
    QString templatePath = QStringLiteral(VELMORA_TEMPLATE_DB);
    int runs = 5;
    bool regenerate = false;

    QString databasePath() const
    {
        if (!database.isEmpty())
            return QDir(database).absolutePath();
        // Size and seed are part of the name, so runs with other settings keep separate files: 200
        // contracts with seed 7 give "velmora-bench-200c-", the payment count, then "p-7.fdb".
        return QDir::temp().filePath(QStringLiteral("velmora-bench-%1c-%2p-%3.fdb")
                                         .arg(generator.contracts)
                                         .arg(generator.paymentCount())
                                         .arg(generator.seed));
    }

    // Writes the generated database when it is missing or asked for, telling what it holds; false
    // (after printing why) when it cannot be written.
    bool ensureDatabase(QTextStream& out) const
    {
        const QString path = databasePath();
        // An existing file is taken as it stands, without comparing its contents with the size and
        // seed options.
        if (!regenerate && QFile::exists(path))
            return true;
        out << "Generating " << path << " ...\n";
        // Flushed now so the message shows while the generation is still running.
        out.flush();
        GeneratedCounts counts;
        QString error;
        QElapsedTimer timer;
        timer.start();
        if (!DatabaseGenerator::create(path, templatePath, generator, &counts, &error)) {
            QTextStream(stderr) << error << "\n";
            return false;
        }
        out << "  " << counts.total() << " rows (" << counts.contracts << " contracts, " << counts.payments
            << " payments, " << counts.amendments << " amendments, " << counts.events << " events, " << counts.notes
            << " commitment notes, " << counts.programmed << " programmed payments, " << counts.shipments
            << " shipments) in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
        return true;
    }

    // Returns false (after printing the usage) on an unknown or incomplete option.
    bool parse(const QStringList& args, const QString& usage, bool positionalDatabase = false)
    {
        for (int i = 1; i < args.size(); ++i) {
            const QString& a = args[i];
            // Takes the option's value and moves i past it. With no value left it returns false,
            // the branches below fail to match, and the final else rejects the option.
            auto next = [&](QString& into) {
                if (i + 1 >= args.size())
                    return false;
                into = args[++i];
                return true;
            };
            QString v;
            bool ok = true;
            if (a == QLatin1String("--contracts") && next(v))
                generator.contracts = v.toInt(&ok);
            else if (a == QLatin1String("--payments") && next(v))
                generator.payments = v.toInt(&ok);
            else if (a == QLatin1String("--seed") && next(v))
                generator.seed = v.toULongLong(&ok);
            else if (a == QLatin1String("--runs") && next(v))
                runs = v.toInt(&ok);
            else if (a == QLatin1String("--database") && next(v))
                database = v;
            else if (a == QLatin1String("--template") && next(v))
                templatePath = v;
            else if (a == QLatin1String("--regenerate"))
                regenerate = true;
            else if (positionalDatabase && !a.startsWith(QLatin1Char('-')) && database.isEmpty())
                database = a;
            else
                ok = false;
            // A number that does not parse clears ok. At least one run is needed because the
            // timing summary reads the smallest and largest sample.
            if (!ok || generator.contracts < 0 || runs < 1) {
                QTextStream(stderr) << usage << "\n";
                return false;
            }
        }
        return true;
    }
};
