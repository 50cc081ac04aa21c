/*
 * Narrows existing datasets to the rows of one user or one entity. Both functions take a dataset
 * by name, close it, set its filter, order and parameter, then reopen it quietly, so a failed open
 * shows no message and leaves the dataset closed.
 */
#include "RegisterFilters.h"

#include "data/DM2.h"

bool FiltraUnidadesUsuario(TDM2& dm2, const QString& usuario)
{
    TableDataset* units = dm2.table(QStringLiteral("TblUnidade"));
    if (!units)
        return false;
    units->close();
    units->setFilter(QStringLiteral("UNIDADE IN (SELECT UNIDADENEGOCIO FROM RESTRITO WHERE USUARIO = :USUARIO)"));
    units->setOrderBy(QStringLiteral("UNIDADE"));
    units->setParam(QStringLiteral("USUARIO"), usuario);
    // The quiet policy leaves reporting to the caller, who learns of a failure only from the
    // result.
    if (units->open(Dataset::ErrorPolicy::Quiet))
        return true;
    units->close();
    return false;
}

void filtroentidade(TDM2& dm2, const QString& entidade)
{
    static const struct {
        const char* dataset;
        const char* orderBy;
    } kEntityDatasets[] = {
        {"TblEntidades", "ENTIDADE"},   {"TblDadosEntidade", "ENTIDADE"}, {"tblContatos", "NOME"},
        {"TblTribEntidade", "TRIBUTO"}, {"TblBrindes", "CONTATO, DATA"},
    };
    for (const auto& d : kEntityDatasets) {
        TableDataset* t = dm2.table(QLatin1String(d.dataset));
        // An unknown name is skipped like a failed open, and neither is reported.
        if (!t)
            continue;
        t->close();
        t->setFilter(QStringLiteral("ENTIDADE = :ENTIDADE"));
        t->setOrderBy(QLatin1String(d.orderBy));
        t->setParam(QStringLiteral("ENTIDADE"), entidade);
        if (!t->open(Dataset::ErrorPolicy::Quiet))
            t->close();
    }
}
