#include "net/HostLookup.h"
#include "net/TestHooks.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <future>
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

QCoro::Task<> checkInto(QUrl url, Outcome* outcome, std::chrono::milliseconds patience = 2min)
{
    const Result<QList<QHostAddress>> found =
        co_await HostLookup::check(std::move(url), HostLookup::Clock::now() + patience);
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

TEST(HostLookup, ARequestPastItsDeadlineEndsWhileTheLookupGoesOnForTheOthers)
{
    qint64 now = 1000;
    HostLookup::setClock([&now] { return now; });
    auto gate = std::make_shared<std::promise<void>>();
    const std::shared_future<void> opened = gate->get_future().share();
    HostLookup::setResolver([opened](const QByteArray& name) {
        opened.wait();
        return name == "scores.test" ? QList<QHostAddress>{QHostAddress::LocalHost} : QList<QHostAddress>();
    });
    bool answered = false;
    const auto restore = qScopeGuard([&] {
        if (!answered)
            gate->set_value();
        HostLookup::setResolver(nullptr);
        HostLookup::setClock(nullptr);
    });
    const QUrl url(QStringLiteral("http://scores.test/apis/x"));
    const int before = HostLookup::lookupsStarted();

    Outcome hurried;
    Outcome patient;
    QElapsedTimer clock;
    clock.start();
    auto first = checkInto(url, &hurried, 100ms);
    auto second = checkInto(url, &patient);
    ASSERT_TRUE(waitUntil([&] { return hurried.ended; }));
    EXPECT_GE(clock.elapsed(), 100);
    ASSERT_TRUE(hurried.error.has_value());
    EXPECT_EQ(hurried.error->network, QNetworkReply::TimeoutError);
    EXPECT_FALSE(patient.ended);

    gate->set_value();
    answered = true;
    ASSERT_TRUE(waitUntil([&] { return patient.ended; }));
    EXPECT_FALSE(patient.error.has_value());
    EXPECT_EQ(patient.addresses, QList<QHostAddress>{QHostAddress::LocalHost});
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);

    // What was found is used for a while without asking, then asked again.
    Outcome soon;
    now += (HostLookup::kRememberAddresses - 1ms).count();
    auto third = checkInto(url, &soon);
    EXPECT_TRUE(soon.ended);
    EXPECT_EQ(soon.addresses, QList<QHostAddress>{QHostAddress::LocalHost});
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);
    Outcome later;
    now += 1;
    auto fourth = checkInto(url, &later);
    ASSERT_TRUE(waitUntil([&] { return later.ended; }));
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 2);
}
