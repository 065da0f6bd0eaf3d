#include "HttpTransport.h"

#include "CurlLibrary.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

HttpTransport* instance = nullptr;
bool closed = false;

// Connections opened to one host at once, as browsers and Qt keep them; more requests wait their turn.
constexpr long kConnectionsPerHost = 6;
// The thread wakes at least this often when nothing else is due.
constexpr int kLongestWaitMs = 60000;

// Empties the eventfd once it has woken the thread.
void drain(int wake)
{
    eventfd_t count = 0;
    eventfd_read(wake, &count);
}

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
    for (Done& done : waiting)
        done(FetchError::cancelled());
}

HttpTransport::HttpTransport()
{
    m_context = new QObject(QCoreApplication::instance());
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

HttpTransport::~HttpTransport()
{
    stop();
    if (m_wake >= 0)
        ::close(m_wake);
}

void HttpTransport::wake()
{
    eventfd_write(m_wake, 1);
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
    wake();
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
    wake();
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
        wake();
        m_thread.join();
    }
    // Results the thread handed over but the event loop never delivered go with it.
    delete m_context;
    m_context = nullptr;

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
    QString failure;
    m_curl = CurlLibrary::load(&failure);
    if (!m_curl) {
        refuseAll(failure);
        return;
    }
    m_multi = m_curl->multi_init();
    m_curl->multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    // TLS sessions are resumed across requests, as connections are reused. Only this thread
    // touches the share, so it needs no locks.
    m_share = m_curl->share_init();
    m_curl->share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);

    for (;;) {
        std::vector<Incoming> incoming;
        std::vector<quint64> dropped;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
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
            m_curl->multi_remove_handle(m_multi, running->second->handle());
            m_running.erase(running);
        }

        int stillRunning = 0;
        m_curl->multi_perform(m_multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = m_curl->multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CurlTransfer* transfer = nullptr;
            m_curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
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

        curl_waitfd woken{m_wake, CURL_WAIT_POLLIN, 0};
        m_curl->multi_poll(m_multi, &woken, 1, waitMs(), nullptr);
        if (woken.revents != 0)
            drain(m_wake);
    }

    // Every transfer still under way ends here, and its connection with it.
    for (auto& [id, transfer] : m_running)
        m_curl->multi_remove_handle(m_multi, transfer->handle());
    m_running.clear();
    m_curl->multi_cleanup(std::exchange(m_multi, nullptr));
    m_curl->share_cleanup(std::exchange(m_share, nullptr));
    m_curl->global_cleanup();
}

// Without libcurl every request fails at once with the reason.
void HttpTransport::refuseAll(const QString& why)
{
    for (;;) {
        std::vector<Incoming> incoming;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            incoming.swap(m_incoming);
            m_dropped.clear();
        }
        for (const Incoming& each : incoming) {
            QMetaObject::invokeMethod(
                m_context,
                [this, id = each.id, why] {
                    deliver(id, FetchError::transport(QNetworkReply::UnknownNetworkError, why));
                },
                Qt::QueuedConnection);
        }
        pollfd woken{m_wake, POLLIN, 0};
        ::poll(&woken, 1, -1);
        drain(m_wake);
    }
}

void HttpTransport::add(Incoming incoming)
{
    auto transfer = std::make_unique<CurlTransfer>(*m_curl, incoming.id, std::move(incoming.spec),
                                                   incoming.started, m_share);
    CurlTransfer* added = transfer.get();
    m_running.emplace(incoming.id, std::move(transfer));
    if (!added->isReady() || m_curl->multi_add_handle(m_multi, added->handle()) != CURLM_OK)
        end(added, added->finish(CURLE_FAILED_INIT));
}

void HttpTransport::end(CurlTransfer* transfer, Result<QByteArray> result)
{
    const quint64 id = transfer->id();
    if (transfer->handle())
        m_curl->multi_remove_handle(m_multi, transfer->handle());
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
