#pragma once
#include "FetchError.h"
#include "ResponseHead.h"
#include "TransferSpec.h"

#include <QByteArray>
#include <optional>

// As curl.h declares them, so that only the sources see curl.
typedef void CURL;
typedef void CURLSH;
struct curl_slist;
struct CurlLibrary;

// One request on the transport's thread: a curl easy handle with our limits and what it has
// received so far. Lives only on that thread.
class CurlTransfer {
public:
    using Clock = TransferSpec::Clock;

    // Redirects followed at most.
    static constexpr long kMaxRedirects = 50;

    // The deadline counts from when the request was asked for; the idle time-out only once a
    // connection is being opened or the request is on one, not while it waits for its turn.
    // proxyAuth: the ways (CURLAUTH_*) the proxy's password may be sent.
    CurlTransfer(const CurlLibrary& curl, quint64 id, TransferSpec spec, CURLSH* share,
                 unsigned long proxyAuth);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    quint64 id() const { return m_id; }
    CURL* handle() const { return m_handle; }
    // False when curl refused the settings; finish() then says why.
    bool isReady() const { return m_setupError == 0; }

    // When the idle time-out or the deadline next falls due.
    Clock::time_point nextExpiry() const;
    // The time-out error once the request has gone idle too long or outlived its deadline.
    std::optional<FetchError> expired(Clock::time_point now) const;
    // The request's result once curl is done with it (code is a CURLcode).
    Result<QByteArray> finish(int code);
    // The ways (CURLAUTH_*) the proxy last asked for the password in; 0 when it did not ask.
    unsigned long proxyAuthAsked() const;
    // The request ended with `result` because the proxy refused the credentials it sent, rather
    // than asking for them in a way this request did not try.
    bool credentialsRefused(const Result<QByteArray>& result) const;
    const std::optional<ProxyRoute>& proxy() const { return m_spec.proxy; }
    // "scheme://host:port" of a proxy, empty for none: what is remembered of a proxy goes by it.
    static QByteArray proxyKey(const std::optional<ProxyRoute>& proxy);
    // A proxy with the credentials sent to it (hashed), empty without either: what is remembered
    // of a refusal goes by it.
    static QByteArray credentialsKey(const std::optional<ProxyRoute>& proxy);

private:
    class Options;
    void setTarget(Options& options);
    void setLimits(Options& options);
    void setProxy(Options& options, unsigned long proxyAuth);
    void setTls(Options& options, CURLSH* share);
    void setCallbacks(Options& options);

    static int onSocket(void* self, int socket, int purpose);
    static int onConnected(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    bool takeBody(const char* data, size_t length);
    QByteArray effectiveUrl() const;
    FetchError transportError(int code) const;

    const CurlLibrary& m_curl;
    quint64 m_id;
    TransferSpec m_spec;
    CURL* m_handle = nullptr;
    curl_slist* m_headers = nullptr;
    curl_slist* m_resolve = nullptr;
    int m_setupError = 0;
    unsigned long m_proxyAuth = 0; // the ways the proxy's password may be sent in
    char m_errorText[256] = {};
    // When the request last heard from its connection; none while it waits for one.
    std::optional<Clock::time_point> m_lastByte;

    ResponseHead m_head;
    bool m_bodyTooLarge = false;
    QByteArray m_body;
};
