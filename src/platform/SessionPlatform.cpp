#include "SessionPlatform.h"

#include <QtGlobal>

namespace SessionPlatform {

std::optional<QByteArray> preferred(const Environment& environment)
{
    const bool wayland =
        environment("XDG_SESSION_TYPE") == "wayland" || !environment("WAYLAND_DISPLAY").isEmpty();
    if (wayland && !environment("DISPLAY").isEmpty() && environment("QT_QPA_PLATFORM").isEmpty())
        return QByteArray("xcb");
    return std::nullopt;
}

void apply()
{
    const auto platform = preferred([](const char* name) { return qgetenv(name); });
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
}

} // namespace SessionPlatform
