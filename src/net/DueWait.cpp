#include "DueWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

namespace DueWait {

// A request waiting; resumed once, by the answer or when it is due.
struct Waiter {
    std::coroutine_handle<> handle;
    bool resumed = false;

    void resume()
    {
        if (!std::exchange(resumed, true))
            handle.resume();
    }
};

void Channel::open(QObject* receiver)
{
    const std::lock_guard lock(m_mutex);
    m_receiver = receiver;
}

void Channel::close()
{
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

void Channel::post(std::function<void()> call)
{
    const std::lock_guard lock(m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
}

Receiver::Receiver(std::shared_ptr<Channel> channel)
    : QObject(QCoreApplication::instance()), m_channel(std::move(channel))
{
    m_channel->open(this);
}

Receiver::~Receiver()
{
    m_channel->close();
}

void Awaited::finish()
{
    m_done = true;
    const std::vector<std::shared_ptr<Waiter>> waiters = std::exchange(m_waiters, {});
    for (const std::shared_ptr<Waiter>& waiter : waiters)
        waiter->resume();
}

void Until::await_suspend(std::coroutine_handle<> handle)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->handle = handle;
    m_awaited->m_waiters.push_back(waiter);
    // The time may have come since await_ready, and Qt never fires a negative interval.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_due - m_now());
    const int ms = int(std::clamp<qint64>(wait.count(), 0, std::numeric_limits<int>::max()));
    // Precise: a coarse timer of a minute may fire seconds early.
    QTimer::singleShot(ms, Qt::PreciseTimer, m_context, [late = std::weak_ptr<Waiter>(waiter)] {
        if (const std::shared_ptr<Waiter> waiting = late.lock())
            waiting->resume();
    });
}

} // namespace DueWait
