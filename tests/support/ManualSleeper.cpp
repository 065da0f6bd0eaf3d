#include "ManualSleeper.h"

namespace {

struct Awaiter {
    std::vector<std::coroutine_handle<>>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
    void await_resume() const noexcept {}
};

} // namespace

ManualSleeper::~ManualSleeper()
{
    wake();
}

std::function<QCoro::Task<>(std::chrono::milliseconds)> ManualSleeper::function()
{
    return [this](std::chrono::milliseconds interval) -> QCoro::Task<> {
        asked.push_back(interval);
        // Named first (coroutine rule 1, net/Concurrency.h).
        Awaiter awaiter{&m_waiting};
        co_await awaiter;
    };
}

bool ManualSleeper::tick()
{
    if (m_waiting.empty())
        return false;
    const auto handle = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    handle.resume();
    return true;
}

void ManualSleeper::wake()
{
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto handle : waiting)
        handle.resume();
}
