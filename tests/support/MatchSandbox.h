#pragma once
// Ground of the widget tests: temporary data, config and runtime folders, the fake ESPN server for
// both services, and the environment of a match store that sleeps only when told. Header-only:
// the programs that include it link the feed.
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "support/ManualSleeper.h"
#include "support/ServiceSandbox.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QSettings>
#include <QTimeZone>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace MatchSandbox {

// 2025-10-15 12:00 UTC.
inline constexpr double kNow = 1760529600;

// A match with names made from its id; one in play shows a minute.
inline Match match(const QString& id, const QString& leagueID, double timestamp,
                   const QString& state = QStringLiteral("pre"))
{
    Match m;
    m.id = id;
    m.leagueID = leagueID;
    m.home = QStringLiteral("Home ") + id;
    m.away = QStringLiteral("Away ") + id;
    m.homeShort = m.home;
    m.awayShort = m.away;
    m.state = state;
    m.detail = state == QLatin1String("in") ? QStringLiteral("45'") : QStringLiteral("未开始");
    m.timestamp = timestamp;
    m.date = QDateTime::fromSecsSinceEpoch(qint64(timestamp), QTimeZone::utc()).toString(Qt::ISODate);
    return m;
}

// What a match store's timer loop waits with.
using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

inline QString settingsPath(const ServiceSandbox& sandbox)
{
    return sandbox.config.path() + QStringLiteral("/Scorelark.conf");
}

// A match store over the sandbox's folders with no seed file. `clock` is read on every call, so
// it must outlive the store; an empty `sleep` keeps the store's own timer, and without `settings`
// the store gets its own QSettings on the sandbox's settings file.
inline MatchStore::Environment storeEnvironment(const ServiceSandbox& sandbox, const double& clock,
                                                Sleep sleep = {}, std::shared_ptr<QSettings> settings = {})
{
    MatchStore::Environment env;
    env.clock = [&clock] { return clock; };
    env.sleep = std::move(sleep);
    env.settings = settings ? std::move(settings)
                            : std::make_shared<QSettings>(settingsPath(sandbox), QSettings::IniFormat);
    env.cacheDirectory = sandbox.cacheDir();
    env.seedPath = sandbox.data.path() + QStringLiteral("/no-seed.json");
    return env;
}

class Sandbox : public ServiceSandbox {
public:
    Sandbox()
    {
        // Every scoreboard answers without events; nothing else is there.
        server.setFallback([](const FakeEspnServer::Request& request) {
            if (request.path.endsWith(QLatin1String("/scoreboard")))
                return FakeEspnServer::Response::json(R"({"events":[]})");
            return FakeEspnServer::Response::withStatus(404);
        });
    }

    QString settingsPath() const { return MatchSandbox::settingsPath(*this); }

    // Settings shared by the store and the window, as in the program.
    std::shared_ptr<QSettings> settings()
    {
        if (!m_settings)
            m_settings = std::make_shared<QSettings>(settingsPath(), QSettings::IniFormat);
        return m_settings;
    }

    MatchStore::Environment storeEnvironment()
    {
        return MatchSandbox::storeEnvironment(*this, clock, sleeper.function(), settings());
    }

    // Every month a refresh of the competition would fetch, fetched just now.
    void writeFreshMonths(const QString& leagueID)
    {
        const Competition* competition = Catalog::byID(leagueID);
        ASSERT_NE(competition, nullptr);
        for (const YearMonth& month : Catalog::months(*competition, 2025, clock))
            MatchCache(cacheDir()).save(CachedMonth{leagueID, month.key(), clock, {}});
    }

    // Sleeps never end by themselves.
    ManualSleeper sleeper;
    double clock = kNow;

private:
    std::shared_ptr<QSettings> m_settings;
};

} // namespace MatchSandbox
