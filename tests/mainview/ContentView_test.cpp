// The main view's frame, rail, content switch, selection reaction and detail task, with a
// real match store over temporary folders and detail loads that the test records.
#include "MainViewTesting.h"
#include "mainview/ContentArea.h"
#include "mainview/ModeRail.h"
#include "modes/ModeTable.h"
#include "ui/Spinner.h"

#include <QTest>

using namespace MainViewTesting;

namespace {

QString monthsPath(const QString& league)
{
    return QStringLiteral("/apis/site/v2/sports/soccer/") + league + QStringLiteral("/scoreboard");
}

} // namespace

class ContentViewTest : public ::testing::Test {
protected:
    std::unique_ptr<ContentView> makeView(bool show = true)
    {
        if (!store)
            store = sandbox.makeStore();
        auto view = std::make_unique<ContentView>(*store);
        view->setDetailLoads(recorded.loads());
        if (show) {
            view->show();
            settle();
        }
        return view;
    }

    // A refresh that stays under way until the test answers the held month requests.
    void startHeldRefresh()
    {
        sandbox.server.route(monthsPath(QStringLiteral("eng.1")), [](const FakeEspnServer::Request& request) {
            if (request.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                return FakeEspnServer::Response::held(R"({"events":[]})");
            return FakeEspnServer::Response::json(R"({"events":[]})");
        });
        store->refresh(false);
        ASSERT_TRUE(store->isLoading());
    }

    // Answers the held month requests once they have all arrived; the refresh then ends.
    void finishHeldRefresh(int months)
    {
        ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == months; }));
        sandbox.server.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    }

    Sandbox sandbox;
    std::unique_ptr<MatchStore> store;
    RecordedLoads recorded;
};

TEST_F(ContentViewTest, FirstShowSelectsFixturesAndLoadsNothing)
{
    auto view = makeView(false);
    ASSERT_EQ(store->selectedID(), QStringLiteral("eng.1"));
    // Nothing runs before the view is on screen.
    EXPECT_FALSE(view->runningDetailKey().has_value());
    view->show();
    settle();

    EXPECT_EQ(view->selectedMode(), DetailMode::fixtures);
    EXPECT_EQ(view->playerCategory(), PlayerStatCategory::goals);
    EXPECT_EQ(view->runningDetailKey(), QStringLiteral("eng.1|fixtures|2025"));
    EXPECT_TRUE(recorded.calls().isEmpty());
}

TEST_F(ContentViewTest, RailHoldsTheEightChipsInOrderWithFixturesSelected)
{
    auto view = makeView();
    int previousBottom = -1;
    for (DetailMode mode : ModeTable::modes()) {
        auto* chip = view->findChild<RailChip*>(QStringLiteral("railChip:") + ModeTable::spec(mode).raw);
        ASSERT_NE(chip, nullptr) << ModeTable::spec(mode).raw.toStdString();
        EXPECT_EQ(chip->title(), ModeTable::spec(mode).railTitle);
        EXPECT_EQ(chip->property("symbol").toString(), ModeTable::spec(mode).railSymbol);
        EXPECT_EQ(chip->property("selected").toBool(), mode == DetailMode::fixtures);
        EXPECT_EQ(chip->size(), QSize(48, 38));
        // Top to bottom, 4 apart.
        const int top = chip->mapTo(view.get(), QPoint()).y();
        if (previousBottom >= 0) {
            EXPECT_EQ(top - previousBottom, 4);
        }
        previousBottom = top + chip->height();
    }
    EXPECT_FALSE(view->modeRail()->spinner()->isVisible());
}

TEST_F(ContentViewTest, ChoosingAModeLoadsItOnceAndTheSelectedChipChangesNothing)
{
    auto view = makeView();
    RailChip* standings = view->modeRail()->chip(DetailMode::standings);
    QTest::mouseClick(standings, Qt::LeftButton);
    settle();
    EXPECT_EQ(view->selectedMode(), DetailMode::standings);
    EXPECT_TRUE(standings->isSelected());
    EXPECT_FALSE(view->modeRail()->chip(DetailMode::fixtures)->isSelected());
    EXPECT_EQ(recorded.calls(), QStringList{"standings eng.1 2025"});

    QTest::mouseClick(standings, Qt::LeftButton);
    settle();
    EXPECT_EQ(recorded.calls(), QStringList{"standings eng.1 2025"});
}

TEST_F(ContentViewTest, ANewCompetitionResetsTheBoardAndRefreshesOnceUnforced)
{
    // Every planned month of esp.1 is fresh: an unforced refresh fetches none of them, while a
    // forced one would fetch the current month again.
    for (const char* key : {"202509", "202510", "202511"})
        sandbox.writeFreshMonth(QStringLiteral("esp.1"), QString::fromLatin1(key), {});
    auto view = makeView();
    view->setSelectedMode(DetailMode::players);
    view->setPlayerCategory(PlayerStatCategory::assists);
    recorded.clearCalls();
    int refreshes = 0;
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&] { ++refreshes; });

    store->setSelectedID(QStringLiteral("esp.1"));
    EXPECT_EQ(view->playerCategory(), PlayerStatCategory::goals);
    EXPECT_EQ(view->selectedMode(), DetailMode::players);
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1 && !store->isLoading(); }));
    EXPECT_EQ(sandbox.monthRequests(), QStringList());
    EXPECT_EQ(recorded.calls(), (QStringList{"standings esp.1 2025", "players esp.1 2025"}));

    // The same competition again: no reset, no refresh, no load.
    view->setPlayerCategory(PlayerStatCategory::saves);
    recorded.clearCalls();
    store->setSelectedID(QStringLiteral("esp.1"));
    settle();
    EXPECT_EQ(view->playerCategory(), PlayerStatCategory::saves);
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(recorded.calls().isEmpty());
}

TEST_F(ContentViewTest, AKeyChangeCancelsTheRunningTaskSoItsLateAnswerStartsNothing)
{
    // Cached tables are on show while the standings fetch runs.
    recorded.setShownGroups({group(QStringLiteral("A"), QStringLiteral("a"), 4)});
    recorded.setHeld(true);
    auto view = makeView();
    view->setSelectedMode(DetailMode::team);
    ASSERT_EQ(recorded.calls(), QStringList{"standings eng.1 2025"});

    view->setSelectedMode(DetailMode::news);
    EXPECT_TRUE(recorded.tokens().front().isCancelled());
    EXPECT_EQ(recorded.calls(), (QStringList{"standings eng.1 2025", "news eng.1"}));
    // The standings answer for the old key arrives late.
    recorded.releaseOne();
    settle();
    EXPECT_EQ(recorded.calls(), (QStringList{"standings eng.1 2025", "news eng.1"}));
    EXPECT_FALSE(recorded.tokens().back().isCancelled());
    recorded.releaseOne();
}

TEST_F(ContentViewTest, TheClockRestartsTheTaskOnlyInANewYear)
{
    auto view = makeView();
    view->setSelectedMode(DetailMode::standings);
    ASSERT_EQ(recorded.calls().size(), 1);

    // A refresh later the same year moves the clock; the key stays.
    sandbox.clock = kNow + 3600;
    QCoro::waitFor(store->refresh(false));
    EXPECT_EQ(recorded.calls().size(), 1);

    // 2026-01-02: a new key; eng.1 is still in its 2025 season.
    sandbox.clock = 1767355200;
    QCoro::waitFor(store->refresh(false));
    EXPECT_EQ(view->runningDetailKey(), QStringLiteral("eng.1|standings|2026"));
    EXPECT_EQ(recorded.calls(), (QStringList{"standings eng.1 2025", "standings eng.1 2025"}));
}

TEST_F(ContentViewTest, FirstLoadPlaceholderCoversEveryModeButNewsUntilAMatchIsKnown)
{
    // A cached match of another competition does not count for the selection.
    sandbox.writeFreshMonth(QStringLiteral("esp.1"), QStringLiteral("202510"),
                            {match(QStringLiteral("9"), QStringLiteral("esp.1"), kNow + 86400)});
    auto view = makeView();
    startHeldRefresh();
    for (DetailMode mode : ModeTable::modes()) {
        view->setSelectedMode(mode);
        const bool placeholder = mode != DetailMode::news;
        EXPECT_EQ(view->showsFirstLoadPlaceholder(), placeholder) << ModeTable::spec(mode).raw.toStdString();
        EXPECT_EQ(view->contentArea()->placeholder()->isVisible(), placeholder);
        QWidget* page = view->findChild<QWidget*>(QStringLiteral("mode:") + ModeTable::spec(mode).raw);
        EXPECT_EQ(page && page->isVisible(), !placeholder) << ModeTable::spec(mode).raw.toStdString();
    }
    EXPECT_EQ(view->contentArea()->placeholder()->text(), QStringLiteral("正在获取 2025 赛程…"));

    // The refresh ends: the mode's own content comes back.
    view->setSelectedMode(DetailMode::standings);
    finishHeldRefresh(3);
    EXPECT_FALSE(view->showsFirstLoadPlaceholder());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("mode:standings"))->isVisible());
}

TEST_F(ContentViewTest, AKnownMatchOfTheSelectionLiftsTheFirstLoadPlaceholder)
{
    sandbox.writeFreshMonth(QStringLiteral("eng.1"), QStringLiteral("202510"),
                            {match(QStringLiteral("1"), QStringLiteral("eng.1"), kNow + 86400)});
    auto view = makeView();
    startHeldRefresh();
    EXPECT_FALSE(view->showsFirstLoadPlaceholder());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("mode:fixtures"))->isVisible());
    // The fresh October file is not fetched again.
    finishHeldRefresh(2);
}

TEST_F(ContentViewTest, ModeBuildersMakeEachPageOnceWhenFirstShown)
{
    auto view = makeView(false);
    int built = 0;
    view->setModeBuilder(DetailMode::results, [&built](const ModeStores& stores) {
        ++built;
        auto* page = new QWidget;
        page->setProperty("store", QVariant::fromValue(static_cast<void*>(&stores.matches)));
        return page;
    });
    view->show();
    settle();
    EXPECT_EQ(built, 0);
    view->setSelectedMode(DetailMode::results);
    view->setSelectedMode(DetailMode::fixtures);
    view->setSelectedMode(DetailMode::results);
    EXPECT_EQ(built, 1);
    QWidget* page = view->modePage(DetailMode::results);
    EXPECT_EQ(page->objectName(), QStringLiteral("mode:results"));
    EXPECT_EQ(page->property("store").value<void*>(), static_cast<void*>(store.get()));
    EXPECT_TRUE(page->isVisible());

    // A builder installed later replaces the page on show.
    QPointer<QWidget> old = page;
    view->setModeBuilder(DetailMode::results, [](const ModeStores&) {
        auto* replacement = new QWidget;
        replacement->setProperty("replacement", true);
        return replacement;
    });
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(view->modePage(DetailMode::results)->property("replacement").toBool());
    EXPECT_TRUE(view->modePage(DetailMode::results)->isVisible());
}

TEST_F(ContentViewTest, AViewWithItsOwnPagesBuildsTheFirstPageOnce)
{
    store = sandbox.makeStore();
    ContentView view(*store, ContentView::Pages::own);
    // The fixtures page itself from the start, not an empty page that is replaced later.
    QPointer<QWidget> first = view.contentArea()->page(DetailMode::fixtures);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->inherits("FixturesPage"));
    EXPECT_EQ(first->objectName(), QStringLiteral("mode:fixtures"));
    view.setDetailLoads(recorded.loads());
    view.show();
    settle();
    EXPECT_EQ(view.modePage(DetailMode::fixtures), first.data());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ContentViewTest, CardGeometryAndRoundedCorners)
{
    auto view = makeView();
    const auto at = [&](QWidget* w) { return QRect(w->mapTo(view.get(), QPoint()), w->size()); };
    EXPECT_EQ(view->size(), QSize(400, 640));
    // Rail 52 wide, 16 in and 8 below the rule; the rule after 4 more; content 8 beyond it.
    const QRect rail = at(view->modeRail());
    EXPECT_EQ(rail.left(), 16);
    EXPECT_EQ(rail.width(), 52);
    const QRect content = at(view->contentArea());
    EXPECT_EQ(content.left(), 16 + 52 + 4 + 1 + 8);
    EXPECT_EQ(content.right(), 400 - 16 - 1);
    // The body row starts under the 1-high rule; only the rail is padded at the top.
    EXPECT_EQ(content.top(), 14 + 1);
    EXPECT_EQ(rail.top(), 14 + 1 + 8);
    EXPECT_EQ(rail.bottom(), 640 - 9 - 1);
    EXPECT_EQ(content.bottom(), 640 - 9 - 1);

    const QImage image = view->grab().toImage();
    ASSERT_EQ(image.size(), QSize(400, 640));
    // Outside the radius-26 corners nothing is drawn, the background included.
    for (const QPoint p : {QPoint(0, 0), QPoint(2, 2), QPoint(399, 0), QPoint(0, 639), QPoint(397, 637)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    EXPECT_EQ(qAlpha(image.pixel(200, 320)), 255);
    EXPECT_EQ(qAlpha(image.pixel(26, 26)), 255);
}

TEST_F(ContentViewTest, SlotsStartEmptyAndTakeNoSpace)
{
    auto view = makeView();
    const int bodyTop = view->modeRail()->mapTo(view.get(), QPoint()).y();
    for (auto slot : {ContentView::Slot::header, ContentView::Slot::chips, ContentView::Slot::champions,
                      ContentView::Slot::footer}) {
        EXPECT_EQ(view->slotContent(slot), nullptr);
        EXPECT_FALSE(view->slotFrame(slot)->isVisible());
    }

    auto* header = new QWidget;
    header->setFixedHeight(60);
    view->setSlotContent(ContentView::Slot::header, header);
    settle();
    EXPECT_EQ(header->parentWidget(), view->slotFrame(ContentView::Slot::header));
    EXPECT_EQ(view->modeRail()->mapTo(view.get(), QPoint()).y(), bodyTop + 60);

    // The footer sits 7 below the content, at the bottom of the content column.
    auto* footer = new QWidget;
    footer->setFixedHeight(12);
    view->setSlotContent(ContentView::Slot::footer, footer);
    settle();
    const QRect footerRect(footer->mapTo(view.get(), QPoint()), footer->size());
    EXPECT_EQ(footerRect.bottom(), 640 - 9 - 1);
    EXPECT_EQ(footerRect.top() - 7,
              view->contentArea()->mapTo(view.get(), QPoint()).y() + view->contentArea()->height());

    // Emptying a slot deletes its content and gives the space back.
    QPointer<QWidget> gone = header;
    view->setSlotContent(ContentView::Slot::header, nullptr);
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(view->modeRail()->mapTo(view.get(), QPoint()).y(), bodyTop);
}

TEST_F(ContentViewTest, ChampionRowTakesSpaceOnlyWhileThereAreChampions)
{
    // The Club World Cup final of 2025-07-13, won by the home side.
    Match final = match(QStringLiteral("f1"), QStringLiteral("fifa.cwc"), 1752433200, QStringLiteral("post"));
    final.round = QStringLiteral("决赛");
    final.homeScore = 3;
    final.awayScore = 0;
    final.homeWinner = true;
    sandbox.writeFreshMonth(QStringLiteral("fifa.cwc"), QStringLiteral("202507"), {final});
    auto view = makeView();
    auto* champions = new QWidget;
    champions->setFixedHeight(50);
    view->setSlotContent(ContentView::Slot::champions, champions);
    settle();
    const QWidget* row = view->slotFrame(ContentView::Slot::champions);
    const int fullBody = view->modeRail()->height();
    // eng.1 is selected: a club competition has no champion.
    EXPECT_FALSE(row->isVisible());

    store->setSelectedID(QStringLiteral("fifa.cwc"));
    settle();
    ASSERT_EQ(store->displayedChampions().size(), 1);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(view->modeRail()->height(), fullBody - 50);

    // The row's content may also take itself away.
    champions->hide();
    settle();
    EXPECT_FALSE(row->isVisible());
    champions->show();
    settle();
    EXPECT_TRUE(row->isVisible());

    store->setSelectedID(QStringLiteral("eng.1"));
    settle();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(view->modeRail()->height(), fullBody);
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
}
