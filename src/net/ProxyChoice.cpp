#include "ProxyChoice.h"

#include "ApplicationEnd.h"
#include "ProxyRule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Decision = ProxyRule::Decision;

// Qt's answer in the transport's terms: the first proxy of the list it can speak, none for a
// direct connection, or the first one named when it can speak none of them.
Decision fromQt(const QUrl& url, const QList<QNetworkProxy>& proxies)
{
    std::optional<QString> named;
    for (const QNetworkProxy& proxy : proxies) {
        ProxyRoute route;
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::DefaultProxy:
            return ProxyRule::Direct{};
        case QNetworkProxy::HttpProxy:
            route.kind = ProxyRoute::Kind::http;
            break;
        case QNetworkProxy::HttpCachingProxy:
            if (url.scheme() != QLatin1String("http")) {
                named = named.value_or(proxy.hostName());
                continue;
            }
            route.kind = ProxyRoute::Kind::http;
            break;
        case QNetworkProxy::Socks5Proxy:
            // The proxy looks the name up, as Qt's own SOCKS client has it do.
            route.kind = ProxyRoute::Kind::socks5h;
            break;
        default:
            named = named.value_or(proxy.hostName());
            continue;
        }
        route.host = proxy.hostName();
        route.port = proxy.port() != 0 ? proxy.port() : ProxyRoute::defaultPort(route.kind);
        route.user = proxy.user();
        route.password = proxy.password();
        return route;
    }
    if (named)
        return ProxyRule::Unusable{*named};
    return ProxyRule::Direct{};
}

// The one thread that asks Qt's factory, one question at a time (Qt asks the desktop one at a
// time anyway). Shared with that thread, which may still be held by the desktop when everything
// else has gone; answers that come once the receiver has gone are dropped.
class Asker {
public:
    using Answer = std::function<void(quint64 serial, QList<QNetworkProxy> proxies)>;

    void open(QObject* receiver, Answer answer)
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = receiver;
        m_answer = std::move(answer);
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }
    // False when there is no thread to ask on.
    bool ask(const std::shared_ptr<Asker>& self, quint64 serial, QUrl url)
    {
        std::unique_lock lock(m_mutex);
        if (!m_started) {
            try {
                std::thread([self] { self->serve(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            m_started = true;
        }
        m_questions.push_back({serial, std::move(url)});
        lock.unlock();
        m_more.notify_one();
        return true;
    }
    // A question is being asked or waits to be: the thread is in Qt's hands or about to be.
    bool isAsking()
    {
        const std::lock_guard lock(m_mutex);
        return m_asking || !m_questions.empty();
    }
    // Questions not yet asked are not asked any more.
    void dropWaiting()
    {
        const std::lock_guard lock(m_mutex);
        m_questions.clear();
    }

private:
    struct Question {
        quint64 serial;
        QUrl url;
    };

    [[noreturn]] void serve()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_more.wait(lock, [this] { return !m_questions.empty(); });
            const Question question = std::move(m_questions.front());
            m_questions.pop_front();
            m_asking = true;
            lock.unlock();
            QList<QNetworkProxy> proxies =
                QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(question.url));
            lock.lock();
            m_asking = false;
            if (m_receiver)
                QMetaObject::invokeMethod(
                    m_receiver,
                    [answer = m_answer, serial = question.serial, proxies = std::move(proxies)]() mutable {
                        answer(serial, std::move(proxies));
                    },
                    Qt::QueuedConnection);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<Question> m_questions;
    bool m_started = false;
    bool m_asking = false;
    QObject* m_receiver = nullptr;
    Answer m_answer;
};

// A request waiting for Qt's answer; resumed once, by the answer or at its due time.
struct Waiter {
    std::coroutine_handle<> handle;
    bool resumed = false;
};

void resume(const std::shared_ptr<Waiter>& waiter)
{
    if (!std::exchange(waiter->resumed, true))
        waiter->handle.resume();
}

// One question under way and the requests waiting for its answer.
struct Pending {
    quint64 serial = 0;
    QUrl url;
    bool remember = false;            // the desktop's answer, kept for a while
    std::optional<Decision> decision; // nullopt once done: abandoned
    bool done = false;
    std::vector<std::shared_ptr<Waiter>> waiters;
};

// Main thread.
struct State {
    QHash<QString, std::shared_ptr<Pending>> underWay; // by scheme and host
    QHash<quint64, QString> keys;                      // of the questions under way, by serial
    QHash<QString, std::pair<qint64, Decision>> remembered;
    quint64 nextSerial = 1;
    std::shared_ptr<Asker> asker = std::make_shared<Asker>();
    QObject* receiver = nullptr;
};

State& state()
{
    static State choices;
    return choices;
}

qint64 now()
{
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    return since.elapsed();
}

void finish(const QString& key, const std::shared_ptr<Pending>& pending, std::optional<Decision> decision)
{
    if (std::exchange(pending->done, true))
        return;
    State& s = state();
    pending->decision = std::move(decision);
    if (pending->remember && pending->decision)
        s.remembered.insert(key, {now(), *pending->decision});
    if (s.underWay.value(key) == pending)
        s.underWay.remove(key);
    s.keys.remove(pending->serial);
    const std::vector<std::shared_ptr<Waiter>> waiters = std::move(pending->waiters);
    for (const std::shared_ptr<Waiter>& waiter : waiters)
        resume(waiter);
}

void answered(quint64 serial, const QList<QNetworkProxy>& proxies)
{
    State& s = state();
    const QString key = s.keys.value(serial);
    const std::shared_ptr<Pending> pending = s.underWay.value(key);
    if (pending && pending->serial == serial)
        finish(key, pending, fromQt(pending->url, proxies));
}

QObject* receiver()
{
    State& s = state();
    if (!s.receiver) {
        QCoreApplication* const app = QCoreApplication::instance();
        s.receiver = new QObject(app);
        QObject::connect(s.receiver, &QObject::destroyed, [] {
            state().asker->close();
            state().receiver = nullptr;
        });
        s.asker->open(s.receiver, &answered);
        ApplicationEnd::arrange(&ProxyChoice::abandonAll);
    }
    return s.receiver;
}

std::shared_ptr<Pending> ask(const QString& key, const QUrl& url, bool remember)
{
    State& s = state();
    if (std::shared_ptr<Pending> pending = s.underWay.value(key))
        return pending;
    auto pending = std::make_shared<Pending>();
    pending->serial = s.nextSerial++;
    pending->remember = remember;
    pending->url = url;
    s.underWay.insert(key, pending);
    s.keys.insert(pending->serial, key);
    receiver();
    if (!s.asker->ask(s.asker, pending->serial, url))
        finish(key, pending,
               ProxyRule::Direct{}); // no thread to ask on: as Qt's stack without proxy settings
    return pending;
}

// Qt's answer, or nothing once the due time passes first.
struct Answer {
    std::shared_ptr<Pending> pending;
    ProxyChoice::Clock::time_point due;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();

    bool await_ready() const noexcept { return pending->done || ProxyChoice::Clock::now() >= due; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        waiter->handle = handle;
        pending->waiters.push_back(waiter);
        // Never negative: Qt refuses such a timer and would never fire it.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - ProxyChoice::Clock::now());
        const int ms = int(std::clamp<qint64>(wait.count(), 0, std::numeric_limits<int>::max()));
        QTimer::singleShot(ms, Qt::PreciseTimer, receiver(), [late = std::weak_ptr<Waiter>(waiter)] {
            if (const std::shared_ptr<Waiter> waiting = late.lock())
                resume(waiting);
        });
    }
    void await_resume() const noexcept {}
};

Result<std::optional<ProxyRoute>> asResult(const Decision& decision)
{
    if (const auto* route = std::get_if<ProxyRoute>(&decision))
        return std::optional<ProxyRoute>(*route);
    if (const auto* unusable = std::get_if<ProxyRule::Unusable>(&decision))
        return FetchError::transport(
            QNetworkReply::UnknownProxyError,
            QStringLiteral("Proxy %1 is of a kind that cannot be used").arg(unusable->proxy));
    return std::optional<ProxyRoute>();
}

} // namespace

namespace ProxyChoice {

QCoro::Task<Result<std::optional<ProxyRoute>>> choose(QUrl url, Clock::time_point due)
{
    // Decided here and now, as Qt decides it before asking any factory.
    if (ProxyRule::isLocal(url))
        co_return std::optional<ProxyRoute>();
    // A proxy the program set itself is Qt's to choose; otherwise the environment's, then the desktop's.
    const bool desktop = QNetworkProxyFactory::usesSystemConfiguration();
    if (desktop) {
        if (const std::optional<Decision> fromEnvironment =
                ProxyRule::fromEnvironment(url, ProxyRule::processEnvironment()))
            co_return asResult(*fromEnvironment);
    }
    const QString key = url.scheme() + QStringLiteral("://") + url.host();
    if (desktop) {
        const auto known = state().remembered.constFind(key);
        if (known != state().remembered.constEnd() && now() - known->first < kRemember.count())
            co_return asResult(known->second);
    }
    Answer answer{ask(key, url, desktop), due};
    co_await answer;
    if (!answer.pending->done)
        co_return FetchError::timedOut();
    if (!answer.pending->decision)
        co_return FetchError::cancelled();
    co_return asResult(*answer.pending->decision);
}

void abandonAll()
{
    state().asker->dropWaiting();
    const QHash<QString, std::shared_ptr<Pending>> questions = std::exchange(state().underWay, {});
    for (auto it = questions.begin(); it != questions.end(); ++it)
        finish(it.key(), it.value(), std::nullopt);
}

bool isAsking()
{
    return state().asker->isAsking();
}

} // namespace ProxyChoice
