/*
 * Computes the calculated fields of contract rows, contract lists and payment rows. Fields are
 * declared on a dataset first; a calculation then takes the current row, reads sums and register
 * texts from the database, passes them to the balance rules and writes the results back with
 * setCalculated. The single contract row reads its data again on each call. The list and payment
 * calculators are child objects of their dataset that keep what they read until the dataset
 * signals that its rows were reset. An optional result without a value is mostly written as null,
 * so that it differs from a computed 0.
 */
#include "ContractBalance.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Field names, upper case so that the dataset's look-up by name needs no conversion.
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kTipo = QStringLiteral("TIPO");
const QString kTotalCt = QStringLiteral("TOTALCT");
const QString kConsideraAgpg = QStringLiteral("CONSIDERAAGPG");
const QString kConsideraEmbarq = QStringLiteral("CONSIDERAEMBARQ");
const QString kConsideraBruto = QStringLiteral("CONSIDERABRUTO");
const QString kDtInicio = QStringLiteral("DTINICIO");
const QString kDtFinal = QStringLiteral("DTFINAL");
const QString kAtivo = QStringLiteral("ATIVO");
const QString kMoeda = QStringLiteral("MOEDA");
const QString kUnidade = QStringLiteral("UNIDADENEGOCIO");
const QString kNatureza = QStringLiteral("NATUREZADESP");

const QString kTinicio = QStringLiteral("TINICIO");
const QString kTfinal = QStringLiteral("TFINAL");
const QString kTempo = QStringLiteral("TEMPO");
const QString kResta = QStringLiteral("RESTA");
const QString kValor = QStringLiteral("VALOR");
const QString kTotPago = QStringLiteral("TOTPAGO");
const QString kTotAgendados = QStringLiteral("TOTAGENDADOS");
const QString kTotProg = QStringLiteral("TOTPROG");
const QString kTotProgP = QStringLiteral("TOTPROGP");
const QString kTotEmbarque = QStringLiteral("TOTEMBARQUE");
const QString kTotEmbarqueP = QStringLiteral("TOTEMBARQUEP");
const QString kTotUtilizado = QStringLiteral("TOTUTILIZADO");
const QString kTotRegistrados = QStringLiteral("TOTREGISTRADOS");
const QString kIrf = QStringLiteral("IRF");
const QString kTotalEmpenhado = QStringLiteral("TOTALEMPENHADO");
const QString kTotalParaEmpenhar = QStringLiteral("TOTALPARAEMPENHAR");
const QString kTotPagU = QStringLiteral("TOTPAG_U");
const QString kTotPagE = QStringLiteral("TOTPAG_E");
const QString kTotRegU = QStringLiteral("TOTREG_U");
const QString kTotRegE = QStringLiteral("TOTREG_E");
const QString kTotAgU = QStringLiteral("TOTAG_U");
const QString kTotAgE = QStringLiteral("TOTAG_E");
const QString kPlural = QStringLiteral("PLURAL");
const QString kSimbolo = QStringLiteral("SIMBOLO");
const QString kTipoE = QStringLiteral("TIPOE");
const QString kTipoU = QStringLiteral("TIPOU");
const QString kGerente = QStringLiteral("GERENTE");
const QString kEnviaEmailGerente = QStringLiteral("ENVIAEMAILGERENTE");
const QString kEmailGerente = QStringLiteral("EMAILGERENTE");
const QString kCodigoUnidade = QStringLiteral("CODIGOUNIDADE");
const QString kFase = QStringLiteral("FASE");
const QString kCodigoNatureza = QStringLiteral("CODIGONATUREZA");

const QString kIrfFormat = QStringLiteral("#,##0.00");

// The Money fields declared in this file pass through here, which keeps their scale of four
// decimals in one place.
Field moneyField(const QString& name)
{
    Field f = Field::calc(name, FieldType::Money);
    f.scale = 4;
    return f;
}

Field textField(const QString& name, int size)
{
    return Field::calc(name, FieldType::String, size);
}

Field integerField(const QString& name)
{
    return Field::calc(name, FieldType::Integer);
}

// An empty optional becomes an invalid variant, so an amount that could not be computed reads as
// null and not as 0.
QVariant moneyValue(const std::optional<Money>& m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

QVariant integerValue(const std::optional<qint64>& n)
{
    return n ? QVariant::fromValue<qint64>(*n) : QVariant();
}

// Text fields hold at most their declared size, like the columns they come from.
QVariant textValue(const QString& s, int size)
{
    // A null string gives a null field, while an empty but non-null string is kept as an empty
    // text.
    if (s.isNull())
        return {};
    // With size 4, a text of six characters keeps its first four; a text of exactly four is
    // returned unchanged.
    return s.size() > size ? s.left(size) : s;
}

// The same key form serves for reading the sums and for finding them again in the grouped or kept
// results, so a change here affects both.
ContractKey keyOf(const Dataset& d)
{
    return ContractKey::make(d.value(kAno), d.asString(kContrato), d.asString(kEntidade));
}

// Collects the part of the terms that the row itself holds. typeUsesShipments is left to the
// caller, because it depends on the contract type's register and not on a column of the row.
ContractTerms termsOf(const Dataset& d)
{
    ContractTerms t;
    t.totalCt = d.asMoney(kTotalCt);
    // An empty flag counts as 0, the same as a flag stored as 0.
    t.consideraAgpg = d.isNull(kConsideraAgpg) ? 0 : d.asInteger(kConsideraAgpg);
    t.consideraEmbarq = d.isNull(kConsideraEmbarq) ? 0 : d.asInteger(kConsideraEmbarq);
    t.consideraBruto = d.asString(kConsideraBruto);
    t.dtInicio = d.asDate(kDtInicio);
    t.dtFinal = d.asDate(kDtFinal);
    // An empty ATIVO leaves the value that ContractTerms starts with, instead of turning into a 0
    // that would look like a stored state.
    if (!d.isNull(kAtivo))
        t.ativo = d.asInteger(kAtivo);
    return t;
}

// Writes one set of figures to the current row. The detail must be the one the figures were
// computed with and must suit the declared fields: the list declaration lacks the six unit and
// entity parts, so they are written for Full alone.
void setFigures(Dataset& d, const ContractFigures& f, BalanceDetail detail)
{
    d.setCalculated(kTinicio, integerValue(f.tinicio));
    d.setCalculated(kTfinal, integerValue(f.tfinal));
    d.setCalculated(kTempo, f.tempo.isEmpty() ? QVariant() : QVariant(f.tempo));
    // RESTA is a plain number in the figures and so gets a value on every row, unlike the optional
    // terms above it.
    d.setCalculated(kResta, QVariant::fromValue<qint64>(f.resta));
    d.setCalculated(kValor, moneyValue(f.valor));
    d.setCalculated(kTotPago, moneyValue(f.totPago));
    d.setCalculated(kTotAgendados, moneyValue(f.totAgendados));
    d.setCalculated(kTotProg, moneyValue(f.totProg));
    d.setCalculated(kTotProgP, moneyValue(f.totProgP));
    d.setCalculated(kTotEmbarque, moneyValue(f.totEmbarque));
    d.setCalculated(kTotEmbarqueP, moneyValue(f.totEmbarqueP));
    d.setCalculated(kTotUtilizado, moneyValue(f.totUtilizado));
    d.setCalculated(kTotRegistrados, moneyValue(f.totRegistrados));
    // An index that is infinite or not a number, as a floating-point division by zero gives, is
    // stored as null so that grids and reports receive no such value.
    d.setCalculated(kIrf, std::isfinite(f.irf) ? QVariant(f.irf) : QVariant());
    d.setCalculated(kTotalEmpenhado, moneyValue(f.totalEmpenhado));
    d.setCalculated(kTotalParaEmpenhar, moneyValue(f.totalParaEmpenhar));
    if (detail == BalanceDetail::Full) {
        d.setCalculated(kTotPagU, moneyValue(f.totPagU));
        d.setCalculated(kTotPagE, moneyValue(f.totPagE));
        d.setCalculated(kTotRegU, moneyValue(f.totRegU));
        d.setCalculated(kTotRegE, moneyValue(f.totRegE));
        d.setCalculated(kTotAgU, moneyValue(f.totAgU));
        d.setCalculated(kTotAgE, moneyValue(f.totAgE));
    }
}

// Handles each register by its own found flag, so one missing entry empties just the fields that
// come from it. The currency is the exception, as it falls back to a default. With no look-ups at
// all, the fallback currency is written and the other fields become null.
void setLookups(Dataset& d, const std::optional<ContractLookups>& l)
{
    // The national currency unless the contract names one that the register knows.
    QString plural = QStringLiteral("Reais");
    QString simbolo = QStringLiteral("R$");
    if (l && l->currencyFound) {
        plural = l->plural;
        simbolo = l->simbolo;
    }
    // The sizes given to textValue here and below repeat those in declareContractBalanceFields;
    // change both together, or texts are cut too early or exceed their field.
    d.setCalculated(kPlural, textValue(plural, 30));
    d.setCalculated(kSimbolo, textValue(simbolo, 4));
    const bool entity = l && l->entityFound;
    const bool unit = l && l->unitFound;
    d.setCalculated(kTipoE, entity ? textValue(l->entityType, 1) : QVariant());
    d.setCalculated(kTipoU, unit ? textValue(l->unitType, 1) : QVariant());
    d.setCalculated(kGerente, unit ? textValue(l->gerente, 50) : QVariant());
    d.setCalculated(kEnviaEmailGerente, unit ? textValue(l->enviaEmailGestor, 1) : QVariant());
    d.setCalculated(kEmailGerente, unit ? textValue(l->emailGestor, 120) : QVariant());
    d.setCalculated(kCodigoUnidade, unit ? textValue(l->codigoUnidade, 9) : QVariant());
    d.setCalculated(kFase, l && l->phaseFound ? textValue(l->phase, 30) : QVariant());
    d.setCalculated(kCodigoNatureza, l && l->natureFound ? textValue(l->natureCode, 6) : QVariant());
}

// Declares the fields that setFigures writes for both levels of detail. A figure added to the
// common part of setFigures needs its field here, which then appears in the contract row and in
// the list alike.
void addListFields(Dataset& d)
{
    d.addCalculatedField(integerField(kTinicio));
    d.addCalculatedField(integerField(kTfinal));
    d.addCalculatedField(textField(kTempo, 15));
    d.addCalculatedField(integerField(kResta));
    d.addCalculatedField(moneyField(kValor));
    d.addCalculatedField(moneyField(kTotPago));
    d.addCalculatedField(moneyField(kTotAgendados));
    d.addCalculatedField(moneyField(kTotProg));
    d.addCalculatedField(moneyField(kTotProgP));
    d.addCalculatedField(moneyField(kTotEmbarque));
    d.addCalculatedField(moneyField(kTotEmbarqueP));
    d.addCalculatedField(moneyField(kTotUtilizado));
    d.addCalculatedField(moneyField(kTotRegistrados));
    d.addCalculatedField(Field::calc(kIrf, FieldType::Float));
    // The index is a Float and has no Money scale, so its two decimals come from this display
    // format; the stored value is not rounded by it.
    d.setDisplayFormat(kIrf, kIrfFormat);
    d.addCalculatedField(moneyField(kTotalEmpenhado));
    d.addCalculatedField(moneyField(kTotalParaEmpenhar));
}

} // namespace

// ---- the contract row -------------------------------------------------------------------------

void declareContractBalanceFields(Dataset& d)
{
    // The common figures come first, then the unit and entity parts that BalanceDetail::Full adds,
    // then the fields filled by setLookups.
    addListFields(d);
    d.addCalculatedField(moneyField(kTotPagU));
    d.addCalculatedField(moneyField(kTotPagE));
    d.addCalculatedField(moneyField(kTotRegU));
    d.addCalculatedField(moneyField(kTotRegE));
    d.addCalculatedField(moneyField(kTotAgU));
    d.addCalculatedField(moneyField(kTotAgE));
    d.addCalculatedField(textField(kPlural, 30));
    d.addCalculatedField(textField(kSimbolo, 4));
    d.addCalculatedField(textField(kTipoE, 1));
    d.addCalculatedField(textField(kTipoU, 1));
    d.addCalculatedField(textField(kGerente, 50));
    d.addCalculatedField(textField(kEnviaEmailGerente, 1));
    d.addCalculatedField(textField(kEmailGerente, 120));
    d.addCalculatedField(textField(kCodigoUnidade, 9));
    d.addCalculatedField(textField(kFase, 30));
    d.addCalculatedField(textField(kCodigoNatureza, 6));
    // Named by report pipelines and never computed: they read as empty.
    d.addCalculatedField(moneyField(QStringLiteral("VLAGENDADO")));
    d.addCalculatedField(Field::calc(QStringLiteral("TOTPAGO_U"), FieldType::Float));
}

// For callers that do not need the row's CONSIDERABRUTO; the null pointer tells the full version
// to hand nothing back.
void CalculaSaldoContrato(Dataset& d, const QSqlDatabase& db, const QDate& today)
{
    CalculaSaldoContrato(d, db, today, nullptr);
}

// Reads the look-ups first, because the shipment rule of the contract's type has to be in the
// terms before the figures are computed. Nothing is kept between calls: each calculation of the
// row runs its reads again.
void CalculaSaldoContrato(Dataset& d, const QSqlDatabase& db, const QDate& today, QString* consideraBrutoAtual)
{
    // Declared ahead of the first read and held until the function returns, so the look-ups and
    // the sums are read under the same guard.
    const ReadTransaction reads(db);
    // The row's own values, as edited: the look-ups follow what the user has just chosen.
    const std::optional<ContractLookups> lookups = readContractLookups(
        db, {d.value(kMoeda), d.value(kEntidade), d.value(kUnidade), d.value(kNatureza), d.value(kTipo), d.value(kAtivo)});
    setLookups(d, lookups);

    ContractTerms terms = termsOf(d);
    // The pointer is optional. The value is handed out before the sums are read, so the caller has
    // it whatever those reads give.
    if (consideraBrutoAtual)
        *consideraBrutoAtual = terms.consideraBruto;
    // Shipments count when the look-ups were read, the type was found and its flag is exactly "S".
    // A failed read, an unknown type or another text all mean no shipments.
    terms.typeUsesShipments = lookups && lookups->typeFound && lookups->utilizaEmbarque == QLatin1String("S");

    const ContractSums sums = readContractSums(db, keyOf(d));
    setFigures(d, computeContractFigures(terms, sums, today, BalanceDetail::Full), BalanceDetail::Full);
}

// ---- a list of contracts ------------------------------------------------------------------------

void declareContractListBalanceFields(Dataset& d)
{
    addListFields(d);
}

// The dataset becomes the parent object, so the calculator is destroyed with it and must not be
// deleted separately while the dataset still calls it.
ContractListBalance::ContractListBalance(Dataset& contracts, DatabaseSource database, TodaySource today)
    : QObject(&contracts)
    , m_database(std::move(database))
    , m_today(std::move(today))
{
    // Every reading of the rows (open, refresh, close) starts from fresh sums.
    connect(&contracts, &Dataset::rowsReset, this, &ContractListBalance::drop);
}

// Forgets what was fetched but keeps the settings: the reading mode, the options and whether
// look-ups were added stay valid for the next reading. The day needs no reset, since it is used
// only while m_loaded is set and is taken anew before that.
void ContractListBalance::drop()
{
    m_loaded = false;
    m_grouped = false;
    m_types.reset();
    m_all.reset();
    m_perContract.clear();
    m_symbols.clear();
    m_entityIds.clear();
    m_phases.clear();
}

namespace {

// Register keys as the database compares them: without trailing blanks.
QString registerKey(const QVariant& v)
{
    // Null and all-blank keys both end as an empty key. Leading blanks are kept, so " AB" and "AB"
    // stay different while "AB  " and "AB" become the same.
    QString s = v.isNull() ? QString() : v.toString();
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Expects a statement with the key in the first column and the text in the second. When two rows
// give the same key after trimming, the later one replaces the earlier.
void readPairs(const QSqlDatabase& db, const QString& sql, QHash<QString, QString>& out)
{
    QSqlQuery q(db);
    // The rows are visited once and in order, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql) || !Database::exec(q))
        return;  // a register that cannot be read leaves its field empty
    while (q.next())
        out.insert(registerKey(q.value(0)), q.value(1).isNull() ? QString() : q.value(1).toString());
}

} // namespace

// Besides declaring the fields, this switches on the register reads in calculate; a list that
// never calls it does not query these three registers.
void ContractListBalance::addLookups(Dataset& d)
{
    m_lookups = true;
    d.addCalculatedField(Field::calc(QStringLiteral("SIMBOLO"), FieldType::String, 4));
    d.addCalculatedField(Field::calc(QStringLiteral("CNPJCPF"), FieldType::String, 18));
    d.addCalculatedField(Field::calc(QStringLiteral("FASE"), FieldType::String, 30));
}

void ContractListBalance::readLookups(const QSqlDatabase& db)
{
    // An edited row can bring repeated reads without a reset between them. Clearing first keeps
    // entries that were deleted meanwhile, or whose register can no longer be read, from
    // surviving.
    m_symbols.clear();
    m_entityIds.clear();
    m_phases.clear();
    readPairs(db, QStringLiteral("select DESCRICAO, SIMBOLO from MOEDA"), m_symbols);
    readPairs(db, QStringLiteral("select ENTIDADE, CNPJCPF from DADOSENTIDADE"), m_entityIds);
    readPairs(db, QStringLiteral("select NUMERO, FASE from FASES"), m_phases);
}

void ContractListBalance::setLookups(Dataset& d) const
{
    // The row's key is trimmed by the same function as the keys in the maps; trimming just one
    // side would make padded keys miss. A key that is not found writes null, so a symbol left from
    // an earlier calculation does not remain.
    auto set = [&](const QString& field, const QHash<QString, QString>& from, const QString& keyField) {
        const auto it = from.constFind(registerKey(d.value(keyField)));
        d.setCalculated(field, it == from.constEnd() ? QVariant() : QVariant(*it));
    };
    set(QStringLiteral("SIMBOLO"), m_symbols, QStringLiteral("MOEDA"));
    set(QStringLiteral("CNPJCPF"), m_entityIds, QStringLiteral("ENTIDADE"));
    set(QStringLiteral("FASE"), m_phases, QStringLiteral("ATIVO"));
}

// Tries the sources from cheapest to dearest: the grouped sums of the whole database, the sums
// already kept for this contract, then a read of its own.
ContractSums ContractListBalance::sumsFor(const ContractKey& key, const QSqlDatabase& db)
{
    if (m_all)
        return m_all->sumsFor(key);
    if (auto it = m_perContract.constFind(key); it != m_perContract.constEnd())
        return *it;
    ContractSums s = readContractSums(db, key);
    // Sums are kept only as part of a loaded reading. Before one exists the call serves an edited
    // row, and its next calculation should read the tables again.
    if (m_loaded)
        m_perContract.insert(key, s);
    return s;
}

// The first row that is not being edited loads what the whole reading shares: the day, the
// shipment types, perhaps the grouped sums and the registers. Later rows reuse it until drop runs.
// A row edited after that load also uses the shared data; one edited before any load reads its own
// and leaves nothing marked as loaded.
void ContractListBalance::calculate(Dataset& d)
{
    const QSqlDatabase db = m_database();
    // A row being edited is a single row: it reads its own sums. A reading of the rows decides once,
    // at its first row, how to read the sums of all of them.
    if (!m_loaded && !d.isEditing()) {
        const ReadTransaction reads(db);
        // Set before the reads, so that a read which fails is not attempted again for every
        // further row.
        m_loaded = true;
        // The day is fixed once per reading, so a list calculated across midnight does not mix the
        // term figures of two days.
        m_passToday = m_today();
        m_types = ShipmentTypes::read(db);
        // With the limit of 32, Automatic reads a list of 32 contracts one by one and groups from
        // 33 on. Grouped and PerContract decide regardless of the count.
        m_grouped = m_reading == Reading::Grouped
            || (m_reading == Reading::Automatic && d.recordCount() > PerContractLimit);
        if (m_grouped) {
            m_all = AllContractSums::read(db);
            // A sum too large for the grouped reading: every contract reads its own (and only
            // the one whose sum overflowed shows it).
            if (m_all->overflowed())
                m_all.reset();
        }
        if (m_lookups)
            readLookups(db);
    }
    // These types live for this call alone; putting them in m_types would let an edit fill part of
    // the state that belongs to a reading.
    std::optional<ShipmentTypes> ownTypes;
    if (!m_loaded) {
        const ReadTransaction reads(db);
        ownTypes = ShipmentTypes::read(db);
    }
    // Both operands are optionals of the same type, so the reference binds to one of them without
    // copying the types.
    const std::optional<ShipmentTypes>& types = m_loaded ? m_types : ownTypes;

    ContractTerms terms = termsOf(d);
    // Types that could not be read leave this false, and the contract is then computed as one
    // without shipments.
    terms.typeUsesShipments = types && types->usesShipments(d.asString(kTipo));
    const ContractSums sums = sumsFor(keyOf(d), db);
    const QDate today = m_loaded ? m_passToday : m_today();
    // TotalsOnly is given to both functions, since the list has no fields for the unit and entity
    // parts; m_options carries what the list counts differently.
    setFigures(d, computeContractFigures(terms, sums, today, BalanceDetail::TotalsOnly, m_options),
               BalanceDetail::TotalsOnly);
    if (m_lookups) {
        // Outside a loaded reading the registers are read for this row. The maps they fill are
        // members, but the next load clears and refills them.
        if (!m_loaded) {
            const ReadTransaction reads(db);
            readLookups(db);
        }
        setLookups(d);
    }
}

// Declares the fields before the handler can write to them. The handler keeps a plain pointer,
// which holds as long as the dataset does because the calculator is its child. Assigning
// onCalcFields replaces a handler set earlier. Settings and addLookups can be applied through the
// returned pointer before the dataset opens.
ContractListBalance* installContractListBalance(Dataset& contracts, DatabaseSource database, TodaySource today)
{
    declareContractListBalanceFields(contracts);
    auto* calc = new ContractListBalance(contracts, std::move(database), std::move(today));
    contracts.onCalcFields = [calc](Dataset& d) { calc->calculate(d); };
    return calc;
}

// ---- payments -------------------------------------------------------------------------------------

namespace {

const QString kTotal = QStringLiteral("TOTAL");
const QString kDias = QStringLiteral("DIAS");
const QString kDescrevePlano = QStringLiteral("DESCREVEPLANO");
const QString kPlanoPag = QStringLiteral("PLANOPAG");
const QString kPrazo = QStringLiteral("PRAZO");
const QString kPagto = QStringLiteral("PAGTO");

QString withoutTrailingBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

// Gathers the components of a total in one structure, so a single payment and a row of summed
// payments go through the same rules. Just the name of the main value varies; the other column
// names are fixed.
PaymentSums paymentSumsOf(const Dataset& d, const QString& valueField)
{
    PaymentSums s;
    s.valor = d.asMoney(valueField);
    s.acresce1 = d.asMoney(QStringLiteral("ACRESCE1V"));
    s.acresce2 = d.asMoney(QStringLiteral("ACRESCE2V"));
    s.multas = d.asMoney(QStringLiteral("MULTAS"));
    s.deduz1 = d.asMoney(QStringLiteral("DEDUZ1V"));
    s.deduz2 = d.asMoney(QStringLiteral("DEDUZ2V"));
    // This component is read as a floating-point number and not as Money, so it can hold something
    // that is no amount. That is why a total built from these sums may come back empty.
    s.outraDeducao = d.asFloat(QStringLiteral("OUTRADEDUCAO"));
    return s;
}

// Has to run before either of the two functions below, as both write TOTAL.
void declarePaymentReportTotal(Dataset& rows)
{
    rows.addCalculatedField(moneyField(kTotal));
}

// Writes a value in every case, whereas PaymentRowFields::calculate may leave TOTAL null for a
// payment whose total cannot be computed.
void calculateNetPaymentTotal(Dataset& row, const QString& valueField)
{
    row.setCalculated(kTotal, QVariant::fromValue(CalculaTotalPagamentoLiquido(paymentSumsOf(row, valueField))));
}

void calculateContractPaymentTotal(Dataset& row)
{
    // A row whose other deduction is no amount shows 0, as the report's total always has a value.
    const std::optional<Money> total = CalculaTotalPagamento(paymentSumsOf(row), row.asString(QStringLiteral("CONSIDERABRUTO")));
    row.setCalculated(kTotal, QVariant::fromValue(total.value_or(Money())));
}

void declarePaymentFields(Dataset& d)
{
    d.addCalculatedField(moneyField(kTotal));
    d.addCalculatedField(integerField(kDias));
    Field plan = textField(kDescrevePlano, 60);
    plan.label = QStringLiteral("Descrição Plano de Contas");
    d.addCalculatedField(plan);
    d.setFieldLabel(kDescrevePlano, plan.label);
}

// Compared with the contract list, this calculator also forgets its data when the dataset's state
// changes, so beginning or ending an edit makes the next calculation read the chart again.
PaymentRowFields::PaymentRowFields(Dataset& payments, DatabaseSource database)
    : QObject(&payments)
    , m_database(std::move(database))
{
    // The chart read for a reading of the rows, or for the row being edited, serves until the rows
    // are read again or the edit ends.
    auto drop = [this] {
        // Flag and map are reset together: with the flag still set and the map empty, every
        // account would be fetched by a query of its own.
        m_chartLoaded = false;
        m_chart.clear();
    };
    connect(&payments, &Dataset::rowsReset, this, drop);
    connect(&payments, &Dataset::stateChanged, this, drop);
}

// Answers from the chart in memory where it can, and otherwise asks the database for the single
// account. A blank account returns before any database access.
QString PaymentRowFields::planDescription(const QString& plan)
{
    const QString key = withoutTrailingBlanks(plan);
    if (key.isEmpty())
        return {};
    const QSqlDatabase db = m_database();
    // The flag is set ahead of the query, so a failed read is not repeated for each row; the
    // accounts are then found one at a time by the query further down.
    if (!m_chartLoaded) {
        // The chart of accounts is a short register: one read serves every payment row.
        m_chartLoaded = true;
        const ReadTransaction reads(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (Database::exec(q, QStringLiteral("SELECT IDENTIFICA, DESCRICAO FROM PLANOCONTAS")))
            while (q.next())
                m_chart.insert(withoutTrailingBlanks(q.value(0).toString()), q.value(1).toString());
    }
    // Keys were trimmed when the chart was filled, so an account padded with blanks in the payment
    // still finds its entry.
    if (auto it = m_chart.constFind(key); it != m_chart.constEnd())
        return *it;
    // An account added since the chart was read: look it up once.
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString description;
    if (q.prepare(QStringLiteral("SELECT DESCRICAO FROM PLANOCONTAS WHERE IDENTIFICA = ?"))) {
        // The account is bound as the row holds it; the trimmed form serves for the map.
        q.addBindValue(plan);
        if (Database::exec(q) && q.next())
            description = q.value(0).toString();
    }
    // An empty description is kept as well. If ten payments name an account that does not exist,
    // one query is run for it and the other nine rows find the empty entry.
    m_chart.insert(key, description);
    return description;
}

// The three fields do not depend on one another: a payment without a computable total still gets
// its days and description. The size of 60 matches the declared field.
void PaymentRowFields::calculate(Dataset& d)
{
    d.setCalculated(kTotal, moneyValue(netPaymentTotal(paymentSumsOf(d))));
    d.setCalculated(kDias, integerValue(paymentDaysLate(d.asDate(kPrazo), d.asDate(kPagto))));
    d.setCalculated(kDescrevePlano, textValue(planDescription(d.asString(kPlanoPag)), 60));
}

// Follows the same pattern as installContractListBalance: declare, create the child calculator,
// then attach it as the dataset's handler.
PaymentRowFields* installPaymentFields(Dataset& payments, DatabaseSource database)
{
    declarePaymentFields(payments);
    auto* calc = new PaymentRowFields(payments, std::move(database));
    payments.onCalcFields = [calc](Dataset& d) { calc->calculate(d); };
    return calc;
}

// Without a grouping clause the statement yields one row even when no payment matches, and its
// sums are then null. Scheduled demands an empty PAGTO and Paid a filled one, so no payment is
// counted in both. Registered adds no condition and covers these two and the payments not yet
// scheduled.
QString paymentSumsStatement(PaymentState state, bool unitOnly)
{
    QString sql = QStringLiteral(
        "Select sum(VALOR) as VALOR, sum(ACRESCE1V) as ACRESCE1V, sum(ACRESCE2V) as ACRESCE2V, sum(MULTAS) as MULTAS, "
        "sum(DEDUZ1V) as DEDUZ1V, sum(DEDUZ2V) as DEDUZ2V, sum(OUTRADEDUCAO) as OUTRADEDUCAO "
        "from PAGAMENTOS where (ANO = :vAno) and (CONTRATO = :vContrato) and (ENTIDADE = :vEntidade)");
    switch (state) {
    case PaymentState::Scheduled:
        sql += QStringLiteral(" and (AGENDADO is not null) and (PAGTO is null)");
        break;
    case PaymentState::Paid:
        sql += QStringLiteral(" and (PAGTO is not null)");
        break;
    case PaymentState::Registered:
        break;
    }
    // The :vModou parameter exists in the text only with unitOnly, so the caller binds it in that
    // case alone.
    if (unitOnly)
        sql += QStringLiteral(" and (MODOUE = :vModou)");
    return sql;
}

// The name is put in upper case to match the other field names, however the caller writes it.
void declarePaymentSumsTotal(Dataset& sums, const QString& totalField)
{
    sums.addCalculatedField(moneyField(totalField.toUpper()));
}

// A total that cannot be computed stays null here, while calculateContractPaymentTotal shows 0 in
// the same situation.
void calculatePaymentSumsTotal(Dataset& sums, const QString& totalField, const QString& consideraBruto)
{
    sums.setCalculated(totalField, moneyValue(CalculaTotalPagamento(paymentSumsOf(sums), consideraBruto)));
}

// Takes both amounts from the row's own columns, so no payment is read. IRF must already be
// declared on the dataset.
void calculateAvailabilityRow(Dataset& d)
{
    d.setCalculated(kIrf, realizationIndex(d.asMoney(QStringLiteral("Utilizado")), d.asMoney(QStringLiteral("Contratual"))));
}
