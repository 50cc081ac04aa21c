/*
 * Presents an open-ended set of dataset rows to Qt views without storing a cell itself. Reads go
 * straight to the Dataset, and its signals, wired up in the constructor, become the begin/end and
 * dataChanged calls that Qt requires around every change. The only state held here is a cached
 * column count and the row number of an insert or removal that was announced but not yet
 * completed. Edits go the other way: setData() makes the row current, puts it into editing and
 * hands over the value, and the dataset's signals then refresh the cells.
 */
#include "DatasetModel.h"

#include "Dataset.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    m_columns = int(dataset->fields().size());
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        // The count changes only between the begin and end of a reset, so views never see columns
        // appear or vanish unannounced.
        m_columns = int(m_dataset->fields().size());
        endResetModel();
    });
    // Single rows come and go as row signals, so that views keep their current row, selection
    // and scroll position (a reset would lose them).
    connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        m_pendingInsert = row;
    });
    connect(dataset, &Dataset::rowInserted, this, [this](int row) {
        // endInsertRows() is valid only after a matching beginInsertRows(). A row that arrives
        // without having been announced at this position makes the views reload instead.
        if (m_pendingInsert == row) {
            m_pendingInsert = -1;
            endInsertRows();
        } else {
            beginResetModel();
            endResetModel();
        }
    });
    // Rows read in steps join the end of the list.
    connect(dataset, &Dataset::rowsAboutToBeFetched, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &Dataset::rowsFetched, this, [this](int, int) { endInsertRows(); });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        m_pendingRemove = row;
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int row) {
        // Same pairing as for inserts: a removal not announced for this row falls back to a reset.
        if (m_pendingRemove == row) {
            m_pendingRemove = -1;
            endRemoveRows();
        } else {
            beginResetModel();
            endResetModel();
        }
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(dataset, &Dataset::fieldChanged, this, [this](const QString&) {
        const int row = m_dataset->recNo();
        // The signal names one field, but the whole current row is repainted, which also covers
        // cells calculated from that field. Without a current row or columns there is no valid
        // index to report.
        if (row >= 0 && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    });
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent gets 0.
    return parent.isValid() ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::editValue(const Dataset& dataset, int row, int column)
{
    const QVariant v = dataset.value(row, column);
    if (v.typeId() != qMetaTypeId<Money>())
        return v;
    const Money m = v.value<Money>();
    const int scale = dataset.fields()[column].scale;
    // A point and no grouping, because fromSqlValue() does not accept a decimal comma when
    // setData() reads the text back.
    if (scale > 0)
        return m.format(QLatin1Char('.'), QChar(), false, scale);
    // No declared scale (a calculated or memory field): every decimal the value has, at least two.
    QString text = m.toPlainString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // Drops trailing zeros but keeps two decimals: "12.5000" becomes "12.50", "12.3450"
        // becomes "12.345", and "12.3456" stays whole.
        while (text.size() > dot + 3 && text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns)
        return {};
    const Field& f = m_dataset->fields()[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset->displayText(index.row(), index.column());
    case Qt::EditRole:
        return editValue(*m_dataset, index.row(), index.column());
    case Qt::TextAlignmentRole:
        return f.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case LookupChoicesRole: {
        if (!f.lookup || !f.lookupDataset || !f.lookupDataset->isOpen())
            return {};
        const int result = f.lookupDataset->fieldIndex(f.lookupResultField);
        QStringList choices;
        // The list is rebuilt on each request, in the row order of the look-up dataset and with
        // repeated values kept.
        for (int r = 0; r < f.lookupDataset->recordCount(); ++r)
            choices << f.lookupDataset->value(r, result).toString();
        return choices;
    }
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
    // A look-up field may count as calculated and still be editable, since the user picks its
    // value from the choices.
    if (!m_dataset->isReadOnly() && (!field.calculated || field.lookup) && !field.readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const Field& f = m_dataset->fields()[index.column()];
    // An editor closed without a change writes its text back: that is no edit of the row.
    if (index.row() != m_dataset->recNo() || !m_dataset->isEditing()) {
        const QVariant current = m_dataset->value(index.row(), index.column());
        // The typed text is converted to the field's type first, so that "12.50" compares equal to
        // a stored amount of 12.5. A look-up value is compared as given.
        const QVariant typed = f.lookup ? value : fromSqlValue(f, value);
        if (sameValue(current, typed) || (f.lookup && current.toString() == value.toString()))
            return true;
    }
    // The move must come before edit() and setValue(), which work on the current row. If it fails,
    // the value is not written.
    if (index.row() != m_dataset->recNo() && !m_dataset->moveTo(index.row()))
        return false;
    // Typing into a grid cell starts editing the row, as in the old grids.
    if (!m_dataset->isEditing() && !m_dataset->edit())
        return false;
    if (m_dataset->setValue(f.name, value))
        return true;
    // Only a failed validation or a value too large is reported from here; any other refusal just
    // returns false to the view.
    const DatasetError::Kind refused = m_dataset->lastError().kind;
    if (refused == DatasetError::Kind::Validation || refused == DatasetError::Kind::TooLarge)
        Dataset::reportError(m_dataset->lastError());
    return false;
}

int DatasetModel::column(const QString& field) const
{
    return m_dataset->fieldIndex(field);
}

void DatasetModel::sort(int column, Qt::SortOrder order)
{
    // Qt uses column -1 for "no sorting"; the rows then keep their present order.
    if (column < 0 || column >= m_columns)
        return;
    m_dataset->sortBy({m_dataset->fields()[column].name}, order);
}
