/*
 * Prints the lists and labels that a match store offers for one selected league, as a single JSON
 * object. The arguments are checked first, then the store is built with an optional fixed clock,
 * the league is selected, and only then are the lists read. Bad arguments end the run before a
 * store exists.
 */
#include "Cli.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char* const listsUsage = "lists LEAGUE [--now EPOCH]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    std::optional<double> given;
    // The option and its value must be taken out first, or expectArguments would report --now as
    // unknown.
    Cli::Problem problem = Cli::takeNow(args, given);
    if (problem.isEmpty())
        problem = Cli::expectArguments(args, {QStringLiteral("LEAGUE")});
    if (!problem.isEmpty())
        return Cli::usageError(listsUsage, problem);
    // The pointer is dereferenced below without a null check; this relies on expectArguments
    // having refused a LEAGUE the catalogue does not know.
    const Competition* competition = Catalog::byID(args.first());

    // The widget's cache folder and settings; no refresh, so nothing goes to the network.
    MatchStore::Environment environment;
    // The clock holds its own copy of the number and returns it on every call, so time stands
    // still for the whole run. Without --now the environment keeps its default clock.
    if (given)
        environment.clock = [now = *given] { return now; };
    MatchStore store(std::move(environment));
    // The selection has to precede the reads below, which take no league of their own except for
    // the two season labels.
    store.setSelectedID(competition->id);

    // Each champion's competition is reduced to its id, while the final is written out as a whole
    // match.
    QJsonArray champions;
    for (const Champion& champion : store.displayedChampions()) {
        champions.append(QJsonObject{
            {QStringLiteral("competition"), champion.competition.id},
            {QStringLiteral("final"), toJson(champion.final)},
            {QStringLiteral("winner"), champion.winner},
            {QStringLiteral("loser"), champion.loser},
        });
    }
    Cli::print(QJsonObject{
        {QStringLiteral("selectedHasMatches"), store.selectedHasMatches()},
        {QStringLiteral("liveCount"), store.liveCount()},
        {QStringLiteral("hasLive"), store.hasLive()},
        {QStringLiteral("liveMatches"), toJson(store.liveMatches())},
        {QStringLiteral("upcomingMatches"), toJson(store.upcomingMatches())},
        {QStringLiteral("resultMatches"), toJson(store.resultMatches())},
        {QStringLiteral("oddsMatches"), toJson(store.oddsMatches())},
        {QStringLiteral("otherOddsMatches"), toJson(store.otherOddsMatches())},
        {QStringLiteral("footerText"), store.footerText()},
        {QStringLiteral("yearText"), store.yearText()},
        {QStringLiteral("seasonText"), store.seasonText()},
        {QStringLiteral("seasonLabel"), store.seasonLabel(*competition)},
        {QStringLiteral("standingsSeasonLabel"), store.standingsSeasonLabel(*competition)},
        {QStringLiteral("displayedChampions"), champions},
    });
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(lists, "lists", listsUsage, run);
