#pragma once
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct xcb_connection_t;

// Qt's own connection to the X server, for the few requests Qt offers no interface for.
namespace X11Connection {

// Null unless the application runs on X11 (Qt's xcb platform, also under XWayland).
xcb_connection_t* get();

// The atom of a name, interned on first use and then kept; 0 (None) when the server does not
// answer. Main thread; `c` is the connection get() returns (Qt has one per process).
uint32_t atom(xcb_connection_t* c, const QByteArray& name);

// The root window of the screen that holds `window`; 0 (None) when the server does not answer.
uint32_t rootOf(xcb_connection_t* c, uint32_t window);

// Owns one reply of the xcb library, which the caller frees with free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace X11Connection
