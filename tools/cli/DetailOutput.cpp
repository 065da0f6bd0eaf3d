#include "DetailOutput.h"

#include "Cli.h"
#include "detail/DetailStore.h"

namespace DetailOutput {

std::optional<int> seasonYear(const QString& text)
{
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toInt();
}

std::optional<SeasonArguments> seasonArguments(const QStringList& args)
{
    QStringList rest = args;
    const bool force = Cli::takeFlag(rest, QStringLiteral("--force"));
    if (rest.size() != 2)
        return std::nullopt;
    const std::optional<int> season = seasonYear(rest.at(1));
    if (!season)
        return std::nullopt;
    return SeasonArguments{rest.at(0), *season, force};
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
