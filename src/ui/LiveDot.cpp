#include "LiveDot.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Ease in and out on the way up, the same back down: one loop is a swell and a return.
qreal pulseCurve(qreal t)
{
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return curve;
    }();
    const qreal there = t < 0.5 ? t * 2 : (1 - t) * 2;
    return easeInOut.valueForProgress(there);
}

} // namespace

// Draws the dot from the parent's side, over a square large enough for the swollen dot.
class LiveDot::Halo : public QWidget {
public:
    Halo(LiveDot* dot, QWidget* parent) : QWidget(parent), m_dot(dot)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_dot)
            return;
        QPainter painter(this);
        paintDot(painter, QRectF(rect()).center(), m_dot->m_size, m_dot->m_color, m_dot->currentScale(),
                 m_dot->currentOpacity());
    }

private:
    QPointer<LiveDot> m_dot;
};

LiveDot::LiveDot(const QColor& color, double size, bool pulsing, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size), m_pulsing(pulsing), m_pulse(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    QEasingCurve curve;
    curve.setCustomType(pulseCurve);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(2 * kHalfPeriodMs);
    m_pulse->setLoopCount(-1);
    m_pulse->setEasingCurve(curve);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, &LiveDot::refresh);
    attachHalo();
}

LiveDot::~LiveDot()
{
    delete m_halo.data();
}

QSize LiveDot::sizeHint() const
{
    const int edge = std::max(1, int(std::ceil(m_size)));
    return {edge, edge};
}

void LiveDot::setColor(const QColor& color)
{
    m_color = color;
    refresh();
}

void LiveDot::setDotSize(double size)
{
    m_size = size;
    setFixedSize(sizeHint());
    placeHalo();
    refresh();
}

void LiveDot::setPulsing(bool pulsing)
{
    m_pulsing = pulsing;
    refresh();
}

double LiveDot::phase() const
{
    return m_pulsing && m_animate ? m_pulse->currentValue().toDouble() : 0.0;
}

double LiveDot::currentScale() const
{
    return 1.0 + (kPulseScale - 1.0) * phase();
}

double LiveDot::currentOpacity() const
{
    return 1.0 - (1.0 - kPulseOpacity) * phase();
}

QRect LiveDot::drawingRect() const
{
    const int edge = int(std::ceil(m_size * kPulseScale)) + 2;
    // Centred on the exact middle of the dot, not QRect's rounded-down centre.
    const QPointF exact = QRectF(geometry()).center();
    return {int(std::floor(exact.x() - edge / 2.0)), int(std::floor(exact.y() - edge / 2.0)), edge, edge};
}

void LiveDot::paintDot(QPainter& painter, const QPointF& centre, double size, const QColor& color,
                       double scale, double opacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double radius = size * scale / 2;
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void LiveDot::attachHalo()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        delete m_halo.data();
        return;
    }
    if (!m_halo) {
        m_halo = new Halo(this, parent);
    } else if (m_halo->parentWidget() != parent) {
        m_halo->setParent(parent);
    }
    placeHalo();
    m_halo->setVisible(isVisibleTo(parent));
    m_halo->raise();
}

void LiveDot::placeHalo()
{
    if (m_halo)
        m_halo->setGeometry(drawingRect());
}

void LiveDot::refresh()
{
    if (m_halo)
        m_halo->update();
    else
        update();
}

bool LiveDot::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        attachHalo();
    return QWidget::event(event);
}

void LiveDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pulsing)
        m_animate = true;
    if (m_animate && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    if (m_halo) {
        placeHalo();
        m_halo->show();
        m_halo->raise();
    }
}

void LiveDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A dot off screen costs nothing; the pulse resumes when it comes back.
    m_pulse->stop();
    if (m_halo && !isVisibleTo(m_halo->parentWidget()))
        m_halo->hide();
}

void LiveDot::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeHalo();
}

void LiveDot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHalo();
}

void LiveDot::paintEvent(QPaintEvent*)
{
    // A dot without a parent draws itself (within its own edge).
    if (m_halo)
        return;
    QPainter painter(this);
    paintDot(painter, QRectF(rect()).center(), m_size, m_color, currentScale(), currentOpacity());
}
