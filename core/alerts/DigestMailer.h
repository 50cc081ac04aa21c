#pragma once

#include "AlertMail.h"
#include "AlertMailRun.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct AlertDatasets;
class MailBookkeeping;

// The digests of the alert lists: one mail to the installation's administrator with every unit's
// rows, and one mail per business unit to its manager with that unit's rows. Both programs send
// them; what the lists hold, how they travel and what is logged differ by program and are said by
// the options.

struct DigestMailerOptions {
    // The main program: the ticked kinds (1 to 16) decide the lists, the folder is emptied before
    // each mail, the lists are attached (`attachLists`, .txt with file type "T", else .pdf) or
    // inlined, and a unit gets a mail only when a ticked kind holds an unsolved row of it.
    // Otherwise the alerts program: its list sequence, PDF attachments with file type "P", a mail
    // whenever a row was listed.
    bool mainProgram = false;
    QSet<int> kinds;
    bool attachLists = false;
    QString fileType;
    bool geraApostilamento = false;
    // The alerts program's "Não considerar o registro de soluções".
    bool includeSolved = false;
    // ASSINATURA as plain text: closes the main program's digests.
    std::optional<QString> signature;
    // Empty: the shared list folder.
    QString folder;
    int lockWaitMs = 30000;
    // Told each failure in words for the user or the log.
    std::function<void(const QString&)> tell;
};

// One unit whose manager asked for its digest.
struct UnitManager {
    QString gerente;
    QString email;
    QString unidade;
};

class DigestMailer {
public:
    DigestMailer(QString connectionName, DigestMailerOptions options);
    ~DigestMailer();

    // The administrator's digest: at most one mail, to EMAILADMI.
    MailerTally EnviaEmailAdmin(const MailRunSettings& settings, const AlertDatasets& sets, AlertMailSender& sender,
                                const QDate& today);
    // One mail per unit with something to send; two units with one address get two mails.
    MailerTally EnviaEmailGerente(const MailRunSettings& settings, const AlertDatasets& sets, AlertMailSender& sender,
                                  const QDate& today);

    // The units whose manager asked for mails and has an address, by manager name.
    std::optional<QVector<UnitManager>> readUnits(QString* error = nullptr) const;

    // The main program's test of whether a unit has anything for its manager: a ticked kind holds a
    // row of the unit (solved rows count only in the kinds that never leave them out). The
    // apostilles are not looked at, so they alone never make a unit worth a mail.
    static bool unitRelevant(const AlertDatasets& sets, const QSet<int>& kinds, const QString& unit);

    // The text of the log row of a digest that went out (null: none).
    QString logText() const;

    // Whether a digest dated its date column (DATAUEMAIL, DATAUEMAILG) in this run.
    bool administratorDated() const { return m_administratorDated; }
    bool unitsDated() const { return m_unitsDated; }

private:
    struct Composed;
    Composed compose(const AlertDatasets& sets, const QString& unit, bool administrator) const;
    bool send(AlertMail mail, const QString& address, AlertMailSender& sender, bool administrator, const QDate& today);
    // Writes one recipient's lists and sends them: whether the mail left, none when there was
    // nothing to send, a list could not be written or another run has the digest.
    std::optional<bool> mailOne(const MailRunSettings& settings, const AlertDatasets& sets, const UnitManager& to,
                                AlertMailSender& sender, bool administrator, const QDate& today);
    // Locks the settings row for one digest mail and checks its gate again on the date it holds
    // now. False: the mail is not this run's to send (`m_unitsTaken` says when another run has
    // sent this day's unit managers' digests, `m_administratorLeft` and `m_unitsLeft` when another
    // run holds the row, being in the middle of its digests).
    bool claim(const MailRunSettings& settings, bool administrator, const QDate& today);
    MailBookkeeping& books();

    QString m_connection;
    DigestMailerOptions m_options;
    // One bookkeeping connection for every digest of the run, opened at the first that left.
    std::unique_ptr<MailBookkeeping> m_books;
    bool m_administratorDated = false;
    bool m_unitsDated = false;
    bool m_unitsTaken = false;
    bool m_administratorLeft = false;
    bool m_unitsLeft = false;
};
