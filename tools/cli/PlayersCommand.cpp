/*
 * Loads one league season's player leaders and prints the categories, the profiles and the store's
 * state as JSON.
 */
#include "Cli.h"
#include "DetailOutput.h"
#include "detail/PlayerLeadersStore.h"

#include <QJsonObject>

namespace {

const char* const playersUsage = "players LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    DetailOutput::SeasonArguments args;
    // The arguments are filled in only when no problem comes back, so nothing below sees the
    // default season 0.
    if (const Cli::Problem problem = DetailOutput::seasonArguments(arguments, args); !problem.isEmpty())
        return Cli::usageError(playersUsage, problem);

    PlayerLeadersStore store;
    QCoro::waitFor(store.load(args.leagueID, args.seasonYear, args.force));

    // The profiles become one object under their own keys, which QJsonObject keeps sorted.
    QJsonObject profiles;
    for (auto it = store.profiles().begin(); it != store.profiles().end(); ++it)
        profiles.insert(it.key(), toJson(it.value()));
    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("categories"), DetailOutput::array(store.categories()));
    out.insert(QStringLiteral("profiles"), profiles);
    Cli::print(out);
    if (store.errorMessage())
        return Cli::loadFailed(*store.errorMessage());
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(players, "players", playersUsage, run);
