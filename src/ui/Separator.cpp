#include "Separator.h"

#include "Theme.h"

#include <QPainter>

Separator::Separator(Qt::Orientation orientation, double insetLeading, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_inset(insetLeading)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QSize Separator::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(int(m_inset) + 1, 1) : QSize(1, 1);
}

void Separator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF line(rect());
    if (m_orientation == Qt::Horizontal)
        line.setLeft(line.left() + m_inset);
    painter.fillRect(line, Theme::separator());
}
