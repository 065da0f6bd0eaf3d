// The shared load procedure, driven through the standings store: freshness, key changes,
// superseded and cancelled loads, reload, and the store's status texts.
#include "DetailTesting.h"
#include "detail/StandingsStore.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

QString pathOf(const QString& league)
{
    return QStringLiteral("/apis/v2/sports/soccer/") + league + QStringLiteral("/standings");
}

// A one-club table as the service sends it.
QByteArray answer(const QString& club)
{
    return QStringLiteral(
               R"({"children":[{"name":"Table","standings":{"entries":[{"team":{"id":"%1","displayName":"%1"}}]}}]})")
        .arg(club)
        .toUtf8();
}

// The groups that answer(club) parses into.
QList<StandingGroup> groupsOf(const QString& league, const QString& club)
{
    StandingRow row;
    row.id = row.team = row.teamShort = club;
    row.rank = 1;
    row.goalDiff = QStringLiteral("0");
    return {StandingGroup{league + QStringLiteral("-0-Table"), QStringLiteral("Table"), {row}}};
}

} // namespace

class StandingsStoreTest : public DetailTest {
protected:
    std::unique_ptr<StandingsStore> makeStore()
    {
        auto store = std::make_unique<StandingsStore>();
        store->setClock(clock());
        return store;
    }

    // A cache file for the league, fetched `age` seconds before now.
    QList<StandingGroup> cacheFile(const QString& league, double age,
                                   const QString& club = QStringLiteral("cached"))
    {
        const QList<StandingGroup> groups = groupsOf(league, club);
        StandingsCache().save(CachedStandings{league, 2024, now - age, groups});
        return groups;
    }

    QString filePath(const QString& league) const { return StandingsCache().filePath(league, 2024); }
};

TEST_F(StandingsStoreTest, FreshnessGate)
{
    const struct {
        double age;
        bool force;
        bool fetches;
    } cases[] = {
        {599.999, false, false},
        {600.0, false, true},
        // A fetch time up to a minute ahead of the clock counts as now; further ahead, the
        // clock was wrong when the file was written, and the file is due.
        {-5.0, false, false},
        {-60.0, false, false},
        {-61.0, false, true},
        {-86400.0, false, true},
        {1.0, true, true},
        {3 * 86400.0, false, true},
    };
    int league = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("l%1.1").arg(++league);
        server.route(pathOf(id), Response::json(answer(QStringLiteral("fetched"))));
        const QList<StandingGroup> cached = cacheFile(id, c.age);
        const auto store = makeStore();
        int loadingSignals = 0;
        QObject::connect(store.get(), &DetailStore::isLoadingChanged, [&] { ++loadingSignals; });

        const Running running(store->load(id, 2024, c.force));
        // The file is on show at once, whatever its age.
        EXPECT_EQ(store->groups(), cached) << c.age;
        EXPECT_EQ(store->isLoading(), c.fetches) << c.age;
        ASSERT_TRUE(waitUntil([&] { return running.finished(); }));

        EXPECT_EQ(server.requests(pathOf(id)).size(), c.fetches ? 1 : 0) << c.age;
        EXPECT_EQ(store->groups(), c.fetches ? groupsOf(id, QStringLiteral("fetched")) : cached) << c.age;
        EXPECT_FALSE(store->isLoading());
        EXPECT_EQ(loadingSignals, c.fetches ? 2 : 0) << c.age; // the gate leaves the flag alone
        EXPECT_EQ(store->loadedAt(), c.fetches ? now : now - c.age);
    }
}

TEST_F(StandingsStoreTest, NewKeyShowsItsFileAtOnceThenFetchesAndSaves)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::held(answer(QStringLiteral("new"))));
    const QList<StandingGroup> cached = cacheFile(QStringLiteral("eng.1"), 4 * 86400.0);
    const auto store = makeStore();

    // A view reacting to the change sees the whole step done.
    bool loadingWhenGroupsChanged = false;
    int groupsSignals = 0;
    QObject::connect(store.get(), &StandingsStore::groupsChanged, [&] {
        ++groupsSignals;
        loadingWhenGroupsChanged = store->isLoading();
    });

    const Running running(store->load(QStringLiteral("eng.1"), 2024));
    EXPECT_EQ(store->groups(), cached);
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1-2024"));
    EXPECT_EQ(store->loadedKey(), QStringLiteral("eng.1-2024"));
    EXPECT_TRUE(store->isLoading());
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(groupsSignals, 1);
    EXPECT_TRUE(loadingWhenGroupsChanged);

    now += 30;
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("new")));
    EXPECT_EQ(store->loadedAt(), now);
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(groupsSignals, 2);

    const auto file = cachedStandingsFromJson(*DetailFiles::read(filePath(QStringLiteral("eng.1"))));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->leagueID, QStringLiteral("eng.1"));
    EXPECT_EQ(file->seasonYear, 2024);
    EXPECT_EQ(file->fetchedAt, now);
    EXPECT_EQ(file->groups, store->groups());
}

TEST_F(StandingsStoreTest, SwitchingKeysClearsTheOldDataAndTheOldTime)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::json(answer(QStringLiteral("a"))));
    server.route(pathOf(QStringLiteral("esp.1")), Response::json(answer(QStringLiteral("b"))));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    // esp.1 has no file: nothing is shown, and eng.1's fresh time must not stop its fetch.
    const Running running(store->load(QStringLiteral("esp.1"), 2024));
    EXPECT_TRUE(store->groups().isEmpty());
    EXPECT_FALSE(store->loadedAt());
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("esp.1"), QStringLiteral("b")));
    // Back to eng.1 within 600 seconds: its file is fresh, so nothing is sent.
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("a")));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(StandingsStoreTest, SupersededLoadIsDroppedAndLeavesTheFlagToTheNewerLoad)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::held(answer(QStringLiteral("a"))));
    server.route(pathOf(QStringLiteral("esp.1")), Response::held(answer(QStringLiteral("b"))));
    // The view usually also cancels the load of the key it left; being superseded counts first.
    for (const bool alsoCancelled : {false, true}) {
        const auto store = makeStore();
        const CancelToken leftBehind = CancelToken::create();
        const Running first(store->load(QStringLiteral("eng.1"), 2024, false, leftBehind));
        const Running second(store->load(QStringLiteral("esp.1"), 2024));
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));

        if (alsoCancelled)
            leftBehind.cancel();
        else
            server.releaseOne(pathOf(QStringLiteral("eng.1")));
        ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
        EXPECT_TRUE(store->groups().isEmpty());
        EXPECT_TRUE(store->isLoading());

        server.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return second.finished(); }));
        EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("esp.1"), QStringLiteral("b")));
        EXPECT_FALSE(store->isLoading());
        EXPECT_TRUE(QFileInfo::exists(filePath(QStringLiteral("esp.1"))));
        EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("eng.1"))));
        ASSERT_TRUE(QFile::remove(filePath(QStringLiteral("esp.1"))));
    }
}

TEST_F(StandingsStoreTest, LoadStoppedAtTheGateIsNotLeftLoadingByAnotherKeysFetch)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::held(answer(QStringLiteral("a"))));
    const QList<StandingGroup> cached = cacheFile(QStringLiteral("esp.1"), 100);
    const auto store = makeStore();
    const Running first(store->load(QStringLiteral("eng.1"), 2024));
    EXPECT_TRUE(store->isLoading());
    ASSERT_TRUE(finish(store->load(QStringLiteral("esp.1"), 2024)));
    EXPECT_FALSE(store->isLoading()); // nothing is being fetched for esp.1
    EXPECT_EQ(store->groups(), cached);

    // Back to eng.1 while its own fetch still runs: loading again.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    cacheFile(QStringLiteral("eng.1"), 100);
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_TRUE(store->isLoading());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("a")));
}

TEST_F(StandingsStoreTest, CancelledLoadPublishesNothingAndSendsNothingMore)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::held(answer(QStringLiteral("late"))));
    const QList<StandingGroup> cached = cacheFile(QStringLiteral("eng.1"), 3600);
    const QByteArray fileBefore = FileBytes::read(filePath(QStringLiteral("eng.1")));

    for (const bool beforeStart : {false, true}) {
        const auto store = makeStore();
        const CancelToken cancel = CancelToken::create();
        if (beforeStart)
            cancel.cancel();
        const Running running(store->load(QStringLiteral("eng.1"), 2024, false, cancel));
        EXPECT_EQ(store->groups(), cached);
        if (!beforeStart) {
            ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
            cancel.cancel();
        }
        // Ends without the answer.
        ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
        EXPECT_FALSE(store->isLoading());
        EXPECT_EQ(store->groups(), cached);
        EXPECT_EQ(store->loadedAt(), now - 3600);
        EXPECT_FALSE(store->errorMessage());
        EXPECT_EQ(FileBytes::read(filePath(QStringLiteral("eng.1"))), fileBefore);
        server.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
        EXPECT_EQ(store->groups(), cached);
    }
    EXPECT_EQ(startedCount(pathOf(QStringLiteral("eng.1"))), 1); // the pre-cancelled load sent nothing
    EXPECT_EQ(FileBytes::read(filePath(QStringLiteral("eng.1"))), fileBefore);
}

TEST_F(StandingsStoreTest, ReloadRepeatsTheLastLoadForced)
{
    server.routeSequence(pathOf(QStringLiteral("eng.1")),
                         {Response::json(answer(QStringLiteral("a"))), Response::withStatus(500),
                          Response::held(answer(QStringLiteral("c")))});
    const auto store = makeStore();
    store->reload(); // nothing loaded yet: nothing happens
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(server.requests().isEmpty());

    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024))); // within 600 s: no request
    EXPECT_EQ(server.requests().size(), 1);

    // A reload skips the gate; its failure keeps the data and says so.
    store->reload();
    EXPECT_TRUE(store->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("a")));
    EXPECT_EQ(store->errorMessage(), QStringLiteral("网络不稳定，显示缓存积分榜"));

    // The gate keeps that text; the next reload keeps it until its own outcome.
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(store->errorMessage(), QStringLiteral("网络不稳定，显示缓存积分榜"));
    now += 10;
    store->reload();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(store->errorMessage(), QStringLiteral("网络不稳定，显示缓存积分榜"));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("c")));
    EXPECT_EQ(store->loadedAt(), now);
}

TEST_F(StandingsStoreTest, StatusTexts)
{
    const struct {
        Response answer;
        bool fileBefore;
        std::optional<QString> message;
        bool published; // the answer's table replaced what was shown and was saved
    } cases[] = {
        {Response::json(answer(QStringLiteral("new"))), true, std::nullopt, true},
        {Response::json(answer(QStringLiteral("new"))), false, std::nullopt, true},
        {Response::json(R"({"children":[]})"), false, QStringLiteral("该赛事暂无积分榜数据"), false},
        {Response::json(R"({"children":[]})"), true, QStringLiteral("暂无最新积分榜，显示缓存"), false},
        {Response::withStatus(404), false, QStringLiteral("积分榜加载失败，请检查网络"), false},
        {Response::withStatus(500), true, QStringLiteral("网络不稳定，显示缓存积分榜"), false},
        {Response::json(R"({"children":[{"standings":{"entries":[{"team":{"id":7,"displayName":"X"}}]}}]})"),
         false, QStringLiteral("积分榜加载失败，请检查网络"), false},
        {Response::resetConnection(), true, QStringLiteral("网络不稳定，显示缓存积分榜"), false},
    };
    int league = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("s%1.1").arg(++league);
        server.route(pathOf(id), c.answer);
        const QList<StandingGroup> cached = c.fileBefore ? cacheFile(id, 700) : QList<StandingGroup>();
        const QByteArray fileBefore = FileBytes::read(filePath(id));
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(id, 2024)));
        EXPECT_EQ(store->errorMessage(), c.message) << league;
        EXPECT_FALSE(store->isLoading());
        if (c.published) {
            EXPECT_EQ(store->groups(), groupsOf(id, QStringLiteral("new")));
            EXPECT_EQ(store->loadedAt(), now);
            EXPECT_NE(FileBytes::read(filePath(id)), fileBefore);
        } else {
            // What was shown stays, with its time, so the next ordinary load asks again.
            EXPECT_EQ(store->groups(), cached) << league;
            EXPECT_EQ(FileBytes::read(filePath(id)), fileBefore) << league;
            EXPECT_EQ(store->loadedAt(), c.fileBefore ? std::optional<double>(now - 700) : std::nullopt);
        }
    }
}

TEST_F(StandingsStoreTest, SameKeyLoadsThatOverlapEachPublishInTheOrderTheyEnd)
{
    server.route(pathOf(QStringLiteral("eng.1")), [](const FakeEspnServer::Request& request) {
        return Response::held(answer(QString::number(request.id)));
    });
    const auto store = makeStore();
    const Running first(store->load(QStringLiteral("eng.1"), 2024));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    store->reload();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));

    // The first load ends first and already clears the flag while the reload still runs.
    server.releaseOne(pathOf(QStringLiteral("eng.1"))); // oldest: the first load's request
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("1")));
    EXPECT_FALSE(store->isLoading());
    server.releaseHeld();
    ASSERT_TRUE(
        waitUntil([&] { return store->groups() == groupsOf(QStringLiteral("eng.1"), QStringLiteral("2")); }));
}

TEST_F(StandingsStoreTest, StoreDestroyedWhileFetchingIsNotTouchedAfterwards)
{
    server.route(pathOf(QStringLiteral("eng.1")), Response::held(answer(QStringLiteral("a"))));
    auto store = makeStore();
    const Running running(store->load(QStringLiteral("eng.1"), 2024));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    store.reset();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("eng.1"))));
}

TEST_F(StandingsStoreTest, UnwritableFolderStillServesFromTheNetwork)
{
    // A plain file where the folder should be: the folder cannot be made, no file is ever found.
    const QString cache = cacheDir();
    ASSERT_TRUE(QDir().mkpath(cache));
    FileBytes::write(cache + QStringLiteral("/Standings"), "not a folder");
    server.route(pathOf(QStringLiteral("eng.1")), Response::json(answer(QStringLiteral("a"))));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load(QStringLiteral("eng.1"), 2024)));
    EXPECT_EQ(store->groups(), groupsOf(QStringLiteral("eng.1"), QStringLiteral("a")));
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(FileBytes::read(cache + QStringLiteral("/Standings")), QByteArray("not a folder"));
}

TEST_F(StandingsStoreTest, AnswersThatNeverEndOrDoNotFitFailAndKeepTheCache)
{
    // A short time-out for the trickle alone (h1.1), so it ends in moments; the others end by
    // their size or their cut within their own time, however busy the machine.
    const QString trickling = pathOf(QStringLiteral("h1.1"));
    Http::setTimeoutOverride(std::chrono::milliseconds(300),
                             [trickling](const QUrl& url) { return url.path() == trickling; });
    const auto restore = qScopeGuard([] { Http::setTimeoutOverride(std::nullopt); });
    const Response cases[] = {
        // A byte every 50 ms keeps the idle time-out from firing; the whole would take minutes.
        Response::trickled(QByteArray(5000, ' ') + answer(QStringLiteral("new")), 50),
        Response::json(QByteArray(StandingsClient::maxBytes + 1, ' ')),
        Response::cut(answer(QStringLiteral("new")), 20),
    };
    int league = 0;
    for (const Response& c : cases) {
        const QString id = QStringLiteral("h%1.1").arg(++league);
        server.route(pathOf(id), c);
        const QList<StandingGroup> cached = cacheFile(id, 700);
        const QByteArray fileBefore = FileBytes::read(filePath(id));
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load(id, 2024))) << "the load never ended";
        EXPECT_EQ(store->errorMessage(), QStringLiteral("网络不稳定，显示缓存积分榜")) << league;
        EXPECT_EQ(store->groups(), cached) << league;
        EXPECT_EQ(FileBytes::read(filePath(id)), fileBefore) << league;
        EXPECT_FALSE(store->isLoading());
    }
}

TEST_F(StandingsStoreTest, PipesAndLinksInPlaceOfTheFileNeitherBlockNorReachOutside)
{
    QTemporaryDir outside;
    const QByteArray notes = "the user's own notes";
    FileBytes::write(outside.filePath("notes.txt"), notes);
    const QString device = OddFiles::deviceToWriteThrough(outside.path());
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        bool answered; // otherwise the fetch fails and nothing is written
    };
    const Case cases[] = {
        {"a named pipe", [](const QString& path) { return OddFiles::makePipe(path); }, true},
        {"a link to a device", [&](const QString& path) { return OddFiles::makeLink(path, device); }, true},
        // Only read: a real device is never a target of a write in a test.
        {"a link to /dev/zero", [](const QString& path) { return OddFiles::makeLink(path, "/dev/zero"); },
         false},
        {"a link out of the folder",
         [&](const QString& path) { return OddFiles::makeLink(path, outside.filePath("notes.txt")); }, true},
    };
    int league = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("o%1.1").arg(++league);
        server.route(pathOf(id),
                     c.answered ? Response::json(answer(QStringLiteral("new"))) : Response::withStatus(500));
        const auto store = makeStore();
        ASSERT_TRUE(c.make(filePath(id)));
        const PipeWatch watch({filePath(id)});
        // The key change reads the file at once; the answer replaces the entry, never what it
        // leads to.
        ASSERT_TRUE(finish(store->load(id, 2024)));
        EXPECT_FALSE(watch.readerCaught());
        if (!c.answered) {
            EXPECT_TRUE(store->groups().isEmpty());
            EXPECT_EQ(store->errorMessage(), QStringLiteral("积分榜加载失败，请检查网络"));
            EXPECT_TRUE(OddFiles::isLink(filePath(id)));
            continue;
        }
        EXPECT_EQ(store->groups(), groupsOf(id, QStringLiteral("new")));
        EXPECT_TRUE(OddFiles::isPlainFile(filePath(id)));
        const auto file = cachedStandingsFromJson(*DetailFiles::read(filePath(id)));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->groups, store->groups());
    }
    EXPECT_EQ(FileBytes::read(outside.filePath("notes.txt")), notes);
    EXPECT_TRUE(OddFiles::isCharacterDevice(device) || OddFiles::isPipe(device));
    EXPECT_TRUE(OddFiles::isCharacterDevice(QStringLiteral("/dev/zero")));
}
