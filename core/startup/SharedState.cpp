/*
 * Holds the logic behind the shared state: the user's row and the settings row are copied into
 * plain fields, so that windows read the fields and not the datasets. The copies do not follow the
 * database, so a changed row takes effect only when it is copied again. Unit restriction comes in
 * two halves, a test of the user's type and a piece of SQL for the statement, and the caller joins
 * them and binds the user name.
 */
#include "SharedState.h"

#include "db/Dataset.h"

// The result points into this object, so it is valid only as long as the state lives, and writing
// through it changes the field itself. Check for nullptr before use: 0 and 11 both give it.
QString* SharedState::consultaSlot(int kind)
{
    switch (kind) {
    case 1: return &ConsultaEntidade;
    case 2: return &ConsultaUnidade;
    case 3: return &ConsultaNatureza;
    case 4: return &ConsultaTipoEntidade;
    case 5: return &ConsultaTipoContrato;
    case 6: return &ConsultaGestor;
    case 7: return &ConsultaModalidade;
    case 8: return &ConsultaTipoGestor;
    case 9: return &ConsultaLocalidade;
    case 10: return &ConsultaProcesso;
    default: return nullptr;
    }
}

void SharedState::setUser(const Dataset& u)
{
    UsuarioNome = u.asString(QStringLiteral("NOME"));
    UsuarioTipo = u.asString(QStringLiteral("TIPO"));
    PermissaoAAD = u.asString(QStringLiteral("AAD"));
    PermissaoAEV = u.asString(QStringLiteral("AEV"));
    PermissaoARE = u.asString(QStringLiteral("ARE"));
    PermissaoARC = u.asString(QStringLiteral("ARC"));
    PermissaoAPA = u.asString(QStringLiteral("APA"));
    PermissaoAMU = u.asString(QStringLiteral("AMU"));
    PermissaoAVA = u.asString(QStringLiteral("AVA"));
    PermissaoAGA = u.asString(QStringLiteral("AGA"));
    PermissaoANE = u.asString(QStringLiteral("ANE"));
    PermissaoCAC = u.asString(QStringLiteral("CAC"));
    PermissaoAPR = u.asString(QStringLiteral("APR"));
    PermissaoCRS = u.asString(QStringLiteral("CRS"));
    PermissaoCGS = u.asString(QStringLiteral("CGS"));
    PermissaoPRC = u.asString(QStringLiteral("PRC"));
    PermissaoCPR = u.asString(QStringLiteral("CPR"));
}

// Both variants begin with spaces so the text can be appended straight to a statement; the flag
// must match that statement, or it ends up with two "where" or with none.
QString RestricaoUnidade(bool statementHasWhere)
{
    return (statementHasWhere ? QStringLiteral("  and ") : QStringLiteral("  where "))
        + QStringLiteral("UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
}

bool restrictsUnits(const SharedState& state)
{
    // An empty type, as before a user is set, counts as restricted.
    return state.UsuarioTipo != QLatin1String("A");
}

void copySettings(const Dataset& c, SharedState& s)
{
    if (!c.isOpen() || c.isEmpty())
        return;
    auto integer = [&](const char* column) { return int(c.asInteger(QLatin1String(column))); };
    auto text = [&](const char* column) { return c.asString(QLatin1String(column)); };
    s.ConfigAviso2 = integer("AVISO2");
    s.ConfigConsideraAgPg = integer("CONSIDERAAGPG");
    s.ConfigAntecedeNF = integer("ANTECEDENF");
    s.ConfigConsideraEmbarq = integer("CONSIDERAEMBARQ");
    // A null column means 14, while a stored 0 stays 0.
    s.ConfigMantemAviso = c.isNull(QStringLiteral("MANTEMAVISO")) ? 14 : integer("MANTEMAVISO");
    s.ConfigGeraApostilamento = text("GERAAPOSTILAMENTO");
    s.ConfigVerLicitacao = text("VERLICITACAO");
    s.ConfigVerNotaEmpenho = text("VERNOTAEMPENHO");
    s.ConfigVerAbaAdicionais = text("VERABAADICIONAIS");
    s.ConfigLembreteInicio = text("LEMBRETEINICIO");
    s.ConfigVerAvisoInicio = text("VERAVISOINICIO");
    // Any value but "P", null and empty included, becomes "T"; the next field likewise falls back
    // to "S" for anything but "N".
    s.ConfigTipoArqEnvia = text("TIPOARQENVIA") == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("T");
    s.ConfigEnviaAnexo = text("ENVIAANEXO") == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S");
    // A null column keeps the value the field already had.
    if (!c.isNull(QStringLiteral("SERVEPHP")))
        s.ConfigServePHP = text("SERVEPHP");
    s.ConfigModoServe = text("MODOSERVE");
    s.ConfigBrinde = text("BRINDE");
    s.ConfigUtilizaEmbarque = text("UTILIZAEMBARQUE");
    s.ConfigVerFasePrecede = text("VERFASEPRECEDE");
    s.ConfigMascaraProcesso = text("MASCARAPROCESSO");
    s.ConfigStatusEncerra = text("STATUSENCERRA");
}
