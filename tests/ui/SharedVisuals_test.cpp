// The backdrop, the live dot, the round glass button and the spinner, drawn offscreen; the
// animations are driven by setting their clocks, never by waiting.
#include "support/PaintTesting.h"
#include "support/Wait.h"
#include "ui/GlassIconButton.h"
#include "ui/LiveDot.h"
#include "ui/Paint.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/WidgetBackground.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

QImage draw(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int brightness(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() + c.green() + c.blue();
}

} // namespace

TEST(WidgetBackground, LayersLandWhereTheCardExpectsThem)
{
    QImage image(400, 640, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    WidgetBackground::paint(painter, QRectF(0, 0, 400, 640));
    painter.end();

    EXPECT_EQ(image.pixelColor(200, 400).alpha(), 255);
    // The large ring's top edge (centre 370,600, radius 140) and the hairline at 250.
    EXPECT_GT(brightness(image, 370, 460), brightness(image, 370, 466));
    EXPECT_GT(brightness(image, 200, 250), brightness(image, 200, 246));
    // The small ring (centre 50,70, radius 95) crosses the top-left area at x = 145.
    EXPECT_GT(brightness(image, 145, 70), brightness(image, 139, 70));
    // The green glow sits at the top leading corner.
    EXPECT_GT(image.pixelColor(20, 1).green(), image.pixelColor(380, 1).green() + 10);
    // The base runs from 101B1D at the top leading corner to 050909 at the other.
    EXPECT_GT(brightness(image, 399, 320), brightness(image, 399, 639));
}

TEST(LiveDot, StillDotNeverAnimates)
{
    QWidget parent;
    auto* dot = new LiveDot(Theme::accent(), 5, false, &parent);
    parent.show();
    EXPECT_FALSE(dot->animate());
    EXPECT_FALSE(dot->pulseRunning());
    dot->setPulseTime(1050);
    EXPECT_EQ(dot->currentScale(), 1.0);
    EXPECT_EQ(dot->currentOpacity(), 1.0);
}

TEST(LiveDot, PulsingDotSwellsAndFadesOnceOnScreen)
{
    QWidget parent;
    auto* dot = new LiveDot(Theme::live(), 4, true, &parent);
    EXPECT_FALSE(dot->animate());
    parent.show();
    EXPECT_TRUE(dot->animate());
    EXPECT_TRUE(dot->pulseRunning());

    const struct {
        int ms;
        double scale;
        double opacity;
    } timeline[] = {
        {0, 1.0, 1.0},        {525, 1.175, 0.775}, // half way up (the curve is symmetric)
        {1050, 1.35, 0.55},                        // fully swollen
        {1575, 1.175, 0.775}, {2099, 1.0, 1.0},
    };
    for (const auto& t : timeline) {
        dot->setPulseTime(t.ms);
        EXPECT_NEAR(dot->currentScale(), t.scale, 0.002) << t.ms;
        EXPECT_NEAR(dot->currentOpacity(), t.opacity, 0.002) << t.ms;
    }

    // Stopping the pulse draws the dot still, whatever the clock.
    dot->setPulseTime(1050);
    dot->setPulsing(false);
    EXPECT_EQ(dot->currentScale(), 1.0);
    EXPECT_FALSE(dot->pulseRunning());
    dot->setPulsing(true);
    EXPECT_TRUE(dot->pulseRunning());
    // Hidden, it costs nothing.
    parent.hide();
    EXPECT_FALSE(dot->pulseRunning());
}

TEST(LiveDot, SwollenDotIsNotCutOffAndTakesOnlyItsSizeInLayout)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    auto* dot = new LiveDot(QColor(255, 0, 0), 10, true);
    layout->addWidget(dot);
    row.resize(30, 30);
    row.show();
    EXPECT_EQ(dot->size(), QSize(10, 10));
    dot->setPulseTime(1050);

    const QImage image = draw(row);
    const QPoint centre = dot->geometry().center();
    // Radius 6.75 at full swell: a point 6 from the centre lies outside the dot's own 10 by
    // 10 box but inside the swollen circle.
    EXPECT_GT(image.pixelColor(dot->geometry().left() + 5 + 6, centre.y()).alpha(), 60);
    EXPECT_GT(image.pixelColor(centre.x(), dot->geometry().top() - 1).alpha(), 60);
    // Faded to 0.55 at the centre.
    EXPECT_NEAR(image.pixelColor(centre).alphaF(), 0.55, 0.02);
    // Beyond the swell nothing is drawn.
    EXPECT_EQ(image.pixelColor(dot->geometry().left() + 5 + 8, centre.y()).alpha(), 0);
}

// A card that counts its paints.
class CountingCard : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 60, 80, 200));
    }
};

TEST(LiveDot, PulseFramesRepaintOnlyTheDotsOwnSquare)
{
    CountingCard card;
    card.setAttribute(Qt::WA_TranslucentBackground);
    card.resize(60, 40);
    auto* dot = new LiveDot(Theme::live(), 6, true, &card);
    dot->move(20, 15);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, kWaitPatienceMs));
    QCoreApplication::processEvents();
    QWidget* halo = nullptr;
    for (QWidget* child : card.findChildren<QWidget*>()) {
        if (child != dot)
            halo = child;
    }
    ASSERT_NE(halo, nullptr);
    EXPECT_TRUE(dot->drawingRect().contains(dot->geometry()));
    const PaintTesting::PaintCounter haloPaints(halo);

    // The first frame takes a copy of what lies beneath (the card paints once for it).
    dot->setPulseTime(50);
    QCoreApplication::processEvents();
    const int before = card.paints;
    const int haloBefore = haloPaints.count;
    // From here only the paints run (posted events), not the pulse's own clock: a machine busy
    // enough to let a frame's time pass would otherwise move the pulse on between two looks.
    for (const int ms : {100, 300, 525, 800, 1050}) {
        dot->setPulseTime(ms);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_GE(haloPaints.count - haloBefore, 5);
    EXPECT_EQ(card.paints, before);
    EXPECT_NEAR(dot->currentScale(), LiveDot::kPulseScale, 0.002);

    // Painted again for its own reasons, the card shows through as before.
    card.update();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(card.paints, before + 1);
}

TEST(GlassIconButton, SpinsOneTurnPerSecondAndComesToRestUpright)
{
    GlassIconButton button(QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(button.size(), QSize(25, 25));
    EXPECT_EQ(button.angle(), 0.0);

    button.setRotating(true);
    ASSERT_EQ(button.spinAnimation()->state(), QAbstractAnimation::Running);
    button.spinAnimation()->setCurrentTime(250);
    EXPECT_NEAR(button.angle(), 90.0, 1e-9);
    button.spinAnimation()->setCurrentTime(1750);
    EXPECT_NEAR(button.angle(), 270.0, 1e-9);

    // Stopping mid-turn: it turns on to upright and stays there.
    button.setRotating(false);
    EXPECT_NE(button.spinAnimation()->state(), QAbstractAnimation::Running);
    ASSERT_EQ(button.settleAnimation()->state(), QAbstractAnimation::Running);
    button.settleAnimation()->setCurrentTime(button.settleAnimation()->duration() / 2);
    EXPECT_GT(button.angle(), 270.0);
    button.settleAnimation()->setCurrentTime(button.settleAnimation()->duration());
    EXPECT_EQ(button.angle(), 0.0);
    EXPECT_NE(button.settleAnimation()->state(), QAbstractAnimation::Running);

    // Spinning again starts from where the symbol is.
    button.setRotating(true);
    button.spinAnimation()->setCurrentTime(500);
    EXPECT_NEAR(button.angle(), 180.0, 1e-9);
    button.setRotating(false);
}

TEST(GlassIconButton, HoverBrightensTheCircleAndAClickRunsTheAction)
{
    GlassIconButton button(QStringLiteral("gearshape"));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.show();

    // A point inside the circle, away from the symbol and the outline.
    const auto fill = [&] { return draw(button).pixelColor(4, 12).alphaF(); };
    EXPECT_NEAR(fill(), 0.065, 0.01);
    QEnterEvent enter(QPointF(12, 12), QPointF(12, 12), QPointF(12, 12));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.hovering());
    EXPECT_NEAR(fill(), 0.13, 0.01);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.hovering());
    EXPECT_NEAR(fill(), 0.065, 0.01);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(Spinner, TurnsOnlyWhileShownAndTakesItsFrameInLayout)
{
    QWidget parent;
    auto* spinner = new Spinner(Spinner::ControlSize::mini, &parent);
    spinner->setScale(0.55);
    spinner->setFrame(QSize(13, 13));
    EXPECT_EQ(spinner->size(), QSize(13, 13));
    EXPECT_EQ(spinner->color(), Theme::textSecondary());
    spinner->setTint(Theme::accent());
    EXPECT_EQ(spinner->color(), Theme::accent());

    EXPECT_FALSE(spinner->isSpinning());
    parent.show();
    EXPECT_TRUE(spinner->isSpinning());
    // Drawn at 0.55 of its diameter: nothing near the frame's edge.
    const QImage image = draw(*spinner);
    EXPECT_EQ(image.pixelColor(0, 6).alpha(), 0);
    EXPECT_GT(image.pixelColor(6, 3).alpha(), 0);
    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
}
