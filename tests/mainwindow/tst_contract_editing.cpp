/*
 * Runs the contract page of a real main window against a test database and checks what reaches the
 * tables, the row in memory and the user. A test builds an App, which seeds the data, logs in and
 * shows one contract, then changes the row and mostly calls the page's enter and exit handlers
 * directly, as focus changes would. Results are read back through the test's own connection or
 * from the scripted prompter, which records messages and supplies answers. The prompter and the
 * fixed clock are global, so they are set before an App is built. For a key field the order is
 * keyFieldEnter, the new value, then the exit handler.
 */
#include "ContractEditing.h"
#include "ContractPage.h"
#include "KeyTableRows.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "binders/FieldBinder.h"
#include "data/DM.h"
#include "keys/SchemaColumns.h"
#include "dateedit/DBDateEdit.h"
#include "numedit/DBNumEdit.h"
#include "richedit/RichTextEdit.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>

using namespace KeyTableRows;

namespace {

// The clock is fixed to this day, so expected dates can be written as offsets from it. The seeded
// end date, 60 days on, is 9 May 2026.
const QDate kToday(2026, 3, 10);
const QString kObras = QStringLiteral("Secretaria de Obras");
// Two contracts that share number and entity but not year; the page shows the 2026 one.
const ContractKeyValues kShown{2026, QStringLiteral("10"), QStringLiteral("ACME")};
// Differs from kShown in the year alone. Setting the shown contract's year to 2025 therefore lands
// on a taken key, and a move or deletion that matched just number and entity would disturb these
// rows and fail the comparisons.
const ContractKeyValues kOther{2025, QStringLiteral("10"), QStringLiteral("ACME")};
// Raised by the trigger from breakTable and then looked for in the error shown, which proves that
// the database's own reason reaches the user.
const QString kFailure = QStringLiteral("falha provocada pelo teste");

// Members are destroyed in reverse order, so the window goes before the session and settings it
// was built from, and the test database goes last. Keep that order when adding members.
struct App {
    TestDatabase db;
    QSqlDatabase admin;
    QStringList keyTables;
    std::unique_ptr<Installation> inst;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> w;

    // The type is the user's access type; "C" is used for the user who may only consult. All data
    // is in place before the login and show(), so the page opens on complete registers.
    explicit App(const QString& type = QStringLiteral("A"))
    {
        admin = db.connect();
        addUser(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"), type);
        // The mask and CONSIDERAAGPG are checked later: the first as the input mask of the process
        // number, the second as a value that a new contract starts with.
        db.exec(QStringLiteral("UPDATE CONFIGURA SET STATUSENCERRA = 'N', MASCARAPROCESSO = '99999.999999/9999-99', "
                               "CONSIDERAAGPG = 1, CONSIDERAEMBARQ = 0"));
        // Three numbering cases: kObras has a code and stands at 9, so its next number is 10;
        // "Administração" has no code and no automatic numbers; "Financeiro" could number
        // contracts but is withheld from the user.
        for (const auto& [unit, code, seq, automatic] :
             QList<std::tuple<QString, QString, int, QString>>{{kObras, QStringLiteral("DAF"), 9, QStringLiteral("S")},
                                                                {QStringLiteral("Administração"), QString(), 0, QStringLiteral("N")},
                                                                {QStringLiteral("Financeiro"), QStringLiteral("FIN"), 0, QStringLiteral("S")}})
            db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), unit},
                                                         {QStringLiteral("CODIGOUNIDADE"), code.isEmpty() ? QVariant() : QVariant(code)},
                                                         {QStringLiteral("SEQUENCIA"), seq},
                                                         {QStringLiteral("SEQAUTOMATICA"), automatic}});
        // "Financeiro" exists but is not granted to the user.
        db.exec(QStringLiteral("DELETE FROM RESTRITO"));
        for (const QString& unit : {kObras, QStringLiteral("Administração")})
            db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("gestor")},
                                                   {QStringLiteral("UNIDADENEGOCIO"), unit}});
        // BETA has to be registered too: an unregistered entity would turn into the placeholder
        // before the test of another contract's entity could reach the search.
        for (const char* e : {"ACME", "BETA"})
            db.insert(QStringLiteral("ENTIDADE"), {{QStringLiteral("ENTIDADE"), QLatin1String(e)}});
        db.insert(QStringLiteral("LOCALIDADES"), {{QStringLiteral("LOCALIDADE"), QStringLiteral("Vila Nova")}});
        // The two types differ in UTILIZAEMBARQUE, which decides whether the import panel shows.
        // Their number is also the count expected in the type list after unlocking.
        db.insert(QStringLiteral("TIPO"), {{QStringLiteral("TIPO"), QStringLiteral("Importação")}, {QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("S")}});
        db.insert(QStringLiteral("TIPO"), {{QStringLiteral("TIPO"), QStringLiteral("Serviços")}, {QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("N")}});
        db.insert(QStringLiteral("NATUREZADESPESA"), {{QStringLiteral("NATUREZADESP"), QStringLiteral("Custeio")}});
        // One row of each contract in every table that carries the contract key.
        keyTables = SchemaColumns::tablesWithColumns(admin, kKeyColumns);
        // The table list comes from the schema, so a new table with the key columns is covered
        // without a change here. With one row per table and contract, rowsOf() of a seeded key has
        // as many entries as keyTables.
        for (const QString& t : std::as_const(keyTables)) {
            fillRow(db, admin, t, keyMap(kShown));
            fillRow(db, admin, t, keyMap(kOther));
        }
        // No WHERE, so both contracts get the same values. Unit, type, locality and nature are all
        // registered ones, so that leaving an untouched field has nothing to complain of, and the
        // empty PREVULTEMBARQ leaves room for the shipment forecast.
        db.exec(QStringLiteral("UPDATE REGISTRO SET UNIDADENEGOCIO = ?, TIPO = 'Serviços', ATIVO = 0, LOCAL = 'Vila Nova', "
                               "NATUREZADESP = 'Custeio', DTINICIO = ?, DTFINAL = ?, PREVULTEMBARQ = NULL"),
                {kObras, QDate(2026, 1, 1), kToday.addDays(60)});

        // The settings file has to exist first: IniFile reads its path, the credentials come from
        // IniFile, and the window takes both session and settings.
        inst = std::make_unique<Installation>(QStringList{QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                                                          QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
        ini = std::make_unique<IniFile>(inst->ini);
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(ini.get()));
        w = std::make_unique<MainWindow>(*session, *ini);
        w->resize(1280, 720);
        startAs(*w, *ini, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
        // Sized again after the login, so the window is shown at this size whatever the login did
        // to it.
        w->resize(1280, 720);
        w->show();
        show(kShown);
    }

    // Puts the key in the shared state, from which MostraContrato takes the contract to show. A
    // failing QVERIFY returns from this helper alone; the test is marked as failed but its caller
    // runs on.
    void show(const ContractKeyValues& k)
    {
        SharedState& s = w->state();
        s.AnoAtual = k.ano;
        s.ContratoAtual = k.contrato;
        s.EntidadeAtual = k.entidade;
        QVERIFY(w->MostraContrato());
    }

    ContractPages& pages() { return *w->contractPages(); }
    ContractEditing& editing() { return *pages().editing(); }
    Dataset& row() { return *session->DM()->tblRegistros; }
    QWidget& page() { return *w->Notebook1()->widget(1); }
    // Finds a control by object name and type below the contract page. The result is null when
    // either does not match, and most callers use it unchecked, so renaming a control breaks them
    // at once.
    template <class W>
    W* child(const char* name) { return page().findChild<W*>(QLatin1String(name)); }
    // Calls the handler itself, which works even while the button is disabled. The test of the
    // consultation user depends on that to reach the handler's own check.
    void unlock() { pages().sBitBtn2Click(); }

    // Reads a column as the database holds it, whatever the row in memory says. The column name is
    // put into the text because SQL cannot bind identifiers, while the key values are bound.
    QVariant stored(const QString& column, const ContractKeyValues& k)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM REGISTRO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?").arg(column),
                         {k.ano, k.contrato, k.entidade});
    }
    // The rows of a key in every key table, the key itself left out.
    QStringList rowsOf(const ContractKeyValues& k)
    {
        // The table name in front of each row keeps equal rows of different tables apart. As the
        // key is left out, the lists of a contract before and after a renumbering can be compared
        // directly.
        QStringList all;
        for (const QString& t : std::as_const(keyTables))
            for (const QString& r : rowsOfKey(admin, t, k))
                all << t + QLatin1Char(':') + r;
        return all;
    }
    // Makes updates and deletes on one table fail while inserts still pass. The exception is
    // created first because the trigger names it. Both names are fixed, so this works once per
    // database; a failure of either statement returns false.
    bool breakTable(const QString& table)
    {
        return db.exec(QStringLiteral("CREATE EXCEPTION E_FALHA_TESTE '%1'").arg(kFailure))
            && db.exec(QStringLiteral("CREATE TRIGGER TG_FALHA_TESTE FOR %1 ACTIVE BEFORE UPDATE OR DELETE POSITION 0 "
                                      "AS BEGIN EXCEPTION E_FALHA_TESTE; END")
                           .arg(table));
    }
};

// Works on its own copy of the list. The pattern stops at the next "|", so the columns that follow
// the time stamp are still compared.
QStringList withoutTimes(QStringList rows)
{
    // ATUALIZADOEM says when the contract was last saved; the rest must be as it was.
    static const QRegularExpression stamp(QStringLiteral("ATUALIZADOEM=[^|]*"));
    for (QString& r : rows)
        r.replace(stamp, QString());
    return rows;
}

} // namespace

// Qt Test calls init and cleanup around each test and each data row, and takes the rows from the
// slot with the same name plus "_data". An App is local to its test, so it is gone before cleanup
// takes the prompter away.
class TestContractEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
        // Set before the test builds its App, because the defaults of a new contract, its year and
        // its number suffix are all checked against this day.
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    void cleanup()
    {
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    void lockAndUnlock();
    void consultationUserStaysLocked();
    void newContractAndNumbers();
    void placeholders_data();
    void placeholders();
    void entityPlaceholderCarriesTheChildren();
    void endDateRule();
    void keyChangeMovesEveryTable();
    void keyChangeOntoTakenKeyIsRefused();
    void entityOfAnotherContractOpensTheSearch();
    void failedKeyChangeLeavesEverything();
    void deletion();
    void failedDeletionLeavesEverything();
    void fieldRules();
    void enterMovesOn();
    void anotherWorkstationsSaveIsNeverUndone_data();
    void anotherWorkstationsSaveIsNeverUndone();
    void unsavableEditIsToldAndKept();

private:
    // Outlives the App of a test, so the window can still ask through it while closing. Messages
    // pile up until clear(), which is why tests clear it between steps that count them.
    ScriptedPrompter m_prompter;
};

// The lock is a matter of the controls and buttons: the row itself stays in edit state while the
// page is locked, which also lets other tests set values on a locked page.
void TestContractEditing::lockAndUnlock()
{
    App app;
    ContractPages& pages = app.pages();
    QCOMPARE(app.w->Notebook1()->currentIndex(), 1);
    // Describes the controls as text, so one comparison covers them all and a failure names the
    // control that differs. isVisible() is true only for a control whose window and page are
    // showing, hence the check of the current page just before.
    auto writableState = [&] {
        QStringList out;
        out << (app.child<QLineEdit>("DBEdit1")->isReadOnly() ? "DBEdit1 ro" : "DBEdit1 rw");
        out << (app.child<TXDBNumEdit>("XDBNumEdit5")->isDataReadOnly() ? "XDBNumEdit5 ro" : "XDBNumEdit5 rw");
        out << (app.child<TXDBDateEdit>("DBDateEdit3")->isDataReadOnly() ? "DBDateEdit3 ro" : "DBDateEdit3 rw");
        out << (app.child<RichTextEdit>("DBRichEdit3")->isReadOnly() ? "DBRichEdit3 ro" : "DBRichEdit3 rw");
        out << (app.child<QComboBox>("RxDBLookupCombo1")->lineEdit()->isReadOnly() ? "Tipo ro" : "Tipo rw");
        for (const char* b : {"SpeedButton8", "SpeedButton11", "sButton1", "sButton2"})
            out << QLatin1String(b) + (app.child<QAbstractButton>(b)->isEnabled() ? " on" : " off");
        out << (app.child<QAbstractButton>("sBitBtn2")->isVisible() ? "Destrava" : "");
        out << (app.child<QAbstractButton>("sBitBtn3")->isVisible() ? "Trava" : "");
        return out;
    };
    QVERIFY(pages.locked());
    QCOMPARE(writableState(), (QStringList{"DBEdit1 ro", "XDBNumEdit5 ro", "DBDateEdit3 ro", "DBRichEdit3 ro", "Tipo ro",
                                           "SpeedButton8 off", "SpeedButton11 off", "sButton1 off", "sButton2 off", "Destrava", ""}));
    QVERIFY(app.row().isEditing());
    saveScreenshot(*app.w, QStringLiteral("edita-travado.png"));

    app.unlock();
    QVERIFY(!pages.locked());
    QCOMPARE(writableState(), (QStringList{"DBEdit1 rw", "XDBNumEdit5 rw", "DBDateEdit3 rw", "DBRichEdit3 rw", "Tipo rw",
                                           "SpeedButton8 on", "SpeedButton11 on", "sButton1 on", "sButton2 on", "", "Trava"}));
    // The type list comes from its register.
    QCOMPARE(app.child<QComboBox>("RxDBLookupCombo1")->count(), 2);
    saveScreenshot(*app.w, QStringLiteral("edita-destravado.png"));

    // Locking saves what was changed while unlocked.
    app.row().setValue(QStringLiteral("LEI"), QStringLiteral("Lei 14.133/2021"));
    pages.sBitBtn3Click();
    QVERIFY(pages.locked());
    QCOMPARE(app.stored(QStringLiteral("LEI"), kShown).toString(), QStringLiteral("Lei 14.133/2021"));
    // Saving ends an edit, so the row must have been put back into edit state for the next unlock.
    QVERIFY(app.row().isEditing());
    QVERIFY(m_prompter.shown().isEmpty());

    // Showing a contract locks the page.
    app.unlock();
    // Shown while the page is unlocked, so the lock found afterwards comes from showing the
    // contract.
    app.show(kOther);
    QVERIFY(pages.locked());
}

// Both the disabled button and the handlers must hold the user back. Unlocking does nothing and
// says nothing, whereas creating and deleting answer with the permission message.
void TestContractEditing::consultationUserStaysLocked()
{
    App app(QStringLiteral("C"));
    ContractPages& pages = app.pages();
    QVERIFY(!app.child<QAbstractButton>("sBitBtn2")->isEnabled());
    app.unlock();
    QVERIFY(pages.locked());
    QVERIFY(app.child<QLineEdit>("DBEdit1")->isReadOnly());
    pages.sBitBtn4Click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Sem permissão para acessar este módulo")});
    QVERIFY(app.row().state() != Dataset::State::Insert);
    m_prompter.clear();
    pages.sBitBtn7Click();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Sem permissão para acessar este módulo")});
    // One row per key table is still there, so the refused deletion removed nothing.
    QCOMPARE(app.rowsOf(kShown).size(), app.keyTables.size());
}

// Follows one unit's counter through several new contracts. It starts at 9, goes to 10 and 11 with
// the two automatic numbers, and stays at 11 when a number is typed by hand.
void TestContractEditing::newContractAndNumbers()
{
    App app;
    ContractPages& pages = app.pages();
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    // Reads the stored counter, since a number shown on screen without the counter being advanced
    // would be handed out again.
    auto sequence = [&] { return app.db.scalar(QStringLiteral("SELECT SEQUENCIA FROM UNIDADENEGOCIO WHERE UNIDADE = ?"), {kObras}).toInt(); };

    // Starts from the other page, so that the next check proves that creating a contract brings
    // the contract page up.
    app.w->Notebook1()->setCurrentIndex(0);
    pages.sBitBtn4Click();
    QCOMPARE(app.w->Notebook1()->currentIndex(), 1);
    QVERIFY(!pages.locked());
    QCOMPARE(r.state(), Dataset::State::Insert);
    QCOMPARE(r.asInteger(QStringLiteral("ANO")), 2026);
    QCOMPARE(r.asInteger(QStringLiteral("ATIVO")), 0);
    QCOMPARE(r.asString(QStringLiteral("ORIGINAL")), QStringLiteral("1"));
    QCOMPARE(r.asString(QStringLiteral("MOEDA")), QStringLiteral("REAL"));
    QCOMPARE(r.asInteger(QStringLiteral("CONSIDERAAGPG")), 1);
    QCOMPARE(r.asString(QStringLiteral("CONSIDERABRUTO")), QStringLiteral("S"));
    QCOMPARE(r.asDate(QStringLiteral("DTINICIO")), kToday);
    QCOMPARE(r.asDate(QStringLiteral("DTFINAL")), kToday);
    QVERIFY(app.child<QComboBox>("ComboBox1")->currentText().isEmpty());
    // The key is incomplete: the lock keeps the row new, without a message.
    pages.SomenteLeitura();
    QCOMPARE(r.state(), Dataset::State::Insert);
    QVERIFY(m_prompter.shown().isEmpty());
    // SomenteLeitura has just locked the page although the row could not be saved yet, so it is
    // unlocked again before the number is filled in.
    pages.PermiteGravar();

    // Leaving the empty number with a unit that numbers its contracts: code.sequence/year.
    r.setValue(QStringLiteral("UNIDADENEGOCIO"), kObras);
    e.keyFieldEnter();
    e.DBEdit1Exit();
    // The counter 9 becomes 10, padded to three digits between the unit's code and the year:
    // DAF.010/2026.
    QCOMPARE(r.asString(QStringLiteral("CONTRATO")), QStringLiteral("DAF.010/2026"));
    QCOMPARE(sequence(), 10);
    r.setValue(QStringLiteral("ENTIDADE"), QStringLiteral("ACME"));
    e.keyFieldEnter();
    e.DBEdit10Exit();
    pages.SomenteLeitura();
    // With year, number and entity present the same call now saves: the state goes from Insert to
    // Edit and the row can be read back under its key.
    QCOMPARE(r.state(), Dataset::State::Edit);
    QCOMPARE(app.stored(QStringLiteral("MOEDA"), {2026, QStringLiteral("DAF.010/2026"), QStringLiteral("ACME")}).toString(),
             QStringLiteral("REAL"));

    // Choosing the unit while the number is empty: nine digits.
    pages.sBitBtn4Click();
    r.setValue(QStringLiteral("UNIDADENEGOCIO"), kObras);
    e.keyFieldEnter();
    e.DBEdit11Exit();
    // The same counter, now 11, but padded to nine digits, because this number was given on
    // leaving the unit field and not the number field.
    QCOMPARE(r.asString(QStringLiteral("CONTRATO")), QStringLiteral("DAF.000000011/2026"));
    QCOMPARE(sequence(), 11);
    // Discarding the row does not give the number back: the counter is still 11 in the next step.
    r.cancel();

    // A number typed by hand is kept and uses no sequence.
    pages.sBitBtn4Click();
    r.setValue(QStringLiteral("UNIDADENEGOCIO"), kObras);
    r.setValue(QStringLiteral("CONTRATO"), QStringLiteral("77/2026"));
    e.keyFieldEnter();
    e.DBEdit1Exit();
    e.DBEdit11Exit();
    QCOMPARE(r.asString(QStringLiteral("CONTRATO")), QStringLiteral("77/2026"));
    QCOMPARE(sequence(), 11);
    // "Exclui" on a new contract discards it without a question.
    pages.sBitBtn7Click();
    QVERIFY(m_prompter.shown().isEmpty());
    // The row must leave the Insert state, or a later lock could still save the discarded
    // contract.
    QVERIFY(r.state() != Dataset::State::Insert);
    QVERIFY(!app.stored(QStringLiteral("ANO"), {2026, QStringLiteral("77/2026"), QStringLiteral("ACME")}).isValid());

    // A unit without automatic numbers gives none.
    pages.sBitBtn4Click();
    r.setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Administração"));
    e.keyFieldEnter();
    e.DBEdit1Exit();
    QVERIFY(r.asString(QStringLiteral("CONTRATO")).isEmpty());
    QVERIFY(m_prompter.shown().isEmpty());

    // A unit that exists but is not granted to the user becomes the placeholder, unnumbered.
    QVERIFY(app.db.exec(QStringLiteral("DELETE FROM RESTRITO WHERE UNIDADENEGOCIO = 'Financeiro'")));
    r.setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Financeiro"));
    e.keyFieldEnter();
    e.DBEdit11Exit();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Unidade de Negócio: Financeiro não está cadastrada!")});
    QCOMPARE(r.asString(QStringLiteral("UNIDADENEGOCIO")), QStringLiteral("Não definida"));
    QVERIFY(r.asString(QStringLiteral("CONTRATO")).isEmpty());
    // The counter is untouched, so the check of the user's units comes before a number is drawn.
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT SEQUENCIA FROM UNIDADENEGOCIO WHERE UNIDADE = 'Financeiro'")).toInt(), 0);
}

// Each row names the field, the typed value, the expected message and the register to count
// placeholders in. An empty message means that the value is accepted as it is.
void TestContractEditing::placeholders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: the value stays
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("locality") << "LOCAL" << "Vila Velha" << "Localidade: Vila Velha não cadastrada!" << "LOCALIDADES" << "LOCALIDADE";
    // An empty value is set as null and reads back as an empty string. It must bring neither a
    // message nor the placeholder.
    QTest::newRow("empty locality") << "LOCAL" << "" << "" << "LOCALIDADES" << "LOCALIDADE";
    QTest::newRow("registered locality") << "LOCAL" << "Vila Nova" << "" << "LOCALIDADES" << "LOCALIDADE";
    QTest::newRow("type") << "TIPO" << "Obras" << "Tipo: Obras não cadastrado!" << "TIPO" << "TIPO";
    // Lookups are exact.
    QTest::newRow("type, other case") << "TIPO" << "serviços" << "Tipo: serviços não cadastrado!" << "TIPO" << "TIPO";
    QTest::newRow("nature") << "NATUREZADESP" << "Capital" << "Natureza da despesa: Capital não está cadastrada!"
                            << "NATUREZADESPESA" << "NATUREZADESP";
}

// An unregistered value is replaced by "Não definida", and that placeholder is added to the
// register if it is not there yet.
void TestContractEditing::placeholders()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, table);
    QFETCH(QString, column);
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    // Picks the exit handler that belongs to the field of the data row. A new field in the data
    // needs a branch here, or it falls through to the handler of the nature.
    auto leave = [&] {
        if (field == QLatin1String("LOCAL"))
            e.DBEdit3Exit();
        else if (field == QLatin1String("TIPO"))
            e.RxDBLookupCombo1Exit();
        else
            e.RxDBLookupCombo3Exit();
    };
    // Locked, leaving the field writes nothing.
    r.setValue(field, typed.isEmpty() ? QVariant() : QVariant(typed));
    leave();
    QVERIFY(m_prompter.shown().isEmpty());

    app.unlock();
    // Done twice because the second time finds the placeholder already registered: the message
    // must come again, but the count below must still be 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        r.setValue(field, typed.isEmpty() ? QVariant() : QVariant(typed));
        leave();
    }
    const QString placeholderCount = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'Não definida'").arg(table, column);
    if (message.isEmpty()) {
        QVERIFY(m_prompter.shown().isEmpty());
        QCOMPARE(r.asString(field), typed);
        QCOMPARE(app.db.scalar(placeholderCount).toInt(), 0);
    } else {
        QCOMPARE(m_prompter.texts(), (QStringList{message, message}));
        QCOMPARE(r.asString(field), QStringLiteral("Não definida"));
        QCOMPARE(app.db.scalar(placeholderCount).toInt(), 1);
    }
}

// The entity is part of the key, so replacing it by the placeholder has to move the rows of all
// key tables along with the contract, not just change the one field.
void TestContractEditing::entityPlaceholderCarriesTheChildren()
{
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    const QStringList before = app.rowsOf(kShown);
    app.unlock();
    e.keyFieldEnter();
    r.setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Fulano de Tal"));
    e.DBEdit10Exit();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Entidade contratual: Fulano de Tal não está cadastrada!")});
    const ContractKeyValues moved{kShown.ano, kShown.contrato, QStringLiteral("Não definida")};
    QCOMPARE(r.asString(QStringLiteral("ENTIDADE")), moved.entidade);
    QVERIFY(app.rowsOf(kShown).isEmpty());
    // Apart from the time stamp, the rows must be the ones the contract had before, now found
    // under the placeholder's key.
    QCOMPARE(withoutTimes(app.rowsOf(moved)), withoutTimes(before));
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE ENTIDADE = 'Fulano de Tal'")).toInt(), 0);
    // The shared state must follow the key, because show() and the window's own lookups use it to
    // find the contract.
    QCOMPARE(app.w->state().EntidadeAtual, moved.entidade);
}

void TestContractEditing::endDateRule()
{
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    // One visit to the end date field. The enter handler has to run before the value changes,
    // since the rule acts only if the date differs from the one found on entering.
    auto leaveWith = [&](const QVariant& end) {
        e.DBDateEdit3Enter();
        r.setValue(QStringLiteral("DTFINAL"), end);
        e.DBDateEdit3Exit();
        return r.asInteger(QStringLiteral("ATIVO"));
    };
    // A value that the rule does not write itself, so finding 999 afterwards means that the rule
    // left the phase alone.
    r.setValue(QStringLiteral("ATIVO"), 999);
    // Locked: nothing is written.
    QCOMPARE(leaveWith(kToday.addDays(-1)), 999);
    // Back to a future date, so that the first unlocked visit is a real change of the date.
    r.setValue(QStringLiteral("DTFINAL"), kToday.addDays(60));

    app.unlock();
    r.setValue(QStringLiteral("ATIVO"), 999);
    QCOMPARE(leaveWith(kToday.addDays(-1)), 1);     // suspended and past: closed
    QCOMPARE(leaveWith(QVariant()), 0);              // open-ended: active
    // Ending today is not past yet, so the contract stays active. This visit also leaves today in
    // the field, which the visit after next relies on to count as unchanged.
    QCOMPARE(leaveWith(kToday), 0);
    r.setValue(QStringLiteral("ATIVO"), 999);
    QCOMPARE(leaveWith(kToday), 999);                // not changed: the phase stays
    QCOMPARE(leaveWith(kToday.addDays(-30)), 1);
}

// Renumbers a contract twice, by year and then by number, with a change to LEI still unsaved
// during the first move.
void TestContractEditing::keyChangeMovesEveryTable()
{
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    const QStringList shown = app.rowsOf(kShown);
    const QStringList other = app.rowsOf(kOther);
    // Guards the setup: with an empty list the comparisons after the move would pass without
    // proving anything.
    QCOMPARE(shown.size(), app.keyTables.size());

    app.unlock();
    r.setValue(QStringLiteral("LEI"), QStringLiteral("Lei 8.666/93"));
    e.keyFieldEnter();
    r.setValue(QStringLiteral("ANO"), 2027);
    e.DBEdit2Exit();
    QVERIFY(m_prompter.shown().isEmpty());
    const ContractKeyValues moved{2027, kShown.contrato, kShown.entidade};
    QVERIFY(app.rowsOf(kShown).isEmpty());
    // Equal to the rows from before the edit, so the move itself has not written the pending LEI.
    // That happens on locking, further down.
    QCOMPARE(app.rowsOf(moved), shown);
    QCOMPARE(app.rowsOf(kOther), other);
    // The row is the moved contract, still carrying the change not saved yet.
    QCOMPARE(r.asInteger(QStringLiteral("ANO")), 2027);
    QCOMPARE(r.asString(QStringLiteral("LEI")), QStringLiteral("Lei 8.666/93"));
    QCOMPARE(app.w->state().AnoAtual, 2027);
    app.pages().SomenteLeitura();
    QCOMPARE(app.stored(QStringLiteral("LEI"), moved).toString(), QStringLiteral("Lei 8.666/93"));

    // The number too.
    app.unlock();
    // Taken anew, because locking has just saved LEI and the earlier list no longer matches.
    const QStringList beforeNumber = app.rowsOf(moved);
    e.keyFieldEnter();
    r.setValue(QStringLiteral("CONTRATO"), QStringLiteral("11"));
    e.DBEdit1Exit();
    const ContractKeyValues renumbered{2027, QStringLiteral("11"), kShown.entidade};
    QVERIFY(app.rowsOf(moved).isEmpty());
    QCOMPARE(app.rowsOf(renumbered), beforeNumber);
    QCOMPARE(app.rowsOf(kOther), other);
}

// A taken key must be refused with a message, leaving the database as it was and putting the old
// key value back in the row.
void TestContractEditing::keyChangeOntoTakenKeyIsRefused()
{
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    const QStringList everything = snapshot(app.admin);
    app.unlock();
    e.keyFieldEnter();
    // Only the year changes, from 2026 to 2025, which makes the key exactly that of kOther.
    r.setValue(QStringLiteral("ANO"), kOther.ano);
    e.DBEdit2Exit();
    QCOMPARE(m_prompter.texts(), QStringList{ContractKeyService::takenKeyMessage(kOther)});
    QCOMPARE(snapshot(app.admin), everything);
    QCOMPARE(r.asInteger(QStringLiteral("ANO")), kShown.ano);

    // The number likewise.
    const ContractKeyValues taken{kShown.ano, QStringLiteral("11"), kShown.entidade};
    QVERIFY(app.db.insert(QStringLiteral("REGISTRO"), keyMap(taken)));
    // A new baseline is needed, as the contract just inserted is not in the first snapshot.
    const QStringList withTaken = snapshot(app.admin);
    m_prompter.clear();
    e.keyFieldEnter();
    r.setValue(QStringLiteral("CONTRATO"), taken.contrato);
    e.DBEdit1Exit();
    QCOMPARE(m_prompter.texts(), QStringList{ContractKeyService::takenKeyMessage(taken)});
    QCOMPARE(snapshot(app.admin), withTaken);
    QCOMPARE(r.asString(QStringLiteral("CONTRATO")), kShown.contrato);
}

// Unlike year and number, an entity that leads to an existing contract is not refused: the edit is
// dropped and the search is opened for that contract.
void TestContractEditing::entityOfAnotherContractOpensTheSearch()
{
    App app;
    app.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), kShown.ano}, {QStringLiteral("CONTRATO"), kShown.contrato},
                                               {QStringLiteral("ENTIDADE"), QStringLiteral("BETA")},
                                               {QStringLiteral("UNIDADENEGOCIO"), kObras}});
    int searches = 0;
    // Replaces the search by a counter, so that no search runs and the row can be checked as the
    // handler left it.
    app.editing().onLocalizaContrato = [&searches] { ++searches; };
    const QStringList everything = snapshot(app.admin);
    Dataset& r = app.row();
    app.unlock();
    r.setValue(QStringLiteral("LEI"), QStringLiteral("descartada"));
    app.editing().keyFieldEnter();
    r.setValue(QStringLiteral("ENTIDADE"), QStringLiteral("BETA"));
    app.editing().DBEdit10Exit();
    QCOMPARE(searches, 1);
    const SharedState& s = app.w->state();
    // The state already points to BETA's contract for the search to find, while the row below is
    // still the old contract with its stored values.
    QCOMPARE((ContractKeyValues{s.AnoAtual, s.ContratoAtual, s.EntidadeAtual}),
             (ContractKeyValues{kShown.ano, kShown.contrato, QStringLiteral("BETA")}));
    QCOMPARE(snapshot(app.admin), everything);
    QCOMPARE(r.asString(QStringLiteral("ENTIDADE")), kShown.entidade);
    QVERIFY(r.asString(QStringLiteral("LEI")) != QLatin1String("descartada"));
}

// The trigger makes one table fail in the middle of the move. Changes made to other tables before
// that point must be undone with it, or the contract would be split between two keys.
void TestContractEditing::failedKeyChangeLeavesEverything()
{
    App app;
    QVERIFY(app.breakTable(QStringLiteral("EVENTOS")));
    // Taken after the trigger is in place, so that any difference found later comes from the key
    // change. The year 2030 is free, which leaves the trigger as the one obstacle.
    const QStringList everything = snapshot(app.admin);
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    app.unlock();
    r.setValue(QStringLiteral("LEI"), QStringLiteral("pendente"));
    e.keyFieldEnter();
    r.setValue(QStringLiteral("ANO"), 2030);
    e.DBEdit2Exit();
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().kind, QStringLiteral("error"));
    QVERIFY2(m_prompter.texts().first().contains(kFailure), qPrintable(m_prompter.texts().first()));
    QCOMPARE(snapshot(app.admin), everything);
    // The row is back on its key, with the change not saved yet still in it.
    QCOMPARE(r.asInteger(QStringLiteral("ANO")), kShown.ano);
    QCOMPARE(r.asString(QStringLiteral("LEI")), QStringLiteral("pendente"));
    // Saving works here because the trigger sits on EVENTOS and not on the contract's own table.
    // It has to go to the old key, which proves that the row really went back.
    app.pages().SomenteLeitura();
    QCOMPARE(app.stored(QStringLiteral("LEI"), kShown).toString(), QStringLiteral("pendente"));
}

// Covers a declined deletion, a confirmed one with another contract left, and the deletion of the
// last contract.
void TestContractEditing::deletion()
{
    App app;
    ContractPages& pages = app.pages();
    const QStringList everything = snapshot(app.admin);
    const QStringList other = app.rowsOf(kOther);
    // No answer has been given to the prompter, and the unchanged snapshot below shows that the
    // question then counts as declined.
    pages.sBitBtn7Click();
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().kind, QStringLiteral("confirm"));
    QCOMPARE(m_prompter.shown().first().caption, QStringLiteral("Confirmação"));
    QCOMPARE(m_prompter.shown().first().text,
             QStringLiteral("Realmente deseja excluir ?\r\rSerão excluídos todas as informações:\r"
                            "Aditivos, avaliações, contatos, eventos,\rgarantias, gestores, fiscais, multas,\r"
                            "pagamentos, reajustes, recursos, renovações,\rprogramações e o próprio registro."));
    QCOMPARE(snapshot(app.admin), everything);

    m_prompter.clear();
    m_prompter.answer(true);
    pages.sBitBtn7Click();
    // The question alone: a successful deletion adds no message of its own.
    QCOMPARE(m_prompter.shown().size(), 1);
    QVERIFY(app.rowsOf(kShown).isEmpty());
    QCOMPARE(app.rowsOf(kOther), other);
    // The other contract of the user's units comes up, locked.
    Dataset& r = app.row();
    QCOMPARE(r.asInteger(QStringLiteral("ANO")), kOther.ano);
    QVERIFY(pages.locked());
    QVERIFY(r.isEditing());

    // The last one: the page is left without a contract.
    m_prompter.answer(true);
    pages.sBitBtn7Click();
    QVERIFY(app.rowsOf(kOther).isEmpty());
    // With no contract left to show, the row set must be empty and not keep the deleted contract
    // on the page.
    QVERIFY(r.isEmpty());
}

void TestContractEditing::failedDeletionLeavesEverything()
{
    App app;
    QVERIFY(app.breakTable(QStringLiteral("ADITIVOS")));
    const QStringList everything = snapshot(app.admin);
    m_prompter.answer(true);
    app.pages().sBitBtn7Click();
    // First the confirmation, then the error. The snapshot shows that tables emptied before
    // ADITIVOS failed got their rows back.
    QCOMPARE(m_prompter.shown().size(), 2);
    QCOMPARE(m_prompter.shown().last().kind, QStringLiteral("error"));
    QVERIFY(m_prompter.shown().last().text.contains(kFailure));
    QCOMPARE(snapshot(app.admin), everything);
    QCOMPARE(app.row().asInteger(QStringLiteral("ANO")), kShown.ano);
}

// Goes through the smaller rules on one App, so each step starts from what the earlier ones left.
// In particular the end date is still the seeded 9 May 2026.
void TestContractEditing::fieldRules()
{
    App app;
    ContractEditing& e = app.editing();
    Dataset& r = app.row();
    app.unlock();

    // A pop-up opened from a field, or another window, does not leave the field.
    r.setValue(QStringLiteral("LOCAL"), QStringLiteral("Outra"));
    // The order matters, as messages add up: the first two reasons must leave the count at 0, and
    // the Tab key then brings the first message.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::TabFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(app.child<QLineEdit>("DBEdit3"), &out);
        QCOMPARE(m_prompter.shown().size(), reason == Qt::TabFocusReason ? 1 : 0);
    }
    QCOMPARE(r.asString(QStringLiteral("LOCAL")), QStringLiteral("Não definida"));
    m_prompter.clear();

    // The contract value starts from the original value.
    r.clearValue(QStringLiteral("TOTALCT"));
    r.setValue(QStringLiteral("VLCONTINICIAL"), QStringLiteral("1500.25"));
    e.XDBNumEdit4Enter();
    // Copied because the contract value was empty. The 2000 set next must survive the same call,
    // so an existing value is not overwritten.
    QCOMPARE(r.asString(QStringLiteral("TOTALCT")), r.asString(QStringLiteral("VLCONTINICIAL")));
    r.setValue(QStringLiteral("TOTALCT"), QStringLiteral("2000"));
    e.XDBNumEdit4Enter();
    QCOMPARE(r.asMoney(QStringLiteral("TOTALCT")).toDouble(), 2000.0);

    // The process number takes the settings' mask; an untouched mask stores nothing.
    auto* process = app.child<QLineEdit>("DBEdit7");
    r.clearValue(QStringLiteral("PROCESSO2"));
    e.DBEdit7Enter();
    // The settings' mask with its 9s turned into 0s and "_" as the blank. In a Qt input mask 9
    // demands a digit and 0 merely allows one, so a partly filled number remains possible.
    QCOMPARE(process->inputMask(), QStringLiteral("00000.000000/0000-00;_"));
    e.DBEdit7Exit();
    QVERIFY(r.isNull(QStringLiteral("PROCESSO2")));
    // The mask is there only while the field is being edited.
    QVERIFY(process->inputMask().isEmpty());

    // A type with shipments shows the import panel and forecasts the last shipment.
    auto* panel = app.page().findChild<QWidget*>(QStringLiteral("Panel9"));
    r.setValue(QStringLiteral("TIPO"), QStringLiteral("Importação"));
    e.RxDBLookupCombo1Exit();
    QVERIFY(panel->isVisible());
    // The forecast lies 25 days before the end of the contract: 9 May less 25 days is 14 April
    // 2026, that is today plus 35.
    QCOMPARE(r.asDate(QStringLiteral("PREVULTEMBARQ")), kToday.addDays(60 - 25));
    r.setValue(QStringLiteral("TIPO"), QStringLiteral("Serviços"));
    // Choosing a type from the list updates the panel at once, without waiting for the field to be
    // left.
    e.RxDBLookupCombo1Click();
    QVERIFY(!panel->isVisible());
    QVERIFY(m_prompter.shown().isEmpty());

    // A start after the end is pointed out when the shipment forecast is left.
    r.setValue(QStringLiteral("DTINICIO"), kToday.addDays(90));
    // The start is now 8 June 2026, after the end on 9 May.
    e.XDBDateEdit2Exit();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Data final é menor que a data inicial do contrato.")});
    m_prompter.clear();

    // An unregistered bidding modality is registered on Yes.
    r.setValue(QStringLiteral("MODALIDADELICITA"), QStringLiteral("Pregão eletrônico"));
    // Unanswered, so it counts as No, and the modality must not have been registered.
    e.DBEdit4Exit();
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Modalidade de licitação não cadastrada, deseja cadastrar ? ")});
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PROCESSO")).toInt(), 0);
    m_prompter.clear();
    m_prompter.answer(true);
    e.DBEdit4Exit();
    QCOMPARE(m_prompter.shown().first().caption, QStringLiteral("Confirmação"));
    QCOMPARE(app.db.scalar(QStringLiteral("SELECT PROCESSO FROM PROCESSO")).toString(), QStringLiteral("Pregão eletrônico"));
    m_prompter.clear();
    // Now that the modality is registered, leaving the field asks nothing.
    e.DBEdit4Exit();
    QVERIFY(m_prompter.shown().isEmpty());
}

// Uses real key presses, so it covers the wiring between controls, handlers and row that the
// direct handler calls elsewhere pass by.
void TestContractEditing::enterMovesOn()
{
    App app;
    app.unlock();
    app.w->activateWindow();
    // Qt has a focus widget only while a window of the program is active, so the checks below
    // would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(app.w.get()));
    struct Case {
        const char* control;
        bool movesOn;
    };
    // Return moves on from the single-line edits and from DBMemo4, but must stay inside
    // DBRichEdit3 and DBMemo1.
    for (const Case& c : {Case{"DBEdit3", true}, Case{"DBEdit5", true}, Case{"DBMemo4", true}, Case{"DBRichEdit3", false},
                          Case{"DBMemo1", false}}) {
        QWidget* w = app.child<QWidget>(c.control);
        QVERIFY2(w, c.control);
        // A control on a hidden tab cannot take the focus, so its tab is brought to the front
        // first. This works when the control is itself the tab's page, and the loop stops at the
        // nearest tab widget.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                tabs->setCurrentWidget(w);
                break;
            }
        w->setFocus();
        QApplication::processEvents();
        // Without this check a control that never got the focus would pass as one that had moved
        // on.
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY2((QApplication::focusWidget() != w) == c.movesOn, c.control);
    }

    // Leaving a field from the keyboard runs its rule on the value just typed.
    m_prompter.clear();
    auto* local = app.child<QLineEdit>("DBEdit3");
    local->setFocus();
    local->selectAll();
    QTest::keyClicks(local, QStringLiteral("Vila Velha"));
    QTest::keyClick(local, Qt::Key_Tab);
    QCOMPARE(m_prompter.texts(), QStringList{QStringLiteral("Localidade: Vila Velha não cadastrada!")});
    QCOMPARE(app.row().asString(QStringLiteral("LOCAL")), QStringLiteral("Não definida"));
    // The edit has to show the replaced value as well, or the user would go on seeing a locality
    // that is not in the row.
    QCOMPARE(local->text(), QStringLiteral("Não definida"));

    // A typed "," is the decimal separator of the amount edits.
    auto* amount = app.child<TXDBNumEdit>("XDBNumEdit5");
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("12,5"));
    QTest::keyClick(amount, Qt::Key_Tab);
    // Typed as "12,5" and read from the row as 12.5, so the text has been turned into an amount
    // and not kept with its comma.
    QCOMPARE(app.row().asMoney(QStringLiteral("VLCONTINICIAL")).toDouble(), 12.5);
}

void TestContractEditing::anotherWorkstationsSaveIsNeverUndone_data()
{
    // What the other workstation (its own connection) does while this one edits the contract.
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same field") << "UPDATE REGISTRO SET LEI = 'Lei B' WHERE ANO = 2026" << false << true;
    // The row here was loaded before the other currency was saved. Neither the renumbering nor the
    // later save may write the old currency back.
    QTest::newRow("other field, then a renumbering here") << "UPDATE REGISTRO SET MOEDA = 'Dólar' WHERE ANO = 2026" << true << false;
    QTest::newRow("contract deleted") << "DELETE FROM REGISTRO WHERE ANO = 2026" << false << true;
}

// Two stations edit one contract. A save goes through when the changes touch different fields; a
// clash on the same field or a deleted contract must stop it and keep the user's edit.
void TestContractEditing::anotherWorkstationsSaveIsNeverUndone()
{
    QFETCH(QString, theirs);
    QFETCH(bool, renumber);
    QFETCH(bool, refused);
    App app;
    Dataset& r = app.row();
    app.unlock();
    // Changed but not saved, so the other station's statement comes between loading the row and
    // saving it.
    r.setValue(QStringLiteral("LEI"), QStringLiteral("Lei A"));
    QSqlDatabase other = app.db.connect();
    QSqlQuery q(other);
    QVERIFY2(q.exec(theirs), qPrintable(q.lastError().text()));
    // Read after their statement and before the save here, so it is the value that a refused save
    // has to leave in place.
    const QVariant theirs1 = app.stored(QStringLiteral("LEI"), kShown);
    ContractKeyValues key = kShown;
    if (renumber) {
        app.editing().keyFieldEnter();
        r.setValue(QStringLiteral("ANO"), 2027);
        app.editing().DBEdit2Exit();
        // The later lookups need the new year, as the contract is no longer stored under 2026.
        key.ano = 2027;
    }
    app.pages().SomenteLeitura();
    if (refused) {
        // Told, nothing of theirs overwritten, the user's value still on screen and in the row.
        QCOMPARE(m_prompter.shown().size(), 1);
        QCOMPARE(m_prompter.shown().first().kind, QStringLiteral("error"));
        QVERIFY2(m_prompter.texts().first().contains(QStringLiteral("outro usuário")), qPrintable(m_prompter.texts().first()));
        QCOMPARE(app.stored(QStringLiteral("LEI"), kShown), theirs1);
        QVERIFY(r.isModified());
        QCOMPARE(r.asString(QStringLiteral("LEI")), QStringLiteral("Lei A"));
        // Another contract is not searched for over the edit.
        m_prompter.clear();
        app.w->LocalizaContrato();
        // This text belongs to the search's own question. Its absence means that the search
        // stopped before asking, since going to another contract would have thrown the edit away.
        QVERIFY(!m_prompter.texts().contains(QStringLiteral("Nº Contrato ou processo")));
        QCOMPARE(r.asString(QStringLiteral("LEI")), QStringLiteral("Lei A"));
    } else {
        QVERIFY2(m_prompter.shown().isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('|'))));
        QCOMPARE(app.stored(QStringLiteral("LEI"), key).toString(), QStringLiteral("Lei A"));
        QCOMPARE(app.stored(QStringLiteral("MOEDA"), key).toString(), QStringLiteral("Dólar"));
    }
}

// "Ω" stands for a character that the save refuses. The message must contain it, so that the user
// knows what to change, and the whole edit has to stay in the row.
void TestContractEditing::unsavableEditIsToldAndKept()
{
    App app;
    Dataset& r = app.row();
    const QVariant law = app.stored(QStringLiteral("LEI"), kShown);
    app.unlock();
    r.setValue(QStringLiteral("MOEDA"), QStringLiteral("Euro"));
    r.setValue(QStringLiteral("LEI"), QStringLiteral("Lei Ω"));
    app.pages().SomenteLeitura();
    QCOMPARE(m_prompter.shown().size(), 1);
    QVERIFY2(m_prompter.texts().first().contains(QStringLiteral("Ω")), qPrintable(m_prompter.texts().first()));
    // The stored value is still the one read before the edit.
    QCOMPARE(app.stored(QStringLiteral("LEI"), kShown), law);
    QCOMPARE(r.asString(QStringLiteral("LEI")), QStringLiteral("Lei Ω"));
    QCOMPARE(r.asString(QStringLiteral("MOEDA")), QStringLiteral("Euro"));

    // Closing asks before the edit is dropped; "Não" keeps the program and the edit.
    m_prompter.clear();
    m_prompter.answer(false);
    // close() returns false when the window refuses to close.
    QVERIFY(!app.w->close());
    QVERIFY(app.w->isVisible());
    QCOMPARE(m_prompter.shown().last().kind, QStringLiteral("confirm"));
    QCOMPARE(r.asString(QStringLiteral("MOEDA")), QStringLiteral("Euro"));
    // Mended, it is saved on closing.
    r.setValue(QStringLiteral("LEI"), QStringLiteral("Lei O"));
    m_prompter.clear();
    // This time there is no question, because the pending edit can be saved. The currency, which
    // was valid all along, is stored together with the corrected LEI.
    QVERIFY(app.w->close());
    QVERIFY(m_prompter.shown().isEmpty());
    QCOMPARE(app.stored(QStringLiteral("LEI"), kShown).toString(), QStringLiteral("Lei O"));
    QCOMPARE(app.stored(QStringLiteral("MOEDA"), kShown).toString(), QStringLiteral("Euro"));
}

// Supplies main() with the QApplication that the window needs. The moc include that follows is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestContractEditing)
#include "tst_contract_editing.moc"
