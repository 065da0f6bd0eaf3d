#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where the widget window goes on start: its saved position while enough of it stays on a screen,
// else a fixed place near the top-right corner of the primary screen. Pure, so the rule can be
// checked without screens.
namespace WindowPlacement {

// Distance from the top and right edges of the available area for a window placed there.
inline constexpr int cornerInset = 24;
// A frame is visible when it overlaps one available area by more than this in both directions.
inline constexpr int visibleOverlap = 80;

// True as soon as one area overlaps the frame of this size at this top-left corner by more than
// 80 in width and in height. Any corner an int holds is safe: a saved place comes from a file.
bool isFrameVisible(const QPoint& topLeft, const QSize& size, const QList<QRect>& availableAreas);

// The top-left corner that puts a window of this size 24 inside the top-right corner of the area.
QPoint topRightOrigin(const QRect& availableArea, const QSize& size);

// The saved position when its frame is visible, else the top-right place in the primary area;
// nullopt (leave the window where it is) when there is no screen at all.
std::optional<QPoint> startPosition(const std::optional<QPoint>& saved, const QSize& size,
                                    const QList<QRect>& availableAreas,
                                    const std::optional<QRect>& primaryArea);

} // namespace WindowPlacement
