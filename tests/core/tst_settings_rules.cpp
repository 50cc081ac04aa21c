/*
 * Checks the maintenance actions and rules behind the settings screens: clearing and replacing
 * stored data, repairing inconsistent rows, building phase history, and small rules for paths,
 * line breaks, logos, skins and closing defaults. Database tests build their own TestDatabase or
 * Fixture, insert a small set of rows, run one action and read the tables back with scalar
 * queries. Because nothing is shared between tests, the expected counts cover just the rows
 * inserted there and those the action adds. Pure text rules run from data tables without a
 * database. Several tests run an action twice, since these repairs must change nothing the second
 * time.
 */
#include "ModuleFixture.h"
#include "data/DM2.h"
#include "settings/SettingsMaintenance.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsMaintenance;

namespace {

// Adds a REGISTRO row. The three key columns are inserted into the map last, so they replace any
// equal key passed in more. A failed insert marks the test as failed but returns only from this
// helper.
void contract(TestDatabase& db, int ano, const QString& contrato, const QString& entidade, QVariantMap more = {})
{
    more.insert(QStringLiteral("ANO"), ano);
    more.insert(QStringLiteral("CONTRATO"), contrato);
    more.insert(QStringLiteral("ENTIDADE"), entidade);
    QVERIFY(db.insert(QStringLiteral("REGISTRO"), more));
}

// Builds the three-part contract key for child tables; more carries the columns that belong to the
// particular table.
QVariantMap keyOf(int ano, const QString& contrato, const QString& entidade, QVariantMap more = {})
{
    more.insert(QStringLiteral("ANO"), ano);
    more.insert(QStringLiteral("CONTRATO"), contrato);
    more.insert(QStringLiteral("ENTIDADE"), entidade);
    return more;
}

// The column may come back as bytes or as text. Text is turned into Latin-1 bytes so that callers
// can compare exact bytes in both cases. It searches by contract number alone, so the numbers must
// be unique within a test.
QByteArray objeto(TestDatabase& db, const QString& contrato)
{
    const QVariant v = db.scalar(QStringLiteral("select OBJETO from REGISTRO where CONTRATO = ?"), {contrato});
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
}

struct Fixture : ModuleFixture<TDM2> {
    QSqlDatabase c;
    Fixture()
    {
        c = db.connect();
    }
};

} // namespace

// Each test slot with a matching _data slot runs once per row of that table, and the row name
// appears in the failure report.
class TestSettingsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearsLastMailDates();
    void historyDeletionUpToTheEndOfTheDay();
    void balanceOptionsForEveryContract();
    void prefixRules_data();
    void prefixRules();
    void prefixReplacementOnStoredPaths();
    void lineBreaks_data();
    void lineBreaks();
    void objetoCorrectionTouchesOnlyTheGivenContracts();
    void inconsistenciesKeepTheChildrenOfMissingEntities();
    void initialPhaseHistory();
    void logoSizeLimit();
    void skinName_data();
    void skinName();
    void closingDefaults_data();
    void closingDefaults();
};

// The last mail date is kept in two tables, per contract manager and per responsible person, and
// both must be cleared while the rows themselves stay.
void TestSettingsRules::clearsLastMailDates()
{
    TestDatabase db;
    QVERIFY(db.insert(QStringLiteral("GESTORCONTRATO"), keyOf(2025, QStringLiteral("1"), QStringLiteral("A"),
        {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana")}, {QStringLiteral("DATAUEMAIL"), QDate(2026, 1, 5)}})));
    QVERIFY(db.insert(QStringLiteral("RESPONSAVEIS"), {{QStringLiteral("RESPONSAVEL"), QStringLiteral("Ana")},
                                                        {QStringLiteral("DATAUEMAIL"), QDate(2026, 1, 5)}}));
    LimpaDatasEmail(db.connect());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from GESTORCONTRATO where DATAUEMAIL is null")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from RESPONSAVEIS where DATAUEMAIL is null")).toInt(), 1);
}

void TestSettingsRules::historyDeletionUpToTheEndOfTheDay()
{
    TestDatabase db;
    // The times sit around the cutoff of 10 March: well before it, its last second, and the first
    // instant of the next day. The first two must go and the third must stay, which fails if the
    // date is compared as midnight at its start.
    const QList<QDateTime> sent = {QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)),
                                   QDateTime(QDate(2026, 3, 11), QTime(0, 0))};
    for (const QDateTime& when : sent)
        QVERIFY(db.insert(QStringLiteral("EMAILENVIADOS"), {{QStringLiteral("DATA"), when}, {QStringLiteral("EMAIL"), QStringLiteral("a@b.c")}}));
    QSqlDatabase c = db.connect();
    // No date: nothing goes.
    QVERIFY(!ExcluiHistoricoEmails(c, QDate()));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from EMAILENVIADOS")).toInt(), 3);
    // Of three rows one is left, and the check on DATA below shows that it is the one from 11
    // March at 00:00.
    QVERIFY(ExcluiHistoricoEmails(c, QDate(2026, 3, 10)));
    // Read on another connection: the deletion was committed, not left for a later commit.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from EMAILENVIADOS")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select DATA from EMAILENVIADOS")).toDateTime(), sent.last());
}

// The two contracts start with different options set. Afterwards both hold 3 in CONSIDERAAGPG and
// 1 in CONSIDERAEMBARQ, so the first number belongs to the former and the second to the latter.
void TestSettingsRules::balanceOptionsForEveryContract()
{
    TestDatabase db;
    contract(db, 2025, QStringLiteral("1"), QStringLiteral("A"), {{QStringLiteral("CONSIDERAAGPG"), 0}});
    contract(db, 2025, QStringLiteral("2"), QStringLiteral("B"), {{QStringLiteral("CONSIDERAEMBARQ"), 2}});
    DefineParaTodosContratos(db.connect(), 3, 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from REGISTRO where CONSIDERAAGPG = 3 and CONSIDERAEMBARQ = 1")).toInt(), 2);
}

// The column expected holds the path after one replacement, and changed tells whether the function
// must report a replacement.
void TestSettingsRules::prefixRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("changed");
    const QString from = QStringLiteral("C:\\Docs"), to = QStringLiteral("\\\\Servidor\\Docs");
    // The old prefix is matched without regard to case. The new one is written exactly as given,
    // and the rest of the path keeps its own letters.
    QTest::newRow("old prefix in small letters") << QStringLiteral("c:\\docs\\Contrato 1.pdf") << from << to
                                                 << QStringLiteral("\\\\Servidor\\Docs\\Contrato 1.pdf") << true;
    // A path that already has the new prefix keeps its own spelling and is not counted as changed.
    QTest::newRow("already the new prefix, other case") << QStringLiteral("\\\\SERVIDOR\\docs\\x.pdf") << from << to
                                                        << QStringLiteral("\\\\SERVIDOR\\docs\\x.pdf") << false;
    QTest::newRow("another prefix") << QStringLiteral("D:\\Docs\\x.pdf") << from << to << QStringLiteral("D:\\Docs\\x.pdf") << false;
    // A path shorter than the prefix cannot match and comes back whole.
    QTest::newRow("shorter than the prefix") << QStringLiteral("C:") << from << to << QStringLiteral("C:") << false;
    // The result C:\Docs\Novo\a still begins with the old prefix C:\Docs, so the test below leaves
    // this row out of its second run.
    QTest::newRow("new prefix starts with the old") << QStringLiteral("C:\\Docs\\a") << QStringLiteral("C:\\Docs")
                                                    << QStringLiteral("C:\\Docs\\Novo") << QStringLiteral("C:\\Docs\\Novo\\a") << true;
}

void TestSettingsRules::prefixRules()
{
    QFETCH(QString, path);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    QFETCH(bool, changed);
    bool did = false;
    const QString once = replacePrefix(path, from, to, &did);
    QCOMPARE(once, expected);
    QCOMPARE(did, changed);
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "new prefix starts with the old") {
        // A second run changes nothing more.
        QCOMPARE(replacePrefix(once, from, to, &did), once);
        // After a replacement did is still true from the first call, so this also proves that the
        // function writes false when it changes nothing.
        QVERIFY(!did);
    }
}

void TestSettingsRules::prefixReplacementOnStoredPaths()
{
    Fixture f;
    QVERIFY(f.connect());
    // Stores the path as Latin-1 bytes, so the accented name in the first row shows whether the
    // replacement keeps the encoding.
    auto path = [&](const QString& descricao, const QString& caminho) {
        QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), keyOf(2025, QStringLiteral("1"), QStringLiteral("A"),
            {{QStringLiteral("DESCRICAO"), descricao}, {QStringLiteral("CAMINHOLOG"), caminho.toLatin1()}})));
    };
    path(QStringLiteral("a"), QStringLiteral("c:\\docs\\Edital çã.pdf"));
    path(QStringLiteral("b"), QStringLiteral("\\\\servidor\\docs\\b.pdf"));
    path(QStringLiteral("c"), QStringLiteral("E:\\outro\\c.pdf"));
    // A prefix of blanks counts as empty, and the origin is reported here although the destination
    // is filled.
    QCOMPARE(checkPrefixes(QStringLiteral("  "), QStringLiteral("x")), PrefixCheck::EmptyFrom);
    QCOMPARE(prefixMessage(checkPrefixes(QStringLiteral("x"), QString())), QStringLiteral("Campo destino não pode ser nulo!"));
    QCOMPARE(prefixMessage(PrefixCheck::EmptyFrom), QStringLiteral("Campo origem não pode ser nulo!"));

    TableDataset* caminhos = f.dm->table(QStringLiteral("tblCaminhosTroca"));
    // Blanks around both prefixes are ignored. The result counts changed rows: "a" has the old
    // prefix, "b" already has the new one and "c" lies on another drive, so it is 1.
    QCOMPARE(TrocaPrefixoCaminhos(*caminhos, QStringLiteral(" C:\\Docs "), QStringLiteral("\\\\Servidor\\Docs ")), 1);
    // Row "a" now starts with the new prefix, so a second run finds nothing to change.
    QCOMPARE(TrocaPrefixoCaminhos(*caminhos, QStringLiteral("C:\\Docs"), QStringLiteral("\\\\Servidor\\Docs")), 0);
    // Reads straight from the table and not from the dataset, so a change that was never posted
    // would show up.
    auto stored = [&](const QString& d) {
        const QVariant v = f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS where DESCRICAO = ?"), {d});
        return QString::fromLatin1(v.toByteArray());
    };
    QCOMPARE(stored(QStringLiteral("a")), QStringLiteral("\\\\Servidor\\Docs\\Edital çã.pdf"));
    QCOMPARE(stored(QStringLiteral("b")), QStringLiteral("\\\\servidor\\docs\\b.pdf"));
    QCOMPARE(stored(QStringLiteral("c")), QStringLiteral("E:\\outro\\c.pdf"));
}

// Every form of line break must end up as CR LF, and the other bytes must pass through untouched.
void TestSettingsRules::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    // LF followed by CR is taken as a pair; treating the two separately would give two breaks.
    QTest::newRow("LF CR is one break") << QByteArray("a\n\rb") << QByteArray("a\r\nb");
    // Two equal characters are not a pair, so the empty line between them survives.
    QTest::newRow("two breaks") << QByteArray("a\n\nb") << QByteArray("a\r\n\r\nb");
    // The byte 0x80 lies outside ASCII and must come through unchanged; a conversion through text
    // could alter it.
    QTest::newRow("RTF with 1252 bytes") << QByteArray("{\\rtf1\\ansi\n\\'e7\x80\\par\n}") << QByteArray("{\\rtf1\\ansi\r\n\\'e7\x80\\par\r\n}");
    // The length is given because the constructor would otherwise stop at the NUL. Four bytes
    // become five, as the LF gains a CR.
    QTest::newRow("NUL stays") << QByteArray("a\0b\n", 4) << QByteArray("a\0b\r\n", 5);
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSettingsRules::lineBreaks()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(normalizeLineBreaks(in), out);
    // Normalising text that is already normal must give the same bytes, so the correction can be
    // repeated.
    QCOMPARE(normalizeLineBreaks(out), out);
}

void TestSettingsRules::objetoCorrectionTouchesOnlyTheGivenContracts()
{
    TestDatabase db;
    // Holds a lone LF and a lone CR, so the correction has something to change, plus a raw 1252
    // byte that must survive.
    const QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252 Objeto \\'e7\xe3o\n\\par linha\r}");
    contract(db, 2025, QStringLiteral("1"), QStringLiteral("A"), {{QStringLiteral("OBJETO"), rtf}});
    contract(db, 2025, QStringLiteral("2"), QStringLiteral("A"), {{QStringLiteral("OBJETO"), rtf}});
    contract(db, 2025, QStringLiteral("3"), QStringLiteral("A"));
    // Contract 2 has the same faulty breaks but is not in the list, so it must stay as it was.
    // Contract 3 is listed but has no text, so it is not counted and the result is 1.
    const int written = CorrigeObjetoRtf(db.connect(), {{2025, QStringLiteral("1"), QStringLiteral("A")},
                                                        {2025, QStringLiteral("3"), QStringLiteral("A")}});
    QCOMPARE(written, 1);
    QCOMPARE(objeto(db, QStringLiteral("1")), normalizeLineBreaks(rtf));
    QCOMPARE(objeto(db, QStringLiteral("2")), rtf);
    // A null text stays null and is not replaced by an empty one.
    QVERIFY(db.scalar(QStringLiteral("select OBJETO from REGISTRO where CONTRATO = '3'")).isNull());
}

// The repair has two directions. An entity missing from ENTIDADE but named by a contract is
// created, so its children are kept; an entity named by child rows alone is not created, and those
// rows are deleted.
void TestSettingsRules::inconsistenciesKeepTheChildrenOfMissingEntities()
{
    TestDatabase db;
    // Two contracts name the missing entity "Sumida"; "Presente" exists; "Fantasma" is named only by children.
    QVERIFY(db.insert(QStringLiteral("ENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Presente")}}));
    contract(db, 2025, QStringLiteral("1"), QStringLiteral("Sumida"));
    contract(db, 2025, QStringLiteral("2"), QStringLiteral("Sumida"));
    contract(db, 2025, QStringLiteral("3"), QStringLiteral("Presente"));
    // Both entities get the same children, so a difference in the outcome can come only from
    // whether a contract names them.
    for (const QString& e : {QStringLiteral("Sumida"), QStringLiteral("Fantasma")}) {
        QVERIFY(db.insert(QStringLiteral("PAGAMENTOS"), keyOf(2025, QStringLiteral("1"), e,
            {{QStringLiteral("NOTAFISCAL"), QStringLiteral("10")}, {QStringLiteral("SEQ"), 1}, {QStringLiteral("DATA"), QDate(2026, 1, 2)}})));
        QVERIFY(db.insert(QStringLiteral("ADITIVOS"), keyOf(2025, QStringLiteral("1"), e, {{QStringLiteral("ADITIVO"), 1}})));
    }
    QVERIFY(db.insert(QStringLiteral("DADOSENTIDADE"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Fantasma")}}));
    QVERIFY(db.insert(QStringLiteral("PRODCONTRATO"), {{QStringLiteral("REGPRODUTO"), 1}, {QStringLiteral("ENTIDADE"), QStringLiteral("Fantasma")}}));
    QVERIFY(db.insert(QStringLiteral("LICITACAO"), {{QStringLiteral("NUMERO"), QStringLiteral("L1")}}));
    // L1 has a LICITACAO row and L9 has none, so the rows of L9 are orphans in all three child
    // tables.
    for (const QString& n : {QStringLiteral("L1"), QStringLiteral("L9")}) {
        QVERIFY(db.insert(QStringLiteral("ENTIDADELICITA"), {{QStringLiteral("ENTIDADE"), QStringLiteral("Presente")}, {QStringLiteral("NUMERO"), n}}));
        QVERIFY(db.insert(QStringLiteral("DATALICITA"), {{QStringLiteral("NUMERO"), n}, {QStringLiteral("LOTE"), QStringLiteral("1")}}));
        QVERIFY(db.insert(QStringLiteral("LOTELICITA"), {{QStringLiteral("NUMERO"), n}, {QStringLiteral("LOTE"), QStringLiteral("1")},
                                                          {QStringLiteral("PRODUTO"), QStringLiteral("P")}}));
    }

    RemoveInconsistencias(db.connect());

    // Two contracts name the entity, but it must be created once.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = 'Sumida'")).toInt(), 1);
    // The one row inserted above, for Fantasma, is removed, and the two entities that now exist
    // each receive a row.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from DADOSENTIDADE")).toInt(), 2);  // Sumida, Presente
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PAGAMENTOS where ENTIDADE = 'Sumida'")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ADITIVOS where ENTIDADE = 'Sumida'")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PAGAMENTOS where ENTIDADE = 'Fantasma'")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ADITIVOS where ENTIDADE = 'Fantasma'")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PRODCONTRATO")).toInt(), 0);
    // Contracts are never removed by the repair; the missing entity is supplied instead.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from REGISTRO")).toInt(), 3);
    // The aggregate list() joins the values of all rows, so the single value L1 proves at once
    // that L1 stayed, L9 went and nothing was doubled.
    for (const char* t : {"ENTIDADELICITA", "DATALICITA", "LOTELICITA"})
        QCOMPARE(db.scalar(QStringLiteral("select list(NUMERO) from ") + QLatin1String(t)).toString(), QStringLiteral("L1"));
}

void TestSettingsRules::initialPhaseHistory()
{
    TestDatabase db;
    // The three dates differ, so each expected history shows which of them a phase was given.
    const QDate start(2025, 2, 1), end(2026, 1, 31), today(2026, 5, 4);
    // Adds the contract period to a row. One contract below goes without it, to reach the fallback
    // to today.
    auto dated = [&](QVariantMap m) {
        m.insert(QStringLiteral("DTINICIO"), start);
        m.insert(QStringLiteral("DTFINAL"), end);
        return m;
    };
    contract(db, 2025, QStringLiteral("ativo"), QStringLiteral("A"), dated({{QStringLiteral("ATIVO"), 0}}));
    contract(db, 2025, QStringLiteral("encerrado"), QStringLiteral("A"), dated({{QStringLiteral("ATIVO"), 1}}));
    contract(db, 2025, QStringLiteral("suspenso"), QStringLiteral("A"), dated({{QStringLiteral("ATIVO"), 999}}));
    contract(db, 2025, QStringLiteral("sem datas"), QStringLiteral("A"), {{QStringLiteral("ATIVO"), 1}});
    contract(db, 2025, QStringLiteral("com historia"), QStringLiteral("A"), dated({{QStringLiteral("ATIVO"), 1}}));
    // This contract already has a phase, so it must be skipped even though that phase is neither 0
    // nor 1.
    QVERIFY(db.insert(QStringLiteral("ACOFASES"), keyOf(2025, QStringLiteral("com historia"), QStringLiteral("A"),
        {{QStringLiteral("NUMERO"), 5}, {QStringLiteral("DATA"), start}})));

    QSqlDatabase c = db.connect();
    // Five contracts less the one that has a history gives 4.
    QCOMPARE(verificafases(c, today), 4);
    QCOMPARE(verificafases(c, today), 0);  // a second run finds every contract with its history

    // Writes the phases of a contract as number@date, in order of number, so one comparison covers
    // count, numbers and dates.
    auto history = [&](const QString& contrato) {
        QStringList out;
        QSqlQuery q(c);
        q.prepare(QStringLiteral("select NUMERO, DATA from ACOFASES where CONTRATO = ? order by NUMERO"));
        q.bindValue(0, contrato);
        q.exec();
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('@') + q.value(1).toDate().toString(Qt::ISODate);
        return out.join(QLatin1Char(' '));
    };
    // Phase 0 is dated with the start of the contract, and a contract whose ATIVO is 0 needs
    // nothing more.
    QCOMPARE(history(QStringLiteral("ativo")), QStringLiteral("0@2025-02-01"));
    // A closed contract gets phase 0 at its start and phase 1 at its final date.
    QCOMPARE(history(QStringLiteral("encerrado")), QStringLiteral("0@2025-02-01 1@2026-01-31"));
    // Another state is added after phase 0 but takes the start date, not the final date.
    QCOMPARE(history(QStringLiteral("suspenso")), QStringLiteral("0@2025-02-01 999@2025-02-01"));
    // Without a period both phases fall back to the day passed in as today.
    QCOMPARE(history(QStringLiteral("sem datas")), QStringLiteral("0@2026-05-04 1@2026-05-04"));
    QCOMPARE(history(QStringLiteral("com historia")), QStringLiteral("5@2025-02-01"));
}

void TestSettingsRules::logoSizeLimit()
{
    QTemporaryDir dir;
    // Writes a file of exactly the given size. The QFile is closed when the lambda returns, so all
    // bytes are on disk before loadLogo reads it.
    auto file = [&](const QString& name, int size) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'B'));
        return f.fileName();
    };
    QByteArray bytes("old");
    // The limit is inclusive: 30000 bytes load and 30001 are refused. The contents are not an
    // image, so size alone decides here.
    QCOMPARE(loadLogo(file(QStringLiteral("ok.bmp"), 30000), &bytes), LogoLoad::Loaded);
    QCOMPARE(bytes.size(), 30000);
    QCOMPARE(loadLogo(file(QStringLiteral("big.bmp"), 30001), &bytes), LogoLoad::TooLarge);
    // A refused file empties the buffer, so the 30000 bytes loaded before are not mistaken for the
    // new logo.
    QVERIFY(bytes.isEmpty());
    QCOMPARE(loadLogo(dir.filePath(QStringLiteral("missing.bmp")), &bytes), LogoLoad::Unreadable);
    QCOMPARE(logoTooLargeMessage(), QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 30 kb"));
}

void TestSettingsRules::skinName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("skins folder") << QStringLiteral("/home/u/.local/share/velmora/Skins/Azul.qss") << QStringLiteral("Azul");
    // Just the last extension is cut off, so dots inside the name stay.
    QTest::newRow("dots in name") << QStringLiteral("/x/Skins/Azul.escuro.qss") << QStringLiteral("Azul.escuro");
    // A path without a skin file name gives an empty name and no error.
    QTest::newRow("short") << QStringLiteral("/x/a") << QString();
}

void TestSettingsRules::skinName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(skinNameFromFile(path), name);
}

// The first three columns are the stored settings, the last two what must be stored after closing.
// An empty text in the first two stands for a null column.
void TestSettingsRules::closingDefaults_data()
{
    QTest::addColumn<QString>("anexo");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("anexoAfter");
    QTest::addColumn<QString>("tipoAfter");
    // Missing settings become S for the attachment and T for the file type.
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("SMTP") << QStringLiteral("S") << QStringLiteral("T");
    QTest::newRow("kept") << QStringLiteral("N") << QStringLiteral("P") << QStringLiteral("SMTP") << QStringLiteral("N") << QStringLiteral("P");
    // With PHP the attachment is forced to N even though S was chosen, while the file type keeps
    // the user's choice.
    QTest::newRow("PHP never attaches") << QStringLiteral("S") << QStringLiteral("P") << QStringLiteral("PHP") << QStringLiteral("N") << QStringLiteral("P");
    // The PHP rule also wins over the default: the attachment becomes N and not S.
    QTest::newRow("PHP, empty") << QString() << QString() << QStringLiteral("PHP") << QStringLiteral("N") << QStringLiteral("T");
}

void TestSettingsRules::closingDefaults()
{
    QFETCH(QString, anexo);
    QFETCH(QString, tipo);
    QFETCH(QString, modo);
    QFETCH(QString, anexoAfter);
    QFETCH(QString, tipoAfter);
    Fixture f;
    // Empty texts are written as null to reach the defaults. The update adds no row, so CONFIGURA
    // must already hold one, and it runs before the dataset is opened so that the dataset reads
    // these values.
    QVERIFY(f.db.exec(QStringLiteral("UPDATE CONFIGURA SET ENVIAANEXO = ?, TIPOARQENVIA = ?, MODOSERVE = ?"),
                      {anexo.isEmpty() ? QVariant() : anexo, tipo.isEmpty() ? QVariant() : tipo, modo}));
    QVERIFY(f.connect());
    TableDataset* cfg = f.openWith(QStringLiteral("TblConfigura"), {});
    // The dataset must be in edit state before the defaults are applied, and nothing is stored
    // until post().
    QVERIFY(cfg && cfg->edit());
    applyClosingDefaults(*cfg);
    QVERIFY(cfg->post());
    // The stored values are read from the table, which also proves that the post went through.
    QCOMPARE(f.db.scalar(QStringLiteral("select ENVIAANEXO from CONFIGURA")).toString(), anexoAfter);
    QCOMPARE(f.db.scalar(QStringLiteral("select TIPOARQENVIA from CONFIGURA")).toString(), tipoAfter);
}

QTEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
