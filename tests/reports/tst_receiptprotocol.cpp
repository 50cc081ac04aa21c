/*
 * Checks the receipt protocol end to end: how protocol numbers are taken, how contracts get onto
 * the window's list, and what a print writes to PROTOCOLO. The window tests build a Fixture, call
 * connect() to fill and open the database, and only then create a ReceiptProtocolWindow on its
 * session. From there a number is taken, contracts are typed and the receipt is printed, with
 * messages and questions going to a scripted prompter and the preview going to a PDF. The two
 * numbering tests skip the window and call ReceiptProtocol::takeNumber on separate connections.
 * Prompter, clock and preview handler are process-wide, so one Fixture must end before the next
 * begins.
 */
#include "ReadBack.h"
#include "ReceiptProtocolWindow.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "protocol/ReceiptProtocol.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QStringEncoder>
#include <thread>
#include <tuple>

namespace {

// The 27 seconds are deliberate input: the window shows 09:41 and the stored HORA is compared with
// 09:41:00, so a test fails if seconds leak through.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 41, 27));

// A session on a fresh database with three contracts: "C-1" under two years, "C-2" and "C-3"
// in other business units.
struct Fixture {
    // Declared before the session because members are destroyed in reverse order: the database
    // outlives the session that is connected to it.
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    int previews = 0;

    Fixture()
    {
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
        Clock::setFixed(kNow);
        // Replaces the on-screen preview with a PDF write, whose result goes back to the caller as
        // the preview's outcome. The lambda captures this, so it must not stay installed after the
        // Fixture is gone.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            ++previews;
            return r.writePdf(pdf());
        });
    }
    ~Fixture()
    {
        // The handler goes first because it points at this object; the session closes its
        // databases while the prompter and the clock are still in place.
        setReportPreviewHandler({});
        session.FechaBases();
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    QString pdf() const { return dir.filePath(QStringLiteral("protocolo.pdf")); }
    // Fills the tables, then logs in: type "A" becomes user gestor, another type becomes operador,
    // the user named in RESTRITO. Returns false at the first insert that fails, so callers wrap it
    // in QVERIFY.
    bool connect(const QString& tipo = QStringLiteral("A"))
    {
        // OBJETO is stored as windows-1252 bytes, not as text: the "â" of "Vigilância" goes in as
        // one byte instead of the two it has in UTF-8. The print test later looks for the accented
        // word in the PDF, which covers the decoding.
        for (const auto& [ano, contrato, unidade, objeto] :
             {std::tuple{2025, "C-1", "U1", "Limpeza predial"}, std::tuple{2026, "C-1", "U1", "Limpeza predial 2026"},
              std::tuple{2026, "C-2", "U2", "Vigilância"}, std::tuple{2026, "C-3", "U1", "Manutenção"}})
            if (!db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), ano}, {QStringLiteral("CONTRATO"), QLatin1String(contrato)},
                                                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa Serviços")},
                                                        {QStringLiteral("TIPO"), QStringLiteral("Serviço")},
                                                        {QStringLiteral("UNIDADENEGOCIO"), QLatin1String(unidade)},
                                                        {QStringLiteral("OBJETO"), QVariant(QByteArray(QStringEncoder("windows-1252").encode(QString::fromUtf8(objeto))))}}))
                return false;
        if (!db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('operador', 'U1')")))
            return false;
        // Path and user are set before ConectaBases so that they are already in the session state
        // when it connects.
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = tipo == QLatin1String("A") ? QStringLiteral("gestor") : QStringLiteral("operador");
        session.state.UsuarioTipo = tipo;
        return session.ConectaBases();
    }
    int rows(int protocolo)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PROTOCOLO WHERE PROTOCOLO = ?"), {protocolo}).toInt();
    }
};

// Gives the rows in table order as contract/year, for example "C-3/2026", so one comparison covers
// content, count and order.
QStringList listed(const MemoryTable& list)
{
    QStringList out;
    for (int r = 0; r < list.recordCount(); ++r)
        out << list.value(r, list.fieldIndex(QStringLiteral("CONTRATO"))).toString() + QLatin1Char('/')
                + list.value(r, list.fieldIndex(QStringLiteral("ANO"))).toString();
    return out;
}

// Calls AdicionaContrato directly instead of sending keys, so the edit's focus and key handling
// play no part in the tests that use it.
void type(ReceiptProtocolWindow& w, const QString& contrato)
{
    w.contractEdit()->setText(contrato);
    w.AdicionaContrato();
}

// The name must match the button's object name in the window: findChild returns null otherwise,
// and callers click the result at once.
QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestReceiptProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbering_data();
    void numbering();
    void twoServerConnectionsTakeNumbersAtOnce();
    void listRules();
    void restrictedUser();
    void printRecordsWhatIsNew();
    void removingRecordedAndListedContracts();
    void badTimeRecordsNothing_data();
    void badTimeRecordsNothing();
};

// "taken" holds the numbers expected by the first and the second connection. With 7 and 41
// recorded the next is 42: the highest number counts, not the two rows.
void TestReceiptProtocol::numbering_data()
{
    QTest::addColumn<QVariantList>("recorded");
    QTest::addColumn<bool>("olderDatabase");
    QTest::addColumn<QList<int>>("taken");
    QTest::newRow("empty table") << QVariantList{} << false << QList<int>{1, 2};
    QTest::newRow("after 41") << QVariantList{7, 41} << false << QList<int>{42, 43};
    QTest::newRow("database without the sequence") << QVariantList{41} << true << QList<int>{42, 43};
}

// Numbers come from the sequence raised past the highest protocol: two users who ask before
// either records still get different numbers.
void TestReceiptProtocol::numbering()
{
    QFETCH(QVariantList, recorded);
    QFETCH(bool, olderDatabase);
    QFETCH(QList<int>, taken);
    TestDatabase t;
    for (const QVariant& n : recorded)
        QVERIFY(t.insert(QStringLiteral("PROTOCOLO"), {{QStringLiteral("PROTOCOLO"), n}, {QStringLiteral("CONTRATO"), QStringLiteral("C-9")}}));
    if (olderDatabase)
        QVERIFY(t.exec(QStringLiteral("DROP SEQUENCE PROTOCOLO_NUMERO")));
    // Both connections are open before a number is taken, and neither inserts a row in between.
    // Reading the highest protocol plus one would therefore give 42 twice; the sequence gives 42
    // and 43.
    QSqlDatabase first = t.connect();
    QSqlDatabase second = t.connect();
    QString error;
    QCOMPARE(ReceiptProtocol::takeNumber(first, &error), taken[0]);
    QCOMPARE(ReceiptProtocol::takeNumber(second, &error), taken[1]);
    // In the row that dropped the sequence this shows it exists again, and exactly once, after
    // both calls.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'PROTOCOLO_NUMERO'")).toInt(), 1);
}

void TestReceiptProtocol::twoServerConnectionsTakeNumbersAtOnce()
{
    const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");
    if (host.isEmpty()) {
        // On CI a missing server is a failure, since a skip would let the concurrency check drop
        // out unnoticed.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("CI must run the server test: scripts/test.sh starts a server and sets VELMORA_TEST_FB_SERVER");
        QSKIP("VELMORA_TEST_FB_SERVER is not set (scripts/test.sh starts a server and sets it)");
    }
    QTemporaryDir dir(QStringLiteral("/tmp/velmora-server-XXXXXX"));
    // Lets a server process running under another account enter the directory and write in it; the
    // database file gets the same treatment below.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther);
    const QString file = dir.filePath(QStringLiteral("server.fdb"));
    QVERIFY(QFile::copy(TestDatabase::templatePath(), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    // Firebird's host:path form. The server resolves the path, so it must see the same file system
    // as the test.
    const QString location = host + QLatin1Char(':') + file;
    const auto credentials = DatabaseCredentials::fromSettings(nullptr);
    {
        // The inner scope ends the query and the connection handle before the connection is closed
        // by name.
        QString error;
        QSqlDatabase admin = Database::open(QStringLiteral("protocol-admin"), location, credentials, &error);
        QVERIFY2(admin.isValid(), qPrintable(error));
        QSqlQuery q(admin);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO PROTOCOLO (PROTOCOLO, CONTRATO) VALUES (41, 'C-9')")));
    }
    Database::close(QStringLiteral("protocol-admin"));

    constexpr int kEach = 25;
    // Each thread writes only to its own index, so the lists need no lock; they are read after
    // both joins.
    QList<int> numbers[2];
    QString errors[2];
    // Opens, uses and closes the connection inside the thread, because Qt allows a connection to
    // be used only from the thread that created it. A failed open leaves the list empty, which the
    // size check reports with the error text.
    auto take = [&](int user) {
        const QString name = QStringLiteral("protocol-user%1").arg(user);
        {
            QSqlDatabase db = Database::open(name, location, credentials, &errors[user]);
            for (int i = 0; db.isValid() && i < kEach; ++i)
                numbers[user] << ReceiptProtocol::takeNumber(db, &errors[user]);
        }
        Database::close(name);
    };
    std::thread a(take, 0);
    std::thread b(take, 1);
    // Both joins come before the first check: a failing QVERIFY returns from the function, and
    // destroying a thread that is still joinable terminates the program.
    a.join();
    b.join();
    QVERIFY2(numbers[0].size() == kEach && numbers[1].size() == kEach, qPrintable(errors[0] + errors[1]));
    QSet<int> all;
    for (const QList<int>& taken : numbers)
        for (int n : taken) {
            QVERIFY2(n > 41, qPrintable(QString::number(n)));
            all.insert(n);
        }
    // The set drops duplicates, so it reaches 50 only when no number was given out twice, within a
    // thread or across the two.
    QCOMPARE(all.size(), 2 * kEach);
}

// A contract number is listed once (whatever its year), with the first contract found; an
// unknown number adds nothing and says nothing; typing without a protocol is told.
void TestReceiptProtocol::listRules()
{
    Fixture f;
    QVERIFY(f.connect());
    ReceiptProtocolWindow w(f.session);
    w.show();
    QCOMPARE(w.timeEdit()->text(), QStringLiteral("09:41"));
    QCOMPARE(w.dateEdit()->dateValue(), kNow.date());
    QVERIFY(f.session.DM()->TblProtocolo->isOpen());

    // Printing before a number is taken.
    QVERIFY(!w.ImprimirProtocolo());
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("Antes de imprimir gere um número de protocolo")});

    button(w, "sButton8")->click();
    QCOMPARE(w.NumeroProtocolo(), 1);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("1"));
    // Set before the contract is typed, because the new row is expected to carry the notes
    // already.
    w.notesEdit()->setPlainText(QStringLiteral("Via original"));
    type(w, QStringLiteral("C-1"));
    QCOMPARE(listed(*w.TblCaptado()).size(), 1);
    // Only the prefix is compared: C-1 exists for 2025 and 2026, and the test leaves open which
    // one is found first.
    QVERIFY(listed(*w.TblCaptado()).first().startsWith(QStringLiteral("C-1/")));
    QCOMPARE(w.TblCaptado()->asString(QStringLiteral("OBSERVACOES")), QStringLiteral("Via original"));
    QVERIFY(w.contractEdit()->text().isEmpty());
    // Of these three, the duplicate gives the one message, the unknown number is silent and C-2
    // becomes the second row. mid(1) below skips the message from the early print.
    type(w, QStringLiteral("C-1"));
    type(w, QStringLiteral("NAO-EXISTE"));
    type(w, QStringLiteral("C-2"));
    QCOMPARE(listed(*w.TblCaptado()).size(), 2);
    QCOMPARE(f.prompter.texts().mid(1), QStringList{QStringLiteral("Contrato já foi adicionado!")});

    saveScreenshot(w, QStringLiteral("TForm119.png"));

    // "Busca Protocolo" empties the list and the edits and keeps the number.
    button(w, "sButton6")->click();
    QVERIFY(w.TblCaptado()->isEmpty());
    QVERIFY(!w.dateEdit()->dateValue().isValid());
    QCOMPARE(w.NumeroProtocolo(), 1);

    // A new window holds no protocol: entering a filled edit asks for one.
    ReceiptProtocolWindow other(f.session);
    other.show();
    other.contractEdit()->setText(QStringLiteral("C-3"));
    QApplication::setActiveWindow(&other);
    other.contractEdit()->setFocus();
    // Sent by hand because setFocus delivers no event when the platform does not activate the
    // window. Where it does, the message may come twice, hence contains instead of an exact
    // comparison.
    QFocusEvent entered(QEvent::FocusIn);
    QCoreApplication::sendEvent(other.contractEdit(), &entered);
    QVERIFY(f.prompter.texts().contains(QStringLiteral("Gere um novo protocolo")));

    // "Fecha" closes the protocol dataset with the window.
    button(w, "sButton3")->click();
    QVERIFY(!f.session.DM()->TblProtocolo->isOpen());
}

// The operator may see unit U1 only, so C-2 of U2 behaves like an unknown number: no row and no
// message.
void TestReceiptProtocol::restrictedUser()
{
    Fixture f;
    QVERIFY(f.connect(QStringLiteral("O")));
    ReceiptProtocolWindow w(f.session);
    w.show();
    w.NovoProtocolo();
    type(w, QStringLiteral("C-2"));   // unit U2: not the operator's
    type(w, QStringLiteral("C-3"));
    QCOMPARE(listed(*w.TblCaptado()), QStringList{QStringLiteral("C-3/2026")});
    QVERIFY(f.prompter.texts().isEmpty());
}

// The receipt lists each contract with its signature block; printing again records only the
// contracts added since, the earlier rows keeping their time.
void TestReceiptProtocol::printRecordsWhatIsNew()
{
    Fixture f;
    QVERIFY(f.connect());
    // An UPDATE changes nothing in an empty table, so the test database must already hold a
    // CONFIGURA row for the header checks to pass.
    QVERIFY(f.db.exec(QStringLiteral("UPDATE CONFIGURA SET RAZAO = 'Prefeitura de Teste', CNPJ = '12.345.678/0001-90'")));
    ReceiptProtocolWindow w(f.session);
    w.show();
    w.NovoProtocolo();
    w.notesEdit()->setPlainText(QStringLiteral("Cópia autenticada"));
    type(w, QStringLiteral("C-2"));
    type(w, QStringLiteral("C-3"));
    QVERIFY(w.ImprimirProtocolo());
    QCOMPARE(f.previews, 1);
    const QString text = ReadBack::pdfText(f.pdf());
    QVERIFY2(text.contains(QStringLiteral("PROTOCOLO DE RECEBIMENTO DE CONTRATO")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Prefeitura de Teste")));
    QVERIFY(text.contains(QStringLiteral("12.345.678/0001-90")));
    QVERIFY(text.contains(QStringLiteral("Nº Protocolo: 1")));
    QVERIFY(text.contains(QStringLiteral("Data/Hora: 10/03/2026 09:41")));
    QVERIFY(text.contains(QStringLiteral("Vigilância")));
    QVERIFY(text.contains(QStringLiteral("Manutenção")));
    // Notes and signature block are printed per contract, so two contracts give two of each.
    QCOMPARE(text.count(QStringLiteral("Cópia autenticada")), 2);
    QCOMPARE(text.count(QStringLiteral("ASSINATURA DO RECEBEDOR")), 2);
    QCOMPARE(text.count(QStringLiteral("Recebido em,")), 2);
    QVERIFY(text.indexOf(QStringLiteral("C-2")) < text.indexOf(QStringLiteral("C-3")));
    QCOMPARE(f.rows(1), 2);
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT HORA FROM PROTOCOLO WHERE CONTRATO = 'C-2'")).toTime(), QTime(9, 41));
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT DATA FROM PROTOCOLO WHERE CONTRATO = 'C-2'")).toDate(), kNow.date());

    // The changed time tells old rows from new: after the second print C-1 has 10:15 while C-2
    // still has 09:41, and the count is 3, not the 5 that recording the whole list again would
    // give.
    w.timeEdit()->setText(QStringLiteral("10:15"));
    type(w, QStringLiteral("C-1"));
    QVERIFY(w.ImprimirProtocolo());
    QCOMPARE(f.rows(1), 3);
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT HORA FROM PROTOCOLO WHERE CONTRATO = 'C-2'")).toTime(), QTime(9, 41));
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT HORA FROM PROTOCOLO WHERE CONTRATO = 'C-1'")).toTime(), QTime(10, 15));

    // The next protocol gets the next number, its list starting empty.
    button(w, "sButton8")->click();
    QCOMPARE(w.NumeroProtocolo(), 2);
    QVERIFY(w.TblCaptado()->isEmpty());
}

// "Remove selecionado" deletes a recorded row after its question; the Delete key on the list only
// takes the contract off the list.
void TestReceiptProtocol::removingRecordedAndListedContracts()
{
    Fixture f;
    QVERIFY(f.connect());
    ReceiptProtocolWindow w(f.session);
    w.show();
    w.NovoProtocolo();
    for (const char* c : {"C-1", "C-2", "C-3"})
        type(w, QLatin1String(c));
    QVERIFY(w.ImprimirProtocolo());
    QCOMPARE(f.rows(1), 3);

    // The button acts on the current row, here C-1, which was typed first.
    w.TblCaptado()->moveTo(0);
    // Answers are queued before the click because the question is asked while the click is being
    // handled. A refusal must leave all three contracts listed.
    f.prompter.answer(false);
    button(w, "sButton2")->click();
    QCOMPARE(f.prompter.texts().last(), QStringLiteral("Exclui o contrato C-1 deste protocolo ?"));
    QCOMPARE(listed(*w.TblCaptado()).size(), 3);
    f.prompter.answer(true);
    button(w, "sButton2")->click();
    QCOMPARE(listed(*w.TblCaptado()).size(), 2);
    QCOMPARE(f.rows(1), 2);
    QVERIFY(!ReceiptProtocol::isRecorded(f.session.DM()->database(), 1, QStringLiteral("C-1")));

    w.grid()->setFocus();
    // The list now holds C-2 and C-3, so Delete takes C-2 off it while both rows stay recorded.
    w.TblCaptado()->moveTo(0);
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(listed(*w.TblCaptado()), QStringList{QStringLiteral("C-3/2026")});
    QCOMPARE(f.rows(1), 2);

    // A contract typed after the print is not recorded: removing it touches no row.
    type(w, QStringLiteral("C-1"));
    // Makes C-1 current; otherwise the button could hit C-3, which is recorded, and the count
    // would fall to 1.
    w.TblCaptado()->locate(QStringLiteral("CONTRATO"), QStringLiteral("C-1"));
    f.prompter.answer(true);
    button(w, "sButton2")->click();
    QCOMPARE(f.rows(1), 2);

    f.prompter.answer(true);
    button(w, "sButton1")->click();
    QCOMPARE(f.prompter.texts().last(), QStringLiteral("Exclui todos os contratos deste protocolo ?"));
    QVERIFY(w.TblCaptado()->isEmpty());
    QCOMPARE(f.rows(1), 1);   // C-2 was taken off the list only
}

// An empty text, an hour past 23 and a time without minutes: three ways for the text to be no
// valid time.
void TestReceiptProtocol::badTimeRecordsNothing_data()
{
    QTest::addColumn<QString>("time");
    QTest::newRow("blank") << QString();
    QTest::newRow("no such hour") << QStringLiteral("25:10");
    QTest::newRow("half typed") << QStringLiteral("9:");
}

// The time is checked before anything else happens in the print: one message, no preview and no
// row, although a number is taken and a contract is listed.
void TestReceiptProtocol::badTimeRecordsNothing()
{
    QFETCH(QString, time);
    Fixture f;
    QVERIFY(f.connect());
    ReceiptProtocolWindow w(f.session);
    w.show();
    w.NovoProtocolo();
    type(w, QStringLiteral("C-2"));
    w.timeEdit()->setText(time);
    QVERIFY(!w.ImprimirProtocolo());
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("Hora inválida, proceda a correção.")});
    QCOMPARE(f.previews, 0);
    QCOMPARE(f.rows(1), 0);
}

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReceiptProtocol)
#include "tst_receiptprotocol.moc"
