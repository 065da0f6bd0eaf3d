// What the detail-loading task asks of the stores for each mode, and how a cancelled run
// stops between its loads.
#include "MainViewTesting.h"
#include "model/Catalog.h"
#include "modes/ModeTable.h"

using namespace MainViewTesting;

namespace {

// 2025-03-10 12:00 UTC: eng.1 is still in the season that started in 2024.
constexpr double kMarch = 1741608000;

// Builds the task's input for one table row. A null league leaves the competition unset, which is
// how the cases express that nothing is selected; visible then supplies the ids for news.
DetailTask::Request request(DetailMode mode, const char* league, double now = kNow, QStringList visible = {})
{
    DetailTask::Request r;
    r.mode = mode;
    if (league) {
        const Competition* c = Catalog::byID(QString::fromLatin1(league));
        // A fatal ASSERT cannot be used in a function that returns a value, so an unknown id is
        // recorded as a failure and the check below avoids dereferencing null.
        EXPECT_NE(c, nullptr) << league;
        if (c)
            r.competition = *c;
    }
    r.visibleIDs = std::move(visible);
    r.now = now;
    return r;
}

} // namespace

// Each row gives a request, the tables that exist once the standings have loaded, and the complete
// list of calls expected in order, so an extra, missing or swapped load fails the row.
TEST(DetailTask, AsksTheLoadsOfEachMode)
{
    const QList<StandingGroup> twoGroups{group(QStringLiteral("A"), QStringLiteral("a"), 4),
                                         group(QStringLiteral("B"), QStringLiteral("b"), 4)};
    // The same prefix as the first group yields the ids a1 and a2 again, so the club list becomes
    // a1,a2,a1,a2 and shows whether duplicates are kept.
    StandingGroup overlapping = group(QStringLiteral("C"), QStringLiteral("a"), 2);
    const QList<StandingGroup> sharedClub{group(QStringLiteral("A"), QStringLiteral("a"), 2), overlapping};
    // Deliberately not alphabetical: sorting the ids would put eng.1 first and fail the last news
    // case.
    const QStringList visible{QStringLiteral("fifa.world"), QStringLiteral("eng.1"), QStringLiteral("esp.1")};

    const struct {
        const char* label;
        DetailTask::Request request;
        QList<StandingGroup> groups;
        QStringList expected;
    } cases[] = {
        {"match modes load nothing", request(DetailMode::fixtures, "eng.1"), twoGroups, {}},
        {"results", request(DetailMode::results, "eng.1"), twoGroups, {}},
        {"prediction", request(DetailMode::prediction, "eng.1"), twoGroups, {}},
        {"odds", request(DetailMode::odds, "eng.1"), twoGroups, {}},
        {"standings", request(DetailMode::standings, "eng.1"), twoGroups, {"standings eng.1 2025"}},
        {"season year, not calendar year",
         request(DetailMode::standings, "eng.1", kMarch),
         {},
         {"standings eng.1 2024"}},
        {"tournament season is the calendar year",
         request(DetailMode::standings, "fifa.world", kMarch),
         {},
         {"standings fifa.world 2025"}},
        {"team: standings first, then the clubs group by group",
         request(DetailMode::team, "eng.1"),
         twoGroups,
         {"standings eng.1 2025", "teamStats eng.1 2025 a1,a2,a3,a4,b1,b2,b3,b4"}},
        {"team: a club in two groups is asked twice",
         request(DetailMode::team, "eng.1"),
         sharedClub,
         {"standings eng.1 2025", "teamStats eng.1 2025 a1,a2,a1,a2"}},
        {"team: no tables, no statistics", request(DetailMode::team, "eng.1"), {}, {"standings eng.1 2025"}},
        {"players: standings first, even when empty",
         request(DetailMode::players, "eng.1"),
         {},
         {"standings eng.1 2025", "players eng.1 2025"}},
        {"nothing selected: no detail loads",
         request(DetailMode::standings, nullptr, kNow, visible),
         twoGroups,
         {}},
        {"nothing selected: team loads nothing",
         request(DetailMode::team, nullptr, kNow, visible),
         twoGroups,
         {}},
        {"news of the selection alone",
         request(DetailMode::news, "eng.1", kNow, visible),
         {},
         {"news eng.1"}},
        {"news of every visible competition, in display order",
         request(DetailMode::news, nullptr, kNow, visible),
         {},
         {"news fifa.world,eng.1,esp.1"}},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each row keeps calls and tables from leaking into the next one.
        RecordedLoads recorded;
        // The tables appear only when the standings load ends. For two groups of four, reading
        // them earlier would give no clubs, and the teamStats call with a1 to b4 would be missing.
        recorded.setGroupsAfterStandings(c.groups);
        // Nothing is held, so the recorded loads finish without suspending and the calls can be
        // compared as soon as run() returns.
        DetailTask::run(c.request, recorded.loads(), CancelToken::create());
        EXPECT_EQ(recorded.calls(), c.expected) << c.label;
    }
}

// Team and players are the modes with a second load after the standings, so they are the ones
// where a cancelled run has something left to stop.
TEST(DetailTask, CancelledRunStartsNoFurtherLoad)
{
    for (const DetailMode mode : {DetailMode::team, DetailMode::players}) {
        RecordedLoads recorded;
        // The store shows its cached tables while the fetch runs; they stay when it is cancelled.
        recorded.setShownGroups({group(QStringLiteral("A"), QStringLiteral("a"), 4)});
        // The standings load now suspends inside the recorder, leaving the run paused between its
        // first and second load.
        recorded.setHeld(true);
        const CancelToken cancel = CancelToken::create();
        DetailTask::run(request(mode, "eng.1"), recorded.loads(), cancel);
        ASSERT_EQ(recorded.calls(), QStringList{"standings eng.1 2025"});
        // releaseOne() does nothing when no load is waiting, so without this check the test could
        // pass although no late answer ever arrived.
        ASSERT_EQ(recorded.waiting(), 1);

        // The key changed while the standings were on their way; their late answer arrives.
        cancel.cancel();
        // Resumes the paused load in place. The cached clubs a1 to a4 are still available, so
        // missing tables cannot explain an absent teamStats call; only the cancelled token can.
        recorded.releaseOne();
        EXPECT_EQ(recorded.calls(), QStringList{"standings eng.1 2025"})
            << ModeTable::spec(mode).raw.toStdString();
    }
}

// Counterpart of the cancelled case: the same pause without a cancel must lead to the second load,
// which shows that holding alone does not end the run.
TEST(DetailTask, UncancelledRunGoesOnWhenTheStandingsArrive)
{
    RecordedLoads recorded;
    recorded.setGroupsAfterStandings({group(QStringLiteral("A"), QStringLiteral("a"), 2)});
    recorded.setHeld(true);
    DetailTask::run(request(DetailMode::team, "eng.1"), recorded.loads(), CancelToken::create());
    // While the standings wait, no statistics call may have been made; the club ids are not known
    // yet.
    EXPECT_EQ(recorded.calls().size(), 1);
    // Finishing the standings publishes a1 and a2, and the run goes straight on to teamStats,
    // which is recorded and then waits too because holding is still on.
    recorded.releaseOne();
    EXPECT_EQ(recorded.calls(), (QStringList{"standings eng.1 2025", "teamStats eng.1 2025 a1,a2"}));
    // Lets the statistics load finish. The recorder keeps plain coroutine handles, which do not
    // destroy a suspended coroutine when they go away.
    recorded.releaseOne();
}
