#pragma once
// Pieces shared by the benchmarks: the recorded responses, generated matches, and a reporter
// that keeps the times for the ratios printed after the run.
#include "model/Match.h"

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

// Prints as usual and keeps each benchmark's real time per iteration, in milliseconds.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder();
    void ReportRuns(const std::vector<Run>& runs) override;

    std::map<std::string, double> times;
};

} // namespace BenchSupport
