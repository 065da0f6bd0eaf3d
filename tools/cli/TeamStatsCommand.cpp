#include "Cli.h"
#include "DetailOutput.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"

#include <QJsonObject>

namespace {

const char* const teamStatsUsage = "team-stats LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool force = Cli::takeFlag(args, QStringLiteral("--force"));
    if (args.size() != 2)
        return Cli::usage(teamStatsUsage);
    const std::optional<int> season = DetailOutput::seasonYear(args.at(1));
    if (!season)
        return Cli::usage(teamStatsUsage);

    // As the statistics mode does: the tables first, then their clubs, group after group.
    StandingsStore standings;
    QCoro::waitFor(standings.load(args.at(0), *season));
    QStringList teamIDs;
    for (const StandingGroup& group : standings.groups()) {
        for (const StandingRow& row : group.rows)
            teamIDs.append(row.id);
    }

    TeamStatsStore stats;
    QCoro::waitFor(stats.load(args.at(0), *season, teamIDs, force));

    QJsonObject out = DetailOutput::state(stats);
    out.insert(QStringLiteral("lines"), toJson(stats.lines()));
    Cli::print(out);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(teamStats, "team-stats", teamStatsUsage, run);
