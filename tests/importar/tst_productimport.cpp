// The import into the product catalogue, on a fixture database, and the importer's window.
#include "ProductImportWindow.h"
#include "Installation.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "WindowDriver.h"
#include "Workbooks.h"
#include "products/ProductImport.h"
#include "sheet/LegacyWorkbook.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace Workbooks;

const QString kLongCode = QStringLiteral("C-ABCDEFGHIJKLMNOPQRSTUVWXYZ");   // 28 characters
const QString kLongDescription = QString(130, QLatin1Char('d'));

// The rows a user's workbook holds: updates, inserts, cut texts, rows that cannot be stored,
// and rows after the first empty code that are never read.
QList<Row> productSheet()
{
    return {
        {text("Código"), text("Descrição curta"), text("Descrição"), text("NCM"), text("Unidade"), text("Valor")},
        {text("P1"), text("Parafuso novo"), text("Parafuso sextavado M8"), number(73181500), text("UN"),
         number(1500, "\"R$ \"#,##0.00")},
        {text("p1"), text("Porca"), {}, {}, text("CX"), number(1500)},
        {text("  " + kLongCode + "  "), text(kLongDescription), text("Descrição € completa"), {}, text("UNIDADES-X"),
         number(-20, "0.00")},
        {text("SEM-DESC"), {}, {}, {}, {}, number(10)},
        {text("SEM-VALOR"), text("Arruela"), {}, {}, {}, text("sob consulta")},
        {number(42), text("Prego"), {}, {}, {}, number(2.5, "#,##0.00")},
        {text("   "), text("fim")},
        {text("DEPOIS"), text("não lido"), {}, {}, {}, number(1)},
    };
}

struct Product {
    QString descricao, descCompleta, ncm, unidade, valor;
    bool operator==(const Product&) const = default;
};

// Found by QCOMPARE through argument lookup.
[[maybe_unused]] char* toString(const Product& p)
{
    const QString text = QStringList{p.descricao, p.descCompleta, p.ncm, p.unidade, p.valor}.join(u'|');
    return qstrdup(text.toUtf8().constData());
}

// The catalogue as a new connection sees it.
QMap<QString, Product> catalogue(TestDatabase& db)
{
    QMap<QString, Product> out;
    QSqlDatabase c = db.connect();
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("select CODIGO, DESCRICAO, DESCCOMPLETA, NCM, UNIDADE, VALORBASE from PRODUTOS")))
        return out;
    while (q.next()) {
        const auto value = moneyFromValue(q.value(5));
        out.insert(q.value(0).toString(), {q.value(1).toString(), Win1252::decode(q.value(2).toByteArray()), q.value(3).toString(),
                                           q.value(4).toString(), value ? value->toPlainString() : QStringLiteral("null")});
    }
    return out;
}

} // namespace

class ProductImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void valueFromShownText_data();
    void valueFromShownText();
    void importsIntoCatalogue_data();
    void importsIntoCatalogue();
    void productDeletedMeanwhile();
    void emptyFirstCodeImportsNothing();
    void legacyWithoutLibreOffice();
    void windowWithoutDatabase_data();
    void windowWithoutDatabase();
    void dataFolderOfTheReadme_data();
    void dataFolderOfTheReadme();
    void windowImport();

private:
    QTemporaryDir m_dir;
    QString m_workbook;
};

void ProductImportTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_workbook = m_dir.filePath(QStringLiteral("produtos.xlsx"));
    QVERIFY(write(m_workbook, {productSheet()}));
}

void ProductImportTest::valueFromShownText_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");   // "" when the row is left out
    QTest::newRow("currency text") << "R$ 1.500,00" << "1500.0000";
    QTest::newRow("no decimals shown") << "1500" << "15.0000";
    QTest::newRow("sign dropped") << "-20,00" << "20.0000";
    QTest::newRow("leading zeros") << "000,05" << "0.0500";
    QTest::newRow("scientific digits") << "1,23457E+11" << "123457.11";
    QTest::newRow("no digit") << "sob consulta" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("beyond the column") << "12345678901234567" << "";
}

void ProductImportTest::valueFromShownText()
{
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QString reason;
    const auto money = ::valueFromShownText(shown, &reason);
    QCOMPARE(money ? money->toPlainString() : QString(), value.isEmpty() ? QString() : Money::parse(value)->toPlainString());
    QCOMPARE(reason.isEmpty(), !value.isEmpty());
}

void ProductImportTest::importsIntoCatalogue_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls through LibreOffice") << "xls";
}

void ProductImportTest::importsIntoCatalogue()
{
    QFETCH(QString, format);
    QString workbook = m_workbook;
    if (format == u"xls") {
        workbook = convert(m_workbook, format, m_dir.path(), m_dir.filePath(QStringLiteral("perfil")));
        QVERIFY2(LegacyWorkbook::isLegacy(workbook), "soffice could not write the .xls");
    }
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(db.insert("PRODUTOS", {{"CODIGO", "P1"}, {"DESCRICAO", "Velho"}, {"UNIDADE", "KG"}, {"VALORBASE", "1.00"}}));
    QVERIFY(db.insert("PRODUTOS", {{"CODIGO", "X9"}, {"DESCRICAO", "Intocado"}, {"VALORBASE", "3.00"}}));

    QSqlDatabase connection = db.connect();
    const ProductImportResult result = ProductImport(connection).run(workbook);
    QCOMPARE(result.error, QString());
    QVERIFY(result.finished);
    QCOMPARE(result.inserted, 3);
    QCOMPARE(result.updated, 1);
    QCOMPARE(result.leftOut.size(), 2);
    QCOMPARE(result.leftOut[0].row, 5);
    QCOMPARE(result.leftOut[0].reason, QStringLiteral("descrição curta não informada"));
    QCOMPARE(result.leftOut[1].row, 6);
    QCOMPARE(result.leftOut[1].reason, QStringLiteral("valor (coluna F) sem algarismos"));
    QCOMPARE(leftOutMessage(result.leftOut), QStringLiteral("2 linhas da planilha não foram importadas:\n"
                                                            "Linha 5: descrição curta não informada\n"
                                                            "Linha 6: valor (coluna F) sem algarismos"));

    // Committed at the end of the import: a second connection sees every row at once.
    const QMap<QString, Product> expected = {
        {"P1", {"Parafuso novo", "Parafuso sextavado M8", "73181500", "UN", "1500.0000"}},
        {"p1", {"Porca", "", "", "CX", "15.0000"}},
        {kLongCode.left(20), {kLongDescription.left(120), "Descrição € completa", "", "UNIDADES", "20.0000"}},
        {"42", {"Prego", "", "", "", "2.5000"}},
        {"X9", {"Intocado", "", "", "", "3.0000"}},
    };
    QCOMPARE(catalogue(db), expected);

    // The same workbook again changes nothing further.
    const ProductImportResult again = ProductImport(connection).run(workbook);
    QVERIFY(again.finished);
    QCOMPARE(again.inserted, 0);
    QCOMPARE(again.updated, 4);
    QCOMPARE(catalogue(db), expected);
}

void ProductImportTest::productDeletedMeanwhile()
{
    // The catalogue is read once: a product that the main program deletes during the import
    // must not be counted as updated while nothing was stored.
    TestDatabase db;
    QVERIFY(db.isValid());
    QList<Row> sheet = {{text("Código")}};
    for (int i = 1; i <= 300; ++i) {
        const QString code = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(db.insert("PRODUTOS", {{"CODIGO", code}, {"DESCRICAO", "Antigo"}}));
        sheet.append({text(code), text("Novo"), {}, {}, {}, number(1)});
    }
    const QString path = m_dir.filePath(QStringLiteral("trezentos.xlsx"));
    QVERIFY(write(path, {sheet}));
    ProductImport import(db.connect());
    QSqlDatabase other = db.connect();
    bool deleted = false;
    import.progress = [&](int) -> bool {
        if (!deleted)
            deleted = other.transaction() && QSqlQuery(other).exec(QStringLiteral("delete from PRODUTOS where CODIGO = 'K250'"))
                   && other.commit();
        return true;
    };
    const ProductImportResult result = import.run(path);
    QVERIFY(deleted);
    QVERIFY(result.finished);
    QCOMPARE(result.updated, 299);
    // Stored again, or listed when the database refuses it (a snapshot transaction conflicts with
    // the delete): never counted as updated with nothing stored.
    const QVariant description = db.scalar(QStringLiteral("select DESCRICAO from PRODUTOS where CODIGO = 'K250'"));
    if (result.inserted == 1) {
        QCOMPARE(description.toString(), QStringLiteral("Novo"));
    } else {
        QVERIFY(!description.isValid());
        QCOMPARE(result.leftOut.size(), 1);
        QCOMPARE(result.leftOut[0].row, 251);
        QVERIFY(result.leftOut[0].reason.startsWith(QStringLiteral("a base de dados recusou o produto: ")));
    }
}

void ProductImportTest::emptyFirstCodeImportsNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString path = m_dir.filePath(QStringLiteral("vazia.xlsx"));
    QVERIFY(write(path, {{{text("Código")}, {{}, text("sem código")}, {text("P2"), text("Depois"), {}, {}, {}, number(1)}}}));
    const ProductImportResult result = ProductImport(db.connect()).run(path);
    QVERIFY(result.finished);
    QCOMPARE(result.inserted + result.updated, 0);
    QVERIFY(result.leftOut.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PRODUTOS")).toInt(), 0);
}

void ProductImportTest::legacyWithoutLibreOffice()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString path = m_dir.filePath(QStringLiteral("antiga.xls"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    f.close();
    ProductImport import(db.connect());
    import.officeProgram = QStringLiteral("velmora-sem-libreoffice");
    const ProductImportResult result = import.run(path);
    QVERIFY(!result.finished);
    QCOMPARE(result.error, LegacyWorkbook::missingMessage());
}

void ProductImportTest::windowWithoutDatabase_data()
{
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<QString>("message");
    QTest::newRow("no Caminho00") << QStringList{"[Base Dados]", "Nome00=Base Principal", "Caminho01=/srv/outra.fdb"}
                                  << "Caminho da base não definido!";
    QTest::newRow("empty Caminho00") << QStringList{"[Base Dados]", "Caminho00=  "} << "Caminho da base não definido!";
    QTest::newRow("database missing") << QStringList{"[Base Dados]", "Caminho00=" + m_dir.filePath("nada/NADA.FDB")}
                                      << "Base de dados não pode ser aberta!";
}

void ProductImportTest::windowWithoutDatabase()
{
    QFETCH(QStringList, ini);
    QFETCH(QString, message);
    Installation inst(ini);
    QFile file(inst.ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ProductImportWindow w;
    QSignalSpy ended(&w, &ProductImportWindow::ended);
    w.show();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), 1);
    QCOMPARE(prompter.texts(), QStringList{message});
    QVERIFY(!w.isVisible());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    Prompter::setInstance(nullptr);
}

void ProductImportTest::dataFolderOfTheReadme_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("new data folder") << QByteArray();
    QTest::newRow("Pele.ini of the alerts program only") << QByteArray("[TempoAlerta]\r\nTempo=5\r\n");
    QTest::newRow("database list without its first path")
        << QByteArray("[Firebird]\r\nUsuario=SYSDBA\r\n[BASE DADOS]\r\nCaminho00=\r\nNome01=Outra\r\nCaminho01=/srv/outra.fdb\r\n");
}

// "bash scripts/run.sh importar" (and "... brevalto") prepare the data folder as for the main
// program before starting the program: the database is made when missing and Pele.ini names it,
// so the importer opens it instead of "Caminho da base não definido!".
void ProductImportTest::dataFolderOfTheReadme()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir home;
    if (!ini.isEmpty()) {
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QProcess prepare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("VELMORA_BUILD_DIR"), QStringLiteral(VELMORA_BUILD_DIR));
    prepare.setProcessEnvironment(env);
    prepare.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; source \"$1\"; prepare_data_folder"),
                                          QStringLiteral("bash"), QStringLiteral(VELMORA_SOURCE_DIR "/scripts/common.sh")});
    QVERIFY(prepare.waitForFinished(180000));
    QVERIFY2(prepare.exitCode() == 0, prepare.readAllStandardError().constData());
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Dados/VELMORA.FDB"))));
    // What was there stays.
    QFile written(home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray now = written.readAll();
    for (const QByteArray& line : ini.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("Caminho00="))
            QVERIFY2(now.contains(line.trimmed()), line.constData());

    qputenv("VELMORA_HOME", home.path().toUtf8());
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    {
        ProductImportWindow w;
        QSignalSpy ended(&w, &ProductImportWindow::ended);
        showWindow(w);
        QTRY_VERIFY(QSqlDatabase::database(ProductImportWindow::connectionName(), false).isOpen());
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(" | ")));
        QCOMPARE(QSqlDatabase::database(ProductImportWindow::connectionName(), false).databaseName(),
                 home.filePath(QStringLiteral("Dados/VELMORA.FDB")));
        QVERIFY(ended.isEmpty());
    }
    Prompter::setInstance(nullptr);
    qunsetenv("VELMORA_HOME");
}

void ProductImportTest::windowImport()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Installation inst({"[Base Dados]", "Caminho00=" + db.path()});
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ProductImportWindow w;
    QStringList opened;
    w.setOpenRunner([&opened](const QString& program, const QStringList& arguments) {
        opened << program << arguments;
        return 0;
    });
    QSignalSpy ended(&w, &ProductImportWindow::ended);
    showWindow(w);
    QTRY_VERIFY(QSqlDatabase::database(ProductImportWindow::connectionName(), false).isOpen());
    QVERIFY(prompter.texts().isEmpty());

    auto* path = w.findChild<QLineEdit*>(QStringLiteral("Caminho"));
    auto* fields = w.findChild<QListWidget*>(QStringLiteral("Campos"));
    QVERIFY(path && fields);
    QVERIFY(path->isReadOnly());
    QCOMPARE(fields->count(), 6);
    QCOMPARE(fields->item(5)->text(), QStringLiteral("Valor"));
    QVERIFY(button(w, "Importar")->isEnabled());

    // Enter moves on instead of acting.
    path->setFocus();
    QTRY_VERIFY(path->hasFocus());
    QTest::keyClick(path, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), w.findChild<QToolButton*>(QStringLiteral("Procura")));

    // Importing with no workbook chosen does nothing.
    QTest::mouseClick(button(w, "Importar"), Qt::LeftButton);
    QVERIFY(prompter.texts().isEmpty());

    prompter.chooseFile(m_workbook);
    w.findChild<QToolButton*>(QStringLiteral("Procura"))->click();
    QCOMPARE(path->text(), m_workbook);
    QCOMPARE(opened, (QStringList{"xdg-open", m_workbook}));
    // Giving up the dialog keeps the workbook chosen before.
    w.findChild<QToolButton*>(QStringLiteral("Procura"))->click();
    QCOMPARE(path->text(), m_workbook);
    saveScreenshot(w, QStringLiteral("importar.png"));

    prompter.clear();
    QTest::mouseClick(button(w, "Importar"), Qt::LeftButton);
    QCOMPARE(prompter.texts(), (QStringList{"Importação finalizada",
                                            "2 linhas da planilha não foram importadas:\n"
                                            "Linha 5: descrição curta não informada\n"
                                            "Linha 6: valor (coluna F) sem algarismos"}));
    QCOMPARE(prompter.shown().at(1).kind, QStringLiteral("warning"));
    QCOMPARE(catalogue(db).size(), 4);

    QTest::mouseClick(button(w, "Encerra"), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), 0);
    QVERIFY(!w.isVisible());
    Prompter::setInstance(nullptr);
}

QTEST_MAIN(ProductImportTest)
#include "tst_productimport.moc"
