#pragma once
#include "FetchError.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QUrl>
#include <chrono>

// Looks a request's host up once for every request that needs it at the time. Lookups of one name
// made side by side in one process can stall for the resolver's whole time-out, and an offline
// refresh sends its requests in waves: so requests to one host share one lookup under way, a name
// that did not resolve fails at once for a while, and the transport is handed the addresses found
// instead of looking the name up again for each connection.
//
// The resolver runs on threads of its own that nobody ever waits for: a request ends when it is
// due while the resolver has not answered, and the program ends without waiting for it. A lookup
// that hangs is shared only while it is young: after that requests start another, a few at most,
// and whichever finds the addresses answers every request waiting for that name.
namespace HostLookup {

using Clock = std::chrono::steady_clock;

// A name that did not resolve is not asked again for this long: the requests of one refresh and
// its probe, sent in waves, fail together instead of each wave waiting for the resolver.
inline constexpr std::chrono::milliseconds kRememberFailure{5000};
// Addresses found are used for this long before the name is asked again.
inline constexpr std::chrono::milliseconds kRememberAddresses{60000};
// A lookup under way is joined for this long; older, it may be stuck on a resolver that has since
// come back, so a request starts a lookup of its own.
inline constexpr std::chrono::milliseconds kJoinWhileYoung{3000};
// Lookups of one name under way at most; beyond it requests join the youngest, so a resolver
// that hangs for good holds a few threads per name, not one per request.
inline constexpr int kMostLookupsPerName = 3;

// The addresses of the url's host; none when its host is an address already. Otherwise the
// transport error the request ends with: host not found, or the time-out once it is due before
// the resolver answers (the lookup goes on for the requests after it). Main thread.
QCoro::Task<Result<QList<QHostAddress>>> check(QUrl url, Clock::time_point due);

// The application is going away: every lookup under way ends as failed, so no task waits for
// an answer the event loop will never deliver. The resolver's threads are left to end by themselves.
void abandonAll();

} // namespace HostLookup
