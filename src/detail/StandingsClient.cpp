#include "StandingsClient.h"

#include "StrictJson.h"
#include "net/CancellableRequest.h"
#include "net/Concurrency.h"
#include "net/ServiceAddress.h"

#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The standings document, every field optional.
struct Stat {
    std::optional<QString> name;
    std::optional<QString> displayValue;
    std::optional<double> value;
};

struct Team {
    std::optional<QString> id;
    std::optional<QString> displayName;
    std::optional<QString> shortDisplayName;
    std::optional<QList<std::optional<QString>>> logos; // each logo's href
};

struct Entry {
    std::optional<Team> team;
    std::optional<QList<Stat>> stats;
};

struct Child {
    std::optional<QString> name;
    std::optional<QList<Entry>> entries;
};

std::optional<QList<Child>> decode(const JsonReader& root)
{
    const auto children = root.objects(QLatin1String("children"));
    if (!children)
        return std::nullopt;
    QList<Child> out;
    for (const JsonReader& c : *children) {
        Child child;
        child.name = c.text(QLatin1String("name"));
        const auto standings = c.object(QLatin1String("standings"));
        if (standings) {
            if (const auto entries = standings->objects(QLatin1String("entries"))) {
                child.entries.emplace();
                for (const JsonReader& e : *entries) {
                    Entry entry;
                    if (const auto t = e.object(QLatin1String("team"))) {
                        Team team;
                        team.id = t->text(QLatin1String("id"));
                        team.displayName = t->text(QLatin1String("displayName"));
                        team.shortDisplayName = t->text(QLatin1String("shortDisplayName"));
                        if (const auto logos = t->objects(QLatin1String("logos"))) {
                            team.logos.emplace();
                            for (const JsonReader& logo : *logos)
                                team.logos->append(logo.text(QLatin1String("href")));
                        }
                        entry.team = team;
                    }
                    if (const auto stats = e.objects(QLatin1String("stats"))) {
                        entry.stats.emplace();
                        for (const JsonReader& s : *stats) {
                            entry.stats->append(Stat{s.text(QLatin1String("name")),
                                                     s.text(QLatin1String("displayValue")),
                                                     s.number(QLatin1String("value"))});
                        }
                    }
                    child.entries->append(std::move(entry));
                }
            }
        }
        out.append(std::move(child));
    }
    return out;
}

const Stat* find(const Entry& entry, QLatin1String name)
{
    if (!entry.stats)
        return nullptr;
    for (const Stat& stat : *entry.stats) {
        if (stat.name && *stat.name == name)
            return &stat;
    }
    return nullptr;
}

// The value truncated toward zero; none when missing, not finite or beyond qint64.
std::optional<qint64> whole(const Entry& entry, QLatin1String name)
{
    const Stat* stat = find(entry, name);
    if (!stat || !stat->value)
        return std::nullopt;
    const double v = std::trunc(*stat->value);
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<qint64>(v);
}

QString groupTitle(const std::optional<QString>& name, const QString& fallback)
{
    if (!name || name->isEmpty())
        return fallback;
    if (name->startsWith(QLatin1String("Group ")))
        return name->mid(6) + QStringLiteral("组");
    if (*name == QLatin1String("League Phase"))
        return QStringLiteral("联赛阶段");
    if (name->contains(QLatin1String("Group Stage")))
        return QStringLiteral("小组赛");
    if (name->contains(QLatin1String("English Premier League")))
        return QStringLiteral("积分榜");
    return *name;
}

} // namespace

QString StandingsClient::emptyText()
{
    return QStringLiteral("暂无积分榜数据");
}

QCoro::Task<Result<QList<StandingGroup>>> StandingsClient::fetch(QString leagueID, int seasonYear,
                                                                 CancelToken cancel) const
{
    if (!ServiceAddress::isPathSegment(leagueID))
        co_return FetchError::badURL();
    QUrl url =
        CancellableRequest::fromText(ServiceAddress::siteApi(), QStringLiteral("/apis/v2/sports/soccer/") +
                                                                    leagueID + QStringLiteral("/standings"));
    if (url.isEmpty())
        co_return FetchError::badURL();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("season"), QString::number(seasonYear));
    url.setQuery(query);

    Result<QByteArray> body = co_await CancellableRequest::get(url, timeout, maxBytes, cancel);
    if (!body.ok())
        co_return body.error();
    // Named first (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value(), leagueID] { return parse(data, leagueID); };
    co_return co_await Concurrency::offMain(std::move(decode));
}

Result<QList<StandingGroup>> StandingsClient::parse(const QByteArray& data, const QString& leagueID)
{
    const auto document = StrictJson::parseObject(data);
    if (!document)
        return FetchError::badPayload();
    bool ok = true;
    const auto children = decode(JsonReader(*document, ok));
    if (!ok)
        return FetchError::badPayload();

    QList<StandingGroup> groups;
    if (!children)
        return groups;
    for (qsizetype i = 0; i < children->size(); ++i) {
        const Child& child = children->at(i);
        if (!child.entries || child.entries->isEmpty())
            continue;
        QList<StandingRow> rows;
        for (qsizetype j = 0; j < child.entries->size(); ++j) {
            const Entry& entry = child.entries->at(j);
            if (!entry.team || !entry.team->displayName)
                continue;
            const Team& team = *entry.team;
            StandingRow row;
            const QString name = *team.displayName;
            // Joined, not formatted: the texts may hold "%1".
            row.id = team.id.value_or(leagueID + QLatin1Char('-') + QString::number(i) + QLatin1Char('-') +
                                      QString::number(j) + QLatin1Char('-') + name);
            const std::optional<qint64> rank = whole(entry, QLatin1String("rank"));
            row.rank = rank && *rank >= 1 ? *rank : j + 1;
            row.team = name;
            row.teamShort = team.shortDisplayName.value_or(name);
            if (team.logos && !team.logos->isEmpty())
                row.logo = team.logos->first();
            row.played = whole(entry, QLatin1String("gamesPlayed")).value_or(0);
            row.wins = whole(entry, QLatin1String("wins")).value_or(0);
            row.draws = whole(entry, QLatin1String("ties")).value_or(0);
            row.losses = whole(entry, QLatin1String("losses")).value_or(0);
            row.goalsFor = whole(entry, QLatin1String("pointsFor")).value_or(0);
            row.goalsAgainst = whole(entry, QLatin1String("pointsAgainst")).value_or(0);
            const Stat* difference = find(entry, QLatin1String("pointDifferential"));
            row.goalDiff =
                difference && difference->displayValue ? *difference->displayValue : QStringLiteral("0");
            row.points = whole(entry, QLatin1String("points")).value_or(0);
            rows.append(std::move(row));
        }
        if (rows.isEmpty())
            continue;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const StandingRow& a, const StandingRow& b) { return a.rank < b.rank; });
        StandingGroup group;
        group.title = groupTitle(child.name, QStringLiteral("积分榜"));
        group.id = leagueID + QLatin1Char('-') + QString::number(i) + QLatin1Char('-') + group.title;
        group.rows = std::move(rows);
        groups.append(std::move(group));
    }
    return groups;
}
