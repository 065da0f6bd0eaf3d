#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A proxy a request goes through, as the settings name it and in a kind the transport speaks.
struct ProxyRoute {
    enum class Kind { http, https, socks4, socks4a, socks5, socks5h };

    Kind kind = Kind::http;
    QString host; // a name or an address, as written
    quint16 port = 0;
    QString user; // empty: no credentials
    QString password;

    // The port a proxy of this kind listens on when none is written.
    static quint16 defaultPort(Kind kind)
    {
        switch (kind) {
        case Kind::http:
            return 80;
        case Kind::https:
            return 443;
        default:
            return 1080;
        }
    }
    // The proxy looks the request's own host up (for socks4 and socks5 we look it up ourselves).
    bool looksUpTarget() const { return kind != Kind::socks4 && kind != Kind::socks5; }

    friend bool operator==(const ProxyRoute&, const ProxyRoute&) = default;
};
