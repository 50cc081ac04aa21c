#include "mapimail/MAPIMail.h"

#include "signals/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

int runMailProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setChildProcessModifier(&TerminationSignals::unblockInChild);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    // The mail program returns once the client has the message; some clients keep it until
    // their compose window closes. Like the modal compose dialog before, the windows keep
    // painting meanwhile but take no input.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -2;
    return process.exitCode();
}

} // namespace

MAPIMail::MAPIMail(QObject* parent)
    : QObject(parent)
    , m_runner(runMailProgram)
{
}

void MAPIMail::setProcessRunner(ProcessRunner runner)
{
    m_runner = runner ? std::move(runner) : ProcessRunner(runMailProgram);
}

MAPIMail::Recipient MAPIMail::ParseRecipient(const QString& line)
{
    Recipient r;
    QString rest = line;
    if (line.left(3).toUpper() == QLatin1String("CC:")) {
        r.recipClass = MapiCc;
        rest = line.mid(3);
    } else if (line.left(4).toUpper() == QLatin1String("BCC:")) {
        r.recipClass = MapiBcc;
        rest = line.mid(4);
    }
    r.name = rest;
    r.address = rest;
    return r;
}

QVector<MAPIMail::Recipient> MAPIMail::messageRecipients() const
{
    QVector<Recipient> result;
    result.reserve(m_recipients.size());
    for (const QString& line : m_recipients)
        result.append(ParseRecipient(line));
    return result;
}

QVector<MAPIMail::Attachment> MAPIMail::messageAttachments() const
{
    QVector<Attachment> result;
    result.reserve(m_attachments.size());
    for (int i = 0; i < m_attachments.size(); ++i) {
        Attachment a;
        a.pathName = m_attachments.at(i);
        a.fileName = i < m_attachmentNames.size() ? m_attachmentNames.at(i) : QFileInfo(a.pathName).fileName();
        result.append(a);
    }
    return result;
}

QStringList MAPIMail::mailArguments() const
{
    // Subject, body, copies and attachments go as values of the mail program's options, which
    // it encodes into the mailto address itself. The main recipients go as one mailto address
    // list, each address percent-encoded by us (the program passes a mailto argument on as it
    // is), so that no address can add a field, split into two or be read as an option.
    QStringList args{QStringLiteral("--utf8")};
    if (!m_subject.isEmpty())
        args << QStringLiteral("--subject") << m_subject;
    if (!m_body.isEmpty())
        args << QStringLiteral("--body") << m_body;
    QStringList to;
    for (const Recipient& r : messageRecipients()) {
        switch (r.recipClass) {
        case MapiCc: args << QStringLiteral("--cc") << r.address; break;
        case MapiBcc: args << QStringLiteral("--bcc") << r.address; break;
        default: to << QString::fromLatin1(QUrl::toPercentEncoding(r.address, QByteArrayLiteral("@"))); break;
        }
    }
    for (const Attachment& a : messageAttachments())
        args << QStringLiteral("--attach") << QFileInfo(a.pathName).absoluteFilePath();
    if (!to.isEmpty())
        args << QStringLiteral("mailto:") + to.join(QLatin1Char(','));
    return args;
}

int MAPIMail::checkMessage() const
{
    // An address beginning with "-" would be taken as an option somewhere down the line, and an
    // empty one is refused by the mail program: neither names a recipient.
    for (const Recipient& r : messageRecipients()) {
        if (r.address.isEmpty() || r.address.startsWith(QLatin1Char('-')))
            return MapiEInvalidRecips;
    }
    for (const QString& path : m_attachments) {
        if (!QFileInfo(path).isFile())
            return MapiEAttachmentNotFound;
    }
    return SuccessSuccess;
}

bool MAPIMail::Send()
{
    m_lastResult = checkMessage();
    if (m_lastResult == SuccessSuccess)
        m_lastResult = resultFromExitCode(m_runner(QString::fromLatin1(MailProgram), mailArguments()));
    return m_lastResult == SuccessSuccess;
}

int MAPIMail::resultFromExitCode(int exitCode)
{
    switch (exitCode) {
    case 0: return SuccessSuccess;
    case 2: return MapiEAttachmentNotFound;      // a file passed did not exist
    case 3: return MapiELogonFailure;            // no way to reach a mail client
    case -1: return MapiELogonFailure;           // the mail program itself is missing
    case 5: return MapiEAttachmentOpenFailure;   // no permission to read a file
    default: return MapiEFailure;                // syntax error, failed action, crash
    }
}

QString MAPIMail::MapiErrorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("User cancelled request");
    case 2: return QStringLiteral("General MAPI failure");
    case 3: return QStringLiteral("Logon failure");
    case 4: return QStringLiteral("Disk full");
    case 5: return QStringLiteral("Insufficient memory");
    case 6: return QStringLiteral("Access denied");
    case 8: return QStringLiteral("Too many sessions");
    case 9: return QStringLiteral("Too many files open");
    case 10: return QStringLiteral("Too many recipients");
    case 11: return QStringLiteral("Attachment not found");
    case 12: return QStringLiteral("Failed to open attachment");
    case 13: return QStringLiteral("Failed to write attachment");
    case 14: return QStringLiteral("Unknown recipient");
    case 15: return QStringLiteral("Invalid recipient type");
    case 16: return QStringLiteral("No messages");
    case 17: return QStringLiteral("Invalid message");
    case 18: return QStringLiteral("Text too large.");
    case 19: return QStringLiteral("Invalid session");
    case 20: return QStringLiteral("Type not supported");
    case 21: return QStringLiteral("Ambiguous recipient");
    case 22: return QStringLiteral("Message in use");
    case 23: return QStringLiteral("Network failure");
    case 24: return QStringLiteral("Invalid edit fields");
    case 25: return QStringLiteral("Invalid recipients");
    case 26: return QStringLiteral("Not supported");
    default: return QStringLiteral("Unknown Error Code: ") + QString::number(code);
    }
}

QString MAPIMail::MapiErrorMessage(int code)
{
    return QStringLiteral("MAPI Error %1: %2").arg(code).arg(MapiErrorText(code));
}
