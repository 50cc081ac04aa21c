/*
 * Fills the calculated fields of phases, supply orders, selected contracts and tender products and
 * bids. Declare functions add the fields to a dataset; matching functions later work out their
 * values for its current row. Values from other tables come through RegisterLookup or the contract
 * query held by SelectedContractFields. Both choose their reading by the owner's edit state: one
 * load shared by the rows of a list, or a fresh select for a row in edit. The owner's rowsReset
 * signal drops what was loaded, so the next list reads it again.
 */
#include "RegisterFields.h"

#include "db/SqlExec.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Field::calc takes no display format, so it is set afterwards; text and integer fields leave it
// empty.
Field calcField(const QString& name, FieldType type, int size = 0, const QString& format = {})
{
    Field f = Field::calc(name, type, size);
    f.displayFormat = format;
    return f;
}

const QString kMoneyFormat = QStringLiteral("#,###,###,##0.00");

// Wraps the amount as Money itself, not as a double, so the field keeps the exact decimal value.
QVariant moneyValue(const Money& m)
{
    return QVariant::fromValue(m);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Look-ups

QString lookupKeyText(const QVariant& key)
{
    // A null key gives an empty text, which find() takes as "no key" and answers without a query.
    if (!key.isValid() || key.isNull())
        return {};
    // Key columns and the fields that refer to them may arrive with different number types, so
    // both sides are brought to one text. An integer 7, a 64-bit 7 and a double 7.0 all become "7"
    // and meet in the same hash entry.
    switch (key.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(key.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = key.toDouble();
        // Infinity equals its own floor, so the isfinite test must come first to keep it out of
        // the integer cast.
        if (std::isfinite(d) && d == std::floor(d))
            return QString::number(qint64(d));
        // Seventeen significant digits keep two different doubles from sharing one text.
        return QString::number(d, 'g', 17);
    }
    default: {
        QString s = key.toString();
        // Only trailing blanks go: "ABC  " becomes "ABC", while leading blanks still count. A text
        // of blanks alone ends up empty, and so counts as no key.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    }
}

// The owner is also the QObject parent, so the lookup is deleted with its dataset and m_owner does
// not outlive it. Table and column names are put into the SQL as they stand and must come from
// code, not from input.
RegisterLookup::RegisterLookup(Dataset* owner, const QString& table, const QString& keyColumn, const QStringList& columns)
    : QObject(owner)
    , m_owner(owner)
    , m_table(table)
    , m_key(keyColumn)
    , m_columns(columns)
{
    // Every new reading of the owner's rows gets the register as it is then.
    connect(owner, &Dataset::rowsReset, this, &RegisterLookup::invalidate);
}

void RegisterLookup::invalidate()
{
    // The flag and the rows are reset together; with the flag left set, find() would answer from
    // an empty hash.
    m_loaded = false;
    m_rows.clear();
}

bool RegisterLookup::readingList() const
{
    // Rows are calculated in browse (or before the dataset counts as open) only while a whole
    // list is read; a row in edit or insert is calculated alone.
    return !m_owner->isEditing();
}

// Reads the whole table into the hash, keyed by lookupKeyText, so that find() needs no further
// query for the rows of a list.
bool RegisterLookup::load(const QSqlDatabase& db)
{
    m_rows.clear();
    // Set before the query runs, so a failed read is not repeated for each row of the list;
    // lookups then find nothing until invalidate() is called.
    m_loaded = true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT %1, %2 FROM %3").arg(m_key, m_columns.join(QStringLiteral(", ")), m_table)))
        return false;
    while (q.next()) {
        QVariantList values;
        values.reserve(m_columns.size());
        // Column 0 of the select is the key, so the wanted columns start at 1.
        for (int c = 0; c < m_columns.size(); ++c)
            values << q.value(c + 1);
        // If two rows reduce to the same key text, the one read last replaces the earlier one.
        m_rows.insert(lookupKeyText(q.value(0)), values);
    }
    return true;
}

// Both branches return the values in the order of m_columns, so callers can pick them by position
// whichever way the row was read.
std::optional<QVariantList> RegisterLookup::find(const QSqlDatabase& db, const QVariant& key)
{
    const QString text = lookupKeyText(key);
    if (text.isEmpty())
        return std::nullopt;
    if (readingList()) {
        // Loading waits for the first row with a usable key; a list whose keys are all empty never
        // reads the register.
        if (!m_loaded)
            load(db);
        const auto it = m_rows.constFind(text);
        if (it == m_rows.constEnd())
            return std::nullopt;
        return *it;
    }
    // This result is not put into m_rows: the row in edit gets the current database state, and a
    // later list reading loads its own.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(m_columns.join(QStringLiteral(", ")), m_table, m_key));
    // The original value is bound, not its normalised text, so here the database does the
    // comparing.
    q.addBindValue(key);
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    QVariantList values;
    for (int c = 0; c < m_columns.size(); ++c)
        values << q.value(c);
    return values;
}

// Callers decide what nullopt means: sums and differences take it as zero, while products are left
// uncomputed.
std::optional<Money> readAmount(const QVariant& v)
{
    return moneyFromValue(v);
}

// ---------------------------------------------------------------------------------------------
// FASES

void declareFasesFields(Dataset& fases)
{
    fases.addCalculatedField(calcField(QStringLiteral("NOMEPRECEDE"), FieldType::String, 30));
}

void calcFases(Dataset& fases, const QSqlDatabase& db, RegisterLookup& phases)
{
    const QVariant precede = fases.value(QStringLiteral("FASEPRECEDE"));
    if (!precede.isValid() || precede.isNull()) {
        fases.setCalculated(QStringLiteral("NOMEPRECEDE"), QString::fromLatin1(kSemFasePrecedente));
        return;
    }
    // The name is taken from position 0, so the lookup passed in must have been built with the
    // name as its first column.
    const auto row = phases.find(db, precede);
    fases.setCalculated(QStringLiteral("NOMEPRECEDE"), row ? row->value(0).toString() : QString());
}

// ---------------------------------------------------------------------------------------------
// ORDEMFORNECE

void declareOrdemForneceFields(Dataset& orders)
{
    orders.addCalculatedField(calcField(QStringLiteral("VPROGRAMA"), FieldType::Money, 0, kMoneyFormat));
    orders.addCalculatedField(calcField(QStringLiteral("VDISPONIVEL"), FieldType::Money, 0, kMoneyFormat));
}

// Keeps "nothing programmed" apart from "could not be read", because fillOrdemForneceTotals
// overwrites VPROGRAMA only in the first case.
std::optional<Money> programadoDaOrdem(const QSqlDatabase& db, const QVariant& numOrdem)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select sum(Valor) as Valor from ProgramaPag where (NumOrdem = ?) and (Valor is not null)"));
    q.addBindValue(numOrdem);
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    // SUM over no rows still returns one row, holding NULL; that means zero programmed, not a
    // failure.
    if (q.value(0).isNull())
        return Money();
    return readAmount(q.value(0));
}

void fillOrdemForneceTotals(Dataset& orders, const QSqlDatabase& db)
{
    // Each figure on its own: a failed sum leaves VPROGRAMA as it was and the available value
    // is still worked out from it.
    if (const auto programado = programadoDaOrdem(db, orders.value(QStringLiteral("NUMORDEM"))))
        orders.setCalculated(QStringLiteral("VPROGRAMA"), moneyValue(*programado));
    // With VALOR 1000.00 and VPROGRAMA 250.00 the order has 750.00 available. An empty VALOR
    // counts as zero, so the result can be negative.
    const Money valor = readAmount(orders.value(QStringLiteral("VALOR"))).value_or(Money());
    const Money programado = readAmount(orders.value(QStringLiteral("VPROGRAMA"))).value_or(Money());
    orders.setCalculated(QStringLiteral("VDISPONIVEL"), moneyValue(valor - programado));
}

// ---------------------------------------------------------------------------------------------
// SELECIONADOS

namespace {

// Contract fields copied into a selected row: target, source in the contract query, type.
struct CopiedField {
    // Name of the calculated field in the selected row.
    const char* name;
    // Field read from the contract query; it differs from the name only for VLINICIAL.
    const char* source;
    FieldType type;
    // Length for text fields, 0 for the other types.
    int size;
};

const CopiedField kCopied[] = {
    {"CONSIDERAAGPG", "CONSIDERAAGPG", FieldType::Integer, 0},
    {"CONSIDERAEMBARQ", "CONSIDERAEMBARQ", FieldType::Integer, 0},
    {"MOEDA", "MOEDA", FieldType::String, 20},
    {"TIPO", "TIPO", FieldType::String, 50},
    {"NATUREZADESP", "NATUREZADESP", FieldType::String, 50},
    {"DTINICIO", "DTINICIO", FieldType::DateTime, 0},
    {"DTFINAL", "DTFINAL", FieldType::DateTime, 0},
    {"ATIVO", "ATIVO", FieldType::Integer, 0},
    {"LOCAL", "LOCAL", FieldType::String, 50},
    {"LEI", "LEI", FieldType::String, 40},
    {"TOTALCT", "TOTALCT", FieldType::Money, 0},
    {"TOTAGENDADOS", "TOTAGENDADOS", FieldType::Money, 0},
    {"TOTPAGO", "TOTPAGO", FieldType::Money, 0},
    {"VALOR", "VALOR", FieldType::Money, 0},
    // The initial value printed for a selection is the contract's initial contract value.
    {"VLINICIAL", "VLCONTINICIAL", FieldType::Money, 0},
    {"TOTUTILIZADO", "TOTUTILIZADO", FieldType::Money, 0},
    {"TOTPROG", "TOTPROG", FieldType::Money, 0},
    {"TOTPROGP", "TOTPROGP", FieldType::Money, 0},
    {"TOTEMBARQUE", "TOTEMBARQUE", FieldType::Money, 0},
    {"TOTEMBARQUEP", "TOTEMBARQUEP", FieldType::Money, 0},
    {"TOTREGISTRADOS", "TOTREGISTRADOS", FieldType::Money, 0},
};

// The entity's master data shown with a selection, in the order they are read.
const char* const kEntityColumns[] = {"CNPJCPF", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP", "TELEFONE"};
// Runs parallel to kEntityColumns by index: a column added to, removed from or moved in one array
// needs the same change in the other.
const int kEntitySizes[] = {18, 80, 30, 40, 2, 9, 18};

// Gives the lookup its column list in array order, which is what lets calculate() match values to
// fields by index.
QStringList entityColumns()
{
    QStringList out;
    for (const char* c : kEntityColumns)
        out << QLatin1String(c);
    return out;
}

// The join takes year, contract and entity together, the same three fields positionContract()
// later locates by. It reads the stored selections, so a row still in edit needs kOneContract
// instead.
const QString kAllSelectedContracts = QStringLiteral(
    "Select R.* From REGISTRO R join SELECIONADOS S "
    "on (S.ANO = R.ANO) and (S.CONTRATO = R.CONTRATO) and (S.ENTIDADE = R.ENTIDADE)");
const QString kOneContract = QStringLiteral(
    "Select * From REGISTRO where ANO = :ano and CONTRATO = :contrato and ENTIDADE = :entidade ");

} // namespace

void declareSelecionadosFields(Dataset& selected)
{
    for (const CopiedField& c : kCopied) {
        QString format;
        if (c.type == FieldType::Money)
            format = kMoneyFormat;
        else if (c.type == FieldType::DateTime)
            format = QStringLiteral("dd/mm/yyyy");
        selected.addCalculatedField(calcField(QLatin1String(c.name), c.type, c.size, format));
    }
    // Declared for the report, which names them; nothing computes them.
    selected.addCalculatedField(calcField(QStringLiteral("TINICIO"), FieldType::Integer));
    selected.addCalculatedField(calcField(QStringLiteral("TFINAL"), FieldType::Integer));
    for (int i = 0; i < int(std::size(kEntityColumns)); ++i)
        selected.addCalculatedField(calcField(QLatin1String(kEntityColumns[i]), FieldType::String, kEntitySizes[i]));
    selected.addCalculatedField(calcField(QStringLiteral("SIMBOLO"), FieldType::String, 4));
}

// The two lookups have the selected dataset as owner, so they follow its edit state and are reset
// by its signal. The contract query is only borrowed, but its SQL is replaced here, so nothing
// else should rely on what it holds.
SelectedContractFields::SelectedContractFields(Dataset* selected, QueryDataset* contracts)
    : QObject(selected)
    , m_selected(selected)
    , m_contracts(contracts)
    , m_entities(new RegisterLookup(selected, QStringLiteral("DADOSENTIDADE"), QStringLiteral("ENTIDADE"), entityColumns()))
    , m_currencies(new RegisterLookup(selected, QStringLiteral("MOEDA"), QStringLiteral("DESCRICAO"), {QStringLiteral("SIMBOLO")}))
{
    // The selection may have changed by the next reading, so the joined contract query has to be
    // opened again.
    connect(selected, &Dataset::rowsReset, this, [this] { m_listLoaded = false; });
}

// Places m_contracts on the contract of the current selected row, and returns false when there is
// none or the query did not open.
bool SelectedContractFields::positionContract(Dataset& selected)
{
    const QStringList key{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    const QVariantList values{selected.value(key[0]), selected.value(key[1]), selected.value(key[2])};
    if (!selected.isEditing()) {
        // The whole list is being read: the contracts of every selection in one opening.
        if (!m_listLoaded) {
            m_contracts->close();
            m_contracts->setSql(kAllSelectedContracts);
            m_contracts->open();
            // Set even if the opening failed, so the remaining rows do not try again; the isOpen()
            // test below then gives false for each of them.
            m_listLoaded = true;
        }
        return m_contracts->isOpen() && m_contracts->locate(key, values);
    }
    // The query is about to hold a single contract under other SQL, so the next list row must not
    // take it for the joined list.
    m_listLoaded = false;
    m_contracts->close();
    m_contracts->setSql(kOneContract);
    m_contracts->setParam(QStringLiteral("ano"), values[0]);
    m_contracts->setParam(QStringLiteral("contrato"), values[1]);
    m_contracts->setParam(QStringLiteral("entidade"), values[2]);
    return m_contracts->open() && !m_contracts->isEmpty();
}

void SelectedContractFields::calculate(Dataset& selected, const QSqlDatabase& db)
{
    // A row recalculated while edited starts from nothing, like a row read for the first time.
    for (const Field& f : selected.fields())
        if (f.calculated && !f.shadowsColumn)
            selected.setCalculated(f.name, QVariant());
    // Without a contract the copied fields stay empty as cleared above, but the entity's address
    // is still looked up.
    if (positionContract(selected)) {
        for (const CopiedField& c : kCopied) {
            const QString source = QLatin1String(c.source);
            // A field the contract query does not offer is skipped and stays empty in the row.
            if (!m_contracts->hasField(source))
                continue;
            const QVariant v = m_contracts->value(source);
            // Dates are copied only when the contract has them.
            if (c.type == FieldType::DateTime && (!v.isValid() || v.isNull()))
                continue;
            selected.setCalculated(QLatin1String(c.name), v);
        }
    }
    // The address is the master data of the row's own entity.
    if (const auto entity = m_entities->find(db, selected.value(QStringLiteral("ENTIDADE")))) {
        // The lookup was built from entityColumns(), so value i belongs to column i.
        for (int i = 0; i < int(std::size(kEntityColumns)); ++i)
            selected.setCalculated(QLatin1String(kEntityColumns[i]), entity->value(i));
    }
    // Must follow the copying of the contract fields, because MOEDA is one of them. Its text is
    // matched against DESCRICAO to get the symbol.
    if (const auto currency = m_currencies->find(db, selected.value(QStringLiteral("MOEDA"))))
        selected.setCalculated(QStringLiteral("SIMBOLO"), currency->value(0));
}

// ---------------------------------------------------------------------------------------------
// Tender tables

TenderProductFigures tenderProductFigures(const QVariant& quantidade, const QVariant& valor, const QVariant& fornecido)
{
    // For quantity 10, price 2.50 and supplied 4, total is 25.00, totalF 10.00 and resta 6. With
    // supplied empty, totalF stays 0 and resta is 10.
    TenderProductFigures out;
    const auto q = readAmount(quantidade);
    const auto v = readAmount(valor);
    const auto f = readAmount(fornecido);
    if (q && v)
        out.total = (*q * *v).toDouble();
    if (f && v)
        out.totalF = *f * *v;
    // The subtraction is done in Money and only its result becomes a double. More supplied than
    // ordered gives a negative figure.
    out.resta = (q.value_or(Money()) - f.value_or(Money())).toDouble();
    return out;
}

void declareLoteLicitaFields(Dataset& products)
{
    products.addCalculatedField(calcField(QStringLiteral("TOTAL"), FieldType::Float, 0, kMoneyFormat));
    products.addCalculatedField(calcField(QStringLiteral("TOTALF"), FieldType::Money, 0, kMoneyFormat));
    products.addCalculatedField(calcField(QStringLiteral("RESTA"), FieldType::Float, 0, kMoneyFormat));
}

void calcLoteLicita(Dataset& products)
{
    // Works from the row's current values and stores nothing itself, so it can run again after
    // each change to the three inputs.
    const TenderProductFigures f = tenderProductFigures(products.value(QStringLiteral("QUANTIDADE")),
                                                        products.value(QStringLiteral("VALOR")),
                                                        products.value(QStringLiteral("FORNECIDO")));
    products.setCalculated(QStringLiteral("TOTAL"), f.total);
    products.setCalculated(QStringLiteral("TOTALF"), moneyValue(f.totalF));
    products.setCalculated(QStringLiteral("RESTA"), f.resta);
}

double bidTotal(const QVariant& quantidade, const QVariant& valor)
{
    const auto q = readAmount(quantidade);
    const auto v = readAmount(valor);
    // Multiplied as Money before the conversion: 3 at 1.50 gives 4.5. A zero may also mean that
    // one of the values was empty.
    return q && v ? (*q * *v).toDouble() : 0.0;
}

void declareLoteEntidadeFields(Dataset& bids)
{
    bids.addCalculatedField(calcField(QStringLiteral("Total"), FieldType::Float, 0, kMoneyFormat));
}

void calcLoteEntidade(Dataset& bids)
{
    bids.setCalculated(QStringLiteral("Total"),
                       bidTotal(bids.value(QStringLiteral("QUANTIDADE")), bids.value(QStringLiteral("VALOR"))));
}
