#pragma once
#include "CancelToken.h"
#include "FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The one way every client talks to the services: a GET with our headers, no local cache, a
// per-request time-out, a deadline, a size cap and the 200-299 status test. Every request, data
// feeds and images alike, travels on one transport of its own thread (HttpTransport).
namespace Http {

// Fixed texts sent with every request. The hooks tests set are in TestHooks.h.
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

// The whole request may take this long at most, counted from the moment it is asked for, the
// lookup of its host included, however steadily bytes arrive: a server that trickles or a
// resolver that never answers would otherwise keep it, and every refresh waiting for it, going
// for ever.
constexpr std::chrono::milliseconds deadline(std::chrono::milliseconds timeout)
{
    return timeout * 2;
}

// A request as it goes out: the headers we set, in order, its idle time-out (the deadline follows
// from it) and its size cap.
class Request {
public:
    Request(QUrl url, std::chrono::milliseconds idleTimeout, qint64 maxBytes)
        : m_url(std::move(url)), m_idle(idleTimeout), m_maxBytes(maxBytes)
    {
    }

    const QUrl& url() const { return m_url; }
    void setRawHeader(const QByteArray& name, const QByteArray& value) { m_headers.append({name, value}); }
    QList<QByteArray> rawHeaderList() const;
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The idle time-out in milliseconds.
    int transferTimeout() const { return int(m_idle.count()); }
    std::chrono::milliseconds idleTimeout() const { return m_idle; }
    qint64 maxBytes() const { return m_maxBytes; }

private:
    QUrl m_url;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    std::chrono::milliseconds m_idle;
    qint64 m_maxBytes;
};

// Builds a URL from text strictly; an invalid one is returned as an empty QUrl.
QUrl strictUrl(const QString& text);

// The body of a successful response. Errors: badURL for an invalid URL (nothing is
// sent), http for a status outside 200-299 (the body is not read), the transport's
// own error otherwise, also when it comes after the status line (a body cut short),
// FetchError::timedOut() past the deadline and FetchError::tooLarge() above the cap.
// Only http and https go out, redirects included (never from https to http); a data: address
// is answered from itself, without a status. Once the application is going away, requests
// still running end with the transport's cancel error and no new one is sent. Must be called on
// the main thread.
QCoro::Task<Result<QByteArray>> get(QUrl url, Options options);

// The callback form, for the image loader: sends an http or https request with the headers it
// carries and the limits of get(). done runs once, from the main thread's event loop, or at once
// with the cancel error when the request is cancelled or the application goes away. Returns the
// handle that cancels it; 0 when nothing was sent because the application is going away (done
// never runs then). Main thread.
quint64 send(const Request& request, std::function<void(Result<QByteArray>)> done);
void cancel(quint64 handle);

// True once the application is going away; the event loop will not run again.
bool isClosing();
// What runs as the application goes away: every request under way ends with the cancel error,
// at once, and nothing is sent any more. Runs by itself as the application's event loop ends; tests
// call it to quit.
void close();
// For the end of main, once the application object has gone: while the desktop's proxy library
// (or Qt's factory) is still held by the desktop's settings (a discovery waiting for a resolver
// that never answers), the clean-up at exit would wait for it or pull its state away under it, so
// the process ends here with the status, its output flushed. Returns otherwise.
void endIfHeld(int status);

} // namespace Http
