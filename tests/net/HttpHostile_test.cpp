// Hosts that hold a request instead of answering it, over http and https: the request ends on the
// wire, its memory goes, and requests to other hosts go on meanwhile.
#include "fake-espn/FakeEspnServer.h"
#include "net/Http.h"
#include "net/TestHooks.h"
#include "support/HostileLoad.h"
#include "support/HostileServer.h"
#include "support/TestTls.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Answer = HostileServer::Answer;

struct Ended {
    std::optional<Result<QByteArray>> result;
    qint64 afterMs = -1;
};

// Starts a GET with the feeds' own time-outs; what it ended with lands in `ended`.
QCoro::Task<> getInto(QUrl url, std::shared_ptr<Ended> ended, Http::Options options = {})
{
    QElapsedTimer clock;
    clock.start();
    Result<QByteArray> result = co_await Http::get(std::move(url), options);
    ended->afterMs = clock.elapsed();
    ended->result = std::move(result);
}

HostileLoad::Start dataRequests()
{
    return [](const QString& address, std::function<void(bool)> done) {
        auto run = [](QUrl url, std::function<void(bool)> report) -> QCoro::Task<> {
            const Result<QByteArray> result = co_await Http::get(std::move(url), Http::Options{});
            report(result.ok());
        };
        run(QUrl(address), std::move(done));
    };
}

class HttpHostileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(healthy.isListening());
        healthy.route(QStringLiteral("/healthy"), FakeEspnServer::Response::json("{}"));
        Http::setCertificateOverride(TestTls::authority());
    }
    void TearDown() override
    {
        Http::setCertificateOverride({});
        Http::setTimeoutOverride(std::nullopt);
    }

    FakeEspnServer healthy;
};

} // namespace

TEST_F(HttpHostileTest, AHeadWithoutEndFailsAtOnceAndTheConnectionIsLetGo)
{
    // The feeds' own time-outs (30 s idle, 60 s deadline) stay: only the head's limit may end these.
    for (const bool tls : {false, true}) {
        for (const Answer answer : {Answer::endlessHead, Answer::endlessLine}) {
            SCOPED_TRACE(testing::Message()
                         << (tls ? "https" : "http") << ", "
                         << (answer == Answer::endlessHead ? "endless lines" : "endless line"));
            HostileServer host(answer, tls);
            ASSERT_TRUE(host.isListening());
            auto ended = std::make_shared<Ended>();
            auto task = getInto(QUrl(host.address(QStringLiteral("/standings"))), ended);
            ASSERT_TRUE(waitUntil([&] { return ended->result.has_value(); }, 30000));
            ASSERT_FALSE(ended->result->ok());
            EXPECT_EQ(ended->result->error().kind, FetchError::Kind::transport);
            EXPECT_EQ(ended->result->error().network, QNetworkReply::ProtocolFailure)
                << ended->result->error().text.toStdString();
            // The head's limit ended it, not a time-out: the head never pauses, and its deadline is a
            // minute away, twice the patience above.
            EXPECT_EQ(ended->result->error().text, QStringLiteral("Response head too large"));
            EXPECT_EQ(host.requests(), 1);
            EXPECT_TRUE(waitUntil([&] { return host.openNow() == 0; })) << "the connection stayed open";
        }
    }
}

TEST_F(HttpHostileTest, AHeadTrickledWithoutEndEndsOnTheWireAtTheDeadline)
{
    // The idle time-out also covers connecting and the TLS handshake, which a slow build (under a
    // sanitizer) can take hundreds of milliseconds for: it leaves them room, while the lines,
    // 50 ms apart, keep it from ever firing.
    Http::setTimeoutOverride(1000ms);
    const std::chrono::milliseconds deadline = Http::deadline(1000ms);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        // A short header line every 50 ms: never idle, never done.
        HostileServer host(Answer::trickledHead, tls);
        ASSERT_TRUE(host.isListening());
        auto ended = std::make_shared<Ended>();
        auto task = getInto(QUrl(host.address(QStringLiteral("/news"))), ended);
        ASSERT_TRUE(waitUntil([&] { return ended->result.has_value(); }, 30000));
        ASSERT_FALSE(ended->result->ok());
        // The deadline ended it: not before it, so not the idle time-out, and not the head's limit,
        // which these lines would reach only after twenty minutes. The client let go of the
        // connection the host still trickled on.
        EXPECT_EQ(ended->result->error().network, QNetworkReply::TimeoutError);
        EXPECT_GE(ended->afterMs, deadline.count() - 50);
        EXPECT_TRUE(waitUntil([&] { return host.openNow() == 0; })) << "the connection outlived the deadline";
    }
}

TEST_F(HttpHostileTest, WhileHostsSendHeadsWithoutEndMemoryStaysAndOtherHostsAnswer)
{
    const auto hosts = HostileLoad::endlessHeads();
    HostileLoad::expectHeld(HostileLoad::run(HostileLoad::addresses(hosts),
                                             healthy.baseUrl().toString() + QStringLiteral("/healthy"), 40,
                                             dataRequests()));
}

TEST_F(HttpHostileTest, TlsTrustsOnlyWhatItShouldAndNeverRedirectsDownToHttp)
{
    HostileServer secure(Answer::json, true);
    ASSERT_TRUE(secure.isListening());
    const QUrl url(secure.address(QStringLiteral("/h")));

    auto trusted = std::make_shared<Ended>();
    auto first = getInto(url, trusted);
    ASSERT_TRUE(waitUntil([&] { return trusted->result.has_value(); }));
    ASSERT_TRUE(trusted->result->ok()) << trusted->result->error().text.toStdString();
    EXPECT_EQ(trusted->result->value(), "{}");

    // The system's certificates do not know the test's authority.
    Http::setCertificateOverride({});
    auto untrusted = std::make_shared<Ended>();
    auto second = getInto(url, untrusted);
    ASSERT_TRUE(waitUntil([&] { return untrusted->result.has_value(); }));
    ASSERT_FALSE(untrusted->result->ok());
    EXPECT_EQ(untrusted->result->error().network, QNetworkReply::SslHandshakeFailedError)
        << untrusted->result->error().text.toStdString();

    // From https, a redirect to plain http is refused before anything goes there.
    Http::setCertificateOverride(TestTls::authority());
    const QString plain = healthy.baseUrl().toString() + QStringLiteral("/healthy");
    HostileServer down(Answer::redirect, true, plain.toLatin1());
    auto redirected = std::make_shared<Ended>();
    auto third = getInto(QUrl(down.address(QStringLiteral("/moved"))), redirected);
    ASSERT_TRUE(waitUntil([&] { return redirected->result.has_value(); }));
    ASSERT_FALSE(redirected->result->ok());
    EXPECT_EQ(redirected->result->error().network, QNetworkReply::InsecureRedirectError);
    EXPECT_TRUE(healthy.requests().isEmpty());
    // To https it is followed.
    HostileServer across(Answer::redirect, true, secure.address(QStringLiteral("/h")).toLatin1());
    auto followed = std::make_shared<Ended>();
    auto fourth = getInto(QUrl(across.address(QStringLiteral("/moved"))), followed);
    ASSERT_TRUE(waitUntil([&] { return followed->result.has_value(); }));
    ASSERT_TRUE(followed->result->ok()) << followed->result->error().text.toStdString();
    EXPECT_EQ(followed->result->value(), "{}");
}
