#include "LiveDot.h"

#include <QBackingStore>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cmath>

namespace {

constexpr int kPeriodMs = 2 * LiveDot::kHalfPeriodMs;
// A backdrop is copied again after this many frames at the latest, in case what lies beneath
// changed without the dot noticing.
constexpr int kFramesPerBackdrop = 30;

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

// The one clock of every pulsing dot on screen: a timer runs while any dot pulses, and each of
// its ticks moves all of them, so their frames are painted together.
class LiveDot::Clock : public QObject {
public:
    static Clock& shared()
    {
        static Clock* clock = new Clock; // lives as long as the process
        return *clock;
    }

    qint64 now() const { return m_elapsed.elapsed(); }

    void add(LiveDot* dot)
    {
        if (!m_dots.contains(dot))
            m_dots.append(dot);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(LiveDot* dot)
    {
        m_dots.removeAll(dot);
        if (m_dots.isEmpty())
            m_timer.stop();
    }

private:
    Clock()
    {
        m_elapsed.start();
        m_timer.setInterval(kFrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 t = now();
            for (LiveDot* dot : QList<LiveDot*>(m_dots))
                dot->tick(t);
        });
    }

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QList<LiveDot*> m_dots;
};

// Draws the dot from the parent's side, over a square large enough for the swollen dot. For a
// pulse frame it paints over a copy of what lies beneath it (taken from the window) and tells
// Qt it is opaque, so nothing beneath is painted again; any other paint draws the dot alone
// over what Qt painted beneath, and the copy is taken again before the next frame.
class LiveDot::Halo : public QWidget {
public:
    Halo(LiveDot* dot, QWidget* parent) : QWidget(parent), m_dot(dot)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // One frame of the pulse.
    void pulseFrame()
    {
        if (!isVisible() || !window()->isVisible())
            return;
        const QPoint at = mapTo(window(), QPoint(0, 0));
        if (!m_backdropValid || at != m_backdropAt || ++m_framesSinceBackdrop >= kFramesPerBackdrop)
            copyBackdrop(at);
        if (m_backdropValid) {
            setAttribute(Qt::WA_OpaquePaintEvent, true);
            m_framePending = true;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_copying || !m_dot)
            return;
        QPainter painter(this);
        // Frames are for the window itself, not for pictures of it (QWidget::render).
        QBackingStore* store = window()->backingStore();
        const bool onScreen =
            store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
        if (onScreen) {
            if (m_framePending && m_backdropValid) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawPixmap(0, 0, m_backdrop);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            } else {
                // Painted for another reason: what lies beneath may have changed.
                m_backdropValid = false;
            }
            m_framePending = false;
            setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
        paintDot(painter, QRectF(rect()).center(), m_dot->m_size, m_dot->m_color, m_dot->currentScale(),
                 m_dot->currentOpacity());
    }

    void moveEvent(QMoveEvent*) override { dropFrame(); }
    void resizeEvent(QResizeEvent*) override { dropFrame(); }
    void hideEvent(QHideEvent*) override { dropFrame(); }

private:
    // The copy no longer matches what lies beneath, so a frame asked for but not yet painted
    // must not paint as opaque: Qt would then leave stale pixels under the square.
    void dropFrame()
    {
        m_backdropValid = false;
        m_framePending = false;
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Everything the window paints in this square, this widget left out.
    void copyBackdrop(const QPoint& at)
    {
        const qreal ratio = devicePixelRatioF();
        QPixmap backdrop(size() * ratio);
        backdrop.setDevicePixelRatio(ratio);
        backdrop.fill(Qt::transparent);
        m_copying = true;
        window()->render(&backdrop, QPoint(), QRegion(QRect(at, size())),
                         QWidget::DrawWindowBackground | QWidget::DrawChildren);
        m_copying = false;
        m_backdrop = backdrop;
        m_backdropAt = at;
        m_backdropValid = true;
        m_framesSinceBackdrop = 0;
    }

    QPointer<LiveDot> m_dot;
    QPixmap m_backdrop;
    QPoint m_backdropAt;
    bool m_backdropValid = false;
    bool m_framePending = false;
    bool m_copying = false;
    int m_framesSinceBackdrop = 0;
};

LiveDot::LiveDot(const QColor& color, double size, bool pulsing, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size), m_pulsing(pulsing)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    attachHalo();
}

LiveDot::~LiveDot()
{
    Clock::shared().remove(this);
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
    // A still dot needs no frames; pulsing again goes on where the pulse was.
    if (m_pulsing && m_animate && isVisible())
        startPulse(false);
    else if (!m_pulsing)
        stopPulse();
    refresh();
}

void LiveDot::setPulseTime(int ms)
{
    const int time = ((ms % kPeriodMs) + kPeriodMs) % kPeriodMs;
    m_startedAt = Clock::shared().now() - time;
    tick(Clock::shared().now());
    m_pulseTime = time;
}

double LiveDot::phase() const
{
    return m_pulsing && m_animate ? pulseCurve(double(m_pulseTime) / kPeriodMs) : 0.0;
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

void LiveDot::startPulse(bool fromStart)
{
    if (m_running)
        return;
    m_running = true;
    if (fromStart) {
        m_pulseTime = 0;
        m_startedAt = Clock::shared().now();
    }
    m_drawnPhase = -1;
    Clock::shared().add(this);
}

void LiveDot::stopPulse()
{
    if (!m_running)
        return;
    m_running = false;
    Clock::shared().remove(this);
}

void LiveDot::tick(qint64 now)
{
    m_pulseTime = int(((now - m_startedAt) % kPeriodMs + kPeriodMs) % kPeriodMs);
    // Only a change that shows is painted.
    const double drawn = std::round(phase() * 255);
    if (drawn == m_drawnPhase)
        return;
    m_drawnPhase = drawn;
    if (m_halo)
        m_halo->pulseFrame();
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
    // Each time the dot comes back on screen its pulse starts over.
    if (m_animate && m_pulsing)
        startPulse(true);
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
    stopPulse();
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
