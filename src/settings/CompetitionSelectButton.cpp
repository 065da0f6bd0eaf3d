#include "CompetitionSelectButton.h"

#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using Fonts::Weight;

namespace {

const QString kCurrentBadge = QStringLiteral("当前");

constexpr double kEmojiBox = 24;
constexpr double kLabelGap = 10;
constexpr double kNameGap = 6;
constexpr double kColumnGap = 2;

QFont emojiFont()
{
    return Fonts::emoji(17);
}
QFont nameFont()
{
    return Fonts::ui(13, Weight::semibold);
}
QFont badgeFont()
{
    return Fonts::ui(9, Weight::semibold);
}
QFont subtitleFont()
{
    return Fonts::ui(10);
}

QSizeF badgeSize()
{
    return {Paint::textWidth(kCurrentBadge, badgeFont()) + 10, Paint::lineHeight(badgeFont()) + 2};
}

double nameRowHeight()
{
    return std::max(Paint::lineHeight(nameFont()), badgeSize().height());
}

double columnHeight()
{
    return nameRowHeight() + kColumnGap + Paint::lineHeight(subtitleFont());
}

} // namespace

CompetitionSelectButton::CompetitionSelectButton(const Competition& competition, QWidget* parent)
    : QAbstractButton(parent), m_competition(competition)
{
    setText(competition.name);
    setToolTip(QStringLiteral("切换到该赛事"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString CompetitionSelectButton::subtitle() const
{
    return m_competition.fullName + QStringLiteral(" · ") + m_competition.id;
}

void CompetitionSelectButton::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    updateGeometry();
    update();
}

QSize CompetitionSelectButton::sizeHint() const
{
    double name = Paint::textWidth(m_competition.name, nameFont());
    if (m_current)
        name += kNameGap + badgeSize().width();
    const double width = kEmojiBox + kLabelGap + std::max(name, Paint::textWidth(subtitle(), subtitleFont()));
    const double height = std::max(Paint::lineHeight(emojiFont()), columnHeight());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize CompetitionSelectButton::minimumSizeHint() const
{
    return {int(kEmojiBox + kLabelGap + 80), sizeHint().height()};
}

void CompetitionSelectButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();

    // The emoji centred in its 24 wide box.
    const QFont emoji = emojiFont();
    const double emojiWidth = Paint::emojiWidth(m_competition.emoji, emoji);
    Paint::drawLine(painter, (kEmojiBox - emojiWidth) / 2, (h - Paint::lineHeight(emoji)) / 2,
                    m_competition.emoji, emoji, Theme::textPrimary());

    const double x = kEmojiBox + kLabelGap;
    const double room = std::max(0.0, width() - x);
    double top = (h - columnHeight()) / 2;
    const QSizeF badge = badgeSize();
    const double nameRoom = m_current ? std::max(0.0, room - kNameGap - badge.width()) : room;
    const QString name = Paint::elided(m_competition.name, nameFont(), nameRoom);
    const double rowHeight = nameRowHeight();
    Paint::drawLine(painter, x, top + (rowHeight - Paint::lineHeight(nameFont())) / 2, name, nameFont(),
                    Theme::textPrimary());
    if (m_current) {
        const double bx = x + Paint::textWidth(name, nameFont()) + kNameGap;
        const QRectF capsule(bx, top + (rowHeight - badge.height()) / 2, badge.width(), badge.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Paint::withOpacity(Theme::accent(), 0.12));
        painter.drawPath(Paint::capsule(capsule));
        Paint::drawLine(painter, bx + 5, capsule.top() + 1, kCurrentBadge, badgeFont(), Theme::accent());
    }
    top += rowHeight + kColumnGap;
    Paint::drawLine(painter, x, top, Paint::elided(subtitle(), subtitleFont(), room), subtitleFont(),
                    Theme::textTertiary());
}
