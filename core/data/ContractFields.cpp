/*
 * Fills the calculated columns of the contract's detail datasets. Pure functions on values hold
 * the arithmetic and the code-to-text rules; declare functions add the columns, and calc functions
 * or look-up objects set them for the current row. The look-up objects run as the dataset's
 * onCalcFields handler and keep what they read from the database, so that later rows are answered
 * from memory. Managers, contacts and product lines are read in bulk outside editing, with a
 * single-row select for keys the bulk read did not settle. Caches are dropped when the rows are
 * reset or the dataset changes state.
 */
#include "ContractFields.h"

#include "calc/BalanceSql.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>

namespace ContractFields {

namespace {

// A number of any of the forms a row or a query gives (Money, double, integer, text); empty is 0.
Money toMoney(const QVariant& v)
{
    return moneyFromValue(v).value_or(Money());
}

double toDouble(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    // Money is taken out by its own type before the general conversion through text. That
    // conversion expects a decimal point: "1.5" gives 1.5, while "1,5" cannot be read and ends as
    // 0.
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : v.toDouble();
}

bool isEmptyValue(const QVariant& v)
{
    // Zero is a value, not an empty one, and so is a text made only of blanks.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QVariant money(const Money& m)
{
    return QVariant::fromValue(m);
}

QVariant text(const QString& s)
{
    // An empty text becomes an invalid variant, so the column is empty rather than holding a
    // zero-length text.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A bound text that may be empty: Firebird compares with NULL as unknown, so an empty name never
// matches a row.
QVariant textParam(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Runs a one-row select with positional values; false when it fails or finds nothing.
bool selectOne(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    // Forward-only mode has to be set before the statement runs. On success the query stands on
    // its first row, ready for the caller to read.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return Database::exec(q) && q.next();
}

// Text keys as Firebird compares them: trailing blanks do not count.
QString keyText(const QString& s)
{
    // "AB  " and "AB" give the same key, while leading blanks and tabs are kept. Every text key
    // stored in or looked up from the caches must pass through here, or equal names would miss
    // each other.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

std::optional<qint64> integerKey(const QVariant& v)
{
    // Normalises numbers and numeric texts, so 12 and "12" become the same key. Empty or
    // non-numeric input gives no key, which callers treat as matching nothing.
    if (isEmptyValue(v))
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The distinct non-empty texts of a column over all the rows read, keyed as the database compares
// them, each with a value to bind.
QHash<QString, QString> distinctTexts(const Dataset& d, const QString& field)
{
    QHash<QString, QString> keys;
    const int i = d.fieldIndex(field);
    // A missing column gives index -1 and an empty result. Texts that differ only in trailing
    // blanks share a key, and the last one read supplies the value to bind.
    for (int row = 0; i >= 0 && row < d.recordCount(); ++row) {
        const QString s = d.value(row, i).toString();
        if (!s.isEmpty())
            keys.insert(keyText(s), s);
    }
    return keys;
}

// Firebird takes at most 1500 values in one IN list; shorter lists also keep the statements small.
constexpr int kInListChunk = 200;

// Runs `head (?, ?, ...) tail` for the values, a chunk at a time; `row` takes each row read and
// `done` each chunk whose select succeeded, so that keys asked for and not found count as absent.
void selectIn(const QSqlDatabase& db, const QString& head, const QString& tail, const QVariantList& values,
              const std::function<void(const QSqlQuery&)>& row, const std::function<void(qsizetype, qsizetype)>& done)
{
    // With 450 values the chunks start at 0, 200 and 400 and hold 200, 200 and 50 values.
    for (qsizetype from = 0; from < values.size(); from += kInListChunk) {
        const qsizetype count = std::min<qsizetype>(kInListChunk, values.size() - from);
        QStringList marks;
        marks.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A chunk that fails is skipped without calling `done`, so its keys stay unsettled and are
        // not mistaken for absent ones; the others still run.
        if (!q.prepare(head + QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + QStringLiteral(") ") + tail))
            continue;
        for (qsizetype i = 0; i < count; ++i)
            q.bindValue(int(i), values[from + i]);
        if (!Database::exec(q))
            continue;
        while (q.next())
            row(q);
        // Called only after the chunk's rows have all been handed over, because the callers then
        // record every key not found so far as absent.
        done(from, count);
    }
}

Field calcText(const char* name, int size)
{
    return Field::calc(QString::fromLatin1(name), FieldType::String, size);
}

Field calcMoney(const char* name)
{
    // The scale of 4 matches the four decimals that Money carries.
    Field f = Field::calc(QString::fromLatin1(name), FieldType::Money);
    f.scale = 4;
    return f;
}

Field calcFloat(const char* name)
{
    return Field::calc(QString::fromLatin1(name), FieldType::Float);
}

} // namespace

// ---- rules on values ----------------------------------------------------------------------------

std::optional<Money> amendmentValue(const QString& tipo, const Money& vlContratual, const Money& vlAditivo)
{
    // With a contract value of 1000 and an amendment of 200, "A" gives 1200, "S" gives 800 and "N"
    // leaves 1000. Any other kind, including an empty one, gives no value rather than zero.
    if (tipo == QLatin1String("A"))
        return vlContratual + vlAditivo;
    if (tipo == QLatin1String("S"))
        return vlContratual - vlAditivo;
    if (tipo == QLatin1String("N"))
        return vlContratual;
    return std::nullopt;
}

QString managerKindText(const QString& tipo)
{
    // Everything but an exact "F" is a Gestor, including an empty kind.
    return tipo == QLatin1String("F") ? QStringLiteral("Fiscal") : QStringLiteral("Gestor");
}

QString commitmentNoteKind(const QString& evento)
{
    // Blanks around the event are ignored, but case and accents must match. An empty event counts
    // as a creation, "C"; an unknown one gives an empty kind.
    const QString e = evento.trimmed();
    if (e.isEmpty() || e == QStringLiteral("Criação") || e == QStringLiteral("Reforço"))
        return QStringLiteral("C");
    if (e == QStringLiteral("Anulação"))
        return QStringLiteral("D");
    return {};
}

QString apostilleStatusText(const QString& status)
{
    if (status == QLatin1String("V"))
        return QStringLiteral("Variação do valor contratual");
    if (status == QLatin1String("E"))
        return QStringLiteral("Empenho de dotação orçamentária suplementar");
    if (status == QLatin1String("C"))
        return QStringLiteral("Compensação ou penalização financeira");
    return {};
}

double shipmentTotal(const QVariant& taxa, const QVariant& valor)
{
    if (isEmptyValue(taxa) || isEmptyValue(valor))
        return 0;
    return toDouble(taxa) * toDouble(valor);
}

double invoiceTaxValue(const QVariant& percentual, const QVariant& baseCalculo)
{
    // 5 percent of 2000 gives 100. An empty percentage or base counts as 0, and the result is not
    // rounded.
    return toDouble(percentual) / 100.0 * toDouble(baseCalculo);
}

Money productRoundedToCents(const Money& a, const Money& b)
{
    if (!a.isValid() || !b.isValid())
        return Money::overflow();
    // Both amounts carry four decimals, so the exact product carries eight.
    const __int128 product = static_cast<__int128>(a.raw()) * static_cast<__int128>(b.raw());
    // One cent expressed in units of the eight-decimal product: 10000 × 10000 / 100 = 1000000. For
    // 1.35 × 0.10 the product is 13500 × 1000 = 13500000, which splits into 13 cents and a rest of
    // 500000, exactly half a cent. The 128-bit type is needed because two 64-bit factors can
    // exceed 64 bits.
    constexpr __int128 perCent = static_cast<__int128>(Money::Scale) * Money::Scale / 100;
    __int128 cents = product / perCent;
    __int128 rest = product % perCent;
    // Division truncates towards zero and the rest takes the product's sign, so the rest is made
    // positive for the comparison and the correction below moves away from zero: -0.135 goes from
    // -13 to -14 cents.
    if (rest < 0)
        rest = -rest;
    if (rest * 2 > perCent || (rest * 2 == perCent && cents % 2 != 0))
        cents += product < 0 ? -1 : 1;
    // Beyond the amounts held: an overflow, never the product cut down to 64 bits.
    if (cents > std::numeric_limits<std::int64_t>::max() || cents < -std::numeric_limits<std::int64_t>::max())
        return Money::overflow();
    return Money::fromCents(static_cast<std::int64_t>(cents));
}

RequestValues requestValues(const QVariant& valorUnit, const QVariant& solicitada, const QVariant& fornecida)
{
    RequestValues r;
    const Money unit = toMoney(valorUnit);
    // An empty requested quantity leaves the requested value unset, so the column can stay empty;
    // an empty supplied quantity simply gives a value of zero.
    if (!isEmptyValue(solicitada))
        r.vlSolicita = productRoundedToCents(unit, toMoney(solicitada));
    r.vlFornecida = productRoundedToCents(unit, toMoney(fornecida));
    return r;
}

// Derives a product line's figures from its own price and quantity and from the sums of its
// requests. With unit price 10, quantity 100, supplied 30, mean price 12 and requested 50:
// vlFornecido is 360, solicitado 20, vlSolicita 240, vlQtdade 1000, qtRestac 50, vlRestac 500 and
// vlTotal 600.
ProductLineFigures productLineFigures(const Money& valorUnit, const Money& quantidade, const Money& supplied,
                                      const Money& meanPrice, const Money& requested)
{
    ProductLineFigures f;
    f.fornecido = supplied;
    f.vlFornecido = supplied * meanPrice;
    // This is what was requested and not yet supplied, so it turns negative when more was supplied
    // than requested. The lines below use it and must come after it.
    f.solicitado = requested - supplied;
    f.vlSolicita = meanPrice * f.solicitado;
    f.vlQtdade = productRoundedToCents(valorUnit, quantidade);
    // Pending plus supplied adds up to the requested quantity, so supplying a request does not
    // change what remains of the line; only a new or altered request does.
    f.qtRestac = quantidade - (f.solicitado + f.fornecido);
    f.vlRestac = productRoundedToCents(valorUnit, f.qtRestac);
    f.vlTotal = f.vlFornecido + f.vlSolicita;
    return f;
}

// ---- look-ups -------------------------------------------------------------------------------------

std::optional<ResponsibleDetails> findResponsible(const QSqlDatabase& db, const QString& responsavel)
{
    // An unknown name, a failed select and a closed database all give the same empty result, so
    // callers cannot tell them apart.
    if (responsavel.isEmpty() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    if (!selectOne(q, QStringLiteral("SELECT FUNCAO, TELEFONE, RAMAL, EMAIL, MATRICULA, CELULAR "
                                     "FROM RESPONSAVEIS WHERE RESPONSAVEL = ?"),
                   {textParam(responsavel)}))
        return std::nullopt;
    ResponsibleDetails d;
    d.funcao = q.value(0).toString();
    d.telefone = q.value(1).toString();
    d.ramal = q.value(2).toString();
    d.email = q.value(3).toString();
    d.matricula = q.value(4).toString();
    d.celular = q.value(5).toString();
    return d;
}

std::optional<ContactDetails> findContact(const QSqlDatabase& db, const QString& nome, const QString& entidade)
{
    if (nome.isEmpty() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    // A contact is identified by name and entity together. An empty entity is bound as NULL and
    // therefore finds nothing.
    if (!selectOne(q, QStringLiteral("SELECT FUNCAO, TELEFONE, FAX, CELULAR, EMAIL, RAMAL "
                                     "FROM CONTATOS WHERE NOME = ? AND ENTIDADE = ?"),
                   {textParam(nome), textParam(entidade)}))
        return std::nullopt;
    ContactDetails d;
    d.funcao = q.value(0).toString();
    d.telefone = q.value(1).toString();
    d.fax = q.value(2).toString();
    d.celular = q.value(3).toString();
    d.email = q.value(4).toString();
    d.ramal = q.value(5).toString();
    return d;
}

ProductLineLookup lookUpProductLine(const QSqlDatabase& db, const QString& codigo, const QVariant& regProduto)
{
    ProductLineLookup r;
    if (!db.isOpen())
        return r;
    // The product's own texts and the line's request sums in one round trip.
    QSqlQuery q(db);
    // Without a line number a typed NULL is bound, which matches no request, so the three sums
    // come back as NULL and are read as zero.
    const QVariant line = isEmptyValue(regProduto) ? QVariant(QMetaType(QMetaType::LongLong))
                                                   : QVariant::fromValue<qint64>(regProduto.toLongLong());
    // RDB$DATABASE supplies one row to hang both parts on. The left join keeps that row when the
    // product is unknown, and the sums, having no GROUP BY, give one row even without requests. An
    // unknown product therefore does not hide the sums, nor the reverse.
    if (!selectOne(q,
                   QStringLiteral("SELECT P.DESCRICAO, P.UNIDADE, P.NCM, P.VALORBASE, S.FORNECIDA, S.MEDIA, S.SOLICITADA "
                                  "FROM RDB$DATABASE "
                                  "LEFT JOIN PRODUTOS P ON P.CODIGO = ? "
                                  "CROSS JOIN (SELECT SUM(FORNECIDA) AS FORNECIDA, AVG(VALORUNIT) AS MEDIA, "
                                  "SUM(SOLICITADA) AS SOLICITADA FROM SOLICPROD WHERE REGPRODUTO = ?) S"),
                   {textParam(codigo), line}))
        return r;
    r.descricao = q.value(0).toString();
    r.unidade = q.value(1).toString();
    r.ncm = q.value(2).toString();
    r.valorBase = toDouble(q.value(3));
    r.supplied = toMoney(q.value(4));
    r.meanPrice = toMoney(q.value(5));
    r.requested = toMoney(q.value(6));
    return r;
}

// ---- datasets ---------------------------------------------------------------------------------------

RowLookups::RowLookups(Dataset& rows, DatabaseSource database)
    : QObject(&rows)
    , m_database(std::move(database))
{
    // Cached values hold only for one reading of the rows and one dataset state. Entering or
    // leaving an edit also clears them, so register changes made meanwhile are picked up by the
    // next calculation.
    connect(&rows, &Dataset::rowsReset, this, [this] { drop(); });
    connect(&rows, &Dataset::stateChanged, this, [this] { drop(); });
}

namespace {

template <typename Lookups>
Lookups* install(Dataset& rows, DatabaseSource database)
{
    // The object is a child of the dataset and is destroyed with it, which is why the handler can
    // capture the bare pointer and callers need not delete it. Assigning onCalcFields replaces any
    // handler set before.
    auto* lookups = new Lookups(rows, std::move(database));
    rows.onCalcFields = [lookups](Dataset& d) { lookups->calculate(d); };
    return lookups;
}

} // namespace

ManagerLookups* installManagerFields(Dataset& rows, DatabaseSource database)
{
    return install<ManagerLookups>(rows, std::move(database));
}

CompositionLookups* installCompositionFields(Dataset& rows, DatabaseSource database)
{
    return install<CompositionLookups>(rows, std::move(database));
}

ContactLookups* installContactFields(Dataset& rows, DatabaseSource database)
{
    return install<ContactLookups>(rows, std::move(database));
}

PhaseLookups* installPhaseFields(Dataset& rows, DatabaseSource database)
{
    return install<PhaseLookups>(rows, std::move(database));
}

ProductLineLookups* installProductLineFields(Dataset& rows, DatabaseSource database)
{
    return install<ProductLineLookups>(rows, std::move(database));
}

void declareAmendmentFields(Dataset& d)
{
    // Shadows the stored column: statements write back the value as read.
    d.addCalculatedField(calcFloat("VALOR"));
}

void calcAmendment(Dataset& d)
{
    const std::optional<Money> v = amendmentValue(d.asString(QStringLiteral("TIPO")), d.asMoney(QStringLiteral("VLCONTRATUAL")),
                                                  d.asMoney(QStringLiteral("VLADITIVO")));
    // An unknown kind empties the column. The amount is passed as a double because VALOR is
    // declared as a float field.
    d.setCalculated(QStringLiteral("VALOR"), v ? QVariant(v->toDouble()) : QVariant());
}

void declarePaymentExtraFields(Dataset& d)
{
    d.addCalculatedField(calcMoney("DEDUZSOMA"));
}

void declareManagerFields(Dataset& d)
{
    // Six characters hold exactly "Fiscal" or "Gestor"; a longer kind text would need a larger
    // size.
    d.addCalculatedField(calcText("DESCREVETIPO", 6));
    d.addCalculatedField(calcText("EMAIL", 80));
    d.addCalculatedField(calcText("FUNCAO", 50));
    d.addCalculatedField(calcText("TELEFONE", 18));
    d.addCalculatedField(calcText("RAMAL", 6));
    d.addCalculatedField(calcText("MATRICULA", 15));
    d.addCalculatedField(calcText("CELULAR", 18));
}

void ManagerLookups::drop()
{
    // Resetting the flag along with the cache lets the next calculation read all names in bulk
    // again; with the cache cleared alone, each name would cost its own select.
    m_read = false;
    m_people.clear();
}

void ManagerLookups::readAll(const Dataset& rows, const QSqlDatabase& db)
{
    const QHash<QString, QString> names = distinctTexts(rows, QStringLiteral("RESPONSAVEL"));
    // `keys` and `values` run in parallel: position i in both is the same person. The completion
    // callback relies on this to turn a chunk's positions back into names.
    QStringList keys;
    QVariantList values;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        keys << it.key();
        values << textParam(it.value());
    }
    // Declared before the selects so that it spans every chunk until the function ends.
    const ReadTransaction reads(db);
    QHash<QString, ResponsibleDetails> found;
    selectIn(
        db,
        QStringLiteral("SELECT RESPONSAVEL, FUNCAO, TELEFONE, RAMAL, EMAIL, MATRICULA, CELULAR FROM RESPONSAVEIS "
                       "WHERE RESPONSAVEL IN"),
        {}, values,
        [&](const QSqlQuery& q) {
            ResponsibleDetails p;
            p.funcao = q.value(1).toString();
            p.telefone = q.value(2).toString();
            p.ramal = q.value(3).toString();
            p.email = q.value(4).toString();
            p.matricula = q.value(5).toString();
            p.celular = q.value(6).toString();
            found.insert(keyText(q.value(0).toString()), p);
        },
        [&](qsizetype from, qsizetype count) {
            // Names asked for and not found are stored as empty entries, so later rows with the
            // same name do not query again.
            for (qsizetype i = from; i < from + count; ++i) {
                const auto it = found.constFind(keys[i]);
                m_people.insert(keys[i], it == found.constEnd() ? std::nullopt : std::optional(*it));
            }
        });
}

void ManagerLookups::calculate(Dataset& d)
{
    d.setCalculated(QStringLiteral("DESCREVETIPO"), managerKindText(d.asString(QStringLiteral("TIPO"))));
    const QString name = d.asString(QStringLiteral("RESPONSAVEL"));
    std::optional<ResponsibleDetails> p;
    if (!name.isEmpty()) {
        const QSqlDatabase db = database();
        // The bulk read happens once per reading of the rows and not during an edit, when a typed
        // name is looked up by itself. The flag is set before reading, so a failed bulk read is
        // not repeated for every row; its names fall to the single select below.
        if (!m_read && !d.isEditing() && db.isOpen()) {
            m_read = true;
            readAll(d, db);
        }
        const QString key = keyText(name);
        if (auto it = m_people.constFind(key); it != m_people.constEnd()) {
            p = *it;
        } else {
            p = findResponsible(db, name);
            // A name that was not found is remembered too, until the next drop.
            m_people.insert(key, p);
        }
    }
    // Stands in when the name is empty or unknown, so all six columns are set to empty. It must
    // outlive the reference taken on the next line.
    const ResponsibleDetails none;
    const ResponsibleDetails& r = p ? *p : none;
    d.setCalculated(QStringLiteral("EMAIL"), text(r.email));
    d.setCalculated(QStringLiteral("FUNCAO"), text(r.funcao));
    d.setCalculated(QStringLiteral("TELEFONE"), text(r.telefone));
    d.setCalculated(QStringLiteral("RAMAL"), text(r.ramal));
    d.setCalculated(QStringLiteral("MATRICULA"), text(r.matricula));
    d.setCalculated(QStringLiteral("CELULAR"), text(r.celular));
}

void declareCompositionFields(Dataset& d)
{
    d.addCalculatedField(calcText("CODIGOUNIDADE", 9));
}

CompositionLookups::CompositionLookups(Dataset& rows, DatabaseSource database)
    : RowLookups(rows, std::move(database))
    , m_units(&rows, QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("UNIDADE"), {QStringLiteral("CODIGOUNIDADE")})
{
}

void CompositionLookups::calculate(Dataset& d)
{
    const std::optional<QVariantList> unit = m_units.find(database(), d.value(QStringLiteral("UNIDADEGESTORA")));
    // The look-up asks for one column, so the code is at position 0; a unit not found gives an
    // empty text.
    d.setCalculated(QStringLiteral("CODIGOUNIDADE"), unit ? unit->value(0).toString() : QString());
}

void declareIndicatorFields(Dataset& d)
{
    d.addCalculatedField(calcText("TIPO", 50));
}

void calcIndicator(Dataset& d, const Dataset* contracts)
{
    // The kind comes from the current row of the contracts dataset, not from the indicator's own
    // row. The pointer may be null, and the tests run in this order so that a missing or closed
    // dataset is never asked for a row.
    const bool has = contracts && contracts->isOpen() && !contracts->isEmpty();
    d.setCalculated(QStringLiteral("TIPO"), has ? contracts->value(QStringLiteral("TIPO")) : QVariant());
}

void declareCommitmentNoteFields(Dataset& d)
{
    d.addCalculatedField(calcText("TIPO", 1));
}

void calcCommitmentNote(Dataset& d)
{
    d.setCalculated(QStringLiteral("TIPO"), commitmentNoteKind(d.asString(QStringLiteral("EVENTO"))));
}

void declareApostilleFields(Dataset& d)
{
    d.addCalculatedField(calcText("DSTATUS", 50));
}

void calcApostille(Dataset& d)
{
    d.setCalculated(QStringLiteral("DSTATUS"), apostilleStatusText(d.asString(QStringLiteral("STATUS"))));
}

void declareShipmentFields(Dataset& d)
{
    d.addCalculatedField(calcFloat("VALORTOTAL"));
}

void calcShipment(Dataset& d)
{
    d.setCalculated(QStringLiteral("VALORTOTAL"), shipmentTotal(d.value(QStringLiteral("TAXA")), d.value(QStringLiteral("VALOR"))));
}

void declareContactFields(Dataset& d)
{
    d.addCalculatedField(calcText("EMAIL", 80));
    d.addCalculatedField(calcText("FUNCAO", 50));
    d.addCalculatedField(calcText("TELEFONE", 18));
    d.addCalculatedField(calcText("FAX", 18));
    d.addCalculatedField(calcText("CELULAR", 18));
    d.addCalculatedField(calcText("RAMAL", 6));
}

void ContactLookups::drop()
{
    // The two sets belong together: an entity listed in m_entities promises that its contacts are
    // in m_contacts. Clearing only the contacts would make every one of them look absent.
    m_entities.clear();
    m_contacts.clear();
}

// Reads all contacts of one entity in one select, so further rows of that entity need no query. If
// the select fails, the entity stays unmarked and the caller falls back to looking up the single
// contact.
void ContactLookups::readEntity(const QString& entidade, const QString& key, const QSqlDatabase& db)
{
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT NOME, FUNCAO, TELEFONE, FAX, CELULAR, EMAIL, RAMAL FROM CONTATOS WHERE ENTIDADE = ?")))
        return;
    q.setForwardOnly(true);
    q.bindValue(0, textParam(entidade));
    if (!Database::exec(q))
        return;
    // Marked only once the select has succeeded, and even when it returns no rows: an entity
    // without contacts is then known to have none.
    m_entities.insert(key);
    while (q.next()) {
        ContactDetails c;
        c.funcao = q.value(1).toString();
        c.telefone = q.value(2).toString();
        c.fax = q.value(3).toString();
        c.celular = q.value(4).toString();
        c.email = q.value(5).toString();
        c.ramal = q.value(6).toString();
        // The line break keeps the two parts of the key apart; without it "AB" with "C" and "A"
        // with "BC" would collide.
        m_contacts.insert(key + QLatin1Char('\n') + keyText(q.value(0).toString()), c);
    }
}

void ContactLookups::calculate(Dataset& d)
{
    const QString name = d.asString(QStringLiteral("CONTATO"));
    const QString entity = d.asString(QStringLiteral("ENTIDADE"));
    std::optional<ContactDetails> c;
    // An empty name or entity matches no contact (Firebird compares NULL as unknown).
    if (!name.isEmpty() && !entity.isEmpty()) {
        const QSqlDatabase db = database();
        const QString entityKey = keyText(entity);
        if (!d.isEditing() && !m_entities.contains(entityKey) && db.isOpen())
            readEntity(entity, entityKey, db);
        const QString key = entityKey + QLatin1Char('\n') + keyText(name);
        // Three outcomes are possible: a cached contact is used; a name missing from an entity
        // already read in full stays empty without a query; and for an entity not read, as during
        // an edit, the one contact is selected and remembered.
        if (auto it = m_contacts.constFind(key); it != m_contacts.constEnd()) {
            c = *it;
        } else if (!m_entities.contains(entityKey)) {
            c = findContact(db, name, entity);
            m_contacts.insert(key, c);
        }
    }
    const ContactDetails none;
    const ContactDetails& r = c ? *c : none;
    d.setCalculated(QStringLiteral("EMAIL"), text(r.email));
    d.setCalculated(QStringLiteral("FUNCAO"), text(r.funcao));
    d.setCalculated(QStringLiteral("TELEFONE"), text(r.telefone));
    d.setCalculated(QStringLiteral("FAX"), text(r.fax));
    d.setCalculated(QStringLiteral("CELULAR"), text(r.celular));
    d.setCalculated(QStringLiteral("RAMAL"), text(r.ramal));
}

void declareInvoiceTaxFields(Dataset& d)
{
    // Shadows the stored column: statements write back the value as read.
    d.addCalculatedField(calcFloat("VALOR"));
}

void calcInvoiceTax(Dataset& d)
{
    d.setCalculated(QStringLiteral("VALOR"), invoiceTaxValue(d.value(QStringLiteral("PERCENTUAL")), d.value(QStringLiteral("BASECALCULO"))));
}

void declarePhaseFields(Dataset& d)
{
    d.addCalculatedField(calcText("FASE", 30));
}

PhaseLookups::PhaseLookups(Dataset& rows, DatabaseSource database)
    : RowLookups(rows, std::move(database))
    , m_phases(&rows, QStringLiteral("FASES"), QStringLiteral("NUMERO"), {QStringLiteral("FASE")})
{
}

void PhaseLookups::calculate(Dataset& d)
{
    const QVariant numero = d.value(QStringLiteral("NUMERO"));
    std::optional<QVariantList> phase;
    // NUMERO is turned into an integer first, so a number and its text form find the same phase.
    // An empty or non-numeric value skips the look-up and leaves FASE empty.
    if (const std::optional<qint64> n = integerKey(numero))
        phase = m_phases.find(database(), QVariant::fromValue(*n));
    d.setCalculated(QStringLiteral("FASE"), phase ? phase->value(0).toString() : QString());
}

QStringList productLineListFields()
{
    // VLSOLICITA, VLQTDADE and VLTOTAL are calculated for each line but are not part of this list.
    return {QStringLiteral("LICITACAO"), QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("UNIDADE"),
            QStringLiteral("NCM"), QStringLiteral("QUANTIDADE"), QStringLiteral("VALORUNIT"), QStringLiteral("VLBASE"),
            QStringLiteral("FORNECIDO"), QStringLiteral("VLFORNECIDO"), QStringLiteral("SOLICITADO"), QStringLiteral("QTRESTAC"),
            QStringLiteral("VLRESTAC"), QStringLiteral("OBSERVACAO")};
}

void declareProductLineFields(Dataset& d)
{
    d.addCalculatedField(calcText("NCM", 20));
    d.addCalculatedField(calcText("DESCRICAO", 120));
    d.addCalculatedField(calcText("UNIDADE", 8));
    d.addCalculatedField(calcFloat("VLBASE"));
    // Quantities such as FORNECIDO, SOLICITADO and QTRESTAC are money fields as well, which keeps
    // their four decimals exact in the sums and products with prices.
    d.addCalculatedField(calcMoney("FORNECIDO"));
    d.addCalculatedField(calcMoney("SOLICITADO"));
    d.addCalculatedField(calcMoney("VLFORNECIDO"));
    d.addCalculatedField(calcMoney("VLSOLICITA"));
    d.addCalculatedField(calcMoney("VLQTDADE"));
    d.addCalculatedField(calcMoney("QTRESTAC"));
    d.addCalculatedField(calcMoney("VLRESTAC"));
    d.addCalculatedField(calcMoney("VLTOTAL"));
}

void ProductLineLookups::drop()
{
    m_read = false;
    m_products.clear();
    m_sums.clear();
}

// Fills two independent caches: products by code and request sums by line number. Either part may
// fail without affecting the other, and lookUp then treats the missing keys as not yet known.
void ProductLineLookups::readAll(const Dataset& rows, const QSqlDatabase& db)
{
    const QHash<QString, QString> codes = distinctTexts(rows, QStringLiteral("CODIGO"));
    QStringList codeKeys;
    QVariantList codeValues;
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it) {
        codeKeys << it.key();
        codeValues << textParam(it.value());
    }
    QSet<qint64> distinctLines;
    const int regIndex = rows.fieldIndex(QStringLiteral("REGPRODUTO"));
    for (int row = 0; regIndex >= 0 && row < rows.recordCount(); ++row)
        if (const std::optional<qint64> n = integerKey(rows.value(row, regIndex)))
            distinctLines.insert(*n);
    // The set removes duplicates but has no fixed order, so it is copied once into a list. The
    // bound values are built from that same list, which lets the completion callback find each
    // line by its position.
    const QList<qint64> lines = distinctLines.values();
    QVariantList lineValues;
    for (qint64 n : lines)
        lineValues << QVariant::fromValue(n);

    const ReadTransaction reads(db);
    QHash<QString, Product> foundProducts;
    selectIn(
        db, QStringLiteral("SELECT CODIGO, DESCRICAO, UNIDADE, NCM, VALORBASE FROM PRODUTOS WHERE CODIGO IN"), {}, codeValues,
        [&](const QSqlQuery& q) {
            Product p;
            p.descricao = q.value(1).toString();
            p.unidade = q.value(2).toString();
            p.ncm = q.value(3).toString();
            p.valorBase = toDouble(q.value(4));
            foundProducts.insert(keyText(q.value(0).toString()), p);
        },
        [&](qsizetype from, qsizetype count) {
            // A code not found gets a default product, which marks it as known and avoids a query
            // for every row that carries it.
            for (qsizetype i = from; i < from + count; ++i)
                m_products.insert(codeKeys[i], foundProducts.value(codeKeys[i]));
        });
    QHash<qint64, Sums> foundSums;
    selectIn(
        db,
        QStringLiteral("SELECT REGPRODUTO, SUM(FORNECIDA), AVG(VALORUNIT), SUM(SOLICITADA) FROM SOLICPROD WHERE REGPRODUTO IN"),
        QStringLiteral("GROUP BY REGPRODUTO"), lineValues,
        [&](const QSqlQuery& q) {
            Sums s;
            s.supplied = toMoney(q.value(1));
            s.meanPrice = toMoney(q.value(2));
            s.requested = toMoney(q.value(3));
            foundSums.insert(q.value(0).toLongLong(), s);
        },
        [&](qsizetype from, qsizetype count) {
            // A line without requests has sums of nothing: zero.
            for (qsizetype i = from; i < from + count; ++i)
                m_sums.insert(lines[i], foundSums.value(lines[i]));
        });
}

// Answers from the caches when both the product and the sums are settled, and otherwise reads both
// in one statement and stores them. The first call outside an edit triggers the bulk read.
ProductLineLookup ProductLineLookups::lookUp(const Dataset& d, const QString& codigo, const QVariant& regProduto)
{
    const QSqlDatabase db = database();
    if (!m_read && !d.isEditing() && db.isOpen()) {
        m_read = true;
        readAll(d, db);
    }
    // An empty code or line number matches nothing, as a bound NULL does.
    const QString codeKey = keyText(codigo);
    const std::optional<qint64> line = integerKey(regProduto);
    // The end iterator means either "nothing to look for" or "not cached", so the two flags below
    // also test whether there was a key at all. An empty code counts as known and needs no query.
    const auto product = codigo.isEmpty() ? m_products.constEnd() : m_products.constFind(codeKey);
    const auto sums = line ? m_sums.constFind(*line) : m_sums.constEnd();
    const bool productKnown = codigo.isEmpty() || product != m_products.constEnd();
    const bool sumsKnown = !line || sums != m_sums.constEnd();
    // One missing half is enough to read both again. With a closed database the result is empty
    // even for keys already cached.
    if (!productKnown || !sumsKnown || !db.isOpen()) {
        const ProductLineLookup r = lookUpProductLine(db, codigo, regProduto);
        // Nothing is stored while the database is closed; otherwise the empty result would be
        // taken for the real one after it opens.
        if (db.isOpen()) {
            if (!codigo.isEmpty())
                m_products.insert(codeKey, Product{r.descricao, r.unidade, r.ncm, r.valorBase});
            if (line)
                m_sums.insert(*line, Sums{r.supplied, r.meanPrice, r.requested});
        }
        // Returning here matters: the insertions above may have invalidated the iterators that the
        // code below uses.
        return r;
    }
    ProductLineLookup r;
    if (product != m_products.constEnd()) {
        r.descricao = product->descricao;
        r.unidade = product->unidade;
        r.ncm = product->ncm;
        r.valorBase = product->valorBase;
    }
    if (sums != m_sums.constEnd()) {
        r.supplied = sums->supplied;
        r.meanPrice = sums->meanPrice;
        r.requested = sums->requested;
    }
    return r;
}

void ProductLineLookups::calculate(Dataset& d)
{
    const ProductLineLookup look = lookUp(d, d.asString(QStringLiteral("CODIGO")), d.value(QStringLiteral("REGPRODUTO")));
    d.setCalculated(QStringLiteral("NCM"), text(look.ncm));
    d.setCalculated(QStringLiteral("DESCRICAO"), text(look.descricao));
    d.setCalculated(QStringLiteral("UNIDADE"), text(look.unidade));
    // An unknown product shows a base value of 0, while its texts are left empty.
    d.setCalculated(QStringLiteral("VLBASE"), look.valorBase);
    // Unit price and quantity are those of the row itself, so an edit changes the figures at once;
    // the other three amounts come from the requests.
    const ProductLineFigures f = productLineFigures(d.asMoney(QStringLiteral("VALORUNIT")), d.asMoney(QStringLiteral("QUANTIDADE")),
                                                    look.supplied, look.meanPrice, look.requested);
    d.setCalculated(QStringLiteral("FORNECIDO"), money(f.fornecido));
    d.setCalculated(QStringLiteral("SOLICITADO"), money(f.solicitado));
    d.setCalculated(QStringLiteral("VLFORNECIDO"), money(f.vlFornecido));
    d.setCalculated(QStringLiteral("VLSOLICITA"), money(f.vlSolicita));
    d.setCalculated(QStringLiteral("VLQTDADE"), money(f.vlQtdade));
    d.setCalculated(QStringLiteral("QTRESTAC"), money(f.qtRestac));
    d.setCalculated(QStringLiteral("VLRESTAC"), money(f.vlRestac));
    d.setCalculated(QStringLiteral("VLTOTAL"), money(f.vlTotal));
}

void declareRequestFields(Dataset& d)
{
    d.addCalculatedField(calcMoney("VLSOLICITA"));
    d.addCalculatedField(calcMoney("VLFORNECIDA"));
}

void calcRequest(Dataset& d)
{
    const RequestValues r = requestValues(d.value(QStringLiteral("VALORUNIT")), d.value(QStringLiteral("SOLICITADA")),
                                          d.value(QStringLiteral("FORNECIDA")));
    // A request without a requested quantity shows an empty VLSOLICITA, not zero, whereas
    // VLFORNECIDA always gets an amount.
    d.setCalculated(QStringLiteral("VLSOLICITA"), r.vlSolicita ? money(*r.vlSolicita) : QVariant());
    d.setCalculated(QStringLiteral("VLFORNECIDA"), money(r.vlFornecida));
}

} // namespace ContractFields
