// The rounded outline of the widget window in device pixels, checked pixel by pixel against
// the circle of each corner.
#include "platform/WindowShape.h"

#include <QRegion>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QRegion regionOf(const QList<QRect>& bands)
{
    QRegion region;
    for (const QRect& band : bands)
        region += band;
    return region;
}

qint64 area(const QList<QRect>& bands)
{
    qint64 sum = 0;
    for (const QRect& band : bands)
        sum += qint64(band.width()) * band.height();
    return sum;
}

// Whether the pixel's centre lies in the rounded rectangle (corner circles of radius r).
bool inside(int x, int y, const QSize& size, double r)
{
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    const double dx = std::max({0.0, r - cx, cx - (size.width() - r)});
    const double dy = std::max({0.0, r - cy, cy - (size.height() - r)});
    return dx * dx + dy * dy <= r * r;
}

struct ShapeCase {
    const char* name;
    QSize size;
    double radius;
};

TEST(WindowShape, EveryPixelNearTheCornersFollowsTheCircle)
{
    const ShapeCase cases[] = {
        {"the card at scale 1", QSize(400, 640), 26},
        {"the card at scale 2", QSize(800, 1280), 52},
        {"the card at scale 1.5", QSize(600, 960), 39},
    };
    for (const ShapeCase& c : cases) {
        const QList<QRect> bands = WindowShape::roundedRect(c.size, c.radius);
        const QRegion region = regionOf(bands);
        const int reach = int(std::ceil(c.radius)) + 2;
        int mismatches = 0;
        for (int y = 0; y < c.size.height(); ++y) {
            const bool cornerRow = y < reach || y >= c.size.height() - reach;
            for (int x = 0; x < c.size.width(); ++x) {
                const bool cornerColumn = x < reach || x >= c.size.width() - reach;
                if (cornerRow && cornerColumn)
                    mismatches += region.contains(QPoint(x, y)) != inside(x, y, c.size, c.radius);
                else if (cornerRow || cornerColumn)
                    mismatches += !region.contains(QPoint(x, y));
            }
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        // The corners cut away about (4 - π) r², nothing more.
        const double cut = double(c.size.width()) * c.size.height() - area(bands);
        EXPECT_NEAR(cut, (4 - M_PI) * c.radius * c.radius, 2 * c.radius) << c.name;
        // Rows of the same span share a band: the straight middle is one rectangle.
        EXPECT_LE(bands.size(), 2 * reach) << c.name;
        const bool straightMiddle = std::any_of(bands.begin(), bands.end(), [&c](const QRect& band) {
            return band.width() == c.size.width() && band.height() >= c.size.height() - 2 * c.radius;
        });
        EXPECT_TRUE(straightMiddle) << c.name;
    }
}

TEST(WindowShape, TopRowsOfTheCardAtScaleOne)
{
    const QList<QRect> bands = WindowShape::roundedRect(QSize(400, 640), 26);
    ASSERT_GE(bands.size(), 2);
    // The first row keeps the pixels whose centres are within the arc: 21 cut on each side.
    EXPECT_EQ(bands.first(), QRect(21, 0, 358, 1));
    // Top to bottom, no gaps, no overlaps, each band centred.
    int next = 0;
    for (const QRect& band : bands) {
        EXPECT_EQ(band.top(), next);
        EXPECT_EQ(band.left(), 400 - 1 - band.right());
        next = band.bottom() + 1;
    }
    EXPECT_EQ(next, 640);
}

TEST(WindowShape, EdgeCases)
{
    // No radius: the whole rectangle.
    EXPECT_EQ(WindowShape::roundedRect(QSize(400, 640), 0), QList<QRect>{QRect(0, 0, 400, 640)});
    // Nothing to cut without pixels.
    EXPECT_TRUE(WindowShape::roundedRect(QSize(0, 640), 26).isEmpty());
    // A radius beyond half the shorter side makes a capsule, not a crossed outline.
    const QList<QRect> capsule = WindowShape::roundedRect(QSize(100, 40), 500);
    const QRegion region = regionOf(capsule);
    EXPECT_TRUE(region.contains(QPoint(50, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 20)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(99, 39)));
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 100, 40));
}

} // namespace
