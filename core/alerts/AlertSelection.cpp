/*
 * Turns the alert settings and today's date into SQL over the contract tables and leaves the
 * results in datasets that the caller owns. One function builds the text and parameters of a list,
 * another opens it, and the table of lists fixes the order in which a run does this. Anniversaries
 * and payment days cannot be settled in SQL alone, so their rows are read one by one, tested by
 * free date functions and appended to tables. The steps share a running count and a stop flag. The
 * main run resets the count, so the payment-day and renewal steps must come after it if their
 * results are to be added to its total.
 */
#include "AlertSelection.h"

#include "calc/Reminders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/SqlExec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Starts with "and" and names Registro, so it can only follow an existing condition in a select
// that reads Registro. It must also stand before any "order by".
const QString kRestriction =
    QStringLiteral(" and (Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)) ");

// A column the table lacks and a NULL both give 0, so a settings table without one of the columns
// can still be read.
int intOf(Dataset& d, const char* column)
{
    const QString name = QString::fromLatin1(column);
    return d.hasField(name) && !d.isNull(name) ? int(d.asInteger(name)) : 0;
}

// The member pointer names a slot of AlertDatasets without needing an instance, which lets one
// constant table serve every selection; mostravencido resolves it against its own m_sets.
struct ListEntry {
    const char* name;
    QueryDataset* AlertDatasets::*member;
    const char* failureLabel;
};

// The lists in the order they are opened; the anniversaries run between the closed contracts and
// the documents.
const ListEntry kLists[] = {
    {"qMostraCV", &AlertDatasets::qMostraCV, "Seleção contratos a vencidos "},
    {"QMostraEV", &AlertDatasets::QMostraEV, "Seleção eventos a vencidos "},
    {"QMostraVGV", &AlertDatasets::QMostraVGV, "Seleção garantias vencidas "},
    {"qMostraCA", &AlertDatasets::qMostraCA, "Seleção contratos a vencer "},
    {"qMostraEA", &AlertDatasets::qMostraEA, "Seleção eventos a vencer "},
    {"QMostraVG", &AlertDatasets::QMostraVG, "Seleção garantias a vencer "},
    {"qMostraRecurso", &AlertDatasets::qMostraRecurso, "Seleção recursos pendentes "},
    {"qMostraRecursoI", &AlertDatasets::qMostraRecursoI, "Seleção recursos a vencer "},
    {"qMostraPG", &AlertDatasets::qMostraPG, "Seleção pagamentos a vencer "},
    {"qPrograma", &AlertDatasets::qPrograma, "Seleção programações de pagamento "},
    {"qMostraCI", &AlertDatasets::qMostraCI, "Seleção contratos inativos "},
    {"qMostraCS", &AlertDatasets::qMostraCS, "Seleção contratos suspensos "},
};

// A contract is identified by Ano, Contrato and Entidade together. Leaving one of the three out of
// a join would pair rows with other contracts that share the remaining two.
const QString kEventJoin = QStringLiteral(
    " and (Eventos.Ano = Registro.Ano) and (Eventos.Contrato = Registro.Contrato) and (Eventos.Entidade = Registro.Entidade) ");
const QString kGuaranteeJoin = QStringLiteral(
    " and (Garantias2.Ano = Registro.Ano) and (Garantias2.Contrato = Registro.Contrato) and (Garantias2.Entidade = Registro.Entidade) ");
const QString kResourceJoin = QStringLiteral(
    " and (Recursos.Ano = Registro.Ano) and (Recursos.Contrato = Registro.Contrato) and (Recursos.Entidade = Registro.Entidade) ");

// "select" and the columns the joined list declares, and no more.
QString select(const QString& list)
{
    // Q_ASSERT disappears from release builds, so the precondition rests with the caller: the list
    // must be registered with alertQuery and have a column text, because the pointer is
    // dereferenced directly afterwards.
    const AlertQuery* alert = alertQuery(list);
    Q_ASSERT(alert && !alert->select.isEmpty());
    return QStringLiteral("select ") + alert->select;
}

// The text stops right after "where", so the caller must append a condition before the restriction
// or an "order by". The type letter is written into the SQL as a literal and therefore has to be a
// constant of this code, as "C" and "I" are.
QString contractList(const char* tipo)
{
    return QStringLiteral("select DtFinal, Ano, Contrato, Entidade, '%1' as Tipo, UnidadeNegocio, Tipo as TipoContrato "
                          "from Registro where ")
        .arg(QLatin1String(tipo));
}

} // namespace

std::optional<AlertThresholds> readAlertThresholds(Dataset& configura)
{
    // No settings is reported as nullopt and not as zeros, because zero is a usable threshold: it
    // means "as of today".
    if (!configura.isOpen() || configura.isEmpty())
        return std::nullopt;
    configura.first();
    AlertThresholds t;
    t.aviso1 = intOf(configura, "AVISO1");
    t.aviso2 = intOf(configura, "AVISO2");
    t.aviso3 = intOf(configura, "AVISO3");
    t.aviso4 = intOf(configura, "AVISO4");
    t.tempoIndica = intOf(configura, "TEMPOINDICA");
    t.antecedeNF = intOf(configura, "ANTECEDENF");
    t.mantemAviso = intOf(configura, "MANTEMAVISO");
    // Only the exact capital "S" switches the marking on; any other content leaves it off.
    t.geraApostilamento = configura.asString(QStringLiteral("GERAAPOSTILAMENTO")) == QLatin1String("S");
    return t;
}

// Only pointers are gathered here. The datasets stay with their modules, which must outlive every
// selection built on the result.
AlertDatasets contractModuleLists(TDM& dm, TDM2& dm2, QueryDataset* qRegistro)
{
    AlertDatasets d;
    d.qMostraCV = dm.qMostraCV;
    d.QMostraEV = dm.QMostraEV;
    d.QMostraVGV = dm.QMostraVGV;
    d.qMostraCA = dm.qMostraCA;
    d.qMostraEA = dm.qMostraEA;
    d.QMostraVG = dm.QMostraVG;
    d.qMostraRecurso = dm.qMostraRecurso;
    d.qMostraRecursoI = dm.qMostraRecursoI;
    d.qMostraPG = dm.qMostraPG;
    d.qPrograma = dm.qPrograma;
    d.qMostraCI = dm.qMostraCI;
    d.qMostraCS = dm.qMostraCS;
    d.qMostraInd = dm.qMostraInd;
    d.qDocNao = dm.qDocNao;
    d.qMostraRenova = dm.qMostraRenova;
    d.qRegistro = qRegistro;
    d.TblIndicaAux = dm.TblIndicaAux;
    d.TblAlertaPagto = dm2.dataset(QStringLiteral("TblAlertaPagto"));
    return d;
}

// The connection is kept by name and looked up when a step needs it. Only the payment-day and
// apostilamento steps use it; the lists are opened through their own datasets.
AlertSelection::AlertSelection(AlertDatasets datasets, QString connectionName, AlertSelectionOptions options)
    : m_sets(datasets)
    , m_connection(std::move(connectionName))
    , m_options(std::move(options))
{
}

QString AlertSelection::restriction() const
{
    return m_options.restrictToUser.isEmpty() ? QString() : kRestriction;
}

// Has no side effects, so a statement can be inspected without opening anything. Each branch has
// to bind exactly the names its text contains, which is why conditions and parameters that depend
// on the same case are tested with the same flag. The restriction goes after the last condition
// and before the ordering.
AlertSelection::Statement AlertSelection::statementFor(const QString& list, const AlertThresholds& t,
                                                       const QDate& today) const
{
    Statement s;
    const QString r = restriction();
    auto p = [&s](const char* name, const QVariant& v) { s.params.insert(QString::fromLatin1(name), v); };
    if (list == QLatin1String("qMostraCV")) {
        s.sql = contractList("C") + QStringLiteral("(Ativo <> :VATIVO) and (DtFinal is not null) "
                                                   "and (DtFinal <= :VDATA) ")
            + r + QStringLiteral(" order by UnidadeNegocio, DtFinal ASC");
        // With aviso1 = 10 on 20 June the limit is 10 June, so a contract that ended on the 10th
        // is listed and one that ended on the 11th is not yet.
        p("VDATA", today.addDays(-t.aviso1));
        p("VATIVO", 1);
    } else if (list == QLatin1String("qMostraCA")) {
        s.sql = contractList("C") + QStringLiteral("(Ativo <> :VATIVO) and (DtFinal is not null) "
                                                   "and (DtFinal <= :VDATA) and (DtFinal >= :VDETE) ")
            + r + QStringLiteral(" order by UnidadeNegocio, DtFinal ASC");
        // Both ends are included: with aviso2 = 30 on 1 June the list covers end dates from 1 June
        // to 1 July.
        p("VDATA", today.addDays(t.aviso2));
        p("VDETE", today);
        p("VATIVO", 1);
    } else if (list == QLatin1String("QMostraEV") || list == QLatin1String("qMostraEA")) {
        // The two lists differ by their limit and by the lower bound that only the due list has.
        // With aviso3 = 5 and aviso4 = 15 on 20 June, overdue means up to 15 June and due means 20
        // June to 5 July; an event dated 16 to 19 June is in neither.
        const bool due = list == QLatin1String("qMostraEA");
        s.sql = select(list)
            + QStringLiteral(" from Eventos, Registro "
                             "where (Eventos.Realizado is Null) and (Eventos.DtLimite is not null) "
                             "and (Eventos.DtLimite <= :VDATA) ")
            + (due ? QStringLiteral(" and (Eventos.DtLimite >= :VDETE) ") : QString()) + kEventJoin + r
            + QStringLiteral(" order by Registro.UnidadeNegocio, Eventos.DtLimite ASC");
        p("VDATA", due ? today.addDays(t.aviso4) : today.addDays(-t.aviso3));
        if (due)
            p("VDETE", today);
    } else if (list == QLatin1String("QMostraVGV") || list == QLatin1String("QMostraVG")) {
        // Guarantees follow the same pair of windows as events and share aviso3 and aviso4 with
        // them, so changing either setting moves both kinds of alert.
        const bool due = list == QLatin1String("QMostraVG");
        s.sql = select(list)
            + QStringLiteral(" from Garantias2, Registro "
                             "where (Garantias2.Realizado is Null) and (Garantias2.DtVencto is not null) "
                             "and (Garantias2.DtVencto <= :VDATA) ")
            + (due ? QStringLiteral(" and (Garantias2.DtVencto >= :VDETE) ") : QString()) + kGuaranteeJoin
            + r + QStringLiteral(" order by Registro.UnidadeNegocio, Garantias2.DtVencto ASC");
        p("VDATA", due ? today.addDays(t.aviso4) : today.addDays(-t.aviso3));
        if (due)
            p("VDETE", today);
    } else if (list == QLatin1String("qMostraRecurso")) {
        // No date enters this list: a resource stays in it until Data or DtRetirada is filled. The
        // only parameter it can have is the user of the restriction.
        s.sql = select(list)
            + QStringLiteral(" from Recursos, Registro "
                             "where (Recursos.Data is Null) and (Recursos.DtRetirada is Null) ")
            + kResourceJoin + r;
    } else if (list == QLatin1String("qMostraRecursoI")) {
        // Only inspections already overdue are listed, as the alerts program lists them.
        s.sql = select(list)
            + QStringLiteral(" from Recursos, Registro "
                             "where (Recursos.DtRetirada is null) ")
            + kResourceJoin
            + QStringLiteral(" and (Recursos.ProxInspecao < :VDATA) "
                             "and (Recursos.ProxInspecao <= :VDETE) and (Recursos.ALERTAINSP = :MOSTRA) ")
            + r;
        p("VDATA", today);
        p("VDETE", today.addDays(t.antecedeNF));
        p("MOSTRA", QStringLiteral("S"));
    } else if (list == QLatin1String("qMostraPG")) {
        s.sql = select(list)
            + QStringLiteral(" from Pagamentos, Registro "
                             "where (Pagamentos.Ano = Registro.Ano) and (Pagamentos.Contrato = Registro.Contrato) "
                             "and (Pagamentos.Entidade = Registro.Entidade) and (Pagamentos.Pagto is Null) "
                             "and (Pagamentos.Prazo <= :VDATA) ")
            + r + QStringLiteral(" order by Registro.UnidadeNegocio, Pagamentos.Data ASC");
        // There is no lower bound, so an unpaid payment whose Prazo is long past remains listed
        // until Pagto is filled. The limit applies to Prazo while the rows are sorted by Data.
        p("VDATA", today.addDays(t.antecedeNF));
    } else if (list == QLatin1String("qPrograma")) {
        s.sql = select(list)
            + QStringLiteral(" from ProgramaPag, Registro "
                             "where (ProgramaPag.Ano = Registro.Ano) and (ProgramaPag.Contrato = Registro.Contrato) "
                             "and (ProgramaPag.Entidade = Registro.Entidade) and (ProgramaPag.Pagto is Null) "
                             "and (ProgramaPag.Data <= :VDATA) ")
            + r + QStringLiteral(" order by Registro.UnidadeNegocio, ProgramaPag.Data ASC");
        p("VDATA", today.addDays(t.antecedeNF));
    } else if (list == QLatin1String("qMostraCI") || list == QLatin1String("qMostraCS")) {
        // Ativo = 1 is the value the expired and due contract lists exclude. They do not exclude
        // 999, so a contract of the suspended list can appear in them as well.
        const bool suspended = list == QLatin1String("qMostraCS");
        s.sql = contractList("I") + QStringLiteral("(Ativo = :VATIVO) ") + r
            + QStringLiteral(" order by UnidadeNegocio, Entidade, Ano, Contrato");
        p("VATIVO", suspended ? 999 : 1);
    } else if (list == QLatin1String("qMostraInd")) {
        // The date window is missing here on purpose of the data: MESANO is text holding day and
        // month, so fillAnniversaries tests each row after reading it.
        s.sql = select(list)
            + QStringLiteral(" from IndicaContrato, Registro "
                             "where (IndicaContrato.Ano = Registro.Ano) and (IndicaContrato.Contrato = Registro.Contrato) "
                             "and (IndicaContrato.Entidade = Registro.Entidade) and (Registro.Ativo <> :VATIVO) "
                             "and (IndicaContrato.MESANO is not null) ")
            + r
            + QStringLiteral(" order by Registro.UnidadeNegocio, IndicaContrato.Ano, IndicaContrato.Contrato, "
                             "IndicaContrato.Entidade, IndicaContrato.Indicador");
        p("VATIVO", 1);
    } else if (list == QLatin1String("qDocNao")) {
        s.sql = select(list)
            + QStringLiteral(" from DocContrato, Registro "
                             "where (DocContrato.Status <> :VSTATUS) and (DocContrato.Ano = Registro.Ano) "
                             "and (DocContrato.Contrato = Registro.Contrato) and (DocContrato.Entidade = Registro.Entidade) ")
            + r
            + QStringLiteral(" order by Registro.UnidadeNegocio, DocContrato.Entidade, DocContrato.Ano, DocContrato.Contrato");
        p("VSTATUS", QStringLiteral("S"));
    } else if (list == QLatin1String("qMostraRenova")) {
        // Both halves of the UNION below need the same columns in the same order, so they share
        // this text. As the rows are then identical, a contract that matches by notice date and by
        // end date comes out once.
        const QString columns = QStringLiteral("select ANO, CONTRATO, ENTIDADE, DTAVISO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                               "TIPO, DIASANTES, DIABASEPAGTO, DESCRICAO, ATIVO from Registro where ");
        s.sql = columns
            + QStringLiteral("(Ativo <> :VATIVO) and (DtAviso is not Null) and (DiasAntes is not null) "
                             "and ((DtAviso - DiasAntes) >= :VDATA) "
                             "and ((DtAviso - DiasAntes) <= :VDETE) ")
            + r;
        // Each half of a UNION has its own "where", so the restriction is repeated in this one;
        // without it the second half would list contracts of every unit. The parameter names are
        // the same in both halves and are stored once.
        if (m_options.renewalsByEndDate)
            s.sql += QStringLiteral(" UNION ") + columns
                + QStringLiteral("(Ativo <> :VATIVO) and (DiasAntes is not null) and (DtFinal is not null) "
                                 "and ((DtFinal - DiasAntes) >= :VDATA) "
                                 "and ((DtFinal - DiasAntes) <= :VDETE) ")
                + r;
        // The window reaches equally far to both sides of today. With mantemAviso = 14 on 20 June
        // it runs from 6 June to 4 July; a DtAviso of 30 June with DiasAntes = 10 gives 20 June
        // and is listed.
        p("VDATA", today.addDays(-t.mantemAviso));
        p("VDETE", today.addDays(t.mantemAviso));
        p("VATIVO", 1);
    } else {
        // A name added to kLists also needs a branch above, since openList would otherwise receive
        // an empty statement.
        return {};
    }
    // Firebird would otherwise compare a NULL unit list; the restriction is bound only when present.
    if (!r.isEmpty())
        p("USUARIO", m_options.restrictToUser);
    return s;
}

// The stop is permanent: once `proceed` has answered false it is not asked again, and nothing here
// clears the flag, not even a new mostravencido. A further run after a stop needs a new
// AlertSelection.
bool AlertSelection::goOn(const QString& list)
{
    if (!m_stopped && m_options.proceed && !m_options.proceed(list))
        m_stopped = true;
    return !m_stopped;
}

// False can mean a list left out, a stopped selection or a failed open, and only the last is
// logged. The null test comes first, so `proceed` is not asked about a list that is left out. What
// it is told is the dataset's objectName, not the name in kLists.
bool AlertSelection::openList(QueryDataset* list, const Statement& statement, const QString& failureLabel)
{
    if (!list || !goOn(list->objectName()))
        return false;
    list->close();
    list->setSql(statement.sql);
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
        list->setParam(it.key(), it.value());
    if (!list->open(Dataset::ErrorPolicy::Quiet)) {
        if (m_options.log)
            m_options.log(failureLabel);
        return false;
    }
    // A list counts once when it opens, whatever its number of rows, even none.
    ++m_count;
    return true;
}

// The result of each openList is ignored deliberately by the flow: a list that fails is logged and
// the next one is still tried. After a stop the loop runs on, but goOn turns every remaining step
// away.
void AlertSelection::mostravencido(const AlertThresholds& t, const QDate& today)
{
    m_count = 0;
    for (const ListEntry& entry : kLists) {
        const QString name = QString::fromLatin1(entry.name);
        // Skipped before openList, so the dataset is not even closed and keeps whatever it held.
        if (name == QLatin1String("qMostraCS") && !m_options.suspendedList)
            continue;
        openList(m_sets.*entry.member, statementFor(name, t, today), QString::fromUtf8(entry.failureLabel));
    }
    fillAnniversaries(t, today);
    openList(m_sets.qDocNao, statementFor(QStringLiteral("qDocNao"), t, today),
             QStringLiteral("Seleção documentos não entregues "));
    // The order of the tests matters: `proceed` is asked only when the marking is wanted, and the
    // marking runs only when it agrees. GeraApostilamento logs its own specific labels first, and
    // this general one follows them. The step does not change the count.
    if (t.geraApostilamento && goOn(QStringLiteral("qRegistro")) && !GeraApostilamento(m_connection, today, m_sets.qRegistro, m_options.log) && m_options.log)
        m_options.log(QStringLiteral("geração de apostilamentos "));
}

// Reads every candidate through qMostraInd and copies those inside the window to TblIndicaAux,
// adding the distance in days as TEMPO. Both datasets are needed, so if either is null the whole
// step is left out.
void AlertSelection::fillAnniversaries(const AlertThresholds& t, const QDate& today)
{
    Dataset* aux = m_sets.TblIndicaAux;
    QueryDataset* ind = m_sets.qMostraInd;
    if (!aux || !ind || !goOn(ind->objectName()))
        return;
    aux->close();
    aux->open(Dataset::ErrorPolicy::Quiet);
    ind->close();
    const Statement s = statementFor(QStringLiteral("qMostraInd"), t, today);
    ind->setSql(s.sql);
    for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
        ind->setParam(it.key(), it.value());
    if (!ind->open(Dataset::ErrorPolicy::Quiet)) {
        if (m_options.log)
            m_options.log(QStringLiteral("Seleção indicações "));
        return;
    }
    const QStringList copied{QStringLiteral("MESANO"), QStringLiteral("ENTIDADE"), QStringLiteral("ANO"),
                             QStringLiteral("CONTRATO"), QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("INDICADOR"),
                             QStringLiteral("TIPO")};
    for (ind->first(); !ind->eof(); ind->next()) {
        const QString mesAno = ind->asString(QStringLiteral("MESANO"));
        bool valid = false;
        // anniversaryTempo gives nothing both for a bad date and for one outside the window. The
        // date is therefore checked here first, so that only unusable texts are logged. "15/08"
        // passes and "31/02" does not; a day that is not a number becomes 0, which makes no valid
        // date either.
        if (mesAno.size() >= 5) {
            const QDate d(today.year(), mesAno.mid(3, 2).toInt(&valid), mesAno.left(2).toInt());
            valid = valid && d.isValid();
        }
        if (!valid) {
            if (m_options.log)
                m_options.log(QStringLiteral("Mês/Ano indicação do contrato ") + ind->asString(QStringLiteral("CONTRATO"))
                              + QLatin1Char(' '));
            continue;
        }
        const std::optional<int> tempo = anniversaryTempo(mesAno, today, t.tempoIndica);
        if (!tempo)
            continue;
        ++m_count;
        bool ok = aux->append();
        // The chain stops at the first failure, and the row is then not posted. A column that
        // TblIndicaAux does not have is passed over and does not count as a failure.
        for (const QString& f : copied)
            ok = ok && (!aux->hasField(f) || aux->setValue(f, ind->value(f)));
        ok = ok && aux->setValue(QStringLiteral("TEMPO"), *tempo) && aux->post(Dataset::ErrorPolicy::Quiet);
        if (!ok) {
            // A row left in editing would still be pending when the next one is appended. If the
            // append itself failed there may be nothing to cancel, hence the test.
            if (aux->isEditing())
                aux->cancel();
            if (m_options.log)
                m_options.log(QStringLiteral("Seleção indicação de contrato "));
        }
    }
    ind->close();
}

// Goes through the contracts that have a payment base day and writes a row for each one whose
// window, as computed by paymentDayAlert, contains today. The window depends on the length of the
// current month, so it is worked out here and not in the SQL.
void AlertSelection::GeraAlertaPagamento(const AlertThresholds& t, const QDate& today)
{
    Dataset* table = m_sets.TblAlertaPagto;
    if (!table || !goOn(table->objectName()))
        return;
    table->close();
    table->open(Dataset::ErrorPolicy::Quiet);
    // The false argument fetches the connection without opening it, so it must already be open.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // The loop below reads these columns by position, 0 for ANO to 6 for VLINICIAL, so inserting
    // or moving one means renumbering every q.value call.
    QString sql = QStringLiteral("select ANO, CONTRATO, ENTIDADE, DIABASEPAGTO, DIASANTES, UNIDADENEGOCIO, VLINICIAL "
                                 "from Registro where (DIABASEPAGTO is not null) ");
    // This query uses a positional placeholder, so it cannot take kRestriction with its named one.
    // The same test guards the addBindValue below, which keeps placeholder and value in step.
    if (!m_options.restrictToUser.isEmpty())
        sql += QStringLiteral(" and (UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = ?))");
    if (!q.prepare(sql)) {
        if (m_options.log)
            m_options.log(QStringLiteral("Geração de pagamentos"));
        return;
    }
    if (!m_options.restrictToUser.isEmpty())
        q.addBindValue(m_options.restrictToUser);
    if (!Database::exec(q)) {
        if (m_options.log)
            m_options.log(QStringLiteral("Geração de pagamentos"));
        return;
    }
    while (q.next()) {
        bool valid = true;
        // `valid` separates a base day that makes no date, which is logged, from a day that is
        // merely outside its window, which is passed over in silence. A NULL DIASANTES reads as 0,
        // so the window then opens on the payment day itself.
        const std::optional<QDate> due = paymentDayAlert(q.value(3).toInt(), q.value(4).toInt(), t.mantemAviso, today, &valid);
        if (!valid) {
            if (m_options.log)
                m_options.log(QStringLiteral("data de pagamento inválido ") + q.value(3).toString());
            continue;
        }
        if (!due)
            continue;
        ++m_count;
        // The stored NUMERIC arrives as text; the table keeps the forecast as a float figure.
        const QVariant valor = q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toString().toDouble());
        bool ok = table->append() && table->setValue(QStringLiteral("DATA"), *due)
            && table->setValue(QStringLiteral("ENTIDADE"), q.value(2)) && table->setValue(QStringLiteral("ANO"), q.value(0))
            && table->setValue(QStringLiteral("CONTRATO"), q.value(1))
            && table->setValue(QStringLiteral("UNIDADENEGOCIO"), q.value(5))
            && table->setValue(QStringLiteral("VALOR"), valor) && table->post(Dataset::ErrorPolicy::Quiet);
        if (!ok && table->isEditing())
            table->cancel();
    }
}

bool AlertSelection::openRenewals(const AlertThresholds& t, const QDate& today)
{
    return openList(m_sets.qMostraRenova, statementFor(QStringLiteral("qMostraRenova"), t, today),
                    QStringLiteral("Geração de renovações do contrato"));
}

// With tempoIndica = 5 on 10 June, "15/06" gives 5 and "16/06" gives nothing; "05/06" also gives 5
// and "02/06", eight days past, gives nothing. The result has no sign, so the caller cannot tell a
// past anniversary from a coming one. The character between day and month is not checked.
std::optional<int> anniversaryTempo(const QString& mesAno, const QDate& today, int tempoIndica)
{
    if (mesAno.size() < 5)
        return std::nullopt;
    bool dayOk = false, monthOk = false;
    const int day = mesAno.left(2).toInt(&dayOk);
    const int month = mesAno.mid(3, 2).toInt(&monthOk);
    const QDate anniversary(today.year(), month, day);
    if (!dayOk || !monthOk || !anniversary.isValid())
        return std::nullopt;
    const qint64 ahead = today.daysTo(anniversary);
    if (ahead > tempoIndica || ahead < -7)
        return std::nullopt;
    return int(ahead < 0 ? -ahead : ahead);
}

// A base day of 10 with diasAntes = 5 and mantemAviso = 3 gives an alert from the 5th to the 13th.
// A base day of 31 becomes 30 in June. `valid` is set before the early return, so it is reliable
// whenever a pointer was passed.
std::optional<QDate> paymentDayAlert(int diaBase, int diasAntes, int mantemAviso, const QDate& today, bool* valid)
{
    const int last = UltimoDiaMes(today).day();
    const int day = diaBase > last ? last : diaBase;
    const QDate payment(today.year(), today.month(), day);
    if (valid)
        *valid = payment.isValid();
    if (!payment.isValid())
        return std::nullopt;
    if (today < payment.addDays(-diasAntes) || today > payment.addDays(mantemAviso))
        return std::nullopt;
    return payment;
}

// Both updates use the same condition, one negated and one as it is, so a contract falls under
// exactly one of them and only a differing flag is written.
bool GeraApostilamento(const QString& connectionName, const QDate& today, QueryDataset* qRegistro,
                       const std::function<void(const QString&)>& log)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // In a 2024 run a contract from 2022 to 2026 qualifies, provided its Ativo is not 1 and no
    // APOSTILAMENTO row refers to 2024. One from 2023 to 2024 does not, as it ends this year, and
    // neither does one from 2024 to 2026, as it starts this year.
    const QString pending = QStringLiteral(
        "(R.ATIVO <> 1) and (extract(year from R.DTINICIO) <> extract(year from R.DTFINAL)) "
        "and (extract(year from R.DTINICIO) <> ?) and (extract(year from R.DTFINAL) > ?) "
        "and not exists (select 1 from APOSTILAMENTO A where A.REFERENTE = ? and A.ANO = R.ANO "
        "and A.CONTRATO = R.CONTRATO and A.ENTIDADE = R.ENTIDADE)");
    // One value for each "?" of the condition, in its order; a change to the placeholders has to
    // be made here too. The last is text because REFERENTE is compared as text.
    const QVariantList values{today.year(), today.year(), QString::number(today.year())};
    // Only the flags that change are written: rewriting every contract on each run leaves thousands
    // of record versions behind for every reader to clean up. One transaction, so that another program
    // marking at the same time never sees a half-marked table.
    bool ok = db.transaction();
    QSqlQuery q(db);
    // Tests `ok` first, so if the transaction could not be started no update is tried and the
    // failure surfaces as that of the first update.
    auto run = [&](const QString& sql) {
        if (!ok || !q.prepare(sql))
            return false;
        for (const QVariant& v : values)
            q.addBindValue(v);
        return Database::exec(q);
    };
    // A missing date makes the condition NULL, and its negation would be NULL too, leaving the old
    // flag in place; coalesce turns that into false, so the contract gets "N". "is distinct from"
    // also catches a GA that is still NULL, which "<>" would miss.
    ok = run(QStringLiteral("UPDATE REGISTRO R SET GA = 'N' WHERE (R.GA is distinct from 'N') and not (coalesce(")
             + pending + QStringLiteral(", false))"));
    if (!ok && log)
        log(QStringLiteral("Gravação apostilamento na tabela de registro"));
    if (ok) {
        ok = run(QStringLiteral("UPDATE REGISTRO R SET GA = 'S' WHERE (R.GA is distinct from 'S') and ") + pending);
        if (!ok && log)
            log(QStringLiteral("Registro de apostilamento na tabela de registro"));
    }
    // A commit that fails is rolled back like a failed update, and the caller gets false in both
    // cases.
    ok = ok && db.commit();
    if (!ok)
        db.rollback();
    // Reopened only after the transaction has ended, and also when the marking failed, in which
    // case the list shows the flags as they stood before. A failure to open it is logged but does
    // not alter the result.
    if (qRegistro) {
        qRegistro->close();
        qRegistro->setSql(QStringLiteral("select Ano, Contrato, Entidade, DtInicio, DtFinal, UnidadeNegocio, Tipo "
                                         "from Registro where (GA = :SIM) order by Ano, Contrato, Entidade"));
        qRegistro->setParam(QStringLiteral("SIM"), QStringLiteral("S"));
        if (!qRegistro->open(Dataset::ErrorPolicy::Quiet) && log)
            log(QStringLiteral("Seleção na tabela de registros para apostilamento"));
    }
    return ok;
}

// daysInMonth accounts for leap years: any day of February 2024 gives the 29th. An invalid date
// gives an invalid date back.
QDate UltimoDiaMes(const QDate& day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// Works only on the files directly in the folder, hidden ones included; subfolders are neither
// entered nor removed. A file that cannot be removed does not stop the others. A folder that does
// not exist gives an empty result, the same as complete success. QDir takes an empty path as the
// current directory, so the caller must pass a real one.
QStringList ExcluirArquivos(const QString& folder)
{
    QStringList failures;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(info.absoluteFilePath());
        // A read-only file is made writable first, as the old attribute clearing did.
        file.setPermissions(file.permissions() | QFile::WriteOwner);
        if (!file.remove())
            failures << QStringLiteral("Não consegui excluir ") + QDir::toNativeSeparators(info.absoluteFilePath());
    }
    return failures;
}

// Builds one select per condition and joins them with UNION, which drops equal rows: a contract
// lacking both DTINICIO and DTFINAL meets two conditions but is listed once.
QString incompleteContractsSql()
{
    const QString columns =
        QStringLiteral("select ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL, TIPO from REGISTRO where ");
    QStringList parts;
    // The last condition contains a non-ASCII letter, so the texts must be decoded as UTF-8; read
    // as Latin-1, the unit name would match no row.
    for (const char* condition : {"ANO is null", "(ENTIDADE is null or ENTIDADE = '')", "(CONTRATO is null or CONTRATO = '')",
                                  "(UNIDADENEGOCIO is null or UNIDADENEGOCIO = '')", "DTINICIO is null",
                                  "DTFINAL is null", "UNIDADENEGOCIO = 'Não definida'"})
        parts << columns + QString::fromUtf8(condition);
    return parts.join(QStringLiteral(" UNION "));
}
