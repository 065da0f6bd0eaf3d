/*
 * Runs the fake HTTP server on a real local socket and checks it from both sides: what a client
 * receives and what the server records about each request. A test installs routes, starts GETs
 * through the fixture's network manager and waits until the shared results fill in, then reads the
 * server's request log and counters. Held answers keep requests open, so the concurrency tests can
 * read the counters at a known point before releasing them. One test writes raw bytes to a socket
 * instead, to control how requests are split and joined. Each test gets a fresh fixture, so routes
 * and log entries never carry over.
 */
#include "fake-espn/FakeEspnServer.h"
#include "support/Fixtures.h"
#include "support/Wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Response = FakeEspnServer::Response;
using Outcome = FakeEspnServer::Outcome;

// The client's view of one GET. Until finished is true the other fields hold only their defaults,
// so wait for it before reading them.
struct Result {
    bool finished = false;
    int status = 0; // 0: no HTTP status (transport failure)
    // Kept apart from status because Qt reports an error for a 404 as well; only the two together
    // tell an HTTP error from a broken transfer.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

class FakeEspnServerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test waits on a server that
    // has no port.
    void SetUp() override { ASSERT_TRUE(server.isListening()) << server.errorString().toStdString(); }

    // No transfer time-out unless a test asks for one: answers held back while the test works,
    // however long a busy machine takes, must still arrive; the waits bound the test.
    QNetworkRequest request(const QString& pathAndQuery, int transferTimeoutMs = 0) const
    {
        // The text is appended to the base URL as it stands, so it must begin with a slash and
        // carry its own percent escapes.
        QNetworkRequest request(QUrl(server.baseUrl().toString() + pathAndQuery));
        // This setting also makes Qt send extra headers, which RecordsRequestsAsReceived has to
        // allow for.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(transferTimeoutMs);
        return request;
    }

    // Starts a GET; the result fills in when the reply finishes.
    std::shared_ptr<Result> start(const QNetworkRequest& request)
    {
        // Shared with the handler below, so a reply that finishes after the caller has dropped its
        // pointer still writes to live memory.
        auto result = std::make_shared<Result>();
        QNetworkReply* reply = manager.get(request);
        // With the reply as context the connection ends when the reply is deleted, which also
        // frees the handler's share of the result.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, result] {
            result->finished = true;
            // Without a status line the attribute is an invalid QVariant, which toInt turns into
            // 0.
            result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result->error = reply->error();
            // An aborted reply is already closed, and reading it would only produce a Qt warning.
            if (reply->isOpen())
                result->body = reply->readAll();
            // The reply is still emitting its signal here, so it can't be deleted directly.
            reply->deleteLater();
        });
        return result;
    }

    // Starts a GET and waits for its end. If the wait runs out, the test is marked failed but goes
    // on with a default Result, whose status is 0.
    Result fetch(const QString& pathAndQuery)
    {
        const auto result = start(request(pathAndQuery));
        EXPECT_TRUE(waitUntil([&] { return result->finished; })) << pathAndQuery.toStdString();
        return *result;
    }

    // Members are destroyed in reverse order: the manager goes first, with its remaining replies,
    // while the server still exists.
    FakeEspnServer server;
    QNetworkAccessManager manager;
};

TEST_F(FakeEspnServerTest, RoutesAnswerByPathAndQuery)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    server.route("/fixed", Response::json(R"({"a":1})"));
    server.route("/scoreboard", Response::json("any query"));
    server.route("/scoreboard?limit=300&dates=202603", Response::json("march"));
    server.routeFile("/news", Fixtures::path("news/eng.1_2025-06-01_news.json"));
    // The file is never created, so the route exists but can't be served: the table expects 500
    // here, against 404 for a path with no route.
    server.routeFile("/missing", dir.filePath("nothing.json"));
    server.route("/echo", [](const FakeEspnServer::Request& request) {
        return Response::json(request.queryValue("dates").toUtf8() + "|" + request.method);
    });
    // The lambda is called on the spot by the trailing (), so this registers one fixed response,
    // unlike the handler above, which runs for each request.
    server.route("/text", [] {
        Response response = Response::json("not json at all", 200);
        response.contentType = "text/plain";
        return response;
    }());

    struct Case {
        const char* request;
        int status;
        QByteArray body; // empty: not compared
    };
    const Case cases[] = {
        {"/fixed", 200, R"({"a":1})"},
        {"/fixed?x=1", 200, R"({"a":1})"},
        // The query route needs exactly its items, in any order; other queries fall to the path route.
        {"/scoreboard?dates=202603&limit=300", 200, "march"},
        {"/scoreboard?dates=202604&limit=300", 200, "any query"},
        {"/scoreboard?dates=202603", 200, "any query"},
        {"/scoreboard?dates=202603&limit=300&x=1", 200, "any query"},
        {"/news", 200, Fixtures::read("news/eng.1_2025-06-01_news.json")},
        {"/missing", 500, {}},
        {"/echo?dates=20260321", 200, "20260321|GET"},
        {"/text", 200, "not json at all"},
        {"/nowhere", 404, {}},
        {"/fixed/", 404, {}},
    };
    for (const Case& c : cases) {
        const Result result = fetch(c.request);
        EXPECT_EQ(result.status, c.status) << c.request;
        if (!c.body.isEmpty()) {
            EXPECT_EQ(result.body, c.body) << c.request;
        }
    }

    // The fallback takes over where 404 was the answer. It echoes the path, so a body equal to the
    // path proves that no route matched, as /fixed shows once its route is removed.
    server.setFallback(
        [](const FakeEspnServer::Request& request) { return Response::json(request.path.toUtf8()); });
    EXPECT_EQ(fetch("/nowhere").body, "/nowhere");
    server.removeRoute("/fixed");
    EXPECT_EQ(fetch("/fixed").body, "/fixed");
}

// Two answers, three fetches: 500, then "ok", then "ok" again because the list is used up.
TEST_F(FakeEspnServerTest, SequenceAnswersInTurnAndRepeatsTheLast)
{
    server.routeSequence("/flaky", {Response::withStatus(500), Response::json("ok")});
    EXPECT_EQ(fetch("/flaky").status, 500);
    EXPECT_EQ(fetch("/flaky").body, "ok");
    EXPECT_EQ(fetch("/flaky").body, "ok");
}

TEST_F(FakeEspnServerTest, RecordsRequestsAsReceived)
{
    server.route("/apis/site/v2/sports/soccer/eng.1/scoreboard", Response::json("{}"));
    QNetworkRequest sent =
        request("/apis/site/v2/sports/soccer/eng.1/scoreboard?dates=202603&limit=300&q=a%20b%2Bc");
    sent.setRawHeader("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Safari/605.1.15");
    sent.setRawHeader("Accept", "application/json");
    sent.setRawHeader("Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8");
    const auto result = start(sent);
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));

    const QList<FakeEspnServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1);
    const FakeEspnServer::Request& request = seen.first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/apis/site/v2/sports/soccer/eng.1/scoreboard");
    EXPECT_EQ(request.target,
              "/apis/site/v2/sports/soccer/eng.1/scoreboard?dates=202603&limit=300&q=a%20b%2Bc");
    // The target keeps the escapes as sent, while the query items are decoded: a%20b%2Bc becomes
    // "a b+c". Items stay in the order of the URL.
    const QList<std::pair<QString, QString>> query = {{"dates", "202603"}, {"limit", "300"}, {"q", "a b+c"}};
    EXPECT_EQ(request.query, query);
    EXPECT_EQ(request.outcome, Outcome::Answered);
    EXPECT_EQ(request.status, 200);
    // Equality is allowed, since a request can arrive and finish within the same millisecond.
    EXPECT_LE(request.arrivedMs, request.finishedMs);

    // The three headers set above arrive with their values, in the order they were set; besides
    // them Qt sends Host, Connection and Accept-Encoding, and for AlwaysNetwork Cache-Control and
    // Pragma.
    QList<QByteArray> ours;
    // Names are compared here with exact case, as the client sent them; the header() lookup
    // further down ignores case.
    for (const auto& [name, value] : request.headers) {
        if (name == "User-Agent" || name == "Accept" || name == "Accept-Language") {
            ours.append(name + ": " + value);
        } else {
            static const QList<QByteArray> added = {"Host", "Connection", "Accept-Encoding", "Cache-Control",
                                                    "Pragma"};
            EXPECT_TRUE(added.contains(name)) << name.toStdString();
        }
    }
    const QList<QByteArray> expected = {
        "User-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Safari/605.1.15",
        "Accept: application/json",
        "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8",
    };
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(request.header("accept-language"), "zh-CN,zh;q=0.9,en;q=0.8");
    // A null value means the header was absent, as opposed to present but empty.
    EXPECT_TRUE(request.header("X-Missing").isNull());
}

TEST_F(FakeEspnServerTest, OddStatusesReachTheClientAndKeepTheConnectionUsable)
{
    // Statuses without a body must go out without one, or the next answer on the same
    // connection would be read from the wrong bytes.
    struct Case {
        int status;
        QByteArray body;
        // What the client must read. It differs from body for 199, 204 and 304, where the server
        // has to drop the text it was given.
        QByteArray expectedBody;
    };
    // The plain 200 comes last, so that even the 500 before it is followed by another answer on
    // the same connection.
    const Case cases[] = {
        {199, "dropped", ""},
        {204, "dropped", ""},
        {299, "odd but fine", "odd but fine"},
        {304, "dropped", ""},
        {404, "{}", "{}"},
        {500, "<html>oops</html>", "<html>oops</html>"},
        {200, "{\"last\":1}", "{\"last\":1}"},
    };
    for (const Case& c : cases) {
        server.route(QStringLiteral("/s%1").arg(c.status), Response::withStatus(c.status, c.body));
        const Result result = fetch(QStringLiteral("/s%1").arg(c.status));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.expectedBody) << c.status;
    }
    const QList<FakeEspnServer::Request> seen = server.requests();
    // One log entry per case also shows that the client never had to resend.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (const FakeEspnServer::Request& request : seen) {
        // The same connection number throughout proves that no answer forced the client to
        // reconnect.
        EXPECT_EQ(request.connection, seen.first().connection) << request.path.toStdString();
        EXPECT_EQ(request.outcome, Outcome::Answered);
    }
}

TEST_F(FakeEspnServerTest, KeepAliveCarriesRequestsOneAfterAnother)
{
    // The small answer is fetched between two big ones, so bytes left over from a big body would
    // show up in the next answer.
    const QByteArray big(300 * 1024, 'x'); // larger than one socket write
    server.route("/big", Response::json(big));
    server.route("/small", Response::json("s"));
    EXPECT_EQ(fetch("/big").body, big);
    EXPECT_EQ(fetch("/small").body, "s");
    EXPECT_EQ(fetch("/big").body, big);
    const QList<FakeEspnServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(1).connection, seen.at(0).connection);
    EXPECT_EQ(seen.at(2).connection, seen.at(0).connection);
    // Counts requests still open, not connections, so it is zero even though the connection is
    // kept for reuse.
    EXPECT_EQ(server.openNow(), 0);
}

TEST_F(FakeEspnServerTest, HeldResponsesShowHowManyAreInFlight)
{
    QList<FakeEspnServer::Request> arrived;
    QList<FakeEspnServer::Request> finished;
    QObject::connect(&server, &FakeEspnServer::requestArrived,
                     [&](const auto& request) { arrived.append(request); });
    QObject::connect(&server, &FakeEspnServer::requestFinished,
                     [&](const auto& request) { finished.append(request); });
    server.route("/held", Response::held(R"({"ok":true})"));

    // Eight at once: the client runs six connections to one host and queues the rest.
    QList<std::shared_ptr<Result>> results;
    // The differing queries all match the one path route.
    for (int i = 0; i < 8; ++i)
        results.append(start(request(QStringLiteral("/held?n=%1").arg(i))));
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 6; }));
    EXPECT_EQ(server.heldCount(), 6);
    EXPECT_EQ(arrived.size(), 6);
    EXPECT_EQ(finished.size(), 0);

    // Releasing one lets a queued request in, so six stay open until the queue is empty.
    const auto answered = [&] {
        return std::count_if(results.begin(), results.end(), [](const auto& r) { return r->finished; });
    };
    // After the first release seven requests remain and six are open; after the third, five remain
    // and all are open. Waiting for both counts lets the client's queued request arrive before the
    // next release.
    for (int released = 1; released <= 8; ++released) {
        ASSERT_TRUE(server.releaseOne("/held"));
        ASSERT_TRUE(waitUntil([&] {
            return answered() == released && server.openNow() == std::min(6, 8 - released);
        })) << "after releasing "
            << released;
    }
    // Nothing is held any more, which releaseOne reports by returning false.
    EXPECT_FALSE(server.releaseOne("/held"));
    EXPECT_EQ(server.peakOpen(), 6);
    for (const auto& result : results)
        EXPECT_EQ(result->body, R"({"ok":true})");
    ASSERT_EQ(finished.size(), 8);
    for (const FakeEspnServer::Request& request : finished) {
        EXPECT_EQ(request.outcome, Outcome::Answered);
        EXPECT_EQ(request.status, 200);
    }
    EXPECT_EQ(arrived.size(), 8);

    // Clears the peak and the log, so the peak of 2 checked below belongs to the second round and
    // not to the six open before.
    server.resetStats();
    EXPECT_EQ(server.peakOpen(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    server.route("/held", Response::held("{}"));
    const auto first = start(request("/held?n=a"));
    const auto second = start(request("/held?n=b"));
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 2; }));
    // Releases everything held in one call and returns how many that was.
    EXPECT_EQ(server.releaseHeld(), 2);
    ASSERT_TRUE(waitUntil([&] { return first->finished && second->finished; }));
    EXPECT_EQ(server.peakOpen(), 2);
}

TEST_F(FakeEspnServerTest, ResetEndsInANetworkError)
{
    server.route("/reset", Response::resetConnection());
    const Result result = fetch("/reset");
    // No status line arrived, so the failure shows only in the error.
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.error, QNetworkReply::NoError);
    // The client may resend once on a fresh connection; each attempt is reset.
    const QList<FakeEspnServer::Request> seen = server.requests("/reset");
    ASSERT_FALSE(seen.isEmpty());
    for (const FakeEspnServer::Request& request : seen)
        EXPECT_EQ(request.outcome, Outcome::Reset);
    EXPECT_EQ(server.openNow(), 0);
    // The server goes on answering.
    server.route("/after", Response::json("fine"));
    EXPECT_EQ(fetch("/after").body, "fine");
}

TEST_F(FakeEspnServerTest, StalledRequestEndsByTheClientsTimeOut)
{
    server.route("/stall", Response::stalled());
    // The server never answers this route, so the 100 ms transfer time-out is what ends the
    // request.
    const auto result = start(request("/stall", 100));
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->error, QNetworkReply::OperationCanceledError);
    // The client's abort closes the connection: the request counts as finished, not open.
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    const QList<FakeEspnServer::Request> seen = server.requests("/stall");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().outcome, Outcome::ClientClosed);
    EXPECT_EQ(seen.first().status, 0);
}

TEST_F(FakeEspnServerTest, DelayHoldsTheAnswerBack)
{
    Response slow = Response::json("late");
    slow.delayMs = 40;
    server.route("/slow", slow);
    const Result result = fetch("/slow");
    EXPECT_EQ(result.body, "late");
    const FakeEspnServer::Request request = server.requests().first();
    // Only a lower bound: a busy machine may take longer than the 40 ms asked for.
    EXPECT_GE(request.finishedMs - request.arrivedMs, 40);
}

TEST_F(FakeEspnServerTest, OneConnectionAnswersInOrderWhateverArrivesMeanwhile)
{
    // A raw client: two requests written at once, the first with a body split across writes.
    server.route("/first", Response::held("one"));
    server.route("/second", [](const FakeEspnServer::Request& request) {
        return Response::json("two:" + request.body);
    });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // The second request announces five body bytes but only "ab" is sent, so it is still
    // incomplete when the first one is held.
    socket.write("GET /first HTTP/1.1\r\nHost: x\r\n\r\nPOST /second HTTP/1.1\r\nHost: x\r\nContent-Length: "
                 "5\r\n\r\nab");
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 1; }));
    socket.write("cde");
    // Zero means the bytes have left the socket's own buffer, not that the server has read them;
    // hence the round trip that follows.
    ASSERT_TRUE(waitUntil([&] { return socket.bytesToWrite() == 0; }));
    // A round trip on another connection lets the server read what this one has sent meanwhile.
    server.route("/ping", Response::json("pong"));
    EXPECT_EQ(fetch("/ping").body, "pong");
    // The second request waits behind the held first one.
    EXPECT_TRUE(server.requests("/second").isEmpty());
    ASSERT_TRUE(server.releaseOne("/first"));
    QByteArray received;
    // Compared byte for byte, so a change to the server's header set or order must be made here
    // too. The second length is 9: four for "two:" and five for "abcde".
    const QByteArray expected = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 3\r\n"
                                "Connection: keep-alive\r\n\r\none"
                                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 9\r\n"
                                "Connection: keep-alive\r\n\r\ntwo:abcde";
    // Answers may arrive in pieces, so they are collected until long enough. Using >= lets surplus
    // bytes end the wait and fail the comparison.
    ASSERT_TRUE(waitUntil([&] {
        received += socket.readAll();
        return received.size() >= expected.size();
    })) << received.toStdString();
    EXPECT_EQ(received, expected);
    const QList<FakeEspnServer::Request> seen = server.requests("/second");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().method, "POST");
    EXPECT_EQ(seen.first().body, "abcde");
}

TEST_F(FakeEspnServerTest, ClientGoingAwayClosesItsOpenRequest)
{
    server.route("/held", Response::held("{}"));
    // Uses the manager directly, because the test needs the reply itself to abort it.
    QNetworkReply* reply = manager.get(request("/held"));
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 1; }));
    reply->abort();
    reply->deleteLater();
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    // The held answer is dropped together with its request, so releaseOne finds nothing to send.
    EXPECT_EQ(server.heldCount(), 0);
    EXPECT_EQ(server.requests().first().outcome, Outcome::ClientClosed);
    EXPECT_FALSE(server.releaseOne("/held"));
}

} // namespace
