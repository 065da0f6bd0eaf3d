// The odds card: the texts of its three lines, where they sit, the competition chip that
// never gives way, and when the card repaints.
#include "CardTesting.h"
#include "model/Catalog.h"
#include "model/ZoneScope.h"
#include "support/QStringPrinter.h"
#include "ui/OddsCardView.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace CardTesting;

namespace {

using Odds = std::optional<QString>;
const std::nullopt_t none = std::nullopt;

MatchOdds onlyTotal()
{
    MatchOdds o;
    o.totalLine = QStringLiteral("2.5");
    o.overOdds = QStringLiteral("-120");
    o.underOdds = QStringLiteral("+100");
    return o;
}

} // namespace

// ---- texts ----

TEST(OddsCard, LineTexts)
{
    struct Case {
        const char* name;
        std::function<void(MatchOdds&)> change;
        QString prices;
        Odds implied;
        Odds homeSpread;
        Odds awaySpread;
        Odds total;
        Odds open;
    };
    const Case cases[] = {
        {"all lines", [](MatchOdds&) {}, "2.50 / 3.20 / 2.80", "隐含 37% / 29% / 33%", "让球 主 -0.5 @1.91",
         "客 +0.5 @1.91", "大小 2.5  大 1.83 / 小 2.00", "主2.40 平3.30 客2.90 · 让-0.5 · 大小2.5"},
        // Only a total: dashes for the prices, no percentages, no handicap, no opening part.
        {"only a total", [](MatchOdds& o) { o = onlyTotal(); }, "— / — / —", none, none, none,
         "大小 2.5  大 1.83 / 小 2.00", none},
        {"only a total and its opening", [](MatchOdds& o) { o = onlyTotal(), o.openTotalLine = "3"; },
         "— / — / —", none, none, none, "大小 2.5  大 1.83 / 小 2.00", "大小3"},
        // An away spread alone is not shown.
        {"away spread alone", [](MatchOdds& o) { o.homeSpread.reset(); }, "2.50 / 3.20 / 2.80",
         "隐含 37% / 29% / 33%", none, none, "大小 2.5  大 1.83 / 小 2.00",
         "主2.40 平3.30 客2.90 · 让-0.5 · 大小2.5"},
        {"home spread alone, prices missing",
         [](MatchOdds& o) { o.awaySpread.reset(), o.homeSpreadOdds.reset(); }, "2.50 / 3.20 / 2.80",
         "隐含 37% / 29% / 33%", "让球 主 -0.5 @—", none, "大小 2.5  大 1.83 / 小 2.00",
         "主2.40 平3.30 客2.90 · 让-0.5 · 大小2.5"},
        // One money line unusable: its dash, the other prices, no percentages.
        {"unusable draw", [](MatchOdds& o) { o.drawML = "EVEN"; }, "2.50 / — / 2.80", none,
         "让球 主 -0.5 @1.91", "客 +0.5 @1.91", "大小 2.5  大 1.83 / 小 2.00",
         "主2.40 平3.30 客2.90 · 让-0.5 · 大小2.5"},
        // Presence decides the opening money part: an unusable one reads "—"...
        {"unusable opening", [](MatchOdds& o) { o.openDrawML = "n/a"; }, "2.50 / 3.20 / 2.80",
         "隐含 37% / 29% / 33%", "让球 主 -0.5 @1.91", "客 +0.5 @1.91", "大小 2.5  大 1.83 / 小 2.00",
         "主2.40 平— 客2.90 · 让-0.5 · 大小2.5"},
        // ...an absent one drops the money part only.
        {"absent opening", [](MatchOdds& o) { o.openAwayML.reset(); }, "2.50 / 3.20 / 2.80",
         "隐含 37% / 29% / 33%", "让球 主 -0.5 @1.91", "客 +0.5 @1.91", "大小 2.5  大 1.83 / 小 2.00",
         "让-0.5 · 大小2.5"},
        // Handicap and total lines exactly as delivered.
        {"lines as delivered",
         [](MatchOdds& o) {
             o.homeSpread = "PK", o.awaySpread = "+0", o.totalLine = "o2.5", o.openHomeSpread = "-0.25";
         },
         "2.50 / 3.20 / 2.80", "隐含 37% / 29% / 33%", "让球 主 PK @1.91", "客 +0 @1.91",
         "大小 o2.5  大 1.83 / 小 2.00", "主2.40 平3.30 客2.90 · 让-0.25 · 大小2.5"},
        {"nothing", [](MatchOdds& o) { o = MatchOdds(); }, "— / — / —", none, none, none, none, none},
    };
    for (const Case& c : cases) {
        MatchOdds o = *oddsMatch().odds;
        c.change(o);
        EXPECT_EQ(OddsCardView::pricesText(o), c.prices) << c.name;
        EXPECT_EQ(OddsCardView::impliedText(o), c.implied) << c.name;
        EXPECT_EQ(OddsCardView::homeSpreadText(o), c.homeSpread) << c.name;
        EXPECT_EQ(OddsCardView::awaySpreadText(o), c.awaySpread) << c.name;
        EXPECT_EQ(OddsCardView::totalText(o), c.total) << c.name;
        EXPECT_EQ(OddsCardView::openText(o), c.open) << c.name;

        // The card shows exactly these texts.
        Match m = oddsMatch();
        m.odds = o;
        const OddsCardContent content = OddsCardView::layout(m, false, kNow, kWidth);
        ASSERT_TRUE(content.lines.has_value()) << c.name;
        const OddsCardContent::Lines& l = *content.lines;
        EXPECT_EQ(l.prices.text, c.prices) << c.name;
        const auto shown = [](const std::optional<CardText>& t) { return t ? Odds(t->text) : none; };
        EXPECT_EQ(shown(l.implied), c.implied) << c.name;
        EXPECT_EQ(shown(l.homeSpread), c.homeSpread) << c.name;
        EXPECT_EQ(shown(l.awaySpread), c.awaySpread) << c.name;
        EXPECT_EQ(shown(l.total), c.total) << c.name;
        EXPECT_EQ(shown(l.opening), c.open ? Odds(QStringLiteral("初盘 ") + *c.open) : none) << c.name;
    }
}

// ---- layout ----

TEST(OddsCard, LinesSitWhereTheyBelong)
{
    const OddsCardContent c = OddsCardView::layout(oddsMatch(), false, kNow, kWidth);
    ASSERT_TRUE(c.lines.has_value());
    const OddsCardContent::Lines& l = *c.lines;

    // Money line: the label, 5 to its right the prices, the percentages at the trailing end.
    EXPECT_EQ(l.moneyLabel.text, QStringLiteral("胜平负"));
    EXPECT_DOUBLE_EQ(l.moneyLabel.rect.left(), 0);
    EXPECT_DOUBLE_EQ(l.prices.rect.left(), l.moneyLabel.rect.right() + 5);
    EXPECT_NEAR(l.implied->rect.right(), kWidth, 1e-9);
    EXPECT_EQ(l.moneyLabel.color, Theme::textTertiary());
    EXPECT_EQ(l.prices.color, Theme::textSecondary());
    EXPECT_EQ(l.implied->color, Paint::withOpacity(Theme::accent(), 0.9));
    EXPECT_EQ(l.prices.font.styleHint(), QFont::Monospace);
    EXPECT_DOUBLE_EQ(l.moneyLabel.rect.top(), c.header.rect.bottom() + 4);

    // Handicap: the away spread 5 to the right of the home one, the total at the trailing end.
    EXPECT_DOUBLE_EQ(l.homeSpread->rect.left(), 0);
    EXPECT_DOUBLE_EQ(l.awaySpread->rect.left(), l.homeSpread->rect.right() + 5);
    EXPECT_NEAR(l.total->rect.right(), kWidth, 1e-9);
    EXPECT_EQ(l.total->color, Theme::textSecondary());
    EXPECT_DOUBLE_EQ(l.homeSpread->rect.top(), l.moneyLabel.rect.bottom() + 4);

    // Opening lines under them, smaller and tertiary.
    EXPECT_DOUBLE_EQ(l.opening->rect.left(), 0);
    EXPECT_DOUBLE_EQ(l.opening->rect.top(), l.homeSpread->rect.bottom() + 4);
    EXPECT_EQ(l.opening->color, Theme::textTertiary());
    EXPECT_LT(l.opening->font.pointSizeF(), l.prices.font.pointSizeF());
    EXPECT_DOUBLE_EQ(c.size.height(), l.opening->rect.bottom() + 7);

    // The kick-off is one line at the trailing edge of the header.
    EXPECT_EQ(c.header.kickoff.text, MatchCardHeader::kickoffText(oddsMatch(), kNow));
    EXPECT_NEAR(c.header.kickoff.rect.right(), kWidth, 1e-9);
}

TEST(OddsCard, WithoutLinesTheCardIsItsHeader)
{
    Match m = oddsMatch();
    m.odds.reset();
    const OddsCardContent c = OddsCardView::layout(m, false, kNow, kWidth);
    EXPECT_FALSE(c.lines.has_value());
    EXPECT_DOUBLE_EQ(c.header.rect.top(), 7);
    EXPECT_DOUBLE_EQ(c.size.height(), c.header.rect.bottom() + 7);
}

TEST(OddsCard, AnEmptyHandicapRowTakesNoHeightButKeepsItsSpacing)
{
    // Money lines only: the handicap row holds nothing but its spacer.
    Match m = oddsMatch();
    MatchOdds o;
    o.homeML = QStringLiteral("+150");
    o.drawML = QStringLiteral("+220");
    o.awayML = QStringLiteral("+180");
    m.odds = o;
    const OddsCardContent c = OddsCardView::layout(m, false, kNow, kWidth);
    ASSERT_TRUE(c.lines.has_value());
    const OddsCardContent::Lines& l = *c.lines;
    EXPECT_DOUBLE_EQ(l.handicapRow.height(), 0);
    EXPECT_DOUBLE_EQ(l.handicapRow.top(), l.moneyLabel.rect.bottom() + 4);
    // No opening lines either: the card ends after the empty row.
    EXPECT_FALSE(l.opening.has_value());
    EXPECT_DOUBLE_EQ(c.size.height(), l.handicapRow.bottom() + 7);
}

TEST(OddsCard, ChipKeepsItsWidthAndTheNamesGiveWay)
{
    ZoneScope zone("UTC");
    Match m = longNamedMatch();
    // Outside the catalogue: the raw id, however long.
    m.leagueID = QStringLiteral("conmebol.sudamericana.qualifying");

    const OddsCardContent with = OddsCardView::layout(m, true, kNow, kWidth);
    ASSERT_TRUE(with.header.chip.has_value());
    const CardChip& chip = *with.header.chip;
    EXPECT_EQ(chip.label.text, m.leagueID);
    EXPECT_NEAR(chip.rect.width(), Paint::textWidth(m.leagueID, chip.label.font) + 8, 1e-9);
    EXPECT_NEAR(chip.rect.height(), Paint::lineHeight(chip.label.font) + 2, 1e-9);
    EXPECT_EQ(chip.fill, Paint::withOpacity(Theme::accent(), 0.12));
    EXPECT_EQ(chip.label.color, Paint::withOpacity(Theme::accent(), 0.9));
    // The chip sits 5 before the kick-off, which stays whole at the trailing edge.
    EXPECT_NEAR(chip.rect.right(), with.header.kickoff.rect.left() - 5, 1e-9);
    EXPECT_EQ(with.header.kickoff.text, QStringLiteral("今天 19:00"));
    EXPECT_NEAR(with.header.kickoff.rect.right(), kWidth, 1e-9);
    // The names are cut (one line, same font) and end before the chip.
    EXPECT_TRUE(with.header.home.text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(with.header.away.text.endsWith(QChar(0x2026)));
    EXPECT_LE(with.header.awayLogo.rect.right() + 14, chip.rect.left() + 0.01);

    // Without the chip the names get its room.
    const OddsCardContent without = OddsCardView::layout(m, false, kNow, kWidth);
    EXPECT_FALSE(without.header.chip.has_value());
    EXPECT_GT(without.header.home.rect.width(), with.header.home.rect.width());
    EXPECT_EQ(without.header.home.font, with.header.home.font);

    // A catalogue competition shows its short name.
    EXPECT_EQ(OddsCardView::layout(oddsMatch(), true, kNow, kWidth).header.chip->label.text,
              QStringLiteral("世界杯"));
    EXPECT_EQ(Catalog::nameOrID(QStringLiteral("eng.1")), QStringLiteral("英超"));
}

TEST(OddsCard, NarrowLinesShrinkThenGetCut)
{
    const OddsCardContent wide = OddsCardView::layout(oddsMatch(), false, kNow, kWidth);
    const double full = wide.lines->prices.font.pointSizeF();

    // A little narrower than the money line needs: the whole line shrinks, nothing is cut.
    const double needed = wide.lines->implied->rect.width() + wide.lines->prices.rect.right() + 14;
    const OddsCardContent snug = OddsCardView::layout(oddsMatch(), false, kNow, needed * 0.9);
    const OddsCardContent::Lines& s = *snug.lines;
    EXPECT_LT(s.prices.font.pointSizeF(), full);
    EXPECT_GE(s.prices.font.pointSizeF(), full * 0.7 - 1e-9);
    EXPECT_EQ(s.prices.font, s.implied->font);
    EXPECT_EQ(s.prices.text, wide.lines->prices.text);
    EXPECT_EQ(s.implied->text, wide.lines->implied->text);
    EXPECT_LE(s.prices.rect.right() + 14, s.implied->rect.left() + 0.01);

    // Much narrower: 0.7 of the size at most, then cut with "…".
    const OddsCardContent tight = OddsCardView::layout(oddsMatch(), false, kNow, 120);
    const OddsCardContent::Lines& t = *tight.lines;
    EXPECT_NEAR(t.prices.font.pointSizeF(), full * 0.7, 1e-9);
    EXPECT_TRUE(t.prices.text.endsWith(QChar(0x2026)) || t.implied->text.endsWith(QChar(0x2026)));
    EXPECT_LE(t.implied->rect.right(), 120 + 1e-9);
    EXPECT_LE(t.opening->rect.right(), 120 + 1e-9);
}

// ---- the widget ----

TEST(OddsCard, RepaintsOnlyWhenTheDrawingChanges)
{
    ZoneScope zone("UTC");
    double clock = kNow;
    OddsCardView card(oddsMatch(), false, [&clock] { return clock; });
    card.resize(int(kWidth), card.sizeHint().height());
    showAndSettle(card);
    PaintCounter paints(&card);

    clock += 30;
    card.setMatch(oddsMatch(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // The chip appears.
    card.setMatch(oddsMatch(), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_TRUE(card.content().header.chip.has_value());

    // The next day the label reads 昨天.
    clock += 86400;
    card.setMatch(oddsMatch(), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 2);
    EXPECT_EQ(card.content().header.kickoff.text, QStringLiteral("昨天 19:00"));

    // The lines go: only the header is left, and the card is shorter.
    const int before = card.sizeHint().height();
    Match bare = oddsMatch();
    bare.odds.reset();
    card.setMatch(bare, true);
    EXPECT_LT(card.sizeHint().height(), before);
    EXPECT_EQ(card.sizeHint().height(), int(std::ceil(card.content().size.height())));
}

TEST(OddsCard, PaintsTheChipAndTheLines)
{
    OddsCardView card(oddsMatch(), true, [] { return kNow; });
    card.resize(int(kWidth), card.sizeHint().height());
    showAndSettle(card);
    const OddsCardContent& c = card.content();
    const QImage image = render(card);

    // The chip's capsule: a faint accent tint at its rounded end, away from the letters.
    const CardChip& chip = *c.header.chip;
    const QColor tint =
        image.pixelColor(int(chip.rect.left() + chip.rect.height() / 2), int(chip.rect.top() + 1));
    EXPECT_GT(tint.green(), tint.red());
    EXPECT_GT(tint.green(), 10);
    // Some accent-coloured ink in the implied percentages, none in the bare space between.
    const auto greenest = [&](const QRectF& r) {
        int most = 0;
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x)
                most = std::max(most, image.pixelColor(x, y).green() - image.pixelColor(x, y).red());
        return most;
    };
    EXPECT_GT(greenest(c.lines->implied->rect), 60);
    EXPECT_EQ(greenest(QRectF(c.lines->prices.rect.right() + 2, c.lines->prices.rect.top(), 4,
                              c.lines->prices.rect.height())),
              0);
}
