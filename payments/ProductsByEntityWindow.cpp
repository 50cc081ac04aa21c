/*
 * Turns the ticks and options of a modal dialog into an EntityProductQuery and previews the
 * product lines it returns. The constructor builds the widgets before filling the entity list,
 * because filling needs m_entities. Printing goes through reportRows(), which runs query(),
 * optionally thins the rows to the lowest prices, sorts them and hands them on as a print table.
 * The choices live only in the widgets, so each print reads them and the database afresh.
 */
#include "ProductsByEntityWindow.h"

#include "ListingReport.h"
#include "ProductReports.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

ProductsByEntityWindow::ProductsByEntityWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm131"));
    setWindowTitle(QStringLiteral("Relação de Produtos x Entidades"));
    setModal(true);
    build();
    fillEntities();
    resize(640, 560);
}

void ProductsByEntityWindow::build()
{
    auto* title = new QLabel(QStringLiteral("RELAÇÃO DE PRODUTOS x ENTIDADES"), this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    auto* label = new QLabel(QStringLiteral("Entidade"), this);
    m_entities = new QListWidget(this);
    m_entities->setObjectName(QStringLiteral("ListaEntidades"));
    label->setBuddy(m_entities);
    m_all = new QCheckBox(QStringLiteral("Desmarca/marca  todos"), this);
    m_all->setObjectName(QStringLiteral("MarcaTodos"));
    m_active = new QCheckBox(QStringLiteral("Somente contratos ativos"), this);
    m_active->setObjectName(QStringLiteral("SomenteAtivos"));
    m_active->setChecked(true);
    m_unique = new QCheckBox(QStringLiteral("Menor preço ÚNICO"), this);
    m_unique->setObjectName(QStringLiteral("MenorPrecoUnico"));

    auto* orderBox = new QGroupBox(QStringLiteral("Ordenar por..."), this);
    orderBox->setObjectName(QStringLiteral("Ordem"));
    m_order = new QButtonGroup(this);
    auto* orderLayout = new QVBoxLayout(orderBox);
    const QStringList orders{QStringLiteral("Entidade"), QStringLiteral("Contrato"), QStringLiteral("Código do produto"),
                             QStringLiteral("Descrição do produto")};
    // The index doubles as the button's id, which order() switches on and the handler of m_order
    // compares with 2. Moving a label here needs the same change in both places.
    for (int i = 0; i < orders.size(); ++i) {
        auto* b = new QRadioButton(orders[i], orderBox);
        b->setObjectName(QStringLiteral("Ordem%1").arg(i));
        m_order->addButton(b, i);
        orderLayout->addWidget(b);
    }
    m_order->button(0)->setChecked(true);
    m_lowest = new QCheckBox(QStringLiteral("Menor preço"), orderBox);
    m_lowest->setObjectName(QStringLiteral("MenorPreco"));
    // Set by hand because the default order has id 0 and was checked before the handler of m_order
    // is connected, so no signal would grey the box at the start.
    m_lowest->setEnabled(false);
    orderLayout->addWidget(m_lowest);

    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    // With autoDefault off a focused button does not take Enter as a click; the key reaches
    // keyPressEvent() and moves the focus instead.
    for (QPushButton* b : {imprimir, fecha})
        b->setAutoDefault(false);

    auto* options = new QVBoxLayout;
    options->addWidget(m_all);
    options->addWidget(m_active);
    options->addWidget(m_unique);
    options->addWidget(orderBox);
    options->addStretch(1);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(m_entities, 1);
    body->addLayout(left, 3);
    body->addLayout(options, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(imprimir);
    buttons->addWidget(fecha);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // This works one way: ticking entities by hand leaves m_all as it is. With m_all already on,
    // it has to go off and on again to tick the whole list.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < m_entities->count(); ++i)
            m_entities->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // "Menor preço" orders by price within a code or a description only.
    connect(m_order, &QButtonGroup::idToggled, this, [this](int, bool) { m_lowest->setEnabled(m_order->checkedId() >= 2); });
    connect(imprimir, &QPushButton::clicked, this, [this] { print(); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
}

void ProductsByEntityWindow::fillEntities()
{
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("select ENTIDADE from ENTIDADE order by ENTIDADE")))
        return;
    while (q.next()) {
        auto* item = new QListWidgetItem(q.value(0).toString(), m_entities);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a check state is what makes the list draw a box beside the item; the flag alone
        // does not.
        item->setCheckState(Qt::Unchecked);
    }
}

// The default branch covers id 0 and also -1, which checkedId() gives when no button is checked.
EntityProductOrder ProductsByEntityWindow::order() const
{
    switch (m_order->checkedId()) {
    case 1: return EntityProductOrder::Contrato;
    case 2: return EntityProductOrder::Codigo;
    case 3: return EntityProductOrder::Descricao;
    default: return EntityProductOrder::Entidade;
    }
}

// Entities are collected in list order, so with A, B and C listed and A and C ticked, the query
// holds A, C. restrictToUser is set only when restrictsUnits() says so for the session's state.
EntityProductQuery ProductsByEntityWindow::query() const
{
    EntityProductQuery q;
    for (int i = 0; i < m_entities->count(); ++i)
        if (m_entities->item(i)->checkState() == Qt::Checked)
            q.entities << m_entities->item(i)->text();
    q.onlyActive = m_active->isChecked();
    if (restrictsUnits(m_session.state))
        q.restrictToUser = m_session.state.UsuarioNome;
    return q;
}

QList<EntityProductRow> ProductsByEntityWindow::reportRows() const
{
    QList<EntityProductRow> rows = EntityProducts::rows(m_session.DM()->database(), query());
    if (m_unique->isChecked())
        EntityProducts::keepLowestOnly(rows);
    // Sorting comes last, so the printed order is the chosen one whatever the thinning did. A tick
    // in m_lowest survives a switch to "Entidade" or "Contrato", where the box is greyed, so
    // isEnabled() is tested too: ticked under id 2, then moved to id 0, it passes false.
    EntityProducts::order(rows, order(), m_lowest->isEnabled() && m_lowest->isChecked());
    return rows;
}

bool ProductsByEntityWindow::print()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<MemoryTable> table = ProductReports::entityProductsTable(reportRows());
    // Override cursors stack, so this one is taken off before the preview opens; otherwise the
    // wait cursor would stay over it.
    QApplication::restoreOverrideCursor();
    return previewReport(ProductReports::entityProductsLayout(), *table, companyReportHeader(m_session.DM()->database()), this);
}

void ProductsByEntityWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
