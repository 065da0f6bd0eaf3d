/*
 * Reads the league, season and force arguments for the per-season commands, and turns a store's
 * loading state into JSON.
 */
#include "DetailOutput.h"

#include "Cli.h"
#include "detail/DetailStore.h"

namespace DetailOutput {

std::optional<int> seasonYear(const QString& text)
{
    // Six digits at most keep the number within int, so toInt() cannot overflow; leading zeros
    // pass, and "002024" gives 2024.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (const QChar c : text) {
        // The explicit range refuses signs, spaces and the non-ASCII digits that QChar::isDigit()
        // accepts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toInt();
}

QString seasonArguments(const QStringList& args, SeasonArguments& out)
{
    QStringList rest = args;
    const bool force = Cli::takeFlag(rest, QStringLiteral("--force"));
    const Cli::Problem problem =
        Cli::expectArguments(rest, {QStringLiteral("LEAGUE"), QStringLiteral("SEASON")});
    if (!problem.isEmpty())
        return problem;
    const std::optional<int> season = seasonYear(rest.at(1));
    if (!season)
        return QStringLiteral("season \"%1\" is not a year").arg(rest.at(1));
    // Written only on success; after a problem the caller's value is unchanged.
    out = SeasonArguments{rest.at(0), *season, force};
    return {};
}

QJsonObject state(const DetailStore& store)
{
    return QJsonObject{
        {QStringLiteral("isLoading"), store.isLoading()},
        {QStringLiteral("errorMessage"),
         store.errorMessage() ? QJsonValue(*store.errorMessage()) : QJsonValue()},
    };
}

} // namespace DetailOutput
