#pragma once
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Small helpers for running work off the main thread and for limiting how many
// requests are in flight at once.
//
// The coroutine rules of this code base (GCC 12.2, QCoro 0.8), which every co_await follows:
// 1. Name before awaiting. GCC 12 destroys a lambda with init-captures, or a braced temporary,
//    made inside a co_await expression twice. Such objects, and the tasks of calls that take
//    them, are made in a local first and the local is awaited:
//        QCoro::Task<> load = store.load(id, season, cancel);
//        co_await load;
// 2. QCoro tasks start at once and run to their first suspension inside the call. A task that
//    nobody awaits (a reload, the store's timer loop) owns what it reads: it takes its
//    arguments by value, never by reference or view.
// 3. A reference parameter is safe only in a task that its caller awaits before the referred
//    object's scope ends (the helpers below hand `Job&` to workers they await themselves).
// 4. After each co_await the objects the task does not own may be gone: a QObject is reached
//    through a QPointer checked after the resume, and a cancelled CancelToken ends the task
//    before it changes anything.
// 5. co_return a value of the task's own result type, or a local of the task's: QCoro 0.8 moves
//    from whatever else it is given, an lvalue that others still read included.
namespace Concurrency {

// Runs fn on the shared thread pool and resumes the caller on its own thread with
// the result. fn must not touch main-thread state.
template <class Fn> auto offMain(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    using R = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn = std::move(fn)]() mutable {
        promise->addResult(fn());
        promise->finish();
    });
    co_return co_await future;
}

// Runs job(item) for every item with at most `limit` running at once; a new one
// starts as soon as one ends (a sliding window). Resumes when all have ended.
template <class Item, class Job> QCoro::Task<> slidingWindow(std::vector<Item> items, int limit, Job job)
{
    struct Queue {
        std::vector<Item> items;
        size_t next = 0;
    };
    auto queue = std::make_shared<Queue>(Queue{std::move(items), 0});
    auto worker = [](std::shared_ptr<Queue> q, Job& run) -> QCoro::Task<> {
        while (q->next < q->items.size()) {
            Item item = q->items[q->next++];
            co_await run(std::move(item));
        }
    };
    std::vector<QCoro::Task<>> workers;
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(limit, 1)), queue->items.size());
    for (size_t i = 0; i < count; ++i)
        workers.push_back(worker(queue, job));
    for (auto& w : workers)
        co_await w;
}

// Runs job(item) in waves of `size`: a wave starts only after the previous one ended.
template <class Item, class Job> QCoro::Task<> inBatches(std::vector<Item> items, int size, Job job)
{
    const size_t step = static_cast<size_t>(std::max(size, 1));
    for (size_t start = 0; start < items.size(); start += step) {
        std::vector<QCoro::Task<>> wave;
        for (size_t i = start; i < std::min(items.size(), start + step); ++i)
            wave.push_back(job(items[i]));
        for (auto& t : wave)
            co_await t;
    }
}

} // namespace Concurrency
