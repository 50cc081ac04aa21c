#pragma once

// One alert pass run in the test's own thread over a database opened as the walk opens it, with
// what it told the log, the balloon and the error panel kept.

#include "AlertPass.h"
#include "Installation.h"
#include "TestDatabase.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertsDataModule.h"
#include "values/Clock.h"

#include <QDir>
#include <QStringList>
#include <QTest>

struct PassHarness {
    Installation home{QStringList{}};   // the list files go to a data folder of the test's own
    AlertsDataModule dm;
    AlertsOpening opening;
    QStringList log, balloons, errors;

    explicit PassHarness(const QDate& today)
    {
        Clock::setFixed(QDateTime(today, QTime(9, 30)));
        QDir().mkpath(AlertListFolder::path());
    }
    ~PassHarness() { Clock::setFixed({}); }

    bool open(TestDatabase& db)
    {
        opening = dm.abrebase(db.path(), DatabaseCredentials::fromSettings(nullptr),
                              [this](const QString& message) { log << message; });
        return !opening.falha;
    }

    void run(AlertPass& pass, AlertBoxes boxes = {})
    {
        AlertPassContext context{dm,
                                 opening,
                                 QString(),
                                 boxes,
                                 [this](const QString& message) { log << message; },
                                 [this](const QString& text) { balloons << text; },
                                 [this](const QString& line) { errors << line; },
                                 [] { return false; }};
        pass.run(context);
    }

    // A column of every row of a list, in its order; "<fechado>" when the list is closed.
    QStringList column(Dataset* list, const QString& name = QStringLiteral("CONTRATO")) const
    {
        if (!list || !list->isOpen())
            return {QStringLiteral("<fechado>")};
        QStringList out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << list->value(r, list->fieldIndex(name)).toString().trimmed();
        return out;
    }
};
