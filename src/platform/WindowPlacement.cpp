#include "WindowPlacement.h"

namespace WindowPlacement {

bool isFrameVisible(const QRect& frame, const QList<QRect>& availableAreas)
{
    for (const QRect& area : availableAreas) {
        const QRect overlap = area.intersected(frame);
        if (overlap.width() > visibleOverlap && overlap.height() > visibleOverlap)
            return true;
    }
    return false;
}

bool isSavable(const QRect& frame, const QList<QRect>& availableAreas)
{
    for (const QRect& area : availableAreas) {
        if (area.contains(frame.topLeft()))
            return isFrameVisible(frame, availableAreas);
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
    if (saved && isFrameVisible(QRect(*saved, size), availableAreas))
        return saved;
    if (primaryArea)
        return topRightOrigin(*primaryArea, size);
    if (!availableAreas.isEmpty())
        return topRightOrigin(availableAreas.first(), size);
    return std::nullopt;
}

} // namespace WindowPlacement
