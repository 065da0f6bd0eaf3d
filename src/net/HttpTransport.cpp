#include "HttpTransport.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <curl/curl.h>
#include <map>

namespace {

HttpTransport* instance = nullptr;
bool closed = false;

// Connections opened to one host at once, as browsers and Qt keep them; more requests wait their turn.
constexpr long kConnectionsPerHost = 6;
// The thread wakes at least this often when nothing else is due.
constexpr int kLongestWaitMs = 60000;

} // namespace

HttpTransport* HttpTransport::shared()
{
    if (!instance && !closed)
        instance = new HttpTransport;
    return instance;
}

bool HttpTransport::isClosed()
{
    return closed;
}

void HttpTransport::closeShared()
{
    closed = true;
    std::unique_ptr<HttpTransport> transport(std::exchange(instance, nullptr));
    if (!transport)
        return;
    std::vector<Done> waiting = transport->stop();
    transport.reset();
    curl_global_cleanup();
    for (Done& done : waiting)
        done(FetchError::cancelled());
}

HttpTransport::HttpTransport()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_context = new QObject(QCoreApplication::instance());
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    // TLS sessions are resumed across requests, as connections are reused. Only this thread
    // touches the share, so it needs no locks.
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    m_thread = std::thread([this] { run(); });
}

HttpTransport::~HttpTransport()
{
    stop();
}

quint64 HttpTransport::reserve(Done done)
{
    const quint64 id = m_nextId++;
    m_waiting.emplace(id, std::move(done));
    return id;
}

void HttpTransport::launch(quint64 id, TransferSpec spec)
{
    if (!m_waiting.contains(id))
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_incoming.push_back({id, std::move(spec), CurlTransfer::Clock::now()});
    }
    curl_multi_wakeup(m_multi);
}

std::optional<HttpTransport::Done> HttpTransport::take(quint64 id)
{
    const auto waiting = m_waiting.find(id);
    if (waiting == m_waiting.end())
        return std::nullopt;
    Done done = std::move(waiting->second);
    m_waiting.erase(waiting);
    return done;
}

void HttpTransport::fail(quint64 id, FetchError error)
{
    // From the event loop as any result, so that done never runs inside the call that sent it.
    QMetaObject::invokeMethod(
        m_context, [this, id, error = std::move(error)]() mutable { deliver(id, std::move(error)); },
        Qt::QueuedConnection);
}

void HttpTransport::cancel(quint64 id)
{
    std::optional<Done> done = take(id);
    if (!done)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_dropped.push_back(id);
    }
    curl_multi_wakeup(m_multi);
    (*done)(FetchError::cancelled());
}

void HttpTransport::deliver(quint64 id, Result<QByteArray> result)
{
    // Nothing when it was cancelled meanwhile.
    if (std::optional<Done> done = take(id))
        (*done)(std::move(result));
}

std::vector<HttpTransport::Done> HttpTransport::stop()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
    }
    // Results the thread handed over but the event loop never delivered go with it.
    delete m_context;
    m_context = nullptr;
    for (auto& [id, transfer] : m_running)
        curl_multi_remove_handle(m_multi, transfer->handle());
    m_running.clear();
    if (m_multi)
        curl_multi_cleanup(std::exchange(m_multi, nullptr));
    if (m_share)
        curl_share_cleanup(std::exchange(m_share, nullptr));

    const std::map<quint64, Done> inOrder(std::make_move_iterator(m_waiting.begin()),
                                          std::make_move_iterator(m_waiting.end()));
    m_waiting.clear();
    std::vector<Done> waiting;
    for (const auto& [id, done] : inOrder)
        waiting.push_back(done);
    return waiting;
}

void HttpTransport::run()
{
    for (;;) {
        std::vector<Incoming> incoming;
        std::vector<quint64> dropped;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            incoming.swap(m_incoming);
            dropped.swap(m_dropped);
        }
        for (Incoming& each : incoming)
            add(std::move(each));
        // Removing a transfer before it completes closes its connection.
        for (const quint64 id : dropped) {
            const auto running = m_running.find(id);
            if (running == m_running.end())
                continue;
            curl_multi_remove_handle(m_multi, running->second->handle());
            m_running.erase(running);
        }

        int stillRunning = 0;
        curl_multi_perform(m_multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CurlTransfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer)
                end(transfer, transfer->finish(message->data.result));
        }

        const auto now = CurlTransfer::Clock::now();
        std::vector<std::pair<CurlTransfer*, FetchError>> late;
        for (const auto& [id, transfer] : m_running) {
            if (std::optional<FetchError> error = transfer->expired(now))
                late.emplace_back(transfer.get(), *std::move(error));
        }
        for (auto& [transfer, error] : late)
            end(transfer, std::move(error));

        curl_multi_poll(m_multi, nullptr, 0, waitMs(), nullptr);
    }
}

void HttpTransport::add(Incoming incoming)
{
    auto transfer = std::make_unique<CurlTransfer>(incoming.id, std::move(incoming.spec), incoming.started, m_share);
    CurlTransfer* added = transfer.get();
    m_running.emplace(incoming.id, std::move(transfer));
    if (!added->isReady() || curl_multi_add_handle(m_multi, added->handle()) != CURLM_OK)
        end(added, added->finish(CURLE_FAILED_INIT));
}

void HttpTransport::end(CurlTransfer* transfer, Result<QByteArray> result)
{
    const quint64 id = transfer->id();
    if (transfer->handle())
        curl_multi_remove_handle(m_multi, transfer->handle());
    m_running.erase(id);
    QMetaObject::invokeMethod(
        m_context, [this, id, result = std::move(result)]() mutable { deliver(id, std::move(result)); },
        Qt::QueuedConnection);
}

int HttpTransport::waitMs() const
{
    const auto now = CurlTransfer::Clock::now();
    auto soonest = now + std::chrono::milliseconds(kLongestWaitMs);
    for (const auto& [id, transfer] : m_running)
        soonest = std::min(soonest, transfer->nextExpiry());
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(soonest - now);
    return int(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}
