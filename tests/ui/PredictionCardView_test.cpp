// The prediction card: the verdict and its ties, the bar's segments, what the card shows for
// usable and unusable lines, its header, and when it repaints.
#include "CardTesting.h"
#include "model/ZoneScope.h"
#include "support/QStringPrinter.h"
#include "ui/Paint.h"
#include "ui/PredictionCardView.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace CardTesting;

namespace {

// The colours the prediction list hands its cards.
const PredictionCardView::Colors kColors{Theme::accent(), Paint::white(0.34),
                                         QColor::fromRgbF(0.36f, 0.66f, 1.0f)};

PredictionCardView::Clock fixedClock(const double* now)
{
    return [now] { return *now; };
}

} // namespace

// ---- the verdict and the bar ----

TEST(PredictionCard, VerdictTies)
{
    struct Case {
        OddsMath::Implied implied;
        QString verdict;
    };
    const Case cases[] = {
        {{37.3957, 29.2154, 33.3890}, "最可能 主胜 37%"},
        {{49.4382, 26.9663, 23.5955}, "最可能 主胜 49%"},
        // Home wins every tie it is part of.
        {{100.0 / 3, 100.0 / 3, 100.0 / 3}, "最可能 主胜 33%"},
        {{40, 40, 20}, "最可能 主胜 40%"},
        {{40, 20, 40}, "最可能 主胜 40%"},
        // Away wins its tie with the draw.
        {{23.8095, 38.0952, 38.0952}, "最可能 客胜 38%"},
        {{25.4237, 40.6780, 33.8983}, "最可能 平局 41%"},
        {{20, 30, 50}, "最可能 客胜 50%"},
        {{30, 50, 20}, "最可能 平局 50%"},
        // The pick compares unrounded values even where the shown numbers are equal.
        {{33.34, 33.33, 33.33}, "最可能 主胜 33%"},
        {{33.32, 33.33, 33.35}, "最可能 客胜 33%"},
        {{33.32, 33.35, 33.33}, "最可能 平局 33%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PredictionCardView::verdictText(c.implied), c.verdict)
            << c.implied.home << " " << c.implied.draw << " " << c.implied.away;
}

TEST(PredictionCard, BarSegmentsFillTheWidthExactly)
{
    const OddsMath::Implied implied =
        *OddsMath::implied(QStringLiteral("+150"), QStringLiteral("+220"), QStringLiteral("+180"));
    for (const double width : {372.0, 303.0, 100.0, 5.0}) {
        const std::array<QRectF, 3> s = PredictionCardView::barSegments(implied, width);
        const double usable = width - 4;
        EXPECT_DOUBLE_EQ(s[0].left(), 0) << width;
        EXPECT_NEAR(s[0].width(), 37.3957 * usable / 100, 1e-4 * usable) << width;
        EXPECT_NEAR(s[1].width(), 29.2154 * usable / 100, 1e-4 * usable) << width;
        EXPECT_NEAR(s[2].width(), 33.3890 * usable / 100, 1e-4 * usable) << width;
        // 2 between the segments, the last one ending at the trailing edge.
        EXPECT_DOUBLE_EQ(s[1].left(), s[0].right() + 2) << width;
        EXPECT_DOUBLE_EQ(s[2].left(), s[1].right() + 2) << width;
        EXPECT_NEAR(s[2].right(), width, 1e-9) << width;
        for (const QRectF& segment : s)
            EXPECT_DOUBLE_EQ(segment.height(), 4);
    }
    // Nothing left once the gaps are taken.
    for (const double width : {4.0, 3.0, 0.0, -10.0}) {
        for (const QRectF& segment : PredictionCardView::barSegments(implied, width))
            EXPECT_DOUBLE_EQ(segment.width(), 0) << width;
    }
}

// ---- content ----

TEST(PredictionCard, WorkedExampleShowsBarLabelsVerdictAndDetail)
{
    ZoneScope zone("UTC");
    const PredictionCardContent c = PredictionCardView::layout(oddsMatch(), kColors, kNow, kWidth);
    ASSERT_TRUE(c.forecast.has_value());
    EXPECT_FALSE(c.note.has_value());
    const PredictionCardContent::Forecast& f = *c.forecast;

    // The bar: 1 below the header's spacing of 5, the full width, in the three colours.
    EXPECT_DOUBLE_EQ(f.segments[0].top(), c.header.rect.bottom() + 5 + 1);
    EXPECT_NEAR(f.segments[2].right(), kWidth, 1e-9);
    EXPECT_NEAR(f.segments[0].width(), 37.3957 * (kWidth - 4) / 100, 1e-3);
    EXPECT_EQ(f.segmentColors, (std::array{kColors.home, kColors.draw, kColors.away}));

    // The labels in order, each a dot, its title and the percentage in its colour.
    const QString titles[] = {"主胜", "平", "客胜"};
    const QString percents[] = {"37%", "29%", "33%"};
    const QColor colors[] = {kColors.home, kColors.draw, kColors.away};
    for (size_t i = 0; i < 3; ++i) {
        const PredictionCardContent::Label& label = f.labels[i];
        EXPECT_EQ(label.title.text, titles[i]);
        EXPECT_EQ(label.title.color, Theme::textTertiary());
        EXPECT_EQ(label.percent.text, percents[i]);
        EXPECT_EQ(label.percent.color, colors[i]);
        EXPECT_EQ(label.color, colors[i]);
        EXPECT_EQ(label.dot.size(), QSizeF(4, 4));
        EXPECT_DOUBLE_EQ(label.title.rect.left(), label.dot.right() + 3);
        EXPECT_DOUBLE_EQ(label.percent.rect.left(), label.title.rect.right() + 3);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(label.dot.left(), f.labels[i - 1].percent.rect.right() + 7);
        }
    }
    EXPECT_GT(f.labels[0].dot.top(), f.segments[0].bottom() + 4);

    // The verdict at the trailing edge, in the accent colour.
    EXPECT_EQ(f.verdict.text, QStringLiteral("最可能 主胜 37%"));
    EXPECT_EQ(f.verdict.color, Theme::accent());
    EXPECT_NEAR(f.verdict.rect.right(), kWidth, 1e-9);
    EXPECT_GT(f.verdict.rect.left(), f.labels[2].percent.rect.right() + 7 + 4);

    // The handicap and total: no space after 主.
    ASSERT_TRUE(f.detail.has_value());
    EXPECT_EQ(f.detail->text, QStringLiteral("让球 主-0.5 · 大小 2.5"));
    EXPECT_EQ(f.detail->color, Theme::textTertiary());
    EXPECT_EQ(f.detail->font.styleHint(), QFont::Monospace);
    EXPECT_DOUBLE_EQ(c.size.height(), f.detail->rect.bottom() + 7);
}

TEST(PredictionCard, UnusableLinesShowTheNoteAlone)
{
    struct Case {
        const char* name;
        std::function<void(Match&)> change;
    };
    const Case cases[] = {
        {"no lines", [](Match& m) { m.odds.reset(); }},
        // The handicap and total are there, but one money line is missing.
        {"draw missing", [](Match& m) { m.odds->drawML.reset(); }},
        {"EVEN", [](Match& m) { m.odds->homeML = QStringLiteral("EVEN"); }},
        {"zero", [](Match& m) { m.odds->awayML = QStringLiteral("0"); }},
        {"empty", [](Match& m) { m.odds->drawML = QString(); }},
        {"trailing letter", [](Match& m) { m.odds->homeML = QStringLiteral("+150a"); }},
        {"line break", [](Match& m) { m.odds->homeML = QStringLiteral("+150\n"); }},
        {"only infinite prices", [](Match& m) { m.odds->homeML = m.odds->drawML = m.odds->awayML = "inf"; }},
    };
    for (const Case& c : cases) {
        Match m = oddsMatch();
        c.change(m);
        const PredictionCardContent content = PredictionCardView::layout(m, kColors, kNow, kWidth);
        EXPECT_FALSE(content.forecast.has_value()) << c.name;
        ASSERT_TRUE(content.note.has_value()) << c.name;
        EXPECT_EQ(content.note->text, QStringLiteral("暂无赔率，无法生成预测")) << c.name;
        EXPECT_EQ(content.note->color, Theme::textTertiary());
        EXPECT_DOUBLE_EQ(content.note->rect.top(), content.header.rect.bottom() + 5) << c.name;
        EXPECT_DOUBLE_EQ(content.size.height(), content.note->rect.bottom() + 7) << c.name;
    }
    // Horizontal space around the lines does not matter.
    Match spaced = oddsMatch();
    spaced.odds->homeML = QStringLiteral(" \t+150 ");
    EXPECT_EQ(PredictionCardView::layout(spaced, kColors, kNow, kWidth).forecast,
              PredictionCardView::layout(oddsMatch(), kColors, kNow, kWidth).forecast);
}

TEST(PredictionCard, LineDetailParts)
{
    struct Case {
        std::optional<QString> spread;
        std::optional<QString> total;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {"-0.5", "2.5", "让球 主-0.5 · 大小 2.5"},
        {"-0.5", std::nullopt, "让球 主-0.5"},
        {std::nullopt, "o2.5", "大小 o2.5"},
        // As delivered, not parsed.
        {"PK", "2.5/3", "让球 主PK · 大小 2.5/3"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Match m = oddsMatch();
        m.odds->homeSpread = c.spread;
        m.odds->totalLine = c.total;
        EXPECT_EQ(PredictionCardView::lineDetail(m), c.detail);
        const PredictionCardContent content = PredictionCardView::layout(m, kColors, kNow, kWidth);
        ASSERT_TRUE(content.forecast.has_value());
        EXPECT_EQ(content.forecast->detail.has_value(), c.detail.has_value());
        if (!c.detail) {
            EXPECT_NEAR(content.size.height(), content.forecast->verdict.rect.bottom() + 7, 1.0);
        }
    }
    Match none = oddsMatch();
    none.odds.reset();
    EXPECT_EQ(PredictionCardView::lineDetail(none), std::nullopt);
}

TEST(PredictionCard, HeaderNamesLogosAndKickoff)
{
    ZoneScope zone("UTC");
    Match m = oddsMatch();
    m.homeLogo = QStringLiteral("https://a.espncdn.com/i/teamlogos/countries/500/esp.png");
    // A team the name table does not know shows its short name.
    m.away = QStringLiteral("Nowhere Athletic");
    m.awayShort = QStringLiteral("Nowhere");
    const MatchCardHeader h = PredictionCardView::layout(m, kColors, kNow, kWidth).header;

    EXPECT_DOUBLE_EQ(h.rect.top(), 7);
    EXPECT_EQ(h.homeLogo.rect, QRectF(0, h.homeLogo.rect.top(), 13, 13));
    EXPECT_EQ(h.homeLogo.url, m.homeLogo);
    EXPECT_EQ(h.home.text, QStringLiteral("西班牙"));
    EXPECT_EQ(h.home.color, Paint::withOpacity(Theme::textPrimary(), 0.94));
    EXPECT_EQ(h.vs.text, QStringLiteral("vs"));
    EXPECT_EQ(h.vs.color, Theme::textTertiary());
    EXPECT_EQ(h.away.text, QStringLiteral("Nowhere"));
    EXPECT_EQ(h.awayLogo.fallback, QStringLiteral("Nowhere"));
    EXPECT_EQ(h.awayLogo.colorHex, QStringLiteral("74acdf"));
    EXPECT_FALSE(h.awayLogo.url.has_value());
    // Five apart from the leading edge; the kick-off at the trailing one.
    EXPECT_DOUBLE_EQ(h.home.rect.left(), 13 + 5);
    EXPECT_DOUBLE_EQ(h.vs.rect.left(), h.home.rect.right() + 5);
    EXPECT_DOUBLE_EQ(h.away.rect.left(), h.vs.rect.right() + 5);
    EXPECT_DOUBLE_EQ(h.awayLogo.rect.left(), h.away.rect.right() + 5);
    EXPECT_EQ(h.kickoff.text, QStringLiteral("今天 19:00"));
    EXPECT_NEAR(h.kickoff.rect.right(), kWidth, 1e-9);
    EXPECT_FALSE(h.chip.has_value());
    // Everything centred on one line.
    for (const QRectF& r : {h.homeLogo.rect, h.home.rect, h.vs.rect, h.kickoff.rect})
        EXPECT_NEAR(r.center().y(), h.rect.center().y(), 0.01);

    // The day label follows the clock it is given.
    EXPECT_EQ(PredictionCardView::layout(m, kColors, kNow - 86400, kWidth).header.kickoff.text,
              QStringLiteral("明天 19:00"));
    EXPECT_EQ(PredictionCardView::layout(m, kColors, kNow - 3 * 86400, kWidth).header.kickoff.text,
              QStringLiteral("7/19 19:00"));
}

TEST(PredictionCard, LongNamesGiveWayToTheKickoffWhichWrapsOnlyWhenNothingElseFits)
{
    ZoneScope zone("UTC");
    Match m = longNamedMatch();
    const MatchCardHeader wide = PredictionCardView::layout(m, kColors, kNow, kWidth).header;
    EXPECT_TRUE(wide.home.text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(wide.away.text.endsWith(QChar(0x2026)));
    EXPECT_EQ(wide.kickoff.text, QStringLiteral("今天 19:00"));
    // The names were given all but 5 + 4 + 5 before the kick-off; cutting may leave a little more.
    EXPECT_LE(wide.awayLogo.rect.right() + 14, wide.kickoff.rect.left() + 0.01);
    EXPECT_GT(wide.awayLogo.rect.right() + 14, wide.kickoff.rect.left() - 12);

    // A short name keeps its width; the long one takes the rest.
    m.home = QStringLiteral("Spain");
    const MatchCardHeader mixed = PredictionCardView::layout(m, kColors, kNow, kWidth).header;
    EXPECT_EQ(mixed.home.text, QStringLiteral("西班牙"));
    EXPECT_TRUE(mixed.away.text.endsWith(QChar(0x2026)));

    // In a card too narrow even for that, the kick-off has no line limit and wraps.
    const PredictionCardContent narrow = PredictionCardView::layout(m, kColors, kNow, 80);
    EXPECT_EQ(narrow.header.kickoff.text, QStringLiteral("今天\n19:00"));
    EXPECT_GT(narrow.header.rect.height(), wide.rect.height());
    EXPECT_LE(narrow.header.kickoff.rect.right(), 80 + 1e-9);
}

// ---- the widget ----

TEST(PredictionCard, KickoffFollowsTheCardsOwnClockAndRepaintsOnlyOnChange)
{
    ZoneScope zone("UTC");
    double clock = kNow - 86400; // the day before
    PredictionCardView card(oddsMatch(), kColors, fixedClock(&clock));
    card.resize(int(kWidth), card.sizeHint().height());
    showAndSettle(card);
    EXPECT_EQ(card.content().header.kickoff.text, QStringLiteral("明天 19:00"));
    PaintCounter paints(&card);

    // Set again 30 seconds later: the same drawing, no repaint.
    clock += 30;
    card.setMatch(oddsMatch());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    EXPECT_DOUBLE_EQ(card.now(), clock);

    // The clock moves on but nobody sets the card: it keeps the label it was built with.
    clock = kNow;
    QCoreApplication::processEvents();
    EXPECT_EQ(card.content().header.kickoff.text, QStringLiteral("明天 19:00"));
    // Set again after midnight: the day label moves.
    card.setMatch(oddsMatch());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(card.content().header.kickoff.text, QStringLiteral("今天 19:00"));

    // New lines: a new drawing.
    Match moved = oddsMatch();
    moved.odds->homeML = QStringLiteral("-110");
    card.setMatch(moved);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 2);
    EXPECT_EQ(card.content().forecast->labels[0].percent.text, QStringLiteral("44%"));

    // Losing the lines makes the card shorter.
    const int before = card.sizeHint().height();
    moved.odds.reset();
    card.setMatch(moved);
    EXPECT_LT(card.sizeHint().height(), before);
    EXPECT_EQ(card.sizeHint().height(), int(std::ceil(card.content().size.height())));
}

TEST(PredictionCard, PaintsTheBarInItsColours)
{
    double clock = kNow;
    PredictionCardView card(oddsMatch(), kColors, fixedClock(&clock));
    card.resize(int(kWidth), card.sizeHint().height());
    showAndSettle(card);
    const PredictionCardContent::Forecast& f = *card.content().forecast;
    const QImage image = render(card);
    const int y = int(f.segments[0].center().y());
    const auto at = [&](double x) { return image.pixelColor(int(x), y); };
    // Home in the accent colour, away in blue, the draw a grey between them.
    EXPECT_NEAR(at(f.segments[0].center().x()).green(), 235, 6);
    EXPECT_NEAR(at(f.segments[2].center().x()).blue(), 255, 6);
    EXPECT_LT(at(f.segments[2].center().x()).red(), 110);
    EXPECT_NEAR(at(f.segments[1].center().x()).red(), 87, 6);
    // The gaps stay dark.
    EXPECT_LT(at(f.segments[0].right() + 1).green(), 80);
    EXPECT_LT(at(f.segments[1].right() + 1).red(), 40);

    // In a card of width 4 the bar draws nothing at all.
    PredictionCardView tiny(oddsMatch(), kColors, fixedClock(&clock));
    tiny.resize(4, 200);
    showAndSettle(tiny);
    const PredictionCardContent::Forecast& t = *tiny.content().forecast;
    const QImage small = render(tiny);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(small.pixelColor(x, int(t.segments[0].center().y())), QColor(Qt::black)) << x;
}
