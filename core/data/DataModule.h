#pragma once

#include "db/Database.h"
#include "db/Dataset.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>

class Prompter;

// A group of datasets on one database connection of its own (the contract module DM, the
// registers DM2 and the tenders DM3). Every post and delete of its table datasets is stored
// and committed at once; no transaction stays open between two user actions.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(const QString& name, QObject* parent = nullptr);
    ~DataModule() override;

    // Opens this module's connection to a database (a path or host:path). Datasets are not opened.
    bool connectTo(const QString& location, const DatabaseCredentials& credentials, QString* error = nullptr);
    // Closes every database dataset and the connection; memory tables keep their rows.
    void disconnectFromDatabase();
    bool isConnected() const;
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const;

    Dataset* dataset(const QString& name) const;
    TableDataset* table(const QString& name) const { return qobject_cast<TableDataset*>(dataset(name)); }
    QueryDataset* query(const QString& name) const { return qobject_cast<QueryDataset*>(dataset(name)); }
    MemoryTable* memory(const QString& name) const { return qobject_cast<MemoryTable*>(dataset(name)); }
    // The data source that shows a dataset to the windows ("DsRegistros" for "tblRegistros").
    QString dataSourceName(const QString& datasetName) const { return m_sources.value(datasetName.toUpper()); }
    Dataset* datasetBySource(const QString& dataSourceName) const;
    const QList<Dataset*>& datasets() const { return m_datasets; }

    // Makes a dataset's changes permanent: posts a pending row. Posts and deletes are committed
    // as they happen, so there is nothing else to apply.
    bool Aplicar(Dataset* dataset);

    Prompter* prompter() const;
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    // The CONSIDERABRUTO of the contract whose balance was computed last, shared with the main
    // window: the contract row writes it and the payment sum queries read it.
    QString* consideraBrutoAtual() const { return m_consideraBruto; }
    void setConsideraBrutoAtual(QString* shared) { m_consideraBruto = shared ? shared : &m_ownConsideraBruto; }

protected:
    TableDataset* addTable(const QString& name, const QString& dataSource, const QString& table,
                           const QStringList& keys, const QStringList& filterColumns, const QString& orderBy);
    QueryDataset* addQuery(const QString& name, const QString& dataSource, const QString& sql);
    MemoryTable* addMemory(const QString& name, const QString& dataSource, const QVector<Field>& fields,
                           const QStringList& index);
    // On a duplicate key: the message, the row cancelled, the dataset moved to the row that holds
    // the key (found by `locateFields`); the error then goes on to the caller and the translation.
    void onDuplicateKey(Dataset* dataset, const QString& message, const QStringList& locateFields);
    // Runs one statement on this module's connection with bound values; false on failure.
    bool execute(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const;
    // First column of the first row of a select, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

private:
    void registerDataset(Dataset* dataset, const QString& name, const QString& dataSource);

    QString m_connection;
    QList<Dataset*> m_datasets;
    QHash<QString, Dataset*> m_byName;
    QHash<QString, QString> m_sources;
    Prompter* m_prompter = nullptr;
    QString m_ownConsideraBruto;
    QString* m_consideraBruto = &m_ownConsideraBruto;
};
