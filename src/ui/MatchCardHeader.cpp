#include "MatchCardHeader.h"

#include "Paint.h"
#include "TeamLogo.h"
#include "Theme.h"
#include "model/Format.h"
#include "model/TeamNames.h"
#include "platform/Fonts.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Weight = Fonts::Weight;

struct HeaderFonts {
    double dpi = 0;
    QFont name, vs, chip, kickoff;
};

const HeaderFonts& headerFonts()
{
    static HeaderFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.name = Fonts::ui(10, Weight::semibold);
        fonts.vs = Fonts::ui(8, Weight::medium);
        fonts.chip = Fonts::ui(7.5, Weight::bold);
        fonts.kickoff = Fonts::ui(8, Weight::medium);
    }
    return fonts;
}

constexpr double kChipPaddingH = 4;
constexpr double kChipPaddingV = 1;

// The widest word of a text: what a wrapping text needs at least.
double widestWord(const QString& text, const QFont& font)
{
    double widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, Paint::textWidth(word, font));
    return widest;
}

} // namespace

void CardText::paint(QPainter& painter) const
{
    if (text.isEmpty())
        return;
    const double step = Paint::lineHeight(font);
    double top = rect.top();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        Paint::drawLine(painter, rect.left(), top, line, font, color);
        top += step;
    }
}

namespace CardLayout {

QList<double> share(const QList<double>& natural, double available)
{
    QList<double> widths = natural;
    available = std::max(0.0, available);
    if (std::accumulate(natural.begin(), natural.end(), 0.0) <= available)
        return widths;
    // Water filling: texts narrower than an even share keep their width, the others split
    // the rest.
    QList<qsizetype> open(natural.size());
    std::iota(open.begin(), open.end(), 0);
    double left = available;
    bool settled = false;
    while (!settled && !open.isEmpty()) {
        settled = true;
        const double even = left / double(open.size());
        for (qsizetype i = 0; i < open.size(); ++i) {
            if (natural[open[i]] <= even) {
                left -= natural[open[i]];
                open.removeAt(i);
                settled = false;
                break;
            }
        }
    }
    for (const qsizetype i : open)
        widths[i] = left / double(open.size());
    return widths;
}

CardText cut(const QString& text, const QFont& font, const QColor& color, double width, double x, double top)
{
    const Paint::CutLine line = Paint::cutLine(text, font, width);
    return CardText{line.text, font, color, QRectF(x, top, line.width, Paint::lineHeight(font))};
}

QFont shrunk(const QFont& font, const std::function<double(const QFont&)>& needed, double width,
             double minimumScale)
{
    const double natural = needed(font);
    if (natural <= width || natural <= 0)
        return font;
    const auto scaled = [&font](double scale) {
        QFont f = font;
        f.setPointSizeF(font.pointSizeF() * scale);
        return f;
    };
    constexpr double kStep = 0.05;
    // Widths shrink about in proportion to the size: start at the step below the ratio.
    double scale = std::max(minimumScale, std::floor(width / natural / kStep + 1e-9) * kStep);
    QFont f = scaled(scale);
    while (scale > minimumScale && needed(f) > width) {
        scale = std::max(minimumScale, scale - kStep);
        f = scaled(scale);
    }
    return f;
}

CardText fitted(const QString& text, const QFont& font, const QColor& color, double width,
                double minimumScale, double x, double top)
{
    const QFont f = shrunk(
        font, [&text](const QFont& candidate) { return Paint::textWidth(text, candidate); }, width,
        minimumScale);
    return cut(text, f, color, width, x, top);
}

double systemNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace CardLayout

QString MatchCardHeader::kickoffText(const Match& match, double now)
{
    return Format::dayLabel(match.timestamp, now) + QLatin1Char(' ') + Format::time(match.timestamp);
}

MatchCardHeader MatchCardHeader::layout(const Match& match, const std::optional<QString>& chipText,
                                        Kickoff kickoffRule, double now, double width, double top)
{
    const HeaderFonts& fonts = headerFonts();
    width = std::max(0.0, width);
    MatchCardHeader h;

    const QString home = TeamNames::localized(match.home, match.homeShort);
    const QString away = TeamNames::localized(match.away, match.awayShort);
    const QColor nameColor = Paint::withOpacity(Theme::textPrimary(), 0.94);
    const double nameHeight = Paint::lineHeight(fonts.name);
    const QString kickoff = kickoffText(match, now);
    const double kickoffNatural = Paint::textWidth(kickoff, fonts.kickoff);

    // Children: logo, name, "vs", name, logo, spacer, [chip], kick-off, 5 apart.
    const double vsWidth = Paint::textWidth(QStringLiteral("vs"), fonts.vs);
    double chipWidth = 0;
    if (chipText)
        chipWidth = Paint::textWidth(*chipText, fonts.chip) + 2 * kChipPaddingH;
    const int children = chipText ? 8 : 7;
    const double fixedWidth =
        2 * kLogoSize + vsWidth + kSpacerMinimum + chipWidth + kSpacing * (children - 1);

    // The kick-off keeps its width unless the names would be left with less than "…" each.
    const double ellipsis = Paint::textWidth(QString(QChar(0x2026)), fonts.name);
    const double kickoffRoom = width - fixedWidth - 2 * ellipsis;
    double kickoffWidth = kickoffNatural;
    QStringList kickoffLines{kickoff};
    if (kickoffNatural > kickoffRoom) {
        if (kickoffRule == Kickoff::wraps) {
            kickoffWidth = std::max(widestWord(kickoff, fonts.kickoff), std::max(0.0, kickoffRoom));
            kickoffLines = Paint::wrapped(kickoff, fonts.kickoff, kickoffWidth, 8);
            kickoffWidth = 0;
            for (const QString& line : kickoffLines)
                kickoffWidth = std::max(kickoffWidth, Paint::textWidth(line, fonts.kickoff));
        } else {
            kickoffWidth = std::max(0.0, kickoffRoom);
            kickoffLines = {Paint::elided(kickoff, fonts.kickoff, kickoffWidth)};
            kickoffWidth = std::min(kickoffWidth, Paint::textWidth(kickoffLines.first(), fonts.kickoff));
        }
    }
    const double kickoffHeight = Paint::lineHeight(fonts.kickoff) * double(kickoffLines.size());

    const double chipHeight = chipText ? Paint::lineHeight(fonts.chip) + 2 * kChipPaddingV : 0;
    const double rowHeight =
        std::max({kLogoSize, nameHeight, Paint::lineHeight(fonts.vs), chipHeight, kickoffHeight});
    h.rect = QRectF(0, top, width, rowHeight);
    const auto centred = [&](double height) { return top + (rowHeight - height) / 2; };

    const QList<double> names =
        CardLayout::share({Paint::textWidth(home, fonts.name), Paint::textWidth(away, fonts.name)},
                          width - fixedWidth - kickoffWidth);

    double x = 0;
    h.homeLogo =
        CardLogo{match.homeLogo, match.homeColor, home, QRectF(x, centred(kLogoSize), kLogoSize, kLogoSize)};
    x += kLogoSize + kSpacing;
    h.home = CardLayout::cut(home, fonts.name, nameColor, names[0], x, centred(nameHeight));
    x += h.home.rect.width() + kSpacing;
    h.vs = CardLayout::cut(QStringLiteral("vs"), fonts.vs, Theme::textTertiary(), vsWidth, x,
                           centred(Paint::lineHeight(fonts.vs)));
    x += vsWidth + kSpacing;
    h.away = CardLayout::cut(away, fonts.name, nameColor, names[1], x, centred(nameHeight));
    x += h.away.rect.width() + kSpacing;
    h.awayLogo =
        CardLogo{match.awayLogo, match.awayColor, away, QRectF(x, centred(kLogoSize), kLogoSize, kLogoSize)};

    // The trailing end, from the right.
    double right = width;
    h.kickoff = CardText{kickoffLines.join(QLatin1Char('\n')), fonts.kickoff, Theme::textTertiary(),
                         QRectF(right - kickoffWidth, centred(kickoffHeight), kickoffWidth, kickoffHeight)};
    right -= kickoffWidth + kSpacing;
    if (chipText) {
        CardChip chip;
        chip.rect = QRectF(right - chipWidth, centred(chipHeight), chipWidth, chipHeight);
        chip.fill = Paint::withOpacity(Theme::accent(), 0.12);
        chip.label = CardText{*chipText, fonts.chip, Paint::withOpacity(Theme::accent(), 0.9),
                              QRectF(chip.rect.left() + kChipPaddingH, chip.rect.top() + kChipPaddingV,
                                     chipWidth - 2 * kChipPaddingH, Paint::lineHeight(fonts.chip))};
        h.chip = chip;
    }
    return h;
}

void MatchCardHeader::paint(QPainter& painter, ImageLoader& loader) const
{
    TeamLogo::paint(painter, homeLogo.rect, homeLogo.url, homeLogo.colorHex, homeLogo.fallback, loader);
    home.paint(painter);
    vs.paint(painter);
    away.paint(painter);
    TeamLogo::paint(painter, awayLogo.rect, awayLogo.url, awayLogo.colorHex, awayLogo.fallback, loader);
    if (chip) {
        painter.fillPath(Paint::capsule(chip->rect), chip->fill);
        chip->label.paint(painter);
    }
    kickoff.paint(painter);
}
