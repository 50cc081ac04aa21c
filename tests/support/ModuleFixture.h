#pragma once

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

// A value that a key or required column of this type accepts. A test picks its own integer
// when the rows every database starts with would already hold the default one.
inline QVariant sampleValue(const Field& f, int integer = 1)
{
    switch (f.type) {
    case FieldType::Integer: return integer;
    case FieldType::Date: return QDate(2026, 1, 2);
    case FieldType::DateTime: return QDateTime(QDate(2026, 1, 2), QTime(8, 0));
    case FieldType::Time: return QTime(8, 0);
    case FieldType::Money:
    case FieldType::Float: return QStringLiteral("1");
    default: return QStringLiteral("X");
    }
}

// The key of a row that fillSampleRow() filled.
struct SampleKey {
    QStringList names;
    QVariantList values;
    // "A = ? AND B = ?" over the key columns, to find the stored row with `values`.
    QString where() const
    {
        QStringList terms;
        for (const QString& name : names)
            terms << name + QStringLiteral(" = ?");
        return terms.join(QStringLiteral(" AND "));
    }
};

// Gives every key and required column of the row being appended its sample value. The first
// column that refuses its value is named in *refused and ends the filling.
inline SampleKey fillSampleRow(Dataset* t, int integer, QString* refused)
{
    SampleKey key;
    for (const Field& f : t->fields()) {
        if (f.calculated || !(f.key || f.required))
            continue;
        if (!t->setValue(f.name, sampleValue(f, integer))) {
            *refused = f.name;
            return key;
        }
        if (f.key) {
            key.names << f.name;
            key.values << sampleValue(f, integer);
        }
    }
    return key;
}

// A data module on a fresh database of its own, with a scripted prompter so that no box blocks,
// and every error the datasets report kept for the test. Header-only: it needs the module's
// library, which only the tests that instantiate it link.
template <class Module>
class ModuleFixture {
public:
    TestDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Module> dm;
    QList<DatasetError> reported;

    ModuleFixture()
        : dm(std::make_unique<Module>())
    {
        dm->setPrompter(&prompter);
        Dataset::setErrorSink([this](const DatasetError& e) { reported << e; });
    }
    ~ModuleFixture()
    {
        // The sink captures this object, which is going away; later tests must not report into it.
        Dataset::setErrorSink({});
        dm.reset();
    }
    ModuleFixture(const ModuleFixture&) = delete;
    ModuleFixture& operator=(const ModuleFixture&) = delete;

    bool connect()
    {
        QString error;
        const bool ok = dm->connectTo(db.path(), DatabaseCredentials::fromSettings(nullptr), &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }

    // Opens a table dataset of the module; each parameter is taken only by the datasets whose
    // filter names it, so one set can serve every table.
    TableDataset* openWith(const QString& name, const QVariantMap& params)
    {
        TableDataset* t = dm->table(name);
        if (!t)
            return nullptr;
        for (auto it = params.begin(); it != params.end(); ++it)
            t->setParam(it.key(), it.value());
        if (!t->open()) {
            qWarning("%s: %s", qPrintable(name), qPrintable(t->lastError().message));
            return nullptr;
        }
        return t;
    }

    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
};
