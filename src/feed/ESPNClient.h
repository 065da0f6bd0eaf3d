#pragma once
#include "model/Match.h"
#include "net/FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The scoreboard of one competition for one month or one UTC day.
struct ESPNClient {
    QString base; // site API scheme and host + "/apis/site/v2/sports/soccer", no trailing "/"
    QByteArray userAgent;

    // A month of 300 events is a few megabytes (the largest recorded day is 1.1 MB).
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    // The client the feed uses: the configured site API and the shared user agent.
    static ESPNClient standard();

    // dateParam: a month key "yyyyMM" or a day "yyyyMMdd". Main thread; the body is
    // decoded off it. Errors: badURL, http, badPayload, or the transport's own.
    QCoro::Task<Result<QList<Match>>> fetch(const QString& leagueID, const QString& dateParam) const;
    // The scoreboard of the UTC calendar day that holds the instant.
    QCoro::Task<Result<QList<Match>>> fetchDay(const QString& leagueID, double day) const;

    // Strict decode of a response body; leagueID goes into every match. A document without
    // "events" (absent or null) is badPayload; "events": [] is an empty list. Any thread.
    static Result<QList<Match>> parse(const QByteArray& data, const QString& leagueID);
    // The "yyyyMMdd" text of the UTC day holding the instant.
    static QString dayText(double day);
};
