// The store with the main view on it (header, chips, champions, footer and the match modes, as the
// widget builds them), at full scale: 39 competitions, 24 months, 40 copies of recorded matches
// a month. Each against the same with an empty cache in the same run:
// - the main thread's CPU time of one idle 30-second timer cycle, the views' updates and repaints
//   included;
// - the start-up refresh (every month fresh): the longest time the main thread was kept from its
//   events;
// - a live poll that brings back the one match in play: its main-thread CPU time and the longest
//   stall.
#include "BenchSupport.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "mainview/Chrome.h"
#include "mainview/ContentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <coroutine>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchSupport::ManualSleeper;
using BenchSupport::StallMeter;

constexpr double kNow = 1773576000; // 2026-03-15 12:00 UTC

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The fake server of the whole process: the service addresses are process-wide, so widgets alive
// at the same time talk to one server. Every scoreboard answers without events unless routed.
FakeEspnServer* g_server = nullptr;

// The day scoreboard of eng.1 from now on: the match in play.
void answerLiveDay()
{
    const QByteArray live =
        BenchSupport::recordedScoreboard(1, 880000001, kNow - 1800, 0, QStringLiteral("in"),
                                         g_server->baseUrl().toString() + QStringLiteral("/logos"));
    g_server->route(QStringLiteral("/apis/site/v2/sports/soccer/eng.1/scoreboard"),
                    [live](const FakeEspnServer::Request& request) {
                        if (request.queryValue(QStringLiteral("dates")).size() != 8)
                            return FakeEspnServer::Response::json(R"({"events":[]})");
                        return FakeEspnServer::Response::json(live);
                    });
}

// A cache (empty or full-scale, with one eng.1 match in play when asked), a store on a clock the
// benchmark sets, and the main view on it, shown.
class Widget {
public:
    Widget(bool fullScale, bool live)
    {
        const QString cacheDir = m_root.path() + QStringLiteral("/Cache");
        QDir().mkpath(cacheDir);
        if (fullScale)
            BenchSupport::writeCache(cacheDir, kNow, kNow - 60, QString());
        if (live) {
            const MatchCache cache(cacheDir);
            const QString month = YearMonth::of(kNow).key();
            CachedMonth file = cache.load(QStringLiteral("eng.1"), month)
                                   .value_or(CachedMonth{QStringLiteral("eng.1"), month, kNow - 60, {}});
            Match playing = BenchSupport::copiedMatch(BenchSupport::recordedMatches().live.first(),
                                                      QStringLiteral("eng.1"), QStringLiteral("880000001"),
                                                      kNow - 1800, QString());
            file.matches.append(playing);
            cache.save(file);
        }
        BenchSupport::knowEverySeasonStart(cacheDir, kNow);
        store = std::make_unique<MatchStore>(
            BenchSupport::storeEnvironment(m_root.path(), cacheDir, clock, sleeper.function()));
        view = std::make_unique<ContentView>(*store);
        installChrome(*view);
        view->installModePages();
        view->resize(400, 640);
        view->show();
        settle();
    }

    double clock = kNow;
    ManualSleeper sleeper;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<ContentView> view;

private:
    QTemporaryDir m_root;
};

double runRefresh(Widget& widget)
{
    StallMeter stalls;
    stalls.start();
    BenchSupport::startAndWaitForRefresh(*widget.store);
    settle();
    return stalls.stop();
}

// Main-thread CPU of one idle cycle and what the views do with it, in milliseconds.
double idleTick(Widget& widget)
{
    const double before = threadCpuMs();
    widget.clock += 30;
    widget.sleeper.wake();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return threadCpuMs() - before;
}

void BM_IdleTick(benchmark::State& state)
{
    Widget empty(false, false);
    runRefresh(empty);
    Widget full(true, false);
    runRefresh(full);
    double fullMs = 0;
    double emptyMs = 0;
    for (auto _ : state) {
        fullMs += idleTick(full);
        emptyMs += idleTick(empty);
    }
    const double n = double(state.iterations());
    state.counters["full_scale_tick_cpu_ms"] = fullMs / n;
    state.counters["empty_tick_cpu_ms"] = emptyMs / n;
    state.counters["x_empty"] = emptyMs > 0 ? fullMs / emptyMs : 0;
    state.counters["matches"] = double(full.store->matches().size());
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StartupRefresh(benchmark::State& state)
{
    double fullStall = 0;
    double emptyStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Widget full(true, false);
        Widget empty(false, false);
        state.ResumeTiming();
        fullStall = std::max(fullStall, runRefresh(full));
        emptyStall = std::max(emptyStall, runRefresh(empty));
    }
    state.counters["full_scale_longest_stall_ms"] = fullStall;
    state.counters["empty_longest_stall_ms"] = emptyStall;
}
BENCHMARK(BM_StartupRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

// One timer cycle with a match in play: the poll and its merge, until the views have settled.
// With a stall meter the main thread spins between events, so its CPU time means nothing then.
double livePoll(Widget& widget, StallMeter* stalls)
{
    bool merged = false;
    const auto connection =
        QObject::connect(widget.store.get(), &MatchStore::lastUpdatedChanged, [&merged] { merged = true; });
    const double before = threadCpuMs();
    if (stalls)
        stalls->start();
    widget.clock += 30;
    widget.sleeper.wake();
    while (!merged)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    const double cpu = threadCpuMs() - before;
    QObject::disconnect(connection);
    return stalls ? stalls->stop() : cpu;
}

void BM_LivePoll(benchmark::State& state)
{
    answerLiveDay();
    Widget full(true, true);
    runRefresh(full);
    Widget small(false, true);
    runRefresh(small);
    StallMeter stalls;
    double fullMs = 0;
    double smallMs = 0;
    double fullStall = 0;
    double smallStall = 0;
    for (auto _ : state) {
        fullMs += livePoll(full, nullptr);
        smallMs += livePoll(small, nullptr);
        fullStall = std::max(fullStall, livePoll(full, &stalls));
        smallStall = std::max(smallStall, livePoll(small, &stalls));
    }
    const double n = double(state.iterations());
    state.counters["full_scale_poll_cpu_ms"] = fullMs / n;
    state.counters["one_match_poll_cpu_ms"] = smallMs / n;
    state.counters["x_one_match"] = smallMs > 0 ? fullMs / smallMs : 0;
    state.counters["full_scale_longest_stall_ms"] = fullStall;
    state.counters["one_match_longest_stall_ms"] = smallStall;
    g_server->removeRoute(QStringLiteral("/apis/site/v2/sports/soccer/eng.1/scoreboard"));
}
BENCHMARK(BM_LivePoll)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FakeEspnServer server;
    server.setFallback(
        [](const FakeEspnServer::Request&) { return FakeEspnServer::Response::json(R"({"events":[]})"); });
    server.setRecording(false);
    qputenv("SCORELARK_SITE_API", server.baseUrl().toString().toUtf8());
    qputenv("SCORELARK_CORE_API", server.baseUrl().toString().toUtf8());
    g_server = &server;
    return BenchSupport::runBenchmarks(argc, argv) ? 0 : 1;
}
