#pragma once
#include "FetchError.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <optional>

// As curl.h declares them, so that only the sources see curl.
typedef void CURL;
typedef void CURLSH;
struct curl_slist;
struct CurlLibrary;

// Everything one transfer needs from the main thread, copied so that the transport's thread
// shares nothing with it.
struct TransferSpec {
    QByteArray url;                // fully encoded, http or https
    QList<QByteArray> headerLines; // "Name: value", in the order they go out
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds deadline{60000};
    qint64 maxBytes = 0;
    // A curl proxy address ("http://host:port", "socks5h://host:port"); empty: straight to the host.
    QByteArray proxy;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    // PEM certificates trusted besides the system's; empty: the system's alone.
    QByteArray trustedCertificates;
    // "host:port:address,address..." as looked up already; empty: curl looks the host up.
    QByteArray resolve;
};

// One request on the transport's thread: a curl easy handle with our limits and what it has
// received so far. Lives only on that thread.
class CurlTransfer {
public:
    using Clock = std::chrono::steady_clock;

    // The response head of one request may hold this much at most, redirects and interim answers
    // included; a host that sends more is holding the request, not answering it.
    static constexpr qint64 kMaxHeadBytes = 256 * 1024;
    // Redirects followed at most (the limit requests had before).
    static constexpr long kMaxRedirects = 50;

    CurlTransfer(const CurlLibrary& curl, quint64 id, TransferSpec spec, Clock::time_point started,
                 CURLSH* share);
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

private:
    // Why we ended the transfer from inside a callback.
    enum class Stop { none, status, tooLarge, headTooLarge, insecureRedirect };

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    bool takeHeaderLine(const QByteArray& line);
    bool headEnded();
    bool takeBody(const char* data, size_t length);
    bool redirectIsLessSafe() const;
    FetchError transportError(int code) const;

    const CurlLibrary& m_curl;
    quint64 m_id;
    TransferSpec m_spec;
    CURL* m_handle = nullptr;
    curl_slist* m_headers = nullptr;
    curl_slist* m_resolve = nullptr;
    int m_setupError = 0;
    char m_errorText[256] = {};
    Clock::time_point m_started;
    Clock::time_point m_lastByte;

    // The response whose head is being read (a redirect or an interim answer starts another).
    int m_status = 0;
    QByteArray m_location;
    bool m_encoded = false; // Content-Encoding other than identity
    qint64 m_headBytes = 0;

    Stop m_stop = Stop::none;
    QByteArray m_body;
};
