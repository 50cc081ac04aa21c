/*
 * Builds and sends the digest mails of the alert lists, one for the administrator and one per
 * business unit. Both public senders test the date gate on the settings they were given, then hand
 * each recipient to mailOne, which claims the settings row, locks the list folder, composes the
 * lists and sends them. Once the claim is held, each way out must end it: abandonMail when nothing
 * leaves, or the log and date writes committed in send. The member flags carry what one mail
 * learned to the next and are not reset, so an object serves a single run.
 */
#include "DigestMailer.h"

#include "AlertListFiles.h"
#include "AlertListFolder.h"
#include "AlertListWriter.h"
#include "AlertSelection.h"
#include "MailBookkeeping.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "values/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Stands in the unit field of the administrator's recipient record and so reaches the list filter
// as its unit.
const QString kTodas = QStringLiteral("Todas");
const QString kSubject = QStringLiteral("Quorvane - Lembretes");
const char* const kLogText = "E-mail enviado nessa data com anexos diversos";

// The main program's orders of the kinds: the administrator's exports put the payment-day alerts
// (2) last; the units' exports and every attachment list put them after the programmed payments.
const QVector<int> kAdministratorExports{6, 3, 5, 7, 4, 10, 9, 1, 8, 11, 16, 12, 13, 14, 15, 2};
const QVector<int> kUnitExports{6, 3, 5, 7, 4, 10, 9, 1, 8, 11, 16, 12, 13, 2, 14, 15};
// One attachment order serves both recipients. The administrator's inlined lists end with kind 2,
// while his attachments have 2 before 14 and 15.
const QVector<int>& kAttachments = kUnitExports;

// The relevance scan's order; in these kinds every row counts, solved or not.
const QVector<int> kRelevanceScan{1, 6, 3, 7, 4, 9, 10, 11, 16, 12, 2, 13, 14, 8, 5};
const QSet<int> kSolvedCount{7, 14, 8, 5};
// This kind needs geraApostilamento besides its tick, and it is absent from the relevance scan.
constexpr int kApostilles = 15;

// Looks the number up in the shared kind table; a number that no kind carries gives nullopt, which
// the callers pass over.
std::optional<AlertListKind> kindOfNumber(int number)
{
    for (const AlertListKindInfo& info : alertListKinds())
        if (info.mailKind == number)
            return info.kind;
    return std::nullopt;
}

// A missing, closed or empty dataset gives null, so its kind is not exported at all and leaves no
// list in the emptied folder.
const Dataset* filled(const AlertDatasets& sets, AlertListKind kind)
{
    const Dataset* rows = alertListDataset(sets, kind);
    return rows && rows->isOpen() && !rows->isEmpty() ? rows : nullptr;
}

} // namespace

// A filled error overrides everything else: the caller then discards the lines and attachments
// gathered so far.
struct DigestMailer::Composed {
    QStringList lines;          // the lists' blocks for the body
    QStringList attachments;
    int rowsListed = 0;
    QString error;              // a list that could not be written: nothing is sent
};

DigestMailer::DigestMailer(QString connectionName, DigestMailerOptions options)
    : m_connection(std::move(connectionName))
    , m_options(std::move(options))
{
}

// Defined here because the header only forward-declares MailBookkeeping, and the unique_ptr needs
// the complete type to destroy it.
DigestMailer::~DigestMailer() = default;

// The main program logs the text with a line break whatever its file type; the alerts program logs
// it only for file type "P", the one it attaches.
QString DigestMailer::logText() const
{
    if (m_options.mainProgram)
        return u(kLogText) + QStringLiteral("\r\n");
    return m_options.fileType == QLatin1String("P") ? u(kLogText) : QString();
}

std::optional<QVector<UnitManager>> DigestMailer::readUnits(QString* error) const
{
    // The false argument keeps Qt from opening the connection here, so the caller must have opened
    // it already.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ok = q.prepare(QStringLiteral("select Gerente, EmailGestor, Unidade From UnidadeNegocio "
                                             "where (EnviaEmailGestor = ?) and (EmailGestor is not null) order By gerente"));
    if (ok)
        q.addBindValue(QStringLiteral("S"));
    if (!ok || !Database::exec(q)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QVector<UnitManager> units;
    while (q.next())
        units.append(UnitManager{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    // An empty vector means that no manager asked for mails; nullopt is kept for a query that
    // failed.
    return units;
}

// Stops at the first row that counts. A kind whose dataset is missing or closed, or has no
// UNIDADENEGOCIO column, cannot make the unit relevant, and the unit's name must match exactly.
bool DigestMailer::unitRelevant(const AlertDatasets& sets, const QSet<int>& kinds, const QString& unit)
{
    for (int number : kRelevanceScan) {
        if (!kinds.contains(number))
            continue;
        const std::optional<AlertListKind> kind = kindOfNumber(number);
        const Dataset* rows = kind ? alertListDataset(sets, *kind) : nullptr;
        if (!rows || !rows->isOpen())
            continue;
        const int unitAt = rows->fieldIndex(QStringLiteral("UNIDADENEGOCIO"));
        const int solvedAt = rows->fieldIndex(QStringLiteral("SOLUCIONADO"));
        if (unitAt < 0)
            continue;
        // Without a SOLUCIONADO column every row counts. With one, a row marked "S" is passed over
        // in kind 6 but still counts in kind 7, which is in kSolvedCount.
        const bool skipsSolved = !kSolvedCount.contains(number) && solvedAt >= 0;
        for (int r = 0; r < rows->recordCount(); ++r) {
            if (skipsSolved && rows->value(r, solvedAt).toString() == QLatin1String("S"))
                continue;
            if (rows->value(r, unitAt).toString() == unit)
                return true;
        }
    }
    return false;
}

DigestMailer::Composed DigestMailer::compose(const AlertDatasets& sets, const QString& unit, bool administrator) const
{
    Composed out;
    const QString folder = m_options.folder.isEmpty() ? AlertListFolder::path() : m_options.folder;
    AlertListFilter filter;
    filter.unit = unit;

    if (!m_options.mainProgram) {
        const bool pdf = m_options.fileType == QLatin1String("P");
        // Set in this branch only; the main program's lists keep the filter's default.
        filter.includeSolved = m_options.includeSolved;
        const AlertListRun run =
            ExportaListas(AlertListWriter(folder, pdf), sets, alertsProgramListKinds(m_options.geraApostilamento), filter);
        out.lines = run.mailLines;
        out.rowsListed = run.rowsListed;
        if (pdf)
            out.attachments = run.attachments;
        // One failed list is enough to fill the error and stop the mail, even when other lists
        // were written.
        out.error = run.errors.join(QLatin1Char('\n'));
        return out;
    }

    // The main program's lists of the last digest are left in the folder for the user: each digest
    // starts from an empty one.
    QString error;
    if (m_options.folder.isEmpty()) {
        AlertListFolder::PreparaPastaLembretes(&error);
    } else {
        // Emptying matters beyond tidiness: the attachment loop below takes any list it finds on
        // disk, so a leftover that is not rewritten this time would go out with the new mail.
        // Hence a failure here ends the digest.
        QStringList failures = ExcluirArquivos(folder);
        if (!QDir().mkpath(folder))
            failures << QStringLiteral("Não consegui criar a pasta ") + QDir::toNativeSeparators(folder);
        error = failures.join(QLatin1Char('\n'));
    }
    if (!error.isEmpty()) {
        out.error = error;
        return out;
    }
    // The two programs default differently: here anything but "T" gives PDF, while in the alerts
    // program anything but "P" gives text.
    const bool text = m_options.fileType == QLatin1String("T");
    const AlertListWriter writer(folder, !text);
    // With 15 ticked and geraApostilamento off, 15 is refused; any other number needs only its
    // tick.
    auto asked = [this](int number) {
        return m_options.kinds.contains(number) && (number != kApostilles || m_options.geraApostilamento);
    };
    for (int number : administrator ? kAdministratorExports : kUnitExports) {
        const std::optional<AlertListKind> kind = kindOfNumber(number);
        const Dataset* rows = kind && asked(number) ? filled(sets, *kind) : nullptr;
        if (!rows)
            continue;
        const AlertListResult result = writer.exportKind(*kind, *rows, filter);
        out.lines << result.mailLines;
        out.rowsListed += result.rowsListed;
        // The first list that fails ends the export, and the attachments are not gathered.
        if (!result.ok()) {
            out.error = result.error;
            return out;
        }
    }
    if (m_options.attachLists) {
        for (int number : kAttachments) {
            const std::optional<AlertListKind> kind = kindOfNumber(number);
            if (!kind || !asked(number))
                continue;
            // The path must follow the format the writer was given above, or the existence test
            // would look for the wrong file.
            const QString path = text ? writer.textPath(*kind) : writer.pdfPath(*kind);
            if (QFileInfo::exists(path))
                out.attachments << path;
        }
    }
    return out;
}

// Created by the first claim and then reused. Claim, release and writes of a mail must go through
// this one object, since it holds the claim.
MailBookkeeping& DigestMailer::books()
{
    if (!m_books)
        m_books = std::make_unique<MailBookkeeping>(m_connection);
    return *m_books;
}

bool DigestMailer::claim(const MailRunSettings& settings, bool administrator, const QDate& today)
{
    QVector<QVariantList> row;
    QString error;
    // Both statements lock CONFIGURA and differ only in the date column read, so the date tested
    // below is the one stored now, not the one the settings were loaded with.
    const MailBookkeeping::Claim got =
        books().claim(administrator ? QStringLiteral("SELECT DATAUEMAIL FROM CONFIGURA WITH LOCK")
                                    : QStringLiteral("SELECT DATAUEMAILG FROM CONFIGURA WITH LOCK"),
                      {}, &row, &error);
    if (got == MailBookkeeping::Claim::Failed && m_options.tell)
        m_options.tell((administrator ? QStringLiteral("Erro na reserva do envio de e-mail para o administrador: ")
                                      : QStringLiteral("Erro na reserva do envio de e-mail para os gerentes: "))
                       + error);
    if (got != MailBookkeeping::Claim::Held) {
        // Only a busy row marks the digest as left to another run; a failed claim is told to the
        // user and leaves the flags alone.
        if (got == MailBookkeeping::Claim::Busy)
            (administrator ? m_administratorLeft : m_unitsLeft) = true;
        return false;
    }
    // This run's own date does not close the unit managers' digest to the units still to come.
    if (!administrator && m_unitsDated)
        return true;
    // No row, an empty row and a null column all become a null date, and the gate decides on that.
    const QDate last = row.isEmpty() || row.first().value(0).isNull() ? QDate() : row.first().value(0).toDate();
    const bool due = administrator ? MailRunGates::digestDue(settings.frequenciaAdmin, last, today)
                                   : MailRunGates::digestDue(settings.frequenciaGerente, last, today);
    // The senders already found the digest due on the settings' date, so a refusal here means that
    // the stored date has moved since. For the units this ends the whole loop, not just this mail.
    if (!due) {
        books().abandonMail();
        if (!administrator)
            m_unitsTaken = true;
    }
    return due;
}

// Must be called with the claim held, and ends it on both paths. The result tells whether the mail
// left, not whether its bookkeeping went in.
bool DigestMailer::send(AlertMail mail, const QString& address, AlertMailSender& sender, bool administrator,
                       const QDate& today)
{
    mail.recipients = {address};
    const AlertMailOutcome outcome = sender.send(mail);
    if (!outcome.sent) {
        // The date stays as it was, so the digest remains due.
        books().abandonMail();
        // The main program's sender has told the user already.
        if (!m_options.mainProgram && m_options.tell)
            m_options.tell(
                u(administrator ? "Falha de conexão para envio de email" : "Falha de conexão com servidor de email"));
        return false;
    }
    // The log row and the digest's date go in with the claim. A mail that left counts even when its
    // log row does not go in: its date moves, so that the recipient is not mailed the same lists
    // again at the next run.
    const QString logFailure = u(administrator ? "Erro na gravação na tabela de envios de email"
                                               : "Erro na gravação na tabela de envio de email para gerentes");
    // This text is also a key: it is looked up among the failures after the commit to learn
    // whether the date went in, so it must stay distinct from the log row's text.
    const QString dateFailure = u(administrator ? "Erro na gravação da data último email enviado - geral"
                                                : "Erro na gravação da data último email para gerentes");
    MailWrites writes(books());
    writes.note(books().logSent(Clock::now(), address, logText()), logFailure);
    const MailBookkeeping::Digest digest =
        administrator ? MailBookkeeping::Digest::Administrator : MailBookkeeping::Digest::Units;
    writes.note(books().dateDigest(digest, today), dateFailure);
    const QStringList failures = writes.commit();
    // A unit digest whose date failed leaves the flag unset, so the next unit's claim checks the
    // stored date again.
    if (!failures.contains(dateFailure))
        (administrator ? m_administratorDated : m_unitsDated) = true;
    if (m_options.tell)
        for (const QString& failure : failures)
            m_options.tell(failure);
    return true;
}

// Three results: true for a mail that left, false for one the transport refused, nullopt for one
// never tried. Callers count only the first two.
std::optional<bool> DigestMailer::mailOne(const MailRunSettings& settings, const AlertDatasets& sets,
                                          const UnitManager& to, AlertMailSender& sender, bool administrator,
                                          const QDate& today)
{
    // The claim comes first: a digest that another run is sending is left to it within the
    // claim's wait, not after the folder's, which that run holds as long as its send lasts.
    if (!claim(settings, administrator, today))
        return std::nullopt;
    // The lists are written, attached and sent under the folder's lock, so that the other program
    // neither empties the folder nor rewrites a list in between.
    const AlertListFolderLock lock(m_options.lockWaitMs);
    if (!lock.isLocked()) {
        books().abandonMail();
        if (m_options.tell)
            m_options.tell(lock.errorText());
        return std::nullopt;
    }
    const Composed lists = compose(sets, to.unidade, administrator);
    if (!lists.error.isEmpty()) {
        books().abandonMail();
        // A list that cannot be written stops this mail only: what was written is not sent half.
        if (m_options.tell)
            m_options.tell(lists.error);
        return std::nullopt;
    }
    AlertMail mail;
    mail.salutation = to.gerente;
    if (m_options.mainProgram) {
        // What counts as empty follows how the lists travel: no file to attach, or no line to
        // inline. The closing lines are added afterwards, so they cannot make an empty digest look
        // filled.
        if (m_options.attachLists ? lists.attachments.isEmpty() : lists.lines.isEmpty()) {
            books().abandonMail();
            return std::nullopt;
        }
        mail.subject = kSubject;
        if (!m_options.attachLists)
            mail.lines = lists.lines;
        mail.lines << QStringLiteral(" ");
        if (m_options.signature)
            mail.lines << *m_options.signature;
        mail.lines << QStringLiteral(" ") << QStringLiteral("[E-mail gerado automaticamente pelo sistema de Quorvane]");
    } else {
        // The alerts program judges by rows listed, so a digest without rows is dropped even if
        // the export returned lines.
        if (lists.rowsListed == 0) {
            books().abandonMail();
            return std::nullopt;
        }
        mail.lines = lists.lines;
    }
    mail.attachments = lists.attachments;
    return send(std::move(mail), to.email, sender, administrator, today);
}

MailerTally DigestMailer::EnviaEmailAdmin(const MailRunSettings& settings, const AlertDatasets& sets,
                                          AlertMailSender& sender, const QDate& today)
{
    MailerTally tally;
    // A cheap first check that spares the lock when nothing is due; claim repeats it on the stored
    // date.
    if (!settings.enviaEmailAdmin || !MailRunGates::digestDue(settings.frequenciaAdmin, settings.dataUEmail, today))
        return tally;
    if (sender.stopped())
        return tally;
    // The administrator is treated as a unit manager, so mailOne serves both digests.
    const UnitManager administrator{QStringLiteral("Administrador"), settings.emailAdmi.trimmed(), kTodas};
    // A digest that was not tried raises neither count, and is named as left only if another run
    // held the row.
    if (const std::optional<bool> sent = mailOne(settings, sets, administrator, sender, true, today))
        ++(*sent ? tally.sent : tally.failed);
    else if (m_administratorLeft)
        tally.left << administrator.gerente;
    return tally;
}

MailerTally DigestMailer::EnviaEmailGerente(const MailRunSettings& settings, const AlertDatasets& sets,
                                            AlertMailSender& sender, const QDate& today)
{
    MailerTally tally;
    if (!settings.enviaEmailGerente
        || !MailRunGates::digestDue(settings.frequenciaGerente, settings.dataUEmailG, today))
        return tally;
    QString error;
    const std::optional<QVector<UnitManager>> units = readUnits(&error);
    if (!units) {
        if (m_options.tell)
            m_options.tell(QStringLiteral("Seleção de unidades do gerente"));
        return tally;
    }
    const auto leave = [&tally](const UnitManager& unit) {
        tally.left << unit.gerente + QStringLiteral(" (") + unit.unidade + QLatin1Char(')');
    };
    for (const UnitManager& unit : *units) {
        // Tested before the claim, so a unit without relevant rows takes no lock and is not listed
        // as left. The alerts program learns that a unit is empty only after composing its lists.
        if (m_options.mainProgram && !unitRelevant(sets, m_options.kinds, unit.unidade))
            continue;
        // Another run is sending this day's unit digests: each is its to send.
        if (m_unitsLeft) {
            leave(unit);
            continue;
        }
        // Another run has sent this day's unit digests, or the transport was given up.
        if (m_unitsTaken || sender.stopped())
            break;
        // With units A, B and C, if A is sent and B finds the row busy, sent is 1 and B is noted
        // as left here; C is then noted at the top of the loop without another claim.
        if (const std::optional<bool> sent = mailOne(settings, sets, unit, sender, false, today))
            ++(*sent ? tally.sent : tally.failed);
        else if (m_unitsLeft)
            leave(unit);
    }
    return tally;
}
