/*
 * Checks the pure geometry behind the window's place, with screens passed in as plain rectangles.
 * isFrameVisible decides whether enough of a frame shows on one area, topRightOrigin gives the
 * fallback place, and startPosition chooses between the saved place and that fallback. The last
 * test repeats the choice with coordinates at the ends of int.
 */
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The expected numbers below depend on this size: the fallback x is the area's left edge + width -
// 400 - 24.
const QSize widget(400, 640);

struct VisibleCase {
    const char* name;
    QRect frame;
    QList<QRect> areas;
    bool visible;
};

// The overlap must exceed 80 in width and in height. On a screen 1920 wide, a frame at x = 1840
// shows 1920 - 1840 = 80 columns and fails, while x = 1839 shows 81 and passes.
TEST(WindowPlacement, FrameCountsAsVisibleOnlyWithMoreThan80InBothDirections)
{
    const QRect screen(0, 0, 1920, 1080);
    // Starts right where the first screen ends, so a frame 160 wide at x = 1840 puts 80 columns on
    // each. Neither screen passes alone, and the frame counts as hidden although all of it shows.
    const QRect second(1920, 0, 1280, 1024);
    const VisibleCase cases[] = {
        {"no screen", QRect(100, 100, 400, 640), {}, false},
        {"inside", QRect(100, 100, 400, 640), {screen}, true},
        {"80 wide at the right edge", QRect(1840, 100, 400, 640), {screen}, false},
        {"81 wide at the right edge", QRect(1839, 100, 400, 640), {screen}, true},
        {"80 high at the bottom", QRect(100, 1000, 400, 640), {screen}, false},
        {"81 high at the bottom", QRect(100, 999, 400, 640), {screen}, true},
        {"80 wide beyond the left edge", QRect(-320, 100, 400, 640), {screen}, false},
        {"81 by 81 in the top-left corner", QRect(-319, -559, 400, 640), {screen}, true},
        {"80 by 80 in the top-left corner", QRect(-320, -560, 400, 640), {screen}, false},
        {"wholly off every screen", QRect(5000, 5000, 400, 640), {screen, second}, false},
        {"only on the second screen", QRect(2000, 100, 400, 640), {screen, second}, true},
        // Overlaps on two screens are not added up.
        {"80 on each of two screens", QRect(1840, 100, 160, 640), {screen, second}, false},
    };
    for (const VisibleCase& c : cases)
        EXPECT_EQ(WindowPlacement::isFrameVisible(c.frame.topLeft(), c.frame.size(), c.areas), c.visible)
            << c.name;
}

// The margin counts from the area's own origin, not from 0,0. First case: x = 0 + 1920 - 400 - 24
// = 1496, y = 27 + 24 = 51. Second case: x = 1280 + 1024 - 424 = 1880.
TEST(WindowPlacement, TopRightIs24InsideTheAvailableArea)
{
    // A panel of 27 at the top.
    EXPECT_EQ(WindowPlacement::topRightOrigin(QRect(0, 27, 1920, 1053), widget), QPoint(1496, 51));
    // A primary screen right of another one.
    EXPECT_EQ(WindowPlacement::topRightOrigin(QRect(1280, 0, 1024, 768), widget), QPoint(1880, 24));
}

TEST(WindowPlacement, StartPositionKeepsAVisibleSavedPlaceElsePlacesTopRight)
{
    const QRect primary(0, 0, 1920, 1080);
    // Lies left of the primary screen, so negative coordinates are valid saved places and must not
    // be taken for missing ones.
    const QRect second(-1280, 0, 1280, 1024);
    const QList<QRect> areas{primary, second};

    EXPECT_EQ(WindowPlacement::startPosition(QPoint(300, 200), widget, areas, primary), QPoint(300, 200));
    EXPECT_EQ(WindowPlacement::startPosition(QPoint(-900, 50), widget, areas, primary), QPoint(-900, 50));
    // No saved place, or one left behind by a screen that is gone.
    EXPECT_EQ(WindowPlacement::startPosition(std::nullopt, widget, areas, primary), QPoint(1496, 24));
    // The first place is beyond both screens; the next one still shows 80 columns, one too few to
    // be kept.
    EXPECT_EQ(WindowPlacement::startPosition(QPoint(4000, 200), widget, areas, primary), QPoint(1496, 24));
    EXPECT_EQ(WindowPlacement::startPosition(QPoint(1840, 200), widget, areas, primary), QPoint(1496, 24));
    // Without a primary screen the first one serves; without any screen nothing moves.
    EXPECT_EQ(WindowPlacement::startPosition(std::nullopt, widget, {second}, std::nullopt), QPoint(-424, 24));
    // With no area at all even a saved place is dropped, and the caller gets no position to move
    // to.
    EXPECT_EQ(WindowPlacement::startPosition(QPoint(300, 200), widget, {}, std::nullopt), std::nullopt);
}

// Adding the widget's 400 or 640 to a saved coordinate near INT_MAX does not fit in an int. A sum
// that wrapped round could make a far-off place look visible, or the reverse.
TEST(WindowPlacement, SavedPlacesAtTheLimitsOfIntFallBackUnlessTheRuleAcceptsThem)
{
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    const QRect primary(0, 0, 1920, 1080);
    const QPoint topRight(1496, 24);
    // Areas at the far ends of the coordinates, to put the 80-point rule right at the limits.
    const QRect nearMax(QPoint(max - 999, max - 999), QPoint(max, max));
    // Covers INT_MIN to INT_MIN + 999, so a frame at INT_MIN + 919 shows 81 columns and one at
    // INT_MIN + 920 shows 80. nearMax includes INT_MAX itself: from INT_MAX - 80 there are 81
    // columns left, from INT_MAX - 79 only 80.
    const QRect nearMin(min, min, 1000, 1000);
    struct Case {
        const char* name;
        QPoint saved;
        QList<QRect> areas;
        // Either the saved place unchanged or topRight; the primary area is the same in each row,
        // so the fallback never moves to nearMax or nearMin.
        QPoint expected;
    };
    const Case cases[] = {
        {"INT_MAX, INT_MAX", QPoint(max, max), {primary}, topRight},
        {"INT_MIN, INT_MIN", QPoint(min, min), {primary}, topRight},
        {"INT_MAX, INT_MIN", QPoint(max, min), {primary}, topRight},
        {"INT_MIN, INT_MAX", QPoint(min, max), {primary}, topRight},
        {"INT_MAX across, inside down", QPoint(max, 100), {primary}, topRight},
        {"inside across, INT_MAX down", QPoint(100, max), {primary}, topRight},
        {"INT_MIN across, inside down", QPoint(min, 100), {primary}, topRight},
        {"inside across, INT_MIN down", QPoint(100, min), {primary}, topRight},
        {"far edge one past INT_MAX", QPoint(max - 399, 100), {primary}, topRight},
        {"far edges one past INT_MAX", QPoint(max - 399, max - 639), {primary}, topRight},
        {"81 by 81 on an area ending at INT_MAX",
         QPoint(max - 80, max - 80),
         {primary, nearMax},
         QPoint(max - 80, max - 80)},
        {"80 wide on an area ending at INT_MAX", QPoint(max - 79, max - 80), {primary, nearMax}, topRight},
        {"80 high on an area ending at INT_MAX", QPoint(max - 80, max - 79), {primary, nearMax}, topRight},
        {"INT_MAX on an area ending at INT_MAX", QPoint(max, max), {primary, nearMax}, topRight},
        {"INT_MIN on an area starting at INT_MIN", QPoint(min, min), {primary, nearMin}, QPoint(min, min)},
        {"81 by 81 on an area starting at INT_MIN",
         QPoint(min + 919, min + 919),
         {primary, nearMin},
         QPoint(min + 919, min + 919)},
        {"80 wide on an area starting at INT_MIN",
         QPoint(min + 920, min + 919),
         {primary, nearMin},
         topRight},
        {"80 high on an area starting at INT_MIN",
         QPoint(min + 919, min + 920),
         {primary, nearMin},
         topRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::startPosition(c.saved, widget, c.areas, primary), c.expected) << c.name;
}

} // namespace
