#include "DatasetModel.h"

#include "Dataset.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    m_columns = int(dataset->fields().size());
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        m_columns = int(m_dataset->fields().size());
        endResetModel();
    });
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        // The rows already hold the new one: a reset keeps views right without pairing begin/end.
        Q_UNUSED(row)
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int) {
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(dataset, &Dataset::fieldChanged, this, [this](const QString&) {
        const int row = m_dataset->recNo();
        if (row >= 0 && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns)
        return {};
    const Field& f = m_dataset->fields()[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset->displayText(index.row(), index.column());
    case Qt::EditRole: {
        const QVariant v = m_dataset->value(index.row(), index.column());
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>().format(QLatin1Char('.'), QChar(), false, 2);
        return v;
    }
    case Qt::TextAlignmentRole:
        return f.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns)
        return {};
    return m_dataset->fields()[section].label;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field& field = m_dataset->fields()[index.column()];
    if (!m_dataset->isReadOnly() && !field.calculated && !field.readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (index.row() != m_dataset->recNo() && !m_dataset->moveTo(index.row()))
        return false;
    // Typing into a grid cell starts editing the row, as in the old grids.
    if (!m_dataset->isEditing() && !m_dataset->edit())
        return false;
    return m_dataset->setValue(m_dataset->fields()[index.column()].name, value);
}

int DatasetModel::column(const QString& field) const
{
    return m_dataset->fieldIndex(field);
}
