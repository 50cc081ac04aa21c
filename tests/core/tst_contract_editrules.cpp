/*
 * Checks the rules behind editing a contract: composing and drawing its number, noticing a changed
 * key field, the phase an end date gives, the defaults of a new contract, the placeholder rows and
 * the translation of an input mask. The tests that draw numbers or insert placeholders create a
 * database of their own, so none depends on what another left behind. addUnit() stores a unit,
 * ContractNumbering::next() draws from it and sequenceOf() reads back the effect. Simultaneous
 * draws are tried with a second thread and with separate processes.
 */
#include "TestDatabase.h"
#include "contracts/ContractEditRules.h"
#include "contracts/ContractNumbering.h"
#include "db/Database.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

using namespace ContractEditRules;
using ContractNumbering::Variant;

// Lets the data tables have a column of this type. The macro has to stand outside any namespace
// and before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(ContractNumbering::Variant)

namespace {

// One row for addUnit(). The tests fill it by position, so the order of the fields matters: name,
// code, last number used, and S or N for automatic numbering.
struct Unit {
    QString name;
    QString code;
    QVariant sequence;
    QString automatic;
};

bool addUnit(TestDatabase& db, const Unit& u)
{
    return db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), u.name},
                                                        {QStringLiteral("CODIGOUNIDADE"), u.code.isEmpty() ? QVariant() : QVariant(u.code)},
                                                        {QStringLiteral("SEQUENCIA"), u.sequence},
                                                        {QStringLiteral("SEQAUTOMATICA"), u.automatic}});
}

qint64 sequenceOf(TestDatabase& db, const QString& unit)
{
    return db.scalar(QStringLiteral("SELECT SEQUENCIA FROM UNIDADENEGOCIO WHERE UNIDADE = ?"), {unit}).toLongLong();
}

} // namespace

class TestContractEditRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberFormat_data();
    void numberFormat();
    void numberFromDatabase_data();
    void numberFromDatabase();
    void sequenceSharedByTwoConnections();
    void threeWorkstationsDrawAtOnce();
    void snapshot_data();
    void snapshot();
    void endDatePhase_data();
    void endDatePhase();
    void newContractDefaults();
    void placeholderRowOnce();
    void processMask_data();
    void processMask();
};

// The variants pad different sides. NumberField pads the sequence to three digits and fills a
// missing code with nine zeros; UnitField pads the sequence to nine and fills a missing code with
// three zeros. Without a code both give 18 characters: 9 + 1 + 3 + 1 + 4 and 3 + 1 + 9 + 1 + 4.
void TestContractEditRules::numberFormat_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("sequence");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number field, code") << Variant::NumberField << "DAF" << qint64(10) << "DAF.010/2026";
    QTest::newRow("number field, 42") << Variant::NumberField << "DAF" << qint64(42) << "DAF.042/2022";
    QTest::newRow("number field, 1000 unpadded") << Variant::NumberField << "DAF" << qint64(1000) << "DAF.1000/2026";
    QTest::newRow("number field, no code") << Variant::NumberField << "" << qint64(1) << "000000000.001/2026";
    QTest::newRow("unit field, code") << Variant::UnitField << "DAF" << qint64(10) << "DAF.000000010/2026";
    QTest::newRow("unit field, no code") << Variant::UnitField << "" << qint64(1) << "000.000000001/2026";
    QTest::newRow("nine-character code fills 18") << Variant::NumberField << "ABCDEFGHI" << qint64(7) << "ABCDEFGHI.007/2026";
}

void TestContractEditRules::numberFormat()
{
    QFETCH(Variant, variant);
    QFETCH(QString, code);
    QFETCH(qint64, sequence);
    QFETCH(QString, expected);
    // The year is taken from the end of the expected text, so the row for 2022 shows that the year
    // comes from the argument and not from the clock.
    const int year = expected.right(4).toInt();
    const QString number = ContractNumbering::format(variant, code, sequence, year);
    QCOMPARE(number, expected);
    QVERIFY(number.size() <= ContractNumbering::kMaxLength);
}

void TestContractEditRules::numberFromDatabase_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("sequence");
    QTest::addColumn<QString>("automatic");
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("expected");        // empty: no number
    QTest::addColumn<qint64>("sequenceAfter");
    QTest::addColumn<bool>("message");
    QTest::newRow("9 becomes 010") << "DAF" << QVariant(9) << "S" << Variant::NumberField << "DAF.010/2026" << qint64(10) << false;
    QTest::newRow("999 becomes 1000") << "DAF" << QVariant(999) << "S" << Variant::NumberField << "DAF.1000/2026" << qint64(1000) << false;
    QTest::newRow("unit field") << "DAF" << QVariant(9) << "S" << Variant::UnitField << "DAF.000000010/2026" << qint64(10) << false;
    QTest::newRow("empty sequence starts at 1") << "" << QVariant() << "S" << Variant::NumberField << "000000000.001/2026" << qint64(1) << false;
    // No number and no message: a unit without automatic numbering is not an error, unlike the
    // refusals below.
    QTest::newRow("no automatic numbers") << "DAF" << QVariant(9) << "N" << Variant::NumberField << "" << qint64(9) << false;
    // 19 characters: refused, the sequence is not used.
    QTest::newRow("too long") << "ABCDEFGHI" << QVariant(999) << "S" << Variant::NumberField << "" << qint64(999) << true;
    // ABCD.000000006/2026 would have 4 + 1 + 9 + 1 + 4 = 19 characters, so the sequence stays at
    // 5.
    QTest::newRow("too long, unit field") << "ABCD" << QVariant(5) << "S" << Variant::UnitField << "" << qint64(5) << true;
}

// An empty expected text stands for no number, and the message flag tells a refusal from a unit
// that does not number automatically. The sequence is read back in all cases, since a draw that
// gives no number must not use one up.
void TestContractEditRules::numberFromDatabase()
{
    QFETCH(QString, code);
    QFETCH(QVariant, sequence);
    QFETCH(QString, automatic);
    QFETCH(Variant, variant);
    QFETCH(QString, expected);
    QFETCH(qint64, sequenceAfter);
    QFETCH(bool, message);
    TestDatabase db;
    QVERIFY(addUnit(db, {QStringLiteral("Administração"), code, sequence, automatic}));
    const auto out = ContractNumbering::next(db.connect(), QStringLiteral("Administração"), 2026, variant);
    QCOMPARE(out.numbered, !expected.isEmpty());
    QCOMPARE(out.number, expected);
    QCOMPARE(!out.message.isEmpty(), message);
    if (message)
        QVERIFY(out.message.contains(QStringLiteral("mais de 18 caracteres")));
    QCOMPARE(sequenceOf(db, QStringLiteral("Administração")), sequenceAfter);
}

void TestContractEditRules::sequenceSharedByTwoConnections()
{
    // Two workstations on one unit: whichever asks, each number is new and the sequence counts
    // every one, although each workstation read the unit before the other moved it.
    TestDatabase db;
    QVERIFY(addUnit(db, {QStringLiteral("DAF"), QStringLiteral("DAF"), 9, QStringLiteral("S")}));
    QSqlDatabase a = db.connect();
    QSqlDatabase b = db.connect();
    // Connection a reads 9 before b draws. Had it kept that value for its own draw, it would give
    // 010 a second time instead of 011.
    QSqlQuery readA(a);
    QVERIFY(readA.exec(QStringLiteral("SELECT SEQUENCIA FROM UNIDADENEGOCIO")) && readA.next());
    QCOMPARE(readA.value(0).toInt(), 9);
    QStringList numbers;
    for (QSqlDatabase* c : {&b, &a, &b, &a})
        numbers << ContractNumbering::next(*c, QStringLiteral("DAF"), 2026, Variant::NumberField).number;
    QCOMPARE(numbers, (QStringList{QStringLiteral("DAF.010/2026"), QStringLiteral("DAF.011/2026"),
                                   QStringLiteral("DAF.012/2026"), QStringLiteral("DAF.013/2026")}));
    QCOMPARE(sequenceOf(db, QStringLiteral("DAF")), 13);

    // While one workstation holds the unit row in an open transaction, the other one waits for
    // it or is refused: it never gets the number the first one is about to take.
    QVERIFY(a.transaction());
    QSqlQuery hold(a);
    QVERIFY(hold.exec(QStringLiteral("UPDATE UNIDADENEGOCIO SET SEQUENCIA = SEQUENCIA + 1 WHERE UNIDADE = 'DAF'")));
    ContractNumbering::Outcome other;
    const QString path = db.path();
    // The worker opens its own connection because a QSqlDatabase may be used only in the thread
    // that created it. The path is captured as a copy; other is written by reference and is not
    // read here until wait() has returned.
    std::unique_ptr<QThread> worker(QThread::create([&other, path] {
        {
            // The inner block ends the life of c before removeDatabase(), which Qt requires: no
            // handle of the connection may be left by then.
            QSqlDatabase c = Database::open(QStringLiteral("outro"), path, DatabaseCredentials::fromSettings(nullptr));
            if (c.isOpen())
                other = ContractNumbering::next(c, QStringLiteral("DAF"), 2026, Variant::NumberField);
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outro"));
    }));
    worker->start();
    // Gives the worker time to run into the held row before the commit. A worker that starts late
    // draws 015 as well, so a slow machine does not change the expected number.
    QThread::msleep(300);
    QVERIFY(a.commit());
    QVERIFY(worker->wait(60000));
    // It waited, and drew the next number once the other's was committed.
    QVERIFY2(other.numbered, qPrintable(other.message));
    // 13 after the four draws, 14 taken by the held update, 15 for the worker. A draw that ignored
    // the open transaction would have given 014.
    QCOMPARE(other.number, QStringLiteral("DAF.015/2026"));
    QCOMPARE(sequenceOf(db, QStringLiteral("DAF")), 15);
}

void TestContractEditRules::threeWorkstationsDrawAtOnce()
{
    // Three processes on one database file draw numbers of one unit as fast as they can: every
    // draw gets a number, no number twice, and the sequence counts them all.
    TestDatabase db;
    QVERIFY(addUnit(db, {QStringLiteral("DAF"), QStringLiteral("DAF"), 0, QStringLiteral("S")}));
    constexpr int kEach = 60;
    std::vector<std::unique_ptr<QProcess>> peers;
    // All three are started before the first is waited for; otherwise they would draw one after
    // the other and never meet on the unit row.
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(VELMORA_NUMBERPEER), {db.path(), QStringLiteral("DAF"), QString::number(kEach)});
    }
    QStringList numbers;
    for (auto& p : peers) {
        QVERIFY(p->waitForFinished(300000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        numbers += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    const QStringList failed = numbers.filter(QStringLiteral("falhou"));
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 draws failed: %2").arg(failed.size()).arg(failed.value(0))));
    QCOMPARE(numbers.size(), 3 * kEach);
    // The set drops duplicates, so equal sizes mean 180 different numbers. With the sequence going
    // from 0 to 180, no step was lost and none was left without a number.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    QCOMPARE(sequenceOf(db, QStringLiteral("DAF")), 3 * kEach);
}

void TestContractEditRules::snapshot_data()
{
    // Steps: "E" enter a key field; "Y<ano>", "N<numero>", "T<entidade>" change the row; "LY",
    // "LN", "LT", "LU" leave year, number, entity, unit. Result: the cascades run, as "column:
    // before>after".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("cascades");
    QTest::newRow("year changed") << QStringList{"E", "Y2027", "LY"} << QStringList{"1:2026>2027"};
    QTest::newRow("year left unchanged") << QStringList{"E", "LY"} << QStringList{};
    // The comparison is between the values at enter and at exit, so an edit taken back leaves
    // nothing to cascade.
    QTest::newRow("year changed back") << QStringList{"E", "Y2027", "Y2026", "LY"} << QStringList{};
    QTest::newRow("number changed") << QStringList{"E", "N20", "LN"} << QStringList{"2:10>20"};
    QTest::newRow("entity changed") << QStringList{"E", "TBETA", "LT"} << QStringList{"3:ACME>BETA"};
    QTest::newRow("unit never cascades") << QStringList{"E", "N20", "LU"} << QStringList{};
    QTest::newRow("two fields in turn") << QStringList{"E", "Y2027", "LY", "E", "N20", "LN"}
                                        << QStringList{"1:2026>2027", "2:10>20"};
    // Without a new enter, an exit compares with the last enter of any key field.
    QTest::newRow("second exit without enter") << QStringList{"E", "Y2027", "LY", "N20", "LN"}
                                               << QStringList{"1:2026>2027", "2:10>20"};
    // Leaving the number looks at the number alone; the changed year goes unnoticed at this exit.
    QTest::newRow("number exit after year change") << QStringList{"E", "Y2027", "LN"} << QStringList{};
}

// Plays the steps on a row of 2026, 10 and ACME. leaveKey() answers whether the column left
// differs from the value at the last enter, and the Antes and Depois fields then hold both sides
// for the cascade.
void TestContractEditRules::snapshot()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, cascades);
    ContractKeyValues row{2026, QStringLiteral("10"), QStringLiteral("ACME")};
    KeySnapshot s;
    QStringList ran;
    for (const QString& step : steps) {
        const QString arg = step.mid(1);
        if (step == QLatin1String("E")) {
            s.enter(row);
        } else if (step.startsWith(QLatin1Char('Y'))) {
            row.ano = arg.toInt();
        } else if (step.startsWith(QLatin1Char('N'))) {
            row.contrato = arg;
        } else if (step.startsWith(QLatin1Char('T'))) {
            row.entidade = arg;
        } else if (step == QLatin1String("LU")) {
            s.leave(row, QStringLiteral("DAF"));
            QCOMPARE(s.UnidadeDepois, QStringLiteral("DAF"));
        } else {
            const KeyColumn column = step == QLatin1String("LY") ? KeyAno : step == QLatin1String("LN") ? KeyContrato : KeyEntidade;
            if (s.leaveKey(column, row, QStringLiteral("DAF"))) {
                const QString before = column == KeyAno ? QString::number(s.AnoAntes)
                    : column == KeyContrato                ? s.ContratoAntes
                                                           : s.EntidadeAntes;
                const QString after = column == KeyAno ? QString::number(s.AnoDepois)
                    : column == KeyContrato               ? s.ContratoDepois
                                                          : s.EntidadeDepois;
                // The two values go into one arg() call so that a percent sign in one cannot be
                // taken for a marker of the other.
                ran << QStringLiteral("%1:%2>%3").arg(s.ChaveAlterada).arg(before, after);
                s.enter(row);   // the cascade leaves the row on its new key
            }
            QCOMPARE(s.ChaveAlterada, int(column));
        }
    }
    QCOMPARE(ran, cascades);
}

void TestContractEditRules::endDatePhase_data()
{
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("phase");
    const QDate today(2026, 3, 10);
    // The end day itself still gives phase 0: phase 1 starts the day after, and a null end date
    // does not reach it.
    QTest::newRow("ended yesterday") << today.addDays(-1) << 1;
    QTest::newRow("ends today") << today << 0;
    QTest::newRow("ends later") << today.addDays(30) << 0;
    QTest::newRow("open-ended") << QDate() << 0;
}

void TestContractEditRules::endDatePhase()
{
    QFETCH(QDate, end);
    QFETCH(int, phase);
    QCOMPARE(phaseForEndDate(end, QDate(2026, 3, 10)), phase);
}

void TestContractEditRules::newContractDefaults()
{
    SharedState s;
    s.ConfigConsideraEmbarq = 2;
    s.ConfigConsideraAgPg = 4;
    const QDate today(2026, 3, 10);
    // The qualified name is needed: inside the class the test method of the same name hides the
    // function brought in by the using directive. processMask() has the same need.
    const QVariantMap d = ContractEditRules::newContractDefaults(s, today);
    QCOMPARE(d.value(QStringLiteral("ANO")).toInt(), 2026);
    QCOMPARE(d.value(QStringLiteral("ATIVO")).toInt(), 0);
    QCOMPARE(d.value(QStringLiteral("ORIGINAL")).toString(), QStringLiteral("1"));
    QCOMPARE(d.value(QStringLiteral("MOEDA")).toString(), QStringLiteral("REAL"));
    QCOMPARE(d.value(QStringLiteral("CONSIDERAEMBARQ")).toInt(), 2);
    QCOMPARE(d.value(QStringLiteral("CONSIDERAAGPG")).toInt(), 4);
    QCOMPARE(d.value(QStringLiteral("CONSIDERABRUTO")).toString(), QStringLiteral("S"));
    QCOMPARE(d.value(QStringLiteral("DTINICIO")).toDate(), today);
    QCOMPARE(d.value(QStringLiteral("DTFINAL")).toDate(), today);
}

void TestContractEditRules::placeholderRowOnce()
{
    TestDatabase db;
    QSqlDatabase c = db.connect();
    QCOMPARE(placeholders().size(), 5);
    for (const Placeholder& p : placeholders()) {
        bool ok = false;
        // ok is what tells a row that is not there from a lookup that failed.
        QVERIFY(!isRegistered(c, p, kPlaceholder, &ok));
        QVERIFY(ok);
        QVERIFY2(insertPlaceholder(c, p), qPrintable(p.table));
        // The second insert has to succeed without adding a row, which the count of 1 then
        // confirms.
        QVERIFY2(insertPlaceholder(c, p), qPrintable(p.table));
        QVERIFY(isRegistered(c, p, kPlaceholder));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.column), {kPlaceholder}).toInt(), 1);
        // Lookups are exact.
        QVERIFY(!isRegistered(c, p, QStringLiteral("não definida")));
    }
    QCOMPARE(placeholderFor(QStringLiteral("TIPO"))->message(QStringLiteral("Obra")), QStringLiteral("Tipo: Obra não cadastrado!"));
    QCOMPARE(placeholderFor(QStringLiteral("LOCAL"))->message(QStringLiteral("Vila")), QStringLiteral("Localidade: Vila não cadastrada!"));
    QCOMPARE(placeholderFor(QStringLiteral("ENTIDADE"))->message(QStringLiteral("X")),
             QStringLiteral("Entidade contratual: X não está cadastrada!"));
    QCOMPARE(placeholderFor(QStringLiteral("UNIDADENEGOCIO"))->message(QStringLiteral("X")),
             QStringLiteral("Unidade de Negócio: X não está cadastrada!"));
    QCOMPARE(placeholderFor(QStringLiteral("NATUREZADESP"))->message(QStringLiteral("X")),
             QStringLiteral("Natureza da despesa: X não está cadastrada!"));
}

// The setting has its own mask letters. In these rows 9 becomes 0 (optional digit), 0 becomes 9
// (required digit), L becomes A, A becomes N, C becomes X, and <> becomes !, which in Qt ends case
// conversion. The third part of the setting is the blank character, _ when absent; the second part
// is dropped.
void TestContractEditRules::processMask_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("qtMask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << "" << "" << "12ab" << "12ab";
    QTest::newRow("optional digits") << "99999.999999/9999-99" << "00000.000000/0000-00;_" << "23000001234202611"
                                     << "23000.001234/2026-11";
    QTest::newRow("required digits, blank char") << "000-000;1;*" << "999-999;*" << "123456" << "123-456";
    QTest::newRow("letters") << "LL-0000" << "AA-9999;_" << "SP1234" << "SP-1234";
    QTest::newRow("letter or digit") << "AAA/9" << "NNN/0;_" << "A1B2" << "A1B/2";
    QTest::newRow("any character") << "CC.cc" << "XX.xx;_" << "#$%&" << "#$.%&";
    QTest::newRow("upper case") << ">LLL" << ">AAA;_" << "abc" << "ABC";
    QTest::newRow("case as typed") << "<>ll" << "!aa;_" << "aB" << "aB";
    // N and X are plain text in the setting but mask letters in Qt, so both get a backslash;
    // without it the field would ask for characters in their place.
    QTest::newRow("literal needing escape") << "N0-X0" << "\\N9-\\X9;_" << "12" << "N1-X2";
    QTest::newRow("escaped mask character") << "\\0\\9-00" << "\\0\\9-99;_" << "12" << "09-12";
    // A leading ! means something else in Qt, where it concerns case, so it is not carried over.
    QTest::newRow("leading blanks flag dropped") << "!99/99/0000;1;_" << "00/00/9999;_" << "01022026" << "01/02/2026";
}

void TestContractEditRules::processMask()
{
    QFETCH(QString, setting);
    QFETCH(QString, qtMask);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    const QString mask = ContractEditRules::processMask(setting);
    QCOMPARE(mask, qtMask);
    QLineEdit edit;
    // The mask is also tried in a real line edit: the typed text holds no separators, and text()
    // gives them back in place.
    edit.setInputMask(mask);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), text);
}

QTEST_MAIN(TestContractEditRules)
#include "tst_contract_editrules.moc"
