#include "Cli.h"
#include "DetailOutput.h"
#include "detail/PlayerLeadersStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char* const playersUsage = "players LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool force = Cli::takeFlag(args, QStringLiteral("--force"));
    if (args.size() != 2)
        return Cli::usage(playersUsage);
    const std::optional<int> season = DetailOutput::seasonYear(args.at(1));
    if (!season)
        return Cli::usage(playersUsage);

    PlayerLeadersStore store;
    QCoro::waitFor(store.load(args.at(0), *season, force));

    QJsonArray categories;
    for (const PlayerLeaderCategory& category : store.categories())
        categories.append(toJson(category));
    QJsonObject profiles;
    for (auto it = store.profiles().begin(); it != store.profiles().end(); ++it)
        profiles.insert(it.key(), toJson(it.value()));
    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("categories"), categories);
    out.insert(QStringLiteral("profiles"), profiles);
    Cli::print(out);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(players, "players", playersUsage, run);
