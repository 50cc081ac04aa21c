/*
 * Shows the payment rows registered against the chosen supply or service order, and three figures:
 * its total, the amount used and the amount available. The constructor builds the widgets and then
 * calls mostra(), which runs the query again and lets Saldos() refresh the figures. Clicking a
 * figure's caption goes through the same mostra(), so rows and figures are renewed together. The
 * order number is read from the shared state at each refresh, not kept in the window.
 */
#include "OrderBalanceWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "schedule/ScheduleSummary.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

OrderBalanceWindow::OrderBalanceWindow(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent), m_state(state), m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm69"));
    setWindowTitle(QStringLiteral("Registros da ordem de fornecimento/serviço"));
    // The order number is a parameter, bound in mostra() before each opening. The query is only
    // prepared here and reads nothing yet.
    m_rows = std::make_unique<QueryDataset>(
        QStringLiteral("select Ano, Contrato, Entidade, Data, Valor, Pagto from ProgramaPag where (NumOrdem = :vNumero) "
                       "order by Ano, Contrato, Entidade, Data"));
    m_rows->setObjectName(QStringLiteral("qRegistros"));
    m_rows->setConnectionName(connectionName);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Ordem de fornecimento/serviço"), this));
    auto* order = new QLineEdit(state.OrdemEscolhida, this);
    order->setObjectName(QStringLiteral("NUMORDEM"));
    ReadOnlyLook::apply(order);
    head->addWidget(order);
    head->addStretch();
    layout->addLayout(head);

    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    DatasetGridBinding::bind(grid, m_rows.get());
    layout->addWidget(grid, 1);

    auto* figures = new QGridLayout;
    // Adds one caption and its value label. The value is a reference to the member pointer, so the
    // call itself fills m_total, m_used or m_available. The caption also becomes the object name,
    // without the dots.
    auto addFigure = [&](int row, const QString& caption, QLabel*& value) {
        auto* c = new QLabel(caption + QStringLiteral(" ........................"), this);
        c->setObjectName(caption);
        c->setCursor(Qt::PointingHandCursor);
        // A plain QLabel has no clicked signal, so clicks on the captions are caught in
        // eventFilter(), which recognises them by m_captions.
        c->installEventFilter(this);
        m_captions << c;
        value = new QLabel(QStringLiteral("0.00"), this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(140);
        figures->addWidget(c, row, 0);
        figures->addWidget(value, row, 1);
    };
    addFigure(0, QStringLiteral("Total da ordem"), m_total);
    addFigure(1, QStringLiteral("Valor utilizado"), m_used);
    addFigure(2, QStringLiteral("Saldo disponível"), m_available);
    figures->setColumnStretch(2, 1);
    layout->addLayout(figures);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(900, 520);
    // Has to come last: it ends in Saldos(), which writes to the three labels created above.
    mostra();
}

OrderBalanceWindow::~OrderBalanceWindow() = default;

void OrderBalanceWindow::mostra()
{
    // Closed first so that opening runs the query again with the new parameter; this is what makes
    // a repeated call a refresh.
    m_rows->close();
    m_rows->setParam(QStringLiteral("vNumero"), m_state.OrdemEscolhida);
    // A failed opening is not reported and only skips the column titles and formats. The figures
    // below are still computed, since they do not come from these rows.
    if (m_rows->open(Dataset::ErrorPolicy::Quiet)) {
        m_rows->setFieldLabel(QStringLiteral("ANO"), QStringLiteral("Ano"));
        m_rows->setFieldLabel(QStringLiteral("CONTRATO"), QStringLiteral("Contrato"));
        m_rows->setFieldLabel(QStringLiteral("ENTIDADE"), QStringLiteral("Entidade"));
        m_rows->setFieldLabel(QStringLiteral("DATA"), QStringLiteral("Data"));
        m_rows->setFieldLabel(QStringLiteral("VALOR"), QStringLiteral("Valor"));
        m_rows->setFieldLabel(QStringLiteral("PAGTO"), QStringLiteral("Pagto"));
        m_rows->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
        m_rows->setDisplayFormat(QStringLiteral("PAGTO"), QStringLiteral("dd/mm/yyyy"));
        m_rows->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,###,###,##0.00"));
        m_rows->setDisplayWidth(QStringLiteral("ENTIDADE"), 40);
    }
    Saldos();
}

// Takes the figures from orderBalance() and does not add up the grid's rows. The connection is
// fetched by name with false as second argument, so a closed connection is not opened here.
void OrderBalanceWindow::Saldos()
{
    const OrderBalance b = orderBalance(QSqlDatabase::database(m_connection, false), m_state.OrdemEscolhida);
    m_total->setText(Formats::amount(b.total));
    m_used->setText(Formats::amount(b.used));
    m_available->setText(Formats::amount(b.available));
}

// Returns the text as displayed, not a number. Only the first two captions are compared; any other
// text, even a misspelt one, gives the available balance.
QString OrderBalanceWindow::figure(const QString& caption) const
{
    if (caption == QLatin1String("Total da ordem"))
        return m_total->text();
    if (caption == QLatin1String("Valor utilizado"))
        return m_used->text();
    return m_available->text();
}

void OrderBalanceWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter, on the main keys or the keypad, moves to the next field as Tab does. Returning
    // without calling the base class keeps QDialog from pressing a default button. Other keys,
    // Escape among them, keep their usual effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool OrderBalanceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of any mouse button over a caption. The cast is only used to compare
    // addresses with the list, so a watched object that is not a label simply is not found.
    if (event->type() == QEvent::MouseButtonRelease && m_captions.contains(static_cast<QLabel*>(watched)))
        mostra();
    // The event is passed on after the refresh, so the caption still receives it.
    return QDialog::eventFilter(watched, event);
}
