// The alert list files as written from the alert selection of a real database: golden bytes of
// every kind and its mail text, the filter, the removal of earlier files and the PDF copy.
#include "ReadBack.h"
#include "Installation.h"
#include "AlertListFixture.h"
#include "alerts/AlertListFiles.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertListWriter.h"
#include "alerts/AlertSelection.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "text/TextFiles.h"
#include "values/Clock.h"
#include "values/Win1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so a test that
// needs to tell the two apart checks for existence as well.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the bytes a list file is expected to have: Windows-1252 text with CR LF after every line,
// the last one included. {"a", "b"} gives "a\r\nb\r\n", while an empty list gives no bytes at all
// instead of a lone line end.
QByteArray crlf(const QStringList& lines)
{
    // The result of encode is dereferenced directly, so the lines passed in may hold only
    // characters that Windows-1252 has.
    return lines.isEmpty() ? QByteArray() : *Win1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

using ReadBack::toolOutput;

int pageCount(const QString& path) { return ReadBack::pdfPageCount(path); }

// Path of an expected file in the folder the build names. The macro has to expand to a string
// literal, since it is joined to "/" by literal concatenation.
QString golden(const QString& name)
{
    return QStringLiteral(VELMORA_ALERTLIST_GOLDEN "/") + name;
}

} // namespace

// The golden and sequence tests read one set of opened lists, which is costly state to share: a
// test that moves a cursor or changes a row there is seen by the ones after it. The filter and PDF
// tests build their own MemoryTable instead, so that they control every value and may delete rows.
class TestAlertListFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void filter_data();
    void filter();
    void kindLines_data();
    void kindLines();
    void pdfCopy();
    void alertsProgramSequence();

private:
    // Lives from initTestCase to cleanupTestCase. The tests take their datasets out of its sets
    // and must not keep them longer.
    std::unique_ptr<Selected> m_sel;
    // Takes the files of all golden rows. Only writers with the PDF copy switched off write here,
    // which is why goldenFiles can demand that no PDF exists.
    QTemporaryDir m_dir;
};

void TestAlertListFiles::initTestCase()
{
    m_sel = std::make_unique<Selected>();
}

void TestAlertListFiles::cleanupTestCase()
{
    m_sel.reset();
}

// One data row for each kind, with the number of rows that the export must list when no filter is
// set.
void TestAlertListFiles::goldenFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    // Each kind with the rows the fixture gives it.
    const QList<std::pair<AlertListKind, int>> kinds{
        {AlertListKind::ContratosVencidos, 1},   {AlertListKind::ContratosParaVencer, 1},
        {AlertListKind::LembretesProgramados, 4}, {AlertListKind::DocumentosPendentes, 1},
        {AlertListKind::EventosParaVencer, 1},   {AlertListKind::EventosVencidos, 1},
        {AlertListKind::GarantiasVencidas, 1},   {AlertListKind::GarantiasParaVencer, 1},
        {AlertListKind::PagamentosAgendados, 2}, {AlertListKind::PagamentosProgramados, 1},
        {AlertListKind::RecursosPendentes, 2},   {AlertListKind::RecursosInspecao, 2},
        {AlertListKind::ReajustesParaVencer, 1}, {AlertListKind::ContratosSuspensos, 1},
        {AlertListKind::ContratosEncerrados, 1}, {AlertListKind::ApostilamentosPendentes, 1},
        {AlertListKind::AlertaPagamentos, 1},
    };
    // A kind added to the program without a line in the table above fails here, so it cannot go
    // without a golden file unnoticed.
    QCOMPARE(kinds.size(), alertListKinds().size());
    for (const auto& [kind, rows] : kinds)
        QTest::newRow(alertListKind(kind).fileName) << int(kind) << rows;
}

// Exports one kind without a filter and compares three results with the stored bytes: the file on
// disk, the lines returned for the file and the lines returned for the mail. Comparing the
// returned lines too shows that they agree with what was written.
void TestAlertListFiles::goldenFiles()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    const AlertListKind k = AlertListKind(kind);
    const AlertListKindInfo& info = alertListKind(k);
    Dataset* data = alertListDataset(m_sel->sets, k);
    // The pointer is tested first, since a kind without a dataset would otherwise crash the test
    // run instead of failing this row.
    QVERIFY(data && data->isOpen());
    // Positions count from 0. With several rows the cursor is put on the second, because an export
    // that merely ended on the first row would pass the later position check by chance; with a
    // single row only 0 is possible.
    const int current = data->recordCount() > 1 ? 1 : 0;
    data->moveTo(current);

    const AlertListWriter writer(m_dir.path(), false);
    const AlertListResult result = writer.exportKind(k, *data, {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rowsListed, rows);
    // With the PDF copy off, the text file is the one path reported as written.
    QCOMPARE(result.writtenPaths, QStringList{result.textPath});
    QCOMPARE(QFileInfo(result.textPath).fileName(), QString::fromLatin1(info.fileName) + QStringLiteral(".txt"));
    QVERIFY(!QFile::exists(result.pdfPath));
    // The grid's row stays where it was.
    QCOMPARE(data->recNo(), current);

    // Goldens are named by the kind's dataset, which every kind has on its own.
    const QString fileGolden = golden(QString::fromLatin1(info.dataset) + QStringLiteral(".txt"));
    const QString mailGolden = golden(QString::fromLatin1(info.dataset) + QStringLiteral(".mail.txt"));
    // Setting this variable rewrites the goldens from the current output. The comparisons below
    // then read what was just written, so such a run does not test the format; the changed files
    // have to be looked at before they are kept.
    if (qEnvironmentVariableIsSet("VELMORA_WRITE_GOLDEN")) {
        // QFile::copy refuses to overwrite, so the old golden goes first. The result of remove is
        // ignored because a new kind has no golden yet.
        QFile::remove(fileGolden);
        QVERIFY(QFile::copy(result.textPath, fileGolden));
        // The file is closed at the end of this block, which puts its bytes on disk before the
        // comparison reads them back.
        QFile mail(mailGolden);
        QVERIFY(mail.open(QIODevice::WriteOnly));
        mail.write(crlf(result.mailLines));
    }
    QCOMPARE(readAll(result.textPath), readAll(fileGolden));
    QCOMPARE(crlf(result.fileLines), readAll(fileGolden));
    QCOMPARE(crlf(result.mailLines), readAll(mailGolden));
}

// Each case is one row of data, one filter and whether the row must be listed. The solved rule is
// tried on every kind, the unit and contract rules on one kind only.
void TestAlertListFiles::filter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("solved");
    QTest::addColumn<QString>("rowUnit");
    QTest::addColumn<int>("rowYear");
    QTest::addColumn<bool>("includeSolved");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("keyYear");   // 0: no contract set
    QTest::addColumn<bool>("listed");
    const QString todas = QStringLiteral("Todas");
    const QString sede = QStringLiteral("Sede");
    // Solved rows: left out by the kinds that test them, listed when the caller includes them.
    for (const AlertListKindInfo& info : alertListKinds()) {
        // Without includeSolved the outcome depends on the kind: a row with SOLUCIONADO "S" is
        // listed only where skipsSolved is false.
        QTest::addRow("%s: solved", info.fileName) << int(info.kind) << "S" << sede << 2026 << false << todas << 0
                                                   << !info.skipsSolved;
        // includeSolved overrides the kind's own rule, so the same row is now expected for every
        // kind.
        QTest::addRow("%s: solved, included", info.fileName) << int(info.kind) << "S" << sede << 2026 << true << todas << 0
                                                             << true;
    }
    const int cv = int(AlertListKind::ContratosVencidos);
    QTest::newRow("not solved") << cv << "N" << sede << 2026 << false << todas << 0 << true;
    QTest::newRow("unit: same") << cv << "N" << sede << 2026 << false << sede << 0 << true;
    // Units are compared exactly: "SEDE" is not "Sede", and in the next case "Sede " with its
    // trailing blank is not either. A comparison that ignores case or trims would list rows of
    // what counts here as another unit.
    QTest::newRow("unit: other case") << cv << "N" << "SEDE" << 2026 << false << sede << 0 << false;
    QTest::newRow("unit: trailing blank") << cv << "N" << "Sede " << 2026 << false << sede << 0 << false;
    QTest::newRow("unit: another") << cv << "N" << "Filial" << 2026 << false << sede << 0 << false;
    // "Todas" as the filter's unit means no unit filter; it is not looked for as a unit name, so
    // the row of "Filial" is listed.
    QTest::newRow("unit: Todas") << cv << "N" << "Filial" << 2026 << false << todas << 0 << true;
    QTest::newRow("contract in the set") << cv << "N" << sede << 2026 << false << todas << 2026 << true;
    // Number and entity match the key in the set and only the year differs, 2025 against 2026,
    // which is enough to leave the row out.
    QTest::newRow("contract differing in year") << cv << "N" << sede << 2025 << false << todas << 2026 << false;
    QTest::newRow("unit and contract") << cv << "N" << sede << 2026 << false << sede << 2026 << true;
}

// Runs one case through a real export with the PDF copy on, then checks that the count, the files
// on disk, the reported paths and the mail text all tell the same outcome.
void TestAlertListFiles::filter()
{
    QFETCH(int, kind);
    QFETCH(QString, solved);
    QFETCH(QString, rowUnit);
    QFETCH(int, rowYear);
    QFETCH(bool, includeSolved);
    QFETCH(QString, unit);
    QFETCH(int, keyYear);
    QFETCH(bool, listed);
    // Every kind is run on this one table, which has the contract key, the unit and the solved
    // mark but none of the columns a kind prints for itself, such as TIPO or RECURSO. The export
    // has to succeed without them.
    MemoryTable rows({Field::make(QStringLiteral("ANO"), FieldType::Integer), Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18),
                      Field::make(QStringLiteral("ENTIDADE"), FieldType::String, 100),
                      Field::make(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50),
                      Field::make(QStringLiteral("SOLUCIONADO"), FieldType::String, 1)});
    QVERIFY(rows.open());
    QVERIFY(rows.append());
    QVERIFY(rows.setValue(QStringLiteral("ANO"), rowYear));
    QVERIFY(rows.setValue(QStringLiteral("CONTRATO"), QStringLiteral("X")));
    QVERIFY(rows.setValue(QStringLiteral("ENTIDADE"), kEnt));
    QVERIFY(rows.setValue(QStringLiteral("UNIDADENEGOCIO"), rowUnit));
    QVERIFY(rows.setValue(QStringLiteral("SOLUCIONADO"), solved));
    QVERIFY(rows.post());

    QTemporaryDir dir;
    const AlertListWriter writer(dir.path(), true);
    const AlertListKind k = AlertListKind(kind);
    // Files of an earlier export: gone unless this one lists the row.
    for (const QString& path : {writer.textPath(k), writer.pdfPath(k)}) {
        // Each old file is closed at the end of its turn of the loop, so no open handle stands in
        // the way when the export replaces or removes it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    AlertListFilter filter;
    filter.includeSolved = includeSolved;
    filter.unit = unit;
    // With keyYear 0 the contract set is left as the filter starts out, which does not restrict
    // the contracts. Otherwise it holds a single key, with the number and entity of the row and
    // the year given by the case.
    if (keyYear)
        filter.contracts = QSet<ContractKey>{ContractKey::make(keyYear, QStringLiteral("X"), kEnt)};
    const AlertListResult result = writer.exportKind(k, rows, filter);
    // An export that lists nothing is still a success. The difference shows in the count and in
    // the missing files, not in an error.
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rowsListed, listed ? 1 : 0);
    QCOMPARE(QFile::exists(result.textPath), listed);
    QCOMPARE(QFile::exists(result.pdfPath), listed);
    QCOMPARE(result.writtenPaths, (listed ? QStringList{result.textPath, result.pdfPath} : QStringList()));
    QCOMPARE(result.mailLines.isEmpty(), !listed);
    if (listed) {
        // The comparison also proves that the earlier content "anterior" was replaced and not
        // added to.
        QCOMPARE(readAll(result.textPath), crlf(result.fileLines));
        // The count is kept under the key of the row itself, hence rowYear here and not keyYear,
        // which is 0 in many cases.
        QCOMPARE(result.rowsPerContract.value(ContractKey::make(rowYear, QStringLiteral("X"), kEnt)), 1);
    }
}

// Field values and the lines a kind must make of them, for the cases that the fixture's rows are
// not relied on to cover: missing dates, long text and amounts.
void TestAlertListFiles::kindLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QStringList>("lines");
    // A null value that still has the type QDate, as opposed to a QVariant with no type at all.
    const QVariant noDate(QMetaType(QMetaType::QDate));
    // With both dates missing the whole date line is dropped, and TEMPO 4 with it, since it is
    // printed on that line.
    QTest::newRow("inspection without either date")
        << int(AlertListKind::RecursosInspecao)
        << QVariantMap{{"TIPO", "Obras"}, {"RECURSO", "Grua"}, {"LOCAL", "Pátio"}, {"DTINSPECAO", noDate},
                       {"PROXINSPECAO", noDate}, {"TEMPO", 4}}
        << QStringList{"Tipo de contrato: Obras", "Recurso: Grua", "Local: Pátio"};
    // Only the part for the next inspection is printed, followed by TEMPO; nothing stands in for
    // the missing last inspection.
    QTest::newRow("inspection without the last one")
        << int(AlertListKind::RecursosInspecao)
        << QVariantMap{{"TIPO", "Obras"}, {"RECURSO", "Grua"}, {"LOCAL", "Pátio"}, {"PROXINSPECAO", QDate(2026, 3, 1)},
                       {"TEMPO", 19}}
        << QStringList{"Tipo de contrato: Obras", "Recurso: Grua", "Local: Pátio", "Dt próx inspeção: 01/03/2026 Tempo: 19"};
    // Descriptions are cut into pieces of 60 characters and a short last piece is padded. Here 60
    // times "a" fills one line and the remaining "b" gets 59 blanks. The missing date, unlike in
    // an inspection, leaves its label and TEMPO 0 in place.
    QTest::newRow("description of 61 characters")
        << int(AlertListKind::LembretesProgramados)
        << QVariantMap{{"TIPO", "Obras"}, {"DTFINAL", noDate}, {"TEMPO", 0}, {"DESCRICAO", QString(60, 'a') + "b"}}
        << QStringList{"Tipo de contrato: Obras", "Dt término:   Tempo: 0", "Descrição: ", QString(60, 'a'),
                       "b" + QString(59, ' ')};
    // A floating point amount is rounded to two decimals, with commas between thousands and a
    // point before the cents: 10000000000.1 becomes 10,000,000,000.10. The null date leaves the
    // bare label.
    QTest::newRow("payment alert: float amount, empty date")
        << int(AlertListKind::AlertaPagamentos) << QVariantMap{{"VALOR", 10000000000.1}, {"DATA", noDate}}
        << QStringList{"valor   : 10,000,000,000.10", "Data    : "};
    // An amount held as Money: -123456789 cents is printed as -1,234,567.89, with the sign before
    // the first group.
    QTest::newRow("programmed payment: exact amount")
        << int(AlertListKind::PagamentosProgramados)
        << QVariantMap{{"TIPO", "Obras"}, {"DATA", QDate(2026, 12, 31)}, {"VALOR", QVariant::fromValue(Money::fromCents(-123456789))}}
        << QStringList{"Tipo: Obras", "Data: 31/12/2026  Valor: -1,234,567.89"};
}

void TestAlertListFiles::kindLines()
{
    QFETCH(int, kind);
    QFETCH(QVariantMap, row);
    QFETCH(QStringList, lines);
    const AlertListKindInfo& info = alertListKind(AlertListKind(kind));
    // The lines are made through a column lookup, so no dataset is needed. A column that the map
    // lacks comes back as an invalid QVariant, so a case has to name the columns whose values it
    // relies on.
    QCOMPARE(info.kindLines([&row](const QString& column) { return row.value(column); }), lines);
}

// Exports the same table three times into one folder: with nine contracts, with eight, and with
// the PDF blocked. The order matters, because the last step relies on files left by the earlier
// ones.
void TestAlertListFiles::pdfCopy()
{
    QTemporaryDir dir;
    const AlertListWriter writer(dir.path(), true);
    // Nine blocks of seven lines: 63 lines, two pages of 56 and 7.
    MemoryTable rows({Field::make(QStringLiteral("ANO"), FieldType::Integer), Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18),
                      Field::make(QStringLiteral("ENTIDADE"), FieldType::String, 100),
                      Field::make(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50),
                      Field::make(QStringLiteral("TIPO"), FieldType::String, 50), Field::make(QStringLiteral("DTVENCTO"), FieldType::Date),
                      Field::make(QStringLiteral("SOLUCIONADO"), FieldType::String, 1)});
    QVERIFY(rows.open());
    // A QVERIFY in a lambda leaves only the lambda. A failed step is still recorded as a failure,
    // but the loop below goes on with the next row.
    auto add = [&rows](int i, const QString& entidade) {
        QVERIFY(rows.append());
        QVERIFY(rows.setValue(QStringLiteral("ANO"), 2026));
        QVERIFY(rows.setValue(QStringLiteral("CONTRATO"), QStringLiteral("C%1").arg(i)));
        QVERIFY(rows.setValue(QStringLiteral("ENTIDADE"), entidade));
        QVERIFY(rows.setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Sede")));
        QVERIFY(rows.setValue(QStringLiteral("TIPO"), QStringLiteral("Fiança")));
        QVERIFY(rows.setValue(QStringLiteral("DTVENCTO"), kToday.addDays(i)));
        QVERIFY(rows.post());
    };
    // The first eight blocks fill page one with 8 x 7 = 56 lines, so the ninth, the one with the
    // long entity, falls on page two.
    for (int i = 1; i <= 9; ++i)
        add(i, i == 9 ? kLongEnt : kEnt);
    AlertListResult result = writer.exportKind(AlertListKind::GarantiasVencidas, rows, {});
    QVERIFY2(result.ok(), qPrintable(result.error));
    // The long entity counts as one line of the text file, however many lines it may need on the
    // page: 9 x 7 = 63.
    QCOMPARE(result.fileLines.size(), 63);
    QCOMPARE(result.writtenPaths, (QStringList{result.textPath, result.pdfPath}));
    QCOMPARE(pageCount(result.pdfPath), 2);
    QString text = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), result.pdfPath,
                                                     QStringLiteral("-")});
    // pdftotext puts a form feed after each page, so the text splits into one piece per page and
    // may leave an empty piece at the end; hence at least two and not exactly two.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    QCOMPARE(pages[0].count(QStringLiteral("GARANTIA VENCIDA")), 8);
    QCOMPARE(pages[1].count(QStringLiteral("GARANTIA VENCIDA")), 1);
    // The long entity is whole on the last page, and the last line of the file (the rule) ends it.
    QString last = pages[1];
    // A long name may be broken over several lines of the page. Line ends and runs of blanks are
    // folded into single blanks so that it can be searched for in one piece.
    last.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QVERIFY2(last.simplified().contains(QStringLiteral("Entidade: ") + kLongEnt), qPrintable(last));
    QVERIFY(pages[1].trimmed().endsWith(QString(60, QLatin1Char('-'))));

    // Eight blocks, 56 lines: the second page is empty.
    QVERIFY(rows.moveTo(8));
    QVERIFY(rows.remove());
    result = writer.exportKind(AlertListKind::GarantiasVencidas, rows, {});
    QCOMPARE(result.fileLines.size(), 56);
    QCOMPARE(pageCount(result.pdfPath), 2);

    // A PDF that cannot be written is an error and is not reported as written; the text file stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Garantias_vencidas.pdf.part")));
    result = writer.exportKind(AlertListKind::GarantiasVencidas, rows, {});
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(QStringLiteral("Garantias_vencidas.pdf")), qPrintable(result.error));
    QCOMPARE(result.writtenPaths, QStringList{result.textPath});
    // The PDF of the previous export must be gone as well; left in place, it would show an older
    // list beside the new text file.
    QVERIFY(!QFile::exists(result.pdfPath));
    QVERIFY(QFile::exists(result.textPath));
}

void TestAlertListFiles::alertsProgramSequence()
{
    using K = AlertListKind;
    // The order is part of what is tested, because the attachments and the mail text are expected
    // in it. Of the 17 kinds, ContratosSuspensos and ContratosEncerrados do not belong to this
    // sequence, which leaves 15, or 14 without the apostilles.
    const QVector<K> withApostilles = alertsProgramListKinds(true);
    QCOMPARE(withApostilles,
             (QVector<K>{K::ContratosVencidos, K::ContratosParaVencer, K::ReajustesParaVencer, K::EventosVencidos,
                         K::EventosParaVencer, K::GarantiasVencidas, K::GarantiasParaVencer, K::LembretesProgramados,
                         K::DocumentosPendentes, K::RecursosPendentes, K::RecursosInspecao, K::PagamentosAgendados,
                         K::PagamentosProgramados, K::ApostilamentosPendentes, K::AlertaPagamentos}));
    QVERIFY(!alertsProgramListKinds(false).contains(K::ApostilamentosPendentes));
    QCOMPARE(alertsProgramListKinds(false).size(), 14);

    // The whole sequence for one unit, into the shared folder under its lock.
    Installation home({});
    // Declared after the installation, so it is released before the installation goes. It is held
    // from before the folder is emptied until the files have been checked.
    AlertListFolderLock lock;
    QVERIFY2(lock.isLocked(), qPrintable(lock.errorText()));
    // Starting from an empty folder is what allows the exact comparison of file names further
    // down.
    QVERIFY(AlertListFolder::PreparaPastaLembretes());
    const AlertListWriter writer(AlertListFolder::path(), true);
    AlertListFilter filter;
    filter.unit = QStringLiteral("Filial Norte");
    const AlertListRun listed = ExportaListas(writer, m_sel->sets, withApostilles, filter);
    QVERIFY2(listed.errors.isEmpty(), qPrintable(listed.errors.join(QLatin1Char('\n'))));
    // Everything of the fixture but the contracts of "Sede" (expired, two reminders, inspections).
    QCOMPARE(listed.rowsListed, 15);
    // The two contracts account for every row listed, 14 + 1 = 15, so none was counted under
    // another key.
    QCOMPARE(listed.rowsPerContract.value(ContractKey::make(2026, QStringLiteral("002/2026"), kEnt)), 14);
    QCOMPARE(listed.rowsPerContract.value(ContractKey::make(2026, QStringLiteral("008/2026"), kEnt)), 1);
    QStringList files = QDir(AlertListFolder::path()).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    // Each attachment is a PDF that must have a text file of the same base name beside it. Both
    // lists are sorted, so the comparison also fails on a file that belongs to no attachment.
    for (const QString& a : listed.attachments)
        expected << QFileInfo(a).fileName() << QFileInfo(a).completeBaseName() + QStringLiteral(".txt");
    expected.sort();
    QCOMPARE(files, expected);
    // Two of the 15 kinds list nothing for this unit and so add no attachment. ContratosVencidos,
    // first in the sequence, is one of them, which is why the first attachment comes from
    // ContratosParaVencer.
    QCOMPARE(listed.attachments.size(), 13);
    QCOMPARE(QFileInfo(listed.attachments.first()).fileName(), QStringLiteral("Contratos_para_vencer.pdf"));
    QCOMPARE(QFileInfo(listed.attachments.last()).fileName(), QStringLiteral("Alerta_Pagamentos.pdf"));
    QCOMPARE(listed.mailLines.first(), QStringLiteral("CONTRATO PARA VENCER"));
    QVERIFY(listed.mailLines.contains(QStringLiteral("RECURSO")));
}

QTEST_MAIN(TestAlertListFiles)
#include "tst_alertlistfiles.moc"
