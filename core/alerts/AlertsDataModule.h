#pragma once

#include "AlertSelection.h"
#include "data/DataModule.h"

#include <QStringList>
#include <functional>

// The settings of CONFIGURA that the alerts program copies each time it opens a database, so that
// every database mails with its own. Empty integer columns count as 0, empty texts as "".
struct AlertsMailSettings {
    QString eAdmin;              // EMAILADMI, read by the mailers
    QString UsaEmail;            // USAEMAIL
    QString enviaanexo;          // ENVIAANEXO
    QString TipoArqEnvio;        // TIPOARQENVIA: "P" lists go as PDF attachments, "T" in the body
    QString servidorphp;         // SERVEPHP
    int portasmtp = 0;           // PORT
    QString pophost;             // HOSTPOP
    QString hostsmtp;            // HOST
    int PORTPOP = 0;             // PORTPOP (110 when 0, SMTP only, once checked)
    QString userid;              // USEDID
    QString senhaid;             // PASSWORD: never logged
    QString emailadministrador;  // EMAILADMI: sender, reply-to and read-receipt address
    QString requerautentica;     // REQUERAUTENTICA
    QString modoserve;           // MODOSERVE: "SMTP" or "PHP"
};

// The settings of the current row of the settings table.
AlertsMailSettings readAlertsMailSettings(const Dataset& configura);

// Whether the alerts program can mail with these settings: an administrator address, a transport
// it has ("O", "OUTO" and "LOOK" are the main program's own), and for SMTP the host, the user, the
// password and, when authentication asks for it, the POP host. Sets PORTPOP 0 to 110 in SMTP mode.
bool alertsMailSettingsUsable(AlertsMailSettings& settings);

// The lines that close every mail: a blank one, the mail text, the plain text of the rich-text
// signature when there is one, a blank one.
QStringList alertsClosingBlock(const QString& textoEmail, const QString& assinatura);

// What opening one database gave the walk.
struct AlertsOpening {
    bool falha = false;            // no pass for this database
    AlertsMailSettings settings;
    QStringList Memo2;             // the closing block of every mail
    QString assunto;               // the subject of the next mail
};

// The data module of the alerts program: one connection, pointed at each database of Pele.ini in
// turn; the settings, sent-mail, contract-type and currency tables; the alert lists the pass opens;
// the payment-day and adjustment memory tables; the queries of the mailers. It lives on the thread
// that walks the databases, as its connection does.
class AlertsDataModule : public DataModule {
    Q_OBJECT
public:
    explicit AlertsDataModule(QObject* parent = nullptr);
    ~AlertsDataModule() override;

    // Closes the connection in hand (dropping what it left uncommitted), connects `path`, opens the
    // tables and the memory tables, copies and checks the settings, builds the closing block and the
    // subject. Each failure is told to `log` by its message; unusable settings fail silently.
    AlertsOpening abrebase(const QString& path, const DatabaseCredentials& credentials,
                           const std::function<void(const QString&)>& log);

    // The alert lists as the alert selection fills them (qRegistro is the module's own).
    AlertDatasets alertLists();

    TableDataset* TblConfigura = nullptr;
    TableDataset* TblEnvioEmail = nullptr;
    TableDataset* TblTipos = nullptr;
    TableDataset* TblMoedas = nullptr;
    MemoryTable* TblAlertaPagto = nullptr;
    MemoryTable* TblIndicaAux = nullptr;

private:
    void createTables();
    void createMemoryTables();
    void createQueries();
};
