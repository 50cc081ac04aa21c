/*
 * Exercises the contracts overview window with seeded databases: its six counts, the list panels
 * behind them, the search with its details, the PDFs it writes and the windows it opens. Each test
 * builds its own SessionFixture, fills it, sets a user where the default one will not do, and then
 * drives the window by mouse, keys or direct calls. Most expected values follow from the five
 * contracts of fillOverview(), so a change there shifts the figures in several tests at once. The
 * last three tests open the window through WindowRegistry, where the call blocks until the window
 * closes; their clicks are therefore queued on a timer beforehand.
 */
#include "ContractsOverview.h"
#include "ContractsOverviewWindow.h"
#include "PhaseAndOverviewWindows.h"
#include "ReadBack.h"
#include "Screenshot.h"
#include "SessionFixture.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

// The window catalogue's registration of the contract lists.
void registerContractListWindows(WindowRegistry& registry);

using namespace ContractsOverview;

namespace {

// Read once at program start, so the end dates stored by fillOverview() and the dates expected
// later are measured from the same day.
const QDate kToday = QDate::currentDate();

// Inserts one REGISTRO row. A null fim stores a contract without an end date, and an empty objeto
// is stored as NULL. A failing QVERIFY here returns only from this helper; the calling test is
// marked as failed but runs on.
void addContract(TestDatabase& db, int ano, const QString& contrato, const QString& entidade, const QString& unidade,
                 int ativo, const QVariant& fim, const QString& objeto = {})
{
    // The start date is fixed to 10 January of ano, which the PDF test relies on when it looks for
    // "10/01/2023". The object text goes in as Latin-1 bytes, not as a string.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, ATIVO, DTINICIO, "
                                   "DTFINAL, TIPO, PROCESSO2, OBJETO) VALUES (?, ?, ?, ?, ?, ?, ?, 'Serviço', 'P-1', ?)"),
                    {ano, contrato, entidade, unidade, ativo, QDate(ano, 1, 10), fim,
                     objeto.isEmpty() ? QVariant() : QVariant(objeto.toLatin1())}));
}

// Five contracts in two units, five entities (one without contracts), and "maria", who sees
// only the unit "Sede".
void fillOverview(TestDatabase& db)
{
    // Ten days back and a hundred ahead keep both dates clear of today, so no expected result
    // depends on whether a contract ending today counts as expired.
    const QVariant past = kToday.addDays(-10), future = kToday.addDays(100);
    addContract(db, 2020, QStringLiteral("1/2020"), QStringLiteral("Alfa"), QStringLiteral("Sede"), 0, future,
                QStringLiteral("Frota de veiculos"));
    addContract(db, 2020, QStringLiteral("2/2020"), QStringLiteral("Beta"), QStringLiteral("Sede"), 0, past);
    // ATIVO 1 marks a closed contract. Its end is past too, yet the tests expect it only under
    // closed, not under expired.
    addContract(db, 2021, QStringLiteral("3/2021"), QStringLiteral("Gama"), QStringLiteral("Filial"), 1, past);
    // ATIVO 999 marks a suspended contract, which still belongs to the active ones and, with its
    // past end, to the expired ones.
    addContract(db, 2021, QStringLiteral("4/2021"), QStringLiteral("Alfa"), QStringLiteral("Sede"), 999, past);
    // Without an end date a contract stays active and is not expected among the expired.
    addContract(db, 2022, QStringLiteral("5/2022"), QStringLiteral("Delta"), QStringLiteral("Filial"), 0, QVariant());
    // "Omega" gets no contract on purpose: it separates the entity count, which includes it, from
    // the entity list, which leaves it out.
    for (const char* e : {"Alfa", "Beta", "Gama", "Delta", "Omega"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ENTIDADE (ENTIDADE, TIPO) VALUES (?, 'Fornecedor')"),
                        {QString::fromLatin1(e)}));
    // Each RESTRITO row grants a user one unit. The row matters only for user types other than
    // "A"; an administrator named "maria" still sees both units.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('maria', 'Sede')")));
}

// Changes only the session state, so it also works while a window is open; searchAndDetails() uses
// that to switch users between two searches.
void asUser(SessionFixture& f, const QString& name, const QString& type)
{
    f.session->state.UsuarioNome = name;
    f.session->state.UsuarioTipo = type;
}

// Collects one field over the rows in dataset order, so a comparison with the result checks the
// sorting as well as the content. An empty dataset gives an empty list.
QStringList column(Dataset* d, const QString& field)
{
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->value(r, d->fieldIndex(field)).toString();
    return out;
}

// Double-clicks a row of a grid as the user does.
void doubleClickRow(QTableView* grid, int row)
{
    // visualRect() answers in viewport coordinates, which is why the events go to the viewport and
    // not to the grid. Column 1 has to be visible, as a hidden column has an empty rectangle.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    // The plain click comes first, as with a real mouse, so that the row is already current when
    // the double click arrives.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestOverview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_data();
    void counts();
    void lists_data();
    void lists();
    void searchAndDetails();
    void pdfOfThirtyOneRowsHasTwoPages();
    void entityPdfListsTheEntitiesShown();
    void unwritablePdfIsTold();
    void doubleClickHandsTheContractBack();
    void entityDoubleClickOpensTheEntityRegister();
    void reportsButtonOpensTheContractLists();
};

// Qt Test calls this once and then runs counts() for each row, with a new fixture each time.
void TestOverview::counts_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVector<qint64>>("expected");   // contracts, active, expired, closed, suspended, entities
    // Of the five contracts only 3/2021 is closed, leaving 4 active. Three ends are past, but
    // 3/2021 does not count as expired, leaving 2. Omega is among the 5 entities.
    QTest::newRow("administrator") << "gestor" << "A" << QVector<qint64>{5, 4, 2, 1, 1, 5};
    // The suspended 4/2021 with a past end counts as active, expired and suspended.
    QTest::newRow("restricted") << "maria" << "U" << QVector<qint64>{3, 3, 2, 0, 1, 5};
    // A user without a RESTRITO row sees no contract at all, not every contract. The entity count
    // stays 5 because it does not depend on the units.
    QTest::newRow("no unit granted") << "joao" << "C" << QVector<qint64>{0, 0, 0, 0, 0, 5};
}

// Compares the numbers twice, in the counts() structure and in the labels, so that a right figure
// shown under the wrong heading is caught as well.
void TestOverview::counts()
{
    QFETCH(QString, user);
    QFETCH(QString, type);
    QFETCH(QVector<qint64>, expected);
    SessionFixture f;
    fillOverview(f.db);
    asUser(f, user, type);
    ContractsOverviewWindow w(*f.session);
    w.show();
    const Counts& c = w.counts();
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    QCOMPARE((QVector<qint64>{c.contratos, c.ativos, c.vencidos, c.encerrados, c.suspensos, c.entidades}), expected);
    // The labels are numbered in the same order as the expected values, from contracts at 0 to
    // entities at 5.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w.countLabel(i)->text(), QString::number(expected[i]));
    if (type == QLatin1String("A"))
        saveScreenshot(w, QStringLiteral("TForm5.png"));
}

// In the restricted rows 3/2021 and 5/2022 drop out because they belong to "Filial", and with them
// the entities Gama and Delta.
void TestOverview::lists_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("rows");   // CONTRATO, or ENTIDADE for the entity list
    QTest::newRow("all") << "A" << int(List::Geral) << QStringList{"1/2020", "2/2020", "3/2021", "4/2021", "5/2022"};
    QTest::newRow("active") << "A" << int(List::Ativos) << QStringList{"1/2020", "2/2020", "4/2021", "5/2022"};
    QTest::newRow("expired") << "A" << int(List::Vencidos) << QStringList{"2/2020", "4/2021"};
    QTest::newRow("closed") << "A" << int(List::Encerrados) << QStringList{"3/2021"};
    QTest::newRow("suspended") << "A" << int(List::Suspensos) << QStringList{"4/2021"};
    // Four names although the count says 5: the list holds only entities that have a contract the
    // user may see, so Omega is absent.
    QTest::newRow("entities") << "A" << int(List::Entidades) << QStringList{"Alfa", "Beta", "Delta", "Gama"};
    QTest::newRow("all, restricted") << "U" << int(List::Geral) << QStringList{"1/2020", "2/2020", "4/2021"};
    QTest::newRow("closed, restricted") << "U" << int(List::Encerrados) << QStringList{};
    QTest::newRow("entities, restricted") << "U" << int(List::Entidades) << QStringList{"Alfa", "Beta"};
}

// The user is "maria" in every row, so the type alone decides whether her restriction to "Sede"
// applies.
void TestOverview::lists()
{
    QFETCH(QString, type);
    QFETCH(int, list);
    QFETCH(QStringList, rows);
    SessionFixture f;
    fillOverview(f.db);
    asUser(f, QStringLiteral("maria"), type);
    ContractsOverviewWindow w(*f.session);
    w.show();
    const List l = List(list);
    QVERIFY(w.findChild<QStackedWidget*>(QStringLiteral("Notebook1"))->currentIndex() == 0);
    // The list values start at 0 and the button names at 1, so list 0 is opened by ConerBtn1. The
    // closing buttons below follow the same numbering.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("ConerBtn%1").arg(list + 1)), Qt::LeftButton);
    QVERIFY(w.listPanel(l)->isVisible());
    Dataset* d = w.listRows(l);
    QCOMPARE(column(d, l == List::Entidades ? QStringLiteral("ENTIDADE") : QStringLiteral("CONTRATO")), rows);
    if (l == List::Geral && type == QLatin1String("A")) {
        QTableView* grid = w.listGrid(l);
        QStringList headers;
        // Walks the header by visual position and maps each to its model column, so the check
        // covers the order the user sees and skips hidden columns.
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, (QStringList{"Unidade Negócio", "Ano", "Contrato", "Entidade", "Tipo", "Dt Início", "Dt Término"}));
        saveScreenshot(w, QStringLiteral("TForm5-list.png"));
    }
    // "Fecha" of the panel returns to the counts.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("sBitBtn%1").arg(list + 1)), Qt::LeftButton);
    QVERIFY(!w.listPanel(l)->isVisible());
}

// Starts with the fixture's own user, who sees both units, and switches to the restricted one
// halfway without building a new window.
void TestOverview::searchAndDetails()
{
    SessionFixture f;
    fillOverview(f.db);
    ContractsOverviewWindow w(*f.session);
    w.show();
    QCOMPARE(w.searchRows()->recordCount(), 5);   // an empty text lists every contract
    // "gam" matches the entity Gama from its beginning and in another case. The contract has ATIVO
    // 1, hence the phase "ENCERRADO" and the end date ten days back.
    QTest::keyClicks(w.searchEdit(), QStringLiteral("gam"));
    QCOMPARE(column(w.searchRows(), QStringLiteral("CONTRATO")), QStringList{"3/2021"});
    QCOMPARE(w.phaseLabel()->text(), QStringLiteral("Contrato ENCERRADO"));
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("DBEdit5"))->text(), kToday.addDays(-10).toString("dd/MM/yyyy"));
    // The object text is searched too, without case.
    w.searchEdit()->setText(QStringLiteral("VEICULOS"));
    QCOMPARE(column(w.searchRows(), QStringLiteral("CONTRATO")), QStringList{"1/2020"});
    QCOMPARE(w.phaseLabel()->text(), QStringLiteral("Contrato ATIVO"));
    // A restricted user does not find the other unit's contracts.
    asUser(f, QStringLiteral("maria"), QStringLiteral("U"));
    // The text matched for the first user and finds nothing now, because the restriction is read
    // at each search and not once when the window is built.
    w.searchEdit()->setText(QStringLiteral("gam"));
    QCOMPARE(w.searchRows()->recordCount(), 0);
    // With no row found the phase must go blank, or the label would still describe the contract of
    // the previous search.
    QVERIFY(w.phaseLabel()->text().isEmpty());
    // "Nova busca" clears the text.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("sButton1")), Qt::LeftButton);
    QVERIFY(w.searchEdit()->text().isEmpty());
    // An empty text lists everything the current user may see, which for "maria" is the three
    // contracts of "Sede".
    QCOMPARE(w.searchRows()->recordCount(), 3);
}

// A page takes 30 rows, so 31 is the smallest number that forces a second page and shows whether
// the headings are repeated there.
void TestOverview::pdfOfThirtyOneRowsHasTwoPages()
{
    SessionFixture f;
    // The padding to two digits gives N01 to N31, so the text order equals the numeric one and the
    // pattern below matches each number.
    for (int i = 1; i <= 31; ++i)
        addContract(f.db, 2023, QStringLiteral("N%1/2023").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Entidade %1").arg(i),
                    QStringLiteral("Sede"), 0, QDate(2024, 1, 1));
    ContractsOverviewWindow w(*f.session);
    QStringList ran;
    // Stands in for the program start, so no viewer opens during the test; the 0 returned reports
    // success. The recorded arguments show what would have been run.
    w.openRunner = [&ran](const QString& program, const QStringList& arguments) {
        ran << program << arguments;
        return 0;
    };
    w.show();
    w.openList(List::Geral);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("sBitBtn7")), Qt::LeftButton);
    const QString path = QDir(f.home.path()).filePath(QStringLiteral("Contratos_Geral.pdf"));
    QCOMPARE(ran, (QStringList{QStringLiteral("xdg-open"), path}));
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(f.prompter.shown().first().text, QStringLiteral("Arquivo salvo em ") + path);
    QCOMPARE(f.prompter.shown().first().caption, QStringLiteral("Arquivo salvo"));

    // With the variable set, the PDF is copied out for inspection. This has to happen before the
    // file is removed further down.
    if (!qEnvironmentVariableIsEmpty("VELMORA_GRAB_DIR"))
        QFile::copy(path, QDir(qEnvironmentVariable("VELMORA_GRAB_DIR")).filePath(QStringLiteral("Contratos_Geral.pdf")));
    // The extracted text separates pages by form feeds; skipping empty parts keeps a trailing one
    // from counting as a page.
    const QStringList pages = ReadBack::pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages) {
        QVERIFY(page.contains(QStringLiteral("CONTRATOS CADASTRADOS - GERAL")));
        QVERIFY(page.contains(QStringLiteral("EMPRESA MODELO")));
        QVERIFY(page.contains(QStringLiteral("UNIDADE DE NEGÓCIO")));
        QVERIFY(page.contains(QStringLiteral("DT TÉRMINO")));
    }
    const QRegularExpression number(QStringLiteral("N\\d\\d/2023"));
    QCOMPARE(pages[0].count(number), 30);
    QCOMPARE(pages[1].count(number), 1);
    QVERIFY(pages[1].contains(QStringLiteral("N31/2023")));
    QVERIFY(pages[1].contains(QStringLiteral("Entidade 31")));
    QVERIFY(pages[1].contains(QStringLiteral("10/01/2023")));
    QVERIFY(pages[1].contains(QStringLiteral("01/01/2024")));

    // A second PDF of the same opening is written the same way.
    QVERIFY(QFile::remove(path));
    // As the first file has just been deleted, the two pages read next can only come from this
    // call.
    QCOMPARE(w.criaPdf(List::Geral), path);
    QCOMPARE(ReadBack::pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 2);
}

// The PDF must follow the list on screen: Gama belongs to a unit "maria" may not see, and Omega
// has no contract.
void TestOverview::entityPdfListsTheEntitiesShown()
{
    SessionFixture f;
    fillOverview(f.db);
    asUser(f, QStringLiteral("maria"), QStringLiteral("U"));
    ContractsOverviewWindow w(*f.session);
    w.openRunner = [](const QString&, const QStringList&) { return 0; };
    w.show();
    w.openList(List::Entidades);
    const QString path = w.criaPdf(List::Entidades);
    QCOMPARE(path, QDir(f.home.path()).filePath(QStringLiteral("Entidades.pdf")));
    const QString text = ReadBack::pdfText(path);
    QVERIFY(text.contains(QStringLiteral("ENTIDADES CONTRATUAIS")));
    QVERIFY(text.contains(QStringLiteral("Alfa")));
    QVERIFY(text.contains(QStringLiteral("Beta")));
    QVERIFY(!text.contains(QStringLiteral("Gama")));
    QVERIFY(!text.contains(QStringLiteral("Omega")));
    // The type is printed once per entity row, so two occurrences confirm exactly two rows,
    // whatever their names.
    QCOMPARE(text.count(QStringLiteral("Fornecedor")), 2);
}

void TestOverview::unwritablePdfIsTold()
{
    SessionFixture f;
    fillOverview(f.db);
    ContractsOverviewWindow w(*f.session);
    bool opened = false;
    w.openRunner = [&opened](const QString&, const QStringList&) { opened = true; return 0; };
    w.show();
    w.openList(List::Ativos);
    // A folder in the file's place: it cannot be written.
    QVERIFY(QDir(f.home.path()).mkdir(QStringLiteral("Contratos_Ativos.pdf")));
    // An empty path is how criaPdf() reports failure. It must not start the viewer, must show one
    // error, and must take the wait cursor away again.
    QVERIFY(w.criaPdf(List::Ativos).isEmpty());
    QVERIFY(!opened);
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(f.prompter.shown().first().kind, QStringLiteral("error"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Covers three ways out of the window in turn, closing it, picking from a list and picking from
// the search, all on the same shared state.
void TestOverview::doubleClickHandsTheContractBack()
{
    SessionFixture f;
    fillOverview(f.db);
    WindowRegistry registry;
    registerPhaseAndOverviewWindows(registry);
    const WindowEntry* entry = registry.window(QStringLiteral("TForm5"));
    QVERIFY(entry && entry->open);
    QCOMPARE(entry->caption, QStringLiteral("Verificações"));
    QVERIFY(registry.window(QStringLiteral("TForm115")) && registry.window(QStringLiteral("TForm115"))->open);
    QCOMPARE(registry.window(QStringLiteral("TForm115"))->caption, QStringLiteral("Registra fases para o contrato"));

    SharedState& s = f.session->state;
    s.ContratoEscolhido = true;   // left over from an earlier pick: the opener clears it
    s.AnoAtual = 1999;
    // Closed with "Fecha": nothing picked.
    QTimer::singleShot(0, [] {
        // Runs inside the window's own event loop: the timer is queued before open(), which
        // returns only after the window has closed.
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w && w->objectName() == QLatin1String("TForm5"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("sButton3")), Qt::LeftButton);
    });
    WindowContext context{*f.session, nullptr};
    entry->open(context);
    QVERIFY(!s.ContratoEscolhido);
    // Closing without a pick clears the flag but leaves the earlier contract's fields alone, so
    // callers have to look at ContratoEscolhido first.
    QCOMPARE(s.AnoAtual, 1999);

    // A double click on a list row picks that contract and closes the window.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<ContractsOverviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        w->openList(ContractsOverview::List::Vencidos);
        // The expired list holds 2/2020 and 4/2021, so row 1 is 4/2021 of Alfa, the values checked
        // after open() returns.
        doubleClickRow(w->listGrid(ContractsOverview::List::Vencidos), 1);
    });
    entry->open(context);
    QVERIFY(s.ContratoEscolhido);
    QCOMPARE(s.AnoAtual, 2021);
    QCOMPARE(s.ContratoAtual, QStringLiteral("4/2021"));
    QCOMPARE(s.EntidadeAtual, QStringLiteral("Alfa"));

    // And so does one on the search result.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<ContractsOverviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        w->searchEdit()->setText(QStringLiteral("gama"));
        doubleClickRow(w->searchGrid(), 0);
    });
    entry->open(context);
    QVERIFY(s.ContratoEscolhido);
    QCOMPARE(s.ContratoAtual, QStringLiteral("3/2021"));
    QCOMPARE(s.EntidadeAtual, QStringLiteral("Gama"));
}

void TestOverview::entityDoubleClickOpensTheEntityRegister()
{
    SessionFixture f;
    fillOverview(f.db);
    WindowRegistry registry;
    registerPhaseAndOverviewWindows(registry);
    QString seen;
    QWidget* owner = nullptr;
    registry.setOpener(QStringLiteral("TForm4"), [&](WindowContext& c) {
        seen = c.state().EntidadeAtual;
        owner = c.owner;
    }, QStringLiteral("Cadastramento de Entidades Contratuais"));
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<ContractsOverviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        w->openList(ContractsOverview::List::Entidades);
        // Without a restriction the list runs Alfa, Beta, Delta, Gama, so row 1 hands over "Beta".
        doubleClickRow(w->listGrid(ContractsOverview::List::Entidades), 1);
        QVERIFY(w->isVisible());   // the overview stays open behind the register
        // "Relatórios" without its window: told, not opened.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("sButton2")), Qt::LeftButton);
        // Opening the register does not end the overview, so it is closed here; otherwise open()
        // below would not return.
        w->reject();
    });
    WindowContext context{*f.session, nullptr};
    registry.window(QStringLiteral("TForm5"))->open(context);
    QCOMPARE(seen, QStringLiteral("Beta"));
    QCOMPARE(owner ? owner->objectName() : QString(), QStringLiteral("TForm5"));
    // Choosing an entity is not choosing a contract: EntidadeAtual is set for the register while
    // the flag stays false.
    QVERIFY(!f.session->state.ContratoEscolhido);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("Esta função ainda não está disponível nesta versão do programa.")});
}

// With the contract lists registered, "Relatórios" opens them over the overview.
void TestOverview::reportsButtonOpensTheContractLists()
{
    SessionFixture f;
    fillOverview(f.db);
    WindowRegistry registry;
    registerPhaseAndOverviewWindows(registry);
    registerContractListWindows(registry);
    QString opened, owner;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<ContractsOverviewWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        // Queued before the click because the click itself blocks while the contract lists are
        // open. This inner timer fires in their event loop, where they are the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            QWidget* lists = QApplication::activeModalWidget();
            QVERIFY(lists);
            opened = lists->objectName();
            owner = lists->parentWidget() ? lists->parentWidget()->objectName() : QString();
            // Closing the lists lets the click below return, after which the overview can be
            // closed in turn.
            lists->close();
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("sButton2")), Qt::LeftButton);
        w->reject();
    });
    WindowContext context{*f.session, nullptr};
    registry.window(QStringLiteral("TForm5"))->open(context);
    QCOMPARE(opened, QStringLiteral("TForm8"));
    QCOMPARE(owner, QStringLiteral("TForm5"));
    QVERIFY(f.prompter.texts().isEmpty());
}

QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
