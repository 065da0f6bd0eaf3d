// The prediction mode in the main view: its cards (with or without lines), hairlines and
// footnote, the empty state, the header's competition text and reload button, and updates in
// place on the store's clock tick.
#include "BettingTesting.h"
#include "modes/CardList.h"
#include "modes/ModeEmpty.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "ui/QuietScrollArea.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QPointer>
#include <QScrollBar>

using namespace BettingTesting;
using namespace Qt::Literals::StringLiterals;

TEST_F(BettingPagesTest, TwelveUpcomingWithoutLinesGiveTwelveNotesAndTheFootnote)
{
    QList<Match> matches;
    for (int i = 13; i >= 1; --i) // out of order; one more than is shown
        matches << fixture(u"m%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"eng.1"_s, i);
    matches << fixture(u"done"_s, u"eng.1"_s, -30, u"post"_s);
    hold(u"eng.1"_s, matches);
    makeView(u"eng.1"_s);
    PredictionPage* page = prediction();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(view->contentArea()->current(), page);

    EXPECT_FALSE(page->emptyState()->isVisible());
    SectionHeader* header = page->header();
    ASSERT_TRUE(header->isVisible());
    EXPECT_EQ(header->title(), u"预测"_s);
    EXPECT_FALSE(header->countLabel()->isVisible());
    EXPECT_EQ(header->detailLabel()->text(), u"英超 · 2025-26"_s);
    EXPECT_TRUE(header->reloadButton()->isVisible());

    const QList<PredictionCardView*> cards = page->cards();
    ASSERT_EQ(cards.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(cards[i]->match().id, u"m%1"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(cards[i]->content().note.has_value());
        EXPECT_EQ(cards[i]->content().note->text, u"暂无赔率，无法生成预测"_s);
        EXPECT_FALSE(cards[i]->content().forecast.has_value());
        EXPECT_EQ(cards[i]->colors(), PredictionPage::cardColors());
        // The cards take the column's full width.
        EXPECT_EQ(cards[i]->width(), page->width());
    }
    // Full-width hairlines between the cards, none after the last.
    const QList<Separator*> separators = page->cardList()->separators();
    ASSERT_EQ(separators.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(separators[i]->insetLeading(), 0);
        EXPECT_EQ(separators[i]->width(), page->width());
        EXPECT_EQ(separators[i]->y(), cards[i]->geometry().bottom() + 1);
        EXPECT_EQ(cards[i + 1]->y(), separators[i]->geometry().bottom() + 1);
    }
    TextLabel* footnote = page->footnote();
    ASSERT_TRUE(footnote->isVisible());
    EXPECT_EQ(footnote->text(), u"预测由胜平负赔率换算，仅供参考 · 赔率来自 DraftKings"_s);
    EXPECT_EQ(footnote->color(), Theme::textTertiary());
    EXPECT_EQ(footnote->contentsMargins().top(), 9);
    EXPECT_GT(footnote->mapTo(page, QPoint()).y(),
              cards.last()->mapTo(page, QPoint()).y() + cards.last()->height() - 1);
}

TEST_F(BettingPagesTest, CardsShowTheLinesTheyHave)
{
    hold(u"eng.1"_s, {withLines(fixture(u"a"_s, u"eng.1"_s, 2)), fixture(u"b"_s, u"eng.1"_s, 3),
                      withLines(fixture(u"c"_s, u"eng.1"_s, 4), u"+300"_s, u"+150"_s, u"+150"_s)});
    makeView(u"eng.1"_s);
    const QList<PredictionCardView*> cards = prediction()->cards();
    ASSERT_EQ(cards.size(), 3);
    ASSERT_TRUE(cards[0]->content().forecast.has_value());
    EXPECT_EQ(cards[0]->content().forecast->verdict.text, u"最可能 主胜 37%"_s);
    EXPECT_EQ(cards[0]->content().forecast->labels[2].percent.color, QColor::fromRgbF(0.36f, 0.66f, 1.0f));
    EXPECT_EQ(cards[0]->content().header.kickoff.text, u"今天 14:00"_s);
    EXPECT_TRUE(cards[1]->content().note.has_value());
    EXPECT_EQ(cards[2]->content().forecast->verdict.text, u"最可能 客胜 38%"_s);
}

TEST_F(BettingPagesTest, WithoutUpcomingMatchesOnlyTheEmptyState)
{
    hold(u"eng.1"_s,
         {fixture(u"done"_s, u"eng.1"_s, -30, u"post"_s), fixture(u"now"_s, u"eng.1"_s, -1, u"in"_s)});
    makeView(u"eng.1"_s);
    PredictionPage* page = prediction();
    ModeEmpty* empty = page->emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->icon(), u"sparkles"_s);
    EXPECT_EQ(empty->title(), u"暂无预测"_s);
    EXPECT_EQ(empty->subtitle(), u"当前没有未开赛比赛"_s);
    // No header, no reload button, no footnote.
    EXPECT_FALSE(page->header()->isVisible());
    EXPECT_FALSE(page->header()->reloadButton()->isVisible());
    EXPECT_FALSE(page->footnote()->isVisible());
}

TEST_F(BettingPagesTest, WithoutSelectionThePredictionHeaderNamesTheDefault)
{
    hold(u"eng.1"_s, {fixture(u"e"_s, u"eng.1"_s, 2)});
    hold(u"esp.1"_s, {withLines(fixture(u"s"_s, u"esp.1"_s, 1))});
    makeView(std::nullopt);
    PredictionPage* page = prediction();
    EXPECT_EQ(page->header()->detailLabel()->text(), u"默认赛事"_s);
    // Every visible competition, earliest first.
    EXPECT_EQ(page->cardList()->ids(), (QList<QString>{u"s"_s, u"e"_s}));
}

TEST_F(BettingPagesTest, PredictionReloadStartsOneForcedRefresh)
{
    hold(u"eng.1"_s, {fixture(u"e"_s, u"eng.1"_s, 2)});
    makeView(u"eng.1"_s);
    PredictionPage* page = prediction();
    bool finished = false;
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&finished] { finished = true; });
    sandbox.server.resetStats();
    page->header()->reloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // Forced: the fresh month of the clock is fetched again, the other fresh months are not.
    EXPECT_EQ(monthRequests(), QStringList{u"eng.1 202510"_s});
}

TEST_F(BettingPagesTest, ClockTickKeepsTheCardsAndTheScrollPosition)
{
    QList<Match> matches;
    for (int i = 1; i <= 12; ++i)
        matches << withLines(fixture(u"m%1"_s.arg(i), u"eng.1"_s, i));
    hold(u"eng.1"_s, matches);
    ManualSleeper sleeper;
    // A tall header leaves a short content area, so the list scrolls.
    makeView(u"eng.1"_s, sleeper.function());
    auto* tall = new QWidget;
    tall->setFixedHeight(300);
    view->setSlotContent(ContentView::Slot::header, tall);
    bool refreshed = false;
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&refreshed] { refreshed = true; });
    store->start();
    ASSERT_TRUE(waitUntil([&] { return refreshed && sleeper.sleeping(); }));
    PredictionPage* page = prediction();
    settle();

    QScrollBar* bar = view->contentArea()->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    const QList<PredictionCardView*> cards = page->cards();
    QList<PredictionCardContent> contents;
    for (PredictionCardView* card : cards)
        contents << card->content();

    // One cycle of the store's loop, 30 seconds on.
    sandbox.clock += 30;
    sleeper.wake();
    settle();
    EXPECT_EQ(store->now(), kNow + 30);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(page->cards(), cards);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->content(), contents[i]) << i;
        EXPECT_EQ(cards[i]->now(), kNow + 30);
    }
}

TEST_F(BettingPagesTest, StoreChangesRepaintOnlyTheCardsWhoseDrawingChanged)
{
    // Kick-offs tomorrow, so a day later the day label moves.
    hold(u"eng.1"_s, {withLines(fixture(u"a"_s, u"eng.1"_s, 20)), fixture(u"b"_s, u"eng.1"_s, 22)});
    makeView(u"eng.1"_s);
    // The page alone on screen: nothing around it paints.
    PredictionPage page(*store);
    page.setCardClock([this] { return sandbox.clock; });
    page.resize(303, 400);
    page.show();
    settle();
    const QList<PredictionCardView*> cards = page.cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->content().header.kickoff.text, u"明天 08:00"_s);
    PaintCounter first(cards[0]);
    PaintCounter second(cards[1]);

    // A refresh 30 seconds on: the store publishes, the page reads it, no card paints.
    sandbox.clock += 30;
    QCoro::waitFor(store->refresh(false));
    settle();
    EXPECT_EQ(store->now(), kNow + 30);
    EXPECT_EQ(page.cards(), cards);
    EXPECT_EQ(first.count + second.count, 0);

    // Past midnight both day labels move.
    sandbox.clock = kNow + 13 * 3600;
    QCoro::waitFor(store->refresh(false));
    settle();
    EXPECT_EQ(cards[0]->content().header.kickoff.text, u"今天 08:00"_s);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
}

TEST_F(BettingPagesTest, ARefreshKeepsTheCardsOfTheMatchesThatStay)
{
    hold(u"eng.1"_s,
         {fixture(u"a"_s, u"eng.1"_s, 1), fixture(u"b"_s, u"eng.1"_s, 2), fixture(u"c"_s, u"eng.1"_s, 3)});
    makeView(u"eng.1"_s);
    PredictionPage* page = prediction();
    const QList<PredictionCardView*> before = page->cards();
    ASSERT_EQ(before.size(), 3);
    QPointer<PredictionCardView> first = before[0];

    // The next refresh finds a kicked off, lines for c and a new match d; the fake server has
    // nothing, so the month comes from its file, now stale.
    hold(u"eng.1"_s, {fixture(u"a"_s, u"eng.1"_s, 1, u"in"_s), fixture(u"b"_s, u"eng.1"_s, 2),
                      withLines(fixture(u"c"_s, u"eng.1"_s, 3)), fixture(u"d"_s, u"eng.1"_s, 4)});
    sandbox.clock += 1000;
    QCoro::waitFor(store->refresh(false));
    settle();

    EXPECT_EQ(page->cardList()->ids(), (QList<QString>{u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_TRUE(first.isNull());
    const QList<PredictionCardView*> after = page->cards();
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[2]);
    ASSERT_TRUE(after[1]->content().forecast.has_value());
    EXPECT_EQ(page->cardList()->separators().size(), 2);
    // In display order, one under the other.
    EXPECT_LT(after[0]->y(), after[1]->y());
    EXPECT_LT(after[1]->y(), after[2]->y());
}
