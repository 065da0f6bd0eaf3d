// The real program on desktops without a compositing manager: corners cut to the card, on every
// native window of the widget, a close from the window manager that changes nothing, and a quick
// click on the background that moves nothing.
#include "ShellOnX11.h"
#include "XClient.h"

#include <QRect>
#include <cmath>

namespace {

using namespace ShellOnX11Testing;

// The desktop beneath the widget: a colour that the card never shows.
constexpr QRgb kDesktop = 0x2E86DE;

// At display scales 1 and 2 (Qt's scale factor: the window has twice the pixels at 2).
class CornersOnX11 : public ShellOnX11, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        screenSize = QSize(1280, 800) * GetParam();
        ShellOnX11::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (GetParam() != 1)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(GetParam()));
        ASSERT_FALSE(tool("xcompmgr").isEmpty()) << "xcompmgr is missing; scripts/setup installs it";
    }
};

// A point near a corner of the widget, given in the card's points from that corner (towards the
// inside), and whether the card covers it: with radius 26 the corner's circle is centred at
// (26, 26) from the corner.
struct CornerPoint {
    double x;
    double y;
    bool card;
};

const CornerPoint kCornerPoints[] = {
    {0.5, 0.5, false}, {3, 3, false},   {0.5, 12, false}, {12, 0.5, false}, {6, 6, false},
    {10, 10, true},    {0.5, 34, true}, {34, 0.5, true},  {26, 26, true},
};

TEST_P(CornersOnX11, CornersShowTheDesktopWithoutACompositorAndTheCutFollowsOne)
{
    const int scale = GetParam();
    XClient xclient(x.display);
    ASSERT_TRUE(xclient.isConnected());
    ASSERT_FALSE(xclient.compositorRunning());
    xclient.showDesktop(kDesktop);
    ASSERT_TRUE(poll([&] {
        if (!xclient.isDesktopViewable())
            xclient.mapDesktop();
        return xclient.pixel(QPoint(5, 5)) == kDesktop;
    })) << "the desktop window did not show";

    QProcess app;
    launch(app);
    const std::optional<Window> widget = this->widget();
    ASSERT_TRUE(widget) << "no window mapped";
    ASSERT_EQ(widget->size, QSize(400, 640) * scale);

    // Each corner, and the direction towards the inside of the card from it.
    const QRect frame(widget->position, widget->size);
    const struct {
        const char* name;
        QPoint corner;
        QPoint inward;
    } corners[] = {
        {"top left", frame.topLeft(), QPoint(1, 1)},
        {"top right", frame.topRight(), QPoint(-1, 1)},
        {"bottom left", frame.bottomLeft(), QPoint(1, -1)},
        {"bottom right", frame.bottomRight(), QPoint(-1, -1)},
    };
    const auto screenPoint = [&](const QPoint& corner, const QPoint& inward, const CornerPoint& p) {
        // The device pixel whose centre is nearest to the point.
        return corner +
               QPoint(inward.x() * int(std::floor(p.x * scale)), inward.y() * int(std::floor(p.y * scale)));
    };
    // Every listed point outside the card shows the desktop, every one inside does not.
    const auto cornersCut = [&](std::string* report) {
        bool cut = true;
        for (const auto& c : corners) {
            for (const CornerPoint& p : kCornerPoints) {
                const QRgb seen = xclient.pixel(screenPoint(c.corner, c.inward, p));
                if ((seen == kDesktop) != !p.card) {
                    cut = false;
                    if (report) {
                        *report += std::string(c.name) + " (" + std::to_string(p.x) + "," +
                                   std::to_string(p.y) + "): " + QString::number(seen, 16).toStdString() +
                                   "\n";
                    }
                }
            }
        }
        return cut;
    };

    // No compositor: the window is cut to the card, so the corners show the desktop, not black.
    EXPECT_TRUE(poll([&] { return xclient.isShaped(widget->id) && cornersCut(nullptr); }));
    std::string report;
    EXPECT_TRUE(cornersCut(&report)) << report;
    // The edges between the corners are the card's.
    EXPECT_NE(xclient.pixel(frame.topLeft() + QPoint(0, frame.height() / 2)), kDesktop);
    EXPECT_NE(xclient.pixel(frame.topLeft() + QPoint(frame.width() / 2, 0)), kDesktop);

    // A compositor comes: the cut goes, and its translucency keeps the corners clear.
    QProcess compositor;
    compositor.setProcessEnvironment(x.environment);
    compositor.start(tool("xcompmgr"));
    ASSERT_TRUE(poll([&] { return xclient.compositorRunning(); })) << "xcompmgr did not start";
    EXPECT_TRUE(poll([&] { return !xclient.isShaped(widget->id); })) << "the cut stayed";
    EXPECT_TRUE(poll([&] { return cornersCut(nullptr); }));

    // And goes away again: the cut comes back.
    compositor.kill();
    compositor.waitForFinished(-1);
    ASSERT_TRUE(poll([&] { return !xclient.compositorRunning(); }));
    EXPECT_TRUE(poll([&] { return xclient.isShaped(widget->id); })) << "the cut did not come back";
    report.clear();
    EXPECT_TRUE(poll([&] { return cornersCut(nullptr); }));
    EXPECT_TRUE(cornersCut(&report)) << report;
    EXPECT_EQ(app.state(), QProcess::Running);
    app.kill();
    app.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Scales, CornersOnX11, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "scale" + std::to_string(info.param);
                         });

TEST_F(ShellOnX11, EveryNativeWindowOfTheWidgetIsCutAndFollowsTheCompositor)
{
    XClient xclient(x.display);
    ASSERT_TRUE(xclient.isConnected());
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(WIDGET_WINDOW_PROBE));
    // The id of the native window the probe shows next.
    const auto nextWindow = [&probe] {
        QString id;
        poll([&] {
            if (probe.canReadLine())
                id = QString::fromLatin1(probe.readLine()).trimmed();
            return !id.isEmpty() || probe.state() == QProcess::NotRunning;
        });
        return id;
    };
    const QString first = nextWindow();
    ASSERT_FALSE(first.isEmpty()) << "the probe showed no window";
    ASSERT_TRUE(poll([&] { return x.viewable(first) && xclient.isShaped(first); }));

    // A new native window, as one on a screen of another kind, comes with the same outline.
    probe.write("again\n");
    const QString second = nextWindow();
    ASSERT_FALSE(second.isEmpty()) << "no new window";
    ASSERT_NE(second, first);
    EXPECT_TRUE(poll([&] { return x.viewable(second) && xclient.isShaped(second); })) << "not cut";

    // Its cut follows a compositor coming and going, as the first one's did.
    QProcess compositor;
    compositor.setProcessEnvironment(x.environment);
    compositor.start(tool("xcompmgr"));
    ASSERT_TRUE(poll([&] { return xclient.compositorRunning(); })) << "xcompmgr did not start";
    EXPECT_TRUE(poll([&] { return !xclient.isShaped(second); })) << "the cut stayed";
    compositor.kill();
    compositor.waitForFinished(-1);
    EXPECT_TRUE(poll([&] { return xclient.isShaped(second); })) << "the cut did not come back";

    probe.closeWriteChannel();
    EXPECT_TRUE(poll([&] { return probe.state() == QProcess::NotRunning; }));
}

TEST_F(ShellOnX11, CloseFromTheWindowManagerIsRefused)
{
    XClient xclient(x.display);
    ASSERT_TRUE(xclient.isConnected());
    QProcess app;
    launch(app);
    const std::optional<Window> widget = this->widget();
    ASSERT_TRUE(widget) << "no window mapped";
    ASSERT_TRUE(poll([&] { return xclient.isShaped(widget->id); }));

    // Closed as a pager closes windows (Alt+F4 reaches the program the same way). Openbox takes
    // requests in order, so once the state asked next shows, the close has gone to the program.
    xclient.requestClose(widget->id);
    xclient.requestState(widget->id, "_NET_WM_STATE_DEMANDS_ATTENTION");
    ASSERT_TRUE(poll([&] {
        return !x.viewable(widget->id) || x.states(widget->id).contains("_NET_WM_STATE_DEMANDS_ATTENTION");
    }));
    // The program takes its events in order too: the menu of a later click comes after the close.
    ASSERT_EQ(chooseFromMenu(*widget, {"Escape"}), "");
    EXPECT_TRUE(x.viewable(widget->id));
    EXPECT_TRUE(xclient.isShaped(widget->id));
    EXPECT_EQ(x.position(widget->id), widget->position);

    ASSERT_EQ(quit(*widget, app), "");
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(ShellOnX11, QuickClickOnTheBackgroundMovesNothing)
{
    QProcess app;
    launch(app);
    const std::optional<Window> widget = this->widget();
    ASSERT_TRUE(widget) << "no window mapped";
    // The start position is saved once the window rests there.
    ASSERT_TRUE(poll([&] { return setting("ScorelarkWindow") == QVariant(widget->position); }));

    // Pressed and released at once, as a tap or a synthetic click; then the pointer travels.
    const QPoint background = widget->position + QPoint(6, 320);
    x.xdotool({"mousemove", QString::number(background.x()), QString::number(background.y()), "click", "1"});
    const QPoint elsewhere = background + QPoint(0, 60);
    x.xdotool({"mousemove", QString::number(elsewhere.x()), QString::number(elsewhere.y())});

    // Pinning through the menu waits for the program (the click came before the menu) and for
    // the window manager (a move it was asked for came before the pin).
    x.xdotool({"click", "3"});
    QString menu;
    ASSERT_TRUE(poll([&] {
        for (const Window& w : x.visibleWindows()) {
            if (w.id != widget->id)
                menu = w.id;
        }
        return !menu.isEmpty();
    })) << "the menu did not open: the window manager may still be moving the window, now at "
        << x.position(widget->id).x() << "," << x.position(widget->id).y();
    x.xdotool({"key", "--window", menu, "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(poll([&] { return x.states(widget->id).contains("_NET_WM_STATE_ABOVE"); }));
    ASSERT_TRUE(poll([&] { return setting("widgetPinned") == QVariant(true); }));

    EXPECT_EQ(x.position(widget->id), widget->position);
    EXPECT_EQ(setting("ScorelarkWindow"), QVariant(widget->position));

    // The pointer moving on afterwards takes nothing with it either.
    x.xdotool({"mousemove", "200", "200"});
    ASSERT_EQ(quit(*widget, app), "");
    EXPECT_EQ(setting("ScorelarkWindow"), QVariant(widget->position));
}

} // namespace
