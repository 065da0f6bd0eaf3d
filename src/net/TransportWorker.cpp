#include "TransportWorker.h"

#include "CurlLibrary.h"
#include "TestHooks.h"

#include <algorithm>
#include <atomic>
#include <poll.h>

namespace {

// Connections opened to one host at once, as browsers and Qt keep them; more requests wait their turn.
constexpr long kConnectionsPerHost = 6;
// The thread wakes at least this often when nothing else is due.
constexpr int kLongestWaitMs = 60000;
// Credentials a proxy refused are not sent to it again for this long: proxies lock accounts after a
// few wrong passwords, and every request would send them.
constexpr std::chrono::seconds kRefusedFor{60};

std::atomic<qint64> g_skippedMs{0};

// The time refusals are remembered by.
CurlTransfer::Clock::time_point refusalNow()
{
    return CurlTransfer::Clock::now() + std::chrono::milliseconds(g_skippedMs.load());
}

} // namespace

void Http::skipRefusalTime(std::chrono::milliseconds time)
{
    g_skippedMs += time.count();
}

TransportWorker::TransportWorker(TransportMailbox& mailbox, Deliver deliver)
    : m_mailbox(mailbox), m_deliver(std::move(deliver))
{
}

void TransportWorker::run()
{
    QString failure;
    if (!setUp(&failure)) {
        refuseAll(failure);
        return;
    }
    while (takeMail()) {
        perform();
        endExpired();
        sleep();
    }
    tearDown();
}

bool TransportWorker::setUp(QString* failure)
{
    m_curl = CurlLibrary::load(failure);
    if (!m_curl)
        return false;
    if (m_curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *failure = QStringLiteral("libcurl could not be set up");
        m_curl = nullptr;
        return false;
    }
    m_multi = m_curl->multi_init();
    // TLS sessions are resumed across requests, as connections are reused. Only this thread
    // touches the share, so it needs no locks.
    m_share = m_curl->share_init();
    if (!m_multi || !m_share) {
        *failure = QStringLiteral("libcurl could not be set up");
        tearDown();
        return false;
    }
    m_curl->multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    m_curl->share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return true;
}

void TransportWorker::tearDown()
{
    // Removing a transfer before it completes closes its connection.
    for (auto& [id, transfer] : m_running)
        m_curl->multi_remove_handle(m_multi, transfer->handle());
    m_running.clear();
    if (m_multi)
        m_curl->multi_cleanup(std::exchange(m_multi, nullptr));
    if (m_share)
        m_curl->share_cleanup(std::exchange(m_share, nullptr));
    m_curl->global_cleanup();
    m_curl = nullptr;
}

void TransportWorker::refuseAll(const QString& why)
{
    for (;;) {
        TransportMailbox::Mail mail = m_mailbox.collect();
        if (mail.stopping)
            return;
        for (const TransportMailbox::Incoming& each : mail.incoming)
            m_deliver(each.id, FetchError::transport(QNetworkReply::UnknownNetworkError, why));
        pollfd woken{m_mailbox.wakeDescriptor(), POLLIN, 0};
        ::poll(&woken, 1, -1);
        m_mailbox.drain();
    }
}

bool TransportWorker::takeMail()
{
    TransportMailbox::Mail mail = m_mailbox.collect();
    if (mail.stopping)
        return false;
    for (TransportMailbox::Incoming& each : mail.incoming)
        start(std::move(each));
    for (const quint64 id : mail.dropped)
        drop(id);
    return true;
}

void TransportWorker::start(TransportMailbox::Incoming incoming)
{
    if (std::optional<FetchError> refused = refusedBefore(incoming.spec.proxy)) {
        m_deliver(incoming.id, *std::move(refused));
        return;
    }
    // A proxy that asked for the password in one way only gets it at once; otherwise curl asks
    // first which ways it takes.
    const unsigned long proxyAuth =
        m_proxyAuth.value(CurlTransfer::proxyKey(incoming.spec.proxy), CURLAUTH_ANY);
    auto transfer =
        std::make_unique<CurlTransfer>(*m_curl, incoming.id, std::move(incoming.spec), m_share, proxyAuth);
    CurlTransfer* added = transfer.get();
    m_running.emplace(incoming.id, std::move(transfer));
    if (!added->isReady() || m_curl->multi_add_handle(m_multi, added->handle()) != CURLM_OK)
        end(added, added->finish(CURLE_FAILED_INIT));
}

// The caller has let go of it: it goes without a result, and its connection closes.
void TransportWorker::drop(quint64 id)
{
    const auto running = m_running.find(id);
    if (running == m_running.end())
        return;
    m_curl->multi_remove_handle(m_multi, running->second->handle());
    m_running.erase(running);
}

void TransportWorker::perform()
{
    int stillRunning = 0;
    m_curl->multi_perform(m_multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = m_curl->multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CurlTransfer* transfer = nullptr;
        m_curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer)
            continue;
        Result<QByteArray> result = transfer->finish(message->data.result);
        rememberProxyAuth(*transfer);
        rememberRefusal(*transfer, result);
        end(transfer, std::move(result));
    }
}

// The error for a request whose credentials the proxy refused a short while ago.
std::optional<FetchError> TransportWorker::refusedBefore(const std::optional<ProxyRoute>& proxy)
{
    if (m_refused.isEmpty())
        return std::nullopt;
    const auto refused = m_refused.constFind(CurlTransfer::credentialsKey(proxy));
    if (refused == m_refused.constEnd())
        return std::nullopt;
    if (refusalNow() < refused.value())
        return ResponseHead::proxyRefused();
    m_refused.erase(refused);
    return std::nullopt;
}

// A proxy refused the credentials this transfer sent: they are not sent again for a while, and the
// transfers still under way with them end now instead of each being refused in turn. Credentials
// that went through forget an earlier refusal.
void TransportWorker::rememberRefusal(const CurlTransfer& transfer, const Result<QByteArray>& result)
{
    const bool refused = transfer.credentialsRefused(result);
    if (!refused && (m_refused.isEmpty() || !result.ok()))
        return;
    const QByteArray key = CurlTransfer::credentialsKey(transfer.proxy());
    if (key.isEmpty())
        return;
    if (!refused) {
        m_refused.remove(key);
        return;
    }
    m_refused.insert(key, refusalNow() + kRefusedFor);
    std::vector<CurlTransfer*> alike;
    for (const auto& [id, other] : m_running) {
        if (other.get() != &transfer && CurlTransfer::credentialsKey(other->proxy()) == key)
            alike.push_back(other.get());
    }
    for (CurlTransfer* other : alike)
        end(other, ResponseHead::proxyRefused());
}

// Only Basic can go with the first request; the other ways need the proxy's challenge anyway.
void TransportWorker::rememberProxyAuth(const CurlTransfer& transfer)
{
    const unsigned long asked = transfer.proxyAuthAsked();
    if (asked == 0)
        return;
    m_proxyAuth.insert(CurlTransfer::proxyKey(transfer.proxy()),
                       asked == CURLAUTH_BASIC ? CURLAUTH_BASIC : CURLAUTH_ANY);
}

void TransportWorker::endExpired()
{
    const auto now = CurlTransfer::Clock::now();
    std::vector<std::pair<CurlTransfer*, FetchError>> due;
    for (const auto& [id, transfer] : m_running) {
        if (std::optional<FetchError> error = transfer->expired(now))
            due.emplace_back(transfer.get(), *std::move(error));
    }
    for (auto& [transfer, error] : due)
        end(transfer, std::move(error));
}

// Until curl has work, a transfer falls due or the mailbox wakes the thread.
void TransportWorker::sleep()
{
    curl_waitfd woken{m_mailbox.wakeDescriptor(), CURL_WAIT_POLLIN, 0};
    m_curl->multi_poll(m_multi, &woken, 1, msUntilDue(), nullptr);
    if (woken.revents != 0)
        m_mailbox.drain();
}

void TransportWorker::end(CurlTransfer* transfer, Result<QByteArray> result)
{
    const quint64 id = transfer->id();
    if (transfer->handle())
        m_curl->multi_remove_handle(m_multi, transfer->handle());
    m_running.erase(id);
    m_deliver(id, std::move(result));
}

int TransportWorker::msUntilDue() const
{
    const auto now = CurlTransfer::Clock::now();
    auto soonest = now + std::chrono::milliseconds(kLongestWaitMs);
    for (const auto& [id, transfer] : m_running)
        soonest = std::min(soonest, transfer->nextExpiry());
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(soonest - now);
    return int(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}
