#pragma once
#include <QByteArray>
#include <functional>
#include <optional>

// Which of Qt's window-system platforms the widget asks for. Wayland compositors ignore window
// levels and positions, so on a Wayland session the widget runs through XWayland when there is
// one and the user has not chosen a platform.
namespace SessionPlatform {

// Reads one environment variable; empty when it is unset.
using Environment = std::function<QByteArray(const char* name)>;

// "xcb" on a Wayland session (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set) with DISPLAY set
// and QT_QPA_PLATFORM unset; nullopt leaves Qt's own choice.
std::optional<QByteArray> preferred(const Environment& environment);

// Sets QT_QPA_PLATFORM from preferred(); to be called before the application object exists.
void apply();

} // namespace SessionPlatform
