#pragma once
// Ground of the main-view tests: temporary data and config folders, the fake ESPN server
// standing in for both services, a match store on a clock the test sets, and recording
// detail loads that finish when the test says.
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "mainview/ContentView.h"
#include "mainview/DetailTask.h"
#include "support/MatchSandbox.h"
#include "support/QStringPrinter.h"
#include "support/ServiceSandbox.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace MainViewTesting {

// 2025-10-15 12:00 UTC: the eng.1 season that started in 2025.
using MatchSandbox::kNow;
using MatchSandbox::match;

// Temporary folders, the fake server for both services, and a match store over them.
class Sandbox : public ServiceSandbox {
public:
    Sandbox()
    {
        // The season-start probe finds nothing; months and the rest are not there.
        server.setFallback([](const FakeEspnServer::Request& request) {
            if (request.queryValue(QStringLiteral("limit")) == QLatin1String("1"))
                return FakeEspnServer::Response::json(R"({"events":[]})");
            return FakeEspnServer::Response::withStatus(404);
        });
    }

    // An empty `sleep` keeps the store's own timer.
    std::unique_ptr<MatchStore> makeStore(MatchSandbox::Sleep sleep = {})
    {
        return std::make_unique<MatchStore>(MatchSandbox::storeEnvironment(*this, clock, std::move(sleep)));
    }

    // A month file fetched just now, so an unforced refresh leaves the month alone.
    void writeFreshMonth(const QString& leagueID, const QString& key, const QList<Match>& matches)
    {
        MatchCache(cacheDir()).save(CachedMonth{leagueID, key, clock, matches});
    }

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
            // Named first (coroutine rule 1, net/Concurrency.h).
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

} // namespace MainViewTesting
