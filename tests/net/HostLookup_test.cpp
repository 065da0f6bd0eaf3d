#include "net/HostLookup.h"
#include "support/Wait.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    bool ended = false;
    std::optional<FetchError> error;
    QList<QHostAddress> addresses;
};

QCoro::Task<> checkInto(QUrl url, Outcome* outcome)
{
    const Result<QList<QHostAddress>> found = co_await HostLookup::check(std::move(url));
    if (found.ok())
        outcome->addresses = found.value();
    else
        outcome->error = found.error();
    outcome->ended = true;
}

} // namespace

TEST(HostLookup, ANameThatDidNotResolveIsAskedOnceForAWaveAndAgainAfterAWhile)
{
    qint64 now = 1000;
    HostLookup::setClock([&now] { return now; });
    const auto restore = qScopeGuard([] { HostLookup::setClock(nullptr); });
    const QUrl offline(
        QStringLiteral("https://scorelark-offline.invalid/apis/site/v2/sports/soccer/eng.1/news"));

    // A wave of requests shares one lookup.
    const int before = HostLookup::lookupsStarted();
    std::vector<Outcome> wave(6);
    std::vector<QCoro::Task<>> tasks;
    for (Outcome& outcome : wave)
        tasks.push_back(checkInto(offline, &outcome));
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(wave.begin(), wave.end(), [](const Outcome& o) { return o.ended; }); },
        60000));
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);
    for (const Outcome& outcome : wave) {
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, FetchError::Kind::transport);
        EXPECT_EQ(outcome.error->network, QNetworkReply::HostNotFoundError);
        EXPECT_EQ(outcome.error->text, QStringLiteral("Host scorelark-offline.invalid not found"));
    }

    // The next waves within the while fail at once, without asking.
    Outcome soon;
    now += (HostLookup::kRememberFailure - 1ms).count();
    auto soonTask = checkInto(offline, &soon);
    EXPECT_TRUE(soon.ended);
    ASSERT_TRUE(soon.error.has_value());
    EXPECT_EQ(soon.error->network, QNetworkReply::HostNotFoundError);
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);

    // After it the name is asked again: the network may be back.
    Outcome later;
    now += 1;
    auto laterTask = checkInto(offline, &later);
    ASSERT_TRUE(waitUntil([&] { return later.ended; }, 60000));
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 2);
    EXPECT_TRUE(later.error.has_value());
}

TEST(HostLookup, AddressesAndNamesThatResolveGoOut)
{
    const int before = HostLookup::lookupsStarted();
    for (const char* address : {"http://127.0.0.1:8931/x", "http://[::1]:8931/x"}) {
        Outcome outcome;
        auto task = checkInto(QUrl(QString::fromLatin1(address)), &outcome);
        EXPECT_TRUE(outcome.ended) << address;
        EXPECT_FALSE(outcome.error.has_value()) << address;
        EXPECT_TRUE(outcome.addresses.isEmpty()) << address; // the address goes out as it is
    }
    EXPECT_EQ(HostLookup::lookupsStarted(), before);

    Outcome local;
    auto task = checkInto(QUrl(QStringLiteral("http://localhost:8931/x")), &local);
    ASSERT_TRUE(waitUntil([&] { return local.ended; }, 60000));
    EXPECT_FALSE(local.error.has_value());
    ASSERT_FALSE(local.addresses.isEmpty());
    for (const QHostAddress& address : std::as_const(local.addresses))
        EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);
}
