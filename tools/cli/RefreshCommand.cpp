/*
 * Refreshes one league through a match store and prints the resulting matches, error and update
 * time. The output waits for both the refresh and the season start dates that the store publishes
 * by signal.
 */
#include "Cli.h"
#include "feed/MatchStore.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const char* const refreshUsage = "refresh LEAGUE [--force] [--now EPOCH]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    std::optional<double> given;
    const bool force = Cli::takeFlag(args, QStringLiteral("--force"));
    Cli::Problem problem = Cli::takeNow(args, given);
    if (problem.isEmpty())
        problem = Cli::expectArguments(args, {QStringLiteral("LEAGUE")});
    if (!problem.isEmpty())
        return Cli::usageError(refreshUsage, problem);
    const QString league = args.first();

    // The same cache folder, settings and service addresses as the widget.
    MatchStore::Environment environment;
    if (given)
        environment.clock = [now = *given] { return now; };
    MatchStore store(std::move(environment));
    store.setSelectedID(league);

    // The probe starts after the refresh returns; wait for it to publish its dates.
    bool probed = false;
    // Connected before the refresh, so a signal sent while it is still running is not missed. The
    // flag records that case: quit() on a loop that has not started has no effect, and a later
    // exec() would keep waiting.
    QEventLoop loop;
    QObject::connect(&store, &MatchStore::seasonStartDatesChanged, &loop, [&] {
        probed = true;
        loop.quit();
    });
    QCoro::waitFor(store.refresh(force));
    if (!probed)
        loop.exec();

    const auto& error = store.errorMessage();
    const auto& updated = store.lastUpdated();
    Cli::print(QJsonObject{
        {QStringLiteral("errorMessage"), error ? QJsonValue(*error) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("lastUpdated"), updated ? QJsonValue(*updated) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("matches"), toJson(store.matches())},
    });
    // The JSON is already printed, so matches the store still holds are shown even when the exit
    // status is 1.
    if (error)
        return Cli::loadFailed(*error);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(refresh, "refresh", refreshUsage, run);
