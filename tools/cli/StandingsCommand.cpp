#include "Cli.h"
#include "DetailOutput.h"
#include "detail/StandingsStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char* const standingsUsage = "standings LEAGUE SEASON [--force]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool force = Cli::takeFlag(args, QStringLiteral("--force"));
    if (args.size() != 2)
        return Cli::usage(standingsUsage);
    const std::optional<int> season = DetailOutput::seasonYear(args.at(1));
    if (!season)
        return Cli::usage(standingsUsage);

    StandingsStore store;
    QCoro::waitFor(store.load(args.at(0), *season, force));

    QJsonArray groups;
    for (const StandingGroup& group : store.groups())
        groups.append(toJson(group));
    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("groups"), groups);
    Cli::print(out);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(standings, "standings", standingsUsage, run);
