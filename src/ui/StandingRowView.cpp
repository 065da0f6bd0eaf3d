#include "StandingRowView.h"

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

constexpr double kNameMinimumScale = 0.8;
constexpr double kNameRecordSpacing = 1;

// Made again only when the screen's resolution changes (main thread only).
struct RowFonts {
    double dpi = 0;
    QFont rank, name, record, number, points;
};

const RowFonts& rowFonts()
{
    static RowFonts fonts;
    if (const double dpi = Fonts::logicalDpi(); fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.rank = Fonts::ui(10, Weight::bold, Design::rounded);
        fonts.name = Fonts::ui(11, Weight::medium);
        fonts.record = Fonts::ui(8, Weight::medium);
        fonts.number = Fonts::ui(10, Weight::medium, Design::monospaced);
        fonts.points = Fonts::ui(12, Weight::bold, Design::rounded);
    }
    return fonts;
}

} // namespace

StandingRowView::StandingRowView(const StandingRow& row, int highlightTop, QWidget* parent)
    : QWidget(parent), m_row(row), m_highlightTop(highlightTop)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_content = layout(m_row, m_highlightTop, width());
    m_images.watch({m_row.logo});
}

QList<TableColumn> StandingRowView::columns()
{
    return {
        {QStringLiteral("#"), kRankWidth, Qt::AlignLeft},
        {QStringLiteral("球队"), 0, Qt::AlignLeft},
        {QStringLiteral("场"), kPlayedWidth, Qt::AlignRight},
        {QStringLiteral("净"), kGoalDiffWidth, Qt::AlignRight},
        {QStringLiteral("分"), kPointsWidth, Qt::AlignRight},
    };
}

QString StandingRowView::displayName(const StandingRow& row)
{
    return TeamNames::localized(row.team, row.teamShort);
}

QString StandingRowView::record(const StandingRow& row)
{
    return QString::number(row.wins) + QStringLiteral("胜 ") + QString::number(row.draws) +
           QStringLiteral("平 ") + QString::number(row.losses) + QStringLiteral("负");
}

StandingRowContent StandingRowView::layout(const StandingRow& row, int highlightTop, double width)
{
    const RowFonts& fonts = rowFonts();
    StandingRowContent c;
    const QList<std::pair<double, double>> spans = tableColumnSpans(columns(), kSpacing, kPaddingSide, width);
    const double rankLeft = spans.at(0).first;
    const auto [clubLeft, clubRight] = spans.at(1);
    const double playedRight = spans.at(2).second;
    const double goalDiffRight = spans.at(3).second;
    const double pointsRight = spans.at(4).second;

    const QString name = displayName(row);
    c.rank =
        PlacedText::fitted(QString::number(row.rank), fonts.rank,
                           row.rank <= highlightTop ? Theme::accent() : Theme::textSecondary(), kRankWidth);
    c.played =
        PlacedText::fitted(QString::number(row.played), fonts.number, Theme::textSecondary(), kPlayedWidth);
    c.goalDiff = PlacedText::fitted(row.goalDiff, fonts.number, Theme::textSecondary(), kGoalDiffWidth);
    c.points = PlacedText::fitted(QString::number(row.points), fonts.points, Theme::accent(), kPointsWidth);

    // The name block lies between the logo and the spacer before the number columns.
    const double blockLeft = clubLeft + kLogoSize + kSpacing;
    const double blockWidth = std::max(0.0, clubRight - kSpacerMinimum - kSpacing - blockLeft);
    c.name = PlacedText::fitted(name, fonts.name, Paint::withOpacity(Theme::textPrimary(), 0.94), blockWidth,
                                kNameMinimumScale);
    c.record = PlacedText::fitted(record(row), fonts.record, Theme::textTertiary(), blockWidth);
    // The name's line keeps the full font's height when the text shrinks, so rows match.
    const double nameLine = Paint::lineHeight(fonts.name);
    const double blockHeight = nameLine + kNameRecordSpacing + c.record.rect.height();

    const double contentHeight =
        std::max({c.rank.rect.height(), kLogoSize, blockHeight, c.played.rect.height(),
                  c.goalDiff.rect.height(), c.points.rect.height()});
    c.size = QSizeF(std::max(0.0, width), contentHeight + 2 * kPaddingVertical);
    const double middle = kPaddingVertical + contentHeight / 2;

    c.rank.placeLeading(rankLeft, middle);
    c.logo = PlacedLogo{row.logo, std::nullopt, name,
                        QRectF(clubLeft, middle - kLogoSize / 2, kLogoSize, kLogoSize)};
    const double blockTop = middle - blockHeight / 2;
    c.name.placeLeading(blockLeft, blockTop + nameLine / 2);
    c.record.placeLeading(blockLeft, blockTop + nameLine + kNameRecordSpacing + c.record.rect.height() / 2);
    c.played.placeTrailing(playedRight, middle);
    c.goalDiff.placeTrailing(goalDiffRight, middle);
    c.points.placeTrailing(pointsRight, middle);
    return c;
}

void StandingRowView::setRow(const StandingRow& row, int highlightTop)
{
    if (row == m_row && highlightTop == m_highlightTop)
        return;
    const bool logoChanged = row.logo != m_row.logo;
    m_row = row;
    m_highlightTop = highlightTop;
    if (logoChanged)
        m_images.watch({m_row.logo});
    relayout();
}

void StandingRowView::relayout()
{
    showContent(*this, m_content, layout(m_row, m_highlightTop, width()));
}

QSize StandingRowView::sizeHint() const
{
    return {int(std::ceil(2 * kPaddingSide + kRankWidth + kLogoSize + kPlayedWidth + kGoalDiffWidth +
                          kPointsWidth + 5 * kSpacing + kSpacerMinimum)),
            int(std::ceil(m_content.size.height()))};
}

QSize StandingRowView::minimumSizeHint() const
{
    return sizeHint();
}

void StandingRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void StandingRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const StandingRowContent& c = m_content;
    c.rank.draw(painter);
    TeamLogo::paint(painter, c.logo.rect, c.logo.url, c.logo.colorHex, c.logo.fallback, m_images.loader());
    c.name.draw(painter);
    c.record.draw(painter);
    c.played.draw(painter);
    c.goalDiff.draw(painter);
    c.points.draw(painter);
}
