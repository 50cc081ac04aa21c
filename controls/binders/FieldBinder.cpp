#include "binders/FieldBinder.h"

#include "db/Dataset.h"

FieldBinder::FieldBinder(QObject* owner, Dataset* dataset, const QString& field)
    : QObject(owner)
    , m_link(new FieldDataLink(this))
{
    m_link->setDataset(dataset);
    m_link->setFieldName(field);
    m_link->onUpdateData = [this] { return store(); };
    connect(m_link, &FieldDataLink::dataChange, this, [this] { reload(); });
    connect(m_link, &FieldDataLink::editingChange, this, [this] { refreshWritable(); });
}

FieldBinder::~FieldBinder() = default;

void FieldBinder::start()
{
    reload();
}

void FieldBinder::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
    refreshWritable();
}

void FieldBinder::reload()
{
    if (m_starting) {
        refreshWritable();
        return;
    }
    Dataset* ds = m_link->dataset();
    const QVariant value = ds && ds->isOpen() && m_link->field() ? ds->value(m_link->fieldName()) : QVariant();
    m_loading = true;
    show(value);
    m_loading = false;
    refreshWritable();
}

void FieldBinder::refreshWritable()
{
    // The dataset's read-only switch has no signal of its own: every reload looks again.
    const int writable = m_link->canModify() ? 1 : 0;
    if (writable == m_writable)
        return;
    m_writable = writable;
    setWritable(writable == 1);
}

void FieldBinder::userChanged(bool writeNow)
{
    if (m_loading)
        return;
    // Starting to edit may insert a row on an empty table, which would show the new row's
    // empty field over the user's change: the widget keeps what the user did meanwhile.
    m_starting = true;
    const bool editing = m_link->edit();
    m_starting = false;
    if (!editing) {
        reload();
        return;
    }
    m_link->setModified();
    if (writeNow)
        m_link->updateRecord();
}

bool FieldBinder::store()
{
    Dataset* ds = m_link->dataset();
    if (!ds || !m_link->isEditing())
        return true;   // nothing may be written: the change is dropped when the field shows again
    const QVariant value = widgetValue();
    if (ds->value(m_link->fieldName()) == value)
        return true;
    return ds->setValue(m_link->fieldName(), value);
}
