/*
 * Ties a control to one field of a Dataset and passes changes both ways. Dataset signals arrive
 * through the connections made in rebind and go on to the control as editingChange and dataChange.
 * In the other direction, updateRecord calls onUpdateData while m_modified is set, and a refusal
 * there stops the dataset's update. Every link also stands in one shared list, which lets
 * UpdateRecord reach all the links of a dataset.
 */
#include "dateedit/FieldDataLink.h"

#include <QList>

namespace {
QList<FieldDataLink*>& allLinks()
{
    static QList<FieldDataLink*> links;
    return links;
}
} // namespace

FieldDataLink::FieldDataLink(QObject* parent)
    : QObject(parent)
{
    allLinks().append(this);
}

FieldDataLink::~FieldDataLink()
{
    allLinks().removeAll(this);
}

void FieldDataLink::setDataset(Dataset* dataset)
{
    if (m_dataset == dataset)
        return;
    m_dataset = dataset;
    rebind();
}

void FieldDataLink::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    rebind();
}

void FieldDataLink::rebind()
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    // A change not yet written is dropped here, since it belonged to the former dataset or field.
    m_modified = false;
    if (m_dataset) {
        Dataset* ds = m_dataset;
        m_connections << connect(ds, &Dataset::stateChanged, this, &FieldDataLink::onStateChanged);
        // A link can only withdraw the permission, never give it back; once *proceed is false, the
        // links called later are not asked to write.
        m_connections << connect(ds, &Dataset::updatingRecord, this, [this](bool* proceed) {
            if (*proceed && !updateRecord())
                *proceed = false;
        });
        m_connections << connect(ds, &Dataset::currentChanged, this, [this] { reset(); });
        m_connections << connect(ds, &Dataset::rowsReset, this, [this] { reset(); });
        m_connections << connect(ds, &Dataset::fieldChanged, this, [this](const QString& name) {
            if (name.compare(m_fieldName, Qt::CaseInsensitive) == 0)
                reset();
        });
        m_connections << connect(ds, &QObject::destroyed, this, [this] {
            // Cleared before rebind, which would otherwise connect to the dying dataset again.
            // With no dataset, the two signals let the control show that its field is gone.
            m_dataset = nullptr;
            rebind();
        });
    }
    m_wasEditing = isEditing();
    Q_EMIT editingChange();
    Q_EMIT dataChange();
}

const Field* FieldDataLink::field() const
{
    if (!m_dataset || m_fieldName.isEmpty())
        return nullptr;
    return m_dataset->field(m_fieldName);
}

void FieldDataLink::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    m_wasEditing = isEditing();
    Q_EMIT editingChange();
}

bool FieldDataLink::isActive() const
{
    return m_dataset && m_dataset->isOpen();
}

bool FieldDataLink::canModify() const
{
    const Field* f = field();
    // isActive() stands before the last test because it also makes sure that m_dataset is not
    // null.
    return !m_readOnly && f && !f->readOnly && !f->calculated && isActive() && !m_dataset->isReadOnly();
}

bool FieldDataLink::isEditing() const
{
    return canModify() && m_dataset->isEditing();
}

bool FieldDataLink::edit()
{
    // Only browsing is turned into editing, and only with m_autoEdit on. A dataset already being
    // edited gives true without it.
    if (canModify() && m_autoEdit && m_dataset->state() == Dataset::State::Browse)
        m_dataset->edit();
    return isEditing();
}

void FieldDataLink::reset()
{
    // The mark is cleared after the signal, so one set by a handler while it shows the value does
    // not stay behind.
    Q_EMIT dataChange();
    m_modified = false;
}

void FieldDataLink::onStateChanged(Dataset::State state)
{
    const bool editing = isEditing();
    if (editing != m_wasEditing) {
        m_wasEditing = editing;
        Q_EMIT editingChange();
    }
    // Entering edit keeps what the edit shows (a keystroke may be on its way); any other state
    // (a post, a cancel, a new row, opening or closing) shows the field as it now stands.
    if (state != Dataset::State::Edit)
        reset();
}

bool FieldDataLink::updateRecord()
{
    if (!m_modified)
        return true;
    // After a refusal m_modified stays set, so the next attempt asks the control again.
    if (onUpdateData && !onUpdateData()) {
        Q_EMIT refused();
        return false;
    }
    m_modified = false;
    return true;
}

bool FieldDataLink::UpdateRecord(Dataset* dataset)
{
    // Works on a copy, so a link created during the loop does not disturb it. The first refusal
    // ends the loop; links already written stay written.
    const QList<FieldDataLink*> links = allLinks();
    for (FieldDataLink* link : links) {
        if (link->m_dataset == dataset && !link->updateRecord())
            return false;
    }
    return true;
}
