#pragma once
#include "CurlTransfer.h"
#include "FetchError.h"
#include "TransportMailbox.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct CurlLibrary;
typedef void CURLM;

// The transport's own thread: one curl multi handle that carries every transfer, the TLS sessions
// they share, and the loop that starts what the mailbox brings, drives curl, ends what is done or
// due and sleeps until the next of those. Everything here lives and runs on that thread.
class TransportWorker {
public:
    // Hands a transfer's result to the caller's thread; called on the transport's thread.
    using Deliver = std::function<void(quint64 id, Result<QByteArray> result)>;

    TransportWorker(TransportMailbox& mailbox, Deliver deliver);
    TransportWorker(const TransportWorker&) = delete;
    TransportWorker& operator=(const TransportWorker&) = delete;

    // The thread's whole life: loads and sets up libcurl, serves the mailbox until it says stop,
    // then ends every transfer still under way on the wire (nothing is delivered for those).
    void run();

private:
    bool setUp(QString* failure);
    void tearDown();
    // Without libcurl every request fails at once with the reason.
    void refuseAll(const QString& why);

    // The loop's steps; false from the first when the mailbox says stop.
    bool takeMail();
    void start(TransportMailbox::Incoming incoming);
    void drop(quint64 id);
    void perform();
    void endExpired();
    void sleep();
    void rememberProxyAuth(const CurlTransfer& transfer);
    std::optional<FetchError> refusedBefore(const std::optional<ProxyRoute>& proxy);
    void rememberRefusal(const CurlTransfer& transfer, const Result<QByteArray>& result);
    void end(CurlTransfer* transfer, Result<QByteArray> result);
    int msUntilDue() const;

    TransportMailbox& m_mailbox;
    Deliver m_deliver;
    const CurlLibrary* m_curl = nullptr;
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    std::unordered_map<quint64, std::unique_ptr<CurlTransfer>> m_running;
    // The ways (CURLAUTH_*) each proxy takes its password in, by CurlTransfer::proxyKey.
    QHash<QByteArray, unsigned long> m_proxyAuth;
    // Until when credentials a proxy refused are not sent to it again, by CurlTransfer::credentialsKey.
    QHash<QByteArray, CurlTransfer::Clock::time_point> m_refused;
};
