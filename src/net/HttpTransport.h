#pragma once
#include "CurlTransfer.h"
#include "FetchError.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;
struct CurlLibrary;
typedef void CURLM;

// What carries every request of the process, data feeds and images alike: one libcurl multi handle
// driven on a thread of its own. Requests are started and cancelled on the main thread and their
// results come back to it through its event loop. curl bounds a response head and ends a request on
// the wire at its deadline inside its own loop, so no host's answer can hold the thread, grow its
// memory or delay a request to another host.
class HttpTransport {
public:
    using Done = std::function<void(Result<QByteArray>)>;

    // The process's transport, made on first use on the main thread; nullptr once closed.
    static HttpTransport* shared();
    // Stops the thread (every transfer under way ends on the wire), refuses new requests, then
    // ends every request still waiting with FetchError::cancelled(), at once and in the order they
    // were started. For the time the application goes away, when the event loop will not run
    // again (Http::close).
    static void closeShared();
    static bool isClosed();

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
    struct Incoming {
        quint64 id;
        TransferSpec spec;
        CurlTransfer::Clock::time_point started;
    };

    HttpTransport();
    void run();
    void refuseAll(const QString& why);
    void wake();
    void add(Incoming incoming);
    void end(CurlTransfer* transfer, Result<QByteArray> result);
    int waitMs() const;
    void deliver(quint64 id, Result<QByteArray> result);
    std::optional<Done> take(quint64 id);
    std::vector<Done> stop();

    // Main thread.
    QObject* m_context = nullptr; // where results are delivered; its deletion drops those not yet delivered
    std::unordered_map<quint64, Done> m_waiting;
    quint64 m_nextId = 1;

    // Both threads: what wakes the transport's thread (an eventfd), and under m_mutex the rest.
    int m_wake = -1;
    std::mutex m_mutex;
    std::vector<Incoming> m_incoming;
    std::vector<quint64> m_dropped;
    bool m_stopping = false;

    // The transport's thread only; it loads libcurl itself, so the main thread never waits for it.
    const CurlLibrary* m_curl = nullptr;
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    std::unordered_map<quint64, std::unique_ptr<CurlTransfer>> m_running;
    std::thread m_thread;
};
