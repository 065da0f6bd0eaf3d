#pragma once
#include "ProxyRoute.h"

#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

// Reads the proxy for a request from the environment the way curl and wget read it.
//
// The variable: for http, http_proxy (lowercase only, as curl), then all_proxy, ALL_PROXY. For
// https, https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY, then http_proxy: as with the desktop's
// proxy library, http_proxy alone covers the https services too. The first that is not
// blank wins; none, or any other scheme, leaves it to the desktop's settings. So does automatic
// discovery (wpad://…, pac+…), which the desktop's library knows how to do.
//
// Direct, whatever the variable says: localhost, localhost.*, loopback addresses; and hosts that
// no_proxy (or NO_PROXY when no_proxy is blank) names. Its entries are split at commas and
// whitespace; `*` covers every host; a name covers itself and its subdomains (a leading `*.` or `.`
// and trailing dots are dropped, case does not matter); an address or a subnet (10.0.0.0/8,
// fd00::/8) covers addresses only, since nothing is looked up; a port in an entry is ignored.
//
// The value: without a scheme it is an HTTP proxy. http, https, socks4, socks4a, socks5, socks5h
// and socks (socks5, as curl) are spoken; a missing port is the kind's usual one; credentials are
// percent-decoded; a path is ignored. Anything else is Unusable.
namespace ProxyRule {

// A variable's value; empty when unset.
using Environment = std::function<QByteArray(const char* name)>;
Environment processEnvironment(); // qgetenv

struct Direct {
    friend bool operator==(const Direct&, const Direct&) = default;
};
// A proxy the settings name that the transport cannot speak: the request fails naming it, it never
// goes round it. The text is the value as written, less any password.
struct Unusable {
    QString proxy;
    friend bool operator==(const Unusable&, const Unusable&) = default;
};
using Decision = std::variant<Direct, ProxyRoute, Unusable>;

// localhost, localhost.* and loopback addresses: never through a proxy, whatever the settings say.
bool isLocal(const QUrl& url);

// nullopt: the environment names no proxy for this address (or asks for automatic discovery), so
// the desktop's settings decide.
std::optional<Decision> fromEnvironment(const QUrl& url, const Environment& environment);

} // namespace ProxyRule
