#include "ContractFields.h"

#include "db/Dataset.h"

#include <QSqlQuery>

namespace ContractFields {

namespace {

// A number of any of the forms a row or a query gives (Money, double, integer, text); empty is 0.
Money toMoney(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble()).value_or(Money());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromInt(v.toLongLong());
    default:
        return Money::parse(v.toString()).value_or(Money());
    }
}

double toDouble(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : v.toDouble();
}

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QVariant money(const Money& m)
{
    return QVariant::fromValue(m);
}

QVariant text(const QString& s)
{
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
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec() && q.next();
}

Field calcText(const char* name, int size)
{
    return Field::calc(QString::fromLatin1(name), FieldType::String, size);
}

Field calcMoney(const char* name)
{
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
    return tipo == QLatin1String("F") ? QStringLiteral("Fiscal") : QStringLiteral("Gestor");
}

QString commitmentNoteKind(const QString& evento)
{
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
    return toDouble(percentual) / 100.0 * toDouble(baseCalculo);
}

Money productRoundedToCents(const Money& a, const Money& b)
{
    // Both amounts carry four decimals, so the exact product carries eight.
    const __int128 product = static_cast<__int128>(a.raw()) * static_cast<__int128>(b.raw());
    constexpr __int128 perCent = static_cast<__int128>(Money::Scale) * Money::Scale / 100;
    __int128 cents = product / perCent;
    __int128 rest = product % perCent;
    if (rest < 0)
        rest = -rest;
    if (rest * 2 > perCent || (rest * 2 == perCent && cents % 2 != 0))
        cents += product < 0 ? -1 : 1;
    return Money::fromCents(static_cast<std::int64_t>(cents));
}

RequestValues requestValues(const QVariant& valorUnit, const QVariant& solicitada, const QVariant& fornecida)
{
    RequestValues r;
    const Money unit = toMoney(valorUnit);
    if (!isEmptyValue(solicitada))
        r.vlSolicita = productRoundedToCents(unit, toMoney(solicitada));
    r.vlFornecida = productRoundedToCents(unit, toMoney(fornecida));
    return r;
}

ProductLineFigures productLineFigures(const Money& valorUnit, const Money& quantidade, const Money& supplied,
                                      const Money& meanPrice, const Money& requested)
{
    ProductLineFigures f;
    f.fornecido = supplied;
    f.vlFornecido = supplied * meanPrice;
    f.solicitado = requested - supplied;
    f.vlSolicita = meanPrice * f.solicitado;
    f.vlQtdade = productRoundedToCents(valorUnit, quantidade);
    f.qtRestac = quantidade - (f.solicitado + f.fornecido);
    f.vlRestac = productRoundedToCents(valorUnit, f.qtRestac);
    f.vlTotal = f.vlFornecido + f.vlSolicita;
    return f;
}

// ---- look-ups -------------------------------------------------------------------------------------

std::optional<ResponsibleDetails> findResponsible(const QSqlDatabase& db, const QString& responsavel)
{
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

QString unitCode(const QSqlDatabase& db, const QString& unidade)
{
    if (unidade.isEmpty() || !db.isOpen())
        return {};
    QSqlQuery q(db);
    if (!selectOne(q, QStringLiteral("SELECT CODIGOUNIDADE FROM UNIDADENEGOCIO WHERE UNIDADE = ?"), {textParam(unidade)}))
        return {};
    return q.value(0).toString();
}

QString phaseName(const QSqlDatabase& db, const QVariant& numero)
{
    if (isEmptyValue(numero) || !db.isOpen())
        return {};
    bool ok = false;
    const qint64 n = numero.toLongLong(&ok);
    if (!ok)
        return {};
    QSqlQuery q(db);
    if (!selectOne(q, QStringLiteral("SELECT FASE FROM FASES WHERE NUMERO = ?"), {QVariant::fromValue(n)}))
        return {};
    return q.value(0).toString();
}

ProductLineLookup lookUpProductLine(const QSqlDatabase& db, const QString& codigo, const QVariant& regProduto)
{
    ProductLineLookup r;
    if (!db.isOpen())
        return r;
    // The product's own texts and the line's request sums in one round trip.
    QSqlQuery q(db);
    const QVariant line = isEmptyValue(regProduto) ? QVariant(QMetaType(QMetaType::LongLong))
                                                   : QVariant::fromValue<qint64>(regProduto.toLongLong());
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

void declareAmendmentFields(Dataset& d)
{
    // Shadows the stored column: statements write back the value as read.
    d.addCalculatedField(calcFloat("VALOR"));
}

void calcAmendment(Dataset& d)
{
    const std::optional<Money> v = amendmentValue(d.asString(QStringLiteral("TIPO")), d.asMoney(QStringLiteral("VLCONTRATUAL")),
                                                  d.asMoney(QStringLiteral("VLADITIVO")));
    d.setCalculated(QStringLiteral("VALOR"), v ? QVariant(v->toDouble()) : QVariant());
}

void declarePaymentExtraFields(Dataset& d)
{
    d.addCalculatedField(calcMoney("DEDUZSOMA"));
}

void declareManagerFields(Dataset& d)
{
    d.addCalculatedField(calcText("DESCREVETIPO", 6));
    d.addCalculatedField(calcText("EMAIL", 80));
    d.addCalculatedField(calcText("FUNCAO", 50));
    d.addCalculatedField(calcText("TELEFONE", 18));
    d.addCalculatedField(calcText("RAMAL", 6));
    d.addCalculatedField(calcText("MATRICULA", 15));
    d.addCalculatedField(calcText("CELULAR", 18));
}

void calcManager(Dataset& d, const QSqlDatabase& db)
{
    d.setCalculated(QStringLiteral("DESCREVETIPO"), managerKindText(d.asString(QStringLiteral("TIPO"))));
    const std::optional<ResponsibleDetails> p = findResponsible(db, d.asString(QStringLiteral("RESPONSAVEL")));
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

void calcComposition(Dataset& d, const QSqlDatabase& db)
{
    d.setCalculated(QStringLiteral("CODIGOUNIDADE"), unitCode(db, d.asString(QStringLiteral("UNIDADEGESTORA"))));
}

void declareIndicatorFields(Dataset& d)
{
    d.addCalculatedField(calcText("TIPO", 50));
}

void calcIndicator(Dataset& d, const Dataset* contracts)
{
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

void calcContact(Dataset& d, const QSqlDatabase& db)
{
    const std::optional<ContactDetails> c =
        findContact(db, d.asString(QStringLiteral("CONTATO")), d.asString(QStringLiteral("ENTIDADE")));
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

void calcPhase(Dataset& d, const QSqlDatabase& db)
{
    d.setCalculated(QStringLiteral("FASE"), phaseName(db, d.value(QStringLiteral("NUMERO"))));
}

void declareProductLineFields(Dataset& d)
{
    d.addCalculatedField(calcText("NCM", 20));
    d.addCalculatedField(calcText("DESCRICAO", 120));
    d.addCalculatedField(calcText("UNIDADE", 8));
    d.addCalculatedField(calcFloat("VLBASE"));
    d.addCalculatedField(calcMoney("FORNECIDO"));
    d.addCalculatedField(calcMoney("SOLICITADO"));
    d.addCalculatedField(calcMoney("VLFORNECIDO"));
    d.addCalculatedField(calcMoney("VLSOLICITA"));
    d.addCalculatedField(calcMoney("VLQTDADE"));
    d.addCalculatedField(calcMoney("QTRESTAC"));
    d.addCalculatedField(calcMoney("VLRESTAC"));
    d.addCalculatedField(calcMoney("VLTOTAL"));
}

void calcProductLine(Dataset& d, const QSqlDatabase& db)
{
    const ProductLineLookup look = lookUpProductLine(db, d.asString(QStringLiteral("CODIGO")), d.value(QStringLiteral("REGPRODUTO")));
    d.setCalculated(QStringLiteral("NCM"), text(look.ncm));
    d.setCalculated(QStringLiteral("DESCRICAO"), text(look.descricao));
    d.setCalculated(QStringLiteral("UNIDADE"), text(look.unidade));
    d.setCalculated(QStringLiteral("VLBASE"), look.valorBase);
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
    d.setCalculated(QStringLiteral("VLSOLICITA"), r.vlSolicita ? money(*r.vlSolicita) : QVariant());
    d.setCalculated(QStringLiteral("VLFORNECIDA"), money(r.vlFornecida));
}

} // namespace ContractFields
