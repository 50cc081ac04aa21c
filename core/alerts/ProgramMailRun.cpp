/*
 * Carries out one mail run for either program. The gate dates are read afresh, a plan is made from
 * them, and the managers, contacts and digests mailers are wrapped as steps that runMailRun is
 * given together with the plan. The steps share one StoppingSender, so failures in a row are
 * counted across mailers, and the managers and contacts steps share one lazily read set of
 * contract figures. The steps capture locals of runProgramMailRun by reference and so must not
 * outlive that call.
 */
#include "ProgramMailRun.h"

#include "AlertBlocks.h"
#include "AlertListFolder.h"
#include "AlertListWriter.h"
#include "ContactMailer.h"
#include "DigestMailer.h"
#include "MailBookkeeping.h"
#include "ManagerMailer.h"

#include "db/SqlExec.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QSet<int> everyKind()
{
    QSet<int> all;
    for (int k = 1; k <= 16; ++k)
        all.insert(k);
    return all;
}

// The contracts' figures are read once per run and only when a mailer needs them.
class FiguresOnce {
public:
    // Keeps a reference to the inputs, which must outlive this object.
    explicit FiguresOnce(const ProgramMailRunInputs& in)
        : m_in(in)
    {
    }
    const ContractBlockFigures& get()
    {
        // A failed read is remembered too, as default figures: the error is told once, and later
        // calls get those figures without another query.
        if (!m_figures) {
            QString error;
            // The false keeps Qt from opening a closed connection here.
            auto read = ContractBlockFigures::read(QSqlDatabase::database(m_in.connectionName, false), m_in.today, &error);
            if (!read && m_in.tell)
                m_in.tell(QStringLiteral("Erro na leitura dos valores dos contratos: ") + error);
            m_figures = read.value_or(ContractBlockFigures());
        }
        return *m_figures;
    }

private:
    const ProgramMailRunInputs& m_in;
    std::optional<ContractBlockFigures> m_figures;
};

MailerTally managersOfMain(const ProgramMailRunInputs& in, AlertMailSender& sender, const QSet<int>& kinds,
                           FiguresOnce& figures, const ManagerMailerOptions& options)
{
    // The figures are fetched before any assignment is looked at, so they are read even when no
    // manager turns out to be due.
    ContractAlertBlocks content(in.sets, kinds, figures.get(), in.greeting, in.signature);
    const ManagerMailerRun run = ManagerMailer(in.connectionName, options).enviaemailgestor(content, sender, in.today);
    return {run.sent, run.failed, run.left};
}

MailerTally managersOfAlerts(const ProgramMailRunInputs& in, AlertMailSender& sender,
                             const ManagerMailerOptions& options)
{
    // With PDF lists the files are written into the shared folder and attached from it: the folder
    // is held until the last manager's mail has left. Lists in the body write no file and leave
    // the folder to the other program.
    const bool pdf = in.fileType == QLatin1String("P");
    // Declared before the writer and the content, so it is destroyed after them and the folder
    // stays held until this function returns.
    std::optional<AlertListFolderLock> lock;
    if (pdf)
        lock.emplace(in.folderLockWaitMs);
    // Without the folder no manager is mailed in this run: the reason is told and an empty tally
    // goes back. An unset lock means the lists go in the body and nothing had to be waited for.
    if (lock && !lock->isLocked()) {
        if (in.tell)
            in.tell(lock->errorText());
        return {};
    }
    // The content keeps a reference to this writer, so the writer has to be declared first.
    const AlertListWriter writer(in.listFolder.isEmpty() ? AlertListFolder::path() : in.listFolder, pdf);
    AlertListFilter filter;
    filter.includeSolved = in.includeSolved;
    ContractAlertLists content(writer, pdf, in.sets, alertsProgramListKinds(in.geraApostilamento), filter);
    const ManagerMailerRun run = ManagerMailer(in.connectionName, options).enviaemailgestor(content, sender, in.today);
    if (in.tell)
        for (const QString& error : content.errors())
            in.tell(error);
    return {run.sent, run.failed, run.left};
}

// The program's sender, counting the mails its transport failed in a row: at the limit the run
// stops trying, says why once, and leaves the rest to the next run.
class StoppingSender : public AlertMailSender {
public:
    StoppingSender(AlertMailSender& inner, int limit, std::function<void(const QString&)> tell)
        : m_inner(inner)
        , m_limit(limit)
        , m_tell(std::move(tell))
    {
    }

    AlertMailOutcome send(const AlertMail& mail) override
    {
        // Once stopped, mails are answered as not tried without reaching the inner sender.
        if (m_stopped) {
            AlertMailOutcome outcome;
            outcome.notTried = true;
            return outcome;
        }
        const AlertMailOutcome outcome = m_inner.send(mail);
        // Only a mail that left resets the count; one that was not tried leaves it as it is. With
        // a limit of 3, fail, fail, sent, fail stands at 1, while fail, fail, fail stops the run.
        // The mail that reaches the limit still returns its own failure. A limit of 0 or less
        // counts but does not stop.
        if (outcome.sent)
            m_inARow = 0;
        else if (!outcome.notTried && ++m_inARow >= m_limit && m_limit > 0) {
            m_stopped = true;
            if (m_tell)
                m_tell(transportStopText(m_inARow, outcome.error));
        }
        return outcome;
    }
    // The inner sender can also have given up by itself, so either one ends the run.
    bool stopped() const override { return m_stopped || m_inner.stopped(); }

private:
    AlertMailSender& m_inner;
    int m_limit;
    std::function<void(const QString&)> m_tell;
    int m_inARow = 0;
    bool m_stopped = false;
};

// The gates' dates as the database holds them now: another run, session or program may have
// mailed since the settings were read.
void readGateDates(const QString& connectionName, MailRunSettings& settings)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // When the query fails or the table has no row, the dates the caller passed stay in force.
    if (!Database::exec(q, QStringLiteral("SELECT FIRST 1 DATAUEMAIL, DATAUEMAILG FROM CONFIGURA")) || !q.next())
        return;
    // A null column clears the caller's date instead of leaving the older one standing.
    settings.dataUEmail = q.value(0).isNull() ? QDate() : q.value(0).toDate();
    settings.dataUEmailG = q.value(1).isNull() ? QDate() : q.value(1).toDate();
}

} // namespace

QString leftToAnotherRunText(const QStringList& recipients)
{
    // Singular and plural differ in more than the number, hence two whole sentences. An empty list
    // would give "0 deixados", so the caller checks for that first.
    const QString text = recipients.size() == 1
                             ? QStringLiteral("Envio de e-mails: 1 deixado para outra execução, que já o estava enviando: ")
                             : QStringLiteral("Envio de e-mails: %1 deixados para outra execução, que já os estava "
                                              "enviando: ").arg(recipients.size());
    return text + recipients.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString transportStopText(int failures, const QString& lastError)
{
    QString text = QStringLiteral("Envio de e-mails interrompido: %1 envios seguidos falharam. "
                                  "Os e-mails que faltam serão enviados na próxima verificação.")
                       .arg(failures);
    if (!lastError.isEmpty())
        text += QStringLiteral(" Último erro: ") + lastError;
    return text;
}

MailRunResult runProgramMailRun(const ProgramMailRunInputs& given)
{
    // A copy, so that the fresh gate dates can be put in; its sender member is a reference and
    // still names the caller's sender.
    ProgramMailRunInputs in = given;
    // Has to come before planMailRun, which would otherwise decide on the dates the caller read
    // earlier.
    readGateDates(in.connectionName, in.settings);
    StoppingSender sender(given.sender, in.stopAfterFailures, in.tell);
    const MailRunPlan plan = planMailRun(in.settings, in.gates, in.today);
    // Only an absent choice means every kind; an empty set stays empty and ticks none.
    const QSet<int> kinds = in.tickedKinds.value_or(everyKind());
    FiguresOnce figures(in);

    MailRunSteps steps;
    steps.online = in.online;
    steps.managers = [&]() {
        ManagerMailerOptions options;
        options.frequencyTest = in.managersFrequencyTest;
        options.log = in.tell;
        return in.mainProgram() ? managersOfMain(in, sender, kinds, figures, options)
                                 : managersOfAlerts(in, sender, options);
    };
    steps.contacts = [&]() {
        ContactMailerOptions options;
        if (in.mainProgram()) {
            // Ticked kinds, subject and closing are set for the main program alone; the alerts
            // program keeps the defaults of ContactMailerOptions.
            options.runSwitches = kinds;
            options.subject = QStringLiteral("Quorvane - Lembretes");
            options.closing = reminderMailClosing(in.signature);
        }
        options.includeSolved = in.includeSolved;
        options.log = in.tell;
        const ContactMailerRun run =
            ContactMailer(in.connectionName, options).enviaemailcontato(in.sets, figures.get(), sender, in.today);
        return MailerTally{run.sent, run.failed, run.left};
    };
    DigestMailerOptions digestOptions;
    digestOptions.mainProgram = in.mainProgram();
    digestOptions.kinds = kinds;
    digestOptions.attachLists = in.attachLists;
    digestOptions.fileType = in.fileType;
    digestOptions.geraApostilamento = in.geraApostilamento;
    digestOptions.includeSolved = in.includeSolved;
    digestOptions.signature = in.signature;
    digestOptions.folder = in.listFolder;
    digestOptions.lockWaitMs = in.folderLockWaitMs;
    digestOptions.tell = in.tell;
    // One object serves both digest steps and both date steps below, since administratorDated and
    // unitsDated are asked of the same mailer that did the sending.
    DigestMailer digests(in.connectionName, digestOptions);
    steps.administrator = [&]() { return digests.EnviaEmailAdmin(in.settings, in.sets, sender, in.today); };
    steps.units = [&]() { return digests.EnviaEmailGerente(in.settings, in.sets, sender, in.today); };

    // The digests date their gates themselves, each with the mail that left.
    steps.writeAdministratorDate = [&digests] { return digests.administratorDated(); };
    steps.writeUnitsDate = [&digests] { return digests.unitsDated(); };
    steps.stopped = [&sender] { return sender.stopped(); };

    MailRunResult result = runMailRun(plan, steps);
    if (!result.stopMessage.isEmpty() && in.tell)
        in.tell(result.stopMessage);
    // Told after the stop message, and also when the run was stopped.
    if (!result.left().isEmpty() && in.tell)
        in.tell(leftToAnotherRunText(result.left()));
    return result;
}
