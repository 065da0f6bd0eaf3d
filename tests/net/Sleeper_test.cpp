#include "net/Sleeper.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A pause started and left to run; done turns true when it is over.
std::shared_ptr<bool> pause(const Sleeper& sleeper, std::chrono::milliseconds duration, CancelToken cancel)
{
    auto done = std::make_shared<bool>(false);
    [](Sleeper s, std::chrono::milliseconds d, CancelToken c, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await s(d, std::move(c));
        *flag = true;
    }(sleeper, duration, std::move(cancel), done);
    return done;
}

} // namespace

TEST(Sleeper, AStoppablePauseEndsInsideTheCancellation)
{
    // An owner going away cancels while the event loop may never turn again.
    const CancelToken cancel = CancelToken::create();
    const auto done = pause(Sleep::stoppedAtOnce(), 1h, cancel);
    EXPECT_FALSE(*done);
    cancel.cancel();
    EXPECT_TRUE(*done);

    // Once cancelled, a pause is over before it began; an untouched one runs its time.
    EXPECT_TRUE(*pause(Sleep::stoppedAtOnce(), 1h, cancel));
    const auto timed = pause(Sleep::stoppedAtOnce(), 1ms, CancelToken::create());
    EXPECT_TRUE(waitUntil([&] { return *timed; }));
}

TEST(Sleeper, TheOrdinaryPauseEndsOnTheNextTurnOfTheEventLoop)
{
    const CancelToken cancel = CancelToken::create();
    const auto done = pause(Sleep::real(), 1h, cancel);
    cancel.cancel();
    EXPECT_FALSE(*done);
    EXPECT_TRUE(waitUntil([&] { return *done; }));
}
