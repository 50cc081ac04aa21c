/*
 * Runs a TDM data module, wrapped in Module, against a test database and checks both sides of each
 * action: what the dataset shows and what SQL finds stored. A test usually seeds rows with
 * insertRow or plain SQL, opens a dataset with kContractParams, edits and posts through it, then
 * reads the table back with m.db.scalar. The contract key constants tie this together, since
 * seeding, parameters and new rows share them and a row with another key would fall outside the
 * selection. Seeding has to come before opening, because the datasets read their rows and look-ups
 * at that moment. Messages shown to the user collect in m.prompter and forwarded errors in
 * m.reported. The clock is fixed before each test, so date defaults have exact expected values.
 */
#include "ModuleFixture.h"
#include "data/ContractFields.h"
#include "data/Counters.h"
#include "data/DM.h"
#include "db/Database.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

// These three values are the contract key. insertRow, setContractKey and kContractParams all take
// them from here, so a seeded row, a typed row and the opened selection agree. Change them only
// here; some look-up tests also spell the entity out in their SQL and must follow.
const int kAno = 2026;
const QString kContrato = QStringLiteral("1/2026");
const QString kEntidade = QStringLiteral("Ação Ltda");

// The time the clock is fixed at for each test. It has whole seconds, so comparing it with a value
// read back from a column does not depend on fractions of a second being stored.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 20, 30));

// Parameters every dataset of the module may ask for.
const QVariantMap kContractParams{{QStringLiteral("ANO"), kAno},
                                  {QStringLiteral("CONTRATO"), kContrato},
                                  {QStringLiteral("ENTIDADE"), kEntidade},
                                  {QStringLiteral("NOTAFISCAL"), QStringLiteral("NF1")},
                                  {QStringLiteral("SEQ"), 1},
                                  {QStringLiteral("liLICITACAO"), QStringLiteral("L1")},
                                  {QStringLiteral("CODIGO"), QStringLiteral("P1")},
                                  {QStringLiteral("PROTOCOLO"), 5}};

// Columns of a row to seed besides the contract key.
using Row = QVariantMap;

// Seeds through the database rather than a dataset, so the before-post rules and new-row defaults
// play no part in what is stored. The row is taken by value because the key is added to it; the
// caller's Row stays without the key. A key column already in the row is overwritten.
bool insertRow(TestDatabase& db, const QString& table, Row row)
{
    row.insert(QStringLiteral("ANO"), kAno);
    row.insert(QStringLiteral("CONTRATO"), kContrato);
    row.insert(QStringLiteral("ENTIDADE"), kEntidade);
    return db.insert(table, row);
}

// Adds two shortcuts to the fixture: opening with the shared parameters and typing the contract
// key into a row being edited. Tests call connect() before open().
struct Module : ModuleFixture<TDM> {
    TableDataset* open(const QString& name) { return openWith(name, kContractParams); }
    void setContractKey(Dataset* d)
    {
        // The values are wrapped in QVariant so that the three pairs have one type, which a braced
        // list in a range-for requires. Fields the dataset lacks are skipped, so the same call
        // serves datasets with different columns. The dataset must already be in append or edit.
        for (const auto& [f, v] : {std::pair{QStringLiteral("ANO"), QVariant(kAno)},
                                   std::pair{QStringLiteral("CONTRATO"), QVariant(kContrato)},
                                   std::pair{QStringLiteral("ENTIDADE"), QVariant(kEntidade)}})
            if (d->hasField(f))
                d->setValue(f, v);
    }
};

// Draws numbers from the request counter on a connection of its own.
class Drawer : public QThread {
public:
    // The name identifies the database connection, which Qt registers process-wide. Two Drawers
    // running together therefore need different names, or they would end up sharing or replacing
    // one connection.
    Drawer(const QString& path, int count, const QString& name)
        : m_path(path), m_count(count), m_name(name) {}
    // Both lists are filled by the worker thread without a lock. The test reads them only after
    // wait() has returned, when the thread can no longer write.
    QList<qint64> numbers;
    QStringList failures;

protected:
    // The connection is opened here and not in the constructor because Qt allows a connection to
    // be used only from the thread that created it, and the constructor runs in the test's thread.
    // The inner block ends the life of the local handle before the connection is closed by name;
    // Qt warns about a connection removed while a handle to it still exists.
    void run() override
    {
        {
            QString error;
            QSqlDatabase db = Database::open(m_name, m_path, DatabaseCredentials::fromSettings(nullptr), &error);
            if (!db.isValid()) {
                failures << error;
                return;
            }
            for (int i = 0; i < m_count; ++i) {
                QString why;
                // A failed draw does not stop the loop. Once the connection is open, the two lists
                // together hold m_count entries, and the test can print every reason at once.
                if (const auto n = drawSettingsCounter(db, QStringLiteral("REGFORNECE"), &why))
                    numbers << *n;
                else
                    failures << why;
            }
        }
        Database::close(m_name);
    }

private:
    QString m_path;
    int m_count;
    QString m_name;
};

} // namespace

class TestDM : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not just once per function. This
    // matters because savingAgainOnlyMovesTheTimestamp moves the clock an hour on, and the rows
    // that expect kNow must not inherit that.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void balanceAndAlertFieldsAreWired();
    // Qt Test pairs a function with the slot of the same name ending in _data and runs it once for
    // each row added there. Renaming one without the other leaves the test without its columns,
    // and its QFETCH calls then fail.
    void moduleNamesItsDatasets_data();
    void moduleNamesItsDatasets();
    void memoryTablesAtCreation();
    void everyTableOpensPostsAndDeletes_data();
    void everyTableOpensPostsAndDeletes();
    void duplicateKey_data();
    void duplicateKey();
    void keyChangeMovesTheRow_data();
    void keyChangeMovesTheRow();
    void beforePostDefaults_data();
    void beforePostDefaults();
    void savingAgainOnlyMovesTheTimestamp();
    void unnamedResourceIsNotStored();
    void priceAdjustmentIndex();
    void countersStayOneBelowTheNumberGiven();
    void failedDrawLeavesRequestWithoutNumber();
    void countersFromTwoConnectionsNeverRepeat();
    void roundingOfRequestValues_data();
    void roundingOfRequestValues();
    void commitmentNoteKind_data();
    void commitmentNoteKind();
    void calculatedFields_data();
    void calculatedFields();
    void indicatorTypeFollowsTheContract();
    void productLineFiguresAndRefreshAfterRequests();
    void lookUpsFollowChangesAfterRefresh();
    void changeIsVisibleToAnotherConnection();
    void displayFormatsMasksAndLabels_data();
    void displayFormatsMasksAndLabels();
};

// ---------------------------------------------------------------------------------------------
// Module layout

void TestDM::moduleNamesItsDatasets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");

    // Each entry is dataset name, data source name and database table. The spelling is part of the
    // expectation, including the mixed tbl/Tbl and Ds/DS prefixes. The table cannot be derived
    // from the dataset name: tblComposicao reads COMPOSICAO2 and TblProgramaPG reads PROGRAMAPAG.
    const QList<std::array<const char*, 3>> tables{
        {"tblRegistros", "DsRegistros", "REGISTRO"},        {"tblAditivos", "DsAditivos", "ADITIVOS"},
        {"TblEventos", "DsEventos", "EVENTOS"},             {"TblPagamentos", "DsPagamentos", "PAGAMENTOS"},
        {"tblBanco", "DsBancos", "BANCO"},                  {"TblMultas", "DsMultas", "MULTAS"},
        {"TblAnalise", "DsAnalise", "ANALISE"},             {"tblParametriza", "DsParametriza", "PARAMETRIZA"},
        {"tblRecursos", "DsRecursos", "RECURSOS"},          {"tblGestorContrato", "DsGestorContrato", "GESTORCONTRATO"},
        {"TblCheckList", "DsCheckList", "CHECKLIST"},       {"tblComposicao", "DsComposicao", "COMPOSICAO2"},
        {"tblIndicaContrato", "DsIndicaContrato", "INDICACONTRATO"}, {"tblCaminhos", "DsCaminhos", "CAMINHOS"},
        {"TblNotaEmpenho", "DsNotaEmpenho", "NOTAEMPENHO"}, {"TblRegistraSolucao", "DsRegistraSolucao", "REGISTRASOLUCAO"},
        {"TblDocContrato", "DsDocContrato", "DOCCONTRATO"}, {"TblApostilamento", "DsApostilamento", "APOSTILAMENTO"},
        {"tblGarantias", "DsGarantias", "GARANTIAS2"},      {"TblEmbarque", "DsEmbarque", "EMBARQUE"},
        {"TblReajustes", "DsReajustes", "REAJUSTES"},       {"TblProgramaPG", "DsProgramaPG", "PROGRAMAPAG"},
        {"TblContatoReg", "DsContatoReg", "CONTATOREG"},    {"TblTribContrato", "DsTribContrato", "TRIBCONTRATO"},
        {"TblAcoFases", "DSAcoFases", "ACOFASES"},          {"TblPagEmpenho", "DSPagEmpenho", "PAGEMPENHO"},
        {"TblProdContrato", "DSProdContrato", "PRODCONTRATO"}, {"TblSolicProd", "DSSolicProd", "SOLICPROD"},
        {"TblProtocolo", "DsProtocolo", "PROTOCOLO"},       {"TblRestrito", "DsRestrito", "RESTRITO"},
    };
    for (const auto& [name, source, table] : tables)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(source) << "table" << QString::fromLatin1(table);

    // An empty second entry means the query has no data source. The test then expects an empty
    // name from dataSourceName and skips the search in the other direction. Queries carry no
    // table, so that column stays empty for them.
    const QList<std::pair<const char*, const char*>> queries{
        {"qMostraCV", "DsMostraCV"}, {"qMostraCA", "DsMostraCA"}, {"qMostraCI", "DsMostraCI"}, {"qMostraCS", "DsMostraCS"},
        {"qMostraEA", "DsMostraEA"}, {"QMostraEV", "DSMostraEV"}, {"qMostraPG", "DsMostraPG"}, {"qPrograma", "DsPrograma"},
        {"qMostraRecurso", "DsMostraRecurso"}, {"qMostraRecursoI", "DSMostraRecursoI"}, {"QMostraVG", "DsMostraVG"},
        {"QMostraVGV", "DsMostraVGV"}, {"qDocNao", "DsDocNao"}, {"qMostraInd", "DsMostraIND"},
        {"qMostraRenova", "DsMostraRenova"}, {"qVencidos", ""}, {"Entidades", "DsEntida"},
        {"qAgendados", ""}, {"qPagos", ""}, {"qGeralPago", ""}, {"qVerPrograma", ""}, {"qVerEmbarque", ""}, {"QEmpenho", ""},
        {"qTotal", "dsTotal"}, {"qMoeda", ""}, {"QEntidade", ""}, {"qUnidade", ""}, {"qNatureza", ""}, {"qFase", ""},
        {"qGestor", ""}, {"qContato", ""}, {"qPlano", ""}, {"qProduto", ""}, {"qTotProd", ""}, {"QSolucionada", ""},
        {"qTotalizadores", ""},
    };
    for (const auto& [name, source] : queries)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(source) << "query" << QString();

    // For these two the table column is empty as well, since they are backed by no database table.
    QTest::newRow("TblDisponiveis") << "TblDisponiveis" << "DsDisponiveis" << "memory" << QString();
    QTest::newRow("TblIndicaAux") << "TblIndicaAux" << "DsIndicaAux" << "memory" << QString();
}

void TestDM::moduleNamesItsDatasets()
{
    QFETCH(QString, name);
    QFETCH(QString, dataSource);
    QFETCH(QString, kind);
    QFETCH(QString, table);

    // A bare TDM without a connection is enough here: the names, tables and connection names must
    // be in place as soon as the module is constructed.
    TDM dm;
    QCOMPARE(dm.objectName(), QStringLiteral("DM"));
    Dataset* d = dm.dataset(name);
    QVERIFY(d);
    QCOMPARE(d->objectName(), name);
    QCOMPARE(dm.dataSourceName(name), dataSource);
    // The search by source has to return the very same object, so pointers are compared. It is
    // skipped for an empty source, which many queries share and which could not single out one of
    // them.
    if (!dataSource.isEmpty())
        QCOMPARE(dm.datasetBySource(dataSource), d);
    if (kind == QLatin1String("table")) {
        // QVERIFY leaves the function when it fails, so this check keeps the next lines from using
        // a null pointer when the dataset is of another kind than the row says. The connection
        // name is compared because a dataset on a different connection would not see the module's
        // database.
        QVERIFY(dm.table(name));
        QCOMPARE(dm.table(name)->table(), table);
        QCOMPARE(dm.table(name)->connectionName(), dm.connectionName());
    } else if (kind == QLatin1String("query")) {
        QVERIFY(dm.query(name));
        QCOMPARE(dm.query(name)->connectionName(), dm.connectionName());
    } else {
        QVERIFY(dm.memory(name));
    }
}

void TestDM::memoryTablesAtCreation()
{
    TDM dm;
    MemoryTable* aux = dm.TblIndicaAux;
    // This table has to be open and empty right after construction, without anyone opening it; the
    // appends further down rely on that.
    QVERIFY(aux->isOpen());
    QVERIFY(aux->isEmpty());
    for (const char* f : {"ANO", "CONTRATO", "ENTIDADE", "INDICADOR"})
        QVERIFY2(aux->field(QString::fromLatin1(f))->required, f);
    // The expected mask goes through the same conversion as the one in the module. The test
    // therefore pins the source mask and not the form that Formats turns it into.
    QCOMPARE(aux->field(QStringLiteral("MESANO"))->editMask, Formats::inputMask(QStringLiteral("!99/99;1;_")));
    QCOMPARE(aux->indexFields(), (QStringList{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                                              QStringLiteral("INDICADOR")}));
    // It holds rows and keeps them ordered by its index.
    for (const char* ind : {"IPCA", "IGPM"}) {
        // The rows are added in the order IPCA, IGPM. Reading IGPM after first() therefore shows
        // that the index decides the order and not the insertion; the other three index fields are
        // equal in both rows.
        QVERIFY(aux->append());
        aux->setValue(QStringLiteral("ANO"), kAno);
        aux->setValue(QStringLiteral("CONTRATO"), kContrato);
        aux->setValue(QStringLiteral("ENTIDADE"), kEntidade);
        aux->setValue(QStringLiteral("INDICADOR"), QString::fromLatin1(ind));
        QVERIFY(aux->post());
    }
    aux->first();
    QCOMPARE(aux->asString(QStringLiteral("INDICADOR")), QStringLiteral("IGPM"));

    MemoryTable* disp = dm.TblDisponiveis;
    for (const char* f : {"Programados", "Empenhados", "AgendadosU", "AgendadosE", "RegistradosU", "RegistradosE", "PagosU",
                          "PagosE", "Utilizado", "Disponivel", "Contratual", "ProgramadosSem"}) {
        // The null test comes first in the condition, so a missing field fails with its name as
        // the message instead of being dereferenced. These twelve are plain Float fields that hold
        // what is put into them, while the four in the next loop must be calculated.
        const Field* field = disp->field(QString::fromLatin1(f));
        QVERIFY2(field && field->type == FieldType::Float && !field->calculated, f);
    }
    for (const char* f : {"AgendadosT", "RegistradosT", "PagosT", "IRF"}) {
        const Field* field = disp->field(QString::fromLatin1(f));
        QVERIFY2(field && field->calculated, f);
    }
    QVERIFY(disp->field(QStringLiteral("CONTRATO"))->required);
    QVERIFY(disp->field(QStringLiteral("ENTIDADE"))->required);
    QCOMPARE(disp->field(QStringLiteral("IRF"))->displayFormat, QStringLiteral("#,##0.00"));
}

// ---------------------------------------------------------------------------------------------
// Storage through every table dataset

void TestDM::everyTableOpensPostsAndDeletes_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the module itself, so a table dataset added to TDM is covered without
    // touching this test. The cast leaves out the queries and memory tables. Names are stored as
    // QString copies because this module is gone before the first row runs.
    TDM dm;
    for (Dataset* d : dm.datasets())
        if (qobject_cast<TableDataset*>(d))
            QTest::newRow(qPrintable(d->objectName())) << d->objectName();
}

// Takes one new row through append, post, reopen and delete for each table dataset, counting in
// the database after each write. The final check on m.reported shows that none of the steps passed
// an error on.
void TestDM::everyTableOpensPostsAndDeletes()
{
    QFETCH(QString, name);
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(name);
    QVERIFY(t);
    QVERIFY(t->isEmpty());
    QVERIFY(t->append());
    // Key and required columns the new-row rules left empty take the dataset's parameter of the
    // same name (so that the row belongs to the selection) or a sample value.
    for (const Field& f : t->fields()) {
        // Calculated fields cannot be stored, and optional ones may stay empty. A field that
        // append() has already filled is left alone too, such as the REGFORNECE number drawn for a
        // new TblSolicProd row.
        if (f.calculated || !(f.key || f.required) || !t->isNull(f.name))
            continue;
        // The parameter for the LICITACAO column goes by the name liLICITACAO, so the name is
        // mapped before the look-up. With the shared parameters LICITACAO becomes L1, CODIGO P1
        // and SEQ 1. A required column without such a parameter gets sampleValue.
        const QString param = f.name == QLatin1String("LICITACAO") ? QStringLiteral("liLICITACAO") : f.name;
        const QVariant v = t->param(param).isValid() ? t->param(param) : sampleValue(f);
        QVERIFY2(t->setValue(f.name, v), qPrintable(f.name));
    }
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(t->state(), Dataset::State::Browse);
    // The table name is put into the text because SQL placeholders stand for values and not for
    // identifiers.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->table());
    QCOMPARE(m.db.scalar(count).toInt(), 1);
    // Reopening reads the selection again with the same parameters. A row that was stored but lies
    // outside the selection would pass the count above and fail here.
    QVERIFY(t->reopen());
    QCOMPARE(t->recordCount(), 1);
    QVERIFY2(t->remove(), qPrintable(t->lastError().message));
    QCOMPARE(m.db.scalar(count).toInt(), 0);
    QVERIFY(m.reported.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Duplicate keys

void TestDM::duplicateKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Row>("existing");  // sorts first; the one duplicated
    QTest::addColumn<Row>("other");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("locateFields");
    QTest::addColumn<bool>("byEdit");   // false: a new row repeats the key; true: the other row is changed onto it

    const QDate jan5(2026, 1, 5);
    // DATA and NUMORDEM are equal in both rows on purpose. Only NOTAFISCAL tells them apart, so
    // the clash must come from NOTAFISCAL and SEQ, the fields the test later locates by.
    QTest::newRow("payment")
        << "TblPagamentos" << Row{{"NOTAFISCAL", "NF1"}, {"SEQ", 1}, {"DATA", jan5}, {"NUMORDEM", "O1"}}
        << Row{{"NOTAFISCAL", "NF2"}, {"SEQ", 1}, {"DATA", jan5}, {"NUMORDEM", "O1"}} << "Pagamento já cadastrado!"
        << QStringList{"NOTAFISCAL", "SEQ"} << false;
    QTest::newRow("programmed payment")
        << "TblProgramaPG" << Row{{"DATA", QDate(2026, 2, 1)}, {"NUMORDEM", "O1"}}
        << Row{{"DATA", QDate(2026, 3, 1)}, {"NUMORDEM", "O1"}} << "Programação já cadastrada!"
        << QStringList{"DATA", "NUMORDEM"} << false;
    QTest::newRow("invoice tax")
        << "TblTribContrato" << Row{{"NOTAFISCAL", "NF1"}, {"SEQ", 1}, {"TRIBUTO", "COFINS"}}
        << Row{{"NOTAFISCAL", "NF1"}, {"SEQ", 1}, {"TRIBUTO", "ISS"}} << "Tributo já cadastrado!"
        << QStringList{"NOTAFISCAL", "TRIBUTO"} << false;
    QTest::newRow("document path")
        << "tblCaminhos" << Row{{"DESCRICAO", "Contrato"}} << Row{{"DESCRICAO", "Edital"}} << "Caminho já cadastrado!"
        << QStringList{"DESCRICAO"} << false;
    QTest::newRow("event")
        << "TblEventos" << Row{{"DATA", QDate(2026, 1, 10)}, {"ASSUNTO", "Reunião"}}
        << Row{{"DATA", QDate(2026, 1, 11)}, {"ASSUNTO", "Visita"}} << "Evento já cadastrado!"
        << QStringList{"DATA", "ASSUNTO"} << false;
    // The same two rows as the case above, but now the second event is edited onto the date and
    // subject of the first. This covers an update that hits the key, where the case above covers
    // an insert.
    QTest::newRow("event changed onto another")
        << "TblEventos" << Row{{"DATA", QDate(2026, 1, 10)}, {"ASSUNTO", "Reunião"}}
        << Row{{"DATA", QDate(2026, 1, 11)}, {"ASSUNTO", "Visita"}} << "Evento já cadastrado!"
        << QStringList{"DATA", "ASSUNTO"} << true;
    QTest::newRow("resource")
        << "tblRecursos" << Row{{"RECURSO", "Computador"}} << Row{{"RECURSO", "Veículo"}} << "Recurso já cadastrado!"
        << QStringList{"RECURSO"} << false;
    QTest::newRow("amendment")
        << "tblAditivos" << Row{{"ADITIVO", "01"}} << Row{{"ADITIVO", "02"}} << "Aditivo já cadastrado!"
        << QStringList{"ADITIVO"} << false;
    // REGPRODUTO differs between the two rows, and append() draws a new number for the third. The
    // clash therefore comes from LICITACAO and CODIGO within the contract and not from the line
    // number.
    QTest::newRow("same product twice")
        << "TblProdContrato" << Row{{"REGPRODUTO", 7}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}}
        << Row{{"REGPRODUTO", 8}, {"LICITACAO", "L1"}, {"CODIGO", "P2"}}
        << "Produto já cadastrado para este contrato/licitação!" << QStringList{"LICITACAO", "CODIGO"} << false;
    QTest::newRow("product line changed onto another product")
        << "TblProdContrato" << Row{{"REGPRODUTO", 7}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}}
        << Row{{"REGPRODUTO", 8}, {"LICITACAO", "L1"}, {"CODIGO", "P2"}}
        << "Produto já cadastrado para este contrato/licitação!" << QStringList{"LICITACAO", "CODIGO"} << true;
}

// Stores two rows, tries to save a third with the first one's key or to change the second onto it,
// and follows the refusal through: the error kind, the single message, the row shown afterwards,
// the forwarded error and the untouched table.
void TestDM::duplicateKey()
{
    QFETCH(QString, name);
    QFETCH(Row, existing);
    QFETCH(Row, other);
    QFETCH(QString, message);
    QFETCH(QStringList, locateFields);
    QFETCH(bool, byEdit);

    Module m;
    QVERIFY(m.connect());
    // The dataset is fetched before it is opened because its table name is needed for seeding, and
    // both rows must exist when open() reads the selection.
    TableDataset* t = m.dm->table(name);
    QVERIFY(insertRow(m.db, t->table(), existing));
    QVERIFY(insertRow(m.db, t->table(), other));
    QVERIFY(m.open(name));
    QCOMPARE(t->recordCount(), 2);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->table());

    if (byEdit) {
        QVariantList otherValues;
        for (const QString& f : locateFields)
            otherValues << other.value(f);
        // Starts from the row that is not duplicated and gives it the key values of the other.
        // Only the locate fields change, so the remaining columns cannot be what causes the
        // refusal.
        QVERIFY(t->locate(locateFields, otherValues));
        QVERIFY(t->edit());
        for (const QString& f : locateFields)
            QVERIFY(t->setValue(f, existing.value(f)));
    } else {
        // The existing row sorts first, so the cursor is put on the last row before appending. If
        // the dataset merely stayed where it was after the failure, the position check below would
        // notice.
        t->last();
        QVERIFY(t->append());
        m.setContractKey(t);
        // Only fields still empty are filled. Values set by append(), such as a drawn REGPRODUTO,
        // stay as they are, just as they would for a user typing into a new row.
        for (auto it = existing.begin(); it != existing.end(); ++it)
            if (t->isNull(it.key()))
                QVERIFY(t->setValue(it.key(), it.value()));
    }
    QVERIFY(!t->post());

    QCOMPARE(t->lastError().kind, DatasetError::Kind::DuplicateKey);
    // Comparing the whole list also proves that the message appeared once and that no second
    // prompt followed.
    QCOMPARE(m.prompter.texts(), QStringList{message});
    // The row is dropped and the list shows the row that already holds the key.
    QCOMPARE(t->state(), Dataset::State::Browse);
    // With an append, a count of 3 would mean the refused row was still in the list. With an edit,
    // the count shows that the changed row did not vanish.
    QCOMPARE(t->recordCount(), 2);
    QVariantList existingValues;
    for (const QString& f : locateFields)
        existingValues << existing.value(f);
    // The position is noted before locate() moves the cursor. If locate() then ends on the same
    // record number, the dataset was already standing on the row that holds the key.
    const int here = t->recNo();
    QVERIFY(t->locate(locateFields, existingValues));
    QCOMPARE(t->recNo(), here);
    // The error still goes on to the application's translation.
    QCOMPARE(m.reported.size(), 1);
    QCOMPARE(m.reported.first().kind, DatasetError::Kind::DuplicateKey);
    QCOMPARE(m.reported.first().dataset, name);
    // Nothing stored or lost: both rows as they were.
    QCOMPARE(m.db.scalar(count).toInt(), 2);
    // Builds one condition per column, with the values in the same order as the placeholders. For
    // the document path this gives ANO = ? AND CONTRATO = ? AND ENTIDADE = ? AND DESCRICAO = ?
    // with four values. Each original row must be found exactly once, which also shows that a
    // refused edit left the other row with its old key.
    for (const Row& r : {existing, other}) {
        QStringList where{QStringLiteral("ANO = ?"), QStringLiteral("CONTRATO = ?"), QStringLiteral("ENTIDADE = ?")};
        QVariantList values{kAno, kContrato, kEntidade};
        for (auto it = r.begin(); it != r.end(); ++it) {
            where << it.key() + QStringLiteral(" = ?");
            values << it.value();
        }
        QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t->table(), where.join(QStringLiteral(" AND "))),
                             values).toInt(), 1);
    }
}

void TestDM::keyChangeMovesTheRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("newValue");

    // In each case the changed field is part of what identifies the row, so the update must look
    // for the old value while writing the new one. Text and date keys are both covered.
    QTest::newRow("amendment number") << "tblAditivos" << Row{{"ADITIVO", "01"}} << "ADITIVO" << QVariant("05");
    QTest::newRow("event date") << "TblEventos" << Row{{"DATA", QDate(2026, 1, 10)}, {"ASSUNTO", "Reunião"}} << "DATA"
                                << QVariant(QDate(2026, 2, 20));
    QTest::newRow("adjustment indicator") << "TblReajustes" << Row{{"DATA", QDate(2026, 1, 10)}, {"INDICADOR", "IPCA"}}
                                          << "INDICADOR" << QVariant("IGPM");
}

// Changes a key field of the only row, then changes it back. The total, the count under the new
// key and the count under the old key together tell a moved row (1, 1, 0) from a copied one (2, 1,
// 1) and from an unchanged one (1, 0, 1).
void TestDM::keyChangeMovesTheRow()
{
    QFETCH(QString, name);
    QFETCH(Row, row);
    QFETCH(QString, field);
    QFETCH(QVariant, newValue);

    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.dm->table(name);
    QVERIFY(insertRow(m.db, t->table(), row));
    QVERIFY(m.open(name));
    QVERIFY(t->edit());
    QVERIFY(t->setValue(field, newValue));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    const QString select = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t->table(), field);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->table())).toInt(), 1);
    QCOMPARE(m.db.scalar(select, {newValue}).toInt(), 1);
    QCOMPARE(m.db.scalar(select, {row.value(field)}).toInt(), 0);
    // A later change finds the row under its new key.
    QVERIFY(t->edit());
    QVERIFY(t->setValue(field, row.value(field)));
    QVERIFY(t->post());
    QCOMPARE(m.db.scalar(select, {row.value(field)}).toInt(), 1);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->table())).toInt(), 1);
}

// ---------------------------------------------------------------------------------------------
// Before-post rules

void TestDM::beforePostDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Row>("given");     // values the row is saved with besides the contract key
    QTest::addColumn<QString>("field");  // left empty
    QTest::addColumn<QVariant>("stored");

    // An empty Row means that only the contract key is typed in. The first four cases save the
    // same kind of contract row and each look at another column, so a failure names the default
    // that is missing.
    QTest::newRow("contract unit") << "tblRegistros" << Row{} << "UNIDADENEGOCIO" << QVariant("Não definida");
    QTest::newRow("contract phase") << "tblRegistros" << Row{} << "ATIVO" << QVariant(0);
    QTest::newRow("contract document on file") << "tblRegistros" << Row{} << "ORIGINAL" << QVariant("1");
    QTest::newRow("contract saved at") << "tblRegistros" << Row{} << "ATUALIZADOEM" << QVariant(kNow);
    QTest::newRow("amendment number") << "tblAditivos" << Row{} << "ADITIVO" << QVariant("N/A");
    QTest::newRow("amendment computed") << "tblAditivos" << Row{{"ADITIVO", "01"}} << "COMPUTADO" << QVariant(0);
    QTest::newRow("event date") << "TblEventos" << Row{{"ASSUNTO", "Visita"}} << "DATA" << QVariant(kNow.date());
    QTest::newRow("event subject") << "TblEventos" << Row{{"DATA", QDate(2026, 1, 3)}} << "ASSUNTO" << QVariant("N/C");
    QTest::newRow("adjustment indicator") << "TblReajustes" << Row{{"DATA", QDate(2026, 1, 3)}} << "INDICADOR" << QVariant("N/C");
    // This default is a full date and time, as is ATUALIZADOEM, while the event date takes only
    // the day. The test chooses its comparison by the type given here, so the QVariant must hold
    // the right one.
    QTest::newRow("guarantee identity") << "tblGarantias" << Row{} << "SEQUENCIA" << QVariant(kNow);
    QTest::newRow("shipment number") << "TblEmbarque" << Row{} << "NUMERO" << QVariant(1);
}

void TestDM::beforePostDefaults()
{
    QFETCH(QString, name);
    QFETCH(Row, given);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);

    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(name);
    QVERIFY(t);
    QVERIFY(t->append());
    m.setContractKey(t);
    for (auto it = given.begin(); it != given.end(); ++it)
        QVERIFY(t->setValue(it.key(), it.value()));
    // Clearing comes after the other values because append() may have filled the field already.
    // The value found in the table must then come from the rule that runs on post and not from the
    // new-row defaults.
    QVERIFY(t->clearValue(field));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    // The contract key alone is enough to find the row, since the table holds only the one just
    // saved.
    const QVariant read = m.db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?")
                                          .arg(field, t->table()),
                                      {kAno, kContrato, kEntidade});
    // An invalid value means that no row came back, a null one that the column was left empty.
    // Both must be ruled out first, because converting them to text would hide the difference.
    QVERIFY(read.isValid() && !read.isNull());
    // The column may come back in another type than the expected value, so both sides are
    // converted to the expected one. Numbers and text are compared as text: an ATIVO of 0 matches
    // as "0".
    if (stored.typeId() == QMetaType::QDateTime)
        QCOMPARE(read.toDateTime(), stored.toDateTime());
    else if (stored.typeId() == QMetaType::QDate)
        QCOMPARE(read.toDate(), stored.toDate());
    else
        QCOMPARE(read.toString(), stored.toString());
}

void TestDM::savingAgainOnlyMovesTheTimestamp()
{
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("tblRegistros"));
    QVERIFY(t->append());
    m.setContractKey(t);
    t->setValue(QStringLiteral("TOTALCT"), QStringLiteral("1000"));
    QVERIFY(t->post());
    const QString select = QStringLiteral(
        "SELECT UNIDADENEGOCIO, ATIVO, ORIGINAL, ATUALIZADOEM, VALOR, TOTALCT FROM REGISTRO WHERE CONTRATO = ?");
    // One hour on, 11:20:30. The clock is moved between the two saves, so the stored time shows
    // which save wrote it last.
    const QDateTime later = kNow.addSecs(3600);
    Clock::setFixed(later);
    // Nothing is changed between edit and post. The save must still write the timestamp, so a
    // dataset that skipped rows without changes would fail here.
    QVERIFY(t->edit());
    QVERIFY(t->post());
    // A single query reads the row because scalar returns one value per call. The columns are read
    // by position, so the indexes 0 to 5 below follow the order of the select list.
    QSqlQuery q(m.db.connect());
    q.prepare(select);
    q.addBindValue(kContrato);
    QVERIFY(q.exec() && q.next());
    // The defaults given at the first save have to survive the second one; the rule fills empty
    // fields and must not reset filled ones.
    QCOMPARE(q.value(0).toString(), QStringLiteral("Não definida"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(3).toDateTime(), later);
    // The stored VALOR is never written: the balance under that name is calculated.
    QVERIFY(q.value(4).isNull());
    QCOMPARE(Money::parse(q.value(5).toString())->format(), QStringLiteral("1,000.00"));
}

void TestDM::unnamedResourceIsNotStored()
{
    Module m;
    QVERIFY(m.connect());
    QVERIFY(insertRow(m.db, QStringLiteral("RECURSOS"), Row{{"RECURSO", "Computador"}, {"QUANTIDADE", 2}}));
    TableDataset* t = m.open(QStringLiteral("tblRecursos"));
    QVERIFY(t);
    // A new row without a name: nothing stored, nothing shown, no message.
    QVERIFY(t->append());
    m.setContractKey(t);
    t->setValue(QStringLiteral("QUANTIDADE"), 5);
    // The post reports success although nothing is written: leaving the name empty counts as
    // giving up the row, not as an error. The record count of 1 shows that the new row has also
    // left the list.
    QVERIFY(t->post());
    QCOMPARE(t->state(), Dataset::State::Browse);
    QCOMPARE(t->recordCount(), 1);
    // An existing row whose name is cleared keeps its stored values.
    t->first();
    QVERIFY(t->edit());
    QVERIFY(t->setValue(QStringLiteral("RECURSO"), QString()));
    t->setValue(QStringLiteral("QUANTIDADE"), 9);
    // Again a successful post without a write. The pending changes are dropped as a whole, so the
    // quantity goes back from 9 to 2 along with the name, in the dataset as well as in the table.
    QVERIFY(t->post());
    QCOMPARE(t->asString(QStringLiteral("RECURSO")), QStringLiteral("Computador"));
    QCOMPARE(t->asInteger(QStringLiteral("QUANTIDADE")), 2);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM RECURSOS")).toInt(), 1);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT QUANTIDADE FROM RECURSOS")).toInt(), 2);
    QVERIFY(m.prompter.shown().isEmpty());
    QVERIFY(m.reported.isEmpty());
}

void TestDM::priceAdjustmentIndex()
{
    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(QStringLiteral("TblReajustes"));
    QVERIFY(t->append());
    m.setContractKey(t);
    t->setValue(QStringLiteral("DATA"), QDate(2026, 4, 1));
    t->setValue(QStringLiteral("INDICADOR"), QStringLiteral("IPCA"));
    t->setValue(QStringLiteral("PERCENTUAL"), 3.5);
    QVERIFY(t->post());
    // The index is the percentage divided by 100: 3.5 gives 0.035. QCOMPARE compares doubles with
    // a small tolerance, so the division need not be exact to the last bit.
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT INDICE FROM REAJUSTES")).toDouble(), 0.035);
    // Rewritten on every save, whatever was typed into it.
    QVERIFY(t->edit());
    // The typed 7 must lose against the value derived from the percentage, 10 / 100 = 0.1. The
    // display check then shows the four decimals of the field's format.
    t->setValue(QStringLiteral("PERCENTUAL"), 10);
    t->setValue(QStringLiteral("INDICE"), 7);
    QVERIFY(t->post());
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT INDICE FROM REAJUSTES")).toDouble(), 0.1);
    QCOMPARE(t->displayText(QStringLiteral("INDICE")), QStringLiteral("0.1000"));
}

// ---------------------------------------------------------------------------------------------
// Counters of the settings row

void TestDM::countersStayOneBelowTheNumberGiven()
{
    Module m;
    QVERIFY(m.connect());
    // Both counters start at 41 but are separate columns, so draws from one must not move the
    // other. A draw raises the counter by one and gives out the number above the stored value: 41
    // is stored as 42 and the row receives 43.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE CONFIGURA SET REGPRODUTO = 41, REGFORNECE = 41, RAZAO = 'Minha Empresa'")));
    TableDataset* lines = m.open(QStringLiteral("TblProdContrato"));
    QVERIFY(lines);
    QVERIFY(lines->append());
    QCOMPARE(lines->asInteger(QStringLiteral("REGPRODUTO")), 43);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT REGPRODUTO FROM CONFIGURA")).toInt(), 42);
    // Cancelling does not give the number back. The next row gets 44 and the counter stands at 43,
    // so gaps in the numbering are normal.
    lines->cancel();
    QVERIFY(lines->append());
    QCOMPARE(lines->asInteger(QStringLiteral("REGPRODUTO")), 44);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT REGPRODUTO FROM CONFIGURA")).toInt(), 43);

    TableDataset* requests = m.open(QStringLiteral("TblSolicProd"));
    QVERIFY(requests);
    QVERIFY(requests->append());
    // The first draw from the second counter gives 43 again, which shows that the two draws above
    // did not touch it. The same new-row step also sets the request date.
    QCOMPARE(requests->asInteger(QStringLiteral("REGFORNECE")), 43);
    QCOMPARE(requests->asDate(QStringLiteral("DATA")), kNow.date());
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT REGFORNECE FROM CONFIGURA")).toInt(), 42);
    // Drawing a number writes nothing else of the settings row.
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")).toInt(), 1);
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("Minha Empresa"));
    // An empty counter counts as 0.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE CONFIGURA SET REGFORNECE = NULL")));
    // Starting from 0, the counter is stored as 1 and the number given is 2, by the same rule as
    // above.
    QCOMPARE(drawSettingsCounter(m.dm->database(), QStringLiteral("REGFORNECE")), std::optional<qint64>(2));
    // A column name is never taken as SQL.
    QString error;
    // The text would be two assignments if it were placed in an UPDATE. The draw has to refuse it,
    // return no value and fill the error text; RAZAO is read afterwards to show that nothing ran.
    QVERIFY(!drawSettingsCounter(m.dm->database(), QStringLiteral("REGFORNECE = 0, RAZAO"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT RAZAO FROM CONFIGURA")).toString(), QStringLiteral("Minha Empresa"));
}

void TestDM::failedDrawLeavesRequestWithoutNumber()
{
    Module m;
    QVERIFY(m.connect());
    // Without the settings row there is no counter to draw from.
    QVERIFY(m.db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    TableDataset* requests = m.open(QStringLiteral("TblSolicProd"));
    QVERIFY(requests);
    // append() still succeeds, but the new-row step sets neither the number nor the date: the two
    // are filled together or not at all.
    QVERIFY(requests->append());
    QVERIFY(requests->isNull(QStringLiteral("REGFORNECE")));
    QVERIFY(requests->isNull(QStringLiteral("DATA")));
    // The remaining identifying columns are filled so that the refusal is down to the missing
    // number. The test relies on the error naming REGFORNECE, although DATA is empty too.
    m.setContractKey(requests);
    requests->setValue(QStringLiteral("REGPRODUTO"), 1);
    requests->setValue(QStringLiteral("LICITACAO"), QStringLiteral("L1"));
    requests->setValue(QStringLiteral("CODIGO"), QStringLiteral("P1"));
    QVERIFY(!requests->post());
    QCOMPARE(requests->lastError().kind, DatasetError::Kind::RequiredField);
    QCOMPARE(requests->lastError().field, QStringLiteral("REGFORNECE"));
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM SOLICPROD")).toInt(), 0);
    // The settings row is not brought back by the draw.
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")).toInt(), 0);
}

void TestDM::countersFromTwoConnectionsNeverRepeat()
{
    TestDatabase db;
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET REGFORNECE = 41")));
    // With 60 draws each, the two threads take 120 numbers from a counter at 41. They must be 43
    // to 162, and the counter must end at 41 + 120 = 161, one below the last number given.
    const int each = 60;
    Drawer a(db.path(), each, QStringLiteral("drawer-a"));
    Drawer b(db.path(), each, QStringLiteral("drawer-b"));
    a.start();
    b.start();
    // wait() blocks until the thread has finished, and this also makes its lists readable here.
    // Both waits come before any check of the results, since destroying a QThread that is still
    // running aborts the program.
    QVERIFY(a.wait());
    QVERIFY(b.wait());
    QVERIFY2(a.failures.isEmpty(), qPrintable(a.failures.join(u'\n')));
    QVERIFY2(b.failures.isEmpty(), qPrintable(b.failures.join(u'\n')));
    QSet<qint64> given;
    // Checking while inserting lets the failure message name the repeated number; a comparison of
    // sizes alone would only say that one exists.
    for (qint64 n : a.numbers + b.numbers) {
        QVERIFY2(!given.contains(n), qPrintable(QString::number(n)));
        given.insert(n);
    }
    // Exactly the numbers after the counter, and the counter one below the last of them.
    QCOMPARE(given.size(), 2 * each);
    // Having 120 different numbers is not enough, since a skipped one would go unnoticed. Looking
    // up each number from 43 to 162 proves that there are no gaps.
    for (qint64 n = 43; n < 43 + 2 * each; ++n)
        QVERIFY(given.contains(n));
    QCOMPARE(db.scalar(QStringLiteral("SELECT REGFORNECE FROM CONFIGURA")).toLongLong(), 41 + 2 * each);
}

// ---------------------------------------------------------------------------------------------
// Calculated fields

void TestDM::roundingOfRequestValues_data()
{
    // The factors are passed as text so that they stay exact decimals. As a binary double 2.135
    // has no exact form, and the halves tested here would be decided by the representation error.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("value");

    // A tie goes to the even last digit: 2.125 becomes 2.12 because 2 is even, and 2.135 becomes
    // 2.14 because 3 is odd. Both would end in the same way only under a different rule, so the
    // pair is needed.
    QTest::newRow("half to even, down") << "2.125" << "1" << "2.12";
    QTest::newRow("half to even, up") << "2.135" << "1" << "2.14";
    QTest::newRow("just above half") << "0.005" << "425.002" << "2.13";  // 2.12501: never rounded to 4 decimals first
    // The exact product is 1.109889, which is not a tie and simply rounds up to 1.11. The negative
    // case below checks that a tie goes to the even digit on that side of zero as well.
    QTest::newRow("three decimals times three") << "0.333" << "3.333" << "1.11";
    QTest::newRow("negative half") << "-2.125" << "1" << "-2.12";
}

void TestDM::roundingOfRequestValues()
{
    QFETCH(QString, unit);
    QFETCH(QString, quantity);
    QFETCH(QString, value);
    // The second argument is the requested quantity and the third the supplied one. Passing the
    // same number for both means that the two results must agree, so one expected value serves
    // both.
    const ContractFields::RequestValues r =
        ContractFields::requestValues(unit, quantity, quantity);
    // vlSolicita may hold no value, so it is checked before it is dereferenced. Without a
    // requested quantity it must be empty and not zero, while vlFornecida has a value in either
    // case.
    QVERIFY(r.vlSolicita);
    QCOMPARE(r.vlSolicita->format(), value);
    QCOMPARE(r.vlFornecida.format(), value);
    // No requested quantity: only the supplied value.
    const ContractFields::RequestValues none = ContractFields::requestValues(unit, QVariant(), quantity);
    QVERIFY(!none.vlSolicita);
    QCOMPARE(none.vlFornecida.format(), value);
}

void TestDM::commitmentNoteKind_data()
{
    QTest::addColumn<QString>("evento");
    QTest::addColumn<QString>("tipo");
    // An empty movement counts as C, like a creation or a reinforcement, and only an annulment
    // gives D. Blanks around the word are ignored but letter case is not, so ANULAÇÃO falls among
    // the unknown texts and gives an empty kind.
    QTest::newRow("empty") << "" << "C";
    QTest::newRow("creation") << "Criação" << "C";
    QTest::newRow("reinforcement padded") << " Reforço  " << "C";
    QTest::newRow("annulment padded") << "  Anulação " << "D";
    QTest::newRow("annulment") << "Anulação" << "D";
    QTest::newRow("other text") << "Estorno" << "";
    QTest::newRow("other case") << "ANULAÇÃO" << "";
}

void TestDM::commitmentNoteKind()
{
    QFETCH(QString, evento);
    QFETCH(QString, tipo);
    QCOMPARE(ContractFields::commitmentNoteKind(evento), tipo);
}

void TestDM::calculatedFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("seed");  // statements run first
    QTest::addColumn<Row>("row");          // the dataset's row, stored through SQL
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");  // asString of the calculated field

    // Type S subtracts the amendment from the contract value, 1000 - 250 = 750, and type A adds
    // it, 1000 + 250.5 = 1250.5. Without a type the result is empty, even though the third case
    // has 5 stored in the VALOR column: the calculated field hides it.
    QTest::newRow("amendment suppression") << "tblAditivos" << QStringList{}
                                           << Row{{"ADITIVO", "01"}, {"TIPO", "S"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 250}}
                                           << "VALOR" << "750";
    QTest::newRow("amendment addition") << "tblAditivos" << QStringList{}
                                        << Row{{"ADITIVO", "01"}, {"TIPO", "A"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 250.5}}
                                        << "VALOR" << "1250.5";
    QTest::newRow("amendment without type") << "tblAditivos" << QStringList{}
                                            << Row{{"ADITIVO", "01"}, {"VLCONTRATUAL", 1000}, {"VLADITIVO", 250}, {"VALOR", 5}}
                                            << "VALOR" << "";
    QTest::newRow("inspector") << "tblGestorContrato" << QStringList{} << Row{{"RESPONSAVEL", "Ana"}, {"TIPO", "F"}}
                               << "DESCREVETIPO" << "Fiscal";
    QTest::newRow("manager without type") << "tblGestorContrato" << QStringList{} << Row{{"RESPONSAVEL", "Ana"}}
                                          << "DESCREVETIPO" << "Gestor";
    // One person seeded for the look-ups by RESPONSAVEL. The rows for Ana must find the mail,
    // registration and mobile, and the row for Bia must show empty text rather than Ana's data or
    // an error.
    const QStringList person{QStringLiteral("INSERT INTO RESPONSAVEIS (RESPONSAVEL, FUNCAO, TELEFONE, RAMAL, EMAIL, MATRICULA, "
                                            "CELULAR) VALUES ('Ana', 'Fiscal de obras', '3333-0000', '21', 'ana@x.br', 'M-7', "
                                            "'9999-0000')")};
    QTest::newRow("manager mail") << "tblGestorContrato" << person << Row{{"RESPONSAVEL", "Ana"}} << "EMAIL" << "ana@x.br";
    QTest::newRow("manager registration") << "tblGestorContrato" << person << Row{{"RESPONSAVEL", "Ana"}} << "MATRICULA"
                                          << "M-7";
    QTest::newRow("manager mobile") << "tblGestorContrato" << person << Row{{"RESPONSAVEL", "Ana"}} << "CELULAR"
                                    << "9999-0000";
    QTest::newRow("unknown manager") << "tblGestorContrato" << person << Row{{"RESPONSAVEL", "Bia"}} << "EMAIL" << "";
    QTest::newRow("unit code") << "tblComposicao"
                               << QStringList{QStringLiteral("INSERT INTO UNIDADENEGOCIO (UNIDADE, CODIGOUNIDADE) VALUES ('Sede', 'SD01')")}
                               << Row{{"ITEM", "Obra"}, {"UNIDADEGESTORA", "Sede"}} << "CODIGOUNIDADE" << "SD01";
    QTest::newRow("unknown unit") << "tblComposicao" << QStringList{} << Row{{"ITEM", "Obra"}, {"UNIDADEGESTORA", "Filial"}}
                                  << "CODIGOUNIDADE" << "";
    QTest::newRow("annulment with blanks") << "TblNotaEmpenho" << QStringList{}
                                           << Row{{"NUMERO", "2026NE1"}, {"EVENTO", "  Anulação "}} << "TIPO" << "D";
    QTest::newRow("note without movement") << "TblNotaEmpenho" << QStringList{} << Row{{"NUMERO", "2026NE1"}} << "TIPO" << "C";
    QTest::newRow("apostille variation") << "TblApostilamento" << QStringList{} << Row{{"REFERENTE", "2026"}, {"STATUS", "V"}}
                                         << "DSTATUS" << "Variação do valor contratual";
    QTest::newRow("apostille commitment") << "TblApostilamento" << QStringList{} << Row{{"REFERENTE", "2026"}, {"STATUS", "E"}}
                                          << "DSTATUS" << "Empenho de dotação orçamentária suplementar";
    QTest::newRow("apostille unknown") << "TblApostilamento" << QStringList{} << Row{{"REFERENTE", "2026"}, {"STATUS", "X"}}
                                       << "DSTATUS" << "";
    // The total is rate times value: 5.25 x 100 = 525. A missing rate gives 0 and not an empty
    // field, unlike the amendment without a type.
    QTest::newRow("shipment total") << "TblEmbarque" << QStringList{} << Row{{"NUMERO", 1}, {"TAXA", 5.25}, {"VALOR", 100}}
                                    << "VALORTOTAL" << "525";
    QTest::newRow("shipment without rate") << "TblEmbarque" << QStringList{} << Row{{"NUMERO", 1}, {"VALOR", 100}}
                                           << "VALORTOTAL" << "0";
    // 5 percent of 1000 is 50. The column VALOR is seeded with 1, a value the calculation cannot
    // give, so it is clear which of the two is shown and, after a save, which is stored.
    QTest::newRow("invoice tax") << "TblTribContrato" << QStringList{}
                                 << Row{{"NOTAFISCAL", "NF1"}, {"SEQ", 1}, {"TRIBUTO", "ISS"}, {"PERCENTUAL", 5}, {"BASECALCULO", 1000},
                                        {"VALOR", 1}}
                                 << "VALOR" << "50";
    // No statement seeds the phase, so the case relies on the test database already having number
    // 999 in its FASES table. Number 5 has no entry there and gives an empty name.
    QTest::newRow("phase name") << "TblAcoFases" << QStringList{} << Row{{"NUMERO", 999}, {"DATA", QDate(2026, 1, 2)}} << "FASE"
                                << "Contrato SUSPENSO";
    QTest::newRow("unknown phase") << "TblAcoFases" << QStringList{} << Row{{"NUMERO", 5}, {"DATA", QDate(2026, 1, 2)}} << "FASE"
                                   << "";
    // Two entities each with a contact of the same name: the contract's entity decides.
    const QStringList contacts{
        QStringLiteral("INSERT INTO CONTATOS (NOME, ENTIDADE, TELEFONE, EMAIL) VALUES ('Maria', 'Outra SA', '1111', 'maria@outra.br')"),
        QStringLiteral("INSERT INTO CONTATOS (NOME, ENTIDADE, TELEFONE, EMAIL) VALUES ('Maria', 'Ação Ltda', '2222', 'maria@acao.br')")};
    QTest::newRow("contact of the entity, phone") << "TblContatoReg" << contacts << Row{{"CONTATO", "Maria"}} << "TELEFONE" << "2222";
    QTest::newRow("contact of the entity, mail") << "TblContatoReg" << contacts << Row{{"CONTATO", "Maria"}} << "EMAIL"
                                                 << "maria@acao.br";
    QTest::newRow("contact of another entity only") << "TblContatoReg" << QStringList{contacts.first()}
                                                    << Row{{"CONTATO", "Maria"}} << "TELEFONE" << "";
    // The values are rounded to cents and then shown with four decimals. Requested: 2.125 x 1 =
    // 2.125, a tie that goes to 2.1200. Supplied: 2.125 x 3 = 6.375, a tie that goes to the even
    // digit, 6.3800.
    const Row request{{"REGPRODUTO", 1}, {"REGFORNECE", 1}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"DATA", QDate(2026, 1, 2)},
                      {"VALORUNIT", "2.125"}, {"SOLICITADA", 1}, {"FORNECIDA", 3}};
    QTest::newRow("requested value rounded half to even") << "TblSolicProd" << QStringList{} << request << "VLSOLICITA" << "2.1200";
    QTest::newRow("supplied value rounded") << "TblSolicProd" << QStringList{} << request << "VLFORNECIDA" << "6.3800";
}

void TestDM::calculatedFields()
{
    QFETCH(QString, name);
    QFETCH(QStringList, seed);
    QFETCH(Row, row);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    Module m;
    QVERIFY(m.connect());
    // The registers are seeded before the dataset is opened, because the calculated fields take
    // their look-up values while the rows are read.
    for (const QString& s : seed)
        QVERIFY(m.db.exec(s));
    TableDataset* t = m.dm->table(name);
    QVERIFY(insertRow(m.db, t->table(), row));
    QVERIFY(m.open(name));
    QCOMPARE(t->recordCount(), 1);
    QVERIFY(t->field(field)->calculated);
    QCOMPARE(t->asString(field), expected);
    // Saving the row keeps a stored column of the same name as it was read.
    if (!t->field(field)->shadowsColumn)
        return;
    const QVariant before = m.db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(field, t->table()));
    QVERIFY(t->edit());
    QVERIFY(t->post());
    QCOMPARE(m.db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(field, t->table())), before);
}

void TestDM::indicatorTypeFollowsTheContract()
{
    Module m;
    QVERIFY(m.connect());
    QVERIFY(insertRow(m.db, QStringLiteral("REGISTRO"), Row{{"TIPO", "Serviços"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("INDICACONTRATO"), Row{{"INDICADOR", "IPCA"}, {"MESANO", "01/03"}}));
    // The contract has to be open first, since the indicator's TIPO is taken from the current row
    // of tblRegistros and not from a query of its own.
    QVERIFY(m.open(QStringLiteral("tblRegistros")));
    TableDataset* ind = m.open(QStringLiteral("tblIndicaContrato"));
    QCOMPARE(ind->asString(QStringLiteral("TIPO")), QStringLiteral("Serviços"));
    // Closing the contract takes the source away, although the REGISTRO row is still in the
    // database. After the refresh TIPO must be empty, which shows that the value was not kept from
    // before.
    m.dm->tblRegistros->close();
    QVERIFY(ind->refresh());
    QCOMPARE(ind->asString(QStringLiteral("TIPO")), QString());
}

void TestDM::productLineFiguresAndRefreshAfterRequests()
{
    Module m;
    QVERIFY(m.connect());
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, UNIDADE, NCM, VALORBASE) "
                                     "VALUES ('P1', 'Papel A4', 'CX', '4802.56', 20.5)")));
    QVERIFY(insertRow(m.db, QStringLiteral("PRODCONTRATO"),
                      Row{{"REGPRODUTO", 7}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"VALORUNIT", "2.125"}, {"QUANTIDADE", 10}}));
    // Requests totalling 6, of which 4 were supplied, at a mean price of 2.000.
    QVERIFY(insertRow(m.db, QStringLiteral("SOLICPROD"),
                      Row{{"REGPRODUTO", 7}, {"REGFORNECE", 1}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"DATA", QDate(2026, 1, 2)},
                          {"VALORUNIT", "1.5"}, {"SOLICITADA", 4}, {"FORNECIDA", 4}}));
    // FORNECIDA is left out and counts as 0. The mean price is the plain average of the unit
    // values, (1.5 + 2.5) / 2 = 2.000, not weighted by quantity.
    QVERIFY(insertRow(m.db, QStringLiteral("SOLICPROD"),
                      Row{{"REGPRODUTO", 7}, {"REGFORNECE", 2}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"DATA", QDate(2026, 1, 3)},
                          {"VALORUNIT", "2.5"}, {"SOLICITADA", 2}}));
    TableDataset* lines = m.open(QStringLiteral("TblProdContrato"));
    QVERIFY(lines);
    // Reads from the current row of the lines at the moment of the call. The same calls can
    // therefore be repeated after a request is saved, without moving the cursor or reopening.
    auto figure = [&](const char* f) { return lines->asString(QString::fromLatin1(f)); };
    QCOMPARE(figure("DESCRICAO"), QStringLiteral("Papel A4"));
    QCOMPARE(figure("UNIDADE"), QStringLiteral("CX"));
    QCOMPARE(figure("NCM"), QStringLiteral("4802.56"));
    QCOMPARE(lines->asFloat(QStringLiteral("VLBASE")), 20.5);
    QCOMPARE(figure("FORNECIDO"), QStringLiteral("4.0000"));
    // SOLICITADO is what was requested and not yet supplied, 6 - 4 = 2. QTRESTAC is what the line
    // still allows, 10 - 6 = 4.
    QCOMPARE(figure("SOLICITADO"), QStringLiteral("2.0000"));
    QCOMPARE(figure("QTRESTAC"), QStringLiteral("4.0000"));
    QCOMPARE(figure("VLFORNECIDO"), QStringLiteral("8.0000"));   // 4 x 2.000
    QCOMPARE(figure("VLSOLICITA"), QStringLiteral("4.0000"));    // 2.000 x 2
    QCOMPARE(figure("VLTOTAL"), QStringLiteral("12.0000"));
    QCOMPARE(figure("VLQTDADE"), QStringLiteral("21.2500"));     // 2.125 x 10
    QCOMPARE(figure("VLRESTAC"), QStringLiteral("8.5000"));      // 2.125 x 4

    // A request saved through the module is counted in its line at once.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE CONFIGURA SET REGFORNECE = 10")));
    TableDataset* requests = m.open(QStringLiteral("TblSolicProd"));
    QVERIFY(requests);
    QCOMPARE(requests->recordCount(), 2);
    QVERIFY(requests->append());
    m.setContractKey(requests);
    requests->setValue(QStringLiteral("REGPRODUTO"), 7);
    requests->setValue(QStringLiteral("LICITACAO"), QStringLiteral("L1"));
    requests->setValue(QStringLiteral("CODIGO"), QStringLiteral("P1"));
    // A unit value of 2 keeps the mean price at 2.000, and the checks that follow look at
    // quantities alone. The totals become 9 requested and 5 supplied.
    requests->setValue(QStringLiteral("VALORUNIT"), QStringLiteral("2"));
    requests->setValue(QStringLiteral("SOLICITADA"), 3);
    requests->setValue(QStringLiteral("FORNECIDA"), 1);
    QVERIFY2(requests->post(), qPrintable(requests->lastError().message));
    // No refresh of the lines is called here; saving the request must bring it about. The
    // outstanding quantity is 9 - 5 = 4 and the rest 10 - 9 = 1. Removing the request brings the
    // first figures back in the same way.
    QCOMPARE(figure("FORNECIDO"), QStringLiteral("5.0000"));
    QCOMPARE(figure("SOLICITADO"), QStringLiteral("4.0000"));
    QCOMPARE(figure("QTRESTAC"), QStringLiteral("1.0000"));
    QVERIFY(requests->remove());
    QCOMPARE(figure("FORNECIDO"), QStringLiteral("4.0000"));
    QCOMPARE(figure("QTRESTAC"), QStringLiteral("4.0000"));
}

// The registers behind the look-ups are read once for all the rows of a reading: every row still
// gets its own values, and a refresh reads the registers again.
void TestDM::lookUpsFollowChangesAfterRefresh()
{
    Module m;
    QVERIFY(m.connect());
    for (const char* sql : {"INSERT INTO RESPONSAVEIS (RESPONSAVEL, EMAIL) VALUES ('Ana', 'ana@x.br')",
                            "INSERT INTO RESPONSAVEIS (RESPONSAVEL, EMAIL) VALUES ('Bia', 'bia@x.br')",
                            "INSERT INTO UNIDADENEGOCIO (UNIDADE, CODIGOUNIDADE) VALUES ('Sede', 'SD01')",
                            "INSERT INTO UNIDADENEGOCIO (UNIDADE, CODIGOUNIDADE) VALUES ('Filial', 'FL01')",
                            "INSERT INTO CONTATOS (NOME, ENTIDADE, TELEFONE) VALUES ('Maria', 'Outra SA', '1111')",
                            "INSERT INTO CONTATOS (NOME, ENTIDADE, TELEFONE) VALUES ('Maria', 'Ação Ltda', '2222')",
                            "INSERT INTO CONTATOS (NOME, ENTIDADE, TELEFONE) VALUES ('José', 'Ação Ltda', '3333')",
                            "INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES ('P1', 'Papel A4')",
                            "INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES ('P2', 'Caneta')"})
        QVERIFY2(m.db.exec(QString::fromUtf8(sql)), sql);
    QVERIFY(insertRow(m.db, QStringLiteral("GESTORCONTRATO"), Row{{"RESPONSAVEL", "Ana"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("GESTORCONTRATO"), Row{{"RESPONSAVEL", "Bia"}}));
    // Caio has no entry in RESPONSAVEIS. With the registers read once for all rows, this row would
    // show it if a value from the previous row were carried over.
    QVERIFY(insertRow(m.db, QStringLiteral("GESTORCONTRATO"), Row{{"RESPONSAVEL", "Caio"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("COMPOSICAO2"), Row{{"ITEM", "Obra"}, {"UNIDADEGESTORA", "Sede"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("COMPOSICAO2"), Row{{"ITEM", "Projeto"}, {"UNIDADEGESTORA", "Filial"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("CONTATOREG"), Row{{"CONTATO", "Maria"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("CONTATOREG"), Row{{"CONTATO", "José"}}));
    QVERIFY(insertRow(m.db, QStringLiteral("ACOFASES"), Row{{"NUMERO", 0}, {"DATA", QDate(2026, 1, 2)}}));
    QVERIFY(insertRow(m.db, QStringLiteral("ACOFASES"), Row{{"NUMERO", 999}, {"DATA", QDate(2026, 2, 3)}}));
    QVERIFY(insertRow(m.db, QStringLiteral("PRODCONTRATO"),
                      Row{{"REGPRODUTO", 7}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"VALORUNIT", 2}, {"QUANTIDADE", 10}}));
    QVERIFY(insertRow(m.db, QStringLiteral("PRODCONTRATO"),
                      Row{{"REGPRODUTO", 8}, {"LICITACAO", "L1"}, {"CODIGO", "P2"}, {"VALORUNIT", 1}, {"QUANTIDADE", 5}}));
    QVERIFY(insertRow(m.db, QStringLiteral("SOLICPROD"),
                      Row{{"REGPRODUTO", 7}, {"REGFORNECE", 1}, {"LICITACAO", "L1"}, {"CODIGO", "P1"}, {"DATA", QDate(2026, 1, 2)},
                          {"VALORUNIT", 2}, {"SOLICITADA", 4}, {"FORNECIDA", 1}}));

    TableDataset* managers = m.open(QStringLiteral("tblGestorContrato"));
    TableDataset* units = m.open(QStringLiteral("tblComposicao"));
    TableDataset* contacts = m.open(QStringLiteral("TblContatoReg"));
    TableDataset* phases = m.open(QStringLiteral("TblAcoFases"));
    TableDataset* lines = m.open(QStringLiteral("TblProdContrato"));
    QVERIFY(managers && units && contacts && phases && lines);
    auto at = [](TableDataset* d, const char* keyField, const QVariant& key, const char* field) {
        // A missing row gives a text of its own. Otherwise it would look the same as a row whose
        // look-up found nothing, which is the expected result for Caio.
        if (!d->locate(QString::fromLatin1(keyField), key))
            return QStringLiteral("<no row>");
        return d->asString(QString::fromLatin1(field));
    };
    // The parameters are the values that change between the two rounds. The ones written out
    // inside stay the same, which shows that a refresh does not mix up the rows that nobody
    // changed.
    auto check = [&](const QString& ana, const QString& sede, const QString& maria, const QString& suspended, const QString& p1,
                     const QString& supplied7, const QString& supplied8) {
        QCOMPARE(at(managers, "RESPONSAVEL", QStringLiteral("Ana"), "EMAIL"), ana);
        QCOMPARE(at(managers, "RESPONSAVEL", QStringLiteral("Bia"), "EMAIL"), QStringLiteral("bia@x.br"));
        QCOMPARE(at(managers, "RESPONSAVEL", QStringLiteral("Caio"), "EMAIL"), QString());
        QCOMPARE(at(units, "ITEM", QStringLiteral("Obra"), "CODIGOUNIDADE"), sede);
        QCOMPARE(at(units, "ITEM", QStringLiteral("Projeto"), "CODIGOUNIDADE"), QStringLiteral("FL01"));
        QCOMPARE(at(contacts, "CONTATO", QStringLiteral("Maria"), "TELEFONE"), maria);
        QCOMPARE(at(contacts, "CONTATO", QStringLiteral("José"), "TELEFONE"), QStringLiteral("3333"));
        QCOMPARE(at(phases, "NUMERO", 0, "FASE"), QStringLiteral("Contrato ATIVO"));
        QCOMPARE(at(phases, "NUMERO", 999, "FASE"), suspended);
        QCOMPARE(at(lines, "REGPRODUTO", 7, "DESCRICAO"), p1);
        QCOMPARE(at(lines, "REGPRODUTO", 8, "DESCRICAO"), QStringLiteral("Caneta"));
        QCOMPARE(at(lines, "REGPRODUTO", 7, "FORNECIDO"), supplied7);
        QCOMPARE(at(lines, "REGPRODUTO", 8, "FORNECIDO"), supplied8);
    };
    check(QStringLiteral("ana@x.br"), QStringLiteral("SD01"), QStringLiteral("2222"), QStringLiteral("Contrato SUSPENSO"),
          QStringLiteral("Papel A4"), QStringLiteral("1.0000"), QStringLiteral("0.0000"));
    // A failing QCOMPARE inside the lambda returns only from the lambda. Without this check the
    // test would go on and report follow-up failures from the second round.
    if (QTest::currentTestFailed())
        return;

    // Changed on another connection, as another workstation would.
    for (const char* sql : {"UPDATE RESPONSAVEIS SET EMAIL = 'ana@y.br' WHERE RESPONSAVEL = 'Ana'",
                            "UPDATE UNIDADENEGOCIO SET CODIGOUNIDADE = 'SD02' WHERE UNIDADE = 'Sede'",
                            "UPDATE CONTATOS SET TELEFONE = '4444' WHERE NOME = 'Maria' AND ENTIDADE = 'Ação Ltda'",
                            "UPDATE FASES SET FASE = 'Suspenso' WHERE NUMERO = 999",
                            "UPDATE PRODUTOS SET DESCRICAO = 'Papel A3' WHERE CODIGO = 'P1'"})
        QVERIFY2(m.db.exec(QString::fromUtf8(sql)), sql);
    QVERIFY(insertRow(m.db, QStringLiteral("SOLICPROD"),
                      Row{{"REGPRODUTO", 8}, {"REGFORNECE", 2}, {"LICITACAO", "L1"}, {"CODIGO", "P2"}, {"DATA", QDate(2026, 1, 3)},
                          {"VALORUNIT", 1}, {"SOLICITADA", 3}, {"FORNECIDA", 2}}));
    // Each dataset is refreshed separately because nothing tells the module about changes made
    // elsewhere; until then the values of the first reading may still be shown.
    for (TableDataset* d : {managers, units, contacts, phases, lines})
        QVERIFY(d->refresh());
    check(QStringLiteral("ana@y.br"), QStringLiteral("SD02"), QStringLiteral("4444"), QStringLiteral("Suspenso"),
          QStringLiteral("Papel A3"), QStringLiteral("1.0000"), QStringLiteral("2.0000"));
}

// ---------------------------------------------------------------------------------------------
// Commit and presentation

void TestDM::changeIsVisibleToAnotherConnection()
{
    Module m;
    QVERIFY(m.connect());
    // The second connection is opened before the row is saved and stays open, so it sees the row
    // only if post() has really committed it.
    QSqlDatabase other = m.db.connect();
    TableDataset* events = m.open(QStringLiteral("TblEventos"));
    QVERIFY(events->append());
    m.setContractKey(events);
    events->setValue(QStringLiteral("DATA"), QDate(2026, 6, 1));
    events->setValue(QStringLiteral("ASSUNTO"), QStringLiteral("Vistoria"));
    QVERIFY(events->post());
    // A new query on each call gives a fresh result. A failed query returns -1, so it cannot be
    // taken for the count of 0 expected after the delete.
    auto count = [&] {
        QSqlQuery q(other);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM EVENTOS WHERE ASSUNTO = 'Vistoria'")) && q.next() ? q.value(0).toInt() : -1;
    };
    QCOMPARE(count(), 1);
    QVERIFY(events->remove());
    QCOMPARE(count(), 0);
}

void TestDM::displayFormatsMasksAndLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("label");

    // The mask passes through the same conversion as in the module, so the rows pin which source
    // mask a field has. An empty mask or format means that the field has none. Where no label of
    // its own is set, the label equals the field name.
    const QString dateMask = Formats::inputMask(QStringLiteral("!99/99/0000;1;_"));
    const QString money = QStringLiteral("#,###,###,##0.00");
    QTest::newRow("contract start") << "tblRegistros" << "DTINICIO" << "dd/mm/yyyy" << dateMask << "DTINICIO";
    QTest::newRow("contract value") << "tblRegistros" << "TOTALCT" << money << "" << "TOTALCT";
    QTest::newRow("contract saved at") << "tblRegistros" << "ATUALIZADOEM" << "dd/mm/yyyy HH:mm" << "" << "ATUALIZADOEM";
    QTest::newRow("payment due") << "TblPagamentos" << "PRAZO" << "dd/mm/yyyy" << dateMask << "PRAZO";
    QTest::newRow("payment account") << "TblPagamentos" << "PLANOPAG" << "" << "" << "Plano Contas";
    QTest::newRow("payment payer") << "TblPagamentos" << "MODOUE" << "" << "" << "Pago por U/E";
    QTest::newRow("adjustment percent") << "TblReajustes" << "PERCENTUAL" << "##0.0000" << "" << "PERCENTUAL";
    QTest::newRow("adjustment index") << "TblReajustes" << "INDICE" << "##0.0000" << "" << "INDICE";
    QTest::newRow("adjustment value") << "TblReajustes" << "VLATUAL" << money << "" << "VLATUAL";
    QTest::newRow("tax percent") << "TblTribContrato" << "PERCENTUAL" << "###0.0" << "" << "PERCENTUAL";
    QTest::newRow("tax value") << "TblTribContrato" << "VALOR" << money << "" << "VALOR";
    QTest::newRow("shipment rate") << "TblEmbarque" << "TAXA" << "#,##0.000" << "" << "TAXA";
    QTest::newRow("amendment value") << "tblAditivos" << "VALOR" << money << "" << "VALOR";
    QTest::newRow("line unit value") << "TblProdContrato" << "VALORUNIT" << "###,##0.000" << "" << "Vl Unitário";
    QTest::newRow("line remaining") << "TblProdContrato" << "VLRESTAC" << money << "" << "Vl Resta";
    QTest::newRow("line product") << "TblProdContrato" << "CODIGO" << "" << "" << "Produto";
    QTest::newRow("request unit value") << "TblSolicProd" << "VALORUNIT" << "###,##0.000" << "" << "VALORUNIT";
    QTest::newRow("request date") << "TblSolicProd" << "DATA" << "dd/mm/yyyy" << dateMask << "Data";
    QTest::newRow("request requested value") << "TblSolicProd" << "VLSOLICITA" << money << "" << "Vl Solicitada";
    QTest::newRow("indicator due") << "tblIndicaContrato" << "MESANO" << ""
                                   << Formats::inputMask(QStringLiteral("!99/99;1;_")) << "Dia/Mês";
    QTest::newRow("protocol time") << "TblProtocolo" << "HORA" << "HH:mm" << "" << "HORA";
}

void TestDM::displayFormatsMasksAndLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QString, mask);
    QFETCH(QString, label);

    Module m;
    QVERIFY(m.connect());
    TableDataset* t = m.open(name);
    QVERIFY(t);
    const Field* f = t->field(field);
    QVERIFY(f);
    QCOMPARE(f->displayFormat, format);
    QCOMPARE(f->editMask, mask);
    QCOMPARE(f->label, label);
    // Kept when the dataset is opened again.
    QVERIFY(t->reopen());
    QCOMPARE(t->field(field)->editMask, mask);
}

void TestDM::balanceAndAlertFieldsAreWired()
{
    Module m;
    QVERIFY(m.connect());
    // One contract of 1000 with N in CONSIDERABRUTO, and one payment of 300 with a fine of 50.
    // With N the fine is taken off, so 250 counts as paid and 750 remains; the gross sum would
    // give 300 and 700.
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT, CONSIDERABRUTO, CONSIDERAAGPG) "
                                     "VALUES (?, ?, ?, 1000, 'N', 1)"), {kAno, kContrato, kEntidade}));
    QVERIFY(m.db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, NUMORDEM, VALOR, "
                                     "MULTAS, PRAZO, PAGTO) VALUES (?, ?, ?, 'NF1', 1, '2026-04-01', 'O1', 300, 50, "
                                     "'2026-04-10', '2026-04-13')"), {kAno, kContrato, kEntidade}));
    // The contract row shows its balance and hands its gross/net choice to the payment sums.
    Dataset* contract = m.open(QStringLiteral("tblRegistros"));
    QVERIFY(contract);
    QCOMPARE(contract->asMoney(QStringLiteral("TOTPAGO")).format(), QStringLiteral("250.00"));
    QCOMPARE(contract->asMoney(QStringLiteral("VALOR")).format(), QStringLiteral("750.00"));
    // The choice is published by the module when the contract row is current, and qPagos uses it.
    // The contract must therefore be open before the query runs.
    QCOMPARE(*m.dm->consideraBrutoAtual(), QStringLiteral("N"));
    QueryDataset* paid = m.dm->query(QStringLiteral("qPagos"));
    // The query's parameters carry a leading v that the contract's fields do not have; mid(1)
    // drops it, so vAno reads Ano. The columns are written ANO, CONTRATO and ENTIDADE, so this
    // relies on field names being found regardless of case.
    for (const char* p : {"vAno", "vContrato", "vEntidade"})
        paid->setParam(QLatin1String(p), contract->value(QLatin1String(p).mid(1)));
    QVERIFY2(paid->open(), qPrintable(paid->lastError().message));
    QCOMPARE(paid->asMoney(QStringLiteral("TOTPAGO")).format(), QStringLiteral("250.00"));

    // The payment rows carry their total and the days paid late.
    Dataset* payments = m.open(QStringLiteral("TblPagamentos"));
    QVERIFY(payments);
    QCOMPARE(payments->asMoney(QStringLiteral("TOTAL")).format(), QStringLiteral("250.00"));
    // Paid on the 13th with the 10th as the deadline, hence 3 days.
    QCOMPARE(payments->asInteger(QStringLiteral("DIAS")), 3);

    // Alert lists declare their columns and never run a statement nobody set.
    QueryDataset* expiring = m.dm->query(QStringLiteral("qMostraCV"));
    // The query is used as the module creates it. Opening must fail because it has no SQL yet, but
    // its columns are already declared, so whatever is bound to them can be set up before a
    // statement exists.
    QVERIFY(expiring->sql().isEmpty());
    QVERIFY(!expiring->open());
    QVERIFY(!expiring->declaredFields().isEmpty());
}

// Supplies main() and runs the private slots. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file, and its meta-object code needs the class definition
// in the same translation unit.
QTEST_MAIN(TestDM)
#include "tst_dm.moc"
