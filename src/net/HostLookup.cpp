#include "HostLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <coroutine>
#include <memory>
#include <vector>

namespace {

// One lookup under way and the tasks waiting for it.
struct Pending {
    bool done = false;
    QList<QHostAddress> addresses; // empty: not found
    std::vector<std::coroutine_handle<>> waiters;
};

QHash<QString, std::shared_ptr<Pending>>& underWay()
{
    static QHash<QString, std::shared_ptr<Pending>> lookups;
    return lookups;
}

// When each name last failed to resolve, on the steady clock.
QHash<QString, qint64>& failedAt()
{
    static QHash<QString, qint64> failed;
    return failed;
}

int started = 0;

std::function<qint64()>& clockOverride()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 steadyNow()
{
    if (clockOverride())
        return clockOverride()();
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
}

bool failedLately(const QString& host)
{
    const auto failed = failedAt().constFind(host);
    return failed != failedAt().constEnd() && steadyNow() - *failed < HostLookup::kRememberFailure.count();
}

// Resumes the waiters in the call that ends the lookup, as a finished reply resumes its task.
void finish(const QString& host, const std::shared_ptr<Pending>& pending, QList<QHostAddress> addresses)
{
    if (pending->done)
        return;
    pending->done = true;
    pending->addresses = std::move(addresses);
    if (!pending->addresses.isEmpty())
        failedAt().remove(host);
    else
        failedAt().insert(host, steadyNow());
    if (underWay().value(host) == pending)
        underWay().remove(host);
    const std::vector<std::coroutine_handle<>> waiters = std::move(pending->waiters);
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

struct Answer {
    std::shared_ptr<Pending> pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> waiter) { pending->waiters.push_back(waiter); }
    QList<QHostAddress> await_resume() const { return pending->addresses; }
};

std::shared_ptr<Pending> lookUp(const QString& host)
{
    if (std::shared_ptr<Pending> pending = underWay().value(host))
        return pending;
    auto pending = std::make_shared<Pending>();
    underWay().insert(host, pending);
    ++started;
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [host, pending](const QHostInfo& info) {
        finish(host, pending, info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
    return pending;
}

} // namespace

namespace HostLookup {

QCoro::Task<Result<QList<QHostAddress>>> check(QUrl url)
{
    const QString host = url.host();
    if (host.isEmpty() || !QHostAddress(host).isNull())
        co_return QList<QHostAddress>();
    if (!failedLately(host)) {
        Answer answer{lookUp(host)};
        QList<QHostAddress> found = co_await answer;
        if (!found.isEmpty())
            co_return found;
    }
    co_return FetchError::transport(QNetworkReply::HostNotFoundError,
                                    QStringLiteral("Host %1 not found").arg(host));
}

void setClock(std::function<qint64()> clock)
{
    clockOverride() = std::move(clock);
    failedAt().clear();
}

int lookupsStarted()
{
    return started;
}

void abandonAll()
{
    const QHash<QString, std::shared_ptr<Pending>> lookups = std::exchange(underWay(), {});
    for (auto it = lookups.begin(); it != lookups.end(); ++it)
        finish(it.key(), it.value(), {});
}

} // namespace HostLookup
