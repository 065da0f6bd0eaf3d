#include "ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ParallelWork {

void run(qsizetype count, qsizetype perThread, const std::function<std::function<void(qsizetype)>()>& thread)
{
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        const std::function<void(qsizetype)> piece = thread();
        for (qsizetype i = next++; i < count; i = next++)
            piece(i);
    };
    const qsizetype cores = std::max(1, int(std::thread::hardware_concurrency()));
    const qsizetype helpers = std::min(cores, count / std::max<qsizetype>(perThread, 1)) - 1;
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
}

} // namespace ParallelWork
