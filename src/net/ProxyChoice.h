#pragma once
#include "FetchError.h"
#include "ProxyRoute.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

// Which proxy a request goes through, decided once per request:
// - localhost and loopback addresses go direct, at once;
// - a proxy the program itself set in Qt (tests do) is Qt's to choose;
// - otherwise the proxy variables decide when any is set (ProxyRule);
// - otherwise, or when the variable asks for discovery (wpad://, pac+), the desktop's settings do,
//   through its proxy library (DesktopProxy), and ProxyRule reads the answer.
// The library, like Qt's factory, may look names up, fetch a script or wait for the desktop, so it
// is asked on a thread of its own, never on the main thread, and a request waits for it no longer
// than its deadline. What the desktop decides for a scheme and host is kept for a while, as the
// lookup keeps addresses.
namespace ProxyChoice {

using Clock = std::chrono::steady_clock;

// What the desktop decided for a scheme and host is used this long before it is asked again.
inline constexpr std::chrono::milliseconds kRemember{60000};

// The proxy for this address, nullopt for none. Fails when the settings name a proxy the transport
// cannot speak (the error names it), or with the time-out when no answer came by `due`.
// Main thread.
QCoro::Task<Result<std::optional<ProxyRoute>>> choose(QUrl url, Clock::time_point due);

// The application is going away: every request still waiting for an answer ends with the cancel
// error. The thread that asks is left to end with the process.
void abandonAll();

// True while the desktop's library or Qt's factory has been asked and has not answered: its thread
// may be held by the desktop's settings, and the process must not wait for it as it ends.
bool isAsking();

} // namespace ProxyChoice
