// The header, footer, competition chips and champion row on a real store over temporary
// folders and the fake server.
#include "ChromeTesting.h"
#include "detail/NewsStore.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "mainview/Chrome.h"
#include "mainview/CompetitionChips.h"
#include "mainview/Footer.h"
#include "mainview/Header.h"
#include "model/Catalog.h"
#include "model/Format.h"
#include "modes/ModeTable.h"
#include "platform/Fonts.h"
#include "ui/Color.h"
#include "ui/GlassIconButton.h"
#include "ui/Paint.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

using namespace ChromeTesting;

namespace {

// Drives the chrome by real clicks, wheel events, clock changes and fake server answers, then
// reads the state of its widgets back. ChromeTest caches fresh months, and makeView builds the
// store on first use, so a test that needs its own data or selection prepares them before that
// call. Time stands still unless a test moves the sandbox clock, and the store's timer advances
// only on a tick. Refreshes run through the event loop, so tests wait for loading to begin and
// then to end before judging the result. ChampionTest adds one decided final to the same ground.
constexpr double kHour = 3600;

// The path the fake server sees for a league's scoreboard, for example
// /apis/site/v2/sports/soccer/eng.1/scoreboard. Month fetches and season probes share it and
// differ in the limit query value.
QString scoreboardPath(const QString& league)
{
    return QStringLiteral("/apis/site/v2/sports/soccer/") + league + QStringLiteral("/scoreboard");
}

// Ends a running animation at once.
void finish(QVariantAnimation* animation)
{
    if (animation->state() == QAbstractAnimation::Running)
        animation->setCurrentTime(animation->duration());
}

} // namespace

class ChromeTest : public ::testing::Test {
protected:
    // Every month a refresh of the default competition would fetch is cached and fresh.
    void SetUp() override { sandbox.writeFreshMonths(QStringLiteral("eng.1")); }

    // Reuses a store the test has already made, which lets a selection be in place before the view
    // first sees it. The view refers to the fixture's store, and as a local of the test body it is
    // gone before the store is. Pass false to keep the view hidden, so that showing it starts
    // nothing.
    std::unique_ptr<ContentView> makeView(bool show = true)
    {
        if (!store)
            store = sandbox.makeStore();
        auto view = std::make_unique<ContentView>(*store);
        view->setDetailLoads(idleLoads());
        installChrome(*view);
        if (show) {
            view->show();
            settle();
        }
        return view;
    }

    Header* header(ContentView& view)
    {
        return qobject_cast<Header*>(view.slotContent(ContentView::Slot::header));
    }
    Footer* footer(ContentView& view)
    {
        return qobject_cast<Footer*>(view.slotContent(ContentView::Slot::footer));
    }
    CompetitionChipRow* chips(ContentView& view)
    {
        return qobject_cast<CompetitionChipRow*>(view.slotContent(ContentView::Slot::chips));
    }

    // Declared before the store so that it outlives it: the store works on the sandbox's clock,
    // timer, folders and server.
    ChromeSandbox sandbox;
    std::unique_ptr<MatchStore> store;
};

// ---- header ----

TEST_F(ChromeTest, LiveBadgeCountsTheLiveMatchesOfTheSelection)
{
    // Replaces the October file from SetUp, so these four are the league's matches for the month.
    // Three are in play and the fourth has not begun, which gives 3 and not 4. The files must be
    // written before makeView creates the store.
    sandbox.writeMonth(QStringLiteral("eng.1"), QStringLiteral("202510"),
                       {match("e1", "eng.1", kNow - kHour, "in"), match("e2", "eng.1", kNow - kHour, "in"),
                        match("e3", "eng.1", kNow - 2 * kHour, "in"),
                        match("e4", "eng.1", kNow + kHour, "pre")});
    sandbox.writeMonth(QStringLiteral("esp.1"), QStringLiteral("202510"),
                       {match("s1", "esp.1", kNow - kHour, "in")});
    // Thirty hours before kNow is 06:00 UTC on 14 October, still inside the 202510 file.
    sandbox.writeMonth(QStringLiteral("ger.1"), QStringLiteral("202510"),
                       {match("g1", "ger.1", kNow - 30 * kHour, "post")});
    // Not shown: a shown view would refresh the new selection.
    auto view = makeView(false);
    Header* h = header(*view);
    ASSERT_NE(h, nullptr);

    // No selection means all competitions together: 3 from eng.1, 1 from esp.1 and 0 from ger.1
    // make LIVE 4. The league without live matches stands at both ends, so the badge must also
    // disappear again after it has been shown.
    const struct {
        std::optional<QString> selected;
        std::optional<QString> badge;
    } cases[] = {
        {QStringLiteral("ger.1"), std::nullopt},
        {QStringLiteral("esp.1"), QStringLiteral("LIVE 1")},
        {QStringLiteral("eng.1"), QStringLiteral("LIVE 3")},
        {std::nullopt, QStringLiteral("LIVE 4")},
        {QStringLiteral("ger.1"), std::nullopt},
    };
    for (const auto& c : cases) {
        store->setSelectedID(c.selected);
        SCOPED_TRACE(c.selected.value_or(QStringLiteral("none")).toStdString());
        // isVisible() would be false throughout because the view is hidden; isVisibleTo() asks
        // whether the badge would show if the header did.
        EXPECT_EQ(h->liveBadge()->isVisibleTo(h), c.badge.has_value());
        if (c.badge) {
            EXPECT_EQ(h->liveBadge()->text(), *c.badge);
        }
    }
}

TEST_F(ChromeTest, DateLineShowsTheStoreDateAndTheSeasonOfTheSelection)
{
    auto view = makeView(false);
    Header* h = header(*view);
    EXPECT_EQ(h->dateText(), Format::longDate(kNow));
    EXPECT_EQ(h->yearRow()->yearText(), QStringLiteral("2025"));

    // The same clock gives different season texts: a season across two years for eng.1, a single
    // year for chn.1, and another word for the tournament. With no selection the text is the
    // two-year one.
    const struct {
        std::optional<QString> selected;
        QString season;
    } cases[] = {
        {QStringLiteral("eng.1"), QStringLiteral("2025-26 赛季")},
        {QStringLiteral("fifa.cwc"), QStringLiteral("2025 年度")},
        {QStringLiteral("chn.1"), QStringLiteral("2025 赛季")},
        {std::nullopt, QStringLiteral("2025-26 赛季")},
    };
    for (const auto& c : cases) {
        store->setSelectedID(c.selected);
        EXPECT_EQ(h->seasonText(), c.season) << c.selected.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(ChromeTest, YearAndSeasonWordShareOneBaseline)
{
    auto view = makeView();
    YearRow* year = header(*view)->yearRow();
    const QImage image = year->grab().toImage();
    // The lowest inked row of the year's digits and of the small word are the same line.
    const auto lowestInk = [&](int fromX, int toX) {
        for (int y = image.height() - 1; y >= 0; --y) {
            for (int x = fromX; x < toX; ++x) {
                if (qAlpha(image.pixel(x, y)) > 40)
                    return y;
            }
        }
        return -1;
    };
    // Measured in the font the word is expected to be drawn in, so the right-hand scan covers the
    // word alone. The left half of the row stands for the digits.
    const int wordWidth = int(Paint::textWidth(QStringLiteral("赛季"), Fonts::ui(8, Fonts::Weight::bold)));
    const int digits = lowestInk(0, image.width() / 2);
    const int word = lowestInk(image.width() - wordWidth, image.width());
    ASSERT_GE(digits, 0);
    ASSERT_GE(word, 0);
    // CJK glyphs sit a little lower than digits in the same line; never by a whole point size.
    EXPECT_NEAR(word, digits, 2);
}

TEST_F(ChromeTest, RefreshReloadsTheDetailStoreBehindTheModeShown)
{
    auto view = makeView();
    // Every detail store has been asked once, so reload() has something to repeat.
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    // These calls go to the stores directly. The view's own loads are idle, so without them there
    // would be no earlier request for the refresh button to repeat.
    view->standingsStore().load(QStringLiteral("eng.1"), 2025);
    view->teamStatsStore().load(QStringLiteral("eng.1"), 2025, {QStringLiteral("359")});
    view->playerStore().load(QStringLiteral("eng.1"), 2025);
    view->newsStore().load({QStringLiteral("eng.1")});
    ASSERT_TRUE(waitUntil([&] {
        return !view->standingsStore().isLoading() && !view->teamStatsStore().isLoading() &&
               !view->playerStore().isLoading() && !view->newsStore().isLoading();
    }));

    // What each request was for.
    const auto kinds = [&] {
        QSet<QString> seen;
        for (const FakeEspnServer::Request& r : sandbox.server.requests()) {
            if (r.path.endsWith(QLatin1String("/scoreboard")))
                seen << (r.queryValue(QStringLiteral("limit")) == QLatin1String("300")
                             ? QStringLiteral("months")
                             : QStringLiteral("probe"));
            else
                seen << r.path.section(u'/', -1);
        }
        // Probes are dropped because the table below speaks only of month fetches and detail
        // reloads.
        seen.remove(QStringLiteral("probe"));
        return seen;
    };

    // Months appear in each row because the button refreshes the matches whatever the mode; a
    // second entry is the one detail store that reloads with them.
    const struct {
        DetailMode mode;
        QSet<QString> requests;
    } cases[] = {
        {DetailMode::fixtures, {"months"}},
        {DetailMode::results, {"months"}},
        {DetailMode::prediction, {"months"}},
        {DetailMode::standings, {"months", "standings"}},
        // Statistics only: the standings behind them are not reloaded.
        {DetailMode::team, {"months", "statistics"}},
        {DetailMode::players, {"months", "leaders"}},
        {DetailMode::odds, {"months"}},
        {DetailMode::news, {"months", "news"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ModeTable::spec(c.mode).raw.toStdString());
        view->setSelectedMode(c.mode);
        // Clears the log after the mode change and before the click, so each case sees only the
        // requests of its own refresh.
        sandbox.server.resetStats();
        QTest::mouseClick(header(*view)->refreshButton(), Qt::LeftButton);
        // The match refresh starts after the click returns; the reload at once.
        EXPECT_EQ(view->standingsStore().isLoading(), c.mode == DetailMode::standings);
        EXPECT_EQ(view->teamStatsStore().isLoading(), c.mode == DetailMode::team);
        EXPECT_EQ(view->playerStore().isLoading(), c.mode == DetailMode::players);
        EXPECT_EQ(view->newsStore().isLoading(), c.mode == DetailMode::news);
        // Waiting for the start matters: the match refresh is not yet running here, and a wait for
        // its end alone could succeed at once.
        ASSERT_TRUE(waitUntil([&] { return store->isLoading(); }));
        // The refresh symbol and the footer spinner follow the full refresh.
        EXPECT_TRUE(header(*view)->refreshButton()->rotating());
        EXPECT_TRUE(footer(*view)->spinner()->isVisible());
        // The match refresh and the detail reload end independently, so the log is complete only
        // when all of them have finished.
        ASSERT_TRUE(waitUntil([&] {
            return !store->isLoading() && !view->standingsStore().isLoading() &&
                   !view->teamStatsStore().isLoading() && !view->playerStore().isLoading() &&
                   !view->newsStore().isLoading();
        }));
        EXPECT_FALSE(header(*view)->refreshButton()->rotating());
        EXPECT_FALSE(footer(*view)->spinner()->isVisible());
        EXPECT_EQ(kinds(), c.requests);
    }
}

TEST_F(ChromeTest, RefreshBeforeAnyDetailLoadReloadsNothing)
{
    auto view = makeView();
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    // Choosing the mode does not load standings here, because the view holds the idle loads. The
    // standings store therefore still has no request to repeat when the button is clicked.
    view->setSelectedMode(DetailMode::standings);
    QTest::mouseClick(header(*view)->refreshButton(), Qt::LeftButton);
    EXPECT_FALSE(view->standingsStore().isLoading());
    // The refresh has to be seen starting and then ending; only after that does an empty standings
    // log show that the click asked for none.
    ASSERT_TRUE(waitUntil([&] { return store->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_TRUE(sandbox.server.requests(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings")).isEmpty());
}

TEST_F(ChromeTest, PinButtonFlipsThePinAndItsSymbol)
{
    auto view = makeView();
    GlassIconButton* pin = header(*view)->pinButton();
    std::vector<bool> callbacks;
    // The callback writes to a local vector, so it may run only while this test body lives.
    store->setOnPinChanged([&](bool pinned) { callbacks.push_back(pinned); });
    EXPECT_EQ(pin->systemName(), QStringLiteral("pin"));

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(store->isPinned());
    EXPECT_EQ(pin->systemName(), QStringLiteral("pin.fill"));
    // The pin is also kept in the settings, as the text "true".
    EXPECT_EQ(sandbox.settings()->value(QStringLiteral("widgetPinned")).toString(), QStringLiteral("true"));

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(store->isPinned());
    EXPECT_EQ(pin->systemName(), QStringLiteral("pin"));
    // One call for each flip, with the new state. The comparison stands before the setPinned
    // below, which would add a third entry.
    EXPECT_EQ(callbacks, (std::vector<bool>{true, false}));

    // Pinned from elsewhere (the status menu): the symbol follows.
    store->setPinned(true);
    EXPECT_EQ(pin->systemName(), QStringLiteral("pin.fill"));
}

TEST_F(ChromeTest, GearButtonAsksTheShellForTheSettings)
{
    auto view = makeView();
    GlassIconButton* gear = header(*view)->settingsButton();
    EXPECT_EQ(gear->toolTip(), QStringLiteral("赛事管理"));
    // The view only emits the signal; the test checks that one click gives one request, not that a
    // window opens.
    QSignalSpy asked(view.get(), &ContentView::settingsRequested);
    QTest::mouseClick(gear, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
}

// ---- footer ----

TEST(FooterTest, DotTellsWarningBeforeLiveBeforeAccent)
{
    // The first row decides the order of warning and live, since both conditions hold there; the
    // third does the same for live and accent. Each row gets its own sandbox, so a failure in one
    // cannot colour the next.
    const struct {
        bool failedRefresh;
        bool live;
        QColor dot;
    } cases[] = {
        {true, true, Theme::warning()},
        {true, false, Theme::warning()},
        {false, true, Theme::live()},
        {false, false, Theme::accent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "failed " << c.failedRefresh << " live " << c.live);
        ChromeSandbox box;
        box.writeFreshMonths(QStringLiteral("eng.1"));
        // Written after writeFreshMonths so that it replaces the current month's file with a
        // single match, in play or over. The failed refresh leaves that cached match in the store,
        // which is how a row can be both failed and live.
        box.writeMonth(QStringLiteral("eng.1"), QStringLiteral("202510"),
                       {match("e1", "eng.1", kNow - kHour, c.live ? "in" : "post")});
        // The forced refresh asks for the current month again, which fails.
        box.server.route(scoreboardPath(QStringLiteral("eng.1")), [](const FakeEspnServer::Request& request) {
            // Only month fetches fail. Other requests to this path, such as the season probe, get
            // a valid empty answer.
            if (request.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                return FakeEspnServer::Response::withStatus(503);
            return FakeEspnServer::Response::json(R"({"events":[]})");
        });
        auto matchStore = box.makeStore();
        // The footer exists before the refresh runs, so in the failed rows it has to pick the
        // error up from the store by itself.
        Footer footer(*matchStore);
        if (c.failedRefresh) {
            QSignalSpy finished(matchStore.get(), &MatchStore::refreshFinished);
            matchStore->manualRefresh();
            ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
            // Makes sure the error is really set; otherwise a wrong dot colour could come from a
            // refresh that did not fail.
            ASSERT_TRUE(matchStore->errorMessage().has_value());
        }
        EXPECT_EQ(footer.dot()->color(), c.dot);
        // The offline prefix must be there after a failed refresh and absent without one; the rest
        // of the text is not compared.
        EXPECT_EQ(footer.text().startsWith(QStringLiteral("离线数据 · ")), c.failedRefresh)
            << footer.text().toStdString();
    }
}

TEST_F(ChromeTest, FooterTextAgesWithTheClock)
{
    auto view = makeView();
    // The first refresh has to end before the text is read, because it sets the update time from
    // which the age is counted.
    startStore(*store);
    Footer* f = footer(*view);
    EXPECT_EQ(f->text(), QStringLiteral("刚刚更新"));
    // The clock counts in seconds, so 5 * 60 is five minutes. Moving it does not by itself redraw
    // the footer; the tick below makes the store report the new time.
    sandbox.clock += 5 * 60;
    ASSERT_TRUE(sandbox.ticks.tick());
    EXPECT_EQ(f->text(), QStringLiteral("5 分钟前更新"));
    // Read through the text property, so the test does not depend on the label's class.
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("footer.source"))->property("text").toString(),
              QStringLiteral("ESPN"));
}

// ---- chips ----

TEST_F(ChromeTest, ChipsFollowTheStoreOrderAndOnlyTheSelectedOneIsFilled)
{
    auto view = makeView();
    CompetitionChipRow* row = chips(*view);
    QStringList expected;
    for (const Competition& c : store->visibleCompetitions())
        expected << c.id;
    ASSERT_EQ(row->order(), expected);
    // Order in the list is not enough: neighbouring chips must also lie from left to right in the
    // strip.
    for (qsizetype i = 1; i < expected.size(); ++i)
        EXPECT_LT(row->chipX(expected[i - 1]), row->chipX(expected[i]));

    const Competition* england = Catalog::byID(QStringLiteral("eng.1"));
    for (const QString& id : expected) {
        CompetitionChip* chip = row->chip(id);
        const bool selected = id == QLatin1String("eng.1");
        EXPECT_EQ(chip->isSelected(), selected) << id.toStdString();
        EXPECT_EQ(chip->fillColor(), selected ? colorFromHex(england->colorHex) : Paint::white(0.065));
        EXPECT_EQ(chip->textColor(), selected ? Paint::black(0.82) : Theme::textSecondary());
    }
    // The selected chip is filled with the competition's colour, edge to edge.
    const QImage image = row->chip(QStringLiteral("eng.1"))->grab().toImage();
    // Sampled five pixels in from the left edge at half height. The tolerance of 2 per channel
    // allows for rounding when the colour is drawn.
    const QColor inside = image.pixelColor(5, image.height() / 2);
    const QColor wanted = colorFromHex(england->colorHex);
    EXPECT_NEAR(inside.red(), wanted.red(), 2);
    EXPECT_NEAR(inside.green(), wanted.green(), 2);
    EXPECT_NEAR(inside.blue(), wanted.blue(), 2);

    // Hiding takes the chip away in place; the others stay the same widgets.
    CompetitionChip* spain = row->chip(QStringLiteral("esp.1"));
    store->setCompetitionVisible(*Catalog::byID(QStringLiteral("ita.1")), false);
    EXPECT_FALSE(row->order().contains(QStringLiteral("ita.1")));
    EXPECT_EQ(row->chip(QStringLiteral("esp.1")), spain);
    store->showAllCompetitions();
    EXPECT_EQ(row->order(), expected);
}

TEST_F(ChromeTest, ClickingAChipSelectsItOnceAndScrollsItToTheCentre)
{
    auto view = makeView();
    CompetitionChipRow* row = chips(*view);
    // Without a strip longer than the row there would be nothing to scroll, and the centring
    // checks would mean nothing.
    ASSERT_GT(row->maximumOffset(), 0);
    // A chip in the middle of the strip, so the centring is not cut short at an end.
    const QString id = row->order().at(row->order().size() / 2);
    QSignalSpy assigned(store.get(), &MatchStore::selectedIDChanged);

    QTest::mouseClick(row->chip(id), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(assigned.count(), 1);
    EXPECT_EQ(store->selectedID(), id);
    EXPECT_TRUE(row->chip(id)->isSelected());
    EXPECT_FALSE(row->chip(QStringLiteral("eng.1"))->isSelected());
    ASSERT_EQ(row->scrollAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(row->scrollAnimation()->duration(), CompetitionChipRow::kScrollMs);
    finish(row->scrollAnimation());
    const QRect chip = row->chip(id)->geometry();
    // QRect::center() works in whole pixels with right = left + width - 1, hence the half added. A
    // chip at 100 of width 41 has its centre() at 120 and its true middle at 120.5. For an even
    // width the sum is half a pixel short, which the tolerance covers.
    EXPECT_NEAR(chip.center().x() + 0.5, row->width() / 2.0, 1.0);

    // The chip already selected, after a scroll by hand: the same id is assigned again,
    // nothing scrolls.
    row->setOffset(row->offset() - 30);
    const double offset = row->offset();
    QTest::mouseClick(row->chip(id), Qt::LeftButton, {}, QPoint(4, 4));
    // The signal counts assignments, not changes: it comes again although the id is the same. The
    // strip has to tell the two apart, or a repeated click would undo the user's scrolling.
    EXPECT_EQ(assigned.count(), 2);
    EXPECT_NE(row->scrollAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(row->offset(), offset);
}

TEST_F(ChromeTest, SelectionWithoutAChipMarksNoneAndScrollsNothing)
{
    auto view = makeView();
    CompetitionChipRow* row = chips(*view);
    // A start other than 0 shows a strip that is wrongly sent back to its beginning.
    row->setOffset(40);
    // No selection, and a competition that has no chip at this clock: both must clear the mark of
    // the chip selected before.
    for (const std::optional<QString>& selection :
         {std::optional<QString>(), std::optional<QString>("fifa.world")}) {
        store->setSelectedID(selection);
        for (const QString& id : row->order())
            EXPECT_FALSE(row->chip(id)->isSelected()) << id.toStdString();
        EXPECT_NE(row->scrollAnimation()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(row->offset(), 40);
    }
}

TEST_F(ChromeTest, FirstShowCentresTheSelectedChipAtOnce)
{
    store = sandbox.makeStore();
    // The thirteenth chip lies far enough along the strip to need scrolling. The selection is set
    // before the view exists, so the first layout has to place it without an animation.
    const QString id = store->visibleCompetitions().at(12).id;
    store->setSelectedID(id);
    auto view = makeView();
    CompetitionChipRow* row = chips(*view);
    EXPECT_NE(row->scrollAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_GT(row->offset(), 0);
    EXPECT_NEAR(row->chip(id)->geometry().center().x() + 0.5, row->width() / 2.0, 1.0);
}

TEST_F(ChromeTest, NewSeasonStartsReorderTheChipsAndRecentreTheSelection)
{
    store = sandbox.makeStore();
    const QList<Competition> before = store->visibleCompetitions();
    const QString selected = before.at(12).id;
    // The last chip is chosen as the one to move, so that wherever it lands ahead of the selected
    // one it pushes that chip to the right.
    const QString mover = before.last().id;
    store->setSelectedID(selected);
    auto view = makeView();
    CompetitionChipRow* row = chips(*view);
    const QStringList orderBefore = row->order();
    ASSERT_EQ(orderBefore.last(), mover);
    const double offsetBefore = row->offset();

    // The probe finds that the last competition's season started this morning: it moves
    // ahead of the selected chip.
    sandbox.server.route(scoreboardPath(mover), [](const FakeEspnServer::Request& request) {
        if (request.queryValue(QStringLiteral("limit")) == QLatin1String("1"))
            return FakeEspnServer::Response::json(R"({"events":[{"date":"2025-10-15T09:00Z"}]})");
        return FakeEspnServer::Response::json(R"({"events":[]})");
    });
    store->manualRefresh();
    // Polls for the new order and goes on as soon as it appears, because the animations checked
    // below must still be running.
    ASSERT_TRUE(waitUntil([&] { return row->order() != orderBefore; }));
    ASSERT_LT(row->order().indexOf(mover), row->order().indexOf(selected));

    QStringList expected;
    for (const Competition& c : store->visibleCompetitions())
        expected << c.id;
    EXPECT_EQ(row->order(), expected);
    EXPECT_EQ(row->reorderAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(row->reorderAnimation()->duration(), CompetitionChipRow::kReorderMs);
    ASSERT_EQ(row->scrollAnimation()->state(), QAbstractAnimation::Running);
    // Both must be ended: one moves the chips within the strip, the other moves the strip under
    // the row.
    finish(row->reorderAnimation());
    finish(row->scrollAnimation());
    // The selected chip now has one more chip before it and lies further right, so keeping it
    // centred takes a larger offset.
    EXPECT_GT(row->offset(), offsetBefore);
    for (const QString& id : expected)
        EXPECT_NEAR(row->chip(id)->x() + row->offset(), row->chipX(id), 1.0) << id.toStdString();
    EXPECT_NEAR(row->chip(selected)->geometry().center().x() + 0.5, row->width() / 2.0, 1.0);
}

TEST_F(ChromeTest, WheelScrollsTheStripAndClockTicksKeepItsPlace)
{
    auto view = makeView();
    startStore(*store);
    CompetitionChipRow* row = chips(*view);
    row->setOffset(0);
    // One wheel notch down, an angle delta of -120, with no pixel delta. The vertical turn moves
    // the strip sideways by half its size: 120 / 2 = 60.
    QWheelEvent wheel(QPointF(10, 10), row->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row, &wheel);
    EXPECT_EQ(row->offset(), 60);

    CompetitionChip* first = row->chip(row->order().first());
    // Two timer rounds of 30 seconds each. They update the clock readers, but must neither
    // recentre the strip nor replace its chips.
    for (int i = 0; i < 2; ++i) {
        sandbox.clock += 30;
        ASSERT_TRUE(sandbox.ticks.tick());
        settle();
    }
    EXPECT_EQ(row->offset(), 60);
    EXPECT_EQ(row->chip(row->order().first()), first);

    // A refresh whose probe finds no new season start leaves the strip where it was put.
    QSignalSpy probed(store.get(), &MatchStore::seasonStartDatesChanged);
    store->manualRefresh();
    ASSERT_TRUE(waitUntil([&] { return probed.count() > 0; }));
    EXPECT_NE(row->scrollAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(row->offset(), 60);
}

// ---- champions ----

class ChampionTest : public ChromeTest {
protected:
    // The 2025 Club World Cup final, and a league match.
    void SetUp() override
    {
        // Keeps the fresh eng.1 months; the override would otherwise leave them out and a refresh
        // would fetch them.
        ChromeTest::SetUp();
        Match final = match("cwc-final", "fifa.cwc", 1752433200, "post"); // 2025-07-13 19:00 UTC
        final.home = final.homeShort = QStringLiteral("Chelsea");
        final.away = final.awayShort = QStringLiteral("Paris Saint-Germain");
        final.homeScore = 3;
        final.awayScore = 0;
        // Winner flag and score agree, 3 to 0 for the home side, and the round marks the match as
        // the final.
        final.homeWinner = true;
        final.detail = QStringLiteral("FT");
        final.round = QStringLiteral("决赛");
        // The file key must be the UTC month of the match, here July 2025.
        sandbox.writeMonth(QStringLiteral("fifa.cwc"), QStringLiteral("202507"), {final});
    }
};

TEST_F(ChampionTest, RowShowsTheChampionAndVanishesWithItsBodyGrowing)
{
    store = sandbox.makeStore();
    store->setSelectedID(QStringLiteral("fifa.cwc"));
    auto view = makeView();
    QWidget* frame = view->slotFrame(ContentView::Slot::champions);
    auto* champions = qobject_cast<ChampionRow*>(view->slotContent(ContentView::Slot::champions));
    ASSERT_EQ(champions->order(), QStringList{QStringLiteral("fifa.cwc")});
    ChampionCard* card = champions->card(QStringLiteral("fifa.cwc"));
    EXPECT_EQ(card->heading(), QStringLiteral("2025 世俱杯"));
    // Only the ending is compared, so the form in which the team's name is shown stays open.
    EXPECT_TRUE(card->winnerLine().endsWith(QStringLiteral(" 夺冠")));
    EXPECT_EQ(card->width(), ChampionCard::kWidth);
    ASSERT_TRUE(frame->isVisible());
    QWidget* body = view->findChild<QWidget*>(QStringLiteral("bodyRow"));
    // Both heights are read while the row is on show, because the last check adds them: a body of
    // 400 and a frame of 60 must become a body of 460, with no gap left behind.
    const int bodyBefore = body->height();
    const int frameHeight = frame->height();
    ASSERT_GT(frameHeight, 0);

    // A club competition has no champion: the row goes and the body takes its height.
    store->setSelectedID(QStringLiteral("eng.1"));
    settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(body->height(), bodyBefore + frameHeight);
}

TEST_F(ChampionTest, ClickingACardSelectsItsTournamentOnce)
{
    store = sandbox.makeStore();
    // With nothing selected the card is there although its tournament is not the selection, so the
    // click has something to change.
    store->setSelectedID(std::nullopt);
    ChampionRow row(*store);
    // The row stands alone here, without a view's layout, so the test gives it its size.
    row.resize(370, row.sizeHint().height());
    row.show();
    settle();
    ChampionCard* card = row.card(QStringLiteral("fifa.cwc"));
    ASSERT_NE(card, nullptr);
    QSignalSpy assigned(store.get(), &MatchStore::selectedIDChanged);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(assigned.count(), 1);
    EXPECT_EQ(store->selectedID(), QStringLiteral("fifa.cwc"));
    // Still the card of the selected tournament, the same widget.
    EXPECT_EQ(row.card(QStringLiteral("fifa.cwc")), card);
}

TEST_F(ChampionTest, LongDetailStaysOnOneLineAndTheCardKeepsItsWidth)
{
    ChampionCard card;
    const QString detail =
        QStringLiteral("决赛 3 - 0 · 点球 4-3 · 一个名字非常非常非常非常非常长的俱乐部足球队伍");
    card.setContent(QStringLiteral("2025 世俱杯"), QStringLiteral("切尔西 夺冠"), detail,
                    QStringLiteral("C9A24B"));
    EXPECT_EQ(card.sizeHint().width(), ChampionCard::kWidth);
    EXPECT_TRUE(card.shownDetail().endsWith(QStringLiteral("…")));
    // Taking off the ellipsis must leave an exact beginning of the full text, which shows that it
    // was cut at the end and nowhere else.
    EXPECT_TRUE(detail.startsWith(card.shownDetail().chopped(1)));

    ChampionCard shortCard;
    shortCard.setContent(QStringLiteral("2025 世俱杯"), QStringLiteral("切尔西 夺冠"),
                         QStringLiteral("决赛 3 - 0"), QStringLiteral("C9A24B"));
    // Text that fits is shown whole, without an ellipsis.
    EXPECT_EQ(shortCard.shownDetail(), QStringLiteral("决赛 3 - 0"));
    // One line of detail either way.
    EXPECT_EQ(card.sizeHint().height(), shortCard.sizeHint().height());
}
