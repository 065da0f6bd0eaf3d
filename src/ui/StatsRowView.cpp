#include "StatsRowView.h"

#include "OddsMath.h"
#include "Paint.h"
#include "ShownContent.h"
#include "TeamLogo.h"
#include "Theme.h"
#include "model/TeamNames.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using Weight = Fonts::Weight;
using Design = Fonts::Design;

constexpr double kNameMinimumScale = 0.7;
constexpr double kCellMinimumScale = 0.75;
constexpr double kNameSubtitleSpacing = 1;
constexpr double kZeroBand = 0.05;

// Made again only when the screen's resolution changes (main thread only).
struct RowFonts {
    double dpi = 0;
    QFont rank, name, subtitle, cell;
};

const RowFonts& rowFonts()
{
    static RowFonts fonts;
    if (const double dpi = Fonts::logicalDpi(); fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.rank = Fonts::ui(9, Weight::bold, Design::rounded);
        fonts.name = Fonts::ui(10, Weight::medium);
        fonts.subtitle = Fonts::ui(7.5, Weight::medium);
        fonts.cell = Fonts::ui(9, Weight::medium, Design::monospaced);
    }
    return fonts;
}

struct Cell {
    std::optional<double> value;
    int digits;
    bool withSign;
    QString suffix;
    QColor color;
};

} // namespace

StatsRowView::StatsRowView(const StandingRow& row, const std::optional<TeamStatLine>& line, QWidget* parent)
    : QWidget(parent), m_row(row), m_line(line)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_content = layout(m_row, m_line, width());
    m_images.watch({m_row.logo});
}

QList<TableColumn> StatsRowView::columns()
{
    return {
        {QStringLiteral("#"), kRankWidth, Qt::AlignLeft},
        {QStringLiteral("球队"), 0, Qt::AlignLeft},
        {QStringLiteral("xG"), kXgWidth, Qt::AlignRight},
        {QStringLiteral("被xG"), kXgaWidth, Qt::AlignRight},
        {QStringLiteral("进-xG"), kDiffWidth, Qt::AlignRight},
        {QStringLiteral("射门"), kShotsWidth, Qt::AlignRight},
        {QStringLiteral("射正"), kOnTargetWidth, Qt::AlignRight},
        {QStringLiteral("控球"), kPossessionWidth, Qt::AlignRight},
    };
}

QString StatsRowView::metric(std::optional<double> value, int digits, bool withSign, const QString& suffix)
{
    // Not a number is no value either.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    digits = std::clamp(digits, 0, 17);
    if (std::fabs(*value) < kZeroBand) {
        QString zero = QStringLiteral("0");
        if (digits > 0)
            zero += QLatin1Char('.') + QString(digits, QLatin1Char('0'));
        return zero + suffix;
    }
    // Rounded like printf, never in the user's locale.
    QString text = OddsMath::fixed(*value, digits);
    if (withSign && *value > 0)
        text.prepend(QLatin1Char('+'));
    return text + suffix;
}

std::optional<double> StatsRowView::goalsMinusExpected(const std::optional<TeamStatLine>& line)
{
    if (!line || !line->xgPerGame)
        return std::nullopt;
    return double(line->goals) - double(line->played) * *line->xgPerGame;
}

QColor StatsRowView::diffColor(const std::optional<TeamStatLine>& line)
{
    const std::optional<double> d = goalsMinusExpected(line);
    if (!d)
        return Theme::textTertiary();
    if (*d > kZeroBand)
        return Theme::accent();
    if (*d < -kZeroBand)
        return Paint::withOpacity(Theme::warning(), 0.9);
    return Theme::textSecondary();
}

QString StatsRowView::subtitle(const TeamStatLine& line)
{
    QString text = QString::number(line.played) + QStringLiteral("场 · ") + QString::number(line.goals) +
                   QStringLiteral("进");
    if (line.goalsAgainst)
        text += QLatin1Char(' ') + QString::number(*line.goalsAgainst) + QStringLiteral("失");
    return text;
}

StatsRowContent StatsRowView::layout(const StandingRow& row, const std::optional<TeamStatLine>& line,
                                     double width)
{
    const RowFonts& fonts = rowFonts();
    StatsRowContent c;
    const QList<TableColumn> table = columns();
    const QList<std::pair<double, double>> spans = tableColumnSpans(table, kSpacing, kPaddingSide, width);
    const auto [clubLeft, clubRight] = spans.at(1);

    const auto field = [&](std::optional<double> TeamStatLine::*member) {
        return line ? (*line).*member : std::nullopt;
    };
    const Cell cells[] = {
        {field(&TeamStatLine::xgPerGame), 2, false, {}, Theme::accent()},
        {field(&TeamStatLine::xgaPerGame), 2, false, {}, Theme::textSecondary()},
        {goalsMinusExpected(line), 1, true, {}, diffColor(line)},
        {field(&TeamStatLine::shotsPerGame), 1, false, {}, Theme::textSecondary()},
        {field(&TeamStatLine::shotsOnTargetPerGame), 1, false, {}, Theme::textSecondary()},
        {field(&TeamStatLine::possession), 1, false, QStringLiteral("%"), Theme::textSecondary()},
    };

    const QString name = TeamNames::localized(row.team, row.teamShort);
    c.rank = PlacedText::fitted(QString::number(row.rank), fonts.rank, Theme::textTertiary(), kRankWidth);
    double contentHeight = std::max(c.rank.rect.height(), kLogoSize);
    for (size_t i = 0; i < std::size(cells); ++i) {
        const auto [left, right] = spans.at(qsizetype(i) + 2);
        const Cell& cell = cells[i];
        c.cells.append(PlacedText::fitted(metric(cell.value, cell.digits, cell.withSign, cell.suffix),
                                          fonts.cell, cell.color, right - left, kCellMinimumScale));
        contentHeight = std::max(contentHeight, Paint::lineHeight(fonts.cell));
    }

    // The name block takes what the logo leaves of the club column.
    const double blockLeft = clubLeft + kLogoSize + kClubSpacing;
    const double blockWidth = std::max(0.0, clubRight - blockLeft);
    const QColor nameColor = Paint::withOpacity(Theme::textPrimary(), 0.94);
    c.name = PlacedText::fitted(name, fonts.name, nameColor, blockWidth, kNameMinimumScale);
    const double nameLine = Paint::lineHeight(fonts.name);
    double blockHeight = nameLine;
    double subtitleLine = 0;
    if (line) {
        c.subtitle = PlacedText::fitted(subtitle(*line), fonts.subtitle, Theme::textTertiary(), blockWidth,
                                        kNameMinimumScale);
        subtitleLine = Paint::lineHeight(fonts.subtitle);
        blockHeight += kNameSubtitleSpacing + subtitleLine;
    }
    contentHeight = std::max(contentHeight, blockHeight);
    c.size = QSizeF(std::max(0.0, width), contentHeight + 2 * kPaddingVertical);
    const double middle = kPaddingVertical + contentHeight / 2;

    c.rank.placeLeading(spans.at(0).first, middle);
    c.logo = PlacedLogo{row.logo, std::nullopt, name,
                        QRectF(clubLeft, middle - kLogoSize / 2, kLogoSize, kLogoSize)};
    const double blockTop = middle - blockHeight / 2;
    c.name.placeLeading(blockLeft, blockTop + nameLine / 2);
    if (c.subtitle)
        c.subtitle->placeLeading(blockLeft, blockTop + nameLine + kNameSubtitleSpacing + subtitleLine / 2);
    for (qsizetype i = 0; i < c.cells.size(); ++i)
        c.cells[i].placeTrailing(spans.at(i + 2).second, middle);
    return c;
}

void StatsRowView::setRow(const StandingRow& row, const std::optional<TeamStatLine>& line)
{
    if (row == m_row && line == m_line)
        return;
    const bool logoChanged = row.logo != m_row.logo;
    m_row = row;
    m_line = line;
    if (logoChanged)
        m_images.watch({m_row.logo});
    relayout();
}

void StatsRowView::relayout()
{
    showContent(*this, m_content, layout(m_row, m_line, width()));
}

QSize StatsRowView::sizeHint() const
{
    return {int(std::ceil(2 * kPaddingSide + kRankWidth + kLogoSize + kXgWidth + kXgaWidth + kDiffWidth +
                          kShotsWidth + kOnTargetWidth + kPossessionWidth + 7 * kSpacing + kClubSpacing)),
            int(std::ceil(m_content.size.height()))};
}

QSize StatsRowView::minimumSizeHint() const
{
    return sizeHint();
}

void StatsRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void StatsRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const StatsRowContent& c = m_content;
    c.rank.draw(painter);
    TeamLogo::paint(painter, c.logo.rect, c.logo.url, c.logo.colorHex, c.logo.fallback, m_images.loader());
    c.name.draw(painter);
    if (c.subtitle)
        c.subtitle->draw(painter);
    for (const PlacedText& cell : c.cells)
        cell.draw(painter);
}
