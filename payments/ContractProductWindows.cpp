/*
 * Builds two editor windows over the data module: one for the product lines of the contract in
 * hand, one for the requests and supplies of a single line. Declaration functions describe fields,
 * columns and scope, create functions add what depends on the caller, and ChildEditor runs the
 * result. The lines window hands the REGPRODUTO of its current line to the requests window, which
 * also reads TblProdContrato directly, so that dataset has to stay on the line while its requests
 * are edited. Product codes pass between the code edit and the picker through ProdutoEscolhido in
 * the session state.
 */
#include "ContractProductWindows.h"

#include "ChildEditor.h"
#include "ListingReport.h"
#include "ProductPicker.h"
#include "ProductReports.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "products/ContractProducts.h"
#include "startup/Session.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kLicitacao = QStringLiteral("LICITACAO");
const QString kCodigo = QStringLiteral("CODIGO");
const QString kRegProduto = QStringLiteral("REGPRODUTO");

// A figure of the line, shown with its decimals and never typed.
TXDBNumEdit* shownField(QWidget* parent, Dataset* d, const QString& field, int decimals, int width = 0)
{
    auto* e = new TXDBNumEdit(parent);
    // The object name carries the field, so QUANTIDADE is found as "totalQUANTIDADE".
    e->setObjectName(QStringLiteral("total") + field);
    e->setDecimals(decimals);
    e->setDataSource(d);
    e->setDataField(field);
    // Read-only keeps typing away from the dataset, and NoFocus takes the figure out of the Tab
    // order, so the keyboard goes from one editable field to the next.
    e->setDataReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // A width of 0, the default, leaves the size to the layout.
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

// The line's totals: quantity and value of what is contracted, requested, supplied and left,
// each value beside the contract's currency symbol.
QGroupBox* totalsPanel(ChildEditor& w, Dataset* lines)
{
    auto* box = new QGroupBox(&w);
    box->setObjectName(QStringLiteral("painelTotais"));
    auto* grid = new QGridLayout(box);
    // The currency symbol is read once, while the panel is built. The figures are bound to the
    // dataset and follow it; the symbol labels do not.
    const QString symbol = w.session().DM()->tblRegistros->asString(QStringLiteral("SIMBOLO"));
    auto bold = [box](const QString& text) {
        auto* l = new QLabel(text, box);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    grid->addWidget(bold(QStringLiteral("QUANTIDADE")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(bold(QStringLiteral("VALOR")), 0, 3, Qt::AlignHCenter);
    // Each row gives the caption, the quantity field and the value field. They land in grid
    // columns 0, 1 and 3, with the currency symbol in column 2, which is why the two headings
    // above sit in columns 1 and 3.
    const QList<std::tuple<QString, QString, QString>> rows{
        {QStringLiteral("À Fornecer"), QStringLiteral("QUANTIDADE"), QStringLiteral("VLQTDADE")},
        {QStringLiteral("Qt Solicitada à fornecer"), QStringLiteral("SOLICITADO"), QStringLiteral("VLSOLICITA")},
        {QStringLiteral("Fornecida"), QStringLiteral("FORNECIDO"), QStringLiteral("VLFORNECIDO")},
        {QStringLiteral("RESTA"), QStringLiteral("QTRESTAC"), QStringLiteral("VLRESTAC")},
        {QStringLiteral("TOTAL........."), QString(), QStringLiteral("VLTOTAL")}};
    int row = 1;
    for (const auto& [label, quantity, value] : rows) {
        grid->addWidget(new QLabel(label, box), row, 0);
        // The TOTAL row has no quantity field, so its cell in column 1 stays blank while its value
        // still lines up with the others.
        if (!quantity.isEmpty())
            grid->addWidget(shownField(box, lines, quantity, 3, 130), row, 1);
        grid->addWidget(new QLabel(symbol, box), row, 2);
        grid->addWidget(shownField(box, lines, value, 2, 150), row, 3);
        ++row;
    }
    return box;
}

// Reacts to the edits the lines window watches as they are left.
class LineEditsWatcher : public QObject {
public:
    LineEditsWatcher(ChildEditor& w)
        : QObject(&w), m_w(w) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The "closing" property is set by beforeClose in contractProductsDeclaration. Until then
        // it is unset and reads as false. Without this test, focus leaving an edit while the
        // window closes could put the line in edit again or raise the unknown product message.
        if (event->type() != QEvent::FocusOut || m_w.property("closing").toBool())
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        Dataset* lines = m_w.dataset();
        if (!edit || !lines || !lines->isOpen())
            return false;
        if (watched == m_w.editor(kLicitacao))
            licitacaoLeft(edit);
        else if (watched == m_w.editor(kCodigo))
            codigoLeft(edit);
        // The event is passed on in every case, so the edit still does its own work on losing
        // focus. The filter runs before that work, and whatever the handlers put in the edit is
        // already there when it starts.
        return false;
    }

private:
    // The line is put in edit with the contract key written again; no tender is "N/C".
    void licitacaoLeft(QLineEdit* edit)
    {
        Dataset* lines = m_w.dataset();
        // With no lines and no insertion under way there is nothing to write on, so merely passing
        // through the edit must not start a line.
        if (lines->isEmpty() && !lines->isEditing())
            return;
        if (!lines->isEditing() && !lines->edit())
            return;
        // This comes after edit() has succeeded, because it writes into the line. It runs even
        // when the tender was filled in; only the "N/C" below depends on a blank text.
        m_w.writeScope();
        if (edit->text().trimmed().isEmpty()) {
            // Edit and field are set together, so they agree when the edit goes on to handle the
            // loss of focus. Blanks count as no tender: "  " is trimmed to nothing and becomes
            // "N/C".
            edit->setText(QStringLiteral("N/C"));
            lines->setValue(kLicitacao, QStringLiteral("N/C"));
        }
    }
    // A code the catalogue does not hold cancels the pending line.
    void codigoLeft(QLineEdit* edit)
    {
        // The message below can move the focus and bring a second FocusOut while the first is
        // still being handled. The flag stops that one from showing the message again or
        // cancelling twice.
        if (m_busy)
            return;
        Dataset* lines = m_w.dataset();
        Session& s = m_w.session();
        const QString codigo = edit->text();
        // The shared state takes the typed code before it is looked up, so it holds the code even
        // when the catalogue does not know it.
        s.state.ProdutoEscolhido = codigo;
        if (ProductSearch::exists(s.DM()->database(), codigo))
            return;
        // Passing through the code edit of an empty list is not a mistake: nothing is being edited
        // and the text still matches the field, so there is no message.
        if (!lines->isEditing() && codigo == lines->value(kCodigo).toString() && lines->isEmpty())
            return;
        m_busy = true;
        m_w.prompter()->information(QStringLiteral("Produto não cadastrado!"));
        // Cancelling comes before the text is put back, so the edit shows the code of the line
        // that remains. If a stored line with code 100 was retyped as 999, and 999 is unknown, the
        // edit returns to 100. If the cancelled line was the first of an empty list, the edit goes
        // blank.
        lines->cancel();
        edit->setText(lines->isEmpty() ? QString() : lines->value(kCodigo).toString());
        m_busy = false;
    }

    ChildEditor& m_w;
    bool m_busy = false;
};

// Calculated amounts of the form: shown with their cents, never typed.
void amountsOnly(ChildEditor& w, const QStringList& fields)
{
    // A field with no editor in the window, or whose editor is not a TXDBNumEdit, gives a null
    // cast and is passed over.
    for (const QString& field : fields)
        if (auto* e = qobject_cast<TXDBNumEdit*>(w.editor(field))) {
            e->setDataReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
}

// Runs as the window's onBuild. The watcher has the window as its QObject parent and is destroyed
// with it. The click handlers outlive this call, so they capture the window by reference and
// `openRequests` by copy.
void buildLinesWindow(ChildEditor& w, const std::function<void(QWidget*, const QVariant&)>& openRequests)
{
    Dataset* lines = w.dataset();
    amountsOnly(w, {QStringLiteral("VLBASE"), QStringLiteral("VLQTDADE")});
    auto* watcher = new LineEditsWatcher(w);
    for (const QString& field : {kLicitacao, kCodigo})
        if (QWidget* e = w.editor(field))
            e->installEventFilter(watcher);

    // "I": the picker, starting from the line's code; the line takes what was chosen.
    auto* pick = new QPushButton(QStringLiteral("I"), &w);
    pick->setObjectName(QStringLiteral("BitBtnProduto"));
    // Without focus of its own, the button can be clicked without the click taking focus from the
    // code edit, which would run codigoLeft on a half-typed code before the picker is asked for.
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("I")) + 20);
    w.besideEditor(kCodigo, {}, {pick});
    QObject::connect(pick, &QPushButton::clicked, &w, [&w] {
        Dataset* d = w.dataset();
        if (!d || !d->isOpen())
            return;
        Session& s = w.session();
        // An empty list with no insertion under way has no code to start from, so the picker
        // begins with a blank one. A line being inserted counts as a line, and its code is used.
        s.state.ProdutoEscolhido = d->isEmpty() && !d->isEditing() ? QString() : d->value(kCodigo).toString();
        ProductPicker::choose(s.DM()->database(), s.state.ProdutoEscolhido, &w);
        // The line is put in edit only after the picker returns. If the dataset refuses, the line
        // keeps its code, though ProdutoEscolhido already holds the picker's result.
        if (!d->isEditing() && !d->edit())
            return;
        d->setValue(kCodigo, s.state.ProdutoEscolhido);
    });

    w.sideArea()->addWidget(totalsPanel(w, lines));

    // The print panel, shown by "Imprimir".
    auto* print = new QGroupBox(QStringLiteral("IMPRESSÃO DE RELAÇÃO"), &w);
    print->setObjectName(QStringLiteral("painelImpressao"));
    auto* full = new QRadioButton(QStringLiteral("Relação completa"), print);
    full->setObjectName(QStringLiteral("RelacaoCompleta"));
    // The two radio buttons share the panel as parent, so Qt makes them exclusive. One is checked
    // from the start, which lets the handler below test `rest` alone: unchecked means the complete
    // list.
    full->setChecked(true);
    auto* rest = new QRadioButton(QStringLiteral("Relação com resto a fornecer"), print);
    rest->setObjectName(QStringLiteral("RelacaoResto"));
    auto* doPrint = new QPushButton(QStringLiteral("Imprimir"), print);
    doPrint->setObjectName(QStringLiteral("ImprimirRelacao"));
    auto* closePrint = new QPushButton(QStringLiteral("Fecha"), print);
    closePrint->setObjectName(QStringLiteral("FechaRelacao"));
    // In a dialog, an auto-default button can be pressed by Enter. Turning this off keeps Enter in
    // a field from printing or hiding the panel.
    for (QPushButton* b : {doPrint, closePrint})
        b->setAutoDefault(false);
    auto* printLayout = new QVBoxLayout(print);
    printLayout->addWidget(full);
    printLayout->addWidget(rest);
    auto* printButtons = new QHBoxLayout;
    printButtons->addWidget(doPrint);
    printButtons->addWidget(closePrint);
    printLayout->addLayout(printButtons);
    print->hide();
    w.sideArea()->addWidget(print);
    w.sideArea()->addStretch(1);
    QObject::connect(closePrint, &QPushButton::clicked, print, &QWidget::hide);
    QObject::connect(doPrint, &QPushButton::clicked, &w, [&w, rest] { ContractProductsWindow::printLines(w, rest->isChecked()); });

    QPushButton* grava = w.addButton(QStringLiteral("Grava"), QStringLiteral("Grava"));
    QObject::connect(grava, &QPushButton::clicked, &w, [&w] {
        Dataset* d = w.dataset();
        // A line the database refuses stays in edit; a repeated product has been told by the module.
        if (d && d->isEditing())
            d->post(Dataset::ErrorPolicy::Quiet);
    });
    QPushButton* requests = w.addButton(QStringLiteral("Solicitadas/Fornecidas"), QStringLiteral("Solicitadas"));
    QObject::connect(requests, &QPushButton::clicked, &w, [&w, openRequests] {
        Dataset* d = w.dataset();
        // A pending line must be stored before its requests are opened, because they hang on its
        // REGPRODUTO. If storing fails, the requests window does not open and the user stays on
        // the line.
        if (!d || d->isEmpty() || !w.storePending())
            return;
        const QVariant regProdutoAtual = d->value(kRegProduto);
        if (openRequests) {
            openRequests(&w, regProdutoAtual);
        } else {
            // The window has a parent, yet the unique_ptr destroys it at the end of this block.
            // Otherwise one closed window would pile up under the parent for each click.
            const std::unique_ptr<ChildEditor> r(createProductRequestsWindow(w.session(), regProdutoAtual, &w));
            r->exec();
        }
        // Requests change the requested, supplied and remaining figures of the line, so the list
        // is read again once the other window is done.
        d->refresh();
    });
    QPushButton* imprimir = w.addButton(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    QObject::connect(imprimir, &QPushButton::clicked, print, &QWidget::show);
}

} // namespace

// Describes the lines window without its totals, print panel or extra buttons. Those come from the
// onBuild that createContractProductsWindow sets, so a window made from this declaration alone
// lacks them.
ChildEditorDeclaration contractProductsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm129");
    d.caption = QStringLiteral("Registra produtos para fornecimento no contrato");
    d.title = QStringLiteral("REGISTRA PRODUTOS PARA FORNECIMENTO NO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblProdContrato; };
    d.scope = EditorScope::contract();
    d.fields = {
        EditorField::text(kLicitacao, QStringLiteral("Licitação")),
        EditorField::text(kCodigo, QStringLiteral("Código")),
        EditorField::readOnly(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
        EditorField::readOnly(QStringLiteral("UNIDADE"), QStringLiteral("Unidade")),
        EditorField::readOnly(QStringLiteral("NCM"), QStringLiteral("NCM")).besidePrevious(),
        EditorField::number(QStringLiteral("VLBASE"), QStringLiteral("Vl base do produto")).withDecimals(2).besidePrevious(),
        EditorField::number(QStringLiteral("VALORUNIT"), QStringLiteral("Valor unitário (contratual)")).withDecimals(3),
        EditorField::number(QStringLiteral("QUANTIDADE"), QStringLiteral("Qt p/ fornecimento")).withDecimals(3).besidePrevious(),
        EditorField::number(QStringLiteral("VLQTDADE"), QStringLiteral("Vl p/ fornecimento")).withDecimals(2).besidePrevious(),
        EditorField::text(QStringLiteral("OBSERVACAO"), QStringLiteral("Observações")),
    };
    d.columns = {{kLicitacao, QStringLiteral("Licitação")},
                 {kCodigo, QStringLiteral("Produto")},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                 {QStringLiteral("VALORUNIT"), QStringLiteral("Vl Unitário")},
                 {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtdade")},
                 {QStringLiteral("SOLICITADO"), QStringLiteral("Qt Solicitada")},
                 {QStringLiteral("FORNECIDO"), QStringLiteral("Qt Fornecida")},
                 {QStringLiteral("QTRESTAC"), QStringLiteral("Qt Resta")}};
    d.width = 1180;
    d.height = 660;
    d.newValues = {{kLicitacao, QStringLiteral("N/C")}};
    d.focusAfterNew = kLicitacao;
    d.deleteQuestion = QStringLiteral("Realmente deseja excluir este produto ?");
    // The line's requests and supplies go with it: nothing could reach them again.
    d.removeRow = [](ChildEditor& w) {
        Dataset* lines = w.dataset();
        // The key is taken before cancel(), which can change the line the dataset stands on.
        const QVariant line = lines->value(kRegProduto);
        lines->cancel();
        const QString failure = ContractProducts::removeLine(w.session().DM()->database(), line);
        const int at = lines->recNo();
        lines->refresh();
        // Positions count from 0, so the last line is recordCount() - 1. Removing position 4 of
        // five lines leaves four, and min(4, 3) selects position 3, the new last line. Removing
        // position 1 gives min(1, 3) = 1, the line that followed the removed one.
        lines->moveTo(std::min(at, lines->recordCount() - 1));
        return failure;
    };
    d.start = EditorStart::First;
    d.beforeClose = [](ChildEditor& w) { w.setProperty("closing", true); };
    return d;
}

// Returns a window allocated with new: the parent deletes it if there is one, otherwise the caller
// must. `openRequests` is copied into onBuild because the window is built from the declaration,
// not here.
ChildEditor* createContractProductsWindow(Session& session, QWidget* parent,
                                          std::function<void(QWidget*, const QVariant&)> openRequests)
{
    ChildEditorDeclaration d = contractProductsDeclaration();
    d.onBuild = [openRequests](ChildEditor& w) { buildLinesWindow(w, openRequests); };
    return new ChildEditor(d, session, parent);
}

namespace ContractProductsWindow {

bool printLines(ChildEditor& w, bool onlyRemainder)
{
    Session& s = w.session();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The fields are filled by position: year, contract, entity. The lines are fetched by this key
    // rather than taken from the window's dataset.
    const ContractKey key{s.state.AnoAtual, s.state.ContratoAtual, s.state.EntidadeAtual};
    const QList<PrintedProductLine> lines = ContractProducts::printedLines(s.DM()->database(), key, onlyRemainder);
    const std::unique_ptr<MemoryTable> table = ProductReports::contractProductsTable(lines);
    // The wait cursor covers the query and the table. It is lifted before the preview, where the
    // user needs a normal pointer. Override cursors stack in Qt, so each one set needs its own
    // restore.
    QApplication::restoreOverrideCursor();
    return previewReport(ProductReports::contractProductsLayout(), *table, companyReportHeader(s.DM()->database()), &w);
}

} // namespace ContractProductsWindow

// ---- requests and supplies -------------------------------------------------------------------------

namespace {

void buildRequestsWindow(ChildEditor& w)
{
    amountsOnly(w, {QStringLiteral("VLSOLICITA"), QStringLiteral("VLFORNECIDA")});
    // This is the same dataset the lines window edits, not a copy. The panel shows whatever line
    // is current there, so moving it would change the heading above the requests.
    Dataset* lines = w.session().DM()->TblProdContrato;
    // The line in hand and its totals, which follow every stored request.
    auto* box = new QGroupBox(&w);
    box->setObjectName(QStringLiteral("painelProduto"));
    auto* grid = new QGridLayout(box);
    auto shown = [box, lines](const QString& field) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QStringLiteral("linha") + field);
        e->setFocusPolicy(Qt::NoFocus);
        Bind::edit(e, lines, field)->setReadOnly(true);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Licitação"), box), 0, 0);
    grid->addWidget(shown(kLicitacao), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Produto"), box), 0, 2);
    grid->addWidget(shown(kCodigo), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Descrição"), box), 1, 0);
    // The description spans grid columns 1 to 3, as wide as the two fields of the row above with
    // the caption between them.
    grid->addWidget(shown(QStringLiteral("DESCRICAO")), 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Vl base do produto"), box), 2, 0);
    grid->addWidget(shownField(box, lines, QStringLiteral("VLBASE"), 2), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vl p/ fornecimento"), box), 2, 2);
    grid->addWidget(shownField(box, lines, QStringLiteral("VALORUNIT"), 3), 2, 3);
    w.sideArea()->addWidget(box);
    w.sideArea()->addWidget(totalsPanel(w, lines));
    w.sideArea()->addStretch(1);

    QPushButton* grava = w.addButton(QStringLiteral("Grava"), QStringLiteral("Grava"));
    QObject::connect(grava, &QPushButton::clicked, &w, [&w] {
        if (Dataset* d = w.dataset(); d && d->isEditing())
            d->post(Dataset::ErrorPolicy::Quiet);
    });
}

} // namespace

ChildEditorDeclaration productRequestsDeclaration(const QVariant& regProduto)
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm130");
    d.caption = QStringLiteral("Registro de  Produtos Solicitados / Fornecidos");
    d.title = QStringLiteral("REGISTRO DE PRODUTOS SOLICITADOS / FORNECIDOS");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblSolicProd; };
    // Returns a function that reads the field when the scope is evaluated, not when the
    // declaration is made. REGPRODUTO is different: its value is fixed by the argument, while
    // tender and code follow the current line of TblProdContrato.
    auto lineValue = [](const QString& field) {
        return [field](Session& s) -> QVariant { return s.DM()->TblProdContrato->value(field); };
    };
    d.scope = EditorScope::contractPlus({{kRegProduto, [regProduto](Session&) { return regProduto; }},
                                         {kLicitacao, lineValue(kLicitacao)},
                                         {kCodigo, lineValue(kCodigo)}});
    d.fields = {
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Data")),
        EditorField::number(QStringLiteral("VALORUNIT"), QStringLiteral("Valor unitário")).withDecimals(3),
        EditorField::number(QStringLiteral("SOLICITADA"), QStringLiteral("Qt Solicitada")).withDecimals(3),
        EditorField::number(QStringLiteral("VLSOLICITA"), QStringLiteral("Vl Solicitado")).withDecimals(2).besidePrevious(),
        EditorField::number(QStringLiteral("FORNECIDA"), QStringLiteral("Qt Fornecida")).withDecimals(3),
        EditorField::number(QStringLiteral("VLFORNECIDA"), QStringLiteral("Vl Fornecido")).withDecimals(2).besidePrevious(),
        EditorField::text(QStringLiteral("OBSERVACAO"), QStringLiteral("Observações")),
    };
    d.columns = {{QStringLiteral("DATA"), QStringLiteral("Data")},
                 {QStringLiteral("VALORUNIT"), QStringLiteral("Valor unitário")},
                 {QStringLiteral("SOLICITADA"), QStringLiteral("Qt Solicitada")},
                 {QStringLiteral("VLSOLICITA"), QStringLiteral("Vl Solicitada")},
                 {QStringLiteral("FORNECIDA"), QStringLiteral("Qt Fornecida")},
                 {QStringLiteral("VLFORNECIDA"), QStringLiteral("Vl Fornecida")},
                 {QStringLiteral("OBSERVACAO"), QStringLiteral("Observação")}};
    d.width = 1100;
    d.height = 640;
    d.keyField = QStringLiteral("DATA");
    d.focusAfterNew = QStringLiteral("DATA");
    d.deleteQuestion = QStringLiteral("Realmente deseja excluir este registro ?");
    d.start = EditorStart::First;
    d.onBuild = [](ChildEditor& w) { buildRequestsWindow(w); };
    return d;
}

// The filter is changed when the window is created, not when it is shown, and afterClose puts the
// old one back. A window created here therefore has to be run and closed before the module's
// dataset is used for anything else.
ChildEditor* createProductRequestsWindow(Session& session, const QVariant& regProduto, QWidget* parent)
{
    // The window lists the requests of its one line; the module's own selection comes back when
    // it closes.
    ChildEditorDeclaration d = productRequestsDeclaration(regProduto);
    if (auto* requests = qobject_cast<TableDataset*>(session.DM()->TblSolicProd)) {
        // The old filter is copied before it is replaced, and the closing function keeps that
        // copy. The dataset is closed around both changes, so rows read under one filter are not
        // shown under the other. After the window closes the dataset stays closed.
        const QString moduleFilter = requests->filter();
        requests->close();
        requests->setFilter(QStringLiteral("REGPRODUTO = :REGPRODUTO"));
        d.afterClose = [requests, moduleFilter](ChildEditor&) {
            requests->close();
            requests->setFilter(moduleFilter);
        };
    }
    return new ChildEditor(d, session, parent);
}
