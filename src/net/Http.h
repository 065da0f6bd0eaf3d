#pragma once
#include "FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

// The one way every client talks to the services: a GET with our headers, the
// local cache bypassed, a per-request time-out and the 200-299 status test.
namespace Http {

// The process's one network manager, made on first use on the main thread.
QNetworkAccessManager& network();

// Fixed texts sent with every request.
QByteArray userAgent();
inline constexpr char kAcceptLanguage[] = "zh-CN,zh;q=0.9,en;q=0.8";

struct Options {
    std::chrono::milliseconds timeout{30000};
    bool acceptLanguage = false; // only the scoreboard asks for Chinese
};

// Builds a URL from text strictly; an invalid one is returned as an empty QUrl.
QUrl strictUrl(const QString& text);

// The body of a successful response. Errors: badURL for an invalid URL (nothing is
// sent), http for a status outside 200-299 (the body is not read), the transport's
// own error otherwise. Must be called on the main thread.
QCoro::Task<Result<QByteArray>> get(QUrl url, Options options);

// The request as it is about to be sent; for tests that check what goes out.
void setRequestObserver(std::function<void(const QNetworkRequest&)> observer);

// True when the status lies in 200...299.
constexpr bool statusPasses(int status)
{
    return static_cast<unsigned>(status - 200) < 100u;
}

} // namespace Http
