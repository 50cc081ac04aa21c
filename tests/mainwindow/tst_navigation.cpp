/*
 * Drives a logged-in main window over a test database and checks how it moves between contracts,
 * pages, summaries, documents and tenders. The tests build a Navigator, which fills the tables
 * first, then opens the session, logs in and puts contract 014/2026 in hand. The contract key
 * travels through the window's shared state: a test or a window writes year, number and entity
 * there, and the main window loads the contract from it. Answers to prompts are queued in the
 * scripted prompter before the action that asks for them, and programs to be started are recorded
 * in runs. The prompter and the fixed clock are global, so init sets them and cleanup takes them
 * back.
 */
#include "ContractPage.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ReadBack.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "WindowRegistry.h"
#include "binders/FieldBinder.h"
#include "data/DM.h"
#include "excelexport/ExcelExport.h"
#include "navigation/ContractSummaries.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The day the clock is fixed to in init, so that code asking Clock for the date gets the same
// answer on any run. It lies in 2026, the year of contract 014/2026.
const QDate kToday(2026, 3, 10);

// Encodes text as single-byte windows-1252, for the columns filled with raw bytes (CAMINHOLOG,
// OBJETO). The "ã" of "Pregão" becomes one byte here, where UTF-8 would give two.
QByteArray blobText(const QString& text)
{
    QStringEncoder encode("windows-1252");
    return encode(text);
}

// One program start as the window asked for it, kept for comparison instead of being carried out.
struct Run {
    QString program;
    QStringList arguments;
};

// A main window logged in on a database with contracts in a granted and a refused unit.
struct Navigator {
    // Members are destroyed in reverse order of declaration, so the window goes before the session
    // and the settings it was built on, and the database goes last. Keep that order when adding a
    // member.
    TestDatabase db;
    QTemporaryDir files;
    std::unique_ptr<Installation> inst;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> w;
    // Filled by the openRunner lambda, which captures this; a Navigator therefore has to stay
    // where it was constructed.
    QList<Run> runs;

    // The type is the user type given to addUser: the tests use "A", "O" and "C", and with "C" a
    // contract found is not put in edit mode. Rows and files come first, then settings, session
    // and window, because each of these is built on the one before.
    explicit Navigator(const QString& type)
    {
        addUser(db, "gestor", "Senha 1", type);
        QVERIFY(db.exec("UPDATE CONFIGURA SET VERLICITACAO = 'S', STATUSENCERRA = 'N'"));
        // Two contracts lie in the granted unit Obras and one, 030/2024, in Saúde, which has no
        // RESTRITO row. Two contracts have a type and one has none, which gives three groups in
        // the totals by type. The amounts differ between contracts so that an exported cell can be
        // traced to its row. Changing a row here changes what several tests expect.
        const QList<QPair<QString, QVariantMap>> rows{
            {"ENTIDADE", {{"ENTIDADE", "Construtora Horizonte Ltda"}}},
            {"ENTIDADE", {{"ENTIDADE", "Beta Serviços"}}},
            {"ENTIDADE", {{"ENTIDADE", "Gama Saúde"}}},
            {"UNIDADENEGOCIO", {{"UNIDADE", "Obras"}}},
            {"UNIDADENEGOCIO", {{"UNIDADE", "Saúde"}}},
            // Granted units count for administrators too.
            {"RESTRITO", {{"USUARIO", "gestor"}, {"UNIDADENEGOCIO", "Obras"}}},
            {"NATUREZADESPESA", {{"NATUREZADESP", "Obras e instalações"}, {"CODIGO", "449051"}}},
            {"REGISTRO", {{"ANO", 2026}, {"CONTRATO", "014/2026"}, {"ENTIDADE", "Construtora Horizonte Ltda"}, {"UNIDADENEGOCIO", "Obras"},
                          {"ATIVO", 0}, {"TIPO", "Obras"}, {"PROCESSO2", "23000.1/2026"}, {"TOTALCT", "250000"},
                          {"VLCONTINICIAL", "240000"}, {"VLINICIAL", "20000"}, {"NATUREZADESP", "Obras e instalações"}, {"LOCAL", "Centro"}}},
            {"REGISTRO", {{"ANO", 2025}, {"CONTRATO", "020/2025"}, {"ENTIDADE", "Beta Serviços"}, {"UNIDADENEGOCIO", "Obras"},
                          {"ATIVO", 0}, {"TIPO", "Serviços"}, {"TOTALCT", "1000"}, {"VLCONTINICIAL", "1000"}, {"VLINICIAL", "100"},
                          {"LOCAL", "Norte"}}},
            {"REGISTRO", {{"ANO", 2024}, {"CONTRATO", "030/2024"}, {"ENTIDADE", "Gama Saúde"}, {"UNIDADENEGOCIO", "Saúde"}, {"ATIVO", 0},
                          {"PROCESSO2", "999/2024"}}},
            {"LICITACAO", {{"NUMERO", "PE-1/2026"}, {"DATA", QDate(2026, 1, 5)}, {"CAMINHOEDITAL", "https://compras.exemplo.gov.br/pe1"},
                           {"OBJETO", blobText("Pregão de obras")}}},
            {"ENTIDADELICITA", {{"ENTIDADE", "Construtora Horizonte Ltda"}, {"NUMERO", "PE-1/2026"}}},
        };
        for (const auto& [table, row] : rows)
            QVERIFY(db.insert(table, row));
        {
            // The document has to exist on disk, because documentButtons expects this path to be
            // opened. The inner block closes the file, and so flushes it, before anything reads
            // it.
            QFile f(files.filePath("contrato assinado.pdf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
        }
        const QVariantMap key{{"ANO", 2026}, {"CONTRATO", "014/2026"}, {"ENTIDADE", "Construtora Horizonte Ltda"}};
        // Adds the three key columns of contract 014/2026 to a CAMINHOS row, which is how a
        // document is tied to its contract. The row is taken by value, so the caller's map stays
        // as it was; a key column already present would be overwritten.
        auto with = [&](QVariantMap row) {
            for (auto it = key.begin(); it != key.end(); ++it)
                row.insert(it.key(), it.value());
            return row;
        };
        // The order counts: the local file is the entry shown first in the document boxes, and
        // "Edital", with its ftp address, is at index 1, where documentButtons picks it.
        QVERIFY(db.insert("CAMINHOS", with({{"DESCRICAO", "Contrato assinado"}, {"CAMINHOLOG", blobText(files.filePath("contrato assinado.pdf"))}})));
        QVERIFY(db.insert("CAMINHOS", with({{"DESCRICAO", "Edital"}, {"CAMINHOLOG", blobText("ftp://arquivos.exemplo.gov.br/edital.pdf")}})));
        // The settings must hold the database path before the session is made, since its
        // credentials are read from them.
        inst = std::make_unique<Installation>(QStringList{"[Base Dados]", "Caminho00=" + db.path(), "[Atualizado]", "AcessaFTP=não"});
        ini = std::make_unique<IniFile>(inst->ini);
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        w = std::make_unique<MainWindow>(*session, *ini);
        startAs(*w, *ini, "gestor", "Senha 1");
        w->resize(1280, 720);
        w->show();
        QCoreApplication::processEvents();
        // Stands in for the real start of a program: the request is recorded and 0 is returned.
        // Without it a click on a document button would start xdg-open on the machine running the
        // tests.
        w->contractPages()->openRunner = [this](const QString& program, const QStringList& arguments) {
            runs << Run{program, arguments};
            return 0;
        };
        show(2026, "014/2026", "Construtora Horizonte Ltda");
    }

    // Puts a contract in hand the way the windows do: the whole key goes into the shared state,
    // then MostraContrato loads it. The three parts must be set together, or the lookup would mix
    // the old key with the new one.
    void show(int ano, const QString& contrato, const QString& entidade)
    {
        w->state().AnoAtual = ano;
        w->state().ContratoAtual = contrato;
        w->state().EntidadeAtual = entidade;
        QVERIFY(w->MostraContrato());
    }
    // The session's own dataset, not a copy: cancel or close on it acts on the contract the main
    // window is showing.
    Dataset* contract() const { return session->DM()->tblRegistros; }
    QString shown() const
    {
        Dataset* r = contract();
        if (!r->isOpen() || r->isEmpty())
            return QStringLiteral("<none>");
        return r->asString("ANO") + QLatin1Char(' ') + r->asString("CONTRATO");
    }
    // Uses the same index as Notebook1's currentIndex: 1 is the "Edita" page and 2 the summary
    // page. The widget is dereferenced, so n must be an existing page.
    QWidget& page(int n) const { return *w->Notebook1()->widget(n); }
};

// Finds a descendant by object name and type. A miss is logged by name before null is returned;
// callers use the pointer at once, so the log line is what tells which name or type no longer
// matches.
template <class W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. The address of m_prompter is registered, and assigning a fresh
    // prompter to the same object keeps that address valid while dropping answers and texts of the
    // previous test.
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter = ScriptedPrompter();
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    // Runs after each test, also after a failed one, so the next test starts without this prompter
    // or the fixed time.
    void cleanup()
    {
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    void searchByProcessNumber();
    void searchOutsideTheUnitsIsNotFound();
    void cancelledSearchKeepsTheContract();
    void consultationUserSearchesWithoutEditing();
    void searchAgainFollowsARenamedContract();
    void filterWindowHandsTheContractBack();
    void summaryPageAndItsExport();
    void summaryPageWithoutContract();
    void documentButtons();
    void tendersTab();
    void completionInTheEntityField();

private:
    ScriptedPrompter m_prompter;
};

// Starts from 020/2025, so that arriving at 014/2026 can only come from the search. The typed text
// is that contract's PROCESSO2, not its number.
void TestNavigation::searchByProcessNumber()
{
    Navigator n("A");
    n.show(2025, "020/2025", "Beta Serviços");
    // Page 0 is chosen first so that the later index 1 shows the search itself changed the page.
    n.w->Notebook1()->setCurrentIndex(0);
    // The answer is queued before the click, because the prompt is asked and answered while
    // click() is still running.
    m_prompter.type(QStringLiteral("23000.1/2026"));
    child<QPushButton>(n.page(0), "sBitBtn33")->click();
    QCOMPARE(n.shown(), QStringLiteral("2026 014/2026"));
    QCOMPARE(n.w->Notebook1()->currentIndex(), 1);
    // The box starts from the contract in hand, under its caption and prompt.
    QCOMPARE(m_prompter.inputDefaults(), QStringList{"020/2025"});
    QCOMPARE(m_prompter.shown().first().caption, QStringLiteral("Localizar contrato"));
    QCOMPARE(m_prompter.shown().first().text, QStringLiteral("Nº Contrato ou processo"));
    QCOMPARE(n.w->state().ContratoAtual, QStringLiteral("014/2026"));
    QVERIFY(n.contract()->isEditing());
    // The contract's records follow it.
    QCOMPARE(n.session->DM()->tblCaminhos->recordCount(), 2);
    QCOMPARE(n.w->contractPages()->ComboBox3()->currentText(), QStringLiteral("Contrato assinado"));

    // By its number, from the "Edita" page's "Buscar".
    m_prompter.type(QStringLiteral("020/2025"));
    child<QPushButton>(n.page(1), "sBitBtn26")->click();
    QCOMPARE(n.shown(), QStringLiteral("2025 020/2025"));
    QVERIFY(n.contract()->isEditing());
    // texts() also holds the prompts of the input boxes, so the message is filtered for instead of
    // expecting an empty list.
    QCOMPARE(m_prompter.texts().filter("não encontrado").size(), 0);
}

// Three numbers that must end alike: the number of the contract in Saúde, its process number, and
// a text that matches nothing. The user gets the same message whether the contract is missing or
// merely outside the granted units.
void TestNavigation::searchOutsideTheUnitsIsNotFound()
{
    Navigator n("A");
    for (const char* number : {"030/2024", "999/2024", "nada"}) {
        // Cleared in each round, so that the count of 1 below refers to this search alone.
        m_prompter.clear();
        n.show(2026, "014/2026", "Construtora Horizonte Ltda");
        m_prompter.type(QLatin1String(number));
        QVERIFY(n.w->runCommand("sBitBtn33Click"));
        QCOMPARE(m_prompter.texts().filter("Contrato não encontrado!").size(), 1);
        // The last contract of the user's units is shown instead.
        QVERIFY(n.shown() == "2026 014/2026" || n.shown() == "2025 020/2025");
        QCOMPARE(n.contract()->asString("UNIDADENEGOCIO"), QStringLiteral("Obras"));
    }
}

// An input box answered with nullopt counts as cancelled. The contract and the shared state keep
// their values, and the prompt is the one text recorded, so no "not found" message follows.
void TestNavigation::cancelledSearchKeepsTheContract()
{
    Navigator n("O");
    n.show(2025, "020/2025", "Beta Serviços");
    m_prompter.type(std::nullopt);
    n.w->LocalizaContrato();
    QCOMPARE(n.shown(), QStringLiteral("2025 020/2025"));
    QCOMPARE(n.w->state().ContratoAtual, QStringLiteral("020/2025"));
    QCOMPARE(m_prompter.texts(), QStringList{"Nº Contrato ou processo"});
}

// Same search as for the other users, with the same contract found; the difference is that the
// dataset stays out of edit mode for type "C".
void TestNavigation::consultationUserSearchesWithoutEditing()
{
    Navigator n("C");
    m_prompter.type(QStringLiteral("020/2025"));
    n.w->LocalizaContrato();
    QCOMPARE(n.shown(), QStringLiteral("2025 020/2025"));
    QVERIFY(!n.contract()->isEditing());
}

void TestNavigation::searchAgainFollowsARenamedContract()
{
    Navigator n("A");
    // A register window renamed the key; the main window follows the contract by its number.
    QVERIFY(n.db.exec("UPDATE REGISTRO SET CONTRATO = '015/2026' WHERE CONTRATO = '014/2026'"));
    // CAMINHOS repeats the contract number in its own key, so it is renamed too. Otherwise the two
    // documents expected below would no longer belong to the contract.
    QVERIFY(n.db.exec("UPDATE CAMINHOS SET CONTRATO = '015/2026' WHERE CONTRATO = '014/2026'"));
    // Drops an open edit on the row under its old number before the contract is loaded again.
    n.contract()->cancel();
    // Just the number changes; year and entity in the shared state still fit the renamed contract.
    n.w->state().ContratoAtual = "015/2026";
    n.w->RecarregaContrato();
    QCOMPARE(n.shown(), QStringLiteral("2026 015/2026"));
    QCOMPARE(n.session->DM()->tblCaminhos->recordCount(), 2);
    QVERIFY(n.contract()->isEditing());
    QVERIFY(m_prompter.texts().isEmpty());
    // A number that no longer exists in the user's units.
    n.w->state().ContratoAtual = "030/2024";
    n.w->RecarregaContrato();
    QCOMPARE(m_prompter.texts(), QStringList{"Contrato não encontrado!"});
    QCOMPARE(n.contract()->asString("UNIDADENEGOCIO"), QStringLiteral("Obras"));
}

// The filter window is replaced by an opener that does what the main window relies on: write the
// chosen key to the shared state and return. The main window then loads whatever key it finds
// there and goes to page 1.
void TestNavigation::filterWindowHandsTheContractBack()
{
    Navigator n("A");
    const WindowEntry* filter = n.w->registry().window("TForm21");
    QVERIFY(filter && filter->open);
    QCOMPARE(filter->caption, QStringLiteral("Filtrar e localizar de contratos"));
    struct Pick {
        int ano;
        const char* contrato;
        const char* entidade;
        const char* shown;
    };
    // The order matters. The second round writes nothing and expects the contract left by the
    // first, and the third comes last because the check after the loop needs the empty page it
    // leaves.
    const QList<Pick> picks{
        {2025, "020/2025", "Beta Serviços", "2025 020/2025"},
        {0, nullptr, nullptr, "2025 020/2025"},              // closed without a choice: the same contract
        {2024, "030/2024", "Gama Saúde", "<none>"},          // a key outside the user's units: an empty page
    };
    for (const Pick& p : picks) {
        int opened = 0;
        n.w->registry().setOpener("TForm21", [&](WindowContext& c) {
            ++opened;
            QCOMPARE(c.owner, static_cast<QWidget*>(n.w.get()));
            // A null number leaves the state untouched, like a window closed without a choice.
            if (p.contrato) {
                c.state().AnoAtual = p.ano;
                c.state().ContratoAtual = QLatin1String(p.contrato);
                c.state().EntidadeAtual = QString::fromUtf8(p.entidade);
            }
        });
        n.w->Notebook1()->setCurrentIndex(0);
        child<QPushButton>(n.page(0), "sBitBtn29")->click();
        QCOMPARE(opened, 1);
        QCOMPARE(n.shown(), QString::fromUtf8(p.shown));
        QCOMPARE(n.w->Notebook1()->currentIndex(), 1);
    }
    // With no contract shown there are no documents either. Unlike the search, a key handed back
    // from outside the units gives no message and no substitute contract.
    QCOMPARE(n.session->DM()->tblCaminhos->recordCount(), 0);
    QVERIFY(m_prompter.texts().isEmpty());
}

// Follows the totals through their life: opened on entering the page, exported, closed on leaving,
// and queried again on return.
void TestNavigation::summaryPageAndItsExport()
{
    Navigator n("A");
    ContractPages* pages = n.w->contractPages();
    child<QToolButton>(n.page(1), "SpeedButton16")->click();
    QCOMPARE(n.w->Notebook1()->currentIndex(), 2);
    QVERIFY(pages->summaries()->isOpen());
    // Every contract counts, not only the user's units.
    QCOMPARE(pages->summaries()->qcUnidade()->recordCount(), 2);
    // The contract stores just the name of its expense nature; the code shown next to it comes
    // from the NATUREZADESPESA row.
    QCOMPARE(pages->summaries()->qcNaturesa()->value(1, pages->summaries()->qcNaturesa()->fieldIndex("CODIGO")).toString(),
             QStringLiteral("449051"));
    // Selects the totals by contract type, which are what the export below is expected to write.
    pages->PageControl3()->setCurrentIndex(1);
    const QString file = n.files.filePath("tipos.xlsx");
    // With the name set beforehand and the opener replaced, the workbook is written to the
    // temporary directory and its path is recorded instead of being opened.
    pages->ExcelExport1()->setFileName(file);
    QString opened;
    pages->ExcelExport1()->setOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    QCoreApplication::processEvents();
    saveScreenshot(*n.w, "lista.png");
    child<QPushButton>(n.page(2), "sBitBtn50")->click();
    QCOMPARE(opened, file);
    // Row 1 holds the headings and the types follow in order, with the empty one first: row 2 is
    // 030/2024, row 3 "Obras", row 4 "Serviços". C3 is the TOTALCT of 014/2026, 250000, and D4 the
    // VLINICIAL of 020/2025, 100.
    const auto cells = ReadBack::xlsxCells(file);
    QCOMPARE(cells.value("A1").value, QStringLiteral("Tipo de contrato"));
    QCOMPARE(cells.value("C1").value, QStringLiteral("Vl Contratual"));
    QCOMPARE(cells.value("A2").value, QString());   // the contract without a type
    QCOMPARE(cells.value("A3").value, QStringLiteral("Obras"));
    QCOMPARE(cells.value("C3").value.toDouble(), 250000.0);
    QCOMPARE(cells.value("A4").value, QStringLiteral("Serviços"));
    QCOMPARE(cells.value("D4").value.toDouble(), 100.0);

    // Another contract registered elsewhere shows when the page is shown again.
    QVERIFY(n.db.insert("REGISTRO", {{"ANO", 2026}, {"CONTRATO", "099/2026"}, {"ENTIDADE", "Beta Serviços"}, {"UNIDADENEGOCIO", "Obras"},
                                     {"ATIVO", 0}, {"TIPO", "Locação"}, {"TOTALCT", "5"}}));
    child<QToolButton>(n.page(2), "SpeedButton15")->click();
    QCOMPARE(n.w->Notebook1()->currentIndex(), 0);
    // Leaving by either button closes the totals. That is what makes the return run the queries
    // again and see the contract just inserted.
    QVERIFY(!pages->summaries()->qcTipo()->isOpen());
    QVERIFY(n.w->runCommand("SpeedButton16Click"));
    // Four groups now: no type, "Obras", "Serviços" and the new "Locação".
    QCOMPARE(pages->summaries()->qcTipo()->recordCount(), 4);
    child<QToolButton>(n.page(2), "SpeedButton12")->click();
    QCOMPARE(n.w->Notebook1()->currentIndex(), 1);
    QVERIFY(!pages->summaries()->qcTipo()->isOpen());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestNavigation::summaryPageWithoutContract()
{
    Navigator n("A");
    // The open edit is dropped first, so that closing the dataset has no pending change to deal
    // with.
    n.contract()->cancel();
    n.contract()->close();
    n.w->Notebook1()->setCurrentIndex(0);
    // The command counts as run even though the page is refused; the refusal shows in the message
    // and in the page index, which stays at 0.
    QVERIFY(n.w->runCommand("SpeedButton16Click"));
    QCOMPARE(m_prompter.texts(), QStringList{"Nenhum registro para ser apresentado!"});
    QCOMPARE(n.w->Notebook1()->currentIndex(), 0);
    // The export of a page whose totals are not open says the same and writes nothing.
    m_prompter.clear();
    QVERIFY(!n.w->contractPages()->sBitBtn50Click());
    QCOMPARE(m_prompter.texts(), QStringList{"Nenhum registro para ser apresentado!"});
}

// The two buttons read different boxes: sBitBtn36 goes by ComboBox3 and sBitBtn28 by ComboBox1. A
// test that changes one box must click the button that belongs to it.
void TestNavigation::documentButtons()
{
    Navigator n("A");
    ContractPages* pages = n.w->contractPages();
    child<QPushButton>(n.page(0), "sBitBtn36")->click();
    QCOMPARE(n.runs.size(), 1);
    QCOMPARE(n.runs[0].program, QStringLiteral("xdg-open"));
    // The path contains a space and still arrives as one argument, because it is passed in a list
    // and not put together into a command line.
    QCOMPARE(n.runs[0].arguments, QStringList{n.files.filePath("contrato assinado.pdf")});
    // An ftp address is refused and nothing runs.
    pages->ComboBox1()->setCurrentIndex(1);
    QCOMPARE(pages->ComboBox1()->currentText(), QStringLiteral("Edital"));
    child<QPushButton>(n.page(1), "sBitBtn28")->click();
    // Still the one start from the first click, so the refused address added nothing.
    QCOMPARE(n.runs.size(), 1);
    QCOMPARE(m_prompter.texts(),
             QStringList{"Somente arquivos existentes neste computador ou endereços http/https podem ser abertos."});
    m_prompter.clear();
    // An emptied box has its own message, apart from the one for an address that may not be
    // opened.
    pages->ComboBox3()->setEditText(QString());
    QVERIFY(n.w->runCommand("sBitBtn36Click"));
    QCOMPARE(m_prompter.texts(), QStringList{"Caminho para o documento não selecionado"});
    QCOMPARE(n.runs.size(), 1);
}

void TestNavigation::tendersTab()
{
    Navigator n("A");
    ContractPages* pages = n.w->contractPages();
    // The tender is already loaded by the Navigator's show(). It is reached through
    // ENTIDADELICITA, which ties the contract's entity to PE-1/2026.
    QVERIFY(pages->qMostraLicita()->isOpen());
    QCOMPARE(pages->qMostraLicita()->asString("NUMERO"), QStringLiteral("PE-1/2026"));
    QCOMPARE(child<QLabel>(n.page(0), "DBEdit44")->text(), QStringLiteral("https://compras.exemplo.gov.br/pe1"));
    n.w->Notebook1()->setCurrentIndex(0);
    auto* tabs = child<QTabWidget>(n.page(0), "PageControl2");
    tabs->setCurrentWidget(child<QWidget>(n.page(0), "TabSheet18"));
    QCoreApplication::processEvents();
    saveScreenshot(*n.w, "mostra-licitacoes.png");
    child<QPushButton>(n.page(0), "sBitBtn25")->click();
    QCOMPARE(n.runs.size(), 1);
    QCOMPARE(n.runs[0].arguments, QStringList{"https://compras.exemplo.gov.br/pe1"});
    // A notice stored as a command line is never run.
    QVERIFY(n.db.exec("UPDATE LICITACAO SET CAMINHOEDITAL = 'sh -c \"touch /tmp/velmora-pwned\"'"));
    // The UPDATE went straight to the database, so the tender is read again before the button is
    // used; the click would otherwise work on the old address.
    pages->MostraLicitacao();
    QVERIFY(n.w->runCommand("sBitBtn25Click"));
    QCOMPARE(n.runs.size(), 1);
    QCOMPARE(m_prompter.texts(), QStringList{"O arquivo especificado não foi encontrado."});
    // "Lotes/Produtos" hands the tender to its window, which shows what the contract's entity was
    // awarded in it.
    QVERIFY(n.db.insert("LOTELICITA", {{"NUMERO", "PE-1/2026"}, {"LOTE", "1"}, {"PRODUTO", "Cimento"}, {"QUANTIDADE", 40},
                                       {"VALOR", 32}, {"ENTIDADE", "Construtora Horizonte Ltda"}, {"VINCULO", 1}}));
    // This product of the same lot went to another entity, so it must not appear: the expected row
    // count is 1.
    QVERIFY(n.db.insert("LOTELICITA", {{"NUMERO", "PE-1/2026"}, {"LOTE", "1"}, {"PRODUTO", "Areia"}, {"ENTIDADE", "Beta Serviços"}}));
    // Emptied so that the value checked after the click is known to come from the button.
    n.w->state().LicitacaoAtual.clear();
    QStringList seen;
    // Queued before the click, because click() does not return while the modal window is open. The
    // timer fires inside that window's event loop, collects name, first product and row count, and
    // closes the window so the test can go on.
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen << modal->objectName();
        if (auto* grid = modal->findChild<QAbstractItemView*>("gridProdutos")) {
            const QAbstractItemModel* m = grid->model();
            // The column is found by its heading, so the check doesn't depend on the order of the
            // columns.
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Produto"))
                    seen << m->index(0, c).data().toString();
            seen << QString::number(m->rowCount());
        }
        modal->close();
    });
    child<QPushButton>(n.page(0), "sBitBtn24")->click();
    QCOMPARE(n.w->state().LicitacaoAtual, QStringLiteral("PE-1/2026"));
    QCOMPARE(seen, (QStringList{"TForm99", "Cimento", "1"}));
}

void TestNavigation::completionInTheEntityField()
{
    Navigator n("A");
    QLineEdit edit;
    edit.setText("Constr");
    // The flag picks the source of names: true completes entities, false units. The six typed
    // letters stay, and the added rest is selected from position 6, so the next key overwrites it.
    n.w->contractPages()->completeName(&edit, true);
    QCOMPARE(edit.text(), QStringLiteral("Construtora Horizonte Ltda"));
    QCOMPARE(edit.selectionStart(), 6);
    QCOMPARE(edit.selectedText(), QStringLiteral("utora Horizonte Ltda"));
    // Typing on replaces the proposal; a unit not granted is never proposed.
    QLineEdit unit;
    unit.setText("Sa");
    n.w->contractPages()->completeName(&unit, false);
    QCOMPARE(unit.text(), QStringLiteral("Sa"));
    unit.setText("Ob");
    n.w->contractPages()->completeName(&unit, false);
    QCOMPARE(unit.text(), QStringLiteral("Obras"));
    // Typed into the page's entity field once it is writable: completion on each key, erasing
    // stays possible, Esc empties the contract's entity.
    auto* entity = child<QLineEdit>(n.page(1), "DBEdit10");
    n.w->Notebook1()->setCurrentIndex(1);
    auto* binder = entity->findChild<FieldBinder*>();
    QVERIFY(binder);
    // The field is opened for writing through its binder, since the binder decides whether it is
    // locked. It is locked again at the end of this part.
    binder->setReadOnly(false);
    entity->setFocus();
    entity->clear();
    // The proposal is made anew on each key: "C" already gives the full name, "o" replaces the
    // selected rest, and after "n" the selection starts at position 3.
    QTest::keyClicks(entity, "Con");
    QCOMPARE(entity->text(), QStringLiteral("Construtora Horizonte Ltda"));
    QCOMPARE(entity->selectedText(), QStringLiteral("strutora Horizonte Ltda"));
    // Backspace removes the selected rest. Completing again at this point would bring it straight
    // back and make erasing impossible.
    QTest::keyClick(entity, Qt::Key_Backspace);
    QCOMPARE(entity->text(), QStringLiteral("Con"));
    QTest::keyClick(entity, Qt::Key_Escape);
    QVERIFY(n.contract()->isNull("ENTIDADE"));
    // Takes back the emptied entity, so the change is not stored.
    n.contract()->cancel();
    binder->setReadOnly(true);
    // A locked field is left alone.
    QLineEdit locked;
    locked.setText("Constr");
    locked.setReadOnly(true);
    n.w->contractPages()->completeName(&locked, true);
    QCOMPARE(locked.text(), QStringLiteral("Constr"));
}

// The class is defined in this source file, so the moc output has to be included here for its
// slots to be found and linked.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
