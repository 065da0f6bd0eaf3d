#include "Http.h"

#include "HostLookup.h"
#include "HttpTransport.h"
#include "ProxyChoice.h"
#include "TestHooks.h"

#include <coroutine>
#include <cstdio>
#include <cstdlib>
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

struct TimeoutOverride {
    std::optional<std::chrono::milliseconds> timeout;
    std::function<bool(const QUrl&)> only; // empty: every request
};

TimeoutOverride& timeoutOverride()
{
    static TimeoutOverride override;
    return override;
}

QByteArray& certificateOverride()
{
    static QByteArray pem;
    return pem;
}

// The idle time-out a request with this one of its own gets: its own, unless tests override it.
std::chrono::milliseconds idleTimeout(const QUrl& url, std::chrono::milliseconds own)
{
    const TimeoutOverride& override = timeoutOverride();
    if (!override.timeout || (override.only && !override.only(url)))
        return own;
    return *override.timeout;
}

bool isHttp(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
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

quint16 portOf(const QUrl& url)
{
    return quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// The proxy's own name was not found: a proxy error, so that it is not taken for the service's.
FetchError asProxyError(FetchError error, const QString& host)
{
    if (error.kind == FetchError::Kind::transport && error.network == QNetworkReply::HostNotFoundError)
        return FetchError::transport(QNetworkReply::ProxyNotFoundError,
                                     QStringLiteral("Proxy host %1 not found").arg(host));
    return error;
}

// Ends a request before it goes out, unless the transport has closed meanwhile (it ended then).
void failEarly(quint64 id, FetchError error)
{
    if (HttpTransport* const transport = HttpTransport::shared())
        transport->fail(id, std::move(error));
}

// Chooses the proxy, looks up the names the request connects to (the proxy's, and the host's unless
// the proxy looks that up), then hands the request to the transport. All of it counts against the
// request's deadline. Nobody awaits it, so it owns its arguments (coroutine rule 2, Concurrency.h).
QCoro::Task<> launch(quint64 id, QUrl url, TransferSpec spec)
{
    const Result<std::optional<ProxyRoute>> route = co_await ProxyChoice::choose(url, spec.due());
    if (!route.ok()) {
        failEarly(id, route.error());
        co_return;
    }
    spec.proxy = route.value();
    if (spec.proxy) {
        QUrl proxy;
        proxy.setScheme(QStringLiteral("http"));
        proxy.setHost(spec.proxy->host);
        const Result<QList<QHostAddress>> found = co_await HostLookup::check(proxy, spec.due());
        if (!found.ok()) {
            failEarly(id, asProxyError(found.error(), spec.proxy->host));
            co_return;
        }
        spec.known.append({spec.proxy->host, spec.proxy->port, found.value()});
    }
    if (!spec.proxy || !spec.proxy->looksUpTarget()) {
        const Result<QList<QHostAddress>> found = co_await HostLookup::check(url, spec.due());
        if (!found.ok()) {
            failEarly(id, found.error());
            co_return;
        }
        spec.known.append({url.host(), portOf(url), found.value()});
    }
    if (HttpTransport* const transport = HttpTransport::shared())
        transport->launch(id, std::move(spec));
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
    // Proxy questions and lookups under way end too, so no task waits for an answer the event loop
    // will never bring.
    ProxyChoice::abandonAll();
    HostLookup::abandonAll();
}

void endIfHeld(int status)
{
    if (!ProxyChoice::isAsking())
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}

void reopen()
{
    close();
    HttpTransport::reopenShared();
}

void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout, std::function<bool(const QUrl&)> only)
{
    timeoutOverride() = {timeout, timeout ? std::move(only) : nullptr};
}

void setCertificateOverride(const QByteArray& pem)
{
    certificateOverride() = pem;
}

quint64 send(const Request& request, std::function<void(Result<QByteArray>)> done)
{
    HttpTransport* const transport = HttpTransport::shared();
    if (!transport)
        return 0;
    TransferSpec spec;
    spec.url = request.url().toEncoded();
    for (const auto& [name, value] : request.headers())
        spec.headerLines.append(name + ": " + value);
    spec.idle = idleTimeout(request.url(), request.idleTimeout());
    spec.deadline = deadline(spec.idle);
    spec.maxBytes = request.maxBytes();
    spec.trustedCertificates = certificateOverride();
    const quint64 id = transport->reserve(std::move(done));
    launch(id, request.url(), std::move(spec));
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

    Request request(url, idleTimeout(url, options.timeout), options.maxBytes);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept", "application/json");
    if (options.acceptLanguage)
        request.setRawHeader("Accept-Language", kAcceptLanguage);
    if (requestObserver())
        requestObserver()(request);
    if (url.scheme() == QLatin1String("data"))
        co_return dataBody(url, options.maxBytes);
    if (!isHttp(url))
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
