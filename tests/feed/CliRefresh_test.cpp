// scorelark-cli refresh LEAGUE [--force] [--now EPOCH], run as a separate program against the fake
// server, with the same data and config folders a widget would use.
#include "StoreSandbox.h"
#include "support/CliProcess.h"

using namespace Sandbox;
using Server = FakeEspnServer;
using CliProcess::Outcome;

namespace {

// Passed as --now, so the printed lastUpdated can be compared exactly with kNow. The cast gives
// whole seconds in plain digits.
const QString kNowText = QString::number(qint64(kNow));

} // namespace

TEST(CliRefresh, RefreshesOneLeagueAndPrintsTheStoreAfterTheProbe)
{
    Sandbox::Sandbox box;
    // A second league that this run does not refresh. Its match turns up in the output, which
    // shows that the whole store is printed and not just eng.1.
    box.writeMonth("esp.1", "202603", kNow - 100, {match("e1", "esp.1", kNow + 3600)});
    box.server.route(monthRoute("eng.1", "202602"),
                     Server::Response::json(scoreboard({event("a", kNow - 20 * kDay, "post")})));
    // Of the three months fetched, this one fails while the months on both sides succeed, which
    // gives the partial result checked below.
    box.server.route(monthRoute("eng.1", "202603"), Server::Response::withStatus(500));
    box.server.route(monthRoute("eng.1", "202604"), Server::Response::json(scoreboard({})));
    // Requests without a route of their own land here. The eng.1 query with limit=1 is the probe
    // and gets a date in August 2025, which leads to the "eng.1-2025" record checked at the end.
    // The rest get an empty list.
    box.server.setFallback([](const Server::Request& request) {
        if (request.path.contains("/eng.1/") && request.queryValue("limit") == "1")
            return Server::Response::json(R"({"events":[{"date":"2025-08-15T19:00Z"}]})");
        return Server::Response::json(R"({"events":[]})");
    });

    // One month failed: what the store has is printed all the same, and the exit status says so.
    const Outcome outcome = CliProcess::run({"refresh", "eng.1", "--now", kNowText});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(outcome.err),
              QString::fromUtf8("scorelark-cli: 网络不稳定，部分数据来自缓存\n"));
    const QJsonObject out = outcome.json().object();
    EXPECT_EQ(out.keys(), (QStringList{"errorMessage", "lastUpdated", "matches"}));
    EXPECT_EQ(out["errorMessage"].toString(), QString::fromUtf8("网络不稳定，部分数据来自缓存"));
    // The time moves to this run's now even though one month failed.
    EXPECT_EQ(out["lastUpdated"].toDouble(), kNow);
    const std::optional<QList<Match>> matches = matchesFromJson(out["matches"]);
    ASSERT_TRUE(matches);
    EXPECT_EQ(ids(*matches), (QStringList{"a", "e1"}));
    EXPECT_EQ(matches->first().leagueID, "eng.1");

    // It used the widget's cache folder, and waited for the probe it started.
    EXPECT_TRUE(MatchCache(box.cacheDir()).load("eng.1", "202602"));
    const std::optional<QMap<QString, SeasonStartRecord>> starts = SeasonStartCache(box.cacheDir()).load();
    ASSERT_TRUE(starts);
    // The record is on disk once the process has ended, so the program did not exit with the
    // probe's answer still unsaved.
    EXPECT_TRUE(starts->contains("eng.1-2025"));
}

TEST(CliRefresh, ForceFetchesTheFreshCurrentMonthAndNothingFailedIsNull)
{
    Sandbox::Sandbox box;
    // The three months are only ten seconds old. Of these, --force fetches 202603 alone, so force
    // does not reach the neighbouring months while they are fresh.
    for (const char* key : {"202602", "202603", "202604"})
        box.writeMonth("eng.1", key, kNow - 10, {});
    box.server.route(monthRoute("eng.1", "202603"),
                     Server::Response::json(scoreboard({event("m", kNow + 60)})));

    const Outcome outcome = CliProcess::run({"refresh", "eng.1", "--force", "--now", kNowText});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QJsonObject out = outcome.json().object();
    // isNull() is false for a missing key, which Qt reports as undefined. The key therefore has to
    // be present and hold null.
    EXPECT_TRUE(out["errorMessage"].isNull());
    EXPECT_EQ(out["lastUpdated"].toDouble(), kNow);
    EXPECT_EQ(box.monthRequests(), QStringList{"202603"});
    EXPECT_EQ(out["matches"].toArray().size(), 1);
}

TEST(CliRefresh, AnythingButOneCatalogueLeagueIsAUsageErrorThatSaysWhy)
{
    Sandbox::Sandbox box;
    // Each row breaks one thing. "soon" is no number, 1e300 is a number but no usable time, and
    // the misspelt "--froce" is refused instead of being ignored.
    const QList<std::pair<QStringList, const char*>> cases{
        {{"refresh"}, "missing LEAGUE"},
        {{"refresh", "not.a.league"}, R"(unknown league "not.a.league")"},
        {{"refresh", "eng.1", "esp.1"}, R"(unexpected argument "esp.1")"},
        {{"refresh", "eng.1", "--now", "soon"}, R"(--now "soon" is not a time in seconds since 1970)"},
        {{"refresh", "eng.1", "--now", "1e300"}, R"(--now "1e300" is not a time in seconds since 1970)"},
        {{"refresh", "eng.1", "--froce"}, R"(unknown option "--froce")"},
    };
    for (const auto& [args, problem] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome outcome = CliProcess::run(args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_EQ(outcome.err, "scorelark-cli: " + QByteArray(problem) +
                                   "\nusage: scorelark-cli refresh LEAGUE [--force] [--now EPOCH]\n");
    }
    // Bad arguments end the run before a request goes out, in each of the rows above.
    EXPECT_TRUE(box.server.requests().isEmpty());
}
