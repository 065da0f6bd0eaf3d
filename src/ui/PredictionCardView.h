#pragma once
#include "MatchCardHeader.h"
#include "MatchCardView.h"
#include "OddsMath.h"
#include "model/Match.h"

#include <QColor>
#include <QSizeF>
#include <array>
#include <optional>

// What a prediction card draws, placed for one width. Rectangles are in card coordinates
// (the card's top padding included). Equal contents draw equal pixels.
struct PredictionCardContent {
    struct Label {
        QRectF dot;
        QColor color;
        CardText title;
        CardText percent;
        friend bool operator==(const Label&, const Label&) = default;
    };
    // The bar, the three labelled percentages with the verdict, and the handicap and total.
    struct Forecast {
        OddsMath::Implied implied;
        std::array<QRectF, 3> segments; // home, draw, away; capsules of the bar's height
        std::array<QColor, 3> segmentColors;
        std::array<Label, 3> labels;
        CardText verdict;
        std::optional<CardText> detail;
        friend bool operator==(const Forecast&, const Forecast&) = default;
    };

    QSizeF size;
    MatchCardHeader header;
    std::optional<CardText> note; // "暂无赔率，无法生成预测" without usable money lines
    std::optional<Forecast> forecast;

    friend bool operator==(const PredictionCardContent&, const PredictionCardContent&) = default;
};

// The card of the prediction list: the two teams and the kick-off, then a three-part bar of
// the home, draw and away chances derived from the money line, the three percentages, the
// most likely outcome, and the handicap and total; a short note instead when the money line
// is missing or unusable.
//
// The kick-off's day label is taken against the clock when the card is built or set again,
// not the store's clock. The card paints everything itself and repaints only when what it
// shows changes.
class PredictionCardView : public MatchCardView<PredictionCardContent> {
    Q_OBJECT
public:
    static constexpr double kPadding = 7;
    static constexpr double kSpacing = 5;
    static constexpr double kBarHeight = 4;
    static constexpr double kBarGap = 2;

    struct Colors {
        QColor home;
        QColor draw;
        QColor away;
        friend bool operator==(const Colors&, const Colors&) = default;
    };

    // An empty clock means the system clock.
    PredictionCardView(const Match& match, const Colors& colors, Clock clock = {}, QWidget* parent = nullptr);

    const Colors& colors() const { return m_colors; }

    // The list sets its card again on every change: the clock is read anew; nothing is
    // repainted unless the drawing changes.
    void setMatch(const Match& match) { takeMatch(match, false); }
    void setColors(const Colors& colors);

    // The pure half: what the card shows for these inputs at this width.
    static PredictionCardContent layout(const Match& match, const Colors& colors, double now, double width);
    // The three segments of a bar offered `width`: 2 apart from the leading edge, together
    // filling the width exactly; all of width 0 when the width is 4 or less.
    static std::array<QRectF, 3> barSegments(const OddsMath::Implied& implied, double width);
    // "最可能 主胜 37%": home wins every tie it is part of, away a tie with the draw.
    static QString verdictText(const OddsMath::Implied& implied);
    // "让球 主-0.5 · 大小 2.5", either part alone, or nothing.
    static std::optional<QString> lineDetail(const Match& match);

protected:
    PredictionCardContent layoutAt(double width) const override;
    void paintBody(QPainter& painter, const PredictionCardContent& content) const override;

private:
    Colors m_colors;
};
