/*
 * Composes the text of reminder mails as lists of lines. alertMailBlock wraps one row, its reader
 * and the contract's figures in a Block, whose lines method picks the layout for the kind of list
 * and joins a head, dates, amounts and closing lines. The cell values are formatted by the
 * alertList functions, so null cells leave only their label. A kind with no layout for the reader
 * gives an empty list, which stays empty.
 */
#include "AlertBlocks.h"

namespace {

// The labels are UTF-8 literals with accents and must be decoded as such. The column names are
// plain ASCII, so fromLatin1 is enough for them.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Works for the length of one call: row and figures are references, so a Block must not outlive
// the arguments it was built from.
struct Block {
    AlertBlockReader reader;
    const AlertRowValues& row;
    const std::optional<BlockFigures>& figures;

    bool forContact() const { return reader == AlertBlockReader::Contact; }
    QString text(const char* column) const { return alertListText(row(QString::fromLatin1(column))); }
    QString date(const char* column) const { return alertListDate(row(QString::fromLatin1(column))); }
    QString simbolo() const { return figures ? figures->simbolo : QString(); }
    // The blank is added even when both parts are empty. Symbol "R$" and amount "10,00" give "R$
    // 10,00"; without figures the result is a single blank.
    QString money(const QString& amount) const { return simbolo() + QLatin1Char(' ') + amount; }

    static QString amount(const std::optional<Money>& m) { return m ? alertListAmount(QVariant::fromValue(*m)) : QString(); }

    // The contract's amounts; the programmed payments capitalize two of the labels.
    QStringList amounts(bool capitalized = false) const
    {
        // The three lines appear in this order even without figures, so the block keeps its shape
        // and only the values are left out.
        return {u("Vl Inicial: ") + money(amount(figures ? figures->vlContInicial : std::nullopt)),
                (capitalized ? u("Vl Contratual: ") : u("Vl contratual: ")) + money(figures ? amount(figures->totalCt) : QString()),
                (capitalized ? u("Vl Disponível: ") : u("Vl disponível: "))
                    + money(amount(figures ? figures->valor : std::nullopt))};
    }

    // The five common lines, plus a sixth with the type for managers. The caller names the type
    // column because the two contract kinds read TIPOCONTRATO and the other kinds read TIPO.
    QStringList contractHead(const char* title, const char* typeColumn) const
    {
        QStringList head{u(title), u("Unidade de negócio: ") + text("UNIDADENEGOCIO"), u("Entidade: ") + text("ENTIDADE"),
                         u("Ano: ") + text("ANO"), u("Contrato: ") + text("CONTRATO")};
        if (!forContact())
            head << u("Tipo: ") + text(typeColumn);
        return head;
    }

    // Resources put the resource and its quantity before the contract's data. The type is not part
    // of this head; resourcePlace adds it after the place. Quantity and unit share a line, as in
    // "Quantidade: 5 UN".
    QStringList resourceHead(const char* title) const
    {
        return {u(title), u("Recurso: ") + text("RECURSO"),
                u("Quantidade: ") + text("QUANTIDADE") + QLatin1Char(' ') + text("UNIDADE"),
                u("Unidade de negócio: ") + text("UNIDADENEGOCIO"), u("Entidade: ") + text("ENTIDADE"),
                u("Ano: ") + text("ANO"), u("Contrato: ") + text("CONTRATO")};
    }

    // The resource's place, then its type where the managers read it.
    QStringList resourcePlace() const
    {
        QStringList lines{u("Local: ") + text("LOCAL")};
        if (!forContact())
            lines << u("Tipo: ") + text("TIPO");
        return lines;
    }

    // One layout per kind. The order of the pieces added together is the order of the lines in the
    // mail, and the overdue and upcoming variants of contracts and events share a case that
    // differs only in the title.
    QStringList lines(AlertListKind list) const
    {
        using K = AlertListKind;
        switch (list) {
        case K::ContratosVencidos:
        case K::ContratosParaVencer:
            return contractHead(list == K::ContratosVencidos ? "CONTRATO VENCIDO" : "CONTRATO À VENCER", "TIPOCONTRATO")
                + QStringList{u("Data término: ") + date("DTFINAL")} + amounts()
                + QStringList{u("Tempo: ") + text("TEMPO")};
        case K::EventosVencidos:
        case K::EventosParaVencer:
        {
            // Built in steps because the subject, when present, has to stand between the amounts
            // and the time.
            QStringList block = contractHead(list == K::EventosVencidos ? "EVENTO VENCIDO" : "EVENTO À VENCER", "TIPO")
                + QStringList{u("Data limite: ") + date("DTLIMITE")} + amounts();
            // The event's subject is the managers' to read; the contacts get its date and time.
            if (!forContact())
                block << u("Assunto: ") + text("ASSUNTO");
            return block << u("Tempo: ") + text("TEMPO");
        }
        // The misspelt label is what the mails have always said.
        case K::GarantiasParaVencer:
            return contractHead("GARANTIA À VENCER", "TIPO")
                + QStringList{u("Data inínio: ") + date("DTINICIO"), u("Data vencto: ") + date("DTVENCTO")};
        case K::GarantiasVencidas:
            return contractHead("GARANTIA VENCIDA", "TIPO")
                + QStringList{u("Data início: ") + date("DTINICIO"), u("Data vencto: ") + date("DTVENCTO")};
        case K::LembretesProgramados:
            // For contacts the same rows are announced as a contract renewal, with the same dates
            // and amounts.
            return contractHead(forContact() ? "RENOVAÇÃO DE CONTRATO" : "LEMBRETES PROGRAMADOS", "TIPO")
                + QStringList{u("Data início: ") + date("DTINICIO"), u("Data término: ") + date("DTFINAL")} + amounts()
                + QStringList{u("Tempo: ") + text("TEMPO")};
        case K::ReajustesParaVencer:
            // Contacts have no block for adjustments; the empty list also keeps alertMailBlock
            // from adding the rule.
            if (forContact())
                return {};
            return contractHead("REAJUSTES", "TIPO")
                + QStringList{u("Indicador: ") + text("INDICADOR"), u("Dia/Mês: ") + text("MESANO"),
                              u("Tempo: ") + text("TEMPO")};
        case K::DocumentosPendentes:
            return contractHead("DOCUMENTO PENDENTE", "TIPO") + QStringList{u("Documento: ") + text("DOCUMENTO")};
        case K::RecursosPendentes:
            return resourceHead("RECURSOS PENDENTES") + resourcePlace()
                + QStringList{u("Prazo entrega: ") + date("PRAZO"), u("Tempo: ") + text("TEMPO")};
        case K::RecursosInspecao:
            // The next inspection and the time left share one line, and only the wording of the
            // label depends on the reader.
            return resourceHead("RECURSOS PELA DATA DE INSPEÇÃO") + resourcePlace()
                + QStringList{u("Dt Inspeção: ") + date("DTINSPECAO"),
                              (forContact() ? u("Próx Inspeção: ") : u("Próx dt inspeção: ")) + date("PROXINSPECAO")
                                  + u(" Tempo: ") + text("TEMPO")};
        case K::PagamentosAgendados:
            // The contacts are told the payment alone, without the contract's amounts or currency.
            if (forContact())
                return contractHead("PAGAMENTOS AGENDADOS", "TIPO")
                    + QStringList{u("Data: ") + date("DATA"), u("Valor: ") + alertListAmount(row(QStringLiteral("VALOR")))};
            // Managers get the payment's value with the currency symbol of the contract's figures,
            // after the contract's own amounts.
            return contractHead("PAGAMENTOS AGENDADOS", "TIPO") + QStringList{u("Data: ") + date("DATA")} + amounts()
                + QStringList{u("Valor: ") + money(alertListAmount(row(QStringLiteral("VALOR"))))};
        case K::PagamentosProgramados: {
            QStringList block = contractHead("PAGAMENTOS PROGRAMADOS", "TIPO") + QStringList{u("Data prevista: ") + date("DATA")}
                + amounts(true) + QStringList{u("Valor programado: ") + money(alertListAmount(row(QStringLiteral("VALOR"))))};
            // Label and notes are separate entries, so the notes begin on their own line below the
            // label.
            if (!forContact())
                block << u("Observações: ") << text("OBSERVA");
            return block;
        }
        // Kinds that have no reminder block, such as ContratosSuspensos or AlertaPagamentos, end
        // up here.
        default:
            return {};
        }
    }
};

} // namespace

QStringList alertMailBlock(AlertListKind list, AlertBlockReader reader, const AlertRowValues& row,
                           const std::optional<BlockFigures>& figures)
{
    // The Block is a temporary that lives until lines returns, so its references stay valid
    // throughout.
    QStringList block = Block{reader, row, figures}.lines(list);
    // The rule closes real blocks only. A caller can therefore test for an empty list to know that
    // there is nothing to send for this row.
    if (!block.isEmpty())
        block << AlertBlockRule;
    return block;
}

QStringList reminderMailClosing(const std::optional<QString>& signature)
{
    // The blank lines hold one space each rather than an empty string.
    QStringList lines{QStringLiteral(" ")};
    // Only an unset signature is left out; one that is set but empty still adds its line.
    if (signature)
        lines << *signature;
    lines << QStringLiteral(" ") << QStringLiteral("Quorvane")
          << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    return lines;
}
