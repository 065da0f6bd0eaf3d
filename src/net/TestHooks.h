#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// What tests set and read in the network layer; the program itself never calls these.
namespace Http {
class Request;

// The request as it is about to be sent; for tests that check what goes out.
void setRequestObserver(std::function<void(const Request&)> observer);
// Called on the main thread as each request of get() ends, before its caller goes on; for tests
// that count the answers received.
void setAnswerObserver(std::function<void()> observer);
// Every request's idle time-out becomes this (its deadline follows from it), so a stalled or
// trickling server ends a test in moments; nullopt restores the requests' own. With `only`, just
// the requests whose address it accepts: the others keep their own time, which a busy machine
// needs for the answers that must arrive.
void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout,
                        std::function<bool(const QUrl&)> only = {});
// PEM certificates that requests started from now on trust besides the system's; empty restores
// the system's alone.
void setCertificateOverride(const QByteArray& pem);
// After close(), requests go out again: for tests that close and the tests after them.
void reopen();
// What the transport remembers of credentials a proxy refused ages by this much more than the
// time that passed (adds up).
void skipRefusalTime(std::chrono::milliseconds time);
} // namespace Http


namespace HostLookup {
// A steady clock in milliseconds for what the lookup remembers (nullptr restores the real one;
// either forgets what was remembered).
void setClock(std::function<qint64()> clock);
// Stands in for the system's resolver: called with the name (in ASCII form) on a thread of the
// lookup's own, returns the addresses, none when the name does not resolve. nullptr restores the
// system's.
void setResolver(std::function<QList<QHostAddress>(const QByteArray& name)> resolver);
// How many times the resolver was asked so far.
int lookupsStarted();
using Clock = std::chrono::steady_clock; // as in HostLookup.h, which this file does not include
// The time a request compares with when it is due (nullptr restores steady_clock::now).
void setNow(std::function<HostLookup::Clock::time_point()> now);
} // namespace HostLookup
