// The odds mode in the main view: its own competitions' cards with the footnote, the empty
// states and their explanations, the other competitions' block that stands in for an empty
// list, the header, the reload button, and updates in place.
#include "BettingTesting.h"
#include "modes/CardList.h"
#include "modes/ModeEmpty.h"
#include "modes/OtherOddsSection.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "platform/Fonts.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QPointer>

using namespace BettingTesting;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNoLines = u"ESPN 暂未提供该赛事赔率，通常在赛前 7\u201310 天更新"_s;
const QString kTournamentOver = u"该赛事已结束或暂无后续赛程，下面是其他赛事的盘口"_s;
const QString kNothingAhead = u"该赛事暂无后续未开赛比赛"_s;

// Eight upcoming Spanish matches with lines, an hour apart.
QList<Match> spanishLines()
{
    // The matches run from es1 at 11 hours to es8 at 18, so the number in an id also gives its
    // place in time.
    QList<Match> out;
    for (int i = 1; i <= 8; ++i)
        out << withLines(fixture(u"es%1"_s.arg(i), u"esp.1"_s, 10 + i));
    return out;
}

} // namespace

// Follows the path the tests here share: hold() supplies matches for a competition, makeView()
// then builds the view with a selection, and odds() gives its page. Matches are held before the
// view is made, so the page has them from the start.
TEST_F(BettingPagesTest, ClubWithUpcomingButNoLinesShowsTheOtherCompetitions)
{
    hold(u"eng.1"_s, {fixture(u"e1"_s, u"eng.1"_s, 2), fixture(u"e2"_s, u"eng.1"_s, 5)});
    hold(u"esp.1"_s, spanishLines());
    makeView(u"eng.1"_s);
    OddsPage* page = odds();
    ASSERT_NE(page, nullptr);

    SectionHeader* header = page->header();
    ASSERT_TRUE(header->isVisible());
    EXPECT_EQ(header->title(), u"盘口 · 预测"_s);
    EXPECT_EQ(header->titleLabel()->font().letterSpacing(), 1.0);
    EXPECT_EQ(header->detailLabel()->text(), u"英超 · 2025-26"_s);
    EXPECT_TRUE(header->reloadButton()->isVisible());

    ModeEmpty* empty = page->emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->icon(), u"chart.line.uptrend.xyaxis"_s);
    EXPECT_EQ(empty->title(), u"暂无盘口"_s);
    // The selected league has two upcoming matches, so the text speaks of missing odds and not of
    // missing matches.
    EXPECT_EQ(empty->subtitle(), kNoLines);
    EXPECT_FALSE(page->cardList()->isVisible());
    // The footnote belongs to the page's own cards. It stays hidden even though the other
    // competitions' block below does show odds.
    EXPECT_FALSE(page->footnote()->isVisible());

    // Then the other competitions' lines, the six earliest, each naming its competition.
    OtherOddsSection* other = page->otherSection();
    ASSERT_TRUE(other->isVisible());
    // Both are placed in the page itself, so their y values can be compared directly.
    EXPECT_GT(other->y(), empty->y());
    EXPECT_EQ(other->titleLabel()->text(), u"其他赛事盘口"_s);
    EXPECT_EQ(other->titleLabel()->font().letterSpacing(), 1.0);
    EXPECT_EQ(other->hintLabel()->text(), u"选择该赛事可查看本赛事盘口"_s);
    EXPECT_EQ(other->separator()->mapTo(other, QPoint()).y(), 12);
    // Eight Spanish matches are held and the block stops at six, so es7 and es8 drop out.
    EXPECT_EQ(other->cardList()->ids(),
              (QList<QString>{u"es1"_s, u"es2"_s, u"es3"_s, u"es4"_s, u"es5"_s, u"es6"_s}));
    // Rules stand only between cards: six cards, five rules.
    EXPECT_EQ(other->cardList()->separators().size(), 5);
    for (OddsCardView* card : other->cards()) {
        EXPECT_TRUE(card->showLeague());
        // An assertion rather than an expectation, because the next line reads through the
        // optional.
        ASSERT_TRUE(card->content().header.chip.has_value());
        EXPECT_EQ(card->content().header.chip->label.text, u"西甲"_s);
        EXPECT_EQ(card->content().lines->prices.text, u"2.50 / 3.20 / 2.80"_s);
    }
    // No footnote anywhere.
    for (TextLabel* label : page->findChildren<TextLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"DraftKings"_s));
}

// Runs the same page through four situations, each with a fresh store and view, then checks the
// choice of subtitle directly through the static function.
TEST_F(BettingPagesTest, EmptyStatesSayWhy)
{
    struct Case {
        const char* name;
        std::optional<QString> selection;
        QList<Match> own;
        // Decides whether the Spanish matches are held for the case, and is at the same time the
        // expected visibility of the other competitions' block.
        bool others;
        QString title;
        QString subtitle;
    };
    // fifa.cwc is a tournament held in 2025.
    const Case cases[] = {
        {"tournament over, others have lines",
         u"fifa.cwc"_s,
         {fixture(u"f"_s, u"fifa.cwc"_s, -90, u"post"_s)},
         true,
         u"暂无未开赛比赛"_s,
         kTournamentOver},
        // The wording stays when nothing follows.
        {"tournament over, nothing else",
         u"fifa.cwc"_s,
         {fixture(u"f"_s, u"fifa.cwc"_s, -90, u"post"_s)},
         false,
         u"暂无未开赛比赛"_s,
         kTournamentOver},
        {"club without upcoming",
         u"eng.1"_s,
         {fixture(u"e"_s, u"eng.1"_s, -3, u"post"_s)},
         false,
         u"暂无未开赛比赛"_s,
         kNothingAhead},
        {"club with upcoming, no lines",
         u"eng.1"_s,
         {fixture(u"e"_s, u"eng.1"_s, 3)},
         false,
         u"暂无盘口"_s,
         kNoLines},
    };
    for (const Case& c : cases) {
        // The view goes before the store it was built on.
        view.reset();
        store.reset();
        // Removes what the case before had stored. The first two cases differ only in the Spanish
        // matches, so leftovers from the first would bring the block back in the second.
        QDir(sandbox.cacheDir()).removeRecursively();
        // Reading through the optional is fine because each case in the table has a selection; a
        // case with std::nullopt would need a branch here.
        hold(c.selection->startsWith(u"fifa"_s) ? u"fifa.cwc"_s : u"eng.1"_s, c.own);
        if (c.others)
            hold(u"esp.1"_s, spanishLines());
        makeView(c.selection);
        OddsPage* page = odds();
        ASSERT_TRUE(page->emptyState()->isVisible()) << c.name;
        EXPECT_EQ(page->emptyState()->title(), c.title) << c.name;
        EXPECT_EQ(page->emptyState()->subtitle(), c.subtitle) << c.name;
        EXPECT_TRUE(page->header()->isVisible()) << c.name;
        // The subtitle is the same in the first two cases, so it does not depend on whether this
        // block follows.
        EXPECT_EQ(page->otherSection()->isVisible(), c.others) << c.name;
        EXPECT_FALSE(page->footnote()->isVisible()) << c.name;
    }

    // The rules alone, the odd selections included.
    const std::optional<Competition> cwc = *Catalog::byID(u"fifa.cwc"_s);
    const std::optional<Competition> club = *Catalog::byID(u"eng.1"_s);
    // Upcoming matches come first in the decision: with true, even a tournament gets the text
    // about missing odds. The kind of competition counts only when nothing is upcoming.
    EXPECT_EQ(OddsPage::emptySubtitle(true, cwc), kNoLines);
    EXPECT_EQ(OddsPage::emptySubtitle(false, cwc), kTournamentOver);
    EXPECT_EQ(OddsPage::emptySubtitle(false, club), kNothingAhead);
    // Without a selection the rule falls back to the general wording, as for a club league.
    EXPECT_EQ(OddsPage::emptySubtitle(false, std::nullopt), kNothingAhead);
}

TEST_F(BettingPagesTest, OwnLinesShowFourteenCardsAndNeverTheOthers)
{
    QList<Match> matches;
    // Counts down on purpose, so the matches are handed over in the reverse of the order expected
    // on the page. The ids are padded to two digits, from m01 to m16.
    for (int i = 16; i >= 1; --i)
        matches << withLines(fixture(u"m%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"eng.1"_s, i));
    matches << fixture(u"bare"_s, u"eng.1"_s, 0.5); // upcoming without lines: no card
    hold(u"eng.1"_s, matches);
    hold(u"esp.1"_s, spanishLines());
    makeView(u"eng.1"_s);
    OddsPage* page = odds();

    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->otherSection()->isVisible());
    const QList<OddsCardView*> cards = page->cards();
    // Sixteen matches have lines and the list stops at fourteen, leaving out the two latest, m15
    // and m16.
    ASSERT_EQ(cards.size(), 14);
    for (int i = 0; i < 14; ++i) {
        // Card 0 must be m01, one hour ahead. The match without lines is earlier still, at half an
        // hour, so a card for it would show up here.
        EXPECT_EQ(cards[i]->match().id, u"m%1"_s.arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_FALSE(cards[i]->content().header.chip.has_value());
        // The shares of the inverse prices. For 2.50, 3.20 and 2.80 these are 0.400, 0.3125 and
        // 0.357, together 1.070; divided by that sum they give 37.4, 29.2 and 33.4 percent. Each
        // is rounded by itself, so the shown figures add up to 99.
        EXPECT_EQ(cards[i]->content().lines->implied->text, u"隐含 37% / 29% / 33%"_s);
        EXPECT_EQ(cards[i]->width(), page->width());
    }
    EXPECT_EQ(page->cardList()->separators().size(), 13);
    ASSERT_TRUE(page->footnote()->isVisible());
    EXPECT_EQ(page->footnote()->text(), u"赔率来自 DraftKings，仅供参考 · 隐含概率已去除抽水"_s);
    EXPECT_EQ(page->footnote()->contentsMargins().top(), 9);
    EXPECT_GE(page->footnote()->y(), page->cardList()->geometry().bottom());
}

TEST_F(BettingPagesTest, WithoutSelectionOtherMeansTheHiddenCompetitions)
{
    hold(u"eng.1"_s, {withLines(fixture(u"e"_s, u"eng.1"_s, 2))});
    hold(u"esp.1"_s, spanishLines());
    makeView(std::nullopt);
    OddsPage* page = odds();
    // No competition text; every visible competition's lines, without chips.
    EXPECT_FALSE(page->header()->detailLabel()->isVisible());
    // One English and eight Spanish matches, still below the limit of fourteen.
    EXPECT_EQ(page->cardList()->ids().size(), 9);
    // The English match is 2 hours ahead and the first Spanish one 11, so competitions are mixed
    // by time and not grouped.
    EXPECT_EQ(page->cardList()->ids().first(), u"e"_s);
    for (OddsCardView* card : page->cards())
        EXPECT_FALSE(card->content().header.chip.has_value());
    EXPECT_FALSE(page->otherSection()->isVisible());

    // Hide both: nothing upcoming is left to show, and the hidden competitions' lines stand in.
    store->setCompetitionVisible(*Catalog::byID(u"esp.1"_s), false);
    // With both hidden, the matches remain in the store but no longer count as the page's own.
    store->setCompetitionVisible(*Catalog::byID(u"eng.1"_s), false);
    settle();
    ASSERT_TRUE(page->emptyState()->isVisible());
    EXPECT_EQ(page->emptyState()->title(), u"暂无未开赛比赛"_s);
    EXPECT_EQ(page->emptyState()->subtitle(), kNothingAhead);
    ASSERT_TRUE(page->otherSection()->isVisible());
    // Again six at most: the English match takes the first place, so the Spanish ones now end at
    // es5.
    EXPECT_EQ(page->otherSection()->cardList()->ids(),
              (QList<QString>{u"e"_s, u"es1"_s, u"es2"_s, u"es3"_s, u"es4"_s, u"es5"_s}));
    // The same match had no chip in the page's own list; in this block each card has to say where
    // it comes from.
    EXPECT_EQ(page->otherSection()->cards().first()->content().header.chip->label.text, u"英超"_s);
}

TEST_F(BettingPagesTest, LinesArrivingReplaceTheOthersInPlace)
{
    hold(u"eng.1"_s, {fixture(u"e1"_s, u"eng.1"_s, 2)});
    hold(u"esp.1"_s, spanishLines());
    makeView(u"eng.1"_s);
    OddsPage* page = odds();
    ASSERT_TRUE(page->otherSection()->isVisible());

    // The selection moves to the Spanish league, whose lines are its own now.
    store->setSelectedID(u"esp.1"_s);
    // The same page pointer is used after this, because the change of selection updates the page
    // and does not replace it.
    settle();
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->otherSection()->isVisible());
    // As the page's own list it shows all eight; as the other competitions' block it had stopped
    // at six.
    EXPECT_EQ(page->cards().size(), 8);
    EXPECT_EQ(page->header()->detailLabel()->text(), u"西甲 · 2025-26"_s);
    EXPECT_TRUE(page->footnote()->isVisible());
}

TEST_F(BettingPagesTest, OddsReloadStartsOneForcedRefreshAndRebuildsNothing)
{
    hold(u"eng.1"_s,
         {withLines(fixture(u"e1"_s, u"eng.1"_s, 2)), withLines(fixture(u"e2"_s, u"eng.1"_s, 3))});
    makeView(u"eng.1"_s);
    OddsPage* page = odds();
    const QList<OddsCardView*> cards = page->cards();
    ASSERT_EQ(cards.size(), 2);
    // A copy, so that it can still be compared after the refresh has had its chance to change the
    // card.
    const OddsCardContent before = cards.first()->content();

    bool finished = false;
    // Connected before the click, so that a quick refresh cannot finish unnoticed.
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&finished] { finished = true; });
    // Clears the requests made while the view was built; what is counted below then comes from the
    // click.
    sandbox.server.resetStats();
    page->header()->reloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    settle();
    // One entry means one request, for the selected league and a single month.
    EXPECT_EQ(monthRequests(), QStringList{u"eng.1 202510"_s});
    // The fake server had nothing for the month: the cached matches stay, and so do their cards.
    EXPECT_EQ(page->cards(), cards);
    EXPECT_EQ(cards.first()->content(), before);

    // The page alone on screen, on a later refresh: no card paints.
    OddsPage alone(*store);
    // The page stands outside the view here, so it is given the test clock by hand.
    alone.setCardClock([this] { return sandbox.clock; });
    alone.resize(303, 400);
    alone.show();
    settle();
    // Created after settle(), so the first painting of the page is not counted. It is declared
    // after the page and therefore goes first, while the card still exists.
    PaintCounter paints(alone.cards().first());
    sandbox.clock += 30;
    // Blocks until the refresh has ended while events keep running; settle() then lets a repaint
    // that was asked for take place before the count is read.
    QCoro::waitFor(store->refresh(false));
    settle();
    EXPECT_EQ(paints.count, 0);
}
