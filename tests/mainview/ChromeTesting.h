#pragma once
// Ground of the header, chip, champion and settings tests: the shell sandbox (temporary
// folders, the fake server answering every scoreboard without events, settings shared with
// the store) with a store whose 30-second timer advances only when the test ticks it.
#include "feed/ESPNClient.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "mainview/ContentView.h"
#include "mainview/DetailTask.h"
#include "support/Fixtures.h"
#include "support/MatchSandbox.h"
#include "support/QStringPrinter.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace ChromeTesting {

using MatchSandbox::kNow; // 2025-10-15 12:00 UTC
using MatchSandbox::match;

// Starts the store's timer and waits for the first refresh it runs to end.
inline void startStore(MatchStore& store)
{
    int finished = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&store, &MatchStore::refreshFinished, [&finished] { ++finished; });
    store.start();
    EXPECT_TRUE(waitUntil([&] { return finished > 0; }));
    QObject::disconnect(counting);
}

class ChromeSandbox : public MatchSandbox::Sandbox {
public:
    std::unique_ptr<MatchStore> makeStore()
    {
        MatchStore::Environment env = storeEnvironment();
        env.sleep = ticks.function();
        return std::make_unique<MatchStore>(std::move(env));
    }

    // A month file fetched just now (a refresh leaves it alone unless forced).
    void writeMonth(const QString& leagueID, const QString& key, const QList<Match>& matches)
    {
        MatchCache(cacheDir()).save(CachedMonth{leagueID, key, clock, matches});
    }

    // The events of a recorded scoreboard, parsed now and cached by UTC month.
    void installRecording(const QString& file, const QString& leagueID)
    {
        const Result<QList<Match>> parsed =
            ESPNClient::parse(Fixtures::read(QStringLiteral("scoreboard/") + file), leagueID);
        ASSERT_TRUE(parsed.ok()) << file.toStdString();
        QMap<QString, QList<Match>> months;
        for (const Match& m : parsed.value()) {
            const QString key = QDateTime::fromMSecsSinceEpoch(qint64(m.timestamp * 1000), QTimeZone::utc())
                                    .toString(QStringLiteral("yyyyMM"));
            months[key] << m;
        }
        MatchCache cache(cacheDir());
        for (auto it = months.cbegin(); it != months.cend(); ++it) {
            QList<Match> merged = it.value();
            if (const std::optional<CachedMonth> old = cache.load(leagueID, it.key()))
                merged = old->matches + merged;
            cache.save(CachedMonth{leagueID, it.key(), clock, merged});
        }
    }

    // Sleeps end one at a time when the test ticks.
    ManualSleeper ticks;
};

// A detail-load table for ContentView that records nothing and loads nothing, so only the
// tests reach the detail stores.
inline DetailLoads idleLoads()
{
    DetailLoads loads;
    loads.standings = [](QString, int, CancelToken) -> QCoro::Task<> { co_return; };
    loads.standingsGroups = [] { return QList<StandingGroup>(); };
    loads.teamStats = [](QString, int, QStringList, CancelToken) -> QCoro::Task<> { co_return; };
    loads.players = [](QString, int, CancelToken) -> QCoro::Task<> { co_return; };
    loads.news = [](QStringList, CancelToken) -> QCoro::Task<> { co_return; };
    return loads;
}

} // namespace ChromeTesting
