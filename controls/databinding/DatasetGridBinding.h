#pragma once

#include "db/Dataset.h"

#include <QDataWidgetMapper>
#include <QFontMetrics>
#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>

#include <QTableView>
class XLookUp;

// A column of a grid that lays out its own columns: the field, the title over it (empty: the
// field's label) and its width in characters (0: from the field).
struct GridColumn {
    QString field;
    QString title;
    int width = 0;
};

// A grid on a dataset: the view shows the dataset's model, the view's current row and the
// dataset's stay in step both ways (a row the dataset cannot leave keeps the view on it), the
// columns take their visibility, order, width and titles from the field definitions, and
// look-up fields are edited with the list of their values. Owned by the view.
class DatasetGridBinding : public QObject {
    Q_OBJECT
public:
    DatasetGridBinding(QTableView* view, Dataset* dataset);
    static DatasetGridBinding* bind(QTableView* view, Dataset* dataset) { return new DatasetGridBinding(view, dataset); }
    // A grid with columns of its own (these fields, in this order, under these titles); other
    // views of the same dataset keep the dataset's display settings.
    DatasetGridBinding(QTableView* view, Dataset* dataset, const QList<GridColumn>& columns);
    static DatasetGridBinding* bind(QTableView* view, Dataset* dataset, const QList<GridColumn>& columns)
    {
        return new DatasetGridBinding(view, dataset, columns);
    }

    QTableView* view() const { return m_view; }
    Dataset* dataset() const { return m_dataset; }
    // Lays the columns out again (after the fields' definitions changed).
    void applyColumns();
    // The width of a column of so many characters (digits, the widest usual ones, included).
    static int columnWidth(const QFontMetrics& metrics, int characters);

private:
    void datasetMoved(int row);
    void viewMoved(const QModelIndex& current);
    void connectView();
    QStringList shownFields() const;

    QPointer<QTableView> m_view;
    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_columns;
    bool m_syncing = false;
};

// The single-row form of a dataset: plain Qt editors (line edits, check boxes, combo boxes)
// show the fields of the dataset's current row and follow it when it moves; a value typed and
// left is written into the row (starting its edit), as the data-aware controls do.
class DatasetFormBinding : public QObject {
    Q_OBJECT
public:
    DatasetFormBinding(QWidget* form, Dataset* dataset);
    // The editor shows and edits `field` (through its user property: text, checked, ...).
    void addField(QWidget* editor, const QString& field);
    QDataWidgetMapper* mapper() const { return m_mapper; }

private:
    QPointer<Dataset> m_dataset;
    QDataWidgetMapper* m_mapper;
};

// Edits look-up fields with a list of the other dataset's values; other fields as usual. Rich
// text shows as its plain text, never as its RTF codes.
class DatasetItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Points a lookup combo at a look-up field of a dataset: its list is the field's other dataset,
// the shown column its result field, and the choice is written into the field's key. Look-up
// fields of one key field only; false for any other field.
bool bindLookupField(XLookUp* combo, Dataset* dataset, const QString& lookupField);
