// The live dot's pulse frames as they land in the window's own pixels: a dot that moves before
// its frame is painted must not leave the old frame's pixels under it.
#include "support/Wait.h"
#include "ui/LiveDot.h"
#include "ui/Theme.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr QColor kCard(40, 60, 80);

class Card : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kCard);
    }
};

// What the window shows now, as Qt painted it (not a fresh rendering).
QImage shown(QWidget& window)
{
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage*>(device)->copy();
}

} // namespace

TEST(LiveDotFrames, DotMovedBeforeItsFrameIsPaintedShowsWhatLiesBeneath)
{
    Card card;
    card.resize(120, 40);
    auto* dot = new LiveDot(Theme::live(), 6, true, &card);
    dot->move(20, 15);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, kWaitPatienceMs));
    QCoreApplication::processEvents();
    // A frame or two painted over the copied backdrop.
    dot->setPulseTime(50);
    QCoreApplication::processEvents();
    dot->setPulseTime(300);
    QCoreApplication::processEvents();

    // A frame is asked for, then the dot moves a little before it is painted: its new square
    // overlaps the old one, whose pixels still hold the last frame. Only the paint runs (posted
    // events), not the pulse's own clock, so the frame is the one asked for and the fresh paint
    // below draws the same pulse, however long a busy machine takes in between.
    dot->setPulseTime(LiveDot::kHalfPeriodMs);
    dot->move(23, 16);
    QCoreApplication::sendPostedEvents();
    const QImage moved = shown(card);
    if (moved.isNull())
        GTEST_SKIP() << "the window's pixels are not an image on this platform";

    // The same dot, the whole window painted afresh.
    card.repaint();
    const QImage fresh = shown(card);
    const qreal ratio = moved.devicePixelRatio();
    const QRect square = dot->drawingRect();
    // Pixels of the square that differ from the fresh paint.
    int off = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            const QPoint at = (QPointF(x, y) * ratio).toPoint();
            const QColor a = moved.pixelColor(at);
            const QColor b = fresh.pixelColor(at);
            off += std::abs(a.red() - b.red()) > 3 || std::abs(a.green() - b.green()) > 3 ||
                   std::abs(a.blue() - b.blue()) > 3;
        }
    }
    EXPECT_EQ(off, 0);
}
