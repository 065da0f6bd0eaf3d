#include "ProxyRule.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace ProxyRule {

namespace {

// The first variable of the list that is not blank, trimmed; empty when none is.
QString firstSet(const Environment& environment, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QByteArray value = environment(name).trimmed();
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return {};
}

QString proxyVariable(const QString& scheme, const Environment& environment)
{
    if (scheme == u"http")
        return firstSet(environment, {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    if (scheme == u"https")
        return firstSet(environment,
                        {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy", "HTTP_PROXY"});
    return {};
}

// Any of them set: the environment decides, for the schemes it names no proxy for as well.
bool namesAnyProxy(const Environment& environment)
{
    return !firstSet(environment,
                     {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                .isEmpty();
}

bool asksForDiscovery(const QString& value)
{
    return value.startsWith(u"wpad://", Qt::CaseInsensitive) ||
           value.startsWith(u"pac+", Qt::CaseInsensitive);
}

bool isLocalHost(const QString& host, const QHostAddress& address)
{
    return host == u"localhost" || host.endsWith(u".localhost") || address.isLoopback();
}

// One no_proxy entry against the request's host, lowercase and without a trailing dot; address is
// that host when it is written as one.
bool entryCovers(QString entry, const QString& host, const QHostAddress& address)
{
    // Drop a port: after the brackets of an IPv6 address, or after the only colon (two or more
    // colons are an IPv6 address without brackets, which cannot carry one).
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        if (close < 0)
            return false;
        const QString after = entry.mid(close + 1);
        entry = entry.mid(1, close - 1);
        if (after.startsWith(u'/'))
            entry += after;
    } else if (entry.count(u':') == 1) {
        entry.truncate(entry.indexOf(u':'));
    }

    // Addresses and subnets cover addresses only: the host's name is not looked up.
    if (entry.contains(u'/')) {
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        return !subnet.first.isNull() && !address.isNull() && address.isInSubnet(subnet);
    }
    const QHostAddress entryAddress(entry);
    if (!entryAddress.isNull())
        return !address.isNull() && address.isEqual(entryAddress);
    if (!address.isNull())
        return false;

    entry = entry.toLower();
    if (entry.startsWith(u"*."))
        entry.remove(0, 2);
    else if (entry.startsWith(u'.'))
        entry.remove(0, 1);
    while (entry.endsWith(u'.'))
        entry.chop(1);
    if (entry.isEmpty())
        return false;
    return host == entry || host.endsWith(QLatin1Char('.') + entry);
}

bool noProxyCovers(const QString& host, const QHostAddress& address, const Environment& environment)
{
    QString list = firstSet(environment, {"no_proxy", "NO_PROXY"});
    const QStringList entries = list.replace(u',', u' ').simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry == u"*" || entryCovers(entry, host, address))
            return true;
    }
    return false;
}

std::optional<ProxyRoute::Kind> kindOf(const QString& scheme)
{
    using Kind = ProxyRoute::Kind;
    if (scheme == u"http")
        return Kind::http;
    if (scheme == u"https")
        return Kind::https;
    if (scheme == u"socks4")
        return Kind::socks4;
    if (scheme == u"socks4a")
        return Kind::socks4a;
    // "socks" is SOCKS5 here, not SOCKS4 as curl has it: the desktop's library writes socks:// for
    // the desktop's SOCKS setting and for a PAC file's SOCKS, which desktops speak SOCKS5 to, and
    // this one parser reads both those and the variables.
    if (scheme == u"socks5" || scheme == u"socks")
        return Kind::socks5;
    if (scheme == u"socks5h")
        return Kind::socks5h;
    return std::nullopt;
}

// Where what follows a scheme starts: after "scheme://" when the value opens with a scheme's
// letters, else 0 (a "://" later on belongs to the credentials, as in "fan:pa://ss@proxy").
qsizetype afterScheme(const QString& written)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QRegularExpressionMatch match = scheme.match(written);
    return match.hasMatch() ? match.capturedLength() : 0;
}

// The value as written for an error text, without the password: everything between the first colon
// after the scheme and the last '@' goes, even where that takes more than the password (a
// password may hold an unescaped '/', ':' or '@').
QString withoutPassword(const QString& written)
{
    const qsizetype start = afterScheme(written);
    const qsizetype at = written.lastIndexOf(u'@');
    if (at < start)
        return written;
    const qsizetype colon = written.indexOf(u':', start);
    if (colon < 0 || colon > at)
        return written;
    return written.left(colon) + written.mid(at);
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

Decision parse(const QString& value)
{
    const Unusable unusable{withoutPassword(value)};
    const QUrl proxy(afterScheme(value) > 0 ? value : QStringLiteral("http://") + value);
    if (!proxy.isValid())
        return unusable;
    const std::optional<ProxyRoute::Kind> kind = kindOf(proxy.scheme().toLower());
    const int port = proxy.port(ProxyRoute::defaultPort(kind.value_or(ProxyRoute::Kind::http)));
    if (!kind || proxy.host().isEmpty() || port <= 0 || port > 65535)
        return unusable;
    ProxyRoute route;
    route.kind = *kind;
    route.host = proxy.host();
    route.port = quint16(port);
    route.user = proxy.userName(QUrl::FullyDecoded);
    route.password = proxy.password(QUrl::FullyDecoded);
    // The transport hands credentials over in the proxy's address, where a control character is
    // refused (and curl would go round the proxy): such a proxy cannot be used.
    if (hasControlCharacter(route.user) || hasControlCharacter(route.password))
        return unusable;
    return route;
}

} // namespace

bool isLocal(const QUrl& url)
{
    QString host = url.host();
    while (host.endsWith(u'.'))
        host.chop(1);
    return isLocalHost(host, QHostAddress(host));
}

Environment processEnvironment()
{
    return [](const char* name) { return qgetenv(name); };
}

std::optional<Decision> fromEnvironment(const QUrl& url, const Environment& environment)
{
    const QString value = proxyVariable(url.scheme().toLower(), environment);
    if (asksForDiscovery(value) || (value.isEmpty() && !namesAnyProxy(environment)))
        return std::nullopt;
    if (value.isEmpty())
        return Direct{};

    QString host = url.host();
    while (host.endsWith(u'.'))
        host.chop(1);
    const QHostAddress address(host);
    if (isLocalHost(host, address) || noProxyCovers(host, address, environment))
        return Direct{};
    return parse(value);
}

Decision fromDesktop(const QStringList& answers)
{
    if (answers.isEmpty())
        return Direct{};
    const QString first = answers.first().trimmed();
    if (first.compare(u"direct://", Qt::CaseInsensitive) == 0)
        return Direct{};
    if (afterScheme(first) == 0)
        return Unusable{withoutPassword(first)};
    Decision decision = parse(first);
    // A SOCKS5 proxy of the desktop's is given the service's name, as desktop programs do: where
    // only the proxy resolves names, a lookup here would fail every request.
    if (auto* route = std::get_if<ProxyRoute>(&decision); route && route->kind == ProxyRoute::Kind::socks5)
        route->kind = ProxyRoute::Kind::socks5h;
    return decision;
}

} // namespace ProxyRule
