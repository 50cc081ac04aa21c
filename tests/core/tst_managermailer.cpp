// The reminder mails to contract managers and inspectors, composed from the alert selection of a
// real database and handed to a sender that records them.
#include "AlertListFixture.h"
#include "alerts/AlertMail.h"
#include "alerts/AlertRunData.h"
#include "alerts/ManagerMailer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>

namespace {

// The macro has to expand to a string literal, because QStringLiteral takes nothing else. The
// folder holds main.txt and alerts.txt, the expected texts for the two kinds of mail content.
const QString kGestores = QStringLiteral(VELMORA_MANAGERMAIL_GOLDEN);

// Stands in for the real transport, so a run can be checked without a mail server. Tests read the
// mails it collected and can set fails to make it report a refused mail.
struct RecordingSender : AlertMailSender {
    QList<AlertMail> mails;
    bool fails = false;
    AlertMailOutcome send(const AlertMail& mail) override
    {
        // The mail is recorded before the outcome is chosen, so a refused mail is counted too.
        // That is why failedSendRecordsNothing finds two mails after one failure and one success.
        mails << mail;
        return fails ? AlertMailOutcome{false, QStringLiteral("Servidor recusou a mensagem"), false}
                     : AlertMailOutcome{true, {}, false};
    }
};

// Builds the set of switch numbers 1 to 16, the default for blocks(), so that a test leaves kinds
// out only when it says so.
QSet<int> everySwitch()
{
    QSet<int> all;
    for (int n = 1; n <= 16; ++n)
        all << n;
    return all;
}

// A file that can't be opened gives an empty array. A missing golden file therefore shows up as a
// text mismatch in the comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One fixture database serves nearly all the tests. Before each test init() empties the people,
// assignment and mail log tables, then the test fills them with person() and assign(), builds the
// mail content, runs ManagerMailer with a RecordingSender, and checks both the recorded mails and
// what was written back. The contracts and their alerts stay as initTestCase() left them, so a
// test that changes anything beyond those three tables must undo it itself.
class TestManagerMailer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void mainProgramBody();
    void walk_data();
    void walk();
    void failedSendRecordsNothing();
    void refusedWriteKeepsTheOthers_data();
    void refusedWriteKeepsTheOthers();
    void noKindTickedSendsNothing();
    void selection();
    void alertsProgramText();
    void alertsProgramPdfHoldsEveryContract();
    void solvedRowsPerKind_data();
    void solvedRowsPerKind();

private:
    // ManagerMailer is given a connection name instead of a handle. Passing the fixture's own name
    // makes the mailer and the checks work on the same database.
    QString connection() const { return m_sel->f.dm->connectionName(); }
    QSqlDatabase db() const { return QSqlDatabase::database(connection()); }
    std::unique_ptr<ContractAlertBlocks> blocks(QSet<int> switches = everySwitch());
    // The defaults describe someone the mailer selects: an address, "S" and a frequency of 7 days.
    // A test passes other values only to break one of these conditions.
    void person(const QString& name, const QVariant& email = QStringLiteral("ana@orgao.gov"),
                const QString& envia = QStringLiteral("S"), const QVariant& freq = 7);
    // The default is a null that still carries the date type, so it is bound as a NULL date and
    // means never mailed.
    void assign(const QString& name, const ContractKey& key, const QVariant& dataUEmail = QVariant(QMetaType(QMetaType::QDate)));
    QStringList dated();

    std::unique_ptr<Selected> m_sel;
    // The same rows with a solution registered for today on every contract that has alerts.
    std::unique_ptr<Selected> m_solved;
};

void TestManagerMailer::initTestCase()
{
    m_sel = std::make_unique<Selected>();
    m_sel->quoteFigures();
}

// Resetting m_solved is harmless when solvedRowsPerKind() never ran and the pointer is still
// empty.
void TestManagerMailer::cleanupTestCase()
{
    m_solved.reset();
    m_sel.reset();
}

// Qt Test calls this before each test function and again before each data row, so the rows of
// walk() or refusedWriteKeepsTheOthers() don't see each other's people, dates or log entries.
void TestManagerMailer::init()
{
    // Assignments are deleted before the people they refer to by name.
    for (const char* table : {"GESTORCONTRATO", "RESPONSAVEIS", "EMAILENVIADOS"})
        QVERIFY(m_sel->f.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

// Builds the content with the alert sets m_sel already holds; only the figures are read again, on
// each call. The greeting lines and the signature are fixed here because they end up in the text
// that is compared with main.txt.
std::unique_ptr<ContractAlertBlocks> TestManagerMailer::blocks(QSet<int> switches)
{
    QString error;
    auto figures = ContractBlockFigures::read(db(), kToday, &error);
    // A failed read doesn't stop the test: it goes on with default figures, and this warning
    // explains the text mismatch that may follow.
    if (!figures)
        qWarning("%s", qPrintable(error));
    return std::make_unique<ContractAlertBlocks>(m_sel->sets, std::move(switches), figures.value_or(ContractBlockFigures()),
                                                 QStringList{QStringLiteral("Prezado(a),"),
                                                             QStringLiteral("Seguem os lembretes dos seus contratos.")},
                                                 QStringLiteral("Setor de Contratos\r\nRamal 2040"));
}

// QVERIFY returns only from the function it stands in. A failed insert marks the test as failed,
// but the calling test still runs on. The person's own last mail date is left out of the insert,
// so a date found there later was written by the mailer.
void TestManagerMailer::person(const QString& name, const QVariant& email, const QString& envia, const QVariant& freq)
{
    QVERIFY(m_sel->f.db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), name},
                                                                {QStringLiteral("EMAIL"), email},
                                                                {QStringLiteral("ENVIAEMAIL"), envia},
                                                                {QStringLiteral("FREQEMAIL"), freq}}));
}

// The key must hold a year, since it is dereferenced without a check. The callers build their keys
// with ContractKey::make and an explicit year.
void TestManagerMailer::assign(const QString& name, const ContractKey& key, const QVariant& dataUEmail)
{
    QVERIFY(m_sel->f.db.insert(QStringLiteral("GESTORCONTRATO"), {{QStringLiteral("ANO"), *key.ano},
                                                                  {QStringLiteral("CONTRATO"), key.contrato},
                                                                  {QStringLiteral("ENTIDADE"), key.entidade},
                                                                  {QStringLiteral("RESPONSAVEL"), name},
                                                                  {QStringLiteral("DATAUEMAIL"), dataUEmail}}));
}

// Lists the assignments whose last mail date is today as "person contract", for example "Ana
// 002/2026". A row with another year or an unknown entity gets a suffix, so dating the wrong key
// gives "Ana 002/2026 (ano)" and fails the comparison instead of passing as the right row. The
// sort makes the result independent of insertion order.
QStringList TestManagerMailer::dated()
{
    QSqlQuery q(db());
    q.exec(QStringLiteral("SELECT RESPONSAVEL, CONTRATO, ANO, ENTIDADE FROM GESTORCONTRATO WHERE DATAUEMAIL = '")
           + kToday.toString(Qt::ISODate) + QStringLiteral("' ORDER BY RESPONSAVEL, CONTRATO"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()
                + (q.value(2).toInt() != 2026 ? QStringLiteral(" (ano)") : QString())
                + (q.value(3).toString() != kEnt && q.value(3).toString() != kLongEnt ? QStringLiteral(" (ent)") : QString());
    return out;
}

// Takes the whole path with one person and three contracts: enviaemailgestor() reads the
// assignments from the database itself, puts the three contracts into one mail, sends it and logs
// it.
void TestManagerMailer::mainProgramBody()
{
    person(QStringLiteral("Ana Souza"));
    // The third character tells the contracts apart: "001/2026" has '1' there and belongs to
    // kLongEnt, while 002 and 005 belong to kEnt. A wrong entity would give a key that matches no
    // alerts.
    for (const char* c : {"001/2026", "002/2026", "005/2026"})
        assign(QStringLiteral("Ana Souza"), ContractKey::make(2026, QString::fromLatin1(c), c[2] == '1' ? kLongEnt : kEnt));
    auto content = blocks();
    RecordingSender sender;
    ManagerMailer mailer(connection());
    const ManagerMailerRun run = mailer.enviaemailgestor(*content, sender, kToday);
    QVERIFY(run.selected);
    QCOMPARE(run.sent, 1);
    QCOMPARE(sender.mails.size(), 1);
    const AlertMail& mail = sender.mails.first();
    QCOMPARE(mail.recipients, QStringList{QStringLiteral("ana@orgao.gov")});
    QCOMPARE(mail.subject, QStringLiteral("Quorvane - Lembretes"));
    QVERIFY(mail.attachments.isEmpty());
    const QString golden = kGestores + QStringLiteral("/main.txt");
    // With this variable set, the run rewrites the expected text from its own output, so the
    // comparison below then proves nothing about the content. The inner scope closes the file
    // before it is read back.
    if (qEnvironmentVariableIsSet("VELMORA_WRITE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(mail.text().toUtf8());
    }
    QCOMPARE(mail.text(), QString::fromUtf8(readAll(golden)));
    // The log holds the text that was sent.
    QCOMPARE(Win1252::decode(m_sel->f.db.scalar(QStringLiteral("SELECT TEXTO FROM EMAILENVIADOS")).toByteArray()), mail.text());
}

void TestManagerMailer::walk_data()
{
    // Each assignment: "person contract daysAgo freq [year|case]"; daysAgo "-" for never mailed.
    QTest::addColumn<QStringList>("rows");
    // True turns the frequency test off.
    QTest::addColumn<bool>("sendAll");
    // The salutations of the expected mails, in the order they are sent.
    QTest::addColumn<QStringList>("mailedTo");
    // The rows this run should date, in the order dated() sorts them.
    QTest::addColumn<QStringList>("datedRows");

    // The interval must be exceeded, not just reached: 7 days since the last mail is not more than
    // 7, so nothing goes out. The next row has 8 days and is mailed.
    QTest::newRow("frequency boundary: mailed 7 days ago, every 7 days")
        << QStringList{QStringLiteral("Ana 002/2026 7 7")} << false << QStringList() << QStringList();
    QTest::newRow("frequency boundary: mailed 8 days ago, every 7 days")
        << QStringList{QStringLiteral("Ana 002/2026 8 7")} << false << QStringList{QStringLiteral("Ana")}
        << QStringList{QStringLiteral("Ana 002/2026")};
    // Zero days since the last mail is not more than a frequency of 0, so even this setting gives
    // at most one mail a day. One day later, 1 is more than 0 and the mail goes out.
    QTest::newRow("every 0 days, mailed today") << QStringList{QStringLiteral("Ana 002/2026 0 0")} << false << QStringList()
                                                << QStringList();
    QTest::newRow("every 0 days, mailed yesterday")
        << QStringList{QStringLiteral("Ana 002/2026 1 0")} << false << QStringList{QStringLiteral("Ana")}
        << QStringList{QStringLiteral("Ana 002/2026")};
    // 006 comes first and isn't due, so it is left out. 002 was never mailed and opens the mail,
    // and from there the person's later rows join without being due themselves: 005 was mailed
    // yesterday with a frequency of 7, yet it is dated.
    QTest::newRow("group starts at a later row")
        << QStringList{QStringLiteral("Ana 006/2026 1 7"), QStringLiteral("Ana 002/2026 - 7"), QStringLiteral("Ana 005/2026 1 7")}
        << false << QStringList{QStringLiteral("Ana")}
        << QStringList{QStringLiteral("Ana 002/2026"), QStringLiteral("Ana 005/2026")};
    // 004 is due but contributes nothing to the mail, so its date stays empty although the mail
    // goes out for 002.
    QTest::newRow("contract without alerts is not dated")
        << QStringList{QStringLiteral("Ana 004/2026 - 7"), QStringLiteral("Ana 002/2026 - 7")} << false
        << QStringList{QStringLiteral("Ana")} << QStringList{QStringLiteral("Ana 002/2026")};
    // Both a change of person and the end of the list have to close a mail. Bia's only row is also
    // the last one, so her mail depends on the latter.
    QTest::newRow("two people in a row, the second with one contract")
        << QStringList{QStringLiteral("Ana 006/2026 - 7"), QStringLiteral("Bia 005/2026 - 7")} << false
        << QStringList{QStringLiteral("Ana"), QStringLiteral("Bia")}
        << QStringList{QStringLiteral("Ana 006/2026"), QStringLiteral("Bia 005/2026")};
    // The date belongs to the pair of person and contract, so each manager gets a mail and both
    // rows of 002 are dated.
    QTest::newRow("a contract with two managers")
        << QStringList{QStringLiteral("Ana 002/2026 - 7"), QStringLiteral("Bia 002/2026 - 7")} << false
        << QStringList{QStringLiteral("Ana"), QStringLiteral("Bia")}
        << QStringList{QStringLiteral("Ana 002/2026"), QStringLiteral("Bia 002/2026")};
    // The contract number matches one with alerts, but the full key doesn't: one row has the year
    // 2025, the other the entity in lower case. Neither finds alerts, so no mail is made.
    QTest::newRow("keys differing in year or letter case give nothing")
        << QStringList{QStringLiteral("Ana 002/2026 - 7 year"), QStringLiteral("Ana 002/2026 - 7 case")} << false
        << QStringList() << QStringList();
    // Mailed yesterday with a frequency of 7, this row would be held back; with the frequency test
    // off it is sent and dated again.
    QTest::newRow("send all ticked") << QStringList{QStringLiteral("Ana 002/2026 1 7")} << true
                                     << QStringList{QStringLiteral("Ana")} << QStringList{QStringLiteral("Ana 002/2026")};
}

// Hands the assignments straight to run(), so their order and frequency come from the data row and
// not from the selection query. The same rows are also inserted, because the mailer needs them
// there to write its dates.
void TestManagerMailer::walk()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, sendAll);
    QFETCH(QStringList, mailedTo);
    QFETCH(QStringList, datedRows);

    QVector<ManagerAssignment> assignments;
    QSet<QString> people;
    for (const QString& assignment : rows) {
        // The first four fields must be present; the fifth is optional and is checked by size
        // before it is read.
        const QStringList p = assignment.split(QLatin1Char(' '));
        ManagerAssignment a;
        a.responsavel = p[0];
        a.email = p[0].toLower() + QStringLiteral("@orgao.gov");
        const bool otherYear = p.size() > 4 && p[4] == QLatin1String("year");
        const bool otherCase = p.size() > 4 && p[4] == QLatin1String("case");
        a.contract = ContractKey::make(otherYear ? 2025 : 2026, p[1], otherCase ? kEnt.toLower() : kEnt);
        // With "-" the date stays invalid and becomes a NULL in the table further down.
        if (p[2] != QLatin1String("-"))
            a.dataUEmail = kToday.addDays(-p[2].toInt());
        a.freqEmail = p[3].toInt();
        // A person may appear in several rows but is inserted once. The person is stored with the
        // default frequency of 7; the data row's own value travels only in the assignment.
        if (!people.contains(a.responsavel)) {
            person(a.responsavel, a.email);
            people << a.responsavel;
        }
        assign(a.responsavel, a.contract, a.dataUEmail.isValid() ? QVariant(a.dataUEmail) : QVariant(QMetaType(QMetaType::QDate)));
        assignments << a;
    }
    auto content = blocks();
    RecordingSender sender;
    ManagerMailerOptions options;
    options.frequencyTest = !sendAll;
    ManagerMailer mailer(connection(), options);
    const ManagerMailerRun run = mailer.run(assignments, *content, sender, kToday);

    // Rows that already stood at today say nothing about what this run dated.
    QStringList nowDated = dated();
    // In the case "Ana 002/2026 0 0" the row was inserted with today's date, so dated() would list
    // it although no mail was sent.
    for (const QString& assignment : rows) {
        const QStringList p = assignment.split(QLatin1Char(' '));
        if (p[2] == QLatin1String("0"))
            nowDated.removeAll(p[0] + QLatin1Char(' ') + p[1]);
    }
    QStringList recipients;
    for (const AlertMail& m : std::as_const(sender.mails))
        recipients << m.salutation;
    QCOMPARE(recipients, mailedTo);
    QCOMPARE(run.sent, mailedTo.size());
    QCOMPARE(nowDated, datedRows);
    // Each mail leaves one log entry and one dated person, however many contracts it covers.
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), mailedTo.size());
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEIS WHERE DATAUEMAIL = ?"), {kToday}).toInt(),
             mailedTo.size());
}

// A refused mail must leave no trace in the three tables, since a date written now would hold the
// reminder back on the next run.
void TestManagerMailer::failedSendRecordsNothing()
{
    person(QStringLiteral("Ana"));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("002/2026"), kEnt));
    auto content = blocks();
    RecordingSender sender;
    sender.fails = true;
    QStringList told;
    ManagerMailerOptions options;
    options.log = [&told](const QString& text) { told << text; };
    ManagerMailer mailer(connection(), options);
    ManagerMailerRun run = mailer.enviaemailgestor(*content, sender, kToday);
    QCOMPARE(run.failed, 1);
    // One refused mail gives one message, which carries the sender's own error text.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("Servidor recusou a mensagem")), qPrintable(told.first()));
    QVERIFY(dated().isEmpty());
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), 0);
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEIS WHERE DATAUEMAIL IS NOT NULL")).toInt(), 0);

    // The next run sends again, and then records.
    sender.fails = false;
    // The same mailer and content are used again, so neither may keep state from the failed run
    // that would suppress the second mail.
    run = mailer.enviaemailgestor(*content, sender, kToday);
    QCOMPARE(run.sent, 1);
    QCOMPARE(sender.mails.size(), 2);
    QCOMPARE(dated(), QStringList{QStringLiteral("Ana 002/2026")});
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), 1);
}

// Each row names a table, a CHECK that makes one of the mailer's writes fail, and what must still
// be recorded. The checks hold for the rows present beforehand, so adding the constraint succeeds
// and only the mailer's later write is refused.
void TestManagerMailer::refusedWriteKeepsTheOthers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<bool>("personDated");
    QTest::addColumn<int>("logged");
    QTest::addColumn<QString>("told");
    const QStringList both{QStringLiteral("Ana 002/2026"), QStringLiteral("Ana 005/2026")};
    QTest::newRow("log row") << "EMAILENVIADOS" << "EMAIL = ''" << both << true << 0
                             << "Erro no registro do e-mail enviado para ana@orgao.gov";
    QTest::newRow("person's date") << "RESPONSAVEIS" << "DATAUEMAIL IS NULL" << both << false << 1
                                   << "Erro na gravação de data do envio de email na tabela do gestor";
    // 002 passes through the first half of the condition. 005 passes only while its date is NULL,
    // so dating it is refused and just 002 keeps its new date.
    QTest::newRow("one contract's date") << "GESTORCONTRATO" << "CONTRATO <> '005/2026' OR DATAUEMAIL IS NULL"
                                         << QStringList{QStringLiteral("Ana 002/2026")} << true << 1
                                         << "Erro modificação de data de envio de email para gestor";
}

// A mail's dates and log row go in together, yet a write the database refuses takes back only
// itself: the mail left, so everything else it recorded stays, and the refusal is told.
void TestManagerMailer::refusedWriteKeepsTheOthers()
{
    QFETCH(QString, table);
    QFETCH(QString, check);
    QFETCH(QStringList, dates);
    QFETCH(bool, personDated);
    QFETCH(int, logged);
    QFETCH(QString, told);
    person(QStringLiteral("Ana"));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("002/2026"), kEnt));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("005/2026"), kEnt));
    // The table name and condition are put into the text because neither can be a bound parameter.
    // The constraint has the same name in each data row, so the previous one must be gone by now.
    QVERIFY(m_sel->f.db.exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CK_RECUSA CHECK (%2)").arg(table, check)));
    auto content = blocks();
    RecordingSender sender;
    QStringList tells;
    ManagerMailerOptions options;
    options.log = [&tells](const QString& text) { tells << text; };
    const ManagerMailerRun run = ManagerMailer(connection(), options).enviaemailgestor(*content, sender, kToday);
    // Dropped before the first comparison on purpose: a failing QCOMPARE leaves the function, and
    // the constraint would then stay in the shared database and disturb later tests. init()
    // deletes rows but doesn't undo schema changes.
    QVERIFY(m_sel->f.db.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT CK_RECUSA").arg(table)));

    // The mail still counts as sent, whichever write was refused.
    QCOMPARE(run.sent, 1);
    QCOMPARE(tells, QStringList{told});
    QCOMPARE(dated(), dates);
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEIS WHERE DATAUEMAIL IS NOT NULL")).toInt(),
             personDated ? 1 : 0);
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), logged);
}

// The assignment is due and its contract has alerts, so only the choice of switches can keep the
// mail back. The three numbers used are those without a row in solvedRowsPerKind_data().
void TestManagerMailer::noKindTickedSendsNothing()
{
    person(QStringLiteral("Ana"));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("002/2026"), kEnt));
    // Only the switches that add nothing to these mails.
    auto content = blocks({2, 14, 15});
    RecordingSender sender;
    const ManagerMailerRun run = ManagerMailer(connection()).enviaemailgestor(*content, sender, kToday);
    // The assignments were read successfully; an empty mail list alone could also mean that the
    // selection failed.
    QVERIFY(run.selected);
    QVERIFY(sender.mails.isEmpty());
    QVERIFY(dated().isEmpty());
    QCOMPARE(m_sel->f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS")).toInt(), 0);
}

void TestManagerMailer::selection()
{
    // Only people with an address, "S" and a frequency are read, each person's rows together.
    person(QStringLiteral("Ana"));
    // Bia, Caio and Davi each break exactly one condition: no address, "N" instead of "S", and no
    // frequency. All three get an assignment below, so only that condition can exclude them.
    person(QStringLiteral("Bia"), QVariant(QMetaType(QMetaType::QString)));
    person(QStringLiteral("Caio"), QStringLiteral("caio@orgao.gov"), QStringLiteral("N"));
    person(QStringLiteral("Davi"), QStringLiteral("davi@orgao.gov"), QStringLiteral("S"), QVariant(QMetaType(QMetaType::Int)));
    person(QStringLiteral("Eva"), QStringLiteral("eva@orgao.gov"));
    // Eva is inserted before Ana, and the second rows further down are added separately, so
    // insertion order alone wouldn't give the grouping expected here.
    for (const QString& who : {QStringLiteral("Eva"), QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"),
                               QStringLiteral("Davi")})
        assign(who, ContractKey::make(2026, QStringLiteral("002/2026"), kEnt));
    assign(QStringLiteral("Eva"), ContractKey::make(2026, QStringLiteral("005/2026"), kEnt), QDate(2026, 3, 1));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("001/2026"), kLongEnt));

    QString error;
    const auto rows = ManagerMailer(connection()).readAssignments(&error);
    QVERIFY2(rows, qPrintable(error));
    QStringList people;
    for (const ManagerAssignment& a : *rows)
        people << a.responsavel;
    // Rows of one person must be adjacent, because the mailer closes a mail when the person
    // changes; scattered rows would give that person several mails.
    QCOMPARE(people, QStringList({QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Eva"), QStringLiteral("Eva")}));
    // Contract 005 is assigned only to Eva, so the contract number alone finds her dated row.
    const auto eva = std::find_if(rows->begin(), rows->end(), [](const ManagerAssignment& a) {
        return a.contract.contrato == QLatin1String("005/2026");
    });
    QVERIFY(eva != rows->end());
    QCOMPARE(eva->dataUEmail, QDate(2026, 3, 1));
    QCOMPARE(eva->email, QStringLiteral("eva@orgao.gov"));
    QCOMPARE(eva->freqEmail, 7);
}

// Sends the same three contracts as mainProgramBody(), but with ContractAlertLists as content. The
// mailer takes either content through the same call and dates the assignments in the same way.
void TestManagerMailer::alertsProgramText()
{
    person(QStringLiteral("Ana Souza"));
    for (const char* c : {"001/2026", "002/2026", "005/2026"})
        assign(QStringLiteral("Ana Souza"), ContractKey::make(2026, QString::fromLatin1(c), c[2] == '1' ? kLongEnt : kEnt));
    QTemporaryDir folder;
    // With false no PDFs are asked for, so the mail must carry its content as text and have no
    // attachments.
    const AlertListWriter writer(folder.path(), false);
    ContractAlertLists content(writer, false, m_sel->sets, alertsProgramListKinds(true));
    RecordingSender sender;
    ManagerMailer mailer(connection());
    QCOMPARE(mailer.enviaemailgestor(content, sender, kToday).sent, 1);
    // Problems met while building the lists are collected in the content and not in the run
    // result, so they are checked separately.
    QVERIFY2(content.errors().isEmpty(), qPrintable(content.errors().join(QLatin1Char('\n'))));
    const AlertMail& mail = sender.mails.first();
    QCOMPARE(mail.salutation, QStringLiteral("Ana Souza"));
    QCOMPARE(mail.recipients, QStringList{QStringLiteral("ana@orgao.gov")});
    QVERIFY(mail.attachments.isEmpty());
    const QString golden = kGestores + QStringLiteral("/alerts.txt");
    if (qEnvironmentVariableIsSet("VELMORA_WRITE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(mail.text().toUtf8());
    }
    QCOMPARE(mail.text(), QString::fromUtf8(readAll(golden)));
    QCOMPARE(dated(), QStringList({QStringLiteral("Ana Souza 001/2026"), QStringLiteral("Ana Souza 002/2026"),
                                   QStringLiteral("Ana Souza 005/2026")}));
}

void TestManagerMailer::alertsProgramPdfHoldsEveryContract()
{
    // 002 and 005 both have renewal reminders: the one PDF of that kind must hold both.
    person(QStringLiteral("Ana"));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("002/2026"), kEnt));
    assign(QStringLiteral("Ana"), ContractKey::make(2026, QStringLiteral("005/2026"), kEnt));
    // Declared before the writer and the content, the folder outlives both. Its destructor removes
    // the PDFs, so they must be read before the test ends.
    QTemporaryDir folder;
    const AlertListWriter writer(folder.path(), true);
    ContractAlertLists content(writer, true, m_sel->sets, alertsProgramListKinds(false));
    RecordingSender sender;
    QCOMPARE(ManagerMailer(connection()).enviaemailgestor(content, sender, kToday).sent, 1);
    const AlertMail& mail = sender.mails.first();
    const QString reminders = writer.pdfPath(AlertListKind::LembretesProgramados);
    QVERIFY2(mail.attachments.contains(reminders), qPrintable(mail.attachments.join(QLatin1Char(' '))));
    // The tool pdftotext must be installed and on the search path; if it can't start,
    // waitForFinished() returns false and the test fails. The "-" sends the text to standard
    // output, where it is read without another file.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {reminders, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(120000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("002/2026")) && text.contains(QStringLiteral("005/2026")), qPrintable(text));
    // Every attached path must still exist after the send, including those of the other kinds.
    for (const QString& path : mail.attachments)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

// One row per kind of alert, with its switch number and the title it prints. Only programmed
// reminders and adjustments stay in the mail when a solution is registered for the contract; the
// other kinds drop out.
void TestManagerMailer::solvedRowsPerKind_data()
{
    QTest::addColumn<int>("switchNumber");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("keptWhenSolved");
    QTest::newRow("expired contracts") << 6 << QStringLiteral("CONTRATO VENCIDO") << false;
    QTest::newRow("contracts due") << 3 << QStringLiteral("CONTRATO À VENCER") << false;
    QTest::newRow("expired events") << 7 << QStringLiteral("EVENTO VENCIDO") << false;
    QTest::newRow("events due") << 4 << QStringLiteral("EVENTO À VENCER") << false;
    QTest::newRow("guarantees due") << 9 << QStringLiteral("GARANTIA À VENCER") << false;
    QTest::newRow("expired guarantees") << 10 << QStringLiteral("GARANTIA VENCIDA") << false;
    QTest::newRow("programmed reminders") << 1 << QStringLiteral("LEMBRETES PROGRAMADOS") << true;
    QTest::newRow("adjustments") << 5 << QStringLiteral("REAJUSTES") << true;
    QTest::newRow("pending documents") << 8 << QStringLiteral("DOCUMENTO PENDENTE") << false;
    QTest::newRow("pending resources") << 11 << QStringLiteral("RECURSOS PENDENTES") << false;
    QTest::newRow("resource inspections") << 16 << QStringLiteral("RECURSOS PELA DATA DE INSPEÇÃO") << false;
    QTest::newRow("scheduled payments") << 12 << QStringLiteral("PAGAMENTOS AGENDADOS") << false;
    QTest::newRow("programmed payments") << 13 << QStringLiteral("PAGAMENTOS PROGRAMADOS") << false;
}

// Compares two databases that differ in the registered solutions, with one switch on at a time, so
// that a title can come only from the kind being tested.
void TestManagerMailer::solvedRowsPerKind()
{
    QFETCH(int, switchNumber);
    QFETCH(QString, title);
    QFETCH(bool, keptWhenSolved);
    const QVector<ContractKey> contracts{ContractKey::make(2026, QStringLiteral("001/2026"), kLongEnt),
                                         ContractKey::make(2026, QStringLiteral("002/2026"), kEnt),
                                         ContractKey::make(2026, QStringLiteral("005/2026"), kEnt)};
    // Built by the first data row and kept for the others. init() works only on m_sel, so these
    // solutions survive between rows.
    if (!m_solved) {
        m_solved = std::make_unique<Selected>();
        for (const ContractKey& key : contracts)
            QVERIFY(m_solved->f.db.insert(QStringLiteral("REGISTRASOLUCAO"),
                                          {{QStringLiteral("ENTIDADE"), key.entidade}, {QStringLiteral("ANO"), *key.ano},
                                           {QStringLiteral("CONTRATO"), key.contrato}, {QStringLiteral("DATA"), kToday},
                                           {QStringLiteral("DATADE"), kToday.addDays(-1)},
                                           {QStringLiteral("DATAATE"), kToday.addDays(1)}}));
        // The solutions are inserted before this selection, so the alert sets take them into
        // account. Their period runs from yesterday to tomorrow, with today inside it.
        m_solved->select();
    }
    // What one mail of this kind alone says, with and without the solutions.
    auto mailed = [&](Selected& sel) {
        const QString conn = sel.f.dm->connectionName();
        QVector<ManagerAssignment> rows;
        // The rows go directly to run(), so neither database needs people or assignments. They
        // carry no last mail date, which makes them due, and they name one person, so at most one
        // mail results.
        for (const ContractKey& key : contracts)
            rows << ManagerAssignment{key, QStringLiteral("Ana"), {}, QStringLiteral("ana@orgao.gov"), 7, false, {}};
        const auto figures = ContractBlockFigures::read(QSqlDatabase::database(conn), kToday);
        ContractAlertBlocks content(sel.sets, {switchNumber}, figures.value_or(ContractBlockFigures()), {}, std::nullopt);
        RecordingSender sender;
        ManagerMailer(conn).run(rows, content, sender, kToday);
        // When the kind has nothing to say no mail is sent, and the empty list then contains no
        // title.
        return sender.mails.isEmpty() ? QStringList() : sender.mails.first().lines;
    };
    // This comes first as a control: the title must appear without solutions, otherwise its
    // absence in the second check would prove nothing.
    QVERIFY2(mailed(*m_sel).contains(title), qPrintable(title));
    QCOMPARE(mailed(*m_solved).contains(title), keptWhenSolved);
}

QTEST_MAIN(TestManagerMailer)
#include "tst_managermailer.moc"
