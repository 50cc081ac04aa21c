/*
 * Drives the commitment notes window of one contract and checks its totals, its list of movements,
 * the defaults of a new note, storing and the printed note. A test builds a Run, whose setUp
 * stores currencies, contract, notes and charges, then shows the contract and opens the window
 * over it. From there the test acts as a user would, through buttons and the session's note
 * dataset, and reads results back from the window, by SQL or from the text of the written PDF. The
 * window and the tests share that dataset, so its current record and edit state matter to both.
 * Setup must succeed before the window, the display or the dataset is used.
 */
#include "ReadBack.h"
#include "Screenshot.h"
#include "ContractSessionRun.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include "ChildEditor.h"
#include "CommitmentNotesWindow.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "display/ContractDisplay.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// These three values together are the contract's key; rows stored through Run::key and the
// session's current contract both take them from here.
const int kAno = 2024;
const QString kContrato = QStringLiteral("CT-3");
const QString kEntidade = QStringLiteral("ACME LTDA");
// The clock is fixed on this day. It differs from the default note date of 1 February, so a new
// note dated 3 June can only have taken the clock's date.
const QDate kToday(2024, 6, 3);

// One row to store in NOTAEMPENHO. Trailing arguments may be left out, so
// {QStringLiteral("Criação"), 1000} becomes note NE-1 of 01/02/2024 when it is the first
// unnumbered one.
struct Note {
    Note(const QVariant& e = {}, double v = 0, const QString& n = {}, const QDate& d = {})
        : evento(e), valor(v), numero(n), data(d) {}
    QVariant evento;   // null: no event
    double valor;
    QString numero;    // empty: NE-1, NE-2... in order
    QDate data;        // invalid: 01/02/2024
};

// One payment row for PAGEMPENHO. The number in empenho need not belong to a stored note, which
// the "SEM NOTA" case of totals uses.
struct Charge {
    QString notaFiscal;
    QString empenho;
    double valor;
};

// A session on a fresh database with the contract in hand opened as the main window opens it,
// and TForm85 over it; print-outs written as PDF files.
struct Run : ContractSessionRun<ChildEditor> {
    // Ids of the forms the window asked to open. Members of Run are destroyed before the base
    // destructor's body runs, so leaving the window to the base would let it outlive this list.
    QStringList opened;

    // The prefix turns previews into files in the database's folder, numbered by the prints
    // already made: note0.pdf, then note1.pdf.
    Run() : ContractSessionRun(kToday, QStringLiteral("note")) {}
    // The window goes first: closing it may still reach the lists above.
    ~Run() { window.reset(); }
    // Adds the contract's key to a row. The key is inserted last, so it replaces any ANO, CONTRATO
    // or ENTIDADE the caller passed.
    QVariantMap key(QVariantMap more = {}) const
    {
        more.insert(QStringLiteral("ANO"), kAno);
        more.insert(QStringLiteral("CONTRATO"), kContrato);
        more.insert(QStringLiteral("ENTIDADE"), kEntidade);
        return more;
    }
    // Stores the rows and then opens the window, which therefore finds them already there. The
    // first failed insert stops the later ones and the opening, and the result is false.
    bool setUp(double totalCt, const QList<Note>& notes, const QList<Charge>& charges, const QString& moeda = QStringLiteral("Real"))
    {
        // Both currencies are stored whatever moeda says, so a contract in "Dólar" has its
        // currency row too.
        bool ok = db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}})
               && db.insert(QStringLiteral("MOEDA"), {{"DESCRICAO", "Dólar"}, {"PLURAL", "Dólares"}, {"SIMBOLO", "US$"}})
               && db.insert(QStringLiteral("REGISTRO"),
                            key({{"TOTALCT", totalCt}, {"MOEDA", moeda}, {"UNIDADENEGOCIO", "Obras"},
                                 {"NATUREZADESP", "Serviços de terceiros"}, {"DTINICIO", QDate(2024, 1, 1)},
                                 {"DTFINAL", QDate(2024, 12, 31)}}));
        // Counts only the notes without a number of their own: unnumbered, "X", unnumbered gives
        // NE-1, X, NE-2.
        int n = 0;
        for (const Note& note : notes) {
            QVariantMap row = key({{"NUMERO", note.numero.isEmpty() ? QStringLiteral("NE-%1").arg(++n) : note.numero},
                                   {"VALOR", note.valor}, {"DATA", note.data.isValid() ? note.data : QDate(2024, 2, 1)}});
            // A null event leaves the column out of the insert, which is a different case from
            // storing an empty text.
            if (!note.evento.isNull())
                row.insert(QStringLiteral("EVENTO"), note.evento);
            ok = ok && db.insert(QStringLiteral("NOTAEMPENHO"), row);
        }
        for (const Charge& c : charges)
            ok = ok && db.insert(QStringLiteral("PAGEMPENHO"), key({{"NOTAFISCAL", c.notaFiscal}, {"EMPENHO", c.empenho},
                                                                    {"DATA", QDate(2024, 3, 1)}, {"VALOR", c.valor}}));
        return ok && open();
    }
    bool open()
    {
        // MostraContrato is given no key, so the contract in hand has to be in the session's state
        // before it is called.
        SharedState& s = session->state;
        s.AnoAtual = kAno;
        s.ContratoAtual = kContrato;
        s.EntidadeAtual = kEntidade;
        display = std::make_unique<ContractDisplay>(*session);
        QString error;
        if (!display->MostraContrato(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // The unique_ptr takes ownership of the created window. The callback stands in for the
        // program's form opener: it notes the id and opens nothing.
        window.reset(createCommitmentNotesWindow(*session, [this](const QString& id, QWidget*) { opened << id; }));
        showWindow(*window);
        return true;
    }
    // The session's own dataset, not a copy: moving its record here changes the note that the
    // window's controls act on.
    Dataset* notes() const { return session->DM()->TblNotaEmpenho; }
    // The window is held as a ChildEditor, so the shown text is fetched through the static
    // function of CommitmentNotesWindow.
    QString total(const char* name) { return CommitmentNotesWindow::shownTotal(*window, QLatin1String(name)); }
    void click(const char* name)
    {
        // QVERIFY returns without a value on failure, so a helper using it has to be void.
        QPushButton* b = button(*window, name);
        QVERIFY(b);
        b->click();
    }
};

} // namespace

// The macro specialises a Qt template and so must stand outside the unnamed namespace. It lets the
// test table carry these lists as columns.
Q_DECLARE_METATYPE(QList<Note>)
Q_DECLARE_METATYPE(QList<Charge>)

class CommitmentNotesTest : public QObject {
    Q_OBJECT

private slots:
    // Credit is the sum of creations and reinforcements, debit that of annulments and charges, and
    // balance is credit less debit. Still to commit is the contract's total less the credit alone.
    void totals_data()
    {
        QTest::addColumn<double>("totalCt");
        QTest::addColumn<QList<Note>>("notes");
        QTest::addColumn<QList<Charge>>("charges");
        QTest::addColumn<QStringList>("expected");   // credit, debit, balance, still to commit
        const QList<Charge> none;
        // Credit 1000 + 200 = 1200, debit 150 + 300 + 100 = 550, balance 650. Still to commit is
        // 2000 - 1200 = 800: the annulled 150 is not given back.
        QTest::newRow("created, reinforced, annulled and charged")
            << 2000.0
            << QList<Note>{{QStringLiteral("Criação"), 1000}, {QStringLiteral("Reforço"), 200}, {QStringLiteral("Anulação"), 150}}
            << QList<Charge>{{"NF-1", "NE-1", 300}, {"NF-2", "NE-2", 100}}
            << QStringList{"R$ 1,200.00", "R$ 550.00", "R$ 650.00", "R$ 800.00"};
        // Blanks on either side of the event are ignored: 100 is credit and 40 debit, leaving 60.
        QTest::newRow("events with blanks around them")
            << 1000.0 << QList<Note>{{QStringLiteral(" Reforço "), 100}, {QStringLiteral("Anulação  "), 40}} << none
            << QStringList{"R$ 100.00", "R$ 40.00", "R$ 60.00", "R$ 900.00"};
        QTest::newRow("no event counts as a credit")
            << 1000.0 << QList<Note>{{QVariant(), 500}} << none << QStringList{"R$ 500.00", "R$ 0.00", "R$ 500.00", "R$ 500.00"};
        // Letter case does matter: neither note enters a sum, so the whole 1000 is still to
        // commit.
        QTest::newRow("an event of another case counts nowhere")
            << 1000.0 << QList<Note>{{QStringLiteral("anulação"), 70}, {QStringLiteral("CRIAÇÃO"), 30}} << none
            << QStringList{"R$ 0.00", "R$ 0.00", "R$ 0.00", "R$ 1,000.00"};
        // A charge counts by belonging to the contract, not by matching a note: 10 + 5.50 = 15.50,
        // though "SEM NOTA" is no note's number. Charges leave the amount still to commit at 500 -
        // 400 = 100.
        QTest::newRow("charges of any invoice and any number")
            << 500.0 << QList<Note>{{QStringLiteral("Criação"), 400}}
            << QList<Charge>{{"NF-9", "NE-1", 10}, {"NF-8", "SEM NOTA", 5.5}}
            << QStringList{"R$ 400.00", "R$ 15.50", "R$ 384.50", "R$ 100.00"};
    }
    void totals()
    {
        QFETCH(double, totalCt);
        QFETCH(QList<Note>, notes);
        QFETCH(QList<Charge>, charges);
        QFETCH(QStringList, expected);
        Run run;
        QVERIFY(run.setUp(totalCt, notes, charges));
        QCOMPARE(run.window->objectName(), QStringLiteral("TForm85"));
        const QStringList shown{run.total("TotalCriadas"), run.total("TotalAnuladas"), run.total("TotalSaldo"),
                                run.total("TotalParaEmpenhar")};
        QCOMPARE(shown, expected);
    }

    // The grid merges notes and charges into one list by date, marking credits C and debits D.
    void movementsAndTheirKind()
    {
        Run run;
        // NE-B is stored before NE-A with the same date, and the earlier NE-C last, so the order
        // of insertion cannot pass for the expected order.
        QVERIFY(run.setUp(1000, {{QVariant(), 10, QStringLiteral("NE-B"), QDate(2024, 2, 1)},
                                 {QStringLiteral("Anulação"), 5, QStringLiteral("NE-A"), QDate(2024, 2, 1)},
                                 {QStringLiteral("Reforço"), 7, QStringLiteral("NE-C"), QDate(2024, 1, 5)}},
                          {{"NF-1", "NE-B", 3}}));
        auto* grid = run.window->findChild<QTableView*>(QStringLiteral("GridNotas"));
        QVERIFY(grid);
        QAbstractItemModel* m = grid->model();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // NE-C leads by date, and NE-A precedes NE-B by number within 1 February. The charge
        // appears as "Pagamento" with the note's number, not the invoice's, and the note without
        // an event keeps an empty first cell.
        QCOMPARE(rows, (QStringList{"Reforço|05/01/2024|NE-C|7.00|C", "Anulação|01/02/2024|NE-A|5.00|D",
                                    "|01/02/2024|NE-B|10.00|C", "Pagamento|01/03/2024|NE-B|3.00|D"}));
        // The notes' own kind, as the list page shows it.
        Dataset* n = run.notes();
        QStringList kinds;
        for (n->first(); !n->eof(); n->next())
            kinds << n->asString(QStringLiteral("NUMERO")) + QLatin1Char('=') + n->asString(QStringLiteral("TIPO"));
        // The dataset runs by number, unlike the grid, and holds no charges.
        QCOMPARE(kinds, (QStringList{"NE-A=D", "NE-B=C", "NE-C=C"}));
    }

    void newNoteDefaults()
    {
        Run run;
        // One note is stored beforehand because a contract without notes already opens in edit,
        // which would blur what the click on "Novo" did.
        QVERIFY(run.setUp(1000, {{QStringLiteral("Criação"), 100}}, {}));
        run.click("Novo");
        Dataset* n = run.notes();
        QCOMPARE(n->state(), Dataset::State::Insert);
        QCOMPARE(n->asInteger(QStringLiteral("ANO")), qint64(kAno));
        QCOMPARE(n->asString(QStringLiteral("CONTRATO")), kContrato);
        QCOMPARE(n->asString(QStringLiteral("ENTIDADE")), kEntidade);
        QCOMPARE(n->asDate(QStringLiteral("DATA")), kToday);
        QCOMPARE(n->asString(QStringLiteral("CONVENIOSN")), QStringLiteral("N"));
        QCOMPARE(n->asString(QStringLiteral("EVENTO")), QStringLiteral("Criação"));
        // The nature of expense and both unit fields are copied from the contract's row written by
        // setUp.
        QCOMPARE(n->asString(QStringLiteral("NATUREZADESPESA")), QStringLiteral("Serviços de terceiros"));
        QCOMPARE(n->asString(QStringLiteral("UG")), QStringLiteral("Obras"));
        QCOMPARE(n->asString(QStringLiteral("UGR")), QStringLiteral("Obras"));
        saveScreenshot(*run.window, QStringLiteral("TForm85.png"));
    }

    void anEventClickIsStoredAtOnce()
    {
        Run run;
        QVERIFY(run.setUp(1000, {{QStringLiteral("Criação"), 100}, {QStringLiteral("Criação"), 40}}, {}));
        // The radio button changes the current note, so NE-2 must be made current before the
        // click.
        QVERIFY(run.notes()->locate(QStringLiteral("NUMERO"), QStringLiteral("NE-2")));
        QCOMPARE(run.total("TotalCriadas"), QStringLiteral("R$ 140.00"));
        auto* annul = run.window->findChild<QRadioButton*>(QStringLiteral("EVENTO2"));
        QVERIFY(annul);
        annul->click();
        // Read by SQL, so the change must have reached the table and not only the dataset's
        // buffer.
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT EVENTO FROM NOTAEMPENHO WHERE NUMERO = 'NE-2'")).toString(),
                 QStringLiteral("Anulação"));
        // The 40 moves from one side to the other: credit 140 becomes 100 and debit becomes 40.
        QCOMPARE(run.total("TotalCriadas"), QStringLiteral("R$ 100.00"));
        QCOMPARE(run.total("TotalAnuladas"), QStringLiteral("R$ 40.00"));
        // The immediate store does not end the edit; the user can go on with the same note.
        QVERIFY(run.notes()->isEditing());
    }

    // A save that the database refuses must tell the user and lose nothing typed: the dataset
    // stays in insert with its values, and the table keeps its single row.
    void aRefusedDuplicateIsShownAndKept()
    {
        Run run;
        QVERIFY(run.setUp(1000, {{QStringLiteral("Criação"), 100}}, {}));
        run.click("Novo");
        Dataset* n = run.notes();
        QVERIFY(n->setValue(QStringLiteral("NUMERO"), QStringLiteral("NE-1")));
        QVERIFY(n->setValue(QStringLiteral("VALOR"), 55));
        // Forgets earlier messages, so that whatever is shown below comes from this save.
        run.prompter.clear();
        run.click("BitBtnGrava");
        QVERIFY(!run.prompter.shown().isEmpty());
        QCOMPARE(n->state(), Dataset::State::Insert);
        QCOMPARE(n->asString(QStringLiteral("NUMERO")), QStringLiteral("NE-1"));
        QCOMPARE(n->asMoney(QStringLiteral("VALOR")), Money::fromInt(55));
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT COUNT(*) FROM NOTAEMPENHO")).toInt(), 1);
        // Given its own number, the same note is stored.
        QVERIFY(n->setValue(QStringLiteral("NUMERO"), QStringLiteral("NE-2")));
        run.click("BitBtnGrava");
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT VALOR FROM NOTAEMPENHO WHERE NUMERO = 'NE-2'")).toDouble(), 55.0);
        // The total follows the successful save: 100 + 55 = 155.
        QCOMPARE(run.total("TotalCriadas"), QStringLiteral("R$ 155.00"));
    }

    void thePrintedNoteTicksOneBox_data()
    {
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("Reforço") << "Reforço" << "REFORÇO";
        QTest::newRow("Anulação") << "Anulação" << "ANULAÇÃO";
        QTest::newRow("Criação") << "Criação" << "CRIAÇÃO";
    }
    void thePrintedNoteTicksOneBox()
    {
        QFETCH(QString, evento);
        QFETCH(QString, ticked);
        Run run;
        // The contract is in dollars on purpose: only then does the check for reais at the end
        // distinguish a fixed currency from the contract's.
        QVERIFY(run.setUp(1000, {{evento, 1250.5}}, {}, QStringLiteral("Dólar")));
        // Set once the window is open, so the print has to pick up a value changed after opening.
        QVERIFY(run.db.exec(QStringLiteral("UPDATE CONFIGURA SET CNPJ = '11.222.333/0001-44'")));
        run.click("BitBtnImprime");
        QCOMPARE(run.pdfs.size(), 1);
        const QString text = ReadBack::pdfText(run.pdfs.last());
        for (const QString& box : {QStringLiteral("CRIAÇÃO"), QStringLiteral("REFORÇO"), QStringLiteral("ANULAÇÃO")}) {
            // A box is ticked when an X stands before its label with at most white space between.
            // Testing all three labels also proves the other two boxes empty.
            const bool isTicked = text.contains(QRegularExpression(QStringLiteral("X\\s*") + box));
            QVERIFY2(isTicked == (box == ticked), qPrintable(box + QLatin1Char('\n') + text));
        }
        for (const char* part : {"NOTA DE EMPENHO", "IDENTIFICAÇÃO", "UNIDADE GESTORA", "NE-1", "01/02/2024", "CREDOR",
                                 "ACME LTDA", "1,250.50", "CLASSIFICAÇÃO", "NATUREZA DA DESPESA", "ORDENADOR DE DESPESA",
                                 "SECRETÁRIO DE FINANÇAS E CONTABILIDADE", "____/____/", "11.222.333/0001-44"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // In reais, whatever the contract's currency.
        QVERIFY2(text.contains(QStringLiteral("REAIS"), Qt::CaseInsensitive), qPrintable(text));
        // Ignoring case does not ignore accents, so both spellings are looked for.
        QVERIFY(!text.contains(QStringLiteral("DÓLAR"), Qt::CaseInsensitive) && !text.contains(QStringLiteral("DOLAR"), Qt::CaseInsensitive));
    }

    // The window asks for the unit register by id through the callback given in open(), so the
    // test sees the request without that form being built.
    void theUnitRegisterOpensThroughTheRegistry()
    {
        Run run;
        QVERIFY(run.setUp(1000, {}, {}));
        auto* b = run.window->findChild<QAbstractButton*>(QStringLiteral("BtnUnidades"));
        QVERIFY(b);
        QCOMPARE(b->toolTip(), QStringLiteral("Cadastramento de Unidades de Negócio"));
        b->click();
        QCOMPARE(run.opened, QStringList{QStringLiteral("TForm11")});
        // A contract without notes starts one in edit, with the contract's key.
        QVERIFY(run.notes()->isEditing());
        QCOMPARE(run.notes()->asString(QStringLiteral("CONTRATO")), kContrato);
    }
};

// The tests use real widgets and so need a main with a full application object. The moc file is
// included below because the test class is declared in this source file.
QTEST_MAIN(CommitmentNotesTest)
#include "tst_commitmentnotes.moc"
