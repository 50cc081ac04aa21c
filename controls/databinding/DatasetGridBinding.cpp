/*
 * Keeps table views and single-row forms on the row their dataset is on, and chooses what cells
 * show and how they are edited. Both grid constructors set the view's model before connectView,
 * because a new model brings a new selection model and the signals must come from that one.
 * Dataset moves then reach the view through datasetMoved, and moves in the view reach the dataset
 * through viewMoved, with m_syncing keeping the first from echoing into the second. The form
 * binding follows the dataset through a QDataWidgetMapper, which also writes edited values back.
 */
#include "DatasetGridBinding.h"

#include "rtf/RichText.h"
#include "db/DatasetModel.h"
#include "lookupcombo/XLookUp.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTableView>

namespace {

// The dataset's rows under the titles of one grid; rows and columns are the model's own, so
// row numbers of the view are those of the dataset.
class TitledColumns : public QIdentityProxyModel {
public:
    TitledColumns(Dataset* dataset, const QList<GridColumn>& columns, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_dataset(dataset)
    {
        // Keys are upper-cased here and in headerData, so the match ignores case. A column without
        // a title is left out, and its header comes from the dataset's model.
        for (const GridColumn& c : columns)
            if (!c.title.isEmpty())
                m_titles.insert(c.field.toUpper(), c.title);
        setSourceModel(dataset->model());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_dataset) {
            const QString name = m_dataset->fields().value(section).name.toUpper();
            if (const auto it = m_titles.constFind(name); it != m_titles.cend())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QPointer<Dataset> m_dataset;
    QHash<QString, QString> m_titles;
};

} // namespace

DatasetGridBinding::DatasetGridBinding(QTableView* view, Dataset* dataset)
    : QObject(view)
    , m_view(view)
    , m_dataset(dataset)
{
    view->setModel(dataset->model());
    connectView();
}

DatasetGridBinding::DatasetGridBinding(QTableView* view, Dataset* dataset, const QList<GridColumn>& columns)
    : QObject(view)
    , m_view(view)
    , m_dataset(dataset)
    , m_columns(columns)
{
    view->setModel(new TitledColumns(dataset, columns, this));
    connectView();
}

QStringList DatasetGridBinding::shownFields() const
{
    if (m_columns.isEmpty())
        return m_dataset ? m_dataset->displayFields() : QStringList();
    QStringList names;
    // Fields the dataset does not have are dropped. The name is returned in the spelling of the
    // field definition, not of the grid column, since applyColumns compares it case-sensitively.
    for (const GridColumn& c : m_columns)
        if (m_dataset && m_dataset->hasField(c.field))
            names << m_dataset->fields().at(m_dataset->fieldIndex(c.field)).name;
    return names;
}

void DatasetGridBinding::connectView()
{
    QTableView* view = m_view;
    Dataset* dataset = m_dataset;
    view->setItemDelegate(new DatasetItemDelegate(view));
    applyColumns();
    connect(dataset, &Dataset::currentChanged, this, &DatasetGridBinding::datasetMoved);
    // Slots run in the order of connection and the view joined the model earlier, so the columns
    // are laid out after the view has dealt with the reset.
    connect(dataset->model(), &QAbstractItemModel::modelReset, this, &DatasetGridBinding::applyColumns);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { viewMoved(current); });
    datasetMoved(dataset->recNo());
}

void DatasetGridBinding::applyColumns()
{
    if (!m_view || !m_dataset)
        return;
    const QVector<Field>& fields = m_dataset->fields();
    QHeaderView* header = m_view->horizontalHeader();
    const QStringList shown = shownFields();
    for (int c = 0; c < fields.size(); ++c)
        m_view->setColumnHidden(c, !shown.contains(fields[c].name));
    // Positions are filled from the left, so a section moved in from the right leaves the places
    // before pos alone. With fields A, B, C and only B, C shown, B moves from 1 to 0 (B, A, C),
    // then C from 2 to 1 (B, C, A).
    for (int pos = 0; pos < shown.size(); ++pos) {
        const int c = m_dataset->fieldIndex(shown[pos]);
        if (c < 0)
            continue;
        const int from = header->visualIndex(c);
        if (from != pos && from >= 0)
            header->moveSection(from, pos);
        const Field& f = fields[c];
        int chars = f.displayWidth;
        QString title = f.label;
        for (const GridColumn& own : m_columns)
            if (own.field.compare(f.name, Qt::CaseInsensitive) == 0) {
                chars = own.width > 0 ? own.width : chars;
                title = own.title.isEmpty() ? title : own.title;
            }
        if (chars <= 0) {
            // Wide enough for the title and for most values, never the whole width of a long text.
            const int valueChars = f.type == FieldType::String ? std::min(f.size, 30)
                                 : f.type == FieldType::Text || f.type == FieldType::Blob ? 30
                                 : f.type == FieldType::Date ? 10
                                 : f.type == FieldType::DateTime ? 16
                                 : f.isNumeric() ? 14
                                                 : 10;
            // A string field of size 100 under an 8-character title gets max(8, min(100, 30)) =
            // 30; a numeric field under an 18-character title gets 18 instead of 14.
            chars = std::max(int(title.size()), valueChars);
        }
        m_view->setColumnWidth(c, columnWidth(m_view->fontMetrics(), chars));
    }
}

int DatasetGridBinding::columnWidth(const QFontMetrics& metrics, int characters)
{
    // The average character can be narrower than a digit, so the larger width counts. With 8
    // pixels a character and 4 a space, 10 characters need 10 * 8 + 2 * 4 + 8 = 96 pixels.
    const int perCharacter = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('0')));
    return characters * perCharacter + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 8;
}

void DatasetGridBinding::datasetMoved(int row)
{
    if (!m_view || !m_dataset || m_syncing)
        return;
    QAbstractItemModel* model = m_view->model();
    if (row < 0 || row >= model->rowCount()) {
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    // The column and the selection stay untouched. A move begun in the view also stops here, as
    // its current index is on the row by then.
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 || m_view->isColumnHidden(column)) {
        const QStringList shown = shownFields();
        column = shown.isEmpty() ? 0 : std::max(0, m_dataset->fieldIndex(shown.first()));
    }
    // setCurrentIndex emits currentRowChanged before it returns, so viewMoved runs in between and
    // must find the flag set.
    m_syncing = true;
    const QModelIndex target = model->index(row, column);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // The selection model knows nothing of the view's selection behaviour; without Rows, a
    // row-selecting grid would mark a single cell.
    if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(target, flags);
    m_view->scrollTo(target);
    m_syncing = false;
}

void DatasetGridBinding::viewMoved(const QModelIndex& current)
{
    if (!m_dataset || m_syncing || !current.isValid() || current.row() == m_dataset->recNo())
        return;
    if (!m_dataset->moveTo(current.row())) {
        // The dataset stays where it is (a pending row it could not store, or one changing place):
        // so does the view, on the row the dataset is on by then.
        m_syncing = false;
        // This runs inside the selection model's own change signal, so the way back waits for the
        // event loop instead of changing the current index again within it. The call is dropped if
        // the binding is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { if (m_dataset) datasetMoved(m_dataset->recNo()); }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------

DatasetFormBinding::DatasetFormBinding(QWidget* form, Dataset* dataset)
    : QObject(form)
    , m_dataset(dataset)
    , m_mapper(new QDataWidgetMapper(this))
{
    m_mapper->setModel(dataset->model());
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    connect(dataset, &Dataset::currentChanged, this, [this](int row) { m_mapper->setCurrentIndex(row); });
    // A reset of the rows leaves the mapper on no row; the dataset's row follows at once.
    connect(dataset->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_dataset)
            m_mapper->setCurrentIndex(m_dataset->recNo());
    });
}

void DatasetFormBinding::addField(QWidget* editor, const QString& field)
{
    const int column = m_dataset ? m_dataset->fieldIndex(field) : -1;
    if (column < 0)
        return;
    m_mapper->addMapping(editor, column);
    // addMapping alone does not fill the editor; setting the row does, and it loads the editors
    // mapped earlier again too.
    m_mapper->setCurrentIndex(m_dataset->recNo());
}

// ---------------------------------------------------------------------------------------------

QString DatasetItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Only the painted text changes; the model's value keeps its codes. Testing the type first
    // spares numbers and dates a conversion to text.
    if (value.typeId() == QMetaType::QString && Rtf::isRtf(value.toString()))
        return Rtf::displayLine(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* DatasetItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList choices = index.data(DatasetModel::LookupChoicesRole).toStringList();
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    // The name marks this combo for setEditorData and setModelData. Qt's default editor for
    // booleans is a combo box too, and must go the usual way.
    combo->setObjectName(QStringLiteral("lookupEditor"));
    combo->addItem(QString());
    combo->addItems(choices);
    return combo;
}

void DatasetItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && editor->objectName() == QLatin1String("lookupEditor")) {
        // findText gives -1 for a value not in the list, which max turns into 0, the blank entry
        // added first.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DatasetItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && editor->objectName() == QLatin1String("lookupEditor")) {
        model->setData(index, combo->currentText());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---------------------------------------------------------------------------------------------

bool bindLookupField(XLookUp* combo, Dataset* dataset, const QString& lookupField)
{
    const Field* f = dataset ? dataset->field(lookupField) : nullptr;
    // The combo takes one key field and one data field, so composite keys are turned down.
    // Everything is checked before the first setter, so false leaves the combo unchanged.
    if (!combo || !f || !f->lookup || !f->lookupDataset || f->keyFields.size() != 1 || f->lookupKeyFields.size() != 1)
        return false;
    combo->setListSource(f->lookupDataset);
    combo->setKeyField(f->lookupKeyFields.first());
    combo->setListField(f->lookupResultField);
    combo->setDataSource(dataset);
    combo->setDataField(f->keyFields.first());
    return true;
}
