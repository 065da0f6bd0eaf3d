#include "Spinner.h"

#include "Paint.h"
#include "Theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

Spinner::Spinner(ControlSize size, QWidget* parent)
    : QWidget(parent), m_size(size), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    m_animation->setStartValue(0);
    m_animation->setEndValue(kSpokes);
    m_animation->setDuration(kTurnMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int step = std::min(kSpokes - 1, v.toInt());
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

double Spinner::diameter(ControlSize size)
{
    return size == ControlSize::small ? 20.0 : 16.0;
}

void Spinner::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    update();
}

QColor Spinner::color() const
{
    return m_tint.value_or(Theme::textSecondary());
}

void Spinner::setScale(double scale)
{
    m_scale = scale;
    update();
}

void Spinner::setFrame(const QSize& frame)
{
    m_frame = frame;
    setFixedSize(sizeHint());
}

QSize Spinner::sizeHint() const
{
    if (m_frame)
        return *m_frame;
    const int edge = int(std::ceil(diameter(m_size)));
    return {edge, edge};
}

bool Spinner::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = diameter(m_size) * m_scale / 2;
    const double inner = radius * 0.42;
    const double width = std::max(0.8, radius * 0.2);
    painter.translate(QRectF(rect()).center());
    const QColor base = color();
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke of the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QPen pen(Paint::withOpacity(base, 1.0 - 0.72 * age / (kSpokes - 1)), width, Qt::SolidLine,
                 Qt::RoundCap);
        painter.setPen(pen);
        const double turn = 2 * M_PI * i / kSpokes - M_PI / 2;
        const QPointF direction(std::cos(turn), std::sin(turn));
        painter.drawLine(direction * (inner + width / 2), direction * (radius - width / 2));
    }
}
