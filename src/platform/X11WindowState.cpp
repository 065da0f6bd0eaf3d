#include "X11WindowState.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace X11WindowState {

namespace {

using X11Connection::Reply;

xcb_connection_t* connection()
{
    return X11Connection::get();
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    return X11Connection::atom(c, name);
}

QList<xcb_atom_t> atoms(xcb_connection_t* c, const QList<QByteArray>& names)
{
    QList<xcb_atom_t> result;
    for (const QByteArray& name : names) {
        const xcb_atom_t a = atom(c, name);
        if (a != XCB_ATOM_NONE)
            result.append(a);
    }
    return result;
}

QList<xcb_atom_t> currentStates(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> result;
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return result;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        result.append(values[i]);
    return result;
}

void sendState(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t property,
               uint32_t action, xcb_atom_t state)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = property;
    event.data.data32[0] = action; // 0 remove, 1 add
    event.data.data32[1] = state;
    event.data.data32[2] = 0;
    event.data.data32[3] = 1; // the request comes from an ordinary application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool isAvailable()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

void setBeforeMap(WId window, const QList<QByteArray>& add, const QList<QByteArray>& remove)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    const QList<xcb_atom_t> removed = atoms(c, remove);
    QList<xcb_atom_t> states;
    for (xcb_atom_t a : currentStates(c, id, property)) {
        if (!removed.contains(a) && !states.contains(a))
            states.append(a);
    }
    for (xcb_atom_t a : atoms(c, add)) {
        if (!states.contains(a))
            states.append(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.constData());
    xcb_flush(c);
}

void setAllDesktopsBeforeMap(WId window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
}

void request(WId window, const QList<QByteArray>& add, const QList<QByteArray>& remove)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_window_t root = X11Connection::rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    for (xcb_atom_t a : atoms(c, remove))
        sendState(c, root, id, property, 0, a);
    for (xcb_atom_t a : atoms(c, add))
        sendState(c, root, id, property, 1, a);
    xcb_flush(c);
}

} // namespace X11WindowState
