/*
 * Turns a match's betting lines into short texts, places them for one card width and paints the
 * result. The static text builders convert prices through OddsMath and return nothing when a part
 * has no data; layout() puts those texts under the header row by row, carrying one running y
 * downwards. fitRow() does the work for the two rows that have texts at both edges. layoutAt()
 * feeds layout() from the card's own match, flag and clock, and paintBody() draws the placed texts
 * without measuring anything again.
 */
#include "OddsCardView.h"

#include "OddsMath.h"
#include "Paint.h"
#include "Theme.h"
#include "model/Catalog.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using Weight = Fonts::Weight;
using Design = Fonts::Design;

constexpr double kSpacerMinimum = 4;
// The smallest share of its size a row's font may shrink to before texts are cut: 8.5 points go
// down to 5.95.
constexpr double kRowMinimumScale = 0.7;
constexpr double kOpeningMinimumScale = 0.75;

const QString kJoin = QStringLiteral(" \u00B7 ");
const QString kSlash = QStringLiteral(" / ");

struct CardFonts {
    double dpi = 0;
    QFont row, opening;
};

// The fonts are rebuilt in place when the logical DPI differs from the one they were made for; the
// initial 0 makes the first call build them. A reference held across such a change sees the new
// fonts.
const CardFonts& cardFonts()
{
    static CardFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.row = Fonts::ui(8.5, Weight::medium, Design::monospaced);
        fonts.opening = Fonts::ui(8, Weight::medium, Design::monospaced);
    }
    return fonts;
}

// "+150" gives 1 + 150 / 100 = "2.50" and "-110" gives 1 + 100 / 110 = "1.91". An absent or
// unusable price gives "—", so callers can join the result without a check.
QString dec(const std::optional<QString>& moneyLine)
{
    return OddsMath::decimalText(moneyLine, 2);
}

struct Piece {
    QString text;
    QColor color;
};

struct FittedRow {
    QList<CardText> leading;
    QList<CardText> trailing;
    double height = 0;
};

// One line of the card: texts from the leading edge, a spacer of at least 4, texts at the
// trailing edge, every two of them 5 apart, all in one font. When the line is too wide the
// font shrinks, as a whole, down to `minimumScale`; after that the widest texts are cut.
FittedRow fitRow(const QList<Piece>& leading, const QList<Piece>& trailing, const QFont& font,
                 double minimumScale, double width, double top)
{
    FittedRow row;
    const qsizetype count = leading.size() + trailing.size();
    if (count == 0)
        return row; // a lone spacer: no height
    // Two leading texts and one trailing make four children with the spacer, so three gaps: 5 * 3
    // + 4 = 19. The spacer's share is taken off even when one side is empty.
    const double gaps =
        OddsCardView::kRowSpacing * double(count) + kSpacerMinimum; // the spacer is a child too
    // The gaps keep their size while the font shrinks, so the row is measured again for a given
    // font instead of being scaled as a whole.
    const auto needed = [&](const QFont& f) {
        double sum = gaps;
        for (const QList<Piece>* side : {&leading, &trailing}) {
            for (const Piece& piece : *side)
                sum += Paint::textWidth(piece.text, f);
        }
        return sum;
    };

    const QFont f = CardLayout::shrunk(font, needed, width, minimumScale);

    // Leading texts come first, then trailing ones. The index i below runs through both loops in
    // the same order, which is what pairs each text with its allotment.
    QList<double> widths;
    for (const QList<Piece>* side : {&leading, &trailing}) {
        for (const Piece& piece : *side)
            widths << Paint::textWidth(piece.text, f);
    }
    const QList<double> allotted = CardLayout::share(widths, width - gaps);

    row.height = Paint::lineHeight(f);
    qsizetype i = 0;
    double x = 0;
    // Each text starts from the right edge of the placed one before it, not from the end of that
    // one's allotment.
    for (const Piece& piece : leading) {
        row.leading << CardLayout::cut(piece.text, f, piece.color, allotted[i++], x, top);
        x = row.leading.last().rect.right() + OddsCardView::kRowSpacing;
    }
    // Trailing texts are cut at x = 0 first, because their place depends on the widths left after
    // cutting. The loop below then moves them from the last to the first: at width 200, texts 30
    // and 40 wide end up at 125 to 155 and 160 to 200.
    QList<CardText> placed;
    for (const Piece& piece : trailing)
        placed << CardLayout::cut(piece.text, f, piece.color, allotted[i++], 0, top);
    double right = width;
    for (qsizetype k = placed.size() - 1; k >= 0; --k) {
        placed[k].rect.moveRight(right);
        right = placed[k].rect.left() - OddsCardView::kRowSpacing;
    }
    row.trailing = placed;
    return row;
}

} // namespace

OddsCardView::OddsCardView(const Match& match, bool showLeague, Clock clock, QWidget* parent)
    : MatchCardView(match, std::move(clock), parent), m_showLeague(showLeague)
{
}

// Texts

QString OddsCardView::pricesText(const MatchOdds& odds)
{
    // Always yields a text: a missing price takes its place as "—", so the order home, draw, away
    // stays readable.
    return dec(odds.homeML) + kSlash + dec(odds.drawML) + kSlash + dec(odds.awayML);
}

std::optional<QString> OddsCardView::impliedText(const MatchOdds& odds)
{
    // One unusable price drops all three percentages, while pricesText() still shows the other two
    // prices.
    const std::optional<OddsMath::Implied> p = OddsMath::implied(odds.homeML, odds.drawML, odds.awayML);
    if (!p)
        return std::nullopt;
    // Each percentage is rounded on its own, so the shown numbers need not add up to 100: prices
    // of 2.50, 3.20 and 2.80 read 37%, 29% and 33%, which is 99.
    return QStringLiteral("隐含 ") + OddsMath::percentText(p->home) + kSlash +
           OddsMath::percentText(p->draw) + kSlash + OddsMath::percentText(p->away);
}

std::optional<QString> OddsCardView::homeSpreadText(const MatchOdds& odds)
{
    // The spread alone decides; without its price the text ends in "@—".
    if (!odds.homeSpread)
        return std::nullopt;
    return QStringLiteral("让球 主 ") + *odds.homeSpread + QStringLiteral(" @") + dec(odds.homeSpreadOdds);
}

std::optional<QString> OddsCardView::awaySpreadText(const MatchOdds& odds)
{
    // Shown only beside the home spread.
    if (!odds.homeSpread || !odds.awaySpread)
        return std::nullopt;
    return QStringLiteral("客 ") + *odds.awaySpread + QStringLiteral(" @") + dec(odds.awaySpreadOdds);
}

std::optional<QString> OddsCardView::totalText(const MatchOdds& odds)
{
    if (!odds.totalLine)
        return std::nullopt;
    return QStringLiteral("大小 ") + *odds.totalLine + QStringLiteral("  大 ") + dec(odds.overOdds) +
           QStringLiteral(" / 小 ") + dec(odds.underOdds);
}

std::optional<QString> OddsCardView::openText(const MatchOdds& odds)
{
    // Gathered as parts so that the separator stands only between those present; an opening total
    // alone reads "大小2.5".
    QStringList parts;
    // Presence decides: an unusable opening price still shows, as "—".
    if (odds.openHomeML && odds.openDrawML && odds.openAwayML)
        parts << QStringLiteral("主") + dec(odds.openHomeML) + QStringLiteral(" 平") + dec(odds.openDrawML) +
                     QStringLiteral(" 客") + dec(odds.openAwayML);
    if (odds.openHomeSpread)
        parts << QStringLiteral("让") + *odds.openHomeSpread;
    if (odds.openTotalLine)
        parts << QStringLiteral("大小") + *odds.openTotalLine;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(kJoin);
}

// Layout

OddsCardContent OddsCardView::layout(const Match& match, bool showLeague, double now, double width)
{
    const CardFonts& fonts = cardFonts();
    width = std::max(0.0, width);
    OddsCardContent c;
    // y is the top of whatever comes next, in card coordinates. Each block moves it past its own
    // height, so the blocks must stay in drawing order.
    double y = kPadding;
    const std::optional<QString> chip =
        showLeague ? std::optional(Catalog::nameOrID(match.leagueID)) : std::nullopt;
    c.header = MatchCardHeader::layout(match, chip, MatchCardHeader::Kickoff::oneLine, now, width, y);
    y = c.header.rect.bottom();

    if (match.odds) {
        const MatchOdds& odds = *match.odds;
        OddsCardContent::Lines lines;

        y += kSpacing;
        QList<Piece> trailing;
        if (const std::optional<QString> implied = impliedText(odds))
            trailing << Piece{*implied, Paint::withOpacity(Theme::accent(), 0.9)};
        // This row always has its two leading texts, so indexing leading[0] and leading[1] below
        // needs no check; only the trailing one may be missing.
        FittedRow money = fitRow({Piece{QStringLiteral("胜平负"), Theme::textTertiary()},
                                  Piece{pricesText(odds), Theme::textSecondary()}},
                                 trailing, fonts.row, kRowMinimumScale, width, y);
        lines.moneyLabel = money.leading[0];
        lines.prices = money.leading[1];
        if (!money.trailing.isEmpty())
            lines.implied = money.trailing.first();
        y += money.height + kSpacing;

        // The away spread is added only after the home spread, so index 1 can only be the away
        // one.
        QList<Piece> spreads;
        if (const std::optional<QString> home = homeSpreadText(odds)) {
            spreads << Piece{*home, Theme::textSecondary()};
            if (const std::optional<QString> away = awaySpreadText(odds))
                spreads << Piece{*away, Theme::textSecondary()};
        }
        QList<Piece> totals;
        if (const std::optional<QString> total = totalText(odds))
            totals << Piece{*total, Theme::textSecondary()};
        FittedRow handicap = fitRow(spreads, totals, fonts.row, kRowMinimumScale, width, y);
        if (!handicap.leading.isEmpty())
            lines.homeSpread = handicap.leading[0];
        if (handicap.leading.size() > 1)
            lines.awaySpread = handicap.leading[1];
        if (!handicap.trailing.isEmpty())
            lines.total = handicap.trailing.first();
        // Set even when the row is empty. Its height is then 0, but the spacing added above stays,
        // so an opening line sits 4 + 4 = 8 below the money line.
        lines.handicapRow = QRectF(0, y, width, handicap.height);
        y += handicap.height;

        // The spacing is added only with the line itself, so a card without opening lines ends
        // right after the handicap row and the bottom padding.
        if (const std::optional<QString> open = openText(odds)) {
            y += kSpacing;
            lines.opening = CardLayout::fitted(QStringLiteral("初盘 ") + *open, fonts.opening,
                                               Theme::textTertiary(), width, kOpeningMinimumScale, 0, y);
            y = lines.opening->rect.bottom();
        }
        c.lines = lines;
    }
    // y already contains the top padding, so only the bottom one is added. Without odds it still
    // stands at the header's bottom edge.
    c.size = QSizeF(width, y + kPadding);
    return c;
}

// State

void OddsCardView::setMatch(const Match& match, bool showLeague)
{
    // Compared before the member is overwritten, or a change would never be seen. The member is
    // set before takeMatch() because layoutAt() reads it.
    const bool leagueChanged = showLeague != m_showLeague;
    m_showLeague = showLeague;
    takeMatch(match, leagueChanged);
}

OddsCardContent OddsCardView::layoutAt(double width) const
{
    return layout(match(), m_showLeague, now(), width);
}

// Painting

void OddsCardView::paintBody(QPainter& painter, const OddsCardContent& c) const
{
    // Without odds there is nothing to draw here. The handicap row's rectangle is geometry only
    // and is not painted.
    if (!c.lines)
        return;
    const OddsCardContent::Lines& l = *c.lines;
    l.moneyLabel.paint(painter);
    l.prices.paint(painter);
    for (const std::optional<CardText>* text :
         {&l.implied, &l.homeSpread, &l.awaySpread, &l.total, &l.opening}) {
        if (*text)
            (*text)->paint(painter);
    }
}
