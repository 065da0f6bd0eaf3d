#pragma once
// Ground of the main-view tests: temporary data and config folders, the fake ESPN server
// standing in for both services, a match store on a clock the test sets, and recording
// detail loads that finish when the test says.
#include "app/ContentView.h"
#include "app/DetailTask.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace AppTesting {

// 2025-10-15 12:00 UTC: the eng.1 season that started in 2025.
inline constexpr double kNow = 1760529600;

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
    m.detail = QStringLiteral("未开始");
    m.timestamp = timestamp;
    m.date = QDateTime::fromSecsSinceEpoch(qint64(timestamp), QTimeZone::utc()).toString(Qt::ISODate);
    return m;
}

// Temporary folders, the fake server for both services, and a match store over them.
class Sandbox {
public:
    Sandbox()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QByteArray base = server.baseUrl().toString().toUtf8();
        qputenv("SCORELARK_SITE_API", base);
        qputenv("SCORELARK_CORE_API", base);
        // The season-start probe finds nothing; months and the rest are not there.
        server.setFallback([](const FakeEspnServer::Request& request) {
            if (request.queryValue(QStringLiteral("limit")) == QLatin1String("1"))
                return FakeEspnServer::Response::json(R"({"events":[]})");
            return FakeEspnServer::Response::withStatus(404);
        });
    }

    ~Sandbox()
    {
        qunsetenv("SCORELARK_SITE_API");
        qunsetenv("SCORELARK_CORE_API");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString cacheDir() const { return data.path() + QStringLiteral("/Scorelark/Cache"); }

    std::unique_ptr<MatchStore> makeStore()
    {
        MatchStore::Environment env;
        env.clock = [this] { return clock; };
        env.settings = std::make_shared<QSettings>(config.path() + QStringLiteral("/Scorelark.conf"),
                                                   QSettings::IniFormat);
        env.cacheDirectory = cacheDir();
        env.seedPath = data.path() + QStringLiteral("/no-seed.json");
        return std::make_unique<MatchStore>(std::move(env));
    }

    // A month file fetched just now, so an unforced refresh leaves the month alone.
    void writeFreshMonth(const QString& leagueID, const QString& key, const QList<Match>& matches)
    {
        MatchCache(cacheDir()).save(CachedMonth{leagueID, key, clock, matches});
    }

    // Month requests of the scoreboard (the probe asks for one event, months for 300).
    int monthRequests() const
    {
        int count = 0;
        for (const FakeEspnServer::Request& r : server.requests()) {
            if (r.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                ++count;
        }
        return count;
    }

    QTemporaryDir data;
    QTemporaryDir config;
    FakeEspnServer server;
    double clock = kNow;
};

// Detail loads that record each call and, while held, wait until the test releases them.
class RecordedLoads {
public:
    RecordedLoads() : m_state(std::make_shared<State>()) {}

    // "standings eng.1 2025", "teamStats eng.1 2025 a,b", "players eng.1 2025", "news a,b".
    const QStringList& calls() const { return m_state->calls; }
    void clearCalls() { m_state->calls.clear(); }
    // What the standings store holds once a standings load has finished.
    void setGroupsAfterStandings(QList<StandingGroup> groups) { m_state->groups = std::move(groups); }
    // What it holds already (its cache file for the key, shown as soon as a load starts).
    void setShownGroups(QList<StandingGroup> groups) { m_state->shownGroups = std::move(groups); }
    // Loads started from now on wait for release().
    void setHeld(bool held) { m_state->held = held; }
    int waiting() const { return int(m_state->waiting.size()); }
    // Ends the oldest waiting load.
    void releaseOne()
    {
        if (m_state->waiting.empty())
            return;
        const auto handle = m_state->waiting.front();
        m_state->waiting.erase(m_state->waiting.begin());
        handle.resume();
    }
    // Tokens handed to the loads, in call order.
    const std::vector<CancelToken>& tokens() const { return m_state->tokens; }

    DetailLoads loads() const
    {
        DetailLoads l;
        const auto state = m_state;
        l.standings = [state](QString league, int season, CancelToken cancel) {
            return record(state, QStringLiteral("standings %1 %2").arg(league).arg(season), cancel, true);
        };
        l.standingsGroups = [state] { return state->shownGroups; };
        l.teamStats = [state](QString league, int season, QStringList ids, CancelToken cancel) {
            return record(state,
                          QStringLiteral("teamStats %1 %2 %3").arg(league).arg(season).arg(ids.join(u',')),
                          cancel, false);
        };
        l.players = [state](QString league, int season, CancelToken cancel) {
            return record(state, QStringLiteral("players %1 %2").arg(league).arg(season), cancel, false);
        };
        l.news = [state](QStringList ids, CancelToken cancel) {
            return record(state, QStringLiteral("news ") + ids.join(u','), cancel, false);
        };
        return l;
    }

private:
    struct State {
        QStringList calls;
        QList<StandingGroup> groups;
        QList<StandingGroup> shownGroups;
        bool held = false;
        std::vector<std::coroutine_handle<>> waiting;
        std::vector<CancelToken> tokens;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    static QCoro::Task<> record(std::shared_ptr<State> state, QString call, CancelToken cancel,
                                bool standings)
    {
        state->calls << call;
        state->tokens.push_back(cancel);
        if (state->held) {
            // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
            Awaiter awaiter{state};
            co_await awaiter;
        }
        // A cancelled load publishes nothing, as the stores do.
        if (standings && !cancel.isCancelled())
            state->shownGroups = state->groups;
    }
    std::shared_ptr<State> m_state;
};

// A table with `clubs` rows whose ids are "<prefix>1", "<prefix>2", …
inline StandingGroup group(const QString& id, const QString& prefix, int clubs)
{
    StandingGroup g;
    g.id = id;
    g.title = id;
    for (int i = 1; i <= clubs; ++i) {
        StandingRow row;
        row.id = prefix + QString::number(i);
        row.team = row.teamShort = row.id;
        row.rank = i;
        row.goalDiff = QStringLiteral("0");
        g.rows << row;
    }
    return g;
}

// Lets queued calls (such as the store's refresh start) run.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace AppTesting
