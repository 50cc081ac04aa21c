/*
 * Searches the product catalogue and reports the product the user picks, as a list to embed in a
 * window and as a modal dialog around that list. Each change of the box closes the query, sets its
 * parameter again and reopens it, and the bound grid shows the outcome. The list tells a touched
 * row and a double-clicked one apart by two signals; the dialog listens only to the second, keeps
 * the code and accepts. The constructor leaves the rows closed, so an owner has to call search()
 * to fill the list, as the dialog does when it is shown.
 */
#include "ProductPicker.h"

#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "products/ContractProducts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

ProductSearchList::ProductSearchList(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
    , m_db(std::move(db))
{
    m_rows = new QueryDataset(ProductSearch::statement(), this);
    m_rows->setObjectName(QStringLiteral("qProdutos"));
    // Read from m_db because `db` has already been moved from at this point.
    m_rows->setConnectionName(m_db.connectionName());

    auto* label = new QLabel(QStringLiteral("Localização do item"), this);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("Localizacao"));
    label->setBuddy(m_box);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    DatasetGridBinding::bind(m_list, m_rows,
                             {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 16},
                              {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 60}});
    // Both objects need the filter: in a table view the mouse events go to the viewport, while the
    // key events go to the view itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    auto* note = new QLabel(QStringLiteral("Duplo clique no item para selecionar"), this);
    note->setObjectName(QStringLiteral("nota"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(m_box, 1);
    layout->addLayout(line);
    layout->addWidget(m_list, 1);
    layout->addWidget(note);

    connect(m_box, &QLineEdit::textChanged, this, [this] { search(); });
    // The code comes from the dataset's current row, not from the clicked index, so this relies on
    // the binding having moved the dataset to the clicked row.
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        if (!m_rows->isEmpty())
            Q_EMIT chosen(currentCode());
    });
}

ProductSearchList::~ProductSearchList() = default;

// The parameter is set between close() and open(), so the query always runs with the new pattern.
// Typing three letters runs it three times. The row in hand before is not restored; a caller that
// wants a certain product calls showCode() afterwards.
void ProductSearchList::search()
{
    m_rows->close();
    m_rows->setParam(QStringLiteral("produto"), ProductSearch::pattern(m_box->text()));
    // A search that cannot run lists nothing; there is nothing the user could do about it.
    m_rows->open(Dataset::ErrorPolicy::Quiet);
}

QString ProductSearchList::currentCode() const
{
    if (!m_rows->isOpen() || m_rows->isEmpty())
        return {};
    return m_rows->value(QStringLiteral("CODIGO")).toString();
}

// Walks the rows from the first and reads each by index, so the current row moves only on a match
// and a failed search leaves it alone. The comparison is exact and case-sensitive: "P1" matches
// neither "P10" nor "p1".
bool ProductSearchList::showCode(const QString& codigo)
{
    if (!m_rows->isOpen())
        return false;
    for (int r = 0; r < m_rows->recordCount(); ++r) {
        if (m_rows->value(r, m_rows->fieldIndex(QStringLiteral("CODIGO"))).toString() == codigo)
            return m_rows->moveTo(r);
    }
    return false;
}

// The queued call runs after the view has handled the event; emitted at once, a press on "B2"
// would still report the old row "A1". A single click emits `selected` twice, for press and
// release, and so does a key, whether or not the row moved, so receivers must accept repeats. The
// rows may have changed by the time the call runs, hence the check inside it.
bool ProductSearchList::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    const bool touched = (watched == m_list->viewport() && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease))
        || (watched == m_list && (t == QEvent::KeyPress || t == QEvent::KeyRelease));
    if (touched) {
        // The view moves the row first; the product is taken once it has.
        const bool handled = QWidget::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, [this] {
            if (!m_rows->isEmpty())
                Q_EMIT selected(currentCode());
        }, Qt::QueuedConnection);
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the picker -----------------------------------------------------------------------------------

ProductPicker::ProductPicker(QSqlDatabase db, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm128"));
    setWindowTitle(QStringLiteral("Visualização de produtos cadastrados"));
    setModal(true);
    auto* title = new QLabel(QStringLiteral("VISUALIZAÇÃO DE PRODUTOS CADASTRADOS"), this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    m_search = new ProductSearchList(db, this);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    // Otherwise the dialog could take this button as its default and let Enter close the picker.
    fecha->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fecha);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_search, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &ProductSearchList::chosen, this, [this](const QString& codigo) {
        // Stored before accept(), since finishing the dialog closes the rows from which the code
        // was read.
        m_chosen = codigo;
        accept();
    });
    // Closing leaves the search's rows behind.
    connect(this, &QDialog::finished, this, [this] { m_search->rows()->close(); });
}

// The search belongs here because the constructor does not run one. The focus goes to the box so
// that typing filters at once.
void ProductPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_search->search();
    m_search->searchBox()->setFocus();
}

// Enter moves on to the next control, as Tab does, and never reaches QDialog, which would press a
// default button. Other keys keep their meaning there: Escape rejects, with nothing chosen.
void ProductPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each call makes a new picker, so no earlier choice or typed text carries over, and the dialog is
// destroyed on return even when it has a parent. The optional, not the result of exec(), decides
// the outcome, so even an empty code counts as chosen once double-clicked.
bool ProductPicker::choose(QSqlDatabase db, QString& code, QWidget* parent)
{
    const std::unique_ptr<ProductPicker> picker = std::make_unique<ProductPicker>(std::move(db), parent);
    picker->exec();
    if (!picker->chosenCode())
        return false;
    code = *picker->chosenCode();
    return true;
}
