#include "HostileLoad.h"

#include "ProcessMemory.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace HostileLoad {

namespace {

struct Round {
    int open = 0;
    qint64 longestHostileMs = 0;
    qint64 healthyMs = -1;
    int hostileAnswered = 0;
    bool healthyFailed = false;
};

// Shared with the requests, which may outlive a round that ran out of patience.
std::shared_ptr<Round> runRound(const QList<QString>& hostileBases, const QString& healthyAddress, int number,
                                const Start& start, int patienceMs)
{
    auto round = std::make_shared<Round>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    for (qsizetype i = 0; i < hostileBases.size(); ++i) {
        ++round->open;
        start(hostileBases[i] + QStringLiteral("/held/%1-%2").arg(number).arg(i), [round, clock](bool ok) {
            round->longestHostileMs = std::max(round->longestHostileMs, clock->elapsed());
            round->hostileAnswered += ok;
            --round->open;
        });
    }
    ++round->open;
    start(healthyAddress + QStringLiteral("?round=%1").arg(number), [round, clock](bool ok) {
        round->healthyMs = clock->elapsed();
        round->healthyFailed = !ok;
        --round->open;
    });
    if (!waitUntil([&round] { return round->open == 0; }, patienceMs))
        return nullptr;
    return round;
}

} // namespace

Figures run(const QList<QString>& hostileBases, const QString& healthyAddress, int rounds, const Start& start,
            int patienceMs)
{
    Figures figures;
    // The first requests set the transport and TLS up; that memory is not the hostile hosts'.
    if (!runRound(hostileBases, healthyAddress, 0, start, patienceMs)) {
        figures.ended = false;
        return figures;
    }
    const qint64 before = ProcessMemory::residentKiB();
    ProcessMemory::resetPeak();
    for (int number = 1; number <= rounds; ++number) {
        const std::shared_ptr<Round> round =
            runRound(hostileBases, healthyAddress, number, start, patienceMs);
        if (!round) {
            figures.ended = false;
            return figures;
        }
        figures.longestHostileMs = std::max(figures.longestHostileMs, round->longestHostileMs);
        figures.longestHealthyMs = std::max(figures.longestHealthyMs, round->healthyMs);
        figures.hostileAnswered += round->hostileAnswered;
        figures.healthyFailed += round->healthyFailed;
    }
    figures.peakGrowthKiB = ProcessMemory::peakKiB() - before;
    return figures;
}

std::vector<std::unique_ptr<HostileServer>> endlessHeads()
{
    std::vector<std::unique_ptr<HostileServer>> hosts;
    for (const bool tls : {false, true}) {
        for (const HostileServer::Answer answer :
             {HostileServer::Answer::endlessHead, HostileServer::Answer::endlessLine})
            hosts.push_back(std::make_unique<HostileServer>(answer, tls));
    }
    return hosts;
}

QList<QString> addresses(const std::vector<std::unique_ptr<HostileServer>>& hosts)
{
    QList<QString> bases;
    for (const std::unique_ptr<HostileServer>& host : hosts) {
        EXPECT_TRUE(host->isListening());
        bases.append(host->address({}));
    }
    return bases;
}

void expectHeld(const Figures& figures)
{
    // The times are figures, recorded below; what a busy machine cannot change is asserted: every
    // round ended within its patience, no longer than any time-out of its requests. So no request
    // waited for a time-out: the head's limit ended each hostile one.
    ASSERT_TRUE(figures.ended) << "a round never ended";
    EXPECT_EQ(figures.hostileAnswered, 0);
    EXPECT_EQ(figures.healthyFailed, 0);
    if (ProcessMemory::tellsGrowth()) {
        EXPECT_LT(figures.peakGrowthKiB, 20 * 1024);
    }
    ::testing::Test::RecordProperty("peak_growth_kib", int(figures.peakGrowthKiB));
    ::testing::Test::RecordProperty("longest_hostile_ms", int(figures.longestHostileMs));
    ::testing::Test::RecordProperty("longest_healthy_ms", int(figures.longestHealthyMs));
}

} // namespace HostileLoad
