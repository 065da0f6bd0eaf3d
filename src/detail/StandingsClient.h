#pragma once
#include "StandingGroup.h"
#include "net/CancelToken.h"
#include "net/FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>

// The league or group tables of one competition season from the site API.
struct StandingsClient {
    static constexpr std::chrono::seconds timeout{45};
    static constexpr qint64 maxBytes = 8 * 1024 * 1024; // the largest real one is 270 kB
    // The text of this client's `empty`; the client never raises it (no table is a valid answer).
    static QString emptyText();

    // Main thread; the body is decoded off it. Errors: badURL (also for a league id that
    // is not one path segment), http, badPayload, the transport's own, or cancellation.
    QCoro::Task<Result<QList<StandingGroup>>> fetch(QString leagueID, int seasonYear,
                                                    CancelToken cancel = {}) const;

    // Strict decode; leagueID only feeds the ids built for groups and unnamed clubs. Any thread.
    static Result<QList<StandingGroup>> parse(const QByteArray& data, const QString& leagueID);
};
