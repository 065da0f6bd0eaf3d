#pragma once
#include <QByteArray>
#include <QList>
#include <chrono>

// Everything one transfer needs, made on the caller's thread and handed over whole, so that the
// transport's thread shares nothing with it.
struct TransferSpec {
    using Clock = std::chrono::steady_clock;

    QByteArray url;                // fully encoded, http or https
    QList<QByteArray> headerLines; // "Name: value", in the order they go out
    // When the request was asked for: its deadline counts from here, the host lookup included.
    Clock::time_point asked = Clock::now();
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds deadline{60000};
    qint64 maxBytes = 0;
    // A curl proxy address ("http://host:port", "socks5h://host:port"); empty: straight to the host.
    QByteArray proxy;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    // PEM certificates trusted besides the system's; empty: the system's alone.
    QByteArray trustedCertificates;
    // "+host:port:address,address..." as looked up already; empty: curl looks the host up.
    QByteArray resolve;

    Clock::time_point due() const { return asked + deadline; }
};
