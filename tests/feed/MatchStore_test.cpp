/*
 * Drives a MatchStore against a fake score server, a sandbox folder and a clock set by hand, and
 * compares its matches, settings, signals and files with expected values. The tests that need a
 * store write the cache and settings files before they build it, because the store reads both
 * while it is constructed. Later steps move box.clock, release held answers or call refresh, then
 * turn the event loop until a signal or request count is reached. The order is construction,
 * settings, then refresh: which months it fetches, how it merges them, how overlapping calls fold,
 * and what the season start probe does afterwards.
 */
#include "StoreSandbox.h"
#include "feed/SeasonStarts.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"

#include <cmath>
#include <limits>

using namespace Sandbox;
using Server = FakeEspnServer;

namespace {

const Competition& competition(const char* id)
{
    const Competition* found = Catalog::byID(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

// Gives the expected value the optional type that selectedID() and errorMessage() are compared in.
// It decodes UTF-8 because the error messages below are Chinese.
std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

// Expected when a refresh had a failed month and no match is left to show. It does not take every
// month failing: two empty successes beside one failure give this message too.
const char* const kNothing = "无法获取赛事数据，请检查网络连接";
// Expected when a month failed but the store still shows matches, whether they come from that
// month's file, from another month or from another competition.
const char* const kPartial = "网络不稳定，部分数据来自缓存";

} // namespace

// ---- construction ----

TEST(MatchStoreStart, FirstStartWithNothingStoredUsesTheDefaultsAndTouchesNoNetwork)
{
    Sandbox::Sandbox box;
    MatchStore::Environment env = box.environment();
    env.settings.reset();       // found through XDG_CONFIG_HOME
    env.cacheDirectory.reset(); // found through XDG_DATA_HOME
    MatchStore store(env);

    EXPECT_FALSE(store.isPinned());
    EXPECT_TRUE(store.hiddenCompetitionIDs().isEmpty());
    EXPECT_TRUE(store.matches().isEmpty());
    EXPECT_EQ(store.lastUpdated(), std::nullopt);
    EXPECT_FALSE(store.hasLoadedOnce());
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.errorMessage(), std::nullopt);
    EXPECT_EQ(store.selectedID(), text("eng.1"));
    EXPECT_EQ(store.now(), kNow);
    EXPECT_TRUE(box.server.requests().isEmpty());
    EXPECT_TRUE(QDir(box.cacheDir()).exists());
    // Reading the settings wrote nothing; the first change lands in the user's config folder.
    EXPECT_FALSE(QFile::exists(box.settingsPath));
    store.setPinned(true);
    EXPECT_TRUE(QFile::exists(box.settingsPath));
}

// The second store is built from the first one's files alone. Every answer is held back, so what
// checkState sees cannot have come from the server.
TEST(MatchStoreStart, RestartShowsCacheAndSettingsBeforeAnyRequestIsAnswered)
{
    Sandbox::Sandbox box;
    box.writeMonth("esp.1", "202603", kNow - 100, {match("e1", "esp.1", kNow + 3600)});
    box.writeMonth("eng.1", "202603", kNow - 50, {match("m1", "eng.1", kNow - kDay, "post")});
    {
        // The inner scope ends the first store before the settings are read back from disk for the
        // second.
        auto first = box.store();
        first->setPinned(true);
        first->setCompetitionVisible(competition("ger.1"), false);
        first->setCompetitionVisible(competition("fra.1"), false);
        first->setDefaultCompetition(competition("esp.1"));
    }
    // Nothing is answered until the checks are done.
    box.server.setFallback([](const Server::Request&) { return Server::Response::held(R"({"events":[]})"); });
    // Takes the place of real waiting, so the store's timed loop stays asleep unless the test
    // wakes it.
    ManualSleeper sleeper;
    MatchStore::Environment env = box.environment();
    env.settings = box.settingsFromDisk();
    env.sleep = sleeper.function();
    MatchStore store(env);

    auto checkState = [&] {
        // Kick-off order, not file order: m1 was played a day ago and e1 starts in an hour.
        // lastUpdated below is the newest fetch of the two files, 50 seconds ago rather than 100.
        EXPECT_EQ(ids(store.matches()), (QStringList{"m1", "e1"}));
        EXPECT_EQ(store.hiddenCompetitionIDs(), (QSet<QString>{"fra.1", "ger.1"}));
        EXPECT_EQ(store.selectedID(), text("esp.1"));
        EXPECT_TRUE(store.isPinned());
        EXPECT_EQ(store.lastUpdated(), kNow - 50);
        EXPECT_TRUE(store.hasLoadedOnce());
    };
    checkState();
    EXPECT_TRUE(box.server.requests().isEmpty());

    store.start();
    // Two requests, not three: the selection is esp.1, whose 202603 file is 100 seconds old and so
    // still fresh under the 900 second limit. The neighbouring months 202602 and 202604 have no
    // file.
    ASSERT_TRUE(waitUntil([&] { return box.monthRequests().size() == 2; }, kPatience));
    EXPECT_TRUE(store.isLoading());
    checkState();
    // Proves that the second checkState ran while no request had been answered.
    for (const Server::Request& request : box.server.requests())
        EXPECT_EQ(request.outcome, Server::Outcome::Open);
    // The timed loop is already asleep while the month requests are open, so it does not wait for
    // the first refresh to end.
    EXPECT_EQ(sleeper.sleeping(), 1);

    SignalCount finished(&store, &MatchStore::refreshFinished);
    box.server.releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }, kPatience));
}

// Loading removes duplicate ids before it applies the window, with the earliest fetched file
// first. That is the reverse of relevant(), where a copy outside the window leaves its id free.
TEST(MatchStoreStart, CachedMonthsLoadEarliestFetchedCopyInsideTheWindow)
{
    struct Case {
        const char* name;
        double earlyCopyAt; // kick-off of x in the month fetched first
        double lateCopyAt;  // kick-off of x in the month fetched later
        QStringList expected;
        bool loaded;
    };
    // One second beyond the 400 days (34,560,000 seconds) that the window reaches back.
    const double outside = kNow - 34'560'001;
    const QList<Case> cases{
        {"the earlier fetch wins", kNow + 10, kNow + 20, {"x", "y"}, true},
        {"an early copy outside the window hides the id", outside, kNow + 20, {"y"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        // Listing order must not matter: the later fetch has the smaller name.
        box.writeMonth("eng.1", "202603", 2000, {match("x", "eng.1", c.lateCopyAt)});
        // Fetched at 1000, so this file comes before the one fetched at 2000. In the first case x
        // is taken at +10 and sorts before y at +15; had the later copy won, x at +20 would come
        // after y.
        box.writeMonth("esp.1", "202603", 1000,
                       {match("x", "esp.1", c.earlyCopyAt), match("y", "esp.1", kNow + 15)});
        auto store = box.store();
        EXPECT_EQ(ids(store->matches()), c.expected);
        if (c.expected.contains("x")) {
            EXPECT_EQ(store->matches().first().leagueID, "esp.1");
        }
        // The newest fetch counts even when its copy of x lost, or when x was dropped altogether.
        EXPECT_EQ(store->lastUpdated(), 2000);
        EXPECT_EQ(store->hasLoadedOnce(), c.loaded);
    }

    SCOPED_TRACE("every cached match outside the window");
    Sandbox::Sandbox box;
    // The newest fetch belongs to a file whose match is too old to show. lastUpdated still becomes
    // 3000, while hasLoadedOnce stays false because no match survived.
    box.writeMonth("eng.1", "202502", 3000, {match("old", "eng.1", outside)});
    box.writeMonth("eng.1", "202603", 1000, {});
    auto store = box.store();
    EXPECT_TRUE(store->matches().isEmpty());
    EXPECT_FALSE(store->hasLoadedOnce());
    EXPECT_EQ(store->lastUpdated(), 3000);
}

// With kNow in March 2026, the file of 202402 is deleted and that of 202403, exactly 24 months
// back, is kept.
TEST(MatchStoreStart, ConstructionPrunesOldMonthsAndInstallsTheSeedOfThisYear)
{
    Sandbox::Sandbox box;
    // The match kicks off at kNow, well inside the window, so it can be missing later for one
    // reason: its file was removed by the month it is named after.
    box.writeMonth("eng.1", "202402", 1000, {match("gone", "eng.1", kNow)});
    box.writeMonth("eng.1", "202403", 1000, {match("kept", "eng.1", kNow)});
    const QString seed = box.data.path() + "/seed.json";
    QFile file(seed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QJsonObject month =
        toJson(CachedMonth{"esp.1", "202603", 500, {match("seeded", "esp.1", kNow + 60)}});
    file.write(QJsonDocument(QJsonObject{{"version", 1},
                                         {"generatedAt", 1},
                                         {"seasonYear", 2026},
                                         {"months", QJsonArray{month}}})
                   .toJson());
    file.close();

    MatchStore::Environment env = box.environment();
    env.seedPath = seed;
    MatchStore store(env);
    EXPECT_FALSE(QFile::exists(box.monthFile("eng.1", "202402")));
    // The seeded match is there as soon as the constructor returns, so the seed has to be
    // installed before the cache is read.
    EXPECT_EQ(ids(store.matches()), (QStringList{"kept", "seeded"}));
}

// relevant() applies the window first, then keeps the first copy of each id, then sorts stably by
// kick-off. Swapping the first two steps would lose the id in the fourth case.
TEST(MatchStore, RelevantKeepsTheWindowTheFirstCopyAndTheKickOffOrder)
{
    // 400 days back and 250 days ahead, both ends included.
    const double back = 34'560'000;
    const double ahead = 21'600'000;
    struct Case {
        const char* name;
        QList<Match> input;
        QStringList expected;
    };
    const QList<Case> cases{
        {"both ends are inside",
         {match("a", "eng.1", kNow + ahead), match("b", "eng.1", kNow - back)},
         {"b", "a"}},
        {"one second further out is outside",
         {match("a", "eng.1", kNow + ahead + 1), match("b", "eng.1", kNow - back - 1),
          match("c", "eng.1", kNow)},
         {"c"}},
        {"the first copy wins", {match("a", "eng.1", kNow + 5), match("a", "esp.1", kNow + 1)}, {"a"}},
        {"a copy outside the window does not claim its id",
         {match("a", "eng.1", kNow + ahead + 10), match("a", "esp.1", kNow + 1)},
         {"a"}},
        {"equal kick-offs keep the input order",
         {match("c", "eng.1", kNow), match("a", "eng.1", kNow), match("b", "eng.1", kNow - 1)},
         {"b", "c", "a"}},
        {"a kick-off that is not a number fails",
         {match("n", "eng.1", std::numeric_limits<double>::quiet_NaN()), match("i", "eng.1", INFINITY)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the NaN case the window test must ask whether a kick-off is inside, not whether it
        // is outside: comparisons with NaN are false, so a test for "outside" would let it
        // through.
        const QList<Match> out = MatchStore::relevant(c.input, kNow);
        EXPECT_EQ(ids(out), c.expected);
    }
    // The surviving first copy is the one kept, not the later one.
    EXPECT_EQ(MatchStore::relevant(cases[2].input, kNow).first().leagueID, "eng.1");
    // The eng.1 copy lies ten seconds past the far end and is dropped before ids are compared,
    // which leaves the esp.1 copy.
    EXPECT_EQ(MatchStore::relevant(cases[3].input, kNow).first().leagueID, "esp.1");
}

// Competitions are sorted by the start of their current season, latest first, and then by
// priority. The season year differs between them: 2026 for chn.1, but 2025 for esp.1 and ita.1.
TEST(MatchStore, VisibleCompetitionsPutTheLatestSeasonStartFirstThenPriority)
{
    Sandbox::Sandbox box;
    const double december = *LocalCalendar::seconds(QDate(2026, 12, 1));
    const double november = *LocalCalendar::seconds(QDate(2026, 11, 1));
    QMap<QString, SeasonStartRecord> records;
    records.insert("chn.1-2026", {"chn.1", 2026, december, 1});
    records.insert("ita.1-2025", {"ita.1", 2025, november, 1});
    records.insert("esp.1-2025", {"esp.1", 2025, november, 1});
    records.insert("eng.1-2024", {"eng.1", 2024, december + 1, 1}); // another season: not used
    // No store has run yet to create the cache folder, and the records must be on disk before the
    // store is built.
    QDir().mkpath(box.cacheDir());
    ASSERT_TRUE(SeasonStartCache(box.cacheDir()).save(records));
    auto store = box.store();
    EXPECT_EQ(store->seasonStartDates().value("chn.1-2026"), december);
    QStringList order;
    for (const Competition& c : store->visibleCompetitions())
        order << c.id;
    ASSERT_GE(order.size(), 5);
    // Equal dates: priority 30 before 40. Without a found date the estimate orders: the Nations
    // League (estimated 10 September 2026) before the World Cup (10 June 2026).
    EXPECT_EQ(order.mid(0, 5), (QStringList{"chn.1", "esp.1", "ita.1", "uefa.nations", "fifa.world"}));
    // The record of 2024 holds the latest date of all. Were it used, eng.1 would be first, so a
    // place after the first five shows that the season year in the key matters.
    EXPECT_GT(order.indexOf("eng.1"), 4);

    store->setCompetitionVisible(competition("chn.1"), false);
    EXPECT_EQ(store->visibleCompetitions().first().id, "esp.1");
}

// ---- settings ----

TEST(MatchStoreSettings, HiddenCompetitionsSurviveARestartWithZeroOneAndTwoIds)
{
    struct Case {
        const char* name;
        QStringList hide;
        QStringList showAfter;
        bool showAll;
        QSet<QString> expected;
    };
    const QList<Case> cases{
        {"none after showing again", {"ger.1"}, {"ger.1"}, false, {}},
        {"none after show all", {"ger.1", "ita.1"}, {}, true, {}},
        {"one", {"ger.1"}, {}, false, {"ger.1"}},
        {"two", {"ita.1", "ger.1"}, {}, false, {"ger.1", "ita.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        {
            auto store = box.store();
            for (const QString& id : c.hide)
                store->setCompetitionVisible(*Catalog::byID(id), false);
            for (const QString& id : c.showAfter)
                store->setCompetitionVisible(*Catalog::byID(id), true);
            if (c.showAll)
                store->showAllCompetitions();
            EXPECT_EQ(store->hiddenCompetitionIDs(), c.expected);
        }
        // The first store is gone by now, and the new settings object reads the file, so the
        // result depends on what was written and not on what was in memory.
        MatchStore::Environment env = box.environment();
        env.settings = box.settingsFromDisk();
        MatchStore restarted(env);
        EXPECT_EQ(restarted.hiddenCompetitionIDs(), c.expected);
    }
}

// An INI file keeps a bool as text, so a stored true comes back as the string "true" and must
// count, while "yes" must not.
TEST(MatchStoreSettings, ValuesOfAnotherTypeCountAsAbsent)
{
    struct Case {
        const char* name;
        QVariant pinned;
        QVariant hidden;
        QVariant defaultID;
        bool expectPinned;
        QSet<QString> expectHidden;
        const char* expectSelected;
    };
    // The wrong default holds two ids on purpose: a list of one would read back as a plain string
    // and pass for a proper id.
    const QList<Case> cases{
        {"typed values", true, QStringList{"eng.1", "ger.1"}, "esp.1", true, {"eng.1", "ger.1"}, "esp.1"},
        {"other types", "yes", QVariantMap{{"eng.1", 1}}, QStringList{"esp.1", "ita.1"}, false, {}, "eng.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        {
            // Settings are written when this object goes out of scope, before the store's own
            // settings object opens the file.
            QSettings settings(box.settingsPath, QSettings::IniFormat);
            settings.setValue("widgetPinned", c.pinned);
            settings.setValue("hiddenCompetitionIDs", c.hidden);
            if (c.defaultID.isValid())
                settings.setValue("defaultCompetitionID", c.defaultID);
        }
        MatchStore::Environment env = box.environment();
        env.settings = box.settingsFromDisk();
        MatchStore store(env);
        EXPECT_EQ(store.isPinned(), c.expectPinned);
        EXPECT_EQ(store.hiddenCompetitionIDs(), c.expectHidden);
        EXPECT_EQ(store.selectedID(), text(c.expectSelected));
    }
}

// Setting the pin is not skipped when the value stays the same: both calls below write, emit the
// signal and run the callback, in each case with the file already written.
TEST(MatchStoreSettings, EveryPinAssignmentWritesFirstThenCallsBack)
{
    Sandbox::Sandbox box;
    {
        QSettings settings(box.settingsPath, QSettings::IniFormat);
        settings.setValue("widgetPinned", true);
    }
    const QByteArray before = FileBytes::read(box.settingsPath);
    auto store = box.store();
    EXPECT_TRUE(store->isPinned());
    EXPECT_EQ(FileBytes::read(box.settingsPath), before); // the observer does not run while constructing

    QList<bool> calls;
    QList<QByteArray> fileAtCall;
    store->setOnPinChanged([&](bool pinned) {
        calls << pinned;
        // Reads the file from inside the callback, which is how the test sees that writing came
        // first. After the second call it must already hold false.
        fileAtCall << FileBytes::read(box.settingsPath);
    });
    SignalCount changed(store.get(), &MatchStore::isPinnedChanged);
    store->setPinned(true); // the same value
    store->setPinned(false);
    EXPECT_EQ(calls, (QList<bool>{true, false}));
    EXPECT_EQ(changed.count(), 2);
    // Stops the test here if a call is missing, since the next line reads index 1.
    ASSERT_EQ(fileAtCall.size(), 2);
    EXPECT_TRUE(fileAtCall[1].contains("widgetPinned=false"));

    MatchStore::Environment env = box.environment();
    env.settings = box.settingsFromDisk();
    EXPECT_FALSE(MatchStore(env).isPinned());
}

// Hiding the selected competition selects the first visible one, and hiding the default stores
// that same one as the new default. Showing a competition again brings neither of them back.
TEST(MatchStoreSettings, HidingMovesTheSelectionAndTheDefaultShowingNeverDoes)
{
    Sandbox::Sandbox box;
    auto store = box.store();
    ASSERT_EQ(store->selectedID(), text("eng.1"));
    SignalCount selection(store.get(), &MatchStore::selectedIDChanged);

    // One call has to do both, as eng.1 is selected and also the default while nothing is stored.
    // The selection signal still fires just once.
    store->setCompetitionVisible(competition("eng.1"), false); // selected and the implicit default
    const QString first = store->visibleCompetitions().first().id;
    EXPECT_NE(first, "eng.1");
    EXPECT_EQ(store->selectedID(), first);
    EXPECT_EQ(selection.count(), 1);
    {
        QSettings stored(box.settingsPath, QSettings::IniFormat);
        EXPECT_EQ(stored.value("defaultCompetitionID").toString(), first);
    }

    store->setCompetitionVisible(competition("eng.1"), true);
    EXPECT_EQ(store->selectedID(), first);
    EXPECT_EQ(selection.count(), 1);
    {
        QSettings stored(box.settingsPath, QSettings::IniFormat);
        EXPECT_EQ(stored.value("defaultCompetitionID").toString(), first);
    }

    // Hiding a competition that is neither selected nor the default touches neither.
    store->setCompetitionVisible(competition("ger.1"), false);
    EXPECT_EQ(selection.count(), 1);
}

// Hiding is refused when it would leave nothing visible. The refusal is complete: no signal, no
// write, and the competition stays shown.
TEST(MatchStoreSettings, TheLastVisibleCompetitionCannotBeHidden)
{
    Sandbox::Sandbox box;
    const QList<Competition> active = Catalog::active(2026);
    QStringList allButOne;
    for (const Competition& c : active) {
        if (c.id != "esp.1")
            allButOne << c.id;
    }
    // An id the catalogue does not know must not count as a competition, and must not be lost when
    // the hidden set is written again.
    allButOne << "not.in.catalogue";
    {
        QSettings settings(box.settingsPath, QSettings::IniFormat);
        settings.setValue("hiddenCompetitionIDs", allButOne);
    }
    auto store = box.store();
    // No default is stored and eng.1 is hidden, so the selection falls to the one competition
    // left.
    EXPECT_EQ(store->selectedID(), text("esp.1"));
    const QByteArray before = FileBytes::read(box.settingsPath);
    SignalCount hidden(store.get(), &MatchStore::hiddenCompetitionIDsChanged);
    SignalCount selection(store.get(), &MatchStore::selectedIDChanged);

    store->setCompetitionVisible(competition("esp.1"), false);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(FileBytes::read(box.settingsPath), before);
    EXPECT_EQ(store->visibleCompetitions().size(), 1);

    // The unknown id travels along with every change and goes only with show all.
    store->setCompetitionVisible(competition("ger.1"), true);
    EXPECT_TRUE(store->hiddenCompetitionIDs().contains("not.in.catalogue"));
    {
        QSettings stored(box.settingsPath, QSettings::IniFormat);
        EXPECT_TRUE(stored.value("hiddenCompetitionIDs").toStringList().contains("not.in.catalogue"));
    }
    store->showAllCompetitions();
    EXPECT_TRUE(store->hiddenCompetitionIDs().isEmpty());
    EXPECT_EQ(store->visibleCompetitions().size(), active.size());
}

// Stored settings can hide everything even though setCompetitionVisible refuses to. The selection
// then ignores the hidden set: the stored default if it is active this year, otherwise eng.1.
TEST(MatchStoreSettings, EverythingHiddenStillSelectsAnActiveCompetition)
{
    struct Case {
        const char* name;
        QVariant defaultID;
        const char* expected;
    };
    const QList<Case> cases{
        {"the stored default", "ita.1", "ita.1"},
        {"eng.1 when the default is no active competition", "fifa.world.unknown", "eng.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        QStringList all;
        for (const Competition& competition : Catalog::active(2026))
            all << competition.id;
        {
            QSettings settings(box.settingsPath, QSettings::IniFormat);
            settings.setValue("hiddenCompetitionIDs", all);
            settings.setValue("defaultCompetitionID", c.defaultID);
        }
        auto store = box.store();
        EXPECT_TRUE(store->visibleCompetitions().isEmpty());
        EXPECT_EQ(store->selectedID(), text(c.expected));
    }
}

// Choosing the competition that is already selected still emits selectedIDChanged and still writes
// the default, which until then was merely implied.
TEST(MatchStoreSettings, SetDefaultWritesAndReassignsEvenWhenAlreadySelected)
{
    Sandbox::Sandbox box;
    auto store = box.store();
    SignalCount selection(store.get(), &MatchStore::selectedIDChanged);
    store->setDefaultCompetition(competition("eng.1"));
    EXPECT_EQ(selection.count(), 1);
    QSettings stored(box.settingsPath, QSettings::IniFormat);
    EXPECT_EQ(stored.value("defaultCompetitionID").toString(), "eng.1");
}

// ---- refresh ----

namespace {

// Answers every eng.1 month with one match of that month, kicking off on its 10th.
void answerMonths(Server& server, const QString& leagueID, const QStringList& keys, int status = 200)
{
    // Each key must be a valid month, as the parsed value is used unchecked. The match is named
    // after league and month, for example eng.1-202603, so the expected lists can tell the months
    // apart.
    for (const QString& key : keys) {
        const std::optional<YearMonth> month = YearMonth::fromKey(key);
        const double kickOff = *LocalCalendar::seconds(QDate(int(month->year), int(month->month), 10));
        const QByteArray body = scoreboard(QJsonArray{event(leagueID + "-" + key, kickOff)});
        server.route(monthRoute(leagueID, key),
                     status == 200 ? Server::Response::json(body) : Server::Response::withStatus(status));
    }
}

// Month requests run side by side and may reach the server in another order, so lists of requests
// are compared sorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// A month is fetched when its file is missing, unreadable as a month, too old, or stamped more
// than a minute ahead of the clock. The age limits are 604,800 seconds for the past month, 900 for
// the current and 43,200 for the coming one, and a file exactly at its limit is already stale.
TEST(MatchStoreRefresh, FetchesOnlyTheMonthsWhoseFilesAreNotFresh)
{
    struct Age {
        std::optional<double> age; // none: no file
        QString yearMonth = {};    // the file's own month text when it differs from its name
    };
    struct Case {
        const char* name;
        bool force;
        Age february, march, april;
        QStringList expected;
    };
    // In the last case the file named 202602 is 100,000 seconds old. By its name it would be fresh
    // (under 604,800), but the text inside says 202604, whose limit is 43,200, so it is fetched
    // again.
    const QList<Case> cases{
        {"just fresh", false, {604'799}, {899}, {43'199}, {}},
        {"just stale", false, {604'800}, {900}, {43'200}, {"202602", "202603", "202604"}},
        {"forced: the current month only", true, {10}, {10}, {10}, {"202603"}},
        {"missing, stamped a minute ahead, bad month text",
         false,
         {},
         {-60},
         {10, "20264"},
         {"202602", "202604"}},
        // Written while the clock was ahead, and the clock has been put right since.
        {"stamped further ahead", false, {-3600}, {-61}, {-30 * kDay}, {"202602", "202603", "202604"}},
        {"the age limit follows the month inside the file",
         false,
         {100'000, "202604"},
         {10},
         {10},
         {"202602"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        answerMonths(box.server, "eng.1", {"202602", "202603", "202604"});
        const QList<std::pair<QString, Age>> files{
            {"202602", c.february}, {"202603", c.march}, {"202604", c.april}};
        for (const auto& [key, age] : files) {
            if (!age.age)
                continue;
            box.writeMonth("eng.1", key, kNow - *age.age, {match("cached-" + key, "eng.1", kNow - kDay)});
            if (!age.yearMonth.isEmpty()) {
                QByteArray bytes = FileBytes::read(box.monthFile("eng.1", key));
                // This matches the compact JSON the cache writes, with no space after the colon.
                // The file keeps its name, and just the month text inside changes.
                bytes.replace("\"yearMonth\":\"" + key.toUtf8() + "\"",
                              "\"yearMonth\":\"" + age.yearMonth.toUtf8() + "\"");
                FileBytes::write(box.monthFile("eng.1", key), bytes);
            }
        }
        auto store = box.store();
        const std::optional<double> loadedAt = store->lastUpdated();
        // Half a second keeps every case on its side of the limit: 899 becomes 899.5, still under
        // 900, and a stamp 61 seconds ahead becomes 60.5, still more than a minute.
        box.clock = kNow + 0.5; // the refresh reads the clock again
        refreshAndSettle(*store, c.force);
        EXPECT_EQ(sorted(box.monthRequests()), c.expected);
        EXPECT_LE(box.monthsPeak, 3);
        EXPECT_EQ(store->errorMessage(), std::nullopt);
        EXPECT_EQ(store->now(), kNow + 0.5);
        for (const QString& key : c.expected) {
            const std::optional<CachedMonth> file = MatchCache(box.cacheDir()).load("eng.1", key);
            ASSERT_TRUE(file);
            // The fetched month is saved under its proper key, which also repairs files whose
            // inner month text was wrong.
            EXPECT_EQ(file->yearMonth, key);
            EXPECT_EQ(file->fetchedAt, kNow + 0.5);
            EXPECT_EQ(ids(file->matches), QStringList{"eng.1-" + key});
        }
        // With nothing fetched, lastUpdated keeps the value from loading; a refresh that had
        // nothing to do does not count as an update.
        EXPECT_EQ(store->lastUpdated(), c.expected.isEmpty() ? loadedAt : std::optional<double>(kNow + 0.5));
    }
}

// A month that was fetched replaces its matches, a failed one falls back to its file, and months
// outside the plan stay as they are in memory. lastUpdated moves to the refresh's clock as soon as
// one month succeeds.
TEST(MatchStoreRefresh, MergesMonthsAndReportsTheOutcome)
{
    const double feb20 = *LocalCalendar::seconds(QDate(2026, 2, 20));
    const double mar12 = *LocalCalendar::seconds(QDate(2026, 3, 12));
    const double apr20 = *LocalCalendar::seconds(QDate(2026, 4, 20));
    const double jan20 = *LocalCalendar::seconds(QDate(2026, 1, 20));
    using Setup = std::function<void(Sandbox::Sandbox&)>;
    struct Case {
        const char* name;
        bool force;
        QMap<QString, int> status; // 200: one match of the month; 204: no events; else that status
        Setup beforeStart;
        Setup beforeRefresh;
        QStringList expected;
        const char* error;
        std::optional<double> lastUpdated; // kNow + 1 is the refresh's clock
        QString untouchedFile;             // a month file that must stay byte for byte
    };
    const Setup nothing = [](Sandbox::Sandbox&) {};
    const QList<Case> cases{
        {"every month fails and nothing is cached",
         false,
         {{"202602", 500}, {"202603", 500}, {"202604", 500}},
         nothing,
         nothing,
         {},
         kNothing,
         std::nullopt,
         {}},
        {"every month fails but another competition is cached",
         false,
         {{"202602", 500}, {"202603", 500}, {"202604", 500}},
         [&](Sandbox::Sandbox& box) {
             box.writeMonth("esp.1", "202603", kNow - 5000, {match("e1", "esp.1", kNow + 3600)});
         },
         nothing,
         {"e1"},
         kPartial,
         kNow - 5000,
         {}},
        {"a failed month uses its file of any age",
         false,
         {{"202602", 500}, {"202603", 200}, {"202604", 200}},
         [&](Sandbox::Sandbox& box) {
             // Twenty days is past the seven day limit, so the month is requested. After the
             // failure its old file is used all the same and must not be rewritten.
             box.writeMonth("eng.1", "202602", kNow - 20 * kDay, {match("old", "eng.1", feb20)});
         },
         nothing,
         {"old", "eng.1-202603", "eng.1-202604"},
         kPartial,
         kNow + 1,
         "eng.1_202602.json"},
        {"an empty month is a success and empties its file",
         true,
         {{"202603", 204}},
         [&](Sandbox::Sandbox& box) {
             box.writeMonth("eng.1", "202602", kNow - 10, {match("f", "eng.1", feb20)});
             // All three files are ten seconds old, so it is the force flag that gets 202603
             // requested. Its empty answer removes m1, while f and a stay.
             box.writeMonth("eng.1", "202603", kNow - 10, {match("m1", "eng.1", mar12)});
             box.writeMonth("eng.1", "202604", kNow - 10, {match("a", "eng.1", apr20)});
         },
         nothing,
         {"f", "a"},
         nullptr,
         kNow + 1,
         {}},
        {"a failed month without a file loses its matches; other months and competitions stay",
         false,
         {{"202602", 500}, {"202603", 500}, {"202604", 500}},
         [&](Sandbox::Sandbox& box) {
             box.writeMonth("eng.1", "202603", kNow - 10, {match("m1", "eng.1", mar12)});
             // January is not among the months fetched for March, so its match stays although the
             // requests of its competition fail.
             box.writeMonth("eng.1", "202601", kNow - 100, {match("jan", "eng.1", jan20)});
             box.writeMonth("esp.1", "202603", kNow - 200, {match("e1", "esp.1", kNow + 3600)});
         },
         [&](Sandbox::Sandbox& box) {
             // By now the store has m1 in memory. Without the file the month counts as missing, is
             // requested and fails, and m1 goes: the fallback is the file, not the matches already
             // shown.
             QFile::remove(box.monthFile("eng.1", "202603"));
             // A newer file does not move lastUpdated when nothing succeeded.
             box.writeMonth("ita.1", "202603", kNow, {});
         },
         {"jan", "e1"},
         kPartial,
         kNow - 10,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        for (auto it = c.status.begin(); it != c.status.end(); ++it) {
            // 204 is a marker of this table, not the status sent: the server answers with a normal
            // scoreboard that has no events.
            if (it.value() == 204)
                box.server.route(monthRoute("eng.1", it.key()), Server::Response::json(scoreboard({})));
            else
                answerMonths(box.server, "eng.1", {it.key()}, it.value());
        }
        // Files written here are read by the constructor; those changed by beforeRefresh, after
        // the store exists, can be noticed by the refresh alone.
        c.beforeStart(box);
        auto store = box.store();
        c.beforeRefresh(box);
        const QByteArray untouched = c.untouchedFile.isEmpty()
                                         ? QByteArray()
                                         : FileBytes::read(box.cacheDir() + "/" + c.untouchedFile);
        box.clock = kNow + 1;
        refreshAndSettle(*store, c.force);

        EXPECT_EQ(sorted(box.monthRequests()), sorted(c.status.keys()));
        EXPECT_EQ(ids(store->matches()), c.expected);
        EXPECT_EQ(store->errorMessage(), c.error ? text(c.error) : std::nullopt);
        EXPECT_EQ(store->lastUpdated(), c.lastUpdated);
        EXPECT_FALSE(store->isLoading());
        // Holds even when every request failed and nothing is shown: a finished refresh counts as
        // a load.
        EXPECT_TRUE(store->hasLoadedOnce());
        if (!c.untouchedFile.isEmpty()) {
            EXPECT_EQ(FileBytes::read(box.cacheDir() + "/" + c.untouchedFile), untouched);
        }
        for (auto it = c.status.begin(); it != c.status.end(); ++it) {
            const std::optional<CachedMonth> file = MatchCache(box.cacheDir()).load("eng.1", it.key());
            // An empty month is saved with the new fetch time, so it counts as fresh and is not
            // asked for again at once.
            if (it.value() == 204) {
                ASSERT_TRUE(file);
                EXPECT_TRUE(file->matches.isEmpty());
                EXPECT_EQ(file->fetchedAt, kNow + 1);
            }
        }
    }
}

// Without a selection there are no months to fetch, but the refresh still applies the window to
// the matches in memory.
TEST(MatchStoreRefresh, NothingSelectedFetchesNothingAndRefiltersMemory)
{
    Sandbox::Sandbox box;
    // Exactly 400 days before kNow, the last moment still inside. When the clock moves on one
    // second the match falls out.
    const double edge = kNow - 34'560'000;
    box.writeMonth("esp.1", "202502", kNow - 300, {match("edge", "esp.1", edge), match("e1", "esp.1", kNow)});
    auto store = box.store();
    ASSERT_EQ(ids(store->matches()), (QStringList{"edge", "e1"}));
    store->setSelectedID(std::nullopt);
    box.clock = kNow + 1;
    refreshAndSettle(*store);
    EXPECT_TRUE(box.monthRequests().isEmpty());
    EXPECT_EQ(ids(store->matches()), QStringList{"e1"});
    EXPECT_EQ(store->errorMessage(), std::nullopt);
    EXPECT_EQ(store->lastUpdated(), kNow - 300);
    EXPECT_TRUE(store->hasLoadedOnce());
    EXPECT_EQ(store->selectedID(), text("eng.1")); // chosen again after the merge
}

// The refresh fetches for the selection as it stands when it begins, and corrects that selection
// once the matches are merged.
TEST(MatchStoreRefresh, AHiddenOrUnknownSelectionIsReplacedAfterTheMerge)
{
    for (const char* id : {"ger.1", "not.in.catalogue"}) {
        SCOPED_TRACE(id);
        Sandbox::Sandbox box;
        box.server.setFallback([](const Server::Request&) { return Server::Response::json(scoreboard({})); });
        auto store = box.store();
        store->setCompetitionVisible(competition("ger.1"), false);
        // Set after hiding, because hiding a selected competition would move the selection away.
        // Setting an id directly accepts a hidden or unknown one.
        store->setSelectedID(QString::fromLatin1(id));
        refreshAndSettle(*store);
        // A hidden selection is still fetched; an unknown one fetches nothing.
        EXPECT_EQ(box.monthRequests().size(), std::string(id) == "ger.1" ? 3 : 0);
        EXPECT_EQ(store->selectedID(), text("eng.1"));
    }
}

// Four planned months against a limit of three show both halves of the rule: the fourth waits
// while three are open, and starts when one of them ends.
TEST(MatchStoreRefresh, AtMostThreeMonthRequestsAreInFlightAndTheNextStartsAsOneEnds)
{
    Sandbox::Sandbox box;
    box.clock = 1804680000; // 2027-03-10: the Africa Cup plans 202701, 202702, 202706, 202707
    box.server.route(monthPath("caf.nations"), Server::Response::held(scoreboard({})));
    auto store = box.store();
    store->setSelectedID(QStringLiteral("caf.nations"));
    ClientTraffic traffic;
    auto running = store->refresh(false);

    ASSERT_TRUE(waitUntil([&] { return box.monthRequests().size() == 3; }, kPatience));
    // Every answer is held, so nothing ended that could let a fourth start.
    settle();
    EXPECT_EQ(traffic.made(), 3);
    EXPECT_EQ(sorted(box.monthRequests()), (QStringList{"202701", "202702", "202706"}));
    ASSERT_TRUE(box.server.releaseOne(monthPath("caf.nations")));
    ASSERT_TRUE(waitUntil([&] { return box.monthRequests().size() == 4; }, kPatience));
    EXPECT_EQ(box.monthRequests().last(), "202707");
    // One answered and one begun leaves three open again.
    EXPECT_EQ(box.monthsOpen, 3);
    // The refresh moves on only while events are processed, so the loop releases answers and turns
    // the event loop by turns until the task is ready.
    while (!running.isReady()) {
        box.server.releaseHeld();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(box.monthsPeak, 3);
    EXPECT_EQ(store->errorMessage(), std::nullopt);
}

// A refresh called while another runs returns at once and leaves a note to run again. Five such
// calls, three of them forced, lead to a single follow-up without force.
TEST(MatchStoreRefresh, CallsDuringARefreshFoldIntoOneUnforcedFollowUp)
{
    Sandbox::Sandbox box;
    const QByteArray empty = scoreboard({});
    // This month fails in both runs, so it has no file and stays due. The other two succeed in the
    // first run and are fresh by the second, which makes 202602 the single fourth request.
    box.server.routeSequence(monthRoute("eng.1", "202602"),
                             {Server::Response::held(empty, 500), Server::Response::withStatus(500)});
    box.server.route(monthRoute("eng.1", "202603"), Server::Response::held(empty));
    box.server.route(monthRoute("eng.1", "202604"), Server::Response::held(empty));
    auto store = box.store();
    SignalCount finished(store.get(), &MatchStore::refreshFinished);
    SignalCount loading(store.get(), &MatchStore::isLoadingChanged);
    SignalCount probes(store.get(), &MatchStore::seasonStartDatesChanged);

    auto first = store->refresh(false);
    ASSERT_TRUE(waitUntil([&] { return box.monthRequests().size() == 3; }, kPatience));
    for (int i = 0; i < 3; ++i) {
        auto folded = store->refresh(true);
        // A folded call does not wait for the running refresh; its task is complete when it
        // returns.
        EXPECT_TRUE(folded.isReady());
    }
    store->manualRefresh();
    store->selectionDidChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(loading.count(), 1); // a folded call changes nothing
    EXPECT_EQ(box.monthRequests().size(), 3);

    box.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, kPatience));
    // The follow-up is unforced: the fresh current month is not fetched again.
    const QStringList requested = box.monthRequests();
    ASSERT_EQ(requested.size(), 4);
    EXPECT_EQ(sorted(requested.mid(0, 3)), (QStringList{"202602", "202603", "202604"}));
    EXPECT_EQ(requested[3], "202602");
    // A third run would be queued by the end of the second: let it start, if there is one.
    settle();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(store->isLoading());
    // The two successful months are empty, so one failed month is enough for the message that
    // there is nothing to show.
    EXPECT_EQ(store->errorMessage(), text(kNothing));

    // Both runs failed, yet the flags are clear: the next call runs instead of folding.
    QCoro::waitFor(store->refresh(false));
    EXPECT_EQ(finished.count(), 3);
    EXPECT_FALSE(store->isLoading());
    // Each of the three runs is followed by its own probe, and these may end after the refresh
    // itself has finished.
    EXPECT_TRUE(waitUntil([&] { return probes.count() == 3; }, kPatience));
}

// Probe requests carry limit=1, which lets the server hold them while it answers the months. The
// refresh must finish and clear isLoading with the probes still open.
TEST(MatchStoreRefresh, TheSeasonStartProbeRunsAfterTheRefreshWithoutHoldingIt)
{
    Sandbox::Sandbox box;
    box.server.setFallback([](const Server::Request& request) {
        if (request.queryValue("limit") == "1")
            return Server::Response::held(R"({"events":[{"date":"2025-08-15T19:00Z"}]})");
        return Server::Response::json(scoreboard({}));
    });
    auto store = box.store();
    SignalCount published(store.get(), &MatchStore::seasonStartDatesChanged);
    QCoro::waitFor(store->refresh(false));
    EXPECT_FALSE(store->isLoading());
    ASSERT_TRUE(waitUntil([&] { return box.server.heldCount() == 4; }, kPatience));
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(store->isLoading());

    // The probes go out in batches, so a single release would not be enough: each check frees
    // those now waiting, and the next ones follow until the result is published.
    ASSERT_TRUE(waitUntil(
        [&] {
            box.server.releaseHeld();
            return published.count() == 1;
        },
        kPatience));
    // 2025-08-15 at 19:00 UTC in seconds, stored under the season year 2025 although the clock is
    // in 2026.
    EXPECT_EQ(store->seasonStartDates().value("eng.1-2025"), 1755284400);
    EXPECT_TRUE(QFile::exists(box.cacheDir() + "/SeasonStarts.json"));
    // Every active competition got one request per month until its first date.
    EXPECT_EQ(box.probeRequests().size(), Catalog::active(2026).size());
}

// The task outlives its store. Once answered it must still come to an end, but without saving a
// month, changing the store or starting the follow-up.
TEST(MatchStoreRefresh, AStoreDestroyedDuringARefreshIsNeverTouchedAgain)
{
    Sandbox::Sandbox box;
    box.server.route(monthPath("eng.1"), Server::Response::held(scoreboard({})));
    auto store = box.store();
    auto running = store->refresh(false);
    store->manualRefresh(); // folded into a follow-up that must never start
    ASSERT_TRUE(waitUntil([&] { return box.monthRequests().size() == 3; }, kPatience));
    store.reset();
    box.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.isReady(); }, kPatience));
    // Gives a follow-up that had been queued the chance to start, so that the unchanged count of
    // three requests means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(box.monthFile("eng.1", "202603")));
    EXPECT_EQ(box.monthRequests().size(), 3);
}
