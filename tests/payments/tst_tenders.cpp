/*
 * Drives the tender windows through their own buttons and fields on a fresh database, then checks
 * the tables, the messages shown and the text of the PDF reports. Each test body starts with a
 * Run, which installs the process-wide prompter, error sink and preview handler before it opens a
 * session; the windows are built on that session and go away before the Run does. Answers and file
 * choices are queued before the click that asks for them, and message lists are cleared between
 * steps so that a comparison covers one action only.
 */
#include "ReadBack.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include "LotProductsEditor.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "TenderDataWindow.h"
#include "TenderRegisterWindow.h"
#include "TenderReportWindow.h"
#include "data/DM.h"
#include "data/DM3.h"
#include "db/Dataset.h"
#include "editors/ChildEditor.h"
#include "dateedit/DateEdit.h"
#include "numedit/DBNumEdit.h"
#include "startup/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Shared by the rows of tender() and bid(). reportsReadBack spells the same number out in its
// expected heading, so a change here needs one there.
const QString kTender = QStringLiteral("PE-7/2026");

// A session on a fresh database; the reports asked for on screen are written as PDF files.
struct Run {
    // Declared first and so destroyed last: the prompter and the session above it in lifetime are
    // gone before the database is.
    TestDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;
    // The folder and the PDFs in it are deleted with the Run, which is why the destructor copies
    // them out first when they are wanted.
    QTemporaryDir out;
    QStringList reports;   // the PDFs written, in order
    QList<DatasetError> reported;

    // The prompter and the error sink go in before the session connects, so a failure while
    // connecting already has somewhere to be reported. The handlers capture this, so the Run must
    // stay where it is until the destructor has taken them out again.
    Run()
    {
        Prompter::setInstance(&prompter);
        // Dataset errors are passed on to the prompter as well, the same object whose texts the
        // tests compare. An unexpected database error therefore breaks a check that expects no
        // messages.
        Dataset::setErrorSink([this](const DatasetError& e) {
            reported << e;
            prompter.error(e.message);
        });
        // The file number is the count before the path is added: the first report is report0.pdf,
        // the second report1.pdf. The path is listed before the write, so a report counts as asked
        // for even if writing it fails.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            const QString path = out.filePath(QStringLiteral("report%1.pdf").arg(reports.size()));
            reports << path;
            return r.writePdf(path);
        });
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr));
        session->setPrompter(&prompter);
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = QStringLiteral("gestor");
        session->state.UsuarioTipo = QStringLiteral("A");
        // A failed connection only prints a warning here and does not stop the test.
        if (!session->ConectaBases())
            qWarning("the test database did not connect");
        // The name that reportsReadBack looks for in the printed text. Being an update, it relies
        // on CONFIGURA already holding a row.
        db.exec(QStringLiteral("update CONFIGURA set RAZAO = 'Prefeitura Teste'"));
    }
    ~Run()
    {
        // Like the screenshots: the reports kept for a developer to look at.
        const QString keep = qEnvironmentVariable("VELMORA_GRAB_DIR");
        // Copies are named after the running test, for example reportsReadBack-report0.pdf.
        // QFile::copy does not overwrite, so a file of that name already in the folder stays as it
        // is.
        for (const QString& path : reports)
            if (!keep.isEmpty())
                QFile::copy(path, QDir(keep).filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                                                   QFileInfo(path).fileName())));
        // The session is closed while the hooks are still in place, so whatever it reports on the
        // way out is still received. Only then are they removed, because they point into this
        // object and would dangle in the next test.
        session.reset();
        setReportPreviewHandler({});
        Dataset::setErrorSink({});
        Prompter::setInstance(nullptr);
    }
    // Also used to read a single whole number, such as a VINCULO, and not just for count(*). A
    // null or non-numeric value reads as 0.
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
    // Gives empty text when nothing was printed, so a following contains() check fails normally
    // instead of last() being called on an empty list.
    QString lastReport() const { return reports.isEmpty() ? QString() : ReadBack::pdfText(reports.last()); }

    // Tender kTender with two lots of their own opening times, two products in lot 1 and one in
    // lot 2, and two participants with bids in lot 1.
    bool tender(const QVariant& closedOn = {})
    {
        // DTFINALIZA is left out of the row unless a date is passed; with a date the tender is a
        // closed one from the start.
        QVariantMap t{{"NUMERO", kTender}, {"DATA", QDate(2026, 3, 1)}};
        if (closedOn.isValid())
            t.insert(QStringLiteral("DTFINALIZA"), closedOn);
        // The chain stops at the first insert that fails and returns false, so callers wrap it in
        // QVERIFY. The prices are crossed on purpose for the award checks: BETA is cheaper for
        // Cadeira (45 against 50), ALFA for Mesa (300 against 320). Lot 2 gets no bids at all.
        return db.insert(QStringLiteral("LICITACAO"), t)
               && db.insert(QStringLiteral("DATALICITA"), {{"NUMERO", kTender}, {"LOTE", "1"}, {"DATA", QDate(2026, 3, 10)}, {"HORA", QTime(9, 15)}})
               && db.insert(QStringLiteral("DATALICITA"), {{"NUMERO", kTender}, {"LOTE", "2"}, {"DATA", QDate(2026, 3, 11)}, {"HORA", QTime(14, 40)}})
               && db.insert(QStringLiteral("LOTELICITA"), {{"NUMERO", kTender}, {"LOTE", "1"}, {"PRODUTO", "Cadeira"}, {"UNIDADE", "UN"}, {"QUANTIDADE", 10}})
               && db.insert(QStringLiteral("LOTELICITA"), {{"NUMERO", kTender}, {"LOTE", "1"}, {"PRODUTO", "Mesa"}, {"UNIDADE", "UN"}, {"QUANTIDADE", 4}})
               && db.insert(QStringLiteral("LOTELICITA"), {{"NUMERO", kTender}, {"LOTE", "2"}, {"PRODUTO", "Papel"}, {"UNIDADE", "CX"}, {"QUANTIDADE", 1500}})
               && db.insert(QStringLiteral("ENTIDADELICITA"), {{"NUMERO", kTender}, {"ENTIDADE", "ALFA LTDA"}, {"VINCULO", 1}})
               && db.insert(QStringLiteral("ENTIDADELICITA"), {{"NUMERO", kTender}, {"ENTIDADE", "BETA SA"}, {"VINCULO", 2}})
               && bid("ALFA LTDA", 1, "Cadeira", 50) && bid("ALFA LTDA", 1, "Mesa", 300)
               && bid("BETA SA", 2, "Cadeira", 45) && bid("BETA SA", 2, "Mesa", 320);
    }
    // Bids go to lot 1 only, with INDICE 0, so equal prices start out untied by index. The bid's
    // own quantity of 1 is not what the reports multiply by: the expected totals use the lot's 10
    // and 4.
    bool bid(const char* entidade, int vinculo, const char* produto, double valor)
    {
        return db.insert(QStringLiteral("LOTEENTIDADE"), {{"NUMERO", kTender}, {"LOTE", "1"}, {"ENTIDADE", entidade}, {"VINCULO", vinculo},
                                                          {"PRODUTO", produto}, {"QUANTIDADE", 1}, {"VALOR", valor}, {"INDICE", 0}});
    }
    // Returns the window already shown. Callers keep it in a variable declared after the Run, so
    // it is destroyed while the session it was given still exists.
    std::unique_ptr<TenderRegisterWindow> registerWindow(TenderWindowHooks hooks = {})
    {
        auto w = std::make_unique<TenderRegisterWindow>(*session, session->state, std::move(hooks));
        w->show();
        return w;
    }
};

// Searches all levels below the widget and returns the first match, or null with a warning that
// names what was not found. click() copes with the null; callers that dereference the result
// directly do not. Where a field is wanted from one particular page, the tests search from that
// page's widget instead of using this.
template <class T>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no %s", qPrintable(name));
    return c;
}

// The click runs its handlers before returning, so results can be checked on the next line.
// QPushButton::click() does nothing on a disabled button, so that case shows up only in the checks
// that follow.
void click(QWidget* w, const QString& name)
{
    if (auto* b = child<QPushButton>(w, name))
        b->click();
}

// Text read back from a PDF breaks and spaces according to the layout. Each run of white space,
// line breaks included, becomes one space, so a table row can be matched as "Papel 1,500.000 CX".
// Leading and trailing runs shrink to one space and are not removed.
QString squeezed(const QString& text)
{
    return QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

} // namespace

// Qt Test runs the private slots in the order declared here and takes a slot ending in _data as
// the source of rows for the test of the same name. No test relies on an earlier one, since each
// makes its own Run.
class TestTenders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromNoticeToAward();
    void closedTenderRefuses();
    void deletionsThroughTheWindow();
    void lotsKeptAcrossReopen_data();
    void lotsKeptAcrossReopen();
    void lotNumberRules();
    void closingAfterARepeatedLotNumberDropsTheLot_data();
    void closingAfterARepeatedLotNumberDropsTheLot();
    void participantNumberTakenMeanwhile();
    void tieBreakPanelShowsTheFirstBid();
    void lotProductsDefaultsAndRefusedDuplicate();
    void tenderDataWithQuotes();
    void tenderDataUnreadable();
    void reportsReadBack();
    void tenderReportWindow_data();
    void tenderReportWindow();
};

void TestTenders::fromNoticeToAward()
{
    Run r;
    // The hooks stand in for dialogs that would wait for a user: the second answers the entity
    // search with a fixed name, the third plays the lot products editor by storing one product.
    // The first is left empty.
    auto w = r.registerWindow({nullptr, [](QWidget*, const QString&) { return QStringLiteral("GAMA ME"); },
                               [&r](QWidget*) {
                                   Dataset* p = r.session->DM3()->dataset(QStringLiteral("TblLotesLicita"));
                                   // QVERIFY returns only from this lambda. A failure here is
                                   // recorded, but the test itself goes on with the steps after
                                   // the click.
                                   QVERIFY(p->append());
                                   p->setValue(QStringLiteral("NUMERO"), QStringLiteral("PP-1"));
                                   p->setValue(QStringLiteral("LOTE"), QStringLiteral("A"));
                                   p->setValue(QStringLiteral("PRODUTO"), QStringLiteral("Caneta"));
                                   p->setValue(QStringLiteral("QUANTIDADE"), 100);
                                   QVERIFY(p->post());
                               }});
    QCOMPARE(w->objectName(), QStringLiteral("TForm98"));
    saveScreenshot(*w, QStringLiteral("TForm98-tenders.png"));

    // The notice: a tender, its file, a lot, a product.
    click(w.get(), QStringLiteral("btnNovaLicitacao"));
    w->tenders()->setValue(QStringLiteral("NUMERO"), QStringLiteral("PP-1"));
    w->tenders()->setValue(QStringLiteral("DATA"), QDate(2026, 5, 2));
    // Queued before the click, because btnEdital asks for the file while it is being handled.
    r.prompter.chooseFile(QStringLiteral("/srv/editais/PP-1.pdf"));
    click(w.get(), QStringLiteral("btnEdital"));
    click(w.get(), QStringLiteral("btnRegistraLicitacao"));
    // The path has to reach the table through the tender's own save, not just appear on screen.
    QCOMPARE(r.db.scalar(QStringLiteral("select CAMINHOEDITAL from LICITACAO where NUMERO = 'PP-1'")).toString(),
             QStringLiteral("/srv/editais/PP-1.pdf"));
    click(w.get(), QStringLiteral("btnNovoLote"));
    // Page 0 holds the tender, page 1 the lots and page 2 the participants. Starting a new lot
    // also brings its page to the front.
    QCOMPARE(w->pages()->currentIndex(), 1);
    w->lots()->setValue(QStringLiteral("LOTE"), QStringLiteral("A"));
    w->lots()->setValue(QStringLiteral("HORA"), QTime(10, 0));
    click(w.get(), QStringLiteral("btnRegistraLote"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("HORA"))->text(), QStringLiteral("10:00"));
    QCOMPARE(r.count(QStringLiteral("select count(*) from DATALICITA where NUMERO = 'PP-1' and LOTE = 'A'")), 1);
    click(w.get(), QStringLiteral("btnProdutosLote"));
    // The product was posted by the hook during the click, so a count of 1 also shows that the
    // window's list took in a row it did not write itself.
    QCOMPARE(w->products()->recordCount(), 1);

    // Two participants: the first gets the next number over every tender.
    QVERIFY(r.db.insert(QStringLiteral("ENTIDADELICITA"), {{"NUMERO", "OUTRA"}, {"ENTIDADE", "X"}, {"VINCULO", 41}}));
    click(w.get(), QStringLiteral("btnNovoParticipante"));
    QCOMPARE(w->pages()->currentIndex(), 2);
    // The highest number so far, 41, belongs to the tender OUTRA. Getting 42 shows that numbering
    // runs on across tenders and does not restart at 1 for PP-1.
    QCOMPARE(w->participants()->asInteger(QStringLiteral("VINCULO")), qint64(42));
    click(w.get(), QStringLiteral("btnConsultaEntidade"));
    click(w.get(), QStringLiteral("btnRegistraParticipante"));
    QCOMPARE(r.count(QStringLiteral("select VINCULO from ENTIDADELICITA where ENTIDADE = 'GAMA ME'")), 42);
    // Creates a bid row for the participant from the lot's products: one product in the lot, so
    // one bid.
    click(w.get(), QStringLiteral("btnGeraProdutos"));
    QCOMPARE(w->bids()->recordCount(), 1);
    // The dataset must be in edit state before a value is set; btnRegistraProposta then stores the
    // typed price.
    QVERIFY(w->bids()->edit());
    w->bids()->setValue(QStringLiteral("VALOR"), QStringLiteral("2.5"));
    click(w.get(), QStringLiteral("btnRegistraProposta"));
    saveScreenshot(*w, QStringLiteral("TForm98-participants.png"));

    click(w.get(), QStringLiteral("btnMelhoresPrecos2"));
    QCOMPARE(w->pages()->currentIndex(), 1);
    QCOMPARE(r.db.scalar(QStringLiteral("select ENTIDADE from LOTELICITA where PRODUTO = 'Caneta'")).toString(),
             QStringLiteral("GAMA ME"));
    // The table was checked just above. This one makes sure the window's own rows were refreshed
    // after the award and do not still show the old, empty winner.
    QCOMPARE(w->products()->asString(QStringLiteral("ENTIDADE")), QStringLiteral("GAMA ME"));
    saveScreenshot(*w, QStringLiteral("TForm98-lots.png"));
    // Nothing in the whole path may have produced a message. If something did, the failure prints
    // the texts joined with a bar.
    QVERIFY2(r.prompter.texts().isEmpty(), qPrintable(r.prompter.texts().join(QLatin1Char('|'))));
}

void TestTenders::closedTenderRefuses()
{
    Run r;
    QVERIFY(r.tender(QDate(2026, 4, 30)));
    QString error;
    // The award to ALFA at 50 is not the best price, since BETA bid 45. If btnMelhoresPrecos ran
    // in spite of the closing date, the winner would change, so the check after the loop can tell
    // a refusal from a recalculation.
    QVERIFY(r.db.exec(QStringLiteral("update LOTELICITA set VALOR = 50, ENTIDADE = 'ALFA LTDA', VINCULO = 1 where PRODUTO = 'Cadeira'")));
    auto w = r.registerWindow();
    const QString closed = QStringLiteral("Licitação com o status de encerrada em 30/04/2026");
    struct Step {
        const char* button;
        int page;
    };
    for (const char* b : {"btnExcluiLicitacao", "btnNovoLote", "btnExcluiLote", "btnProdutosLote", "btnNovoParticipante",
                          "btnExcluiParticipante", "btnZerar", "btnRegistraProposta", "btnMelhoresPrecos"}) {
        // Cleared for each button, so the comparison demands exactly one message from that click,
        // with the closing date written as day/month/year.
        r.prompter.clear();
        click(w.get(), QString::fromLatin1(b));
        QCOMPARE(r.prompter.texts(), QStringList{closed});
    }
    // The previous award stays; generating bids does nothing without a word.
    QCOMPARE(r.db.scalar(QStringLiteral("select ENTIDADE from LOTELICITA where PRODUTO = 'Cadeira'")).toString(),
             QStringLiteral("ALFA LTDA"));
    r.prompter.clear();
    // The 5 is a marker that regenerated rows would not carry. Four marked rows out of four in
    // total show that no bid was deleted, replaced or added.
    QVERIFY(r.db.exec(QStringLiteral("update LOTEENTIDADE set INDICE = 5")));
    click(w.get(), QStringLiteral("btnGeraProdutos"));
    QVERIFY(r.prompter.texts().isEmpty());
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE where INDICE = 5")), 4);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE")), 4);
    // Saving the tender, the reports and "Limpa" stay available; "Limpa" reopens the tender.
    click(w.get(), QStringLiteral("btnRelacaoLotes"));
    QCOMPARE(r.reports.size(), 1);
    click(w.get(), QStringLiteral("Limpa"));
    // The cleared date is stored by this save. LICITACAO holds a single tender here, so the query
    // after it needs no condition.
    click(w.get(), QStringLiteral("btnRegistraLicitacao"));
    QVERIFY(r.db.scalar(QStringLiteral("select DTFINALIZA from LICITACAO")).isNull());
    QVERIFY(r.prompter.texts().isEmpty());
}

void TestTenders::deletionsThroughTheWindow()
{
    Run r;
    QVERIFY(r.tender());
    // Gives the participant about to be deleted an award, so that its withdrawal can be observed.
    QVERIFY(r.db.exec(QStringLiteral("update LOTELICITA set VALOR = 50, ENTIDADE = 'ALFA LTDA', VINCULO = 1 where PRODUTO = 'Cadeira'")));
    auto w = r.registerWindow();
    // A participant leaves: its bids of the lot go, the lot's products stay, its award is
    // withdrawn to the empty text.
    r.prompter.answer(true);
    click(w.get(), QStringLiteral("btnExcluiParticipante"));
    QCOMPARE(r.prompter.shown().last().text, QStringLiteral("Deseja excluir este participante e os produtos relacionados ?"));
    QCOMPARE(r.prompter.shown().last().caption, QStringLiteral("Confirmação"));
    QCOMPARE(r.count(QStringLiteral("select count(*) from ENTIDADELICITA")), 1);
    // Of the four bids, ALFA's two are gone and BETA's two remain.
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE")), 2);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA")), 3);
    // The comparison with '' is deliberate: in SQL it does not match a null, so this holds only if
    // the winner was emptied and not set to null.
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA where PRODUTO = 'Cadeira' and ENTIDADE = '' and VALOR = 0")), 1);
    // The lot: its products and bids go.
    r.prompter.answer(true);
    click(w.get(), QStringLiteral("btnExcluiLote"));
    // Lot 2 is what remains: one opening time and its single product, Papel. The two bids still
    // left were for lot 1 and go with it, after which the window stands on lot 2.
    QCOMPARE(r.count(QStringLiteral("select count(*) from DATALICITA")), 1);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA")), 1);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE")), 0);
    QCOMPARE(w->lots()->asString(QStringLiteral("LOTE")), QStringLiteral("2"));
    // The tender: everything but its participant.
    r.prompter.answer(true);
    click(w.get(), QStringLiteral("btnExcluiLicitacao"));
    QCOMPARE(r.count(QStringLiteral("select count(*) from LICITACAO")), 0);
    QCOMPARE(r.count(QStringLiteral("select count(*) from DATALICITA")), 0);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA")), 0);
    // BETA's row outlives its tender.
    QCOMPARE(r.count(QStringLiteral("select count(*) from ENTIDADELICITA")), 1);
    r.prompter.clear();
    // With no tender left, the button reports that there is nothing to delete, and no answer is
    // queued because no question is expected.
    click(w.get(), QStringLiteral("btnExcluiLicitacao"));
    QCOMPARE(r.prompter.texts(), QStringList{QStringLiteral("Nenhum registro para excluir")});
    r.prompter.clear();
    click(w.get(), QStringLiteral("btnNovoLote"));
    QCOMPARE(r.prompter.texts(), QStringList{QStringLiteral("Primeiro cadastre uma licitação!")});
    // The refused new lot must not switch to the lots page either.
    QCOMPARE(w->pages()->currentIndex(), 0);
}

void TestTenders::lotsKeptAcrossReopen_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("open tender") << false;
    QTest::newRow("tender closed while its lots are typed") << true;
}

void TestTenders::lotsKeptAcrossReopen()
{
    QFETCH(bool, closed);
    Run r;
    {
        // The inner block destroys the first window, so the one opened later has to load the lots
        // from the database.
        auto w = r.registerWindow();
        showWindow(*w);
        click(w.get(), QStringLiteral("btnNovaLicitacao"));
        // Taken from page 0 and not from the whole window, so the field is certain to be the one
        // on the tender page.
        typeInto(w->pages()->widget(0)->findChild<QLineEdit*>(QStringLiteral("NUMERO")), QStringLiteral("PP-2"));
        click(w.get(), QStringLiteral("btnNovoLote"));
        QCOMPARE(w->pages()->currentIndex(), 1);
        auto* lote = w->pages()->widget(1)->findChild<QLineEdit*>(QStringLiteral("LOTE"));
        QVERIFY(lote);
        typeInto(lote, QStringLiteral("1"));
        // Nobody presses btnRegistraLote in this test. Asking for another lot has to store the
        // first one, and closing the window has to store the second.
        click(w.get(), QStringLiteral("btnNovoLote"));
        typeInto(lote, QStringLiteral("2"));
        // The closing date is typed on the first page while the second lot is still in hand;
        // both are stored by the close.
        if (closed) {
            // The tender may or may not still be in edit after the lots were started; edit() is
            // called only when it is not.
            QVERIFY(w->tenders()->isEditing() || w->tenders()->edit());
            QVERIFY(w->tenders()->setValue(QStringLiteral("DTFINALIZA"), QDate(2026, 6, 1)));
        }
        // In the closed row, this single close has to store the closing date and the pending lot 2
        // together. The new date must not cause the lot to be refused as belonging to a closed
        // tender.
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
    }
    // The inner query sorts the rows before list() joins them, to make the text comparable.
    QCOMPARE(r.db.scalar(QStringLiteral("select list(LOTE, ',') from (select LOTE from DATALICITA where NUMERO = 'PP-2' "
                                        "order by LOTE)")).toString(),
             QStringLiteral("1,2"));
    // A null DTFINALIZA converts to an invalid date, which equals QDate(), so one comparison
    // serves both rows.
    QCOMPARE(r.db.scalar(QStringLiteral("select DTFINALIZA from LICITACAO where NUMERO = 'PP-2'")).toDate(),
             closed ? QDate(2026, 6, 1) : QDate());
    // Opened again, the lots are there.
    auto again = r.registerWindow();
    QVERIFY(again->tenders()->locate(QStringLiteral("NUMERO"), QStringLiteral("PP-2")));
    // The lots follow the tender the window stands on, so it is located first.
    QCOMPARE(again->lots()->recordCount(), 2);
    QVERIFY2(r.prompter.texts().isEmpty(), qPrintable(r.prompter.texts().join(QLatin1Char('|'))));
}

void TestTenders::lotNumberRules()
{
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow();
    showWindow(*w);
    w->pages()->setCurrentIndex(1);
    auto* lote = w->pages()->widget(1)->findChild<QLineEdit*>(QStringLiteral("LOTE"));
    QVERIFY(lote);
    QCOMPARE(w->lots()->asString(QStringLiteral("LOTE")), QStringLiteral("1"));
    QCOMPARE(w->products()->recordCount(), 2);

    // Another number typed over a lot with products and bids: refused, the lot keeps its number.
    typeInto(lote, QStringLiteral("9"));
    // Products and bids carry the lot number in their own LOTE column. Renumbering the lot alone
    // would leave two products and four bids under a lot 1 that no longer exists.
    click(w.get(), QStringLiteral("btnRegistraLote"));
    QCOMPARE(r.prompter.texts(),
             QStringList{QStringLiteral("O lote 1 tem produtos ou propostas cadastrados: o número do lote não pode ser alterado.")});
    QCOMPARE(r.db.scalar(QStringLiteral("select list(LOTE, ',') from (select LOTE from DATALICITA order by LOTE)")).toString(),
             QStringLiteral("1,2"));
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA where LOTE = '1'")), 2);
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE where LOTE = '1'")), 4);
    // The refusal also puts the old number back in the field, so the user is not left looking at a
    // 9 that was never stored.
    QCOMPARE(lote->text(), QStringLiteral("1"));
    QCOMPARE(w->products()->recordCount(), 2);

    // An empty number is refused and the new lot stays as typed; the window does not close on it.
    r.prompter.clear();
    click(w.get(), QStringLiteral("btnNovoLote"));
    QCOMPARE(w->lots()->state(), Dataset::State::Insert);
    // Typed before the refusals so that it can be looked for at the end: 08:30 must survive both
    // the refused save and the refused close.
    QVERIFY(w->lots()->setValue(QStringLiteral("HORA"), QTime(8, 30)));
    click(w.get(), QStringLiteral("btnRegistraLote"));
    QCOMPARE(r.prompter.texts(), QStringList{QStringLiteral("Informe o número do lote.")});
    QCOMPARE(w->lots()->state(), Dataset::State::Insert);
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(w->pages()->currentIndex(), 1);
    // One refusal came from btnRegistraLote and the second from the close, which tries to store
    // the same lot again.
    QCOMPARE(r.prompter.texts().size(), 2);
    QCOMPARE(r.prompter.texts().last(), QStringLiteral("Informe o número do lote."));
    typeInto(lote, QStringLiteral("3"));
    r.prompter.clear();
    // With the number filled in, the close itself stores the lot, without another click on
    // btnRegistraLote.
    QVERIFY(w->close());
    QVERIFY(r.prompter.texts().isEmpty());
    QCOMPARE(r.count(QStringLiteral("select count(*) from DATALICITA where LOTE = '3' and HORA = '08:30'")), 1);
}

void TestTenders::closingAfterARepeatedLotNumberDropsTheLot_data()
{
    // Chooses which action meets the repeated number first; both must lead to the same state.
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("refused by Registra") << true;
    QTest::newRow("refused by the close") << false;
}

// A new lot with the number of another lot of the tender is refused and told, by "Registra" or by
// a first close, which then keeps it to be mended. The close after that says nothing more, drops
// it and closes, and the stored lots stay as they were.
void TestTenders::closingAfterARepeatedLotNumberDropsTheLot()
{
    QFETCH(bool, savedFirst);
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow();
    showWindow(*w);
    click(w.get(), QStringLiteral("btnNovoLote"));
    auto* lote = w->pages()->widget(1)->findChild<QLineEdit*>(QStringLiteral("LOTE"));
    QVERIFY(lote);
    // Lot 2 is already in the tender with its own date and time, so this number collides on the
    // key.
    typeInto(lote, QStringLiteral("2"));
    const QStringList refusal{QStringLiteral("Houve violação de Chave. Registro já incluído.")};
    // Both branches must end alike: one message, the window still open and the lot still being
    // inserted. That is why the checks after them are shared.
    if (savedFirst)
        click(w.get(), QStringLiteral("btnRegistraLote"));
    else
        QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(r.prompter.texts(), refusal);
    QCOMPARE(w->lots()->state(), Dataset::State::Insert);
    r.prompter.clear();
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QVERIFY2(r.prompter.texts().isEmpty(), qPrintable(r.prompter.texts().join(QLatin1Char('|'))));
    // Number, date and time are joined for each lot, so the comparison would also catch a stored
    // lot 2 overwritten by the dropped one, not just an extra row.
    QCOMPARE(r.db.scalar(QStringLiteral("select list(LOTE || ' ' || DATA || ' ' || HORA, ',') from "
                                        "(select * from DATALICITA order by LOTE)")).toString(),
             QStringLiteral("1 2026-03-10 09:15:00.0000,2 2026-03-11 14:40:00.0000"));
}

void TestTenders::participantNumberTakenMeanwhile()
{
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow({nullptr, [](QWidget*, const QString&) { return QStringLiteral("GAMA ME"); }, nullptr});
    click(w.get(), QStringLiteral("btnNovoParticipante"));
    // The tender's participants have 1 and 2, so 3 is proposed. It is not reserved: the row is not
    // stored yet and someone else can still take the number.
    QCOMPARE(w->participants()->asInteger(QStringLiteral("VINCULO")), qint64(3));
    // Another user stores a participant with the same number first.
    QVERIFY(r.db.insert(QStringLiteral("ENTIDADELICITA"), {{"NUMERO", "PE-9"}, {"ENTIDADE", "DELTA"}, {"VINCULO", 3}}));
    click(w.get(), QStringLiteral("btnConsultaEntidade"));
    click(w.get(), QStringLiteral("btnRegistraParticipante"));
    // Back in browse state means the row was posted. The clash on 3 was settled by moving to 4
    // without asking the user.
    QCOMPARE(w->participants()->state(), Dataset::State::Browse);
    QCOMPARE(r.count(QStringLiteral("select VINCULO from ENTIDADELICITA where ENTIDADE = 'GAMA ME'")), 4);
    // Numbers 1, 2, 3 and 4 for four participants: none is shared, even across tenders.
    QCOMPARE(r.count(QStringLiteral("select count(distinct VINCULO) from ENTIDADELICITA")), 4);
}

void TestTenders::tieBreakPanelShowsTheFirstBid()
{
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow();
    w->pages()->setCurrentIndex(2);
    // The panel works on the product of the current bid, so the bids are placed on Cadeira first.
    QVERIFY(w->bids()->locate(QStringLiteral("PRODUTO"), QStringLiteral("Cadeira")));
    // Opened directly although the prices still differ (50 and 45), to check which rows it lists
    // and that it starts on the first one.
    w->showTieBreak();
    QVERIFY(w->tieBreakPanel()->isVisible());
    QCOMPARE(child<QLabel>(w.get(), QStringLiteral("DesempateProduto"))->text(), QStringLiteral("Produto: Cadeira"));
    QCOMPARE(w->tieBreak()->recordCount(), 2);
    // Record numbers count from 0 here, so this is the first row.
    QCOMPARE(w->tieBreak()->recNo(), 0);
    QCOMPARE(w->tieBreak()->asString(QStringLiteral("ENTIDADE")), QStringLiteral("ALFA LTDA"));
    saveScreenshot(*w, QStringLiteral("TForm98-tiebreak.png"));
    // Both at 45: the higher index typed here takes the award.
    QVERIFY(r.db.exec(QStringLiteral("update LOTEENTIDADE set VALOR = 45 where PRODUTO = 'Cadeira'")));
    w->Desempate();
    QVERIFY(w->tieBreak()->edit());
    // ALFA gets index 3 while BETA keeps 0. With both at 45, the index alone decides.
    w->tieBreak()->setValue(QStringLiteral("INDICE"), 3);
    // The typed index has not been posted. Closing the panel has to store it, or the award
    // calculated next would not see it.
    click(w.get(), QStringLiteral("btnFechaDesempate"));
    QVERIFY(!w->tieBreakPanel()->isVisible());
    click(w.get(), QStringLiteral("btnMelhoresPrecos"));
    QCOMPARE(r.db.scalar(QStringLiteral("select ENTIDADE from LOTELICITA where PRODUTO = 'Cadeira'")).toString(),
             QStringLiteral("ALFA LTDA"));
    // Mesa has no tie, 300 against 320, so it goes to the lower price whatever the indexes are.
    QCOMPARE(r.db.scalar(QStringLiteral("select ENTIDADE from LOTELICITA where PRODUTO = 'Mesa'")).toString(),
             QStringLiteral("ALFA LTDA"));
}

void TestTenders::lotProductsDefaultsAndRefusedDuplicate()
{
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow();
    // The editor is on the stack with the window as its parent. It is declared after the window
    // and so destroyed first; the other way round, the parent would try to delete it.
    ChildEditor editor(lotProductsDeclaration(), *r.session, w.get());
    editor.show();
    QCOMPARE(editor.objectName(), QStringLiteral("TForm100"));
    QCOMPARE(child<QLineEdit>(&editor, QStringLiteral("Numero"))->text(), kTender);
    QCOMPARE(child<QLineEdit>(&editor, QStringLiteral("Lote"))->text(), QStringLiteral("1"));
    Dataset* d = editor.dataset();
    QCOMPARE(d->recordCount(), 2);
    click(&editor, QStringLiteral("Novo"));
    QCOMPARE(d->state(), Dataset::State::Insert);
    // The new row already carries the tender and the lot, and its amounts start at 0 and not
    // empty.
    QCOMPARE(d->asString(QStringLiteral("NUMERO")), kTender);
    QCOMPARE(d->asString(QStringLiteral("LOTE")), QStringLiteral("1"));
    QCOMPARE(d->asFloat(QStringLiteral("FORNECIDO")), 0.0);
    QCOMPARE(d->asFloat(QStringLiteral("VALOR")), 0.0);
    // The colour is looked up as text with case respected, so writing it as #FFFF99 in the style
    // sheet would fail this.
    QVERIFY(child<QWidget>(&editor, QStringLiteral("VALOR"))->styleSheet().contains(QStringLiteral("#ffff99")));
    saveScreenshot(editor, QStringLiteral("TForm100.png"));
    // A product already in the lot: the refusal is shown and the row stays as typed.
    d->setValue(QStringLiteral("PRODUTO"), QStringLiteral("Mesa"));
    r.prompter.clear();
    click(&editor, QStringLiteral("Registra"));
    QCOMPARE(d->state(), Dataset::State::Insert);
    QCOMPARE(d->asString(QStringLiteral("PRODUTO")), QStringLiteral("Mesa"));
    // Only requires that some message was shown; its wording is not fixed here.
    QVERIFY(!r.prompter.texts().isEmpty());
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA where LOTE = '1'")), 2);
    d->setValue(QStringLiteral("PRODUTO"), QStringLiteral("Armário"));
    click(&editor, QStringLiteral("Registra"));
    // The rows of tender() do not set FORNECIDO, so only the row saved by the editor, with its
    // default of 0, is counted.
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA where LOTE = '1' and FORNECIDO = 0")), 1);
    // Deleting a product keeps its bids.
    QVERIFY(d->locate(QStringLiteral("PRODUTO"), QStringLiteral("Mesa")));
    r.prompter.answer(true);
    click(&editor, QStringLiteral("Exclui"));
    QCOMPARE(r.prompter.shown().last().text, QStringLiteral("Deseja excluir este produto do lote ?"));
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTELICITA where PRODUTO = 'Mesa'")), 0);
    // Both participants' bids for Mesa remain. This differs from deleting the whole lot, which
    // takes the bids along, as deletionsThroughTheWindow checks.
    QCOMPARE(r.count(QStringLiteral("select count(*) from LOTEENTIDADE where PRODUTO = 'Mesa'")), 2);
}

void TestTenders::tenderDataWithQuotes()
{
    Run r;
    // An apostrophe ends a text literal in SQL, so the number and the entity name work only if
    // they reach the queries as values or properly quoted.
    const QString numero = QStringLiteral("PE-1/'26");
    const QString entidade = QStringLiteral("D'ÁVILA & FILHOS");
    for (const char* lote : {"1", "2"}) {
        QVERIFY(r.db.insert(QStringLiteral("LOTELICITA"), {{"NUMERO", numero}, {"LOTE", lote}, {"PRODUTO", "Tinta"}, {"QUANTIDADE", 10},
                                                           {"VALOR", 20}, {"ENTIDADE", entidade}, {"FORNECIDO", 4}}));
    }
    // Same tender and lot but another winner: it must stay out of the list, which leaves the two
    // Tinta rows.
    QVERIFY(r.db.insert(QStringLiteral("LOTELICITA"), {{"NUMERO", numero}, {"LOTE", "1"}, {"PRODUTO", "Pincel"}, {"ENTIDADE", "OUTRA"}}));
    // Set before load(), which chooses the products by this tender and entity.
    r.session->state.LicitacaoAtual = numero;
    r.session->state.EntidadeAtual = entidade;
    TenderDataWindow w(*r.session);
    QVERIFY(w.load());
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm99"));
    TableDataset* p = w.products();
    QCOMPARE(p->recordCount(), 2);
    // RESTA is what is still to be supplied, 10 - 4 = 6. TOTAL is quantity times price, 10 x 20 =
    // 200.
    QCOMPARE(p->asFloat(QStringLiteral("RESTA")), 6.0);
    QCOMPARE(p->asFloat(QStringLiteral("TOTAL")), 200.0);
    saveScreenshot(w, QStringLiteral("TForm99.png"));
    // A typed quantity is stored when the row moves and when the window closes.
    QVERIFY(p->edit());
    p->setValue(QStringLiteral("FORNECIDO"), 7);
    // Moving to the next lot leaves the edited row without an explicit save, so the 7 has to be
    // posted by the move.
    w.nextLot();
    QCOMPARE(p->asString(QStringLiteral("LOTE")), QStringLiteral("2"));
    QVERIFY(p->edit());
    p->setValue(QStringLiteral("FORNECIDO"), 9);
    click(&w, QStringLiteral("Fecha"));
    QCOMPARE(r.count(QStringLiteral("select FORNECIDO from LOTELICITA where LOTE = '1' and PRODUTO = 'Tinta'")), 7);
    QCOMPARE(r.count(QStringLiteral("select FORNECIDO from LOTELICITA where LOTE = '2'")), 9);
    QVERIFY(r.prompter.texts().isEmpty());
}

void TestTenders::tenderDataUnreadable()
{
    Run r;
    r.session->state.LicitacaoAtual = QStringLiteral("X");
    // With the connection gone the read fails, yet the user gets the same single message as for an
    // empty result and load() returns false.
    r.session->DM3()->disconnectFromDatabase();
    TenderDataWindow w(*r.session);
    QVERIFY(!w.load());
    QCOMPARE(r.prompter.texts(), QStringList{QStringLiteral("Nenhum produto para este filtro")});
}

void TestTenders::reportsReadBack()
{
    // The program runs in Brazilian Portuguese, whose long time format the lots' times follow.
    const QLocale before;
    // Must come before the window and the reports are created, because the expected 09:15:00
    // depends on the default locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Declared before the Run, so the old locale returns after the window and the session are
    // gone, and also when a failed check leaves the function early.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    Run r;
    QVERIFY(r.tender());
    auto w = r.registerWindow();
    click(w.get(), QStringLiteral("btnMelhoresPrecos"));
    // Lots and products: each lot under its own opening date and time.
    click(w.get(), QStringLiteral("btnRelacaoLotes"));
    QString text = squeezed(r.lastReport());
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE LOTES E PRODUTOS DA LICITAÇÃO")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Prefeitura Teste")));
    QVERIFY(text.contains(QStringLiteral("Licitação nº PE-7/2026")));
    QVERIFY2(text.contains(QStringLiteral("Lote nº 1 Data/Hora abertura: 10/03/2026 às 09:15:00 ")), qPrintable(text));
    // PRODUTO directly after the time shows that nothing follows the seconds, such as the time
    // zone name that a long time format can carry.
    QVERIFY2(text.contains(QStringLiteral("Lote nº 2 Data/Hora abertura: 11/03/2026 às 14:40:00 PRODUTO")), qPrintable(text));
    // Amounts keep the comma for thousands and the point for decimals even under the Brazilian
    // locale: 1500 prints as 1,500.000.
    QVERIFY(text.contains(QStringLiteral("Papel 1,500.000 CX")));
    QVERIFY(text.contains(QStringLiteral("PRODUTO QTDADE UNID VL UNITÁRIO VL TOTAL")));

    // Participants of lot 1: BETA won the chair (10 × 45), ALFA the table (4 × 300).
    click(w.get(), QStringLiteral("btnRelacaoParticipantes"));
    // This button only opens the choice panel; the report is written by btnImprimirParticipantes.
    // The entity list is filled but disabled as long as all entities are ticked.
    QVERIFY(w->reportPanel()->isVisible());
    auto* choice = child<QComboBox>(w.get(), QStringLiteral("EntidadeParticipantes"));
    QCOMPARE(choice->count(), 2);
    QVERIFY(!choice->isEnabled());
    saveScreenshot(*w, QStringLiteral("TForm98-reportchoice.png"));
    click(w.get(), QStringLiteral("btnImprimirParticipantes"));
    QVERIFY(!w->reportPanel()->isVisible());
    text = squeezed(r.lastReport());
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE LICITAÇÕES x PARTICIPANTES")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Lote nº 1")));
    QVERIFY2(text.contains(QStringLiteral("Mesa 4.000 UN 300.00 1,200.00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Totalizador do participante .................. 1,200.00")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Cadeira 10.000 UN 45.00 450.00")));
    QVERIFY(text.contains(QStringLiteral("Totalizador do participante .................. 450.00")));
    // The lot's total adds up the participants printed: 1,200.00 + 450.00 = 1,650.00.
    QVERIFY2(text.contains(QStringLiteral("Totalizador do lote .................. 1,650.00")), qPrintable(text));
    // One entity only.
    click(w.get(), QStringLiteral("btnRelacaoParticipantes"));
    // Unticked first, since the choice of a single entity counts only when not all are asked for.
    child<QCheckBox>(w.get(), QStringLiteral("TodasEntidades"))->setChecked(false);
    choice->setCurrentText(QStringLiteral("BETA SA"));
    click(w.get(), QStringLiteral("btnImprimirParticipantes"));
    text = squeezed(r.lastReport());
    QVERIFY(!text.contains(QStringLiteral("Mesa")));
    // With BETA alone, the lot's total drops to its 450.00; the total covers what is printed and
    // not the whole lot.
    QVERIFY(text.contains(QStringLiteral("Totalizador do lote .................. 450.00")));
}

void TestTenders::tenderReportWindow_data()
{
    QTest::addColumn<bool>("all");
    // Holds the object name of the radio button to tick, not a text from the report.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("all") << true << "AtivasEncerradas" << "Período: Todas as licitações- Ativas e encerradas"
                         << QStringList{"T-OPEN", "T-CLOSED", "T-2021"} << QStringList{};
    // T-CLOSED is dated 01/01/2020, exactly the first day of the period, so this row also checks
    // that the start is included.
    QTest::newRow("2020 closed") << false << "Encerradas" << "Período: 01/01/2020 a 31/12/2020- Encerradas"
                                 << QStringList{"T-CLOSED"} << QStringList{"T-OPEN", "T-2021"};
    // T-OPEN is dated 31/12/2020, exactly the last day, and T-2021 falls one day later: the end is
    // included and the next day is not.
    QTest::newRow("2020 active") << false << "Ativas" << "Período: 01/01/2020 a 31/12/2020- Ativas"
                                 << QStringList{"T-OPEN"} << QStringList{"T-CLOSED", "T-2021"};
}

void TestTenders::tenderReportWindow()
{
    QFETCH(bool, all);
    QFETCH(QString, state);
    QFETCH(QString, line);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Run r;
    QVERIFY(r.db.insert(QStringLiteral("LICITACAO"), {{"NUMERO", "T-OPEN"}, {"DATA", QDate(2020, 12, 31)},
                                                      {"OBJETO", QByteArray("Compra de cadeiras escolares")}}));
    QVERIFY(r.db.insert(QStringLiteral("LICITACAO"), {{"NUMERO", "T-CLOSED"}, {"DATA", QDate(2020, 1, 1)}, {"DTFINALIZA", QDate(2020, 2, 3)}}));
    QVERIFY(r.db.insert(QStringLiteral("LICITACAO"), {{"NUMERO", "T-2021"}, {"DATA", QDate(2021, 1, 1)}}));
    TenderReportWindow w(*r.session);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm101"));
    auto* todos = child<QCheckBox>(&w, QStringLiteral("Todos"));
    QVERIFY(todos->isChecked());
    QVERIFY(!child<QWidget>(&w, QStringLiteral("DataInicial"))->isEnabled());
    saveScreenshot(w, QStringLiteral("TForm101.png"));
    // The dates are filled in for every row, also when all tenders are asked for. In that row the
    // tender of 2021 must still appear, so the typed period has to be ignored.
    todos->setChecked(all);
    child<TXDateEdit>(&w, QStringLiteral("DataInicial"))->setDateText(QStringLiteral("01/01/2020"));
    child<TXDateEdit>(&w, QStringLiteral("DataFinal"))->setDateText(QStringLiteral("31/12/2020"));
    child<QRadioButton>(&w, state)->setChecked(true);
    click(&w, QStringLiteral("Imprimir"));
    const QString text = squeezed(r.lastReport());
    QVERIFY2(text.contains(QStringLiteral("RELAÇÃO DE LICITAÇÕES")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Filtro: ") + line), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("NÚMERO DATA DT ENCERRADA")));
    for (const QString& n : present)
        QVERIFY2(text.contains(n), qPrintable(n));
    for (const QString& n : absent)
        QVERIFY2(!text.contains(n), qPrintable(n));
    // The list prints the date and then the closing date, both with two-digit years.
    if (present.contains(QStringLiteral("T-CLOSED")))
        QVERIFY(text.contains(QStringLiteral("T-CLOSED 01/01/20 03/02/20")));
    QVERIFY(text.contains(QStringLiteral("PARTICIPAÇÃO")) && text.contains(QStringLiteral("LOCAL DE REALIZAÇÃO")));
    // Only T-OPEN has an object text, so the line must be there exactly when that tender is listed
    // and missing when it is filtered out.
    QCOMPARE(text.contains(QStringLiteral("OBJETO Compra de cadeiras escolares")), present.contains(QStringLiteral("T-OPEN")));
}

// Creates the application object that the widgets need before any window is built, then runs the
// slots. The moc file is included below because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(TestTenders)
#include "tst_tenders.moc"
