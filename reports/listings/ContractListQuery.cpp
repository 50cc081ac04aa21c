/*
 * Builds the statement behind the contract list from the window's choices. Each kind is described
 * by a base text, an optional day limit and an ordered list of filter clauses; the build step
 * walks that description and adds the clauses whose control is set. A line and the parameters it
 * names are added together, so neither can appear without the other. Panel values travel as named
 * parameters, while the sort columns come from fixed lists by index. The unit restriction and the
 * order close the statement.
 */
#include "ContractListQuery.h"

#include "startup/SharedState.h"

namespace ContractListQuery {

namespace {

// The position in the list is the order index of the panel, so entries must not be moved. The
// export list below has the same leading column at each position and differs only in the columns
// that break ties.
const QStringList kPrintOrders = {
    QStringLiteral("UnidadeNegocio, Entidade, Ano, Contrato"),
    QStringLiteral("Entidade, Ano, Contrato"),
    QStringLiteral("Ano, Contrato"),
    QStringLiteral("Contrato"),
    QStringLiteral("DTInicio, Ano, Contrato"),
    QStringLiteral("Processo2"),
    QStringLiteral("NaturezaDesp, Entidade, UnidadeNegocio, Ano, Contrato"),
    QStringLiteral("Tipo, Entidade, UnidadeNegocio, Ano, Contrato"),
    QStringLiteral("Ativo, Entidade, UnidadeNegocio, Ano, Contrato"),
    QStringLiteral("DTFinal, Ano, Contrato"),
    QStringLiteral("MODALIDADELICITA, Entidade, UnidadeNegocio, Ano, Contrato"),
};

const QStringList kExportOrders = {
    QStringLiteral("UnidadeNegocio, ano, Contrato, Entidade"),
    QStringLiteral("Entidade, Ano, Contrato"),
    QStringLiteral("Ano, Contrato"),
    QStringLiteral("Contrato"),
    QStringLiteral("DtInicio, Ano, Contrato"),
    QStringLiteral("Processo2"),
    QStringLiteral("NaturezaDesp, Ano, Contrato, Entidade, UnidadeNegocio"),
    QStringLiteral("Tipo, Ano, Contrato, Entidade, UnidadeNegocio"),
    QStringLiteral("Ativo, Ano, Contrato, Entidade, UnidadeNegocio"),
    QStringLiteral("DtFinal, Ano, Contrato"),
    QStringLiteral("MODALIDADELICITA, Ano, Contrato, Entidade, UnidadeNegocio"),
};

// Columns of the amendments table, added after the contract key columns by the details reader.
const QStringList kAmendmentOrders = {QStringLiteral("Aditivo"), QStringLiteral("DtInicio"), QStringLiteral("DtFinal")};

// The type belongs to the entity table, so contracts are matched through a subselect on the entity
// name.
const QString kEntityTypeFilter = QStringLiteral("Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade))");

// The filter clauses a kind joins, each with the combo or control it reads.
enum class Clause { Type, Unit, Entity, Original, Phase, Nature, Modality, Range };

// Describes one kind for the build step. The two base texts differ only in the entity type
// condition, and both end inside a where clause, so each later line can start with "and".
struct KindText {
    QString base;            // without an entity-type filter
    QString baseByType;      // with it
    QString modeParam;       // the closed-phase parameter of the base ("vAtivo", "vModo"; empty: none)
    bool readsDays = false;
    bool readsReference = false;  // in force on DateEdit3 instead of the days or the period
    int daysSign = 0;        // -1: days before today, +1: after
    QString daysClause;
    QVector<QPair<Clause, QString>> clauses;
};

// Both limits are included.
const QString kRange = QStringLiteral(" and (TOTALCT>= :valor1) and (TOTALCT<= :valor2) ");
// Both days are included; a contract with a null end date does not match.
const QString kPeriod = QStringLiteral(" and DtFinal >= :vdat and DtFinal <= :vdet ");

KindText kindText(ContractListKind kind)
{
    // Shared by four kinds. Two of them replace the unit clause through index 1, so Unit must stay
    // second.
    const QVector<QPair<Clause, QString>> expired = {
        {Clause::Type, QStringLiteral(" and (Tipo = :vTipo)")},
        {Clause::Unit, QStringLiteral(" and (UnidadeNegocio = :vNegocio)")},
        {Clause::Entity, QStringLiteral(" and (Entidade = :vEntidade)")},
        {Clause::Original, QStringLiteral(" and (Original = :vOrige)")},
        {Clause::Phase, QStringLiteral(" and (Ativo = :nAtivo)")},
        {Clause::Nature, QStringLiteral(" and (NaturezaDesp = :vNatureza)")},
        {Clause::Modality, QStringLiteral(" and (ModalidadeLicita = :vLicita)")},
        {Clause::Range, kRange},
    };
    KindText k;
    switch (kind) {
    case ContractListKind::Expired:
        // The parameter is bound to 1, so this lists every phase but that one; a null phase
        // matches neither this test nor its opposite.
        k.base = QStringLiteral("Select * from Registro where (Ativo <> :vAtivo) ");
        k.baseByType = QStringLiteral("Select * from Registro where (Ativo <> :vAtivo) and ") + kEntityTypeFilter;
        k.modeParam = QStringLiteral("vAtivo");
        k.readsDays = true;
        // Expired N days ago or more: the end date lies at least N days back.
        k.daysSign = -1;
        // With 30 days, the end date must be today minus 30 or earlier.
        k.daysClause = QStringLiteral(" and (DtFinal <= :vDias) ");
        k.clauses = expired;
        break;
    case ContractListKind::Active:
        k.base = QStringLiteral("select * from Registro where (Ativo<> :vModo) ");
        k.baseByType = QStringLiteral("select * from Registro where (Ativo<> :vModo) and ") + kEntityTypeFilter;
        k.modeParam = QStringLiteral("vModo");
        k.clauses = expired;
        k.clauses[1].second = QStringLiteral(" and (UnidadeNegocio = :vNegocio) ");
        break;
    case ContractListKind::Closed:
        k.base = QStringLiteral("select * from Registro where (Ativo = :vModo) ");
        k.baseByType = QStringLiteral("select * from Registro where (Ativo = :vModo) and ") + kEntityTypeFilter;
        k.modeParam = QStringLiteral("vModo");
        k.readsDays = true;
        k.daysSign = -1;
        // Same limit date as for expired contracts but the opposite comparison: with 30 days,
        // contracts whose end date is today minus 30 or later, future dates included.
        k.daysClause = QStringLiteral(" and (DtFinal >= :vDias) ");
        // Closed contracts are never filtered by phase.
        for (const auto& c : expired)
            if (c.first != Clause::Phase)
                k.clauses << c;
        break;
    case ContractListKind::All:
        // The null test gives the following "and" lines a where clause to join. No phase parameter
        // is set, because both base texts name none.
        k.base = QStringLiteral("select * from Registro  where Entidade is not null ");
        k.baseByType = QStringLiteral(
            "select * from Registro where Entidade in (select Entidade From Entidade where (Tipo =:vTipoEntidade) ) ");
        k.clauses = {
            {Clause::Type, QStringLiteral(" and Tipo = :vTipo")},
            {Clause::Nature, QStringLiteral(" and NaturezaDesp = :vNatureza")},
            {Clause::Modality, QStringLiteral(" and ModalidadeLicita = :vLicita")},
            {Clause::Unit, QStringLiteral(" and UnidadeNegocio = :vNegocio")},
            {Clause::Entity, QStringLiteral(" and Entidade = :vEntidade")},
            {Clause::Original, QStringLiteral(" and (Original = :vOrige)")},
            {Clause::Phase, QStringLiteral(" and (Ativo = :nAtivo)")},
            {Clause::Range, kRange},
        };
        break;
    case ContractListKind::Expiring:
        // Today is the lower limit and the day clause adds the upper one: with 15 days, end dates
        // from today to today plus 15, both included.
        k.base = QStringLiteral("Select * from Registro where (DtFinal >= :Agora) and (Ativo <> :vAtivo)");
        k.baseByType = QStringLiteral("Select * from Registro where (DtFinal >= :Agora) and (Ativo <> :vAtivo) and ")
            + kEntityTypeFilter + QLatin1Char(' ');
        k.modeParam = QStringLiteral("vAtivo");
        k.readsDays = true;
        k.daysSign = 1;
        k.daysClause = QStringLiteral(" and (DtFinal <= :vDias) ");
        k.clauses = {
            {Clause::Type, QStringLiteral(" and Tipo = :vTipo")},
            {Clause::Nature, QStringLiteral(" and (NaturezaDesp = :vNatureza)")},
            {Clause::Modality, QStringLiteral(" and (ModalidadeLicita = :vLicita)")},
            {Clause::Unit, QStringLiteral(" and UnidadeNegocio = :vNegocio")},
            {Clause::Entity, QStringLiteral(" and Entidade = :vEntidade")},
            {Clause::Phase, QStringLiteral(" and (Ativo = :nAtivo)")},
            {Clause::Original, QStringLiteral(" and (Original = :vOrige)")},
            {Clause::Range, kRange},
        };
        break;
    case ContractListKind::ActiveOnDate:
        // In force on the date whatever the phase: closed and suspended contracts too, unless a
        // phase is picked; without a date, every contract that has started.
        k.base = QStringLiteral("select * from Registro where (DtInicio is not null) ");
        // The null start date test stays in both forms, so contracts without a start date are left
        // out even when no reference date is given.
        k.baseByType = QStringLiteral("select * from Registro where (DtInicio is not null) and ") + kEntityTypeFilter;
        k.readsReference = true;
        k.clauses = expired;
        k.clauses[1].second = QStringLiteral(" and (UnidadeNegocio = :vNegocio) ");
        break;
    }
    return k;
}

QString byIndex(const QStringList& list, int index)
{
    // An index outside the list falls back to the first entry: with eleven orders, both -1 and 11
    // give entry 0. The result is therefore never an empty sort text.
    return list.value(index >= 0 && index < list.size() ? index : 0);
}

} // namespace

// Two lines of text parted by a carriage return.
QString daysMessage()
{
    return QStringLiteral("Valor não é um inteiro válido") + QLatin1Char('\r') + QStringLiteral("o aplicativo assumiu 0 dias.");
}

// Blank text filters nothing either. The comparison with the "all" item is exact, and the trimming
// applies only to the blank test.
bool comboFilters(const QString& text, const QString& allItem)
{
    // Only the first item itself means "all": an entity named "Todas as Obras" is a value.
    return !text.trimmed().isEmpty() && text != allItem;
}

QString contractOrder(ContractListUse use, int index)
{
    return byIndex(use == ContractListUse::Print ? kPrintOrders : kExportOrders, index);
}

// Also called by the details reader, which puts the result straight into its SQL text; the fixed
// list keeps that text to known columns.
QString amendmentOrder(int index)
{
    return byIndex(kAmendmentOrders, index);
}

// Parameters are added in the order in which their names first appear in the text, but they have
// to be bound by name, since one name can occur twice.
ContractListStatement build(ContractListKind kind, const ContractListPanel& p, const QString& userName,
                            const QString& userType, ContractListUse use, const QDate& today)
{
    // A panel with its default values, used only as the source of the "all" item of each combo.
    const ContractListPanel all;
    const KindText k = kindText(kind);
    ContractListStatement s;

    if (k.readsDays) {
        bool ok = false;
        // Spaces around the number are accepted. Empty or non-numeric text gives 0 together with a
        // message for the user.
        s.days = p.days.trimmed().toInt(&ok);
        if (!ok) {
            s.days = 0;
            s.daysMessage = daysMessage();
        }
    }

    const bool byType = comboFilters(p.entityType, all.entityType);
    s.lines << (byType ? k.baseByType : k.base);
    // Only the base text of this kind names the parameter.
    if (kind == ContractListKind::Expiring)
        s.params.append({QStringLiteral("Agora"), today});
    // The value 1 stands for the closed phase; whether it is excluded or required depends on the
    // comparison in the base text.
    if (!k.modeParam.isEmpty())
        s.params.append({k.modeParam, 1});
    if (byType)
        s.params.append({QStringLiteral("vTipoEntidade"), p.entityType});

    if (k.readsReference) {
        if (p.reference.isValid()) {
            // In force means started on or before the date and not ended before it; a null end
            // date counts as still running. The date is added once although the name occurs in
            // both lines.
            s.lines << QStringLiteral(" and (DtInicio <= :vdet) ")
                    << QStringLiteral(" and ( (DtFinal >= :vdet) or (DtFinal is null) ) ");
            s.params.append({QStringLiteral("vdet"), p.reference});
        }
    } else if (k.readsDays && s.days != 0) {
        // Days and period exclude each other: a day count other than 0 wins, and the period is
        // read only when the count is 0 or the kind reads no days.
        s.lines << k.daysClause;
        // The sign sets the direction: 30 gives today minus 30 for expired contracts and today
        // plus 30 for expiring ones. Widening before the multiplication keeps the negation of the
        // smallest int from overflowing.
        s.params.append({QStringLiteral("vDias"), today.addDays(qint64(k.daysSign) * s.days)});
    } else if (p.from.isValid()) {
        // An empty end date takes the start date: the period is that one day.
        s.lines << kPeriod;
        s.params.append({QStringLiteral("vdat"), p.from});
        s.params.append({QStringLiteral("vdet"), p.to.isValid() ? p.to : p.from});
    }

    // The kind decides which clauses are tried and in what order; a clause whose control is not
    // set adds nothing.
    for (const auto& [clause, line] : k.clauses) {
        switch (clause) {
        case Clause::Type:
            if (comboFilters(p.contractType, all.contractType)) {
                s.lines << line;
                s.params.append({QStringLiteral("vTipo"), p.contractType});
            }
            break;
        case Clause::Unit:
            if (comboFilters(p.unit, all.unit)) {
                s.lines << line;
                s.params.append({QStringLiteral("vNegocio"), p.unit});
            }
            break;
        case Clause::Entity:
            if (comboFilters(p.entity, all.entity)) {
                s.lines << line;
                s.params.append({QStringLiteral("vEntidade"), p.entity});
            }
            break;
        case Clause::Nature:
            if (comboFilters(p.nature, all.nature)) {
                s.lines << line;
                s.params.append({QStringLiteral("vNatureza"), p.nature});
            }
            break;
        case Clause::Modality:
            if (comboFilters(p.modality, all.modality)) {
                s.lines << line;
                s.params.append({QStringLiteral("vLicita"), p.modality});
            }
            break;
        case Clause::Original:
            // The stored flag runs opposite to the index: choice 0 looks for "1" and choice 1 for
            // "0". With any other index the statement has no such filter.
            if (p.original == 0 || p.original == 1) {
                s.lines << line;
                s.params.append({QStringLiteral("vOrige"), p.original == 0 ? QStringLiteral("1") : QStringLiteral("0")});
            }
            break;
        case Clause::Phase:
            // Not reached for closed contracts, whose clause list leaves this one out.
            if (!p.allPhases) {
                s.lines << line;
                s.params.append({QStringLiteral("nAtivo"), p.phase});
            }
            break;
        case Clause::Range:
            // Zero is a valid lower limit, but the upper one must be above zero: 0 to 5000
            // filters, while 1000 to 0 leaves the amounts unlimited.
            if (p.lowerValue >= 0 && p.upperValue > 0) {
                s.lines << line;
                s.params.append({QStringLiteral("valor1"), p.lowerValue});
                s.params.append({QStringLiteral("valor2"), p.upperValue});
            }
            break;
        }
    }

    // Users of any type but "A" get the unit restriction, bound to their own name.
    if (userType != QLatin1String("A")) {
        s.lines << RestricaoUnidade(true);
        s.params.append({QStringLiteral("USUARIO"), userName});
    }
    // Must stay last, since no further condition can follow the order clause.
    s.lines << QStringLiteral(" order by ") + contractOrder(use, p.order);
    return s;
}

} // namespace ContractListQuery
