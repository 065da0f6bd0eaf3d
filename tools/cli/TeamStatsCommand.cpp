/*
 * Prints the team statistics of one league and season as JSON. The standings load has to end
 * first, because the ids of its rows are the input of the statistics load.
 */
#include "Cli.h"
#include "DetailOutput.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"

#include <QJsonObject>

namespace {

const char* const teamStatsUsage = "team-stats LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    DetailOutput::SeasonArguments args;
    if (const Cli::Problem problem = DetailOutput::seasonArguments(arguments, args); !problem.isEmpty())
        return Cli::usageError(teamStatsUsage, problem);

    // As the statistics mode does: the tables first, then their clubs, group after group.
    StandingsStore standings;
    // args.force is left out here and goes to the statistics load alone.
    QCoro::waitFor(standings.load(args.leagueID, args.seasonYear));
    QStringList teamIDs;
    for (const StandingGroup& group : standings.groups()) {
        for (const StandingRow& row : group.rows)
            teamIDs.append(row.id);
    }

    TeamStatsStore stats;
    QCoro::waitFor(stats.load(args.leagueID, args.seasonYear, teamIDs, args.force));

    QJsonObject out = DetailOutput::state(stats);
    out.insert(QStringLiteral("lines"), toJson(stats.lines()));
    // The JSON is written before either failure is looked at. Empty tables are checked first, so
    // their message is the one reported when both loads fail.
    Cli::print(out);
    // Without the tables there are no clubs to ask for.
    if (teamIDs.isEmpty()) {
        return Cli::loadFailed(
            QStringLiteral("no standings for %1 %2: %3")
                .arg(args.leagueID)
                .arg(args.seasonYear)
                .arg(standings.errorMessage().value_or(QStringLiteral("the tables are empty"))));
    }
    if (stats.errorMessage())
        return Cli::loadFailed(*stats.errorMessage());
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(teamStats, "team-stats", teamStatsUsage, run);
