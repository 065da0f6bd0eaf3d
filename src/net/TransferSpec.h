#pragma once
#include "ProxyRoute.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// Everything one transfer needs, made on the caller's thread and handed over whole, so that the
// transport's thread shares nothing with it.
struct TransferSpec {
    using Clock = std::chrono::steady_clock;

    // A name the lookup has found, and where: the transfer connects there without asking again.
    struct KnownHost {
        QString host;
        quint16 port = 0;
        QList<QHostAddress> addresses;
    };

    QByteArray url;                // fully encoded, http or https
    QList<QByteArray> headerLines; // "Name: value", in the order they go out
    // When the request was asked for: its deadline counts from here, the lookups included.
    Clock::time_point asked = Clock::now();
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds deadline{60000};
    qint64 maxBytes = 0;
    // The proxy it goes through; none: straight to the host.
    std::optional<ProxyRoute> proxy;
    // PEM certificates trusted besides the system's; empty: the system's alone.
    QByteArray trustedCertificates;
    // The request's host and the proxy's, as looked up already; a name missing here (a redirect's
    // host) is looked up by curl.
    QList<KnownHost> known;

    // The instant the request ends by, however it is going.
    Clock::time_point due() const { return asked + deadline; }
};
