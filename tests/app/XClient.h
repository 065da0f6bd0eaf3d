#pragma once
// The tests' own connections to an X server. XClient: what the screen shows, a desktop of a
// known colour beneath every window, window outlines, the compositing manager's selection, and
// requests to the window manager as a pager makes them. XWatch: what happens there, as wake-ups
// of this process's event loop, and the answers of a program and of the window manager.
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QSocketNotifier>
#include <QString>
#include <QtGui/qrgb.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sys/uio.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

namespace ShellOnX11Testing {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

inline xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// One request of an extension the tests have the protocol of but not the headers: its minor
// opcode and body; its reply (empty without one), or nullopt on an error.
inline std::optional<QByteArray> extensionRequest(xcb_connection_t* c, xcb_extension_t* extension,
                                                  uint8_t opcode, QByteArray body, bool hasReply)
{
    QByteArray request(4, '\0');
    request += body;
    request.append((4 - request.size() % 4) % 4, '\0');
    // xcb uses the two entries before the request's.
    iovec parts[3]{};
    parts[2] = {request.data(), size_t(request.size())};
    const xcb_protocol_request_t protocol{1, extension, opcode, uint8_t(hasReply ? 0 : 1)};
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    if (sequence == 0)
        return std::nullopt;
    if (!hasReply) {
        const Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_void_cookie_t{sequence}));
        return error ? std::nullopt : std::optional<QByteArray>(QByteArray());
    }
    xcb_generic_error_t* error = nullptr;
    const Reply<uint8_t> reply(static_cast<uint8_t*>(xcb_wait_for_reply(c, sequence, &error)));
    const Reply<xcb_generic_error_t> freed(error);
    if (!reply)
        return std::nullopt;
    // 32 bytes, then as many more words as the reply's length says.
    uint32_t words = 0;
    std::memcpy(&words, reply.get() + 4, sizeof words);
    return QByteArray(reinterpret_cast<const char*>(reply.get()), qsizetype(32 + 4 * words));
}

// Connects to the display; its default screen, or nullptr when the connection failed.
inline xcb_screen_t* connectTo(const QString& display, xcb_connection_t*& c, int& screenNumber)
{
    c = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(c))
        return nullptr;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

class XClient {
public:
    explicit XClient(const QString& display)
    {
        m_screen = connectTo(display, m_c, m_screenNumber);
    }
    ~XClient() { xcb_disconnect(m_c); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isConnected() const { return m_screen && !xcb_connection_has_error(m_c); }

    // Maps a desktop window (the lowest layer) of this colour over the whole screen, as a
    // desktop's wallpaper window would. A window manager that is still starting may drop the
    // request: ask again (mapDesktop) until the window is viewable.
    void showDesktop(QRgb colour)
    {
        m_desktop = xcb_generate_id(m_c);
        const uint32_t values[] = {colour & 0xFFFFFF};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_desktop, m_screen->root, 0, 0,
                          m_screen->width_in_pixels, m_screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const uint32_t type = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_desktop, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &type);
        // WM_NORMAL_HINTS: the place and size are the user's (USPosition | USSize).
        uint32_t hints[18] = {};
        hints[0] = 1 | 2;
        hints[3] = m_screen->width_in_pixels;
        hints[4] = m_screen->height_in_pixels;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_desktop, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        mapDesktop();
    }

    void mapDesktop()
    {
        xcb_map_window(m_c, m_desktop);
        xcb_flush(m_c);
    }

    bool isDesktopViewable() const
    {
        const Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_desktop), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The colour the screen shows at a point (0xRRGGBB), or a value no colour has when the
    // server does not answer.
    QRgb pixel(const QPoint& at) const
    {
        const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, static_cast<int16_t>(at.x()),
                          static_cast<int16_t>(at.y()), 1, 1, ~0u),
            nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return 0xFF000000;
        // Xvfb's 24-bit screens keep a pixel in 32 bits, blue first.
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
        return value & 0xFFFFFF;
    }

    // Whether the window's outline is cut (X Shape extension).
    bool isShaped(const QString& windowId) const
    {
        bool ok = false;
        const auto id = static_cast<xcb_window_t>(windowId.toUInt(&ok, 0));
        if (!ok)
            return false;
        const Reply<xcb_shape_query_extents_reply_t> reply(
            xcb_shape_query_extents_reply(m_c, xcb_shape_query_extents(m_c, id), nullptr));
        return reply && reply->bounding_shaped;
    }

    // Whether a compositing manager owns the screen's _NET_WM_CM_Sn selection.
    bool compositorRunning() const
    {
        const xcb_atom_t selection =
            atom(QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(m_screenNumber));
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selection), nullptr));
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    // Asks the window manager to close the window, as a pager or taskbar does.
    void requestClose(const QString& windowId) { sendToWindowManager(windowId, "_NET_CLOSE_WINDOW", {0, 2}); }

    // Asks the window manager to add a state to the window, as a pager does.
    void requestState(const QString& windowId, const QByteArray& state)
    {
        sendToWindowManager(windowId, "_NET_WM_STATE", {1, atom(state), 0, 2});
    }

    // Sets the screen to a smaller size, as a display switched to a smaller mode does: a new mode
    // on the screen's one output, then the screen's size. Through RandR by hand (the tests have
    // its protocol but not its headers); no larger than the size the server started with.
    bool shrinkScreen(const QSize& size)
    {
        // The version first: the server answers a client by the version it asked for.
        if (!randr(0, pack<uint32_t>({1, 5}), true))
            return false;
        // GetScreenResourcesCurrent: the output, its CRTC and the configuration's time stamp.
        const std::optional<QByteArray> resources = randr(25, pack<uint32_t>({m_screen->root}), true);
        if (!resources || resources->size() < 32 || value<uint16_t>(*resources, 16) < 1 ||
            value<uint16_t>(*resources, 18) < 1)
            return false;
        const uint32_t configTime = value<uint32_t>(*resources, 12);
        const uint16_t crtcs = value<uint16_t>(*resources, 16);
        const uint32_t crtc = value<uint32_t>(*resources, 32);
        const uint32_t output = value<uint32_t>(*resources, 32 + 4 * crtcs);

        // CreateMode: a mode info of 32 bytes, then its name.
        const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        const auto w = static_cast<uint16_t>(size.width());
        const auto h = static_cast<uint16_t>(size.height());
        QByteArray mode = pack<uint32_t>({m_screen->root, 0, uint32_t(w) | uint32_t(h) << 16, 60u * w * h});
        mode += pack<uint16_t>({w, w, w, 0, h, h, h, static_cast<uint16_t>(name.size())});
        mode += pack<uint32_t>({0}) + name;
        const std::optional<QByteArray> created = randr(16, mode, true);
        if (!created || created->size() < 12)
            return false;
        const uint32_t modeId = value<uint32_t>(*created, 8);
        // AddOutputMode, SetCrtcConfig (status 0 is success), SetScreenSize.
        if (!randr(18, pack<uint32_t>({output, modeId}), false))
            return false;
        const std::optional<QByteArray> set =
            randr(21, pack<uint32_t>({crtc, 0, configTime, 0, modeId, 1, output}), true);
        if (!set || set->size() < 2 || (*set)[1] != 0)
            return false;
        const uint32_t millimetres[] = {uint32_t(size.width()) * 254 / 960,
                                        uint32_t(size.height()) * 254 / 960};
        return bool(randr(
            7,
            pack<uint32_t>({m_screen->root, uint32_t(w) | uint32_t(h) << 16, millimetres[0], millimetres[1]}),
            false));
    }

private:
    template <typename T> static QByteArray pack(std::initializer_list<T> values)
    {
        return QByteArray(reinterpret_cast<const char*>(values.begin()),
                          qsizetype(values.size() * sizeof(T)));
    }

    template <typename T> static T value(const QByteArray& bytes, qsizetype at)
    {
        T v{};
        std::memcpy(&v, bytes.constData() + at, sizeof v);
        return v;
    }

    // One RandR request of this minor opcode and body; its reply (empty without one), or nullopt
    // on an error.
    std::optional<QByteArray> randr(uint8_t opcode, QByteArray body, bool hasReply)
    {
        static xcb_extension_t extension{"RANDR", 0};
        return extensionRequest(m_c, &extension, opcode, std::move(body), hasReply);
    }

    void sendToWindowManager(const QString& windowId, const QByteArray& type,
                             std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(windowId.toUInt(nullptr, 0));
        event.type = atom(type);
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_c, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

    xcb_atom_t atom(const QByteArray& name) const { return internAtom(m_c, name); }

    xcb_connection_t* m_c = nullptr;
    int m_screenNumber = 0;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_desktop = XCB_WINDOW_NONE;
};

// Each thing on the X server that a test may wait for wakes this process's event loop, so that a
// wait looks again when something happened there: windows made, mapped, moved, restacked,
// reshaped or given properties (each window watched from when it is made), the screen drawn,
// the compositing manager's selection changing hands, and messages to the root window (among
// them a program's answers to pings).
class XWatch {
public:
    explicit XWatch(const QString& display)
    {
        const xcb_screen_t* screen = connectTo(display, m_c, m_screenNumber);
        if (!screen)
            return;
        m_root = screen->root;
        m_protocols = internAtom(m_c, "WM_PROTOCOLS");
        m_ping = internAtom(m_c, "_NET_WM_PING");
        m_frameExtents = internAtom(m_c, "_NET_FRAME_EXTENTS");
        m_requestFrameExtents = internAtom(m_c, "_NET_REQUEST_FRAME_EXTENTS");
        m_poke = internAtom(m_c, "_SCORELARK_TEST_POKE");

        const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                  XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &rootMask);
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                watchWindow(children[i]);
        }
        const Reply<xcb_xfixes_query_version_reply_t> xfixes(
            xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
        if (!xfixes)
            return;
        xcb_xfixes_select_selection_input(
            m_c, m_root,
            internAtom(m_c, QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(m_screenNumber)),
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Every drawing on the screen, through the Damage extension: QueryVersion 1.1, then
        // Create on the root window, reporting raw rectangles (so nothing needs clearing).
        static xcb_extension_t damage{"DAMAGE", 0};
        if (!extensionRequest(m_c, &damage, 0, pack({1, 1}), true) ||
            !extensionRequest(m_c, &damage, 1, pack({xcb_generate_id(m_c), m_root, 0}), false))
            return;
        // A window of ours that is never shown, for the window manager to answer about.
        m_asking = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_asking, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        watchWindow(m_asking);
        sync();
        take();
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { take(true); });
    }
    ~XWatch()
    {
        m_notifier.reset();
        xcb_disconnect(m_c);
    }
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool isConnected() const { return m_notifier && !xcb_connection_has_error(m_c); }

    // Pings the program that made the window; it answers once it has read every event that came
    // to it before. Returns the ping, for answered().
    uint32_t ping(const QString& windowId)
    {
        const uint32_t ping = ++m_pings;
        const auto window = static_cast<xcb_window_t>(windowId.toUInt(nullptr, 0));
        // With no event mask the message goes to the window's maker alone.
        send(window, window, m_protocols, {m_ping, ping, window}, XCB_EVENT_MASK_NO_EVENT);
        return ping;
    }

    bool answered(uint32_t ping) const { return m_answered.contains(ping); }

    // Asks the window manager for the frame it would give our hidden window, to be answered
    // (windowManagerAnswered) once it has taken in all that came to it before the question.
    void askWindowManager()
    {
        xcb_delete_property(m_c, m_asking, m_frameExtents);
        send(m_root, m_asking, m_requestFrameExtents, {});
    }

    // Sends the window manager a message it does nothing with, only to wake it.
    void pokeWindowManager() { send(m_root, m_root, m_poke, {}); }

    bool windowManagerAnswered()
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_asking, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        take();
        return reply && reply->value_len == 4;
    }

private:
    static QByteArray pack(std::initializer_list<uint32_t> values)
    {
        return QByteArray(reinterpret_cast<const char*>(values.begin()),
                          qsizetype(values.size() * sizeof(uint32_t)));
    }

    // A client message about the window to the destination; to the root window as the window
    // manager's messages go, so that this watch sees it go round too.
    void send(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
              std::initializer_list<uint32_t> data,
              uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_c, 0, destination, mask, reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
        take();
    }

    void watchWindow(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_shape_select_input(m_c, window, 1);
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // Reads what came; a window made is watched before anyone looks at it again. Also after each
    // request of ours: a reply or a write can read events on the way, which the notifier then
    // never sees, so the event loop is woken for them.
    void take(bool notified = false)
    {
        bool came = false;
        for (bool made = true; made;) {
            made = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                came = true;
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    watchWindow(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
                    made = true;
                } else if (type == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == m_protocols && message->data.data32[0] == m_ping)
                        m_answered.insert(message->data.data32[1]);
                }
                std::free(event);
            }
            if (made)
                sync();
        }
        if (came && !notified)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        // A server gone leaves the socket readable for good.
        if (m_notifier && xcb_connection_has_error(m_c))
            m_notifier->setEnabled(false);
    }

    xcb_connection_t* m_c = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_asking = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
    xcb_atom_t m_requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t m_poke = XCB_ATOM_NONE;
    uint32_t m_pings = 0;
    QSet<uint32_t> m_answered;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ShellOnX11Testing
