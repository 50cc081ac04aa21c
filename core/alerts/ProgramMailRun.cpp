#include "ProgramMailRun.h"

#include "AlertBlocks.h"
#include "AlertListFolder.h"
#include "AlertListWriter.h"
#include "ContactMailer.h"
#include "DigestMailer.h"
#include "MailBookkeeping.h"
#include "ManagerMailer.h"

#include <QSqlDatabase>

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
    explicit FiguresOnce(const ProgramMailRunInputs& in)
        : m_in(in)
    {
    }
    const ContractBlockFigures& get()
    {
        if (!m_figures) {
            QString error;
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

MailerTally managersOfMain(const ProgramMailRunInputs& in, const QSet<int>& kinds, FiguresOnce& figures,
                           const ManagerMailerOptions& options)
{
    ContractAlertBlocks content(in.sets, kinds, figures.get(), in.greeting, in.signature);
    const ManagerMailerRun run = ManagerMailer(in.connectionName, options).enviaemailgestor(content, in.sender, in.today);
    return {run.sent, run.failed};
}

MailerTally managersOfAlerts(const ProgramMailRunInputs& in, const ManagerMailerOptions& options)
{
    // The lists are written into the shared folder and attached from it: the folder is held until
    // the last manager's mail has left.
    const AlertListFolderLock lock(in.folderLockWaitMs);
    if (!lock.isLocked()) {
        if (in.tell)
            in.tell(lock.errorText());
        return {};
    }
    const bool pdf = in.fileType == QLatin1String("P");
    const AlertListWriter writer(in.listFolder.isEmpty() ? AlertListFolder::path() : in.listFolder, pdf);
    AlertListFilter filter;
    filter.includeSolved = in.includeSolved;
    ContractAlertLists content(writer, pdf, in.sets, alertsProgramListKinds(in.geraApostilamento), filter);
    const ManagerMailerRun run = ManagerMailer(in.connectionName, options).enviaemailgestor(content, in.sender, in.today);
    if (in.tell)
        for (const QString& error : content.errors())
            in.tell(error);
    return {run.sent, run.failed};
}

} // namespace

MailRunResult runProgramMailRun(const ProgramMailRunInputs& in)
{
    const MailRunPlan plan = planMailRun(in.settings, in.gates, in.today);
    const QSet<int> kinds = in.tickedKinds.value_or(everyKind());
    FiguresOnce figures(in);

    MailRunSteps steps;
    steps.online = in.online;
    steps.managers = [&]() {
        ManagerMailerOptions options;
        options.frequencyTest = in.managersFrequencyTest;
        options.log = in.tell;
        return in.mainProgram() ? managersOfMain(in, kinds, figures, options) : managersOfAlerts(in, options);
    };
    steps.contacts = [&]() {
        ContactMailerOptions options;
        if (in.mainProgram()) {
            options.runSwitches = kinds;
            options.subject = QStringLiteral("Quorvane - Lembretes");
            options.closing = reminderMailClosing(in.signature);
        }
        options.includeSolved = in.includeSolved;
        options.log = in.tell;
        const ContactMailerRun run =
            ContactMailer(in.connectionName, options).enviaemailcontato(in.sets, figures.get(), in.sender, in.today);
        return MailerTally{run.sent, run.failed};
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
    DigestMailer digests(in.connectionName, digestOptions);
    steps.administrator = [&]() { return digests.EnviaEmailAdmin(in.settings, in.sets, in.sender, in.today); };
    steps.units = [&]() { return digests.EnviaEmailGerente(in.settings, in.sets, in.sender, in.today); };

    MailBookkeeping books(in.connectionName);
    auto writeDate = [&](MailBookkeeping::Digest digest, const char* failure) {
        QString error;
        const bool ok = books.dateDigest(digest, in.today, &error);
        if (!ok && in.tell)
            in.tell(QString::fromUtf8(failure));
        return ok;
    };
    steps.writeAdministratorDate = [&]() {
        return writeDate(MailBookkeeping::Digest::Administrator, "Erro na gravação da data último email enviado - geral");
    };
    steps.writeUnitsDate = [&]() {
        return writeDate(MailBookkeeping::Digest::Units, "Erro na gravação da data último email para gerentes");
    };

    MailRunResult result = runMailRun(plan, steps);
    if (!result.stopMessage.isEmpty() && in.tell)
        in.tell(result.stopMessage);
    return result;
}
