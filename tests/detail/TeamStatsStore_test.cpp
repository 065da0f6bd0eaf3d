/*
 * Checks how TeamStatsStore combines the cache file, the client and the lines it shows. A load
 * first shows what the file holds for the clubs asked, sends requests only if that data is too
 * old, then merges the answers over the shown lines and writes the result back. The tests steer
 * this with three things: the fixture's `now`, the age given to the cache file, and the routes of
 * the fake server. Values in the file differ from those the server gives, so a line's numbers show
 * which of the two it came from.
 */
#include "DetailTesting.h"
#include "detail/TeamStatsStore.h"

#include <QFileInfo>
#include <cmath>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

// The smallest body that parses into a line; document(38, 4) gives 38 matches and 4 goals.
QByteArray document(double appearances, double goals)
{
    return QStringLiteral(
               R"({"splits":{"categories":[{"stats":[{"name":"appearances","value":%1},{"name":"totalGoals","value":%2}]}]}})")
        .arg(appearances)
        .arg(goals)
        .toUtf8();
}

// Optional figures stay unset, which matches documents that carry only appearances and goals.
TeamStatLine line(const QString& team, qint64 played, qint64 goals)
{
    TeamStatLine l;
    l.teamID = team;
    l.played = played;
    l.goals = goals;
    return l;
}

// Ids count up from `first`: clubs(3, 501) gives "501", "502" and "503". Different starts give
// lists of equal length that share no club.
QStringList clubs(int count, int first = 1)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(first + i));
    return ids;
}

} // namespace

class TeamStatsStoreTest : public DetailTest {
protected:
    // A store that reads its time from the fixture, so changing `now` ages its data. Its client
    // uses noPause, so the second pass for missing clubs follows without a test having to release
    // it. A second call gives a store without memory of the first, which leaves the cache file as
    // the only link between them.
    std::unique_ptr<TeamStatsStore> makeStore()
    {
        auto store = std::make_unique<TeamStatsStore>();
        store->setClock(clock());
        TeamStatsClient client;
        client.sleeper = &noPause;
        store->setClient(client);
        return store;
    }

    // A cache file with a line (played 1, goals = id) for each club, fetched `age` seconds ago.
    TeamStatLines cacheFile(const QStringList& ids, double age)
    {
        TeamStatLines lines;
        for (const QString& id : ids)
            lines.insert(id, line(id, 1, id.toInt()));
        // The time is written relative to `now`: an age of 100 seconds counts as fresh in the
        // tests below, while 700 and 900 are past the limit and lead to requests.
        TeamStatsCache().save(CachedTeamStats{QStringLiteral("eng.1"), 2024, now - age, lines});
        return lines;
    }

    // The file is named by league and season alone, unlike the store's key, which also holds the
    // number of clubs. Loads for different lists therefore share one file.
    QString filePath() const { return TeamStatsCache().filePath(QStringLiteral("eng.1"), 2024); }

    // Every club answers 38 matches and goals = 2 x id.
    void serveAll()
    {
        // Club 5 gets 38 matches and 10 goals here but 1 match and 5 goals in cacheFile, so the
        // two sources cannot be confused.
        server.setFallback([](const FakeEspnServer::Request& request) {
            return Response::json(document(38, 2 * teamOf(request.path).toInt()));
        });
    }
};

TEST_F(TeamStatsStoreTest, FetchedLinesArePublishedAndSaved)
{
    serveAll();
    const auto store = makeStore();
    const Running running(store->load(QStringLiteral("eng.1"), 2024, clubs(3)));
    // Read before any answer has been handled: the key and the loading flag are set in the part of
    // load that runs at once.
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1-2024-3"));
    EXPECT_TRUE(store->isLoading());
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->errorMessage());
    ASSERT_EQ(store->lines().size(), 3);
    EXPECT_EQ(store->lines().value(QStringLiteral("2")), line(QStringLiteral("2"), 38, 4));

    // Read back from disk and decoded, so this covers the writing and the reading of the format
    // together.
    const auto file = cachedTeamStatsFromJson(*DetailFiles::read(filePath()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines, store->lines());
    EXPECT_EQ(file->fetchedAt, now);
    EXPECT_EQ(file->seasonYear, 2024);
}

TEST_F(TeamStatsStoreTest, AnEmptyListOfClubsChangesNothing)
{
    serveAll();
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(2))));
    const TeamStatLines before = store->lines();
    // Another league, another season and a final `true` are passed on purpose: with no clubs
    // named, none of them may replace the key, the last request or the lines.
    ASSERT_TRUE(finish(store->load(QStringLiteral("esp.1"), 2023, {}, true)));
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1-2024-2"));
    ASSERT_TRUE(store->lastRequest());
    EXPECT_EQ(store->lastRequest()->teamIDs, clubs(2));
    EXPECT_EQ(store->lines(), before);
    EXPECT_EQ(server.requests().size(), 2);

    // A reload repeats the last request that named clubs, every club again.
    now += 5;
    store->reload();
    // reload gives nothing to wait on, so the test polls. Two requests came from the first load
    // and two more make 4, although the data was only 5 seconds old.
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading() && server.requests().size() == 4; }));
    EXPECT_EQ(store->loadedAt(), now);
}

TEST_F(TeamStatsStoreTest, TheKeyCountsClubsAndTheFileIsFilteredToThem)
{
    serveAll();
    const TeamStatLines cached = cacheFile(clubs(20), 100);

    // 18 of the 20: a new key, the file shown at once, filtered, and fresh enough to send nothing.
    const auto store = makeStore();
    // The key ends in the number of clubs, not in their ids, which is what the next two loads
    // build on.
    const QStringList eighteen = clubs(18);
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, eighteen)));
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1-2024-18"));
    EXPECT_EQ(store->lines().size(), 18);
    EXPECT_FALSE(store->lines().contains(QStringLiteral("19")));
    EXPECT_EQ(store->lines().value(QStringLiteral("5")), cached.value(QStringLiteral("5")));

    // 18 other clubs: the same key, so the gate answers and the new clubs get no line.
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(18, 101))));
    // The key is again eng.1-2024-18, so the first eighteen lines stay as they are and clubs 101
    // to 118 are neither looked up nor requested.
    EXPECT_EQ(store->lines().size(), 18);
    EXPECT_FALSE(store->lines().contains(QStringLiteral("101")));
    EXPECT_TRUE(server.requests().isEmpty());

    // A file that holds none of the clubs, still fresh: nothing shown and nothing sent.
    const auto other = makeStore();
    // Freshness is judged by the file's time, not by whether it helped: loadedAt becomes now - 100
    // although no line matched the clubs.
    ASSERT_TRUE(finish(other->load(QStringLiteral("eng.1"), 2024, clubs(3, 501))));
    EXPECT_TRUE(other->lines().isEmpty());
    EXPECT_EQ(other->loadedAt(), now - 100);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TeamStatsStoreTest, ASuccessMergesOverTheLinesShown)
{
    // At 700 seconds the file is still shown but no longer fresh, so both clubs are requested.
    cacheFile({QStringLiteral("1"), QStringLiteral("2")}, 700);
    server.route(statsPath(QStringLiteral("1")), Response::json(document(30, 50)));
    server.route(statsPath(QStringLiteral("2")), Response::withStatus(404));
    const auto store = makeStore();
    ASSERT_TRUE(
        finish(store->load(QStringLiteral("eng.1"), 2024, {QStringLiteral("1"), QStringLiteral("2")})));

    EXPECT_EQ(startedCount(statsPath(QStringLiteral("2"))), 2); // once more after the pause
    // One club with a line makes the fetch a success, so the 404 of club 2 leaves no message.
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(store->lines().value(QStringLiteral("1")), line(QStringLiteral("1"), 30, 50));
    EXPECT_EQ(store->lines().value(QStringLiteral("2")),
              line(QStringLiteral("2"), 1, 2)); // kept from the file
    const auto file = cachedTeamStatsFromJson(*DetailFiles::read(filePath()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines, store->lines());
    // The whole file gets the new time, although the line of club 2 is still the old one.
    EXPECT_EQ(file->fetchedAt, now);
}

TEST_F(TeamStatsStoreTest, ReloadFetchesEveryClubAgainAndMerges)
{
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::json(document(10, teamOf(request.path).toInt()));
    });
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(3))));
    // Club 3 now fails; the reload inside 600 seconds still asks every club and keeps 3's line.
    server.route(statsPath(QStringLiteral("3")), Response::withStatus(500));
    server.route(statsPath(QStringLiteral("1")), Response::json(document(11, 9)));
    now += 60;
    store->reload();
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    // Three requests from the first load, three from the reload, and one more because club 3 is
    // asked again in the second pass.
    EXPECT_EQ(server.requests().size(), 3 + 3 + 1);
    EXPECT_EQ(store->lines().value(QStringLiteral("1")), line(QStringLiteral("1"), 11, 9));
    // The line from the first load: a failed club keeps what was shown before instead of losing
    // it.
    EXPECT_EQ(store->lines().value(QStringLiteral("3")), line(QStringLiteral("3"), 10, 3));
    EXPECT_EQ(store->loadedAt(), now);
}

TEST_F(TeamStatsStoreTest, StatusTexts)
{
    // Through the network: the client fails only with `empty` when no club gives a line.
    server.setFallback([](const FakeEspnServer::Request&) { return Response::withStatus(404); });
    {
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(2))));
        EXPECT_EQ(store->errorMessage(), QStringLiteral("该赛事暂未提供球队数据"));
        // With nothing fetched no file is written, so the next start does not find an empty cache
        // that looks fresh.
        EXPECT_FALSE(QFileInfo::exists(filePath()));
    }
    {
        // Same failure, but now with lines to show: the text changes, while the lines, their time
        // and the bytes of the file stay as they were.
        const TeamStatLines cached = cacheFile(clubs(2), 900);
        const QByteArray fileBefore = FileBytes::read(filePath());
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(2))));
        EXPECT_EQ(store->errorMessage(), QStringLiteral("暂无最新数据，显示缓存"));
        EXPECT_EQ(store->lines(), cached);
        EXPECT_EQ(store->loadedAt(), now - 900);
        EXPECT_EQ(FileBytes::read(filePath()), fileBefore);
    }
    // Every row of the table, other errors included.
    const struct {
        FetchError error;
        bool shown;
        const char* text;
    } cases[] = {
        {FetchError::empty(TeamStatsClient::emptyText()), true, "暂无最新数据，显示缓存"},
        {FetchError::empty(TeamStatsClient::emptyText()), false, "该赛事暂未提供球队数据"},
        {FetchError::http(500), true, "网络不稳定，显示缓存数据"},
        {FetchError::transport(QNetworkReply::TimeoutError, QStringLiteral("t")), false,
         "球队数据加载失败，请检查网络"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamStatsStore::failureText(c.error, c.shown), QString::fromUtf8(c.text));
}

TEST_F(TeamStatsStoreTest, ALineJsonCannotCarryIsShownButNotWritten)
{
    // The file is past its fresh time, so the club is requested, and its old bytes serve to show
    // that nothing was written.
    cacheFile(clubs(1), 700);
    const QByteArray fileBefore = FileBytes::read(filePath());
    // 1e300 shots over 1e-300 matches is beyond any double.
    server.route(statsPath(QStringLiteral("1")),
                 Response::json(R"({"splits":{"categories":[{"stats":[{"name":"appearances","value":1e-300},
                                   {"name":"totalShots","value":1e300}]}]}})"));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(1))));
    // Checked first because the next line reads the optional's value. The quotient 1e600 overflows
    // to infinity, and JSON has no number for that.
    ASSERT_TRUE(store->lines().value(QStringLiteral("1")).shotsPerGame);
    EXPECT_TRUE(std::isinf(*store->lines().value(QStringLiteral("1")).shotsPerGame));
    // The save is given up as a whole: the earlier file stays byte for byte, neither emptied nor
    // partly rewritten.
    EXPECT_EQ(FileBytes::read(filePath()), fileBefore);
}

TEST_F(TeamStatsStoreTest, CacheFilesThatDoNotDecodeCountAsAbsent)
{
    serveAll();
    const QString dir = TeamStatsCache().directory();
    // One defect per row: a line without goals, no fetchedAt, a season given as text, a possession
    // given as text, and no JSON. One bad field in one line is enough to discard the file.
    const struct {
        const char* content;
    } cases[] = {
        {R"({"leagueID":"eng.1","seasonYear":2024,"fetchedAt":1,"lines":{"1":{"teamID":"1","played":3}}})"},
        {R"({"leagueID":"eng.1","seasonYear":2024,"lines":{}})"},
        {R"({"leagueID":"eng.1","seasonYear":"2024","fetchedAt":1,"lines":{}})"},
        {R"({"leagueID":"eng.1","seasonYear":2024,"fetchedAt":1,"lines":{"1":{"teamID":"1","played":3,"goals":1,"possession":"55"}}})"},
        {"garbage"},
    };
    for (const auto& c : cases) {
        FileBytes::write(filePath(), c.content);
        const auto store = makeStore();
        const Running running(store->load(QStringLiteral("eng.1"), 2024, clubs(1)));
        // Looked at before the answer arrives, when a file that decoded would already be on show.
        // Waiting first would hide the difference, because the fetch fills the lines anyway.
        EXPECT_TRUE(store->lines().isEmpty()) << c.content;
        EXPECT_FALSE(store->loadedAt()) << c.content;
        ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
        // An unreadable file does not block the load: the server's 38 matches and 2 x 1 = 2 goals
        // take its place.
        EXPECT_EQ(store->lines().value(QStringLiteral("1")), line(QStringLiteral("1"), 38, 2)) << c.content;
    }
    // Optional fields may be missing or null.
    FileBytes::write(filePath(),
                     R"({"leagueID":"x","seasonYear":1,"fetchedAt":)" + QByteArray::number(now, 'f', 0) +
                         R"(,"lines":{"1":{"teamID":"1","played":3,"goals":1,"possession":null}}})");
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024, clubs(1))));
    // The server would have given 38 and 2, so 3 and 1 come from the file. It was used although
    // its own leagueID "x" and season 1 do not match the request: the path decides which file
    // belongs to a load.
    EXPECT_EQ(store->lines().value(QStringLiteral("1")), line(QStringLiteral("1"), 3, 1));
}
