// The timer loop and live polling, driven by a sleeper the test wakes itself.
#include "StoreSandbox.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"

#include <QScopeGuard>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Sandbox;
using Server = FakeEspnServer;

namespace {

// Drives a MatchStore against a fake server with a clock the test sets and a sleeper the test
// wakes, so timer passes happen on demand. The shared fixture writes month files, starts the
// store, waits out the first refresh and probe, and then clears the request log, so tests using it
// check what later passes send. Waking the sleeper runs one pass, and the loop asking to sleep
// again marks its end. From there the tests check when a pass refreshes fully, when it polls a
// single day for live matches, and how polled answers are merged. The clock must be set before the
// files are written or the loop is woken, since both take their time from it.
const char* const kPartial = "网络不稳定，部分数据来自缓存";

// Month requests can carry the same limit of 300, so the length of the date tells them apart:
// "20260315" has eight characters, "202603" only six.
bool isDay(const Server::Request& request)
{
    return request.queryValue("limit") == "300" && request.queryValue("dates").size() == 8;
}

// The day requests so far as "league dates".
QStringList dayRequests(const Server& server)
{
    // Tests compare this list as a whole, so an unexpected extra poll fails them just as a missing
    // one does.
    QStringList out;
    for (const Server::Request& r : server.requests()) {
        if (isDay(r))
            out << r.path.section('/', 6, 6) + " " + r.queryValue("dates");
    }
    return out;
}

// A started store whose first refresh and probe are over, and whose loop sleeps.
struct Live {
    // Members are destroyed in reverse order, so the counters go first, then the store, and the
    // sleeper and sandbox it was built on last.
    Sandbox::Sandbox box;
    ManualSleeper sleeper;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<SignalCount> refreshes;
    std::unique_ptr<SignalCount> probes;

    // Every refresh starts a probe; let them end before the folders go.
    ~Live()
    {
        // A test that resets the store, or starts it without start(), leaves one of these pointers
        // null. The wait is skipped then, and such a test must let its own probes end.
        if (store && probes)
            waitUntil([&] { return probes->count() >= refreshes->count(); }, kPatience);
    }

    // Fresh month files around the clock for eng.1 (and esp.1) holding the given matches.
    void cache(const QList<Match>& matches)
    {
        // Writes a file for each of the three leagues and months even when no match falls into it,
        // because a missing month would be fetched. A match of another league is silently left
        // out; tests that need one call writeMonth themselves.
        const YearMonth current = YearMonth::of(box.clock);
        for (const QString league : {"eng.1", "esp.1", "ger.1"}) {
            for (int step = -1; step <= 1; ++step) {
                const YearMonth month = current.adding(step);
                QList<Match> inMonth;
                for (const Match& m : matches) {
                    // A match kicking off outside the previous, current or next month lands in no
                    // file.
                    if (m.leagueID == league && YearMonth::of(m.timestamp) == month)
                        inMonth << m;
                }
                box.writeMonth(league, month.key(), box.clock, inMonth);
            }
        }
    }

    void start()
    {
        // The sleeper has to be in the environment before the store is built from it.
        MatchStore::Environment env = box.environment();
        env.sleep = sleeper.function();
        store = box.store(env);
        // The counters are attached between building and starting the store, so that the first
        // signals cannot be missed.
        refreshes = std::make_unique<SignalCount>(store.get(), &MatchStore::refreshFinished);
        probes = std::make_unique<SignalCount>(store.get(), &MatchStore::seasonStartDatesChanged);
        store->start();
        EXPECT_TRUE(waitUntil([&] { return refreshes->count() == 1 && probes->count() == 1; }, kPatience));
        // One sleeper means the timer loop is waiting, which cycle() relies on.
        EXPECT_EQ(sleeper.sleeping(), 1);
        // Requests of the first refresh and probe are dropped here, so tests count only what they
        // cause afterwards.
        box.server.resetStats();
    }

    // One timer cycle at the given time, waited for until the loop sleeps again.
    void cycle(double at)
    {
        // The clock moves before the wake because the woken loop reads the time for its decisions.
        // The pass is over once the loop sleeps again, including any poll or due refresh it waits
        // for, so answers held by the server would keep this from returning.
        box.clock = at;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(sleeper.sleeping(), 1);
        sleeper.wake();
        ASSERT_TRUE(waitUntil([&] { return sleeper.sleeping() == 1; }, kPatience));
    }
};

// Cache-folder activity seen through inotify: opening, reading, listing, writing.
class FolderWatch {
public:
    // Non-blocking, so that drain() gets an error instead of hanging once the queue is empty.
    explicit FolderWatch(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // Opening and reading are watched as well as writing, so even a cache lookup that changes
        // nothing is noticed. The watch covers the folder and the files directly in it, not
        // subfolders.
        inotify_add_watch(m_fd, path.toLocal8Bit().constData(),
                          IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_ATTRIB);
    }
    ~FolderWatch() { ::close(m_fd); }
    // Empties the queue and returns the number of events read. The kernel may merge identical
    // successive events, so the result tells activity from none rather than counting accesses.
    int drain()
    {
        int events = 0;
        // The buffer is read through inotify_event pointers, so it needs that type's alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return events;
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<inotify_event*>(at);
                ++events;
                // Each record is followed by a name of len bytes, so the step to the next one
                // varies.
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    // Owned by this object; closing it also removes the watch.
    int m_fd;
};

} // namespace

// A match counts as live when its state is "in", or when it is still "pre" and kicked off less
// than 10,800 seconds ago. It is polled only if its competition is the selected one or, with
// nothing selected, is not hidden.
TEST(MatchStoreTimer, PollsOnlyForLiveRelevantMatchesOfTheAllowedCompetitions)
{
    struct Case {
        const char* name;
        Match match;
        bool selectNothing;
        QStringList expected;
    };
    const QList<Case> cases{
        {"in play", match("m", "eng.1", kNow - 600, "in"), false, {"eng.1 20260315"}},
        {"pre 10,799 s after kick-off", match("m", "eng.1", kNow - 10'799), false, {"eng.1 20260315"}},
        {"pre 10,800 s after kick-off", match("m", "eng.1", kNow - 10'800), false, {}},
        {"pre kicking off in a second", match("m", "eng.1", kNow + 1), false, {}},
        {"another state", match("m", "eng.1", kNow - 600, "postponed"), false, {}},
        {"finished", match("m", "eng.1", kNow - 600, "post"), false, {}},
        {"in play elsewhere while eng.1 is selected", match("m", "esp.1", kNow - 600, "in"), false, {}},
        {"in play in a visible competition, nothing selected",
         match("m", "esp.1", kNow - 600, "in"),
         true,
         {"esp.1 20260315"}},
        {"in play in a hidden competition, nothing selected",
         match("m", "ger.1", kNow - 600, "in"),
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Live live;
        {
            // The inner scope destroys the settings object, which writes the file out before the
            // store is built in start().
            QSettings settings(live.box.settingsPath, QSettings::IniFormat);
            settings.setValue("hiddenCompetitionIDs", QStringList{"ger.1"});
        }
        live.box.server.setFallback(
            [](const Server::Request&) { return Server::Response::json(scoreboard({})); });
        live.cache({c.match});
        live.start();
        // The store starts with eng.1 selected, so the cases about all visible competitions clear
        // the selection first.
        if (c.selectNothing)
            live.store->setSelectedID(std::nullopt);
        live.cycle(kNow);
        EXPECT_EQ(dayRequests(live.box.server), c.expected);
        EXPECT_EQ(live.refreshes->count(), 1);
        // Two requests of 30 seconds: one before the cycle and one after it, whether or not the
        // cycle polled.
        EXPECT_EQ(live.sleeper.asked, (std::vector<std::chrono::milliseconds>(2, std::chrono::seconds(30))));
    }
}

TEST(MatchStoreTimer, PollsTheUtcDayAcrossLocalMidnightAndMergesById)
{
    LocalCalendar::setTimeZone(QTimeZone("Asia/Shanghai"));
    // The time zone is global state. The guard restores it on an early return too, and being
    // declared before the fixture it runs after the store is gone.
    auto restore = qScopeGuard([] { LocalCalendar::setTimeZone(std::nullopt); });
    const double t = 1772296200; // 2026-03-01 00:30 in Shanghai, still 28 February in UTC
    Live live;
    // Must precede cache(), which stamps the files and picks the months by this clock.
    live.box.clock = t;
    const Match inPlay = match("m1", "eng.1", t - 1200, "in");
    const Match upcoming = match("m2", "eng.1", t + 86400);
    live.cache({inPlay, upcoming});
    // Byte copies taken before the start, to show later that neither month file was rewritten.
    const QList<QByteArray> monthFiles{FileBytes::read(live.box.monthFile("eng.1", "202602")),
                                       FileBytes::read(live.box.monthFile("eng.1", "202603"))};
    QJsonObject finished = event("m1", t - 1200, "post");
    // The answer changes m1, adds two unknown matches and leaves out m2, which covers replacing,
    // adding and keeping in a single poll.
    live.box.server.route(
        monthRoute("eng.1", "20260228"),
        Server::Response::json(scoreboard({finished, event("new", t + 3600), event("far", t + 300 * kDay)})));
    live.start();

    live.cycle(t);
    // The local date is already 1 March, yet the day asked for is the UTC one.
    EXPECT_EQ(dayRequests(live.box.server), QStringList{"eng.1 20260228"});
    // The result is ordered by kick-off: t - 1200, t + 3600, t + 86400. m2 stays although the
    // answer did not mention it.
    EXPECT_EQ(ids(live.store->matches()), (QStringList{"m1", "new", "m2"})); // "far" lies outside the window
    EXPECT_EQ(live.store->matches().first().state, "post");
    EXPECT_EQ(live.store->lastUpdated(), t);
    EXPECT_EQ(live.store->now(), t);
    // The month cache only changes through a full refresh.
    EXPECT_EQ(FileBytes::read(live.box.monthFile("eng.1", "202602")), monthFiles[0]);
    EXPECT_EQ(FileBytes::read(live.box.monthFile("eng.1", "202603")), monthFiles[1]);
    EXPECT_EQ(live.refreshes->count(), 1);

    // Nothing is live any more: the next cycle asks nothing.
    live.box.server.resetStats();
    // m1 is now "post", and "new" kicks off only at t + 3600, so at t + 30 neither counts as live.
    live.cycle(t + 30);
    EXPECT_TRUE(live.box.server.requests().isEmpty());
}

TEST(MatchStoreTimer, AnIdleCycleSendsNothingAndReadsNoFile)
{
    Live live;
    // The upcoming match starts 3600 seconds after kNow and the last cycle runs at kNow + 1800, so
    // nothing becomes live; that cycle is also not yet late enough for a full refresh.
    live.cache({match("m1", "eng.1", kNow + 3600), match("m2", "eng.1", kNow - kDay, "post")});
    live.start();
    const QList<Match> before = live.store->matches();
    const std::optional<double> updated = live.store->lastUpdated();
    SignalCount nowChanged(live.store.get(), &MatchStore::nowChanged);
    SignalCount matchesChanged(live.store.get(), &MatchStore::matchesChanged);
    FolderWatch watch(live.box.cacheDir());
    // Confirms that the folder is quiet before the cycles, so later events can only come from
    // them.
    ASSERT_EQ(watch.drain(), 0);

    for (const double at : {kNow + 30, kNow + 60, kNow + 1800})
        live.cycle(at);
    EXPECT_TRUE(live.box.server.requests().isEmpty());
    EXPECT_EQ(watch.drain(), 0) << "a cycle touched the cache folder";
    // Every cycle moves the store's time forward even when the matches stay untouched.
    EXPECT_EQ(nowChanged.count(), 3);
    EXPECT_EQ(live.store->now(), kNow + 1800);
    EXPECT_EQ(matchesChanged.count(), 0);
    EXPECT_EQ(live.store->matches(), before);
    EXPECT_EQ(live.store->lastUpdated(), updated);
    EXPECT_EQ(live.refreshes->count(), 1);
}

TEST(MatchStoreTimer, AFullRefreshComesOnlyMoreThan1800SecondsAfterTheLast)
{
    Live live;
    live.box.server.setFallback(
        [](const Server::Request&) { return Server::Response::json(scoreboard({})); });
    live.cache({});
    live.start(); // the first refresh ended at kNow
    // The limit itself is not enough: an age of exactly 1800 seconds does not refresh, 1801 does.
    live.cycle(kNow + 1800);
    EXPECT_EQ(live.refreshes->count(), 1);
    live.cycle(kNow + 1801);
    EXPECT_EQ(live.refreshes->count(), 2);
    EXPECT_EQ(live.store->now(), kNow + 1801);
    // The age now counts from the second refresh: 3601 - 1801 = 1800, so again not due.
    live.cycle(kNow + 1801 + 1800);
    EXPECT_EQ(live.refreshes->count(), 2);
}

// A clock set back (an NTP correction, a bad real-time clock) leaves the last refresh in the
// future; more than the caches' allowed skew ahead of the clock, it counts as due.
TEST(MatchStoreTimer, AClockSetBackMoreThanAMinuteRefreshesAtTheNextCycle)
{
    struct Case {
        const char* name;
        double setBack;
        // The expected total includes the first refresh, so 1 means that the cycle added none.
        int refreshes;
    };
    const Case cases[] = {
        {"a minute", 60, 1},
        {"a minute and a second", 61, 2},
        {"a day", kDay, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Live live;
        live.box.server.setFallback(
            [](const Server::Request&) { return Server::Response::json(scoreboard({})); });
        live.cache({});
        live.start(); // the first refresh ended at kNow
        // The last refresh stays at kNow, so it now lies setBack seconds ahead of the clock; 60 is
        // tolerated, 61 is not.
        const double back = kNow - c.setBack;
        live.cycle(back);
        EXPECT_EQ(live.refreshes->count(), c.refreshes);
        EXPECT_EQ(live.store->now(), back);
        if (c.refreshes == 1) {
            EXPECT_TRUE(live.box.monthRequests().isEmpty());
            continue;
        }
        // The month files, stamped in the future too, are fetched again.
        QStringList months = live.box.monthRequests();
        // Only which months were fetched matters here, not the order they were asked for.
        months.sort();
        EXPECT_EQ(months, (QStringList{"202602", "202603", "202604"}));
        // The time of the last update may move backwards; it follows the clock as it now stands.
        EXPECT_EQ(live.store->lastUpdated(), back);
        // From there the usual age rule holds.
        live.cycle(back + 30);
        EXPECT_EQ(live.refreshes->count(), 2);
    }
}

TEST(MatchStoreTimer, TheFirstCycleOfANewYearOnlyRefreshes)
{
    const double lastSecond = 1798761590; // 2026-12-31 23:59:50 UTC
    Live live;
    // The first refresh ends 1000 seconds before lastSecond, so its age past midnight is 1030,
    // below the usual 1800. Only the change of year can then explain a refresh.
    live.box.clock = lastSecond - 1000;
    const Match inPlay = match("m1", "eng.1", lastSecond - 1200, "in");
    live.cache({inPlay});
    live.box.server.setFallback([&](const Server::Request& request) {
        // Matches the month request alone. The day request "20261231" gets the empty answer, which
        // leaves m1 in play.
        if (request.queryValue("dates") == "202612")
            return Server::Response::json(scoreboard({event("m1", lastSecond - 1200, "in")}));
        return Server::Response::json(scoreboard({}));
    });
    live.start();
    live.cycle(lastSecond);
    ASSERT_EQ(dayRequests(live.box.server), QStringList{"eng.1 20261231"});
    EXPECT_EQ(live.refreshes->count(), 1);

    // Past midnight: the refresh of the new year, without a poll, although a match is in play and
    // the last refresh is only 1030 seconds old.
    live.box.server.resetStats();
    live.cycle(lastSecond + 30);
    EXPECT_EQ(live.refreshes->count(), 2);
    EXPECT_TRUE(dayRequests(live.box.server).isEmpty());
    EXPECT_EQ(live.store->yearText(), "2027");

    // The next cycle polls again and finds the refresh recent.
    live.cycle(lastSecond + 60);
    // The day polled follows the clock, not the kick-off: m1 began on 31 December but is asked for
    // under 1 January.
    EXPECT_EQ(dayRequests(live.box.server), QStringList{"eng.1 20270101"});
    EXPECT_EQ(live.refreshes->count(), 2);
}

// Uses the parts of the fixture directly, because its start() would wait for the very refresh that
// is held open here.
TEST(MatchStoreTimer, ACycleDuringTheFirstRefreshFoldsIntoItsFollowUp)
{
    Live live;
    live.box.server.setFallback([](const Server::Request& request) {
        // Holds the month requests while answering the rest at once. No month files were written,
        // so the first refresh has to fetch all three months.
        if (request.queryValue("limit") == "300")
            return Server::Response::held(scoreboard({}));
        return Server::Response::json(R"({"events":[]})");
    });
    MatchStore::Environment env = live.box.environment();
    env.sleep = live.sleeper.function();
    live.store = live.box.store(env);
    SignalCount refreshes(live.store.get(), &MatchStore::refreshFinished);
    SignalCount probes(live.store.get(), &MatchStore::seasonStartDatesChanged);
    live.store->start();
    ASSERT_TRUE(waitUntil([&] { return live.box.server.heldCount() == 3; }, kPatience));
    live.sleeper.wake(); // no full refresh has ended yet: this cycle asks for one
    // The loop does not wait for the running refresh; it leaves its request behind and goes
    // straight back to sleep.
    EXPECT_EQ(live.sleeper.sleeping(), 1);
    EXPECT_EQ(refreshes.count(), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Released on every check, so that a request arriving and being held later cannot
            // stall the wait.
            live.box.server.releaseHeld();
            return refreshes.count() == 2;
        },
        kPatience));
    // The follow-up finds the months just written fresh.
    EXPECT_EQ(live.box.monthRequests().size(), 3);
    // The fixture's own counters are unset in this test, so its destructor does not wait; both
    // probes have to end here.
    EXPECT_TRUE(waitUntil([&] { return probes.count() == 2; }, kPatience));
}

TEST(MatchStorePoll, MergesTheLatestFinishedCopyAndClearsTheRefreshStatus)
{
    Live live;
    // Four competitions in play; polled in this order, three at a time.
    live.cache({match("a", "eng.1", kNow - 1000, "in"), match("b", "esp.1", kNow - 900, "in"),
                match("dup", "eng.1", kNow + 7200)});
    // cache() writes no files for ita.1 and fra.1, so their matches are stored separately.
    live.box.writeMonth("ita.1", "202603", kNow, {match("c", "ita.1", kNow - 800, "in")});
    live.box.writeMonth("fra.1", "202603", kNow, {match("d", "fra.1", kNow - 700, "in")});
    // The first refresh leaves a status text: its next month fails.
    QFile::remove(live.box.monthFile("eng.1", "202604"));
    // With its file removed this month must be fetched, and the failure gives the partial-data
    // text that the poll should later clear.
    live.box.server.route(monthRoute("eng.1", "202604"), Server::Response::withStatus(500));
    // Builds the shared match with a home name that shows which league's answer was kept. The JSON
    // values are copies, so each changed level has to be put back into the one above.
    auto copy = [](const char* home) {
        QJsonObject e = event("dup", kNow + 7200);
        QJsonObject competition = e["competitions"].toArray().first().toObject();
        QJsonArray competitors = competition["competitors"].toArray();
        competitors[0] = QJsonObject{{"homeAway", "home"}, {"team", QJsonObject{{"displayName", home}}}};
        competition["competitors"] = competitors;
        e["competitions"] = QJsonArray{competition};
        return e;
    };
    Server& server = live.box.server;
    server.route(monthRoute("eng.1", "20260315"),
                 Server::Response::held(scoreboard({event("a", kNow - 1000, "in"), copy("Eng dup")})));
    server.route(monthRoute("esp.1", "20260315"),
                 Server::Response::held(scoreboard({event("b", kNow - 900, "post"), copy("Esp dup")})));
    server.route(monthRoute("ita.1", "20260315"), Server::Response::held(scoreboard({})));
    server.route(monthRoute("fra.1", "20260315"), Server::Response::held(scoreboard({})));
    live.start();
    ASSERT_EQ(live.store->errorMessage(), QString::fromUtf8(kPartial));
    live.store->setSelectedID(std::nullopt); // every visible competition is polled

    live.box.clock = kNow;
    // Wakes the loop directly, since cycle() would wait for a pass that cannot end while its
    // answers are held.
    live.sleeper.wake();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 3; }, kPatience));
    ASSERT_EQ(dayRequests(server), (QStringList{"eng.1 20260315", "esp.1 20260315", "ita.1 20260315"}));
    // esp.1 ends first; the fourth request shows that its result is in. eng.1 ends later, so its
    // copy of the shared id wins.
    server.releaseOne(monthPath("esp.1"));
    ASSERT_TRUE(waitUntil([&] { return dayRequests(server).size() == 4; }, kPatience));
    // eng.1 was asked first but ends after esp.1, so the check on the home name tells order of
    // completion from order of request.
    server.releaseOne(monthPath("eng.1"));
    ASSERT_TRUE(waitUntil(
        [&] {
            server.releaseHeld();
            return live.sleeper.sleeping() == 1;
        },
        kPatience));

    EXPECT_EQ(live.store->errorMessage(), std::nullopt);
    EXPECT_EQ(live.store->lastUpdated(), kNow);
    const QList<Match> matches = live.store->matches();
    // c and d remain although their leagues answered with no matches: a poll merges and does not
    // remove.
    ASSERT_EQ(ids(matches), (QStringList{"a", "b", "c", "d", "dup"}));
    EXPECT_EQ(matches[1].state, "post");
    // Both answers contained "dup"; a single entry is left, with name and league from the same
    // copy.
    EXPECT_EQ(matches[4].home, "Eng dup");
    EXPECT_EQ(matches[4].leagueID, "eng.1");
}

TEST(MatchStorePoll, WhenEveryDayFetchFailsNothingChangesAndTheNextCycleTriesAgain)
{
    Live live;
    live.cache({match("a", "eng.1", kNow - 600, "in")});
    // The month files are fresh, so this failing route is first reached by the poll, not by the
    // first refresh.
    live.box.server.route(monthRoute("eng.1", "20260315"), Server::Response::withStatus(500));
    live.start();
    const QList<Match> before = live.store->matches();
    const std::optional<double> updated = live.store->lastUpdated();
    SignalCount changed(live.store.get(), &MatchStore::matchesChanged);
    SignalCount status(live.store.get(), &MatchStore::errorMessageChanged);

    live.cycle(kNow + 30);
    live.cycle(kNow + 60);
    // One request per cycle: a failed fetch is not repeated within the pass, and the match, still
    // in play, is asked for again in the next.
    EXPECT_EQ(dayRequests(live.box.server).size(), 2);
    EXPECT_EQ(live.store->matches(), before);
    EXPECT_EQ(live.store->lastUpdated(), updated);
    EXPECT_EQ(changed.count(), 0);
    // A failed poll leaves the status text alone, unlike a refresh with a failed month.
    EXPECT_EQ(status.count(), 0);

    // An answer without a single match changes nothing either.
    live.box.server.route(monthRoute("eng.1", "20260315"), Server::Response::json(scoreboard({})));
    live.cycle(kNow + 90);
    EXPECT_EQ(dayRequests(live.box.server).size(), 3);
    EXPECT_EQ(changed.count(), 0);
}

TEST(MatchStorePoll, AtMostThreeDayRequestsAreInFlight)
{
    Live live;
    QList<Match> inPlay;
    QStringList leagues{"eng.1", "esp.1", "ita.1", "fra.1", "ger.1"};
    for (const QString& league : leagues) {
        // The ids differ by league because matches are merged by id.
        inPlay << match(league + "-live", league, kNow - 600, "in");
        live.box.server.route(monthRoute(league, "20260315"), Server::Response::held(scoreboard({})));
    }
    // Fresh files for every league, so the first refresh sends nothing.
    const YearMonth current = YearMonth::of(kNow);
    for (const QString& league : leagues) {
        for (int step = -1; step <= 1; ++step) {
            QList<Match> inMonth;
            for (const Match& m : inPlay) {
                if (m.leagueID == league && step == 0)
                    inMonth << m;
            }
            live.box.writeMonth(league, current.adding(step).key(), kNow, inMonth);
        }
    }
    live.start();
    live.store->setSelectedID(std::nullopt);
    // Created after the start, so it counts only requests made from here on.
    ClientTraffic traffic;
    live.sleeper.wake();
    ASSERT_TRUE(waitUntil([&] { return live.box.server.heldCount() == 3; }, kPatience));
    // Every answer is held, so nothing ended that could let a fourth start.
    settle();
    // Counts what the client sent, so a fourth request would show even if the server had not yet
    // held it.
    EXPECT_EQ(traffic.made(), 3);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each release frees places for the two leagues still waiting, whose answers are held
            // in turn and need another release.
            live.box.server.releaseHeld();
            return live.sleeper.sleeping() == 1;
        },
        kPatience));
    EXPECT_EQ(dayRequests(live.box.server).size(), 5);
    // The limit held while the later requests moved up too, not only for the first three.
    EXPECT_EQ(live.box.monthsPeak, 3);
}

TEST(MatchStoreTimer, TheLoopEndsWithTheStore)
{
    Live live;
    live.cache({});
    live.start();
    // The loop is still suspended in the sleeper at this point, so it outlives the store and has
    // to cope with its absence when woken.
    live.store.reset();
    live.sleeper.wake(); // the woken loop finds no store and ends without sleeping again
    EXPECT_EQ(live.sleeper.sleeping(), 0);
    EXPECT_TRUE(live.box.server.requests().isEmpty());
}
