#include "Tray.h"

#include "Symbols.h"

#include <QCursor>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The widget's accent green: readable on light and dark panels alike.
QColor iconColor()
{
    return QColor::fromRgbF(0.34f, 0.92f, 0.60f);
}

QPixmap glyphPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The ball's em fills the whole pixmap.
    Symbols::paint(painter, QRectF(0, 0, size, size), QStringLiteral("soccerball"),
                   size / Symbols::kSizeFactor, iconColor());
    return pixmap;
}

// Without the icon font: a ring with a pentagon in the middle.
QPixmap drawnPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.0, size / 12.0);
    painter.setPen(QPen(iconColor(), pen));
    painter.setBrush(Qt::NoBrush);
    const double radius = size / 2.0 - pen;
    const QPointF centre(size / 2.0, size / 2.0);
    painter.drawEllipse(centre, radius, radius);
    QPainterPath pentagon;
    for (int corner = 0; corner < 5; ++corner) {
        const double angle = -std::numbers::pi / 2 + corner * 2 * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.42;
        corner == 0 ? pentagon.moveTo(point) : pentagon.lineTo(point);
    }
    pentagon.closeSubpath();
    painter.fillPath(pentagon, iconColor());
    return pixmap;
}

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

QIcon drawnIcon()
{
    QIcon result;
    const bool font = Symbols::available();
    for (int size : kSizes)
        result.addPixmap(font ? glyphPixmap(size) : drawnPixmap(size));
    return result;
}

// The icon's pictures are drawn when something first asks for one: a desktop without a tray
// never does, and one with a tray asks once the event loop runs, after the widget's first frame.
// Until then it only knows its sizes.
class LazyIcon : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are all added in the normal mode and the off state.
        if (m_icon || mode != QIcon::Normal || state != QIcon::Off)
            return icon().availableSizes(mode, state);
        QList<QSize> sizes;
        for (int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QString key() const override { return QStringLiteral("scorelark-tray"); }
    QIconEngine* clone() const override { return new LazyIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = drawnIcon();
        return *m_icon;
    }

    std::optional<QIcon> m_icon;
};

} // namespace

Tray::Tray(QMenu* menu, QObject* parent)
    : QObject(parent), m_menu(menu), m_icon(new QSystemTrayIcon(icon(), this))
{
    m_icon->setToolTip(QStringLiteral("云雀比分"));
    m_icon->setContextMenu(menu);
    // A left click opens the menu too, as the status item does.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });
    // Shown also without a tray: Qt puts it there when one appears later.
    m_icon->show();
}

Tray::~Tray() = default;

bool Tray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon Tray::icon()
{
    return QIcon(new LazyIcon);
}
