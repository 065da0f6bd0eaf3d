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

// The atom of a name, interned on first use; 0 (None) when the server does not answer.
uint32_t atom(xcb_connection_t* c, const QByteArray& name);

// Owns one reply of the xcb library, which the caller frees with free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace X11Connection
