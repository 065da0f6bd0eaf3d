#include "Sleeper.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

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

} // namespace

namespace Sleep {

Sleeper real()
{
    return &timerPause;
}

} // namespace Sleep
