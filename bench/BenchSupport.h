#pragma once
// Pieces shared by the benchmarks: the recorded responses, generated matches, and a reporter
// that keeps the times for the ratios printed after the run.
#include "model/Match.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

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

} // namespace BenchSupport
