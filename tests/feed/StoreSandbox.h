#pragma once
// A store under test: temporary data and config folders, the fake ESPN server standing in for the
// services, a clock the test sets, and small builders for matches, month files and scoreboards.
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "net/Http.h"
#include "net/TestHooks.h"
#include "support/FileBytes.h"
#include "support/ManualSleeper.h"
#include "support/QStringPrinter.h"
#include "support/ServiceSandbox.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace Sandbox {

// How long a wait that should succeed may take on a slow, busy machine; it ends as soon as it holds.
inline constexpr int kPatience = kWaitPatienceMs;

// 2026-03-15 12:00 UTC: eng.1 plans 202602, 202603 and 202604.
inline constexpr double kNow = 1773576000;
inline constexpr double kDay = 86400;

inline Match match(const QString& id, const QString& leagueID, double timestamp,
                   const QString& state = QStringLiteral("pre"))
{
    Match m;
    m.id = id;
    m.leagueID = leagueID;
    m.home = QStringLiteral("Home ") + id;
    m.away = QStringLiteral("Away ") + id;
    m.homeShort = QStringLiteral("H") + id;
    m.awayShort = QStringLiteral("A") + id;
    m.state = state;
    m.detail = QStringLiteral("未开始");
    m.timestamp = timestamp;
    m.date = QDateTime::fromSecsSinceEpoch(qint64(timestamp), QTimeZone::utc()).toString(Qt::ISODate);
    return m;
}

inline QStringList ids(const QList<Match>& matches)
{
    QStringList out;
    for (const Match& m : matches)
        out << m.id;
    return out;
}

// One scoreboard event as the service sends it.
inline QJsonObject event(const QString& id, double timestamp, const QString& state = QStringLiteral("pre"))
{
    const QString date =
        QDateTime::fromSecsSinceEpoch(qint64(timestamp), QTimeZone::utc()).toString(Qt::ISODate);
    const QJsonArray competitors{
        QJsonObject{{"homeAway", "home"}, {"team", QJsonObject{{"displayName", "Home " + id}}}},
        QJsonObject{{"homeAway", "away"}, {"team", QJsonObject{{"displayName", "Away " + id}}}},
    };
    return QJsonObject{
        {"id", id},
        {"date", date},
        {"competitions",
         QJsonArray{QJsonObject{{"competitors", competitors},
                                {"status", QJsonObject{{"type", QJsonObject{{"state", state}}}}}}}}};
}

inline QByteArray scoreboard(const QJsonArray& events)
{
    return QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact);
}

inline QString monthPath(const QString& leagueID)
{
    return QStringLiteral("/apis/site/v2/sports/soccer/") + leagueID + QStringLiteral("/scoreboard");
}

inline QString monthRoute(const QString& leagueID, const QString& dates)
{
    return monthPath(leagueID) + QStringLiteral("?dates=") + dates + QStringLiteral("&limit=300");
}

struct Sandbox : ServiceSandbox {
    using Server = FakeEspnServer;

    double clock = kNow;
    QString settingsPath;
    // Month requests (limit=300) open right now and the most ever open at once.
    int monthsOpen = 0;
    int monthsPeak = 0;

    Sandbox()
    {
        settingsPath = config.path() + QStringLiteral("/Scorelark/Scorelark.conf");
        // The season-start probe finds nothing unless a test says otherwise.
        server.setFallback([](const Server::Request& request) {
            if (request.queryValue(QStringLiteral("limit")) == QLatin1String("1"))
                return Server::Response::json(R"({"events":[]})");
            return Server::Response::withStatus(404);
        });
        QObject::connect(&server, &Server::requestArrived, [this](const Server::Request& r) {
            if (r.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                monthsPeak = std::max(monthsPeak, ++monthsOpen);
        });
        QObject::connect(&server, &Server::requestFinished, [this](const Server::Request& r) {
            if (r.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
                --monthsOpen;
        });
    }

    // Settings read from the file on disk: a copy under a name this process has never opened,
    // so nothing comes from QSettings' in-process cache.
    std::shared_ptr<QSettings> settingsFromDisk()
    {
        const QString copy = config.path() + QStringLiteral("/restart-") +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".conf");
        if (QFile::exists(settingsPath)) {
            EXPECT_TRUE(QFile::copy(settingsPath, copy));
        }
        settingsPath = copy;
        return std::make_shared<QSettings>(copy, QSettings::IniFormat);
    }

    MatchStore::Environment environment()
    {
        MatchStore::Environment env;
        env.clock = [this] { return clock; };
        env.settings = std::make_shared<QSettings>(settingsPath, QSettings::IniFormat);
        env.cacheDirectory = cacheDir();
        env.seedPath = data.path() + QStringLiteral("/no-seed.json");
        return env;
    }

    std::unique_ptr<MatchStore> store(MatchStore::Environment env)
    {
        return std::make_unique<MatchStore>(std::move(env));
    }
    std::unique_ptr<MatchStore> store() { return store(environment()); }

    void writeMonth(const QString& leagueID, const QString& key, double fetchedAt,
                    const QList<Match>& matches)
    {
        MatchCache(cacheDir()).save(CachedMonth{leagueID, key, fetchedAt, matches});
        ASSERT_TRUE(QFile::exists(monthFile(leagueID, key)));
    }

    QString monthFile(const QString& leagueID, const QString& key) const
    {
        return cacheDir() + QLatin1Char('/') + leagueID + QLatin1Char('_') + key + QStringLiteral(".json");
    }

    QList<Server::Request> probeRequests() const
    {
        QList<Server::Request> out;
        for (const Server::Request& r : server.requests()) {
            if (r.queryValue(QStringLiteral("limit")) == QLatin1String("1"))
                out << r;
        }
        return out;
    }
};

// Our side of the traffic while it lives: requests as they are made, before any reaches the
// server, and answers as they are received. Once the work has run as far as it can, the count of
// requests made shows that no more came, without waiting through time.
class ClientTraffic {
public:
    ClientTraffic()
    {
        Http::setRequestObserver([this](const Http::Request&) { ++m_made; });
        Http::setAnswerObserver([this] { ++m_answered; });
    }
    ~ClientTraffic()
    {
        Http::setRequestObserver(nullptr);
        Http::setAnswerObserver(nullptr);
    }
    ClientTraffic(const ClientTraffic&) = delete;
    ClientTraffic& operator=(const ClientTraffic&) = delete;

    int made() const { return m_made; }
    int answered() const { return m_answered; }

private:
    int m_made = 0;
    int m_answered = 0;
};

// Counts the emissions of one signal while it lives.
class SignalCount {
public:
    template <class Object, class Signal> SignalCount(Object* object, Signal signal)
    {
        QObject::connect(object, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

// Runs a refresh to its end, and the season-start probe it starts.
inline void refreshAndSettle(MatchStore& store, bool force = false)
{
    int published = 0;
    const auto connection =
        QObject::connect(&store, &MatchStore::seasonStartDatesChanged, [&published] { ++published; });
    QCoro::waitFor(store.refresh(force));
    // The probe asks about every active competition; allow for a slow, busy machine.
    EXPECT_TRUE(waitUntil([&] { return published > 0; }, kPatience));
    QObject::disconnect(connection);
}

} // namespace Sandbox
