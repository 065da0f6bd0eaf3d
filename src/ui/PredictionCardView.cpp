/*
 * Lays out and paints a card with a three-part bar of chances, their percentages, the likeliest
 * outcome and the betting lines. layout() moves a running y down the card from the header and
 * fills either the note or the forecast, never both, depending on whether the money lines yield
 * chances. layoutAt() feeds it the card's own match, colours and time, and paintBody() draws the
 * result apart from the header. Texts are placed from the measured widths of those before them, so
 * the order of steps within a row matters.
 */
#include "PredictionCardView.h"

#include "Paint.h"
#include "Theme.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using Weight = Fonts::Weight;
using Design = Fonts::Design;

constexpr double kBarPaddingTop = 1;
constexpr double kLabelSpacing = 7;
constexpr double kLabelInnerSpacing = 3;
constexpr double kDot = 4;
constexpr double kSpacerMinimum = 4;
constexpr double kDetailMinimumScale = 0.75;

const QString kJoin = QStringLiteral(" \u00B7 ");

struct CardFonts {
    double dpi = 0;
    QFont note, label, verdict, detail;
};

// The resolution starts at 0, so the first call builds the fonts; later calls rebuild them in
// place only when the resolution has changed.
const CardFonts& cardFonts()
{
    static CardFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.note = Fonts::ui(8.5, Weight::medium);
        fonts.label = Fonts::ui(8, Weight::bold, Design::monospaced);
        fonts.verdict = Fonts::ui(8, Weight::bold);
        fonts.detail = Fonts::ui(8, Weight::medium, Design::monospaced);
    }
    return fonts;
}

// No line limit: the note wraps when the card is too narrow for it.
CardText wrappedText(const QString& text, const QFont& font, const QColor& color, double width, double top)
{
    QStringList lines{text};
    // The text is split only when it does not fit. The lower bound of 1 keeps a card without width
    // from asking for lines of width 0.
    if (Paint::textWidth(text, font) > width)
        lines = Paint::wrapped(text, font, std::max(1.0, width), 64);
    // The box is as wide as the widest line, not as the card, and as high as all lines together:
    // two lines of 11 give 22.
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, Paint::textWidth(line, font));
    return CardText{lines.join(QLatin1Char('\n')), font, color,
                    QRectF(0, top, widest, Paint::lineHeight(font) * double(lines.size()))};
}

} // namespace

PredictionCardView::PredictionCardView(const Match& match, const Colors& colors, Clock clock, QWidget* parent)
    : MatchCardView(match, std::move(clock), parent), m_colors(colors)
{
}

// The pure half

std::array<QRectF, 3> PredictionCardView::barSegments(const OddsMath::Implied& implied, double width)
{
    // The two gaps take 4; what is left is shared out in proportion.
    const double usable = width - 2 * kBarGap > 0 ? width - 2 * kBarGap : 0;
    // The shares are percentages, hence the division by 100 below; they fill the bar exactly when
    // they add up to 100. At width 104 the gaps leave 100, and 50, 30 and 20 percent give segments
    // from 0 to 50, 52 to 82 and 84 to 104.
    const double shares[3] = {implied.home, implied.draw, implied.away};
    std::array<QRectF, 3> segments;
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        const double w = usable > 0 ? shares[i] * usable / 100 : 0;
        segments[size_t(i)] = QRectF(x, 0, w, kBarHeight);
        // The gap is added after a segment of width 0 too, so the next one still starts 2 further
        // on.
        x += w + kBarGap;
    }
    return segments;
}

QString PredictionCardView::verdictText(const OddsMath::Implied& p)
{
    QString pick;
    double value = 0;
    // Once this fails, home is below at least one of the others, so the next test only has to
    // compare away with the draw. Chances of 40, 20 and 40 pick home; 30, 35 and 35 pick away.
    if (p.away <= p.home && p.draw <= p.home) {
        pick = QStringLiteral("主胜");
        value = p.home;
    } else if (p.away >= p.draw) {
        pick = QStringLiteral("客胜");
        value = p.away;
    } else {
        pick = QStringLiteral("平局");
        value = p.draw;
    }
    return QStringLiteral("最可能 ") + pick + QLatin1Char(' ') + OddsMath::percentText(value);
}

std::optional<QString> PredictionCardView::lineDetail(const Match& match)
{
    if (!match.odds)
        return std::nullopt;
    QStringList parts;
    if (match.odds->homeSpread)
        parts << QStringLiteral("让球 主") + *match.odds->homeSpread;
    if (match.odds->totalLine)
        parts << QStringLiteral("大小 ") + *match.odds->totalLine;
    // No value, not an empty text, so that layout() adds neither a row nor its spacing.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(kJoin);
}

PredictionCardContent PredictionCardView::layout(const Match& match, const Colors& colors, double now,
                                                 double width)
{
    const CardFonts& fonts = cardFonts();
    width = std::max(0.0, width);
    PredictionCardContent c;
    double y = kPadding;
    c.header = MatchCardHeader::layout(match, std::nullopt, MatchCardHeader::Kickoff::wraps, now, width, y);
    // The header's bottom is read back from its layout, because its height is not known
    // beforehand.
    y = c.header.rect.bottom() + kSpacing;

    // Stays empty without odds and also when the money lines give no chances; both cases lead to
    // the note.
    std::optional<OddsMath::Implied> implied;
    if (match.odds)
        implied = OddsMath::implied(match.odds->homeML, match.odds->drawML, match.odds->awayML);
    if (!implied) {
        c.note = wrappedText(QStringLiteral("暂无赔率，无法生成预测"), fonts.note, Theme::textTertiary(),
                             width, y);
        y = c.note->rect.bottom();
    } else {
        PredictionCardContent::Forecast f;
        f.implied = *implied;
        y += kBarPaddingTop;
        f.segments = barSegments(*implied, width);
        // barSegments() works from a top of 0, so the bar is moved down to its place in the card
        // here.
        for (QRectF& segment : f.segments)
            segment.translate(0, y);
        f.segmentColors = {colors.home, colors.draw, colors.away};
        y += kBarHeight + kSpacing;

        // The labels from the leading edge, the verdict at the trailing one.
        const double labelHeight = Paint::lineHeight(fonts.label);
        const double verdictHeight = Paint::lineHeight(fonts.verdict);
        const double rowHeight = std::max({kDot, labelHeight, verdictHeight});
        // Captures y by reference: it must be called before y moves past this row. In a row 11
        // high the dot of 4 sits 3.5 below the row's top.
        const auto centred = [&](double height) { return y + (rowHeight - height) / 2; };
        const struct {
            QString title;
            double value;
            QColor color;
        } inputs[3] = {{QStringLiteral("主胜"), implied->home, colors.home},
                       {QStringLiteral("平"), implied->draw, colors.draw},
                       {QStringLiteral("客胜"), implied->away, colors.away}};
        double x = 0;
        for (size_t i = 0; i < 3; ++i) {
            PredictionCardContent::Label& label = f.labels[i];
            label.color = inputs[i].color;
            label.dot = QRectF(x, centred(kDot), kDot, kDot);
            x += kDot + kLabelInnerSpacing;
            // The huge width means that titles and percentages are not cut for lack of room; in a
            // tight row it is the verdict that gives way.
            label.title = CardLayout::cut(inputs[i].title, fonts.label, Theme::textTertiary(), 1e9, x,
                                          centred(labelHeight));
            x += label.title.rect.width() + kLabelInnerSpacing;
            label.percent = CardLayout::cut(OddsMath::percentText(inputs[i].value), fonts.label,
                                            inputs[i].color, 1e9, x, centred(labelHeight));
            x += label.percent.rect.width() + kLabelSpacing;
        }
        // x already includes the spacing after the last label, so the verdict keeps at least 7 + 4
        // + 7 = 18 from the last percentage.
        const double verdictLeft = x + kSpacerMinimum + kLabelSpacing;
        f.verdict = CardLayout::cut(verdictText(*implied), fonts.verdict, Theme::accent(),
                                    width - verdictLeft, 0, centred(verdictHeight));
        // The verdict is cut first and moved afterwards, as its place depends on its drawn width.
        // In a card 200 wide with verdictLeft at 120, a verdict of 60 starts at 140; one cut to 80
        // starts at 120.
        f.verdict.rect.moveLeft(std::max(verdictLeft, width - f.verdict.rect.width()));
        y += rowHeight;

        if (const std::optional<QString> detail = lineDetail(match)) {
            y += kSpacing;
            f.detail = CardLayout::fitted(*detail, fonts.detail, Theme::textTertiary(), width,
                                          kDetailMinimumScale, 0, y);
            y = f.detail->rect.bottom();
        }
        c.forecast = f;
    }
    // In both branches y is now the bottom of the last part, so only the lower padding is missing.
    c.size = QSizeF(width, y + kPadding);
    return c;
}

// State

void PredictionCardView::setColors(const Colors& colors)
{
    if (colors == m_colors)
        return;
    // Stored before the relayout, because layoutAt() reads the colours from the member.
    m_colors = colors;
    relayout(true);
}

PredictionCardContent PredictionCardView::layoutAt(double width) const
{
    return layout(match(), m_colors, now(), width);
}

// Painting

void PredictionCardView::paintBody(QPainter& painter, const PredictionCardContent& c) const
{
    if (c.note)
        c.note->paint(painter);
    if (!c.forecast)
        return;
    const PredictionCardContent::Forecast& f = *c.forecast;
    for (size_t i = 0; i < 3; ++i) {
        // A segment has no width when its chance is 0 or the card is 4 wide or less; there is
        // nothing to fill then.
        if (f.segments[i].width() > 0)
            painter.fillPath(Paint::capsule(f.segments[i]), f.segmentColors[i]);
    }
    for (const PredictionCardContent::Label& label : f.labels) {
        // Set anew for each label, so that a dot does not depend on the pen and brush left by the
        // texts painted before it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(label.color);
        painter.drawEllipse(label.dot);
        label.title.paint(painter);
        label.percent.paint(painter);
    }
    f.verdict.paint(painter);
    if (f.detail)
        f.detail->paint(painter);
}
