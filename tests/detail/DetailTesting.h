#pragma once
// Shared ground of the detail-feed tests: temporary data and config folders per test (so the
// cache folder is fresh), the fake ESPN server standing in for both services, a record of the
// requests as the client starts them, a hand-set clock and a sleeper the test releases.
#include "detail/DetailFiles.h"
#include "fake-espn/FakeEspnServer.h"
#include "net/CancelToken.h"
#include "net/Http.h"
#include "net/Sleeper.h"
#include "net/TestHooks.h"
#include "support/FileBytes.h"
#include "support/ServiceSandbox.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace DetailTesting {

// A load started and left to run; finished() turns true when it has ended.
class Running {
public:
    explicit Running(QCoro::Task<> task) : m_done(std::make_shared<bool>(false))
    {
        watch(std::move(task), m_done);
    }
    bool finished() const { return *m_done; }

private:
    static QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<bool> done)
    {
        co_await task;
        *done = true;
    }
    std::shared_ptr<bool> m_done;
};

// A task with a value started and left to run; result() holds the value once it has ended.
template <class T> class RunningFor : public Running {
public:
    explicit RunningFor(QCoro::Task<T> task)
        : RunningFor(std::move(task), std::make_shared<std::optional<T>>())
    {
    }
    std::shared_ptr<std::optional<T>> result() const { return m_result; }

private:
    RunningFor(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result)
        : Running(keep(std::move(task), result)), m_result(std::move(result))
    {
    }
    static QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into)
    {
        T value = co_await task;
        into->emplace(std::move(value));
    }
    std::shared_ptr<std::optional<T>> m_result;
};

// The value of a task, run to its end (the fake server answers meanwhile).
template <class T> std::optional<T> await(QCoro::Task<T> task, int timeoutMs = kWaitPatienceMs)
{
    const RunningFor<T> running(std::move(task));
    EXPECT_TRUE(waitUntil([&] { return running.finished(); }, timeoutMs)) << "the task did not end";
    return std::move(*running.result());
}

// Runs the task to its end (the fake server answers meanwhile).
inline bool finish(QCoro::Task<> task, int timeoutMs = kWaitPatienceMs)
{
    const Running running(std::move(task));
    return waitUntil([&] { return running.finished(); }, timeoutMs);
}

// A pause that ends at once: retries follow each other without waiting.
inline QCoro::Task<> noPause(std::chrono::milliseconds, CancelToken)
{
    co_return;
}

// A pause that lasts until the test releases it; records each call.
class HeldSleeper {
public:
    struct Call {
        std::chrono::milliseconds duration{0};
        qint64 atMs = 0; // on the server's clock
    };

    explicit HeldSleeper(const FakeEspnServer* clock) : m_state(std::make_shared<State>())
    {
        m_state->clock = clock;
    }

    Sleeper sleeper() const
    {
        return [state = m_state](std::chrono::milliseconds duration, CancelToken cancel) -> QCoro::Task<> {
            return wait(state, duration, std::move(cancel));
        };
    }
    const std::vector<Call>& calls() const { return m_state->calls; }
    bool waiting() const { return m_state->waiter != nullptr; }
    void release()
    {
        if (const auto handle = std::exchange(m_state->waiter, {}))
            handle.resume();
    }

private:
    struct State {
        const FakeEspnServer* clock = nullptr;
        std::vector<Call> calls;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        void await_resume() const noexcept {}
    };
    static QCoro::Task<> wait(std::shared_ptr<State> state, std::chrono::milliseconds duration,
                              CancelToken cancel)
    {
        state->calls.push_back({duration, state->clock ? state->clock->elapsedMs() : 0});
        if (cancel.isCancelled())
            co_return;
        // A cancellation ends the pause early, as the real sleeper does.
        const int id = cancel.onCancel([state] {
            if (const auto handle = std::exchange(state->waiter, {}))
                QMetaObject::invokeMethod(
                    qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
        Awaiter awaiter{state};
        co_await awaiter;
        cancel.remove(id);
    }
    std::shared_ptr<State> m_state;
};

// The statistics path of a club in eng.1's 2024 season.
inline QString statsPath(const QString& team)
{
    return QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/types/1/teams/") + team +
           QStringLiteral("/statistics");
}

// The club id of a statistics path.
inline QString teamOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -2, -2);
}

// A request as the client started it, on the server's clock.
struct Started {
    QString path;
    qint64 atMs = 0;
};

class DetailTest : public ::testing::Test, public ServiceSandbox {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        Http::setRequestObserver([this](const Http::Request& request) {
            started.push_back({request.url().path(), server.elapsedMs()});
        });
    }

    void TearDown() override { Http::setRequestObserver({}); }

    // The clock every store of a test is given.
    std::function<double()> clock()
    {
        return [this] { return now; };
    }

    static QByteArray json(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    int startedCount(const QString& path) const
    {
        return int(
            std::count_if(started.begin(), started.end(), [&](const Started& s) { return s.path == path; }));
    }

    // Waits for a run of batched requests, releasing every held answer as soon as the client
    // can go no further, and checks on the way that no more than one batch of 8 is ever started
    // ahead of what has ended. `first` requests started before the batches are left out.
    void driveWaves(const Running& running, int total, const std::function<bool()>& stop, int first = 0)
    {
        while (!running.finished()) {
            ASSERT_TRUE(waitUntil([&] { return server.heldCount() > 0 || running.finished() || stop(); }));
            if (stop())
                return;
            int ended = -first;
            for (const auto& request : server.requests())
                ended += request.finishedMs >= 0 ? 1 : 0;
            EXPECT_LE(int(started.size()) - first, std::min(total, 8 * (ended / 8 + 1)))
                << "a batch started before the previous one ended";
            server.releaseHeld();
        }
    }

    // The server's finish time of the request started as number i.
    qint64 finishedAt(size_t i) const
    {
        for (const auto& request : server.requests()) {
            if (request.path == started[i].path && request.finishedMs >= started[i].atMs)
                return request.finishedMs;
        }
        return -1;
    }

    // The starts from `first` on come in waves of these sizes, each at or after every finish
    // of the wave before.
    void expectWaves(const std::vector<size_t>& sizes, size_t first = 0)
    {
        size_t begin = first;
        for (size_t wave = 0; wave + 1 < sizes.size(); ++wave) {
            qint64 lastFinish = 0;
            for (size_t i = begin; i < begin + sizes[wave]; ++i)
                lastFinish = std::max(lastFinish, finishedAt(i));
            const size_t next = begin + sizes[wave];
            for (size_t i = next; i < next + sizes[wave + 1]; ++i)
                EXPECT_GE(started[i].atMs, lastFinish) << "wave " << wave + 1 << " overlaps the one before";
            begin = next;
        }
        EXPECT_EQ(started.size(), begin + sizes.back());
    }

    std::vector<Started> started;
    double now = 1'750'000'000; // 2025-06-15, seconds since 1970
};

} // namespace DetailTesting
