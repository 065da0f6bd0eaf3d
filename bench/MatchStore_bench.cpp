// MatchStore costs measured against a baseline in the same run:
// - construction from a full cache against reading and decoding the same month files bare, with
//   generated matches (39 competitions, 24 months, 30 or 48 a month) and at full scale with
//   copies of recorded matches (39 competitions, 24 months, 40 a month);
// - one idle timer cycle with a full cache against a bare pass over the matches;
// - refreshing 12 stale months (four competitions of three months) against a server that answers
//   each request after 100 ms, against the ideal of four rounds of 100 ms;
// - refreshing the 3 stale months of one competition (40 recorded events each, answered after
//   100 ms) in a store holding only them and in one holding the full-scale cache, against the
//   ideal of one round of 100 ms, with the longest the main thread was kept from its events;
// - the start-up refresh of a full-scale store (every month fresh): its time and the longest
//   main-thread stall in it.
#include "BenchSupport.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <coroutine>
#include <memory>
#include <vector>

namespace {

using BenchSupport::ManualSleeper;
using BenchSupport::StallMeter;

constexpr double kNow = 1773576000; // 2026-03-15 12:00 UTC

Match benchMatch(const QString& leagueID, int index, double kickOff, bool withOdds)
{
    Match m = BenchSupport::generatedMatch(leagueID, index, index, index, kickOff, kNow);
    m.homeLogo = QStringLiteral("https://a.espncdn.com/i/teamlogos/soccer/500/%1.png").arg(100 + index);
    m.awayLogo = QStringLiteral("https://a.espncdn.com/i/teamlogos/soccer/500/%1.png").arg(200 + index);
    m.round = QStringLiteral("第%1轮").arg(index / 10 + 1);
    if (withOdds) {
        MatchOdds odds;
        odds.provider = QStringLiteral("DraftKings");
        odds.details = QStringLiteral("HT -150");
        odds.homeML = QStringLiteral("-150");
        odds.drawML = QStringLiteral("+280");
        odds.awayML = QStringLiteral("+400");
        odds.totalLine = QStringLiteral("2.5");
        odds.overOdds = QStringLiteral("-120");
        odds.underOdds = QStringLiteral("+100");
        m.odds = odds;
    }
    return m;
}

// Every catalogue competition, 24 months up to the current one: clubs 30 matches a month,
// tournaments 48 in the months they are played and none in the others.
void fillCache(const QString& directory)
{
    const MatchCache cache(directory);
    const YearMonth current = YearMonth::of(kNow);
    for (const Competition& competition : Catalog::all()) {
        for (int back = 0; back < 24; ++back) {
            const YearMonth month = current.adding(-back);
            int count = 30;
            if (competition.kind == Competition::Kind::tournament) {
                const QList<int> months = competition.months.value_or(QList<int>{});
                count = months.contains(int(month.month)) ? 48 : 0;
            }
            const double start = *LocalCalendar::seconds(QDate(int(month.year), int(month.month), 1));
            QList<Match> matches;
            for (int i = 0; i < count; ++i)
                matches.append(benchMatch(competition.id, i, start + 3600.0 * (12 + 15 * i), i % 2 == 0));
            cache.save(CachedMonth{competition.id, month.key(), kNow - 3600, matches});
        }
    }
}

// Constructions of the store over the cache, against reading every month file alone.
void measureConstruction(benchmark::State& state, const QString& root, const QString& cacheDir)
{
    double clock = kNow;
    qint64 bareNs = 0;
    qint64 storeNs = 0;
    qsizetype loaded = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<CachedMonth> months = MatchCache(cacheDir).loadAll();
        bareNs += timer.nsecsElapsed();
        benchmark::DoNotOptimize(months.size());

        timer.restart();
        MatchStore store(BenchSupport::storeEnvironment(root, cacheDir, clock));
        storeNs += timer.nsecsElapsed();
        loaded = store.matches().size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["store_per_bare"] = double(storeNs) / double(std::max<qint64>(bareNs, 1));
    state.counters["matches_kept"] = double(loaded);
}

void BM_ConstructionFromFullCache(benchmark::State& state)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    fillCache(cacheDir);
    measureConstruction(state, root.path(), cacheDir);
}
BENCHMARK(BM_ConstructionFromFullCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConstructionFromFullScaleCache(benchmark::State& state)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    const qsizetype written = BenchSupport::writeCache(cacheDir, kNow, kNow - 3600, QString());
    measureConstruction(state, root.path(), cacheDir);
    state.counters["matches_cached"] = double(written);
}
BENCHMARK(BM_ConstructionFromFullScaleCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void refreshThreeStaleMonths(benchmark::State& state, bool fullScale)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    QDir().mkpath(cacheDir);
    if (fullScale)
        BenchSupport::writeCache(cacheDir, kNow, kNow - 60, QString());
    BenchSupport::knowEverySeasonStart(cacheDir, kNow);
    FakeEspnServer server;
    qputenv("SCORELARK_SITE_API", server.baseUrl().toString().toUtf8());
    const Competition& league = *Catalog::byID(QStringLiteral("eng.1"));
    const QList<YearMonth> months = Catalog::months(league, 2026, kNow);
    for (qsizetype i = 0; i < months.size(); ++i) {
        const double start = *LocalCalendar::seconds(QDate(int(months[i].year), int(months[i].month), 1));
        FakeEspnServer::Response answer = FakeEspnServer::Response::json(
            BenchSupport::recordedScoreboard(40, 800000000 + 1000 * i, start + 43200, 64800));
        answer.delayMs = 100;
        server.route(QStringLiteral("/apis/site/v2/sports/soccer/eng.1/scoreboard?dates=%1&limit=300")
                         .arg(months[i].key()),
                     answer);
    }
    server.setFallback(
        [](const FakeEspnServer::Request&) { return FakeEspnServer::Response::withStatus(404); });
    server.setRecording(false);

    double clock = kNow;
    MatchStore store(BenchSupport::storeEnvironment(root.path(), cacheDir, clock));
    store.setSelectedID(league.id);
    StallMeter stalls;
    qint64 elapsedNs = 0;
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const YearMonth& month : months)
            QFile::remove(MatchCache(cacheDir).filePath(league.id, month.key()));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        stalls.start();
        QCoro::waitFor(store.refresh(false));
        longestStall = std::max(longestStall, stalls.stop());
        elapsedNs += timer.nsecsElapsed();
    }
    state.counters["elapsed_per_ideal"] = double(elapsedNs) / (100e6 * double(state.iterations()));
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["matches"] = double(store.matches().size());
}

void BM_RefreshThreeStaleMonths_SmallStore(benchmark::State& state)
{
    refreshThreeStaleMonths(state, false);
}
BENCHMARK(BM_RefreshThreeStaleMonths_SmallStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshThreeStaleMonths_FullScaleStore(benchmark::State& state)
{
    refreshThreeStaleMonths(state, true);
}
BENCHMARK(BM_RefreshThreeStaleMonths_FullScaleStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupRefresh_FullScaleStore(benchmark::State& state)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    BenchSupport::writeCache(cacheDir, kNow, kNow - 60, QString());
    BenchSupport::knowEverySeasonStart(cacheDir, kNow);
    FakeEspnServer server;
    qputenv("SCORELARK_SITE_API", server.baseUrl().toString().toUtf8());
    server.setFallback(
        [](const FakeEspnServer::Request&) { return FakeEspnServer::Response::withStatus(404); });
    server.setRecording(false);
    double clock = kNow;
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store =
            std::make_unique<MatchStore>(BenchSupport::storeEnvironment(root.path(), cacheDir, clock));
        state.ResumeTiming();
        StallMeter stalls;
        stalls.start();
        QCoro::waitFor(store->refresh(false));
        longestStall = std::max(longestStall, stalls.stop());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
}
BENCHMARK(BM_StartupRefresh_FullScaleStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshTwelveStaleMonths(benchmark::State& state)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    QDir().mkpath(cacheDir);
    FakeEspnServer server;
    qputenv("SCORELARK_SITE_API", server.baseUrl().toString().toUtf8());
    FakeEspnServer::Response answer = FakeEspnServer::Response::json(R"({"events":[]})");
    answer.delayMs = 100;
    server.setFallback([answer](const FakeEspnServer::Request&) { return answer; });
    server.setRecording(false);

    BenchSupport::knowEverySeasonStart(cacheDir, kNow);

    double clock = kNow;
    MatchStore store(BenchSupport::storeEnvironment(root.path(), cacheDir, clock));
    const QStringList leagues{"eng.1", "esp.1", "ita.1", "ger.1"};
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& league : leagues) {
            for (const YearMonth& month : Catalog::months(*Catalog::byID(league), 2026, kNow))
                QFile::remove(MatchCache(cacheDir).filePath(league, month.key()));
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const QString& league : leagues) {
            store.setSelectedID(league);
            QCoro::waitFor(store.refresh(false));
        }
        elapsedNs += timer.nsecsElapsed();
    }
    const double ideal = 4 * 100e6 * double(state.iterations());
    state.counters["elapsed_per_ideal"] = double(elapsedNs) / ideal;
}
BENCHMARK(BM_RefreshTwelveStaleMonths)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdleTimerCycleWithFullCache(benchmark::State& state)
{
    QTemporaryDir root;
    const QString cacheDir = root.path() + QStringLiteral("/Cache");
    fillCache(cacheDir);
    FakeEspnServer server;
    qputenv("SCORELARK_SITE_API", server.baseUrl().toString().toUtf8());
    server.setFallback(
        [](const FakeEspnServer::Request&) { return FakeEspnServer::Response::json(R"({"events":[]})"); });
    server.setRecording(false);

    ManualSleeper sleeper;
    double clock = kNow;
    MatchStore store(BenchSupport::storeEnvironment(root.path(), cacheDir, clock, sleeper.function()));
    BenchSupport::startAndWaitForRefresh(store);

    qint64 cycleNs = 0;
    qint64 bareNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        sleeper.wake(); // nothing live, last refresh recent: the cycle ends without waiting
        cycleNs += timer.nsecsElapsed();

        timer.restart();
        qsizetype live = 0;
        for (const Match& match : store.matches())
            live += match.state == QLatin1String("in") ||
                    (match.timestamp <= clock && clock - match.timestamp < 10800);
        bareNs += timer.nsecsElapsed();
        benchmark::DoNotOptimize(live);
    }
    state.counters["cycle_per_bare_pass"] = double(cycleNs) / double(std::max<qint64>(bareNs, 1));
    state.counters["matches"] = double(store.matches().size());
}
BENCHMARK(BM_IdleTimerCycleWithFullCache)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv) ? 0 : 1;
}
