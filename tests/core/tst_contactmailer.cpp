// The mails to the contacts of the contracts, composed from the alert selection of a real
// database and handed to a sender that records them.
#include "AlertListFixture.h"
#include "alerts/AlertBlocks.h"
#include "alerts/AlertMail.h"
#include "alerts/ContactMailer.h"

#include <QFile>
#include <QSqlQuery>

namespace {

const QString kGolden = QStringLiteral(VELMORA_CONTACTMAIL_GOLDEN);

// Stands in for the mail server. A mail is recorded before the outcome is chosen, so mails also
// holds the refused ones while fails is set.
struct RecordingSender : AlertMailSender {
    QList<AlertMail> mails;
    bool fails = false;
    AlertMailOutcome send(const AlertMail& mail) override
    {
        mails << mail;
        return fails ? AlertMailOutcome{false, QStringLiteral("Servidor recusou a mensagem"), false}
                     : AlertMailOutcome{true, {}, false};
    }
};

// A file that cannot be opened reads as empty. blocks() then fails on its comparison, because the
// text it composes ends with a line break and so is not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Switch columns of PARAMETRIZA, parallel to kDates: the switch at index k belongs to the date at
// index k, as TERMINOCONTRATO to DCONTRATO at 0 and PAGTONF to DPAGTO at 6. switches() walks both
// lists with one index, so an entry added or moved here has to be added or moved there.
const QStringList kColumns{QStringLiteral("TERMINOCONTRATO"), QStringLiteral("LIMITEEVENTO"), QStringLiteral("GARANTIAVENCE"),
                           QStringLiteral("REAJUSTECONTRATO"), QStringLiteral("DOCUMENTOPENDENTE"), QStringLiteral("PRAZORECURSO"),
                           QStringLiteral("PAGTONF"), QStringLiteral("ENTREGANF")};
const QStringList kDates{QStringLiteral("DCONTRATO"), QStringLiteral("DEVENTO"), QStringLiteral("DGARANTIA"),
                         QStringLiteral("DREAJUSTE"), QStringLiteral("DDOCUMENTO"), QStringLiteral("DRECURSO"),
                         QStringLiteral("DPAGTO"), QStringLiteral("DENTREGA")};
// titles() reports in this order, so the expected lists of the tests have to be written in it too.
// A title absent from here is passed over without a failure.
const QStringList kTitles{QStringLiteral("CONTRATO VENCIDO"), QStringLiteral("CONTRATO À VENCER"), QStringLiteral("EVENTO VENCIDO"),
                          QStringLiteral("EVENTO À VENCER"), QStringLiteral("GARANTIA À VENCER"), QStringLiteral("GARANTIA VENCIDA"),
                          QStringLiteral("RENOVAÇÃO DE CONTRATO"), QStringLiteral("DOCUMENTO PENDENTE"),
                          QStringLiteral("RECURSOS PENDENTES"), QStringLiteral("RECURSOS PELA DATA DE INSPEÇÃO"),
                          QStringLiteral("PAGAMENTOS AGENDADOS"), QStringLiteral("PAGAMENTOS PROGRAMADOS")};

// Picks the entity from the third character of the number: 001/2026 has a 1 there and belongs to
// kLongEnt, while 002/2026 and 005/2026 belong to kEnt. The argument needs at least three
// characters, and the year is 2026 whatever follows the slash.
ContractKey key(const char* contrato)
{
    return ContractKey::make(2026, QString::fromLatin1(contrato), contrato[2] == '1' ? kLongEnt : kEnt);
}

// The titles a mail's blocks carry, each once, in the order of the titles above.
QStringList titles(const QStringList& lines)
{
    QStringList out;
    // A line has to equal the title entirely to count. Looping over the titles drops repeats, and
    // the order of the blocks in the mail does not show in the result.
    for (const QString& t : kTitles)
        if (lines.contains(t))
            out << t;
    return out;
}

} // namespace

// The database and its alert lists are set up once and kept. A test adds the contacts, links and
// switch rows it needs through contact(), link() and switches(), runs the mailer, mostly through
// send(), and looks at the recorded mails or at dated(). init() takes those rows away again, so
// the tests do not depend on each other's order.
class TestContactMailer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void blocks_data();
    void blocks();
    void bothProgramsSendTheSameBlocks();
    void gates_data();
    void gates();
    void unreadableContactsAreTold();
    void storedDates_data();
    void storedDates();
    void sameNameInTwoEntities();
    void oneMailPerContact();
    void datesEachContractsOwnKinds();
    void failedSendDatesNothing();
    void contactsOfOneContractAllMailedOncePerDay();

private:
    QString connection(Selected& sel) const { return sel.f.dm->connectionName(); }
    void contact(Selected& sel, const QString& name, const QString& entidade, const QVariant& email);
    void link(Selected& sel, const QString& name, const ContractKey& contract);
    void switches(Selected& sel, const ContractKey& contract, const QStringList& on, const QVariant& date = {});
    ContactMailerRun send(Selected& sel, RecordingSender& sender, ContactMailerOptions options);
    // Options as the main program gives them. Default ContactMailerOptions play the second program
    // in these tests, so an empty pair of braces at a send() call means that one.
    static ContactMailerOptions mainOptions(QSet<int> runSwitches);
    QStringList dated(Selected& sel);

    std::unique_ptr<Selected> m_sel;
    std::unique_ptr<Selected> m_solved;
};

void TestContactMailer::initTestCase()
{
    m_sel = std::make_unique<Selected>();
    m_sel->quoteFigures();
}

void TestContactMailer::cleanupTestCase()
{
    m_solved.reset();
    m_sel.reset();
}

// Qt Test calls this before each test function and again before each data row, so the rows of
// gates() all start without contacts, links or switches. The lists selected earlier and the
// REGISTRASOLUCAO rows of m_solved are left as they are. m_solved is null until gates() builds it.
void TestContactMailer::init()
{
    for (Selected* sel : {m_sel.get(), m_solved.get()})
        if (sel)
            for (const char* table : {"CONTATOREG", "CONTATOS", "PARAMETRIZA"})
                QVERIFY(sel->f.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

// A QVERIFY that fails in here leaves only this helper: the failure is recorded, yet the calling
// test goes on. The same holds for link() and switches(). The address is passed on as given,
// blanks included.
void TestContactMailer::contact(Selected& sel, const QString& name, const QString& entidade, const QVariant& email)
{
    QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOS"),
                            {{QStringLiteral("NOME"), name}, {QStringLiteral("ENTIDADE"), entidade}, {QStringLiteral("EMAIL"), email}}));
}

// The row gives the contact by name only, beside the entity of the contract. Two contacts of one
// name in different entities are therefore told apart by ENTIDADE, which sameNameInTwoEntities()
// depends on.
void TestContactMailer::link(Selected& sel, const QString& name, const ContractKey& contract)
{
    QVERIFY(sel.f.db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), *contract.ano},
                                                           {QStringLiteral("CONTRATO"), contract.contrato},
                                                           {QStringLiteral("ENTIDADE"), contract.entidade},
                                                           {QStringLiteral("CONTATO"), name}}));
}

// Writes one PARAMETRIZA row with all eight switches, S for the columns listed and N for the
// others, and gives all eight dates the same value. A column name that is not in kColumns is
// ignored, so a misspelt one reads as switched off.
void TestContactMailer::switches(Selected& sel, const ContractKey& contract, const QStringList& on, const QVariant& date)
{
    QVariantMap row{{QStringLiteral("ANO"), *contract.ano},
                    {QStringLiteral("CONTRATO"), contract.contrato},
                    {QStringLiteral("ENTIDADE"), contract.entidade}};
    for (int k = 0; k < kColumns.size(); ++k) {
        row.insert(kColumns[k], on.contains(kColumns[k]) ? QStringLiteral("S") : QStringLiteral("N"));
        // Without a valid date a null of type date is written, which is the never mailed state of
        // the gates.
        row.insert(kDates[k], date.isValid() ? date : QVariant(QMetaType(QMetaType::QDate)));
    }
    QVERIFY(sel.f.db.insert(QStringLiteral("PARAMETRIZA"), row));
}

ContactMailerOptions TestContactMailer::mainOptions(QSet<int> runSwitches)
{
    ContactMailerOptions options;
    options.runSwitches = std::move(runSwitches);
    options.subject = QStringLiteral("Quorvane - Lembretes");
    options.closing = reminderMailClosing(std::nullopt);
    return options;
}

// One run of the mailer. The block figures are read anew from the same database, with empty ones
// used if reading fails, and kToday goes to both the figures and the mailer so that the result
// does not hang on the clock.
ContactMailerRun TestContactMailer::send(Selected& sel, RecordingSender& sender, ContactMailerOptions options)
{
    const auto figures = ContractBlockFigures::read(QSqlDatabase::database(connection(sel)), kToday);
    return ContactMailer(connection(sel), std::move(options))
        .enviaemailcontato(sel.sets, figures.value_or(ContractBlockFigures()), sender, kToday);
}

// Reads back which kinds were marked as mailed today, as contract and date column, for instance
// 002/2026 DPAGTO. Other dates are left out, so the date of three days ago that
// datesEachContractsOwnKinds() stores does not show unless the run replaced it.
QStringList TestContactMailer::dated(Selected& sel)
{
    QSqlQuery q(QSqlDatabase::database(connection(sel)));
    q.exec(QStringLiteral("SELECT CONTRATO, ") + kDates.join(QStringLiteral(", "))
           + QStringLiteral(" FROM PARAMETRIZA ORDER BY CONTRATO"));
    QStringList out;
    while (q.next())
        for (int k = 0; k < kDates.size(); ++k)
            if (q.value(1 + k).toDate() == kToday)
                out << q.value(0).toString() + QLatin1Char(' ') + kDates[k];
    return out;
}

void TestContactMailer::blocks_data()
{
    QTest::addColumn<int>("list");
    for (AlertListKind kind :
         {AlertListKind::ContratosVencidos, AlertListKind::ContratosParaVencer, AlertListKind::EventosVencidos,
          AlertListKind::EventosParaVencer, AlertListKind::GarantiasParaVencer, AlertListKind::GarantiasVencidas,
          AlertListKind::LembretesProgramados, AlertListKind::DocumentosPendentes, AlertListKind::RecursosPendentes,
          AlertListKind::RecursosInspecao, AlertListKind::PagamentosAgendados, AlertListKind::PagamentosProgramados})
        QTest::newRow(alertListKind(kind).fileName) << int(kind);
}

void TestContactMailer::blocks()
{
    // Every row of the list, as a contact reads it: the golden holds the layout both programs send.
    QFETCH(int, list);
    const AlertListKind kind = AlertListKind(list);
    const Dataset* rows = alertListDataset(m_sel->sets, kind);
    // An empty list would give a text without a single block and prove nothing about the layout,
    // so it fails here.
    QVERIFY(rows && rows->isOpen() && rows->recordCount() > 0);
    const auto figures = ContractBlockFigures::read(QSqlDatabase::database(connection(*m_sel)), kToday);
    QVERIFY(figures);
    QStringList text;
    for (int r = 0; r < rows->recordCount(); ++r) {
        // Gives the block its fields by column name. A column the list does not have yields an
        // invalid QVariant in place of a read at a negative index.
        const AlertRowValues row = [rows, r](const QString& column) {
            const int at = rows->fieldIndex(column);
            return at < 0 ? QVariant() : rows->value(r, at);
        };
        text << alertMailBlock(kind, AlertBlockReader::Contact, row,
                               figures->figuresOf(ContractKey::make(row(QStringLiteral("ANO")),
                                                                    row(QStringLiteral("CONTRATO")).toString(),
                                                                    row(QStringLiteral("ENTIDADE")).toString())));
    }
    const QString actual = text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QString golden = kGolden + QLatin1Char('/') + QLatin1String(alertListKind(kind).dataset) + QStringLiteral(".txt");
    // With the variable set, the golden is overwritten by the text just composed, and the
    // comparison below then runs against that new file. The file object ends with this block,
    // which flushes and closes it before readAll() opens the same path.
    if (qEnvironmentVariableIsSet("VELMORA_WRITE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
    }
    QCOMPARE(actual, QString::fromUtf8(readAll(golden)));
}

void TestContactMailer::bothProgramsSendTheSameBlocks()
{
    // Every kind switched on and due: the two programs' mails differ only by their frames.
    contact(*m_sel, QStringLiteral("Ana"), kEnt, QStringLiteral("ana@fornecedor.com"));
    for (const char* c : {"002/2026", "005/2026"}) {
        link(*m_sel, QStringLiteral("Ana"), key(c));
        switches(*m_sel, key(c), kColumns);
    }
    // Numbers 1 to 16 are switched on together, so that none of them holds back a list and the
    // main program's mail can be compared with one sent without run switches.
    QSet<int> all;
    for (int n = 1; n <= 16; ++n)
        all << n;
    RecordingSender mainSender, alertsSender;
    QCOMPARE(send(*m_sel, mainSender, mainOptions(all)).sent, 1);
    // The first mail dated what it sent; the second program's run finds it due again.
    QVERIFY(m_sel->f.db.exec(QStringLiteral("UPDATE PARAMETRIZA SET ") + kDates.join(QStringLiteral(" = NULL, "))
                             + QStringLiteral(" = NULL")));
    QCOMPARE(send(*m_sel, alertsSender, {}).sent, 1);
    const AlertMail& main = mainSender.mails.first();
    const AlertMail& alerts = alertsSender.mails.first();
    QCOMPARE(main.lines, alerts.lines + reminderMailClosing(std::nullopt));
    QCOMPARE(main.subject, QStringLiteral("Quorvane - Lembretes"));
    QCOMPARE(alerts.salutation, QStringLiteral("Ana"));
    QVERIFY(alerts.attachments.isEmpty());
    // Each list group of a contract opens with one rule; every block ends with one.
    const QString body = alerts.text();
    const QString rule = AlertBlockRule + QStringLiteral("\r\n");
    // The number of rules tells groups from blocks. The first title has one above it, since no
    // block precedes it. EVENTO VENCIDO opens a group and has two, the end of the previous block
    // and the opening of the group. EVENTO À VENCER follows in the same group and has one.
    QVERIFY(body.startsWith(rule + QStringLiteral("CONTRATO À VENCER\r\n")));
    QVERIFY(body.contains(rule + rule + QStringLiteral("EVENTO VENCIDO\r\n")));
    QVERIFY(body.contains(rule + QStringLiteral("EVENTO À VENCER\r\n")));
    QVERIFY(!body.contains(rule + rule + QStringLiteral("EVENTO À VENCER\r\n")));
    QVERIFY(body.contains(rule + rule + QStringLiteral("RECURSOS PELA DATA DE INSPEÇÃO\r\n")));
    QVERIFY(!body.contains(rule + rule + rule));
}

void TestContactMailer::gates_data()
{
    // program: "main" with its run switches, or "alerts". date: the switch row's dates.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QList<int>>("runSwitches");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("solved");
    QTest::addColumn<bool>("includeSolved");
    QTest::addColumn<QStringList>("expected");

    const QString cv = QStringLiteral("CONTRATO VENCIDO"), ca = QStringLiteral("CONTRATO À VENCER");
    const QString gav = QStringLiteral("GARANTIA À VENCER"), gv = QStringLiteral("GARANTIA VENCIDA");
    const QString rp = QStringLiteral("RECURSOS PENDENTES"), ri = QStringLiteral("RECURSOS PELA DATA DE INSPEÇÃO");
    const QStringList term{QStringLiteral("TERMINOCONTRATO")};
    const QStringList none;

    // Switch 6 opens the contract group and the column lets the expired list through. Switch 3,
    // which the list of contracts falling due needs, is not set, so one title is expected.
    QTest::newRow("main: switch and column, never mailed") << "main" << QList<int>{6} << term << "empty" << false << false
                                                           << QStringList{cv};
    QTest::newRow("main: both switches, mailed yesterday") << "main" << QList<int>{6, 3} << term << "yesterday" << false
                                                           << false << QStringList{cv, ca};
    QTest::newRow("main: mailed today") << "main" << QList<int>{6, 3} << term << "today" << false << false << none;
    // Switch 3 without 6 gives nothing, although the column is on: the second list depends on the
    // group's switch as well as on its own.
    QTest::newRow("main: group switch off") << "main" << QList<int>{3} << term << "empty" << false << false << none;
    // The column holds back only the expired list. The list behind switch 3 is sent with the
    // column at N, which differs from the alerts program, where the same column and date send
    // nothing.
    QTest::newRow("main: column off, second list by its own switch")
        << "main" << QList<int>{6, 3} << none << "yesterday" << false << false << QStringList{ca};
    // Same pattern for the guarantees, with 9 for the group and 10 for the expired ones: the
    // column at N removes the first title and keeps the second.
    QTest::newRow("main: guarantees, column off") << "main" << QList<int>{9, 10} << none << "empty" << false << false
                                                  << QStringList{gv};
    QTest::newRow("main: guarantees, second switch off")
        << "main" << QList<int>{9} << QStringList{QStringLiteral("GARANTIAVENCE")} << "empty" << false << false
        << QStringList{gav};
    // Switch 11 alone brings both resource lists; 16 is not needed for the inspections, and by
    // itself, in the next row, brings neither.
    QTest::newRow("main: pending resources bring the inspections")
        << "main" << QList<int>{11} << QStringList{QStringLiteral("PRAZORECURSO")} << "empty" << false << false
        << QStringList{rp, ri};
    QTest::newRow("main: inspection switch alone") << "main" << QList<int>{16} << QStringList{QStringLiteral("PRAZORECURSO")}
                                                   << "empty" << false << false << none;
    QTest::newRow("main: renewals under the adjustment switch")
        << "main" << QList<int>{5, 1} << QStringList{QStringLiteral("REAJUSTECONTRATO")} << "empty" << false << false
        << QStringList{QStringLiteral("RENOVAÇÃO DE CONTRATO")};
    QTest::newRow("main: solved rows left out") << "main" << QList<int>{6, 3} << term << "empty" << true << false << none;

    QTest::newRow("alerts: column, mailed yesterday") << "alerts" << QList<int>() << term << "yesterday" << false << false
                                                      << QStringList{cv, ca};
    QTest::newRow("alerts: never mailed") << "alerts" << QList<int>() << term << "empty" << false << false
                                          << QStringList{cv, ca};
    QTest::newRow("alerts: mailed today") << "alerts" << QList<int>() << term << "today" << false << false << none;
    QTest::newRow("alerts: column off") << "alerts" << QList<int>() << none << "yesterday" << false << false << none;
    QTest::newRow("alerts: guarantees") << "alerts" << QList<int>() << QStringList{QStringLiteral("GARANTIAVENCE")} << "empty"
                                        << false << false << QStringList{gav, gv};
    QTest::newRow("alerts: both resource lists") << "alerts" << QList<int>() << QStringList{QStringLiteral("PRAZORECURSO")}
                                                 << "empty" << false << false << QStringList{rp, ri};
    QTest::newRow("alerts: solved rows left out") << "alerts" << QList<int>() << term << "empty" << true << false << none;
    QTest::newRow("alerts: solved rows taken when asked")
        << "alerts" << QList<int>() << term << "empty" << true << true << QStringList{cv, ca};
}

// The three contracts get the same switches and dates and share one contact, so the expected
// titles are the union of what they yield: for TERMINOCONTRATO, the expired contract from 001/2026
// and the one falling due from 002/2026.
void TestContactMailer::gates()
{
    QFETCH(QString, program);
    QFETCH(QList<int>, runSwitches);
    QFETCH(QStringList, columns);
    QFETCH(QString, date);
    QFETCH(bool, solved);
    QFETCH(bool, includeSolved);
    QFETCH(QStringList, expected);

    const QVector<ContractKey> contracts{key("001/2026"), key("002/2026"), key("005/2026")};
    // Built on the first solved row and reused by the later ones. Each contract gets a solution
    // valid from yesterday to tomorrow, so kToday lies inside it. select() has to come after the
    // inserts, otherwise the lists would be read without the solutions.
    if (solved && !m_solved) {
        m_solved = std::make_unique<Selected>();
        for (const ContractKey& k : contracts)
            QVERIFY(m_solved->f.db.insert(QStringLiteral("REGISTRASOLUCAO"),
                                          {{QStringLiteral("ENTIDADE"), k.entidade}, {QStringLiteral("ANO"), *k.ano},
                                           {QStringLiteral("CONTRATO"), k.contrato}, {QStringLiteral("DATA"), kToday},
                                           {QStringLiteral("DATADE"), kToday.addDays(-1)},
                                           {QStringLiteral("DATAATE"), kToday.addDays(1)}}));
        m_solved->select();
    }
    Selected& sel = solved ? *m_solved : *m_sel;
    // One person of the same name and address in both entities: one mail.
    contact(sel, QStringLiteral("Ana"), kEnt, QStringLiteral("ana@fornecedor.com"));
    contact(sel, QStringLiteral("Ana"), kLongEnt, QStringLiteral("ana@fornecedor.com"));
    const QVariant day = date == QLatin1String("today") ? QVariant(kToday)
        : date == QLatin1String("yesterday")            ? QVariant(kToday.addDays(-1))
                                                        : QVariant();
    for (const ContractKey& k : contracts) {
        link(sel, QStringLiteral("Ana"), k);
        switches(sel, k, columns, day);
    }
    ContactMailerOptions options;
    if (program == QLatin1String("main"))
        options = mainOptions(QSet<int>(runSwitches.cbegin(), runSwitches.cend()));
    options.includeSolved = includeSolved;
    RecordingSender sender;
    const ContactMailerRun run = send(sel, sender, options);
    // Without this check a failed read of the contacts would look the same as a closed gate, since
    // neither sends a mail.
    QVERIFY(run.selected);
    QCOMPARE(sender.mails.size(), expected.isEmpty() ? 0 : 1);
    QCOMPARE(titles(sender.mails.isEmpty() ? QStringList() : sender.mails.first().lines), expected);
}

void TestContactMailer::unreadableContactsAreTold()
{
    // The contacts cannot be read (no such connection): told, nothing sent.
    QStringList told;
    ContactMailerOptions options;
    options.log = [&told](const QString& text) { told << text; };
    RecordingSender sender;
    const ContactMailerRun run = ContactMailer(QStringLiteral("sem-conexao"), options)
                                     .enviaemailcontato(m_sel->sets, ContractBlockFigures(), sender, kToday);
    QVERIFY(!run.selected);
    QCOMPARE(told, QStringList{QStringLiteral("Seleção contatos de contratos")});
    QVERIFY(sender.mails.isEmpty());
}

void TestContactMailer::storedDates_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("read");
    QTest::newRow("a date") << QVariant(kToday) << kToday;
    QTest::newRow("empty") << QVariant(QMetaType(QMetaType::QDate)) << QDate();
    // 31 February is not a day of the calendar. It reads as the last day of 1900, a valid date
    // that differs from the day of the run, so the kind stays due.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("31/02/2026")) << QDate(1900, 12, 31);
}

void TestContactMailer::storedDates()
{
    // What the gates compare today with: an empty or unreadable date leaves every kind due.
    QFETCH(QVariant, stored);
    QFETCH(QDate, read);
    QCOMPARE(ContactMailer::lastMailDate(stored), read);
}

// The counterpart of gates(), where one name with one address in both entities makes one mail:
// here the addresses differ, so two mails go out and the contracts are split between them,
// 002/2026 to kEnt's address and 001/2026 to kLongEnt's.
void TestContactMailer::sameNameInTwoEntities()
{
    contact(*m_sel, QStringLiteral("Ana"), kEnt, QStringLiteral("ana@alfa.com"));
    contact(*m_sel, QStringLiteral("Ana"), kLongEnt, QStringLiteral("ana@companhia.com"));
    for (const char* c : {"001/2026", "002/2026"}) {
        link(*m_sel, QStringLiteral("Ana"), key(c));
        switches(*m_sel, key(c), kColumns);
    }
    RecordingSender sender;
    QCOMPARE(send(*m_sel, sender, {}).sent, 2);
    QStringList seen;
    for (const AlertMail& mail : std::as_const(sender.mails)) {
        QCOMPARE(mail.recipients.size(), 1);
        const bool alfa = mail.recipients.first() == QLatin1String("ana@alfa.com");
        QVERIFY(alfa || mail.recipients.first() == QLatin1String("ana@companhia.com"));
        seen << mail.recipients.first();
        // Each address gets its own entity's contract and nothing of the other's.
        QCOMPARE(mail.lines.contains(QStringLiteral("Contrato: 002/2026")), alfa);
        QCOMPARE(mail.lines.contains(QStringLiteral("Contrato: 001/2026")), !alfa);
        QCOMPARE(mail.lines.contains(QStringLiteral("Entidade: ") + kLongEnt), !alfa);
    }
    QCOMPARE(seen, QStringList({QStringLiteral("ana@alfa.com"), QStringLiteral("ana@companhia.com")}));
}

void TestContactMailer::oneMailPerContact()
{
    // Carla's is the last contact: her mail goes after the walk. Davi's address is blanks only.
    const QList<std::pair<QString, QString>> people{{QStringLiteral("Carla"), QStringLiteral("carla@alfa.com")},
                                                    {QStringLiteral("Ana"), QStringLiteral("ana@alfa.com")},
                                                    {QStringLiteral("Bruno"), QStringLiteral("bruno@alfa.com")},
                                                    {QStringLiteral("Davi"), QStringLiteral("   ")}};
    // People are inserted out of order and the mails are expected by name: Ana, Bruno, Carla. Davi
    // gets a contact and a link like the others, so the blank address alone keeps him out of the
    // count of 3.
    for (const auto& [name, email] : people) {
        contact(*m_sel, name, kEnt, email);
        link(*m_sel, name, key(name == QLatin1String("Bruno") ? "005/2026" : "002/2026"));
    }
    switches(*m_sel, key("002/2026"), {QStringLiteral("DOCUMENTOPENDENTE")});
    switches(*m_sel, key("005/2026"), {QStringLiteral("PRAZORECURSO")});
    RecordingSender sender;
    QCOMPARE(send(*m_sel, sender, {}).sent, 3);
    QStringList to;
    for (const AlertMail& mail : std::as_const(sender.mails))
        to << mail.salutation + QLatin1Char(' ') + mail.recipients.join(QLatin1Char(',')) + QLatin1Char(' ')
                + titles(mail.lines).join(QLatin1Char('/'));
    QCOMPARE(to, QStringList({QStringLiteral("Ana ana@alfa.com DOCUMENTO PENDENTE"),
                              QStringLiteral("Bruno bruno@alfa.com RECURSOS PELA DATA DE INSPEÇÃO"),
                              QStringLiteral("Carla carla@alfa.com DOCUMENTO PENDENTE")}));
}

void TestContactMailer::datesEachContractsOwnKinds()
{
    // 001 gives only an expired contract; 002 a contract due, documents and payments; 005 is
    // switched on but has nothing of those kinds.
    contact(*m_sel, QStringLiteral("Ana"), kEnt, QStringLiteral("ana@fornecedor.com"));
    contact(*m_sel, QStringLiteral("Ana"), kLongEnt, QStringLiteral("ana@fornecedor.com"));
    const QStringList on{QStringLiteral("TERMINOCONTRATO"), QStringLiteral("DOCUMENTOPENDENTE"), QStringLiteral("PAGTONF")};
    for (const char* c : {"001/2026", "002/2026", "005/2026"}) {
        link(*m_sel, QStringLiteral("Ana"), key(c));
        // Three days ago is neither null nor today: the kinds are due, and dated() can tell a date
        // written by the run from the one that was there.
        switches(*m_sel, key(c), on, kToday.addDays(-3));
    }
    RecordingSender sender;
    QCOMPARE(send(*m_sel, sender, {}).sent, 1);
    // The three columns are on for all three contracts, yet a date is written only where the mail
    // carried a block of that kind for that contract. 001/2026 therefore keeps its old document
    // and payment dates.
    QCOMPARE(dated(*m_sel), QStringList({QStringLiteral("001/2026 DCONTRATO"), QStringLiteral("002/2026 DCONTRATO"),
                                         QStringLiteral("002/2026 DDOCUMENTO"), QStringLiteral("002/2026 DPAGTO")}));
    // No sent-mail log for contacts.
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), 0);
}

// A refused mail has to leave the dates as they were; were they set to today, the gates would hold
// these kinds back for the rest of the day.
void TestContactMailer::failedSendDatesNothing()
{
    contact(*m_sel, QStringLiteral("Ana"), kEnt, QStringLiteral("ana@fornecedor.com"));
    link(*m_sel, QStringLiteral("Ana"), key("002/2026"));
    switches(*m_sel, key("002/2026"), kColumns);
    RecordingSender sender;
    sender.fails = true;
    QStringList told;
    ContactMailerOptions options;
    options.log = [&told](const QString& text) { told << text; };
    const ContactMailerRun run = send(*m_sel, sender, options);
    QCOMPARE(run.failed, 1);
    QVERIFY(dated(*m_sel).isEmpty());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("Servidor recusou a mensagem")), qPrintable(told.first()));
    // The next run sends again.
    sender.fails = false;
    QCOMPARE(send(*m_sel, sender, {}).sent, 1);
    QVERIFY(!dated(*m_sel).isEmpty());
}

// Two contacts share the one switch row of the contract. Ana's mail must not close the gate for
// Bruno within the same run, so both are mailed. The second run finds today's date and sends
// nothing, while its selection still succeeds.
void TestContactMailer::contactsOfOneContractAllMailedOncePerDay()
{
    for (const QString& name : {QStringLiteral("Ana"), QStringLiteral("Bruno")}) {
        contact(*m_sel, name, kEnt, name.toLower() + QStringLiteral("@fornecedor.com"));
        link(*m_sel, name, key("002/2026"));
    }
    switches(*m_sel, key("002/2026"), {QStringLiteral("DOCUMENTOPENDENTE")});
    RecordingSender sender;
    QCOMPARE(send(*m_sel, sender, {}).sent, 2);
    QCOMPARE(titles(sender.mails.at(0).lines), QStringList{QStringLiteral("DOCUMENTO PENDENTE")});
    QCOMPARE(titles(sender.mails.at(1).lines), QStringList{QStringLiteral("DOCUMENTO PENDENTE")});
    QCOMPARE(dated(*m_sel), QStringList{QStringLiteral("002/2026 DDOCUMENTO")});
    RecordingSender again;
    const ContactMailerRun second = send(*m_sel, again, {});
    QVERIFY(second.selected);
    QVERIFY(again.mails.isEmpty());
}

QTEST_MAIN(TestContactMailer)
#include "tst_contactmailer.moc"
