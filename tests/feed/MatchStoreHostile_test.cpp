// What the service or the disk may hold against the store: a host that is not there, answers that
// never end, are too large, stop short or are no scoreboard; pipes and links where files should be.
#include "StoreSandbox.h"
#include "feed/ESPNClient.h"
#include "model/LocalCalendar.h"
#include "net/Http.h"
#include "net/TestHooks.h"
#include "support/EnvironmentOverride.h"
#include "support/OddFiles.h"

#include <QScopeGuard>

using namespace Sandbox;
using Server = FakeEspnServer;
using namespace std::chrono_literals;

namespace {

const QString kPartial = QStringLiteral("网络不稳定，部分数据来自缓存");

// A match on the 10th of the month, as answered for it.
QByteArray monthAnswer(const QString& key)
{
    const std::optional<YearMonth> month = YearMonth::fromKey(key);
    const double kickOff = *LocalCalendar::seconds(QDate(int(month->year), int(month->month), 10));
    return scoreboard(QJsonArray{event("eng.1-" + key, kickOff)});
}

// Runs a refresh, but only as long as the test's patience lasts: a refresh that never ends
// fails the test instead of hanging it.
bool refreshEnds(MatchStore& store, int patienceMs = kPatience)
{
    auto done = std::make_shared<bool>(false);
    auto task = store.refresh(false).then([done] { *done = true; });
    return waitUntil([&] { return *done; }, patienceMs);
}

// The store's environment without settings of the test's own, so the store opens the user's
// settings file itself (made in the sandbox's config folder).
MatchStore::Environment ownSettings(Sandbox::Sandbox& box)
{
    MatchStore::Environment env;
    env.clock = [&box] { return box.clock; };
    env.cacheDirectory = box.cacheDir();
    env.seedPath = box.data.path() + QStringLiteral("/no-seed.json");
    return env;
}

} // namespace

TEST(MatchStoreHostileAnswers, AServiceThatIsNotThereEndsTheRefreshAndTheProbeAtOnce)
{
    // Offline: the site API's name does not resolve. A refresh asks for three months, then the
    // probe asks about every active competition four at a time; each request must fail with the
    // lookup, not wait for its time-out. Every request is given ten minutes, far past the test's
    // patience, so one that waits for it cannot end in time however busy the machine. Whether Qt
    // would lose one depends on when the resolver answers, so the refresh runs a few times.
    Http::setTimeoutOverride(10min);
    const auto restore = qScopeGuard([] { Http::setTimeoutOverride(std::nullopt); });
    Sandbox::Sandbox box;
    EnvironmentOverride offline("SCORELARK_SITE_API", QByteArray("https://scorelark-offline.invalid"));
    auto store = box.store();
    store->setSelectedID(QStringLiteral("eng.1"));
    int published = 0;
    QObject::connect(store.get(), &MatchStore::seasonStartDatesChanged, [&published] { ++published; });

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(refreshEnds(*store)) << "a month request waited for its time-out";
        EXPECT_EQ(store->errorMessage(), QStringLiteral("无法获取赛事数据，请检查网络连接"));
        EXPECT_TRUE(store->matches().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return published == round; }, kPatience))
            << "a probe request waited for its time-out";
        EXPECT_TRUE(store->seasonStartDates().isEmpty());
    }
    EXPECT_TRUE(box.server.requests().isEmpty());
}

TEST(MatchStoreHostileAnswers, AnAnswerThatIsNoWholeScoreboardKeepsTheCachedMonth)
{
    const auto restore = qScopeGuard([] { Http::setTimeoutOverride(std::nullopt); });

    struct Case {
        const char* name;
        Server::Response march;
        bool kept;             // false: the answer is a real (empty) month
        bool trickles = false; // ends by the deadline alone
    };
    const Case cases[] = {
        // One byte every 50 ms never lets the idle time-out fire; the whole would take minutes.
        {"a trickle", Server::Response::trickled(QByteArray(5000, ' ') + monthAnswer("202603"), 50), true,
         true},
        {"larger than any scoreboard", Server::Response::json(QByteArray(ESPNClient::maxBytes + 1, ' ')),
         true},
        {"cut short", Server::Response::cut(monthAnswer("202603"), 40), true},
        {"without events", Server::Response::json("{}"), true},
        {"events null", Server::Response::json(R"({"events":null})"), true},
        {"no events", Server::Response::json(R"({"events":[]})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A short time-out for March's trickle alone, so it ends in moments, not minutes; the
        // other answers end by their size or their end, and the months that must arrive keep
        // their own time, however busy the machine.
        if (c.trickles)
            Http::setTimeoutOverride(300ms,
                                     [](const QUrl& url) { return url.query().contains(u"dates=202603"); });
        else
            Http::setTimeoutOverride(std::nullopt);
        Sandbox::Sandbox box;
        // Every month is due; March holds 32 matches.
        QList<Match> cached;
        for (int i = 0; i < 32; ++i)
            cached.append(match(QStringLiteral("cached-%1").arg(i), "eng.1", kNow - kDay + i * 3600));
        box.writeMonth("eng.1", "202603", kNow - 8 * kDay, cached);
        const QByteArray marchFile = FileBytes::read(box.monthFile("eng.1", "202603"));
        box.server.route(monthRoute("eng.1", "202602"), Server::Response::json(monthAnswer("202602")));
        box.server.route(monthRoute("eng.1", "202603"), c.march);
        box.server.route(monthRoute("eng.1", "202604"), Server::Response::json(monthAnswer("202604")));

        auto store = box.store();
        ASSERT_TRUE(refreshEnds(*store)) << "the refresh never ended";
        const QStringList shown = ids(store->matches());
        EXPECT_TRUE(shown.contains("eng.1-202602"));
        EXPECT_TRUE(shown.contains("eng.1-202604"));
        if (c.kept) {
            EXPECT_EQ(store->errorMessage(), kPartial);
            EXPECT_EQ(shown.size(), 34);
            EXPECT_TRUE(shown.contains("cached-31"));
            EXPECT_EQ(FileBytes::read(box.monthFile("eng.1", "202603")), marchFile);
        } else {
            EXPECT_EQ(store->errorMessage(), std::nullopt);
            EXPECT_EQ(shown.size(), 2);
            const std::optional<CachedMonth> march = MatchCache(box.cacheDir()).load("eng.1", "202603");
            ASSERT_TRUE(march);
            EXPECT_TRUE(march->matches.isEmpty());
        }
        EXPECT_FALSE(store->isLoading());
    }
}

TEST(MatchStoreOddFiles, PipesAndLinksInPlaceOfFilesNeitherBlockNorReachOutside)
{
    Sandbox::Sandbox box;
    QTemporaryDir outside;
    const QByteArray notes = "the user's own notes, not ours";
    FileBytes::write(outside.filePath("notes.txt"), notes);
    const QString device = OddFiles::deviceToWriteThrough(outside.path());

    // Good data beside the odd entries: another competition's month.
    box.writeMonth("esp.1", "202603", kNow - 100, {match("good", "esp.1", kNow + 3600)});
    const QString cache = box.cacheDir();
    const QStringList pipes{cache + "/eng.1_202603.json", cache + "/SeasonStarts.json", box.settingsPath};
    for (const QString& pipe : pipes)
        ASSERT_TRUE(OddFiles::makePipe(pipe)) << pipe.toStdString();
    // Read only: no refresh writes another competition's month.
    ASSERT_TRUE(OddFiles::makeLink(cache + "/esp.1_202604.json", "/dev/zero"));
    ASSERT_TRUE(OddFiles::makeLink(cache + "/eng.1_202602.json", device));
    ASSERT_TRUE(OddFiles::makeLink(cache + "/eng.1_202604.json", outside.filePath("notes.txt")));
    for (const QString key : {"202602", "202603", "202604"})
        box.server.route(monthRoute("eng.1", key), Server::Response::json(monthAnswer(key)));

    const PipeWatch watch(pipes);
    auto store = box.store(ownSettings(box)); // its settings file is a pipe now
    EXPECT_FALSE(watch.readerCaught()) << "a pipe was opened while starting";
    EXPECT_EQ(ids(store->matches()), QStringList{"good"});
    ASSERT_TRUE(refreshEnds(*store));
    store->setPinned(true);
    EXPECT_FALSE(watch.readerCaught()) << "a pipe was opened";

    // Each entry of ours is a plain file with the fetched month now; nothing it led to changed.
    for (const QString key : {"202602", "202603", "202604"}) {
        EXPECT_TRUE(OddFiles::isPlainFile(box.monthFile("eng.1", key))) << key.toStdString();
        const std::optional<CachedMonth> month = MatchCache(cache).load("eng.1", key);
        ASSERT_TRUE(month) << key.toStdString();
        EXPECT_EQ(ids(month->matches), QStringList{"eng.1-" + key});
    }
    EXPECT_EQ(FileBytes::read(outside.filePath("notes.txt")), notes);
    EXPECT_TRUE(OddFiles::isCharacterDevice(device) || OddFiles::isPipe(device));
    EXPECT_TRUE(OddFiles::isCharacterDevice("/dev/zero"));
    EXPECT_TRUE(OddFiles::isLink(cache + "/esp.1_202604.json"));
    EXPECT_EQ(store->errorMessage(), std::nullopt);
    EXPECT_TRUE(ids(store->matches()).contains("good"));
    EXPECT_TRUE(OddFiles::isPlainFile(box.settingsPath));
    EXPECT_TRUE(FileBytes::read(box.settingsPath).contains("widgetPinned=true"));
}

TEST(MatchStoreOddFiles, ASettingsFileLinkedFromElsewhereIsReadAndNeverWrittenThrough)
{
    Sandbox::Sandbox box;
    QTemporaryDir outside;
    const QByteArray theirs = "[General]\nwidgetPinned=true\nhiddenCompetitionIDs=ger.1, fra.1\n";
    FileBytes::write(outside.filePath("Scorelark.conf"), theirs);
    ASSERT_TRUE(OddFiles::makeLink(box.settingsPath, outside.filePath("Scorelark.conf")));

    auto store = box.store(ownSettings(box));
    // The settings it held are the store's.
    EXPECT_TRUE(store->isPinned());
    EXPECT_EQ(store->hiddenCompetitionIDs(), (QSet<QString>{"ger.1", "fra.1"}));
    store->setPinned(false);

    EXPECT_EQ(FileBytes::read(outside.filePath("Scorelark.conf")), theirs);
    EXPECT_TRUE(OddFiles::isPlainFile(box.settingsPath));
    const QByteArray ours = FileBytes::read(box.settingsPath);
    EXPECT_TRUE(ours.contains("widgetPinned=false"));
    EXPECT_TRUE(ours.contains("ger.1"));
}

TEST(MatchStoreQuit, AStoreThatGoesAwayLeavesNoLoopOrRequestBehind)
{
    // The built-in sleep, as in the program: the loop must end with the store, not 30 seconds
    // later (the leak check of the sanitizer run sees a loop left asleep at exit).
    Sandbox::Sandbox box;
    for (const QString key : {"202602", "202603", "202604"})
        box.server.route(monthRoute("eng.1", key), Server::Response::held(monthAnswer(key)));
    MatchStore::Environment env = box.environment();
    env.sleep = nullptr;
    auto store = box.store(std::move(env));
    store->start();
    ASSERT_TRUE(waitUntil([&] { return box.server.heldCount() == 3; }));
    // The answers as our side receives them; the refresh wakes with each.
    int answered = 0;
    Http::setAnswerObserver([&] { ++answered; });
    store.reset();
    int made = 0;
    Http::setRequestObserver([&](const Http::Request&) { ++made; });
    const auto restore = qScopeGuard([] {
        Http::setRequestObserver(nullptr);
        Http::setAnswerObserver(nullptr);
    });
    // The refresh that was waiting ends without the store; nothing else is asked for.
    box.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return box.server.openNow() == 0; }));
    const qsizetype asked = box.server.requests().size();
    // Once the last answer is in, whatever the refresh or the loop would do next is under way or
    // queued; settle() runs what is queued.
    ASSERT_TRUE(waitUntil([&] { return answered == 3; }));
    settle();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(box.server.requests().size(), asked);
    EXPECT_EQ(asked, 3);
}
