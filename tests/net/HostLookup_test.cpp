#include "net/HostLookup.h"
#include "net/TestHooks.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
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

bool allEnded(std::vector<Outcome>::const_iterator from, std::vector<Outcome>::const_iterator to)
{
    return std::all_of(from, to, [](const Outcome& o) { return o.ended; });
}

// Stands in for the resolver: its first calls, numbered as they come, each wait for a gate of
// their own; the calls after them answer at once. Declare it after the outcomes: when it goes it
// ends the lookups left under way while they still live, then opens every gate so no resolver
// thread stays blocked.
class GatedResolver {
public:
    GatedResolver(int gated, std::function<QList<QHostAddress>(int call)> answer) : m_gates(gated)
    {
        std::vector<std::shared_future<void>> opened;
        for (std::promise<void>& gate : m_gates)
            opened.push_back(gate.get_future().share());
        m_open.assign(gated, false);
        HostLookup::setResolver([opened, answer = std::move(answer), calls = m_calls](const QByteArray&) {
            const int call = (*calls)++;
            if (call < int(opened.size()))
                opened[call].wait();
            return answer(call);
        });
    }
    ~GatedResolver()
    {
        HostLookup::abandonAll();
        for (int call = 0; call < int(m_gates.size()); ++call)
            open(call);
        HostLookup::setResolver(nullptr);
    }
    void open(int call)
    {
        if (m_open[call])
            return;
        m_open[call] = true;
        m_gates[call].set_value();
    }
    int calls() const { return *m_calls; }

private:
    std::vector<std::promise<void>> m_gates;
    std::vector<bool> m_open;
    std::shared_ptr<std::atomic<int>> m_calls = std::make_shared<std::atomic<int>>(0);
};

// A new list each time: a resolver thread let go as a test ends may answer while the program
// exits, after a list shared by the tests is gone.
QList<QHostAddress> local()
{
    return {QHostAddress(QHostAddress::LocalHost)};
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

TEST(HostLookup, ARequestThatFallsDueEndsWhileTheLookupGoesOnForTheOthers)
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

TEST(HostLookup, AStuckLookupIsJoinedWhileYoungThenANewOneAnswersEveryRequest)
{
    qint64 now = 1000;
    HostLookup::setClock([&now] { return now; });
    const auto restore = qScopeGuard([] { HostLookup::setClock(nullptr); });
    Outcome first;
    Outcome young;
    Outcome old;
    GatedResolver resolver(1, [](int) { return local(); });
    const QUrl url(QStringLiteral("http://stuck.test/apis/x"));
    const int before = HostLookup::lookupsStarted();

    auto firstTask = checkInto(url, &first);
    ASSERT_TRUE(waitUntil([&] { return resolver.calls() == 1; }));
    now += (HostLookup::kJoinWhileYoung - 1ms).count();
    auto youngTask = checkInto(url, &young);
    settle();
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 1);
    EXPECT_FALSE(young.ended);

    // The first lookup still hangs: the next request asks again, and its answer ends every wait.
    now += 1;
    auto oldTask = checkInto(url, &old);
    ASSERT_TRUE(waitUntil([&] { return old.ended; }));
    EXPECT_EQ(HostLookup::lookupsStarted(), before + 2);
    for (const Outcome* outcome : {&first, &young, &old}) {
        EXPECT_TRUE(outcome->ended);
        EXPECT_FALSE(outcome->error.has_value());
        EXPECT_EQ(outcome->addresses, local());
    }
}

TEST(HostLookup, PastTheBoundRequestsJoinTheYoungestLookupAndAFailureEndsOnlyItsOwn)
{
    qint64 now = 1000;
    HostLookup::setClock([&now] { return now; });
    const auto restore = qScopeGuard([] { HostLookup::setClock(nullptr); });
    const int bound = HostLookup::kMostLookupsPerName;
    std::vector<Outcome> outcomes(bound + 2);
    // Every lookup hangs until let go; the youngest finds nothing.
    GatedResolver resolver(bound,
                           [bound](int call) { return call == bound - 1 ? QList<QHostAddress>() : local(); });
    const QUrl url(QStringLiteral("http://many.test/apis/x"));
    const int before = HostLookup::lookupsStarted();

    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < int(outcomes.size()); ++i) {
        tasks.push_back(checkInto(url, &outcomes[i]));
        const int started = std::min(i + 1, bound);
        EXPECT_EQ(HostLookup::lookupsStarted(), before + started) << i;
        ASSERT_TRUE(waitUntil([&] { return resolver.calls() == started; })) << i;
        now += HostLookup::kJoinWhileYoung.count();
    }

    resolver.open(bound - 1);
    const auto older = outcomes.cbegin() + (bound - 1);
    ASSERT_TRUE(waitUntil([&] { return allEnded(older, outcomes.cend()); }));
    for (auto outcome = older; outcome != outcomes.cend(); ++outcome) {
        ASSERT_TRUE(outcome->error.has_value());
        EXPECT_EQ(outcome->error->network, QNetworkReply::HostNotFoundError);
    }
    EXPECT_TRUE(std::none_of(outcomes.cbegin(), older, [](const Outcome& o) { return o.ended; }));

    resolver.open(0);
    ASSERT_TRUE(waitUntil([&] { return allEnded(outcomes.cbegin(), older); }));
    for (auto outcome = outcomes.cbegin(); outcome != older; ++outcome) {
        EXPECT_FALSE(outcome->error.has_value());
        EXPECT_EQ(outcome->addresses, local());
    }
    EXPECT_EQ(HostLookup::lookupsStarted(), before + bound);
}

TEST(HostLookup, ARequestThatFallsDueAsItBeginsToWaitEndsAtOnce)
{
    // Not due when checked, due by the time the wait is set: the wait is already over.
    int asked = 0;
    HostLookup::setNow([&asked] { return HostLookup::Clock::now() + (asked++ == 0 ? 0h : 1h); });
    const auto restore = qScopeGuard([] { HostLookup::setNow(nullptr); });
    Outcome outcome;
    GatedResolver resolver(1, [](int) { return local(); });

    auto task = checkInto(QUrl(QStringLiteral("http://due.test/apis/x")), &outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->network, QNetworkReply::TimeoutError);
}
