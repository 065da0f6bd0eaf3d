#include "VisibilityCheckBox.h"

#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

VisibilityCheckBox::VisibilityCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setToolTip(QStringLiteral("至少保留一个赛事"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

bool VisibilityCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void VisibilityCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawPath(Paint::roundedRect(box, 3.5));
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Paint::black(0.82), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(Paint::white(0.32), 1));
        painter.setBrush(Paint::white(0.06));
        painter.drawPath(Paint::roundedRect(box, 3.5));
    }
}
