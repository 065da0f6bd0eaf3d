#pragma once
#include "ProxyRoute.h"

#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

// Which proxy a request goes through, as the environment or the desktop names it.
//
// The variables: for http, http_proxy, HTTP_PROXY, all_proxy, ALL_PROXY; for https, https_proxy,
// HTTPS_PROXY, all_proxy, ALL_PROXY, then http_proxy and HTTP_PROXY (as the desktop's library has
// it, a proxy for http covers https too). The first that is set and not blank wins: a variable set
// to blanks counts as not set. Once any of the six is set the environment decides alone, and a
// scheme none of them covers goes direct; the desktop decides only when none is set, or when the
// winner asks for automatic discovery (wpad://..., pac+...), which is the desktop's library's to do.
//
// Direct, whatever the variable says: localhost, names ending in .localhost, loopback addresses;
// and hosts that no_proxy (or NO_PROXY when no_proxy is blank) names. Its entries are split at
// commas and whitespace; `*` anywhere among them covers every host; a name covers itself and its
// subdomains (a leading `*.` or `.` and trailing dots are dropped, case does not matter); an
// address or a subnet (10.0.0.0/8, fd00::/8) covers addresses only, since nothing is looked up; an
// entry may carry a port, which is ignored: it covers the host on every port.
//
// A proxy, from a variable or from the desktop: without a scheme it is an HTTP proxy. http, https,
// socks4, socks4a, socks5, socks5h and socks (SOCKS5, see kindOf) are spoken; a missing port is
// the kind's usual one; credentials are percent-decoded, once, and sent as they then read; a path
// is ignored. Anything else, and credentials holding a control character, is Unusable: the request
// fails naming it, never going round it. The desktop's SOCKS5 proxies (socks://, socks5://) are
// given the service's name, as socks5h:// is; a variable's socks5:// has it looked up here, as curl
// does.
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

// localhost, *.localhost and loopback addresses: never through a proxy, whatever the settings say.
bool isLocal(const QUrl& url);

// nullopt: no proxy variable is set (or the one for this address asks for automatic discovery),
// so the desktop's settings decide.
std::optional<Decision> fromEnvironment(const QUrl& url, const Environment& environment);

// The desktop's answer for an address, as its proxy library writes it ("http://host:port",
// "socks4://host:port", "direct://", ...; the first is the one to use): the first answer decides.
// None is direct, as the library answers when it has no settings. SOCKS5 becomes socks5h.
Decision fromDesktop(const QStringList& answers);

} // namespace ProxyRule
