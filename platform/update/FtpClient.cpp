/*
 * Transfers files over FTP with libcurl, one blocking call at a time on a reused handle. connect,
 * size, download and fetch each fill a Transfer with what is to happen to the bytes and pass it to
 * perform, which sets the options, runs the transfer and turns a failure into a message for the
 * user. Meanwhile libcurl calls back into that Transfer to store data and report progress. Handle
 * and error buffer are shared by these calls, so calls on one object must not overlap. TemInternet
 * stands apart: it looks only at the machine's network interfaces.
 */
#include "FtpClient.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>

namespace {

void globalInit()
{
    // libcurl wants its global set-up done before other use, and not in every build may two
    // threads run it together, hence the single guarded run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// One call's sink and outcome. It lives on the caller's stack; the two flags record why write
// stopped, which libcurl's own result code does not tell.
struct FtpClient::Transfer {
    QFile* file = nullptr;
    QByteArray* buffer = nullptr;
    qint64 maxBytes = -1;
    bool tooLarge = false;
    bool writeFailed = false;
    bool noBody = false;
    Progress progress;

    // Returning fewer bytes than were handed over makes libcurl abort the transfer. The limit is
    // checked before appending: with maxBytes 100 and 90 bytes held, a block of 20 is refused
    // whole, while one of 10 still fits. A negative maxBytes means no limit.
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const qint64 n = qint64(size * count);
        if (t->buffer) {
            if (t->maxBytes >= 0 && t->buffer->size() + n > t->maxBytes) {
                t->tooLarge = true;
                return 0;
            }
            t->buffer->append(data, n);
            return size_t(n);
        }
        // Without a sink (a size query) the library hands over its header lines: drop them.
        if (!t->file || t->file->write(data, n) == n)
            return size_t(n);
        t->writeFailed = true;
        return 0;
    }

    static int xferinfo(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(self);
        // libcurl gives a total of 0 while the size is unknown; the callback gets -1 for that.
        if (t->progress)
            t->progress(qint64(done), total > 0 ? qint64(total) : -1);
        return 0;
    }
};

FtpClient::FtpClient(FtpServer server)
    : m_server(std::move(server))
{
    globalInit();
}

FtpClient::~FtpClient()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

QString FtpClient::url(const QString& remotePath) const
{
    QString host = m_server.host.trimmed();
    // A bare IPv6 address needs brackets, or its colons would run into the port: "::1" becomes
    // "[::1]".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Each segment is encoded on its own so that the slashes stay separators while a space, "#" or
    // "?" inside a name does not break the URL.
    QStringList segments;
    for (const QString& s : remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(s));
    QString u = QStringLiteral("ftp://%1:%2/%3").arg(host).arg(m_server.port).arg(segments.join(QLatin1Char('/')));
    // The final slash tells libcurl that the path is a directory. For "/" alone there are no
    // segments and the format already ends in one.
    if (remotePath.endsWith(QLatin1Char('/')) && !segments.isEmpty())
        u += QLatin1Char('/');
    return u;
}

QString FtpClient::describe(int code, const QString& remotePath) const
{
    QString text;
    switch (CURLcode(code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("servidor não encontrado (%1)").arg(m_server.host);
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("não foi possível conectar ao servidor %1, porta %2").arg(m_server.host).arg(m_server.port);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("usuário ou senha recusados pelo servidor");
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        text = QStringLiteral("arquivo %1 não encontrado no servidor").arg(remotePath);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        text = QStringLiteral("acesso negado a %1 no servidor").arg(remotePath);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("o servidor não respondeu a tempo");
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("falha na conexão segura com o servidor");
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        text = QStringLiteral("a transferência de %1 foi interrompida").arg(remotePath);
        break;
    default:
        // The buffer holds libcurl's detail on this very failure; the generic text serves when it
        // was left empty.
        text = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(CURLcode(code)));
        break;
    }
    // The message may be shown or logged, so the password is masked. An empty one is skipped, as
    // replacing an empty text would insert the stars between all characters.
    if (!m_server.password.isEmpty())
        text.replace(m_server.password, QStringLiteral("****"));
    return text;
}

bool FtpClient::perform(const QString& remotePath, Transfer& transfer, QString* error)
{
    if (!m_curl)
        m_curl = curl_easy_init();
    auto* c = static_cast<CURL*>(m_curl);
    if (!c) {
        if (error)
            *error = QStringLiteral("não foi possível iniciar a transferência");
        return false;
    }
    // Options are set afresh for every call; the connection itself stays open between calls.
    curl_easy_reset(c);
    // libcurl may leave the buffer untouched, and describe would then report the text of an
    // earlier failure.
    m_errorBuffer[0] = 0;
    const QByteArray u = url(remotePath).toUtf8();
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // Keeps libcurl from using signals for its timeouts, as they would affect the whole process
    // and its other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // A transfer that stalls for a minute is given up rather than hanging the start-up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (transfer.noBody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // libcurl leaves the progress callback uncalled unless NOPROGRESS is turned off.
    if (transfer.progress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::xferinfo);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return true;
    // The flags come first: both cases reach here as the same write error from libcurl.
    if (error) {
        if (transfer.tooLarge)
            *error = QStringLiteral("o arquivo %1 é maior que o esperado").arg(remotePath);
        else if (transfer.writeFailed)
            *error = QStringLiteral("não foi possível gravar o arquivo recebido");
        else
            *error = describe(rc, remotePath);
    }
    return false;
}

// Drops the old handle, and its connection with it, so that the log-in is really tried again. The
// slash added to the folder makes the request enter that directory without transferring a body.
bool FtpClient::connect(const QString& folder, QString* error)
{
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
        m_curl = nullptr;
    }
    Transfer t;
    t.noBody = true;
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return perform(dir, t, error);
}

// Gives -1 both on failure and when the server tells no size; 0 is a real, empty file. The length
// is read from the handle before another perform resets it.
qint64 FtpClient::size(const QString& remotePath)
{
    Transfer t;
    t.noBody = true;
    if (!perform(remotePath, t, nullptr))
        return -1;
    curl_off_t length = -1;
    if (curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length >= 0 ? qint64(length) : -1;
}

// Opening truncates, so earlier contents of localPath are gone even if the transfer then fails;
// after a failed transfer the file is removed.
bool FtpClient::download(const QString& remotePath, const QString& localPath, const Progress& progress, QString* error)
{
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("não foi possível criar o arquivo %1").arg(localPath);
        return false;
    }
    Transfer t;
    t.file = &file;
    t.progress = progress;
    const bool ok = perform(remotePath, t, error);
    file.close();
    // Checked after close, since QFile buffers writes and a full disk may show only at the final
    // flush.
    if (!ok || file.error() != QFileDevice::NoError) {
        if (ok && error)
            *error = QStringLiteral("não foi possível gravar o arquivo recebido");
        QFile::remove(localPath);
        return false;
    }
    return true;
}

// `out` must not be null. It is emptied on failure too, so the caller gets no partial content.
bool FtpClient::fetch(const QString& remotePath, QByteArray* out, qint64 maxBytes, QString* error)
{
    out->clear();
    Transfer t;
    t.buffer = out;
    t.maxBytes = maxBytes;
    if (perform(remotePath, t, error))
        return true;
    out->clear();
    return false;
}

// True for a loopback host, which needs no network; otherwise true once some non-loopback
// interface is up, running and has an IPv4 or IPv6 address. The host itself is not contacted.
bool TemInternet(const QString& host)
{
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) || h == QLatin1String("::1")
        || h == QLatin1String("[::1]"))
        return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool online = false;
    for (ifaddrs* i = list; i && !online; i = i->ifa_next) {
        // An interface may be listed without an address, so the null test must precede the family
        // check.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
            continue;
        online = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return online;
}
