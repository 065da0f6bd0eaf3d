#include "Http.h"

#include "HostLookup.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
std::function<void(const QNetworkRequest&)>& observer()
{
    static std::function<void(const QNetworkRequest&)> callback;
    return callback;
}

std::optional<std::chrono::milliseconds>& timeoutOverride()
{
    static std::optional<std::chrono::milliseconds> timeout;
    return timeout;
}

// Why we ended a request ourselves.
enum class Stop { none, deadline, tooLarge };

// The data feeds' manager and the images' one.
QPointer<QNetworkAccessManager>& manager()
{
    static QPointer<QNetworkAccessManager> instance;
    return instance;
}

QPointer<QNetworkAccessManager>& imageManager()
{
    static QPointer<QNetworkAccessManager> instance;
    return instance;
}

// Set once the application is going away: no request is sent any more.
bool closing = false;

// Runs first thing in the application's destructor. A reply deleted with the manager never
// finishes, so every task waiting for one would stay suspended for good; ended here, each
// request reports a transport error and its waiting tasks run to their end.
void closeNetwork()
{
    closing = true;
    HostLookup::abandonAll();
    for (const QPointer<QNetworkAccessManager>& each : {manager(), imageManager()}) {
        if (!each)
            continue;
        // Guarded first: what an ended request starts may delete another reply.
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply* reply : each->findChildren<QNetworkReply*>())
            replies.append(reply);
        for (const QPointer<QNetworkReply>& reply : std::as_const(replies)) {
            if (reply && !reply->isFinished())
                reply->abort();
        }
        // Kept-alive connections are otherwise freed by timers of Qt's network thread, which
        // stops before they fire.
        if (each)
            each->clearConnectionCache();
    }
}

// Parented to the application so it goes away before Qt does.
QNetworkAccessManager& made(QPointer<QNetworkAccessManager>& manager)
{
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(&closeNetwork);
    }
    return *manager;
}
} // namespace

namespace Http {

QNetworkAccessManager& network()
{
    return made(manager());
}

QNetworkAccessManager& imageNetwork()
{
    return made(imageManager());
}

QByteArray userAgent()
{
    return QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                             "(KHTML, like Gecko) Version/18.0 Safari/605.1.15");
}

QUrl strictUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    return url;
}

void setRequestObserver(std::function<void(const QNetworkRequest&)> callback)
{
    observer() = std::move(callback);
}

bool isClosing()
{
    return closing;
}

std::chrono::milliseconds idleTimeout(std::chrono::milliseconds own)
{
    return timeoutOverride().value_or(own);
}

void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout)
{
    timeoutOverride() = timeout;
}

QCoro::Task<Result<QByteArray>> get(QUrl url, Options options)
{
    if (!url.isValid() || url.isEmpty())
        co_return FetchError::badURL();
    if (closing || options.cancel.isCancelled())
        co_return FetchError::cancelled();
    std::optional<FetchError> unresolved = co_await HostLookup::check(url);
    if (closing || options.cancel.isCancelled())
        co_return FetchError::cancelled();
    if (unresolved)
        co_return *std::move(unresolved);

    const std::chrono::milliseconds idle = idleTimeout(options.timeout);
    const qint64 maxBytes = options.maxBytes;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(idle.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept", "application/json");
    if (options.acceptLanguage)
        request.setRawHeader("Accept-Language", kAcceptLanguage);
    if (observer())
        observer()(request);

    QNetworkReply* reply = network().get(request);
    // Both watchers live as long as the reply; what they saw outlives neither.
    auto stop = std::make_shared<Stop>(Stop::none);
    QTimer::singleShot(deadline(idle), reply, [reply, stop] {
        if (reply->isFinished())
            return;
        *stop = Stop::deadline;
        reply->abort();
    });
    // The announced length or the bytes so far: an answer past the cap is dropped before it
    // fills memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, stop, maxBytes](qint64 received, qint64 total) {
                         if ((received > maxBytes || total > maxBytes) && !reply->isFinished()) {
                             *stop = Stop::tooLarge;
                             reply->abort();
                         }
                     });
    // A cancelled request ends at once and leaves nothing behind.
    const CancelToken cancel = options.cancel;
    const int cancelID = cancel.onCancel([reply] { reply->abort(); });
    co_await reply;
    cancel.remove(cancelID);
    reply->deleteLater();

    // Qt reports 404 as an error and 304 as success; the status decides first.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !statusPasses(status.toInt()))
        co_return FetchError::http(status.toInt());
    if (*stop == Stop::deadline)
        co_return FetchError::timedOut();
    if (*stop == Stop::tooLarge || reply->bytesAvailable() > maxBytes)
        co_return FetchError::tooLarge();
    // After a good status line too: a connection closed before the announced length, or an
    // idle time-out in the middle of the body, leaves only part of the answer.
    if (reply->error() != QNetworkReply::NoError)
        co_return FetchError::transport(reply->error(), reply->errorString());
    co_return reply->readAll();
}

} // namespace Http
