// What the reminder mailers read once per run and record after a send, on a real database.
#include "TestDatabase.h"
#include "alerts/AlertMailRun.h"
#include "alerts/AlertRunData.h"
#include "alerts/MailBookkeeping.h"
#include "db/Dataset.h"
#include "values/Win1252.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Handed to the code under test as the current day, so that the expected dates do not depend on
// when the tests run.
const QDate kToday(2026, 3, 20);
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");

} // namespace

// Every test gets a new database from init, so the tests may insert fixed keys and count whole
// tables without regard to one another.
class TestAlertMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void logKeepsMailsOfTheSameMillisecond();
    void datesOnlyTheRowsNamed();
    void recordsWithoutCommittingTheProgramsWork();
    void digestDatesWriteOnlyTheirColumn();
    void mailRunSettingsFromTheRow();
    void indexKeepsEachContractsRowsInOrder();
    void blockFigures_data();
    void blockFigures();

private:
    std::unique_ptr<TestDatabase> m_db;
    // The connection that plays the program's own. The classes under test are mostly given its
    // name and not this handle.
    QSqlDatabase m_conn;
};

void TestAlertMail::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_conn = m_db->connect();
    QVERIFY(m_conn.isOpen());
}

void TestAlertMail::cleanup()
{
    // The handle is dropped before the database object. Qt complains about a connection that is
    // removed while a QSqlDatabase still refers to it.
    m_conn = {};
    m_db.reset();
}

// A log row is told apart by time and address. When both are already taken, logSent moves the new
// row on by a millisecond and reports the time it used, so neither mail is lost.
void TestAlertMail::logKeepsMailsOfTheSameMillisecond()
{
    MailBookkeeping books(m_conn.connectionName());
    // Given with milliseconds, because the shift of one millisecond is what the test looks for:
    // 09:30:15.250 becomes 09:30:15.251 for the second mail to the same address.
    const QDateTime at(kToday, QTime(9, 30, 15, 250));
    const QString text = QStringLiteral("Lembrete de vigência\r\nContrato: 001/2026\r\n");
    QDateTime first, second, other;
    QString error;
    QVERIFY2(books.logSent(at, QStringLiteral("ana@orgao.gov"), text, &error, &first), qPrintable(error));
    QVERIFY2(books.logSent(at, QStringLiteral("ana@orgao.gov"), QStringLiteral("segundo"), &error, &second),
             qPrintable(error));
    // Another address at the same moment is no clash, so this mail keeps the time it was given.
    QVERIFY2(books.logSent(at, QStringLiteral("bia@orgao.gov"), QStringLiteral("outro"), &error, &other),
             qPrintable(error));
    QCOMPARE(first, at);
    QCOMPARE(second, at.addMSecs(1));
    QCOMPARE(other, at);

    QSqlQuery q(m_conn);
    QVERIFY(q.exec(QStringLiteral("SELECT DATA, EMAIL, TEXTO FROM EMAILENVIADOS ORDER BY EMAIL, DATA")));
    // The text is decoded from Windows-1252 and cut to 20 characters, exactly the length of
    // "Lembrete de vigência", which keeps the line breaks of the first mail out of the comparison.
    QStringList rows;
    while (q.next())
        rows << q.value(0).toDateTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ') + q.value(1).toString()
                    + QLatin1Char(' ') + Win1252::decode(q.value(2).toByteArray()).left(20);
    QCOMPARE(rows, QStringList({QStringLiteral("09:30:15.250 ana@orgao.gov Lembrete de vigência"),
                                QStringLiteral("09:30:15.251 ana@orgao.gov segundo"),
                                QStringLiteral("09:30:15.250 bia@orgao.gov outro")}));
    // The text is stored as the programs store text blobs.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT TEXTO FROM EMAILENVIADOS WHERE DATA = ? AND EMAIL = ?"),
                          {at, QStringLiteral("ana@orgao.gov")})
                 .toByteArray(),
             *Win1252::encode(text));
}

// Dating a send has to hit one assignment and one person. The rows around them differ in a single
// part of the key each, so a condition that leaves out a part, or compares without regard to case,
// dates too many.
void TestAlertMail::datesOnlyTheRowsNamed()
{
    for (const QString& person : {QStringLiteral("Ana"), QStringLiteral("Bia")})
        QVERIFY(m_db->insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), person}}));
    struct Row {
        int ano;
        const char* contrato;
        const char* person;
    };
    // Keys that differ from the one dated only in year, in letter case, or in the person.
    for (const Row& r : {Row{2026, "01/A", "Ana"}, Row{2025, "01/A", "Ana"}, Row{2026, "01/a", "Ana"},
                         Row{2026, "01/A", "Bia"}})
        QVERIFY(m_db->insert(QStringLiteral("GESTORCONTRATO"),
                             {{QStringLiteral("ANO"), r.ano}, {QStringLiteral("CONTRATO"), QString::fromUtf8(r.contrato)},
                              {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("RESPONSAVEL"), QString::fromUtf8(r.person)}}));

    MailBookkeeping books(m_conn.connectionName());
    QString error;
    QVERIFY2(books.dateAssignment(ContractKey::make(2026, QStringLiteral("01/A"), kEnt), QStringLiteral("Ana"), kToday,
                                  &error),
             qPrintable(error));
    QVERIFY2(books.datePerson(QStringLiteral("Ana"), kToday, &error), qPrintable(error));

    QSqlQuery q(m_conn);
    // Asks for every dated row and not just the expected one, so that a row dated by mistake shows
    // up in the list.
    QVERIFY(q.exec(QStringLiteral("SELECT ANO, CONTRATO, RESPONSAVEL FROM GESTORCONTRATO WHERE DATAUEMAIL IS NOT NULL")));
    QStringList dated;
    while (q.next())
        dated << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
    QCOMPARE(dated, QStringList{QStringLiteral("2026 01/A Ana")});
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT DATAUEMAIL FROM GESTORCONTRATO WHERE CONTRATO = '01/A' AND ANO = 2026 "
                                         "AND RESPONSAVEL = 'Ana'"))
                 .toDate(),
             kToday);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT RESPONSAVEL FROM RESPONSAVEIS WHERE DATAUEMAIL = ?"), {kToday}).toString(),
             QStringLiteral("Ana"));
    // With two people inserted and Ana dated, exactly one, Bia, must be left without a date.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEIS WHERE DATAUEMAIL IS NULL")).toInt(), 1);
}

// The two digests keep their last send in different columns of the same row: Units in DATAUEMAILG,
// Administrator in DATAUEMAIL. Writing one must leave the other and the remaining settings alone.
void TestAlertMail::digestDatesWriteOnlyTheirColumn()
{
    const QDate before(2026, 1, 5);
    // Clears whatever row may be there, so that the reads below, which have no WHERE, can only
    // meet the row inserted next.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM CONFIGURA")));
    QVERIFY(m_db->insert(QStringLiteral("CONFIGURA"), {{QStringLiteral("DATAUEMAIL"), before},
                                                       {QStringLiteral("DATAUEMAILG"), before},
                                                       {QStringLiteral("EMAILADMI"), QStringLiteral("adm@orgao.gov")}}));
    MailBookkeeping books(m_conn.connectionName());
    QString error;
    QVERIFY2(books.dateDigest(MailBookkeeping::Digest::Units, kToday, &error), qPrintable(error));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT DATAUEMAILG FROM CONFIGURA")).toDate(), kToday);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")).toDate(), before);

    // A day later than the first digest, so that the two columns end up with different values and
    // a write to the wrong one cannot go unnoticed.
    QVERIFY2(books.dateDigest(MailBookkeeping::Digest::Administrator, kToday.addDays(1), &error), qPrintable(error));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA")).toDate(), kToday.addDays(1));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT DATAUEMAILG FROM CONFIGURA")).toDate(), kToday);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT EMAILADMI FROM CONFIGURA")).toString(), QStringLiteral("adm@orgao.gov"));
}

void TestAlertMail::mailRunSettingsFromTheRow()
{
    // A switch other than "S", null frequencies and a null date: off, 0 days, never sent.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM CONFIGURA")));
    // The frequencies for administrator and units and the date DATAUEMAILG are not named here,
    // which leaves them null for the checks below.
    QVERIFY(m_db->insert(QStringLiteral("CONFIGURA"),
                         {{QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")}, {QStringLiteral("FREQUENCIAEMAIL"), 7},
                          {QStringLiteral("DATAUEMAIL"), kToday.addDays(-3)}, {QStringLiteral("ENVIAEMAILADMIN"), QStringLiteral("N")},
                          {QStringLiteral("ENVIAEMAILGERENTE"), QStringLiteral("S")},
                          {QStringLiteral("EMAILADMI"), QStringLiteral("adm@orgao.gov")}}));
    QSqlQuery q(m_conn);
    // The query has to stand on a row before its record is taken; before next() the record would
    // have the fields but no values.
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM CONFIGURA")) && q.next());
    const MailRunSettings s = MailRunSettings::fromRecord(q.record());
    QVERIFY(s.enviaEmail);
    QCOMPARE(s.frequenciaEmail, 7);
    QCOMPARE(s.dataUEmail, kToday.addDays(-3));
    QVERIFY(!s.enviaEmailAdmin);
    QCOMPARE(s.frequenciaAdmin, 0);
    QVERIFY(s.enviaEmailGerente);
    QCOMPARE(s.frequenciaGerente, 0);
    QVERIFY(s.dataUEmailG.isNull());
    QCOMPARE(s.emailAdmi, QStringLiteral("adm@orgao.gov"));
    // Never sent to the units: their digest is due whatever the frequency.
    QVERIFY(planMailRun(s, MailRunGateOptions::alerts(), kToday).units);
}

// Recording a mail must be permanent at once, yet must not commit or take part in a transaction
// the program has open. A mail that has gone out stays logged even if the program then undoes its
// work.
void TestAlertMail::recordsWithoutCommittingTheProgramsWork()
{
    // The program has work pending on its connection while a mail is recorded.
    QVERIFY(m_conn.transaction());
    QSqlQuery pending(m_conn);
    QVERIFY(pending.exec(QStringLiteral("INSERT INTO RESPONSAVEIS (RESPONSAVEL) VALUES ('Pendente')")));
    {
        // Given the name of the very connection that has the transaction open. The block ends the
        // object before the result is looked at from outside.
        MailBookkeeping books(m_conn.connectionName());
        QString error;
        QVERIFY2(books.logSent(QDateTime(kToday, QTime(10, 0)), QStringLiteral("ana@orgao.gov"), QStringLiteral("x"), &error),
                 qPrintable(error));
    }
    // Seen from another connection: the log row is committed, the program's work is not.
    const QSqlDatabase other = m_db->connect();
    // A query that fails counts as -1, so that an error is not mistaken for the empty table
    // expected below.
    auto count = [&other](const char* table) {
        QSqlQuery q(other);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) && q.next() ? q.value(0).toInt() : -1;
    };
    QCOMPARE(count("EMAILENVIADOS"), 1);
    QCOMPARE(count("RESPONSAVEIS"), 0);
    // Undoing the program's work must not take the log row along, which would happen if the row
    // had been written inside that transaction.
    QVERIFY(m_conn.rollback());
    QCOMPARE(count("EMAILENVIADOS"), 1);
}

// The index gives, for a contract, the positions of its rows in the list, in list order, so that a
// mailer can pick them out without reading the whole list again for each contract.
void TestAlertMail::indexKeepsEachContractsRowsInOrder()
{
    // The order by DATA fixes the positions: the events of days 1 to 4 become rows 0 to 3.
    QueryDataset rows(QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE, ASSUNTO FROM EVENTOS ORDER BY DATA"));
    rows.setConnectionName(m_conn.connectionName());
    struct Ev {
        int ano;
        const char* contrato;
        int day;
    };
    // One contract's rows apart in the list, and keys that differ from it in year or letter case.
    for (const Ev& e : {Ev{2026, "01/A", 1}, Ev{2025, "01/A", 2}, Ev{2026, "01/a", 3}, Ev{2026, "01/A", 4}})
        QVERIFY(m_db->insert(QStringLiteral("EVENTOS"),
                             {{QStringLiteral("ANO"), e.ano}, {QStringLiteral("CONTRATO"), QString::fromUtf8(e.contrato)},
                              {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("DATA"), QDate(2026, 1, e.day)},
                              {QStringLiteral("ASSUNTO"), QStringLiteral("E%1").arg(e.day)}}));
    // Opened only after the inserts, so that the query sees all four events when the index is
    // built from it.
    QVERIFY(rows.open());
    const AlertRowIndex index(rows);
    // The contract has the events of days 1 and 4, which are rows 0 and 3. The rows between them
    // belong to the key of another year and the key in lower case.
    QCOMPARE(index.rowsOf(ContractKey::make(2026, QStringLiteral("01/A"), kEnt)), QVector<int>({0, 3}));
    QCOMPARE(index.rowsOf(ContractKey::make(2025, QStringLiteral("01/A"), kEnt)), QVector<int>({1}));
    QCOMPARE(index.rowsOf(ContractKey::make(2026, QStringLiteral("01/a"), kEnt)), QVector<int>({2}));
    // A key that no row has gives an empty list, not an error.
    QVERIFY(index.rowsOf(ContractKey::make(2026, QStringLiteral("01/A"), QStringLiteral("Beta"))).isEmpty());
}

// The symbol comes from the currency table. A contract whose currency is not registered there, or
// that has none, must still get its figures, with an empty symbol.
void TestAlertMail::blockFigures_data()
{
    QTest::addColumn<QString>("moeda");
    QTest::addColumn<QString>("simbolo");
    QTest::newRow("registered currency") << QStringLiteral("Real") << QStringLiteral("R$");
    QTest::newRow("currency not registered") << QStringLiteral("Dólar") << QString();
    QTest::newRow("no currency") << QString() << QString();
}

// Stores one contract with a paid and a scheduled payment, reads the figures for all contracts at
// once and looks this one up by its key.
void TestAlertMail::blockFigures()
{
    QFETCH(QString, moeda);
    QFETCH(QString, simbolo);
    QVERIFY(m_db->insert(QStringLiteral("MOEDA"), {{QStringLiteral("DESCRICAO"), QStringLiteral("Real")},
                                                   {QStringLiteral("SIMBOLO"), QStringLiteral("R$")}}));
    // The amounts are given as decimal text, so that no binary fraction comes between the value
    // written and the exact value expected.
    QVariantMap contract{{QStringLiteral("ANO"), 2026},
                         {QStringLiteral("CONTRATO"), QStringLiteral("01/A")},
                         {QStringLiteral("ENTIDADE"), kEnt},
                         {QStringLiteral("DTINICIO"), QDate(2026, 1, 1)},
                         {QStringLiteral("DTFINAL"), QDate(2026, 12, 31)},
                         {QStringLiteral("VLCONTINICIAL"), QStringLiteral("900.10")},
                         {QStringLiteral("TOTALCT"), QStringLiteral("1000.00")},
                         {QStringLiteral("CONSIDERAAGPG"), 1}};
    // Without a currency the column is left out of the insert, so the contract has no value there
    // instead of an empty text.
    if (!moeda.isEmpty())
        contract.insert(QStringLiteral("MOEDA"), moeda);
    QVERIFY(m_db->insert(QStringLiteral("REGISTRO"), contract));
    // Paid and merely scheduled: only the paid one counts with CONSIDERAAGPG 1.
    for (int seq : {1, 2}) {
        QVariantMap pay{{QStringLiteral("ANO"), 2026},
                        {QStringLiteral("CONTRATO"), QStringLiteral("01/A")},
                        {QStringLiteral("ENTIDADE"), kEnt},
                        {QStringLiteral("NOTAFISCAL"), QString::number(seq)},
                        {QStringLiteral("SEQ"), seq},
                        {QStringLiteral("DATA"), QDate(2026, 2, seq)},
                        {QStringLiteral("VALOR"), QStringLiteral("250.25")}};
        // The first payment gets a date of payment, the second only a scheduled one; the amounts
        // are equal, and so is the day.
        pay.insert(seq == 1 ? QStringLiteral("PAGTO") : QStringLiteral("AGENDADO"), QDate(2026, 2, 10));
        QVERIFY(m_db->insert(QStringLiteral("PAGAMENTOS"), pay));
    }

    QString error;
    // An empty result means that reading failed, with the reason in error. A contract that is
    // merely unknown shows up later, in figuresOf.
    const auto figures = ContractBlockFigures::read(m_conn, kToday, &error);
    QVERIFY2(figures, qPrintable(error));
    const auto f = figures->figuresOf(ContractKey::make(2026, QStringLiteral("01/A"), kEnt));
    QVERIFY(f);
    // Figures carry four decimals, so 900.10 reads 900.1000.
    QCOMPARE(f->vlContInicial->toPlainString(), QStringLiteral("900.1000"));
    QCOMPARE(f->totalCt.toPlainString(), QStringLiteral("1000.0000"));
    QVERIFY(f->valor);
    // The total less the paid amount: 1000.00 - 250.25 = 749.75. Had the scheduled payment counted
    // too, the result would be 499.50.
    QCOMPARE(f->valor->toPlainString(), QStringLiteral("749.7500"));
    QCOMPARE(f->simbolo, simbolo);
    // The lookup respects letter case: "01/a" is another contract, and one without figures gives
    // an empty result.
    QVERIFY(!figures->figuresOf(ContractKey::make(2026, QStringLiteral("01/a"), kEnt)));
}

QTEST_GUILESS_MAIN(TestAlertMail)
#include "tst_alertmail.moc"
