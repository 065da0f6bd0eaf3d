#pragma once
// Pieces shared by the benchmarks: the recorded responses, generated matches, and a reporter
// that keeps the times for the ratios printed after the run; for the painted lists and pages,
// painting a widget and the plain text lines they are measured against.
#include "feed/MatchStore.h"
#include "model/Match.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace BenchSupport {

// The recorded ESPN responses (shared/fixtures/espn), found upward from the source tree; empty
// when they are not there.
QString espnFixturesDir();

// A generated match: teams numbered `home` and `away`, played (with a score) when it kicked
// off before `now`, upcoming otherwise. Logos, odds and round are left to the caller.
Match generatedMatch(const QString& leagueID, int index, int home, int away, double kickOff, double now);

// Matches copied from the scoreboard recordings, read as the feed reads them: finished ones,
// upcoming ones and ones in play. Empty when the recordings are not there.
struct RecordedMatches {
    QList<Match> played;
    QList<Match> upcoming;
    QList<Match> live;
};
const RecordedMatches& recordedMatches();

// A recorded match moved to another competition, id and kick-off, its logos served from
// `logoBase` ("http://127.0.0.1:PORT/logos"; the recorded address when empty).
Match copiedMatch(const Match& recorded, const QString& leagueID, const QString& id, double kickOff,
                  const QString& logoBase);

// The month files of a user who follows every competition: `competitions` catalogue competitions
// (all 39 by default) times `months` months ending with the month of `now`, `perMonth` copies of
// recorded matches a month (finished before now, upcoming after), every file fetched at
// `fetchedAt`. Returns the number of matches written.
struct CacheScale {
    int competitions = 39;
    int months = 24;
    int perMonth = 40;
};
qsizetype writeCache(const QString& directory, double now, double fetchedAt, const QString& logoBase,
                     CacheScale scale = {});

// Every season start of the competitions active at `now` known in the cache folder, so the
// probe after a refresh sends nothing.
void knowEverySeasonStart(const QString& cacheDir, double now);

// A match store with its settings file below `root`, no seed file and its month files in
// `cacheDir`. `clock` is read on every call, so it must outlive the store; an empty `sleep` keeps
// the store's own timer.
MatchStore::Environment storeEnvironment(const QString& root, const QString& cacheDir, const double& clock,
                                         std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep = {});

// Starts the store's timer loop and runs the event loop until its first refresh has finished.
void startAndWaitForRefresh(MatchStore& store);

// A scoreboard response as the service sends it: `count` recorded events (cycled) with the ids
// firstID, firstID + 1, ... and kick-offs every `spacing` seconds from `firstKickOff`; only events
// in the given state ("in", "pre", "post") when one is named; pictures served from `logoBase`
// (as copiedMatch does) when it is given.
QByteArray recordedScoreboard(int count, qint64 firstID, double firstKickOff, double spacing,
                              const QString& state = QString(), const QString& logoBase = QString());

// Prints as usual and keeps each benchmark's real time per iteration, in milliseconds.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder();
    void ReportRuns(const std::vector<Run>& runs) override;

    std::map<std::string, double> times;
};

// A recorded response below the recordings folder ("scoreboard/….json"); empty when missing.
QByteArray recording(const QString& relative);

// The widget drawn over black into an image of its size.
QImage paintWidget(QWidget& widget);

// The baseline of the painted lists: on every iteration, `lines` in a plain 12 pixel font, one
// per equal band from the top, drawn in white into a black image of `size`.
void plainTextLines(benchmark::State& state, const QStringList& lines, const QSize& size);

// Runs the benchmarks the command line chooses, reporting to `recorder`; false for arguments it
// does not know.
bool runBenchmarks(int& argc, char** argv, Recorder& recorder);
// The same with the usual console report.
bool runBenchmarks(int& argc, char** argv);

// Prints "time: <name> / <shown> = <ratio>" when both were measured (not filtered out); `shown`
// names the baseline, by its own name when empty.
void printRatio(const Recorder& recorder, const std::string& name, const std::string& baseline,
                const std::string& shown = {}, int decimals = 2);

// A sleeper whose sleeps end when the benchmark wakes them (all at once, and when it goes).
class ManualSleeper {
public:
    ~ManualSleeper() { wake(); }
    std::function<QCoro::Task<>(std::chrono::milliseconds)> function();
    void wake();
    bool hasWaiting() const { return !m_waiting.empty(); }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

// The longest time between two turns of the main thread's event loop while it runs.
class StallMeter {
public:
    StallMeter();
    void start();
    // Milliseconds; the time since the last turn counts too.
    double stop();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace BenchSupport
