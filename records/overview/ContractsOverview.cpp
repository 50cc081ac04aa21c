/*
 * Builds the SQL and named parameters for the contract counts, lists and search, and holds the
 * fixed captions, file names and column widths that go with each list. A condition by state comes
 * first and the user's unit restriction is appended to it, both filling the same parameter map.
 * Only the counts are run here; list and search statements are handed back for the caller to run.
 * The table in lists() is read by the numeric value of List, so the two must keep the same order.
 */
#include "ContractsOverview.h"

#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QSqlQuery>

namespace ContractsOverview {

namespace {

const QString kContractSelect =
    QStringLiteral("select UNIDADENEGOCIO, ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, TIPO from Registro ");

// The state condition of a list or count, with its parameters.
QString stateCondition(List list, QVariantMap& params, const QDate& today)
{
    switch (list) {
    case List::Geral:
    case List::Entidades:
        return {};
    case List::Ativos:
        params.insert(QStringLiteral("vAtivo"), 1);
        // SQL comparisons with a null are not true, so a row without ATIVO is counted neither here
        // nor among the closed ones.
        return QStringLiteral(" where ATIVO <> :vAtivo");
    case List::Vencidos:
        params.insert(QStringLiteral("vAtivo"), 1);
        params.insert(QStringLiteral("vDat"), today);
        // The comparison is strict: with today at 10 March, a contract ending on 9 March is
        // expired and one ending on 10 March is not.
        return QStringLiteral(" where ATIVO <> :vAtivo and DTFINAL < :vDat");
    case List::Encerrados:
        params.insert(QStringLiteral("vAtivo"), 1);
        return QStringLiteral(" where ATIVO = :vAtivo");
    case List::Suspensos:
        params.insert(QStringLiteral("vAtivo"), 999);
        return QStringLiteral(" where ATIVO = :vAtivo");
    }
    return {};
}

// The restriction of a non-administrator, joined to a statement that has or has not a condition.
QString restriction(const SharedState& state, bool hasWhere, QVariantMap& params)
{
    // USUARIO enters the map only when the clause is added, so an unrestricted statement has no
    // such value to bind.
    if (!restrictsUnits(state))
        return {};
    params.insert(QStringLiteral("USUARIO"), state.UsuarioNome);
    return RestricaoUnidade(hasWhere);
}

// Runs a count with named parameters; 0 on failure.
qint64 count(QSqlDatabase db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return 0;
    // The map keys carry no colon; it is added here, so "vAtivo" binds to ":vAtivo".
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!Database::exec(q) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace

const QVector<ListInfo>& lists()
{
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid. Entries must stand in the order of the List enum because info() finds them by
    // position.
    static const QVector<ListInfo> all{
        {List::Geral, QStringLiteral("CONTRATOS CADASTRADOS"), QLatin1Char('G'), QStringLiteral("CONTRATOS CADASTRADOS - GERAL"),
         QStringLiteral("Contratos_Geral.pdf")},
        {List::Ativos, QStringLiteral("CONTRATOS ATIVOS"), QLatin1Char('A'), QStringLiteral("CONTRATOS ATIVOS"),
         QStringLiteral("Contratos_Ativos.pdf")},
        {List::Vencidos, QStringLiteral("CONTRATOS VENCIDOS"), QLatin1Char('V'), QStringLiteral("CONTRATOS VENCIDOS"),
         QStringLiteral("Contratos_Vencidos.pdf")},
        {List::Encerrados, QStringLiteral("CONTRATOS ENCERRADOS"), QLatin1Char('F'), QStringLiteral("CONTRATOS ENCERRADOS"),
         QStringLiteral("Contratos_Encerrados.pdf")},
        {List::Suspensos, QStringLiteral("CONTRATOS SUSPENSOS"), QLatin1Char('U'), QStringLiteral("CONTRATOS SUSPENSOS"),
         QStringLiteral("Contratos_Suspensos.pdf")},
        {List::Entidades, QStringLiteral("ENTIDADES CONTRATUAIS"), QLatin1Char('E'), QStringLiteral("ENTIDADES CONTRATUAIS"),
         QStringLiteral("Entidades.pdf")},
    };
    return all;
}

const ListInfo& info(List list)
{
    // Vencidos has the value 2 and so reads the third entry.
    return lists().at(int(list));
}

Counts Inicia(QSqlDatabase db, const SharedState& state, const QDate& today)
{
    auto contracts = [&](List list) {
        QVariantMap params;
        // The condition must be built before the restriction, which needs to know whether a
        // "where" is already there. For Geral it is empty.
        const QString condition = stateCondition(list, params, today);
        const QString sql = QStringLiteral("Select Count(*) from Registro") + condition
            + restriction(state, !condition.isEmpty(), params);
        return count(db, sql, params);
    };
    Counts c;
    c.contratos = contracts(List::Geral);
    c.ativos = contracts(List::Ativos);
    c.vencidos = contracts(List::Vencidos);
    c.encerrados = contracts(List::Encerrados);
    c.suspensos = contracts(List::Suspensos);
    // No unit restriction applies here, so a restricted user can see a higher number than the
    // entity list has rows.
    c.entidades = count(db, QStringLiteral("Select Count(*) from Entidade"), {});
    return c;
}

Statement listStatement(List list, const SharedState& state, const QDate& today)
{
    Statement s;
    // The join leaves out entities without contracts, and Distinct works on the pair of entity and
    // type, so an entity with twelve contracts gives one row.
    if (list == List::Entidades) {
        // The restriction names the contract's unit: ENTIDADE has a column of that name too.
        s.sql = QStringLiteral("select Distinct(REGISTRO.ENTIDADE) as ENTIDADE, ENTIDADE.TIPO  from REGISTRO, ENTIDADE "
                               "where REGISTRO.ENTIDADE=ENTIDADE.ENTIDADE");
        if (restrictsUnits(state)) {
            s.params.insert(QStringLiteral("USUARIO"), state.UsuarioNome);
            s.sql += QStringLiteral(" and REGISTRO.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where "
                                    "USUARIO = :USUARIO)");
        }
        s.sql += QStringLiteral(" ORDER BY ENTIDADE");
        return s;
    }
    const QString condition = stateCondition(list, s.params, today);
    s.sql = kContractSelect + condition + restriction(state, !condition.isEmpty(), s.params)
        + QStringLiteral(" order by ano,contrato");
    return s;
}

Statement searchStatement(const QString& text, const SharedState& state)
{
    Statement s;
    s.params.insert(QStringLiteral("Texto"), QStringLiteral("%") + text.toUpper() + QStringLiteral("%"));
    // The outer parentheses hold the six alternatives together: AND binds tighter than OR, so
    // without them the appended restriction would limit only the last comparison.
    s.sql = QStringLiteral("select * from Registro where ((UPPER(Contrato) LIKE :Texto) or (UPPER(Tipo) LIKE :Texto) or "
                           "(UPPER(Entidade) LIKE :Texto) or (UPPER(Local) LIKE :Texto) or "
                           // The texts are binary blobs, which UPPER leaves as they are; read as text they
                           // are found without case like the other columns.
                           "(UPPER(CAST(Objeto AS BLOB SUB_TYPE TEXT CHARACTER SET WIN1252)) LIKE :Texto) or "
                           "(UPPER(CAST(Observacao AS BLOB SUB_TYPE TEXT CHARACTER SET WIN1252)) LIKE :Texto)) ")
        + restriction(state, true, s.params) + QStringLiteral(" ORDER BY Ano,Contrato");
    return s;
}

QStringList pdfCaptions(List list)
{
    if (list == List::Entidades)
        return {QStringLiteral("ENTIDADE"), QStringLiteral("TIPO")};
    return {QStringLiteral("ENTIDADE"),  QStringLiteral("UNIDADE DE NEGÓCIO"), QStringLiteral("ANO"),
            QStringLiteral("CONTRATO"),  QStringLiteral("DT INÍCIO"),          QStringLiteral("DT TÉRMINO"),
            QStringLiteral("TIPO")};
}

QVector<double> pdfWidths(List list)
{
    if (list == List::Entidades)
        return {120, 70};
    // The widths pair by position with pdfCaptions(); either set adds up to 190.
    return {44, 40, 12, 26, 21, 21, 26};
}

} // namespace ContractsOverview
