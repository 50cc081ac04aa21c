/*
 * Tests the contract statement from database rows to the files on disk. initTestCase fixes the
 * clock and fills one test database with a rich contract and a nearly empty one; the tests then
 * share that data and run in the order they are declared. The statement is checked first as lines
 * against golden files, then as text and PDF written to a folder, with the paths and lines kept in
 * a SharedState. The last tests make a statement or a write fail and check that the earlier result
 * is still there.
 */
#include "FullDisk.h"
#include "ReadBack.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "startup/SharedState.h"
#include "statement/ContractStatement.h"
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

// Entidade and Contrato, together with the year 2024, form the key that ties the rows of the rich
// contract together. The contract number has a slash of its own, so the statement shows
// "2024/001/2024".
const QString Entidade = QStringLiteral("Construtora Alfa Ltda");
const QString Contrato = QStringLiteral("001/2024");

QByteArray ansi(const QString& s)
{
    // The result is dereferenced unchecked, so the text may hold only characters that Windows-1252
    // has. The bytes are bound as a QByteArray, unlike the plain strings of the other columns.
    return *Win1252::encode(s);
}

// Gives an empty string for a file that cannot be opened, the same as for an empty file. A caller
// must therefore rule out emptiness before it trusts a comparison, as goldenText does.
QString fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Win1252::decode(f.readAll());
}

// pdfinfo's page count of a PDF.
int pageCount(const QString& path) { return ReadBack::pdfPageCount(path); }

QString pdfText(const QString& path)
{
    QProcess p;
    // The final "-" sends the text to standard output. If pdftotext is not installed the result is
    // empty, and the contains() checks on it fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void wrap_data();
    void wrap();

    void goldenText_data();
    void goldenText();
    void notesBalance();
    void geraExtratoWritesFilesAndState();
    void failureKeepsThePreviousStatement();
    void fullDiskKeepsThePreviousFile();

private:
    void fillRichContract();
    void fillBareContract();
    // One database for the whole class: a test that changes a table others may read has to put it
    // back, as geraExtratoWritesFilesAndState does with CONFIGURA.
    TestDatabase m_db;
    QSqlDatabase m_conn;
};

void TestStatement::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_conn = m_db.connect();
    QVERIFY(m_conn.isOpen());
    // The golden texts are compared with a statement made for Clock::today(), so the date must be
    // fixed or they would go stale the next day.
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    fillRichContract();
    fillBareContract();
}

void TestStatement::cleanupTestCase()
{
    // The clock is set through a static call and not held by this object; a null date-time
    // replaces the fixed one before the program goes on.
    Clock::setFixed(QDateTime());
}

// Gives the statement at least one row in every table used here, and amounts that agree: VALORU
// and VALORI add up to TOTALCT, 23456789.12 + 100000000.00 = 123456789.12. Changing a value here
// also means changing Extrato_completo.txt, and for commitment notes the figure in notesBalance.
void TestStatement::fillRichContract()
{
    QVERIFY(m_db.insert("MOEDA", {{"DESCRICAO", "Real"}, {"PLURAL", "Reais"}, {"SIMBOLO", "R$"}}));
    QVERIFY(m_db.insert("ENTIDADE", {{"ENTIDADE", Entidade}, {"TIPO", "Fornecedor"}}));
    QVERIFY(m_db.insert("DADOSENTIDADE", {{"ENTIDADE", Entidade}, {"CNPJCPF", "12.345.678/0001-90"},
                                          {"ENDERECO", "Rua das Acácias, 100"}, {"COMPLEMENTO", "Sala 3"},
                                          {"BAIRRO", "Centro"}, {"CIDADE", "Curitiba"}, {"ESTADO", "PR"},
                                          {"CEP", "80000-000"}, {"TELEFONE", "(41) 3333-4444"}}));
    QVERIFY(m_db.insert("UNIDADENEGOCIO", {{"UNIDADE", "Obras"}, {"CODIGOUNIDADE", "OB"}}));
    QVERIFY(m_db.insert("UNIDADENEGOCIO", {{"UNIDADE", "Saúde"}, {"CODIGOUNIDADE", "SA"}}));
    QVERIFY(m_db.insert("NATUREZADESPESA", {{"NATUREZADESP", "Serviços de terceiros"}, {"CODIGO", "339039"}}));
    QVERIFY(m_db.insert("TIPO", {{"TIPO", "Serviço"}, {"UTILIZAEMBARQUE", "N"}}));
    // OBJETO has a line break and the characters < > &, and CRITERIOS is RTF with bold, paragraphs
    // and an escaped letter, so the golden file covers both plain and formatted long texts.
    // DTFINAL is left out here; the bare contract has one.
    QVERIFY(m_db.insert("REGISTRO", {
        {"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"TIPO", "Serviço"},
        {"MODALIDADELICITA", "Pregão"}, {"LEI", "Lei 14.133"}, {"DATAPUBLICA", QDate(2021, 4, 1)},
        {"PUB_DATA", QDate(2024, 2, 5)}, {"PUB_NUMERO", "25"}, {"PUB_PAG", "12"},
        {"PROCESSO2", "23000.001/2024"}, {"EDITAL", "07/2024"}, {"DTINICIO", QDate(2024, 2, 1)},
        {"UNIDADENEGOCIO", "Obras"}, {"ATIVO", 0}, {"NATUREZADESP", "Serviços de terceiros"}, {"MOEDA", "Real"},
        {"MULTARESC", 15000.5}, {"MULTARESCI", ansi("Multa de 10% sobre o saldo.")},
        {"VLCONTINICIAL", "100000000.00"}, {"TOTALCT", "123456789.12"}, {"VALORU", "23456789.12"},
        {"VALORI", "100000000.00"}, {"CONSIDERAAGPG", 1}, {"CONSIDERABRUTO", "S"}, {"FORMAREM", "Mensal"},
        {"DESCRFORMA", ansi("Pagamento até o 5º dia útil.")},
        {"OBJETO", ansi(QStringLiteral("Manutenção predial preventiva e corretiva das unidades de saúde, com "
                                       "fornecimento de materiais <peças> & mão de obra.\r\nInclui plantão."))},
        {"CRITERIOS", QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Reajuste anual pelo "
                                 "\\b IPCA\\b0 .\\par Base: \\'e9poca da proposta.\\par}")},
        {"DTAVISO", QDate(2026, 1, 15)}, {"DIASANTES", 30}, {"DESCRICAO", ansi("Avisar o gestor.")},
        {"OBSERVACAO", ansi("Contrato com garantia.")}}));
    // Item 2 goes in before Item 1, so insertion order and item order differ and the golden file
    // can tell which one the statement follows. The two amounts add up to TOTALCT.
    QVERIFY(m_db.insert("COMPOSICAO2", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"ITEM", "Item 2"}, {"UNIDADEGESTORA", "Saúde"}, {"VALORA", "456789.12"}}));
    QVERIFY(m_db.insert("COMPOSICAO2", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"ITEM", "Item 1"}, {"UNIDADEGESTORA", "Obras"}, {"VALORA", "123000000.00"}}));
    // The guarantee is 5% of the contract total: 123456789.12 x 0.05 = 6172839.456, rounded to
    // 6172839.46.
    QVERIFY(m_db.insert("GARANTIAS2", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                       {"SEQUENCIA", QDateTime(QDate(2024, 2, 1), QTime(10, 0))},
                                       {"DTINICIO", QDate(2024, 2, 1)}, {"DTVENCTO", QDate(2025, 2, 1)},
                                       {"VALOR", "6172839.46"}, {"MODALIDADE", "Seguro-garantia"},
                                       {"GARANTIAS", ansi("Apólice 123.")}}));
    for (const char* contato : {"Maria Souza", "João Lima"})
        QVERIFY(m_db.insert("CONTATOREG", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"CONTATO", contato}}));
    QVERIFY(m_db.insert("BANCO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"BANCO", "001"},
                                  {"AGENCIA", "1234-5"}, {"CONTA", "98765-4"}, {"NOME", "Banco do Brasil"},
                                  {"DESCRICAO", "Conta vinculada"}}));
    QVERIFY(m_db.insert("GESTORCONTRATO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                           {"RESPONSAVEL", "Ana Prado"}, {"TIPO", "G"}}));
    QVERIFY(m_db.insert("GESTORCONTRATO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                           {"RESPONSAVEL", "Carlos Reis"}, {"TIPO", "F"}}));
    QVERIFY(m_db.insert("DOCCONTRATO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"DOCUMENTO", "Certidão FGTS"}, {"STATUS", "N"}}));
    QVERIFY(m_db.insert("DOCCONTRATO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"DOCUMENTO", "Certidão INSS"}, {"STATUS", "S"}}));
    // 150 characters of description: three runs of 67, the last padded.
    QString description;
    // A piece such as "Prorrogação 0; " has 15 characters, so ten pieces, 0 to 9, reach 150
    // exactly. Split by 67 that is 67 + 67 + 16, which leaves 51 spaces of padding in the last
    // run. The cut below matters only if the piece changes length.
    for (int i = 0; description.size() < 150; ++i)
        description += QStringLiteral("Prorrogação %1; ").arg(i);
    description = description.left(150);
    QVERIFY(m_db.insert("ADITIVOS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"ADITIVO", "01/2025"},
                                     {"DTINICIO", QDate(2025, 2, 1)}, {"DTFINAL", QDate(2026, 1, 31)},
                                     {"VLCONTRATUAL", "123456789.12"}, {"VLADITIVO", "1000.00"}, {"TIPO", "A"},
                                     {"DESCRICAO", ansi(description)}, {"OBSERVACAO", ansi("Reajuste incluído.")}}));
    QVERIFY(m_db.insert("EVENTOS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"DATA", QDate(2024, 3, 1)},
                                    {"ASSUNTO", "Reunião inicial"}, {"DTLIMITE", QDate(2024, 3, 5)}}));
    QVERIFY(m_db.insert("RECURSOS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                     {"RECURSO", "Andaime"}, {"QUANTIDADE", 4}}));
    QVERIFY(m_db.insert("MULTAS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"DATA", QDate(2024, 6, 10)},
                                   {"VALOR", "2500.00"}, {"OBSERVA", ansi("Atraso na entrega.")}}));
    QVERIFY(m_db.insert("PAGAMENTOS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"NOTAFISCAL", "1001"},
                                       {"SEQ", 1}, {"DATA", QDate(2024, 3, 31)}, {"VALOR", "100000.00"},
                                       {"PAGTO", QDate(2024, 4, 10)}, {"NUMORDEM", "1"}}));
    // Unlike note 1001, this one has no PAGTO date and no PAGEMPENHO row, so the data holds both a
    // paid and an open invoice.
    QVERIFY(m_db.insert("PAGAMENTOS", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"NOTAFISCAL", "1002"},
                                       {"SEQ", 1}, {"DATA", QDate(2024, 4, 30)}, {"VALOR", "50000.55"}, {"NUMORDEM", "2"}}));
    QVERIFY(m_db.insert("NOTAEMPENHO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"NUMERO", "2024NE000010"}, {"DATA", QDate(2024, 2, 2)}, {"VALOR", "200000.00"},
                                        {"UG", "150001"}, {"EVENTO", "Criação"}, {"FONTE", "0100"},
                                        {"NATUREZADESPESA", "339039"}, {"SUBITEM", "16"}, {"PI", "MANUT"},
                                        {"DESCRICAO", ansi("Empenho inicial.")}, {"OBSERVACAO", ansi("Conferido.")}}));
    // An annulment is stored as a positive amount, and only EVENTO tells that it has to be
    // subtracted.
    QVERIFY(m_db.insert("NOTAEMPENHO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade},
                                        {"NUMERO", "2024NE000020"}, {"DATA", QDate(2024, 5, 2)}, {"VALOR", "10000.00"},
                                        {"EVENTO", "Anulação"}}));
    // Charges invoice 1001 to the first commitment note; notesBalance relies on this amount.
    QVERIFY(m_db.insert("PAGEMPENHO", {{"ANO", 2024}, {"CONTRATO", Contrato}, {"ENTIDADE", Entidade}, {"NOTAFISCAL", "1001"},
                                       {"EMPENHO", "2024NE000010"}, {"DATA", QDate(2024, 4, 10)}, {"VALOR", "100000.00"}}));
}

// A contract whose entity has no register row, whose phase is not in the register, and that
// has nothing else.
void TestStatement::fillBareContract()
{
    // With no commitment notes its balance is zero, and failureKeepsThePreviousStatement uses its
    // short statement as the one that must survive.
    QVERIFY(m_db.insert("REGISTRO", {{"ANO", 2025}, {"CONTRATO", "9"}, {"ENTIDADE", "Sem Cadastro"}, {"ATIVO", 7},
                                     {"DTINICIO", QDate(2025, 1, 1)}, {"DTFINAL", QDate(2025, 12, 31)}, {"TOTALCT", "10.00"}}));
}

void TestStatement::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("empty") << "" << 5 << QStringList();
    // A text made only of a line break gives no run at all, not one blank run.
    QTest::newRow("only a break") << "\r\n" << 5 << QStringList();
    // Every run is padded with spaces to the full width, so the columns printed after it stay
    // aligned.
    QTest::newRow("short") << "abc" << 5 << QStringList{"abc  "};
    QTest::newRow("runs") << "abcdefghijkl" << 5 << QStringList{"abcde", "fghij", "kl   "};
    // A length that is an exact multiple of the width must not add a blank run at the end.
    QTest::newRow("exact") << "abcdefghij" << 5 << QStringList{"abcde", "fghij"};
    // Lines are never joined: "cdefgh" gives "cdefg" and a padded "h", although "ab" before it had
    // room. The empty line in the middle keeps its own blank run, while the break at the very end
    // adds none.
    QTest::newRow("each line on its own") << "ab\r\ncdefgh\r\n\r\nz\r\n" << 5
                                          << QStringList{"ab   ", "cdefg", "h    ", "     ", "z    "};
}

void TestStatement::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, runs);
    QCOMPARE(ContractStatement::wrap(text, width), runs);
}

void TestStatement::goldenText_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<QString>("contrato");
    QTest::addColumn<QString>("entidade");
    QTest::addColumn<QString>("golden");
    QTest::newRow("rich contract") << 2024 << Contrato << Entidade << "Extrato_completo.txt";
    QTest::newRow("bare contract") << 2025 << "9" << "Sem Cadastro" << "Extrato_vazio.txt";
}

void TestStatement::goldenText()
{
    QFETCH(int, ano);
    QFETCH(QString, contrato);
    QFETCH(QString, entidade);
    QFETCH(QString, golden);
    QString error;
    const std::optional<QStringList> lines = ContractStatement::lines(m_conn, ano, contrato, entidade, Clock::today(), &error);
    QVERIFY2(lines, qPrintable(error));
    // The macro must expand to a string literal, because the "/" is joined to it by the compiler.
    const QString expected = fromFile(QStringLiteral(VELMORA_STATEMENT_GOLDEN "/") + golden);
    // Catches a missing golden file, which fromFile would otherwise pass on as an empty text.
    QVERIFY(!expected.isEmpty());
    const QStringList expectedLines = expected.split(QStringLiteral("\r\n"));
    // The golden file ends with a line break, so the split leaves an empty entry at the end. That
    // entry is no statement line, which is why the counts here use size() - 1.
    QCOMPARE(expectedLines.last(), QString());
    // Line by line, so that a difference names its line.
    for (int i = 0; i < std::min(lines->size(), expectedLines.size() - 1); ++i)
        QCOMPARE(QStringLiteral("%1: ").arg(i + 1) + lines->at(i), QStringLiteral("%1: ").arg(i + 1) + expectedLines.at(i));
    // The loop stops at the shorter of the two lists, so lines missing or left over at the end are
    // caught only here.
    QCOMPARE(lines->size(), expectedLines.size() - 1);
}

void TestStatement::notesBalance()
{
    // Creation 200,000.00, annulment 10,000.00, charged 100,000.00.
    QCOMPARE(ContractStatement::notesBalance(m_conn, 2024, Contrato, Entidade), Money::fromInt(90000));
    // A contract without any note has a balance of zero.
    QCOMPARE(ContractStatement::notesBalance(m_conn, 2025, QStringLiteral("9"), QStringLiteral("Sem Cadastro")), Money());
}

void TestStatement::geraExtratoWritesFilesAndState()
{
    QTemporaryDir dir;
    SharedState state;
    state.ConfigTipoArqEnvia = QStringLiteral("P");
    QString error;
    QVERIFY2(ContractStatement::GeraExtrato(state, m_conn, 2024, Contrato, Entidade, &error, dir.path()), qPrintable(error));
    QCOMPARE(state.CaminhoArquivo, dir.path() + QStringLiteral("/Extrato.txt"));
    QCOMPARE(state.CaminhoArquivoPDF, dir.path() + QStringLiteral("/Extrato.pdf"));
    const QString text = fromFile(state.CaminhoArquivo);
    // The file holds the lines kept in the state, each ended by CR LF, the last one too.
    QCOMPARE(text, state.Extrato.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The closing line is the last of the file, of Memo2 and of the PDF.
    QCOMPARE(state.Extrato.last(), QString(77, QLatin1Char('-')));
    // The division drops the remainder, so this equals size / PdfLinesPerPage + 1. A statement
    // that fills its last page exactly therefore counts one page more: with 50 lines to a page, 49
    // lines give one page and 50 give two.
    const int expectedPages = int((state.Extrato.size() + TextFiles::PdfLinesPerPage) / TextFiles::PdfLinesPerPage);
    QCOMPARE(pageCount(state.CaminhoArquivoPDF), expectedPages);
    const QString pdf = pdfText(state.CaminhoArquivoPDF);
    QVERIFY(pdf.contains(QStringLiteral("EXTRATO DE CONTRATO")));
    QVERIFY(pdf.contains(QStringLiteral("ANO/NÚMERO : 2024/001/2024")));
    QVERIFY(pdf.contains(QStringLiteral("Total p/ empenhar")));
    // Trimmed first, because pdftotext ends pages with form feeds and may add line breaks after
    // the closing line.
    QVERIFY(pdf.trimmed().endsWith(QString(77, QLatin1Char('-'))));
    QCOMPARE(ContractStatement::fileToSend(state), state.CaminhoArquivoPDF);

    // Text only: no PDF is written; the statement never makes a settings row.
    QVERIFY(m_db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    // A new folder is needed: the first one already has an Extrato.pdf, so the check that none is
    // written would fail there.
    QTemporaryDir textOnly;
    state.ConfigTipoArqEnvia = QStringLiteral("T");
    QVERIFY(ContractStatement::GeraExtrato(state, m_conn, 2024, Contrato, Entidade, &error, textOnly.path()));
    QVERIFY(QFile::exists(textOnly.path() + QStringLiteral("/Extrato.txt")));
    QVERIFY(!QFile::exists(textOnly.path() + QStringLiteral("/Extrato.pdf")));
    QCOMPARE(ContractStatement::fileToSend(state), textOnly.path() + QStringLiteral("/Extrato.txt"));
    // A letter other than the two tried above selects no file, even though a statement has just
    // been written.
    state.ConfigTipoArqEnvia = QStringLiteral("X");
    QCOMPARE(ContractStatement::fileToSend(state), QString());
    // The table was emptied before the text-only statement, so a count of zero shows that making
    // one did not insert a row.
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")).toInt(), 0);
    // Gives the shared database a settings row again for the tests that follow.
    QVERIFY(m_db.exec(QStringLiteral("INSERT INTO CONFIGURA (RAZAO) VALUES ('EMPRESA MODELO')")));
}

void TestStatement::failureKeepsThePreviousStatement()
{
    QTemporaryDir dir;
    SharedState state;
    state.ConfigTipoArqEnvia = QStringLiteral("P");
    // Also shows that a caller may pass no error string.
    QVERIFY(ContractStatement::GeraExtrato(state, m_conn, 2025, QStringLiteral("9"), QStringLiteral("Sem Cadastro"), nullptr,
                                           dir.path()));
    // A copy taken by value, so that the lines can be compared after the failed call has had the
    // same state in hand.
    const SharedState before = state;
    const QString text = fromFile(state.CaminhoArquivo);
    QString error;
    // No contract has this key. The call gets the same folder and state as the good one, so
    // whatever it wrote too early would replace the earlier statement.
    QVERIFY(!ContractStatement::GeraExtrato(state, m_conn, 1999, QStringLiteral("x"), QStringLiteral("y"), &error, dir.path()));
    QVERIFY(!error.isEmpty());
    QCOMPARE(state.Extrato, before.Extrato);
    QCOMPARE(fromFile(dir.path() + QStringLiteral("/Extrato.txt")), text);
    // The page count stands in for comparing the PDF itself; the formula is the one used in
    // geraExtratoWritesFilesAndState.
    QCOMPARE(pageCount(dir.path() + QStringLiteral("/Extrato.pdf")),
             int(before.Extrato.size() / TextFiles::PdfLinesPerPage + 1));
}

void TestStatement::fullDiskKeepsThePreviousFile()
{
    FullDisk disk;
    const QString path = disk.filePath(QStringLiteral("Extrato.txt"));
    // Written while there is still room, so that a complete file is in place for the failing write
    // to endanger.
    QVERIFY(TextFiles::writeText({QStringLiteral("EXTRATO ANTERIOR")}, path));
    disk.fill();
    QString error;
    const bool written = TextFiles::writeText({QStringLiteral("EXTRATO NOVO"), QString(300, QLatin1Char('-'))}, path, &error);
    // Comes before the checks because a failed QVERIFY returns from the function at once, which
    // would skip a release placed after it.
    disk.release();
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // The earlier text must be whole: neither emptied by the failed write nor mixed with the start
    // of the new one.
    QCOMPARE(fromFile(path), QStringLiteral("EXTRATO ANTERIOR\r\n"));
}

// Creates a GUI application object when Qt Gui or Widgets is linked, which Qt's font classes need;
// a guiless main would not provide it.
QTEST_MAIN(TestStatement)
#include "tst_statement.moc"
