#pragma once

#include "db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>

#include <QTableView>
class XLookUp;

// A grid on a dataset: the view shows the dataset's model, the view's current row and the
// dataset's stay in step both ways (a row the dataset cannot leave keeps the view on it), the
// columns take their visibility, order, width and titles from the field definitions, and
// look-up fields are edited with the list of their values. Owned by the view.
class DatasetGridBinding : public QObject {
    Q_OBJECT
public:
    DatasetGridBinding(QTableView* view, Dataset* dataset);
    static DatasetGridBinding* bind(QTableView* view, Dataset* dataset) { return new DatasetGridBinding(view, dataset); }

    QTableView* view() const { return m_view; }
    Dataset* dataset() const { return m_dataset; }
    // Lays the columns out again (after the fields' definitions changed).
    void applyColumns();

private:
    void datasetMoved(int row);
    void viewMoved(const QModelIndex& current);

    QPointer<QTableView> m_view;
    QPointer<Dataset> m_dataset;
    bool m_syncing = false;
};

// Edits look-up fields with a list of the other dataset's values; other fields as usual.
class DatasetItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Points a lookup combo at a look-up field of a dataset: its list is the field's other dataset,
// the shown column its result field, and the choice is written into the field's key. Look-up
// fields of one key field only; false for any other field.
bool bindLookupField(XLookUp* combo, Dataset* dataset, const QString& lookupField);
