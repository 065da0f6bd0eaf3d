// The widget window offscreen: where a drag begins, which places are kept for the next start,
// where a change of the screens leaves it, and which closes it takes.
// The offscreen platform has no window manager, so the window follows the pointer itself.
#include "platform/WidgetWindow.h"
#include "support/Wait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WidgetWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<QSettings> settings()
    {
        return std::make_shared<QSettings>(dir.filePath(QStringLiteral("window.conf")), QSettings::IniFormat);
    }

    QVariant saved() { return settings()->value(WidgetWindow::frameName); }

    // A mouse event at a point of the screen, as the window system delivers it.
    static void send(WidgetWindow& window, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(global - window.pos()), QPointF(global), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }

    QTemporaryDir dir;
};

TEST_F(WidgetWindowTest, DragStartsOnlyOnceThePointerTravelsWithTheButtonHeld)
{
    auto owned = std::make_unique<WidgetWindow>(false, settings());
    WidgetWindow& window = *owned;
    window.move(100, 50);
    window.show();
    const QPoint start = window.pos();
    const QPoint grab = start + QPoint(6, 320);
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    ASSERT_GT(distance, 1);

    // Pressed and released at once: nothing moves, and the pointer moving on takes nothing along.
    send(window, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(window, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    send(window, QEvent::MouseMove, grab + QPoint(120, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start);

    // Held, but short of the drag distance: still in place.
    send(window, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(window, QEvent::MouseMove, grab + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start);

    // Past it, the window follows, held where the press grabbed it.
    send(window, QEvent::MouseMove, grab + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start + QPoint(40, 30));
    send(window, QEvent::MouseMove, grab + QPoint(-20, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start + QPoint(-20, 10));

    // Released: the drag is over.
    send(window, QEvent::MouseButtonRelease, grab + QPoint(-20, 10), Qt::LeftButton, Qt::NoButton);
    send(window, QEvent::MouseMove, grab + QPoint(200, 100), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start + QPoint(-20, 10));

    // Other buttons never drag.
    send(window, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
    send(window, QEvent::MouseMove, grab + QPoint(80, 80), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window.pos(), start + QPoint(-20, 10));

    // The place the drag ended is kept (the window saves a pending place when it goes).
    owned.reset();
    EXPECT_EQ(saved(), QVariant(start + QPoint(-20, 10)));
}

TEST_F(WidgetWindowTest, PlacesAreKeptWhenMoreThan80By80OfTheWindowShows)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint good = area.topLeft() + QPoint(40, 60);
    struct Place {
        const char* name;
        QPoint position;
        bool kept;
    };
    const Place places[] = {
        {"hanging below the bottom edge", area.topLeft() + QPoint(100, area.height() - 200), true},
        {"past the top edge", area.topLeft() + QPoint(100, -300), true},
        {"past the left edge", area.topLeft() + QPoint(-200, 50), true},
        {"49 past the left edge", area.topLeft() + QPoint(-49, 50), true},
        {"past the top-left corner", area.topLeft() + QPoint(-300, -500), true},
        {"81 wide past the left edge", area.topLeft() + QPoint(-319, 50), true},
        {"80 wide past the left edge", area.topLeft() + QPoint(-320, 50), false},
        {"81 high past the top edge", area.topLeft() + QPoint(100, -559), true},
        {"80 high past the top edge", area.topLeft() + QPoint(100, -560), false},
        {"a sliver at the right edge", area.topLeft() + QPoint(area.width() - 50, 50), false},
        {"off every screen", QPoint(5000, 5000), false},
    };
    for (const Place& place : places) {
        {
            WidgetWindow window(false, settings());
            window.show();
            window.move(good);
        }
        ASSERT_EQ(saved(), QVariant(good)) << place.name;
        {
            WidgetWindow window(false, settings());
            window.show();
            window.move(place.position);
        }
        EXPECT_EQ(saved(), QVariant(place.kept ? place.position : good)) << place.name;
        // What is kept is where the next start puts the window.
        WidgetWindow next(false, settings());
        next.restorePosition();
        EXPECT_EQ(next.pos(), place.kept ? place.position : good) << place.name;
    }
}

TEST_F(WidgetWindowTest, AScreenChangeMovesOnlyAWindowLeftOutOfSight)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QPoint topRight(area.x() + area.width() - 424, area.y() + 24);
    const struct {
        const char* name;
        QPoint position;
        QPoint expected;
    } places[] = {
        {"still showing", area.topLeft() + QPoint(-200, 50), area.topLeft() + QPoint(-200, 50)},
        {"80 wide showing", area.topLeft() + QPoint(-320, 50), topRight},
        {"off every screen", QPoint(5000, 5000), topRight},
    };
    for (const auto& place : places) {
        WidgetWindow window(false, settings());
        window.move(place.position);
        window.show();
        // The offscreen screens never change; their signal stands in for a change that left
        // the screens as they are.
        emit screen->availableGeometryChanged(area);
        settle();
        EXPECT_EQ(window.pos(), place.expected) << place.name;
    }
}

TEST_F(WidgetWindowTest, TheWindowManagersCloseIsRefusedAndTheProgramsIsNot)
{
    WidgetWindow window(false, settings());
    window.show();
    // A window manager's close reaches the native window as a spontaneous event, as Alt+F4 does.
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(window.windowHandle(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.windowHandle()->handle(), nullptr);
    // The program's own closes go through, as Qt's when it quits.
    EXPECT_TRUE(window.windowHandle()->close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WidgetWindowTest, SavedPlacesAtTheLimitsOfIntOpenTopRight)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint topRight(area.x() + area.width() - 424, area.y() + 24);
    const struct {
        const char* text;
        QPoint expected;
    } places[] = {
        {"@Point(2147483647 2147483647)", topRight},
        {"@Point(-2147483648 -2147483648)", topRight},
        {"@Point(2147483647 -2147483648)", topRight},
        {"@Point(-2147483648 2147483647)", topRight},
        // A place on the screen is kept.
        {"@Point(40 60)", QPoint(40, 60)},
    };
    for (const auto& place : places) {
        QFile file(dir.filePath(QStringLiteral("window.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[General]\nScorelarkWindow=") + place.text + "\n");
        file.close();
        WidgetWindow window(false, settings());
        window.restorePosition();
        EXPECT_EQ(window.pos(), place.expected) << place.text;
    }
}

} // namespace
