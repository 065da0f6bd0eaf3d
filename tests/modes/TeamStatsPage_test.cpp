// The team statistics mode over real standings and statistics stores: standings recordings
// from the fake server, statistics from hand-made documents in the service's shape (there is
// no recording of them). The three states and their order, the empty state's explanation,
// tables that follow the standings groups, rows without a line, the note, the reload button.
#include "TablesTesting.h"
#include "mainview/ContentView.h"
#include "modes/GroupedTables.h"
#include "modes/LoadingBlock.h"
#include "modes/ModeEmpty.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "modes/StatsTable.h"
#include "modes/TeamStatsPage.h"
#include "ui/Separator.h"
#include "ui/StatsRowView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QLayout>
#include <QTest>

using namespace TablesTesting;
using State = TeamStatsPage::State;

namespace {

// Both names are read below standings/ by recording(). The season in them has no bearing on the
// route, since standingsPath() carries none, so a 2024-25 table answers a load for kSeason.
const QString kEngFile = QStringLiteral("eng.1_2024-25_standings_final.json");
const QString kUclFile = QStringLiteral("uefa.champions_2024-25_standings_league-phase.json");
// Everton, who get no statistics line in these tests.
const QString kWithoutLine = QStringLiteral("368");

// The cast is unchecked: it holds as long as the page fills its groups with StatsTable. The
// pointers are a snapshot, so fetch the list again after a change that may rebuild the tables.
QList<StatsTable*> tablesOf(const TeamStatsPage& page)
{
    QList<StatsTable*> out;
    for (RowTable* table : page.groups()->tables())
        out << static_cast<StatsTable*>(table);
    return out;
}

QStringList visibleTitles(const TeamStatsPage& page)
{
    QStringList out;
    for (const TextLabel* title : page.groups()->titles()) {
        // isHidden() looks at the title's own flag, so a title does not drop out merely because a
        // parent widget is not on screen.
        if (!title->isHidden())
            out << title->text();
    }
    return out;
}

// Club "n" of a hand-made group scores n goals in 10 matches at 1.0 expected goals a match.
std::optional<ClubStats> byNumber(const QString& id)
{
    ClubStats s;
    // mid(1) drops the one-letter group prefix, so "A3" gives 3 goals. The remaining fields keep
    // their defaults, and with 10 appearances the difference column comes to n - 10.
    s.goals = id.mid(1).toInt();
    s.xg = 1.0;
    return s;
}

} // namespace

// The base class owns the server, the match store and both data stores. Each test decides when to
// build the page, so that routes, a selection or cached tables can be in place first, while the
// loads then run with the page already watching.
class TeamStatsPageTest : public TablesTest {
protected:
    void makePage()
    {
        page = std::make_unique<TeamStatsPage>(*store, teamStats, standings);
        page->resize(303, 600);
        // The page has to be shown, because isVisible() is false for a child of a window that is
        // not.
        page->show();
        settle();
    }

    // The recorded Premier League table, and statistics for every club but one.
    void servePremierLeague()
    {
        serveStandings(QStringLiteral("eng.1"), kEngFile);
        serveStats([](const QString& id) -> std::optional<ClubStats> {
            // serveStats() turns nullopt into a 404, so this club gets no line while its row stays
            // in the standings: 20 rows, 19 lines.
            if (id == kWithoutLine)
                return std::nullopt;
            return ClubStats{};
        });
    }

    // Declared in the derived class, so it is destroyed before the stores it was built on, which
    // belong to the base.
    std::unique_ptr<TeamStatsPage> page;
};

TEST(TeamStatsPage, EmptySubtitleOrder)
{
    const std::optional<QString> none;
    // The first argument is the statistics text and wins when both are set. The standings text
    // comes next, and the fixed sentence stands in when neither is there.
    EXPECT_EQ(TeamStatsPage::emptySubtitle(u"该赛事暂未提供球队数据"_qs, u"该赛事暂无积分榜数据"_qs),
              u"该赛事暂未提供球队数据"_qs);
    EXPECT_EQ(TeamStatsPage::emptySubtitle(none, u"该赛事暂无积分榜数据"_qs), u"该赛事暂无积分榜数据"_qs);
    EXPECT_EQ(TeamStatsPage::emptySubtitle(none, none), u"该赛事暂未提供 xG、射门等数据"_qs);
}

TEST_F(TeamStatsPageTest, StatesFollowBothStoresInTheirOrder)
{
    // One page lives through the whole test, so the states below come from what the stores do
    // after it was built. The steps depend on one another: the standings loaded first supply the
    // club ids for the later statistics loads.
    makePage();
    EXPECT_EQ(page->state(), State::empty);
    EXPECT_EQ(page->emptyState()->icon(), QStringLiteral("chart.bar.xaxis"));
    EXPECT_EQ(page->emptyState()->title(), QStringLiteral("暂无球队数据"));
    // Neither store has been asked for anything yet, so there is no text from either and the fixed
    // sentence shows.
    EXPECT_EQ(page->emptyState()->subtitle(), QStringLiteral("该赛事暂未提供 xG、射门等数据"));

    // The standings load while the statistics store is idle: already the loading state.
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")), Response::held(recording(kEngFile)));
    DetailTesting::Running first(standings.load(QStringLiteral("eng.1"), kSeason));
    // The held response keeps the load in flight until releaseHeld(). Waiting for the request to
    // arrive gives the checks below a stable moment.
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    settle();
    // Rules out the statistics store as the cause of the loading state.
    ASSERT_FALSE(teamStats.isLoading());
    EXPECT_EQ(page->state(), State::loading);
    EXPECT_TRUE(page->loadingBlock()->isVisible());
    EXPECT_EQ(page->loadingBlock()->title(), QStringLiteral("正在获取球队数据…"));
    EXPECT_EQ(page->loadingBlock()->subtitle(), QStringLiteral("首次加载需要逐队获取，请稍候"));
    EXPECT_EQ(page->loadingBlock()->layout()->contentsMargins(), QMargins(0, 54, 0, 0));
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    settle();
    // Standings alone are not enough for tables: with no statistics lines and nothing loading, the
    // page goes back to empty.
    EXPECT_EQ(page->state(), State::empty);

    // Every club's statistics fail: the statistics store's text, not the standings store's.
    serveStats([](const QString&) { return std::nullopt; });
    // True means that the load ended, not that it succeeded: the clubs all got a 404, and the
    // failure shows up in errorMessage().
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    settle();
    ASSERT_TRUE(teamStats.errorMessage().has_value());
    EXPECT_EQ(page->state(), State::empty);
    EXPECT_EQ(page->emptyState()->subtitle(), *teamStats.errorMessage());

    // The statistics load: the loading state again while nothing is shown.
    sandbox.server.setFallback([](const FakeEspnServer::Request& request) {
        return isStatsPath(request.path) ? Response::held(statsDocument(ClubStats{}))
                                         : Response::withStatus(404);
    });
    DetailTesting::Running stats(teamStats.load(QStringLiteral("eng.1"), kSeason, clubIDs(), true));
    // More than zero rather than a fixed number, since how many clubs are asked at the same time
    // is up to the store.
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() > 0; }));
    settle();
    EXPECT_EQ(page->state(), State::loading);
    // One releaseHeld() can answer just the requests already waiting. The loop repeats it as
    // further clubs are asked, and processEvents() lets those requests arrive; without it the load
    // would stall here.
    while (!stats.finished()) {
        sandbox.server.releaseHeld();
        QCoreApplication::processEvents();
    }
    settle();
    EXPECT_EQ(page->state(), State::tables);
    EXPECT_FALSE(page->errorNote()->isVisible());

    // A statistics reload with lines on show keeps the tables.
    DetailTesting::Running again(teamStats.load(QStringLiteral("eng.1"), kSeason, clubIDs(), true));
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() > 0; }));
    settle();
    EXPECT_TRUE(teamStats.isLoading());
    EXPECT_EQ(page->state(), State::tables);
    // Runs the reload to its end before the fixture takes down the server and the stores.
    while (!again.finished()) {
        sandbox.server.releaseHeld();
        QCoreApplication::processEvents();
    }
}

TEST_F(TeamStatsPageTest, StandingsTextExplainsTheEmptyStateWhenTheStatisticsHaveNone)
{
    makePage();
    // No standings for this competition: nothing to ask the statistics for.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    // The standings load ends with a text while the statistics store was never asked, so
    // emptySubtitle() falls through to its second choice.
    ASSERT_EQ(standings.errorMessage(), QStringLiteral("积分榜加载失败，请检查网络"));
    EXPECT_EQ(page->state(), State::empty);
    EXPECT_EQ(page->emptyState()->subtitle(), QStringLiteral("积分榜加载失败，请检查网络"));
}

TEST_F(TeamStatsPageTest, PremierLeagueTableWithAClubWithoutLine)
{
    servePremierLeague();
    makePage();
    // Standings first: loadStats() takes its club ids from the groups in the standings store and
    // would have none to ask for otherwise.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    settle();
    ASSERT_EQ(page->state(), State::tables);
    ASSERT_EQ(teamStats.lines().size(), 19);

    EXPECT_EQ(page->header()->title(), QStringLiteral("球队数据"));
    EXPECT_EQ(page->header()->detailLabel()->text(), QStringLiteral("英超 · 2025-26"));
    // A lone group shows no title, unlike the two groups in TablesFollowTheStandingsGroups.
    EXPECT_TRUE(visibleTitles(*page).isEmpty());
    const QList<StatsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 1);

    QStringList labels;
    for (const PlacedText& label : tables.first()->header()->content().labels)
        labels << label.text;
    // The first two labels head the rank and the club, so cell k of a row belongs to label k + 2:
    // cells[2] is the goals minus xG column.
    EXPECT_EQ(labels, (QStringList{"#", "球队", "xG", "被xG", "进-xG", "射门", "射正", "控球"}));

    const QList<StatsRowView*> rows = tables.first()->rows();
    ASSERT_EQ(rows.size(), 20);
    const QList<Separator*> separators = tables.first()->separators();
    ASSERT_EQ(separators.size(), 19);
    // Separators lie between rows: the last row has none below it, and rows[i] stays in range.
    for (qsizetype i = 0; i < separators.size(); ++i) {
        EXPECT_EQ(separators[i]->insetLeading(), 36);
        // QRect::bottom() is top + height - 1, so a row at 0 with height 40 has its bottom at 39
        // and its separator at 40, touching the row without overlapping it.
        EXPECT_EQ(separators[i]->geometry().top(), rows[i]->geometry().bottom() + 1);
    }

    // Rows in the standings' order; lines looked up by club id.
    for (const StatsRowView* row : rows) {
        const StatsRowContent& c = row->content();
        if (row->row().id == kWithoutLine) {
            EXPECT_FALSE(row->line().has_value());
            EXPECT_FALSE(c.subtitle.has_value());
            // A missing line gives dashes, not zeros, so a club without data cannot be mistaken
            // for one with nothing to its name.
            for (const PlacedText& cell : c.cells)
                EXPECT_EQ(cell.text, QStringLiteral("—"));
        } else {
            // Asserted rather than expected, because the next line dereferences it.
            ASSERT_TRUE(row->line().has_value());
            EXPECT_EQ(row->line()->teamID, row->row().id);
            EXPECT_EQ(c.subtitle->text, QStringLiteral("10场 · 15进 9失"));
            QStringList cells;
            for (const PlacedText& cell : c.cells)
                cells << cell.text;
            // 15 - 10 × 1.42 = 0.8; 141 / 10 shots, 52 / 10 on target.
            EXPECT_EQ(cells, (QStringList{"1.42", "0.96", "+0.8", "14.1", "5.2", "55.3%"}));
        }
    }
    EXPECT_EQ(rows[0]->row().rank, 1);
    EXPECT_EQ(rows[0]->content().name.text, QStringLiteral("利物浦"));
}

TEST_F(TeamStatsPageTest, ChampionsLeaguePhaseIsOneTableOfThirtySix)
{
    // The fixture starts on eng.1. The selection moves before the page is built, so that it
    // matches the route and both loads.
    store->setSelectedID(QStringLiteral("uefa.champions"));
    serveStandings(QStringLiteral("uefa.champions"), kUclFile);
    serveStats([](const QString&) { return ClubStats{}; });
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("uefa.champions")));
    ASSERT_TRUE(loadStats(QStringLiteral("uefa.champions")));
    settle();
    const QList<StatsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first()->rows().size(), 36);
    EXPECT_EQ(tables.first()->separators().size(), 35);
    EXPECT_EQ(teamStats.lines().size(), 36);
}

TEST_F(TeamStatsPageTest, TablesFollowTheStandingsGroups)
{
    // Saved with the sandbox's current time, the tables count as fresh, and the load below needs
    // no standings route. The clubs are A1 to A3 and B1 to B3.
    cacheStandings(QStringLiteral("eng.1"), groupStage(2, 3));
    serveStats([](const QString& id) -> std::optional<ClubStats> {
        if (id == QLatin1String("B2"))
            return std::nullopt;
        return byNumber(id);
    });
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    settle();
    ASSERT_EQ(page->state(), State::tables);
    EXPECT_EQ(visibleTitles(*page), (QStringList{"A组", "B组"}));
    const QList<StatsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 2);
    for (const StatsTable* table : tables) {
        // B2 has no line but still counts as a row, so both groups have three.
        ASSERT_EQ(table->rows().size(), 3);
        EXPECT_EQ(table->separators().size(), 2);
    }
    EXPECT_EQ(tables[0]->rows()[2]->content().cells[2].text, QStringLiteral("-7.0")); // 3 - 10
    // The first row of the second group is B1: 1 goal - 10 × 1.0 = -9.0.
    EXPECT_EQ(tables[1]->rows()[0]->content().cells[2].text, QStringLiteral("-9.0"));
    EXPECT_FALSE(tables[1]->rows()[1]->line().has_value());
}

TEST_F(TeamStatsPageTest, LinesWithoutStandingsShowTheHeaderAndNoteOnly)
{
    servePremierLeague();
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    // The statistics fail on a reload: lines stay, with a status text.
    serveStats([](const QString&) { return std::nullopt; });
    // Forced, so the clubs are asked again although most have a line. With all of them failing,
    // the 19 old lines remain and an error text joins them.
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1"), true));
    ASSERT_TRUE(teamStats.errorMessage().has_value());

    // Another competition without standings: no clubs to ask for, the old lines stay.
    store->setSelectedID(QStringLiteral("esp.1"));
    // No route is set for esp.1, so its standings request goes to the fallback, which answers 404
    // for a path that is not a statistics one.
    ASSERT_TRUE(loadStandings(QStringLiteral("esp.1")));
    ASSERT_TRUE(standings.groups().isEmpty());
    ASSERT_TRUE(standings.errorMessage().has_value());
    settle();
    // The state depends on whether lines exist, not on whether there are tables to draw: the lines
    // of eng.1 keep it at tables while the group list is empty.
    ASSERT_EQ(page->state(), State::tables);
    EXPECT_TRUE(page->header()->isVisible());
    // The header follows the match store's selection, even though the lines still belong to eng.1.
    EXPECT_EQ(page->header()->detailLabel()->text(), QStringLiteral("西甲 · 2025-26"));
    EXPECT_TRUE(page->groups()->tables().isEmpty());
    // Only the statistics store's text, never the standings store's.
    ASSERT_TRUE(page->errorNote()->isVisible());
    EXPECT_EQ(page->errorNote()->text(), *teamStats.errorMessage());
    // Counting by object name catches a second note that errorNote() would not return.
    EXPECT_EQ(page->tablesView()->findChildren<TextLabel*>(QStringLiteral("errorNote")).size(), 1);
    EXPECT_NE(page->errorNote()->text(), *standings.errorMessage());
}

TEST_F(TeamStatsPageTest, StandingsTextIsNeverANoteUnderTheTables)
{
    servePremierLeague();
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")), Response::withStatus(500));
    // The tables were fetched a moment ago, so an unforced load would take them as fresh and the
    // 500 would go unseen.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1"), true));
    ASSERT_TRUE(standings.errorMessage().has_value());
    settle();
    ASSERT_EQ(page->state(), State::tables);
    EXPECT_FALSE(page->errorNote()->isVisible());
    // The failed reload leaves the earlier groups in the standings store, so the rows stay.
    EXPECT_EQ(tablesOf(*page).first()->rows().size(), 20);
}

TEST_F(TeamStatsPageTest, ReloadButtonReloadsTheStatisticsOnly)
{
    servePremierLeague();
    makePage();
    // Both counters run over all requests the server has recorded, so the checks after the reload
    // compare with a baseline taken before it.
    const auto statsRequests = [this] { return requestsTo(&isStatsPath); };
    const auto standingsRequests = [this] {
        return requestsTo([](const QString& path) { return path.endsWith(QLatin1String("/standings")); });
    };

    // Before the statistics were ever asked for, the button does nothing.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    // click() works on a button that is not on screen, and with no lines yet the page is in its
    // empty state. The later click goes through QTest::mouseClick(), as a user's would, once the
    // button is visible.
    page->header()->reloadButton()->click();
    settle();
    EXPECT_EQ(statsRequests(), 0);
    EXPECT_FALSE(teamStats.isLoading());

    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    settle();
    const int statsBefore = statsRequests();
    const int standingsBefore = standingsRequests();
    ASSERT_EQ(page->state(), State::tables);
    ASSERT_TRUE(page->header()->reloadButton()->isVisible());

    QTest::mouseClick(page->header()->reloadButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(teamStats.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !teamStats.isLoading(); }));
    // Every club asked again (one a second time after it failed), the standings not at all.
    EXPECT_GE(statsRequests() - statsBefore, 20);
    EXPECT_EQ(standingsRequests(), standingsBefore);
    EXPECT_FALSE(standings.isLoading());
    // The match store must stay out of it too: it neither loads nor asks for a month.
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(sandbox.monthRequests().isEmpty());
}

TEST_F(TeamStatsPageTest, UnchangedRowsStayOnAReload)
{
    servePremierLeague();
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    ASSERT_TRUE(loadStats(QStringLiteral("eng.1")));
    settle();
    // Copies the row pointers. Comparing them at the end shows that the same widgets were kept,
    // not merely that new rows have equal text.
    const QList<StatsRowView*> rows = tablesOf(*page).first()->rows();
    teamStats.reload();
    // Waits for the start first: if the load begins later, from the event loop, waiting just for
    // the end would pass at once on the old data.
    ASSERT_TRUE(waitUntil([&] { return teamStats.isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return !teamStats.isLoading(); }));
    settle();
    EXPECT_EQ(tablesOf(*page).first()->rows(), rows);
}

// Through the whole view: the rail chip opens the page and the detail task loads the standings,
// then the statistics of their clubs.
TEST_F(TeamStatsPageTest, TheDetailTaskFillsThePage)
{
    serveStandings(QStringLiteral("eng.1"), kEngFile);
    serveStats([](const QString&) { return ClubStats{}; });
    // The view is given the match store alone and fills its own statistics store, so the fixture's
    // teamStats stays idle and the last check asks the view for its store.
    ContentView view(*store);
    view.installModePages();
    view.show();
    settle();
    view.setSelectedMode(DetailMode::team);
    // qobject_cast gives null if the page for this mode is of another type, hence the assertion
    // before its first use.
    auto* shown = qobject_cast<TeamStatsPage*>(view.modePage(DetailMode::team));
    ASSERT_NE(shown, nullptr);
    // The view starts the loads itself and the test has no handle to wait on, so it waits for the
    // page's state instead.
    ASSERT_TRUE(waitUntil([&] { return shown->state() == State::tables; }));
    settle();
    EXPECT_TRUE(shown->isVisible());
    ASSERT_EQ(tablesOf(*shown).size(), 1);
    EXPECT_EQ(tablesOf(*shown).first()->rows().size(), 20);
    // All 20 clubs are served here, Everton included, unlike in servePremierLeague().
    EXPECT_EQ(view.teamStatsStore().lines().size(), 20);
}
