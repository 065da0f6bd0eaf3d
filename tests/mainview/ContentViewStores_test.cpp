// The main view with its own detail stores against the fake server: the team mode asks for
// the standings first and then for the statistics of their clubs, while the rail's spinner
// turns.
#include "MainViewTesting.h"
#include "detail/NewsStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "mainview/ModeRail.h"
#include "ui/Spinner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace MainViewTesting;
using Response = FakeEspnServer::Response;

namespace {

// The season is not part of this path; it travels as a query value, which the test checks on the
// received request.
const QString kStandingsPath = QStringLiteral("/apis/v2/sports/soccer/eng.1/standings");

// The season year and type are fixed in the path, so a statistics request for another season
// matches none of these routes and gets the sandbox's fallback answer.
QString statsPath(const QString& team)
{
    return QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/teams/") + team +
           QStringLiteral("/statistics");
}

// Two groups of four; group A is delivered bottom first, so row order comes from the ranks.
QByteArray twoGroups()
{
    // Each entry carries just an id, a display name and a rank statistic, enough to identify a
    // club and place it in its table.
    const auto entry = [](const QString& id, int rank) {
        return QJsonObject{{"team", QJsonObject{{"id", id}, {"displayName", QStringLiteral("Club ") + id}}},
                           {"stats", QJsonArray{QJsonObject{{"name", "rank"}, {"value", rank}}}}};
    };
    const QJsonArray a{entry("a4", 4), entry("a3", 3), entry("a2", 2), entry("a1", 1)};
    const QJsonArray b{entry("b1", 1), entry("b2", 2), entry("b3", 3), entry("b4", 4)};
    const QJsonArray children{
        QJsonObject{{"name", "Group A"}, {"standings", QJsonObject{{"entries", a}}}},
        QJsonObject{{"name", "Group B"}, {"standings", QJsonObject{{"entries", b}}}},
    };
    return QJsonDocument(QJsonObject{{"children", children}}).toJson(QJsonDocument::Compact);
}

QByteArray statistics()
{
    return R"({"splits":{"categories":[{"stats":[{"name":"appearances","value":8},{"name":"totalGoals","value":11}]}]}})";
}

} // namespace

// Holding every answer on the server freezes each stage of the load, so the loading flags and the
// spinner can be read between the standings and the statistics.
TEST(ContentViewStores, TeamModeLoadsStandingsThenTheirClubsWhileTheSpinnerTurns)
{
    Sandbox sandbox;
    FakeEspnServer& server = sandbox.server;
    // Expected request order: group A by rank, then group B. Group A arrives as a4, a3, a2, a1, so
    // keeping the delivery order would fail the teamIDs comparison below.
    const QStringList clubs{"a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"};
    server.route(kStandingsPath, Response::held(twoGroups()));
    for (const QString& club : clubs)
        server.route(statsPath(club), Response::held(statistics()));

    auto store = sandbox.makeStore();
    ContentView view(*store);
    view.show();
    settle();
    Spinner* spinner = view.modeRail()->spinner();
    EXPECT_FALSE(spinner->isVisible());

    QTest::mouseClick(view.modeRail()->chip(DetailMode::team), Qt::LeftButton);
    // One held request means the standings alone have reached the server; a load that asked for
    // the clubs at the same time would leave more waiting.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(server.requests(kStandingsPath).first().queryValue(QStringLiteral("season")), "2025");
    EXPECT_TRUE(view.isModeLoading());
    EXPECT_TRUE(spinner->isVisible());

    // The standings answer; the statistics requests follow, and the spinner keeps turning.
    ASSERT_TRUE(server.releaseOne(kStandingsPath));
    // The store can be loading before its first request reaches the server, so both conditions are
    // awaited. The standings store is idle by then, which leaves the statistics load as the reason
    // for the spinner.
    ASSERT_TRUE(waitUntil([&] { return view.teamStatsStore().isLoading() && server.heldCount() > 0; }));
    EXPECT_FALSE(view.standingsStore().isLoading());
    EXPECT_TRUE(spinner->isVisible());
    ASSERT_TRUE(view.teamStatsStore().lastRequest().has_value());
    EXPECT_EQ(view.teamStatsStore().lastRequest()->teamIDs, clubs);

    // The condition releases on every poll because a release can answer only what is held at that
    // moment; statistics requests arriving later would otherwise stay pending and the store would
    // never finish.
    ASSERT_TRUE(waitUntil(
        [&] {
            server.releaseHeld();
            return !view.teamStatsStore().isLoading();
        },
        10000));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(view.teamStatsStore().lines().size(), clubs.size());

    // Every statistics request left after the standings had been answered.
    const qint64 standingsDone = server.requests(kStandingsPath).first().finishedMs;
    for (const QString& club : clubs) {
        const auto requests = server.requests(statsPath(club));
        // Exactly one request for each club, asserted before first() is called on the list, which
        // must not be empty.
        ASSERT_EQ(requests.size(), 1) << club.toStdString();
        // Equality is allowed because both times are in whole milliseconds, and a request may
        // arrive in the same one in which the standings finished.
        EXPECT_GE(requests.first().arrivedMs, standingsDone) << club.toStdString();
    }
}

TEST(ContentViewStores, SpinnerFollowsTheNewsStoreInTheNewsMode)
{
    Sandbox sandbox;
    FakeEspnServer& server = sandbox.server;
    const QString newsPath = QStringLiteral("/apis/site/v2/sports/soccer/eng.1/news");
    // An empty article list is enough, since the test follows only the start and end of the load.
    server.route(newsPath, Response::held(R"({"articles":[]})"));
    auto store = sandbox.makeStore();
    ContentView view(*store);
    view.show();
    settle();

    view.setSelectedMode(DetailMode::news);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(view.newsStore().isLoading());
    EXPECT_TRUE(view.modeRail()->spinner()->isVisible());

    // One release is enough here, as the single news request is already known to be held.
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !view.newsStore().isLoading(); }));
    EXPECT_FALSE(view.modeRail()->spinner()->isVisible());
}
