#pragma once

#include "AlertMail.h"
#include "AlertMailRun.h"
#include "AlertSelection.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The mail run as a program starts it: the plan from the settings and the gates, then the
// contract managers, the contacts, the administrator's digest and the unit managers' digests with
// the mailers wired for that program. The main program runs it from the dashboard's mail panel,
// the alerts program from each pass over a database; what differs is said by the inputs.
struct ProgramMailRunInputs {
    explicit ProgramMailRunInputs(AlertMailSender& mailSender)
        : sender(mailSender)
    {
    }

    AlertMailSender& sender;
    // The program's database connection (the mailers' bookkeeping opens one of its own like it).
    QString connectionName;
    MailRunGateOptions gates;
    MailRunSettings settings;
    QDate today;
    // The alert lists as the program's selection left them, open.
    AlertDatasets sets;
    // The main program: the kinds ticked on the dashboard's panel (1 to 16). None: every kind (the
    // alerts program, and a main-program caller that means all of them).
    std::optional<QSet<int>> tickedKinds;
    // TEXTOEMAIL, line by line: the main program's greeting of the managers' mails.
    QStringList greeting;
    // ASSINATURA as plain text (none when not set): closes the main program's mails.
    std::optional<QString> signature;
    // The main program's ENVIAANEXO "S": the digests attach the list files, else the text goes inline.
    bool attachLists = false;
    // TIPOARQENVIA: "T" text files, anything else PDF (the main program's attachments); the alerts
    // program's lists travel as PDF attachments only with "P".
    QString fileType;
    // GERAAPOSTILAMENTO "S": the apostilles' list is part of the lists.
    bool geraApostilamento = false;
    // The alerts program's "Não considerar o registro de soluções": solved rows are listed too.
    bool includeSolved = false;
    // The alerts program's "Envia todos os e-mails mesmo se já tiver sido enviado" clears it.
    bool managersFrequencyTest = true;
    // The list folder; empty: the shared one (AlertListFolder::path()).
    QString listFolder;
    // Whether the machine is connected; left empty it counts as connected.
    std::function<bool()> online;
    // Told each message for the user (main program) or the log (alerts program).
    std::function<void(const QString&)> tell;
    // How long the run waits for the other program to let go of the list folder.
    int folderLockWaitMs = 30000;
    // After this many mails in a row that the transport failed, the run stops: a server that is
    // down or silent costs a few deadlines, not one per recipient.
    int stopAfterFailures = 3;

    bool mainProgram() const { return gates.mainProgram; }
};

// The run takes the list folder's lock for each mail that writes lists (AlertListFolder.h): the
// caller must not hold it. Messages go to `tell`, the stop message (no administrator address, no
// connection, a transport given up) too. The gates' dates are read from the database when the run
// starts, whatever `settings` holds of them, and each mail claims its recipient there before it
// goes (MailBookkeeping::claim), so that runs of both programs at once mail nobody twice. A
// recipient that another run holds is left to it after the claim's short wait, and the run tells
// at its end who was left so (leftToAnotherRunText).
MailRunResult runProgramMailRun(const ProgramMailRunInputs& inputs);

// What the run tells when it gives up on its transport; `lastError` is the last failure's text.
QString transportStopText(int failures, const QString& lastError);

// What the run tells at its end when it left recipients to another run that held them (its
// managers, contacts and digests, by name): how many, and who.
QString leftToAnotherRunText(const QStringList& recipients);
