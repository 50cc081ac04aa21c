#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

// A fresh database for one test: a copy of the template made from db/schema.sql at
// build time, in a temporary folder that goes away with the object.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // A new connection to the copy; closed by the destructor.
    QSqlDatabase connect(QString* error = nullptr);
    // Runs one statement on a private connection with auto-commit; fails the test on error.
    bool exec(const QString& sql, const QVariantList& values = {});
    // Inserts one row given as column -> value through exec().
    bool insert(const QString& table, const QVariantMap& row);
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    static QString templatePath();

private:
    QSqlDatabase own();

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_connections;
};
