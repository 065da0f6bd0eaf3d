#pragma once
#include <QCoro/QCoroTask>
#include <chrono>
#include <coroutine>
#include <functional>
#include <vector>

// The sleep of a store's timer loop, ended only when the test says so: one sleep at a time, or
// all at once. Destroying it ends every sleep, and the woken loops of dead stores end.
class ManualSleeper {
public:
    ManualSleeper() = default;
    ManualSleeper(const ManualSleeper&) = delete;
    ManualSleeper& operator=(const ManualSleeper&) = delete;
    ~ManualSleeper();

    // The function a store sleeps with; it must not outlive this sleeper.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> function();

    int sleeping() const { return int(m_waiting.size()); }
    // Ends the oldest sleep; false when nothing sleeps.
    bool tick();
    // Ends every sleep now; the woken loops run until their next suspension.
    void wake();

    // Every interval asked for, in order.
    std::vector<std::chrono::milliseconds> asked;

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};
