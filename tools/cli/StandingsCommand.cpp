/*
 * Loads the standings of one league and season, waits for the load to end and prints the store's
 * state and groups as JSON.
 */
#include "Cli.h"
#include "DetailOutput.h"
#include "detail/StandingsStore.h"

#include <QJsonObject>

namespace {

const char* const standingsUsage = "standings LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    DetailOutput::SeasonArguments args;
    if (const Cli::Problem problem = DetailOutput::seasonArguments(arguments, args); !problem.isEmpty())
        return Cli::usageError(standingsUsage, problem);

    StandingsStore store;
    QCoro::waitFor(store.load(args.leagueID, args.seasonYear, args.force));

    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("groups"), DetailOutput::array(store.groups()));
    // Printed before the error check, so stdout gets the JSON even when the load failed and the
    // exit code is 1.
    Cli::print(out);
    if (store.errorMessage())
        return Cli::loadFailed(*store.errorMessage());
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(standings, "standings", standingsUsage, run);
