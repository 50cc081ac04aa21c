/*
 * Decides which reminder mailers are due and runs them. The settings row becomes a
 * MailRunSettings, planMailRun applies switches and date gates to it without sending anything, and
 * runMailRun carries out the plan through the callbacks it is given. Every gate is settled before
 * the first mail, so a date moved during the run cannot change what that run sends.
 */
#include "AlertMailRun.h"

#include "mail/MailDispatcher.h"

MailRunSettings MailRunSettings::fromRecord(const QSqlRecord& row)
{
    // Only a capital "S", with any spaces around it, switches on; a null or "s" reads as off.
    auto on = [&row](const char* column) { return row.value(QLatin1String(column)).toString().trimmed() == QLatin1String("S"); };
    auto days = [&row](const char* column) { return row.value(QLatin1String(column)).toInt(); };
    auto date = [&row](const char* column) {
        const QVariant v = row.value(QLatin1String(column));
        // A null date becomes an invalid QDate, which both gates treat as never mailed and
        // therefore due.
        return v.isNull() ? QDate() : v.toDate();
    };
    MailRunSettings s;
    s.enviaEmail = on("ENVIAEMAIL");
    s.frequenciaEmail = days("FREQUENCIAEMAIL");
    s.dataUEmail = date("DATAUEMAIL");
    s.enviaEmailAdmin = on("ENVIAEMAILADMIN");
    s.frequenciaAdmin = days("FREQUENCIAADMIN");
    s.enviaEmailGerente = on("ENVIAEMAILGERENTE");
    s.frequenciaGerente = days("FREQUENCIAGERENTE");
    s.dataUEmailG = date("DATAUEMAILG");
    s.emailAdmi = row.value(QStringLiteral("EMAILADMI")).toString();
    return s;
}

namespace MailRunGates {

// With a frequency of 2 and a last mail on the 13th, the 14th gives 12 and is not due, while the
// 15th gives 13 and is. A frequency of 0 is due again the same day, unlike a digest, which waits
// for the next day.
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
        // This returns an empty plan without a message, so the run ends silently, and it comes
        // before the address test so that such a user is not told about a missing address.
        if (options.userType == QLatin1String("C"))
            return plan;
        if (settings.emailAdmi.trimmed().isEmpty()) {
            plan.stopMessage = QString::fromUtf8(MissingAdministratorAddress);
            return plan;
        }
    }
    // Managers have no switch or date gate at this level; they are planned whenever the checks
    // above pass.
    plan.managers = true;
    plan.contacts = settings.enviaEmail && MailRunGates::contactsDue(settings.frequenciaEmail, settings.dataUEmail, today);
    plan.administrator =
        settings.enviaEmailAdmin && MailRunGates::digestDue(settings.frequenciaAdmin, settings.dataUEmail, today);
    plan.units =
        settings.enviaEmailGerente && MailRunGates::digestDue(settings.frequenciaGerente, settings.dataUEmailG, today);
    return plan;
}

MailRunResult runMailRun(const MailRunPlan& plan, const MailRunSteps& steps)
{
    MailRunResult result;
    if (!plan.stopMessage.isEmpty()) {
        result.stopMessage = plan.stopMessage;
        return result;
    }
    if (!(plan.managers || plan.contacts || plan.administrator || plan.units))
        return result;
    if (steps.online && !steps.online()) {
        result.stopMessage = QString::fromUtf8(MailDispatcher::Offline);
        return result;
    }
    auto stopped = [&steps] { return steps.stopped && steps.stopped(); };
    // The stop test is repeated before each mailer, so once the transport is given up the
    // remaining ones return zero tallies.
    auto run = [&stopped](bool planned, const std::function<MailerTally()>& mailer) {
        return planned && mailer && !stopped() ? mailer() : MailerTally{};
    };
    result.managers = run(plan.managers, steps.managers);
    result.contacts = run(plan.contacts, steps.contacts);
    result.administrator = run(plan.administrator, steps.administrator);
    // One sent mail is enough to move the date, even if others failed or the run stopped
    // meanwhile.
    if (result.administrator.sent > 0 && steps.writeAdministratorDate)
        result.administratorDateMoved = steps.writeAdministratorDate();
    result.units = run(plan.units, steps.units);
    if (result.units.sent > 0 && steps.writeUnitsDate)
        result.unitsDateMoved = steps.writeUnitsDate();
    result.transportStopped = stopped();
    return result;
}
