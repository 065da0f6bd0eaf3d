#pragma once
// Helpers shared by the table row tests: recorded standings, the paint helpers, and a colour
// test for drawn pixels.
#include "detail/StandingGroup.h"
#include "detail/StandingsClient.h"
#include "support/Fixtures.h"
#include "support/PaintTesting.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <cmath>
#include <gtest/gtest.h>

namespace TableRowsTesting {

using PaintTesting::PaintCounter;
using PaintTesting::render;
using PaintTesting::showAndSettle;

// The width the content column gives a table in the 400 wide card.
constexpr double kWidth = 303;

// The groups of a standings recording, logos left out so that nothing is fetched.
inline QList<StandingGroup> recordedGroups(const QString& file, const QString& leagueID)
{
    const Result<QList<StandingGroup>> parsed =
        StandingsClient::parse(Fixtures::read(QStringLiteral("standings/") + file), leagueID);
    EXPECT_TRUE(parsed.ok()) << file.toStdString();
    if (!parsed.ok())
        return {};
    QList<StandingGroup> groups = parsed.value();
    for (StandingGroup& group : groups) {
        for (StandingRow& row : group.rows)
            row.logo.reset();
    }
    return groups;
}

// True when some pixel inside `rect` shows `color` drawn over black, at least half covered
// (thin anti-aliased strokes seldom reach full coverage).
inline bool hasColour(const QImage& image, const QRectF& rect, const QColor& color, double tolerance = 24)
{
    const double e[] = {color.redF() * color.alphaF() * 255, color.greenF() * color.alphaF() * 255,
                        color.blueF() * color.alphaF() * 255};
    const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    const QRect area = rect.toAlignedRect().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double p[] = {double(c.red()), double(c.green()), double(c.blue())};
            const double coverage = (p[0] * e[0] + p[1] * e[1] + p[2] * e[2]) / ee;
            if (coverage < 0.5 || coverage > 1.1)
                continue;
            double off = 0;
            for (int i = 0; i < 3; ++i)
                off += std::abs(p[i] - coverage * e[i]);
            if (off <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace TableRowsTesting
