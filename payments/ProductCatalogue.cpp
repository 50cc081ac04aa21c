/*
 * Builds the product register by filling in a declaration for the generic register window and
 * hanging a search panel and three buttons on it. Two separate datasets are in play: the
 * register's table, which is edited, and the search list's query rows, which are only read, and
 * the product code is what keeps them in step. A touch in the list goes through showProduct() and
 * moves the table; search() works the other way, rerunning the query and moving the list to the
 * table's current code. The panel comes into being in the onBuild hook, and the onShow hook then
 * runs the first search.
 */
#include "ProductCatalogue.h"

#include "CadastroPadrao.h"
#include "ListingReport.h"
#include "ProductPicker.h"
#include "ProductReports.h"
#include "ReportRenderer.h"
#include "data/DataModule.h"
#include "db/Dataset.h"
#include "startup/SharedState.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

// Does nothing to the table when the product is already current and in edit, so repeated signals
// for one row are harmless. With "A1" in edit, a click on "B2" arrives twice, for the press and
// the release: the first locates B2 and makes sure it is in edit, the second finds the codes equal
// and skips the block.
void showProduct(CadastroPadrao& w, const QString& codigo, bool focusCode)
{
    Dataset* t = w.engine().table();
    if (!t || codigo.isEmpty())
        return;
    // Moving to another product stores the pending change of the one in hand first.
    if (t->value(kCodigo).toString() != codigo || !t->isEditing()) {
        if (t->locate(kCodigo, codigo) && !t->isEditing())
            t->edit();
    }
    // Reached also when the product was already in hand, so a double-click moves to the code box
    // even though the first click has loaded the product.
    if (focusCode)
        w.keyEdit()->setFocus();
}

void buildPanels(CadastroPadrao& w)
{
    auto* panel = new QGroupBox(QStringLiteral("CONSULTA DINÂMICA"), &w);
    panel->setObjectName(QStringLiteral("painelConsulta"));
    auto* search = new ProductSearchList(w.engine().database(), panel);
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(search);
    // In the place of the register's own grid, which this member does not show.
    w.contentLayout()->insertWidget(1, panel, 1);

    // Focus stays in the list here, so the arrow keys can go on walking through the products; only
    // the double-click below moves it to the code box.
    QObject::connect(search, &ProductSearchList::selected, &w, [&w](const QString& codigo) { showProduct(w, codigo, false); });
    QObject::connect(search, &ProductSearchList::chosen, &w, [&w](const QString& codigo) { showProduct(w, codigo, true); });

    QPushButton* grava = w.addButton(QStringLiteral("Grava"), QStringLiteral("Grava"));
    QObject::connect(grava, &QPushButton::clicked, &w, [&w] {
        // A product the database refuses stays in edit with what was typed; a repeated code has
        // been told by the module.
        if (Dataset* t = w.engine().table(); t && t->isEditing() && t->isModified())
            t->post(Dataset::ErrorPolicy::Quiet);
        // Runs whether or not the post went through. After a success the list shows the stored
        // text and search() puts the product back in edit; after a refusal the table is still
        // editing and search() leaves it so.
        ProductCatalogue::search(w);
    });
    QPushButton* mostra = w.addButton(QStringLiteral("Mostra"), QStringLiteral("Mostra"));
    QObject::connect(mostra, &QPushButton::clicked, &w, [&w] { ProductCatalogue::show(w); });
    QPushButton* relacao = w.addButton(QStringLiteral("Relação de produtos"), QStringLiteral("Relacao"));
    QObject::connect(relacao, &QPushButton::clicked, &w, [&w] { ProductCatalogue::printList(w); });
    // After the register's own deletion (connected first): the list follows what is left.
    if (auto* exclui = w.findChild<QPushButton*>(QStringLiteral("Exclui")))
        QObject::connect(exclui, &QPushButton::clicked, &w, [&w] { ProductCatalogue::search(w); });
}

} // namespace

// Holds only data and hooks. The hooks capture nothing and get the window as an argument, so the
// declaration can be returned by value.
RegisterDeclaration productCatalogueDeclaration()
{
    using Kind = RegisterField::Kind;
    RegisterDeclaration d;
    d.formName = QStringLiteral("TForm127");
    d.caption = QStringLiteral("Cadastramento de produtos");
    d.module = QStringLiteral("DM2");
    d.dataset = QStringLiteral("TblProdutos");
    d.table = QStringLiteral("PRODUTOS");
    d.key = kCodigo;
    d.keyLabel = QStringLiteral("Código");
    d.fields = {{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Resumida"), Kind::Text},
                {QStringLiteral("NCM"), QStringLiteral("NCM"), Kind::Text},
                {QStringLiteral("UNIDADE"), QStringLiteral("Unidade"), Kind::Text},
                {QStringLiteral("VALORBASE"), QStringLiteral("Valor base"), Kind::Amount},
                {QStringLiteral("DESCCOMPLETA"), QStringLiteral("Descrição completa  (Ctrl+Enter para pular linha)"), Kind::Memo}};
    // The contract lines and their requests keep their product when its code changes.
    d.renames = {{QStringLiteral("PRODCONTRATO"), kCodigo}, {QStringLiteral("SOLICPROD"), kCodigo}};
    // Always gives one row: a code on three contract lines yields Total 3, a code on none yields
    // 0.
    d.guardSql = QStringLiteral("Select count(CODIGO) as Total From PRODCONTRATO where CODIGO = ?");
    d.guardRefusal = QStringLiteral("Restrição para exclusão! Existem contratos com este produto!");
    d.deleteQuestion = QStringLiteral("Deseja realmente excluir este produto ?");
    d.takenKeyRefusal = QStringLiteral("Produto já cadastrado com este código!");
    d.gridShown = false;
    d.formTitle = QStringLiteral("INCLUSÃO E ALTERAÇÃO DE PRODUTO");
    d.onBuild = [](CadastroPadrao& w) { buildPanels(w); };
    d.onShow = [](CadastroPadrao& w) {
        Dataset* t = w.engine().table();
        if (!t || t->isEmpty())
            return;
        // The move comes before the search, because search() takes the code to show from the
        // table's current row. An empty table returns earlier, and the list then stays unsearched
        // until the box changes or a button runs search().
        t->last();
        ProductCatalogue::search(w);
    };
    return d;
}

// The window keeps `state` as a pointer that show() reads at each use, so the object must outlive
// the window. With null, "Mostra" does nothing.
CadastroPadrao* createProductCatalogue(DataModule* dm2, SharedState* state, QWidget* parent)
{
    auto* w = new CadastroPadrao(productCatalogueDeclaration(), dm2, parent);
    RegisterContext context;
    context.state = state;
    w->setContext(context);
    w->resize(820, 660);
    return w;
}

namespace ProductCatalogue {

ProductSearchList* searchList(CadastroPadrao& w)
{
    return w.findChild<ProductSearchList*>();
}

// The query is rerun first because showCode() can find only rows that it returned. When the typed
// text filters out the table's current product, showCode() gives false and the product is not put
// in edit.
void search(CadastroPadrao& w)
{
    ProductSearchList* list = searchList(w);
    if (!list)
        return;
    list->search();
    Dataset* t = w.engine().table();
    if (!t || t->isEmpty())
        return;
    if (list->showCode(t->value(kCodigo).toString()) && !t->isEditing())
        t->edit();
}

// ProdutoEscolhido is both the input and the result. It is set to the current code first, and
// choose() changes it only on a double-click: from "A1", "Fecha" leaves "A1" and a choice of "B2"
// makes it "B2". Either way the locate below lands on the right row, which is why the result of
// choose() is not looked at.
void show(CadastroPadrao& w)
{
    Dataset* t = w.engine().table();
    SharedState* state = w.engine().context().state;
    if (!t || !state)
        return;
    state->ProdutoEscolhido = t->isEmpty() ? QString() : t->value(kCodigo).toString();
    ProductPicker::choose(w.engine().database(), state->ProdutoEscolhido, &w);
    if (!state->ProdutoEscolhido.isEmpty())
        t->locate(kCodigo, state->ProdutoEscolhido);
    search(w);
}

// Prints the list's rows as the box has filtered them, not the whole table. The query must
// therefore return the five fields that catalogueLayout() names. False also when no search has
// opened the rows yet.
bool printList(CadastroPadrao& w)
{
    ProductSearchList* list = searchList(w);
    if (!list || !list->rows()->isOpen())
        return false;
    return previewReport(ProductReports::catalogueLayout(), *list->rows(), companyReportHeader(w.engine().database()), &w);
}

} // namespace ProductCatalogue
