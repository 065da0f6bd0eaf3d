#include "BoardMenu.h"

#include "platform/DarkPalette.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QMenu>
#include <QPainter>
#include <cmath>

namespace {

QFont titleFont()
{
    return Fonts::ui(BoardMenu::kTitleSize, Fonts::Weight::heavy, Fonts::Design::standard,
                     BoardMenu::kTracking);
}

double chevronEdge()
{
    return std::ceil(BoardMenu::kChevronSize * Symbols::kSizeFactor);
}

} // namespace

BoardMenu::BoardMenu(QWidget* parent) : QAbstractButton(parent), m_menu(new QMenu(this))
{
    // The list opens over the card: dark like it, and in the card's font.
    DarkPalette::apply(m_menu);
    m_menu->setFont(Fonts::ui(11));
    setObjectName(QStringLiteral("boardMenu"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const PlayerStatCategory category : PlayerStatCategories::all()) {
        QAction* action = m_menu->addAction(shortTitle(category));
        connect(action, &QAction::triggered, this, [this, category] { emit chosen(category); });
    }
    connect(this, &QAbstractButton::clicked, this, &BoardMenu::openMenu);
}

QString BoardMenu::shortTitle(PlayerStatCategory category)
{
    switch (category) {
    case PlayerStatCategory::goals:
        return QStringLiteral("进球");
    case PlayerStatCategory::assists:
        return QStringLiteral("助攻");
    case PlayerStatCategory::shots:
        return QStringLiteral("射门");
    case PlayerStatCategory::shotsOnTarget:
        return QStringLiteral("射正");
    case PlayerStatCategory::passes:
        return QStringLiteral("传球");
    case PlayerStatCategory::saves:
        break;
    }
    return QStringLiteral("扑救");
}

void BoardMenu::setCategory(PlayerStatCategory category)
{
    if (category == m_category)
        return;
    m_category = category;
    updateGeometry();
    update();
}

QString BoardMenu::title() const
{
    return PlayerStatCategories::boardTitle(m_category);
}

QSize BoardMenu::sizeHint() const
{
    const QFont font = titleFont();
    const double width = Paint::textWidth(title(), font) + kSpacing + chevronEdge();
    const double height = std::max(Paint::lineHeight(font), chevronEdge());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void BoardMenu::openMenu()
{
    // Not modal: the page goes on following its stores while the list is open.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

void BoardMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = titleFont();
    const double middle = height() / 2.0;
    const QString text = title();
    Paint::drawLine(painter, 0, middle - Paint::lineHeight(font) / 2, text, font, Theme::textSecondary());
    const double edge = chevronEdge();
    const QRectF chevron(Paint::textWidth(text, font) + kSpacing, middle - edge / 2, edge, edge);
    Symbols::paint(painter, chevron, QStringLiteral("chevron.down"), kChevronSize, Theme::textSecondary());
}
