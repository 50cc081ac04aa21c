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

private:
    Dataset* m_dataset;
    int m_columns = 0;
};
