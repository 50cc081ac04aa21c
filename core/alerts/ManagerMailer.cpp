#include "ManagerMailer.h"

#include "AlertListFiles.h"
#include "AlertSelection.h"
#include "MailBookkeeping.h"
#include "db/Dataset.h"
#include "values/Clock.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

using Row = std::function<QVariant(const char*)>;

QString text(const Row& row, const char* column)
{
    return alertListText(row(column));
}

QString date(const Row& row, const char* column)
{
    return alertListDate(row(column));
}

enum class Head { Contract, Resource };
enum class AmountLabels { None, Plain, Capitalized };

// The lines of a block after its head, amount lines included where the kind quotes them.
using BlockLines = QStringList (*)(const Row& row, const QStringList& amounts);

QStringList expiryLines(const Row& row, const QStringList& amounts)
{
    return QStringList{u("Data término: ") + date(row, "DTFINAL")} + amounts + QStringList{u("Tempo: ") + text(row, "TEMPO")};
}

QStringList eventLines(const Row& row, const QStringList& amounts)
{
    return QStringList{u("Data limite: ") + date(row, "DTLIMITE")} + amounts
        + QStringList{u("Assunto: ") + text(row, "ASSUNTO"), u("Tempo: ") + text(row, "TEMPO")};
}

// The label's misspelling is what the mails have always said.
QStringList guaranteeDueLines(const Row& row, const QStringList&)
{
    return {u("Data inínio: ") + date(row, "DTINICIO"), u("Data vencto: ") + date(row, "DTVENCTO")};
}

QStringList guaranteeOverdueLines(const Row& row, const QStringList&)
{
    return {u("Data início: ") + date(row, "DTINICIO"), u("Data vencto: ") + date(row, "DTVENCTO")};
}

QStringList reminderLines(const Row& row, const QStringList& amounts)
{
    return QStringList{u("Data início: ") + date(row, "DTINICIO"), u("Data término: ") + date(row, "DTFINAL")} + amounts
        + QStringList{u("Tempo: ") + text(row, "TEMPO")};
}

QStringList adjustmentLines(const Row& row, const QStringList&)
{
    return {u("Indicador: ") + text(row, "INDICADOR"), u("Dia/Mês: ") + text(row, "MESANO"), u("Tempo: ") + text(row, "TEMPO")};
}

QStringList documentLines(const Row& row, const QStringList&)
{
    return {u("Documento: ") + text(row, "DOCUMENTO")};
}

QStringList resourceLines(const Row& row, const QStringList&)
{
    return {u("Local: ") + text(row, "LOCAL"), u("Tipo: ") + text(row, "TIPO"), u("Prazo entrega: ") + date(row, "PRAZO"),
            u("Tempo: ") + text(row, "TEMPO")};
}

QStringList inspectionLines(const Row& row, const QStringList&)
{
    return {u("Local: ") + text(row, "LOCAL"), u("Tipo: ") + text(row, "TIPO"), u("Dt Inspeção: ") + date(row, "DTINSPECAO"),
            u("Próx dt inspeção: ") + date(row, "PROXINSPECAO") + u(" Tempo: ") + text(row, "TEMPO")};
}

struct KindLayout {
    int switchNumber;
    AlertListKind list;
    bool skipsSolved;
    AmountLabels amounts;
    Head head;
    const char* typeColumn;
    const char* title;
    BlockLines lines;
};

// The kinds in the order their blocks follow one another in a contract's part of the mail.
const QVector<KindLayout>& kindLayouts()
{
    using K = AlertListKind;
    static const QVector<KindLayout> layouts{
        {6, K::ContratosVencidos, true, AmountLabels::Plain, Head::Contract, "TIPOCONTRATO", "CONTRATO VENCIDO", expiryLines},
        {3, K::ContratosParaVencer, true, AmountLabels::Plain, Head::Contract, "TIPOCONTRATO", "CONTRATO À VENCER", expiryLines},
        {7, K::EventosVencidos, true, AmountLabels::Plain, Head::Contract, "TIPO", "EVENTO VENCIDO", eventLines},
        {4, K::EventosParaVencer, true, AmountLabels::Plain, Head::Contract, "TIPO", "EVENTO À VENCER", eventLines},
        {9, K::GarantiasParaVencer, true, AmountLabels::None, Head::Contract, "TIPO", "GARANTIA À VENCER", guaranteeDueLines},
        {10, K::GarantiasVencidas, true, AmountLabels::None, Head::Contract, "TIPO", "GARANTIA VENCIDA", guaranteeOverdueLines},
        {1, K::LembretesProgramados, false, AmountLabels::Plain, Head::Contract, "TIPO", "LEMBRETES PROGRAMADOS", reminderLines},
        {5, K::ReajustesParaVencer, false, AmountLabels::None, Head::Contract, "TIPO", "REAJUSTES", adjustmentLines},
        {8, K::DocumentosPendentes, true, AmountLabels::None, Head::Contract, "TIPO", "DOCUMENTO PENDENTE", documentLines},
        {11, K::RecursosPendentes, true, AmountLabels::None, Head::Resource, "TIPO", "RECURSOS PENDENTES", resourceLines},
        {16, K::RecursosInspecao, true, AmountLabels::None, Head::Resource, "TIPO", "RECURSOS PELA DATA DE INSPEÇÃO",
         inspectionLines},
        {12, K::PagamentosAgendados, true, AmountLabels::Plain, Head::Contract, "TIPO", "PAGAMENTOS AGENDADOS", nullptr},
        {13, K::PagamentosProgramados, true, AmountLabels::Capitalized, Head::Contract, "TIPO", "PAGAMENTOS PROGRAMADOS",
         nullptr},
    };
    return layouts;
}

QString withSymbol(const QString& simbolo, const QString& amount)
{
    return simbolo + QLatin1Char(' ') + amount;
}

QString amountText(const std::optional<Money>& m)
{
    return m ? alertListAmount(QVariant::fromValue(*m)) : QString();
}

} // namespace

struct ContractAlertBlocks::Kind {
    const KindLayout* layout;
    const Dataset* rows;
    AlertRowIndex index;
};

ContractAlertBlocks::ContractAlertBlocks(const AlertDatasets& sets, QSet<int> switches, ContractBlockFigures figures,
                                         QStringList greeting, std::optional<QString> signature)
    : m_figures(std::move(figures))
    , m_greeting(std::move(greeting))
    , m_signature(std::move(signature))
{
    for (const KindLayout& layout : kindLayouts()) {
        const Dataset* rows = switches.contains(layout.switchNumber) ? alertListDataset(sets, layout.list) : nullptr;
        // A list whose opening failed adds nothing, and the other kinds go on.
        if (rows && rows->isOpen())
            m_kinds.append(Kind{&layout, rows, AlertRowIndex(*rows)});
    }
}

ContractAlertBlocks::~ContractAlertBlocks() = default;

int ContractAlertBlocks::addContract(const ContractKey& contract, QStringList& body)
{
    if (body.isEmpty())
        body << m_greeting << Rule;
    int blocks = 0;
    const std::optional<BlockFigures> figures = m_figures.figuresOf(contract);
    const QString simbolo = figures ? figures->simbolo : QString();
    for (const Kind& kind : std::as_const(m_kinds)) {
        const KindLayout& layout = *kind.layout;
        const Dataset& rows = *kind.rows;
        const int solvedAt = rows.fieldIndex(QStringLiteral("SOLUCIONADO"));
        for (int r : kind.index.rowsOf(contract)) {
            if (layout.skipsSolved && solvedAt >= 0 && rows.value(r, solvedAt).toString() == QLatin1String("S"))
                continue;
            const Row row = [&rows, r](const char* column) {
                const int at = rows.fieldIndex(QString::fromLatin1(column));
                return at < 0 ? QVariant() : rows.value(r, at);
            };
            QStringList block{u(layout.title)};
            if (layout.head == Head::Resource)
                block << u("Recurso: ") + text(row, "RECURSO")
                      << u("Quantidade: ") + text(row, "QUANTIDADE") + QLatin1Char(' ') + text(row, "UNIDADE");
            block << u("Unidade de negócio: ") + text(row, "UNIDADENEGOCIO") << u("Entidade: ") + text(row, "ENTIDADE")
                  << u("Ano: ") + text(row, "ANO") << u("Contrato: ") + text(row, "CONTRATO");
            if (layout.head == Head::Contract)
                block << u("Tipo: ") + text(row, layout.typeColumn);
            QStringList amounts;
            if (layout.amounts != AmountLabels::None) {
                const bool capitalized = layout.amounts == AmountLabels::Capitalized;
                amounts << u("Vl Inicial: ") + withSymbol(simbolo, amountText(figures ? figures->vlContInicial : std::nullopt))
                        << (capitalized ? u("Vl Contratual: ") : u("Vl contratual: "))
                               + withSymbol(simbolo, figures ? amountText(figures->totalCt) : QString())
                        << (capitalized ? u("Vl Disponível: ") : u("Vl disponível: "))
                               + withSymbol(simbolo, amountText(figures ? figures->valor : std::nullopt));
            }
            if (layout.list == AlertListKind::PagamentosAgendados)
                block << u("Data: ") + date(row, "DATA") << amounts
                      << u("Valor: ") + withSymbol(simbolo, alertListAmount(row("VALOR")));
            else if (layout.list == AlertListKind::PagamentosProgramados)
                block << u("Data prevista: ") + date(row, "DATA") << amounts
                      << u("Valor programado: ") + withSymbol(simbolo, alertListAmount(row("VALOR")))
                      << u("Observações: ") << text(row, "OBSERVA");
            else
                block << layout.lines(row, amounts);
            block << Rule;
            body << block;
            ++blocks;
        }
    }
    return blocks;
}

AlertMail ContractAlertBlocks::finish(const ManagerAssignment& person, const QStringList& body,
                                      const QVector<ContractKey>&)
{
    AlertMail mail;
    mail.recipients = {person.email};
    mail.salutation = person.responsavel;
    mail.subject = QStringLiteral("Quorvane - Lembretes");
    mail.lines = body;
    mail.lines << QStringLiteral(" ");
    if (m_signature)
        mail.lines << *m_signature;
    mail.lines << QStringLiteral(" ") << QStringLiteral("Quorvane")
               << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    return mail;
}

ContractAlertLists::ContractAlertLists(const AlertListWriter& writer, bool pdf, const AlertDatasets& sets,
                                       QVector<AlertListKind> kinds, AlertListFilter filter)
    : m_writer(writer)
    , m_pdf(pdf)
    , m_sets(sets)
    , m_kinds(std::move(kinds))
    , m_filter(std::move(filter))
{
}

int ContractAlertLists::addContract(const ContractKey& contract, QStringList& body)
{
    AlertListFilter one = m_filter;
    one.contracts = QSet<ContractKey>{contract};
    const AlertListRun run = ExportaListas(m_writer, m_sets, m_kinds, one);
    body << run.mailLines;
    m_errors << run.errors;
    return run.rowsListed;
}

AlertMail ContractAlertLists::finish(const ManagerAssignment& person, const QStringList& body,
                                     const QVector<ContractKey>& walked)
{
    AlertMail mail;
    mail.recipients = {person.email};
    mail.salutation = person.responsavel;
    mail.lines = body;
    if (m_pdf) {
        AlertListFilter all = m_filter;
        all.contracts = QSet<ContractKey>(walked.cbegin(), walked.cend());
        const AlertListRun run = ExportaListas(m_writer, m_sets, m_kinds, all);
        mail.attachments = run.attachments;
        m_errors << run.errors;
    }
    return mail;
}

ManagerMailer::ManagerMailer(QString connectionName, ManagerMailerOptions options)
    : m_connection(std::move(connectionName))
    , m_options(std::move(options))
{
}

std::optional<QVector<ManagerAssignment>> ManagerMailer::readAssignments(QString* error) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A person's contracts in a fixed order: which of his rows starts his group decides what is sent.
    const bool ok =
        q.prepare(QStringLiteral(
            "select GestorContrato.Ano, GestorContrato.Entidade, GestorContrato.Contrato, GestorContrato.Responsavel, "
            "GestorContrato.DataUEmail, Responsaveis.Email, Responsaveis.EnviaEmail, Responsaveis.FreqEmail "
            "from GestorContrato, Responsaveis "
            "where (GestorContrato.Responsavel = Responsaveis.Responsavel) and (Responsaveis.Email is not null) "
            "and (Responsaveis.EnviaEmail = ?) and (Responsaveis.FreqEmail is not null) "
            "order by GestorContrato.Responsavel, GestorContrato.Ano, GestorContrato.Contrato, GestorContrato.Entidade"));
    if (ok)
        q.addBindValue(QStringLiteral("S"));
    if (!ok || !q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QVector<ManagerAssignment> rows;
    while (q.next()) {
        ManagerAssignment a;
        a.contract = ContractKey::make(q.value(0), q.value(2).toString(), q.value(1).toString());
        a.responsavel = q.value(3).toString();
        a.dataUEmail = q.value(4).toDate();
        a.email = q.value(5).toString();
        a.freqEmail = q.value(7).toInt();
        rows.append(std::move(a));
    }
    return rows;
}

bool ManagerMailer::isDue(const ManagerAssignment& row, const QDate& today)
{
    return !row.dataUEmail.isValid() || today.addDays(-row.freqEmail) > row.dataUEmail;
}

ManagerMailerRun ManagerMailer::enviaemailgestor(ManagerMailContent& content, AlertMailSender& sender, const QDate& today)
{
    QString error;
    const auto rows = readAssignments(&error);
    if (!rows) {
        if (m_options.log)
            m_options.log(QStringLiteral("Seleção de gestores de contratos"));
        return {};
    }
    return run(*rows, content, sender, today);
}

ManagerMailerRun ManagerMailer::run(const QVector<ManagerAssignment>& rows, ManagerMailContent& content,
                                    AlertMailSender& sender, const QDate& today)
{
    ManagerMailerRun result;
    result.selected = true;
    MailBookkeeping books(m_connection);
    auto tell = [this](const QString& text) {
        if (m_options.log)
            m_options.log(text);
    };
    qsizetype i = 0;
    while (i < rows.size()) {
        const ManagerAssignment& start = rows.at(i);
        // Only the row a person's group would start at is tested: once a group starts, his later
        // rows ride along whatever their dates.
        if (m_options.frequencyTest && !isDue(start, today)) {
            ++i;
            continue;
        }
        QStringList body;
        QVector<ContractKey> walked, gave;
        int listed = 0;
        for (; i < rows.size() && rows.at(i).responsavel == start.responsavel; ++i) {
            const int added = content.addContract(rows.at(i).contract, body);
            walked << rows.at(i).contract;
            if (added > 0)
                gave << rows.at(i).contract;
            listed += added;
        }
        if (listed == 0)
            continue;
        const AlertMail mail = content.finish(start, body, walked);
        const AlertMailOutcome outcome = sender.send(mail);
        if (!outcome.sent) {
            ++result.failed;
            tell(QStringLiteral("Falha no envio de e-mail para o gestor ") + start.responsavel
                 + (outcome.error.isEmpty() ? QString() : QStringLiteral(": ") + outcome.error));
            continue;
        }
        ++result.sent;
        // The dates wait for the mail to leave: a mail that failed is tried again at the next run,
        // not only when the person's frequency comes round again.
        for (const ContractKey& key : std::as_const(gave))
            if (!books.dateAssignment(key, start.responsavel, today))
                tell(QStringLiteral("Erro modificação de data de envio de email para gestor"));
        if (!books.datePerson(start.responsavel, today))
            tell(QStringLiteral("Erro na gravação de data do envio de email na tabela do gestor"));
        QString error;
        if (!books.logSent(Clock::now(), start.email, mail.text(), &error))
            tell(QStringLiteral("Erro no registro do e-mail enviado para ") + start.email);
    }
    return result;
}
