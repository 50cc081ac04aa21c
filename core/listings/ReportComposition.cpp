/*
 * Holds the choices for a composed contract list and turns them into page positions and a SELECT.
 * Labels are the key throughout: FieldIndexOf leads from a label to its catalogue entry, which
 * gives the width and the field name. include and remove pass a label between the available and
 * chosen lists and keep m_used equal to the sum of the chosen widths. The sort list holds the
 * whole catalogue whatever is chosen, so a report can be sorted by a column it does not print.
 */
#include "ReportComposition.h"

namespace {

int moveIn(auto& list, int index, int step)
{
    // Both positions are tested because the list's move needs valid ones. In a list of 3, index 2
    // with step 1 aims at 3 and stays 2, while step -1 gives 1.
    const int to = index + step;
    if (index < 0 || index >= list.size() || to < 0 || to >= list.size())
        return index;
    list.move(index, to);
    return to;
}

} // namespace

ReportComposition::ReportComposition()
{
    for (const ComposerColumn& c : catalogue()) {
        m_available << c.label;
        m_sort.append({c.label, false});
    }
}

const QVector<ComposerColumn>& ReportComposition::catalogue()
{
    static const QVector<ComposerColumn> columns = {
        {QStringLiteral("Ano"), QStringLiteral("ANO"), 8},
        {QStringLiteral("Contrato"), QStringLiteral("CONTRATO"), 24},
        {QStringLiteral("Entidade"), QStringLiteral("ENTIDADE"), 115},
        {QStringLiteral("Un Negócio"), QStringLiteral("UNIDADENEGOCIO"), 54},
        {QStringLiteral("Nº processo"), QStringLiteral("PROCESSO2"), 29},
        {QStringLiteral("Tipo"), QStringLiteral("TIPO"), 54},
        {QStringLiteral("Dt Início"), QStringLiteral("DTINICIO"), 17},
        {QStringLiteral("Dt Término"), QStringLiteral("DTFINAL"), 17},
        {QStringLiteral("Local"), QStringLiteral("LOCAL"), 54},
        {QStringLiteral("Forma Pagto"), QStringLiteral("FORMAREM"), 19},
        {QStringLiteral("Lei"), QStringLiteral("LEI"), 44},
        {QStringLiteral("Natureza da Despesa"), QStringLiteral("NATUREZADESP"), 54},
        {QStringLiteral("Vl Contr Inicial"), QStringLiteral("VLCONTINICIAL"), 24, true},
        {QStringLiteral("Vl Contratual"), QStringLiteral("TOTALCT"), 24, true},
        {QStringLiteral("Vl Mensal"), QStringLiteral("VLINICIAL"), 24, true},
    };
    return columns;
}

int ReportComposition::FieldIndexOf(const QString& label)
{
    const auto& c = catalogue();
    // Places start at 1 so that 0 can mean unknown; callers test for 0 or know the label is valid,
    // then subtract 1 to index the catalogue.
    for (int i = 0; i < c.size(); ++i)
        if (c[i].label == label)
            return i + 1;
    return 0;
}

bool ReportComposition::include(const QString& label, bool* tooWide)
{
    if (tooWide)
        *tooWide = false;
    const int at = FieldIndexOf(label);
    // `tooWide` stays false here, which lets the caller tell an unavailable label from one that
    // does not fit.
    if (at == 0 || !m_available.contains(label))
        return false;
    const int width = catalogue()[at - 1].width;
    // Reaching the budget exactly is refused too. With Entidade (115) and Tipo (54) in, 169 is
    // used: Ano (8) makes 177 and fits, Contrato (24) makes 193 and does not.
    if (m_used + width >= kBudget) {
        if (tooWide)
            *tooWide = true;
        return false;
    }
    m_available.removeOne(label);
    m_chosen << label;
    m_used += width;
    return true;
}

bool ReportComposition::remove(const QString& label)
{
    const int at = FieldIndexOf(label);
    // The width is given back only after the label was really taken out, so removing one that is
    // not chosen leaves m_used as it was.
    if (at == 0 || !m_chosen.removeOne(label))
        return false;
    m_used -= catalogue()[at - 1].width;
    m_available << label;
    return true;
}

int ReportComposition::moveChosen(int index, int step)
{
    return moveIn(m_chosen, index, step);
}

int ReportComposition::moveSort(int index, int step)
{
    return moveIn(m_sort, index, step);
}

void ReportComposition::setSortChecked(int index, bool checked)
{
    if (index >= 0 && index < m_sort.size())
        m_sort[index].checked = checked;
}

QVector<ComposerColumn> ReportComposition::chosenColumns() const
{
    QVector<ComposerColumn> out;
    // Labels enter m_chosen only through include, which has found them in the catalogue, so the
    // index cannot fall below 0.
    for (const QString& label : m_chosen)
        out << catalogue()[FieldIndexOf(label) - 1];
    return out;
}

QVector<int> ReportComposition::columnLefts() const
{
    QVector<int> out;
    // Ano (8) followed by Contrato (24) gives the left edges 5 and 45; a third column would start
    // at 165.
    int x = 5;
    for (const ComposerColumn& c : chosenColumns()) {
        out << x;
        x += c.width * 5;
    }
    return out;
}

ReportComposition::Statement ReportComposition::statement(const QString& userName, const QString& userType) const
{
    Statement s;
    s.sql = QStringLiteral("select * from REGISTRO where (CONTRATO is not null) ");
    switch (situation) {
    case Situation::Active:
        s.sql += QStringLiteral(" and (ATIVO <> :ativo) ");
        break;
    case Situation::Closed:
        s.sql += QStringLiteral(" and (ATIVO = :ativo) ");
        break;
    case Situation::Both:
        // Keeps :ativo in the text so that the one parameter added below serves all three
        // situations. Under SQL rules a null ATIVO meets neither comparison, so such rows are left
        // out here as well.
        s.sql += QStringLiteral(" and ((ATIVO = :ativo) or (ATIVO <> :ativo)) ");
        break;
    }
    s.params.append({QStringLiteral("ativo"), 1});
    // This condition belongs to the where clause, so it has to be added before the sort clause.
    if (userType != QLatin1String("A")) {
        s.sql += QStringLiteral(" and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
        s.params.append({QStringLiteral("USUARIO"), userName});
    }
    // Only catalogue fields ever reach the sort clause.
    bool first = true;
    for (const SortEntry& e : m_sort) {
        const int at = FieldIndexOf(e.label);
        // Skipped entries leave `first` alone, so the first marked one writes the keyword wherever
        // it stands: Ano and Tipo marked give " Order by ANO , TIPO".
        if (!e.checked || at == 0)
            continue;
        s.sql += (first ? QStringLiteral(" Order by ") : QStringLiteral(" , ")) + catalogue()[at - 1].field;
        first = false;
    }
    return s;
}
