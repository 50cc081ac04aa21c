#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Hands one message to the user's mail client: the desktop's `xdg-email` opens the client's
// compose window with subject, body, recipients and attachments filled in, and the user sends
// it from there. Result codes and their texts are those of Simple MAPI, which the windows and
// the mail dispatcher already speak.
//
// What the desktop hand-off cannot carry: the compose window always opens (EditDialog is
// kept but a silent send is not possible), the client resolves names itself (ResolveNames),
// no read receipt can be asked for (RequestReceipt), the client sends from its own account
// (SenderName, SenderAddress), and attachments show their file names (AttachmentNames). These
// properties are kept so that the message description stays whole (messageRecipients,
// messageAttachments). Texts are passed whole, whatever their length.
class MAPIMail : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Subject READ subject WRITE setSubject)
    Q_PROPERTY(QString Body READ body WRITE setBody)
    Q_PROPERTY(QStringList Recipients READ recipients WRITE setRecipients)
    Q_PROPERTY(QStringList Attachments READ attachments WRITE setAttachments)
    Q_PROPERTY(QStringList AttachmentNames READ attachmentNames WRITE setAttachmentNames)
    Q_PROPERTY(bool EditDialog READ editDialog WRITE setEditDialog)
    Q_PROPERTY(bool ResolveNames READ resolveNames WRITE setResolveNames)
    Q_PROPERTY(bool RequestReceipt READ requestReceipt WRITE setRequestReceipt)
    Q_PROPERTY(QString SenderName READ senderName WRITE setSenderName)
    Q_PROPERTY(QString SenderAddress READ senderAddress WRITE setSenderAddress)
    Q_PROPERTY(int LastResult READ LastResult)
public:
    // Simple MAPI result codes used here.
    enum MapiCode {
        SuccessSuccess = 0,
        MapiUserAbort = 1,
        MapiEFailure = 2,
        MapiELogonFailure = 3,
        MapiEAttachmentNotFound = 11,
        MapiEAttachmentOpenFailure = 12,
        MapiEInvalidRecips = 25,
    };
    enum RecipientClass { MapiOrig = 0, MapiTo = 1, MapiCc = 2, MapiBcc = 3 };

    struct Recipient {
        int recipClass = MapiTo;
        QString name;
        QString address;
        bool operator==(const Recipient&) const = default;
    };
    struct Attachment {
        QString pathName;
        QString fileName;   // display name
        bool operator==(const Attachment&) const = default;
    };

    // Runs a program with an argument list (no shell) and returns its exit code; -1 when it
    // could not be started, -2 when it crashed.
    using ProcessRunner = std::function<int(const QString& program, const QStringList& arguments)>;
    static constexpr const char* MailProgram = "xdg-email";

    explicit MAPIMail(QObject* parent = nullptr);

    QString subject() const { return m_subject; }
    void setSubject(const QString& v) { m_subject = v; }
    QString body() const { return m_body; }
    void setBody(const QString& v) { m_body = v; }
    QStringList recipients() const { return m_recipients; }
    void setRecipients(const QStringList& v) { m_recipients = v; }
    QStringList attachments() const { return m_attachments; }
    void setAttachments(const QStringList& v) { m_attachments = v; }
    QStringList attachmentNames() const { return m_attachmentNames; }
    void setAttachmentNames(const QStringList& v) { m_attachmentNames = v; }
    bool editDialog() const { return m_editDialog; }
    void setEditDialog(bool v) { m_editDialog = v; }
    bool resolveNames() const { return m_resolveNames; }
    void setResolveNames(bool v) { m_resolveNames = v; }
    bool requestReceipt() const { return m_requestReceipt; }
    void setRequestReceipt(bool v) { m_requestReceipt = v; }
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString& v) { m_senderName = v; }
    QString senderAddress() const { return m_senderAddress; }
    void setSenderAddress(const QString& v) { m_senderAddress = v; }
    // Code of the last Send (0 = the client took the message).
    int LastResult() const { return m_lastResult; }

    // Replaces how the mail program is run (tests record the call instead of opening a client).
    void setProcessRunner(ProcessRunner runner);

    // Hands the message over. True when the mail client took it; LastResult keeps the code.
    bool Send();

    // The recipients as the message carries them: a line beginning with "CC:" is a copy,
    // "BCC:" a blind copy (either in any case, prefix removed), any other line a main recipient.
    QVector<Recipient> messageRecipients() const;
    static Recipient ParseRecipient(const QString& line);
    // Attachments with their display names: the name of the same line of AttachmentNames,
    // else the file name of the path.
    QVector<Attachment> messageAttachments() const;
    // The arguments Send would give the mail program.
    QStringList mailArguments() const;

    // Text of a Simple MAPI code, e.g. 3 -> "Logon failure".
    static QString MapiErrorText(int code);
    // "MAPI Error %d: %s" with the code and its text.
    static QString MapiErrorMessage(int code);
    // The Simple MAPI code for an exit of the mail program.
    static int resultFromExitCode(int exitCode);

private:
    int checkMessage() const;

    QString m_subject;
    QString m_body;
    QStringList m_recipients;
    QStringList m_attachments;
    QStringList m_attachmentNames;
    bool m_editDialog = true;
    bool m_resolveNames = false;
    bool m_requestReceipt = false;
    QString m_senderName;
    QString m_senderAddress;
    int m_lastResult = SuccessSuccess;
    ProcessRunner m_runner;
};
