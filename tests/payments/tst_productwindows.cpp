/*
 * Drives the product windows as a user would, with clicks and typing, and checks the outcome in
 * the database, in the messages shown and in the printed PDF. A test sets up a ProductRun, creates
 * a window on its session and shows it; the run is declared first, so it outlives the window.
 * Whatever has to react to a click is put in place before that click: the prompter's answer, the
 * step for the next modal window, or a ReportCapture that diverts printing. Database checks read
 * through run.db and so see what was really stored, not what a control displays.
 */
#include "../records/EditorFixture.h"
#include "ReadBack.h"
#include "Screenshot.h"
#include "WindowDriver.h"

#include "CadastroPadrao.h"
#include "ChildEditor.h"
#include "ContractProductWindows.h"
#include "ProductCatalogue.h"
#include "ProductPicker.h"
#include "ProductsByEntityWindow.h"
#include "ReportRenderer.h"
#include "WindowRegistry.h"
#include "data/DM2.h"
#include "numedit/DBNumEdit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

void registerProductWindows(WindowRegistry& registry);

namespace {

// These three form the contract key, used for the stored rows and for opening the contract, so
// both sides have to take them from here.
const int kAno = 2026;
const QString kContrato = QStringLiteral("C1");
const QString kEntidade = QStringLiteral("ACME LTDA");

// A contract with two catalogue products, one of them on a product line with two requests.
struct ProductRun : EditorRun {
    // The inserts are chained with &&, so the first failure skips the rest and the method returns
    // false. The contract is opened last, once its lines and requests are stored.
    bool setUp()
    {
        bool ok = addContract(kAno, kContrato, kEntidade, {{"MOEDA", "Real"}})
            && db.insert("MOEDA", {{"DESCRICAO", "Real"}, {"SIMBOLO", "R$"}})
            && db.insert("PRODUTOS", {{"CODIGO", "P3"}, {"DESCRICAO", "Parafuso sextavado"}, {"UNIDADE", "CT"}, {"VALORBASE", 2}})
            && db.insert("PRODUTOS", {{"CODIGO", "CX-9"}, {"DESCRICAO", "Caixa abcd"}, {"UNIDADE", "UN"}})
            && db.insert("PRODCONTRATO", {{"REGPRODUTO", 1}, {"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                          {"LICITACAO", "PE-01"}, {"CODIGO", "P3"}, {"VALORUNIT", 2.2}, {"QUANTIDADE", 100}});
        // Request 1 asks for 30 at 2.00 and request 2 supplies 20 at 3.00. That leaves 100 - 30 =
        // 70 of the line, the figure requestsFollowTheLine() starts from.
        for (const auto& [n, valor, solicitada, fornecida] : QList<std::tuple<int, double, double, double>>{{1, 2, 30, 0}, {2, 3, 0, 20}})
            ok = ok && db.insert("SOLICPROD", {{"REGPRODUTO", 1}, {"REGFORNECE", n}, {"ANO", kAno}, {"CONTRATO", kContrato},
                                               {"ENTIDADE", kEntidade}, {"LICITACAO", "PE-01"}, {"CODIGO", "P3"},
                                               {"DATA", QDate(2026, 3, n)}, {"VALORUNIT", valor}, {"SOLICITADA", solicitada},
                                               {"FORNECIDA", fornecida}});
        // Moves the number counters past the fixture's own numbers, so lines and requests added by
        // a test cannot collide with them.
        ok = ok && db.exec("update CONFIGURA set REGPRODUTO = 10, REGFORNECE = 10");
        return ok && openContract(kAno, kContrato, kEntidade);
    }
    // Joins the distinct codes into one string. If a code change reached just some of the rows,
    // two codes would come back and the comparison with a single code would fail.
    QString codeOfLines() { return db.scalar("select list(distinct CODIGO) from PRODCONTRATO").toString(); }
    QString codeOfRequests() { return db.scalar("select list(distinct CODIGO) from SOLICPROD").toString(); }
};

// Reports asked for on the screen go to a PDF instead.
struct ReportCapture {
    // Declared before pdf, whose initialiser asks this directory for the path. The directory and
    // the report in it are deleted with the object.
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    int shown = 0;
    ReportCapture()
    {
        // The handler captures this, so the object has to stay where it is while installed, and
        // the destructor takes the handler out again. Each report overwrites the same file, so
        // text() gives the latest one.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            ++shown;
            return r.writePdf(pdf);
        });
    }
    ~ReportCapture() { setReportPreviewHandler({}); }
    QString text() const { return ReadBack::pdfText(pdf).simplified(); }
};

// Runs `step` on the modal window that opens next, once it is shown.
void onNextModal(std::function<void(QWidget&)> step)
{
    // The timer fires once an event loop runs, which is the modal window's own loop. Call this
    // before the action that opens the window, and let the step close it, or the opener never
    // returns. The step is captured by copy because this function has returned by then.
    QTimer::singleShot(0, [step] {
        // On a timeout QTRY_VERIFY returns from the lambda, so the step is never run on a null
        // window.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        step(*QApplication::activeModalWidget());
    });
}

void doubleClickRow(QTableView* view, int row)
{
    // visualRect() is in viewport coordinates, hence the clicks go to the viewport and not to the
    // view. The single click comes first, as with a real mouse, and the row has to be scrolled
    // into sight.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class ProductWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // The sink is shared by the datasets of the process. Clearing it after each test, also a
    // failed one, leaves none behind for the next.
    void cleanup() { Dataset::setErrorSink({}); }

    void catalogueSearchAndScreens();
    void catalogueDeleteGuard();
    void catalogueCodeChange_data();
    void catalogueCodeChange();
    void catalogueCloseStoresPending();
    void catalogueEmpty();
    void catalogueShowThenClose();
    void pickerChoosesOnDoubleClick();
    void linesCodeCheck();
    void linesDeletedWithRequests();
    void linesPrintPanel();
    void requestsFollowTheLine();
    void productsByEntity();
    void openers();
};

void ProductWindowsTest::catalogueSearchAndScreens()
{
    ProductRun run;
    QVERIFY(run.setUp());
    // The factory returns a plain pointer that the test owns from here on.
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    ProductSearchList* list = ProductCatalogue::searchList(*w);
    QVERIFY(list);
    // Opened on the last product by code, listed and in edit.
    QCOMPARE(list->rows()->recordCount(), 2);
    QCOMPARE(list->currentCode(), QStringLiteral("P3"));
    QVERIFY(w->engine().table()->isEditing());
    saveScreenshot(*w, QStringLiteral("TForm127.png"));

    // Matches CX-9 through its description, Caixa abcd; neither the code nor the description of P3
    // contains the text.
    typeInto(list->searchBox(), QStringLiteral("abc"));
    QCOMPARE(list->rows()->recordCount(), 1);
    QCOMPARE(list->currentCode(), QStringLiteral("CX-9"));
    // Choosing in the list puts that product in the edit panel.
    doubleClickRow(list->list(), 0);
    // Retried while events are processed, as the change of product and the focus may follow the
    // click with a delay.
    QTRY_COMPARE(w->engine().table()->value("CODIGO").toString(), QStringLiteral("CX-9"));
    QTRY_VERIFY(w->keyEdit()->hasFocus());

    // Has to exist before the print button is clicked, otherwise the report would go to the normal
    // preview.
    ReportCapture report;
    QTest::mouseClick(button(*w, "Relacao"), Qt::LeftButton);
    QCOMPARE(report.shown, 1);
    const QString text = report.text();
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE PRODUTOS")));
    QVERIFY(text.contains(QStringLiteral("CX-9 Caixa abcd")));
    QVERIFY(!text.contains(QStringLiteral("Parafuso")));   // only what the search lists
}

void ProductWindowsTest::catalogueDeleteGuard()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    QCOMPARE(w->engine().table()->value("CODIGO").toString(), QStringLiteral("P3"));
    // Answers yes to the question, so the refusal that follows comes from the contract line and
    // not from the user.
    run.prompter.answer(true);
    QTest::mouseClick(button(*w, "Exclui"), Qt::LeftButton);
    // The order matters: the user is asked first, and the use in contracts is checked after the
    // confirmation.
    QCOMPARE(run.prompter.texts(), (QStringList{"Deseja realmente excluir este produto ?",
                                                "Restrição para exclusão! Existem contratos com este produto!"}));
    QCOMPARE(run.count("select count(*) from PRODUTOS where CODIGO = 'P3'"), 1);

    // Once the contract's line is gone the product can go.
    QVERIFY(run.db.exec("delete from SOLICPROD"));
    QVERIFY(run.db.exec("delete from PRODCONTRATO"));
    // Forgets the texts of the first attempt, so the next comparison sees those of the second
    // click alone.
    run.prompter.clear();
    run.prompter.answer(true);
    QTest::mouseClick(button(*w, "Exclui"), Qt::LeftButton);
    QCOMPARE(run.prompter.texts(), QStringList{"Deseja realmente excluir este produto ?"});
    QCOMPARE(run.count("select count(*) from PRODUTOS where CODIGO = 'P3'"), 0);
    // The search list has to refresh itself after the delete; it held two products before.
    QCOMPARE(ProductCatalogue::searchList(*w)->rows()->recordCount(), 1);
}

void ProductWindowsTest::catalogueCodeChange_data()
{
    QTest::addColumn<bool>("newProduct");
    QTest::addColumn<QString>("typed");
    // The code expected on the contract's line and requests afterwards. It stays P3 in both
    // refused cases, as neither may touch them.
    QTest::addColumn<QString>("codeAfter");
    QTest::addColumn<QString>("message");
    const QString taken = QStringLiteral("Produto já cadastrado com este código!");
    QTest::newRow("a new code moves the lines") << false << "P3-NOVO" << "P3-NOVO" << QString();
    QTest::newRow("another product's code is refused") << false << "CX-9" << "P3" << taken;
    // Here the typed code goes into a new record, not into P3. The refusal must also keep that
    // record out of the table, which the total of 2 in the test checks.
    QTest::newRow("a new product with a code in the catalogue") << true << "CX-9" << "P3" << taken;
}

void ProductWindowsTest::catalogueCodeChange()
{
    QFETCH(bool, newProduct);
    QFETCH(QString, typed);
    QFETCH(QString, codeAfter);
    QFETCH(QString, message);
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    QCOMPARE(w->engine().table()->value("CODIGO").toString(), QStringLiteral("P3"));
    if (newProduct) {
        // Takes the window out of its edit of P3, so the code typed next is that of an inserted
        // record.
        QTest::mouseClick(button(*w, "Nova"), Qt::LeftButton);
        QCOMPARE(w->engine().table()->state(), Dataset::State::Insert);
    }
    // No save button follows: entering the code is enough to trigger the check and, if the code is
    // free, the move of the lines and requests.
    typeInto(w->keyEdit(), typed);
    QCOMPARE(run.codeOfLines(), codeAfter);
    QCOMPARE(run.codeOfRequests(), codeAfter);
    QCOMPARE(run.count("select count(*) from PRODUTOS where CODIGO = ?", {codeAfter}), 1);
    // Still two products: a changed code renames the record instead of adding a copy, and a
    // refused new product is not stored.
    QCOMPARE(run.count("select count(*) from PRODUTOS"), 2);
    // An empty message in the data row means that no text at all may be shown, not even a
    // question.
    if (!message.isEmpty())
        QCOMPARE(run.prompter.texts(), QStringList{message});
    else
        QVERIFY(run.prompter.texts().isEmpty());
}

void ProductWindowsTest::catalogueCloseStoresPending()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    typeInto(w->editor("DESCRICAO"), QStringLiteral("Parafuso allen"));
    typeInto(w->editor("VALORBASE"), QStringLiteral("12,5"));   // either separator
    auto* memo = qobject_cast<QPlainTextEdit*>(w->editor("DESCCOMPLETA"));
    QVERIFY(memo);
    memo->setFocus();
    // The accented text is inserted directly; Return and "M6" go through key events, since it is
    // the handling of the Return key that is tested.
    memo->insertPlainText(QStringLiteral("Aço inox"));
    QTest::keyClick(memo, Qt::Key_Return);   // a new line, not the next control
    QTest::keyClicks(memo, QStringLiteral("M6"));
    QVERIFY(memo->hasFocus());
    // Nothing was saved until here. The values are read back while the window object still exists,
    // so it is this click that stores them and not the destructor.
    QTest::mouseClick(button(*w, "Fecha"), Qt::LeftButton);
    QCOMPARE(run.db.scalar("select DESCRICAO from PRODUTOS where CODIGO = 'P3'").toString(), QStringLiteral("Parafuso allen"));
    QCOMPARE(run.count("select count(*) from PRODUTOS where CODIGO = 'P3' and VALORBASE = 12.5"), 1);
    TableDataset stored(QStringLiteral("PRODUTOS"), {QStringLiteral("CODIGO")});
    stored.setConnectionName(run.session->DM2()->database().connectionName());
    // A second dataset with its own cursor is opened on the table, so the memo is read from the
    // database and not from the window's record.
    QVERIFY(stored.open() && stored.locate("CODIGO", QStringLiteral("P3")));
    // The editor breaks lines with a bare \n, while the column is expected to hold \r\n, so the
    // text is converted on its way to the database.
    QCOMPARE(stored.value("DESCCOMPLETA").toString(), QStringLiteral("Aço inox\r\nM6"));
}

void ProductWindowsTest::catalogueEmpty()
{
    // The plain fixture without setUp() of ProductRun, hence without the two products.
    EditorRun run;
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    QVERIFY(!ProductCatalogue::searchList(*w)->rows()->isOpen());   // no search on an empty catalogue
    QTest::mouseClick(button(*w, "Exclui"), Qt::LeftButton);
    // The notice replaces the question: with no record there is nothing to confirm.
    QCOMPARE(run.prompter.texts(), QStringList{"Nenhum registro para excluir"});
}

void ProductWindowsTest::catalogueShowThenClose()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<CadastroPadrao> w(createProductCatalogue(run.session->DM2(), &run.state()));
    showWindow(*w);
    // A marker that the window has to overwrite. It ends as P3, the product in the edit panel,
    // although the picker is closed without a choice, so the code is handed over before the picker
    // opens.
    run.state().ProdutoEscolhido = QStringLiteral("ANTES");
    // Set inside the modal step. It stays false if no picker comes up or if another window does.
    bool pickerSeen = false;
    onNextModal([&pickerSeen](QWidget& picker) {
        pickerSeen = picker.objectName() == QLatin1String("TForm128");
        saveScreenshot(picker, QStringLiteral("TForm128.png"));
        QTest::mouseClick(button(picker, "Fecha"), Qt::LeftButton);
    });
    // Does not return until the step has closed the picker, so the flag can be read on the next
    // line.
    QTest::mouseClick(button(*w, "Mostra"), Qt::LeftButton);
    QVERIFY(pickerSeen);
    QCOMPARE(w->engine().table()->value("CODIGO").toString(), QStringLiteral("P3"));
    QCOMPARE(run.state().ProdutoEscolhido, QStringLiteral("P3"));
}

void ProductWindowsTest::pickerChoosesOnDoubleClick()
{
    ProductRun run;
    QVERIFY(run.setUp());
    // Passed to choose() by reference: a choice overwrites it, and closing the picker leaves it
    // alone.
    QString code = QStringLiteral("ANTES");
    onNextModal([](QWidget& picker) {
        auto* list = picker.findChild<ProductSearchList*>();
        QCOMPARE(list->rows()->recordCount(), 2);   // every product at first
        // Narrows the list to CX-9, which makes row 0 the wanted product.
        typeInto(list->searchBox(), QStringLiteral("x-9"));
        doubleClickRow(list->list(), 0);
    });
    // True means a product was chosen; the double click both selects it and closes the picker.
    QVERIFY(ProductPicker::choose(run.session->DM2()->database(), code));
    QCOMPARE(code, QStringLiteral("CX-9"));
    // Closed with "Fecha", the code stays as the opener wrote it.
    onNextModal([](QWidget& picker) { QTest::mouseClick(button(picker, "Fecha"), Qt::LeftButton); });
    QVERIFY(!ProductPicker::choose(run.session->DM2()->database(), code));
    QCOMPARE(code, QStringLiteral("CX-9"));
}

void ProductWindowsTest::linesCodeCheck()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<ChildEditor> w(createContractProductsWindow(*run.session));
    showWindow(*w);
    saveScreenshot(*w, QStringLiteral("TForm129.png"));
    Dataset* lines = w->dataset();
    QCOMPARE(lines->recordCount(), 1);

    // A new line with a code the catalogue lacks is dropped.
    QTest::mouseClick(button(*w, "Novo"), Qt::LeftButton);
    // A new line starts with N/C as its tender, so the field is never empty for lack of typing.
    QCOMPARE(lines->value("LICITACAO").toString(), QStringLiteral("N/C"));
    typeInto(w->editor("LICITACAO"), QStringLiteral("PE-02"));
    typeInto(w->editor("CODIGO"), QStringLiteral("NAO-EXISTE"));
    QCOMPARE(run.prompter.texts(), QStringList{"Produto não cadastrado!"});
    // The insert is cancelled as a whole, including the tender typed before, and the list is back
    // to its one stored line.
    QVERIFY(!lines->isEditing());
    QCOMPARE(lines->recordCount(), 1);
    // The refused code is still remembered in the state, although the line is gone.
    QCOMPARE(run.state().ProdutoEscolhido, QStringLiteral("NAO-EXISTE"));

    // A stored line changed to such a code keeps its product.
    run.prompter.clear();
    // The catalogue search ignores case, but this check does not: "p3" is not the stored P3. The
    // line keeps its old code and is not dropped, unlike a new one.
    typeInto(w->editor("CODIGO"), QStringLiteral("p3"));   // the code counts case
    QCOMPARE(run.prompter.texts(), QStringList{"Produto não cadastrado!"});
    QCOMPARE(lines->value("CODIGO").toString(), QStringLiteral("P3"));

    // A known code is kept, and "Grava" stores the line with its number from the counter.
    run.prompter.clear();
    QTest::mouseClick(button(*w, "Novo"), Qt::LeftButton);
    // Emptying the tender brings N/C back.
    typeInto(w->editor("LICITACAO"), QString());
    QCOMPARE(lines->value("LICITACAO").toString(), QStringLiteral("N/C"));
    typeInto(w->editor("CODIGO"), QStringLiteral("CX-9"));
    typeInto(w->editor("QUANTIDADE"), QStringLiteral("5,5"));
    QTest::mouseClick(button(*w, "Grava"), Qt::LeftButton);
    QVERIFY(run.prompter.texts().isEmpty());
    // The number has to be above 10, where setUp() left the counter; QUANTIDADE = 5.5 shows that
    // the comma was read as the decimal separator.
    QCOMPARE(run.count("select count(*) from PRODCONTRATO where CODIGO = 'CX-9' and LICITACAO = 'N/C' and QUANTIDADE = 5.5 "
                       "and REGPRODUTO > 10 and CONTRATO = ?", {kContrato}), 1);
}

void ProductWindowsTest::linesDeletedWithRequests()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<ChildEditor> w(createContractProductsWindow(*run.session));
    showWindow(*w);
    // With a no, both requests have to survive. The second click repeats the question and goes
    // through with the delete.
    run.prompter.answer(false);
    QTest::mouseClick(button(*w, "Exclui"), Qt::LeftButton);
    QCOMPARE(run.count("select count(*) from SOLICPROD"), 2);
    run.prompter.answer(true);
    QTest::mouseClick(button(*w, "Exclui"), Qt::LeftButton);
    // One question per click and nothing else: unlike the catalogue, the requests of the line
    // raise no objection and go with it.
    QCOMPARE(run.prompter.texts(), (QStringList{"Realmente deseja excluir este produto ?", "Realmente deseja excluir este produto ?"}));
    QCOMPARE(run.count("select count(*) from PRODCONTRATO"), 0);
    QCOMPARE(run.count("select count(*) from SOLICPROD"), 0);
    QVERIFY(w->dataset()->isEmpty());
}

void ProductWindowsTest::linesPrintPanel()
{
    ProductRun run;
    QVERIFY(run.setUp());
    // Nothing is contracted on this line, so its remainder is 0: it belongs in the full list and
    // not in the list of remainders. It is stored before the window opens and reads its lines.
    QVERIFY(run.db.insert("PRODCONTRATO", {{"REGPRODUTO", 2}, {"ANO", kAno}, {"CONTRATO", kContrato}, {"ENTIDADE", kEntidade},
                                          {"LICITACAO", "PE-01"}, {"CODIGO", "CX-9"}, {"VALORUNIT", 1}, {"QUANTIDADE", 0}}));
    const std::unique_ptr<ChildEditor> w(createContractProductsWindow(*run.session));
    showWindow(*w);
    QWidget* panel = w->findChild<QWidget*>(QStringLiteral("painelImpressao"));
    QVERIFY(panel && !panel->isVisible());
    QTest::mouseClick(button(*w, "Imprimir"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    saveScreenshot(*w, QStringLiteral("TForm129-impressao.png"));
    ReportCapture report;
    QTest::mouseClick(button(*w, "ImprimirRelacao"), Qt::LeftButton);
    QVERIFY(report.text().contains(QStringLiteral("Caixa abcd")));
    // The second print keeps just lines with something left. P3 has 100 - 30 = 70 and stays.
    w->findChild<QRadioButton*>(QStringLiteral("RelacaoResto"))->setChecked(true);
    QTest::mouseClick(button(*w, "ImprimirRelacao"), Qt::LeftButton);
    // Proves that the second click printed too; otherwise text() would read the first report
    // again.
    QCOMPARE(report.shown, 2);
    const QString text = report.text();
    QVERIFY(text.contains(QStringLiteral("Parafuso sextavado")));
    QVERIFY(!text.contains(QStringLiteral("Caixa abcd")));   // nothing left to request
    // Closes the panel and not the window, which has its own "Fecha".
    QTest::mouseClick(button(*w, "FechaRelacao"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void ProductWindowsTest::requestsFollowTheLine()
{
    ProductRun run;
    QVERIFY(run.setUp());
    const std::unique_ptr<ChildEditor> lines(createContractProductsWindow(*run.session));
    showWindow(*lines);
    QCOMPARE(lines->dataset()->asMoney("QTRESTAC").toDouble(), 70.0);
    // Declared after lines, so it is destroyed before the window it was given.
    const std::unique_ptr<ChildEditor> w(createProductRequestsWindow(*run.session, 1, lines.get()));
    showWindow(*w);
    saveScreenshot(*w, QStringLiteral("TForm130.png"));
    QCOMPARE(w->dataset()->recordCount(), 2);
    QTest::mouseClick(button(*w, "Novo"), Qt::LeftButton);
    typeInto(w->editor("VALORUNIT"), QStringLiteral("4"));
    typeInto(w->editor("SOLICITADA"), QStringLiteral("10"));
    QTest::mouseClick(button(*w, "Grava"), Qt::LeftButton);
    // The test types a price and a quantity. Tender, code and contract have to be taken over from
    // the line, and the date filled in by the window.
    QCOMPARE(run.count("select count(*) from SOLICPROD where REGPRODUTO = 1 and REGFORNECE = 12 and LICITACAO = 'PE-01' "
                       "and CODIGO = 'P3' and SOLICITADA = 10 and CONTRATO = ? and DATA is not null", {kContrato}), 1);
    // The line's figures follow the stored request: 40 requested of 100.
    QCOMPARE(run.dm()->TblProdContrato->asMoney("QTRESTAC").toDouble(), 60.0);
    auto* remaining = w->findChild<TXDBNumEdit*>(QStringLiteral("totalQTRESTAC"));
    QVERIFY(remaining);
    // Shown with three decimals, and already recalculated while the window is open.
    QCOMPARE(remaining->text(), QStringLiteral("60.000"));
    w->accept();
}

void ProductWindowsTest::productsByEntity()
{
    ProductRun run;
    QVERIFY(run.setUp());
    QVERIFY(run.db.insert("ENTIDADE", {{"ENTIDADE", kEntidade}}));
    QVERIFY(run.db.insert("ENTIDADE", {{"ENTIDADE", "BETA SA"}}));
    QVERIFY(run.addContract(kAno, "C2", "BETA SA", {{"ATIVO", 0}}));
    // setUp() passes no ATIVO for C1. With 0 on both contracts, neither can be missing from the
    // report because of its phase.
    QVERIFY(run.db.exec("update REGISTRO set ATIVO = 0"));
    QVERIFY(run.db.insert("PRODCONTRATO", {{"REGPRODUTO", 2}, {"ANO", kAno}, {"CONTRATO", "C2"}, {"ENTIDADE", "BETA SA"},
                                          {"LICITACAO", "PE-01"}, {"CODIGO", "P3"}, {"VALORUNIT", 1.9}, {"QUANTIDADE", 5}}));
    ProductsByEntityWindow w(*run.session);
    showWindow(w);
    QListWidget* list = w.entities();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), kEntidade);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    auto* lowest = w.findChild<QCheckBox*>(QStringLiteral("MenorPreco"));
    // The option is tied to the chosen order: disabled at first, available once "Ordem2" is
    // selected.
    QVERIFY(!lowest->isEnabled());
    w.findChild<QRadioButton*>(QStringLiteral("Ordem2"))->setChecked(true);
    QVERIFY(lowest->isEnabled());
    // One box ticks the entities of the list; without a tick there would be nothing to report on.
    w.findChild<QCheckBox*>(QStringLiteral("MarcaTodos"))->setChecked(true);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    saveScreenshot(w, QStringLiteral("TForm131.png"));

    ReportCapture report;
    QTest::mouseClick(button(w, "Imprimir"), Qt::LeftButton);
    QString text = report.text();
    QVERIFY(text.contains(QStringLiteral("RELAÇÃO DE ENTIDADES x PRODUTOS")));
    QVERIFY(text.contains(QStringLiteral("P3 Parafuso sextavado CT 2.20 ACME LTDA C1")));
    QVERIFY(text.contains(QStringLiteral("P3 Parafuso sextavado CT 1.90 BETA SA C2")));
    // Both entities offer P3, at 2.20 and 1.90, so the lowest price alone leaves BETA SA.
    w.findChild<QCheckBox*>(QStringLiteral("MenorPrecoUnico"))->setChecked(true);
    QTest::mouseClick(button(w, "Imprimir"), Qt::LeftButton);
    // Read again because the second print has replaced the PDF.
    text = report.text();
    QVERIFY(!text.contains(QStringLiteral("ACME LTDA C1")));
    QVERIFY(text.contains(QStringLiteral("BETA SA C2")));
}

void ProductWindowsTest::openers()
{
    ProductRun run;
    QVERIFY(run.setUp());
    WindowRegistry registry;
    // Fills the empty registry; the lookups below depend on it.
    registerProductWindows(registry);
    // "Tabelas" -> "Produtos", the contract's "Produtos" and "Relatórios" -> "Produtos".
    for (const QString id : {QStringLiteral("TForm127"), QStringLiteral("TForm129"), QStringLiteral("TForm131")}) {
        const WindowEntry* entry = registry.window(id);
        // The pointer is tested before its open function, so an unknown id fails here instead of
        // crashing.
        QVERIFY(entry && entry->open);
        QString opened;
        onNextModal([&opened](QWidget& w) {
            opened = w.objectName();
            QTest::mouseClick(button(w, "Fecha"), Qt::LeftButton);
        });
        WindowContext context{*run.session, nullptr};
        // Has to open the window modally and block until it is closed: the name compared on the
        // next line is set by the step that runs meanwhile.
        entry->open(context);
        QCOMPARE(opened, id);
    }
}

QTEST_MAIN(ProductWindowsTest)
#include "tst_productwindows.moc"
