#include "HostLookup.h"

#include "ApplicationEnd.h"
#include "TestHooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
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

// Where the resolver's threads hand their answers to the main thread. Every thread holds it, so it
// outlives one that answers after the rest of the program has gone; answers that come once its
// receiver has gone are dropped.
class Channel {
public:
    void open(QObject* receiver)
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = receiver;
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }
    // Any thread: runs the call on the receiver's thread, unless the receiver has gone.
    void post(std::function<void()> call)
    {
        const std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver = nullptr;
};

// The main thread's end of the channel, and the context of the timers that end requests when due.
class Receiver : public QObject {
public:
    explicit Receiver(std::shared_ptr<Channel> channel)
        : QObject(QCoreApplication::instance()), m_channel(channel)
    {
        m_channel->open(this);
    }
    ~Receiver() override { m_channel->close(); }

private:
    std::shared_ptr<Channel> m_channel;
};

// A request waiting for a lookup; resumed once, by the answer or when it is due.
struct Waiter {
    std::coroutine_handle<> handle;
    bool resumed = false;
};

void resume(const std::shared_ptr<Waiter>& waiter)
{
    if (std::exchange(waiter->resumed, true))
        return;
    waiter->handle.resume();
}

// One lookup under way and the requests waiting for it.
struct Pending {
    quint64 serial = 0;
    qint64 startedAt = 0; // on the steady clock of what is remembered
    bool done = false;
    Addresses addresses; // empty: not found
    std::vector<std::shared_ptr<Waiter>> waiters;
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
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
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
        s.receiver = new Receiver(s.channel);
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
    std::vector<std::shared_ptr<Waiter>> waiters;
    for (const std::shared_ptr<Pending>& pending : lookups) {
        pending->done = true;
        pending->addresses = addresses;
        std::move(pending->waiters.begin(), pending->waiters.end(), std::back_inserter(waiters));
        pending->waiters.clear();
    }
    for (const std::shared_ptr<Waiter>& waiter : waiters)
        resume(waiter);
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

// The lookup's answer, or nullopt once the request is due before it.
struct Answer {
    std::shared_ptr<Pending> pending;
    HostLookup::Clock::time_point due;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();

    bool await_ready() const noexcept { return pending->done || nowForDue() >= due; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        waiter->handle = handle;
        pending->waiters.push_back(waiter);
        // The time may have come since await_ready, and Qt never fires a negative interval.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - nowForDue());
        const int ms = int(std::clamp<qint64>(wait.count(), 0, std::numeric_limits<int>::max()));
        // Precise: a coarse timer of a minute may fire seconds early.
        QTimer::singleShot(ms, Qt::PreciseTimer, receiver(), [late = std::weak_ptr<Waiter>(waiter)] {
            if (const std::shared_ptr<Waiter> waiting = late.lock())
                resume(waiting);
        });
    }
    std::optional<Addresses> await_resume() const
    {
        if (!pending->done)
            return std::nullopt;
        return pending->addresses;
    }
};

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
    Answer answer{lookUp(host, url.host(QUrl::FullyEncoded).toLatin1()), due};
    const std::optional<Addresses> found = co_await answer;
    if (!found)
        co_return FetchError::timedOut();
    if (found->isEmpty())
        co_return notFound(host);
    co_return *found;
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
