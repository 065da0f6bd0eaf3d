/*
 * Checks how TeamStatsClient turns statistics documents into one line per club, and how its fetch
 * spreads the requests. The parse tests need no server: they build a body, call the static parse
 * and compare the whole line or the error kind. The fetch tests script the fake server's answers
 * by path, start a fetch, and then read back what was sent from `started` and from the server's
 * own list. The pause between the two passes is held by the fixture's sleeper, so a test that
 * reaches it has to release it or cancel before the fetch can end.
 */
#include "DetailTesting.h"
#include "detail/TeamStatsClient.h"

#include <QMap>
#include <cmath>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

// A statistics document: one category per list of (name, JSON value) pairs.
QByteArray statsDocument(const QList<QList<std::pair<QString, QString>>>& categories)
{
    // Nesting is kept as given: an outer list with two inner lists gives two categories, and an
    // empty outer list gives an empty categories array.
    QStringList cats;
    for (const auto& stats : categories) {
        QStringList items;
        // The value goes in without quotes, so a case can pass any JSON token: 12.5, null, true,
        // or "10" with its own quotes to make a string where a number belongs.
        for (const auto& [name, value] : stats)
            items.append(QStringLiteral(R"({"name":"%1","displayName":"x","value":%2})").arg(name, value));
        // The categories all carry the same name, so a case with several of them tells them apart
        // by their order alone.
        cats.append(QStringLiteral(R"({"name":"general","stats":[%1]})").arg(items.join(QLatin1Char(','))));
    }
    // The $ref and id members are there to be ignored; the parse tests pass only if such extra
    // members do no harm.
    return QStringLiteral(R"({"$ref":"http://elsewhere.invalid/x","splits":{"id":"0","categories":[%1]}})")
        .arg(cats.join(QLatin1Char(',')))
        .toUtf8();
}

// A plain document: the club played 10 matches and scored its id's worth of goals.
QByteArray goodDocument(const QString& team)
{
    // Tying the goals to the id makes a mix-up visible: if club 4's answer were filed under club
    // 17, the line would hold 4 goals and differ from lineOf("17").
    return statsDocument({{{QStringLiteral("appearances"), QStringLiteral("10")},
                           {QStringLiteral("totalGoals"), QString::number(team.toInt())}}});
}

// The line that goodDocument must parse into. The optional figures stay unset, so an equality
// check also fails if the client fills in a figure the document did not carry.
TeamStatLine lineOf(const QString& team)
{
    TeamStatLine line;
    line.teamID = team;
    line.played = 10;
    line.goals = team.toInt();
    return line;
}

// Both ends are included: numbered(1, 9) gives nine ids, "1" to "9".
QStringList numbered(int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids.append(QString::number(i));
    return ids;
}

} // namespace

// Fixture whose client waits on a sleeper under the test's control. The 600 ms pause therefore
// takes no real time, and a test can look at the state during the pause for as long as it likes.
class TeamStatsClientTest : public DetailTest {
protected:
    TeamStatsClientTest() : pause(&server) { client.sleeper = pause.sleeper(); }

    TeamStatsClient client;
    HeldSleeper pause;
};

// Table test for the arithmetic of parse. Totals are used where present, averages are multiplied
// by the matches, and per-game figures are totals divided by the appearances as delivered.
TEST_F(TeamStatsClientTest, ParseCondensesTheDocumentIntoALine)
{
    const auto stat = [](const char* name, const char* value) {
        return std::pair<QString, QString>(QString::fromUtf8(name), QString::fromUtf8(value));
    };
    struct Case {
        const char* name;
        QList<QList<std::pair<QString, QString>>> document;
        TeamStatLine line;
    };
    // The id "t" is the one handed to parse below, since the document itself does not name the
    // club. Leaving out `against` expects an unset value, which is not the same as zero goals
    // conceded.
    const auto line = [](qint64 played, qint64 goals, std::optional<qint64> against = std::nullopt) {
        TeamStatLine l;
        l.teamID = QStringLiteral("t");
        l.played = played;
        l.goals = goals;
        l.goalsAgainst = against;
        return l;
    };
    std::vector<Case> cases;
    // 1.25 x 10 = 12.5 becomes 13 goals and 0.85 x 10 = 8.5 becomes 9 conceded, so the product is
    // rounded, not the average before it.
    cases.push_back(
        {"averages times the matches",
         {{stat("appearances", "10"), stat("avgGoals", "1.25"), stat("avgGoalsConceded", "0.85")}},
         line(10, 13, 9)});
    {
        // Played is 9.6 rounded to 10, while 96 / 9.6 = 10.0 shots and 48 / 9.6 = 5.0 on target.
        // The figures are split over two categories, so the parser has to gather them from both
        // before it divides.
        TeamStatLine l = line(10, 20);
        l.shotsPerGame = 10.0; // divided by 9.6, not by the rounded 10
        l.shotsOnTargetPerGame = 5.0;
        l.possession = 55.2;
        cases.push_back({"raw appearances divide",
                         {{stat("appearances", "9.6"), stat("totalShots", "96"), stat("shotsOnTarget", "48")},
                          {stat("totalGoals", "20"), stat("possessionPct", "55.2")}},
                         l});
    }
    {
        // Totals of 12.5 and 2.5 become 13 and 3; rounding halves to even would give 12 and 2 and
        // fail here. The two expected-goals averages are copied without being multiplied by the 38
        // matches.
        TeamStatLine l = line(38, 13, 3);
        l.xgPerGame = 1.7;
        l.xgaPerGame = 0.93;
        cases.push_back(
            {"halves round away from zero; xG as delivered",
             {{stat("appearances", "38"), stat("totalGoals", "12.5"), stat("goalsConceded", "2.5"),
               stat("avgExpectedGoals", "1.7"), stat("avgExpectedGoalsConceded", "0.93")}},
             l});
    }
    cases.push_back({"2.49 rounds down, -2.5 away from zero",
                     {{stat("appearances", "1"), stat("totalGoals", "2.49"), stat("goalsConceded", "-2.5")}},
                     line(1, 2, -3)});
    // A missing goal total is not an error: goals become 0, while goals conceded stay unset.
    cases.push_back({"no goal statistic", {{stat("appearances", "5")}}, line(5, 0)});
    // 1e300 does not fit a qint64, so the total counts as unusable and the average gives 2 x 10 =
    // 20 goals.
    cases.push_back({"a total beyond 64 bits falls back to the average",
                     {{stat("appearances", "10"), stat("totalGoals", "1e300"), stat("avgGoals", "2")}},
                     line(10, 20)});
    {
        // Of 80, 90 and null the 90 stands, and 90 / 10 = 9.0 shots per game.
        TeamStatLine l = line(10, 0);
        l.shotsPerGame = 9.0;
        cases.push_back({"the later category wins, a null never replaces",
                         {{stat("appearances", "10"), stat("totalShots", "80")},
                          {stat("totalShots", "90")},
                          {stat("totalShots", "null")}},
                         l});
    }
    // The test for a usable count is made on the raw 0.3, which is above zero; only afterwards is
    // it rounded to 0 matches. The result is a line with played 0, not a failure.
    cases.push_back({"small but positive appearances", {{stat("appearances", "0.3")}}, line(0, 0)});

    for (const Case& c : cases) {
        const Result<TeamStatLine> result =
            TeamStatsClient::parse(statsDocument(c.document), QStringLiteral("t"));
        // Stops here on a failed parse, because value() is read on the next line. The case name
        // tells which row of the table broke.
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value(), c.line) << c.name;
    }
}

TEST_F(TeamStatsClientTest, ParseFailures)
{
    // Two kinds of failure are kept apart. `empty` means readable JSON without a usable appearance
    // count: missing, zero, negative, or too large to store. `badPayload` means a wrong type or no
    // JSON at all, and one boolean value in the unrelated statistic "x" is enough to reject the
    // whole document. A statistic without a name is merely passed over.
    const struct {
        QByteArray body;
        FetchError::Kind kind;
    } cases[] = {
        {statsDocument({{{QStringLiteral("appearances"), QStringLiteral("0")}}}), FetchError::Kind::empty},
        {statsDocument({{{QStringLiteral("appearances"), QStringLiteral("-2")}}}), FetchError::Kind::empty},
        {statsDocument({{{QStringLiteral("appearances"), QStringLiteral("1e300")}}}),
         FetchError::Kind::empty},
        {statsDocument({{{QStringLiteral("totalGoals"), QStringLiteral("4")}}}), FetchError::Kind::empty},
        {statsDocument({}), FetchError::Kind::empty},
        {"{}", FetchError::Kind::empty},
        {R"({"splits":{"categories":[{"stats":[{"value":3}]}]}})", FetchError::Kind::empty},
        {statsDocument({{{QStringLiteral("appearances"), QStringLiteral("\"10\"")}}}),
         FetchError::Kind::badPayload},
        {statsDocument({{{QStringLiteral("appearances"), QStringLiteral("10")},
                         {QStringLiteral("x"), QStringLiteral("true")}}}),
         FetchError::Kind::badPayload},
        {R"({"splits":{"categories":{}}})", FetchError::Kind::badPayload},
        {R"({"splits":[]})", FetchError::Kind::badPayload},
        {"<html>", FetchError::Kind::badPayload},
    };
    for (const auto& c : cases) {
        const Result<TeamStatLine> result = TeamStatsClient::parse(c.body, QStringLiteral("t"));
        ASSERT_FALSE(result.ok()) << c.body.toStdString();
        EXPECT_EQ(result.error().kind, c.kind) << c.body.toStdString();
    }
    EXPECT_EQ(TeamStatsClient::parse("{}", QStringLiteral("t")).error().description(),
              QStringLiteral("暂无球队数据"));
}

TEST_F(TeamStatsClientTest, TwentyClubsGoInBatchesOfEightThatNeverOverlap)
{
    // Held answers keep a batch in flight until the test lets it go, so a request of the next
    // batch sent too early would show up beside it.
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::held(goodDocument(teamOf(request.path)));
    });
    const QStringList ids = numbered(1, 20);
    const RunningFor<Result<TeamStatLines>> running(client.fetch(QStringLiteral("eng.1"), 2024, ids));
    const auto result = running.result();
    EXPECT_EQ(started.size(), 8u); // the first batch goes out at once
    driveWaves(running, 20, [&] { return pause.waiting(); });
    ASSERT_TRUE(running.finished());

    expectWaves({8, 8, 4});
    QStringList asked;
    for (const Started& s : started)
        asked.append(teamOf(s.path));
    EXPECT_EQ(asked.mid(0, 8), ids.mid(0, 8)) << "batches follow the list order";
    // Sorted by number, because sorting the ids as text would put "10" before "2". Only the first
    // batch is compared in sending order; the rest is checked for completeness.
    std::sort(asked.begin(), asked.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(asked, ids); // each club once; nothing missing, so no second pass and no pause
    EXPECT_TRUE(pause.calls().empty());
    ASSERT_TRUE(result->has_value() && (*result)->ok());
    EXPECT_EQ((*result)->value().size(), 20);
    EXPECT_EQ((*result)->value().value(QStringLiteral("17")), lineOf(QStringLiteral("17")));
    EXPECT_EQ(started[0].path, statsPath(QStringLiteral("1")));
}

TEST_F(TeamStatsClientTest, NineClubsGoAsEightAndOne)
{
    // Nine is the smallest list that overflows one batch: the ninth club has to wait for the first
    // eight although nothing else shares its batch.
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::held(goodDocument(teamOf(request.path)));
    });
    // The client is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone at the end of
    // this statement although the coroutine is still running.
    const Running running([](TeamStatsClient c) -> QCoro::Task<> {
        co_await c.fetch(QStringLiteral("eng.1"), 2024, numbered(1, 9));
    }(client));
    driveWaves(running, 9, [&] { return pause.waiting(); });
    ASSERT_TRUE(running.finished());
    expectWaves({8, 1});
}

TEST_F(TeamStatsClientTest, SecondPassAsksOnlyForTheMissingClubsAfterThePause)
{
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::json(goodDocument(teamOf(request.path)));
    });
    // Three ways to end up without a line: club 3 fails once and then works, club 7 is a 404 both
    // times, and club 9 answers with a well-formed document that has no appearances. All three
    // count as missing after the first pass.
    server.routeSequence(statsPath(QStringLiteral("3")),
                         {Response::withStatus(500), Response::json(goodDocument("3"))});
    server.route(statsPath(QStringLiteral("7")), Response::withStatus(404));
    server.route(statsPath(QStringLiteral("9")), Response::json(R"({"splits":{}})")); // no appearances
    const QStringList ids = numbered(1, 10);
    const RunningFor<Result<TeamStatLines>> running(client.fetch(QStringLiteral("eng.1"), 2024, ids));
    const auto result = running.result();

    ASSERT_TRUE(waitUntil([&] { return pause.waiting(); }));
    ASSERT_EQ(pause.calls().size(), 1u);
    EXPECT_EQ(pause.calls()[0].duration, std::chrono::milliseconds(600));
    EXPECT_EQ(started.size(), 10u);
    for (const auto& request : server.requests())
        EXPECT_LE(request.finishedMs, pause.calls()[0].atMs) << "the pause starts after the first pass ended";

    pause.release();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    QStringList second;
    // The first pass sent ten requests, so index 10 is where the second pass begins.
    for (size_t i = 10; i < started.size(); ++i)
        second.append(teamOf(started[i].path));
    EXPECT_EQ(second, QStringList({"3", "7", "9"}));

    // Clubs that still fail do not spoil the result: ten clubs less 7 and 9 leave eight lines, and
    // the call succeeds.
    ASSERT_TRUE(result->has_value() && (*result)->ok());
    const TeamStatLines& lines = (*result)->value();
    EXPECT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.value(QStringLiteral("3")), lineOf(QStringLiteral("3")));
    EXPECT_FALSE(lines.contains(QStringLiteral("7")));
    EXPECT_FALSE(lines.contains(QStringLiteral("9")));
}

TEST_F(TeamStatsClientTest, EveryClubFailingTwiceIsEmpty)
{
    server.setFallback([](const FakeEspnServer::Request&) { return Response::withStatus(500); });
    const QStringList ids = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
    const RunningFor<Result<TeamStatLines>> running(client.fetch(QStringLiteral("eng.1"), 2024, ids));
    const auto result = running.result();
    ASSERT_TRUE(waitUntil([&] { return pause.waiting(); }));
    pause.release();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    // Only when no club at all gives a line does the fetch as a whole fail, and then with `empty`
    // whatever the HTTP status was.
    ASSERT_TRUE(result->has_value() && !(*result)->ok());
    EXPECT_EQ((*result)->error().kind, FetchError::Kind::empty);
    // Both passes over every id, repeats kept.
    EXPECT_EQ(started.size(), 6u);
    // Id 1 stands in the list twice and is asked in both passes: 2 x 2 = 4.
    EXPECT_EQ(startedCount(statsPath(QStringLiteral("1"))), 4);
}

TEST_F(TeamStatsClientTest, ARepeatedIdKeepsTheLineOfTheRequestThatWorked)
{
    // One of the two requests for club 5 gets the 500 and the other the document. The failure must
    // neither remove the line nor mark the club as missing, or a pause and a third request would
    // follow.
    server.routeSequence(statsPath(QStringLiteral("5")),
                         {Response::withStatus(500), Response::json(goodDocument("5"))});
    server.route(statsPath(QStringLiteral("6")), Response::json(goodDocument("6")));
    const auto result = await(client.fetch(QStringLiteral("eng.1"), 2024, {"5", "5", "6"}));
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->value().size(), 2);
    EXPECT_EQ(startedCount(statsPath(QStringLiteral("5"))), 2);
    EXPECT_TRUE(pause.calls().empty());
}

TEST_F(TeamStatsClientTest, IdsThatAreNotOnePathSegmentAreNeverSent)
{
    // The server would answer any path with a document, so an id that slipped through would show
    // up in the request list.
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::json(goodDocument(teamOf(request.path)));
    });
    const QStringList ids = {QStringLiteral("1"),
                             QStringLiteral("../../x"),
                             QStringLiteral(".."),
                             QStringLiteral("4?x"),
                             QStringLiteral("eng.1-0-3-Brighton & Hove Albion"),
                             QStringLiteral("2")};
    // Client and list are parameters so that they live in the coroutine's frame. The checks inside
    // are EXPECT, since ASSERT contains a plain return, which a coroutine does not allow.
    const Running running([](TeamStatsClient c, QStringList list) -> QCoro::Task<> {
        const Result<TeamStatLines> lines = co_await c.fetch(QStringLiteral("eng.1"), 2024, list);
        EXPECT_TRUE(lines.ok());
        EXPECT_EQ(lines.value().keys().size(), 2);
    }(client, ids));
    // Whether the refused ids lead to a pause and a second pass is left open here; the test goes
    // on in either case.
    ASSERT_TRUE(waitUntil([&] { return pause.waiting() || running.finished(); }));
    pause.release();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    QStringList asked;
    for (const Started& s : started)
        asked.append(teamOf(s.path));
    // Holds even after a second pass: clubs 1 and 2 have their lines by then and are not asked
    // again.
    EXPECT_EQ(asked, QStringList({"1", "2"}));
}

TEST_F(TeamStatsClientTest, CancellationStopsFurtherRequests)
{
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::held(goodDocument(teamOf(request.path)));
    });

    // Cancelled while the first batch is out: nothing more is sent and the fetch ends at once.
    {
        const CancelToken cancel = CancelToken::create();
        const RunningFor<Result<TeamStatLines>> running(
            client.fetch(QStringLiteral("eng.1"), 2024, numbered(1, 20), cancel));
        const auto result = running.result();
        // Waits until at least one request has reached the server, so that the cancellation really
        // falls into the first batch.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() > 0; }));
        cancel.cancel();
        ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
        ASSERT_TRUE(result->has_value() && !(*result)->ok());
        // A cancelled fetch must not look like a league without data, which is what `empty` stands
        // for.
        EXPECT_NE((*result)->error().kind, FetchError::Kind::empty);
        // The requests already out are aborted (some never left the client); nothing new goes
        // after them.
        ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
        EXPECT_LE(server.requests().size(), 8);
        EXPECT_EQ(started.size(), 8u);
        EXPECT_TRUE(pause.calls().empty());
    }

    // Cancelled during the pause: no second pass; the first pass's lines are the result.
    started.clear();
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::json(goodDocument(teamOf(request.path)));
    });
    // Club 2 has to fail, because without a missing club there would be no pause to cancel in.
    server.route(statsPath(QStringLiteral("2")), Response::withStatus(503));
    // A new token is needed, as the one above has already been cancelled.
    const CancelToken cancel = CancelToken::create();
    const RunningFor<Result<TeamStatLines>> running(
        client.fetch(QStringLiteral("eng.1"), 2024, {"1", "2"}, cancel));
    const auto result = running.result();
    ASSERT_TRUE(waitUntil([&] { return pause.waiting(); }));
    cancel.cancel();
    // The sleeper is never released here, so the fetch can end only because the cancellation
    // breaks the wait.
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    ASSERT_TRUE(result->has_value() && (*result)->ok());
    EXPECT_EQ((*result)->value().keys(), QList<QString>({QStringLiteral("1")}));
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(TeamStatsClientTest, NoClubsNoRequest)
{
    // An empty list is a success with no lines, unlike a list whose clubs all fail, which gives
    // the `empty` error.
    const auto result = await(client.fetch(QStringLiteral("eng.1"), 2024, {}));
    ASSERT_TRUE(result && result->ok());
    EXPECT_TRUE(result->value().isEmpty());
    EXPECT_TRUE(started.empty());
}
