#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

// The mail run that follows the alerts in both programs: the contract managers, the contacts, the
// administrator's digest and the unit managers' digests, each under its switch and date gate. The
// gates are plain functions so that both programs decide the same way from the same settings.

// The settings row's columns the gates read. A null frequency reads 0; a null date is long past.
struct MailRunSettings {
    bool enviaEmail = false;          // ENVIAEMAIL "S": the contacts are mailed
    int frequenciaEmail = 0;          // FREQUENCIAEMAIL, days
    QDate dataUEmail;                 // DATAUEMAIL: last administrator digest (also the contacts' gate)
    bool enviaEmailAdmin = false;     // ENVIAEMAILADMIN "S"
    int frequenciaAdmin = 0;          // FREQUENCIAADMIN, days
    bool enviaEmailGerente = false;   // ENVIAEMAILGERENTE "S"
    int frequenciaGerente = 0;        // FREQUENCIAGERENTE, days
    QDate dataUEmailG;                // DATAUEMAILG: last unit managers' mailing
    QString emailAdmi;                // EMAILADMI

    // From the settings row as read (a query or the programs' settings dataset); only "S" switches on.
    static MailRunSettings fromRecord(const QSqlRecord& row);
};

namespace MailRunGates {

// The contacts are due once `frequency` days have gone by since the last mail: today − frequency on
// or after it. Both programs use this test (the reverse one would mail again only those mailed
// within the last days and never the others).
bool contactsDue(int frequency, const QDate& last, const QDate& today);

// A digest is due when today is after its last date (outer gate) and today − frequency is strictly
// after it too (inner gate): with a frequency of 2, a digest of the 13th allows the next on the 16th.
bool digestDue(int frequency, const QDate& last, const QDate& today);

} // namespace MailRunGates

// What one program asks of the run besides the settings.
struct MailRunGateOptions {
    // The main program: the run needs the administrator's address before anything goes out, and a
    // consultation user ("C") sends nothing. The alerts program has no user and asks neither.
    bool mainProgram = false;
    QString userType;

    static MailRunGateOptions main(const QString& userType) { return {true, userType}; }
    static MailRunGateOptions alerts() { return {false, {}}; }
};

// Which mailers a run starts. `stopMessage` set: nothing runs, no date moves, and the message is
// told to the user.
struct MailRunPlan {
    QString stopMessage;
    bool managers = false;
    bool contacts = false;
    bool administrator = false;
    bool units = false;
};

inline constexpr const char* MissingAdministratorAddress =
    "Para enviar e-mail é necessário cadastrar o e-mail do administrador!";

MailRunPlan planMailRun(const MailRunSettings& settings, const MailRunGateOptions& options, const QDate& today);

// What one mailer of the run did.
struct MailerTally {
    int sent = 0;
    int failed = 0;
    // The recipients another run held when this one reached them: that run mails them (or, should
    // it die first, the next run does).
    QStringList left;
};

// The run's mailers and its two date writes, as each program wires them. A mailer left empty is
// not run; `online` left empty counts as connected.
struct MailRunSteps {
    std::function<bool()> online;
    std::function<MailerTally()> managers;
    std::function<MailerTally()> contacts;
    std::function<MailerTally()> administrator;
    std::function<MailerTally()> units;
    // DATAUEMAIL := today, DATAUEMAILG := today; whether the date moved. A mailer that dates its
    // gate with each mail it sends (the digests) only says whether it did.
    std::function<bool()> writeAdministratorDate;
    std::function<bool()> writeUnitsDate;
    // Whether the run has given up on its transport; no mailer starts after that.
    std::function<bool()> stopped;
};

struct MailRunResult {
    QString stopMessage;   // set: nothing was sent and no date moved
    MailerTally managers, contacts, administrator, units;
    bool administratorDateMoved = false;
    bool unitsDateMoved = false;
    // The run stopped after its transport failed for several mails in a row: what was not tried
    // is left, undated, to the next run.
    bool transportStopped = false;

    // The recipients of every mailer that were left to another run, in the run's order.
    QStringList left() const { return managers.left + contacts.left + administrator.left + units.left; }
};

// Managers, contacts, the administrator's digest and its date, the unit managers' digests and
// theirs, in that order and as the plan allows. A date moves only when its digest sent a mail.
// Without a connection nothing is tried, so the user is told once rather than once per mail.
MailRunResult runMailRun(const MailRunPlan& plan, const MailRunSteps& steps);
