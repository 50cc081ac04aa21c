/*
 * Runs the contract document list and the scanning window against a temporary database and
 * scanners that need no hardware, then checks the stored rows, the shown widgets and the messages
 * raised. Most tests build a ToolsFixture, insert CAMINHOS rows directly, call open() to make
 * contract 12/2026 current, and then drive a DocumentPathsWindow by its methods. Dialogs never
 * wait for a user: file choices and answers come from a scripted prompter, and the scanner choice
 * goes to the function given to setScanSourceRunner. Scans come either from the in-memory backend
 * below or from SANE's own test backend, which initTestCase() configures before any test runs.
 * That runner is shared by the whole process, so cleanup() resets it after each test.
 */
#include "ToolsFixture.h"

#include "DocumentPathsWindow.h"
#include "SaneScanner.h"
#include "ScanningWindow.h"
#include "Screenshot.h"
#include "data/DM.h"

#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// Entity part of the key ANO, CONTRATO, ENTIDADE. The rows inserted by hand and the contract made
// current by open() share it, which is what puts those rows in the window's list.
const QString kAcme = QStringLiteral("ACME LTDA");

// A scanner without hardware: the pages it was given, once per acquisition.
class MemoryDevice : public ScanDevice {
public:
    // Takes its own list of pages, so a later change to the backend's list does not reach a device
    // already opened.
    explicit MemoryDevice(QList<QImage> pages) : m_pages(std::move(pages)) {}
    QString name() const override { return QStringLiteral("memoria"); }
    QList<ScanOption> options() override { return {}; }
    bool setOption(const QString&, const QVariant&, QString*) override { return true; }
    QList<QImage> acquire(const ScanProgress& progress, QString*) override
    {
        // The progress callback may be empty, hence the test before the call. When it returns
        // false the acquisition counts as cancelled and gives no pages.
        if (progress && !progress(1, 100))
            return {};
        return m_pages;
    }

private:
    QList<QImage> m_pages;
};

class MemoryBackend : public ScanBackend {
public:
    // Public so that a test can swap the pages between two acquisitions; open() copies whatever
    // the list holds at that moment.
    QList<QImage> pages;
    QList<ScanDeviceInfo> devices(QString*) override { return {{QStringLiteral("memoria"), QStringLiteral("Velmora"), QStringLiteral("Memória"), QStringLiteral("virtual")}}; }
    // Any name opens the same kind of device, and the caller owns it.
    std::unique_ptr<ScanDevice> open(const QString&, QString*) override { return std::make_unique<MemoryDevice>(pages); }
};

// A page of one solid colour, upright by default. RGB888 has no alpha channel, so fill() sets the
// colour of every pixel completely.
QImage page(const QColor& colour, int width = 120, int height = 170)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

class TestDocumentPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase() once before the tests and cleanup() after each test function,
    // including after each row of a data-driven one. A slot ending in _data supplies the rows for
    // the slot of the same name.
    void initTestCase();
    void cleanup();

    void legacyPathMovesIntoTheList();
    void legacyPathKeptWhenItsRowCannotBeStored();
    void descriptionUpperCaseAndUniqueWithoutCase();
    void leavingTheDescriptionKeepsTheRowsOtherChanges();
    void pickedFileNameLength_data();
    void pickedFileNameLength();
    void rowsWithoutPathGoOnClosing();
    void deleteAsksFirst();
    void nothingToAddWithoutAContract();

    void saneTestDeviceScansAndSaves();
    void saneFrameKinds_data();
    void saneFrameKinds();
    void saneFeederGivesEveryPage();
    void scannedFileBecomesThePath();
    void onePageOrTwo();
    void imageFormatByTheSuffix();
    void renderWindows();

private:
    // Declared outside the slots so that Qt Test does not run it as a test. It returns a bool
    // because QVERIFY inside a helper would leave only the helper; the tests wrap the call in
    // QVERIFY instead.
    bool open(ToolsFixture& f, const QString& legacy = {});
    // A member rather than a local of initTestCase(): SANE_CONFIG_DIR points here, so the
    // directory has to last as long as the tests. It is deleted with the object.
    QTemporaryDir m_sane;
};

void TestDocumentPaths::initTestCase()
{
    // SANE's "test" backend as the only scanner of these tests (the system's list is left alone).
    QFile conf(m_sane.filePath(QStringLiteral("dll.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    // Closing flushes the buffered line to disk, so the SANE library finds it when it reads the
    // file.
    conf.close();
    // The backend's own settings as installed (without them it starts with odd values).
    QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), m_sane.filePath(QStringLiteral("test.conf")));
    // Has to be set before the first use of SaneBackend, since SANE looks up its configuration
    // directory from the environment when it reads its settings.
    qputenv("SANE_CONFIG_DIR", m_sane.path().toUtf8());
}

void TestDocumentPaths::cleanup()
{
    setScanSourceRunner({});
}

// Creates the contract, logs in, and leaves tblRegistros open on that contract's row, as the
// window expects to find it. A non-empty legacy value goes into the contract's own CAMINHOCONTRATO
// column. Rows that must exist when the window opens are inserted by the tests before the window
// is built.
bool TestDocumentPaths::open(ToolsFixture& f, const QString& legacy)
{
    QVariantMap more;
    if (!legacy.isEmpty())
        more.insert(QStringLiteral("CAMINHOCONTRATO"), legacy);
    if (!f.contract(2026, QStringLiteral("12/2026"), kAcme, QStringLiteral("SEDE"), more) || !f.login())
        return false;
    SharedState& s = f.session->state;
    s.AnoAtual = 2026;
    s.ContratoAtual = QStringLiteral("12/2026");
    s.EntidadeAtual = kAcme;
    TableDataset* reg = f.session->DM()->tblRegistros;
    // The three parameters select the contract and have to be in place before open() runs the
    // query.
    reg->setParam(QStringLiteral("ANO"), 2026);
    reg->setParam(QStringLiteral("CONTRATO"), s.ContratoAtual);
    reg->setParam(QStringLiteral("ENTIDADE"), kAcme);
    // Exactly one record means the dataset stands on the contract just created; zero or several
    // would make the later checks meaningless.
    return reg->open() && reg->recordCount() == 1;
}

void TestDocumentPaths::legacyPathMovesIntoTheList()
{
    ToolsFixture f;
    QVERIFY(open(f, QStringLiteral("/srv/docs/contrato12.pdf")));
    {
        // The inner block destroys this window before the contract row is posted, so the second
        // window further down starts from stored data.
        DocumentPathsWindow w(*f.session);
        w.show();
        QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 1);
        QCOMPARE(f.db.scalar(QStringLiteral("select DESCRICAO from CAMINHOS")).toString(), QStringLiteral("CONTRATO 12/2026"));
        QCOMPARE(QString::fromLatin1(f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS")).toByteArray()),
                 QStringLiteral("/srv/docs/contrato12.pdf"));
        Dataset* reg = f.session->DM()->tblRegistros;
        // The move empties the field but does not post the contract row: the dataset stays in
        // editing for its owner to save.
        QVERIFY(reg->isEditing());
        QVERIFY(reg->asString(QStringLiteral("CAMINHOCONTRATO")).isEmpty());
        w.accept();
    }
    // The main window saves its row; a second opening moves nothing again.
    QVERIFY(f.session->DM()->tblRegistros->post());
    // The emptied text is stored as NULL, not as an empty string.
    QVERIFY(f.db.scalar(QStringLiteral("select CAMINHOCONTRATO from REGISTRO")).isNull());
    DocumentPathsWindow again(*f.session);
    again.show();
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 1);
    QVERIFY(f.prompter.texts().isEmpty());
}

void TestDocumentPaths::legacyPathKeptWhenItsRowCannotBeStored()
{
    ToolsFixture f;
    // The description the move would use is taken by another path.
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "CONTRATO 12/2026"}, {"CAMINHOLOG", QByteArray("/outro.pdf")}}));
    QVERIFY(open(f, QStringLiteral("/srv/docs/contrato12.pdf")));
    DocumentPathsWindow w(*f.session);
    w.show();
    // Exactly one message: the failed move is reported once and does not repeat.
    QCOMPARE(f.prompter.texts(), QStringList{"Caminho já cadastrado!"});
    // The old path must remain in the contract row, because it was stored nowhere else. Clearing
    // the field before the new row is safely stored would lose it.
    QCOMPARE(f.session->DM()->tblRegistros->asString(QStringLiteral("CAMINHOCONTRATO")), QStringLiteral("/srv/docs/contrato12.pdf"));
    QCOMPARE(QString::fromLatin1(f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS")).toByteArray()),
             QStringLiteral("/outro.pdf"));
    w.accept();
    // Closing must not leave a half-made row from the failed move, so the count is still the one
    // row inserted above.
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 1);
}

void TestDocumentPaths::descriptionUpperCaseAndUniqueWithoutCase()
{
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "PROJETO BASICO"}, {"CAMINHOLOG", QByteArray("/p.pdf")}}));
    QVERIFY(open(f));
    DocumentPathsWindow w(*f.session);
    w.show();
    w.Novo();
    QCOMPARE(w.paths()->state(), Dataset::State::Insert);
    // Real key events, so the edit's own conversion to upper case takes part, which is what the
    // next check looks at.
    QTest::keyClicks(w.descriptionEdit(), QStringLiteral("edital"));
    QCOMPARE(w.descriptionEdit()->text(), QStringLiteral("EDITAL"));
    w.DBEdit1Exit();
    // The new row needs a path to survive, since rows without one are removed on closing.
    QVERIFY(w.setPickedPath(QStringLiteral("/docs/edital.pdf")));

    // A description another row has, typed in another case: the new row goes, that row shows.
    w.Novo();
    // By the time the second Novo() returns, the first new row is already in the table under its
    // upper-case description.
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS where DESCRICAO = 'EDITAL'")), 1);
    // The text goes into both the edit and the dataset field, so DBEdit1Exit() meets the
    // lower-case value whichever of the two it reads.
    w.descriptionEdit()->setText(QStringLiteral("projeto basico"));
    w.paths()->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("projeto basico"));
    w.DBEdit1Exit();
    // Two records: PROJETO BASICO and EDITAL. The third, begun by Novo(), was dropped on the
    // clash.
    QCOMPARE(w.paths()->recordCount(), 2);
    QCOMPARE(w.paths()->asString(QStringLiteral("DESCRICAO")), QStringLiteral("PROJETO BASICO"));
    // Edit rather than Insert shows that the window now holds the existing row and that no new one
    // is pending.
    QCOMPARE(w.paths()->state(), Dataset::State::Edit);

    // An empty description becomes the contract's.
    w.Novo();
    w.DBEdit1Exit();
    QCOMPARE(w.paths()->asString(QStringLiteral("DESCRICAO")), QStringLiteral("CONTRATO 12/2026"));
    w.setPickedPath(QStringLiteral("/docs/c.pdf"));
    w.accept();
    // The ordered subquery gives list() its rows by description, so one string compares the whole
    // table at once.
    QCOMPARE(f.db.scalar(QStringLiteral("select list(DESCRICAO, ',') from (select DESCRICAO from CAMINHOS order by 1)")).toString(),
             QStringLiteral("CONTRATO 12/2026,EDITAL,PROJETO BASICO"));
}

void TestDocumentPaths::leavingTheDescriptionKeepsTheRowsOtherChanges()
{
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/velho.pdf")}}));
    QVERIFY(open(f));
    DocumentPathsWindow w(*f.session);
    w.show();
    // Changes the path without storing the row through accept(), so the row still carries an
    // unsaved change when the description is left.
    QVERIFY(w.setPickedPath(QStringLiteral("/novo.pdf")));
    // The row in hand is stored under its own description: that is no clash.
    w.DBEdit1Exit();
    // If leaving the description searched for EDITAL and reloaded the row it found, the field
    // would be back at /velho.pdf.
    QCOMPARE(w.paths()->asString(QStringLiteral("CAMINHOLOG")), QStringLiteral("/novo.pdf"));
    w.accept();
    QCOMPARE(QString::fromLatin1(f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS")).toByteArray()),
             QStringLiteral("/novo.pdf"));
}

void TestDocumentPaths::pickedFileNameLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");
    // 180 is the last length accepted, so the rows sit just below, on and just above the limit.
    QTest::newRow("179") << 179 << true;
    QTest::newRow("180") << 180 << true;
    QTest::newRow("181") << 181 << false;
}

void TestDocumentPaths::pickedFileNameLength()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/velho.pdf")}}));
    QVERIFY(open(f));
    DocumentPathsWindow w(*f.session);
    w.show();
    // Accented names count characters, not bytes.
    const QString name = QStringLiteral("/documentação/") + QString(length - 18, QLatin1Char('x')) + QStringLiteral(".pdf");
    QCOMPARE(name.size(), length);
    // The choice is scripted before EscolheArquivo() asks for it.
    f.prompter.chooseFile(name);
    QCOMPARE(w.EscolheArquivo(), taken);
    w.accept();
    // The blob holds Windows-1252 text.
    const QString stored = QStringDecoder("windows-1252").decode(f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS")).toByteArray());
    if (taken) {
        QVERIFY(f.prompter.texts().isEmpty());
        QCOMPARE(w.pathMemo()->toPlainText(), name);
    } else {
        // A refused name leaves the former path both in the memo and, after accept(), in the
        // table.
        QCOMPARE(f.prompter.texts(), QStringList{"Caracteres do nome do arquivo excede ao comprimento de 180 disponibilizado."});
        QCOMPARE(w.pathMemo()->toPlainText(), QStringLiteral("/velho.pdf"));
    }
    QCOMPARE(stored, taken ? name : QStringLiteral("/velho.pdf"));
}

void TestDocumentPaths::rowsWithoutPathGoOnClosing()
{
    ToolsFixture f;
    // A path of spaces alone counts as no path, so this row goes on closing just like one with
    // nothing in it.
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "BRANCO"}, {"CAMINHOLOG", QByteArray("   ")}}));
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/e.pdf")}}));
    // Another contract's row without a path is not this window's.
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2025}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "VAZIO"}}));
    QVERIFY(open(f));
    DocumentPathsWindow w(*f.session);
    w.show();
    // Also covers a row begun in the window and never given a path, still in hand when accept()
    // runs.
    w.Novo();
    w.descriptionEdit()->setText(QStringLiteral("SEM CAMINHO"));
    w.DBEdit1Exit();
    w.accept();
    // BRANCO and SEM CAMINHO are gone; EDITAL has a path and VAZIO belongs to 2025.
    QCOMPARE(f.db.scalar(QStringLiteral("select list(DESCRICAO, ',') from (select DESCRICAO from CAMINHOS order by 1)")).toString(),
             QStringLiteral("EDITAL,VAZIO"));
    QVERIFY(!w.paths()->isEditing());
}

void TestDocumentPaths::deleteAsksFirst()
{
    ToolsFixture f;
    QVERIFY(open(f));
    DocumentPathsWindow w(*f.session);
    w.show();
    w.Exclui();
    QCOMPARE(f.prompter.texts(), QStringList{"Nenhum registro para excluir"});
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/e.pdf")}}));
    // The row was inserted behind the dataset's back, so the open list has to be read again before
    // Exclui() can find it.
    w.paths()->refresh();
    // Drops the earlier message, so that first() below is the question and not the notice about
    // the empty list.
    f.prompter.clear();
    w.Exclui();
    QCOMPARE(f.prompter.shown().first().text, QStringLiteral("Vai excluir este Caminho de documento digital? "));
    // With no answer scripted the question counts as refused, and the row stays.
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 1);
    f.prompter.answer(true);
    w.Exclui();
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 0);
}

void TestDocumentPaths::nothingToAddWithoutAContract()
{
    ToolsFixture f;
    // Logs in without calling open(), so no contract is current and Novo() has nothing to attach a
    // row to.
    QVERIFY(f.login());
    DocumentPathsWindow w(*f.session);
    w.show();
    w.Novo();
    QVERIFY(!w.descriptionEdit()->isEnabled());
    QVERIFY(!w.paths()->isEditing());
    w.accept();
    QCOMPARE(f.count(QStringLiteral("select count(*) from CAMINHOS")), 0);
}

// ---------------------------------------------------------------------------------------------

void TestDocumentPaths::saneTestDeviceScansAndSaves()
{
    QString error;
    const QList<ScanDeviceInfo> devices = SaneBackend::instance().devices(&error);
    // The message carries SANE's error text, which tells a missing backend from a failing test.
    QVERIFY2(!devices.isEmpty(), qPrintable(QStringLiteral("SANE's test backend is not available: ") + error));
    QCOMPARE(devices.first().name, QStringLiteral("test:0"));

    SharedState state;
    ScanningWindow w(state, SaneBackend::instance());
    w.show();
    QStringList optionNames;
    // Runs in place of showing the dialog, and its result stands for OK or Cancel. A refused
    // option therefore ends the acquisition as a cancel, and ObterImagem() below would not return
    // 1.
    setScanSourceRunner([&](ScanSourceDialog& d) {
        d.deviceList()->setCurrentIndex(d.deviceList()->findData(QStringLiteral("test:0")));
        for (const ScanOption& o : d.device()->options())
            optionNames << o.name;
        saveScreenshot(d, QStringLiteral("ScanSourceDialog.png"));
        return d.setOption(QStringLiteral("mode"), QStringLiteral("Color"))
               && d.setOption(QStringLiteral("resolution"), 75)
               && d.setOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
    });
    QCOMPARE(w.ObterImagem(), 1);
    QVERIFY(optionNames.contains(QStringLiteral("mode")));
    QVERIFY(optionNames.contains(QStringLiteral("resolution")));
    const QImage scanned = w.pages().first();
    // 80 x 100 mm at 75 dpi.
    QVERIFY2(qAbs(scanned.width() - 236) <= 2 && qAbs(scanned.height() - 295) <= 2,
             qPrintable(QStringLiteral("%1x%2").arg(scanned.width()).arg(scanned.height())));
    QVERIFY(!scanned.allGray());
    QVERIFY(w.image1()->isVisible());
    QVERIFY(!w.image2()->isVisible());

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    for (const char* name : {"pagina.png", "pagina.jpg"}) {
        prompter.chooseFile(dir.filePath(QLatin1String(name)));
        QCOMPARE(w.Salvar(), dir.filePath(QLatin1String(name)));
        QCOMPARE(state.CaminhoImagem, dir.filePath(QLatin1String(name)));
        QImageReader reader(state.CaminhoImagem);
        QCOMPARE(reader.format(), QByteArray(QByteArrayView(name).endsWith("png") ? "png" : "jpeg"));
        const QImage back = reader.read();
        QCOMPARE(back.size(), scanned.size());
        // PNG is lossless, so its pixels must match exactly once both images share a pixel format.
        // JPEG changes pixels, so for it the size and the format are all that is compared.
        if (reader.format() == "png")
            QCOMPARE(back.convertToFormat(QImage::Format_RGB888), scanned.convertToFormat(QImage::Format_RGB888));
    }
    QCOMPARE(prompter.shown().first().caption, QStringLiteral("Select the file name to save"));
    Prompter::setInstance(nullptr);
}

void TestDocumentPaths::saneFrameKinds_data()
{
    // The rows cover the sample layouts the backend must decode: 1, 8 and 16 bits, grey and
    // colour. Solid pictures have one exact expected colour, which exposes swapped black and white
    // in line art; the pattern is only required to come out coloured.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("threePass");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QColor>("corner");   // invalid: a coloured page
    QTest::newRow("line art black") << "Gray" << 1 << false << "Solid black" << QColor(Qt::black);
    QTest::newRow("line art white") << "Gray" << 1 << false << "Solid white" << QColor(Qt::white);
    QTest::newRow("grey 16 bits white") << "Gray" << 16 << false << "Solid white" << QColor(Qt::white);
    QTest::newRow("grey 8 bits black") << "Gray" << 8 << false << "Solid black" << QColor(Qt::black);
    QTest::newRow("colour 8 bits") << "Color" << 8 << false << "Color pattern" << QColor();
    QTest::newRow("colour 16 bits") << "Color" << 16 << false << "Color pattern" << QColor();
    QTest::newRow("colour 1 bit white") << "Color" << 1 << false << "Solid white" << QColor(Qt::white);
    // In three-pass mode SANE delivers red, green and blue as separate frames, which have to be
    // merged into a single page. The test expects one page here too.
    QTest::newRow("colour three passes") << "Color" << 8 << true << "Color pattern" << QColor();
}

void TestDocumentPaths::saneFrameKinds()
{
    QFETCH(QString, mode);
    QFETCH(int, depth);
    QFETCH(bool, threePass);
    QFETCH(QString, picture);
    QFETCH(QColor, corner);
    SharedState state;
    ScanningWindow w(state, SaneBackend::instance());
    // Stays false if the runner is never called or an option is refused, so the check after the
    // scan shows that the wanted mode was really in force.
    bool set = false;
    setScanSourceRunner([&](ScanSourceDialog& d) {
        set = d.setOption(QStringLiteral("mode"), mode) && d.setOption(QStringLiteral("depth"), depth)
              && d.setOption(QStringLiteral("resolution"), 25) && d.setOption(QStringLiteral("test-picture"), picture);
        // Set on the device directly, without a place for an error text, unlike the options above
        // that go through the dialog.
        if (threePass)
            set = set && d.device()->setOption(QStringLiteral("three-pass"), true, nullptr);
        return set;
    });
    QCOMPARE(w.ObterImagem(), 1);
    QVERIFY(set);
    const QImage page = w.pages().first();
    // 80 x 100 mm at 25 dpi.
    QVERIFY2(qAbs(page.width() - 79) <= 2 && qAbs(page.height() - 98) <= 2,
             qPrintable(QStringLiteral("%1x%2").arg(page.width()).arg(page.height())));
    // The pixel compared is the one in the middle, for instance (39, 49) on a page of 79 x 98,
    // away from any padding at the row ends.
    if (corner.isValid())
        QCOMPARE(page.pixelColor(page.width() / 2, page.height() / 2), corner);
    else
        QVERIFY(!page.allGray());
}

void TestDocumentPaths::saneFeederGivesEveryPage()
{
    SharedState state;
    ScanningWindow w(state, SaneBackend::instance());
    w.show();
    setScanSourceRunner([](ScanSourceDialog& d) {
        // Ten dots per inch keeps the pages tiny, as only their number matters here.
        return d.setOption(QStringLiteral("resolution"), 10)
               && d.setOption(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    });
    // The test feeder holds ten sheets; only the first is shown when there are more than two.
    QCOMPARE(w.ObterImagem(), 10);
    QVERIFY(w.image1()->isVisible());
    QVERIFY(!w.image2()->isVisible());
}

void TestDocumentPaths::scannedFileBecomesThePath()
{
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/velho.pdf")}}));
    QVERIFY(open(f));
    QTemporaryDir dir;
    MemoryBackend scanner;
    scanner.pages = {page(Qt::red)};
    // Accepts the dialog as it stands; the in-memory device has no options to set.
    setScanSourceRunner([](ScanSourceDialog&) { return true; });
    DocumentPathsWindow w(*f.session);
    // The window keeps a plain pointer, and the backend is declared before the window so that it
    // outlives it. It has to be set before Obter() is called.
    w.scanBackend = &scanner;
    w.show();

    // Scanned but closed without saving: the path stays.
    w.runScanning = [](ScanningWindow& s) { QCOMPARE(s.ObterImagem(), 1); };
    w.Obter();
    QCOMPARE(w.pathMemo()->toPlainText(), QStringLiteral("/velho.pdf"));

    const QString file = dir.filePath(QStringLiteral("edital.jpg"));
    w.runScanning = [&](ScanningWindow& s) {
        s.ObterImagem();
        // The file name has to be scripted before Salvar() asks for it.
        f.prompter.chooseFile(file);
        s.Salvar();
    };
    w.Obter();
    QCOMPARE(w.pathMemo()->toPlainText(), file);
    // Salvar() leaves the saved file's name in the shared state, and the row in hand ends up with
    // that same path.
    QCOMPARE(f.session->state.CaminhoImagem, file);
    w.accept();
    QCOMPARE(QString::fromLatin1(f.db.scalar(QStringLiteral("select CAMINHOLOG from CAMINHOS")).toByteArray()), file);
    QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
}

void TestDocumentPaths::onePageOrTwo()
{
    MemoryBackend scanner;
    setScanSourceRunner([](ScanSourceDialog&) { return true; });
    SharedState state;
    ScanningWindow w(state, scanner);
    w.show();
    // With no page there is nothing to save, so the button starts disabled.
    QVERIFY(!w.saveButton()->isEnabled());
    scanner.pages = {page(Qt::red), page(Qt::blue)};
    QCOMPARE(w.ObterImagem(), 2);
    QVERIFY(w.image1()->isVisible() && w.image2()->isVisible());
    QVERIFY(w.saveButton()->isEnabled());
    // Lets the pending layout and paint events run, so the screenshot shows both pages.
    QCoreApplication::processEvents();
    saveScreenshot(w, QStringLiteral("TForm124.png"));
    scanner.pages = {page(Qt::green)};
    // A new acquisition replaces the earlier pages instead of adding to them: one page now, not
    // three, and the second image is hidden again.
    QCOMPARE(w.ObterImagem(), 1);
    QVERIFY(w.image1()->isVisible() && !w.image2()->isVisible());
    // A cancelled choice of scanner keeps what was shown.
    setScanSourceRunner([](ScanSourceDialog&) { return false; });
    // Zero is the number of pages just acquired, not the number held: the green page is still
    // there.
    QCOMPARE(w.ObterImagem(), 0);
    QCOMPARE(w.pages().size(), 1);
}

void TestDocumentPaths::imageFormatByTheSuffix()
{
    QTemporaryDir dir;
    const QImage image = page(Qt::darkCyan, 30, 20);
    // A file name as asked for, the name expected after writing, and the format expected inside
    // the file.
    struct Case {
        const char* name;
        const char* written;
        const char* format;
    };
    const Case cases[] = {{"a.jpg", "a.jpg", "jpeg"}, {"b.JPEG", "b.JPEG", "jpeg"}, {"c.png", "c.png", "png"},
                          {"d.bmp", "d.bmp", "bmp"}, {"sem_extensao", "sem_extensao.bmp", "bmp"},
                          {"e.xyz", "e.xyz", "bmp"}};
    for (const Case& c : cases) {
        // Not const, because writeImage() changes it when it adds a suffix; the comparison below
        // reads the changed value.
        QString path = dir.filePath(QLatin1String(c.name));
        QString error;
        QVERIFY2(ScanningWindow::writeImage(image, path, &error), qPrintable(error));
        QCOMPARE(path, dir.filePath(QLatin1String(c.written)));
        QImageReader reader(path);
        // Looks at the bytes instead of the suffix; otherwise e.xyz could not be recognised and a
        // wrong format under a right suffix could pass.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray(c.format));
    }
    // Missing folders are not created, so writing fails and the error text must be filled in.
    QString missing = dir.filePath(QStringLiteral("nao/existe/x.png"));
    QString error;
    QVERIFY(!ScanningWindow::writeImage(image, missing, &error));
    QVERIFY(error.startsWith(QStringLiteral("Não foi possível gravar a imagem em ")));
}

void TestDocumentPaths::renderWindows()
{
    ToolsFixture f;
    QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{"ANO", 2026}, {"CONTRATO", "12/2026"}, {"ENTIDADE", kAcme},
                                                      {"DESCRICAO", "EDITAL"}, {"CAMINHOLOG", QByteArray("/srv/docs/edital.pdf")}}));
    // The legacy path moves into the list when the window opens, so the picture shows two rows:
    // the one inserted above and CONTRATO 12/2026.
    QVERIFY(open(f, QStringLiteral("/srv/docs/contrato12.pdf")));
    DocumentPathsWindow w(*f.session);
    w.show();
    saveScreenshot(w, QStringLiteral("TForm62.png"));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDocumentPaths)
#include "tst_documentpaths.moc"
