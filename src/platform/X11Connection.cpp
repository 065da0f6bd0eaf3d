#include "X11Connection.h"

#include <QGuiApplication>
#include <QHash>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace X11Connection {

xcb_connection_t* get()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

uint32_t atom(xcb_connection_t* c, const QByteArray& name)
{
    // An atom stays the same for the life of the server; each name costs one round trip.
    static QHash<QByteArray, uint32_t> interned;
    if (const auto it = interned.constFind(name); it != interned.cend())
        return *it;
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return XCB_ATOM_NONE;
    interned.insert(name, reply->atom);
    return reply->atom;
}

uint32_t rootOf(xcb_connection_t* c, uint32_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return reply ? reply->root : uint32_t(XCB_WINDOW_NONE);
}

} // namespace X11Connection
