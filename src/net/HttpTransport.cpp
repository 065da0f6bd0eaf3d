/*
 * Keeps a callback for each request under a number and pairs it with the result that comes back
 * from the worker thread. A request is reserved first, then launched into the mailbox or failed.
 * Results and failures return as queued calls on the context object and end in deliver, while
 * cancel and closeShared run callbacks directly. Whichever path takes the callback out of the
 * waiting table first ends the request, so the others find nothing. The table and the shared
 * instance have no lock and belong to the main thread.
 */
#include "HttpTransport.h"

#include "ApplicationEnd.h"
#include "TransportWorker.h"

#include <QCoreApplication>
#include <QObject>
#include <map>
#include <system_error>
#include <utility>

namespace {

HttpTransport* instance = nullptr;
bool closed = false;

} // namespace

HttpTransport* HttpTransport::shared()
{
    if (!instance && !closed) {
        ApplicationEnd::arrange(&HttpTransport::closeShared);
        instance = new HttpTransport;
    }
    return instance;
}

bool HttpTransport::isClosed()
{
    return closed;
}

void HttpTransport::reopenShared()
{
    closeShared();
    closed = false;
}

void HttpTransport::closeShared()
{
    // Both the flag and the pointer change before any callback runs, so a callback that asks for
    // the transport gets nullptr and cannot start a new one.
    closed = true;
    std::unique_ptr<HttpTransport> transport(std::exchange(instance, nullptr));
    if (!transport)
        return;
    std::vector<Done> waiting = transport->stop();
    transport.reset();
    for (Done& done : waiting)
        done(FetchError::cancelled());
}

HttpTransport::HttpTransport() : m_context(new QObject(QCoreApplication::instance()))
{
    // Results cross to the main thread as queued calls on the context; it is deleted only after
    // the thread has ended, so none can be posted to it afterwards.
    m_worker = std::make_unique<TransportWorker>(m_mailbox, [this](quint64 id, Result<QByteArray> result) {
        QMetaObject::invokeMethod(
            m_context, [this, id, result = std::move(result)]() mutable { deliver(id, std::move(result)); },
            Qt::QueuedConnection);
    });
    if (!m_mailbox.isOpen()) {
        m_unusable = QStringLiteral("The transport could not be set up: no descriptor to wake it with");
        return;
    }
    try {
        m_thread = std::thread([worker = m_worker.get()] { worker->run(); });
    } catch (const std::system_error&) {
        m_unusable = QStringLiteral("The transport could not be set up: no thread to run it on");
    }
}

HttpTransport::~HttpTransport()
{
    stop();
}

quint64 HttpTransport::reserve(Done done)
{
    // Numbers start at 1, which leaves 0 free for Http::send to mean that nothing was sent.
    const quint64 id = m_nextId++;
    m_waiting.emplace(id, std::move(done));
    return id;
}

void HttpTransport::launch(quint64 id, TransferSpec spec)
{
    // The request may have been cancelled while its proxy and host were being looked up.
    if (!m_waiting.contains(id))
        return;
    if (!m_unusable.isEmpty())
        fail(id, FetchError::transport(QNetworkReply::UnknownNetworkError, m_unusable));
    else
        m_mailbox.post({id, std::move(spec)});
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
    m_mailbox.drop(id);
    (*done)(FetchError::cancelled());
}

void HttpTransport::deliver(quint64 id, Result<QByteArray> result)
{
    // Nothing when it was cancelled meanwhile.
    if (std::optional<Done> done = take(id))
        (*done)(std::move(result));
}

std::optional<HttpTransport::Done> HttpTransport::take(quint64 id)
{
    const auto waiting = m_waiting.find(id);
    if (waiting == m_waiting.end())
        return std::nullopt;
    // Moved out and erased before the caller runs it, so a callback may itself reserve or cancel
    // requests.
    Done done = std::move(waiting->second);
    m_waiting.erase(waiting);
    return done;
}

std::vector<HttpTransport::Done> HttpTransport::stop()
{
    // False on a second call, as when the destructor follows closeShared, and when no thread was
    // started.
    if (m_thread.joinable()) {
        m_mailbox.stop();
        m_thread.join();
    }
    // Results the thread handed over but the event loop never delivered go with it.
    delete std::exchange(m_context, nullptr);

    // The waiting table is unordered; sorting by number restores the starting order, so 7, 3, 5
    // end as 3, 5, 7.
    const std::map<quint64, Done> inOrder(std::make_move_iterator(m_waiting.begin()),
                                          std::make_move_iterator(m_waiting.end()));
    m_waiting.clear();
    std::vector<Done> waiting;
    for (const auto& [id, done] : inOrder)
        waiting.push_back(done);
    return waiting;
}
