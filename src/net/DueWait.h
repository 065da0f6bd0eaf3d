#pragma once
#include <QObject>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// How a request on the main thread waits for an answer that a thread of its own brings (a host's
// addresses, the desktop's proxy): until the answer comes or the request is due, whichever is
// first. The thread is never waited for.
namespace DueWait {

using Clock = std::chrono::steady_clock;

// Where the other threads hand their answers to the main thread. Each of them holds it, so it
// outlives a thread that answers after the rest of the program has gone; answers that come once
// its receiver has gone are dropped.
class Channel {
public:
    void open(QObject* receiver);
    void close();
    // Any thread: runs the call on the receiver's thread, unless the receiver has gone.
    void post(std::function<void()> call);

private:
    std::mutex m_mutex;
    QObject* m_receiver = nullptr;
};

// The main thread's end of a channel, and the context of the timers that end waits when due. A
// child of the application object.
class Receiver : public QObject {
public:
    explicit Receiver(std::shared_ptr<Channel> channel);
    ~Receiver() override;

private:
    std::shared_ptr<Channel> m_channel;
};

struct Waiter;

// One answer awaited, and the requests waiting for it. Main thread.
class Awaited {
public:
    bool isDone() const { return m_done; }
    // The answer is in (or never comes): every request still waiting resumes, inside this call.
    void finish();

private:
    friend class Until;
    bool m_done = false;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

// Goes on once `awaited` is finished or at `due`, whichever comes first; awaited->isDone() then says
// which. The timer lives in `context`; `now` is the clock `due` is compared with. Named before it
// is awaited (coroutine rule 1, Concurrency.h):
//     DueWait::Until answer(pending, due, context);
//     co_await answer;
class Until {
public:
    Until(std::shared_ptr<Awaited> awaited, Clock::time_point due, QObject* context,
          std::function<Clock::time_point()> now = &Clock::now)
        : m_awaited(std::move(awaited)), m_due(due), m_context(context), m_now(std::move(now))
    {
    }

    bool await_ready() const { return m_awaited->isDone() || m_now() >= m_due; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    std::shared_ptr<Awaited> m_awaited;
    Clock::time_point m_due;
    QObject* m_context;
    std::function<Clock::time_point()> m_now;
};

} // namespace DueWait
