/*
 * Holds the datasets the alerts program works with and points them at one database after another.
 * The constructor builds the tables, memory tables and queries once, without needing a connection.
 * Each call of abrebase then connects a database, opens its tables, copies the settings row and
 * prepares the closing lines and subject of the mails. The alert queries stay closed at that
 * point: alertLists hands out pointers to them and to the two memory tables, so that a selection
 * can fill them. A caller must look at falha in the returned opening before it mails, because the
 * other members may be filled even when it is set.
 */
#include "AlertsDataModule.h"

#include "db/DatabaseReach.h"

#include "calc/Reminders.h"
#include "rtf/RichText.h"
#include "values/Formats.h"

#include <QRegularExpression>

namespace {

const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");

// The lists the alerts program selects (not the suspended contracts nor the main window's own).
const char* const kAlertLists[] = {"qMostraCV", "qMostraCA", "qMostraCI", "QMostraEV", "qMostraEA",
                                   "QMostraVGV", "QMostraVG", "qMostraRecurso", "qMostraRecursoI", "qMostraPG",
                                   "qPrograma", "qMostraInd", "qDocNao", "qMostraRenova"};

// The size matters for text columns; other types keep the default 0. Only the four leading columns
// of TblIndicaAux are made required.
Field memoryField(const char* name, FieldType type, int size = 0, bool required = false)
{
    Field f = Field::make(QString::fromLatin1(name), type, size);
    f.required = required;
    return f;
}

// Null is tested before the value is read, so an unfilled port column gives 0, which
// alertsMailSettingsUsable can then take as "not set" for PORTPOP.
int integerSetting(const Dataset& d, const char* column)
{
    return d.isNull(QLatin1String(column)) ? 0 : int(d.asInteger(QLatin1String(column)));
}

QString textSetting(const Dataset& d, const char* column)
{
    return d.asString(QLatin1String(column));
}

} // namespace

// Reads whatever row the dataset stands on and does not move it, so the caller must have checked
// that a row exists and positioned on it, as abrebase does with first().
AlertsMailSettings readAlertsMailSettings(const Dataset& c)
{
    AlertsMailSettings s;
    s.eAdmin = textSetting(c, "EMAILADMI");
    s.UsaEmail = textSetting(c, "USAEMAIL");
    s.enviaanexo = textSetting(c, "ENVIAANEXO");
    s.TipoArqEnvio = textSetting(c, "TIPOARQENVIA");
    s.servidorphp = textSetting(c, "SERVEPHP");
    s.portasmtp = integerSetting(c, "PORT");
    s.pophost = textSetting(c, "HOSTPOP");
    s.hostsmtp = textSetting(c, "HOST");
    s.PORTPOP = integerSetting(c, "PORTPOP");
    s.userid = textSetting(c, "USEDID");
    s.senhaid = textSetting(c, "PASSWORD");
    // The same column as eAdmin above. This copy is the one alertsMailSettingsUsable tests, so the
    // two must stay in step.
    s.emailadministrador = textSetting(c, "EMAILADMI");
    s.requerautentica = textSetting(c, "REQUERAUTENTICA");
    s.modoserve = textSetting(c, "MODOSERVE");
    return s;
}

// The result starts from the administrator's address and can only turn from true to false. There
// is no early return, so the POP port default is applied even to settings already found unusable.
bool alertsMailSettingsUsable(AlertsMailSettings& s)
{
    bool usable = !s.emailadministrador.isEmpty();
    if (s.modoserve == QLatin1String("O") || s.modoserve == QLatin1String("OUTO") || s.modoserve == QLatin1String("LOOK"))
        usable = false;
    // Modes are compared exactly, including case. The server checks below belong to SMTP alone;
    // with "PHP", for example, the administrator's address is the only thing required.
    if (s.modoserve == QLatin1String("SMTP")) {
        if (s.requerautentica == QLatin1String("S") && s.pophost.isEmpty())
            usable = false;
        if (s.userid.isEmpty() || s.senhaid.isEmpty() || s.hostsmtp.isEmpty())
            usable = false;
        // Changes the caller's settings in place: a stored 0 or null becomes 110 in SMTP mode,
        // while a port such as 995 is kept. A zero port is therefore not a reason to refuse the
        // settings.
        if (s.PORTPOP == 0)
            s.PORTPOP = 110;
    }
    return usable;
}

QStringList alertsClosingBlock(const QString& textoEmail, const QString& assinatura)
{
    // The two-character break comes first in the pattern so that it counts as one break: "A\r\nB"
    // gives "A" and "B", with no empty line between them. Being static, the pattern is built only
    // once.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList block{QStringLiteral(" ")};
    // The mail text and the signature keep their own line breaks.
    block << textoEmail.split(lineBreak);
    // The signature is read by the RTF reader, never through the clipboard, which is the user's.
    if (!assinatura.isEmpty())
        block << RichtToStr(assinatura).split(lineBreak);
    // With an empty mail text and no signature the block is still three lines, " ", "" and " ",
    // because splitting an empty text yields one empty line.
    block << QStringLiteral(" ");
    return block;
}

AlertsDataModule::AlertsDataModule(QObject* parent)
    : DataModule(QStringLiteral("DM"), parent)
{
    createTables();
    createMemoryTables();
    createQueries();
}

AlertsDataModule::~AlertsDataModule()
{
    // This body runs before the base class is destroyed, so both memory tables are closed while
    // the rest of the module still exists.
    TblAlertaPagto->close();
    TblIndicaAux->close();
}

void AlertsDataModule::createTables()
{
    TblConfigura = addTable(QStringLiteral("TblConfigura"), QStringLiteral("DsConfigura"), QStringLiteral("CONFIGURA"),
                            {}, {}, QString());
    // The settings table is declared without key columns or an order, unlike the three tables
    // below, and is treated as a single row.
    TblConfigura->setSingleRow(true);
    TblConfigura->setFieldType(QStringLiteral("LOGO"), FieldType::Blob);
    // A new record is cancelled as soon as it is begun, so this dataset cannot be used to add a
    // second settings row.
    TblConfigura->onNewRecord = [](Dataset& d) { d.cancel(); };

    TblEnvioEmail = addTable(QStringLiteral("TblEnvioEmail"), QStringLiteral("DsEnvioEmail"),
                             QStringLiteral("EMAILENVIADOS"), {QStringLiteral("DATA"), QStringLiteral("EMAIL")}, {},
                             QStringLiteral("DATA, EMAIL"));
    TblEnvioEmail->setRequired(QStringLiteral("DATA"));
    TblEnvioEmail->setRequired(QStringLiteral("EMAIL"));
    // The log only grows and is only appended to: its texts are not read on open.
    TblEnvioEmail->setDeferBlobs(true);

    TblTipos = addTable(QStringLiteral("TblTipos"), QStringLiteral("DsTipos"), QStringLiteral("TIPO"),
                        {QStringLiteral("TIPO")}, {}, QStringLiteral("TIPO"));
    TblTipos->setRequired(QStringLiteral("TIPO"));

    TblMoedas = addTable(QStringLiteral("TblMoedas"), QStringLiteral("DsMoedas"), QStringLiteral("MOEDA"),
                         {QStringLiteral("DESCRICAO")}, {}, QStringLiteral("DESCRICAO"));
    TblMoedas->setRequired(QStringLiteral("DESCRICAO"));
}

void AlertsDataModule::createMemoryTables()
{
    Field data = Field::make(QStringLiteral("DATA"), FieldType::Date);
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    // The calculated columns follow the six stored ones in the same definition. Rows are ordered
    // by date first, then by entity, year and contract, so payments due on one day stand together.
    TblAlertaPagto = addMemory(QStringLiteral("TblAlertaPagto"), QStringLiteral("DsAlertaPagto"),
                               QVector<Field>{data, memoryField("ENTIDADE", FieldType::String, 100),
                                              memoryField("ANO", FieldType::Integer),
                                              memoryField("CONTRATO", FieldType::String, 18),
                                              memoryField("UNIDADENEGOCIO", FieldType::String, 50),
                                              memoryField("VALOR", FieldType::Float)}
                                   + alertPaymentDayCalcFields(),
                               {QStringLiteral("DATA"), kEntidade, kAno, kContrato});
    // The database is passed as a callback rather than a value because abrebase reconnects the
    // module for each database; a handle taken here, before any connection, would not follow those
    // changes.
    installAlertPaymentDayFields(*TblAlertaPagto, [this] { return database(); });

    // The mask 99/99 is five characters with its slash, which is the size given to the column.
    Field mesAno = memoryField("MESANO", FieldType::String, 5);
    mesAno.editMask = Formats::inputMask(QStringLiteral("!99/99;1;_"));
    // Kept in the order the selection adds the rows.
    TblIndicaAux = addMemory(QStringLiteral("TblIndicaAux"), QStringLiteral("DsIndicaAux"),
                             {memoryField("ANO", FieldType::Integer, 0, true),
                              memoryField("CONTRATO", FieldType::String, 18, true),
                              memoryField("ENTIDADE", FieldType::String, 100, true),
                              memoryField("INDICADOR", FieldType::String, 20, true), mesAno,
                              memoryField("OBSERVA", FieldType::Text), memoryField("TEMPO", FieldType::Integer),
                              memoryField("UNIDADENEGOCIO", FieldType::String, 50),
                              memoryField("TIPO", FieldType::String, 50)},
                             {});
    // The module starts with both open and empty.
    TblAlertaPagto->close();
    TblAlertaPagto->open();
    TblIndicaAux->close();
    TblIndicaAux->open();
}

void AlertsDataModule::createQueries()
{
    // Declared with the columns every statement must return and their SOLUCIONADO and TEMPO; the
    // pass sets each statement before opening it.
    // The alerts program's reminders count the days left to the contract's end.
    AlertQueryOptions options;
    options.renewalTempo = AlertQueryOptions::RenewalTempo::ToEndDate;
    for (const char* name : kAlertLists) {
        // Every name in kAlertLists must be known to alertQuery, since the result is dereferenced
        // just below. The assertion checks this in debug builds only, so test a newly added name
        // there.
        const AlertQuery* alert = alertQuery(QLatin1String(name));
        Q_ASSERT(alert);
        QueryDataset* q = addQuery(alert->name, alert->dataSource, QString());
        setupAlertQuery(*q, alertQueryFor(*alert, options), [this] { return database(); });
    }
    // Set by their users before each opening.
    for (const char* name : {"qPagto", "qRegistro", "qAcao"})
        addQuery(QLatin1String(name), QString(), QString());
    // Counts the solution records of a contract whose period includes the day :vdat, both ends
    // included. The casts drop the time of day: a DataDe stored at 15:30 still covers a :vdat of
    // that same day, which a plain comparison with midnight would miss.
    addQuery(QStringLiteral("QSolucionada"), QString(),
             QStringLiteral("Select count(*) as total from registrasolucao where (Entidade = :vent) and (Contrato = :vcont) "
                            "and (Ano = :vano) and (cast(DataDe as date)<= :vdat) and (cast(DataAte as date) >= :vdat)"));
    addQuery(QStringLiteral("qUnidades"), QString(),
             QStringLiteral("select Gerente, EmailGestor, Unidade From UnidadeNegocio order By gerente"));
    // An inner join, so a manager without a matching row in Responsaveis does not appear. The
    // order keeps the contracts of one person on consecutive rows.
    addQuery(QStringLiteral("qGestorC"), QString(),
             QStringLiteral("select g.Ano, g.Entidade, g.contrato, g.Responsavel, r.DataUEmail, r.Email, r.EnviaEmail, "
                            "r.FreqEmail from GestorContrato g, Responsaveis r where g.Responsavel = r.Responsavel "
                            "order by g.Responsavel"));
    // Registro only filters here: settings whose contract is no longer registered are left out,
    // and no column of Registro is returned.
    addQuery(QStringLiteral("qParametriza"), QString(),
             QStringLiteral("select Parametriza.* from Parametriza, Registro where (Parametriza.Ano=Registro.Ano) and "
                            "(Parametriza.Contrato=Registro.Contrato) and (Parametriza.Entidade=Registro.Entidade)"));
    // The contract's figures (balance, days, currency symbol) are computed by the mail core that reads it.
    addQuery(QStringLiteral("qContratos"), QString(),
             QStringLiteral("select ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, UNIDADENEGOCIO, VLINICIAL, TOTALCT, TIPO, "
                            "VLCONTINICIAL, CONSIDERAAGPG, CONSIDERAEMBARQ, CONSIDERABRUTO, MOEDA from REGISTRO "
                            "where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE "
                            "order By ANO, CONTRATO, ENTIDADE"));
}

// The pointers are borrowed from this module and must not outlive it. Queries are looked up by
// name, so these texts must match the ones createQueries registers. qMostraCS is not assigned, as
// this module creates no such query.
AlertDatasets AlertsDataModule::alertLists()
{
    AlertDatasets sets;
    sets.qMostraCV = query(QStringLiteral("qMostraCV"));
    sets.QMostraEV = query(QStringLiteral("QMostraEV"));
    sets.QMostraVGV = query(QStringLiteral("QMostraVGV"));
    sets.qMostraCA = query(QStringLiteral("qMostraCA"));
    sets.qMostraEA = query(QStringLiteral("qMostraEA"));
    sets.QMostraVG = query(QStringLiteral("QMostraVG"));
    sets.qMostraRecurso = query(QStringLiteral("qMostraRecurso"));
    sets.qMostraRecursoI = query(QStringLiteral("qMostraRecursoI"));
    sets.qMostraPG = query(QStringLiteral("qMostraPG"));
    sets.qPrograma = query(QStringLiteral("qPrograma"));
    sets.qMostraCI = query(QStringLiteral("qMostraCI"));
    sets.qMostraInd = query(QStringLiteral("qMostraInd"));
    sets.qDocNao = query(QStringLiteral("qDocNao"));
    sets.qMostraRenova = query(QStringLiteral("qMostraRenova"));
    sets.qRegistro = query(QStringLiteral("qRegistro"));
    sets.TblIndicaAux = TblIndicaAux;
    sets.TblAlertaPagto = TblAlertaPagto;
    return sets;
}

// A failed connection returns at once with empty settings. Later failures only set falha and let
// the work go on, so one call can report several tables. `log` must hold a callable, since it is
// invoked without a check.
AlertsOpening AlertsDataModule::abrebase(const QString& path, const DatabaseCredentials& credentials,
                                         const std::function<void(const QString&)>& log)
{
    AlertsOpening opening;
    // A server that does not answer is told within the probe's deadline rather than after the
    // client library's minutes (an attach that stalls after the probe ends by the same deadline),
    // and the walk goes on to the next database.
    QString cause;
    // A path for which serverOf finds no server is not probed; cause then stays empty and the
    // connection is tried directly.
    if (const std::optional<Database::ServerAddress> server = Database::serverOf(path))
        cause = Database::probeServer(*server);
    // Disconnecting drops what the previous database left uncommitted.
    QString error;
    // A cause from the probe short-circuits the condition, so connectTo is not called for a server
    // that did not answer.
    if (!cause.isEmpty() || !connectTo(path, credentials, &error)) {
        // An empty cause here means connectTo itself failed, and its error text supplies the
        // reason. Otherwise connectTo never ran and the previous database is still connected, so
        // it has to be let go explicitly or later work would reach the wrong one.
        if (cause.isEmpty())
            cause = Database::openFailureCause(path, error);
        else
            disconnectFromDatabase();
        log(QStringLiteral("Abertura de base de dados ") + path + QStringLiteral(": ") + cause);
        opening.falha = true;
        return opening;
    }
    // The quiet policy leaves the reporting to this loop, which carries on after a failure so that
    // each table that did not open gets its own log line.
    for (TableDataset* t : {TblConfigura, TblEnvioEmail, TblTipos, TblMoedas})
        if (!t->open(Dataset::ErrorPolicy::Quiet)) {
            opening.falha = true;
            log(QStringLiteral("Abertura da tabela ") + t->objectName());
        }
    for (MemoryTable* m : {TblAlertaPagto, TblIndicaAux}) {
        // The same close and open that createMemoryTables uses to start with empty tables,
        // repeated so that each database begins afresh.
        m->close();
        if (!m->open(Dataset::ErrorPolicy::Quiet)) {
            opening.falha = true;
            log(QStringLiteral("Abertura da tabela ") + m->objectName());
        }
    }

    // A settings table that failed or has no row gives empty settings, and so no pass.
    const bool haveRow = TblConfigura->isOpen() && !TblConfigura->isEmpty();
    if (haveRow)
        TblConfigura->first();
    // Default settings have no administrator address, so the check below rejects them and sets
    // falha without a separate test for the missing row.
    opening.settings = haveRow ? readAlertsMailSettings(*TblConfigura) : AlertsMailSettings{};
    if (!alertsMailSettingsUsable(opening.settings))
        opening.falha = true;

    opening.Memo2 = alertsClosingBlock(haveRow ? TblConfigura->asString(QStringLiteral("TEXTOEMAIL")) : QString(),
                                       haveRow ? TblConfigura->asString(QStringLiteral("ASSINATURA")) : QString());
    opening.assunto = QStringLiteral("Quorvane - Lembretes");
    return opening;
}
