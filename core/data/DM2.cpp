/*
 * Builds the datasets of the registers module with their rules, and runs single statements that
 * belong to no dataset. Construction goes in three steps: a list of descriptions becomes table
 * datasets, then the queries are added, then the memory table for payment alerts. No register or
 * query is opened on the way; the handlers ask for the connection when they run, so the module can
 * be built before it is connected. LiberaUnidadeTodos uses all the parts together: it takes the
 * unit from a register and the names from a query, and writes through the shared statement.
 */
#include "DM2.h"

#include "RegisterFields.h"
#include "calc/ContractBalance.h"
#include "db/SqlExec.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The date masks in this file pass through Formats::inputMask before they reach a field, so this
// text must stay in the notation that function reads.
const QString kDateMask = QStringLiteral("!99/99/0000;1;_");

// A register dataset as the module lists it.
struct Register {
    // createRegisters looks some datasets up again by this name to add special rules, so a renamed
    // entry must be renamed there too.
    const char* name;
    const char* dataSource;  // empty: shown to no window
    const char* table;
    // Columns that identify a row. TblConfigura leaves the list empty and is put in single-row
    // mode by createRegisters instead.
    QStringList keys;
    QStringList filter;      // columns bound to parameters of the same name
    // A bare column list for setOrderBy. It may differ from the key: TblFases is keyed by NUMERO
    // but sorted by FASE.
    const char* orderBy;
    // Kept apart from the keys because the two differ: TblProdutos also demands DESCRICAO and
    // TblUsuarios also TIPO, while TblNatureza demands nothing.
    QStringList required;
    QStringList dates;       // typed through the date mask
};

// Lets an entry below be written with plain literals. The names pass through QLatin1String, so
// they must stay within Latin-1.
QStringList cols(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QLatin1String(n);
    return out;
}

// The values of an entry follow the order of the members of Register, so a member inserted there
// must be inserted in the rows too. A filter narrows a dataset to one parent: tblContatos is keyed
// by NOME and ENTIDADE but filtered by ENTIDADE alone, so it lists the contacts of one entity. An
// empty filter leaves the whole table. The order of the entries is also the order in which the
// datasets are registered, and so closed on disconnecting.
QList<Register> registers()
{
    return {
        {"TblEntidades", "DsEntidades", "ENTIDADE", cols({"ENTIDADE"}), {}, "ENTIDADE",
         cols({"ENTIDADE"}), cols({"DATAALTERA"})},
        {"TblDadosEntidade", "DsDadEntidade", "DADOSENTIDADE", cols({"ENTIDADE"}), cols({"ENTIDADE"}), "",
         cols({"ENTIDADE"}), cols({"DATAALTERA"})},
        {"tblContatos", "DsContatos", "CONTATOS", cols({"NOME", "ENTIDADE"}), cols({"ENTIDADE"}), "ENTIDADE, NOME",
         cols({"NOME", "ENTIDADE"}), cols({"DTANIVER", "DTANIVESPOSA", "ANIVCASA", "DATAALTERA"})},
        {"TblTribEntidade", "DsTribEntidade", "TRIBENTIDADE", cols({"ENTIDADE", "TRIBUTO"}), cols({"ENTIDADE"}),
         "ENTIDADE, TRIBUTO", cols({"ENTIDADE", "TRIBUTO"}), {}},
        {"TblBrindes", "DsBrindes", "BRINDES", cols({"ENTIDADE", "CONTATO", "DATA"}), cols({"ENTIDADE"}),
         "CONTATO, DATA", cols({"ENTIDADE", "CONTATO", "DATA"}), cols({"DATA", "DATAALTERA"})},
        {"TblTipos", "DsTipos", "TIPO", cols({"TIPO"}), {}, "TIPO", cols({"TIPO"}), cols({"DATAALTERA"})},
        {"tblTipoEntidade", "DsTipoEntidade", "TIPOENTIDADE", cols({"TIPO"}), {}, "TIPO", cols({"TIPO"}), {}},
        {"TblTipoGestor", "DsTipoGestor", "TIPOGESTOR", cols({"TIPO"}), {}, "TIPO", cols({"TIPO"}), {}},
        {"TblUnidade", "DsUnidade", "UNIDADENEGOCIO", cols({"UNIDADE"}), {}, "UNIDADE", cols({"UNIDADE"}),
         cols({"DATAALTERA"})},
        {"TblGestores", "DsGestores", "RESPONSAVEIS", cols({"RESPONSAVEL"}), {}, "RESPONSAVEL",
         cols({"RESPONSAVEL"}), cols({"DATAALTERA", "DATAUEMAIL"})},
        {"TblFases", "DsFases", "FASES", cols({"NUMERO"}), {}, "FASE", cols({"NUMERO"}), {}},
        {"TblMoedas", "DsMoedas", "MOEDA", cols({"DESCRICAO"}), {}, "DESCRICAO", cols({"DESCRICAO"}), {}},
        {"TblRemunera", "DsRemunera", "REMUNERA", cols({"FORMAREM"}), {}, "FORMAREM", cols({"FORMAREM"}), {}},
        {"TblTributos", "DsTributos", "TRIBUTOS", cols({"TRIBUTO"}), {}, "TRIBUTO", cols({"TRIBUTO"}), {}},
        {"TblTributacao", "DsTributacao", "TRIBUTACAO", cols({"TRIBUTACAO"}), {}, "TRIBUTACAO",
         cols({"TRIBUTACAO"}), {}},
        {"TblModalidade", "DsModalidade", "MODALIDADE", cols({"MODALIDADE"}), {}, "MODALIDADE",
         cols({"MODALIDADE"}), {}},
        // The expense nature's name is not marked required: an empty one reaches the database.
        {"TblNatureza", "DsNatureza", "NATUREZADESPESA", cols({"NATUREZADESP"}), {}, "NATUREZADESP", {}, {}},
        {"TblLocalidades", "DsLocalidades", "LOCALIDADES", cols({"LOCALIDADE"}), {}, "LOCALIDADE",
         cols({"LOCALIDADE"}), {}},
        // An empty indicator is stored as "N/A" before the required check runs.
        {"tblIndicadores", "DSIndicadores", "INDICADORES", cols({"INDICADOR"}), {}, "INDICADOR",
         cols({"INDICADOR"}), {}},
        {"tblVariacoes", "DsVariacoes", "VARIACOES", cols({"DATA", "INDICADOR"}), cols({"INDICADOR"}), "DATA",
         cols({"DATA", "INDICADOR"}), cols({"DATA"})},
        {"TblDocumentos", "DsDocumentos", "DOCUMENTACAO", cols({"DOCUMENTO"}), {}, "DOCUMENTO",
         cols({"DOCUMENTO"}), {}},
        {"TblListaCheck", "DsListaCheck", "ITENSCLIST", cols({"DESCRICAO"}), {}, "DESCRICAO",
         cols({"DESCRICAO"}), {}},
        {"TblOrdemFornece", "DSOrdemFornece", "ORDEMFORNECE", cols({"NUMORDEM"}), {}, "NUMORDEM",
         cols({"NUMORDEM"}), cols({"DATA"})},
        {"TblProdutos", "DSProdutos", "PRODUTOS", cols({"CODIGO"}), {}, "CODIGO", cols({"CODIGO", "DESCRICAO"}), {}},
        // The template's name is not marked required either.
        {"TblMinutaModelo", "DsMinutaModelo", "MINUTAMODELO", cols({"MINUTA"}), {}, "MINUTA", {}, {}},
        {"tblSelecionados", "DsSelecionados", "SELECIONADOS", cols({"ENTIDADE", "ANO", "CONTRATO"}), {},
         "ANO, CONTRATO, ENTIDADE, PROCESSO2", cols({"ENTIDADE", "ANO", "CONTRATO"}), {}},
        {"TblUsuarios", "DsUsuarios", "USUARIOS", cols({"NOME", "SENHA"}), {}, "NOME, SENHA",
         cols({"NOME", "SENHA", "TIPO"}), {}},
        {"TblEnvioEmail", "DsEnvioEmail", "EMAILENVIADOS", cols({"DATA", "EMAIL"}), {}, "DATA, EMAIL",
         cols({"DATA", "EMAIL"}), {}},
        {"TblConfigura", "DsConfigura", "CONFIGURA", {}, {}, "", {},
         cols({"DATAALTERA", "DATAUEMAIL", "DATAUEMAILG"})},
        {"tblCaminhosTroca", "", "CAMINHOS", cols({"ANO", "CONTRATO", "ENTIDADE", "DESCRICAO"}), {},
         "ANO, CONTRATO, ENTIDADE, DESCRICAO", cols({"ANO", "CONTRATO", "ENTIDADE", "DESCRICAO"}), {}},
        {"TblEventosPadrao", "DsEventosPadrao", "EVENTOSPADRAO", cols({"EVENTO"}), {}, "", cols({"EVENTO"}), {}},
        {"TblPlanoContas", "dsPlanoContas", "PLANOCONTAS", cols({"IDENTIFICA"}), {}, "IDENTIFICA",
         cols({"IDENTIFICA"}), {}},
    };
}

// Replaces ":name" marks outside quotes by "?", so that values bind by position.
QString positionalMarks(const QString& sql)
{
    QString out;
    // A doubled quote inside a literal flips this flag twice, so the scan is still inside the
    // literal afterwards.
    bool inQuote = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        // A colon starts a mark only before a letter or an underscore. For example, "A = :vent and
        // B = 'x:y'" becomes "A = ? and B = 'x:y'".
        if (!inQuote && c == QLatin1Char(':') && i + 1 < sql.size()
            && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // A name used twice gives two marks, so the caller must pass its value twice, in the
            // order of appearance.
            out += QLatin1Char('?');
            // Steps back to the last character of the name, because the loop's own increment then
            // moves past it.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// The sums over a contract's payments, programmed payments, shipments and commitment notes.

} // namespace

// ---------------------------------------------------------------------------------------------

SqlStatement::SqlStatement(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connection(connectionName)
{
}

// Each call prepares the current text afresh, so setSql may be called between runs. `error` is
// written only on failure; a caller that reuses one string must go by the returned value, not by
// the text.
bool SqlStatement::exec(const QVariantList& values, QString* error)
{
    // The false keeps Qt from opening a closed connection as a side effect; the prepare then fails
    // and the call returns false.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(positionalMarks(m_sql))) {
        if (error)
            *error = q.lastError().databaseText();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().databaseText();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

TDM2::TDM2(QObject* parent)
    : DataModule(QStringLiteral("DM2"), parent)
{
    // The base constructor has already fixed the connection name. The datasets and the statement
    // hold that name, not a handle, so they can be created before the connection exists.
    createRegisters();
    createQueries();
    createAlertTable();
    m_ibsql1 = new SqlStatement(connectionName(), this);
    m_ibsql1->setObjectName(QStringLiteral("IBSQL1"));
}

// The alert table is closed here because the base destructor, which runs next, closes the database
// datasets but passes over memory tables.
TDM2::~TDM2()
{
    if (MemoryTable* alerts = memory(QStringLiteral("TblAlertaPagto")))
        alerts->close();
}

// The loop applies what the entries have in common. The code after it adds the rules that a
// description cannot carry and finds its datasets by name, so the loop must come first.
void TDM2::createRegisters()
{
    for (const Register& r : registers()) {
        TableDataset* t = addTable(QLatin1String(r.name), QLatin1String(r.dataSource), QLatin1String(r.table),
                                   r.keys, r.filter, QLatin1String(r.orderBy));
        for (const QString& f : r.required)
            t->setRequired(f);
        for (const QString& f : r.dates)
            t->setEditMask(f, Formats::inputMask(kDateMask));
    }

    // Settings: the one row there is, updated without a key. A save that finds no row to change
    // (the row was deleted meanwhile) is an error, not a silent success.
    TableDataset* settings = table(QStringLiteral("TblConfigura"));
    settings->setSingleRow(true);
    settings->setFieldType(QStringLiteral("LOGO"), FieldType::Blob);
    settings->setEditMask(QStringLiteral("CEP"), Formats::inputMask(QStringLiteral("99999-999;1;_")));
    settings->setEditMask(QStringLiteral("CNPJ"), Formats::inputMask(QStringLiteral("99.999.999/9999-99;1;_")));
    // The row must already exist: a new one is dropped as soon as it is begun.
    settings->onNewRecord = [](Dataset& d) { d.cancel(); };

    // The sent-mail log only grows: its messages are read for the rows shown, not all on open.
    table(QStringLiteral("TblEnvioEmail"))->setDeferBlobs(true);

    TableDataset* taxes = table(QStringLiteral("TblTributos"));
    taxes->setDisplayFormat(QStringLiteral("PERCENTUAL"), QStringLiteral("##0.00%"));

    table(QStringLiteral("tblVariacoes"))->setDisplayFormat(QStringLiteral("INDICE"), QStringLiteral("##0.00000"));

    TableDataset* indicators = table(QStringLiteral("tblIndicadores"));
    indicators->beforePost = [](Dataset& d) {
        // INDICADOR is the key, so two indicators saved without a name both end up with the key
        // value "N/A".
        if (d.asString(QStringLiteral("INDICADOR")).isEmpty())
            d.setValue(QStringLiteral("INDICADOR"), QStringLiteral("N/A"));
        return Dataset::BeforePost::Continue;
    };

    TableDataset* phases = table(QStringLiteral("TblFases"));
    declareFasesFields(*phases);
    // Made once and used for every calculation of this dataset. The handler below holds the bare
    // pointer, so the lookup must live as long as the handler can run.
    auto* phaseNames = new RegisterLookup(phases, QStringLiteral("FASES"), QStringLiteral("NUMERO"), {QStringLiteral("FASE")});
    // Asks for database() at each calculation instead of capturing a handle, because a later
    // connectTo may replace the connection.
    phases->onCalcFields = [this, phaseNames](Dataset& d) { calcFases(d, database(), *phaseNames); };

    TableDataset* orders = table(QStringLiteral("TblOrdemFornece"));
    declareOrdemForneceFields(*orders);
    // The totals go into the row that is about to be posted, so the same save stores them. The
    // handler returns Continue whatever they come to.
    orders->beforePost = [this](Dataset& d) {
        fillOrdemForneceTotals(d, database());
        return Dataset::BeforePost::Continue;
    };

    TableDataset* products = table(QStringLiteral("TblProdutos"));
    products->setDisplayFormat(QStringLiteral("VALORBASE"), QStringLiteral("#,###,###,##0.00"));
    // The field list names the key column, by which the handler finds the product that already has
    // the code once the typed row is dropped.
    onDuplicateKey(products, QStringLiteral("Produto já cadastrado com este código!"), {QStringLiteral("CODIGO")});
    onDuplicateKey(table(QStringLiteral("TblNatureza")), QStringLiteral("Natureza da despesa já existe !"),
                   {QStringLiteral("NATUREZADESP")});

    TableDataset* users = table(QStringLiteral("TblUsuarios"));
    users->setFieldLabel(QStringLiteral("NOME"), QStringLiteral("Nome"));
    users->setFieldLabel(QStringLiteral("SENHA"), QStringLiteral("Senha"));
    users->setFieldLabel(QStringLiteral("TIPO"), QStringLiteral("Tipo de usuário"));

    // The selection's own INDETERMINADO is not shown: a new selection stores it empty and a
    // save keeps what the row holds.
    TableDataset* selected = table(QStringLiteral("tblSelecionados"));
    Field indeterminado = Field::calc(QStringLiteral("INDETERMINADO"), FieldType::String, 1);
    selected->addCalculatedField(indeterminado);
    declareSelecionadosFields(*selected);
    // The selections' contracts are read by a query of their own, wired like qRegistros, so
    // that reading the list leaves qRegistros with every contract.
    auto* selectedContracts = new QueryDataset(QString(), this);
    selectedContracts->setObjectName(QStringLiteral("qRegistrosSelecionados"));
    // This query is not made through addQuery, so it is absent from the module's look-up by name
    // and must be given its connection here.
    selectedContracts->setConnectionName(connectionName());
    wireContractBalance(selectedContracts);
    auto* copier = new SelectedContractFields(selected, selectedContracts);
    selected->onCalcFields = [this, copier](Dataset& d) { copier->calculate(d, database()); };
}

// Shared by qRegistros and the query behind tblSelecionados, so that both get the same balance
// fields and formats.
void TDM2::wireContractBalance(QueryDataset* contracts)
{
    // A list of contracts reads the sums of all its rows with a few grouped statements.
    installContractListBalance(*contracts, [this] { return database(); });
    contracts->setDisplayFormat(QStringLiteral("ATUALIZADOEM"), QStringLiteral("dd/mm/yyyy HH:mm"));
    contracts->setDisplayFormat(QStringLiteral("IRF"), QStringLiteral("#,##0.00"));
}

// The texts are starting statements; LiberaUnidadeTodos, for one, sets that of qUsuarios again
// before use. The queries are registered without a data source name, so datasetBySource does not
// find them.
void TDM2::createQueries()
{
    wireContractBalance(addQuery(QStringLiteral("qRegistros"), QString(), QStringLiteral("select * from REGISTRO")));
    addQuery(QStringLiteral("qFase"), QString(), QStringLiteral("Select * From fases where NUMERO = :numero"));
    addQuery(QStringLiteral("qUsuarios"), QString(), QStringLiteral("Select NOME From usuarios"));
    // Unlike the sums over PROGRAMAPAG and EMBARQUE below, this one keeps negative values: 100, 50
    // and -20 give 130. With no matching row the sum is null, not zero.
    addQuery(QStringLiteral("qOrdem"), QString(),
             QStringLiteral("select sum(Valor) as Valor from ProgramaPag where (NumOrdem = :vNumero) and (Valor is not null)"));
    // Counts the records whose period contains the day :vdat, both ends included. The casts drop
    // the time of day, so a period that starts on 3 March at 14:00 already counts for 3 March. A
    // null start or end leaves the record out.
    addQuery(QStringLiteral("QSolucionada"), QString(),
             QStringLiteral("Select count(*) as total from registrasolucao where (Entidade = :vent) and (Contrato = :vcont) "
                            "and (Ano = :vano) and (cast(DataDe as date)<= :vdat) and (cast(DataAte as date) >= :vdat) "));
    // The three queries share one statement builder and differ in the payment state and in the
    // name of the total, which is TOTPAGO for two of them.
    const std::tuple<const char*, PaymentState, const char*> sums[] = {
        {"qAgendados", PaymentState::Scheduled, "TOTAGENDA"},
        {"qPagos", PaymentState::Paid, "TOTPAGO"},
        {"qGeralPago", PaymentState::Registered, "TOTPAGO"},
    };
    for (const auto& [name, state, total] : sums) {
        QueryDataset* q = addQuery(QLatin1String(name), QString(), paymentSumsStatement(state, false));
        // The handler keeps its own copy of this name, since it runs after the loop has ended.
        const QString field = QLatin1String(total);
        declarePaymentSumsTotal(*q, field);
        q->onCalcFields = [this, field](Dataset& d) { calculatePaymentSumsTotal(d, field, *consideraBrutoAtual()); };
    }
    // The test on VALOR leaves out nulls as well as zero and negative values: 100, 50 and -20 give
    // 150.
    addQuery(QStringLiteral("qVerPrograma"), QString(),
             QStringLiteral("Select sum(VALOR) as VALOR from PROGRAMAPAG where (ANO = :vAno) and (CONTRATO = :vContrato) "
                            "and (ENTIDADE = :vEntidade) and (VALOR > 0)"));
    addQuery(QStringLiteral("qVerEmbarque"), QString(),
             QStringLiteral("Select sum(VALOR) as VALOR from EMBARQUE where (ANO = :vAno) and (CONTRATO = :vContrato) "
                            "and (ENTIDADE = :vEntidade) and (VALOR > 0)"));
    // Returns the notes one by one with their Evento, not a sum, so the adding is left to the
    // reader of the query.
    addQuery(QStringLiteral("QEmpenho"), QString(),
             QStringLiteral("Select Evento, valor from NOTAEMPENHO where (ANO = :vAno) and (CONTRATO = :vContrato) "
                            "and (ENTIDADE = :vEntidade) and (Valor > 0) and (Valor is not null) "));
}

// The alerts live in memory, so this table has no statement and no connection name. The plain
// columns come first, then the calculated ones from alertPaymentDayCalcFields; the index begins
// with the day.
void TDM2::createAlertTable()
{
    Field data = Field::make(QStringLiteral("DATA"), FieldType::Date);
    data.editMask = Formats::inputMask(kDateMask);
    Field valor = Field::make(QStringLiteral("VALOR"), FieldType::Float);
    valor.displayFormat = QStringLiteral("#,###,###,##0.00");
    const QVector<Field> fields = QVector<Field>{data,
                                                 Field::make(QStringLiteral("ENTIDADE"), FieldType::String, 100),
                                                 Field::make(QStringLiteral("ANO"), FieldType::Integer),
                                                 Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18),
                                                 Field::make(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50),
                                                 valor}
        + alertPaymentDayCalcFields();
    MemoryTable* alerts = addMemory(QStringLiteral("TblAlertaPagto"), QStringLiteral("DsAlertaPagto"), fields,
                                    {QStringLiteral("DATA"), QStringLiteral("ENTIDADE"), QStringLiteral("ANO"),
                                     QStringLiteral("CONTRATO")});
    installAlertPaymentDayFields(*alerts, [this] { return database(); });
    // The module starts with the table open and empty.
    alerts->close();
    alerts->open();
}

// Returns without a message when the unit table is closed or empty, or when the current unit has
// no name. With three users of whom one already holds the unit, two inserts succeed, one fails and
// the loop still reaches the last user.
void TDM2::LiberaUnidadeTodos()
{
    TableDataset* units = table(QStringLiteral("TblUnidade"));
    if (!units->isOpen() || units->isEmpty())
        return;
    const QVariant unit = units->value(QStringLiteral("UNIDADE"));
    if (unit.toString().isEmpty())
        return;
    QueryDataset* users = query(QStringLiteral("qUsuarios"));
    // The names are read again at each call, so users added since the last one are included.
    users->close();
    users->setSql(QStringLiteral("Select NOME From usuarios"));
    if (!users->open())
        return;
    // The marks become positional when the statement runs: in the list passed to exec the name
    // must stay first and the unit second.
    m_ibsql1->setSql(QStringLiteral("INSERT INTO RESTRITO (USUARIO,UNIDADENEGOCIO) VALUES (:NOME,:UNIDADE)"));
    for (users->first(); !users->eof(); users->next()) {
        // A user who already has the unit (or a second row of the same name) fails here and
        // keeps the grant he has; each grant is committed on its own.
        m_ibsql1->exec({users->value(QStringLiteral("NOME")), unit});
    }
}
