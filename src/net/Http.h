#pragma once
#include "CancelToken.h"
#include "FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The one way every client talks to the services: a GET with our headers, the
// local cache bypassed, a per-request time-out, a deadline, a size cap and the
// 200-299 status test.
namespace Http {

// The process's network managers, made on first use on the main thread: one for the data feeds,
// one for images. Each manager reads its connections on a thread of its own, and Qt 6.4 can keep
// that thread for good (it reads a response head without end one byte at a time and never gets
// back to its event loop to take the abort), so no image host can hold up a data feed.
QNetworkAccessManager& network();
QNetworkAccessManager& imageNetwork();

// Fixed texts sent with every request.
QByteArray userAgent();
inline constexpr char kAcceptLanguage[] = "zh-CN,zh;q=0.9,en;q=0.8";

struct Options {
    // Idle time: the request ends when no byte arrives for this long.
    std::chrono::milliseconds timeout{30000};
    bool acceptLanguage = false; // only the scoreboard asks for Chinese
    // The largest answer this kind of document may have; a larger one is a transport failure.
    qint64 maxBytes = 8 * 1024 * 1024;
    // Firing it aborts the request; the transport's cancel error ends it.
    CancelToken cancel = {};
};

// The whole request may take this long at most, however steadily bytes arrive: a server
// that trickles would otherwise keep it, and every refresh waiting for it, going for ever.
constexpr std::chrono::milliseconds deadline(std::chrono::milliseconds timeout)
{
    return timeout * 2;
}

// Builds a URL from text strictly; an invalid one is returned as an empty QUrl.
QUrl strictUrl(const QString& text);

// The body of a successful response. Errors: badURL for an invalid URL (nothing is
// sent), http for a status outside 200-299 (the body is not read), the transport's
// own error otherwise, also when it comes after the status line (a body cut short),
// FetchError::timedOut() past the deadline and FetchError::tooLarge() above the cap.
// Once the application is going away, requests still running end with the transport's
// cancel error and no new one is sent. Must be called on the main thread.
QCoro::Task<Result<QByteArray>> get(QUrl url, Options options);

// True once the application is going away; the event loop will not run again.
bool isClosing();

// The request as it is about to be sent; for tests that check what goes out.
void setRequestObserver(std::function<void(const QNetworkRequest&)> observer);
// The idle time-out a request with this one of its own gets: its own, unless tests override it.
std::chrono::milliseconds idleTimeout(std::chrono::milliseconds own);
// Tests: every request's idle time-out becomes this (its deadline follows from it), so a
// stalled or trickling server ends a test in moments; nullopt restores the requests' own.
void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout);

// True when the status lies in 200...299.
constexpr bool statusPasses(int status)
{
    return static_cast<unsigned>(status - 200) < 100u;
}

} // namespace Http
