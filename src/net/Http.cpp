#include "Http.h"

#include "HostLookup.h"
#include "HttpTransport.h"
#include "TestHooks.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <coroutine>
#include <memory>

namespace {

std::function<void(const Http::Request&)>& requestObserver()
{
    static std::function<void(const Http::Request&)> callback;
    return callback;
}

std::function<void()>& answerObserver()
{
    static std::function<void()> callback;
    return callback;
}

std::optional<std::chrono::milliseconds>& timeoutOverride()
{
    static std::optional<std::chrono::milliseconds> timeout;
    return timeout;
}

QByteArray& certificateOverride()
{
    static QByteArray pem;
    return pem;
}

// The idle time-out a request with this one of its own gets: its own, unless tests override it.
std::chrono::milliseconds idleTimeout(std::chrono::milliseconds own)
{
    return timeoutOverride().value_or(own);
}

// The process's transport; the first use arranges for its end with the application.
HttpTransport* transport()
{
    static bool arranged = false;
    if (!arranged) {
        arranged = true;
        qAddPostRoutine(&Http::close);
    }
    return HttpTransport::shared();
}

bool isSent(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The proxy Qt's proxy factory chooses for this address (the environment and the desktop's
// settings), in curl's terms; nothing when the request goes straight to the host.
void chooseProxy(const QUrl& url, TransferSpec& spec)
{
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
        QString scheme;
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::DefaultProxy:
            return;
        case QNetworkProxy::HttpProxy:
            scheme = QStringLiteral("http");
            break;
        case QNetworkProxy::HttpCachingProxy:
            if (url.scheme() != QLatin1String("http"))
                continue;
            scheme = QStringLiteral("http");
            break;
        case QNetworkProxy::Socks5Proxy:
            // The proxy looks the name up, as Qt's own SOCKS client has it do.
            scheme = QStringLiteral("socks5h");
            break;
        default:
            continue;
        }
        QUrl address;
        address.setScheme(scheme);
        address.setHost(proxy.hostName());
        address.setPort(proxy.port());
        spec.proxy = address.toEncoded();
        spec.proxyUser = proxy.user().toUtf8();
        spec.proxyPassword = proxy.password().toUtf8();
        return;
    }
}

// data:[<media type>][;base64],<data>: answered from the address itself, as a response that is
// not HTTP (no status test).
Result<QByteArray> dataBody(const QUrl& url, qint64 maxBytes)
{
    const QByteArray whole = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveFragment);
    const qsizetype comma = whole.indexOf(',');
    if (comma < 0)
        return FetchError::transport(QNetworkReply::ProtocolFailure, QStringLiteral("Invalid data address"));
    const QByteArray meta = whole.left(comma).toLower();
    QByteArray body = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
    if (meta.endsWith(";base64")) {
        QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return FetchError::transport(QNetworkReply::ProtocolFailure,
                                         QStringLiteral("Invalid data address"));
        body = std::move(*decoded);
    }
    if (body.size() > maxBytes)
        return FetchError::tooLarge();
    return body;
}

// "+host:port:address,..." for curl, so it connects to what the lookup found without asking again;
// the "+" lets the entry expire from curl's cache as its own lookups do, so a later request to that
// host (a redirect among them) is not held to these addresses for ever.
QByteArray resolveEntry(const QUrl& url, const QList<QHostAddress>& addresses)
{
    QByteArray list;
    for (const QHostAddress& address : addresses) {
        if (!address.scopeId().isEmpty())
            continue;
        if (!list.isEmpty())
            list += ',';
        const QByteArray text = address.toString().toLatin1();
        list += address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + text + ']' : text;
    }
    if (list.isEmpty())
        return {};
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return '+' + url.host(QUrl::FullyEncoded).toLatin1() + ':' + QByteArray::number(port) + ':' + list;
}

// Looks the host up, unless a proxy will (the proxy looks the name up), then hands the request to the
// transport. The lookup counts against the request's deadline. Nobody awaits it, so it owns its
// arguments (coroutine rule 2, Concurrency.h).
QCoro::Task<> launchAfterLookup(quint64 id, QUrl url, TransferSpec spec)
{
    if (!spec.proxy.isEmpty()) {
        if (HttpTransport* const carrier = HttpTransport::shared())
            carrier->launch(id, std::move(spec));
        co_return;
    }
    const Result<QList<QHostAddress>> found = co_await HostLookup::check(url, spec.due());
    HttpTransport* const carrier = HttpTransport::shared();
    if (!carrier)
        co_return;
    if (!found.ok()) {
        carrier->fail(id, found.error());
        co_return;
    }
    spec.resolve = resolveEntry(url, found.value());
    carrier->launch(id, std::move(spec));
}

// One request of get() and the task waiting for it.
struct Waiting {
    std::optional<Result<QByteArray>> result;
    std::coroutine_handle<> waiter;
};

struct Answer {
    std::shared_ptr<Waiting> waiting;
    bool await_ready() const noexcept { return waiting->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { waiting->waiter = waiter; }
    void await_resume() const noexcept {}
};

} // namespace

namespace Http {

QByteArray userAgent()
{
    return QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                             "(KHTML, like Gecko) Version/18.0 Safari/605.1.15");
}

QList<QByteArray> Request::rawHeaderList() const
{
    QList<QByteArray> names;
    for (const auto& [name, value] : m_headers)
        names.append(name);
    return names;
}

QUrl strictUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    return url;
}

void setRequestObserver(std::function<void(const Request&)> callback)
{
    requestObserver() = std::move(callback);
}

void setAnswerObserver(std::function<void()> callback)
{
    answerObserver() = std::move(callback);
}

bool isClosing()
{
    return HttpTransport::isClosed();
}

void close()
{
    HttpTransport::closeShared();
    // Lookups under way end too, so no task waits for an answer the event loop will never bring.
    HostLookup::abandonAll();
}

void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout)
{
    timeoutOverride() = timeout;
}

void setCertificateOverride(const QByteArray& pem)
{
    certificateOverride() = pem;
}

quint64 send(const Request& request, std::function<void(Result<QByteArray>)> done)
{
    HttpTransport* const carrier = transport();
    if (!carrier)
        return 0;
    TransferSpec spec;
    spec.url = request.url().toEncoded();
    for (const auto& [name, value] : request.headers())
        spec.headerLines.append(name + ": " + value);
    spec.idle = idleTimeout(request.idleTimeout());
    spec.deadline = deadline(spec.idle);
    spec.maxBytes = request.maxBytes();
    chooseProxy(request.url(), spec);
    spec.trustedCertificates = certificateOverride();
    const quint64 id = carrier->reserve(std::move(done));
    launchAfterLookup(id, request.url(), std::move(spec));
    return id;
}

void cancel(quint64 handle)
{
    if (HttpTransport* transport = HttpTransport::shared())
        transport->cancel(handle);
}

QCoro::Task<Result<QByteArray>> get(QUrl url, Options options)
{
    if (!url.isValid() || url.isEmpty())
        co_return FetchError::badURL();
    if (isClosing() || options.cancel.isCancelled())
        co_return FetchError::cancelled();

    Request request(url, idleTimeout(options.timeout), options.maxBytes);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept", "application/json");
    if (options.acceptLanguage)
        request.setRawHeader("Accept-Language", kAcceptLanguage);
    if (requestObserver())
        requestObserver()(request);
    if (url.scheme() == QLatin1String("data"))
        co_return dataBody(url, options.maxBytes);
    if (!isSent(url))
        co_return FetchError::transport(QNetworkReply::ProtocolUnknownError,
                                        QStringLiteral("Protocol \"%1\" is not sent").arg(url.scheme()));

    auto waiting = std::make_shared<Waiting>();
    const quint64 handle = send(request, [waiting](Result<QByteArray> result) {
        waiting->result = std::move(result);
        if (const std::coroutine_handle<> waiter = std::exchange(waiting->waiter, {}))
            waiter.resume();
    });
    if (handle == 0)
        co_return FetchError::cancelled();
    // A cancelled request ends at once and leaves nothing behind.
    const CancelToken cancelToken = options.cancel;
    const int cancelID = cancelToken.onCancel([handle] { cancel(handle); });
    Answer answer{waiting};
    co_await answer;
    cancelToken.remove(cancelID);
    if (answerObserver())
        answerObserver()();
    co_return std::move(*waiting->result);
}

} // namespace Http
