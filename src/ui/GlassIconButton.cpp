#include "GlassIconButton.h"

#include "Paint.h"
#include "Theme.h"
#include "platform/Symbols.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

GlassIconButton::GlassIconButton(const QString& systemName, bool rotating, QWidget* parent)
    : QAbstractButton(parent), m_systemName(systemName), m_spin(new QVariantAnimation(this)),
      m_settle(new QVariantAnimation(this))
{
    setFixedSize(kEdge, kEdge);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("symbol", systemName);

    m_spin->setDuration(kTurnMs);
    m_spin->setLoopCount(-1);
    m_spin->setEasingCurve(QEasingCurve::Linear);
    connect(m_spin, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setAngle(v.toDouble()); });

    // Coming to rest: onward to the upright position, slowing down.
    m_settle->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_settle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setAngle(v.toDouble()); });
    connect(m_settle, &QVariantAnimation::finished, this, [this] { setAngle(0); });

    setRotating(rotating);
}

void GlassIconButton::setSystemName(const QString& name)
{
    if (name == m_systemName)
        return;
    m_systemName = name;
    setProperty("symbol", name);
    update();
}

void GlassIconButton::setRotating(bool rotating)
{
    if (rotating == m_rotating)
        return;
    m_rotating = rotating;
    if (rotating) {
        m_settle->stop();
        m_spin->setStartValue(m_angle);
        m_spin->setEndValue(m_angle + 360.0);
        m_spin->start();
        return;
    }
    m_spin->stop();
    if (m_angle == 0)
        return;
    // Starts at the spin's own speed (an out-quad begins at twice its mean speed), short
    // enough that a finished refresh reads as finished.
    const double remaining = 360.0 - m_angle;
    const int duration = std::clamp(int(std::lround(2 * remaining * kTurnMs / 360.0)), 120, 700);
    m_settle->setStartValue(m_angle);
    m_settle->setEndValue(360.0);
    m_settle->setDuration(duration);
    m_settle->start();
}

void GlassIconButton::setAngle(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == m_angle)
        return;
    m_angle = a;
    update();
}

void GlassIconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void GlassIconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void GlassIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kEdge, kEdge);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Paint::white(m_hovering ? 0.13 : 0.065));
    painter.drawEllipse(box);

    // The outline sits just inside the edge so none of it is cut off.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Paint::white(0.06), 1.0));
    painter.drawEllipse(Paint::strokeInside(box, 1.0));

    Symbols::paint(painter, box, m_systemName, kSymbolSize,
                   m_hovering ? Theme::textPrimary() : Theme::textSecondary(), m_angle);
}
