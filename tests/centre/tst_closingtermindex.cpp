/*
 * Tests the closing-term index from its arithmetic up to the saved picture: the percentage and its
 * text, which contracts a period counts, and the window that shows the counts, draws them as a pie
 * and stores the pie as a bitmap. The data folder lies in a temporary directory passed through an
 * environment variable, so the saving tests can list exactly what was written. Answers and file
 * names are scripted before a save, because GravarGrafico asks for them while it runs.
 */
#include "ClosingTermIndexWindow.h"
#include "FullDisk.h"
#include "PieChart.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"
#include "dateedit/DateEdit.h"
#include "data/DM.h"
#include "db/Database.h"
#include "indicators/ClosingTermIndex.h"
#include "startup/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both days belong to the period; counting_data puts contracts on them and one day outside them.
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

struct Fixture {
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;
    QTemporaryDir home;
    // Numbers the contracts C-1, C-2 and so on, so that rows added in one test differ in CONTRATO.
    int next = 0;

    Fixture()
    {
        // The variable belongs to the whole process, so the destructor unsets it; otherwise a
        // later test would point at a deleted directory.
        qputenv("VELMORA_HOME", QFile::encodeName(home.filePath(QStringLiteral("dados"))));
        QDir().mkpath(home.filePath(QStringLiteral("dados")));
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
    }
    ~Fixture()
    {
        session.FechaBases();
        Prompter::setInstance(nullptr);
        qunsetenv("VELMORA_HOME");
    }
    QString dataFolder() const { return home.filePath(QStringLiteral("dados")); }
    // An invalid date leaves its column out of the row, which is how the cases without a start or
    // an end are built. An invalid ativo makes a contract with no phase.
    bool add(const QDate& inicio, const QDate& fim, const QVariant& ativo, const QString& unidade = QStringLiteral("U1"))
    {
        QVariantMap row{{QStringLiteral("ANO"), 2026},
                        {QStringLiteral("CONTRATO"), QStringLiteral("C-%1").arg(++next)},
                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")},
                        {QStringLiteral("UNIDADENEGOCIO"), unidade},
                        {QStringLiteral("ATIVO"), ativo}};
        if (inicio.isValid())
            row.insert(QStringLiteral("DTINICIO"), inicio);
        if (fim.isValid())
            row.insert(QStringLiteral("DTFINAL"), fim);
        return db.insert(QStringLiteral("REGISTRO"), row);
    }
    // The user sees every unit's contracts counted, whatever his own units.
    bool connect()
    {
        // The user is tied to U9, where no contract lies, so a count filtered by his units would
        // come out as zero.
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = QStringLiteral("operador");
        session.state.UsuarioTipo = QStringLiteral("U");
        return db.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('operador', 'U9')"))
            && session.ConectaBases();
    }
};

// Samples every second pixel in both directions, about a quarter of the picture, which is enough
// for comparing two counts with each other. The colour must match exactly, so blended edge pixels
// fall out.
int colourCount(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

class TestClosingTermIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void index_data();
    void index();
    void counting_data();
    void counting();
    void windowShowsCountsAndSavesChart();
    void failedSaveKeepsTheEarlierChart();
    void chartNameMustBePlain_data();
    void chartNameMustBePlain();
};

void TestClosingTermIndex::index_data()
{
    QTest::addColumn<int>("ativos");
    QTest::addColumn<int>("encerrados");
    QTest::addColumn<QString>("shown");
    // The index is open contracts over open plus closed: 8 / (8 + 2) = 80.00%.
    QTest::newRow("8 open, 2 closed") << 8 << 2 << QStringLiteral("ICSE..........80.00%");
    QTest::newRow("only closed") << 0 << 5 << QStringLiteral("ICSE..........0.00%");
    // There is nothing to divide by here, and the index is 0.00% instead of an invalid number.
    QTest::newRow("none at all") << 0 << 0 << QStringLiteral("ICSE..........0.00%");
    QTest::newRow("only open") << 3 << 0 << QStringLiteral("ICSE..........100.00%");
    QTest::newRow("a third") << 1 << 2 << QStringLiteral("ICSE..........33.33%");
}

void TestClosingTermIndex::index()
{
    QFETCH(int, ativos);
    QFETCH(int, encerrados);
    QFETCH(QString, shown);
    QCOMPARE(ClosingTermIndex::icseText(ClosingTermIndex::ICSE({ativos, encerrados})), shown);
}

void TestClosingTermIndex::counting_data()
{
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<QVariant>("ativo");
    QTest::addColumn<int>("ativos");
    QTest::addColumn<int>("encerrados");
    // ATIVO 1 is the closed phase; the other values used here, 0, 3 and none, count as open.
    const QVariant open(0), closed(1), suspended(3);
    // A contract counts when it ends on or after the first day and starts on or before the last.
    // An end on 01/03/2026 is in, one on 28/02/2026 is out.
    QTest::newRow("ends on the first day") << QDate(2025, 1, 1) << kFrom << open << 1 << 0;
    QTest::newRow("starts on the last day") << kTo << QDate(2027, 1, 1) << open << 1 << 0;
    QTest::newRow("ended the day before") << QDate(2025, 1, 1) << kFrom.addDays(-1) << open << 0 << 0;
    QTest::newRow("starts the day after") << kTo.addDays(1) << QDate(2027, 1, 1) << open << 0 << 0;
    QTest::newRow("closed") << QDate(2025, 1, 1) << QDate(2026, 3, 15) << closed << 0 << 1;
    QTest::newRow("suspended counts as open") << QDate(2025, 1, 1) << QDate(2026, 3, 15) << suspended << 1 << 0;
    QTest::newRow("no phase counts as open") << QDate(2025, 1, 1) << QDate(2026, 3, 15) << QVariant() << 1 << 0;
    // Without an end date a contract is left out, even a closed one; without a start date it is
    // taken as already begun.
    QTest::newRow("no end date") << QDate(2025, 1, 1) << QDate() << open << 0 << 0;
    QTest::newRow("no end date, closed") << QDate(2025, 1, 1) << QDate() << closed << 0 << 0;
    QTest::newRow("no start date") << QDate() << QDate(2026, 6, 1) << closed << 0 << 1;
    QTest::newRow("no dates") << QDate() << QDate() << open << 0 << 0;
}

void TestClosingTermIndex::counting()
{
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(QVariant, ativo);
    QFETCH(int, ativos);
    QFETCH(int, encerrados);
    Fixture f;
    QVERIFY(f.add(inicio, fim, ativo));
    QVERIFY(f.connect());
    const std::optional<ClosingTermIndex::Counts> got = ClosingTermIndex::count(f.session.DM()->database(), kFrom, kTo);
    QVERIFY(got);
    QCOMPARE(got->ativos, ativos);
    QCOMPARE(got->encerrados, encerrados);
}

void TestClosingTermIndex::windowShowsCountsAndSavesChart()
{
    Fixture f;
    // Half of the eight are suspended (3) and half running (0), spread over two units, so the
    // expected 8 needs both phases and both units.
    for (int i = 0; i < 8; ++i)
        QVERIFY(f.add(QDate(2025, 1, 1), QDate(2026, 12, 31), i % 2 ? 0 : 3, i < 4 ? QStringLiteral("U1") : QStringLiteral("U2")));
    for (int i = 0; i < 2; ++i)
        QVERIFY(f.add(QDate(2025, 1, 1), QDate(2026, 3, 10), 1));
    QVERIFY(f.connect());

    ClosingTermIndexWindow w(f.session);
    showWindow(w);
    QCOMPARE(w.objectName(), QStringLiteral("TForm94"));
    // Leaving an edit counts once both dates are given.
    typeInto(w.fromEdit(), QStringLiteral("01032026"));
    // A plain wait, because the point is that nothing happens. The long row of dots is the caption
    // from before a count; a counted one has eight dots.
    QTest::qWait(50);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("ATIVOS.................0"));
    typeInto(w.toEdit(), QStringLiteral("31032026"));
    // The count may follow the edit with a delay, so the first label is polled and the others are
    // read once it has changed.
    QTRY_COMPARE(w.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("ATIVOS........8"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("ENCERRADOS....2"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("ICSE..........80.00%"));
    QCOMPARE(w.chart()->title(), QStringLiteral("ICSE - Período: 01/03/2026 a 31/03/2026"));
    saveScreenshot(w, QStringLiteral("TForm94.png"));

    // Saved twice under one name: the second replaces the first.
    const QString path = QDir(f.dataFolder()).filePath(QStringLiteral("indice março.bmp"));
    for (int round = 0; round < 2; ++round) {
        // Emptying the record makes position 0 this round's question and position 1 its name
        // prompt.
        f.prompter.clear();
        f.prompter.answer(true);
        f.prompter.type(QStringLiteral("indice março"));
        QVERIFY(w.GravarGrafico());
        QCOMPARE(f.prompter.shown().first().text, QStringLiteral("Deseja realmente gravar o gráfico ? "));
        QCOMPARE(f.prompter.shown().at(1).caption, QStringLiteral("Informe nome para o gráfico"));
        QCOMPARE(f.prompter.shown().at(1).text, QStringLiteral("Nome"));
        QCOMPARE(f.prompter.shown().last().text,
                 QStringLiteral("O gráfico foi salvo com o nome de indice março.bmp,\nna pasta ") + path);
    }
    QCOMPARE(f.session.state.CaminhoArquivo, path);
    QCOMPARE(QDir(f.dataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("indice março.bmp")});
    QImage saved;
    QVERIFY(saved.load(path, "BMP"));
    QCOMPARE(saved.size(), w.chart()->size());
    QCOMPARE(saved.pixel(1, 1), qRgb(255, 255, 255));
    // Four fifths of the pie green, one fifth red.
    const int green = colourCount(saved, qRgb(0, 255, 0));
    const int red = colourCount(saved, qRgb(255, 0, 0));
    QVERIFY(red > 0);
    QVERIFY2(green > 3 * red && green < 5 * red, qPrintable(QStringLiteral("%1 %2").arg(green).arg(red)));

    // Saying no, or giving up the name, writes nothing.
    f.prompter.clear();
    // With no answer scripted the question ends the save, and the name is not asked for: one item
    // shown.
    QVERIFY(!w.GravarGrafico());
    QCOMPARE(f.prompter.shown().size(), 1);
    f.prompter.answer(true);
    // An empty optional is the name prompt given up after a yes.
    f.prompter.type(std::nullopt);
    QVERIFY(!w.GravarGrafico());
    QCOMPARE(QDir(f.dataFolder()).entryList(QDir::Files).size(), 1);
}

// The data folder's disk fills up between two saves under one name: the earlier chart stays as
// it was, no cut or temporary file is left, and the user reads why in Portuguese.
void TestClosingTermIndex::failedSaveKeepsTheEarlierChart()
{
    Fixture f;   // not connected: saving the chart reads no table
    FullDisk disk(QStringLiteral("8m"));   // room for a chart until it is filled
    // Replaces the folder set by the fixture, whose destructor unsets this value as well.
    qputenv("VELMORA_HOME", QFile::encodeName(disk.path()));
    ClosingTermIndexWindow w(f.session);
    showWindow(w);
    const QString path = disk.filePath(QStringLiteral("indice.bmp"));
    // Both saves say yes and give the same name, so they aim at the same file.
    auto save = [&] {
        f.prompter.clear();
        f.prompter.answer(true);
        f.prompter.type(QStringLiteral("indice"));
        return w.GravarGrafico();
    };
    QVERIFY(save());
    QFile earlierFile(path);
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlier = earlierFile.readAll();
    earlierFile.close();
    QVERIFY(earlier.startsWith("BM"));

    // The chart must differ from the saved one, or keeping the old bytes and writing new ones
    // would look the same.
    w.chart()->addSlice(QStringLiteral("Ativos"), 3, Qt::green);
    disk.fill();
    const bool saved = save();
    // Released before the checks, because a failing check leaves the function at once and would
    // keep the disk full.
    disk.release();
    QVERIFY2(!saved, disk.isTmpfs() ? "tmpfs" : "file-size limit");
    // Opened again by path, so a file swapped in under the same name would be noticed.
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    QCOMPARE(earlierFile.readAll(), earlier);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("indice.bmp")});
    // A limit on the file size stands in for the full disk where no disk can be mounted.
    const QString cause = disk.isTmpfs() ? QStringLiteral("não há espaço livre no disco")
                                         : QStringLiteral("o arquivo ultrapassa o tamanho máximo permitido");
    QCOMPARE(f.prompter.shown().last().kind, QStringLiteral("error"));
    QCOMPARE(f.prompter.shown().last().text,
             QStringLiteral("Não foi possível gravar o gráfico em ") + path + QStringLiteral(": ") + cause + QLatin1Char('.'));
    QCOMPARE(f.session.state.CaminhoArquivo, path);
}

// Names that would leave the data folder or need a subfolder, plus a blank one. The backslash is
// refused too, although on Unix it is an ordinary character in a file name.
void TestClosingTermIndex::chartNameMustBePlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << QStringLiteral("sub/grafico");
    QTest::newRow("parent") << QStringLiteral("../grafico");
    QTest::newRow("dot-dot") << QStringLiteral("..");
    QTest::newRow("absolute") << QStringLiteral("/tmp/grafico");
    QTest::newRow("backslash") << QStringLiteral("..\\grafico");
    QTest::newRow("blank") << QStringLiteral("   ");
}

void TestClosingTermIndex::chartNameMustBePlain()
{
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.connect());
    ClosingTermIndexWindow w(f.session);
    f.prompter.answer(true);
    f.prompter.type(name);
    QVERIFY(!w.GravarGrafico());
    QCOMPARE(f.prompter.shown().last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompter.shown().last().text, QStringLiteral("Informe apenas o nome do arquivo, sem barras nem \"..\"."));
    QVERIFY(f.session.state.CaminhoArquivo.isEmpty());
    // The parent folder is listed as well, since ../grafico would land there, and folders are
    // included so that a created sub would show.
    QCOMPARE(QDir(f.home.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("dados")});
    QVERIFY(QDir(f.dataFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_MAIN(TestClosingTermIndex)
#include "tst_closingtermindex.moc"
