#pragma once
#include "MatchCardHeader.h"
#include "MatchCardView.h"
#include "model/Match.h"

#include <QSizeF>
#include <optional>

// What an odds card draws, placed for one width. Rectangles are in card coordinates (the
// card's top padding included). Equal contents draw equal pixels.
struct OddsCardContent {
    // The three lines under the header, present when the match carries betting lines.
    struct Lines {
        // 胜平负, the three decimal prices, and at the trailing end the implied percentages.
        CardText moneyLabel;
        CardText prices;
        std::optional<CardText> implied;
        // The handicap row: the home spread, the away spread beside it, and at the trailing
        // end the total. Without any of them the row is empty and takes no height.
        QRectF handicapRow;
        std::optional<CardText> homeSpread;
        std::optional<CardText> awaySpread;
        std::optional<CardText> total;
        // "初盘 ..." when any opening line is known.
        std::optional<CardText> opening;
        friend bool operator==(const Lines&, const Lines&) = default;
    };

    QSizeF size;
    MatchCardHeader header;
    std::optional<Lines> lines;

    friend bool operator==(const OddsCardContent&, const OddsCardContent&) = default;
};

// The card of the betting-lines list: the two teams, optionally the competition's chip, and
// the kick-off; then, when the match carries lines, the three-way money line as decimal
// prices with the implied percentages, the handicap and the total with their prices, and
// the opening lines. Prices are converted from the money-line texts; handicap and total
// lines are shown exactly as delivered.
//
// The kick-off's day label is taken against the clock when the card is built or set again.
// The card paints everything itself and repaints only when what it shows changes.
class OddsCardView : public MatchCardView<OddsCardContent> {
    Q_OBJECT
public:
    static constexpr double kPadding = 7;
    static constexpr double kSpacing = 4;
    static constexpr double kRowSpacing = 5;

    // An empty clock means the system clock.
    OddsCardView(const Match& match, bool showLeague, Clock clock = {}, QWidget* parent = nullptr);

    bool showLeague() const { return m_showLeague; }

    // The list sets its card again on every change: the clock is read anew; nothing is
    // repainted unless the drawing changes.
    void setMatch(const Match& match, bool showLeague);

    // The pure half: what the card shows for these inputs at this width.
    static OddsCardContent layout(const Match& match, bool showLeague, double now, double width);

    // The texts of the lines, before fitting. dec(x) is the decimal price with two decimals,
    // or "—".
    // "2.50 / 3.20 / 2.80"
    static QString pricesText(const MatchOdds& odds);
    // "隐含 37% / 29% / 33%", or nothing when the percentages cannot be worked out.
    static std::optional<QString> impliedText(const MatchOdds& odds);
    // "让球 主 -0.5 @1.91", only with a home spread.
    static std::optional<QString> homeSpreadText(const MatchOdds& odds);
    // "客 +0.5 @1.91", only with both spreads.
    static std::optional<QString> awaySpreadText(const MatchOdds& odds);
    // "大小 2.5  大 1.83 / 小 2.00", only with a total line.
    static std::optional<QString> totalText(const MatchOdds& odds);
    // "主2.40 平3.30 客2.90 · 让-0.5 · 大小2.5", or any of the parts, or nothing.
    static std::optional<QString> openText(const MatchOdds& odds);

protected:
    OddsCardContent layoutAt(double width) const override;
    void paintBody(QPainter& painter, const OddsCardContent& content) const override;

private:
    bool m_showLeague;
};
