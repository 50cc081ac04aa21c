#include "VerificaAlertas.h"

#include "alerts/AlertSelection.h"
#include "alerts/AlertsDataModule.h"
#include "alerts/ProgramMailRun.h"
#include "db/SqlExec.h"
#include "mail/Connectivity.h"
#include "mail/MailDispatcher.h"
#include "values/Clock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <exception>

namespace {

// ALERTAPAGTO is emptied at every pass, committed at once whatever follows.
bool emptyPaymentAlerts(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    bool ok = db.transaction();
    QSqlQuery q(db);
    ok = ok && Database::exec(q, QStringLiteral("Delete From AlertaPagto"));
    ok = ok && db.commit();
    if (!ok)
        db.rollback();
    return ok;
}

// The gates' columns as the settings row holds them now: another program may have mailed since
// the database was opened.
MailRunSettings currentMailRunSettings(const QString& connectionName)
{
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select first 1 * from CONFIGURA")) && q.next())
        return MailRunSettings::fromRecord(q.record());
    return {};
}

} // namespace

VerificaAlertas::VerificaAlertas(Options options)
    : m_options(std::move(options))
{
}

QString VerificaAlertas::registeredText(int q)
{
    return QStringLiteral("Registradss ") + QString::number(q) + QStringLiteral(" ações para envio de email!");
}

void VerificaAlertas::run(AlertPassContext& context)
{
    const QDate today = Clock::today();
    AlertsDataModule& dm = context.dm;
    const QString connection = dm.connectionName();

    AlertSelectionOptions options;
    options.suspendedList = false;
    options.renewalsByEndDate = true;
    options.log = context.log;
    const AlertDatasets lists = dm.alertLists();
    AlertSelection selection(lists, connection, options);

    // Thresholds read at this pass, MANTEMAVISO as stored. A database without a settings row has
    // no lists (the walk does not bring one here); its payment days and renewals count from today.
    AlertThresholds thresholds;
    context.balloon(QStringLiteral("Verificando contratos vencidos para alertas..."));
    try {
        dm.TblConfigura->first();
        if (const std::optional<AlertThresholds> read = readAlertThresholds(*dm.TblConfigura)) {
            thresholds = *read;
            selection.mostravencido(thresholds, today);
            context.balloon(registeredText(selection.count()));
        }
    } catch (const std::exception&) {
        context.log(QStringLiteral("Verificação de alertas - mostrar todos"));
    }

    context.balloon(QStringLiteral("Verificando pagamentos..."));
    if (!emptyPaymentAlerts(connection))
        context.log(QStringLiteral("Excluir alertas"));
    selection.GeraAlertaPagamento(thresholds, today);

    context.balloon(QStringLiteral("Verificando renovações..."));
    selection.openRenewals(thresholds, today);

    if (context.stopRequested && context.stopRequested())
        return;

    // The mail run, under this database's own settings and transports.
    const std::function<bool()> online = m_options.online ? m_options.online : std::function<bool()>(IsConnected);
    AlertsMailSender sender({context.opening.settings, context.opening.Memo2, context.opening.assunto, context.boxes,
                             connection, m_options.caFile},
                            {context.log, context.errorLine, context.balloon, online, context.stopRequested});
    ProgramMailRunInputs in(sender);
    in.connectionName = connection;
    in.gates = MailRunGateOptions::alerts();
    in.settings = currentMailRunSettings(connection);
    in.today = today;
    in.sets = lists;
    in.fileType = context.opening.settings.TipoArqEnvio;
    in.geraApostilamento = thresholds.geraApostilamento;
    in.includeSolved = context.boxes.CheckBox1;
    in.managersFrequencyTest = !context.boxes.CheckBox2;
    // Nobody is there to answer a box: the tray and the log say it, and nothing is tried.
    in.online = [&context, &online] {
        const bool on = online();
        if (!on)
            context.balloon(QString::fromUtf8(MailDispatcher::Offline));
        return on;
    };
    in.tell = context.log;
    const MailRunResult mailed = runProgramMailRun(in);
    context.mailsSent += mailed.managers.sent + mailed.contacts.sent + mailed.administrator.sent + mailed.units.sent;
    context.mailsLeft += int(mailed.left().size());
}
