/*
 * Loads the contract named in the shared state and derives from its row what the page shows. The
 * key goes from AnoAtual, ContratoAtual and EntidadeAtual into the filter of tblRegistros.
 * senaforo then reopens the child datasets through AbreDetalhesContrato, which also recomputes the
 * payment totals, and builds a DisplayStatus from the row, the children and the settings. The
 * document paths and note lines come from those children, so they must be read after the reopen.
 * m_status keeps the last status, from which a failed count and the phase colour are carried over.
 * CalculaTotaisEmpenho works out the note balance separately.
 */
#include "ContractDisplay.h"
#include "db/SqlExec.h"
#include "navigation/ContractSearch.h"

#include "PaymentTotals.h"
#include "RegisterFilters.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "startup/Session.h"
#include "startup/StartupRules.h"
#include "values/Clock.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kKeyFilter = QStringLiteral("ANO = :ANO AND CONTRATO = :CONTRATO AND ENTIDADE = :ENTIDADE");

// Keeps a null column apart from a stored 0. This matters for ATIVO, where phaseColour gives 0 its
// own colour and null the default one.
std::optional<qint64> intOf(const Dataset& d, const QString& field)
{
    if (d.isNull(field))
        return std::nullopt;
    return d.asInteger(field);
}

// The comparison is exact: a lower-case "s", a padded "S " or an empty setting all count as no.
bool isS(const QString& v)
{
    return v == QLatin1String("S");
}

} // namespace

// A CASE without ELSE yields null, which COUNT skips. A row whose ATIVO is null meets neither
// condition and is in neither counter: the phases 0, 999, 1 and null give 2 active and 1 closed.
QString ContractDisplay::countStatement()
{
    return QStringLiteral("SELECT COUNT(CASE WHEN ATIVO <> 1 THEN 1 END), COUNT(CASE WHEN ATIVO = 1 THEN 1 END) FROM REGISTRO");
}

const QVector<ContractChild>& contractChildren()
{
    // Built on the first call and then handed out by reference. AbreDetalhesContrato looks these
    // names up at run time and passes over one that has no table, so a misspelt name raises no
    // error; its dataset is just not reopened.
    static const QVector<ContractChild> children{
        {"tblAditivos", "ADITIVO"},
        {"tblGestorContrato", "RESPONSAVEL"},
        {"tblBanco", "BANCO, AGENCIA, CONTA"},
        {"TblPagamentos", "DATA, NOTAFISCAL, SEQ"},
        {"TblMultas", "DATA"},
        {"tblParametriza", ""},
        {"tblRecursos", "RECURSO"},
        {"TblAnalise", "DATA"},
        {"TblCheckList", "DESCRICAO"},
        {"tblComposicao", "ITEM"},
        {"tblIndicaContrato", "INDICADOR"},
        {"tblCaminhos", "DESCRICAO"},
        {"TblNotaEmpenho", "NUMERO"},
        {"TblRegistraSolucao", "DATA, SOLUCAO"},
        {"tblGarantias", "SEQUENCIA"},
        {"TblEventos", "DATA, ASSUNTO"},
        {"TblDocContrato", "DOCUMENTO"},
        {"TblApostilamento", "REFERENTE, DATA"},
        {"TblEmbarque", "NUMERO"},
        {"TblReajustes", "INDICADOR, DATA"},
        {"TblProgramaPG", "DATA, NUMORDEM"},
        {"TblContatoReg", "CONTATO"},
        {"TblAcoFases", "DATA"},
        {"TblPagEmpenho", "NOTAFISCAL, EMPENHO, DATA"},
        {"TblProdContrato", "LICITACAO, CODIGO"},
    };
    return children;
}

ContractDisplay::ContractDisplay(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    m_tblNotas = createTblNotas(this);
    // Created without a statement; openTenders supplies it. Both datasets get this object as
    // parent.
    m_qLicita = new QueryDataset(QString(), this);
    m_qLicita->setObjectName(QStringLiteral("qLicita"));
    m_qLicita->setConnectionName(session.DM()->connectionName());
}

ContractDisplay::~ContractDisplay()
{
    m_tblNotas->close();
}

Dataset* ContractDisplay::contracts() const
{
    return m_session.DM()->tblRegistros;
}

bool ContractDisplay::mayWrite() const
{
    return m_unlocked && m_session.state.UsuarioTipo != QLatin1String("C");
}

// A key that matches no row still opens and returns true, so callers test isEmpty() before they
// use the row.
bool ContractDisplay::openContract(QString* error)
{
    SharedState& s = m_session.state;
    TableDataset* reg = m_session.DM()->tblRegistros;
    // One repaint of the bound controls: the rows are replaced in one go by the reopen.
    reg->close();
    // The dataset is shared through the data module, so filter, order and all three parameters are
    // set anew on each opening instead of relying on what the last use left.
    reg->setFilter(kKeyFilter);
    reg->setOrderBy(QString());
    reg->setParam(kAno, s.AnoAtual);
    reg->setParam(kContrato, s.ContratoAtual);
    reg->setParam(kEntidade, s.EntidadeAtual);
    if (!reg->open(Dataset::ErrorPolicy::Quiet)) {
        if (error)
            *error = reg->lastError().message;
        return false;
    }
    return true;
}

bool ContractDisplay::MostraContrato(QString* error)
{
    if (!openContract(error))
        return false;
    // The row is kept in edit between user actions; a consultation user's row is never put in
    // edit, so that nothing is saved on his behalf.
    if (m_session.state.UsuarioTipo != QLatin1String("C") && !contracts()->isEmpty())
        contracts()->edit();
    // Must follow edit(): senaforo fills in PREVULTEMBARQ only when the row is already in edit.
    senaforo();
    return true;
}

bool ContractDisplay::MostraUltimoContrato()
{
    SharedState& s = m_session.state;
    const std::optional<FoundContract> last = lastContract(m_session.DM()->database(), ContractScope::of(s));
    // Leaves before the shared state is touched, so the contract in hand stays current.
    if (!last)
        return false;
    const int ano = last->ano;
    const QString contrato = last->contrato;
    const QString entidade = last->entidade;
    s.AnoAtual = ano;
    s.ContratoAtual = contrato;
    s.EntidadeAtual = entidade;
    // The key is read back from the opened row, so the state holds the values as stored. If the
    // row cannot be opened or is empty, the key found by the search stays in the state and the
    // result is still true.
    if (openContract(nullptr) && !contracts()->isEmpty()) {
        s.AnoAtual = int(contracts()->asInteger(kAno));
        s.ContratoAtual = contracts()->asString(kContrato);
        s.EntidadeAtual = contracts()->asString(kEntidade);
    }
    senaforo();
    return true;
}

bool ContractDisplay::AbreDetalhesContrato(QString* error)
{
    Dataset* reg = contracts();
    // With no open contract there is nothing to reopen, and that is not reported as a failure.
    if (!reg->isOpen())
        return true;
    const QVariant ano = reg->value(kAno);
    const QVariant contrato = reg->value(kContrato);
    const QVariant entidade = reg->value(kEntidade);
    TDM* dm = m_session.DM();
    {
        // The reads of one contract share a transaction instead of committing one each.
        const ReadTransaction reads(dm->database());
        for (const ContractChild& child : contractChildren()) {
            TableDataset* t = dm->table(QLatin1String(child.dataset));
            if (!t)
                continue;
            // Closed before the filter and parameters change, so the rows of the previous contract
            // are gone even if the new opening fails.
            t->close();
            t->setFilter(kKeyFilter);
            t->setOrderBy(QLatin1String(child.orderBy));
            t->setParam(kAno, ano);
            t->setParam(kContrato, contrato);
            t->setParam(kEntidade, entidade);
            if (!t->open(Dataset::ErrorPolicy::Quiet)) {
                if (error)
                    *error = t->lastError().message;
                // Leaves before the register filters and the payment totals below are brought up
                // to date; senaforo then ends early as well.
                return false;
            }
        }
    }
    m_session.state.EntidadeAtual = entidade.toString();
    filtroentidade(*m_session.DM2(), m_session.state.EntidadeAtual);
    FiltraUnidadesUsuario(*m_session.DM2(), m_session.state.UsuarioNome);
    // The result is dropped on purpose of the flow: totals that cannot be computed do not make the
    // opening of the details fail.
    TotalizaPagamentos();
    return true;
}

// Gathers the contract's terms from the row, reads the sums from the database, and passes both
// through computeAvailability to writeAvailability. False when there is no row or when a read or
// the write fails.
bool ContractDisplay::TotalizaPagamentos()
{
    Dataset* reg = contracts();
    MemoryTable* disponiveis = m_session.DM()->TblDisponiveis;
    if (!reg->isOpen() || reg->isEmpty())
        return false;
    SharedState& s = m_session.state;
    s.ConsideraBrutoAtual = reg->asString(QStringLiteral("CONSIDERABRUTO"));
    AvailabilityTerms terms;
    terms.totalCt = reg->asMoney(QStringLiteral("TOTALCT"));
    terms.consideraBruto = s.ConsideraBrutoAtual;
    // Null options are passed on as empty; computeAvailability treats them as 0.
    terms.consideraAgpg = intOf(*reg, QStringLiteral("CONSIDERAAGPG"));
    terms.consideraEmbarq = intOf(*reg, QStringLiteral("CONSIDERAEMBARQ"));
    const ContractKey key = ContractKey::make(reg->value(kAno), reg->asString(kContrato), reg->asString(kEntidade));
    const std::optional<AvailabilityInputs> inputs = readAvailabilityInputs(m_session.DM()->database(), key);
    // TblDisponiveis has not been touched yet at this point, so after a failed read it still holds
    // its previous figures.
    if (!inputs)
        return false;
    return writeAvailability(*disponiveis, reg->value(kAno), reg->asString(kContrato), reg->asString(kEntidade),
                             computeAvailability(terms, *inputs));
}

void ContractDisplay::countContracts(DisplayStatus& s)
{
    // Both counters in one pass over the contracts: counting is a scan of the whole table.
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    if (Database::exec(q, countStatement()) && q.next()) {
        s.ativos = QString::number(q.value(0).toLongLong());
        s.encerrados = QString::number(q.value(1).toLongLong());
    } else {
        // A count that could not be made (the failure is told) keeps the last one, not a 0.
        s.ativos = m_status.ativos;
        s.encerrados = m_status.encerrados;
    }
}

// An unknown type, a null flag and a failed read all give false, the same as a type that does not
// use shipments.
bool ContractDisplay::typeUsesShipments(const QString& tipo)
{
    QSqlQuery q(m_session.DM2()->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT UTILIZAEMBARQUE FROM TIPO WHERE TIPO = ?"));
    q.addBindValue(tipo);
    return Database::exec(q) && q.next() && q.value(0).toString() == QLatin1String("S");
}

void ContractDisplay::openTenders(DisplayStatus& s)
{
    // Closed before the setting is tested, so no tenders of an earlier contract remain once the
    // setting is off.
    m_qLicita->close();
    if (!s.licitacao)
        return;
    m_qLicita->setSql(QStringLiteral("select * From Entidadelicita where (Entidade = :ventidade) and Numero in "
                                     "(select Numero From Licitacao) order By Numero "));
    m_qLicita->setParam(QStringLiteral("ventidade"), contracts()->value(kEntidade));
    m_qLicita->open(Dataset::ErrorPolicy::Quiet);
}

// There are three ways out: no contract row, a failed reopening of the details, and the full
// refresh. Each one stores the status in m_status and emits statusChanged, so listeners are told
// in every case. contractShown is set only after the first two have been passed.
DisplayStatus ContractDisplay::senaforo()
{
    SharedState& st = m_session.state;
    DisplayStatus s;
    const ReadTransaction reads(m_session.DM()->database());
    countContracts(s);
    s.embarque = isS(st.ConfigUtilizaEmbarque);
    s.licitacao = isS(st.ConfigVerLicitacao);
    s.apostilamento = isS(st.ConfigGeraApostilamento);
    s.notaEmpenho = isS(st.ConfigVerNotaEmpenho) && mayUseCommitmentNotes(st);
    s.infAdicionais = isS(st.ConfigVerAbaAdicionais);
    // Carries the last colour over, because the exit without a row comes before phaseColour is
    // called; otherwise the panel would fall back to the default colour.
    s.phaseBackground = m_status.phaseBackground;

    Dataset* reg = contracts();
    if (!reg->isOpen() || reg->isEmpty()) {
        m_status = s;
        Q_EMIT statusChanged(m_status);
        return m_status;
    }
    // Also moves EntidadeAtual to the row's entity and refills TblDisponiveis, besides reopening
    // the children read further down.
    if (!AbreDetalhesContrato()) {
        // The refresh ends with the step that failed; what it derived so far is shown.
        m_status = s;
        Q_EMIT statusChanged(m_status);
        return m_status;
    }
    st.ConsideraBrutoAtual = reg->asString(QStringLiteral("CONSIDERABRUTO"));
    s.contractShown = true;
    const std::optional<qint64> agpg = intOf(*reg, QStringLiteral("CONSIDERAAGPG"));
    const std::optional<qint64> embarq = intOf(*reg, QStringLiteral("CONSIDERAEMBARQ"));
    const std::optional<qint64> ativo = intOf(*reg, QStringLiteral("ATIVO"));
    s.balanceCaption = balanceCaption(agpg);

    s.phaseBackground = phaseColour(ativo);
    // Without a phase, or with one that FASES does not hold, phaseCaption stays empty and the
    // window keeps the caption it has.
    if (ativo) {
        QSqlQuery q(m_session.DM()->database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("Select FASE From FASES where Numero = :numero "));
        q.bindValue(QStringLiteral(":numero"), *ativo);
        if (Database::exec(q) && q.next())
            s.phaseCaption = q.value(0).toString();
    }

    s.importPanel = typeUsesShipments(reg->asString(QStringLiteral("TIPO")));
    // Proposes a last shipment 25 days before the contract ends, so an end on the 30th gives the
    // 5th of the same month. A date already entered is left alone, and without an end date there
    // is nothing to count from. The row must already be in edit, since this code does not start an
    // edit itself.
    if (s.importPanel && reg->isNull(QStringLiteral("PREVULTEMBARQ")) && !reg->isNull(QStringLiteral("DTFINAL"))
        && reg->isEditing() && mayWrite())
        reg->setValue(QStringLiteral("PREVULTEMBARQ"), reg->asDate(QStringLiteral("DTFINAL")).addDays(-25));

    // The state takes its key from the row, so it follows the row on screen even when senaforo is
    // called without MostraContrato.
    st.AnoAtual = int(reg->asInteger(kAno));
    st.ContratoAtual = reg->asString(kContrato);
    st.EntidadeAtual = reg->asString(kEntidade);

    // ConfigAviso2 is the number of warning days before the end date.
    s.light = contractTrafficLight(reg->asDate(QStringLiteral("DTFINAL")), ativo, st.ConfigAviso2, Clock::today());

    Dataset* caminhos = m_session.DM()->tblCaminhos;
    for (int r = 0; r < caminhos->recordCount(); ++r)
        s.documentPaths << caminhos->value(r, caminhos->fieldIndex(QStringLiteral("DESCRICAO"))).toString();

    s.highlighted = highlightedTotals(agpg, embarq, s.importPanel);

    if (s.notaEmpenho) {
        Dataset* notes = m_session.DM()->TblNotaEmpenho;
        struct Line {
            QDate data;
            QString numero;
        };
        QVector<Line> lines;
        const int dataAt = notes->fieldIndex(QStringLiteral("DATA"));
        const int numeroAt = notes->fieldIndex(QStringLiteral("NUMERO"));
        for (int r = 0; r < notes->recordCount(); ++r)
            lines.append({notes->value(r, dataAt).toDate(), notes->value(r, numeroAt).toString()});
        // Newest first; notes without a date last.
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            // Validity is compared first, so a date comparison is only decisive between two dated
            // notes or two undated ones. Equal lines keep the NUMERO order in which the dataset
            // was opened: note 1 undated, notes 2 and 3 both on the 5th and note 4 on the 9th come
            // out as 4, 2, 3, 1.
            if (a.data.isValid() != b.data.isValid())
                return a.data.isValid();
            return a.data > b.data;
        });
        for (const Line& l : lines)
            s.noteLines << commitmentNoteLine(l.data, l.numero);
        // Without notes the text keeps its default "N/C".
        if (!s.noteLines.isEmpty())
            s.noteText = s.noteLines.first();
    }

    // Done only with a contract row present, because the entity parameter is taken from it.
    openTenders(s);
    m_status = s;
    Q_EMIT statusChanged(m_status);
    return m_status;
}

NoteBalance ContractDisplay::CalculaTotaisEmpenho()
{
    Dataset* reg = contracts();
    // Reset first, so that without a contract the balance returned and signalled is an empty one
    // and not that of the contract shown before.
    m_notes = {};
    if (reg->isOpen() && !reg->isEmpty()) {
        const ContractKey key = ContractKey::make(reg->value(kAno), reg->asString(kContrato), reg->asString(kEntidade));
        CommitmentNotesResult r = readCommitmentNotes(m_session.DM()->database(), key);
        m_notes = r.balance;
        fillTblNotas(*m_tblNotas, r.movements);
    } else {
        // An empty list clears the movements of the previous contract from the table.
        fillTblNotas(*m_tblNotas, {});
    }
    Q_EMIT notesChanged(m_notes);
    return m_notes;
}
