#include "AlertMailRun.h"

namespace MailRunGates {

bool contactsDue(int frequency, const QDate& last, const QDate& today)
{
    if (!last.isValid())
        return true;
    return today.addDays(-frequency) >= last;
}

bool digestDue(int frequency, const QDate& last, const QDate& today)
{
    if (!last.isValid())
        return true;
    // Both tests are kept: a negative frequency stored by hand must not let a digest go out twice a day.
    return today > last && today.addDays(-frequency) > last;
}

} // namespace MailRunGates

MailRunPlan planMailRun(const MailRunSettings& settings, const MailRunGateOptions& options, const QDate& today)
{
    MailRunPlan plan;
    if (options.mainProgram) {
        if (options.userType == QLatin1String("C"))
            return plan;
        if (settings.emailAdmi.trimmed().isEmpty()) {
            plan.stopMessage = QString::fromUtf8(MissingAdministratorAddress);
            return plan;
        }
    }
    plan.managers = true;
    plan.contacts = settings.enviaEmail && MailRunGates::contactsDue(settings.frequenciaEmail, settings.dataUEmail, today);
    plan.administrator =
        settings.enviaEmailAdmin && MailRunGates::digestDue(settings.frequenciaAdmin, settings.dataUEmail, today);
    plan.units =
        settings.enviaEmailGerente && MailRunGates::digestDue(settings.frequenciaGerente, settings.dataUEmailG, today);
    return plan;
}
