#include "ProxyChoice.h"

#include "ApplicationEnd.h"
#include "DesktopProxy.h"
#include "DueWait.h"
#include "ProxyRule.h"

#include <QHash>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Decision = ProxyRule::Decision;

// Qt's answer, for a proxy the program set in Qt itself, in the transport's terms: the first proxy
// of the list it can speak, none for a direct connection, or the first one named when it can speak
// none of them.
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

void answered(const QString& key, quint64 serial, const Decision& decision);

// The one thread that asks the desktop's library, or Qt's factory for a proxy the program set,
// one question at a time (the library serves one at a time anyway). Shared with that thread,
// which may still be held by the desktop when everything else has gone; its answers reach the
// main thread through the channel.
class Asker {
public:
    explicit Asker(std::shared_ptr<DueWait::Channel> channel) : m_channel(std::move(channel)) {}

    // False when there is no thread to ask on.
    bool ask(const std::shared_ptr<Asker>& self, QString key, quint64 serial, QUrl url, bool desktop)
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
        m_questions.push_back({std::move(key), serial, std::move(url), desktop});
        lock.unlock();
        m_more.notify_one();
        return true;
    }
    // A question is being asked or waits to be: the thread is in the library's or Qt's hands, or
    // about to be.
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
        QString key;
        quint64 serial;
        QUrl url;
        bool desktop;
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
            Decision decision =
                question.desktop
                    ? ProxyRule::fromDesktop(DesktopProxy::answersFor(question.url))
                    : fromQt(question.url,
                             QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(question.url)));
            m_channel->post([key = question.key, serial = question.serial, decision = std::move(decision)] {
                answered(key, serial, decision);
            });
            lock.lock();
            m_asking = false;
        }
    }

    const std::shared_ptr<DueWait::Channel> m_channel;
    std::mutex m_mutex;
    std::condition_variable m_more;
    std::deque<Question> m_questions;
    bool m_started = false;
    bool m_asking = false;
};

// One question under way and the requests waiting for its answer.
struct Pending : DueWait::Awaited {
    quint64 serial = 0;
    bool remember = false;            // the desktop's answer, kept for a while
    std::optional<Decision> decision; // nullopt once done: abandoned
};

// Main thread.
struct State {
    QHash<QString, std::shared_ptr<Pending>> underWay; // by scheme and host
    QHash<QString, std::pair<ProxyChoice::Clock::time_point, Decision>> remembered;
    quint64 nextSerial = 1;
    std::shared_ptr<DueWait::Channel> channel = std::make_shared<DueWait::Channel>();
    std::shared_ptr<Asker> asker = std::make_shared<Asker>(channel);
    QObject* receiver = nullptr;
};

State& state()
{
    static State choices;
    return choices;
}

void finish(const QString& key, const std::shared_ptr<Pending>& pending, std::optional<Decision> decision)
{
    if (pending->isDone())
        return;
    State& s = state();
    pending->decision = std::move(decision);
    if (pending->remember && pending->decision)
        s.remembered.insert(key, {ProxyChoice::Clock::now(), *pending->decision});
    if (s.underWay.value(key) == pending)
        s.underWay.remove(key);
    pending->finish();
}

// The answer from the asking thread; nothing when its question was abandoned meanwhile.
void answered(const QString& key, quint64 serial, const Decision& decision)
{
    const std::shared_ptr<Pending> pending = state().underWay.value(key);
    if (pending && pending->serial == serial)
        finish(key, pending, decision);
}

QObject* receiver()
{
    State& s = state();
    if (!s.receiver) {
        s.receiver = new DueWait::Receiver(s.channel);
        QObject::connect(s.receiver, &QObject::destroyed, [] { state().receiver = nullptr; });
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
    s.underWay.insert(key, pending);
    receiver();
    if (!s.asker->ask(s.asker, key, pending->serial, url, remember))
        finish(key, pending, ProxyRule::Direct{}); // no thread to ask on: as without proxy settings
    return pending;
}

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
        if (known != state().remembered.constEnd() && Clock::now() - known->first < kRemember)
            co_return asResult(known->second);
    }
    const std::shared_ptr<Pending> pending = ask(key, url, desktop);
    DueWait::Until answer(pending, due, receiver());
    co_await answer;
    if (!pending->isDone())
        co_return FetchError::timedOut();
    if (!pending->decision)
        co_return FetchError::cancelled();
    co_return asResult(*pending->decision);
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
