#pragma once
#include "FetchError.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// Looks a request's host up before Qt's HTTP layer sees the request. Qt 6.4 reports a failed
// lookup to one of the requests queued for a host at most; the others wait out their time-out,
// so an offline refresh took minutes. A host that does not resolve fails here, at once, and a
// host that does is in Qt's host cache when its connection looks it up again.
namespace HostLookup {

// A name that did not resolve is not asked again for this long: the requests of one refresh and
// its probe, sent in waves, fail together instead of each wave waiting for the resolver.
inline constexpr std::chrono::milliseconds kRememberFailure{5000};

// Empty when the request may go out: its host resolved, is an address, or a proxy looks it up.
// Otherwise the transport error the request ends with (Qt's own host-not-found). Requests to one
// host share one lookup under way. Main thread.
QCoro::Task<std::optional<FetchError>> check(QUrl url);

// Tests: a steady clock in milliseconds for kRememberFailure (nullptr restores the real one; either
// forgets the failures), and how many times the resolver was asked so far.
void setClock(std::function<qint64()> clock);
int lookupsStarted();

// The application is going away: every lookup under way ends as failed, so no task waits for
// an answer the event loop will never deliver.
void abandonAll();

} // namespace HostLookup
