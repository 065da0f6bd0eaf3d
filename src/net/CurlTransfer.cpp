#include "CurlTransfer.h"

#include "CurlLibrary.h"
#include "Http.h"

#include <QUrl>
#include <algorithm>

namespace {

using std::chrono::milliseconds;

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "HTTP/1.1 404 Not Found", "HTTP/2 200": the three digits after the first space; 0 otherwise.
int statusOf(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return 0;
    int status = 0;
    for (qsizetype i = space + 1; i < space + 4; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

QByteArray valueOf(const QByteArray& line, qsizetype colon)
{
    return line.mid(colon + 1).trimmed();
}

} // namespace

CurlTransfer::CurlTransfer(const CurlLibrary& curl, quint64 id, TransferSpec spec, Clock::time_point started,
                           CURLSH* share)
    : m_curl(curl), m_id(id), m_spec(std::move(spec)), m_handle(curl.easy_init()), m_started(started),
      m_lastByte(started)
{
    if (!m_handle) {
        m_setupError = CURLE_FAILED_INIT;
        return;
    }
    for (const QByteArray& line : std::as_const(m_spec.headerLines)) {
        curl_slist* more = m_curl.slist_append(m_headers, line.constData());
        if (!more) {
            m_setupError = CURLE_OUT_OF_MEMORY;
            return;
        }
        m_headers = more;
    }
    if (!m_spec.resolve.isEmpty()) {
        m_resolve = m_curl.slist_append(nullptr, m_spec.resolve.constData());
        if (!m_resolve) {
            m_setupError = CURLE_OUT_OF_MEMORY;
            return;
        }
    }
    const bool secure = m_spec.url.startsWith("https:");
    auto set = [this](CURLcode code) {
        if (code != CURLE_OK && m_setupError == 0)
            m_setupError = code;
    };
    set(m_curl.easy_setopt(m_handle, CURLOPT_PRIVATE, this));
    set(m_curl.easy_setopt(m_handle, CURLOPT_URL, m_spec.url.constData()));
    set(m_curl.easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, "http,https"));
    // Redirects never lead from https back to plain http.
    set(m_curl.easy_setopt(m_handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
    set(m_curl.easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, 1L));
    set(m_curl.easy_setopt(m_handle, CURLOPT_MAXREDIRS, kMaxRedirects));
    set(m_curl.easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers));
    if (m_resolve)
        set(m_curl.easy_setopt(m_handle, CURLOPT_RESOLVE, m_resolve));
    // Every encoding curl decodes; the size cap counts what it decoded.
    set(m_curl.easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, ""));
    set(m_curl.easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L));
    // A lookup under way when the request ends is left to finish by itself instead of being
    // waited for, which would hold every other request of this thread.
    set(m_curl.easy_setopt(m_handle, CURLOPT_QUICK_EXIT, 1L));
    set(m_curl.easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, long(m_spec.idle.count())));
    // curl ends the request on the wire at its deadline by itself; the transport's own check
    // covers a request still waiting for a connection.
    set(m_curl.easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, long(m_spec.deadline.count())));
    set(m_curl.easy_setopt(m_handle, CURLOPT_PROXY, m_spec.proxy.constData()));
    if (!m_spec.proxyUser.isEmpty()) {
        set(m_curl.easy_setopt(m_handle, CURLOPT_PROXYUSERNAME, m_spec.proxyUser.constData()));
        set(m_curl.easy_setopt(m_handle, CURLOPT_PROXYPASSWORD, m_spec.proxyPassword.constData()));
        set(m_curl.easy_setopt(m_handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY));
    }
    // A tunnel's own answer is the proxy's, not the host's.
    set(m_curl.easy_setopt(m_handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    // The system's certificates from their folder, each read when a chain asks for it, rather
    // than the whole bundle parsed into memory (some 3 MB) for every process.
    set(m_curl.easy_setopt(m_handle, CURLOPT_CAINFO, nullptr));
    if (!m_spec.trustedCertificates.isEmpty()) {
        curl_blob blob{m_spec.trustedCertificates.data(), size_t(m_spec.trustedCertificates.size()),
                       CURL_BLOB_COPY};
        set(m_curl.easy_setopt(m_handle, CURLOPT_CAINFO_BLOB, &blob));
    }
    set(m_curl.easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorText));
    set(m_curl.easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader));
    set(m_curl.easy_setopt(m_handle, CURLOPT_HEADERDATA, this));
    set(m_curl.easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody));
    set(m_curl.easy_setopt(m_handle, CURLOPT_WRITEDATA, this));
    if (share)
        set(m_curl.easy_setopt(m_handle, CURLOPT_SHARE, share));
}

CurlTransfer::~CurlTransfer()
{
    if (m_handle)
        m_curl.easy_cleanup(m_handle);
    m_curl.slist_free_all(m_headers);
    m_curl.slist_free_all(m_resolve);
}

CurlTransfer::Clock::time_point CurlTransfer::nextExpiry() const
{
    return std::min(m_lastByte + m_spec.idle, m_started + m_spec.deadline);
}

std::optional<FetchError> CurlTransfer::expired(Clock::time_point now) const
{
    if (now >= m_started + m_spec.deadline)
        return FetchError::timedOut();
    if (now >= m_lastByte + m_spec.idle)
        return FetchError::transport(QNetworkReply::TimeoutError,
                                     QStringLiteral("No data arrived for %1 ms").arg(m_spec.idle.count()));
    return std::nullopt;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    transfer->m_lastByte = Clock::now();
    transfer->m_headBytes += qint64(length);
    if (transfer->m_headBytes > kMaxHeadBytes) {
        transfer->m_stop = Stop::headTooLarge;
        return 0;
    }
    return transfer->takeHeaderLine(QByteArray(data, qsizetype(length))) ? length : 0;
}

bool CurlTransfer::takeHeaderLine(const QByteArray& line)
{
    if (line.startsWith("HTTP/")) {
        m_status = statusOf(line);
        m_location.clear();
        m_encoded = false;
        return true;
    }
    if (line == "\r\n" || line == "\n")
        return headEnded();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return true;
    const QByteArray name = line.left(colon).trimmed().toLower();
    if (name == "location")
        m_location = valueOf(line, colon);
    else if (name == "content-encoding")
        m_encoded = valueOf(line, colon).toLower() != "identity";
    return true;
}

bool CurlTransfer::headEnded()
{
    // curl waits for the answer that follows "100 Continue"; any other interim status is the
    // answer as far as the status test goes.
    if (m_status == 100)
        return true;
    if (isFollowedRedirect(m_status) && !m_location.isEmpty()) {
        if (redirectIsLessSafe()) {
            m_stop = Stop::insecureRedirect;
            return false;
        }
        return true;
    }
    // The status decides before the body is read.
    if (!Http::statusPasses(m_status)) {
        m_stop = Stop::status;
        return false;
    }
    curl_off_t announced = -1;
    m_curl.easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (!m_encoded && announced > m_spec.maxBytes) {
        m_stop = Stop::tooLarge;
        return false;
    }
    if (!m_encoded && announced > 0)
        m_body.reserve(qsizetype(announced));
    return true;
}

bool CurlTransfer::redirectIsLessSafe() const
{
    char* current = nullptr;
    m_curl.easy_getinfo(m_handle, CURLINFO_EFFECTIVE_URL, &current);
    if (!current)
        return false;
    const QUrl from = QUrl::fromEncoded(QByteArray(current));
    const QUrl to = from.resolved(QUrl::fromEncoded(m_location));
    return from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    transfer->m_lastByte = Clock::now();
    return transfer->takeBody(data, length) ? length : 0;
}

bool CurlTransfer::takeBody(const char* data, size_t length)
{
    if (!Http::statusPasses(m_status)) {
        m_stop = Stop::status;
        return false;
    }
    // Counted on what curl decoded: a small compressed answer that unpacks to gigabytes stops here.
    if (qint64(length) > m_spec.maxBytes - m_body.size()) {
        m_stop = Stop::tooLarge;
        m_body = QByteArray();
        return false;
    }
    m_body.append(data, qsizetype(length));
    return true;
}

Result<QByteArray> CurlTransfer::finish(int code)
{
    if (m_setupError != 0)
        return transportError(m_setupError);
    switch (m_stop) {
    case Stop::status:
        return FetchError::http(m_status);
    case Stop::tooLarge:
        return FetchError::tooLarge();
    case Stop::headTooLarge:
        return FetchError::transport(QNetworkReply::ProtocolFailure,
                                     QStringLiteral("Response head too large"));
    case Stop::insecureRedirect:
        return FetchError::transport(QNetworkReply::InsecureRedirectError,
                                     QStringLiteral("Redirect from https to a less safe address"));
    case Stop::none:
        break;
    }
    if (code != CURLE_OK)
        return transportError(code);
    long status = 0;
    m_curl.easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    if (!Http::statusPasses(int(status)))
        return FetchError::http(int(status));
    return std::move(m_body);
}

FetchError CurlTransfer::transportError(int code) const
{
    const auto curlCode = CURLcode(code);
    const QString text =
        QString::fromUtf8(m_errorText[0] ? m_errorText : m_curl.easy_strerror(curlCode)).trimmed();
    const bool proxied = !m_spec.proxy.isEmpty();
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        error = QNetworkReply::TimeoutError;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        error = QNetworkReply::HostNotFoundError;
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
        error = QNetworkReply::ProxyNotFoundError;
        break;
    case CURLE_COULDNT_CONNECT:
        error = proxied ? QNetworkReply::ProxyConnectionRefusedError : QNetworkReply::ConnectionRefusedError;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        error = QNetworkReply::RemoteHostClosedError;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        error = QNetworkReply::SslHandshakeFailedError;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        error = QNetworkReply::TooManyRedirectsError;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        error = QNetworkReply::ProtocolUnknownError;
        break;
    case CURLE_PROXY:
        error = QNetworkReply::UnknownProxyError;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_OUT_OF_MEMORY: // also curl's answer to a single header line past its limit
        error = QNetworkReply::ProtocolFailure;
        break;
    default:
        break;
    }
    return FetchError::transport(error, text);
}
