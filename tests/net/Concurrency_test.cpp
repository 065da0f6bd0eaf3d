#include "net/Concurrency.h"

#include <QCoro/QCoroTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A job that stays open until the test releases it, counting how many are open.
struct Gate {
    int open = 0;
    int peak = 0;
    std::vector<int> started;
    std::vector<std::function<void()>> waiting;

    QCoro::Task<> run(int item)
    {
        started.push_back(item);
        peak = std::max(peak, ++open);
        QTimer timer; // fires only when released
        timer.setSingleShot(true);
        timer.start(std::chrono::hours(1));
        waiting.push_back([&timer] { timer.start(0); });
        co_await timer;
        --open;
    }
    void releaseOne()
    {
        auto next = waiting.front();
        waiting.erase(waiting.begin());
        next();
    }
};

bool spinUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

TEST(Concurrency, SlidingWindowStartsTheNextJobAsSoonAsOneEnds)
{
    Gate gate;
    bool finished = false;
    auto task = Concurrency::slidingWindow(std::vector<int>{1, 2, 3, 4, 5}, 3,
                                           [&](int item) { return gate.run(item); });
    task.then([&] { finished = true; });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting.size() == 3; }));
    EXPECT_EQ(gate.started, (std::vector<int>{1, 2, 3}));
    gate.releaseOne();
    ASSERT_TRUE(spinUntil([&] { return gate.started.size() == 4; }));
    EXPECT_EQ(gate.open, 3);
    while (!finished) {
        if (!gate.waiting.empty())
            gate.releaseOne();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(gate.peak, 3);
    EXPECT_EQ(gate.started, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Concurrency, BatchesNeverOverlap)
{
    Gate gate;
    bool finished = false;
    auto task =
        Concurrency::inBatches(std::vector<int>{1, 2, 3, 4, 5}, 2, [&](int item) { return gate.run(item); });
    task.then([&] { finished = true; });
    ASSERT_TRUE(spinUntil([&] { return gate.waiting.size() == 2; }));
    gate.releaseOne();
    // One of the first wave is still open: the second wave must wait for it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(gate.started.size(), 2u);
    gate.releaseOne();
    ASSERT_TRUE(spinUntil([&] { return gate.started.size() == 4; }));
    while (!finished) {
        if (!gate.waiting.empty())
            gate.releaseOne();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(gate.peak, 2);
}

TEST(Concurrency, OffMainRunsOnAnotherThreadAndResumesOnTheCaller)
{
    QThread* const caller = QThread::currentThread();
    QThread* worker = nullptr;
    const int result = QCoro::waitFor([&]() -> QCoro::Task<int> {
        const int value = co_await Concurrency::offMain([&] {
            worker = QThread::currentThread();
            return 42;
        });
        EXPECT_EQ(QThread::currentThread(), caller);
        co_return value;
    }());
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, caller);
}
