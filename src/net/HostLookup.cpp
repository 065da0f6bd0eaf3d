#include "HostLookup.h"

#include "ApplicationEnd.h"
#include "DueWait.h"
#include "TestHooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <functional>
#include <memory>
#include <netdb.h>
#include <optional>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Addresses = QList<QHostAddress>;
using Resolver = std::function<Addresses(const QByteArray& name)>;

// getaddrinfo as Qt's own lookup calls it.
Addresses systemResolve(const QByteArray& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    int status = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (status == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        status = getaddrinfo(name.constData(), nullptr, &hints, &found);
    }
    if (status != 0)
        return {};
    Addresses addresses;
    for (const addrinfo* each = found; each; each = each->ai_next) {
        const QHostAddress address(each->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    freeaddrinfo(found);
    return addresses;
}

// One lookup under way and the requests waiting for it.
struct Pending : DueWait::Awaited {
    quint64 serial = 0;
    qint64 startedAt = 0; // on the steady clock of what is remembered
    Addresses addresses;  // empty: not found
};

// Main thread.
struct State {
    QHash<QString, std::vector<std::shared_ptr<Pending>>> underWay; // oldest first
    QHash<QString, qint64> failedAt; // when each name last failed to resolve, on the steady clock
    QHash<QString, std::pair<qint64, Addresses>> found; // when each name last resolved, and to what
    quint64 nextSerial = 1;
    int started = 0;
    std::function<qint64()> clock;
    std::function<HostLookup::Clock::time_point()> now; // what requests compare their due with
    Resolver resolver;
    std::shared_ptr<DueWait::Channel> channel = std::make_shared<DueWait::Channel>();
    QObject* receiver = nullptr;
};

State& state()
{
    static State lookups;
    return lookups;
}

QObject* receiver()
{
    State& s = state();
    if (!s.receiver) {
        s.receiver = new DueWait::Receiver(s.channel);
        QObject::connect(s.receiver, &QObject::destroyed, [] { state().receiver = nullptr; });
        // Nothing waits past the end of the event loop for an answer it would never bring.
        ApplicationEnd::arrange(&HostLookup::abandonAll);
    }
    return s.receiver;
}

qint64 steadyNow()
{
    if (state().clock)
        return state().clock();
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
}

HostLookup::Clock::time_point nowForDue()
{
    return state().now ? state().now() : HostLookup::Clock::now();
}

bool failedLately(const QString& host)
{
    const auto failed = state().failedAt.constFind(host);
    return failed != state().failedAt.constEnd() &&
           steadyNow() - *failed < HostLookup::kRememberFailure.count();
}

std::optional<Addresses> remembered(const QString& host)
{
    const auto known = state().found.constFind(host);
    if (known == state().found.constEnd() ||
        steadyNow() - known->first >= HostLookup::kRememberAddresses.count())
        return std::nullopt;
    return known->second;
}

// Marks the lookups ended, then resumes their waiters, as a finished reply resumes its task. Every
// lookup is out of underWay by then: a resumed request may start the next one.
void finish(const std::vector<std::shared_ptr<Pending>>& lookups, const Addresses& addresses)
{
    for (const std::shared_ptr<Pending>& pending : lookups)
        pending->addresses = addresses;
    for (const std::shared_ptr<Pending>& pending : lookups)
        pending->finish();
}

// Addresses found end every lookup of the name: the stuck ones would only answer the same, or fail
// late, and a late failure must not outweigh them. A failure ends only its own lookup, as a newer
// one may still find the name.
void conclude(const QString& host, const std::shared_ptr<Pending>& pending, Addresses addresses)
{
    State& s = state();
    const auto lookups = s.underWay.find(host);
    if (lookups == s.underWay.end())
        return;
    const auto ending = std::find(lookups->begin(), lookups->end(), pending);
    if (ending == lookups->end())
        return;
    if (!addresses.isEmpty()) {
        s.failedAt.remove(host);
        s.found.insert(host, {steadyNow(), addresses});
        finish(s.underWay.take(host), addresses);
        return;
    }
    lookups->erase(ending);
    if (lookups->empty())
        s.underWay.erase(lookups);
    s.failedAt.insert(host, steadyNow());
    finish({pending}, {});
}

// An answer from a resolver's thread; nothing when its lookup has ended meanwhile.
void answered(const QString& host, quint64 serial, Addresses addresses)
{
    for (const std::shared_ptr<Pending>& pending : state().underWay.value(host)) {
        if (pending->serial == serial) {
            conclude(host, pending, std::move(addresses));
            return;
        }
    }
}

std::shared_ptr<Pending> lookUp(const QString& host, const QByteArray& name)
{
    State& s = state();
    std::vector<std::shared_ptr<Pending>>& lookups = s.underWay[host];
    if (!lookups.empty() && (steadyNow() - lookups.back()->startedAt < HostLookup::kJoinWhileYoung.count() ||
                             lookups.size() >= std::size_t(HostLookup::kMostLookupsPerName)))
        return lookups.back();
    auto pending = std::make_shared<Pending>();
    pending->serial = s.nextSerial++;
    pending->startedAt = steadyNow();
    lookups.push_back(pending);
    ++s.started;
    receiver();
    // The thread holds only copies and the channel: it may answer after everything else has gone.
    try {
        std::thread([channel = s.channel, resolver = s.resolver ? s.resolver : Resolver(&systemResolve), name,
                     host, serial = pending->serial] {
            Addresses addresses = resolver(name);
            channel->post([host, serial, addresses = std::move(addresses)]() mutable {
                answered(host, serial, std::move(addresses));
            });
        }).detach();
    } catch (const std::system_error&) {
        conclude(host, pending, {}); // no thread to ask with: as a name that did not resolve
    }
    return pending;
}

FetchError notFound(const QString& host)
{
    return FetchError::transport(QNetworkReply::HostNotFoundError,
                                 QStringLiteral("Host %1 not found").arg(host));
}

} // namespace

namespace HostLookup {

QCoro::Task<Result<QList<QHostAddress>>> check(QUrl url, Clock::time_point due)
{
    const QString host = url.host();
    if (host.isEmpty() || !QHostAddress(host).isNull())
        co_return QList<QHostAddress>();
    if (std::optional<Addresses> known = remembered(host))
        co_return *std::move(known);
    if (failedLately(host))
        co_return notFound(host);
    const std::shared_ptr<Pending> pending = lookUp(host, url.host(QUrl::FullyEncoded).toLatin1());
    DueWait::Until answer(pending, due, receiver(), &nowForDue);
    co_await answer;
    if (!pending->isDone())
        co_return FetchError::timedOut();
    // A copy of its own: other requests read the shared lookup after this one (coroutine rule 5).
    Addresses found = pending->addresses;
    if (found.isEmpty())
        co_return notFound(host);
    co_return found;
}

void setClock(std::function<qint64()> clock)
{
    state().clock = std::move(clock);
    state().failedAt.clear();
    state().found.clear();
}

void setNow(std::function<Clock::time_point()> now)
{
    state().now = std::move(now);
}

void setResolver(std::function<QList<QHostAddress>(const QByteArray& name)> resolver)
{
    state().resolver = std::move(resolver);
}

int lookupsStarted()
{
    return state().started;
}

void abandonAll()
{
    const QHash<QString, std::vector<std::shared_ptr<Pending>>> names = std::exchange(state().underWay, {});
    for (auto it = names.begin(); it != names.end(); ++it) {
        state().failedAt.insert(it.key(), steadyNow());
        finish(it.value(), {});
    }
}

} // namespace HostLookup
