#include "PlayerLeadersClient.h"

#include "StrictJson.h"
#include "model/NumberText.h"
#include "net/CancellableRequest.h"
#include "net/Concurrency.h"
#include "net/ServiceAddress.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// Tabs and space separators only; line breaks stay.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// One leader of a board, as far as it is read.
struct Leader {
    std::optional<double> value;
    std::optional<QString> displayValue;
    std::optional<QString> shortDisplayValue;
    std::optional<QString> athlete; // the "$ref" of "athlete"
    std::optional<QString> team;    // the "$ref" of "team"
};

std::optional<QString> ref(const JsonReader& leader, QLatin1String key)
{
    const auto object = leader.object(key);
    return object ? object->text(QLatin1String("$ref")) : std::nullopt;
}

struct Aggregate {
    QString teamID;
    qint64 matches = 0;
    QHash<QString, double> values;
};

} // namespace

QString PlayerLeadersClient::emptyText()
{
    return QStringLiteral("暂无球员数据");
}

std::optional<QString> PlayerLeadersClient::linkID(const QString& link)
{
    const QStringList beforeQuery = link.split(QLatin1Char('?'), Qt::SkipEmptyParts);
    const QString path = beforeQuery.isEmpty() ? link : beforeQuery.first();
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

PlayerLeadersClient::Stats PlayerLeadersClient::parseStats(const std::optional<QString>& text)
{
    Stats stats;
    if (!text)
        return stats;
    // Split at every "," and ":", dropping empty pieces; a piece left empty by trimming stays.
    QStringList pieces;
    QString piece;
    for (const QChar c : *text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(':')) {
            if (!piece.isEmpty())
                pieces.append(trimmed(piece));
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(trimmed(piece));
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const QString key = pieces.at(i).toUpper();
        const std::optional<qint64> number = NumberText::integer(pieces.at(i + 1));
        if (key == QLatin1String("MATCHES") || key == QLatin1String("M")) {
            if (number)
                stats.matches = *number;
        } else if (key == QLatin1String("GOALS") || key == QLatin1String("G")) {
            stats.goals = number;
        } else if (key == QLatin1String("ASSISTS") || key == QLatin1String("A")) {
            stats.assists = number;
        }
    }
    return stats;
}

Result<QList<PlayerLeaderCategory>> PlayerLeadersClient::parseBoard(const QByteArray& data)
{
    const auto document = StrictJson::parseObject(data);
    if (!document)
        return FetchError::badPayload();

    // Decode everything first: a wrong type anywhere fails the whole document.
    bool ok = true;
    const JsonReader root(*document, ok);
    QList<std::pair<std::optional<QString>, QList<Leader>>> categories;
    if (const auto list = root.objects(QLatin1String("categories"))) {
        for (const JsonReader& category : *list) {
            QList<Leader> leaders;
            if (const auto items = category.objects(QLatin1String("leaders"))) {
                for (const JsonReader& item : *items) {
                    leaders.append(
                        Leader{item.number(QLatin1String("value")), item.text(QLatin1String("displayValue")),
                               item.text(QLatin1String("shortDisplayValue")),
                               ref(item, QLatin1String("athlete")), ref(item, QLatin1String("team"))});
                }
            }
            categories.append({category.text(QLatin1String("name")), leaders});
        }
    }
    if (!ok)
        return FetchError::badPayload();

    QHash<QString, Aggregate> players;
    for (const auto& [name, leaders] : categories) {
        if (!name || !PlayerStatCategories::fromRawValue(*name))
            continue;
        for (const Leader& leader : leaders) {
            const std::optional<QString> athleteID = leader.athlete ? linkID(*leader.athlete) : std::nullopt;
            if (!athleteID || !leader.value)
                continue;
            const QString teamID = leader.team ? linkID(*leader.team).value_or(QString()) : QString();
            const Stats stats =
                parseStats(leader.shortDisplayValue ? leader.shortDisplayValue : leader.displayValue);

            auto it = players.find(*athleteID);
            if (it == players.end())
                it = players.insert(*athleteID, Aggregate{teamID, stats.matches, {}});
            Aggregate& player = it.value();
            if (player.matches == 0)
                player.matches = stats.matches; // the first non-zero count wins
            if (player.teamID.isEmpty())
                player.teamID = teamID; // the first non-empty club wins
            player.values.insert(*name, *leader.value);
            // Counts read from the text replace the boards' own values.
            if (stats.goals)
                player.values.insert(PlayerStatCategories::rawValue(PlayerStatCategory::goals),
                                     double(*stats.goals));
            if (stats.assists)
                player.values.insert(PlayerStatCategories::rawValue(PlayerStatCategory::assists),
                                     double(*stats.assists));
        }
    }

    QList<PlayerLeaderCategory> boards;
    for (const PlayerStatCategory category : PlayerStatCategories::all()) {
        const QString key = PlayerStatCategories::rawValue(category);
        std::vector<PlayerLeaderEntry> entries;
        for (auto it = players.begin(); it != players.end(); ++it) {
            if (it.value().values.contains(key))
                entries.push_back(
                    PlayerLeaderEntry{it.key(), it.value().teamID, it.value().matches, it.value().values});
        }
        // Best value first, then fewer matches; the athlete id settles what is left, so the
        // cut at 25 does not depend on the order of a hash.
        std::sort(entries.begin(), entries.end(),
                  [category](const PlayerLeaderEntry& a, const PlayerLeaderEntry& b) {
                      const double va = a.value(category);
                      const double vb = b.value(category);
                      if (va != vb)
                          return va > vb;
                      if (a.matches != b.matches)
                          return a.matches < b.matches;
                      return a.id < b.id;
                  });
        if (entries.size() > size_t(boardSize))
            entries.resize(size_t(boardSize));
        boards.append(PlayerLeaderCategory{key, QList<PlayerLeaderEntry>(entries.begin(), entries.end())});
    }
    return boards;
}

Result<PlayerProfile> PlayerLeadersClient::parseAthlete(const QByteArray& data, const QString& id)
{
    const auto document = StrictJson::parseObject(data);
    if (!document)
        return FetchError::badPayload();
    bool ok = true;
    const JsonReader athlete(*document, ok);
    athlete.text(QLatin1String("id")); // not used, but it must be a text
    const auto displayName = athlete.text(QLatin1String("displayName"));
    const auto shortName = athlete.text(QLatin1String("shortName"));
    const auto jersey = athlete.text(QLatin1String("jersey"));
    const auto position = athlete.object(QLatin1String("position"));
    const auto positionName = position ? position->text(QLatin1String("displayName")) : std::nullopt;
    if (!ok)
        return FetchError::badPayload();

    // Presence counts, not content: an empty name is still a name.
    const QString fallback = QStringLiteral("球员 ") + id;
    PlayerProfile profile;
    profile.id = id;
    profile.name = displayName ? *displayName : shortName.value_or(fallback);
    profile.shortName = shortName ? *shortName : displayName.value_or(fallback);
    profile.position = positionName;
    profile.jersey = jersey;
    return profile;
}

QCoro::Task<Result<PlayerLeadersClient::Leaders>> PlayerLeadersClient::fetch(QString leagueID, int seasonYear,
                                                                             CancelToken cancel) const
{
    if (!ServiceAddress::isPathSegment(leagueID))
        co_return FetchError::badURL();
    const QUrl url = CancellableRequest::fromText(
        ServiceAddress::coreApi(), QStringLiteral("/v2/sports/soccer/leagues/") + leagueID +
                                       QStringLiteral("/seasons/") + QString::number(seasonYear) +
                                       QStringLiteral("/types/1/leaders"));
    if (url.isEmpty())
        co_return FetchError::badURL();
    Result<QByteArray> body = co_await CancellableRequest::get(url, boardTimeout, boardMaxBytes, cancel);
    if (!body.ok())
        co_return body.error();
    // Named first (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value()] { return parseBoard(data); };
    Result<QList<PlayerLeaderCategory>> boards = co_await Concurrency::offMain(std::move(decode));
    if (!boards.ok())
        co_return boards.error();

    // Every player on a board once, boards in order, each board best first.
    QStringList ids;
    QSet<QString> seen;
    for (const PlayerLeaderCategory& board : boards.value()) {
        for (const PlayerLeaderEntry& entry : board.entries) {
            if (!seen.contains(entry.id)) {
                seen.insert(entry.id);
                ids.append(entry.id);
            }
        }
    }
    if (ids.isEmpty())
        co_return FetchError::empty(emptyText());

    PlayerProfiles profiles = co_await fetchProfiles(leagueID, seasonYear, ids, cancel);
    co_return Leaders{std::move(boards).value(), std::move(profiles)};
}

QCoro::Task<PlayerProfiles> PlayerLeadersClient::fetchProfiles(QString leagueID, int seasonYear,
                                                               QStringList ids, CancelToken cancel)
{
    auto profiles = std::make_shared<PlayerProfiles>();
    for (qsizetype start = 0; start < ids.size(); start += batchSize) {
        // No check between batches: a cancelled token makes every later request fail
        // before anything is sent.
        std::vector<QCoro::Task<>> children;
        for (qsizetype i = start; i < std::min(ids.size(), start + batchSize); ++i)
            children.push_back(fetchInto(profiles, leagueID, seasonYear, ids.at(i), cancel));
        for (auto& child : children)
            co_await child;
    }
    co_return *profiles;
}

QCoro::Task<> PlayerLeadersClient::fetchInto(std::shared_ptr<PlayerProfiles> profiles, QString leagueID,
                                             int seasonYear, QString id, CancelToken cancel)
{
    Result<PlayerProfile> profile = co_await fetchProfile(leagueID, seasonYear, id, cancel);
    if (profile.ok())
        profiles->insert(id, std::move(profile).value());
}

QCoro::Task<Result<PlayerProfile>> PlayerLeadersClient::fetchProfile(QString leagueID, int seasonYear,
                                                                     QString id, CancelToken cancel)
{
    // The id comes from a link in the document; only a plain path segment goes into the path.
    if (!ServiceAddress::isPathSegment(leagueID) || !ServiceAddress::isPathSegment(id))
        co_return FetchError::badURL();
    const QUrl url = CancellableRequest::fromText(
        ServiceAddress::coreApi(), QStringLiteral("/v2/sports/soccer/leagues/") + leagueID +
                                       QStringLiteral("/seasons/") + QString::number(seasonYear) +
                                       QStringLiteral("/athletes/") + id);
    if (url.isEmpty())
        co_return FetchError::badURL();
    Result<QByteArray> body = co_await CancellableRequest::get(url, athleteTimeout, athleteMaxBytes, cancel);
    if (!body.ok())
        co_return body.error();
    auto decode = [data = std::move(body).value(), id] { return parseAthlete(data, id); };
    co_return co_await Concurrency::offMain(std::move(decode));
}
