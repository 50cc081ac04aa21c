#pragma once

#include "MailJob.h"

#include <QString>
#include <functional>

struct SmtpParts;

// The dispatcher every mail of the programs leaves through (ConexaoA) and its test twin
// (ConexaoTeste). A sender fills a MailJob, calls ConexaoA with the transport code of the
// settings and reads MailJob::failed. Transport codes, compared exactly:
//   "SMTP"  SMTP over implicit TLS
//   "OUTO"  the user's mail client (Simple MAPI before)
//   "LOOK"  the user's mail client (Outlook before)
//   "PHP"   an HTTP form post to SERVEPHP + "/email.php"
// Any other code, or no network, sends nothing and sets the failure flag.
class MailDispatcher {
public:
    // Which settings values a transport reads: the settings row moved to its first row (which
    // stores a pending edit of it) or the row as it stands, pending edits included (the SMTP test
    // of the mail settings window).
    enum class SettingsRow { First, AsEdited };

    static constexpr const char* Offline = "Verifique a conexão a internet em sua máquina";
    static constexpr const char* ConnectionError = "Erro na conexão e/ou autenticação: ";
    static constexpr const char* SendError = "Erro ao enviar a mensagem: ";
    // Follows the settings test's warning when the server's certificate was not trusted.
    static constexpr const char* CertificateAdvice =
        "Se o servidor de e-mail usa um certificado próprio, informe o arquivo desse certificado em "
        "CertificadoCA, na seção [Email] do Pele.ini, e teste de novo.";
    static constexpr const char* TestSubject = "Teste de envio de email";
    static constexpr const char* SmtpTestSubject = " - Teste de envio de e-mail";   // after the product name

    // Whether the machine is online; IsConnected() unless replaced.
    std::function<bool()> isConnected;
    // The settings for one send.
    std::function<MailSettings(SettingsRow)> settings;
    // What the user is told: a message, and a warning box.
    std::function<void(const QString&)> inform;
    std::function<void(const QString&)> warn;
    // Hands a message to the user's mail client; true when the client took it. Unset: fails.
    std::function<bool(const DesktopMail&)> desktopClient;

    MailDispatcher();

    void ConexaoA(MailJob& job, const QString& code);
    void ConexaoTeste(MailJob& job, const QString& code);

    void ConexaoSMTP(MailJob& job);
    void ConexaoOutlook(MailJob& job);
    void ConexaoMAPI(MailJob& job);
    void ConexaoPHP(MailJob& job);
    void rtnenviar_email_php_post(MailJob& job, const MailSettings& settings);
    void ConexaoTesteSMTP(MailJob& job);
    void ConexaoTesteOutlook(MailJob& job);
    void ConexaoTesteMAPI(MailJob& job);
    void ConexaoTestePHP(MailJob& job);

    // The body of the SMTP test, one line of HTML.
    static QString smtpTestBody();
    // "<html><head></head><body>" + the text made HTML + "</body></html>".
    static QString smtpBody(const QString& text);
    // "<html><body>" + the text made HTML + "</body></html>", for the mail client.
    static QString clientBody(const QString& text);

private:
    MailSettings readSettings(SettingsRow row) const;
    void sendSmtp(MailJob& job, const MailSettings& settings, const SmtpParts& parts, bool test = false);
    bool handOff(const DesktopMail& mail) const;
    bool online(MailJob& job);
};
