#include "WindowShape.h"

#include <algorithm>
#include <cmath>

namespace WindowShape {

QList<QRect> roundedRect(const QSize& size, double radius)
{
    QList<QRect> bands;
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return bands;
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    for (int row = 0; row < height; ++row) {
        // Height of the pixel centre above the top corners' centres, or below the bottom ones'.
        const double centre = row + 0.5;
        const double dy = std::max({0.0, r - centre, centre - (height - r)});
        const double inset = r - std::sqrt(std::max(0.0, r * r - dy * dy));
        // The first pixel whose centre is at least `inset` from the edge; the row is symmetric.
        const int left = std::max(0, static_cast<int>(std::ceil(inset - 0.5)));
        const int span = width - 2 * left;
        if (span <= 0)
            continue;
        if (!bands.isEmpty() && bands.last().left() == left && bands.last().width() == span &&
            bands.last().bottom() == row - 1) {
            bands.last().setBottom(row);
            continue;
        }
        bands.append(QRect(left, row, span, 1));
    }
    return bands;
}

} // namespace WindowShape
