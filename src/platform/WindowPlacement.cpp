#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

bool isFrameVisible(const QPoint& topLeft, const QSize& size, const QList<QRect>& availableAreas)
{
    // In 64 bits: the far edges of a frame near the int limits lie beyond them.
    const qint64 left = topLeft.x();
    const qint64 top = topLeft.y();
    const qint64 right = left + size.width();
    const qint64 bottom = top + size.height();
    for (const QRect& area : availableAreas) {
        const qint64 width =
            std::min(right, qint64(area.x()) + area.width()) - std::max(left, qint64(area.x()));
        const qint64 height =
            std::min(bottom, qint64(area.y()) + area.height()) - std::max(top, qint64(area.y()));
        if (width > visibleOverlap && height > visibleOverlap)
            return true;
    }
    return false;
}

QPoint topRightOrigin(const QRect& availableArea, const QSize& size)
{
    // x() + width() rather than right(), which is one pixel short of the edge.
    return {availableArea.x() + availableArea.width() - size.width() - cornerInset,
            availableArea.y() + cornerInset};
}

std::optional<QPoint> startPosition(const std::optional<QPoint>& saved, const QSize& size,
                                    const QList<QRect>& availableAreas,
                                    const std::optional<QRect>& primaryArea)
{
    if (saved && isFrameVisible(*saved, size, availableAreas))
        return saved;
    if (primaryArea)
        return topRightOrigin(*primaryArea, size);
    if (!availableAreas.isEmpty())
        return topRightOrigin(availableAreas.first(), size);
    return std::nullopt;
}

} // namespace WindowPlacement
