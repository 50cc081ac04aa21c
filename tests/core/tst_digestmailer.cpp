// The administrator's and the unit managers' digests of both programs, and what the mail run
// records of each outcome, over the alert selection of a real database and a sender that records.
#include "AlertListFixture.h"
#include "Installation.h"
#include "alerts/AlertListFiles.h"
#include "alerts/AlertListFolder.h"
#include "alerts/DigestMailer.h"
#include "alerts/ProgramMailRun.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Stands in for the real mail transport. The mailer reports each mail here, and the fails flag
// turns every send into a refusal with a message, so both outcomes can be tested without a server.
struct RecordingSender : AlertMailSender {
    QList<AlertMail> mails;
    bool fails = false;
    AlertMailOutcome send(const AlertMail& mail) override
    {
        // The mail is kept before the outcome is chosen, so a refused mail is counted too. The
        // send failure rows of bookkeeping rely on this: they expect two mails here and none in
        // the log.
        mails << mail;
        return fails ? AlertMailOutcome{false, QStringLiteral("Servidor recusou a mensagem"), false}
                     : AlertMailOutcome{true, {}, false};
    }
};

const QString kAdmin = QStringLiteral("admin@orgao.gov");
// The text expected in the log's TEXTO column. The main program adds a line break to it, the alert
// program does not, so the tests append "\r\n" themselves where it belongs.
const QString kLogged = QStringLiteral("E-mail enviado nessa data com anexos diversos");
const QString kFooter = QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");

// Switches on both digests and gives the administrator an address, leaving the other settings at
// their defaults. The managers' addresses are not here: they come from the rows that unit()
// inserts.
MailRunSettings everythingDue()
{
    MailRunSettings s;
    s.enviaEmailAdmin = true;
    s.enviaEmailGerente = true;
    s.emailAdmi = kAdmin;
    return s;
}

QString fileName(int number, const QString& extension)
{
    // The mail number is optional in the kinds table. A kind without one never equals a number, so
    // it cannot be picked by mistake.
    for (const AlertListKindInfo& info : alertListKinds())
        if (info.mailKind == number)
            return QString::fromUtf8(info.fileName) + extension;
    // An unknown number gives an empty name, which matches no real attachment and so makes the
    // comparison in the test fail.
    return {};
}

// The kinds whose blocks the body holds, in the order they come (each once per run of blocks).
QList<int> kindsInBody(const QStringList& lines, const QList<int>& candidates)
{
    // Only the last kind seen is compared, not all of them. Titles 13, 13, 2 give {13, 2}, while
    // 13, 2, 13 give {13, 2, 13}, so blocks of one kind split by another show up as a wrong order.
    QList<int> seen;
    for (const QString& line : lines)
        for (const AlertListKindInfo& info : alertListKinds())
            if (info.mailKind && candidates.contains(*info.mailKind) && line == QString::fromUtf8(info.mailTitle)
                && (seen.isEmpty() || seen.last() != *info.mailKind))
                seen << *info.mailKind;
    return seen;
}

} // namespace

// All tests share one database selection, since it is built once for the whole run. Each data row
// therefore starts from init(), which takes back what the previous row changed, and a test that
// alters anything else must restore it itself.
class TestDigestMailer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void mainAttachments_data();
    void mainAttachments();
    void mainInlineOrder_data();
    void mainInlineOrder();
    void mainNothingToSend_data();
    void mainNothingToSend();
    void unitRelevance_data();
    void unitRelevance();
    void twoUnitsOneAddress();
    void alertsDigests_data();
    void alertsDigests();
    void bookkeeping_data();
    void bookkeeping();

private:
    // Names the connection of m_sel only. A test that works on m_solved has to take the name from
    // that selection instead.
    QString connection() const { return m_sel->f.dm->connectionName(); }
    // The default address is the same for every unit, which is what lets twoUnitsOneAddress
    // register two managers behind one mailbox.
    void unit(Selected& sel, const QString& name, const QString& email = QStringLiteral("chefe@orgao.gov"));
    QList<std::pair<QString, QVariant>> logRows(Selected& sel);
    static DigestMailerOptions mainOptions(const QList<int>& kinds, bool attach, const QString& fileType = QStringLiteral("T"));

    std::unique_ptr<Installation> m_home;
    // The selection without solutions, used by every test except the solved rows of unitRelevance.
    std::unique_ptr<Selected> m_sel;
    // The same rows with a solution registered for today on every contract that has alerts.
    std::unique_ptr<Selected> m_solved;
};

void TestDigestMailer::initTestCase()
{
    m_home = std::make_unique<Installation>(QStringList{});
    m_sel = std::make_unique<Selected>();
}

// The members go in the reverse order of their creation, the installation last. m_solved may still
// be null here, when no solved row has run, and resetting it then does nothing.
void TestDigestMailer::cleanupTestCase()
{
    m_solved.reset();
    m_sel.reset();
    m_home.reset();
}

// Runs before every data row, not just once per test function. A failed check here keeps the row
// itself from running.
void TestDigestMailer::init()
{
    for (Selected* sel : {m_sel.get(), m_solved.get()}) {
        // m_solved stays null until the first solved row of unitRelevance builds it.
        if (!sel)
            continue;
        // The tests expect exact counts of mails and log rows, so units and log entries left by an
        // earlier row would break them.
        for (const char* table : {"UNIDADENEGOCIO", "EMAILENVIADOS"})
            QVERIFY(sel->f.db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
        // A successful bookkeeping row leaves today's date in both columns. The failure rows after
        // it expect them empty, so they must be cleared each time.
        QVERIFY(sel->f.db.exec(QStringLiteral("UPDATE CONFIGURA SET DATAUEMAIL = NULL, DATAUEMAILG = NULL")));
    }
    // The file failure rows of bookkeeping leave a plain file where the list folder belongs. It
    // has to go before the next row writes lists. A real folder is left alone.
    const QString lembretes = AlertListFolder::path();
    if (QFileInfo(lembretes).isFile())
        QVERIFY(QFile::remove(lembretes));
}

// Registers a unit whose manager wants the digest. The manager's name is "Chefe " plus the unit's
// name, which alertsDigests expects again as the salutation. A failed insert marks the test as
// failed but returns only from this helper.
void TestDigestMailer::unit(Selected& sel, const QString& name, const QString& email)
{
    QVERIFY(sel.f.db.insert(QStringLiteral("UNIDADENEGOCIO"),
                            {{QStringLiteral("UNIDADE"), name}, {QStringLiteral("GERENTE"), QStringLiteral("Chefe ") + name},
                             {QStringLiteral("EMAILGESTOR"), email}, {QStringLiteral("ENVIAEMAILGESTOR"), QStringLiteral("S")}}));
}

// Reads the log as pairs of recipient and text. A NULL text comes back as an invalid QVariant, so
// a test can tell "no text logged" from an empty text. Other texts are stored as Windows-1252
// bytes and are decoded first.
QList<std::pair<QString, QVariant>> TestDigestMailer::logRows(Selected& sel)
{
    QSqlQuery q(QSqlDatabase::database(sel.f.dm->connectionName()));
    q.exec(QStringLiteral("SELECT EMAIL, TEXTO FROM EMAILENVIADOS ORDER BY DATA"));
    QList<std::pair<QString, QVariant>> rows;
    while (q.next())
        rows << std::pair{q.value(0).toString(),
                          q.value(1).isNull() ? QVariant() : QVariant(Win1252::decode(q.value(1).toByteArray()))};
    return rows;
}

// Options for a digest of the main program. The alert program's tests start from default options
// instead.
DigestMailerOptions TestDigestMailer::mainOptions(const QList<int>& kinds, bool attach, const QString& fileType)
{
    DigestMailerOptions o;
    o.mainProgram = true;
    // The list becomes a set, so the order in which a test names the kinds is lost. Any order seen
    // in a mail is the mailer's own.
    o.kinds = QSet<int>(kinds.cbegin(), kinds.cend());
    o.attachLists = attach;
    o.fileType = fileType;
    // Kind 15, the apostilles, is listed only with this setting on. mainNothingToSend switches it
    // off again to show that ticking the kind is not enough.
    o.geraApostilamento = true;
    o.signature = QStringLiteral("Setor de Contratos");
    return o;
}

void TestDigestMailer::mainAttachments_data()
{
    // unit: empty for the administrator's digest.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QStringList>("expected");
    // The order in which the attachments must come, which is not that of the numbers.
    const QList<int> order{6, 10, 13, 2, 15};
    // Turns kind numbers into file names through the kinds table, so the expected names follow the
    // table if a name changes there.
    auto files = [](const QList<int>& numbers, const QString& ext) {
        QStringList out;
        for (int n : numbers)
            out << fileName(n, ext);
        return out;
    };
    QTest::newRow("administrator, text files") << QString() << "T" << files(order, QStringLiteral(".txt"));
    QTest::newRow("administrator, PDF files") << QString() << "P" << files(order, QStringLiteral(".pdf"));
    // The expired contract is the head office's: the branch's lists leave it out.
    QTest::newRow("unit, PDF files") << QStringLiteral("Filial Norte") << "P" << files({10, 13, 2, 15}, QStringLiteral(".pdf"));
}

void TestDigestMailer::mainAttachments()
{
    // The fetched variable hides the method unit() for the rest of the function, which is why the
    // call below needs this->.
    QFETCH(QString, unit);
    QFETCH(QString, fileType);
    QFETCH(QStringList, expected);
    if (!unit.isEmpty())
        this->unit(*m_sel, unit);
    RecordingSender sender;
    // The kinds are named in another order than the expected one, so the test cannot pass just by
    // echoing its input.
    DigestMailer mailer(connection(), mainOptions({2, 13, 10, 6, 15}, true, fileType));
    const MailerTally tally = unit.isEmpty() ? mailer.EnviaEmailAdmin(everythingDue(), m_sel->sets, sender, kToday)
                                             : mailer.EnviaEmailGerente(everythingDue(), m_sel->sets, sender, kToday);
    // A failed comparison returns from the test, so first() below is not reached when no mail was
    // sent.
    QCOMPARE(tally.sent, 1);
    const AlertMail& mail = sender.mails.first();
    QStringList names;
    for (const QString& path : mail.attachments) {
        // The size of a missing file is zero, so this one check covers both a file that was never
        // written and an empty one.
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
        names << QFileInfo(path).fileName();
    }
    QCOMPARE(names, expected);
    QCOMPARE(mail.subject, QStringLiteral("Quorvane - Lembretes"));
    QCOMPARE(mail.recipients, QStringList{unit.isEmpty() ? kAdmin : QStringLiteral("chefe@orgao.gov")});
    // Attached lists leave only the closing in the body.
    QCOMPARE(mail.lines, QStringList({QStringLiteral(" "), QStringLiteral("Setor de Contratos"), QStringLiteral(" "), kFooter}));
}

void TestDigestMailer::mainInlineOrder_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QList<int>>("order");
    // The payment-day alerts close the administrator's lists but come before the apostilles in a unit's.
    QTest::newRow("administrator") << QString() << QList<int>{13, 15, 2};
    // Only the administrator's order depends on the mode: as attachments, kind 2 comes before 15
    // there too, as it does for a unit in both modes.
    QTest::newRow("unit") << QStringLiteral("Filial Norte") << QList<int>{13, 2, 15};
}

void TestDigestMailer::mainInlineOrder()
{
    QFETCH(QString, unit);
    QFETCH(QList<int>, order);
    if (!unit.isEmpty())
        this->unit(*m_sel, unit);
    RecordingSender sender;
    DigestMailer mailer(connection(), mainOptions({2, 13, 15}, false));
    const MailerTally tally = unit.isEmpty() ? mailer.EnviaEmailAdmin(everythingDue(), m_sel->sets, sender, kToday)
                                             : mailer.EnviaEmailGerente(everythingDue(), m_sel->sets, sender, kToday);
    QCOMPARE(tally.sent, 1);
    const AlertMail& mail = sender.mails.first();
    QVERIFY(mail.attachments.isEmpty());
    QCOMPARE(kindsInBody(mail.lines, {2, 13, 15}), order);
    QCOMPARE(mail.lines.last(), kFooter);
    // One mail gives one log row. The main program logs the text about attachments even here,
    // where the lists are in the body and nothing is attached.
    QCOMPARE(logRows(*m_sel).size(), 1);
    QCOMPARE(logRows(*m_sel).first().second.toString(), kLogged + QStringLiteral("\r\n"));
}

void TestDigestMailer::mainNothingToSend_data()
{
    QTest::addColumn<bool>("attach");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<bool>("geraApostilamento");
    // Each of the three reasons for an empty digest is tried with the lists in the body and as
    // attachments, which makes six rows.
    for (bool attach : {false, true}) {
        const QByteArray mode = attach ? "attachments" : "inline";
        QTest::newRow(mode + ": no kind ticked") << attach << QList<int>{} << true;
        QTest::newRow(mode + ": apostilles without their setting") << attach << QList<int>{15} << false;
        QTest::newRow(mode + ": closed contracts' kind has no list") << attach << QList<int>{17} << true;
    }
}

void TestDigestMailer::mainNothingToSend()
{
    QFETCH(bool, attach);
    QFETCH(QList<int>, kinds);
    QFETCH(bool, geraApostilamento);
    // With a unit registered, the managers' run has somebody to write to, so its count of zero
    // comes from the kinds and not from a lack of recipients.
    unit(*m_sel, QStringLiteral("Filial Norte"));
    DigestMailerOptions options = mainOptions(kinds, attach);
    options.geraApostilamento = geraApostilamento;
    // Relevance aside: the branch would get its apostilles were they asked for.
    RecordingSender sender;
    DigestMailer mailer(connection(), options);
    QCOMPARE(mailer.EnviaEmailAdmin(everythingDue(), m_sel->sets, sender, kToday).sent, 0);
    QCOMPARE(mailer.EnviaEmailGerente(everythingDue(), m_sel->sets, sender, kToday).sent, 0);
    QVERIFY(sender.mails.isEmpty());
    // A digest that is not sent must not leave a log row either.
    QVERIFY(logRows(*m_sel).isEmpty());
}

// Relevance and mails are separate columns because they can differ: a unit may count as relevant
// and still get no mail, once its lists turn out empty.
void TestDigestMailer::unitRelevance_data()
{
    QTest::addColumn<bool>("solved");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("relevant");
    QTest::addColumn<int>("mails");
    QTest::newRow("contract to expire") << false << QList<int>{3} << "Filial Norte" << true << 1;
    // The head office's contract has already expired, so the contracts to expire hold nothing for
    // it.
    QTest::newRow("another unit's rows") << false << QList<int>{3} << "Sede" << false << 0;
    // The apostilles are listed once a unit is worth a mail, but never make it so.
    QTest::newRow("apostilles only") << false << QList<int>{15} << "Filial Norte" << false << 0;
    // Here the solution removes the relevance itself, unlike the expired events and documents
    // below.
    QTest::newRow("solved events to expire") << true << QList<int>{4} << "Filial Norte" << false << 0;
    // Expired events and documents count solved rows; their lists leave them out: no mail.
    QTest::newRow("solved expired events only") << true << QList<int>{7} << "Filial Norte" << true << 0;
    QTest::newRow("solved documents only") << true << QList<int>{8} << "Filial Norte" << true << 0;
}

void TestDigestMailer::unitRelevance()
{
    QFETCH(bool, solved);
    QFETCH(QList<int>, kinds);
    QFETCH(QString, unit);
    QFETCH(bool, relevant);
    QFETCH(int, mails);
    // The solved selection is built by the first row that needs it and kept for the later ones.
    if (solved && !m_solved) {
        m_solved = std::make_unique<Selected>();
        // Each solution runs from yesterday to tomorrow and so covers today. The third character
        // picks the entity: '1' in "001/2026" gives kLongEnt, the other two contracts give kEnt.
        for (const char* c : {"001/2026", "002/2026", "005/2026"})
            QVERIFY(m_solved->f.db.insert(QStringLiteral("REGISTRASOLUCAO"),
                                          {{QStringLiteral("ENTIDADE"), c[2] == '1' ? kLongEnt : kEnt},
                                           {QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QString::fromLatin1(c)},
                                           {QStringLiteral("DATA"), kToday}, {QStringLiteral("DATADE"), kToday.addDays(-1)},
                                           {QStringLiteral("DATAATE"), kToday.addDays(1)}}));
        // The selection is run after the inserts, so that its sets take the new solutions into
        // account.
        m_solved->select();
        // init() ran before this database existed and could not empty its units, so that is done
        // here for the first solved row.
        QVERIFY(m_solved->f.db.exec(QStringLiteral("DELETE FROM UNIDADENEGOCIO")));
    }
    Selected& sel = solved ? *m_solved : *m_sel;
    const QSet<int> set(kinds.cbegin(), kinds.cend());
    // Relevance is worked out from the sets alone, so it can be checked before the unit is
    // registered.
    QCOMPARE(DigestMailer::unitRelevant(sel.sets, set, unit), relevant);
    this->unit(sel, unit);
    RecordingSender sender;
    // The connection and the sets must come from the same selection, hence the name from sel and
    // not from connection().
    DigestMailer mailer(sel.f.dm->connectionName(), mainOptions(kinds, false));
    QCOMPARE(mailer.EnviaEmailGerente(everythingDue(), sel.sets, sender, kToday).sent, mails);
    QCOMPARE(int(sender.mails.size()), mails);
}

// Units sharing an address are not merged: each gets its own mail and its own log row.
void TestDigestMailer::twoUnitsOneAddress()
{
    unit(*m_sel, QStringLiteral("Sede"));
    unit(*m_sel, QStringLiteral("Filial Norte"));
    RecordingSender sender;
    DigestMailer mailer(connection(), mainOptions({3, 6}, false));
    QCOMPARE(mailer.EnviaEmailGerente(everythingDue(), m_sel->sets, sender, kToday).sent, 2);
    // The first mail is the branch's, with contract 002/2026, although the head office was
    // registered first.
    QCOMPARE(int(sender.mails.size()), 2);
    // Each unit's mail holds its own contracts only.
    QVERIFY(sender.mails.at(0).text().contains(QStringLiteral("002/2026")));
    QVERIFY(!sender.mails.at(0).text().contains(QStringLiteral("001/2026")));
    QVERIFY(sender.mails.at(1).text().contains(QStringLiteral("001/2026")));
    QVERIFY(!sender.mails.at(1).text().contains(QStringLiteral("002/2026")));
    const auto rows = logRows(*m_sel);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).first, QStringLiteral("chefe@orgao.gov"));
    QCOMPARE(rows.at(1).first, QStringLiteral("chefe@orgao.gov"));
}

void TestDigestMailer::alertsDigests_data()
{
    // unit: empty for the administrator's digest.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<bool>("geraApostilamento");
    QTest::addColumn<bool>("mailed");
    // Tells whether the head office's contract 001/2026 must appear. Contract 002/2026 is the
    // branch's and is expected in every mail of this test.
    QTest::addColumn<bool>("everyUnit");
    QTest::newRow("administrator, PDF") << QString() << "P" << true << true << true;
    QTest::newRow("administrator, text") << QString() << "T" << true << true << true;
    QTest::newRow("administrator, apostilles off") << QString() << "T" << false << true << true;
    QTest::newRow("unit named Todas gets every unit's rows") << QStringLiteral("Todas") << "P" << true << true << true;
    QTest::newRow("unit, text") << QStringLiteral("Filial Norte") << "T" << true << true << false;
    QTest::newRow("unit with nothing listed") << QStringLiteral("Almoxarifado") << "P" << true << false << false;
}

void TestDigestMailer::alertsDigests()
{
    QFETCH(QString, unit);
    QFETCH(QString, fileType);
    QFETCH(bool, geraApostilamento);
    QFETCH(bool, mailed);
    QFETCH(bool, everyUnit);
    if (!unit.isEmpty())
        this->unit(*m_sel, unit);
    // The program, the kinds and the attaching of lists keep their defaults, which gives the alert
    // program's digest.
    DigestMailerOptions options;
    options.fileType = fileType;
    options.geraApostilamento = geraApostilamento;
    RecordingSender sender;
    DigestMailer mailer(connection(), options);
    const MailerTally tally = unit.isEmpty() ? mailer.EnviaEmailAdmin(everythingDue(), m_sel->sets, sender, kToday)
                                             : mailer.EnviaEmailGerente(everythingDue(), m_sel->sets, sender, kToday);
    QCOMPARE(tally.sent, mailed ? 1 : 0);
    QCOMPARE(int(sender.mails.size()), tally.sent);
    const auto rows = logRows(*m_sel);
    // The log must hold exactly one row for each mail sent, and none when the unit has nothing
    // listed.
    QCOMPARE(int(rows.size()), tally.sent);
    if (!mailed)
        return;
    const AlertMail& mail = sender.mails.first();
    const bool pdf = fileType == QLatin1String("P");
    QCOMPARE(mail.salutation, unit.isEmpty() ? QStringLiteral("Administrador") : QStringLiteral("Chefe ") + unit);
    QCOMPARE(mail.recipients, QStringList{unit.isEmpty() ? kAdmin : QStringLiteral("chefe@orgao.gov")});
    // In this program the file type decides: PDF brings attachments, text brings none. The body
    // carries the lists in both cases, as the checks on its text below show.
    QCOMPARE(mail.attachments.isEmpty(), !pdf);
    for (const QString& path : mail.attachments)
        QVERIFY2(path.endsWith(QLatin1String(".pdf")) && QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(mail.text().contains(QStringLiteral("APOSTILAMENTO")), geraApostilamento);
    QCOMPARE(mail.text().contains(QStringLiteral("001/2026")), everyUnit);
    QVERIFY(mail.text().contains(QStringLiteral("002/2026")));
    // The log says so only when the lists went as attachments, and with no line break.
    QCOMPARE(rows.first().second, pdf ? QVariant(kLogged) : QVariant());
}

void TestDigestMailer::bookkeeping_data()
{
    QTest::addColumn<bool>("mainProgram");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("logged");
    QTest::addColumn<bool>("datesMoved");
    QTest::addColumn<QString>("told");
    for (bool main : {true, false}) {
        const QByteArray program = main ? "main: " : "alerts: ";
        // Two log rows are expected: the administrator's and that of the one registered unit.
        QTest::newRow(program + "success") << main << "success" << 2 << true << QString();
        // A refused mail is reported to the user only by the alert program. The main program stays
        // silent, and in both the dates stay put, so the digest remains due.
        QTest::newRow(program + "send failure") << main << "send" << 0 << false
                                                << (main ? QString() : QStringLiteral("Falha de conexão para envio de email"));
        // The mails left: their dates move even though nothing could be logged.
        QTest::newRow(program + "log failure") << main << "log" << 0 << true
                                               << QStringLiteral("Erro na gravação na tabela de envio de email para gerentes");
        QTest::newRow(program + "file failure") << main << "file" << 0 << false
                                                << (main ? QStringLiteral("Não consegui criar a pasta")
                                                         : QStringLiteral("Não consegui"));
    }
}

void TestDigestMailer::bookkeeping()
{
    QFETCH(bool, mainProgram);
    QFETCH(QString, outcome);
    QFETCH(int, logged);
    QFETCH(bool, datesMoved);
    QFETCH(QString, told);
    unit(*m_sel, QStringLiteral("Filial Norte"));
    RecordingSender sender;
    sender.fails = outcome == QLatin1String("send");
    // The constraint refuses the addresses used here, so mails can be sent but their log rows
    // cannot be written.
    if (outcome == QLatin1String("log"))
        QVERIFY(m_sel->f.db.exec(QStringLiteral("ALTER TABLE EMAILENVIADOS ADD CONSTRAINT CK_RECUSA CHECK (EMAIL = '')")));
    if (outcome == QLatin1String("file")) {
        // A file where the list folder should be: no list can be written.
        QDir().mkpath(m_home->dir.path());
        // Earlier rows may have left the folder with lists in it, and a file cannot be created
        // under the name of an existing folder.
        QDir(AlertListFolder::path()).removeRecursively();
        QFile blocker(AlertListFolder::path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    ProgramMailRunInputs in(sender);
    in.connectionName = connection();
    in.gates = mainProgram ? MailRunGateOptions::main(QStringLiteral("A")) : MailRunGateOptions::alerts();
    in.settings = everythingDue();
    in.today = kToday;
    in.sets = m_sel->sets;
    // The main program gets its ticked kinds, 3 and 6, which give both the administrator and the
    // branch something to read. The alert program gets no choice of kinds at all.
    in.tickedKinds = mainProgram ? std::optional<QSet<int>>(QSet<int>{3, 6}) : std::nullopt;
    in.fileType = QStringLiteral("T");
    QStringList tells;
    // The messages are collected through a reference, so the list must outlive the run.
    in.tell = [&tells](const QString& text) { tells << text; };
    const MailRunResult result = runProgramMailRun(in);
    // The constraint is dropped before the first check of the results. A failing check returns at
    // once and would otherwise leave it in the shared database, where later rows could not log.
    if (outcome == QLatin1String("log"))
        QVERIFY(m_sel->f.db.exec(QStringLiteral("ALTER TABLE EMAILENVIADOS DROP CONSTRAINT CK_RECUSA")));

    QVERIFY(result.stopMessage.isEmpty());
    // Both digests were tried whatever became of the first.
    const bool files = outcome != QLatin1String("file");
    // A refused mail still reached the sender, so two are expected there. Without list files
    // neither digest gets as far as sending.
    QCOMPARE(int(sender.mails.size()), files ? 2 : 0);
    QCOMPARE(int(logRows(*m_sel).size()), logged);
    QCOMPARE(result.administratorDateMoved, datesMoved);
    QCOMPARE(result.unitsDateMoved, datesMoved);
    // The dates are read back from the database as well, so the flags in the result cannot claim a
    // move that was not stored.
    QSqlQuery q(QSqlDatabase::database(connection()));
    QVERIFY(q.exec(QStringLiteral("SELECT DATAUEMAIL, DATAUEMAILG FROM CONFIGURA")) && q.next());
    // A NULL column reads as an invalid date, which equals QDate().
    QCOMPARE(q.value(0).toDate(), datesMoved ? kToday : QDate());
    QCOMPARE(q.value(1).toDate(), datesMoved ? kToday : QDate());
    // An empty expectation means that nothing at all may be told. Otherwise it is enough that the
    // expected words occur somewhere in the messages.
    if (told.isEmpty())
        QVERIFY2(tells.isEmpty(), qPrintable(tells.join(QLatin1Char('\n'))));
    else
        QVERIFY2(tells.join(QLatin1Char('\n')).contains(told), qPrintable(tells.join(QLatin1Char('\n'))));
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included at the
// end of that same file.
QTEST_MAIN(TestDigestMailer)
#include "tst_digestmailer.moc"
