#pragma once
#include "FetchError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

// Judges the heads of one request's response as curl hands them over, line by line: which head is
// the answer (interim answers, redirects curl follows and a proxy asking for the password come
// before it), whether its status passes, whether the size it announces fits, and how much head a
// host may send in all. It sees only lines and what it is told, never a socket.
class ResponseHead {
public:
    // The heads of one request may hold this much at most, redirects and interim answers included;
    // a host that sends more is holding the request, not answering it.
    static constexpr qint64 kMaxBytes = 256 * 1024;

    // What the request allows and how it travels.
    struct Limits {
        qint64 maxBytes = 0;           // the largest body this kind of document may have
        bool proxied = false;          // it goes through a proxy
        bool proxyCredentials = false; // and has a user and password for it
    };

    explicit ResponseHead(Limits limits) : m_limits(limits) {}

    // One line as curl hands it over, line end included: a status line, a header line, or the
    // empty line that ends a head. `answered` gives the address the head answers (curl's effective
    // URL); it is asked only when a redirect is judged. False: the request ends here, with error().
    bool take(QByteArrayView line, const std::function<QByteArray()>& answered);
    // Body bytes arrived. False when they do not belong to an answer that passed; error() says why.
    bool takeBody();

    // The answer's head has ended and passed: what follows is its body.
    bool passed() const { return m_passed; }
    // The body's size as the answer announced it, when known before decoding; -1 otherwise.
    qint64 announced() const { return m_encoded ? -1 : m_length; }
    // Why the request ended here, once take() or takeBody() refused.
    const std::optional<FetchError>& error() const { return m_error; }
    // How a completed response whose last status is this ends: nullopt when it passes.
    std::optional<FetchError> judgeCompleted(int status) const;

    // Errors of their own.
    static FetchError tooLargeHead();
    static FetchError proxyRefused();

private:
    bool ended(const std::function<QByteArray()>& answered);
    bool refuse(FetchError error);
    FetchError refusal(int status) const;

    Limits m_limits;
    qint64 m_bytes = 0;
    bool m_passed = false;
    std::optional<FetchError> m_error;

    // The head being read; the status line after an empty line starts the next one.
    bool m_atStart = true;
    int m_status = 0;
    QByteArray m_location;
    qint64 m_length = -1;
    bool m_encoded = false; // a Content-Encoding other than identity
};
