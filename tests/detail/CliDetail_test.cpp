// scorelark-cli's detail-feed commands, run as a separate process against the fake server.
#include "DetailTesting.h"
#include "support/CliProcess.h"
#include "support/Fixtures.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

// What a test reads of one finished run. Stdout is kept parsed, while stderr stays raw bytes so
// that whole messages can be compared, line ends included.
struct Outcome {
    // Starts at a value that none of the checks below expects (they use 0, 1 and 2), so an
    // unfilled outcome cannot pass for a finished run.
    int exitCode = -1;
    QJsonObject json;
    QByteArray err;
};

// The names of an object's fields in sorted order, so expected lists must be written
// alphabetically. The tests compare the whole list, so a field added to the output fails them just
// as a dropped one does. A value that is no object gives an empty list.
QStringList keysOf(const QJsonValue& value)
{
    QStringList keys = value.toObject().keys();
    keys.sort();
    return keys;
}

} // namespace

// Gives each test the command line program as a child process and a fake server that outlives each
// run. The server's request list therefore adds up over several runs in one test, and what one run
// leaves for the next can only be on disk.
class CliDetailTest : public DetailTest {
protected:
    // The base class comes first, since the tests use what it sets up. FAIL is fatal, and
    // googletest then skips the test body, so a missing program gives one clear message instead of
    // a row of confusing ones.
    void SetUp() override
    {
        DetailTest::SetUp();
        if (!QFileInfo(CliProcess::path()).isExecutable())
            FAIL() << "scorelark-cli not built at " << CliProcess::path().toStdString();
    }

    // Runs the command on this test's folders and fake server, which it finds in the environment.
    Outcome run(const QStringList& args)
    {
        // The time zone is fixed so that the output cannot vary with the machine the test runs on.
        const CliProcess::Outcome ran =
            CliProcess::run(args, {{QStringLiteral("TZ"), QStringLiteral("UTC")}});
        // Output that is not a JSON object, or no output, becomes an empty object here. The
        // wrong-argument test relies on that.
        return {ran.exitCode, QJsonDocument::fromJson(ran.out).object(), ran.err};
    }

    // The route names the league but no season. It must be set before the first run that is to
    // load tables.
    void serveStandings()
    {
        server.routeFile(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings"),
                         Fixtures::path(QStringLiteral("standings/eng.1_2024-25_standings_final.json")));
    }
};

TEST_F(CliDetailTest, StandingsPrintsTheStateAfterTheLoad)
{
    serveStandings();
    const Outcome first = run({QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(keysOf(first.json), QStringList({"errorMessage", "groups", "isLoading"}));
    // The default of true makes a missing or non-boolean field fail the check too.
    EXPECT_FALSE(first.json[QStringLiteral("isLoading")].toBool(true));
    // A missing field would be undefined, not null, so this also requires the field to be present.
    EXPECT_TRUE(first.json[QStringLiteral("errorMessage")].isNull());
    const QJsonArray groups = first.json[QStringLiteral("groups")].toArray();
    // Fatal, because the lines below index into the array.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0][QStringLiteral("title")].toString(), QStringLiteral("积分榜"));
    const QJsonArray rows = groups[0][QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(keysOf(rows[0]),
              QStringList({"draws", "goalDiff", "goalsAgainst", "goalsFor", "id", "logo", "losses", "played",
                           "points", "rank", "team", "teamShort", "wins"}));
    // The last of the 20 rows. The goal difference must be text: toString gives an empty string
    // for a JSON number.
    EXPECT_EQ(rows[19][QStringLiteral("goalDiff")].toString(), QStringLiteral("-60"));

    // The file written by the first run is fresh: no request; --force asks again.
    const Outcome second =
        run({QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024")});
    // The second run is a new process, so equal groups show that the tables survive being written
    // and read back.
    EXPECT_EQ(second.json[QStringLiteral("groups")], first.json[QStringLiteral("groups")]);
    EXPECT_EQ(server.requests().size(), 1);
    const Outcome forced = run({QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024"),
                                QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_EQ(server.requests().size(), 2);
}

// Follows the two stages of the command: one request for the tables, then one for each club found
// in them.
TEST_F(CliDetailTest, TeamStatsLoadsTheStandingsThenTheirClubs)
{
    serveStandings();
    // Answers the clubs' requests with goals worked out from the id in the path. Statistics
    // credited to the wrong club then show up, unless both ids end in the same two digits.
    server.setFallback([](const FakeEspnServer::Request& request) {
        const QString team = teamOf(request.path);
        return Response::json(
            QStringLiteral(R"({"splits":{"categories":[{"stats":[{"name":"appearances","value":38},
            {"name":"totalGoals","value":%1},{"name":"possessionPct","value":51.5}]}]}})")
                .arg(team.toInt() % 100)
                .toUtf8());
    });
    const Outcome out = run({QStringLiteral("team-stats"), QStringLiteral("eng.1"), QStringLiteral("2024")});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(keysOf(out.json), QStringList({"errorMessage", "isLoading", "lines"}));
    EXPECT_TRUE(out.json[QStringLiteral("errorMessage")].isNull());
    const QJsonObject lines = out.json[QStringLiteral("lines")].toObject();
    EXPECT_EQ(lines.size(), 20);
    const QJsonObject liverpool = lines[QStringLiteral("364")].toObject();
    EXPECT_EQ(keysOf(liverpool), QStringList({"goals", "played", "possession", "teamID"}));
    // Club 364 was served 364 % 100 = 64 goals.
    EXPECT_EQ(liverpool[QStringLiteral("goals")].toInteger(), 64);
    EXPECT_EQ(liverpool[QStringLiteral("possession")].toDouble(), 51.5);
    // One request for the tables and 20 for the clubs.
    EXPECT_EQ(server.requests().size(), 21);
    // Request 0 was for the tables, so this is the first club asked about.
    EXPECT_EQ(server.requests()[1].path,
              QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/types/1/teams/364/statistics"));
}

// Covers mistakes found in the arguments alone: each must end the program with status 2, before it
// sends a request.
TEST_F(CliDetailTest, WrongArgumentsAreNamedBeforeTheUsage)
{
    struct Case {
        QStringList args;
        const char* problem;
        const char* usage;
    };
    const char* const standings = "standings LEAGUE SEASON [--force]";
    // Where several things are missing, the first is the one named: team-stats alone lacks both,
    // and LEAGUE is reported. An option does not count as a league, as "news --force" shows. A
    // season of "-1" is reported as a bad year, while "-f" after news is an unknown option.
    const Case cases[] = {
        {{"standings", "eng.1"}, "missing SEASON", standings},
        {{"standings", "eng.1", "2024x"}, R"(season "2024x" is not a year)", standings},
        {{"standings", "epl", "2024"}, R"(unknown league "epl")", standings},
        {{"standings", "eng.1", "2024", "--froce"}, R"(unknown option "--froce")", standings},
        {{"standings", "eng.1", "2024", "2025"}, R"(unexpected argument "2025")", standings},
        {{"team-stats"}, "missing LEAGUE", "team-stats LEAGUE SEASON [--force]"},
        {{"players", "eng.1", "-1"}, R"(season "-1" is not a year)", "players LEAGUE SEASON [--force]"},
        {{"news", "--force"}, "missing LEAGUE", "news LEAGUE... [--force]"},
        {{"news", "eng.1", "nope"}, R"(unknown league "nope")", "news LEAGUE... [--force]"},
        {{"news", "eng.1", "-f"}, R"(unknown option "-f")", "news LEAGUE... [--force]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome out = run(c.args);
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_TRUE(out.json.isEmpty());
        // The whole of stderr must match. For "standings eng.1" that is "scorelark-cli: missing
        // SEASON", then "usage: scorelark-cli standings LEAGUE SEASON [--force]", each ending its
        // line.
        EXPECT_EQ(out.err,
                  QByteArray("scorelark-cli: ") + c.problem + "\nusage: scorelark-cli " + c.usage + "\n");
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A load that fails differs from a wrong argument in two ways: the status is 1, not 2, and stdout
// still holds the state as JSON.
TEST_F(CliDetailTest, AFailedLoadPrintsWhatItHasThenSaysWhyAndExitsOne)
{
    const QString leaders = QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders");
    server.route(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings"), Response::withStatus(500));
    server.route(leaders, Response::withStatus(500));
    struct Case {
        QStringList args;
        QStringList keys;
        const char* message; // how the line on stderr starts; none: it is the store's message
    };
    const Case cases[] = {
        {{"standings", "eng.1", "2024"}, {"errorMessage", "groups", "isLoading"}, nullptr},
        {{"players", "eng.1", "2025"}, {"categories", "errorMessage", "isLoading", "profiles"}, nullptr},
        // The tables did not load, so there are no clubs to ask about.
        {{"team-stats", "eng.1", "2024"},
         {"errorMessage", "isLoading", "lines"},
         "no standings for eng.1 2024: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome out = run(c.args);
        EXPECT_EQ(out.exitCode, 1);
        // The full set of fields is there even after a failure, so a reader of the output need not
        // handle a second shape.
        EXPECT_EQ(keysOf(out.json), c.keys);
        const QString err = QString::fromUtf8(out.err);
        EXPECT_TRUE(err.startsWith(QStringLiteral("scorelark-cli: "))) << err.toStdString();
        // Exactly one line: the only line break is the one at the end.
        EXPECT_TRUE(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1)
            << err.toStdString();
        if (c.message) {
            EXPECT_TRUE(err.startsWith(QStringLiteral("scorelark-cli: ") + QLatin1String(c.message)))
                << err.toStdString();
        } else {
            // Checked first because a null message would turn into an empty string in the
            // comparison below.
            ASSERT_TRUE(out.json[QStringLiteral("errorMessage")].isString());
            EXPECT_EQ(err, QStringLiteral("scorelark-cli: %1\n")
                               .arg(out.json[QStringLiteral("errorMessage")].toString()));
        }
    }
    // Nothing about the clubs was asked.
    for (const FakeEspnServer::Request& request : server.requests())
        EXPECT_FALSE(request.path.endsWith(QStringLiteral("/statistics"))) << request.path.toStdString();

    // Tables that load but hold no club leave the statistics without their standings too.
    server.route(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings"),
                 Response::json(R"({"children":[]})"));
    // Uses a season that no earlier run in this test asked for. This time the server answers
    // properly, but with an empty list of tables, and the command must still fail.
    const Outcome empty =
        run({QStringLiteral("team-stats"), QStringLiteral("eng.1"), QStringLiteral("2023")});
    EXPECT_EQ(empty.exitCode, 1);
    // The reason after the colon now says that the competition has no table data, where the
    // earlier case had a failed request behind it.
    EXPECT_EQ(QString::fromUtf8(empty.err),
              QString::fromUtf8("scorelark-cli: no standings for eng.1 2023: 该赛事暂无积分榜数据\n"))
        << empty.err.toStdString();
}

TEST_F(CliDetailTest, PlayersPrintsBoardsAndProfiles)
{
    // One board with one entry. The athlete and the team are given only as links, so their ids,
    // 169532 and 359, have to come out of the link paths, and the 38 matches out of the text "M:
    // 38".
    server.route(
        QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders"),
        Response::json(R"({"categories":[{"name":"saves","leaders":[{"value":120,"shortDisplayValue":"M: 38",
                     "athlete":{"$ref":"http://sports.core.api.espn.com/v2/sports/soccer/leagues/eng.1/seasons/2025/athletes/169532?lang=en"},
                     "team":{"$ref":"http://sports.core.api.espn.com/v2/sports/soccer/leagues/eng.1/seasons/2025/teams/359?lang=en"}}]}]})"));
    // The path the athlete's link points to. The name, jersey and position checked below are not
    // in the board's own answer.
    server.routeFile(
        QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/athletes/169532"),
        Fixtures::path(QStringLiteral(
            "athletes/eng.1_2025_athlete-169532_goalkeeper_core-doc_EXTRACTED-from-code-comment.json")));
    const Outcome out = run({QStringLiteral("players"), QStringLiteral("eng.1"), QStringLiteral("2025")});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(keysOf(out.json), QStringList({"categories", "errorMessage", "isLoading", "profiles"}));
    EXPECT_TRUE(out.json[QStringLiteral("errorMessage")].isNull());
    const QJsonArray categories = out.json[QStringLiteral("categories")].toArray();
    // Six boards are printed although the server sent only one, and the one sent stands last, at
    // index 5.
    ASSERT_EQ(categories.size(), 6);
    EXPECT_EQ(categories[5][QStringLiteral("id")].toString(), QStringLiteral("saves"));
    const QJsonObject keeper = categories[5][QStringLiteral("entries")][0].toObject();
    EXPECT_EQ(keysOf(keeper), QStringList({"id", "matches", "teamID", "values"}));
    EXPECT_EQ(keeper[QStringLiteral("teamID")].toString(), QStringLiteral("359"));
    EXPECT_EQ(keeper[QStringLiteral("matches")].toInteger(), 38);
    // Profiles are keyed by athlete id, the link between a board entry and its name.
    const QJsonObject profile = out.json[QStringLiteral("profiles")][QStringLiteral("169532")].toObject();
    EXPECT_EQ(profile[QStringLiteral("name")].toString(), QStringLiteral("Kepa Arrizabalaga"));
    EXPECT_EQ(profile[QStringLiteral("jersey")].toString(), QStringLiteral("13"));
    EXPECT_EQ(profile[QStringLiteral("position")].toString(), QStringLiteral("Goalkeeper"));
}

TEST_F(CliDetailTest, NewsPrintsTheMergedList)
{
    server.routeFile(QStringLiteral("/apis/site/v2/sports/soccer/eng.1/news"),
                     Fixtures::path(QStringLiteral("news/eng.1_2025-06-01_news.json")));
    // The failing league is named first in the command, so the run must carry on past it to the
    // one that loads.
    server.route(QStringLiteral("/apis/site/v2/sports/soccer/esp.1/news"), Response::withStatus(500));
    // One league failed: the merged list is printed all the same, and the exit status says so.
    const Outcome out = run({QStringLiteral("news"), QStringLiteral("esp.1"), QStringLiteral("eng.1")});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(out.err), QStringLiteral("scorelark-cli: 部分赛事资讯加载失败\n"));
    EXPECT_EQ(keysOf(out.json), QStringList({"articles", "errorMessage", "isLoading"}));
    EXPECT_EQ(out.json[QStringLiteral("errorMessage")].toString(), QStringLiteral("部分赛事资讯加载失败"));
    const QJsonArray articles = out.json[QStringLiteral("articles")].toArray();
    // All six come from eng.1, since esp.1 gave none.
    ASSERT_EQ(articles.size(), 6);
    EXPECT_EQ(articles[0][QStringLiteral("id")].toString(), QStringLiteral("45419698"));
    // Seconds since the Unix epoch: 1748785800 is 13:50 UTC on 1 June 2025.
    EXPECT_EQ(articles[0][QStringLiteral("published")].toDouble(), 1748785800.0);
    EXPECT_EQ(keysOf(articles[0]), QStringList({"byline", "description", "headline", "id", "imageURL",
                                                "leagueID", "link", "published"}));

    // eng.1's file is fresh now; --force asks both again.
    const qsizetype before = server.requests().size();
    run({QStringLiteral("news"), QStringLiteral("eng.1")});
    EXPECT_EQ(server.requests().size(), before);
    run({QStringLiteral("news"), QStringLiteral("eng.1"), QStringLiteral("esp.1"),
         QStringLiteral("--force")});
    // One request for each of the two leagues. Only the count matters here: esp.1 still answers
    // with an error, so the exit status is not checked.
    EXPECT_EQ(server.requests().size(), before + 2);
}
