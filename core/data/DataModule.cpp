/*
 * Gives a module its own database connection and a register of the datasets that use it. The add
 * functions create datasets that belong to the module and know the connection by name, so they
 * survive a disconnect and work again after the next connectTo. Look-ups by dataset name or data
 * source name ignore case.
 */
#include "DataModule.h"

#include "Prompter.h"
#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Qt keeps connection names for the whole process, so the unique suffix lets two modules of the
// same name hold separate connections.
DataModule::DataModule(const QString& name, QObject* parent)
    : QObject(parent)
    , m_connection(name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(name);
}

// The datasets are children of this object and are deleted later, by QObject's destructor, so they
// can still be closed here.
DataModule::~DataModule()
{
    disconnectFromDatabase();
}

// The old connection goes first because the new one takes the same name. After a failed attempt
// the module is therefore left disconnected.
bool DataModule::connectTo(const QString& location, const DatabaseCredentials& credentials, QString* error)
{
    disconnectFromDatabase();
    const QSqlDatabase db = Database::open(m_connection, location, credentials, error);
    return db.isValid();
}

void DataModule::disconnectFromDatabase()
{
    // Datasets are closed before their connection, and an edit in progress is dropped, not saved.
    // Memory tables keep their rows.
    for (Dataset* d : std::as_const(m_datasets))
        if (!qobject_cast<MemoryTable*>(d)) {
            d->cancel();
            d->close();
        }
    if (QSqlDatabase::contains(m_connection))
        Database::close(m_connection);
}

bool DataModule::isConnected() const
{
    // Checks that the name exists first, as Qt warns when asked for an unknown connection; the
    // false keeps the question from opening it.
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase DataModule::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

Dataset* DataModule::dataset(const QString& name) const
{
    return m_byName.value(name.toUpper());
}

Dataset* DataModule::datasetBySource(const QString& dataSourceName) const
{
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it)
        if (it.value().compare(dataSourceName, Qt::CaseInsensitive) == 0)
            return dataset(it.key());
    return nullptr;
}

// Having nothing to save counts as success, so false means that a post failed.
bool DataModule::Aplicar(Dataset* dataset)
{
    return !dataset || !dataset->isEditing() || dataset->post();
}

Prompter* DataModule::prompter() const
{
    return m_prompter ? m_prompter : Prompter::instance();
}

void DataModule::registerDataset(Dataset* dataset, const QString& name, const QString& dataSource)
{
    dataset->setObjectName(name);
    m_datasets.append(dataset);
    m_byName.insert(name.toUpper(), dataset);
    if (!dataSource.isEmpty())
        m_sources.insert(name.toUpper(), dataSource);
}

TableDataset* DataModule::addTable(const QString& name, const QString& dataSource, const QString& tableName,
                                   const QStringList& keys, const QStringList& filterColumns, const QString& orderBy)
{
    auto* t = new TableDataset(tableName, keys, this);
    t->setConnectionName(m_connection);
    // Without filter columns the dataset covers the whole table.
    if (!filterColumns.isEmpty())
        t->setFilterColumns(filterColumns);
    t->setOrderBy(orderBy);
    registerDataset(t, name, dataSource);
    return t;
}

QueryDataset* DataModule::addQuery(const QString& name, const QString& dataSource, const QString& sql)
{
    auto* q = new QueryDataset(sql, this);
    q->setConnectionName(m_connection);
    registerDataset(q, name, dataSource);
    return q;
}

MemoryTable* DataModule::addMemory(const QString& name, const QString& dataSource, const QVector<Field>& fields,
                                   const QStringList& index)
{
    auto* m = new MemoryTable(fields, index, this);
    registerDataset(m, name, dataSource);
    return m;
}

// Takes the dataset's single onPostError slot, so a handler assigned later replaces this one.
// Other kinds of error pass through untouched.
void DataModule::onDuplicateKey(Dataset* dataset, const QString& message, const QStringList& locateFields)
{
    dataset->onPostError = [this, message, locateFields](Dataset& d, const DatasetError& e) {
        if (e.kind != DatasetError::Kind::DuplicateKey)
            return;
        // The key values are read before the cancel, which discards the row they were typed in.
        QVariantList values;
        for (const QString& f : locateFields)
            values << d.value(f);
        if (Prompter* p = prompter())
            p->information(message);
        // Only this row is dropped: every post is its own transaction, so nothing else is undone.
        d.cancel();
        // The row that holds the key may have been stored elsewhere after this list was read.
        if (!d.locate(locateFields, values) && d.refresh())
            d.locate(locateFields, values);
    };
}

bool DataModule::execute(const QString& sql, const QVariantList& values, QString* error) const
{
    QSqlQuery q(database());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().databaseText();
        return false;
    }
    return true;
}

// A failed statement and an empty result both give an invalid QVariant, so the caller cannot tell
// them apart.
QVariant DataModule::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!Database::exec(q) || !q.next())
        return {};
    return q.value(0);
}
