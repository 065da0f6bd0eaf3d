#include "net/ProxyRule.h"
#include "support/QStringPrinter.h"

#include <QHash>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

void PrintTo(const ProxyRoute& route, std::ostream* out)
{
    static const char* const kinds[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    *out << kinds[int(route.kind)] << "://" << route.user.toStdString() << ':' << route.password.toStdString()
         << '@' << route.host.toStdString() << ':' << route.port;
}

namespace ProxyRule {
void PrintTo(const Direct&, std::ostream* out)
{
    *out << "Direct";
}
void PrintTo(const Unusable& unusable, std::ostream* out)
{
    *out << "Unusable " << unusable.proxy.toStdString();
}
} // namespace ProxyRule

namespace {

using ProxyRule::Decision;
using ProxyRule::Direct;
using ProxyRule::Unusable;
using Kind = ProxyRoute::Kind;
using Variables = QHash<QByteArray, QByteArray>;

struct Case {
    const char* name;
    Variables variables;
    const char* url;
    std::optional<Decision> expected;
};

ProxyRoute route(Kind kind, const char* host, quint16 port, const char* user = "", const char* password = "")
{
    return ProxyRoute{kind, QString::fromUtf8(host), port, QString::fromUtf8(user),
                      QString::fromUtf8(password)};
}

ProxyRoute httpProxy(const char* host, quint16 port = 3128)
{
    return route(Kind::http, host, port);
}

void expectDecisions(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variables variables = c.variables;
        const ProxyRule::Environment environment = [variables](const char* name) {
            return variables.value(name);
        };
        EXPECT_EQ(ProxyRule::fromEnvironment(QUrl(QString::fromUtf8(c.url)), environment), c.expected);
    }
}

const char* const kHttp = "http://scores.test/apis/site/v2";
const char* const kHttps = "https://scores.test/apis/site/v2";

} // namespace

TEST(ProxyRule, ReadsTheProxyVariablesForTheScheme)
{
    const Variables everything{
        {"http_proxy", "http-proxy.test:3128"},   {"HTTP_PROXY", "upper-http.test:3128"},
        {"https_proxy", "https-proxy.test:3128"}, {"HTTPS_PROXY", "upper-https.test:3128"},
        {"all_proxy", "all-proxy.test:3128"},     {"ALL_PROXY", "upper-all.test:3128"}};
    expectDecisions({
        {"nothing set, http", {}, kHttp, std::nullopt},
        {"nothing set, https", {}, kHttps, std::nullopt},
        {"http: http_proxy first", everything, kHttp, httpProxy("http-proxy.test")},
        {"http: a blank http_proxy falls to all_proxy",
         {{"http_proxy", " \t\n"},
          {"all_proxy", "all-proxy.test:3128"},
          {"ALL_PROXY", "upper-all.test:3128"}},
         kHttp,
         httpProxy("all-proxy.test")},
        {"http: ALL_PROXY last", {{"ALL_PROXY", "upper-all.test:3128"}}, kHttp, httpProxy("upper-all.test")},
        {"http: HTTP_PROXY where http_proxy is not set",
         {{"HTTP_PROXY", "upper-http.test:3128"}, {"all_proxy", "all-proxy.test:3128"}},
         kHttp,
         httpProxy("upper-http.test")},
        {"http: HTTP_PROXY where http_proxy is blank",
         {{"http_proxy", ""}, {"HTTP_PROXY", "socks4://upper-http.test:1"}},
         kHttp,
         route(Kind::socks4, "upper-http.test", 1)},
        {"http: HTTP_PROXY asking for discovery",
         {{"HTTP_PROXY", "pac+http://config.corp/p.pac"}},
         kHttp,
         std::nullopt},
        {"http: https_proxy alone sends it direct",
         {{"https_proxy", "https-proxy.test:3128"}},
         kHttp,
         Direct{}},
        {"https: https_proxy first", everything, kHttps, httpProxy("https-proxy.test")},
        {"https: then HTTPS_PROXY",
         {{"HTTPS_PROXY", "upper-https.test:3128"},
          {"all_proxy", "all-proxy.test:3128"},
          {"http_proxy", "http-proxy.test:3128"}},
         kHttps,
         httpProxy("upper-https.test")},
        {"https: then all_proxy",
         {{"all_proxy", "all-proxy.test:3128"},
          {"ALL_PROXY", "upper-all.test:3128"},
          {"http_proxy", "http-proxy.test:3128"}},
         kHttps,
         httpProxy("all-proxy.test")},
        {"https: then ALL_PROXY",
         {{"ALL_PROXY", "upper-all.test:3128"}, {"http_proxy", "http-proxy.test:3128"}},
         kHttps,
         httpProxy("upper-all.test")},
        {"https: http_proxy alone covers it",
         {{"http_proxy", "http-proxy.test:3128"}},
         kHttps,
         httpProxy("http-proxy.test")},
        {"https: then http_proxy before HTTP_PROXY",
         {{"http_proxy", "http-proxy.test:3128"}, {"HTTP_PROXY", "upper-http.test:3128"}},
         kHttps,
         httpProxy("http-proxy.test")},
        {"https: HTTP_PROXY last",
         {{"HTTP_PROXY", "upper-http.test:3128"}},
         kHttps,
         httpProxy("upper-http.test")},
        {"no_proxy is read for HTTP_PROXY too",
         {{"HTTP_PROXY", "socks4://upper-http.test:1"}, {"no_proxy", "*"}},
         kHttp,
         Direct{}},
        {"an unusable HTTP_PROXY fails as the lower-case one does",
         {{"HTTP_PROXY", "gopher://fan:s3cret@upper-http.test"}},
         kHttp,
         Unusable{QStringLiteral("gopher://fan@upper-http.test")}},
        {"no_proxy alone leaves it to the desktop", {{"no_proxy", "*"}}, kHttp, std::nullopt},
        {"blank variables leave it to the desktop",
         {{"http_proxy", " "}, {"ALL_PROXY", ""}},
         kHttps,
         std::nullopt},
        {"another scheme goes direct once any is set", everything, "ftp://scores.test/", Direct{}},
        {"the value is trimmed",
         {{"http_proxy", "  http://proxy.corp:3128 \n"}},
         kHttp,
         httpProxy("proxy.corp")},
        {"wpad in any case asks for discovery",
         {{"http_proxy", "WPAD://wpad.corp/wpad.dat"}},
         kHttp,
         std::nullopt},
        {"pac+ asks for discovery, before a later variable",
         {{"https_proxy", "pac+http://config.corp/proxy.pac"}, {"all_proxy", "all-proxy.test:3128"}},
         kHttps,
         std::nullopt},
    });
}

TEST(ProxyRule, ParsesTheProxyTheVariableNames)
{
    const std::vector<std::pair<const char*, ProxyRoute>> values{
        {"10.0.0.1:3128", httpProxy("10.0.0.1", 3128)},
        {"proxy.corp:8080", httpProxy("proxy.corp", 8080)},
        {"proxy.corp", httpProxy("proxy.corp", 80)},
        {"http://proxy.corp/", httpProxy("proxy.corp", 80)},
        {"http://proxy.corp:8080/ignored/path", httpProxy("proxy.corp", 8080)},
        {"http://[fd00::5]:3128", httpProxy("fd00::5", 3128)},
        {"https://proxy.corp", route(Kind::https, "proxy.corp", 443)},
        {"HTTPS://proxy.corp:8443", route(Kind::https, "proxy.corp", 8443)},
        {"socks5h://proxy.corp", route(Kind::socks5h, "proxy.corp", 1080)},
        {"socks5://proxy.corp:9050", route(Kind::socks5, "proxy.corp", 9050)},
        {"socks://proxy.corp", route(Kind::socks5, "proxy.corp", 1080)},
        {"socks4a://proxy.corp", route(Kind::socks4a, "proxy.corp", 1080)},
        {"socks4://proxy.corp", route(Kind::socks4, "proxy.corp", 1080)},
        {"http://sc%40rer:p%3As%2Fs%20@proxy.corp:3128",
         route(Kind::http, "proxy.corp", 3128, "sc@rer", "p:s/s ")},
        {"http://fan:Summer%252024@proxy.corp:3128",
         route(Kind::http, "proxy.corp", 3128, "fan", "Summer%2024")},
        {"socks5://fan:p%C3%A4ss@proxy.corp", route(Kind::socks5, "proxy.corp", 1080, "fan", "p\xC3\xA4ss")},
        {"scorer:s3cret@proxy.corp:3128", route(Kind::http, "proxy.corp", 3128, "scorer", "s3cret")},
        {"socks5h://scorer@proxy.corp", route(Kind::socks5h, "proxy.corp", 1080, "scorer")},
    };
    std::vector<Case> cases;
    for (const auto& [value, expected] : values)
        cases.push_back({value, {{"http_proxy", value}}, kHttp, expected});
    expectDecisions(cases);
}

TEST(ProxyRule, GoesDirectToLocalHostsAndToThoseNoProxyNames)
{
    const auto via = [](const char* noProxy) {
        return Variables{{"http_proxy", "proxy.corp:3128"}, {"no_proxy", noProxy}};
    };
    const Variables proxyOnly{{"http_proxy", "proxy.corp:3128"}};
    const ProxyRoute proxy = httpProxy("proxy.corp");
    expectDecisions({
        {"localhost", proxyOnly, "http://localhost:8080/", Direct{}},
        {"a name under .localhost", proxyOnly, "http://Scores.LocalHost./", Direct{}},
        {"a name that merely starts with localhost.", proxyOnly, "http://localhost.scores.test:8080/", proxy},
        {"localhost.localdomain is a name like any", proxyOnly, "http://localhost.localdomain/", proxy},
        {"127.0.0.1", proxyOnly, "http://127.0.0.1:8080/", Direct{}},
        {"anywhere in 127/8", proxyOnly, "http://127.8.9.10/", Direct{}},
        {"[::1]", proxyOnly, "http://[::1]:8080/", Direct{}},
        {"a name that merely starts like localhost", proxyOnly, "http://localhostile.test/", proxy},
        {"a local host goes direct even past an unusable proxy",
         {{"http_proxy", "ftp://proxy.corp"}},
         "http://localhost/",
         Direct{}},

        {"* covers every host", via("*"), kHttp, Direct{}},
        {"* as one entry of several", via("other.test, *"), "http://10.1.2.3/", Direct{}},
        {"exact name among commas and whitespace", via(" other.test ,, \t scores.test\n"), kHttp, Direct{}},
        {"a name covers its subdomains", via("scores.test"), "http://site.scores.test/", Direct{}},
        {"a leading dot covers subdomains", via(".scores.test"), "http://site.scores.test/", Direct{}},
        {"a leading dot covers the name itself", via(".scores.test"), kHttp, Direct{}},
        {"a leading *. covers the name itself", via("*.scores.test"), kHttp, Direct{}},
        {"case and trailing dots do not matter", via("SCORES.Test."), "http://Site.Scores.TEST./", Direct{}},
        {"not the tail of another label", via("scores.test"), "http://myscores.test/", proxy},
        {"a subdomain does not cover its parent", via("site.scores.test"), kHttp, proxy},
        {"an entry with a port compares its host", via("scores.test:8080"), kHttp, Direct{}},
        {"no_proxy goes direct even past an unusable proxy",
         {{"http_proxy", "ftp://proxy.corp"}, {"no_proxy", "scores.test"}},
         kHttp,
         Direct{}},
        {"NO_PROXY when no_proxy is blank",
         {{"http_proxy", "proxy.corp:3128"}, {"no_proxy", " "}, {"NO_PROXY", "scores.test"}},
         kHttp,
         Direct{}},
        {"no_proxy before NO_PROXY",
         {{"http_proxy", "proxy.corp:3128"}, {"no_proxy", "other.test"}, {"NO_PROXY", "scores.test"}},
         kHttp,
         proxy},

        {"an address matches itself", via("10.1.2.3"), "http://10.1.2.3/", Direct{}},
        {"an address matches no other", via("10.1.2.3"), "http://10.1.2.30/", proxy},
        {"an address with a port", via("10.1.2.3:8080"), "http://10.1.2.3/", Direct{}},
        {"an address is not matched by a name's tail", via("*.2.3"), "http://10.1.2.3/", proxy},
        {"IPv6 with brackets", via("[fd00::1]"), "http://[fd00::1]/", Direct{}},
        {"IPv6 with brackets and a port", via("[fd00::1]:8080"), "http://[fd00::1]/", Direct{}},
        {"IPv6 without brackets, written longer", via("fd00:0:0:0::1"), "http://[fd00::1]/", Direct{}},
        {"IPv4 subnet, inside", via("10.0.0.0/8"), "http://10.200.1.1/", Direct{}},
        {"IPv4 subnet, outside", via("10.0.0.0/8"), "http://11.0.0.1/", proxy},
        {"IPv6 subnet, inside", via("fd00::/8"), "http://[fd12::1]/", Direct{}},
        {"IPv6 subnet, outside", via("fd00::/8"), "http://[fe80::1]/", proxy},
        {"IPv6 subnet with brackets", via("[fd00::]/8"), "http://[fd12::1]/", Direct{}},
        {"a subnet never covers a name, nothing is looked up", via("0.0.0.0/0"), kHttp, proxy},
    });
}

TEST(ProxyRule, NamesAnUnusableProxyWithoutItsPassword)
{
    const std::vector<std::pair<const char*, const char*>> values{
        {"ftp://scorer:s3cret@proxy.corp:2121", "ftp://scorer@proxy.corp:2121"},
        {"not a proxy", "not a proxy"},
        {"http://scorer:s3cret@proxy.corp:99999", "http://scorer@proxy.corp:99999"},
        {"scorer:s3cret@proxy.corp:0", "scorer@proxy.corp:0"},
        {"http://:3128", "http://:3128"},
        {"socks5://scorer:s3cret@", "socks5://scorer@"},
        {"gopher://scorer:pa/ss@w0rd@proxy.corp", "gopher://scorer@proxy.corp"},
        // No scheme: the "://" is the password's.
        {"fan:pa://ss@proxy.corp:3128", "fan@proxy.corp:3128"},
        {"fan:pa://ss@", "fan@"},
        {"http://fan:pa://ss@proxy.corp:99999", "http://fan@proxy.corp:99999"},
        // A control character cannot be sent, in the password or the user name.
        {"http://fan:s3%0Acret@proxy.corp:3128", "http://fan@proxy.corp:3128"},
        {"socks5h://f%09n:s3cret@proxy.corp", "socks5h://f%09n@proxy.corp"},
        {"http://fan:s3%7Fcret@proxy.corp:3128", "http://fan@proxy.corp:3128"},
    };
    std::vector<Case> cases;
    for (const auto& [value, shown] : values)
        cases.push_back({value, {{"https_proxy", value}}, kHttps, Unusable{QString::fromUtf8(shown)}});
    expectDecisions(cases);
}

TEST(ProxyRule, ReadsTheDesktopsAnswersAsTheVariablesAre)
{
    const auto answers = [](std::initializer_list<const char*> written) {
        QStringList list;
        for (const char* each : written)
            list.append(QString::fromUtf8(each));
        return list;
    };
    const std::vector<std::pair<QStringList, Decision>> cases{
        {answers({"http://proxy.corp:3128"}), httpProxy("proxy.corp", 3128)},
        {answers({"https://proxy.corp:3129"}), route(Kind::https, "proxy.corp", 3129)},
        {answers({"socks4://proxy.corp:1081"}), route(Kind::socks4, "proxy.corp", 1081)},
        {answers({"socks4a://proxy.corp"}), route(Kind::socks4a, "proxy.corp", 1080)},
        // SOCKS5 as the desktop sets it is given the service's name.
        {answers({"socks5://proxy.corp:9050"}), route(Kind::socks5h, "proxy.corp", 9050)},
        {answers({"socks5h://proxy.corp"}), route(Kind::socks5h, "proxy.corp", 1080)},
        {answers({"socks://proxy.corp:1082"}), route(Kind::socks5h, "proxy.corp", 1082)},
        {answers({"socks://fan:s3cret@proxy.corp"}),
         route(Kind::socks5h, "proxy.corp", 1080, "fan", "s3cret")},
        {answers({"http://fan:s3cret@proxy.corp:3128"}),
         route(Kind::http, "proxy.corp", 3128, "fan", "s3cret")},
        // Credentials come percent-encoded and are decoded once.
        {answers({"http://f%40n:Summer%252024%3A%2F@proxy.corp:3128"}),
         route(Kind::http, "proxy.corp", 3128, "f@n", "Summer%2024:/")},
        {answers({"http://fan:a%09b@proxy.corp:3128"}),
         Unusable{QStringLiteral("http://fan@proxy.corp:3128")}},
        {answers({"direct://"}), Direct{}},
        {answers({"DIRECT://"}), Direct{}},
        {answers({}), Direct{}},
        // The first answer decides: a fallback after it is never gone to instead.
        {answers({"http://proxy.corp:3128", "direct://"}), httpProxy("proxy.corp", 3128)},
        {answers({"direct://", "http://proxy.corp:3128"}), Direct{}},
        {answers({"ftp://fan:s3cret@proxy.corp:21", "direct://"}),
         Unusable{QStringLiteral("ftp://fan@proxy.corp:21")}},
        {answers({"garbage"}), Unusable{QStringLiteral("garbage")}},
        {answers({"proxy.corp:3128"}), Unusable{QStringLiteral("proxy.corp:3128")}},
        {answers({"wpad://"}), Unusable{QStringLiteral("wpad://")}},
        {answers({"http://:3128"}), Unusable{QStringLiteral("http://:3128")}},
    };
    for (const auto& [written, expected] : cases) {
        SCOPED_TRACE(written.join(u' ').toStdString());
        EXPECT_EQ(ProxyRule::fromDesktop(written), expected);
    }
}
