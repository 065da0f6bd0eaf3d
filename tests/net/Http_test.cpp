#include "fake-espn/FakeEspnServer.h"
#include "net/CancellableRequest.h"
#include "net/HostLookup.h"
#include "net/Http.h"
#include "net/ServiceAddress.h"
#include "net/TestHooks.h"
#include "support/EnvironmentOverride.h"
#include "support/ProcessMemory.h"
#include "support/Wait.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <zlib.h>

namespace {

using Response = FakeEspnServer::Response;
using namespace std::chrono_literals;

Result<QByteArray> fetch(const QUrl& url, Http::Options options = {})
{
    return QCoro::waitFor(Http::get(url, std::move(options)));
}

// A gzip body of `mebibytes` MiB of zeros, about a thousandth of that on the wire: one MiB
// deflated and flushed so that it stands alone, repeated.
QByteArray gzippedZeros(qint64 mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(64 * 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = uInt(block.size());
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(block.size() - qsizetype(stream.avail_out));
    QByteArray tail(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(tail.data());
    stream.avail_out = uInt(tail.size());
    deflate(&stream, Z_FINISH);
    tail.resize(tail.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);

    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    for (qint64 i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, blockCrc, z_off_t(zeros.size()));
    const quint32 length = quint32(mebibytes << 20); // modulo 2^32, as gzip keeps it
    QByteArray out = QByteArray::fromHex("1f8b0800000000000203");
    out += block.repeated(mebibytes) + tail;
    for (const quint32 word : {quint32(crc), length}) {
        for (int shift = 0; shift < 32; shift += 8)
            out += char((word >> shift) & 0xff);
    }
    return out;
}

// A port on 127.0.0.1 that refuses connections: bound, so that no other test program can take it
// while this one runs, and never listening.
class RefusingPort {
public:
    RefusingPort()
    {
        m_socket.setProxy(QNetworkProxy::NoProxy); // whatever proxy the test has set
        m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
    }
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()) << server.errorString().toStdString(); }
    void TearDown() override
    {
        Http::setRequestObserver(nullptr);
        Http::setTimeoutOverride(std::nullopt);
        // A test that closed the transport leaves it open for the next one in this process.
        if (Http::isClosing())
            Http::reopen();
    }

    QUrl url(const QString& path) const { return QUrl(server.baseUrl().toString() + path); }

    FakeEspnServer server;
};

} // namespace

TEST_F(HttpTest, StatusDecidesBeforeTheBodyIsRead)
{
    struct Case {
        int status;
        QByteArray body;
        bool passes;
    };
    const Case cases[] = {
        {200, R"({"events":[]})", true},
        {204, "", true},
        {299, "{}", true},
        {300, R"({"choices":[]})", false},
        {304, "", false},
        {404, R"({"code":404,"message":"Not Found"})", false},
        {500, "<html>oops</html>", false},
    };
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/status/%1").arg(c.status);
        server.route(path, Response::withStatus(c.status, c.body));
        const Result<QByteArray> result = fetch(url(path));
        ASSERT_EQ(result.ok(), c.passes) << c.status;
        if (c.passes) {
            EXPECT_EQ(result.value(), c.body) << c.status;
        } else {
            EXPECT_EQ(result.error().kind, FetchError::Kind::http) << c.status;
            EXPECT_EQ(result.error().status, c.status);
            EXPECT_TRUE(result.error().isClientError());
            EXPECT_EQ(result.error().description(), QStringLiteral("请求失败（HTTP %1）").arg(c.status));
        }
    }
    EXPECT_EQ(FetchError::http(404).description(), QStringLiteral("请求失败（HTTP 404）"));
    EXPECT_EQ(FetchError::badURL().description(), QStringLiteral("接口地址无效"));
    EXPECT_EQ(FetchError::badPayload().description(), QStringLiteral("数据格式异常"));
}

TEST_F(HttpTest, InterimAnswersComeFirstAndOnlyTheAnswerIsJudged)
{
    const QByteArray body = R"({"events":[]})";
    const std::pair<const char*, QList<int>> passing[] = {
        {"100 Continue", {100}},          {"102 Processing", {102}},
        {"103 Early Hints", {103}},       {"104, a code of no name", {104}},
        {"199, the last of them", {199}}, {"several", {100, 102, 103, 104, 103}},
    };
    for (const auto& [name, interim] : passing) {
        Response answer = Response::json(body);
        answer.interim = interim;
        server.route("/interim", answer);
        const Result<QByteArray> result = fetch(url("/interim"));
        ASSERT_TRUE(result.ok()) << name << ": " << result.error().description().toStdString();
        EXPECT_EQ(result.value(), body) << name;
    }

    // A switch of protocols nobody asked for is no interim answer.
    Response switched = Response::json(body);
    switched.interim = {101};
    server.route("/interim", switched);
    const Result<QByteArray> refused = fetch(url("/interim"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, FetchError::Kind::http);
    EXPECT_EQ(refused.error().status, 101);

    // Each interim head counts against the head's limit: a storm of them is a head without end.
    Response storm = Response::json(body);
    storm.interim = QList<int>(5000, 103);
    server.route("/interim", storm);
    const Result<QByteArray> stormed = fetch(url("/interim"));
    ASSERT_FALSE(stormed.ok());
    EXPECT_EQ(stormed.error().network, QNetworkReply::ProtocolFailure) << stormed.error().text.toStdString();
}

TEST_F(HttpTest, ASuccessfulBodyIsHandedOnUnchangedEvenWhenItIsNotJson)
{
    const QByteArray body("<html>\x01\xff not json</html>", 25);
    server.route("/html", Response::withStatus(200, body));
    const Result<QByteArray> result = fetch(url("/html"));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), body);
}

TEST_F(HttpTest, AResponseThatIsNotHttpHasNoStatusTest)
{
    const Result<QByteArray> result = fetch(QUrl("data:application/json,%7B%7D"));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), "{}");
}

TEST_F(HttpTest, AStalledServerEndsInATransportErrorWhileTheEventLoopRuns)
{
    server.route("/stall", Response::stalled());
    std::optional<int> timeout;
    Http::setRequestObserver([&](const Http::Request& request) { timeout = request.transferTimeout(); });

    bool ticked = false;
    QTimer::singleShot(20ms, [&] { ticked = true; });
    std::optional<Result<QByteArray>> result;
    bool tickedBeforeResult = false;
    // The idle time-out also covers connecting and sending: a second leaves a busy machine room to
    // get the request to the server before it runs out.
    auto task = Http::get(url("/stall"), Http::Options{1000ms, false}).then([&](Result<QByteArray> r) {
        tickedBeforeResult = ticked;
        result = std::move(r);
    });
    EXPECT_FALSE(result.has_value()); // the call returned without waiting for the answer
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));

    EXPECT_EQ(timeout, 1000);
    EXPECT_TRUE(tickedBeforeResult);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().kind, FetchError::Kind::transport);
    EXPECT_FALSE(result->error().isClientError());
    EXPECT_EQ(result->error().network, QNetworkReply::TimeoutError) << result->error().network;
    EXPECT_FALSE(result->error().description().isEmpty());
    // The server, on this thread, may read the request only after the client has let go of it; it
    // was sent once.
    EXPECT_TRUE(waitUntil([&] { return !server.requests("/stall").isEmpty(); }));
    EXPECT_EQ(server.requests("/stall").size(), 1);
}

TEST_F(HttpTest, ATricklingServerIsCutOffAtTheDeadline)
{
    // One byte every 40 ms keeps the idle time-out of 300 ms from ever firing; the body would
    // take 40 seconds, far past this test's own patience.
    server.route("/trickle", Response::trickled(QByteArray(1000, ' '), 40));
    std::optional<Result<QByteArray>> result;
    auto task = Http::get(url("/trickle"), Http::Options{300ms, false}).then([&](Result<QByteArray> r) {
        result = std::move(r);
    });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000)) << "the request never ended";
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().kind, FetchError::Kind::transport);
    EXPECT_EQ(result->error().network, QNetworkReply::TimeoutError);
    EXPECT_EQ(Http::deadline(300ms), 600ms);
    // The client let go of the connection.
    EXPECT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
}

TEST_F(HttpTest, WhatEndsAfterTheStatusLineIsAFailureToo)
{
    const QByteArray body(4000, 'x');
    struct Case {
        const char* name;
        Response response;
        qint64 maxBytes;
        bool passes;
        QNetworkReply::NetworkError error; // when it fails
    };
    Response idle = Response::trickled(body, 2000); // the head, then nothing for 2 s
    const Case cases[] = {
        {"exactly at the cap", Response::json(body), 4000, true, QNetworkReply::NoError},
        {"one byte over the cap", Response::json(body + "y"), 4000, false,
         QNetworkReply::UnknownContentError},
        {"far over the cap", Response::json(QByteArray(3 * 1024 * 1024, 'z')), 4000, false,
         QNetworkReply::UnknownContentError},
        {"closed before the announced length", Response::cut(body, 1000), 1 << 20, false,
         QNetworkReply::RemoteHostClosedError},
        {"closed right after the head", Response::cut(body, 0), 1 << 20, false,
         QNetworkReply::RemoteHostClosedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/body", c.response);
        const Result<QByteArray> result = fetch(url("/body"), Http::Options{5s, false, c.maxBytes});
        ASSERT_EQ(result.ok(), c.passes);
        if (c.passes) {
            EXPECT_EQ(result.value(), body);
        } else {
            EXPECT_EQ(result.error().kind, FetchError::Kind::transport);
            EXPECT_EQ(result.error().network, c.error);
        }
    }

    // An idle time-out in the middle of the body: the status was 200, the answer is not whole.
    server.route("/body", idle);
    const Result<QByteArray> stalled = fetch(url("/body"), Http::Options{200ms, false});
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error().kind, FetchError::Kind::transport);
}

TEST_F(HttpTest, TheCapCountsDecodedBytesSoAPackedBombStopsThere)
{
    FakeEspnServer::Response small = Response::json(gzippedZeros(1));
    small.headers = {{"Content-Encoding", "gzip"}};
    server.route("/packed", small);
    // A mebibyte of zeros, a kilobyte on the wire: decoded, and measured decoded.
    const Result<QByteArray> whole = fetch(url("/packed"), Http::Options{5s, false, 1 << 20});
    ASSERT_TRUE(whole.ok()) << whole.error().text.toStdString();
    EXPECT_EQ(whole.value(), QByteArray(1 << 20, '\0'));
    const Result<QByteArray> over = fetch(url("/packed"), Http::Options{5s, false, (1 << 20) - 1});
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().network, QNetworkReply::UnknownContentError);

    // Four gibibytes packed into four megabytes stop at the largest cap of any feed (16 MB),
    // without the rest ever being unpacked or kept.
    FakeEspnServer::Response bomb = Response::json(gzippedZeros(4096));
    bomb.headers = {{"Content-Encoding", "gzip"}};
    server.route("/bomb", bomb);
    const qint64 before = ProcessMemory::residentKiB();
    ProcessMemory::resetPeak();
    constexpr std::chrono::milliseconds idle = 30s;
    QElapsedTimer clock;
    clock.start();
    const Result<QByteArray> burst = fetch(url("/bomb"), Http::Options{idle, false, 16 * 1024 * 1024});
    const qint64 tookMs = clock.elapsed();
    ASSERT_FALSE(burst.ok());
    EXPECT_EQ(burst.error().network, QNetworkReply::UnknownContentError);
    // It stopped there. A client that read on would take the whole bomb from the server or be
    // ended by its deadline (a minute); one that stopped reading but held on would end with a
    // time-out, not the cap's error.
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    const QList<FakeEspnServer::Request> sent = server.requests("/bomb");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().outcome, FakeEspnServer::Outcome::ClientClosed);
    EXPECT_LT(tookMs, Http::deadline(idle).count());
    if (ProcessMemory::tellsGrowth()) {
        EXPECT_LT(ProcessMemory::peakKiB() - before, 64 * 1024);
    }
}

TEST_F(HttpTest, RedirectsAreFollowedFiftyTimesAtMostAndOnlyToHttpOrHttps)
{
    server.route("/h", Response::json("{}"));
    for (const int status : {301, 302, 303, 307, 308}) {
        Response moved = Response::withStatus(status, "moved, not the answer");
        moved.headers = {{"Location", "/h"}};
        server.route("/moved", moved);
        const Result<QByteArray> result = fetch(url("/moved"));
        ASSERT_TRUE(result.ok()) << status << ": " << result.error().text.toStdString();
        EXPECT_EQ(result.value(), "{}") << status;
    }

    // /r/0 leads to /r/1 and so on; /r/<hops> answers.
    int hops = 0;
    server.setFallback([&hops](const FakeEspnServer::Request& request) {
        const int step = request.path.section('/', 2).toInt();
        if (step >= hops)
            return Response::json(R"({"end":true})");
        Response next = Response::withStatus(302);
        next.headers = {{"Location", "/r/" + QByteArray::number(step + 1)}};
        return next;
    });
    hops = 50;
    const Result<QByteArray> fifty = fetch(url("/r/0"));
    ASSERT_TRUE(fifty.ok()) << fifty.error().text.toStdString();
    EXPECT_EQ(fifty.value(), R"({"end":true})");
    hops = 51;
    const Result<QByteArray> tooMany = fetch(url("/r/0"));
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error().network, QNetworkReply::TooManyRedirectsError);

    // Nowhere but http and https.
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:application/json,%7B%7D"}) {
        Response away = Response::withStatus(302);
        away.headers = {{"Location", target}};
        server.route("/away", away);
        const Result<QByteArray> result = fetch(url("/away"));
        ASSERT_FALSE(result.ok()) << target;
        EXPECT_EQ(result.error().kind, FetchError::Kind::transport) << target;
    }
}

TEST_F(HttpTest, RequestsTakeTheProxyQtChoosesAndNoOther)
{
    const auto restore =
        qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); });
    server.setFallback([](const FakeEspnServer::Request&) { return Response::json("{}"); });

    // The proxy gets the whole address and looks the name up itself.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port()));
    const Result<QByteArray> proxied = fetch(QUrl("http://scorelark-proxied.invalid/apis/x?y=1"));
    ASSERT_TRUE(proxied.ok()) << proxied.error().text.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "http://scorelark-proxied.invalid/apis/x?y=1");

    // Where Qt chooses none, the environment's proxy is not taken behind its back.
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closed.port());
    const EnvironmentOverride lower("http_proxy", nowhere);
    const EnvironmentOverride all("ALL_PROXY", nowhere);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    server.resetStats();
    const Result<QByteArray> direct = fetch(url("/apis/x"));
    ASSERT_TRUE(direct.ok()) << direct.error().text.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/apis/x");
}

TEST_F(HttpTest, AProxyAskingForThePasswordGetsItAndNoProxyVariableGoesRoundIt)
{
    const auto restore =
        qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); });
    // One scripted proxy: it asks for the password before anything else, tunnels included, and
    // answers what it is asked for itself.
    const QByteArray password = "Basic " + QByteArray("fan:s3cret").toBase64();
    server.setFallback([password](const FakeEspnServer::Request& request) {
        if (request.header("Proxy-Authorization") == password)
            return Response::json(R"({"through":"proxy"})");
        Response ask = Response::withStatus(407, R"({"message":"who are you"})");
        ask.headers = {{"Proxy-Authenticate", R"(Basic realm="scores")"}};
        return ask;
    });
    auto useProxy = [this](const QString& user, const QString& secret) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port(), user, secret));
    };

    struct Case {
        const char* name;
        const char* address;
        QString user;
        QString secret;
        bool passes;
    };
    const Case cases[] = {
        {"the password on plain http", "http://scores.test/apis/x", "fan", "s3cret", true},
        {"a wrong password on plain http", "http://scores.test/apis/x", "fan", "wrong", false},
        {"a wrong password for a tunnel", "https://scores.test/apis/x", "fan", "wrong", false},
        {"no password at all", "http://scores.test/apis/x", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useProxy(c.user, c.secret);
        server.resetStats();
        const Result<QByteArray> result = fetch(QUrl(QString::fromLatin1(c.address)));
        ASSERT_EQ(result.ok(), c.passes) << result.error().text.toStdString();
        if (c.passes) {
            EXPECT_EQ(result.value(), R"({"through":"proxy"})");
            ASSERT_FALSE(server.requests().isEmpty());
            EXPECT_EQ(server.requests().last().target, c.address);
        } else {
            EXPECT_EQ(result.error().kind, FetchError::Kind::transport);
            EXPECT_EQ(result.error().network, QNetworkReply::ProxyAuthenticationRequiredError)
                << result.error().text.toStdString();
        }
    }

    // The proxy named its way of asking: the next request carries the password at once.
    useProxy(QStringLiteral("fan"), QStringLiteral("s3cret"));
    ASSERT_TRUE(fetch(QUrl(QStringLiteral("http://scores.test/apis/x"))).ok());
    server.resetStats();
    const Result<QByteArray> again = fetch(QUrl(QStringLiteral("http://scores.test/apis/y")));
    ASSERT_TRUE(again.ok()) << again.error().text.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Proxy-Authorization"), password);

    // Qt chose the proxy: no_proxy in the environment does not send the request round it.
    const EnvironmentOverride lower("no_proxy", QByteArray("scores.test"));
    const EnvironmentOverride upper("NO_PROXY", QByteArray("scores.test"));
    useProxy(QStringLiteral("fan"), QStringLiteral("s3cret"));
    const Result<QByteArray> proxied = fetch(QUrl(QStringLiteral("http://scores.test/apis/x")));
    ASSERT_TRUE(proxied.ok()) << proxied.error().text.toStdString();
    EXPECT_EQ(proxied.value(), R"({"through":"proxy"})");
}

TEST_F(HttpTest, TheEnvironmentsProxyIsReadByOneRuleAndNeverGoneRound)
{
    // As the program runs: Qt's system configuration, so the environment decides.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    HostLookup::setResolver([](const QByteArray& name) {
        return name == "scores-env.test" ? QList<QHostAddress>{QHostAddress::LocalHost}
                                         : QList<QHostAddress>();
    });
    const auto restore = qScopeGuard([] {
        HostLookup::setResolver(nullptr);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    });
    server.setFallback([](const FakeEspnServer::Request&) { return Response::json("{}"); });
    const QString address = QStringLiteral("http://scores-env.test:%1/apis/x").arg(server.port());
    const QByteArray port = QByteArray::number(server.port());
    const EnvironmentOverride unsetNo("NO_PROXY", std::nullopt);
    const EnvironmentOverride unsetAll("all_proxy", std::nullopt);
    const EnvironmentOverride unsetAllUpper("ALL_PROXY", std::nullopt);

    struct Case {
        const char* name;
        QByteArray proxy;
        std::optional<QByteArray> noProxy;
        const char* target; // what the server is asked for; nullptr: the request fails naming the proxy
    };
    const QByteArray target = address.toLatin1();
    const Case cases[] = {
        {"written without a scheme", "127.0.0.1:" + port, std::nullopt, target.constData()},
        {"no_proxy '*'", "127.0.0.1:" + port, QByteArray("*"), "/apis/x"},
        {"no_proxy naming the parent domain", "127.0.0.1:" + port, QByteArray(".test"), "/apis/x"},
        {"a proxy it cannot speak", "ftp://fan:s3cret@127.0.0.1:21", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentOverride proxy("http_proxy", c.proxy);
        const EnvironmentOverride noProxy("no_proxy", c.noProxy);
        server.resetStats();
        const Result<QByteArray> result = fetch(QUrl(address), Http::Options{5s, false});
        if (c.target) {
            ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests().first().target, c.target);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().network, QNetworkReply::UnknownProxyError);
            EXPECT_TRUE(result.error().text.contains(QStringLiteral("ftp://fan@127.0.0.1:21")))
                << result.error().text.toStdString();
            EXPECT_FALSE(result.error().text.contains(QStringLiteral("s3cret")));
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }

    // HTTP_PROXY where http_proxy is not set, read by the same rule: a SOCKS4 proxy that is not
    // there fails the request, which never reaches the service; no_proxy '*' sends it direct.
    const EnvironmentOverride lower("http_proxy", std::nullopt);
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const EnvironmentOverride upper("HTTP_PROXY", "socks4://127.0.0.1:" + QByteArray::number(closed.port()));
    server.resetStats();
    const Result<QByteArray> refused = fetch(QUrl(address), Http::Options{5s, false});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().network, QNetworkReply::ProxyConnectionRefusedError)
        << refused.error().text.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
    const EnvironmentOverride everyHost("no_proxy", QByteArray("*"));
    const Result<QByteArray> direct = fetch(QUrl(address), Http::Options{5s, false});
    ASSERT_TRUE(direct.ok()) << direct.error().text.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/apis/x");
}

// A SOCKS5 proxy on 127.0.0.1 that takes only a user name and password, and refuses every one it
// is sent; it counts them.
class RefusingSocks5 : public QObject {
public:
    RefusingSocks5()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto seen = std::make_shared<Seen>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, seen] { serve(socket, *seen); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int passwordsSent() const { return m_passwords; }
    // The user name and password of each greeting, as they arrived.
    const QList<std::pair<QByteArray, QByteArray>>& credentials() const { return m_credentials; }

private:
    struct Seen {
        QByteArray bytes;
        bool greeted = false;
    };

    void serve(QTcpSocket* socket, Seen& seen)
    {
        QByteArray& bytes = seen.bytes;
        bytes += socket->readAll();
        // The greeting: version, how many ways, the ways; user name and password is the one taken.
        if (!seen.greeted) {
            if (bytes.size() < 2 || bytes.size() < 2 + quint8(bytes[1]))
                return;
            bytes.remove(0, 2 + quint8(bytes[1]));
            seen.greeted = true;
            socket->write(QByteArray::fromHex("0502"));
        }
        // Version 1, the user name and the password, each after its length.
        if (bytes.size() < 2 || bytes.size() < 3 + quint8(bytes[1]))
            return;
        const int passwordLength = quint8(bytes[2 + quint8(bytes[1])]);
        if (bytes.size() < 3 + quint8(bytes[1]) + passwordLength)
            return;
        ++m_passwords;
        m_credentials.append(
            {bytes.mid(2, quint8(bytes[1])), bytes.mid(3 + quint8(bytes[1]), passwordLength)});
        socket->write(QByteArray::fromHex("0101"));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_passwords = 0;
    QList<std::pair<QByteArray, QByteArray>> m_credentials;
};

TEST_F(HttpTest, CredentialsAProxyRefusedAreNotSentAgainForAWhile)
{
    // A transport of its own: nothing learnt of an earlier test's proxy on the same port.
    Http::reopen();
    const auto restore =
        qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); });
    const QUrl plain(QStringLiteral("http://scores.test/apis/x"));
    const QUrl tunnel(QStringLiteral("https://scores.test/apis/x"));
    auto expectRefused = [](const Result<QByteArray>& result) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().network, QNetworkReply::ProxyAuthenticationRequiredError)
            << result.error().text.toStdString();
    };

    // An HTTP proxy that refuses every password, asking for it in one way or the other (Digest
    // first: once it has asked for Basic alone, Basic goes with the first request).
    struct Case {
        const char* scheme;
        QByteArray challenge;
    };
    const Case cases[] = {
        {"Digest", R"(Digest realm="scores", nonce="f00d", qop="auth", algorithm=MD5)"},
        {"Basic", R"(Basic realm="scores")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        server.setFallback([c](const FakeEspnServer::Request&) {
            Response ask = Response::withStatus(407, R"({"message":"who are you"})");
            ask.headers = {{"Proxy-Authenticate", c.challenge}};
            return ask;
        });
        auto useProxy = [this, &c](const char* secret) {
            QNetworkProxy::setApplicationProxy(QNetworkProxy(
                QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("fan"),
                QString::fromLatin1(c.scheme) + QString::fromLatin1(secret)));
        };
        auto passwordsSent = [this, &c] {
            const auto requests = server.requests();
            return std::count_if(requests.begin(), requests.end(), [&c](const auto& request) {
                return request.header("Proxy-Authorization").startsWith(c.scheme);
            });
        };

        useProxy("-wrong");
        server.resetStats();
        expectRefused(fetch(plain));
        EXPECT_EQ(passwordsSent(), 1);

        // Refused: neither another request nor a tunnel sends it again.
        server.resetStats();
        expectRefused(fetch(plain));
        expectRefused(fetch(tunnel));
        EXPECT_TRUE(server.requests().isEmpty());

        // Other credentials go to the proxy.
        useProxy("-other");
        expectRefused(fetch(plain));
        EXPECT_EQ(passwordsSent(), 1);

        // Once the while has passed, the first ones are tried again, once.
        Http::skipRefusalTime(61s);
        useProxy("-wrong");
        server.resetStats();
        expectRefused(fetch(tunnel));
        EXPECT_EQ(passwordsSent(), 1);
        expectRefused(fetch(plain));
        EXPECT_EQ(passwordsSent(), 1);
    }

    // The proxy now asks for Digest: Basic sent at once is not a refusal of the password, which
    // the next request sends the way asked for.
    server.setFallback([](const FakeEspnServer::Request&) {
        Response ask = Response::withStatus(407);
        ask.headers = {{"Proxy-Authenticate", R"(Digest realm="scores", nonce="f00d", qop="auth")"}};
        return ask;
    });
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                     server.port(), QStringLiteral("fan"),
                                                     QStringLiteral("changed")));
    server.resetStats();
    expectRefused(fetch(plain));
    expectRefused(fetch(plain));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].header("Proxy-Authorization").startsWith("Basic"));
    EXPECT_TRUE(requests[2].header("Proxy-Authorization").startsWith("Digest"));

    // A SOCKS5 proxy refusing the password.
    RefusingSocks5 socks;
    auto useSocks = [&socks](const char* secret) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy,
                                                         QStringLiteral("127.0.0.1"), socks.port(),
                                                         QStringLiteral("fan"), QString::fromLatin1(secret)));
    };
    useSocks("socks-wrong");
    expectRefused(fetch(plain));
    EXPECT_EQ(socks.passwordsSent(), 1);
    expectRefused(fetch(plain));
    expectRefused(fetch(tunnel));
    EXPECT_EQ(socks.passwordsSent(), 1);
    useSocks("socks-other");
    expectRefused(fetch(plain));
    EXPECT_EQ(socks.passwordsSent(), 2);
    Http::skipRefusalTime(61s);
    useSocks("socks-wrong");
    expectRefused(fetch(plain));
    EXPECT_EQ(socks.passwordsSent(), 3);
}

// The Digest answer a client that knows the password sends (RFC 7616, MD5 with qop "auth").
QByteArray digestResponse(const QByteArray& authorization, const QByteArray& password)
{
    std::map<QByteArray, QByteArray> fields;
    static const QRegularExpression field(QStringLiteral(R"re((\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*)))re"));
    for (auto it = field.globalMatch(QString::fromUtf8(authorization.mid(7))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        fields[m.captured(1).toUtf8()] = value.replace(QStringLiteral("\\\""), QStringLiteral("\"")).toUtf8();
    }
    const auto md5 = [](const QByteArray& text) {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    };
    const QByteArray ha1 = md5(fields["username"] + ':' + fields["realm"] + ':' + password);
    const QByteArray ha2 = md5("GET:" + fields["uri"]);
    const QByteArray expected = md5(ha1 + ':' + fields["nonce"] + ':' + fields["nc"] + ':' +
                                    fields["cnonce"] + ':' + fields["qop"] + ':' + ha2);
    return expected == fields["response"] ? fields["username"] : QByteArray();
}

TEST_F(HttpTest, AProxyReceivesTheCredentialsAsWrittenDecodedOnce)
{
    // A proxy's address is percent-encoded: the user name and password reach the proxy decoded once,
    // on every hop of a redirect as well, whatever they hold.
    Http::reopen();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    HostLookup::setResolver([](const QByteArray&) { return QList<QHostAddress>(); });
    const auto restore = qScopeGuard([] {
        HostLookup::setResolver(nullptr);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    });
    const EnvironmentOverride unsetNo("no_proxy", std::nullopt);
    const EnvironmentOverride unsetNoUpper("NO_PROXY", std::nullopt);
    const QByteArray port = QByteArray::number(server.port());

    struct Case {
        const char* written; // user:password as written in the proxy's address
        QByteArray user;     // what the proxy receives
        QByteArray password;
    };
    const Case cases[] = {
        {"fan:Summer%252024", "fan", "Summer%2024"},
        {"fan:a%2541", "fan", "a%41"},
        {"fan:%41%62c", "fan", "Abc"},
        {"fan:p%3Ass%3A", "fan", "p:ss:"},
        {"fan%40club.test:p%40ss", "fan@club.test", "p@ss"},
        {"fan:p%2Fs%2Fs", "fan", "p/s/s"},
        {"f%20an:p%20ss%20", "f an", "p ss "},
        {"f%C3%A4n:p%C3%A4ss%E2%82%AC", "f\xC3\xA4n", "p\xC3\xA4ss\xE2\x82\xAC"},
        {"f\xC3\xA4n:\xE5\xAF\x86\xE7\xA0\x81", "f\xC3\xA4n", "\xE5\xAF\x86\xE7\xA0\x81"},
        {"fan:100%", "fan", "100%"},
    };

    // A Basic proxy, which redirects the first request to another host.
    QList<QByteArray> basic;
    server.setFallback([&basic](const FakeEspnServer::Request& request) {
        const QByteArray authorization = request.header("Proxy-Authorization");
        if (!authorization.startsWith("Basic ")) {
            Response ask = Response::withStatus(407);
            ask.headers = {{"Proxy-Authenticate", R"(Basic realm="scores")"}};
            return ask;
        }
        basic.append(QByteArray::fromBase64(authorization.mid(6)));
        if (request.target.endsWith("/first")) {
            Response moved = Response::withStatus(302);
            moved.headers = {{"Location", "http://other-host.test/second"}};
            return moved;
        }
        return Response::json("{}");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const EnvironmentOverride proxy("http_proxy",
                                        "http://" + QByteArray(c.written) + "@127.0.0.1:" + port);
        basic.clear();
        const Result<QByteArray> result = fetch(QUrl(QStringLiteral("http://scores.test/first")));
        ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
        ASSERT_EQ(basic.size(), 2);
        const std::string expected = (c.user + ':' + c.password).toStdString();
        EXPECT_EQ(basic[0].toStdString(), expected);
        EXPECT_EQ(basic[1].toStdString(), expected) << "after the redirect";
    }

    // A Digest proxy takes the password only as the answer it computes (a new transport: this one
    // would send Basic at once to the proxy on this port).
    Http::reopen();
    server.setFallback([](const FakeEspnServer::Request& request) {
        const QByteArray authorization = request.header("Proxy-Authorization");
        if (authorization.startsWith("Digest ") &&
            !digestResponse(authorization, "Su:mm@er%24 \xC3\xA4").isEmpty())
            return Response::json(R"({"through":"proxy"})");
        Response ask = Response::withStatus(407);
        ask.headers = {
            {"Proxy-Authenticate", R"(Digest realm="scores", nonce="f00d", qop="auth", algorithm=MD5)"}};
        return ask;
    });
    {
        const EnvironmentOverride proxy("http_proxy",
                                        "http://fan:Su%3Amm%40er%2524%20%C3%A4@127.0.0.1:" + port);
        const Result<QByteArray> result = fetch(QUrl(QStringLiteral("http://scores.test/apis/x")));
        ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
        EXPECT_EQ(result.value(), R"({"through":"proxy"})");
    }

    // A SOCKS5 proxy reads them from its greeting.
    RefusingSocks5 socks;
    const EnvironmentOverride proxy("http_proxy", "socks5h://f%40n:s%2524%3A%2F%20%C3%A4@127.0.0.1:" +
                                                      QByteArray::number(socks.port()));
    const Result<QByteArray> refused = fetch(QUrl(QStringLiteral("http://scores.test/apis/x")));
    ASSERT_FALSE(refused.ok());
    ASSERT_EQ(socks.credentials().size(), 1);
    EXPECT_EQ(socks.credentials().first().first.toStdString(), "f@n");
    EXPECT_EQ(socks.credentials().first().second.toStdString(), "s%24:/ \xC3\xA4");
}

TEST_F(HttpTest, ALookupThatNeverAnswersEndsItsRequestAtTheDeadlineAndQuitDoesNotWaitForIt)
{
    auto gate = std::make_shared<std::promise<void>>();
    const std::shared_future<void> opened = gate->get_future().share();
    auto answered = std::make_shared<std::atomic<int>>(0);
    HostLookup::setResolver([opened, answered](const QByteArray&) {
        // Gives up after a minute: a quit that waits for it then fails the test instead of hanging it.
        opened.wait_for(1min);
        ++*answered;
        return QList<QHostAddress>();
    });
    // The lookup stays young however long the first request takes: the second one joins it.
    HostLookup::setClock([] { return qint64(1000); });
    const auto release = qScopeGuard([gate] {
        gate->set_value();
        HostLookup::setResolver(nullptr);
        HostLookup::setClock(nullptr);
    });
    // The short time-out is the first request's; the one left held keeps its own.
    const QUrl first(QStringLiteral("http://scores-unanswered.test/apis/x"));
    Http::setTimeoutOverride(300ms, [first](const QUrl& url) { return url == first; });
    const qint64 deadline = Http::deadline(300ms).count();
    const int before = HostLookup::lookupsStarted();

    QElapsedTimer clock;
    clock.start();
    std::optional<Result<QByteArray>> late;
    int answeredAtTheEnd = -1;
    auto lateTask = Http::get(first, Http::Options{}).then([&](Result<QByteArray> r) {
        answeredAtTheEnd = *answered;
        late = std::move(r);
    });
    ASSERT_TRUE(waitUntil([&] { return late.has_value(); }, 30000)) << "the request waited for the lookup";
    ASSERT_FALSE(late->ok());
    EXPECT_EQ(late->error().kind, FetchError::Kind::transport);
    EXPECT_EQ(late->error().network, QNetworkReply::TimeoutError);
    EXPECT_GE(clock.elapsed(), deadline - 50);
    // Its deadline ended it: the lookup had not answered.
    EXPECT_EQ(answeredAtTheEnd, 0);

    // The next request waits for the same lookup, and the quit waits for neither.
    std::optional<Result<QByteArray>> held;
    auto task = Http::get(QUrl(QStringLiteral("http://scores-unanswered.test/apis/y")), Http::Options{})
                    .then([&](Result<QByteArray> r) { held = std::move(r); });
    settle();
    EXPECT_FALSE(held.has_value());
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);
    Http::close();
    // close() returned while the lookup still hung, and the request waiting for it had ended.
    EXPECT_EQ(*answered, 0);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->error().network, QNetworkReply::OperationCanceledError);
}

TEST_F(HttpTest, ASlowProxyFactoryHoldsNeitherTheMainThreadNorTheRequestPastItsDeadline)
{
    // A proxy factory may look names up or fetch a script for a long time, as the desktop's
    // library does; Qt's seam stands in for it.
    class Slow : public QNetworkProxyFactory {
    public:
        Slow(std::shared_future<void> gate, std::atomic<int>* inside, std::atomic<int>* answered)
            : m_gate(gate), m_inside(inside), m_answered(answered)
        {
        }
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override
        {
            ++*m_inside;
            // Gives up after a minute: a main thread that waits for it then fails the test instead
            // of hanging it.
            m_gate.wait_for(1min);
            ++*m_answered;
            --*m_inside;
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        }

    private:
        std::shared_future<void> m_gate;
        std::atomic<int>* m_inside;
        std::atomic<int>* m_answered;
    };
    auto gate = std::make_shared<std::promise<void>>();
    std::atomic<int> inside = 0;
    std::atomic<int> answered = 0;
    QNetworkProxyFactory::setApplicationProxyFactory(
        new Slow(gate->get_future().share(), &inside, &answered));
    const auto restore = qScopeGuard([&] {
        gate->set_value();
        // Qt deletes the factory as the proxy is set: not while it is still being asked.
        waitUntil([&] { return inside == 0; }, 60000);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    });
    Http::setTimeoutOverride(300ms);
    const qint64 deadline = Http::deadline(300ms).count();

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20ms);
    QElapsedTimer clock;
    clock.start();
    std::optional<Result<QByteArray>> result;
    int answeredAtTheEnd = -1;
    int ticksAtTheEnd = -1;
    auto task = Http::get(QUrl(QStringLiteral("http://scores-slow-proxy.test/apis/x")), Http::Options{})
                    .then([&](Result<QByteArray> r) {
                        answeredAtTheEnd = answered;
                        ticksAtTheEnd = ticks;
                        result = std::move(r);
                    });
    // The call returned without waiting for the factory, or for the answer.
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30000)) << "the request waited for the factory";
    EXPECT_GE(clock.elapsed(), deadline - 50);
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().network, QNetworkReply::TimeoutError) << result->error().text.toStdString();
    // Its deadline ended it while the factory still held its thread, and the event loop ran
    // meanwhile.
    EXPECT_EQ(answeredAtTheEnd, 0);
    EXPECT_GE(ticksAtTheEnd, 1);
}

TEST_F(HttpTest, AProxyNamedByAHostIsLookedUpOnceForManyRequests)
{
    QStringList asked;
    std::mutex askedLock;
    HostLookup::setResolver([&](const QByteArray& name) {
        const std::lock_guard lock(askedLock);
        asked.append(QString::fromLatin1(name));
        return name == "proxy.scores.test" ? QList<QHostAddress>{QHostAddress::LocalHost}
                                           : QList<QHostAddress>();
    });
    const auto restore = qScopeGuard([] {
        HostLookup::setResolver(nullptr);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    });
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.scores.test"), server.port()));
    server.setFallback([](const FakeEspnServer::Request&) { return Response::json("{}"); });

    constexpr int kRequests = 8;
    std::vector<std::optional<Result<QByteArray>>> results(kRequests);
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < kRequests; ++i) {
        const QUrl target(QStringLiteral("http://site.scores.test/apis/x?i=%1").arg(i));
        tasks.push_back(Http::get(target, Http::Options{5s, false}).then([&results, i](Result<QByteArray> r) {
            results[size_t(i)] = std::move(r);
        }));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
        },
        20000));
    for (const auto& result : results)
        ASSERT_TRUE(result->ok()) << result->error().text.toStdString();
    EXPECT_EQ(server.requests().size(), kRequests);
    // The proxy's name, once; the request's own host is the proxy's to look up.
    const std::lock_guard lock(askedLock);
    EXPECT_EQ(asked, QStringList{QStringLiteral("proxy.scores.test")});
}

TEST_F(HttpTest, ARequestWaitingForAConnectionIsNotIdle)
{
    // Six requests hold a host's six connections, keeping their own time-out. Six more wait their
    // turn longer than their idle time-out, and are then answered at once, within their deadline
    // (twice the idle time-out, which leaves a busy machine a second and a half for the answers).
    constexpr std::chrono::milliseconds idle = 2000ms;
    server.route(QStringLiteral("/held"), Response::held("{}"));
    server.route(QStringLiteral("/queued"), Response::json("{}"));
    Http::setTimeoutOverride(idle, [](const QUrl& u) { return u.path() == QLatin1String("/queued"); });
    constexpr int kEach = 6;
    std::vector<std::optional<Result<QByteArray>>> results(2 * kEach);
    std::vector<QCoro::Task<>> tasks;
    auto start = [&](const QString& path, int i) {
        tasks.push_back(Http::get(url(path), Http::Options{}).then([&results, i](Result<QByteArray> r) {
            results[size_t(i)] = std::move(r);
        }));
    };
    for (int i = 0; i < kEach; ++i)
        start(QStringLiteral("/held"), i);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == kEach; }, 30000));
    QElapsedTimer clock;
    clock.start();
    for (int i = kEach; i < 2 * kEach; ++i)
        start(QStringLiteral("/queued"), i);
    auto queuedEnded = [&] {
        return std::any_of(results.begin() + kEach, results.end(),
                           [](const auto& r) { return r.has_value(); });
    };
    EXPECT_FALSE(waitUntil(queuedEnded, int(idle.count() * 5 / 4))) << "a request ended while it waited";
    EXPECT_EQ(server.releaseHeld(), kEach);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(results.begin(), results.end(), [](const auto& r) { return r.has_value(); });
        },
        30000));
    for (int i = 0; i < 2 * kEach; ++i)
        EXPECT_TRUE(results[size_t(i)]->ok()) << i << ": " << results[size_t(i)]->error().text.toStdString();
    EXPECT_GT(clock.elapsed(), idle.count()); // they did wait longer than the idle time-out
    EXPECT_EQ(server.requests(QStringLiteral("/queued")).size(), kEach);
    EXPECT_EQ(server.peakOpen(), kEach);
}

TEST_F(HttpTest, AtTheEndOfTheEventLoopEveryRequestEndsAndNothingWaitsForTheLoop)
{
    server.route("/held", Response::held("{}"));
    std::optional<Result<QByteArray>> result;
    auto task = CancellableRequest::get(url("/held"), 5s, 1 << 20, CancelToken::create())
                    .then([&](Result<QByteArray> r) { result = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

    // The loop ends; the application object stays, as it does while main finishes.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(Http::isClosing());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error().network, QNetworkReply::OperationCanceledError);
}

TEST_F(HttpTest, TheTimeoutOverrideShortensEveryRequest)
{
    std::optional<int> timeout;
    Http::setRequestObserver([&](const Http::Request& request) { timeout = request.transferTimeout(); });
    server.route("/h", Response::json("{}"));
    // Shorter than the request's own, and long enough for the answer on a busy machine.
    Http::setTimeoutOverride(5s);
    ASSERT_TRUE(fetch(url("/h"), Http::Options{120s, false}).ok());
    EXPECT_EQ(timeout, 5000);
    Http::setTimeoutOverride(std::nullopt);
    ASSERT_TRUE(fetch(url("/h"), Http::Options{120s, false}).ok());
    EXPECT_EQ(timeout, 120000);
}

TEST_F(HttpTest, ACancelledRequestIsAbortedAndACancelledTokenSendsNothing)
{
    server.route("/held", Response::held("{}"));
    const CancelToken cancel = CancelToken::create();
    std::optional<Result<QByteArray>> result;
    Http::Options options{5s, false};
    options.cancel = cancel;
    auto task = Http::get(url("/held"), options).then([&](Result<QByteArray> r) { result = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().network, QNetworkReply::OperationCanceledError);
    // Nothing is left running on either side.
    EXPECT_TRUE(waitUntil([&] { return server.openNow() == 0; }));

    server.resetStats();
    bool made = false;
    Http::setRequestObserver([&](const Http::Request&) { made = true; });
    const Result<QByteArray> again = fetch(url("/held"), options);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().network, QNetworkReply::OperationCanceledError);
    // The observer sees every request as it is made: none was, so no connection can come later.
    EXPECT_FALSE(made);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpTest, AtQuitEveryRequestEndsAtOnceAndNothingMoreIsSent)
{
    server.route("/held", Response::held("{}"));
    std::optional<Result<QByteArray>> result;
    auto task = Http::get(url("/held"), Http::Options{5s, false}).then([&](Result<QByteArray> r) {
        result = std::move(r);
    });
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

    // As the application goes away: the event loop will not run again, so the request ends inside
    // the call.
    Http::close();
    EXPECT_TRUE(Http::isClosing());
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().network, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(waitUntil([&] { return server.openNow() == 0; }));

    bool made = false;
    Http::setRequestObserver([&](const Http::Request&) { made = true; });
    const Result<QByteArray> later = fetch(url("/held"));
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.error().network, QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(made);
    EXPECT_EQ(server.requests("/held").size(), 1);
}

TEST_F(HttpTest, AResetConnectionIsATransportError)
{
    server.route("/reset", Response::resetConnection());
    const Result<QByteArray> result = fetch(url("/reset"), Http::Options{5s, false});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, FetchError::Kind::transport);
    EXPECT_FALSE(result.error().isClientError());
    EXPECT_NE(result.error().network, QNetworkReply::NoError);
    EXPECT_GE(server.requests("/reset").size(), 1);
}

TEST_F(HttpTest, ManyRequestsToAHostThatIsNotThereAllFailAtOnceWithTheirTransportError)
{
    // As a refresh sends them: months three at a time, the probe four at a time, and more than a
    // host's six connections at once. Each ends with its own transport error as soon as the lookup
    // or the connection fails, also those still waiting for a connection.
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const quint16 closedPort = closed.port();
    struct Case {
        const char* name;
        QString base;
        QNetworkReply::NetworkError error;
    };
    const Case cases[] = {
        {"a name that does not resolve", QStringLiteral("http://scorelark-offline.invalid"),
         QNetworkReply::HostNotFoundError},
        {"the same over https", QStringLiteral("https://scorelark-offline.invalid"),
         QNetworkReply::HostNotFoundError},
        {"a port that refuses", QStringLiteral("http://127.0.0.1:%1").arg(closedPort),
         QNetworkReply::ConnectionRefusedError},
    };
    // When the resolver answers, against when each request asks, varies from run to run; several
    // rounds give the orders a chance to show.
    constexpr int kRounds = 6;
    constexpr int kRequests = 24;
    Http::setTimeoutOverride(5s);
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            std::vector<std::optional<Result<QByteArray>>> results(kRequests);
            std::vector<QCoro::Task<>> tasks;
            for (int i = 0; i < kRequests; ++i) {
                const QUrl target(c.base +
                                  QStringLiteral("/apis/site/v2/sports/soccer/eng.1/scoreboard?i=%1").arg(i));
                tasks.push_back(Http::get(target, Http::Options{}).then([&results, i](Result<QByteArray> r) {
                    results[size_t(i)] = std::move(r);
                }));
            }
            ASSERT_TRUE(waitUntil(
                [&] {
                    return std::all_of(results.begin(), results.end(),
                                       [](const auto& r) { return r.has_value(); });
                },
                60000));
            for (int i = 0; i < kRequests; ++i) {
                const Result<QByteArray>& result = *results[size_t(i)];
                ASSERT_FALSE(result.ok()) << i;
                EXPECT_EQ(result.error().kind, FetchError::Kind::transport) << i;
                ASSERT_EQ(result.error().network, c.error) << i << ": " << result.error().text.toStdString();
                EXPECT_FALSE(result.error().text.isEmpty()) << i;
            }
        }
    }
}

TEST_F(HttpTest, AnInvalidUrlIsBadUrlAndNothingIsSent)
{
    bool observed = false;
    Http::setRequestObserver([&](const Http::Request&) { observed = true; });
    const QString base = server.baseUrl().toString();
    const QUrl cases[] = {
        QUrl(),
        Http::strictUrl(base + "/apis/site/v2/sports/soccer/eng 1/scoreboard"),
        Http::strictUrl(base + "/a%zz"),
        Http::strictUrl("/apis/site/v2/sports/soccer/eng.1/news"),
        Http::strictUrl("http:///no-host"),
    };
    for (const QUrl& u : cases) {
        const Result<QByteArray> result = fetch(u);
        ASSERT_FALSE(result.ok()) << u.toString().toStdString();
        EXPECT_EQ(result.error().kind, FetchError::Kind::badURL);
        EXPECT_EQ(result.error().description(), QStringLiteral("接口地址无效"));
    }
    // The observer sees every request as it is made: none was, so no connection can come later.
    EXPECT_FALSE(observed);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(server.peakOpen(), 0);
    // The strict builder still accepts a sound address.
    EXPECT_TRUE(Http::strictUrl(base + "/apis/site/v2/sports/soccer/eng.1/news").isValid());
}

TEST_F(HttpTest, OnlyOurTwoHeadersAndTheLanguageWhenAsked)
{
    server.route("/h", Response::json("{}"));
    for (const bool language : {false, true}) {
        QList<QByteArray> setByUs;
        Http::setRequestObserver([&](const Http::Request& request) { setByUs = request.rawHeaderList(); });
        server.resetStats();
        ASSERT_TRUE(fetch(url("/h"), Http::Options{5s, language}).ok());

        const QList<QByteArray> expectedOwn =
            language ? QList<QByteArray>{"User-Agent", "Accept", "Accept-Language"}
                     : QList<QByteArray>{"User-Agent", "Accept"};
        EXPECT_EQ(setByUs, expectedOwn) << language;

        const QList<FakeEspnServer::Request> seen = server.requests("/h");
        ASSERT_EQ(seen.size(), 1);
        const FakeEspnServer::Request& request = seen.first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("User-Agent"),
                  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                  "Version/18.0 Safari/605.1.15");
        EXPECT_EQ(request.header("Accept"), "application/json");
        if (language)
            EXPECT_EQ(request.header("Accept-Language"), "zh-CN,zh;q=0.9,en;q=0.8");
        else
            EXPECT_NE(request.header("Accept-Language"), "zh-CN,zh;q=0.9,en;q=0.8");

        // Besides ours, only what the HTTP stack adds by itself, each once.
        const QList<QByteArray> allowed = {
            "host",       "user-agent",    "accept", "accept-language", "accept-encoding",
            "connection", "cache-control", "pragma"};
        QList<QByteArray> names;
        for (const QByteArray& name : request.headerNames())
            names << name.toLower();
        for (const QByteArray& name : names) {
            EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
            EXPECT_EQ(names.count(name), 1) << name.toStdString();
        }
    }
}

TEST(ServiceAddress, OverridesAreTakenOnlyAsSchemeHostAndPort)
{
    struct Case {
        std::optional<QByteArray> value;
        std::optional<QString> accepted; // nullopt: the built-in address
    };
    const Case cases[] = {
        {QByteArray("http://127.0.0.1:8080"), QString("http://127.0.0.1:8080")},
        {QByteArray("http://127.0.0.1:8080/"), QString("http://127.0.0.1:8080")},
        {QByteArray("https://mirror.example"), QString("https://mirror.example")},
        {std::nullopt, std::nullopt},
        {QByteArray(""), std::nullopt},
        {QByteArray("http://127.0.0.1:8080/apis"), std::nullopt},
        {QByteArray("http://127.0.0.1:8080?x=1"), std::nullopt},
        {QByteArray("http://127.0.0.1:8080#top"), std::nullopt},
        {QByteArray("http://user@127.0.0.1:8080"), std::nullopt},
        {QByteArray("http://user:secret@127.0.0.1:8080"), std::nullopt},
        {QByteArray("ftp://127.0.0.1"), std::nullopt},
        {QByteArray("file:///etc"), std::nullopt},
        {QByteArray("javascript:alert(1)"), std::nullopt},
        {QByteArray("127.0.0.1:8080"), std::nullopt},
        {QByteArray("http://"), std::nullopt},
        {QByteArray("http://exa mple.com"), std::nullopt},
    };
    struct Service {
        const char* variable;
        QString (*address)();
        const char* builtIn;
    };
    const Service services[] = {
        {"SCORELARK_SITE_API", &ServiceAddress::siteApi, "https://site.api.espn.com"},
        {"SCORELARK_CORE_API", &ServiceAddress::coreApi, "https://sports.core.api.espn.com"},
    };
    for (const Service& service : services) {
        for (const Case& c : cases) {
            const EnvironmentOverride env(service.variable, c.value);
            EXPECT_EQ(service.address(), c.accepted.value_or(QString(service.builtIn)))
                << service.variable << "=" << c.value.value_or("(unset)").toStdString();
        }
    }
    // One variable never moves the other service.
    const EnvironmentOverride site("SCORELARK_SITE_API", QByteArray("http://127.0.0.1:8080"));
    const EnvironmentOverride core("SCORELARK_CORE_API", std::nullopt);
    EXPECT_EQ(ServiceAddress::coreApi(), "https://sports.core.api.espn.com");
}

TEST(ServiceAddress, PathSegmentsAreOnePlainPiece)
{
    const std::pair<QString, bool> cases[] = {
        {"359", true},
        {"eng.1", true},
        {"eng.league_cup", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a?b", false},
        {"a#b", false},
        {"a%2F", false},
        {"a b", false},
        {"a\tb", false},
        {"359\n", false},
        {QString(QChar(0x01)), false},
        {"a" + QString(QChar(0x7f)), false},
        {"a" + QString(QChar(0xa0)) + "b", false},   // no-break space
        {"a" + QString(QChar(0x200b)) + "b", false}, // zero-width space
        {"a" + QString(QChar(0x202e)) + "b", false}, // right-to-left override
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(ServiceAddress::isPathSegment(text), ok) << text.toStdString();
}
