/*
 * Builds a dialog with two views of the supply orders: an editable register on the left and a list
 * filtered by number on the right. The register gives each order two calculated amounts, taken
 * from a hash of programmed sums that is loaded before the table opens and again before a post.
 * Moving in the right list moves the register along, unless it is being edited or the list is
 * being reloaded. A double click on either list writes the order into the shared state and closes
 * the dialog. Closing runs through done, which settles a pending edit and refreshes the caller's
 * orders dataset.
 */
#include "OrdersWindow.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/RegisterFields.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "schedule/ScheduleSummary.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kNum = QStringLiteral("NUMORDEM");
const QString kMoney = QStringLiteral("#,###,###,##0.00");

// Both lists are read-only grids made here. Without edit triggers a double click cannot open a
// cell editor, so it is free to mean picking the order.
QTableView* gridOf(QWidget* parent, const char* name, Dataset* data)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    DatasetGridBinding::bind(g, data);
    return g;
}

void label(Dataset& d, const char* field, const char* caption)
{
    d.setFieldLabel(QLatin1String(field), QString::fromUtf8(caption));
}

} // namespace

OrdersWindow::OrdersWindow(SharedState& state, const QString& connectionName, Dataset* sharedOrders, QWidget* parent)
    : QDialog(parent), m_state(state), m_connection(connectionName), m_shared(sharedOrders)
{
    setObjectName(QStringLiteral("TForm68"));
    setWindowTitle(QStringLiteral("Cadastramento de ordens de fornecimento/serviço"));

    m_orders = std::make_unique<TableDataset>(QStringLiteral("ORDEMFORNECE"), QStringList{kNum});
    m_orders->setObjectName(QStringLiteral("TblOrdemFornece"));
    m_orders->setConnectionName(connectionName);
    m_orders->setOrderBy(kNum);
    declareOrdemForneceFields(*m_orders);
    // What each order has programmed is read for every order at once and kept until the orders
    // or the programmed payments change here.
    m_orders->onCalcFields = [this](Dataset& d) {
        // An order with nothing programmed is missing from the hash and gets a default Money, and
        // so does an amount that cannot be read. An order of 1,000.00 with 250.00 programmed shows
        // 750.00 available; with 1,200.00 programmed it shows -200.00, as nothing here stops at
        // zero.
        const Money programmed = m_programmed.value(d.asString(kNum).trimmed());
        const Money value = readAmount(d.value(QStringLiteral("VALOR"))).value_or(Money());
        d.setCalculated(QStringLiteral("VPROGRAMA"), QVariant::fromValue(programmed));
        d.setCalculated(QStringLiteral("VDISPONIVEL"), QVariant::fromValue(value - programmed));
    };
    m_orders->setRequired(kNum);
    m_orders->beforePost = [this](Dataset& d) {
        readProgrammed();
        const QString number = d.asString(kNum).trimmed().toUpper();
        // The number is stored trimmed and in capitals, so " 12a " becomes "12A". A blank one
        // turns into null instead of an empty string, which leaves the required key field without
        // a value.
        d.setValue(kNum, number.isEmpty() ? QVariant() : QVariant(number));
        return Dataset::BeforePost::Continue;
    };
    // The hash has to be filled before open: rows calculated with an empty hash would show nothing
    // programmed and their whole value as available.
    readProgrammed();
    m_orders->open();
    label(*m_orders, "NUMORDEM", "Número");
    label(*m_orders, "DATA", "Data");
    label(*m_orders, "VALOR", "Valor");
    label(*m_orders, "VPROGRAMA", "Vl Programado");
    label(*m_orders, "VDISPONIVEL", "Vl Disponível");
    m_orders->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
    m_orders->setDisplayFormat(QStringLiteral("VALOR"), kMoney);
    m_orders->setDisplayFields({kNum, QStringLiteral("DATA"), QStringLiteral("VALOR"), QStringLiteral("VPROGRAMA"),
                                QStringLiteral("VDISPONIVEL")});

    m_filtered = std::make_unique<QueryDataset>(
        QStringLiteral("Select * from OrdemFornece where (upper(NumOrdem) LIKE :vNum) order by NumOrdem"));
    m_filtered->setObjectName(QStringLiteral("qFiltro"));
    m_filtered->setConnectionName(connectionName);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("ORDENS DE FORNECIMENTO/SERVIÇO"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("Ordens cadastradas"), this);
    auto* leftLayout = new QVBoxLayout(left);
    m_ordersGrid = gridOf(left, "DBGrid1", m_orders.get());
    leftLayout->addWidget(m_ordersGrid, 1);
    auto* form = new QFormLayout;
    m_number = new QLineEdit(left);
    m_number->setObjectName(QStringLiteral("DBEdit1"));
    m_number->setMaxLength(10);
    Bind::edit(m_number, m_orders.get(), kNum);
    // textEdited fires for the user's typing only, so the setText below does not call this handler
    // again. setText also moves the cursor to the end, hence the saved position: a letter typed in
    // the middle of a number leaves the cursor right behind it.
    connect(m_number, &QLineEdit::textEdited, m_number, [this](const QString& text) {
        const int at = m_number->cursorPosition();
        m_number->setText(text.toUpper());
        m_number->setCursorPosition(at);
    });
    form->addRow(QStringLiteral("Nº da ordem"), m_number);
    auto* date = new TXDBDateEdit(left);
    date->setObjectName(QStringLiteral("DBDateEdit1"));
    date->setDataSource(m_orders.get());
    date->setDataField(QStringLiteral("DATA"));
    form->addRow(QStringLiteral("Data"), date);
    auto* value = new TXDBNumEdit(left);
    value->setObjectName(QStringLiteral("XDBNumEdit1"));
    value->setDataSource(m_orders.get());
    value->setDataField(QStringLiteral("VALOR"));
    form->addRow(QStringLiteral("Valor"), value);
    leftLayout->addLayout(form);
    body->addWidget(left, 3);

    auto* right = new QGroupBox(QStringLiteral("Localizar ordem"), this);
    auto* rightLayout = new QVBoxLayout(right);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filtrar"), right));
    m_filter = new QLineEdit(right);
    m_filter->setObjectName(QStringLiteral("Edit1"));
    filterRow->addWidget(m_filter, 1);
    rightLayout->addLayout(filterRow);
    m_filteredGrid = gridOf(right, "DBGrid2", m_filtered.get());
    rightLayout->addWidget(m_filteredGrid, 1);
    rightLayout->addWidget(new QLabel(QStringLiteral("Duplo clique na ordem para escolhê-la."), right));
    body->addWidget(right, 2);
    layout->addLayout(body, 1);

    connect(m_filter, &QLineEdit::textChanged, this, [this] { Filtro(); });
    connect(m_ordersGrid, &QTableView::doubleClicked, this, [this] { pick(m_orders.get()); });
    connect(m_filteredGrid, &QTableView::doubleClicked, this, [this] { pick(m_filtered.get()); });
    connect(m_filtered.get(), &Dataset::currentChanged, this, [this] { followFiltered(); });

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, const char* name, std::function<void()> fn) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(fn));
        buttons->addWidget(b);
    };
    addButton(QStringLiteral("Nova"), "Nova", [this] { nova(); });
    addButton(QStringLiteral("Exclui"), "Exclui", [this] { exclui(); });
    buttons->addStretch();
    addButton(QStringLiteral("Fecha"), "Fecha", [this] { accept(); });
    layout->addLayout(buttons);

    // Stored orders and deletions change what is programmed and available.
    m_orders->afterPost = [this](Dataset&) { Filtro(); };
    m_orders->afterDelete = [this](Dataset&) { Filtro(); };
    Filtro();
    resize(1180, 600);
}

// Defaulted here because the unique_ptr members need complete dataset types to delete them, and
// the header only declares those by name.
OrdersWindow::~OrdersWindow() = default;

void OrdersWindow::readProgrammed()
{
    // The false argument keeps QSqlDatabase from opening a closed connection. When the sums cannot
    // be read, the hash keeps the previous ones instead of being emptied.
    if (const auto sums = programmedByOrder(QSqlDatabase::database(m_connection, false)))
        m_programmed = *sums;
}

void OrdersWindow::Filtro()
{
    // Reading the list again is no move of the user's: the register stays where it is.
    m_filtering = true;
    // Filtro also runs after a post, and pick reads the register right after posting, so a
    // currentChanged let through by this reload could move the register off the order just stored.
    m_filtered->close();
    // Text typed as "12a" becomes the pattern "%12A%", matched against upper(NumOrdem). An empty
    // filter gives "%%", which lets through every order whose number is not null.
    m_filtered->setParam(QStringLiteral("vNum"), QStringLiteral("%") + m_filter->text().toUpper() + QStringLiteral("%"));
    const bool opened = m_filtered->open(Dataset::ErrorPolicy::Quiet);
    m_filtering = false;
    if (!opened)
        return;
    label(*m_filtered, "NUMORDEM", "Número");
    label(*m_filtered, "DATA", "Data");
    label(*m_filtered, "VALOR", "Valor");
    m_filtered->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
    m_filtered->setDisplayFormat(QStringLiteral("VALOR"), kMoney);
    m_filtered->setDisplayFields({kNum, QStringLiteral("DATA"), QStringLiteral("VALOR")});
}

void OrdersWindow::followFiltered()
{
    if (m_filtering || m_filtered->isEmpty() || m_orders->isEditing())
        return;
    m_orders->locate(kNum, m_filtered->value(kNum));
}

void OrdersWindow::nova()
{
    if (m_orders->isEditing() && !m_orders->post())
        return;
    if (m_orders->append())
        m_number->setFocus();
}

void OrdersWindow::exclui()
{
    Prompter* p = Prompter::instance();
    if (m_orders->isEmpty()) {
        if (p)
            p->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!p || !p->confirm(QStringLiteral("Vai excluir esta Ordem ?"), QStringLiteral("Confirmação")))
        return;
    // A row being inserted is not in the table yet, so cancelling is the whole deletion. Going on
    // to remove would hit whichever stored order becomes current after the cancel.
    if (m_orders->state() == Dataset::State::Insert) {
        m_orders->cancel();
        return;
    }
    m_orders->cancel();
    m_orders->remove();
}

void OrdersWindow::pick(Dataset* from)
{
    if (!from || from->isEmpty())
        return;
    // Only a pick from the left list reads the row under edit, so only there must it be stored
    // first, and a failed post stops the pick. A pick from the right list leaves the pending edit
    // to done.
    if (from == m_orders.get() && m_orders->isEditing() && !m_orders->post())
        return;
    m_state.OrdemEscolhida = from->asString(kNum);
    m_state.DataOrdemEscolhida = from->asDate(QStringLiteral("DATA"));
    m_picked = true;
    accept();
}

// In QDialog, accept, reject, Escape and the window's close button all end in this method, which
// makes it the one place to settle the edit. m_closing lets that work run once even if done is
// called again.
void OrdersWindow::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        // An order that cannot be stored is shown as an error and left out.
        if (m_orders->isEditing() && !m_orders->post())
            m_orders->cancel();
        if (m_shared && m_shared->isOpen())
            m_shared->refresh();
    }
    QDialog::done(result);
}

void OrdersWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next field as Tab does. Returning before QDialog sees the key keeps it
    // from pressing a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
