#include "WidgetBackground.h"

#include "Color.h"
#include "Paint.h"
#include "Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

WidgetBackground::WidgetBackground(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WidgetBackground::paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect.center();

    // 1. The diagonal base.
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    base.setColorAt(0.0, colorFromHex(QStringLiteral("101B1D")));
    base.setColorAt(0.5, colorFromHex(QStringLiteral("081211")));
    base.setColorAt(1.0, colorFromHex(QStringLiteral("050909")));
    painter.fillRect(rect, base);

    // 2. The glow: 4 to 340 from a point on the top edge, 5 % in from the leading side. It
    // fades to the same green at alpha 0 so the fade does not darken.
    const QPointF glowCentre(rect.left() + rect.width() * 0.05, rect.top());
    QRadialGradient glow(glowCentre, 340, glowCentre, 4);
    glow.setColorAt(0.0, Paint::withOpacity(Theme::accent(), 0.17));
    glow.setColorAt(1.0, Paint::withOpacity(Theme::accent(), 0.0));
    painter.fillRect(rect, glow);

    // 3 and 4. Two rings, moved from the centre.
    QPen ring(Paint::white(0.035), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    ring.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ring);
    painter.drawEllipse(centre + QPointF(170, 280), 140, 140);
    ring.setColor(Paint::white(0.025));
    painter.setPen(ring);
    painter.drawEllipse(centre + QPointF(-150, -250), 95, 95);

    // 5. The hairline, 1 high, centred 70 above the middle.
    const QRectF hairline(rect.left(), centre.y() - 70 - 0.5, rect.width(), 1);
    QLinearGradient fade(hairline.topLeft(), hairline.topRight());
    fade.setColorAt(0.0, Paint::white(0.0));
    fade.setColorAt(0.5, Paint::white(0.035));
    fade.setColorAt(1.0, Paint::white(0.0));
    painter.fillRect(hairline, fade);
    painter.restore();
}

void WidgetBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect());
}
