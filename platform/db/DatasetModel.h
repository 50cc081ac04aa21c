#pragma once

#include <QAbstractTableModel>

class Dataset;

// A dataset as a grid model: one column per field, headers from the field labels, cells shown
// with the field's display format; editing a cell edits that row of the dataset.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The column of a field, for views that show or hide columns by name.
    int column(const QString& field) const;
    // A header click: the rows read are ordered by that column (again: the other way).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The value an editor starts from: numbers with the field's own decimals, so that an editor
    // closed without a change writes back exactly what the row holds.
    static QVariant editValue(const Dataset& dataset, int row, int column);
    // For look-up fields (Qt::UserRole + 1): the values of the other dataset to choose from.
    static constexpr int LookupChoicesRole = Qt::UserRole + 1;

private:
    Dataset* m_dataset;
    int m_columns = 0;
    int m_pendingInsert = -1;
    int m_pendingRemove = -1;
};
