#pragma once
#include "FetchError.h"
#include "TransferSpec.h"
#include "TransportMailbox.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;
class TransportWorker;

// What carries every request of the process, data feeds and images alike. This is its front, on the
// caller's (main) thread: it numbers requests, keeps each one's callback, and delivers results
// through the main thread's event loop. The transfers themselves run on a thread of its own
// (TransportWorker), which the front reaches only through the mailbox. curl bounds a response head
// and ends a request on the wire at its deadline inside its own loop, so no host's answer can hold
// that thread, grow its memory or delay a request to another host.
class HttpTransport {
public:
    using Done = std::function<void(Result<QByteArray>)>;

    // The process's transport, made on first use together with its end: it closes as the
    // application's event loop ends, or as the application goes without one. nullptr once closed.
    static HttpTransport* shared();
    // Stops the thread (every transfer under way ends on the wire), refuses new requests, then
    // ends every request still waiting with FetchError::cancelled(), at once and in the order they
    // were started. For the time the application goes away, when the event loop will not run
    // again (Http::close).
    static void closeShared();
    static bool isClosed();
    // Tests: after closeShared(), requests may go out again.
    static void reopenShared();

    // A request whose transfer starts later (launch) or that fails before it goes out (fail).
    // done runs once: from the main thread's event loop with the transfer's result or the failure,
    // or at once from cancel().
    quint64 reserve(Done done);
    void launch(quint64 id, TransferSpec spec);
    void fail(quint64 id, FetchError error);
    // done runs at once with FetchError::cancelled(); a transfer under way ends on the wire right
    // after. Each of the three does nothing for a request that has already ended.
    void cancel(quint64 id);

    ~HttpTransport();

private:
    HttpTransport();
    void deliver(quint64 id, Result<QByteArray> result);
    std::optional<Done> take(quint64 id);
    std::vector<Done> stop();

    QObject* m_context = nullptr; // where results are delivered; its deletion drops those not yet delivered
    std::unordered_map<quint64, Done> m_waiting;
    quint64 m_nextId = 1;

    TransportMailbox m_mailbox;
    // Why nothing can be sent, when the transport could not be set up; empty otherwise.
    QString m_unusable;
    std::unique_ptr<TransportWorker> m_worker;
    std::thread m_thread;
};
