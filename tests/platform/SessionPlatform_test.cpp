/*
 * Runs a table of environments through SessionPlatform::preferred and compares the platform name
 * it returns. The variables reach it through a lookup function, so each row brings its own set. In
 * these rows "xcb" needs a sign of Wayland, a DISPLAY and no QT_QPA_PLATFORM.
 */
#include "platform/SessionPlatform.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

struct PlatformCase {
    const char* name;
    QHash<QByteArray, QByteArray> environment;
    // std::nullopt means that no platform is put forward, which differs from naming an empty one.
    std::optional<QByteArray> platform;
};

TEST(SessionPlatform, WaylandSessionsAskForXWaylandUnlessTheUserChose)
{
    const PlatformCase cases[] = {
        {"X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, std::nullopt},
        {"Wayland by session type", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, "xcb"},
        {"Wayland by socket", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, "xcb"},
        {"Wayland without XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         std::nullopt},
        {"the user's own choice",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        {"no display at all", {}, std::nullopt},
        {"tty session with DISPLAY", {{"XDG_SESSION_TYPE", "tty"}, {"DISPLAY", ":0"}}, std::nullopt},
    };
    for (const PlatformCase& c : cases) {
        // A variable missing from the row reads as a null QByteArray, QHash's default value.
        const auto environment = [&c](const char* name) { return c.environment.value(QByteArray(name)); };
        EXPECT_EQ(SessionPlatform::preferred(environment), c.platform) << c.name;
    }
}

} // namespace
