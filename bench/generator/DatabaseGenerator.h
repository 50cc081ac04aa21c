#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

// Fills an empty contract database (a copy of the template made from db/schema.sql) with a
// realistic, reproducible load: registers, users with business-unit restrictions, contracts and
// their child rows in the proportions of a long-lived installation. The same options and seed give
// the same rows.
struct GeneratorOptions {
    int contracts = 20000;
    int payments = -1;          // -1: ten per contract on average
    quint64 seed = 20250101;
    QDate reference = QDate(2026, 6, 15);  // "today" of the data: terms, payments and solutions around it
    int rowsPerTransaction = 20000;

    int paymentCount() const { return payments >= 0 ? payments : contracts * 10; }
};

struct GeneratedCounts {
    qint64 contracts = 0, payments = 0, amendments = 0, events = 0, notes = 0, guarantees = 0, resources = 0,
           programmed = 0, shipments = 0, solutions = 0, units = 0, users = 0, restrictions = 0, entities = 0;
    qint64 total() const;
};

namespace DatabaseGenerator {

// Inserts the rows into `db`, which must hold the schema and no rows but the seeded ones.
bool fill(const QSqlDatabase& db, const GeneratorOptions& options, GeneratedCounts* counts = nullptr,
          QString* error = nullptr);

// Copies `templatePath` to `target` (replacing it) and fills it.
bool create(const QString& target, const QString& templatePath, const GeneratorOptions& options,
            GeneratedCounts* counts = nullptr, QString* error = nullptr);

} // namespace DatabaseGenerator
