// scorelark-cli lists LEAGUE [--now EPOCH], run as a separate program on the widget's cache only.
#include "StoreSandbox.h"
#include "support/CliProcess.h"

using namespace Sandbox;
using Server = FakeEspnServer;
using CliProcess::Outcome;

namespace {

// Reads a printed list back with the decoder for stored matches and keeps only the ids. A value
// that does not decode adds a failure and yields an empty list, so the test goes on to its other
// checks.
QStringList idsOf(const QJsonValue& value)
{
    const std::optional<QList<Match>> matches = matchesFromJson(value);
    EXPECT_TRUE(matches.has_value());
    return matches ? ids(*matches) : QStringList{};
}

} // namespace

TEST(CliLists, PrintsTheDerivedListsLabelsAndChampionsFromTheCacheAlone)
{
    Sandbox::Sandbox box;
    const double now = 1785585600; // 2026-08-01 12:00 UTC
    // Thirteen days before now is 2026-07-19 12:00 UTC, which is why this match goes into the
    // 202607 file.
    Match fin = match("fin", "fifa.world", now - 13 * kDay, "post");
    fin.round = QStringLiteral("决赛");
    fin.home = QStringLiteral("Spain");
    fin.away = QStringLiteral("Argentina");
    fin.homeScore = 1;
    fin.awayScore = 0;
    fin.homeWinner = true;
    box.writeMonth("fifa.world", "202607", now - 100, {fin});
    Match live = match("live", "eng.1", now - 600, "in");
    // One match for each list: an hour ahead, ten minutes in, and a day old. The save time of now
    // - 100 is what the footer check rests on, as 100 seconds is one whole minute.
    box.writeMonth("eng.1", "202608", now - 100,
                   {match("up", "eng.1", now + 3600), live, match("done", "eng.1", now - kDay, "post")});

    struct Case {
        const char* league;
        QStringList upcoming, live, results;
        const char* seasonLabel;
        int champions;
    };
    const QList<Case> cases{
        {"eng.1", {"up"}, {"live"}, {"done"}, "2026-27 赛季", 0},
        {"fifa.world", {}, {}, {"fin"}, "2026 年度", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.league);
        // The cast to qint64 matters: QString::number on a double keeps six significant digits by
        // default and would pass 1.78559e+09 instead of 1785585600.
        const Outcome outcome = CliProcess::run({"lists", c.league, "--now", QString::number(qint64(now))});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const QJsonObject out = outcome.json().object();
        // QJsonObject returns its keys sorted, so the expected names stand in alphabetical order.
        // A key added to or dropped from the output fails here.
        EXPECT_EQ(out.keys(), (QStringList{"displayedChampions", "footerText", "hasLive", "liveCount",
                                           "liveMatches", "oddsMatches", "otherOddsMatches", "resultMatches",
                                           "seasonLabel", "seasonText", "selectedHasMatches",
                                           "standingsSeasonLabel", "upcomingMatches", "yearText"}));
        EXPECT_EQ(idsOf(out["upcomingMatches"]), c.upcoming);
        EXPECT_EQ(idsOf(out["liveMatches"]), c.live);
        EXPECT_EQ(idsOf(out["resultMatches"]), c.results);
        EXPECT_EQ(out["liveCount"].toInteger(), c.live.size());
        EXPECT_TRUE(out["selectedHasMatches"].toBool());
        EXPECT_EQ(out["seasonLabel"].toString(), QString::fromUtf8(c.seasonLabel));
        EXPECT_EQ(out["yearText"].toString(), "2026");
        // Unlike seasonLabel, which follows the league asked for, this text is the same for both
        // rows.
        EXPECT_EQ(out["seasonText"].toString(), QString::fromUtf8("2026-27 赛季"));
        EXPECT_EQ(out["footerText"].toString(), QString::fromUtf8("1 分钟前更新"));
        const QJsonArray champions = out["displayedChampions"].toArray();
        // This has to stop the test, because first() below needs a non-empty array.
        ASSERT_EQ(champions.size(), c.champions);
        if (c.champions) {
            const QJsonObject champion = champions.first().toObject();
            EXPECT_EQ(champion["competition"].toString(), "fifa.world");
            EXPECT_EQ(champion["winner"].toString(), QString::fromUtf8("西班牙"));
            EXPECT_EQ(champion["loser"].toString(), QString::fromUtf8("阿根廷"));
            // The winner and loser are printed under Chinese names, while the nested match keeps
            // the stored "Spain" and "Argentina".
            EXPECT_EQ(matchFromJson(champion["final"]), fin);
        }
    }
    // Checked after both runs: neither of them turned to the network for its data.
    EXPECT_TRUE(box.server.requests().isEmpty());
}

TEST(CliLists, AnythingButOneCatalogueLeagueIsAUsageErrorThatSaysWhy)
{
    // Each row breaks one thing. 1e300 reads as a number but is refused as a time, so being
    // numeric is not enough.
    const QList<std::pair<QStringList, const char*>> cases{
        {{"lists"}, "missing LEAGUE"},
        {{"lists", "nope"}, R"(unknown league "nope")"},
        {{"lists", "eng.1", "--now"}, "--now needs a value"},
        {{"lists", "eng.1", "--now", "1e300"}, R"(--now "1e300" is not a time in seconds since 1970)"},
        {{"lists", "eng.1", "--force"}, R"(unknown option "--force")"},
    };
    for (const auto& [args, problem] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome outcome = CliProcess::run(args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_EQ(outcome.err, "scorelark-cli: " + QByteArray(problem) +
                                   "\nusage: scorelark-cli lists LEAGUE [--now EPOCH]\n");
    }
}
