// The real program on a real X server: window levels, placement (also when the screen shrinks) and
// the process's lifecycle.
#include "ShellOnX11.h"
#include "XClient.h"

namespace {

using namespace ShellOnX11Testing;

TEST_F(ShellOnX11, WidgetWindowLevelsPlacementAndLifecycle)
{
    QProcess app;
    launch(app);
    std::optional<Window> first = widget();
    ASSERT_TRUE(first) << "no window mapped";
    EXPECT_EQ(first->size, QSize(400, 640));
    EXPECT_EQ(first->position, QPoint(1280 - 424, 24));
    QStringList states = x.states(first->id);
    EXPECT_TRUE(states.contains("_NET_WM_STATE_BELOW")) << states.join(' ').toStdString();
    EXPECT_FALSE(states.contains("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // Watches the widget's window for unmapping and recreation, and for marks set on it: once xev
    // reports a mark, it has reported all that came before.
    QProcess structure;
    structure.setProcessEnvironment(x.environment);
    structure.start(tool("stdbuf"),
                    {"-oL", tool("xev"), "-id", first->id, "-event", "structure", "-event", "property"});
    ASSERT_TRUE(structure.waitForStarted(-1));
    QString events;
    int marks = 0;
    const auto caughtUp = [&] {
        const QString mark = QStringLiteral("_SCORELARK_TEST_MARK_%1").arg(++marks);
        // Set again until reported: the first ones may come before xev watches.
        return poll([&] {
            x.run("xprop", {"-id", first->id, "-f", mark, "8s", "-set", mark, "1"});
            events += QString::fromLocal8Bit(structure.readAllStandardOutput());
            return events.contains(QLatin1Char('(') + mark + QLatin1Char(')'));
        });
    };
    ASSERT_TRUE(caughtUp()) << "xev does not report";

    // Dragged by its background, and the new place is saved. The window manager moves the window
    // with the pointer from the point where the program hands the drag over, once it has it: the
    // pointer creeps, each step taken in by both before the next, until the window follows.
    const QPoint press = first->position + QPoint(6, 320);
    const auto pointerTo = [&](const QPoint& at) {
        x.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    };
    pointerTo(press);
    x.xdotool({"mousedown", "1"});
    bool follows = false;
    for (int creep = 4; !follows && creep <= 100; creep += 4) {
        pointerTo(press - QPoint(creep, 0));
        ASSERT_TRUE(x.takenIn(first->id)) << "no answer at " << creep;
        follows = x.position(first->id) != first->position;
    }
    EXPECT_TRUE(follows) << "the window did not follow the pointer";
    pointerTo(press + QPoint(-300, 60));
    x.xdotool({"mouseup", "1"});
    QPoint moved;
    EXPECT_TRUE(poll([&] {
        moved = x.position(first->id);
        return moved.x() <= first->position.x() - 250 && moved.y() >= first->position.y() + 50 &&
               setting("ScorelarkWindow") == QVariant(moved);
    })) << "at "
        << moved.x() << "," << moved.y();
    first->position = moved;

    // Pinned from the menu: above other windows, the same window, never unmapped.
    ASSERT_EQ(chooseFromMenu(*first, {"Down", "Down", "Down", "Down", "Return"}), "");
    EXPECT_TRUE(poll([&] {
        states = x.states(first->id);
        return states.contains("_NET_WM_STATE_ABOVE") && !states.contains("_NET_WM_STATE_BELOW");
    })) << states.join(' ').toStdString();
    EXPECT_TRUE(poll([&] { return setting("widgetPinned") == QVariant(true); }));
    ASSERT_TRUE(caughtUp());
    EXPECT_FALSE(events.contains("UnmapNotify")) << events.toStdString();
    EXPECT_FALSE(events.contains("DestroyNotify")) << events.toStdString();

    // Hidden from the menu: the process goes on.
    ASSERT_EQ(chooseFromMenu(*first, {"Down", "Return"}), "");
    ASSERT_TRUE(poll([&] { return !x.viewable(first->id); }));
    EXPECT_EQ(app.state(), QProcess::Running);

    // Starting the program again shows the running widget, still pinned, and ends.
    QProcess again;
    launch(again);
    ASSERT_TRUE(poll([&] { return again.state() == QProcess::NotRunning; }));
    EXPECT_EQ(again.exitCode(), 0);
    ASSERT_TRUE(poll([&] { return x.viewable(first->id); }));
    EXPECT_TRUE(x.states(first->id).contains("_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(caughtUp());
    EXPECT_TRUE(events.contains("UnmapNotify")) << "the watch saw nothing";
    EXPECT_FALSE(events.contains("DestroyNotify")) << events.toStdString();
    structure.kill();
    structure.waitForFinished();

    // The quit item ends the process.
    ASSERT_EQ(quit(*first, app), "");
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    // A new start keeps the place and the pin.
    QProcess restarted;
    launch(restarted);
    const std::optional<Window> second = widget();
    ASSERT_TRUE(second) << "no window after the restart";
    EXPECT_EQ(second->position, moved);
    EXPECT_TRUE(x.states(second->id).contains("_NET_WM_STATE_ABOVE"));
    ASSERT_EQ(quit(*second, restarted), "");
}

TEST_F(ShellOnX11, PlaceIsSavedWhateverFrameTheWindowManagerReports)
{
    QProcess app;
    launch(app);
    const std::optional<Window> widget = this->widget();
    ASSERT_TRUE(widget) << "no window mapped";
    ASSERT_TRUE(poll([&] { return setting("ScorelarkWindow") == QVariant(widget->position); }));

    // Openbox's frame is 1 x 1 for a moment while it takes a window in; the frame extents below
    // (-399 right, -639 below) report that frame for as long as the test needs. The place is
    // judged on the window itself.
    x.run("xprop", {"-id", widget->id, "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS",
                    "0,4294966897,0,4294966657"});
    const QPoint moved(300, 100);
    x.xdotool({"windowmove", widget->id, QString::number(moved.x()), QString::number(moved.y())});
    ASSERT_TRUE(poll([&] { return x.position(widget->id) == moved; }));
    EXPECT_TRUE(poll([&] { return setting("ScorelarkWindow") == QVariant(moved); }));

    Window there = *widget;
    there.position = moved;
    ASSERT_EQ(quit(there, app), "");
}

// Starts on a screen of 1600 x 1000 that then shrinks.
class ShrinkingScreenOnX11 : public ShellOnX11 {
protected:
    void SetUp() override
    {
        screenSize = QSize(1600, 1000);
        ShellOnX11::SetUp();
    }
};

TEST_F(ShrinkingScreenOnX11, WidgetLeftOffTheScreenComesBackTopRight)
{
    XClient xclient(x.display);
    ASSERT_TRUE(xclient.isConnected());
    QProcess app;
    launch(app);
    const std::optional<Window> widget = this->widget();
    ASSERT_TRUE(widget) << "no window mapped";
    ASSERT_EQ(widget->position, QPoint(1600 - 424, 24));
    ASSERT_TRUE(poll([&] { return setting("ScorelarkWindow") == QVariant(widget->position); }));

    // Set to 1024 x 768, the screen keeps at most a strip of the widget: it goes where a start on
    // this screen puts it, and that place is kept.
    ASSERT_TRUE(xclient.shrinkScreen(QSize(1024, 768)));
    const QPoint topRight(1024 - 424, 24);
    QPoint at;
    EXPECT_TRUE(poll([&] { return (at = x.position(widget->id)) == topRight; }))
        << "at " << at.x() << "," << at.y();
    EXPECT_TRUE(poll([&] { return setting("ScorelarkWindow") == QVariant(topRight); }));
    EXPECT_TRUE(x.viewable(widget->id));

    Window there = *widget;
    there.position = topRight;
    ASSERT_EQ(quit(there, app), "");
}

} // namespace
