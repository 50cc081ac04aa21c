/*
 * Sends a mail over SMTPS or posts a form over HTTP, each as one blocking libcurl transfer on its
 * own handle. Both paths initialise libcurl, put the same waiting limits and TLS checks on the
 * handle, run it, and turn a failed curl code into a technical text plus a Portuguese cause. The
 * mail path first checks addresses and attachments, so bad input is turned away before a
 * connection is made. The limits are shared by the whole process and read when a handle is set up,
 * so a change reaches later transfers.
 */
#include "CurlTransport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <curl/curl.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace CurlTransport {

namespace {

// Atomic, so one thread can set the limits while another starts a transfer. The start values come
// from the struct's own initialisers, which keeps the defaults in one place.
std::atomic<int> connectSeconds{Deadlines{}.connectSeconds};
std::atomic<int> stallSeconds{Deadlines{}.stallSeconds};

// Runs the global set-up once even when two threads send first at the same moment; both transports
// call it before curl_easy_init.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// Adds a line while the list stays owned. The text is copied, so a temporary may be passed; on
// failure curl_slist_append returns null and the list held so far stays as it was.
void append(List& list, const QByteArray& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        // For a list that already has lines, the returned head is the pointer held before, so it
        // had to be released first: reset alone would free the list it is given.
        list.reset(grown);
    }
}

void setTls(CURL* c, const QString& caFile)
{
    // The options are variadic and read a long, hence the casts and L suffixes. The version is a
    // minimum, so TLS 1.3 can still be agreed.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate's name match the host; peer verification alone would accept a
    // valid certificate issued for another one.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
}

void setCommon(CURL* c, char* errorBuffer)
{
    // Keeps libcurl from using signals for its timeouts, which do not mix with transfers on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const Deadlines limits = deadlines();
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(limits.connectSeconds));
    // A transfer that moves less than one byte a second for this long is given up: a server that
    // accepts and then says nothing more must not hold the run.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
    // The same bound on each reply of the SMTP conversation, the goodbye at the end included: a
    // server silent after the message would otherwise hold the closing QUIT for minutes more.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(limits.stallSeconds));
}

// Callers pass a zeroed buffer, so one libcurl never wrote to reads as empty and the general text
// for the code is used instead.
QString errorText(CURLcode code, const char* errorBuffer)
{
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

// Gives a complete header line, empty for None. A new priority level needs a case here and in
// importanceHeader, since sendSmtp sends both headers.
QByteArray priorityHeader(SmtpMessage::Priority priority)
{
    switch (priority) {
    case SmtpMessage::Priority::High:
        return "X-Priority: 2 (High)";
    case SmtpMessage::Priority::Normal:
        return "X-Priority: 3 (Normal)";
    case SmtpMessage::Priority::Low:
        return "X-Priority: 4 (Low)";
    case SmtpMessage::Priority::None:
        break;
    }
    return {};
}

QByteArray importanceHeader(SmtpMessage::Priority priority)
{
    switch (priority) {
    case SmtpMessage::Priority::High:
        return "Importance: high";
    case SmtpMessage::Priority::Normal:
        return "Importance: normal";
    case SmtpMessage::Priority::Low:
        return "Importance: low";
    case SmtpMessage::Priority::None:
        break;
    }
    return {};
}

} // namespace

Deadlines deadlines()
{
    return Deadlines{connectSeconds.load(), stallSeconds.load()};
}

// Zero must not reach libcurl: it would bring back the library's own connect timeout and switch
// the stall limit off. So 0 or -5 becomes 1.
void setDeadlines(const Deadlines& limits)
{
    connectSeconds = qMax(1, limits.connectSeconds);
    stallSeconds = qMax(1, limits.stallSeconds);
}

// A CA file that cannot be read counts too, so a wrong caFile path gives the same answer as an
// untrusted certificate.
bool certificateRefused(int curlCode)
{
    switch (CURLcode(curlCode)) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return true;
    default:
        return false;
    }
}

QString failureCause(int curlCode)
{
    if (certificateRefused(curlCode))
        return QStringLiteral("Certificado do servidor não confiável");
    // A timeout covers the connect limit, the stall limit and postForm's overall limit alike.
    // Codes without a text give an empty string, and callers fall back on the technical one.
    switch (CURLcode(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Servidor não encontrado");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Conexão recusada pelo servidor");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Conta recusada pelo servidor (usuário ou senha)");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor não respondeu");
    default:
        return {};
    }
}

QString SmtpResult::explained() const
{
    if (cause.isEmpty())
        return error;
    return error.isEmpty() ? cause : cause + QStringLiteral(" (") + error + QLatin1Char(')');
}

// An address that would break out of its header or envelope line is no address.
bool plainAddress(const QString& address)
{
    // Trimming serves only the emptiness test. The loop sees the whole text, so a tab or line
    // break at either end is refused, while outer spaces pass and sendSmtp trims them.
    if (address.trimmed().isEmpty())
        return false;
    for (const QChar c : address) {
        // The comma is refused because recipients are joined with commas in the To header, the
        // angle brackets because each address is wrapped in them.
        if (c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',')
            || c == QLatin1Char('"') || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

namespace {

// A header text: ASCII as it stands, anything else as an RFC 2047 encoded word.
QByteArray headerText(const QString& text)
{
    // Control characters fail this test as well, so text with a line break takes the encoded way
    // and cannot start a new header line.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return text.toLatin1();
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Example: "Olá" is the bytes 4F 6C C3 A1 and comes out as =?UTF-8?B?T2zDoQ==?=.
    return "=?UTF-8?B?" + flat.toUtf8().toBase64() + "?=";
}

// An attachment's disposition: the name as a quoted string, or in the RFC 2231 form when it has
// letters beyond ASCII.
QByteArray attachmentDisposition(const QString& name)
{
    // headerText serves here to tell whether encoding is needed. If so its result is dropped and
    // the original name is percent-encoded: "Olá.pdf" gives filename*=UTF-8''Ol%C3%A1.pdf.
    QByteArray plain = headerText(name);
    if (!plain.startsWith("=?"))
        return "Content-Disposition: attachment; filename=\"" + plain.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

// The display name for From. An encoded word stays outside quotes, as it is not decoded inside a
// quoted string.
QByteArray quotedName(const QString& name)
{
    QByteArray text = headerText(name);
    if (text.startsWith("=?"))
        return text;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled too.
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

// What the SMTP conversation tells: the server's last reply, and whether the message itself
// had begun (MAIL FROM sent), which separates a refused connection or log-in from a refused
// message. Only the server's lines are kept: the client's carry the log-in.
struct Conversation {
    QString lastReply;
    bool messageBegun = false;
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* conversation = static_cast<Conversation*>(user);
    // The data has no terminating null, so both branches go by size. MAIL FROM is 9 characters,
    // and the length test keeps the comparison inside the buffer.
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            conversation->lastReply = line;
    } else if (type == CURLINFO_HEADER_OUT) {
        if (size >= 9 && qstrnicmp(data, "MAIL FROM", 9) == 0)
            conversation->messageBegun = true;
    }
    return 0;
}

// Claims the whole block as consumed: a smaller count would make libcurl abort the transfer, and
// with no callback the body would go to standard output.
size_t dropReply(char*, size_t size, size_t count, void*)
{
    return size * count;
}

QByteArray smtpUrl(const MailSettings& settings)
{
    // The colons of a bare IPv6 address would read as a port separator, so it is put in brackets
    // unless it has them.
    QString host = settings.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QByteArray url = "smtps://" + QUrl::toAce(host);
    if (url.size() == 8)  // toAce refuses what is not a host name; keep the text for the error
        url = "smtps://" + host.toUtf8();
    // With no positive port none is written, and libcurl uses the default of the scheme, 465.
    if (settings.port > 0)
        url += ':' + QByteArray::number(settings.port);
    return url;
}

} // namespace

SmtpResult sendSmtp(const MailSettings& settings, const SmtpMessage& message)
{
    // The outcome starts as SendFailed, so each early return below reports a failed send with an
    // error text and no cause.
    SmtpResult result;
    if (!plainAddress(message.fromAddress)) {
        result.error = QStringLiteral("Invalid sender address");
        return result;
    }
    for (const QString& to : message.recipients) {
        if (!plainAddress(to)) {
            result.error = QStringLiteral("Invalid recipient address");
            return result;
        }
    }
    if (!message.replyTo.isEmpty() && !plainAddress(message.replyTo)) {
        result.error = QStringLiteral("Invalid reply address");
        return result;
    }
    if (!message.readReceiptTo.isEmpty() && !plainAddress(message.readReceiptTo)) {
        result.error = QStringLiteral("Invalid read receipt address");
        return result;
    }
    // libcurl reads attachments during the transfer, so a missing one is refused here, before the
    // server is contacted.
    for (const QString& path : message.attachments) {
        if (!QFileInfo(path).isFile()) {
            result.error = QStringLiteral("Attachment not found: ") + QFileInfo(path).fileName();
            return result;
        }
    }

    initialiseCurl();
    Easy easy(curl_easy_init());
    if (!easy) {
        result.error = QStringLiteral("Out of memory");
        return result;
    }
    CURL* c = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    setCommon(c, errorBuffer);
    setTls(c, settings.caFile);

    const QByteArray url = smtpUrl(settings);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + message.fromAddress.trimmed().toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // libcurl copies string options but not lists, so rcpt and headers must live until the
    // transfer is over.
    List rcpt;
    QByteArrayList toHeader;
    for (const QString& to : message.recipients) {
        const QByteArray address = '<' + to.trimmed().toUtf8() + '>';
        append(rcpt, address);
        toHeader << address;
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    List headers;
    append(headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    append(headers, "From: " + quotedName(message.fromName) + ' ' + from);
    if (!message.replyTo.isEmpty())
        append(headers, "Reply-To: <" + message.replyTo.trimmed().toUtf8() + '>');
    if (!toHeader.isEmpty())
        append(headers, "To: " + toHeader.join(", "));
    append(headers, "Subject: " + headerText(message.subject));
    if (message.priority != SmtpMessage::Priority::None) {
        append(headers, priorityHeader(message.priority));
        append(headers, importanceHeader(message.priority));
    }
    if (!message.readReceiptTo.isEmpty())
        append(headers, "Disposition-Notification-To: <" + message.readReceiptTo.trimmed().toUtf8() + '>');
    // For a MIME mail these lines become the message's own headers; libcurl adds MIME-Version and
    // the Content-Type itself.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    Mime mime(curl_mime_init(c));
    curl_mimepart* body = curl_mime_addpart(mime.get());
    const bool plain = !message.plainLatin1.isEmpty();
    // Plain text wins when both bodies are set. The bytes are already ISO-8859-1, so the charset
    // named below must stay in step with them.
    const QByteArray& text = plain ? message.plainLatin1 : message.htmlLatin1;
    curl_mime_data(body, text.constData(), size_t(text.size()));
    curl_mime_type(body, plain ? "text/plain; charset=ISO-8859-1" : "text/html; charset=ISO-8859-1");
    curl_mime_encoder(body, "quoted-printable");
    for (const QString& path : message.attachments) {
        curl_mimepart* file = curl_mime_addpart(mime.get());
        curl_mime_filedata(file, QFile::encodeName(path).constData());
        curl_mime_filename(file, nullptr);   // named by the disposition below, whatever its letters
        const QString name = QFileInfo(path).fileName();
        const QByteArray type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
        curl_mime_type(file, type.constData());
        List disposition;
        append(disposition, attachmentDisposition(name));
        // The 1 hands the list to the part, hence the release: freed by the unique_ptr as well, it
        // would be freed twice.
        curl_mime_headers(file, disposition.release(), 1);
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    Conversation conversation;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conversation);
    // The debug function is called only in verbose mode; without this, lastReply and messageBegun
    // would keep their initial values.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        result.outcome = SmtpResult::Outcome::Sent;
        return result;
    }
    if (code == CURLE_LOGIN_DENIED && !conversation.lastReply.isEmpty())
        result.error = conversation.lastReply;
    else
        result.error = errorText(code, errorBuffer);
    result.cause = failureCause(code);
    result.certificateRefused = certificateRefused(code);
    // A refused password comes before MAIL FROM and gives ConnectionFailed; a refused recipient
    // comes after it and gives SendFailed.
    result.outcome = conversation.messageBegun ? SmtpResult::Outcome::SendFailed : SmtpResult::Outcome::ConnectionFailed;
    return result;
}

PostResult postForm(const QString& url, const QList<QPair<QString, QString>>& fields, const QString& caFile,
                    CookieJar* cookies)
{
    PostResult result;
    initialiseCurl();
    Easy easy(curl_easy_init());
    if (!easy) {
        result.error = QStringLiteral("Out of memory");
        return result;
    }
    CURL* c = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    setCommon(c, errorBuffer);
    setTls(c, caFile);
    // Caps the whole post at five minutes, since a server trickling a few bytes a second stays
    // within the stall limit.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);

    // Encoding both sides keeps a & or = inside a value from splitting the pair: "a&b" goes as
    // a%26b.
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    const QByteArray form = pairs.join('&');
    const QByteArray address = url.trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(form.size()));
    // The pointer is kept without copying, so form must outlive the transfer.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.constData());
    List headers;
    append(headers, "Content-Type: application/x-www-form-urlencoded");
    // The empty header removes the Expect: 100-continue that libcurl may add to larger posts, and
    // with it the wait for an answer.
    append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, dropReply);
    if (cookies) {
        curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");   // the cookie engine, with nothing read from disk
        for (const QByteArray& line : std::as_const(cookies->lines))
            curl_easy_setopt(c, CURLOPT_COOKIELIST, line.constData());
    }

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (cookies) {
        // libcurl returns its full cookie set, loaded ones included, so the jar is replaced and
        // not added to. This happens after a failed transfer too.
        curl_slist* kept = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_COOKIELIST, &kept) == CURLE_OK) {
            cookies->lines.clear();
            for (curl_slist* it = kept; it; it = it->next)
                cookies->lines << QByteArray(it->data);
            curl_slist_free_all(kept);
        }
    }
    if (code != CURLE_OK) {
        result.error = errorText(code, errorBuffer);
        result.cause = failureCause(code);
        return result;
    }
    // An HTTP error still ends as CURLE_OK and redirects are not followed, so 404 and 302 both
    // arrive here and become "HTTP 404" and "HTTP 302".
    result.ok = result.status >= 200 && result.status < 300;
    if (!result.ok)
        result.error = QStringLiteral("HTTP ") + QString::number(result.status);
    return result;
}

} // namespace CurlTransport
