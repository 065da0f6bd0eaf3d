#include "CancellableRequest.h"

#include "Http.h"

#include <QCoreApplication>
#include <coroutine>
#include <memory>
#include <optional>

namespace {

// The first of two events wins: the answer arrives, or the token fires.
struct Race {
    std::optional<Result<QByteArray>> result;
    std::coroutine_handle<> waiter;
    bool done = false;

    void finish()
    {
        if (done)
            return;
        done = true;
        if (const auto handle = std::exchange(waiter, {})) {
            // Resume from the event loop, never from inside the canceller or the reply; while
            // the application goes away the loop runs no more, and the waiter goes on at once.
            if (Http::isClosing())
                handle.resume();
            else
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

struct RaceAwaiter {
    std::shared_ptr<Race> race;
    bool await_ready() const noexcept { return race->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    void await_resume() const noexcept {}
};

// Runs on by itself when the race is lost; its answer is then dropped.
QCoro::Task<> deliver(std::shared_ptr<Race> race, QUrl url, Http::Options options)
{
    Result<QByteArray> result = co_await Http::get(std::move(url), options);
    if (!race->done) {
        race->result = std::move(result);
        race->finish();
    }
}

} // namespace

namespace CancellableRequest {

QCoro::Task<Result<QByteArray>> get(QUrl url, std::chrono::milliseconds timeout, qint64 maxBytes,
                                    CancelToken cancel)
{
    // The token goes along: a cancellation also aborts the request itself, so nothing is
    // left waiting for an answer that nobody wants.
    const Http::Options options{timeout, false, maxBytes, cancel};
    if (!cancel.canBeCancelled())
        co_return co_await Http::get(std::move(url), options);
    if (cancel.isCancelled())
        co_return FetchError::cancelled();

    auto race = std::make_shared<Race>();
    deliver(race, std::move(url), options);
    const int id = cancel.onCancel([race] { race->finish(); });
    // Named first (coroutine rule 1, net/Concurrency.h).
    RaceAwaiter first{race};
    co_await first;
    cancel.remove(id);
    if (race->result && !cancel.isCancelled())
        co_return std::move(*race->result);
    co_return FetchError::cancelled();
}

QUrl fromText(const QString& base, const QString& path)
{
    return Http::strictUrl(base + path);
}

} // namespace CancellableRequest
