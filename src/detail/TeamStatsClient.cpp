#include "TeamStatsClient.h"

#include "StrictJson.h"
#include "net/CancellableRequest.h"
#include "net/Concurrency.h"
#include "net/ServiceAddress.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Halves away from zero; none when the result does not fit qint64.
std::optional<qint64> rounded(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    const double r = std::round(*value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<qint64>(r);
}

std::optional<double> lookup(const QHash<QString, double>& table, const char* name)
{
    const auto it = table.constFind(QLatin1String(name));
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<double> product(std::optional<double> value, double factor)
{
    return value ? std::optional<double>(*value * factor) : std::nullopt;
}

std::optional<double> quotient(std::optional<double> value, double divisor)
{
    return value ? std::optional<double>(*value / divisor) : std::nullopt;
}

} // namespace

QCoro::Task<> TeamStatsClient::fetchInto(std::shared_ptr<TeamStatLines> lines, QString leagueID,
                                         int seasonYear, QString teamID, CancelToken cancel)
{
    Result<TeamStatLine> line = co_await fetchOne(leagueID, seasonYear, teamID, cancel);
    if (line.ok())
        lines->insert(teamID, std::move(line).value());
}

QString TeamStatsClient::emptyText()
{
    return QStringLiteral("暂无球队数据");
}

QCoro::Task<Result<TeamStatLines>> TeamStatsClient::fetch(QString leagueID, int seasonYear,
                                                          QStringList teamIDs, CancelToken cancel) const
{
    if (teamIDs.isEmpty())
        co_return TeamStatLines{};
    if (cancel.isCancelled())
        co_return FetchError::cancelled();

    // The sleeper is copied: the client may be gone before the pause comes.
    const Sleeper pause = sleeper;
    TeamStatLines result = co_await fetchInBatches(leagueID, seasonYear, teamIDs, cancel);

    QStringList missing;
    for (const QString& id : teamIDs) {
        if (!result.contains(id))
            missing.append(id);
    }
    if (!missing.isEmpty()) {
        if (cancel.isCancelled())
            co_return FetchError::cancelled();
        // A cancellation ends the pause early; the second pass then asks for nothing.
        co_await pause(retryPause, cancel);
        const TeamStatLines second = co_await fetchInBatches(leagueID, seasonYear, missing, cancel);
        for (auto it = second.begin(); it != second.end(); ++it)
            result.insert(it.key(), it.value());
    }
    if (result.isEmpty())
        co_return FetchError::empty(emptyText());
    co_return result;
}

QCoro::Task<TeamStatLines> TeamStatsClient::fetchInBatches(QString leagueID, int seasonYear,
                                                           QStringList teamIDs, CancelToken cancel)
{
    auto lines = std::make_shared<TeamStatLines>();
    if (teamIDs.isEmpty() || cancel.isCancelled())
        co_return *lines;
    for (qsizetype start = 0; start < teamIDs.size(); start += batchSize) {
        if (start > 0 && cancel.isCancelled())
            break;
        // Each club's line is filed as its request ends; a failure files nothing.
        std::vector<QCoro::Task<>> children;
        for (qsizetype i = start; i < std::min(teamIDs.size(), start + batchSize); ++i)
            children.push_back(fetchInto(lines, leagueID, seasonYear, teamIDs.at(i), cancel));
        for (auto& child : children)
            co_await child;
    }
    co_return *lines;
}

QCoro::Task<Result<TeamStatLine>> TeamStatsClient::fetchOne(QString leagueID, int seasonYear, QString teamID,
                                                            CancelToken cancel)
{
    // Ids come from the service; only a plain path segment goes into the path.
    if (!ServiceAddress::isPathSegment(leagueID) || !ServiceAddress::isPathSegment(teamID))
        co_return FetchError::badURL();
    const QUrl url = CancellableRequest::fromText(
        ServiceAddress::coreApi(), QStringLiteral("/v2/sports/soccer/leagues/") + leagueID +
                                       QStringLiteral("/seasons/") + QString::number(seasonYear) +
                                       QStringLiteral("/types/1/teams/") + teamID +
                                       QStringLiteral("/statistics"));
    if (url.isEmpty())
        co_return FetchError::badURL();
    Result<QByteArray> body = co_await CancellableRequest::get(url, timeout, maxBytes, cancel);
    if (!body.ok())
        co_return body.error();
    // Named first (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value(), teamID] { return parse(data, teamID); };
    co_return co_await Concurrency::offMain(std::move(decode));
}

Result<TeamStatLine> TeamStatsClient::parse(const QByteArray& data, const QString& teamID)
{
    const auto document = StrictJson::parseObject(data);
    if (!document)
        return FetchError::badPayload();

    // Every stat of every category, the last occurrence of a name counting.
    bool ok = true;
    const JsonReader root(*document, ok);
    QHash<QString, double> table;
    if (const auto splits = root.object(QLatin1String("splits"))) {
        if (const auto categories = splits->objects(QLatin1String("categories"))) {
            for (const JsonReader& category : *categories) {
                const auto stats = category.objects(QLatin1String("stats"));
                if (!stats)
                    continue;
                for (const JsonReader& stat : *stats) {
                    const auto name = stat.text(QLatin1String("name"));
                    const auto value = stat.number(QLatin1String("value"));
                    if (name && value)
                        table.insert(*name, *value);
                }
            }
        }
    }
    if (!ok)
        return FetchError::badPayload();

    const std::optional<double> appearances = lookup(table, "appearances");
    if (!appearances || !(*appearances > 0))
        return FetchError::empty(emptyText());
    const double matches = *appearances;
    const std::optional<qint64> played = rounded(matches);
    if (!played)
        return FetchError::empty(emptyText());

    TeamStatLine line;
    line.teamID = teamID;
    line.played = *played;
    // The total when it rounds to a number, else the average over the matches.
    const auto total = [&](const char* sum, const char* average) {
        const std::optional<qint64> direct = rounded(lookup(table, sum));
        return direct ? direct : rounded(product(lookup(table, average), matches));
    };
    line.goals = total("totalGoals", "avgGoals").value_or(0);
    line.goalsAgainst = total("goalsConceded", "avgGoalsConceded");
    line.shotsPerGame = quotient(lookup(table, "totalShots"), matches);
    line.shotsOnTargetPerGame = quotient(lookup(table, "shotsOnTarget"), matches);
    line.xgPerGame = lookup(table, "avgExpectedGoals");
    line.xgaPerGame = lookup(table, "avgExpectedGoalsConceded");
    line.possession = lookup(table, "possessionPct");
    return line;
}
