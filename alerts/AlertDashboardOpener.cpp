/*
 * Connects the alert dashboard to the main window. mainWindowDashboardHooks wraps the main
 * window's actions in callbacks, makeMainDashboard adds the alert lists and builds the window, and
 * the opener registered as TForm26 runs it modally. The mail hook gathers the settings row, the
 * copies taken by the dashboard and the ticked kinds into one set of inputs, and its answer
 * decides whether the dashboard closes.
 */
#include "AlertDashboardOpener.h"

#include "AlertCommands.h"
#include "ContractPage.h"
#include "MainWindow.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "startup/SharedState.h"
#include "Prompter.h"
#include "alerts/ProgramMailRun.h"
#include "mail/MainAlertMailSender.h"
#include "mail/MainMail.h"
#include "rtf/RichText.h"
#include "values/Clock.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// The settings row as the mail run's gates read it.
QSqlRecord recordOf(const Dataset& row)
{
    // Fields are copied by name from the row the dataset stands on, so the caller moves it to the
    // wanted row first.
    QSqlRecord record;
    for (const Field& f : row.fields()) {
        QSqlField field(f.name);
        field.setValue(row.value(f.name));
        record.append(field);
    }
    return record;
}

// "Enviar E-mail": the mail run with the main program's options, the kinds ticked on the panel and
// the settings the window copied when it was shown. The window closes afterwards unless the run
// stopped for want of the administrator's address.
bool runMainMailRun(MainWindow& main, AlertMailSender* sender, const QVector<int>& assinalados,
                    const DashboardMailCopies& copies)
{
    Session& session = main.session();
    SharedState& s = session.state;
    Dataset* cfg = session.DM2()->dataset(QStringLiteral("TblConfigura"));
    MainMail mail(s, *session.DM2(), session.prompter());
    MainAlertMailSender mainSender(s, mail);
    // A given sender takes the place of mainSender, which is built either way and lives until this
    // function returns, after the run is over.
    ProgramMailRunInputs in(sender ? *sender : static_cast<AlertMailSender&>(mainSender));
    in.connectionName = session.DM()->connectionName();
    in.gates = MailRunGateOptions::main(s.UsuarioTipo);
    if (cfg && cfg->isOpen() && !cfg->isEmpty()) {
        cfg->first();
        in.settings = MailRunSettings::fromRecord(recordOf(*cfg));
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        const QString greeting = cfg->asString(QStringLiteral("TEXTOEMAIL"));
        if (!greeting.isEmpty())
            in.greeting = greeting.split(lineBreak);
        const QString signature = cfg->asString(QStringLiteral("ASSINATURA"));
        if (!signature.isEmpty())
            in.signature = RichtToStr(signature);
    }
    // Set after the block above so that the copies win over whatever the row gave. A change saved
    // to these four while the dashboard is open does not reach this run.
    in.settings.emailAdmi = copies.emailAdmi;
    in.settings.frequenciaEmail = copies.frequenciaEmail;
    in.settings.frequenciaAdmin = copies.frequenciaAdmin;
    in.settings.frequenciaGerente = copies.frequenciaGerente;
    in.today = Clock::today();
    in.sets = contractModuleLists(*session.DM(), *session.DM2(), main.alerts().qRegistro());
    // Positions count from 0 and kinds from 1: with positions 0 and 14 ticked the set holds kinds
    // 1 and 15.
    QSet<int> ticked;
    for (int k = 0; k < assinalados.size(); ++k)
        if (assinalados[k] == 1)
            ticked.insert(k + 1);
    in.tickedKinds = ticked;
    in.attachLists = s.ConfigEnviaAnexo == QLatin1String("S");
    in.fileType = s.ConfigTipoArqEnvia;
    in.geraApostilamento = s.ConfigGeraApostilamento == QLatin1String("S");
    in.tell = [&session](const QString& text) {
        if (Prompter* p = session.prompter())
            p->information(text);
    };
    const MailRunResult result = runProgramMailRun(in);
    // True lets the dashboard close. A run stopped with another message also returns true; the
    // missing address keeps the window open.
    return result.stopMessage != QString::fromUtf8(MissingAdministratorAddress);
}

} // namespace

// The main program's side of the dashboard: the contract in hand, the statement mail and the mail
// settings go through the main window, as from its own menu.
AlertDashboardWindow::Hooks mainWindowDashboardHooks(MainWindow& main, AlertMailSender* sender)
{
    // The callbacks hold the main window by reference and the sender as a bare pointer, so both
    // must outlive the dashboard.
    AlertDashboardWindow::Hooks hooks;
    hooks.showContract = [&main] { main.MostraContrato(); };
    hooks.sendStatement = [&main] {
        // The contract key was put into the shared state by the dashboard; tblRegistros is moved
        // to it before the pages' M16 runs.
        const SharedState& s = main.state();
        if (Dataset* contracts = main.session().DM()->dataset(QStringLiteral("tblRegistros")))
            contracts->locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")},
                              {s.AnoAtual, s.ContratoAtual, s.EntidadeAtual});
        if (ContractPages* pages = main.contractPages())
            pages->M16();
    };
    hooks.openMailSettings = [&main] { main.openWindow(QStringLiteral("TForm91")); };
    hooks.mailRun = [&main, sender](const QVector<int>& assinalados, const DashboardMailCopies& copies) {
        return runMainMailRun(main, sender, assinalados, copies);
    };
    if (ContractPages* pages = main.contractPages())
        hooks.openRunner = pages->openRunner;
    return hooks;
}

std::unique_ptr<AlertDashboardWindow> makeMainDashboard(MainWindow& main)
{
    Session& session = main.session();
    return std::make_unique<AlertDashboardWindow>(
        session, contractModuleLists(*session.DM(), *session.DM2(), main.alerts().qRegistro()),
        mainWindowDashboardHooks(main), &main);
}

void registerAlertDashboard(WindowRegistry& registry)
{
    registry.setOpener(QStringLiteral("TForm26"), [](WindowContext& c) {
        auto* main = qobject_cast<MainWindow*>(c.owner);
        if (!main)
            return;
        // Comes before the dashboard is built, because the lists are taken at construction.
        main->alerts().awaitStartupAlerts();
        makeMainDashboard(*main)->exec();
    });
}
