/*
 * Turns a contract dataset into a flat list of sheet cells, each with row, column, value and type.
 * The header lines come first, then the column headings, then the contracts, each with its
 * optional blocks below. A small writer drops empty values, so a missing cell means blank. One
 * running row counter places contracts and blocks, so every written line must advance it. Rows and
 * columns count from zero here, one less than the sheet's row numbers.
 */
#include "ContractListExport.h"

#include "ContractListDetails.h"
#include "ReportText.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

namespace {

// What a header line shows; Empty keeps its row blank.
enum class Line { Tempo, Fase, DataLimite, Empty };

// Rows 6 and 7 of each member and layout.
QVector<Line> timeAndPhaseLines(ContractListKind kind, SheetLayout layout)
{
    // The layout changes only some kinds: Active gives Tempo and Fase in Calc, but Fase and a
    // blank row in Excel. Both results always have two entries, so the headings below stay in
    // place.
    const bool calc = layout == SheetLayout::Calc;
    switch (kind) {
    case ContractListKind::Expired:
    case ContractListKind::Expiring: return {Line::Tempo, Line::Fase};
    case ContractListKind::Active:
    case ContractListKind::All: return calc ? QVector<Line>{Line::Tempo, Line::Fase} : QVector<Line>{Line::Fase, Line::Empty};
    case ContractListKind::Closed: return calc ? QVector<Line>{Line::Tempo, Line::Empty} : QVector<Line>{Line::Empty, Line::Empty};
    case ContractListKind::ActiveOnDate:
        return calc ? QVector<Line>{Line::DataLimite, Line::Fase} : QVector<Line>{Line::Fase, Line::Empty};
    }
    // Reached only by a value outside the listed kinds.
    return {Line::Empty, Line::Empty};
}

// One sheet column. A null Excel heading means that the text depends on the kind and is picked
// while the headings are written; only TIPO and VALOR use this.
struct Column {
    const char* field;
    const char* calcHeading;
    const char* excelHeading;
    SheetValue type;
    bool richText = false;
};

// The contract columns of the twenty-column members; the others leave out "Ativo".
const Column kColumns[] = {
    {"ANO", "Ano", "Ano", SheetValue::Integer},
    {"CONTRATO", "Contrato", "Contrato", SheetValue::Text},
    {"ENTIDADE", "Entidade", "Entidade", SheetValue::Text},
    {"TIPO", "Tipo de contrato", nullptr, SheetValue::Text},
    {"NATUREZADESP", "Natureza da despesa", "Natureza da despesa", SheetValue::Text},
    {"OBJETO", "Objeto", "Objeto", SheetValue::Text, true},
    {"DTINICIO", "Dt Início", "Dt Início", SheetValue::Date},
    {"DTFINAL", "Dt Término", "Dt Término", SheetValue::Date},
    {"VLINICIAL", "Vl prev mensal", "Vl prev mensal", SheetValue::Money},
    {"VLCONTINICIAL", "Vl Inicial", "Vl Inicial", SheetValue::Money},
    {"TOTALCT", "Vl Contratual", "Vl Contratual", SheetValue::Money},
    {"OBSERVACAO", "Observações", "Observações", SheetValue::Text, true},
    {"ATIVO", "Ativo", "Ativo", SheetValue::Integer},
    {"LOCAL", "Local", "Local", SheetValue::Text},
    {"UNIDADENEGOCIO", "Unidade de negócio", "Unidade de Negócio", SheetValue::Text},
    {"CRITERIOS", "Critérios", "Critérios", SheetValue::Text, true},
    {"CONTATO", "Contato", "Contato", SheetValue::Text},
    {"QUALIFICA", "Qualificação", "Qualificação", SheetValue::Text, true},
    {"TOTUTILIZADO", "Total utilizado", "Total Utilizado", SheetValue::Float},
    {"VALOR", "Disponível", nullptr, SheetValue::Float},
};

// Without this column the later ones move one place left: LOCAL goes from index 13 to 12.
bool hasAtivo(ContractListKind kind)
{
    return kind == ContractListKind::Expired || kind == ContractListKind::All;
}

// Used for the Excel layout only; Calc takes its heading from the column table.
QString excelTypeHeading(ContractListKind kind)
{
    switch (kind) {
    case ContractListKind::Expired: return QStringLiteral("Tipo contrato");
    case ContractListKind::Expiring: return QStringLiteral("Tipo de contrato");
    default: return QStringLiteral("Tipo");
    }
}

// The trailing space belongs to the heading text of two kinds and is written as it stands.
QString excelLastHeading(ContractListKind kind)
{
    return kind == ContractListKind::Closed || kind == ContractListKind::All ? QStringLiteral("Disponível ")
                                                                             : QStringLiteral("Disponível");
}

// A null text is an empty text, a null integer, amount or number is 0, a null date stays out.
QVariant cellValue(const QVariant& v, SheetValue type, bool richText)
{
    // The column's type decides the result for a null, not the type held in the variant.
    const bool null = v.isNull() || !v.isValid();
    switch (type) {
    case SheetValue::Text: return null ? QString() : richText ? reportRichText(v) : v.toString();
    case SheetValue::Integer: return null ? QVariant(0) : QVariant(v.toLongLong());
    // The empty variant for a null date is what makes the writer skip the cell.
    case SheetValue::Date: return null ? QVariant() : QVariant(v.toDate());
    case SheetValue::Money:
    case SheetValue::Float:
        if (null)
            return QVariant::fromValue(Money());
        // A number beyond the amounts held is an overflow, not 0.
        return QVariant::fromValue(moneyFromValue(v).value_or(Money()));
    }
    return v;
}

// Unlike dates and texts, a missing block amount is written, as zero.
QVariant money(const std::optional<Money>& m)
{
    return QVariant::fromValue(m.value_or(Money()));
}

// Appends to a plan it holds by reference, so that plan must outlive this object.
class Plan {
public:
    explicit Plan(SheetPlan& cells) : m_cells(cells) {}

    void put(int row, int column, const QVariant& value, SheetValue type)
    {
        // Keeps blanks out of the plan: invalid values, nulls and empty texts add no cell. A zero
        // is neither null nor empty text, so it is written.
        if (!value.isValid() || value.isNull() || (type == SheetValue::Text && value.toString().isEmpty()))
            return;
        m_cells.append({row, column, value, type});
    }
    void text(int row, int column, const QString& value) { put(row, column, value, SheetValue::Text); }
    // A block date: a date value, or its "dd/mm/yyyy" text where the member writes text.
    void date(int row, int column, const QDate& value, bool asText)
    {
        // An invalid date adds no cell in either form.
        if (value.isValid())
            asText ? text(row, column, Formats::date(value)) : put(row, column, value, SheetValue::Date);
    }

private:
    SheetPlan& m_cells;
};

// Columns E to J of the blocks.
constexpr int kBlockColumn = 4;

} // namespace

// The layout matters for just two kinds, Expiring and ActiveOnDate; the others share one title.
QString ContractListExport::title(ContractListKind kind, SheetLayout layout)
{
    switch (kind) {
    case ContractListKind::Expired: return QStringLiteral("Quorvane - Vencidos");
    case ContractListKind::Active: return QStringLiteral("Quorvane - Ativos");
    case ContractListKind::Closed: return QStringLiteral("Quorvane - Encerrados");
    case ContractListKind::All: return QStringLiteral("Quorvane - Ativos e Encerrados");
    case ContractListKind::Expiring:
        return layout == SheetLayout::Calc ? QStringLiteral("Quorvane - à Vencer") : QStringLiteral("Quorvane - Vincendos");
    case ContractListKind::ActiveOnDate:
        return layout == SheetLayout::Calc ? QStringLiteral("Quorvane - Ativos / ") : QStringLiteral("Quorvane - Ativos");
    }
    return {};
}

// Builds the plan in one pass over the dataset. Details may be null, in which case only the
// contract rows are written whatever the header ticks.
SheetPlan ContractListExport::cells(ContractListKind kind, SheetLayout layout, const ContractListSheetHeader& header,
                                    const Dataset& contracts, const ContractListDetails* details)
{
    SheetPlan out;
    Plan plan(out);
    plan.text(0, 0, header.company);
    plan.text(1, 0, title(kind, layout));
    plan.text(2, 0, QStringLiteral("Tipo: ") + header.contractType);
    plan.text(3, 0, QStringLiteral("Unidade de negócio: ") + header.unit);
    plan.text(4, 0, QStringLiteral("Entidade: ") + header.entity);
    const QVector<Line> lines = timeAndPhaseLines(kind, layout);
    // Kinds 1 and 3 read no days: time zero, which is what they list, rather than another kind's count.
    const int days = kind == ContractListKind::Active || kind == ContractListKind::All ? 0 : header.days;
    // The two lines go to indexes 5 and 6, which are sheet rows 6 and 7.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] == Line::Tempo)
            plan.text(5 + i, 0, QStringLiteral("Tempo: %1 DIAS").arg(days));
        else if (lines[i] == Line::DataLimite)
            plan.text(5 + i, 0, QStringLiteral("Data limite: ") + (header.reference.isValid() ? Formats::date(header.reference) : QString()));
        else if (lines[i] == Line::Fase)
            plan.text(5 + i, 0, header.allPhases ? QStringLiteral("Fase: Todas as fases") : QStringLiteral("Fase: ") + header.phase);
    }

    // The member's columns: field index, kind and heading.
    struct Used {
        // Position of the field in the dataset, resolved once before the rows are walked; negative
        // when the dataset lacks it.
        int index;
        SheetValue type;
        bool richText;
    };
    // The place of an entry in this list is its sheet column, so headings and values stay aligned
    // even when a column is left out.
    QVector<Used> used;
    const bool excel = layout == SheetLayout::Excel;
    for (const Column& c : kColumns) {
        if (!hasAtivo(kind) && QLatin1String(c.field) == QLatin1String("ATIVO"))
            continue;
        // The headings hold accented letters, so they must be decoded as UTF-8.
        QString heading = QString::fromUtf8(c.calcHeading);
        if (excel)
            heading = c.excelHeading ? QString::fromUtf8(c.excelHeading)
                      : QLatin1String(c.field) == QLatin1String("TIPO") ? excelTypeHeading(kind)
                                                                       : excelLastHeading(kind);
        // The size is read before the append below, which makes it the column of the entry about
        // to be added.
        plan.text(7, int(used.size()), heading);
        used.append({contracts.fieldIndex(QString::fromLatin1(c.field)), c.type, c.richText});
    }

    // These five fields feed the block lookup and are read there without a check for a missing
    // field, so a dataset used with details must hold them.
    const int ano = contracts.fieldIndex(QStringLiteral("ANO"));
    const int contrato = contracts.fieldIndex(QStringLiteral("CONTRATO"));
    const int entidade = contracts.fieldIndex(QStringLiteral("ENTIDADE"));
    const int unidade = contracts.fieldIndex(QStringLiteral("UNIDADENEGOCIO"));
    const int dtFinal = contracts.fieldIndex(QStringLiteral("DTFINAL"));
    // Kind 0 writes the amendment dates as text in both layouts and the apostille date as text in Excel.
    const bool amendmentDatesText = kind == ContractListKind::Expired;
    const bool apostilleDateText = kind == ContractListKind::Expired && excel;

    // Only kind 5 sets its contracts apart with an empty row.
    const int step = kind == ContractListKind::ActiveOnDate ? 2 : 1;
    // The first contract goes right under the headings at index 7.
    int row = 8;
    // The step is added after a continue as well. For kind 5, a contract at row 8 with two
    // amendments has block headings at 9 and amendments at 10 and 11; the next contract is at 13
    // and row 12 stays empty. With a step of 1 it would be at 12.
    for (int r = 0; r < contracts.recordCount(); ++r, row += step) {
        for (int c = 0; c < used.size(); ++c) {
            const Used& u = used[c];
            // A field missing from the dataset is treated as null: a text or date column stays
            // blank, while a number column shows zero.
            const QVariant v = u.index < 0 ? QVariant() : contracts.value(r, u.index);
            plan.put(row, c, cellValue(v, u.type, u.richText), u.type);
        }
        if (!details || (!header.amendments && !header.apostilles))
            continue;
        // Must be made from the same three fields, in the same order, as the keys under which the
        // details were stored.
        const ContractKey key = ContractKey::make(contracts.value(r, ano), contracts.value(r, contrato).toString(),
                                                  contracts.value(r, entidade).toString());
        // Only the two blocks of the result are used here; its end date text and its lines do not
        // reach the sheet.
        const ContractDetail d = details->detailFor(key, contracts.value(r, unidade).toString(), contracts.value(r, dtFinal).toDate());
        if (header.amendments) {
            // Leaves this contract altogether, so the apostille part below is not reached. It is
            // reached when amendments are not ticked.
            if (d.amendments.isEmpty())
                continue;
            // The counter moves before each write, so it always points at the last row used.
            ++row;
            const QStringList headings{"Aditivo", "Descrição", "Dt Início", "Dt Final", "Vl Aditivo", "Valor"};
            for (int i = 0; i < headings.size(); ++i)
                plan.text(row, kBlockColumn + i, headings[i]);
            for (const ContractAmendmentRow& a : d.amendments) {
                ++row;
                plan.text(row, kBlockColumn, a.aditivo);
                plan.text(row, kBlockColumn + 1, reportRichText(a.descricao));
                plan.date(row, kBlockColumn + 2, a.dtInicio, amendmentDatesText);
                plan.date(row, kBlockColumn + 3, a.dtFinal, amendmentDatesText);
                plan.put(row, kBlockColumn + 4, money(a.vlAditivo), SheetValue::Money);
                // The contract value after the amendment, typed Float, while the amendment's own
                // amount beside it is typed Money.
                plan.put(row, kBlockColumn + 5, money(a.valor), SheetValue::Float);
            }
        }
        // Follows the amendments without a gap. A contract at row 8 with one of each uses 9 and 10
        // for the amendment block and 11 and 12 for the apostilles.
        if (header.apostilles && !d.apostilles.isEmpty()) {
            ++row;
            const QStringList headings{"Referência", "Número", "Data", "Empenho", "Tipo", "Valor"};
            for (int i = 0; i < headings.size(); ++i)
                plan.text(row, kBlockColumn + i, headings[i]);
            for (const ContractApostilleRow& a : d.apostilles) {
                ++row;
                plan.text(row, kBlockColumn, a.referente);
                plan.text(row, kBlockColumn + 1, a.numero);
                plan.date(row, kBlockColumn + 2, a.data, apostilleDateText);
                plan.text(row, kBlockColumn + 3, a.empenho);
                // Already the status description, converted when the details were read.
                plan.text(row, kBlockColumn + 4, a.status);
                plan.put(row, kBlockColumn + 5, money(a.valor), SheetValue::Money);
            }
        }
    }
    // Holds all the cells, since the writer appended straight into it.
    return out;
}
