// The standings mode over a real standings store fed by the fake server with recorded tables
// (and hand-made group stages in its cache): the three states and their order, one table or a
// table per group, separators, the note, the reload button, and updates in place.
#include "TablesTesting.h"
#include "mainview/ContentArea.h"
#include "mainview/ContentView.h"
#include "modes/GroupedTables.h"
#include "modes/LoadingBlock.h"
#include "modes/ModeEmpty.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "modes/StandingsPage.h"
#include "modes/StandingsTable.h"
#include "support/PaintTesting.h"
#include "ui/Paint.h"
#include "ui/QuietScrollArea.h"
#include "ui/Separator.h"
#include "ui/StandingRowView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QLayout>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <vector>

using namespace TablesTesting;
using PaintTesting::PaintCounter;
using State = StandingsPage::State;

namespace {

// Recorded answer for eng.1. The tests lean on its contents: 20 clubs in one table with 利物浦 first,
// and enough rows to scroll past 200 under a tall header. Another recording would need those
// expectations changed too.
const QString kEngFile = QStringLiteral("eng.1_2024-25_standings_final.json");
// Recorded answer for uefa.champions with a single table of 36 clubs, listed in rank order from 1
// to 36.
const QString kUclFile = QStringLiteral("uefa.champions_2024-25_standings_league-phase.json");

// The page's groups hand out their tables as the base type RowTable. The static_cast does no
// check, so this helper holds only as long as the groups of a standings page contain nothing but
// StandingsTable objects.
QList<StandingsTable*> tablesOf(const StandingsPage& page)
{
    QList<StandingsTable*> out;
    for (RowTable* table : page.groups()->tables())
        out << static_cast<StandingsTable*>(table);
    return out;
}

// The recording with the first club's points replaced.
QByteArray withFirstClubPoints(const QByteArray& recording, int points)
{
    // Qt's JSON classes are values, so each step down the path children[0], standings, entries[0],
    // stats yields a separate copy. Changing the innermost copy leaves root as it was until every
    // level has been stored back.
    QJsonObject root = QJsonDocument::fromJson(recording).object();
    QJsonArray children = root[u"children"].toArray();
    QJsonObject child = children[0].toObject();
    QJsonObject table = child[u"standings"].toObject();
    QJsonArray entries = table[u"entries"].toArray();
    QJsonObject entry = entries[0].toObject();
    QJsonArray stats = entry[u"stats"].toArray();
    // The stats are a list of named objects, so the points are found by name, not by position.
    // Both the number and its display text are replaced to keep the entry consistent whichever of
    // them is read.
    for (qsizetype i = 0; i < stats.size(); ++i) {
        QJsonObject stat = stats[i].toObject();
        if (stat[u"name"].toString() == QLatin1String("points")) {
            stat[u"value"] = points;
            stat[u"displayValue"] = QString::number(points);
            stats[i] = stat;
        }
    }
    // Stores the copies back from the innermost outwards. The order matters: putting entry into
    // entries before stats is in entry, for example, would return the recording with its old
    // points.
    entry[u"stats"] = stats;
    entries[0] = entry;
    table[u"entries"] = entries;
    child[u"standings"] = table;
    children[0] = child;
    root[u"children"] = children;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Untitled tables may still own a title label, which is merely hidden, so titles() alone does not
// tell what the user sees. isHidden() looks at the label's own flag and does not depend on whether
// its parents are on screen.
QStringList visibleTitles(const StandingsPage& page)
{
    QStringList out;
    for (const TextLabel* title : page.groups()->titles()) {
        if (!title->isHidden())
            out << title->text();
    }
    return out;
}

} // namespace

// Fixture for a page standing alone. Tests choose the competition, the server's routes and the
// cache first and then call makePage(), since the page is not built during set-up.
class StandingsPageTest : public TablesTest {
protected:
    // The page has to be shown because isVisible() is false for any child of a window that is not.
    // Settling afterwards lets the layout finish before a test reads geometry.
    void makePage()
    {
        page = std::make_unique<StandingsPage>(*store, standings);
        page->resize(303, 600);
        page->show();
        settle();
    }

    // Owned here, in the derived class, so it is destroyed before the members of TablesTest.
    std::unique_ptr<StandingsPage> page;
};

// One page is led through empty, loading, tables, tables during a reload, tables with a note, and
// two kinds of empty. Each step starts from what the previous one left: the failed reload shows a
// note, not the empty state, only because tables were already loaded.
TEST_F(StandingsPageTest, StatesFollowTheStoreInTheirOrder)
{
    makePage();
    // Never loaded: the empty state with its default explanation.
    EXPECT_EQ(page->state(), State::empty);
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_EQ(page->emptyState()->icon(), QStringLiteral("list.number"));
    EXPECT_EQ(page->emptyState()->title(), QStringLiteral("暂无积分榜"));
    EXPECT_EQ(page->emptyState()->subtitle(), QStringLiteral("该赛事可能处于淘汰赛阶段"));

    // Loading with nothing to show: the page's own spinner block, 60 below the top.
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")), Response::held(recording(kEngFile)));
    // The load is started but not awaited, as the held response keeps it open. Waiting for one
    // held request makes sure the load has reached the server before the loading state is checked.
    DetailTesting::Running first(standings.load(QStringLiteral("eng.1"), kSeason));
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    settle();
    EXPECT_EQ(page->state(), State::loading);
    EXPECT_TRUE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->tablesView()->isVisible());
    EXPECT_EQ(page->loadingBlock()->title(), QStringLiteral("正在获取积分榜…"));
    EXPECT_FALSE(page->loadingBlock()->subtitle().has_value());
    EXPECT_EQ(page->loadingBlock()->layout()->contentsMargins(), QMargins(0, 60, 0, 0));

    sandbox.server.releaseHeld();
    // Releasing the response only lets the load go on; the page is checked once the load has
    // finished and its events have been handled.
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    settle();
    EXPECT_EQ(page->state(), State::tables);
    EXPECT_TRUE(page->tablesView()->isVisible());
    EXPECT_FALSE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->errorNote()->isVisible());

    // A reload while the tables are on show keeps them (the rail's spinner shows the load).
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")), Response::held(recording(kEngFile)));
    standings.reload();
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    settle();
    // Without this check the next two could pass after the reload had already ended, and would say
    // nothing about the time while it runs.
    ASSERT_TRUE(standings.isLoading());
    EXPECT_EQ(page->state(), State::tables);
    EXPECT_TRUE(page->tablesView()->isVisible());
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !standings.isLoading(); }));

    // A failed reload: the tables stay, the status text below them, once.
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")), Response::withStatus(500));
    // The result is true although the server answers 500, so it tells that the load ran to its
    // end, not that tables arrived.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1"), true));
    settle();
    EXPECT_EQ(page->state(), State::tables);
    ASSERT_TRUE(page->errorNote()->isVisible());
    EXPECT_EQ(page->errorNote()->text(), QStringLiteral("网络不稳定，显示缓存积分榜"));
    EXPECT_EQ(page->errorNote()->color(), Paint::withOpacity(Theme::warning(), 0.8));
    EXPECT_EQ(page->errorNote()->contentsMargins().top(), 8);
    // Searches the widget tree by object name, which would reveal a second note that errorNote()
    // could not show.
    EXPECT_EQ(page->tablesView()->findChildren<TextLabel*>(QStringLiteral("errorNote")).size(), 1);
    // The note comes after the last table.
    EXPECT_GT(page->errorNote()->geometry().top(), page->groups()->geometry().bottom());

    // Another competition whose tables cannot be fetched: its status text explains the empty state.
    ASSERT_TRUE(loadStandings(QStringLiteral("esp.1")));
    settle();
    // The tables of eng.1 were on show until now. They must not stand in for esp.1, so a failed
    // load falls back to the empty state here, where the same failure for eng.1 kept its tables.
    EXPECT_EQ(page->state(), State::empty);
    EXPECT_EQ(page->emptyState()->subtitle(), QStringLiteral("积分榜加载失败，请检查网络"));

    // One that has none at all.
    sandbox.server.route(standingsPath(QStringLiteral("fra.1")), Response::json(R"({"children":[]})"));
    ASSERT_TRUE(loadStandings(QStringLiteral("fra.1")));
    settle();
    EXPECT_EQ(page->state(), State::empty);
    // An empty children list is a successful answer, so the text differs both from the failed load
    // and from the default shown before any load.
    EXPECT_EQ(page->emptyState()->subtitle(), QStringLiteral("该赛事暂无积分榜数据"));
}

TEST_F(StandingsPageTest, PremierLeagueIsOneUntitledTable)
{
    serveStandings(QStringLiteral("eng.1"), kEngFile);
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    ASSERT_EQ(page->state(), State::tables);

    EXPECT_EQ(page->header()->title(), QStringLiteral("积分榜"));
    EXPECT_TRUE(page->header()->detailLabel()->isVisible());
    EXPECT_EQ(page->header()->detailLabel()->text(), QStringLiteral("英超 · 2025-26"));
    EXPECT_TRUE(page->header()->reloadButton()->isVisible());

    const QList<StandingsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_TRUE(visibleTitles(*page).isEmpty());
    const QList<StandingRowView*> rows = tables.first()->rows();
    ASSERT_EQ(rows.size(), 20);
    for (const StandingRowView* row : rows)
        EXPECT_EQ(row->highlightTop(), 4);
    EXPECT_EQ(rows[0]->content().name.text, QStringLiteral("利物浦"));
    // Rows 3 and 4 sit on either side of the highlight limit: with highlightTop 4, rank 4 still
    // has the accent colour and rank 5 is the first without it.
    EXPECT_EQ(rows[3]->content().rank.color, Theme::accent());
    EXPECT_EQ(rows[4]->content().rank.color, Theme::textSecondary());

    // The column header and the hairlines: 19 of them, 42 in, each between two rows.
    QStringList labels;
    for (const PlacedText& label : tables.first()->header()->content().labels)
        labels << label.text;
    EXPECT_EQ(labels, (QStringList{"#", "球队", "场", "净", "分"}));
    const QList<Separator*> separators = tables.first()->separators();
    ASSERT_EQ(separators.size(), 19);
    for (qsizetype i = 0; i < separators.size(); ++i) {
        EXPECT_EQ(separators[i]->insetLeading(), 42);
        // QRect::bottom() is the last pixel row inside the rectangle, so the next widget starts at
        // bottom() + 1. The two checks together leave neither gap nor overlap between row,
        // hairline and next row.
        EXPECT_EQ(separators[i]->geometry().top(), rows[i]->geometry().bottom() + 1);
        EXPECT_EQ(rows[i + 1]->geometry().top(), separators[i]->geometry().bottom() + 1);
    }
    // The last row ends exactly at the table's height, so no hairline or spacing follows it.
    EXPECT_EQ(rows.last()->geometry().bottom() + 1, tables.first()->height());
    // The header row's labels end where the rows' numbers end.
    EXPECT_DOUBLE_EQ(tables.first()->header()->content().labels[4].rect.right(),
                     rows[0]->content().points.rect.right());
}

TEST_F(StandingsPageTest, ChampionsLeaguePhaseIsOneTableOfThirtySix)
{
    // The header names the store's selected competition, while the tables come from whichever one
    // was loaded. Both have to be set to uefa.champions for the detail text below to match.
    store->setSelectedID(QStringLiteral("uefa.champions"));
    serveStandings(QStringLiteral("uefa.champions"), kUclFile);
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("uefa.champions")));
    settle();
    const QList<StandingsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_TRUE(visibleTitles(*page).isEmpty());
    const QList<StandingRowView*> rows = tables.first()->rows();
    ASSERT_EQ(rows.size(), 36);
    EXPECT_EQ(tables.first()->separators().size(), 35);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->row().rank, i + 1);
        EXPECT_EQ(rows[i]->content().rank.color, i < 4 ? Theme::accent() : Theme::textSecondary()) << i;
    }
    EXPECT_EQ(page->header()->detailLabel()->text(), QStringLiteral("欧冠 · 2025-26"));
}

TEST_F(StandingsPageTest, GroupsEachComeUnderTheirTitle)
{
    // Three groups of four rows go straight into the cache and no route is set, so the page can
    // fill only from there.
    cacheStandings(QStringLiteral("eng.1"), groupStage(3, 4));
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    EXPECT_EQ(sandbox.server.requests().size(), 0); // shown from the cache
    ASSERT_EQ(page->state(), State::tables);

    EXPECT_EQ(visibleTitles(*page), (QStringList{"A组", "B组", "C组"}));
    const TextLabel* title = page->groups()->titles().first();
    EXPECT_EQ(title->contentsMargins(), QMargins(0, 11, 0, 1));
    EXPECT_EQ(title->color(), Theme::textSecondary());
    EXPECT_EQ(title->font().weight(), QFont::ExtraBold);

    const QList<StandingsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 3);
    for (const StandingsTable* table : tables) {
        ASSERT_EQ(table->rows().size(), 4);
        EXPECT_EQ(table->separators().size(), 3);
        // Two per group in the accent colour.
        EXPECT_EQ(table->rows()[1]->content().rank.color, Theme::accent());
        // Rows 1 and 2 bracket the limit within a group: second place is highlighted, third is
        // not, where the league table puts the limit between fourth and fifth.
        EXPECT_EQ(table->rows()[2]->content().rank.color, Theme::textSecondary());
        // Each title sits right above its table.
        const QWidget* box = table->parentWidget();
        EXPECT_LT(box->findChild<TextLabel*>(QStringLiteral("groupTitle"))->geometry().bottom(),
                  table->geometry().top());
    }
}

TEST_F(StandingsPageTest, ATableOfOneRowHasNoSeparator)
{
    // The smallest table: n rows take n - 1 separators, so one row takes none. A lone group also
    // goes without a title, even though it comes from the same helper as the titled ones.
    QList<StandingGroup> groups = groupStage(1, 1);
    cacheStandings(QStringLiteral("eng.1"), groups);
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    const QList<StandingsTable*> tables = tablesOf(*page);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first()->rows().size(), 1);
    EXPECT_TRUE(tables.first()->separators().isEmpty());
    EXPECT_TRUE(visibleTitles(*page).isEmpty());
}

TEST_F(StandingsPageTest, ReloadButtonReloadsTheStandingsOnly)
{
    serveStandings(QStringLiteral("eng.1"), kEngFile);
    makePage();
    // Counts only paths ending in /standings, so requests for other data cannot be mistaken for a
    // standings load.
    const auto standingsRequests = [this] {
        return requestsTo([](const QString& path) { return path.endsWith(QLatin1String("/standings")); });
    };

    // Before any load the store has nothing to repeat.
    page->header()->reloadButton()->click();
    settle();
    EXPECT_EQ(sandbox.server.requests().size(), 0);
    EXPECT_FALSE(standings.isLoading());

    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    ASSERT_EQ(standingsRequests(), 1);
    // Clears the request of the first load. Otherwise the wait after the click would be satisfied
    // at once by that old request, with nothing loading, and the button would go untested.
    sandbox.server.resetStats();

    // Fresh data: an ordinary load would skip the fetch; the button forces it.
    QTest::mouseClick(page->header()->reloadButton(), Qt::LeftButton);
    // The request count alone would be reached while the answer is still on its way, so the wait
    // also asks for the load to be over.
    ASSERT_TRUE(waitUntil([&] { return standingsRequests() == 1 && !standings.isLoading(); }));
    settle();
    // No match refresh, no other store.
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(sandbox.monthRequests().isEmpty());
    EXPECT_FALSE(teamStats.lastRequest().has_value());
}

TEST_F(StandingsPageTest, NoCompetitionLeavesTheHeaderWithoutText)
{
    // Nothing is selected, yet eng.1 is loaded by name below. Tables are therefore on show while
    // the header has no competition to name, and the reload button must remain.
    store->setSelectedID(std::nullopt);
    cacheStandings(QStringLiteral("eng.1"), groupStage(1, 4));
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    ASSERT_EQ(page->state(), State::tables);
    EXPECT_FALSE(page->header()->detailLabel()->isVisible());
    EXPECT_TRUE(page->header()->reloadButton()->isVisible());
}

// Through the whole view: the rail chip opens the page, the detail task fills it, and a reload
// with the tables on show keeps the rows and the scroll position.
TEST_F(StandingsPageTest, ReloadKeepsRowsAndScrollPosition)
{
    // The route has to be in place before the mode is selected, because the view starts the load
    // itself; this test calls neither makePage() nor loadStandings().
    serveStandings(QStringLiteral("eng.1"), kEngFile);
    ContentView view(*store);
    // A tall header leaves a short content area, so the table scrolls.
    auto* tall = new QWidget;
    tall->setFixedHeight(300);
    view.setSlotContent(ContentView::Slot::header, tall);
    view.installModePages();
    view.show();
    settle();
    view.setSelectedMode(DetailMode::standings);
    // qobject_cast gives null if the mode has no page or one of another type, which the next line
    // catches before the pointer is used.
    auto* shown = qobject_cast<StandingsPage*>(view.modePage(DetailMode::standings));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown->state() == State::tables; }));
    settle();

    QScrollBar* bar = view.contentArea()->scrollArea()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum. With a shorter range setValue(200) would stop
    // early and the final check would fail for the wrong reason.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    const StandingsTable* table = tablesOf(*shown).first();
    // Keeps the row pointers, so the later comparison is one of identity: rows rebuilt with equal
    // content would fail it.
    const QList<StandingRowView*> rows = table->rows();
    ASSERT_EQ(rows.size(), 20);

    view.standingsStore().reload();
    ASSERT_TRUE(waitUntil([&] {
        // Counts the requests since the start: one for the view's own load and one for the reload.
        return sandbox.server.requests(standingsPath(QStringLiteral("eng.1"))).size() == 2 &&
               !view.standingsStore().isLoading();
    }));
    settle();
    EXPECT_EQ(shown->state(), State::tables);
    EXPECT_EQ(tablesOf(*shown).first(), table);
    EXPECT_EQ(table->rows(), rows);
    EXPECT_EQ(bar->value(), 200);
}

TEST_F(StandingsPageTest, UnchangedRowsAreNotDrawnAgain)
{
    serveStandings(QStringLiteral("eng.1"), kEngFile);
    makePage();
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1")));
    settle();
    const QList<StandingRowView*> rows = tablesOf(*page).first()->rows();
    // Created after settling, so the first drawing is not counted. Each counter sits behind a
    // unique_ptr and keeps its address while the vector grows.
    std::vector<std::unique_ptr<PaintCounter>> paints;
    for (StandingRowView* row : rows)
        paints.push_back(std::make_unique<PaintCounter>(row));

    // The same tables again, and a clock tick.
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1"), true));
    // Emitted by hand to imitate a tick; the sandbox clock itself does not move.
    emit store->nowChanged();
    settle();
    EXPECT_EQ(tablesOf(*page).first()->rows(), rows);
    for (const auto& counter : paints)
        EXPECT_EQ(counter->count, 0);

    // Liverpool lose three points: only their row is drawn again.
    sandbox.server.route(standingsPath(QStringLiteral("eng.1")),
                         Response::json(withFirstClubPoints(recording(kEngFile), 81)));
    ASSERT_TRUE(loadStandings(QStringLiteral("eng.1"), true));
    settle();
    // Read through the pointer taken before the load: the existing row took the new points. The
    // club also stays first with 81, so no other row changes place.
    EXPECT_EQ(rows[0]->content().points.text, QStringLiteral("81"));
    EXPECT_GE(paints[0]->count, 1);
    // Starts at 1 because row 0 is the one expected to be drawn. The counts were still zero before
    // this load, so any paint here comes from it.
    for (size_t i = 1; i < paints.size(); ++i)
        EXPECT_EQ(paints[i]->count, 0) << i;
}
