/*
 * Describes the kinds of alert list and turns their rows into blocks of text. alertListKinds holds
 * one entry per kind, including the function that writes the lines peculiar to it; alertListBlock
 * puts the title and the common contract lines before those and a rule after them. Cells are read
 * by column name through the AlertRowValues callable and formatted by alertListText, alertListDate
 * or alertListAmount, which answer empty text for a null value. alertListDataset ties each kind to
 * its dataset and must stay in step with the table.
 */
#include "AlertListFiles.h"

#include "AlertSelection.h"
#include "text/TextFiles.h"
#include "values/Formats.h"
#include "values/Money.h"
#include "values/Win1252.h"

#include "db/Dataset.h"

#include <QDate>
#include <QDateTime>

namespace {

QVariant at(const AlertRowValues& row, const char* column)
{
    return row(QString::fromLatin1(column));
}

QString text(const AlertRowValues& row, const char* column)
{
    return alertListText(at(row, column));
}

QString date(const AlertRowValues& row, const char* column)
{
    return alertListDate(at(row, column));
}

QString amount(const AlertRowValues& row, const char* column)
{
    return alertListAmount(at(row, column));
}

// Tells a missing value from a formatted one, so that a line builder can drop a whole line instead
// of printing a label with nothing after it.
bool isNull(const AlertRowValues& row, const char* column)
{
    const QVariant v = at(row, column);
    return !v.isValid() || v.isNull();
}

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Date and time left share one line, separated by two blanks that belong to the "Tempo" label.
QStringList contractLines(const AlertRowValues& row)
{
    return {u("Tipo de contrato: ") + text(row, "TIPOCONTRATO"),
            u("Dt término: ") + date(row, "DTFINAL") + u("  Tempo: ") + text(row, "TEMPO")};
}

QStringList eventLines(const AlertRowValues& row)
{
    return {u("Evento: ") + text(row, "ASSUNTO"), u("Dt limite: ") + date(row, "DTLIMITE") + u("  Tempo: ") + text(row, "TEMPO")};
}

// Serves both the expired and the upcoming guarantees; only the title in the table tells them
// apart.
QStringList guaranteeLines(const AlertRowValues& row)
{
    return {u("Tipo: ") + text(row, "TIPO"), u("Dt vencto: ") + date(row, "DTVENCTO")};
}

// Reads the type from TIPO, where contractLines reads TIPOCONTRATO under the same label. The
// description follows its label on lines of its own.
QStringList reminderLines(const AlertRowValues& row)
{
    QStringList lines{u("Tipo de contrato: ") + text(row, "TIPO"),
                      u("Dt término: ") + date(row, "DTFINAL") + u("  Tempo: ") + text(row, "TEMPO"), u("Descrição: ")};
    // Cut by characters as stored: line breaks inside the text count and stay in their segment.
    const QString description = text(row, "DESCRICAO");
    // A description of two and a half widths gives three lines, the last holding the remaining
    // half before AjustaStr is applied. An empty description gives none, so the label ends the
    // list.
    for (qsizetype from = 0; from < description.size(); from += AlertListDescriptionWidth)
        lines << TextFiles::AjustaStr(description.mid(from, AlertListDescriptionWidth), AlertListDescriptionWidth);
    return lines;
}

QStringList documentLines(const AlertRowValues& row)
{
    return {u("Tipo: ") + text(row, "TIPO"), u("Documento/ação: ") + text(row, "DOCUMENTO")};
}

QStringList scheduledPaymentLines(const AlertRowValues& row)
{
    QStringList lines{u("Tipo: ") + text(row, "TIPO"),
                      u("Dt entrega: ") + date(row, "DATAENTREGA") + u("  Valor: ") + amount(row, "VALOR")};
    // The due date is printed in either case. Once the payment is scheduled, the scheduled date
    // goes before it on the same line.
    if (isNull(row, "AGENDADO"))
        lines << u("Dt vencto : ") + date(row, "PRAZO");
    else
        lines << u("Dt agenda : ") + date(row, "AGENDADO") + u("  Dt vencto: ") + date(row, "PRAZO");
    return lines;
}

QStringList programmedPaymentLines(const AlertRowValues& row)
{
    return {u("Tipo: ") + text(row, "TIPO"), u("Data: ") + date(row, "DATA") + u("  Valor: ") + amount(row, "VALOR")};
}

QStringList resourceLines(const AlertRowValues& row)
{
    QStringList lines{u("Tipo de contrato: ") + text(row, "TIPO"), u("Recurso: ") + text(row, "RECURSO"),
                      u("Local: ") + text(row, "LOCAL")};
    // The time left is counted as part of the deadline line: without PRAZO neither is printed,
    // even if TEMPO has a value.
    if (!isNull(row, "PRAZO"))
        lines << u("Dt vencto: ") + date(row, "PRAZO") + u("  Tempo: ") + text(row, "TEMPO");
    return lines;
}

// The two dates are tested separately, so the result has three, four or five lines. With only
// PROXINSPECAO filled it has four.
QStringList inspectionLines(const AlertRowValues& row)
{
    QStringList lines{u("Tipo de contrato: ") + text(row, "TIPO"), u("Recurso: ") + text(row, "RECURSO"),
                      u("Local: ") + text(row, "LOCAL")};
    if (!isNull(row, "DTINSPECAO"))
        lines << u("Dt Inspeção: ") + date(row, "DTINSPECAO");
    // The time left belongs to the next inspection and is dropped along with it.
    if (!isNull(row, "PROXINSPECAO"))
        lines << u("Dt próx inspeção: ") + date(row, "PROXINSPECAO") + u(" Tempo: ") + text(row, "TEMPO");
    return lines;
}

QStringList adjustmentLines(const AlertRowValues& row)
{
    return {u("Tipo: ") + text(row, "TIPO"), u("Dia/Mês: ") + text(row, "MESANO") + u("   Tempo: ") + text(row, "TEMPO")};
}

// Shared by the suspended and the ended contracts, which show no time left.
QStringList closedContractLines(const AlertRowValues& row)
{
    return {u("Tipo de contrato: ") + text(row, "TIPOCONTRATO"), u("Dt término: ") + date(row, "DTFINAL")};
}

// The same two lines as closedContractLines, but this dataset's type is read from TIPO.
QStringList apostilleLines(const AlertRowValues& row)
{
    return {u("Tipo de contrato: ") + text(row, "TIPO"), u("Dt término: ") + date(row, "DTFINAL")};
}

// The labels are padded to the same length so that the colons line up in a fixed-width font.
QStringList paymentAlertLines(const AlertRowValues& row)
{
    return {u("valor   : ") + amount(row, "VALOR"), u("Data    : ") + date(row, "DATA")};
}

} // namespace

// The table is built on the first call and kept for the whole run, so references to its entries
// stay valid.
const QVector<AlertListKindInfo>& alertListKinds()
{
    using K = AlertListKind;
    // The entries follow the field order of AlertListKindInfo. The second string of an entry is
    // the name of the dataset member that alertListDataset returns for the same kind. The two
    // titles are equal except for the two resource kinds, whose second title is just "RECURSO".
    // The last field is the line builder; it must read only columns that the kind's dataset
    // provides.
    static const QVector<AlertListKindInfo> kinds{
        {K::ContratosVencidos, "Contratos_Vencidos", "qMostraCV", "CONTRATOS VENCIDO", "CONTRATOS VENCIDO", true, 6,
         contractLines},
        {K::ContratosParaVencer, "Contratos_para_vencer", "qMostraCA", "CONTRATO PARA VENCER", "CONTRATO PARA VENCER",
         true, 3, contractLines},
        {K::LembretesProgramados, "Lembretes_Programados", "qMostraRenova", "CONTRATO COM AVISOS",
         "CONTRATO COM AVISOS", true, 1, reminderLines},
        {K::DocumentosPendentes, "Documentos_pendentes", "qDocNao", "DOCUMENTO E/OU AÇÃO PENDENTE",
         "DOCUMENTO E/OU AÇÃO PENDENTE", true, 8, documentLines},
        {K::EventosParaVencer, "Eventos_para_vencer", "qMostraEA", "EVENTO PARA VENCER", "EVENTO PARA VENCER", true, 4,
         eventLines},
        {K::EventosVencidos, "Eventos_vencidos", "QMostraEV", "EVENTO VENCIDO", "EVENTO VENCIDO", true, 7, eventLines},
        {K::GarantiasVencidas, "Garantias_vencidas", "QMostraVGV", "GARANTIA VENCIDA", "GARANTIA VENCIDA", true, 10,
         guaranteeLines},
        {K::GarantiasParaVencer, "Garantias_para_vencer", "QMostraVG", "GARANTIA PARA VENCER", "GARANTIA PARA VENCER",
         true, 9, guaranteeLines},
        {K::PagamentosAgendados, "Pagamentos_agendados", "qMostraPG", "PAGAMENTO EM ABERTO/AGENDADOS",
         "PAGAMENTO EM ABERTO/AGENDADOS", true, 12, scheduledPaymentLines},
        {K::PagamentosProgramados, "Pagamentos_programados", "qPrograma", "PAGAMENTO PROGRAMADO", "PAGAMENTO PROGRAMADO",
         true, 13, programmedPaymentLines},
        {K::RecursosPendentes, "Recursos_pendentes", "qMostraRecurso", "RECURSO PENDENTE", "RECURSO", true, 11,
         resourceLines},
        {K::RecursosInspecao, "Recursos_inspecao", "qMostraRecursoI", "RECURSO PELA DATA DA INSPEÇÃO", "RECURSO", true, 16,
         inspectionLines},
        {K::ReajustesParaVencer, "Reajustes_para_vencer", "TblIndicaAux", "REAJUSTE PARA VENCER", "REAJUSTE PARA VENCER",
         false, 5, adjustmentLines},
        {K::ContratosSuspensos, "Contratos_suspensos", "qMostraCS", "CONTRATO SUSPENSO", "CONTRATO SUSPENSO", false, 14,
         closedContractLines},
        {K::ContratosEncerrados, "Contratos_Encerrados", "qMostraCI", "CONTRATO ENCERRADO", "CONTRATO ENCERRADO", false,
         std::nullopt, closedContractLines},
        {K::ApostilamentosPendentes, "Apostilamentos_pendentes", "qRegistro", "APOSTILAMENTO PENDENTE (não cadastrados)",
         "APOSTILAMENTO PENDENTE (não cadastrados)", false, 15, apostilleLines},
        {K::AlertaPagamentos, "Alerta_Pagamentos", "TblAlertaPagto", "PAGAMENTO PARA CONTRATOS",
         "PAGAMENTO PARA CONTRATOS", true, 2, paymentAlertLines},
    };
    return kinds;
}

// A linear search by kind, so the order of the table does not matter here. The reference points
// into the static table and needs no release.
const AlertListKindInfo& alertListKind(AlertListKind kind)
{
    const QVector<AlertListKindInfo>& kinds = alertListKinds();
    for (const AlertListKindInfo& info : kinds)
        if (info.kind == kind)
            return info;
    // Each kind passed in must have an entry in the table. Reaching this point is undefined
    // behaviour, so a new enum value needs its entry before it is used.
    Q_UNREACHABLE();
    return kinds.first();
}

Dataset* alertListDataset(const AlertDatasets& sets, AlertListKind kind)
{
    using K = AlertListKind;
    // Without a default label, a compiler that checks enum switches can report a kind that was
    // added and not handled here.
    switch (kind) {
    case K::ContratosVencidos: return sets.qMostraCV;
    case K::ContratosParaVencer: return sets.qMostraCA;
    case K::LembretesProgramados: return sets.qMostraRenova;
    case K::DocumentosPendentes: return sets.qDocNao;
    case K::EventosParaVencer: return sets.qMostraEA;
    case K::EventosVencidos: return sets.QMostraEV;
    case K::GarantiasVencidas: return sets.QMostraVGV;
    case K::GarantiasParaVencer: return sets.QMostraVG;
    case K::PagamentosAgendados: return sets.qMostraPG;
    case K::PagamentosProgramados: return sets.qPrograma;
    case K::RecursosPendentes: return sets.qMostraRecurso;
    case K::RecursosInspecao: return sets.qMostraRecursoI;
    case K::ReajustesParaVencer: return sets.TblIndicaAux;
    case K::ContratosSuspensos: return sets.qMostraCS;
    case K::ContratosEncerrados: return sets.qMostraCI;
    case K::ApostilamentosPendentes: return sets.qRegistro;
    case K::AlertaPagamentos: return sets.TblAlertaPagto;
    }
    // Reached only by a value outside the cases above.
    return nullptr;
}

// One block for one row: title, business unit, contract with year, entity, then the kind's own
// lines and the rule. The row must offer the four common columns besides those the line builder
// reads.
QStringList alertListBlock(const AlertListKindInfo& info, const AlertRowValues& row, bool forMail)
{
    // forMail changes the title and nothing else in the block. The titles are UTF-8 literals,
    // hence fromUtf8.
    QStringList lines{QString::fromUtf8(forMail ? info.mailTitle : info.title),
                      u("Unidade de negócio: ") + text(row, "UNIDADENEGOCIO"),
                      u("Contrato: ") + text(row, "CONTRATO") + u(" Ano : ") + text(row, "ANO"),
                      u("Entidade: ") + text(row, "ENTIDADE")};
    lines << info.kindLines(row);
    lines << QString(AlertListRuleWidth, QLatin1Char('-'));
    return lines;
}

// Formats a cell by the type it holds, not by its column. Bytes are decoded as Windows-1252, dates
// and floating-point numbers go to their own formatters, and the rest, such as integers and
// strings, uses QVariant's own conversion.
QString alertListText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QByteArray: return Win1252::decode(value.toByteArray());
    case QMetaType::QDate: return alertListDate(value);
    case QMetaType::QDateTime: return alertListDate(value);
    case QMetaType::Double:
    case QMetaType::Float: return alertListAmount(value);
    default: break;
    }
    // Money is a registered type whose id is obtained at run time, so it cannot be a case label in
    // the switch above.
    if (value.typeId() == qMetaTypeId<Money>())
        return alertListAmount(value);
    return value.toString();
}

QString alertListDate(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The time of day is dropped, so a row stamped 23:59 shows the same date as one stamped 00:00.
    if (value.typeId() == QMetaType::QDateTime)
        return Formats::date(value.toDateTime().date());
    return Formats::date(value.toDate());
}

// Brings the value to Money first, so that the different storage types are printed by the same
// Formats::amount. A Money is taken as it is, a float is converted, and anything else is read from
// its decimal text: an integer 5 goes through "5".
QString alertListAmount(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    std::optional<Money> m;
    if (value.typeId() == qMetaTypeId<Money>())
        m = value.value<Money>();
    else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        m = Money::fromDouble(value.toDouble());
    else
        m = Money::fromDecimalText(value.toString());
    // A value that yields no Money gives empty text, just as a null does.
    return m ? Formats::amount(*m) : QString();
}
