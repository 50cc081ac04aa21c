/*
 * Checks the rules of a tender against a real database: who wins a product, how participants are
 * numbered, what may be changed or deleted, and how the report picks its rows. Pure rules such as
 * award and closedGuard are fed from tables of rows. The others start from a Tender, which owns a
 * fresh TestDatabase and fills in lots, products, participants and bids. The rule then runs on its
 * connection, and the test reads the tables back to see what changed and, just as important, what
 * stayed in other lots and tenders.
 */
#include "TestDatabase.h"

#include "tenders/TenderRules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace TenderRules;

// Qt Test stores table columns as QVariant, so addColumn and QFETCH need these enums declared as
// metatypes.
Q_DECLARE_METATYPE(TenderRules::Command)
Q_DECLARE_METATYPE(TenderRules::WhenClosed)
Q_DECLARE_METATYPE(TenderRules::TenderState)

namespace {

// Most tests work on the first number. The second belongs to a neighbouring tender, used to show
// where a rule stops at its own tender and where it looks across all of them.
const QString kTender = QStringLiteral("PE-7/2026");
const QString kOther = QStringLiteral("PE-8/2026");

// The entity name is built from the link number (2 gives E2), so a test can derive the winner's
// name from the number. A null valor makes a bid without a price, which is not the same as a price
// of 0.
Bid bid(qint64 vinculo, const char* valor, qint64 indice = 0)
{
    return Bid{vinculo, QStringLiteral("E%1").arg(vinculo), valor ? Money::fromDecimalText(QString::fromLatin1(valor))
                                                                  : std::nullopt,
               indice};
}

// A tender with two lots: lot 1 holds products A and B, lot 2 product C; participants ALFA (1),
// BETA (2) and GAMA (3); bids in both lots.
struct Tender {
    // Declared before conn and therefore destroyed after it: the database outlives the connection
    // handle.
    TestDatabase db;
    QSqlDatabase conn;

    Tender() { conn = db.connect(); }

    // A failed QVERIFY in this and the other helpers returns from the helper only. The test is
    // marked as failed but goes on, so later failures may be mere consequences.
    void addLot(const QString& numero, const QString& lote)
    {
        QVERIFY(db.insert(QStringLiteral("DATALICITA"), {{"NUMERO", numero}, {"LOTE", lote}}));
    }
    // "more" sets further columns, for instance an award from an earlier run. A quantity given
    // there is kept; otherwise it is 10, the number that the test of generated bids relies on. No
    // lot row is needed first.
    void addProduct(const QString& numero, const QString& lote, const QString& produto, QVariantMap more = {})
    {
        more.insert(QStringLiteral("NUMERO"), numero);
        more.insert(QStringLiteral("LOTE"), lote);
        more.insert(QStringLiteral("PRODUTO"), produto);
        if (!more.contains(QStringLiteral("QUANTIDADE")))
            more.insert(QStringLiteral("QUANTIDADE"), QStringLiteral("10"));
        QVERIFY(db.insert(QStringLiteral("LOTELICITA"), more));
    }
    void addParticipant(const QString& numero, const QString& entidade, int vinculo)
    {
        QVERIFY(db.insert(QStringLiteral("ENTIDADELICITA"),
                          {{"NUMERO", numero}, {"ENTIDADE", entidade}, {"VINCULO", vinculo}}));
    }
    void addBid(const QString& numero, const QString& lote, const QString& produto, const QString& entidade, int vinculo,
                const QVariant& valor, int indice = 0, const QString& descricao = {})
    {
        QVariantMap row{{"NUMERO", numero}, {"LOTE", lote},     {"PRODUTO", produto},
                        {"ENTIDADE", entidade}, {"VINCULO", vinculo}, {"INDICE", indice}};
        // An invalid QVariant leaves VALOR out of the insert, so a bid without a price can be told
        // from a bid of 0.
        if (valor.isValid())
            row.insert(QStringLiteral("VALOR"), valor);
        if (!descricao.isEmpty())
            row.insert(QStringLiteral("DESCRICAO"), descricao.toUtf8());
        QVERIFY(db.insert(QStringLiteral("LOTEENTIDADE"), row));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
    // Reads the award of a product of kTender in a form that compares in one go. Null numbers
    // become -1, so a product never awarded gives two empty texts, -1 and -1, while a product that
    // doesn't exist gives an empty list. A null and an empty ENTIDADE look alike here; a test that
    // cares has to ask the database.
    QVariantList product(const QString& lote, const QString& produto)
    {
        QSqlQuery q(conn);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral("select VALOR, ENTIDADE, VINCULO, INDICE from LOTELICITA where NUMERO = ? and LOTE = ? "
                                 "and PRODUTO = ?"));
        q.addBindValue(kTender);
        q.addBindValue(lote);
        q.addBindValue(produto);
        if (!q.exec() || !q.next())
            return {};
        const QVariant valor = q.value(0);
        // Two decimals are forced, so a stored 5 compares as "5.00" whatever scale the column has.
        return {valor.isNull() ? QString() : QString::number(valor.toDouble(), 'f', 2),
                q.value(1).toString(), q.value(2).isNull() ? -1 : q.value(2).toInt(),
                q.value(3).isNull() ? -1 : q.value(3).toInt()};
    }

    // ALFA bids on all three products, BETA only on A and GAMA on none, so ALFA wins everything: A
    // at 5 against 6, B at 7, C at 3. No LICITACAO row is added; a test that needs one inserts it.
    void standard()
    {
        addLot(kTender, QStringLiteral("1"));
        addLot(kTender, QStringLiteral("2"));
        addProduct(kTender, QStringLiteral("1"), QStringLiteral("A"));
        addProduct(kTender, QStringLiteral("1"), QStringLiteral("B"));
        addProduct(kTender, QStringLiteral("2"), QStringLiteral("C"));
        addParticipant(kTender, QStringLiteral("ALFA"), 1);
        addParticipant(kTender, QStringLiteral("BETA"), 2);
        addParticipant(kTender, QStringLiteral("GAMA"), 3);
        addBid(kTender, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("ALFA"), 1, QStringLiteral("5"));
        addBid(kTender, QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("ALFA"), 1, QStringLiteral("7"));
        addBid(kTender, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("BETA"), 2, QStringLiteral("6"));
        addBid(kTender, QStringLiteral("2"), QStringLiteral("C"), QStringLiteral("ALFA"), 1, QStringLiteral("3"));
    }
};

} // namespace

class TestTenderRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void awardOfBids_data();
    void awardOfBids();
    void awardRunOnTheDatabase();
    void lotNumberRefusal_data();
    void lotNumberRefusal();
    void closedGuard_data();
    void closedGuard();
    void tenderCheck();
    void numbering();
    void numberTakenOnAnotherConnection();
    void tenderDeletion();
    void lotDeletion();
    void zeroAndParticipantDeletion_data();
    void zeroAndParticipantDeletion();
    void bidsGeneratedTwice();
    void reportStatementAndFilterLine_data();
    void reportStatementAndFilterLine();
    void reportRowsByStateAndWholeDays_data();
    void reportRowsByStateAndWholeDays();
};

// Price decides first, then the higher index, then the lower link number. A winner of 0 stands for
// "no award", which works because no row uses 0 as a link number.
void TestTenderRules::awardOfBids_data()
{
    QTest::addColumn<QVector<Bid>>("bids");
    QTest::addColumn<qint64>("winner");  // 0: no award
    QTest::addColumn<QString>("valor");
    QTest::addColumn<qint64>("indice");

    QTest::newRow("lowest price") << QVector<Bid>{bid(1, "10.00"), bid(2, "9.50"), bid(3, "12")} << qint64(2)
                                  << "9.50" << qint64(0);
    // Bids 2 and 3 tie at 9.50, and index 3 beats index 1. The next row holds the same two bids in
    // reverse, so the result can't depend on which one is met first.
    QTest::newRow("equal price: higher index") << QVector<Bid>{bid(1, "10.00"), bid(2, "9.50", 1), bid(3, "9.50", 3)}
                                               << qint64(3) << "9.50" << qint64(3);
    QTest::newRow("higher index met first") << QVector<Bid>{bid(3, "9.50", 3), bid(2, "9.50", 1)} << qint64(3)
                                            << "9.50" << qint64(3);
    QTest::newRow("equal both: lower link number, whatever the order")
        << QVector<Bid>{bid(5, "9.50", 2), bid(4, "9.50", 2)} << qint64(4) << "9.50" << qint64(2);
    // The index only breaks ties: 9.49 with index 0 wins over 9.50 with index 9.
    QTest::newRow("lower price beats higher index") << QVector<Bid>{bid(1, "9.49"), bid(2, "9.50", 9)} << qint64(1)
                                                    << "9.49" << qint64(0);
    // A zero or missing price must not count as the lowest. Bids 1 and 2 drop out and 8 wins,
    // although 0 is smaller.
    QTest::newRow("zero and empty ignored") << QVector<Bid>{bid(1, "0"), bid(2, nullptr), bid(3, "8")} << qint64(3)
                                            << "8.00" << qint64(0);
    QTest::newRow("all zero: no award") << QVector<Bid>{bid(1, "0"), bid(2, "0.00", 5)} << qint64(0) << "" << qint64(0);
    QTest::newRow("all empty: no award") << QVector<Bid>{bid(1, nullptr)} << qint64(0) << "" << qint64(0);
    QTest::newRow("no bids") << QVector<Bid>{} << qint64(0) << "" << qint64(0);
    QTest::newRow("negative ignored") << QVector<Bid>{bid(1, "-1"), bid(2, "2")} << qint64(2) << "2.00" << qint64(0);
}

void TestTenderRules::awardOfBids()
{
    QFETCH(QVector<Bid>, bids);
    QFETCH(qint64, winner);
    QFETCH(QString, valor);
    QFETCH(qint64, indice);
    const std::optional<Award> a = award(bids);
    // Without an award there is nothing to compare, and the row's price is an empty text; the
    // early return keeps it from being parsed below.
    QCOMPARE(a.has_value(), winner != 0);
    if (!a)
        return;
    QCOMPARE(a->vinculo, winner);
    QCOMPARE(a->entidade, QStringLiteral("E%1").arg(winner));
    QCOMPARE(a->valor, *Money::fromDecimalText(valor));
    QCOMPARE(a->indice, indice);
}

void TestTenderRules::awardRunOnTheDatabase()
{
    Tender t;
    t.standard();
    // A product awarded before, now without positive bid, loses its award; a supplied product is
    // awarded again like any other; the other lot is not touched.
    t.addProduct(kTender, QStringLiteral("1"), QStringLiteral("D"),
                 {{"VALOR", QStringLiteral("1")}, {"ENTIDADE", QStringLiteral("OLD")}, {"VINCULO", 9}, {"INDICE", 4}});
    // BETA's only bid on D is 0, which doesn't count, so the award stored for D has no bid behind
    // it.
    t.addBid(kTender, QStringLiteral("1"), QStringLiteral("D"), QStringLiteral("BETA"), 2, QStringLiteral("0"));
    QVERIFY(t.db.exec(QStringLiteral("update LOTELICITA set FORNECIDO = 4 where PRODUTO = 'A'")));
    // Ties with ALFA's 7 on product B; GAMA's index of 2 against 0 turns the award.
    t.addBid(kTender, QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("GAMA"), 3, QStringLiteral("7"), 2);
    QVERIFY(t.db.exec(QStringLiteral("update LOTELICITA set VALOR = 99, ENTIDADE = 'X', VINCULO = 7 where PRODUTO = 'C'")));

    QString error;
    // The result counts products awarded, here A and B. D is cleared in the same run but not
    // counted.
    QCOMPARE(runAward(t.conn, kTender, QStringLiteral("1"), &error), 2);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(t.product(QStringLiteral("1"), QStringLiteral("A")), (QVariantList{QStringLiteral("5.00"), QStringLiteral("ALFA"), 1, 0}));
    QCOMPARE(t.product(QStringLiteral("1"), QStringLiteral("B")), (QVariantList{QStringLiteral("7.00"), QStringLiteral("GAMA"), 3, 2}));
    // Clearing sets all four columns to null. This differs from a withdrawn award, which leaves
    // zeros and an empty entity.
    QCOMPARE(t.product(QStringLiteral("1"), QStringLiteral("D")), (QVariantList{QString(), QString(), -1, -1}));
    // Lot 2 keeps the made-up award, though ALFA's bid of 3 would have replaced 99. INDICE reads
    // -1 because it was never set.
    QCOMPARE(t.product(QStringLiteral("2"), QStringLiteral("C")), (QVariantList{QStringLiteral("99.00"), QStringLiteral("X"), 7, -1}));
    QCOMPARE(t.count(QStringLiteral("select FORNECIDO from LOTELICITA where PRODUTO = 'A'")), 4);
}

// "stored" is the number the lot has in the database, empty for a lot not saved yet, and "typed"
// is the one now wanted. An empty refusal means that the change is allowed.
void TestTenderRules::lotNumberRefusal_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString empty = QStringLiteral("Informe o número do lote.");
    const QString held = QStringLiteral(" tem produtos ou propostas cadastrados: o número do lote não pode ser alterado.");
    QTest::newRow("new lot") << QString() << "7" << QString();
    QTest::newRow("new lot without number") << QString() << "" << empty;
    QTest::newRow("new lot of blanks") << QString() << "  " << empty;
    QTest::newRow("stored lot emptied") << "1" << "" << empty;
    QTest::newRow("lot with products and bids renumbered") << "1" << "9" << QStringLiteral("O lote 1") + held;
    QTest::newRow("lot with a product renumbered") << "2" << "9" << QStringLiteral("O lote 2") + held;
    // Lot 4 has a bid but no product, so either of the two is enough to hold the number.
    QTest::newRow("lot with a bid only renumbered") << "4" << "9" << QStringLiteral("O lote 4") + held;
    // Saving the same number again is no renumbering and passes, even with products in the lot.
    QTest::newRow("lot with products keeps its number") << "1" << "1" << QString();
    // Lot 3 is empty in this tender, while the other tender's lot 3 has a product. A search by lot
    // number alone would refuse this row.
    QTest::newRow("empty lot renumbered") << "3" << "9" << QString();
}

void TestTenderRules::lotNumberRefusal()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Tender t;
    t.standard();
    t.addLot(kTender, QStringLiteral("3"));
    t.addLot(kTender, QStringLiteral("4"));
    t.addBid(kTender, QStringLiteral("4"), QStringLiteral("D"), QStringLiteral("BETA"), 2, QStringLiteral("1"));
    // A lot of the same number in another tender holds nothing of this one.
    t.addLot(QStringLiteral("OUTRA"), QStringLiteral("3"));
    t.addProduct(QStringLiteral("OUTRA"), QStringLiteral("3"), QStringLiteral("X"));
    // The qualified name is required: inside the class the test slot of the same name hides the
    // function.
    QCOMPARE(TenderRules::lotNumberRefusal(t.conn, kTender, stored, typed), refusal);
}

// There are three outcomes for a closed tender: refused with a message, available as before, or
// nothing, where the command ends without a word. Generating bids is the one command with the
// last.
void TestTenderRules::closedGuard_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<WhenClosed>("expected");
    const auto refused = WhenClosed::Refused;
    const auto available = WhenClosed::Available;
    QTest::newRow("delete tender") << Command::DeleteTender << refused;
    QTest::newRow("new lot") << Command::NewLot << refused;
    QTest::newRow("delete lot") << Command::DeleteLot << refused;
    QTest::newRow("lot products") << Command::LotProducts << refused;
    QTest::newRow("new participant") << Command::NewParticipant << refused;
    QTest::newRow("delete participant") << Command::DeleteParticipant << refused;
    QTest::newRow("zero a bid") << Command::ZeroBid << refused;
    QTest::newRow("save a bid") << Command::SaveBid << refused;
    QTest::newRow("award") << Command::Award << refused;
    QTest::newRow("generate bids") << Command::GenerateBids << WhenClosed::Nothing;
    QTest::newRow("save tender") << Command::SaveTender << available;
    QTest::newRow("save lot") << Command::SaveLot << available;
    QTest::newRow("save participant") << Command::SaveParticipant << available;
    QTest::newRow("tie-break index") << Command::TieBreakIndex << available;
    QTest::newRow("pick entity") << Command::PickEntity << available;
    QTest::newRow("reports") << Command::Reports << available;
}

void TestTenderRules::closedGuard()
{
    QFETCH(Command, command);
    QFETCH(WhenClosed, expected);
    QCOMPARE(whenClosed(command), expected);
    // Starts as true, so the check after the first call proves that the function clears it for a
    // tender that is still open, given here as an invalid date.
    bool silent = true;
    QVERIFY(TenderRules::closedGuard(command, QDate(), &silent).isEmpty());
    QVERIFY(!silent);
    // The message carries the closing day in day/month/year form: 5 March 2026 becomes 05/03/2026.
    const QString message = TenderRules::closedGuard(command, QDate(2026, 3, 5), &silent);
    QCOMPARE(message, expected == WhenClosed::Refused
                          ? QStringLiteral("Licitação com o status de encerrada em 05/03/2026") : QString());
    // The text is empty both for an available command and for one that must do nothing. A caller
    // has to look at silent to know whether to carry on.
    QCOMPARE(silent, expected == WhenClosed::Nothing);
}

void TestTenderRules::tenderCheck()
{
    QCOMPARE(TenderRules::tenderCheck(QString()), QStringLiteral("Primeiro cadastre uma licitação!"));
    // Blanks alone count as no tender.
    QCOMPARE(TenderRules::tenderCheck(QStringLiteral("  ")), QStringLiteral("Primeiro cadastre uma licitação!"));
    QVERIFY(TenderRules::tenderCheck(kTender).isEmpty());
}

void TestTenderRules::numbering()
{
    Tender t;
    // No participants exist yet, so numbering begins at 1. Afterwards the number given is one
    // above the highest stored.
    QCOMPARE(nextVinculo(t.conn), qint64(1));
    t.addParticipant(kTender, QStringLiteral("ALFA"), nextVinculo(t.conn));
    QCOMPARE(nextVinculo(t.conn), qint64(2));
    // The number runs over every tender, not only the one in hand.
    t.addParticipant(kOther, QStringLiteral("ALFA"), 7);
    // One above the 7 of the other tender, not 2, which would follow from looking at kTender
    // alone.
    QCOMPARE(nextVinculo(t.conn), qint64(8));
    t.addParticipant(kTender, QStringLiteral("BETA"), nextVinculo(t.conn));
    QCOMPARE(t.count(QStringLiteral("select VINCULO from ENTIDADELICITA where ENTIDADE = 'BETA'")), 8);
    // The database refuses a number given twice.
    QVERIFY(!QSqlQuery(t.conn).exec(
        QStringLiteral("insert into ENTIDADELICITA (ENTIDADE, NUMERO, VINCULO) values ('GAMA', 'PE-9', 8)")));
}

void TestTenderRules::numberTakenOnAnotherConnection()
{
    Tender t;
    // A second connection to the same database plays the other user.
    QSqlDatabase other = t.db.connect();
    t.addParticipant(kOther, QStringLiteral("ALFA"), 1);
    // Both users read the same next number before either stores its row.
    const qint64 mine = nextVinculo(t.conn);
    const qint64 theirs = nextVinculo(other);
    QCOMPARE(mine, qint64(2));
    QCOMPARE(theirs, qint64(2));
    QSqlQuery q(other);
    q.prepare(QStringLiteral("insert into ENTIDADELICITA (ENTIDADE, NUMERO, VINCULO) values (?, ?, ?)"));
    q.addBindValue(QStringLiteral("BETA"));
    q.addBindValue(kTender);
    // The number is checked again right before the insert. At this moment 2 is still free, so the
    // other user keeps it.
    q.addBindValue(freeVinculo(other, theirs));
    QVERIFY(q.exec());
    // Mine was taken meanwhile: the next free one is given instead; a free number is kept.
    QCOMPARE(freeVinculo(t.conn, mine), qint64(3));
    QCOMPARE(freeVinculo(t.conn, 3), qint64(3));
}

void TestTenderRules::tenderDeletion()
{
    Tender t;
    t.standard();
    // Gives the other tender one row in each of the tables checked below and reuses lot 1, product
    // A and link 1, so a delete that forgets NUMERO would remove them too.
    t.addLot(kOther, QStringLiteral("1"));
    t.addProduct(kOther, QStringLiteral("1"), QStringLiteral("A"));
    t.addBid(kOther, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("ALFA"), 1, QStringLiteral("5"));
    QVERIFY(t.db.insert(QStringLiteral("LICITACAO"), {{"NUMERO", kTender}}));
    QVERIFY(t.db.insert(QStringLiteral("LICITACAO"), {{"NUMERO", kOther}}));
    QString error;
    QVERIFY2(deleteTender(t.conn, kTender, &error), qPrintable(error));
    for (const QString& table : {QStringLiteral("LICITACAO"), QStringLiteral("DATALICITA"), QStringLiteral("LOTELICITA"),
                                 QStringLiteral("LOTEENTIDADE")}) {
        // The table name is put into the text because SQL can't bind names; the tender number is
        // bound as a value.
        QCOMPARE(t.count(QStringLiteral("select count(*) from %1 where NUMERO = ?").arg(table), {kTender}), 0);
        QCOMPARE(t.count(QStringLiteral("select count(*) from %1 where NUMERO = ?").arg(table), {kOther}), 1);
    }
    // The participants stay, and show again under a tender of the same number.
    QCOMPARE(t.count(QStringLiteral("select count(*) from ENTIDADELICITA where NUMERO = ?"), {kTender}), 3);
}

void TestTenderRules::lotDeletion()
{
    Tender t;
    t.standard();
    QString error;
    QVERIFY2(deleteLot(t.conn, kTender, QStringLiteral("1"), &error), qPrintable(error));
    // Only lot 2 is left. The following counts show that products and bids went with lot 1, while
    // those of lot 2 stayed.
    QCOMPARE(t.count(QStringLiteral("select count(*) from DATALICITA")), 1);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTELICITA where LOTE = '1'")), 0);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where LOTE = '1'")), 0);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTELICITA where LOTE = '2'")), 1);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where LOTE = '2'")), 1);
    // Participants belong to the tender and not to a lot, so all three remain.
    QCOMPARE(t.count(QStringLiteral("select count(*) from ENTIDADELICITA")), 3);
}

// What counts is whether product A was supplied: null and 0 both mean no, 2 means yes, and a
// supplied award is kept. The count follows from this: a leaving participant loses A and B (2), or
// just B when A was supplied (1); zeroing one bid touches A alone (1 or 0).
void TestTenderRules::zeroAndParticipantDeletion_data()
{
    QTest::addColumn<bool>("wholeParticipant");
    QTest::addColumn<QVariant>("fornecido");
    QTest::addColumn<bool>("awardKept");
    QTest::addColumn<int>("withdrawnCount");   // products left with the empty text as entity
    QTest::newRow("zero, nothing supplied") << false << QVariant() << false << 1;
    QTest::newRow("zero, supplied 0") << false << QVariant(QStringLiteral("0")) << false << 1;
    QTest::newRow("zero, supplied") << false << QVariant(QStringLiteral("2")) << true << 0;
    QTest::newRow("participant, nothing supplied") << true << QVariant() << false << 2;
    QTest::newRow("participant, supplied") << true << QVariant(QStringLiteral("2")) << true << 1;
}

void TestTenderRules::zeroAndParticipantDeletion()
{
    QFETCH(bool, wholeParticipant);
    QFETCH(QVariant, fornecido);
    QFETCH(bool, awardKept);
    QFETCH(int, withdrawnCount);
    Tender t;
    t.standard();
    // Both lots are awarded first, and ALFA wins A, B and C. Without awards in place there would
    // be nothing to withdraw or to keep.
    QVERIFY(runAward(t.conn, kTender, QStringLiteral("1")) == 2);
    QVERIFY(runAward(t.conn, kTender, QStringLiteral("2")) == 1);
    if (fornecido.isValid())
        QVERIFY(t.db.exec(QStringLiteral("update LOTELICITA set FORNECIDO = ? where PRODUTO = 'A'"), {fornecido}));
    QString error;
    if (wholeParticipant)
        QVERIFY2(deleteParticipant(t.conn, kTender, QStringLiteral("1"), QStringLiteral("ALFA"), &error), qPrintable(error));
    else
        QVERIFY2(zeroBid(t.conn, {1, QStringLiteral("ALFA"), kTender, QStringLiteral("1"), QStringLiteral("A")}, &error),
                 qPrintable(error));

    // A withdrawn award holds 0, an empty entity and zeros, not nulls. As product() can't tell an
    // empty entity from a null one, the counts below ask the database.
    const QVariantList withdrawn{QStringLiteral("0.00"), QString(), 0, 0};
    // The awards as runAward left them: chairKept is product A at 5, tableKept is product B at 7.
    const QVariantList chairKept{QStringLiteral("5.00"), QStringLiteral("ALFA"), 1, 0};
    const QVariantList tableKept{QStringLiteral("7.00"), QStringLiteral("ALFA"), 1, 0};
    QCOMPARE(t.product(QStringLiteral("1"), QStringLiteral("A")), awardKept ? chairKept : withdrawn);
    // The withdrawn award's entity is the empty text, not null.
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTELICITA where ENTIDADE = ''")), withdrawnCount);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTELICITA where ENTIDADE is null")), 0);
    // The lot's products stay in every case; another participant's bid stays.
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTELICITA")), 3);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where ENTIDADE = 'BETA'")), 1);
    // The bid goes even when the award stays because the product was supplied.
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where ENTIDADE = 'ALFA' and LOTE = '1' "
                                    "and PRODUTO = 'A'")), 0);
    // "Zerar" touches one product; a participant leaving takes every award and bid of the lot
    // (nothing of product B was supplied), and only of that lot.
    QCOMPARE(t.product(QStringLiteral("1"), QStringLiteral("B")), wholeParticipant ? withdrawn : tableKept);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where ENTIDADE = 'ALFA' and LOTE = '1'")),
             wholeParticipant ? 0 : 1);
    const QVariantList otherLot{QStringLiteral("3.00"), QStringLiteral("ALFA"), 1, 0};
    QCOMPARE(t.product(QStringLiteral("2"), QStringLiteral("C")), otherLot);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where ENTIDADE = 'ALFA' and LOTE = '2'")), 1);
    // The participant's row for the tender is removed although the call names lot 1, and although
    // the award and the bid in lot 2 remain.
    QCOMPARE(t.count(QStringLiteral("select count(*) from ENTIDADELICITA where ENTIDADE = 'ALFA'")),
             wholeParticipant ? 0 : 1);
}

void TestTenderRules::bidsGeneratedTwice()
{
    Tender t;
    t.addProduct(kTender, QStringLiteral("1"), QStringLiteral("A"), {{"UNIDADE", QStringLiteral("CX")}});
    t.addProduct(kTender, QStringLiteral("1"), QStringLiteral("B"), {{"UNIDADE", QStringLiteral("UN")}});
    t.addProduct(kTender, QStringLiteral("2"), QStringLiteral("C"));
    t.addParticipant(kTender, QStringLiteral("ALFA"), 4);
    const Participant p{4, QStringLiteral("ALFA"), kTender};
    // The result counts the products of the lot asked for, A and B; product C of lot 2 gets no
    // bid.
    QCOMPARE(generateBids(t.conn, p, QStringLiteral("1")), 2);
    // A generated bid has no price yet, index 0 and the quantity of the product.
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE where VALOR is null and INDICE = 0 "
                                    "and QUANTIDADE = 10")), 2);
    QCOMPARE(t.db.scalar(QStringLiteral("select UNIDADE from LOTEENTIDADE where PRODUTO = 'A'")).toString(), QStringLiteral("CX"));
    // The user types prices, an index and a description; the notice's quantity changes.
    QVERIFY(t.db.exec(QStringLiteral("update LOTEENTIDADE set VALOR = 9.5, INDICE = 3, DESCRICAO = 'marca X' "
                                     "where PRODUTO = 'A'")));
    QVERIFY(t.db.exec(QStringLiteral("update LOTELICITA set QUANTIDADE = 12 where PRODUTO = 'A'")));
    // The second run meets existing bids and still reports 2. The row count that follows shows
    // that they were brought up to date and not added again.
    QCOMPARE(generateBids(t.conn, p, QStringLiteral("1")), 2);
    QCOMPARE(t.count(QStringLiteral("select count(*) from LOTEENTIDADE")), 2);
    QSqlQuery q(t.conn);
    QVERIFY(q.exec(QStringLiteral("select VALOR, INDICE, DESCRICAO, QUANTIDADE from LOTEENTIDADE where PRODUTO = 'A'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 9.5);
    // The run renews some columns and spares others: the index goes back to 0 and the quantity
    // follows the product to 12, while the typed price and description are kept.
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toString(), QStringLiteral("marca X"));
    QCOMPARE(q.value(3).toDouble(), 12.0);
}

void TestTenderRules::reportStatementAndFilterLine_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<TenderState>("state");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("clauses");
    // Without a period and with both states there is no extra clause, so every tender is listed.
    QTest::newRow("all, both") << true << TenderState::Both << "Período: Todas as licitações- Ativas e encerradas" << "";
    QTest::newRow("all, active") << true << TenderState::Active << "Período: Todas as licitações- Ativas"
                                 << " and (DtFinaliza is Null) ";
    QTest::newRow("period, closed") << false << TenderState::Closed << "Período: 01/01/2020 a 31/12/2020- Encerradas"
                                    << " and (cast(Data as date) >= :vDat) and (cast(Data as date) <= :vDet) and "
                                       "(DtFinaliza is not Null) ";
}

void TestTenderRules::reportStatementAndFilterLine()
{
    QFETCH(bool, all);
    QFETCH(TenderState, state);
    QFETCH(QString, line);
    QFETCH(QString, clauses);
    const ReportFilter f{all, QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"), state};
    QCOMPARE(reportFilterLine(f), line);
    QVariantMap params;
    // The fixed condition on Numero gives the statement its "where", so each further clause can
    // simply begin with "and", in any combination.
    QCOMPARE(reportStatement(f, &params),
             QStringLiteral("Select * From licitacao where (Numero is not null) ") + clauses + QStringLiteral(" Order By Data"));
    // The two dates are bound, not written into the text. When all tenders are wanted they are
    // ignored, even though the filter carries them.
    QCOMPARE(params.size(), all ? 0 : 2);
    QString error;
    // Month 13 makes the first date invalid. The period is used here because "all" is false; the
    // statement then comes back empty with the reason in error, so a caller must not run it
    // unchecked.
    const ReportFilter bad{false, QStringLiteral("01/13/2020"), QStringLiteral("31/12/2020"), state};
    QVERIFY(reportStatement(bad, &params, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("Informe as duas datas do período (dd/mm/aaaa)."));
}

// Both ends of the period count: 1 January and 31 December 2020 are in, the days just before and
// after are out. The expected numbers are in date order, as the statement sorts by Data.
void TestTenderRules::reportRowsByStateAndWholeDays_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<TenderState>("state");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("all, both") << true << TenderState::Both << QStringList{"T-2019", "T-OPEN", "T-CLOSED", "T-LAST", "T-2021"};
    QTest::newRow("all, active") << true << TenderState::Active << QStringList{"T-2019", "T-OPEN", "T-LAST", "T-2021"};
    QTest::newRow("all, closed") << true << TenderState::Closed << QStringList{"T-CLOSED"};
    QTest::newRow("2020, both") << false << TenderState::Both << QStringList{"T-OPEN", "T-CLOSED", "T-LAST"};
    QTest::newRow("2020, active") << false << TenderState::Active << QStringList{"T-OPEN", "T-LAST"};
    QTest::newRow("2020, closed") << false << TenderState::Closed << QStringList{"T-CLOSED"};
}

void TestTenderRules::reportRowsByStateAndWholeDays()
{
    QFETCH(bool, all);
    QFETCH(TenderState, state);
    QFETCH(QStringList, numbers);
    Tender t;
    // Without a closing date DTFINALIZA is left out of the row, and a tender is active as long as
    // that column is null.
    auto add = [&](const char* numero, QDate data, QDate closed = {}) {
        QVariantMap row{{"NUMERO", QString::fromLatin1(numero)}, {"DATA", data}};
        if (closed.isValid())
            row.insert(QStringLiteral("DTFINALIZA"), closed);
        QVERIFY(t.db.insert(QStringLiteral("LICITACAO"), row));
    };
    add("T-2019", QDate(2019, 12, 31));
    add("T-OPEN", QDate(2020, 1, 1));
    add("T-CLOSED", QDate(2020, 6, 1), QDate(2020, 7, 1));
    add("T-LAST", QDate(2020, 12, 31));
    add("T-2021", QDate(2021, 1, 1));
    QVariantMap params;
    const QString sql = reportStatement({all, QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"), state}, &params);
    QSqlQuery q(t.conn);
    QVERIFY(q.prepare(sql));
    // The parameter names come without the colon that the placeholder has in the statement, so it
    // is added here. Without a period the map is empty and nothing is bound.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList got;
    while (q.next())
        got << q.value(QStringLiteral("NUMERO")).toString();
    QCOMPARE(got, numbers);
}

// No widgets are used, so the test runs on a plain core application and needs no display.
QTEST_GUILESS_MAIN(TestTenderRules)
#include "tst_tender_rules.moc"
