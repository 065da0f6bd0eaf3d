#include "Sleeper.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <utility>

namespace {

QCoro::Task<> timerPause(std::chrono::milliseconds duration, CancelToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    // Restarting with no delay ends the wait on the next turn of the event loop.
    const int id = cancel.onCancel([&timer] { timer.start(0); });
    co_await timer;
    cancel.remove(id);
}

// Resumed by the timer or by the token, whichever comes first, and only once.
struct Pause {
    std::coroutine_handle<> waiter;
    bool over = false;

    void end()
    {
        if (over)
            return;
        over = true;
        if (const auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

struct PauseAwaiter {
    std::shared_ptr<Pause> pause;
    bool await_ready() const noexcept { return pause->over; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pause->waiter = handle; }
    void await_resume() const noexcept {}
};

QCoro::Task<> stoppablePause(std::chrono::milliseconds duration, CancelToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    auto pause = std::make_shared<Pause>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [pause] { pause->end(); });
    const int id = cancel.onCancel([pause] { pause->end(); });
    timer.start(duration);
    // Named first: GCC 12 destroys a braced temporary inside a co_await expression twice.
    PauseAwaiter waiting{pause};
    co_await waiting;
    cancel.remove(id);
}

} // namespace

namespace Sleep {

Sleeper real()
{
    return &timerPause;
}

Sleeper stoppedAtOnce()
{
    return &stoppablePause;
}

} // namespace Sleep
