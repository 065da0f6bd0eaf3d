#include "QuietScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

QuietScrollArea::QuietScrollArea(Qt::Orientation orientation, QWidget* parent)
    : QScrollArea(parent), m_orientation(orientation)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QuietScrollArea::setContent(QWidget* content)
{
    setWidget(content);
    // After setWidget, which turns the content's background filling on.
    if (content) {
        content->setAutoFillBackground(false);
        content->setAttribute(Qt::WA_TranslucentBackground);
    }
}

QSize QuietScrollArea::sizeHint() const
{
    // A sideways strip is as tall as its content; a vertical one asks for little and grows.
    if (m_orientation == Qt::Horizontal && widget())
        return {QScrollArea::sizeHint().width(), widget()->sizeHint().height()};
    return QScrollArea::sizeHint();
}

QSize QuietScrollArea::minimumSizeHint() const
{
    if (m_orientation == Qt::Horizontal && widget())
        return {0, widget()->sizeHint().height()};
    return {0, 0};
}

bool QuietScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // A sideways strip is as tall as its content, so a change inside the content (a child
    // added, or shown later by its layout) must reach the layouts around the strip.
    if (m_orientation == Qt::Horizontal && watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void QuietScrollArea::wheelEvent(QWheelEvent* event)
{
    if (m_orientation == Qt::Horizontal) {
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        int delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                     : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}
