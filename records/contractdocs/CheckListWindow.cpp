/*
 * Shows a contract's check list as a grid with an edit form beneath it, both working on one
 * dataset, m_rows. The constructor opens that dataset for the contract's key and binds the
 * controls to it. Entering a date or the notes puts the current row in edit, and moving with the
 * navigator, assembling the list or closing stores it through postPending(). The CheckList
 * functions do the assembling, the status switch and the report layout; this class supplies the
 * rows and the dialog around them.
 */
#include "CheckListWindow.h"

#include "CheckList.h"
#include "DualListDialog.h"
#include "ReportRenderer.h"
#include "binders/RichTextBinder.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "pairlists/PairListWindow.h"
#include "richedit/RichTextEdit.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTick = QStringLiteral("MARCA");

// The narrow column of the grid: a ticked box for a done item, an empty one otherwise.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The item is first drawn without its text, so background and selection look as in other
    // columns and the letter does not show under the box. The box is then centred in the cell:
    // with an indicator 14 wide and a centre at x = 50 it starts at 43.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, w);
        QStyleOptionButton box;
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
        box.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2), indicator.size());
        box.state = QStyle::State_Enabled
                    | (index.data().toString() == QLatin1String("S") ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
    }
};

} // namespace

CheckListWindow::CheckListWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent), m_state(state), m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm37"));
    setWindowTitle(QStringLiteral("Check List para o contrato"));

    const QStringList key{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    m_rows = std::make_unique<TableDataset>(QStringLiteral("CHECKLIST"), key + QStringList{QStringLiteral("DESCRICAO")});
    m_rows->setObjectName(QStringLiteral("TblCheckList"));
    m_rows->setConnectionName(connectionName);
    m_rows->setFilterColumns(key);
    m_rows->setOrderBy(QStringLiteral("DESCRICAO"));
    m_rows->setParam(QStringLiteral("ANO"), state.AnoAtual);
    m_rows->setParam(QStringLiteral("CONTRATO"), state.ContratoAtual);
    m_rows->setParam(QStringLiteral("ENTIDADE"), state.EntidadeAtual);
    Field tick = Field::calc(kTick, FieldType::String, 1);
    tick.label = QStringLiteral(" ");
    tick.displayWidth = 3;
    m_rows->addCalculatedField(tick);
    // The tick follows STATUS: "S" gives "S" and other values give "N", among them a status not
    // yet set, as in newly added items.
    m_rows->onCalcFields = [](Dataset& d) {
        d.setCalculated(kTick, d.asString(QStringLiteral("STATUS")) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    };
    m_rows->open();
    m_rows->setFieldLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Item"));
    m_rows->setFieldLabel(QStringLiteral("DATAPREV"), QStringLiteral("Dt Prevista"));
    m_rows->setFieldLabel(QStringLiteral("DATAREAL"), QStringLiteral("Dt Realizada"));
    m_rows->setDisplayFormat(QStringLiteral("DATAPREV"), QStringLiteral("dd/mm/yyyy"));
    m_rows->setDisplayFormat(QStringLiteral("DATAREAL"), QStringLiteral("dd/mm/yyyy"));
    m_rows->setDisplayWidth(QStringLiteral("DESCRICAO"), 60);
    m_rows->setDisplayFields({QStringLiteral("DESCRICAO"), QStringLiteral("DATAPREV"), QStringLiteral("DATAREAL"), kTick});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(contractHeaderLayout(this, state, connectionName));

    auto* note = new QLabel(QStringLiteral("A mudança de status do item de check-list poderá ser feita com duplo clique\n"
                                           "na seleção do item ou através do botão abaixo para mudança de status."),
                            this);
    note->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(note);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid serves to choose a row, and values are changed in the form below. This leaves the
    // double click free for switching the status.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    DatasetGridBinding::bind(m_grid, m_rows.get());
    m_grid->setItemDelegateForColumn(m_rows->fieldIndex(kTick), new TickDelegate(m_grid));
    connect(m_grid, &QTableView::doubleClicked, this, [this] { mudaStatus(); });
    layout->addWidget(m_grid, 2);

    // The navigator: moving puts the row reached in edit, as the other controls do.
    auto* nav = new QHBoxLayout;
    nav->setObjectName(QStringLiteral("SMDBNavigator1"));
    // Each button stores the row being left, moves, and puts the row reached in edit.
    // postPending() has to come first: it also cancels a row that cannot be stored, so the move
    // does not start from a row still in edit.
    auto addNav = [&](const QString& text, const char* name, void (Dataset::*move)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QLatin1String(name));
        connect(b, &QToolButton::clicked, this, [this, move] {
            postPending();
            (m_rows.get()->*move)();
            editCurrent();
        });
        nav->addWidget(b);
    };
    addNav(QStringLiteral("|<"), "First", &Dataset::first);
    addNav(QStringLiteral("<"), "Prior", &Dataset::prior);
    addNav(QStringLiteral(">"), "Next", &Dataset::next);
    addNav(QStringLiteral(">|"), "Last", &Dataset::last);
    nav->addStretch();
    layout->addLayout(nav);

    auto* form = new QFormLayout;
    auto* item = new QLabel(this);
    item->setObjectName(QStringLiteral("Item"));
    // The label follows both moves within the rows and a reload of them. The direct call below
    // fills it at the start, since the dataset was opened before these connections were made.
    auto showItem = [this, item] { item->setText(m_rows->asString(QStringLiteral("DESCRICAO"))); };
    connect(m_rows.get(), &Dataset::currentChanged, item, showItem);
    connect(m_rows.get(), &Dataset::rowsReset, item, showItem);
    showItem();
    form->addRow(QStringLiteral("Item"), item);
    auto dateEdit = [&](const char* name, const QString& field) {
        auto* e = new TXDBDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(m_rows.get());
        e->setDataField(field);
        // This filter is what starts editing: the dialog's eventFilter() sees the focus arrive in
        // the date fields and, further down, in the notes.
        e->installEventFilter(this);
        return e;
    };
    auto* dates = new QHBoxLayout;
    dates->addWidget(dateEdit("DBDateEdit1", QStringLiteral("DATAPREV")));
    dates->addSpacing(16);
    dates->addWidget(new QLabel(QStringLiteral("Dt Realizada"), this));
    dates->addWidget(dateEdit("DBDateEdit2", QStringLiteral("DATAREAL")));
    dates->addStretch();
    form->addRow(QStringLiteral("Dt Prevista"), dates);
    auto* notes = new RichTextEdit(this);
    notes->setObjectName(QStringLiteral("RxDBRichEdit1"));
    notes->installEventFilter(this);
    Bind::richText(notes, m_rows.get(), QStringLiteral("OBSERVA"));
    m_notes = notes;
    form->addRow(QStringLiteral("Observações"), notes);
    layout->addLayout(form, 1);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, const char* name, std::function<void()> f) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, Enter on a button is left to the dialog, where keyPressEvent()
        // turns it into a move to the next control.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(f));
        buttons->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("Monta"), "sButton2", [this] { Monta(); });
    addButton(QStringLiteral("Muda status"), "sButton1", [this] { mudaStatus(); });
    addButton(QStringLiteral("Imprimir"), "sButton4", [this] { imprimir(); });
    buttons->addStretch();
    addButton(QStringLiteral("Fecha"), "Fecha", [this] { accept(); });
    layout->addLayout(buttons);
    resize(1000, 680);
}

CheckListWindow::~CheckListWindow() = default;

void CheckListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_rows->first();
}

// An empty list has no row to edit, and a row already in edit is left with its typed values.
void CheckListWindow::editCurrent()
{
    if (!m_rows->isEmpty() && !m_rows->isEditing())
        m_rows->edit();
}

// Leaves no edit pending: a row that cannot be posted is cancelled and its changes are dropped.
// Callers rely on this to move, assemble the list or close without being held back by a value that
// cannot be stored.
void CheckListWindow::postPending()
{
    if (m_rows->isEditing() && !m_rows->post())
        m_rows->cancel();
}

void CheckListWindow::Monta()
{
    // Pending values are stored first because Acrescenta() reads the database, not m_rows, and
    // reconcile() would otherwise meet a row still in edit.
    postPending();
    const CheckList::Lists lists = CheckList::Acrescenta(m_connection, m_state);
    DualListDialog dialog(QStringLiteral("Check List para o contrato"), QStringLiteral("Itens de check-list"),
                          QStringLiteral("Itens para este contrato"), this);
    dialog.setLists(lists.available, lists.chosen);
    // A cancelled dialog leaves the check list as it is: moving an item out removes its dates
    // and notes, which only an OK may do.
    if (!dialog.run())
        return;
    CheckList::reconcile(*m_rows, dialog.rightItems(), m_state);
}

// The new status is not stored here: the row stays in edit until a move, Monta, printing or
// closing posts it.
void CheckListWindow::mudaStatus()
{
    CheckList::toggleStatus(*m_rows);
}

// The result is that of the preview alone; a failed post does not change it. postPending() is not
// used here, as it would drop the values typed.
bool CheckListWindow::imprimir()
{
    // A row that cannot be stored is shown as an error and stays in edit; the stored rows print.
    if (m_rows->isEditing())
        m_rows->post();
    return previewReport(CheckList::reportLayout(), *m_rows, CheckList::reportHeader(m_connection, m_state), this);
}

// QDialog's accept() and reject() both end here, so Esc and closing the window store the row just
// as Fecha does.
void CheckListWindow::done(int result)
{
    postPending();
    QDialog::done(result);
}

// Enter moves to the next control, as Tab does, and the event stops there, so it does not reach
// QDialog's handling of a default button. The notes are excepted, since Enter belongs to their
// text.
void CheckListWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != m_notes) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The filter runs before the control handles its focus, so the row is put in edit before typing
// begins. The event itself is passed on.
bool CheckListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        editCurrent();
    return QDialog::eventFilter(watched, event);
}
