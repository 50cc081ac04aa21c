/*
 * Shows the LOTELICITA rows of one tender and one entity in a modal dialog, where the grid, the
 * read-only edits and one number editor share a single dataset and its current row. The
 * constructor configures and binds that dataset, while load() sets its parameters and opens it, so
 * load() has to come before exec(). The buttons move the current row by product or, through
 * priorLot() and nextLot(), by lot. What is typed into the FORNECIDO editor goes into the same
 * row, and done() posts it before the dataset is closed.
 */
#include "TenderDataWindow.h"

#include "Prompter.h"
#include "data/DM.h"
#include "data/DM3.h"
#include "data/RegisterFields.h"
#include "databinding/DatasetGridBinding.h"
#include "binders/FieldBinders.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The current contract row wins over EntidadeAtual, which serves only when the contract dataset is
// missing, closed or empty. A contract row with no ENTIDADE does not fall back to it.
QString contractEntity(Session& s)
{
    Dataset* contract = s.DM()->dataset(QStringLiteral("tblRegistros"));
    if (contract && contract->isOpen() && !contract->isEmpty())
        return contract->asString(QStringLiteral("ENTIDADE"));
    return s.state.EntidadeAtual;
}

// NoFocus keeps Tab and the Enter handling of keyPressEvent() from stopping on a field that cannot
// be edited. The parent owns the edit returned.
QLineEdit* shown(Dataset* d, const QString& field, const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFocusPolicy(Qt::NoFocus);
    Bind::edit(e, d, field)->setReadOnly(true);
    return e;
}

} // namespace

TenderDataWindow::TenderDataWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_products(std::make_unique<TableDataset>(QStringLiteral("LOTELICITA"),
                                                QStringList{QStringLiteral("NUMERO"), QStringLiteral("LOTE"), QStringLiteral("PRODUTO")}))
{
    setObjectName(QStringLiteral("TForm99"));
    setWindowTitle(QStringLiteral("Dados da licitação"));
    setModal(true);
    m_products->setObjectName(QStringLiteral("TblLotesLicita"));
    // The rows are read on DM3's connection, whereas contractEntity() takes the entity from a
    // dataset of DM.
    m_products->setConnectionName(session.DM3()->connectionName());
    // These names have to match the ones load() gives to setParam().
    m_products->setFilterColumns({QStringLiteral("NUMERO"), QStringLiteral("ENTIDADE")});
    // The order keeps the rows of a lot next to each other. priorLot() and nextLot() depend on it,
    // since they scan for the place where LOTE changes.
    m_products->setOrderBy(QStringLiteral("NUMERO, LOTE, PRODUTO"));
    declareLoteLicitaFields(*m_products);
    m_products->onCalcFields = [](Dataset& d) { calcLoteLicita(d); };
    m_products->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("###,##0.000"));

    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("DADOS DA LICITAÇÃO"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(30);
    root->addWidget(title);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Número:"), this));
    head->addWidget(shown(m_products.get(), QStringLiteral("NUMERO"), QStringLiteral("Numero"), this), 2);
    head->addWidget(new QLabel(QStringLiteral("Lote:"), this));
    head->addWidget(shown(m_products.get(), QStringLiteral("LOTE"), QStringLiteral("Lote"), this), 1);
    auto* priorLotButton = new QPushButton(QStringLiteral("◀"), this);
    priorLotButton->setObjectName(QStringLiteral("navLotePrior"));
    auto* nextLotButton = new QPushButton(QStringLiteral("▶"), this);
    nextLotButton->setObjectName(QStringLiteral("navLoteNext"));
    connect(priorLotButton, &QPushButton::clicked, this, &TenderDataWindow::priorLot);
    connect(nextLotButton, &QPushButton::clicked, this, &TenderDataWindow::nextLot);
    for (QPushButton* b : {priorLotButton, nextLotButton}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        head->addWidget(b);
    }
    head->addStretch(1);
    root->addLayout(head);

    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("gridProdutos"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid only displays; the supplied quantity is typed in the number editor below, which
    // works on the row selected here.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    DatasetGridBinding::bind(grid, m_products.get(),
                             {{QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 28},
                              {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtdade")},
                              {QStringLiteral("UNIDADE"), QStringLiteral("Unid")},
                              {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                              {QStringLiteral("TOTAL"), QStringLiteral("Total")},
                              {QStringLiteral("FORNECIDO"), QStringLiteral("Fornecido")},
                              {QStringLiteral("RESTA"), QStringLiteral("Resta")}});
    root->addWidget(grid, 1);

    auto* bottom = new QHBoxLayout;
    auto* prior = new QPushButton(QStringLiteral("◀"), this);
    prior->setObjectName(QStringLiteral("navProdutoPrior"));
    auto* next = new QPushButton(QStringLiteral("▶"), this);
    next->setObjectName(QStringLiteral("navProdutoNext"));
    connect(prior, &QPushButton::clicked, this, [this] { m_products->prior(); });
    connect(next, &QPushButton::clicked, this, [this] { m_products->next(); });
    for (QPushButton* b : {prior, next}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        bottom->addWidget(b);
    }
    bottom->addSpacing(20);
    bottom->addWidget(new QLabel(QStringLiteral("Fornecido"), this));
    auto* fornecido = new TXDBNumEdit(this);
    fornecido->setObjectName(QStringLiteral("Fornecido"));
    fornecido->setDataSource(m_products.get());
    fornecido->setDataField(QStringLiteral("FORNECIDO"));
    fornecido->setMaximumWidth(160);
    bottom->addWidget(fornecido);
    bottom->addStretch(1);
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    fecha->setAutoDefault(false);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(fecha);
    root->addLayout(bottom);
    resize(980, 520);
}

// Defined here, where TableDataset is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
TenderDataWindow::~TenderDataWindow() = default;

// Closes first, so it can be called again after LicitacaoAtual or the contract has changed. Only
// the result of open() decides the return value; the number of rows is not looked at. The quiet
// policy leaves the telling to the message below.
bool TenderDataWindow::load()
{
    m_products->close();
    m_products->setParam(QStringLiteral("NUMERO"), m_session.state.LicitacaoAtual);
    m_products->setParam(QStringLiteral("ENTIDADE"), contractEntity(m_session));
    if (m_products->open(Dataset::ErrorPolicy::Quiet))
        return true;
    m_session.prompter()->information(QStringLiteral("Nenhum produto para este filtro"));
    return false;
}

// Works in two passes over zero-based rows: back to the last row of the lot before, then back to
// that lot's first row. With lots A A B B C C and row 5 current, the first loop stops at 3 and the
// second at 2. From row 1 there is no earlier lot, so both end at 0, the first product of the
// current one.
void TenderDataWindow::priorLot()
{
    if (m_products->isEmpty())
        return;
    const QString lot = m_products->asString(QStringLiteral("LOTE"));
    int row = m_products->recNo();
    while (row > 0 && m_products->value(row, m_products->fieldIndex(QStringLiteral("LOTE"))).toString() == lot)
        --row;
    const QString before = m_products->value(row, m_products->fieldIndex(QStringLiteral("LOTE"))).toString();
    // The test of row > 0 has to come first, as the comparison reads row - 1.
    while (row > 0 && m_products->value(row - 1, m_products->fieldIndex(QStringLiteral("LOTE"))).toString() == before)
        --row;
    m_products->moveTo(row);
}

// One forward pass is enough, because the first row with another LOTE is already the first of its
// lot. With lots A A B B C C, row 1 leads to 2.
void TenderDataWindow::nextLot()
{
    if (m_products->isEmpty())
        return;
    const int lotField = m_products->fieldIndex(QStringLiteral("LOTE"));
    const QString lot = m_products->asString(QStringLiteral("LOTE"));
    int row = m_products->recNo();
    while (row < m_products->recordCount() - 1 && m_products->value(row, lotField).toString() == lot)
        ++row;
    // The loop also stops at the last row. From row 4 of that example it ends at 5, still in lot
    // C, so the current row stays where it was.
    if (m_products->value(row, lotField).toString() != lot)
        m_products->moveTo(row);
}

void TenderDataWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept() and reject() both end here, so "Fecha", Esc and the title bar's close button all pass
// through this check.
void TenderDataWindow::done(int result)
{
    // The quantity typed last is stored before the window goes; a refusal has been shown and
    // keeps the window open, so nothing typed is lost unseen.
    if (m_products->isEditing() && !m_products->post())
        return;
    m_products->close();
    QDialog::done(result);
}

// The window and its dataset live on the stack and last until exec() returns. A failed load() has
// already told the user, so nothing more is said here.
void showTenderData(Session& session, QWidget* parent)
{
    TenderDataWindow window(session, parent);
    if (!window.load())
        return;
    window.exec();
}
