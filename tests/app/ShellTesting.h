#pragma once
// Ground of the shell tests: temporary data, config and runtime folders, the fake ESPN server for
// both services, and the environment of an AppDelegate whose store sleeps only when told.
#include "app/AppDelegate.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ShellTesting {

// 2025-10-15 12:00 UTC.
inline constexpr double kNow = 1760529600;

// A sleeper whose sleeps never end by themselves; destroying it wakes them, and the woken timer
// loops of dead stores end.
class HeldSleeper {
public:
    HeldSleeper() = default;
    HeldSleeper(const HeldSleeper&) = delete;
    HeldSleeper& operator=(const HeldSleeper&) = delete;
    ~HeldSleeper()
    {
        auto waiting = std::move(m_waiting);
        for (auto handle : waiting)
            handle.resume();
    }

    std::function<QCoro::Task<>(std::chrono::milliseconds)> function()
    {
        return [this](std::chrono::milliseconds) -> QCoro::Task<> {
            Awaiter awaiter{this};
            co_await awaiter;
        };
    }

private:
    struct Awaiter {
        HeldSleeper* sleeper;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { sleeper->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> m_waiting;
};

class ShellSandbox {
public:
    ShellSandbox()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QByteArray base = server.baseUrl().toString().toUtf8();
        qputenv("SCORELARK_SITE_API", base);
        qputenv("SCORELARK_CORE_API", base);
        // Every scoreboard answers without events; nothing else is there.
        server.setFallback([](const FakeEspnServer::Request& request) {
            if (request.path.endsWith(QLatin1String("/scoreboard")))
                return FakeEspnServer::Response::json(R"({"events":[]})");
            return FakeEspnServer::Response::withStatus(404);
        });
    }

    ~ShellSandbox()
    {
        qunsetenv("SCORELARK_SITE_API");
        qunsetenv("SCORELARK_CORE_API");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString settingsPath() const { return config.path() + QStringLiteral("/Scorelark.conf"); }
    QString cacheDir() const { return data.path() + QStringLiteral("/Scorelark/Cache"); }

    // Settings shared by the store and the window, as in the program.
    std::shared_ptr<QSettings> settings()
    {
        if (!m_settings)
            m_settings = std::make_shared<QSettings>(settingsPath(), QSettings::IniFormat);
        return m_settings;
    }

    AppDelegate::Environment environment()
    {
        AppDelegate::Environment env;
        env.store.clock = [this] { return clock; };
        env.store.sleep = sleeper.function();
        env.store.settings = settings();
        env.store.cacheDirectory = cacheDir();
        env.store.seedPath = data.path() + QStringLiteral("/no-seed.json");
        env.tray = false;
        env.watchSleep = false;
        return env;
    }

    // Every month a refresh of the competition would fetch, fetched just now.
    void writeFreshMonths(const QString& leagueID)
    {
        const Competition* competition = Catalog::byID(leagueID);
        ASSERT_NE(competition, nullptr);
        for (const YearMonth& month : Catalog::months(*competition, 2025, clock))
            MatchCache(cacheDir()).save(CachedMonth{leagueID, month.key(), clock, {}});
    }

    // The "dates" of the month requests so far.
    QStringList monthRequests() const
    {
        QStringList dates;
        for (const FakeEspnServer::Request& r : server.requests()) {
            if (r.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                dates << r.queryValue(QStringLiteral("dates"));
        }
        return dates;
    }

    QTemporaryDir data;
    QTemporaryDir config;
    FakeEspnServer server;
    HeldSleeper sleeper;
    double clock = kNow;

private:
    std::shared_ptr<QSettings> m_settings;
};

} // namespace ShellTesting
