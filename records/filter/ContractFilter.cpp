/*
 * Turns the choices of the contract filter into one SQL statement with its parameters, and works
 * out the colour and day counts of a contract row. contractFilterStatement() starts from the
 * contracts the user may see and adds an "and" clause for each criterion that is active, so
 * criteria can only narrow the result. Typed values travel as parameters, while the order clause
 * comes from a fixed set of texts. The criteria can also be flattened to 18 texts and rebuilt from
 * them. Nothing here runs a query or reads the clock; today is passed in.
 */
#include "ContractFilter.h"

#include <cstdlib>

namespace {

const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// Keeps the default for an empty saved text, because an empty text differs from the "all" word and
// would count as an active filter.
QString orAll(const QString& text, const QString& all)
{
    return text.isEmpty() ? all : text;
}

} // namespace

// The position in the array is the only key: restored() reads the same 18 places by index, so a
// change of order here must be made there too, and texts saved earlier would then land in the
// wrong criterion.
std::array<QString, 18> ContractFilterCriteria::saved() const
{
    return {ano, contrato, entidade, unidade, gestor, cnpjEntidade, cnpjUnidade, processo, local, evento, recurso,
            tipo, fase, natureza, inicioDe, inicioAte, fimDe, fimAte};
}

ContractFilterCriteria ContractFilterCriteria::restored(const std::array<QString, 18>& t)
{
    // Starts from the defaults; faseNumero and ordem are not among the 18 texts and keep theirs.
    ContractFilterCriteria c;
    c.ano = orAll(t[0], c.ano);
    c.contrato = orAll(t[1], c.contrato);
    c.entidade = orAll(t[2], c.entidade);
    c.unidade = orAll(t[3], c.unidade);
    c.gestor = orAll(t[4], c.gestor);
    c.cnpjEntidade = orAll(t[5], c.cnpjEntidade);
    c.cnpjUnidade = orAll(t[6], c.cnpjUnidade);
    c.processo = orAll(t[7], c.processo);
    c.local = orAll(t[8], c.local);
    c.evento = orAll(t[9], c.evento);
    c.recurso = orAll(t[10], c.recurso);
    c.tipo = orAll(t[11], c.tipo);
    c.fase = orAll(t[12], c.fase);
    c.natureza = orAll(t[13], c.natureza);
    // The dates are copied even when empty, since an empty date already means no date filter.
    c.inicioDe = t[14];
    c.inicioAte = t[15];
    c.fimDe = t[16];
    c.fimAte = t[17];
    return c;
}

bool filterTextActive(const QString& text, const QString& allWord)
{
    return text.left(5) != allWord.left(5);
}

bool filterYearActive(const QString& text)
{
    // The year uses 9999 in place of a word for "all".
    return text != QLatin1String("9999");
}

std::optional<QDate> filterDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool filterDatesActive(const QString& from, const QString& to)
{
    // A text with a blank in front, such as an unfilled "  /  /    ", switches the filter off
    // before parsing. filterDate() trims, so it alone would accept " 01/02/2024".
    if (from.isEmpty() || from.front().isSpace())
        return false;
    // Both ends must be real dates; a period with one end missing is not applied at all.
    return filterDate(from) && filterDate(to);
}

QString containsPattern(const QString& text)
{
    QString escaped = text.toUpper();
    // The backslash goes first. Done later, it would double the ones just added for % and _. For
    // example, 50%_a becomes %50\%\_A%, which looks for those characters literally. The upper case
    // matches the upper() around the columns.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString sortClause(int choice)
{
    // The contract's own columns: the joined registers have columns of the same names.
    switch (choice) {
    case 1: return QStringLiteral("Registro.Contrato, Registro.UnidadeNegocio");
    case 2: return QStringLiteral("Registro.UnidadeNegocio, Registro.Ano, Registro.Contrato");
    case 3: return QStringLiteral("Registro.Entidade, Registro.Ano, Registro.Contrato");
    case 4: return QStringLiteral("Registro.Local, Registro.Ano, Registro.Contrato");
    case 5: return QStringLiteral("Registro.Tipo, Registro.Ano, Registro.Contrato");
    case 6: return QStringLiteral("Registro.Processo2, Registro.Ano, Registro.Contrato");
    // An unknown choice sorts by year and contract.
    default: return QStringLiteral("Registro.Ano, Registro.Contrato");
    }
}

ContractFilterStatement contractFilterStatement(const ContractFilterCriteria& c, const QString& usuario)
{
    ContractFilterStatement s;
    // Master data that is missing (an entity without DADOSENTIDADE, a unit name not registered)
    // leaves its columns empty instead of hiding the contract.
    s.sql = QStringLiteral(
        "select Registro.ANO, Registro.CONTRATO, Registro.ENTIDADE, Registro.TIPO, Registro.DTINICIO, Registro.DTFINAL, "
        "Registro.ATIVO, Registro.UNIDADENEGOCIO, Registro.LOCAL, Registro.PROCESSO2, "
        "DadosEntidade.CNPJCPF as E_CNPJCPF, UnidadeNegocio.CNPJCPF as U_CNPJCPF "
        "from Registro "
        "left join DadosEntidade on (DadosEntidade.Entidade = Registro.Entidade) "
        "left join UnidadeNegocio on (UnidadeNegocio.Unidade = Registro.UnidadeNegocio) "
        "where Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
    // This restriction is part of every statement: a user without rows in RESTRITO gets no
    // contracts, whatever the criteria.
    s.params.insert(QStringLiteral("USUARIO"), usuario);

    // Each clause arrives with one parenthesis still open, because ESCAPE must directly follow the
    // LIKE pattern; the parenthesis is closed here. The contract text 12_3 adds "and
    // (upper(Registro.CONTRATO) LIKE :fContrato ESCAPE '\')" and binds %12\_3%. A clause and its
    // parameter are added together or not at all, so no parameter is left without its place in the
    // SQL.
    auto text = [&](const QString& value, const QString& all, const QString& clause, const QString& param) {
        if (!filterTextActive(value, all))
            return;
        s.sql += clause + kEscape + QStringLiteral(") ");
        s.params.insert(param, containsPattern(value));
    };
    // Gives the column a character set and a collation before upper(), so that accented letters
    // are upper-cased and compared by WIN1252 rules.
    auto win1252 = [](const QString& column, int size) {
        return QStringLiteral("upper(cast(%1 AS VARCHAR(%2) CHARACTER SET WIN1252)) COLLATE WIN1252").arg(column).arg(size);
    };
    if (filterYearActive(c.ano)) {
        // The year is cast to text so that part of it can match: 202 finds 2020 to 2029.
        s.sql += QStringLiteral(" and (cast(Registro.ANO as varchar(11)) LIKE :fAno") + kEscape + QStringLiteral(") ");
        s.params.insert(QStringLiteral("fAno"), containsPattern(c.ano));
    }
    text(c.contrato, QStringLiteral("Todos"), QStringLiteral(" and (upper(Registro.CONTRATO) LIKE :fContrato"), QStringLiteral("fContrato"));
    text(c.entidade, QStringLiteral("Todas"), QStringLiteral(" and (") + win1252(QStringLiteral("Registro.ENTIDADE"), 100) + QStringLiteral(" LIKE :fEntidade"),
         QStringLiteral("fEntidade"));
    text(c.unidade, QStringLiteral("Todas"),
         QStringLiteral(" and (") + win1252(QStringLiteral("Registro.UNIDADENEGOCIO"), 50) + QStringLiteral(" LIKE :fUnidade"),
         QStringLiteral("fUnidade"));
    // A contract with several matching managers is listed once.
    text(c.gestor, QStringLiteral("Todos"),
         QStringLiteral(" and exists (select 1 from GestorContrato where GestorContrato.ANO = Registro.ANO and "
                        "GestorContrato.CONTRATO = Registro.CONTRATO and GestorContrato.ENTIDADE = Registro.ENTIDADE and ")
             + win1252(QStringLiteral("GestorContrato.RESPONSAVEL"), 50) + QStringLiteral(" LIKE :fGestor"),
         QStringLiteral("fGestor"));
    text(c.cnpjEntidade, QStringLiteral("Todos"), QStringLiteral(" and (upper(DadosEntidade.CNPJCPF) LIKE :fCNPJ_E"), QStringLiteral("fCNPJ_E"));
    text(c.cnpjUnidade, QStringLiteral("Todos"), QStringLiteral(" and (upper(UnidadeNegocio.CNPJCPF) LIKE :fCNPJ_U"), QStringLiteral("fCNPJ_U"));
    text(c.processo, QStringLiteral("Todos"), QStringLiteral(" and (upper(Registro.Processo2) LIKE :fProcesso"), QStringLiteral("fProcesso"));
    text(c.local, QStringLiteral("Todos"), QStringLiteral(" and (") + win1252(QStringLiteral("Registro.Local"), 50) + QStringLiteral(" LIKE :fLocal"),
         QStringLiteral("fLocal"));
    // Events and resources belong to one contract by its whole key, not by its number alone.
    text(c.evento, QStringLiteral("Todos"),
         QStringLiteral(" and exists (select 1 from EVENTOS where EVENTOS.ANO = Registro.ANO and EVENTOS.CONTRATO = Registro.CONTRATO "
                        "and EVENTOS.ENTIDADE = Registro.ENTIDADE and upper(EVENTOS.ASSUNTO) LIKE :fassunto"),
         QStringLiteral("fassunto"));
    text(c.recurso, QStringLiteral("Todos"),
         QStringLiteral(" and exists (select 1 from RECURSOS where RECURSOS.ANO = Registro.ANO and RECURSOS.CONTRATO = Registro.CONTRATO "
                        "and RECURSOS.ENTIDADE = Registro.ENTIDADE and upper(RECURSOS.RECURSO) LIKE :frecurso"),
         QStringLiteral("frecurso"));
    if (filterDatesActive(c.inicioDe, c.inicioAte)) {
        s.sql += QStringLiteral(" and (Registro.DtINICIO >= :vDataI1) and (Registro.DtINICIO <= :vDataI2) ");
        // filterDatesActive() has just parsed the same two texts, so neither optional is empty
        // here. Both ends of the period are included.
        s.params.insert(QStringLiteral("vDataI1"), *filterDate(c.inicioDe));
        s.params.insert(QStringLiteral("vDataI2"), *filterDate(c.inicioAte));
    }
    if (filterDatesActive(c.fimDe, c.fimAte)) {
        s.sql += QStringLiteral(" and (Registro.DtFInal >= :vDataT1) and (Registro.DtFinal <= :vDataT2) ");
        s.params.insert(QStringLiteral("vDataT1"), *filterDate(c.fimDe));
        s.params.insert(QStringLiteral("vDataT2"), *filterDate(c.fimAte));
    }
    if (filterTextActive(c.fase, QStringLiteral("Todas"))) {
        s.sql += QStringLiteral(" and (Registro.Ativo = :vFase) ");
        // The text decides only whether the phase filters; the value compared is faseNumero, so
        // the two must be set together.
        s.params.insert(QStringLiteral("vFase"), c.faseNumero);
    }
    if (filterTextActive(c.tipo, QStringLiteral("Todos"))) {
        // Type and nature must equal the stored value, unlike the criteria above that match a part
        // of it.
        s.sql += QStringLiteral(" and (Registro.Tipo = :vTipoContrato) ");
        s.params.insert(QStringLiteral("vTipoContrato"), c.tipo);
    }
    if (filterTextActive(c.natureza, QStringLiteral("Todas"))) {
        s.sql += QStringLiteral(" and (Registro.NaturezaDesp = :vNatureza)");
        s.params.insert(QStringLiteral("vNatureza"), c.natureza);
    }
    s.sql += QStringLiteral(" order by ") + sortClause(c.ordem);
    return s;
}

// The order of the tests decides: a closed or suspended contract keeps its colour even when its
// end date has passed. A missing ativo equals neither number and falls through to the dates.
FilterRowColour filterRowColour(std::optional<qint64> ativo, const QDate& dtFinal, const QDate& today, int aviso2)
{
    if (ativo == 1)
        return FilterRowColour::Closed;
    if (ativo == 999)
        return FilterRowColour::Suspended;
    if (dtFinal.isValid() && dtFinal < today)
        return FilterRowColour::Expired;
    // The last day is excluded: with today 01/06 and aviso2 30, an end on 30/06 is Due and one on
    // 01/07 is Default. An end today is Due, not Expired.
    if (dtFinal.isValid() && dtFinal >= today && dtFinal < today.addDays(aviso2))
        return FilterRowColour::Due;
    return FilterRowColour::Default;
}

std::optional<qint64> filterTempo(const QDate& inicio, const QDate& final, const QDate& today)
{
    if (!inicio.isValid())
        return std::nullopt;
    // Counts the days between start and end, or up to today when there is no end: 01/01/2024 to
    // 31/12/2024 gives 365. The result has no sign.
    return std::abs(inicio.daysTo(final.isValid() ? final : today));
}

std::optional<qint64> filterResta(std::optional<qint64> ativo, const QDate& final, const QDate& today)
{
    // A closed contract or one without an end date has no remaining days to show.
    if (ativo == 1 || !final.isValid())
        return std::nullopt;
    // The sign is dropped, so an end ten days ago and one ten days ahead both give 10;
    // filterRowColour() tells them apart.
    return std::abs(today.daysTo(final));
}
