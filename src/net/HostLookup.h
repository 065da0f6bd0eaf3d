#pragma once
#include "FetchError.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// Looks a request's host up once for every request that needs it at the time. Lookups of one name
// made side by side in one process can stall for the resolver's whole time-out, and an offline
// refresh sends its requests in waves: so requests to one host share one lookup under way, a name
// that did not resolve fails at once for a while, and the transport is handed the addresses
// found instead of looking the name up again for each connection.
namespace HostLookup {

// A name that did not resolve is not asked again for this long: the requests of one refresh and
// its probe, sent in waves, fail together instead of each wave waiting for the resolver.
inline constexpr std::chrono::milliseconds kRememberFailure{5000};

// The addresses of the request's host; none when its host is an address already. Otherwise the
// transport error the request ends with (host not found). Requests to one host share one lookup
// under way. A request that goes through a proxy is not looked up: the proxy looks the name up.
// Main thread.
QCoro::Task<Result<QList<QHostAddress>>> check(QUrl url);

// Tests: a steady clock in milliseconds for kRememberFailure (nullptr restores the real one; either
// forgets the failures), and how many times the resolver was asked so far.
void setClock(std::function<qint64()> clock);
int lookupsStarted();

// The application is going away: every lookup under way ends as failed, so no task waits for
// an answer the event loop will never deliver.
void abandonAll();

} // namespace HostLookup
