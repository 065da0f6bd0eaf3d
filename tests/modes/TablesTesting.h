#pragma once
// Ground of the standings and team statistics page tests: the fake server serving standings
// recordings (logos pointed at the fake server, which answers 404, so nothing leaves this
// machine) and hand-made statistics documents, real stores over them, and a match store on
// a set clock with a competition selected.
#include "detail/DetailTesting.h"
#include "detail/StandingsCache.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "mainview/MainViewTesting.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace TablesTesting {

using Response = FakeEspnServer::Response;

// The season the detail task asks for at the sandbox's clock (October 2025).
constexpr int kSeason = 2025;

// One club's statistics document in the service's shape.
struct ClubStats {
    double appearances = 10;
    double goals = 15;
    std::optional<double> conceded = 9;
    std::optional<double> xg = 1.42;
    std::optional<double> xga = 0.96;
    std::optional<double> shots = 141;
    std::optional<double> onTarget = 52;
    std::optional<double> possession = 55.3;
};

inline QByteArray statsDocument(const ClubStats& s)
{
    QJsonArray stats;
    const auto add = [&stats](const char* name, std::optional<double> value) {
        if (value)
            stats.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                                     {QStringLiteral("value"), *value}});
    };
    add("appearances", s.appearances);
    add("totalGoals", s.goals);
    add("goalsConceded", s.conceded);
    add("totalShots", s.shots);
    add("shotsOnTarget", s.onTarget);
    add("avgExpectedGoals", s.xg);
    add("avgExpectedGoalsConceded", s.xga);
    add("possessionPct", s.possession);
    const QJsonObject root{
        {QStringLiteral("splits"), QJsonObject{{QStringLiteral("categories"),
                                                QJsonArray{QJsonObject{{QStringLiteral("stats"), stats}}}}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

inline QString standingsPath(const QString& league)
{
    return QStringLiteral("/apis/v2/sports/soccer/") + league + QStringLiteral("/standings");
}

inline bool isStatsPath(const QString& path)
{
    return path.startsWith(QLatin1String("/v2/sports/soccer/leagues/")) &&
           path.endsWith(QLatin1String("/statistics"));
}

class TablesTest : public ::testing::Test {
protected:
    TablesTest()
    {
        standings.setClock([this] { return sandbox.clock; });
        teamStats.setClock([this] { return sandbox.clock; });
        TeamStatsClient client;
        client.sleeper = &DetailTesting::noPause;
        teamStats.setClient(client);
        store = sandbox.makeStore();
        store->setSelectedID(QStringLiteral("eng.1"));
    }

    QByteArray recording(const QString& file) const
    {
        return Fixtures::read(QStringLiteral("standings/") + file)
            .replace("https://a.espncdn.com", sandbox.server.baseUrl().toString().toUtf8());
    }

    void serveStandings(const QString& league, const QString& file)
    {
        sandbox.server.route(standingsPath(league), Response::json(recording(file)));
    }

    // Every club gets `stats(id)`; an empty optional answers 404 for that club.
    void serveStats(std::function<std::optional<ClubStats>(const QString& id)> stats)
    {
        sandbox.server.setFallback([stats = std::move(stats)](const FakeEspnServer::Request& request) {
            if (!isStatsPath(request.path))
                return Response::withStatus(404);
            if (const std::optional<ClubStats> s = stats(DetailTesting::teamOf(request.path)))
                return Response::json(statsDocument(*s));
            return Response::withStatus(404);
        });
    }

    // Tables already in the cache, fetched just now: a load shows them and fetches nothing.
    void cacheStandings(const QString& league, const QList<StandingGroup>& groups)
    {
        StandingsCache().save(CachedStandings{league, kSeason, sandbox.clock, groups});
    }

    bool loadStandings(const QString& league, bool force = false)
    {
        return DetailTesting::finish(standings.load(league, kSeason, force));
    }

    QStringList clubIDs() const
    {
        QStringList ids;
        for (const StandingGroup& group : standings.groups()) {
            for (const StandingRow& row : group.rows)
                ids << row.id;
        }
        return ids;
    }

    bool loadStats(const QString& league, bool force = false)
    {
        return DetailTesting::finish(teamStats.load(league, kSeason, clubIDs(), force));
    }

    int requestsTo(const std::function<bool(const QString&)>& path) const
    {
        int n = 0;
        for (const auto& request : sandbox.server.requests())
            n += path(request.path) ? 1 : 0;
        return n;
    }

    MainViewTesting::Sandbox sandbox;
    std::unique_ptr<MatchStore> store;
    StandingsStore standings;
    TeamStatsStore teamStats;
};

// Hand-made groups of clubs "<prefix>1"… with ranks from 1, as a cup's group stage.
inline QList<StandingGroup> groupStage(int groups, int clubs)
{
    QList<StandingGroup> out;
    for (int g = 0; g < groups; ++g) {
        const QString letter = QChar(u'A' + g);
        StandingGroup group = MainViewTesting::group(letter, letter, clubs);
        group.title = letter + QStringLiteral("组");
        out << group;
    }
    return out;
}

} // namespace TablesTesting
