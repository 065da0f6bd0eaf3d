// scorelark-cli's detail-feed commands, run as a separate process against the fake server.
#include "DetailTesting.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

struct Outcome {
    int exitCode = -1;
    QJsonObject json;
    QByteArray err;
};

QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/scorelark-cli");
}

QStringList keysOf(const QJsonValue& value)
{
    QStringList keys = value.toObject().keys();
    keys.sort();
    return keys;
}

} // namespace

class CliDetailTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        if (!QFileInfo(cliPath()).isExecutable())
            FAIL() << "scorelark-cli not built at " << cliPath().toStdString();
    }

    // Runs the command while the event loop keeps the fake server answering.
    Outcome run(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("SCORELARK_SITE_API"), server.baseUrl().toString());
        env.insert(QStringLiteral("SCORELARK_CORE_API"), server.baseUrl().toString());
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(env);
        process.start(cliPath(), args);
        Outcome outcome;
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            ADD_FAILURE() << "scorelark-cli did not finish";
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.err = process.readAllStandardError();
        outcome.json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        return outcome;
    }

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
    EXPECT_FALSE(first.json[QStringLiteral("isLoading")].toBool(true));
    EXPECT_TRUE(first.json[QStringLiteral("errorMessage")].isNull());
    const QJsonArray groups = first.json[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0][QStringLiteral("title")].toString(), QStringLiteral("积分榜"));
    const QJsonArray rows = groups[0][QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(keysOf(rows[0]),
              QStringList({"draws", "goalDiff", "goalsAgainst", "goalsFor", "id", "logo", "losses", "played",
                           "points", "rank", "team", "teamShort", "wins"}));
    EXPECT_EQ(rows[19][QStringLiteral("goalDiff")].toString(), QStringLiteral("-60"));

    // The file written by the first run is fresh: no request; --force asks again.
    const Outcome second =
        run({QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024")});
    EXPECT_EQ(second.json[QStringLiteral("groups")], first.json[QStringLiteral("groups")]);
    EXPECT_EQ(server.requests().size(), 1);
    const Outcome forced = run({QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024"),
                                QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(CliDetailTest, TeamStatsLoadsTheStandingsThenTheirClubs)
{
    serveStandings();
    server.setFallback([](const FakeEspnServer::Request& request) {
        const QString team = request.path.section(QLatin1Char('/'), -2, -2);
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
    EXPECT_EQ(liverpool[QStringLiteral("goals")].toInteger(), 64);
    EXPECT_EQ(liverpool[QStringLiteral("possession")].toDouble(), 51.5);
    EXPECT_EQ(server.requests().size(), 21);
    EXPECT_EQ(server.requests()[1].path,
              QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/types/1/teams/364/statistics"));
}

TEST_F(CliDetailTest, WrongArgumentsPrintTheUsage)
{
    for (const QStringList& args :
         {QStringList{QStringLiteral("standings"), QStringLiteral("eng.1")},
          QStringList{QStringLiteral("standings"), QStringLiteral("eng.1"), QStringLiteral("2024x")},
          QStringList{QStringLiteral("team-stats")}}) {
        const Outcome out = run(args);
        EXPECT_EQ(out.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(out.err.startsWith("usage: scorelark-cli")) << out.err.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}
