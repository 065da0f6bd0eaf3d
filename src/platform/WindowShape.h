#pragma once
#include <QList>
#include <QRect>
#include <QSize>

// The outline of a window that is cut to a rounded rectangle, in the window's own device pixels.
// Pure, so the outline can be checked without a window system.
namespace WindowShape {

// The pixels of a rounded rectangle that fills `size`, with circular corners of `radius`
// (capped at half the shorter side): a pixel belongs to it when its centre lies inside or on
// the edge. As bands of whole rows, top to bottom; neighbouring rows of the same span share a band.
QList<QRect> roundedRect(const QSize& size, double radius);

} // namespace WindowShape
