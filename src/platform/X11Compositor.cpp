#include "X11Compositor.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

// The number of the X screen whose root is `root`; 0 when it is not found.
int screenNumber(xcb_connection_t* c, xcb_window_t root)
{
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++number) {
        if (it.data->root == root)
            return number;
    }
    return 0;
}

} // namespace

X11Compositor::X11Compositor(WId window, QObject* parent) : QObject(parent)
{
    xcb_connection_t* c = X11Connection::get();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_window_t root = X11Connection::rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return;
    m_selection =
        X11Connection::atom(c, QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screenNumber(c, root)));
    if (m_selection == XCB_ATOM_NONE)
        return;

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The extension answers only clients that asked for its version first: Qt asks when it
        // opens this connection.
        xcb_xfixes_select_selection_input(c, id, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        m_notifyEvent = static_cast<uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Asked after the watch began, so a change in between is not lost.
    const X11Connection::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    m_running = owner && owner->owner != XCB_WINDOW_NONE;
}

X11Compositor::~X11Compositor() = default;

bool X11Compositor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_notifyEvent == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != m_notifyEvent)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    const bool running =
        notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_WINDOW_NONE;
    if (running != m_running) {
        m_running = running;
        emit runningChanged(running);
    }
    // Qt follows the compositor too.
    return false;
}
