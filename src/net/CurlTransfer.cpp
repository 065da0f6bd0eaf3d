#include "CurlTransfer.h"

#include "CurlLibrary.h"

#include <QCryptographicHash>
#include <QUrl>
#include <algorithm>

namespace {

using std::chrono::milliseconds;
using Error = QNetworkReply::NetworkError;

// curl's errors as the network errors requests end with; the rest are UnknownNetworkError.
struct ErrorRow {
    CURLcode code;
    Error direct;
    Error proxied; // through a proxy, where that tells something else
};

constexpr ErrorRow kErrors[] = {
    {CURLE_OPERATION_TIMEDOUT, Error::TimeoutError, Error::TimeoutError},
    {CURLE_COULDNT_RESOLVE_HOST, Error::HostNotFoundError, Error::HostNotFoundError},
    {CURLE_COULDNT_RESOLVE_PROXY, Error::ProxyNotFoundError, Error::ProxyNotFoundError},
    {CURLE_COULDNT_CONNECT, Error::ConnectionRefusedError, Error::ProxyConnectionRefusedError},
    {CURLE_GOT_NOTHING, Error::RemoteHostClosedError, Error::RemoteHostClosedError},
    {CURLE_PARTIAL_FILE, Error::RemoteHostClosedError, Error::RemoteHostClosedError},
    {CURLE_RECV_ERROR, Error::RemoteHostClosedError, Error::RemoteHostClosedError},
    {CURLE_SEND_ERROR, Error::RemoteHostClosedError, Error::RemoteHostClosedError},
    {CURLE_SSL_CONNECT_ERROR, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_PEER_FAILED_VERIFICATION, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_SSL_CERTPROBLEM, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_SSL_CIPHER, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_SSL_CACERT_BADFILE, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_SSL_ISSUER_ERROR, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_SSL_INVALIDCERTSTATUS, Error::SslHandshakeFailedError, Error::SslHandshakeFailedError},
    {CURLE_TOO_MANY_REDIRECTS, Error::TooManyRedirectsError, Error::TooManyRedirectsError},
    {CURLE_UNSUPPORTED_PROTOCOL, Error::ProtocolUnknownError, Error::ProtocolUnknownError},
    {CURLE_PROXY, Error::UnknownProxyError, Error::UnknownProxyError},
    {CURLE_WEIRD_SERVER_REPLY, Error::ProtocolFailure, Error::ProtocolFailure},
    {CURLE_BAD_CONTENT_ENCODING, Error::ProtocolFailure, Error::ProtocolFailure},
    {CURLE_HTTP2, Error::ProtocolFailure, Error::ProtocolFailure},
    {CURLE_HTTP2_STREAM, Error::ProtocolFailure, Error::ProtocolFailure},
    {CURLE_OUT_OF_MEMORY, Error::ProtocolFailure, Error::ProtocolFailure},
};

long asLong(milliseconds duration)
{
    return long(std::max<milliseconds::rep>(1, duration.count()));
}

// A host as curl reads it in an address: names in their ASCII form, IPv6 addresses in brackets.
QByteArray hostPart(const QString& host)
{
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return '[' + address.toString().toLatin1() + ']';
    if (!address.isNull())
        return address.toString().toLatin1();
    return QUrl::toAce(host);
}

QByteArray schemeOf(ProxyRoute::Kind kind)
{
    switch (kind) {
    case ProxyRoute::Kind::http:
        return "http";
    case ProxyRoute::Kind::https:
        return "https";
    case ProxyRoute::Kind::socks4:
        return "socks4";
    case ProxyRoute::Kind::socks4a:
        return "socks4a";
    case ProxyRoute::Kind::socks5:
        return "socks5";
    case ProxyRoute::Kind::socks5h:
        return "socks5h";
    }
    return "http";
}

// "scheme://host:port", with the credentials when asked for. They go in the address, percent-encoded,
// where every libcurl decodes them once; CURLOPT_PROXYUSERNAME and CURLOPT_PROXYPASSWORD are decoded
// by libcurl before 8.8 (7.88 again on every hop of a redirect) and taken as they are after.
QByteArray proxyAddress(const ProxyRoute& proxy, bool withCredentials)
{
    QByteArray credentials;
    if (withCredentials && !proxy.user.isEmpty())
        credentials =
            QUrl::toPercentEncoding(proxy.user) + ':' + QUrl::toPercentEncoding(proxy.password) + '@';
    return schemeOf(proxy.kind) + "://" + credentials + hostPart(proxy.host) + ':' +
           QByteArray::number(proxy.port);
}

// "+host:port:address,address...": curl connects to what the lookup found without asking again;
// the "+" lets the entry expire from curl's cache as its own lookups do, so a later request to that
// host (a redirect among them) is not held to these addresses for ever. Empty without addresses.
QByteArray resolveEntry(const TransferSpec::KnownHost& known)
{
    QByteArray list;
    for (const QHostAddress& address : known.addresses) {
        if (!address.scopeId().isEmpty())
            continue;
        if (!list.isEmpty())
            list += ',';
        list += hostPart(address.toString());
    }
    if (list.isEmpty())
        return {};
    return '+' + QUrl::toAce(known.host) + ':' + QByteArray::number(known.port) + ':' + list;
}

} // namespace

// Sets a handle's options and keeps the first one curl refused.
class CurlTransfer::Options {
public:
    Options(const CurlLibrary& curl, CURL* handle) : m_curl(curl), m_handle(handle) {}

    template <class Value> void set(CURLoption option, Value value)
    {
        keep(m_curl.easy_setopt(m_handle, option, value));
    }
    // The lines as a curl list; nullptr for none, or when there is no memory for it.
    curl_slist* list(const QList<QByteArray>& lines)
    {
        curl_slist* list = nullptr;
        for (const QByteArray& line : lines) {
            curl_slist* more = m_curl.slist_append(list, line.constData());
            if (!more) {
                keep(CURLE_OUT_OF_MEMORY);
                return list;
            }
            list = more;
        }
        return list;
    }
    int error() const { return m_error; }

private:
    void keep(CURLcode code)
    {
        if (code != CURLE_OK && m_error == 0)
            m_error = code;
    }

    const CurlLibrary& m_curl;
    CURL* m_handle;
    int m_error = 0;
};

CurlTransfer::CurlTransfer(const CurlLibrary& curl, quint64 id, TransferSpec spec, CURLSH* share,
                           unsigned long proxyAuth)
    : m_curl(curl), m_id(id), m_spec(std::move(spec)), m_handle(curl.easy_init()), m_proxyAuth(proxyAuth),
      m_head({m_spec.maxBytes, m_spec.proxy.has_value(), m_spec.proxy && !m_spec.proxy->user.isEmpty()})
{
    if (!m_handle) {
        m_setupError = CURLE_FAILED_INIT;
        return;
    }
    Options options(m_curl, m_handle);
    setTarget(options);
    setLimits(options);
    setProxy(options, proxyAuth);
    setTls(options, share);
    setCallbacks(options);
    m_setupError = options.error();
}

// What is asked for, of whom, and where curl may be led from there.
void CurlTransfer::setTarget(Options& options)
{
    options.set(CURLOPT_URL, m_spec.url.constData());
    options.set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects never lead from https back to plain http; ResponseHead checks every hop after that.
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, m_spec.url.startsWith("https:") ? "https" : "http,https");
    options.set(CURLOPT_FOLLOWLOCATION, 1L);
    options.set(CURLOPT_MAXREDIRS, kMaxRedirects);
    m_headers = options.list(m_spec.headerLines);
    options.set(CURLOPT_HTTPHEADER, m_headers);
    QList<QByteArray> entries;
    for (const TransferSpec::KnownHost& known : m_spec.known) {
        if (const QByteArray entry = resolveEntry(known); !entry.isEmpty())
            entries.append(entry);
    }
    if (!entries.isEmpty()) {
        m_resolve = options.list(entries);
        options.set(CURLOPT_RESOLVE, m_resolve);
    }
}

// Time and size: curl ends the request on the wire at its deadline by itself; the transport's own
// check covers the idle time-out and a request still waiting for a connection.
void CurlTransfer::setLimits(Options& options)
{
    options.set(CURLOPT_CONNECTTIMEOUT_MS, asLong(m_spec.idle));
    options.set(CURLOPT_TIMEOUT_MS, asLong(std::chrono::ceil<milliseconds>(m_spec.due() - Clock::now())));
    // Every encoding curl decodes; the size cap counts what it decoded.
    options.set(CURLOPT_ACCEPT_ENCODING, "");
    options.set(CURLOPT_NOSIGNAL, 1L);
    // A lookup of curl's own under way when the request ends (a proxy's name, a redirect's host)
    // is left to finish by itself instead of being waited for, which would hold every other
    // request of this thread.
    options.set(CURLOPT_QUICK_EXIT, 1L);
}

// The proxy chosen for the request and no other: curl reads no proxy variable of its own,
// no_proxy included; "" is straight to the host.
void CurlTransfer::setProxy(Options& options, unsigned long proxyAuth)
{
    options.set(CURLOPT_NOPROXY, "");
    if (!m_spec.proxy) {
        options.set(CURLOPT_PROXY, "");
        return;
    }
    const ProxyRoute& proxy = *m_spec.proxy;
    options.set(CURLOPT_PROXY, proxyAddress(proxy, true).constData());
    if (!proxy.user.isEmpty())
        options.set(CURLOPT_PROXYAUTH, proxyAuth);
    options.set(CURLOPT_PROXY_CAINFO, nullptr);
    // A tunnel's own answer is the proxy's, not the host's.
    options.set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

// The system's certificates from their folder, each read when a chain asks for it, rather than the
// whole bundle parsed into memory (some 3 MB) for every process; TLS sessions resumed across
// requests through the share.
void CurlTransfer::setTls(Options& options, CURLSH* share)
{
    options.set(CURLOPT_CAINFO, nullptr);
    if (!m_spec.trustedCertificates.isEmpty()) {
        curl_blob blob{m_spec.trustedCertificates.data(), size_t(m_spec.trustedCertificates.size()),
                       CURL_BLOB_COPY};
        options.set(CURLOPT_CAINFO_BLOB, &blob);
        options.set(CURLOPT_PROXY_CAINFO_BLOB, &blob);
    }
    if (share)
        options.set(CURLOPT_SHARE, share);
}

void CurlTransfer::setCallbacks(Options& options)
{
    options.set(CURLOPT_SOCKOPTFUNCTION, &CurlTransfer::onSocket);
    options.set(CURLOPT_SOCKOPTDATA, this);
    options.set(CURLOPT_PREREQFUNCTION, &CurlTransfer::onConnected);
    options.set(CURLOPT_PREREQDATA, this);
    options.set(CURLOPT_PRIVATE, this);
    options.set(CURLOPT_ERRORBUFFER, m_errorText);
    options.set(CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    options.set(CURLOPT_HEADERDATA, this);
    options.set(CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    options.set(CURLOPT_WRITEDATA, this);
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
    return m_lastByte ? std::min(*m_lastByte + m_spec.idle, m_spec.due()) : m_spec.due();
}

std::optional<FetchError> CurlTransfer::expired(Clock::time_point now) const
{
    if (now >= m_spec.due())
        return FetchError::timedOut();
    if (m_lastByte && now >= *m_lastByte + m_spec.idle)
        return FetchError::transport(QNetworkReply::TimeoutError,
                                     QStringLiteral("No data arrived for %1 ms").arg(m_spec.idle.count()));
    return std::nullopt;
}

// A connection is being opened for the request: the idle time-out runs from here.
int CurlTransfer::onSocket(void* self, int, int)
{
    static_cast<CurlTransfer*>(self)->m_lastByte = Clock::now();
    return CURL_SOCKOPT_OK;
}

// The request is on a connection, new or reused, and about to be sent.
int CurlTransfer::onConnected(void* self, char*, char*, int, int)
{
    static_cast<CurlTransfer*>(self)->m_lastByte = Clock::now();
    return CURL_PREREQFUNC_OK;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    transfer->m_lastByte = Clock::now();
    const bool goesOn = transfer->m_head.take(QByteArrayView(data, qsizetype(length)),
                                              [transfer] { return transfer->effectiveUrl(); });
    return goesOn ? length : 0;
}

QByteArray CurlTransfer::effectiveUrl() const
{
    char* current = nullptr;
    m_curl.easy_getinfo(m_handle, CURLINFO_EFFECTIVE_URL, &current);
    return current ? QByteArray(current) : m_spec.url;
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
    if (!m_head.takeBody())
        return false;
    // Counted on what curl decoded: a small compressed answer that unpacks to gigabytes stops here.
    if (qint64(length) > m_spec.maxBytes - m_body.size()) {
        m_bodyTooLarge = true;
        m_body = QByteArray();
        return false;
    }
    if (m_body.isEmpty() && m_head.announced() > 0)
        m_body.reserve(qsizetype(m_head.announced()));
    m_body.append(data, qsizetype(length));
    return true;
}

Result<QByteArray> CurlTransfer::finish(int code)
{
    if (m_setupError != 0)
        return transportError(m_setupError);
    if (m_head.error())
        return *m_head.error();
    if (m_bodyTooLarge)
        return FetchError::tooLarge();
    if (code != CURLE_OK) {
        // A line longer than curl keeps is reported as lack of memory: a head too large.
        if (code == CURLE_OUT_OF_MEMORY && !m_head.passed())
            return ResponseHead::tooLargeHead();
        long connectStatus = 0;
        m_curl.easy_getinfo(m_handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        if (connectStatus == 407)
            return ResponseHead::proxyRefused();
        if (code == CURLE_PROXY) {
            long proxyCode = CURLPX_OK;
            m_curl.easy_getinfo(m_handle, CURLINFO_PROXY_ERROR, &proxyCode);
            if (proxyCode == CURLPX_USER_REJECTED) {
                const FetchError error = transportError(code);
                return FetchError::transport(QNetworkReply::ProxyAuthenticationRequiredError, error.text);
            }
        }
        return transportError(code);
    }
    long status = 0;
    m_curl.easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    if (std::optional<FetchError> refused = m_head.judgeCompleted(int(status)))
        return *std::move(refused);
    return std::move(m_body);
}

unsigned long CurlTransfer::proxyAuthAsked() const
{
    long asked = 0;
    if (m_handle && m_spec.proxy)
        m_curl.easy_getinfo(m_handle, CURLINFO_PROXYAUTH_AVAIL, &asked);
    return (unsigned long)asked;
}

bool CurlTransfer::credentialsRefused(const Result<QByteArray>& result) const
{
    if (result.ok() || result.error().network != Error::ProxyAuthenticationRequiredError || !m_spec.proxy ||
        m_spec.proxy->user.isEmpty())
        return false;
    // SOCKS5 says so plainly; an HTTP proxy asks again, in ways that include one that was tried.
    const ProxyRoute::Kind kind = m_spec.proxy->kind;
    if (kind != ProxyRoute::Kind::http && kind != ProxyRoute::Kind::https)
        return true;
    return (proxyAuthAsked() & m_proxyAuth) != 0;
}

QByteArray CurlTransfer::proxyKey(const std::optional<ProxyRoute>& proxy)
{
    return proxy ? proxyAddress(*proxy, false) : QByteArray();
}

QByteArray CurlTransfer::credentialsKey(const std::optional<ProxyRoute>& proxy)
{
    if (!proxy || proxy->user.isEmpty())
        return {};
    const QByteArray credentials = proxy->user.toUtf8() + '\0' + proxy->password.toUtf8();
    return proxyKey(proxy) + ' ' + QCryptographicHash::hash(credentials, QCryptographicHash::Sha256).toHex();
}

FetchError CurlTransfer::transportError(int code) const
{
    const auto curlCode = CURLcode(code);
    const QString text =
        QString::fromUtf8(m_errorText[0] ? m_errorText : m_curl.easy_strerror(curlCode)).trimmed();
    const auto row = std::find_if(std::begin(kErrors), std::end(kErrors),
                                  [curlCode](const ErrorRow& r) { return r.code == curlCode; });
    if (row == std::end(kErrors))
        return FetchError::transport(Error::UnknownNetworkError, text);
    return FetchError::transport(m_spec.proxy ? row->proxied : row->direct, text);
}
