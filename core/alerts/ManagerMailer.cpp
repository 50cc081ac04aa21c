/*
 * Sends a contract's managers their reminders, one mail per person however many contracts he has.
 * The assignments are read in person order, and run() takes them group by group: a content object
 * turns the contracts into lines, the person's row is claimed, the mail is finished and sent, and
 * its dates and log row are committed with the claim. Two contents fit that loop, one writing
 * alert blocks and one writing lists that can also go as attachments. addContract() must be called
 * for the whole group before finish(), and its count, not the body, says whether there is anything
 * to send.
 */
#include "ManagerMailer.h"

#include "AlertBlocks.h"
#include "AlertListFiles.h"
#include "AlertSelection.h"
#include "MailBookkeeping.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "values/Clock.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// skipsSolved leaves out the rows whose SOLUCIONADO is "S"; the kinds without it show their rows
// whatever that column holds.
struct KindLayout {
    int switchNumber;
    AlertListKind list;
    bool skipsSolved;
};

// The kinds in the order their blocks follow one another in a contract's part of the mail.
const QVector<KindLayout>& kindLayouts()
{
    using K = AlertListKind;
    // Kind keeps pointers into this table, so it must stay static and unchanged once built.
    static const QVector<KindLayout> layouts{
        {6, K::ContratosVencidos, true},     {3, K::ContratosParaVencer, true},   {7, K::EventosVencidos, true},
        {4, K::EventosParaVencer, true},     {9, K::GarantiasParaVencer, true},   {10, K::GarantiasVencidas, true},
        {1, K::LembretesProgramados, false}, {5, K::ReajustesParaVencer, false},  {8, K::DocumentosPendentes, true},
        {11, K::RecursosPendentes, true},    {16, K::RecursosInspecao, true},     {12, K::PagamentosAgendados, true},
        {13, K::PagamentosProgramados, true},
    };
    return layouts;
}

} // namespace

// Layout and rows are borrowed, so the datasets given to the constructor must outlive the blocks
// built on them.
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
    // A kind whose switch is off gets a null dataset and is dropped here, so addContract() need
    // not look at switches again.
    for (const KindLayout& layout : kindLayouts()) {
        const Dataset* rows = switches.contains(layout.switchNumber) ? alertListDataset(sets, layout.list) : nullptr;
        // A list whose opening failed adds nothing, and the other kinds go on.
        if (rows && rows->isOpen())
            m_kinds.append(Kind{&layout, rows, AlertRowIndex(*rows)});
    }
}

// Defined here because Kind is a complete type only in this file.
ContractAlertBlocks::~ContractAlertBlocks() = default;

int ContractAlertBlocks::addContract(const ContractKey& contract, QStringList& body)
{
    // The caller starts each person with an empty body, so the greeting goes in once, at his first
    // contract. It goes in even when no block follows, which is why a body with lines does not yet
    // mean a mail worth sending.
    if (body.isEmpty())
        body << m_greeting << Rule;
    int blocks = 0;
    // Looked up once per contract and shared by all its blocks.
    const std::optional<BlockFigures> figures = m_figures.figuresOf(contract);
    for (const Kind& kind : std::as_const(m_kinds)) {
        const KindLayout& layout = *kind.layout;
        const Dataset& rows = *kind.rows;
        // A list without this column gives a negative index, and then none of its rows counts as
        // solved.
        const int solvedAt = rows.fieldIndex(QStringLiteral("SOLUCIONADO"));
        for (int r : kind.index.rowsOf(contract)) {
            if (layout.skipsSolved && solvedAt >= 0 && rows.value(r, solvedAt).toString() == QLatin1String("S"))
                continue;
            // Gives the block its values by column name; a column the list lacks reads as an
            // invalid QVariant, not as an error. It refers to this row's dataset, so it must not
            // be kept past this turn of the loop.
            const AlertRowValues row = [&rows, r](const QString& column) {
                const int at = rows.fieldIndex(column);
                return at < 0 ? QVariant() : rows.value(r, at);
            };
            const QStringList block = alertMailBlock(layout.list, AlertBlockReader::Manager, row, figures);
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
    mail.lines = body + reminderMailClosing(m_signature);
    return mail;
}

struct ContractAlertLists::Listed {
    AlertRowIndex index;
    AlertListRows rows;
};

ContractAlertLists::ContractAlertLists(const AlertListWriter& writer, bool pdf, const AlertDatasets& sets,
                                       QVector<AlertListKind> kinds, AlertListFilter filter)
    : m_writer(writer)
    , m_pdf(pdf)
    , m_sets(sets)
    , m_kinds(std::move(kinds))
    , m_filter(std::move(filter))
{
    // Closed or empty lists are left out of the mail's lines only: m_kinds stays whole, and
    // finish() hands it to the export as it is.
    for (AlertListKind kind : std::as_const(m_kinds)) {
        const Dataset* rows = alertListDataset(m_sets, kind);
        if (rows && rows->isOpen() && !rows->isEmpty())
            m_listed.push_back(Listed{AlertRowIndex(*rows), AlertListRows(kind, *rows, m_filter)});
    }
}

ContractAlertLists::~ContractAlertLists() = default;

// Adds no greeting, so the body stays empty until a row passes the filter.
int ContractAlertLists::addContract(const ContractKey& contract, QStringList& body)
{
    // Only the mail's lines: the files are written where they are attached, in finish().
    int listed = 0;
    for (const Listed& kind : m_listed) {
        for (int r : kind.index.rowsOf(contract)) {
            if (!kind.rows.listed(r))
                continue;
            body << kind.rows.block(r, true);
            ++listed;
        }
    }
    return listed;
}

AlertMail ContractAlertLists::finish(const ManagerAssignment& person, const QStringList& body,
                                     const QVector<ContractKey>& walked)
{
    AlertMail mail;
    mail.recipients = {person.email};
    mail.salutation = person.responsavel;
    mail.lines = body;
    if (m_pdf) {
        // The filter is copied so that narrowing it to this person's contracts does not carry over
        // to the next one. All the contracts walked go in, including those that gave no line.
        AlertListFilter all = m_filter;
        all.contracts = QSet<ContractKey>(walked.cbegin(), walked.cend());
        const AlertListRun run = ExportaListas(m_writer, m_sets, m_kinds, all);
        mail.attachments = run.attachments;
        // Errors pile up over the whole run, and the mail still goes out with whatever attachments
        // were made.
        m_errors << run.errors;
    }
    return mail;
}

ManagerMailer::ManagerMailer(QString connectionName, ManagerMailerOptions options)
    : m_connection(std::move(connectionName))
    , m_options(std::move(options))
{
}

// Returns nullopt when the query fails, and an empty vector when it runs but nobody qualifies.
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
            "GestorContrato.DataUEmail, Responsaveis.Email, Responsaveis.EnviaEmail, Responsaveis.FreqEmail, "
            "Responsaveis.DataUEmail "
            "from GestorContrato, Responsaveis "
            "where (GestorContrato.Responsavel = Responsaveis.Responsavel) and (Responsaveis.Email is not null) "
            "and (Responsaveis.EnviaEmail = ?) and (Responsaveis.FreqEmail is not null) "
            "order by GestorContrato.Responsavel, GestorContrato.Ano, GestorContrato.Contrato, GestorContrato.Entidade"));
    if (ok)
        q.addBindValue(QStringLiteral("S"));
    if (!ok || !Database::exec(q)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QVector<ManagerAssignment> rows;
    while (q.next()) {
        ManagerAssignment a;
        // The query gives year, entity, contract, while the key takes year, contract, entity:
        // hence columns 0, 2, 1.
        a.contract = ContractKey::make(q.value(0), q.value(2).toString(), q.value(1).toString());
        a.responsavel = q.value(3).toString();
        a.dataUEmail = q.value(4).toDate();
        a.email = q.value(5).toString();
        a.freqEmail = q.value(7).toInt();
        // Marks personMailed as really read, so that claim() can take an empty date there as a
        // person never mailed and compare it too.
        a.personDateRead = true;
        a.personMailed = q.value(8).toDate();
        rows.append(std::move(a));
    }
    return rows;
}

// Due once strictly more than freqEmail days have passed, or when no date was ever written. With a
// frequency of 7 and a last mail on 1 March, 8 March gives 1 March, which is not later, so the row
// falls due on 9 March.
bool ManagerMailer::isDue(const ManagerAssignment& row, const QDate& today)
{
    return !row.dataUEmail.isValid() || today.addDays(-row.freqEmail) > row.dataUEmail;
}

// Locks the person's row and checks that what was read before still holds. After Yes the group
// stays open for the send and its writes; after Skip it is open too, so the caller must abandon
// it.
ManagerMailer::Claimed ManagerMailer::claim(MailBookkeeping& books, const ManagerAssignment& start,
                                            const QDate& today) const
{
    QVector<QVariantList> person;
    QString error;
    const MailBookkeeping::Claim got = books.claim(
        QStringLiteral("SELECT DATAUEMAIL FROM RESPONSAVEIS WHERE RESPONSAVEL = ? WITH LOCK"), {start.responsavel},
        &person, &error);
    if (got == MailBookkeeping::Claim::Busy)
        return Claimed::Left;
    if (got == MailBookkeeping::Claim::Failed) {
        if (m_options.log)
            m_options.log(QStringLiteral("Erro na reserva do envio de e-mail para o gestor ") + start.responsavel
                          + QStringLiteral(": ") + error);
        return Claimed::Failed;
    }
    // Mailed by another run since this one read him: his date moved.
    if (start.personDateRead && !person.isEmpty() && person.first().value(0).toDate() != start.personMailed)
        return Claimed::Skip;
    if (!m_options.frequencyTest)
        return Claimed::Yes;
    // The gate again, on the date the assignment holds now.
    const ContractKey& key = start.contract;
    const QVariant ano = key.ano ? QVariant(*key.ano) : QVariant(QMetaType(QMetaType::LongLong));
    QVector<QVariantList> assignment;
    // Only a row that is found and no longer due turns the person away; a read that fails or finds
    // nothing leaves the claim standing.
    if (books.read(QStringLiteral("SELECT DATAUEMAIL FROM GESTORCONTRATO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? "
                                  "AND RESPONSAVEL = ?"),
                   {ano, key.contrato, key.entidade, start.responsavel}, &assignment)
        && !assignment.isEmpty()) {
        ManagerAssignment now = start;
        now.dataUEmail = assignment.first().value(0).toDate();
        if (!isDue(now, today))
            return Claimed::Skip;
    }
    return Claimed::Yes;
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

// Needs each person's rows next to one another, as readAssignments() orders them: a person split
// in two would be handled as two groups.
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
    // The index moves in two places, past a row not due or past a whole group. With one person's
    // rows A not due, B due and C not due, A is passed over and one mail covers B and C.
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
        // walked holds the whole group, for finish(); gave holds only the contracts that added
        // lines, and only those get a new date.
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
        // Asked before the claim, so a stop leaves no row locked, and the result keeps what was
        // already sent.
        if (sender.stopped())
            break;
        // Claimed only once there is something to send, so that the row is not held while the
        // lines are gathered.
        const Claimed claimed = claim(books, start, today);
        if (claimed != Claimed::Yes) {
            // Frees the lock a Skip still holds; after the other refusals the group is already
            // closed and this does nothing. A Skip is counted nowhere.
            books.abandonMail();
            if (claimed == Claimed::Failed)
                ++result.failed;
            else if (claimed == Claimed::Left)
                result.left << start.responsavel;
            continue;
        }
        const AlertMail mail = content.finish(start, body, walked);
        const AlertMailOutcome outcome = sender.send(mail);
        if (!outcome.sent) {
            books.abandonMail();
            ++result.failed;
            tell(QStringLiteral("Falha no envio de e-mail para o gestor ") + start.responsavel
                 + (outcome.error.isEmpty() ? QString() : QStringLiteral(": ") + outcome.error));
            continue;
        }
        ++result.sent;
        // The dates wait for the mail to leave: a mail that failed is tried again at the next run,
        // not only when the person's frequency comes round again. They and the log row go in
        // together; each write that did not stay is told by its own message.
        MailWrites writes(books);
        // The writes join the claim's group, still open since before the send, so their commit is
        // also what releases the person's row.
        for (const ContractKey& key : std::as_const(gave))
            writes.note(books.dateAssignment(key, start.responsavel, today),
                        QStringLiteral("Erro modificação de data de envio de email para gestor"));
        // This is the date another run's claim() compares with the one it read earlier, so it must
        // be committed together with the release of the lock.
        writes.note(books.datePerson(start.responsavel, today),
                    QStringLiteral("Erro na gravação de data do envio de email na tabela do gestor"));
        writes.note(books.logSent(Clock::now(), start.email, mail.text()),
                    QStringLiteral("Erro no registro do e-mail enviado para ") + start.email);
        // When the commit fails every message is told, but the mail has left and stays counted as
        // sent.
        for (const QString& failure : writes.commit())
            tell(failure);
    }
    return result;
}
