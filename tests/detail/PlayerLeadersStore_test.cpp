/*
 * Checks what the store shows, saves and reports when its boards come from the server, from a
 * cache file or from both. The tests write a cache file where they need one, give the fake server
 * its replies, load a competition and compare the store's state with the file on disk. The age of
 * a file is measured against the fixture's clock, so a test decides through the stamp it writes
 * whether a load must ask the server. Cases that leave files behind use league names of their own,
 * so they do not read each other's.
 */
#include "DetailTesting.h"
#include "detail/PlayerLeadersStore.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

// Takes the league because the tests use several. The season is fixed, so the loads must ask for
// 2024.
QString leadersPath(const QString& league)
{
    return QStringLiteral("/v2/sports/soccer/leagues/") + league +
           QStringLiteral("/seasons/2024/types/1/leaders");
}

// A goals board with the given athletes, best first.
QByteArray leadersDocument(const QStringList& athletes)
{
    QJsonArray leaders;
    // Goes down by one for each athlete, so {"1", "2"} gets 30 and 29 goals and the document is
    // already in ranking order.
    double value = 30;
    for (const QString& id : athletes) {
        leaders.append(QJsonObject{
            {QStringLiteral("value"), value--},
            {QStringLiteral("shortDisplayValue"), QStringLiteral("M: 10")},
            {QStringLiteral("athlete"),
             QJsonObject{{QStringLiteral("$ref"), QStringLiteral("http://h/athletes/") + id}}},
            {QStringLiteral("team"),
             QJsonObject{{QStringLiteral("$ref"), QStringLiteral("http://h/teams/359")}}},
        });
    }
    const QJsonObject board{{QStringLiteral("name"), QStringLiteral("goalsLeaders")},
                            {QStringLiteral("leaders"), leaders}};
    return QJsonDocument(QJsonObject{{QStringLiteral("categories"), QJsonArray{board}}})
        .toJson(QJsonDocument::Compact);
}

// Has no short name, so the parsed profile carries the display name in both places.
QByteArray athleteDocument(const QString& name)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("displayName"), name},
                                     {QStringLiteral("jersey"), QStringLiteral("9")}})
        .toJson(QJsonDocument::Compact);
}

// Uses the same club and the same 10 matches as leadersDocument, so entries built here can be
// compared whole with parsed ones.
PlayerLeaderEntry entry(const QString& id, double goals)
{
    return PlayerLeaderEntry{id, QStringLiteral("359"), 10, {{QStringLiteral("goalsLeaders"), goals}}};
}

// Six boards with only the goals board filled.
QList<PlayerLeaderCategory> boards(const QList<PlayerLeaderEntry>& goals)
{
    // Filled in the order of PlayerStatCategories::all(), which is also the order of the parsed
    // boards, so the two lists compare equal.
    QList<PlayerLeaderCategory> list;
    for (const PlayerStatCategory category : PlayerStatCategories::all())
        list.append(
            PlayerLeaderCategory{PlayerStatCategories::rawValue(category),
                                 category == PlayerStatCategory::goals ? goals : QList<PlayerLeaderEntry>()});
    return list;
}

} // namespace

class PlayerLeadersStoreTest : public DetailTest {
protected:
    // The clock is set before the store is handed out, so a load judges ages and writes stamps by
    // the test's time and not by the real one.
    std::unique_ptr<PlayerLeadersStore> makeStore()
    {
        auto store = std::make_unique<PlayerLeadersStore>();
        store->setClock(clock());
        return store;
    }

    // Writes a cache file that is the given number of seconds old and returns the same record for
    // comparing. It goes through the cache class and not the store, so it has to be called before
    // the load that should find it. The file holds one player, 7, with five goals and a profile.
    CachedPlayerLeaders cacheFile(const QString& league, double age)
    {
        CachedPlayerLeaders record{
            league,
            2024,
            now - age,
            boards({entry(QStringLiteral("7"), 5)}),
            {{QStringLiteral("7"), PlayerProfile{QStringLiteral("7"), QStringLiteral("Cached"),
                                                 QStringLiteral("C"), std::nullopt, std::nullopt}}}};
        PlayerLeadersCache().save(record);
        return record;
    }

    QString filePath(const QString& league) const { return PlayerLeadersCache().filePath(league, 2024); }
};

// The board reply is held back so that the state in the middle of a first load can be seen: no
// boards yet, loading, and no error text.
TEST_F(PlayerLeadersStoreTest, FirstLoadFetchesBoardsAndProfilesAndSavesThem)
{
    server.route(leadersPath(QStringLiteral("eng.1")), Response::held(leadersDocument({"1", "2"})));
    server.setFallback([](const FakeEspnServer::Request& request) {
        return Response::json(
            athleteDocument(QStringLiteral("P") + request.path.section(QLatin1Char('/'), -1)));
    });
    const auto store = makeStore();
    const Running running(store->load(QStringLiteral("eng.1"), 2024));
    EXPECT_TRUE(store->categories().isEmpty());
    EXPECT_TRUE(store->isLoading());
    EXPECT_FALSE(store->errorMessage());
    // The request has to reach the server first, or there would be no held reply to release.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));

    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(store->categories(), boards({entry(QStringLiteral("1"), 30), entry(QStringLiteral("2"), 29)}));
    EXPECT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(store->profile(QStringLiteral("2")),
              (PlayerProfile{QStringLiteral("2"), QStringLiteral("P2"), QStringLiteral("P2"), std::nullopt,
                             QStringLiteral("9")}));

    // The file is read as plain JSON to fix its key names, and then through the cache's own reader
    // to check that nothing was lost on the way.
    const QJsonObject file =
        QJsonDocument::fromJson(FileBytes::read(filePath(QStringLiteral("eng.1")))).object();
    QStringList keys = file.keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"categories", "fetchedAt", "leagueID", "profiles", "seasonYear"}));
    const auto record = cachedPlayerLeadersFromJson(file);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->categories, store->categories());
    EXPECT_EQ(record->profiles, store->profiles());
    // The stamp is exactly the time of the clock given to the store.
    EXPECT_EQ(record->fetchedAt, now);
}

// Boards are worth keeping without profiles. They are shown and saved, and the text tells that
// part of the data failed.
TEST_F(PlayerLeadersStoreTest, BoardsWithoutAnyProfileSayPartOfThePlayersFailed)
{
    server.route(leadersPath(QStringLiteral("eng.1")), Response::json(leadersDocument({"1", "2", "3"})));
    server.setFallback([](const FakeEspnServer::Request&) { return Response::withStatus(500); });
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_EQ(store->errorMessage(), QStringLiteral("部分球员资料加载失败"));
    EXPECT_EQ(store->categories().size(), 6);
    EXPECT_TRUE(store->profiles().isEmpty());
    const QJsonObject file =
        QJsonDocument::fromJson(FileBytes::read(filePath(QStringLiteral("eng.1")))).object();
    // The key is written with an empty object and not left out.
    EXPECT_EQ(file[QStringLiteral("profiles")], QJsonValue(QJsonObject()));

    // Fresh for 600 seconds: no request, and the text stays.
    const qsizetype sent = server.requests().size();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(store->errorMessage(), QStringLiteral("部分球员资料加载失败"));

    // One profile out of three is enough for no text.
    server.route(QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/athletes/2"),
                 Response::json(athleteDocument(QStringLiteral("Two"))));
    // Asks the server although the boards are still fresh. It gives no task to wait for, so the
    // test watches isLoading() instead. Athletes 1 and 3 still get a 500 from the fallback.
    store->reload();
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(store->profiles().keys(), QList<QString>({QStringLiteral("2")}));
}

// New profiles are laid over the cached ones, so a failed request does not remove a name that was
// already known. The text depends on the new answers alone: when none arrives it is shown, even
// with six cached profiles in place.
TEST_F(PlayerLeadersStoreTest, AFailedAthleteRequestKeepsTheProfileTheCacheHeld)
{
    struct Case {
        const char* name;
        QStringList answering; // athletes whose request succeeds
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"two of seven answer", {"1", "2"}, std::nullopt},
        {"none answers", {}, QStringLiteral("部分球员资料加载失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives p2.1 and p0.1, so the second case does not find the file the first one saved.
        const QString league = QStringLiteral("p%1.1").arg(c.answering.size());
        // The cache holds good profiles for six players; the new boards add a seventh.
        PlayerProfiles cachedProfiles;
        QList<PlayerLeaderEntry> cachedEntries;
        for (int i = 1; i <= 6; ++i) {
            const QString id = QString::number(i);
            cachedEntries.append(entry(id, 20 - i));
            cachedProfiles.insert(id, PlayerProfile{id, "Cached " + id, "C" + id, QStringLiteral("FW"), id});
        }
        // 700 seconds is past the 600 for which boards count as fresh, so the load has to ask the
        // server.
        PlayerLeadersCache().save(
            CachedPlayerLeaders{league, 2024, now - 700, boards(cachedEntries), cachedProfiles});
        server.route(leadersPath(league),
                     Response::json(leadersDocument({"1", "2", "3", "4", "5", "6", "7"})));
        // The handler captures its own copy by value and so does not depend on the loop's
        // variables.
        const QStringList answering = c.answering;
        server.setFallback([answering](const FakeEspnServer::Request& request) {
            const QString id = request.path.section(QLatin1Char('/'), -1);
            return answering.contains(id) ? Response::json(athleteDocument("Fresh " + id))
                                          : Response::withStatus(500);
        });

        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(league, 2024)));
        EXPECT_EQ(store->errorMessage(), c.message);
        EXPECT_EQ(store->categories().size(), 6);
        // Starts from the six cached profiles. With answers for 1 and 2, players 3 to 6 keep
        // theirs.
        PlayerProfiles expected = cachedProfiles;
        // A new profile replaces the cached one as a whole. Player 1 loses the position FW, which
        // the new document does not have, and the jersey changes from 1 to 9.
        for (const QString& id : c.answering)
            expected.insert(
                id, PlayerProfile{id, "Fresh " + id, "Fresh " + id, std::nullopt, QStringLiteral("9")});
        EXPECT_EQ(store->profiles(), expected);
        // Player 7 is on the new boards but not in the cache, and the request for the profile
        // fails in both cases.
        EXPECT_FALSE(store->profile(QStringLiteral("7")));
        const auto record = cachedPlayerLeadersFromJson(*DetailFiles::read(filePath(league)));
        ASSERT_TRUE(record);
        // The merged profiles are what gets saved, under a new stamp, so the kept ones are there
        // for the next load too.
        EXPECT_EQ(record->profiles, expected);
        EXPECT_EQ(record->fetchedAt, now);
    }
}

// The text depends on two things: whether the server had no data or the request failed, and
// whether there is a cache file to show instead.
TEST_F(PlayerLeadersStoreTest, StatusTexts)
{
    const struct {
        Response answer;
        bool fileBefore;
        const char* message;
    } cases[] = {
        {Response::json(R"({"categories":[]})"), false, "该赛事暂无球员数据"},
        {Response::json(R"({"categories":[]})"), true, "暂无最新球员数据，显示缓存"},
        {Response::withStatus(500), false, "球员数据加载失败，请检查网络"},
        {Response::resetConnection(), true, "网络不稳定，显示缓存数据"},
        {Response::json("oops"), true, "网络不稳定，显示缓存数据"},
    };
    int league = 0;
    for (const auto& c : cases) {
        // Numbers the leagues from p1.1 to p5.1, so each case has its own route and its own file.
        const QString id = QStringLiteral("p%1.1").arg(++league);
        server.route(leadersPath(id), c.answer);
        // An hour is well past the 600 seconds of freshness, so the cached boards are shown but
        // the server is still asked.
        const std::optional<CachedPlayerLeaders> cached =
            c.fileBefore ? std::optional<CachedPlayerLeaders>(cacheFile(id, 3600)) : std::nullopt;
        // Read before the load and compared afterwards, since a failed load must not touch the
        // file, not even its stamp.
        const QByteArray fileBefore = FileBytes::read(filePath(id));
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(id, 2024)));
        EXPECT_EQ(store->errorMessage(), QString::fromUtf8(c.message)) << league;
        EXPECT_EQ(FileBytes::read(filePath(id)), fileBefore) << league;
        EXPECT_EQ(store->categories(), cached ? cached->categories : QList<PlayerLeaderCategory>()) << league;
        EXPECT_EQ(store->profiles(), cached ? cached->profiles : PlayerProfiles()) << league;
        // Nothing new was stamped: the next ordinary load asks again.
        EXPECT_EQ(store->loadedAt(), cached ? std::optional<double>(now - 3600) : std::nullopt);
    }
    EXPECT_EQ(started.size(), 5u); // no athlete request after any of them
}

// Covers looking up boards and players, and moving one store from competition to competition.
TEST_F(PlayerLeadersStoreTest, LookupsAndSwitchingCompetitions)
{
    // 100 seconds old and so still fresh, which lets the later switch to esp.1 be served from the
    // file alone.
    const CachedPlayerLeaders cached = cacheFile(QStringLiteral("esp.1"), 100);
    server.route(leadersPath(QStringLiteral("eng.1")), Response::json(leadersDocument({"1"})));
    server.setFallback([](const FakeEspnServer::Request&) {
        return Response::json(athleteDocument(QStringLiteral("One")));
    });
    const auto store = makeStore();
    EXPECT_FALSE(store->category(PlayerStatCategory::goals)); // no boards at all
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));

    // A board without entries is still found after a load. That differs from the lookup above,
    // which gives nothing because there were no boards yet.
    const auto saves = store->category(PlayerStatCategory::saves);
    ASSERT_TRUE(saves);
    EXPECT_EQ(saves->id, QStringLiteral("saves"));
    EXPECT_TRUE(saves->entries.isEmpty());
    EXPECT_EQ(store->category(PlayerStatCategory::goals)->entries.size(), 1);
    EXPECT_FALSE(store->profile(QStringLiteral("404")));
    EXPECT_TRUE(store->profile(QStringLiteral("1")));

    // Another competition: its file at once, boards and profiles; the old ones gone.
    int categorySignals = 0;
    int profileSignals = 0;
    QObject::connect(store.get(), &PlayerLeadersStore::categoriesChanged, [&] { ++categorySignals; });
    QObject::connect(store.get(), &PlayerLeadersStore::profilesChanged, [&] { ++profileSignals; });
    ASSERT_TRUE(finish(store->load(QStringLiteral("esp.1"), 2024)));
    EXPECT_EQ(store->categories(), cached.categories);
    EXPECT_EQ(store->profiles(), cached.profiles);
    EXPECT_FALSE(store->profile(QStringLiteral("1")));
    EXPECT_EQ(categorySignals, 1);
    EXPECT_EQ(profileSignals, 1);

    // And one without a file shows nothing until its fetch ends.
    server.route(leadersPath(QStringLiteral("ita.1")), Response::held(leadersDocument({"1"})));
    // Started without waiting, so the checks below see the store while the reply is held. The
    // boards of esp.1 must be gone by then.
    const Running running(store->load(QStringLiteral("ita.1"), 2024));
    EXPECT_TRUE(store->categories().isEmpty());
    EXPECT_TRUE(store->profiles().isEmpty());
    // Lets the load run to its end, so no request is still open when the test leaves.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
}
