#include "Http.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {
std::function<void(const QNetworkRequest&)>& observer()
{
    static std::function<void(const QNetworkRequest&)> callback;
    return callback;
}
} // namespace

namespace Http {

QNetworkAccessManager& network()
{
    // Parented to the application so it goes away before Qt does.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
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

QCoro::Task<Result<QByteArray>> get(QUrl url, Options options)
{
    if (!url.isValid() || url.isEmpty())
        co_return FetchError::badURL();

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(options.timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", userAgent());
    request.setRawHeader("Accept", "application/json");
    if (options.acceptLanguage)
        request.setRawHeader("Accept-Language", kAcceptLanguage);
    if (observer())
        observer()(request);

    QNetworkReply* reply = network().get(request);
    co_await reply;
    reply->deleteLater();

    // Qt reports 404 as an error and 304 as success; the status decides first.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        if (!statusPasses(status.toInt()))
            co_return FetchError::http(status.toInt());
    } else if (reply->error() != QNetworkReply::NoError) {
        co_return FetchError::transport(reply->error(), reply->errorString());
    }
    co_return reply->readAll();
}

} // namespace Http
