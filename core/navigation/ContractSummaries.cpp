/*
 * Sets up five grouped totals over REGISTRO from one table of shapes and opens or closes them
 * together. The constructor prepares the datasets with labels, formats and calculated fields but
 * runs nothing. `open` first loads two lookup maps, which the calculated fields of the nature and
 * phase summaries read for their rows, and then opens each query. The maps are members shared by
 * those handlers, and they are refreshed only by another `open`.
 */
#include "ContractSummaries.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

struct SummaryShape {
    const char* name;
    const char* column;   // grouped column of REGISTRO
    const char* alias;    // as the grid shows it
    const char* label;
    bool activeOnly;
    const char* tab;
};

// Indexed directly by Kind, so the entries must stay in the order of that enum. The phase entry
// has no active-only filter because it groups by ATIVO itself, and the filter would remove one of
// its own groups.
const SummaryShape kShapes[] = {
    {"qcNaturesa", "NATUREZADESP", "NATUREZA", "Natureza da despesa", true, "Natureza da despesa"},
    {"qcTipo", "TIPO", "TIPO", "Tipo de contrato", true, "Tipo de contrato"},
    {"qcUnidade", "UNIDADENEGOCIO", "UNIDADE", "Unidade de Negócio", true, "Unidade de Negócio"},
    {"qcLocal", "LOCAL", "LOCAL", "Local do contrato", true, "Local do contrato"},
    {"qcFase", "ATIVO", "FASE", "Fase", false, "Fase do contrato"},
};

const char* kAmountFormat = "#,###,###,##0.00";

// One statement serves every row's calculated column: the register is read once per opening.
QHash<QString, QString> readPairs(const QString& connection, const QString& sql)
{
    QHash<QString, QString> pairs;
    // The false argument fetches the connection without trying to open it.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    // A failed statement gives an empty map, so the calculated texts turn out blank and the
    // summaries can still open. When a key occurs twice, the row read last wins.
    if (Database::exec(q, sql))
        while (q.next())
            pairs.insert(q.value(0).toString(), q.value(1).toString());
    return pairs;
}

} // namespace

QString ContractSummaries::statement(Kind kind)
{
    const SummaryShape& s = kShapes[kind];
    const QString column = QLatin1String(s.column);
    const QString alias = QLatin1String(s.alias);
    // For the unit summary this selects UNIDADENEGOCIO as UNIDADE, filters on ATIVO<>1, groups by
    // UNIDADENEGOCIO and orders by UNIDADE. Grouping needs the real column, while the sorting can
    // use the alias.
    QString sql = QStringLiteral("SELECT distinct(%1) as %2, sum(VLCONTINICIAL) as VlContratualI, sum(TOTALCT) as VlContratual, "
                                 "sum(VLINICIAL) as PrevMensal From Registro ")
                      .arg(column, alias);
    if (s.activeOnly)
        sql += QStringLiteral("WHERE (ATIVO<>1) ");
    sql += QStringLiteral("GROUP BY %1 order by %2").arg(column, alias);
    return sql;
}

QString ContractSummaries::tabCaption(Kind kind)
{
    return QString::fromUtf8(kShapes[kind].tab);
}

ContractSummaries::ContractSummaries(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connection(connectionName)
{
    for (int k = Natureza; k <= Fase; ++k) {
        const SummaryShape& s = kShapes[k];
        // `this` is passed as the parent, so that the datasets share the lifetime of this object.
        auto* q = new QueryDataset(statement(Kind(k)), this);
        q->setObjectName(QLatin1String(s.name));
        q->setConnectionName(connectionName);
        q->setFieldLabel(QLatin1String(s.alias), QString::fromUtf8(s.label));
        // Firebird returns unquoted aliases in upper case, so these are the upper-case forms of
        // the aliases written in `statement`; a change there must be repeated here.
        const QList<QPair<QString, QString>> amounts{{QStringLiteral("VLCONTRATUALI"), QStringLiteral("Vl Contratual Inicial")},
                                                     {QStringLiteral("VLCONTRATUAL"), QStringLiteral("Vl Contratual")},
                                                     {QStringLiteral("PREVMENSAL"), QStringLiteral("Previsão Mensal")}};
        for (const auto& [name, label] : amounts) {
            q->setFieldLabel(name, label);
            q->setDisplayFormat(name, QLatin1String(kAmountFormat));
        }
        if (k == Natureza) {
            q->addCalculatedField(Field::calc(QStringLiteral("CODIGO"), FieldType::String, 6));
            q->setFieldLabel(QStringLiteral("CODIGO"), QStringLiteral("Código"));
            // The handler captures `this` and not the map, so it sees the codes that `open` loads
            // later. A nature without a code gets an empty text.
            q->onCalcFields = [this](Dataset& d) {
                d.setCalculated(QStringLiteral("CODIGO"), m_codes.value(d.asString(QStringLiteral("NATUREZA"))));
            };
        } else if (k == Fase) {
            // The grid shows the phase's name in place of its number.
            q->addCalculatedField(Field::calc(QStringLiteral("DESCREVE"), FieldType::String, 30));
            q->setFieldLabel(QStringLiteral("DESCREVE"), QStringLiteral("Fase"));
            // FASE is hidden but must stay in the query, since DESCREVE is worked out from it.
            q->setFieldVisible(QStringLiteral("FASE"), false);
            q->setDisplayFields({QStringLiteral("DESCREVE"), QStringLiteral("VLCONTRATUALI"), QStringLiteral("VLCONTRATUAL"),
                                 QStringLiteral("PREVMENSAL")});
            q->onCalcFields = [this](Dataset& d) {
                const QVariant fase = d.value(QStringLiteral("FASE"));
                // The number is written as a whole number to match the text keys that readPairs
                // makes from NUMERO: phase 1 looks up "1". An invalid value gives an empty name.
                d.setCalculated(QStringLiteral("DESCREVE"), fase.isValid() ? m_phases.value(QString::number(fase.toLongLong())) : QString());
            };
        }
        m_queries << q;
    }
}

bool ContractSummaries::open()
{
    close();
    // Both maps are filled before any query opens, so that rows calculated during the opening
    // already find their codes and phase names.
    m_codes = readPairs(m_connection, QStringLiteral("select NATUREZADESP, CODIGO from NATUREZADESPESA"));
    m_phases = readPairs(m_connection, QStringLiteral("select NUMERO, FASE from FASES"));
    bool ok = true;
    // The call stands to the left of && so that it runs even after an earlier query has failed.
    // With the second of five failing, the other three are still opened and the result is false.
    for (QueryDataset* q : m_queries)
        ok = q->open(Dataset::ErrorPolicy::Quiet) && ok;
    return ok;
}

void ContractSummaries::close()
{
    for (QueryDataset* q : m_queries)
        q->close();
}

bool ContractSummaries::isOpen() const
{
    // One closed query is enough for false, so after a partly failed `open` this reports false
    // although some summaries have rows.
    for (QueryDataset* q : m_queries)
        if (!q->isOpen())
            return false;
    return true;
}
