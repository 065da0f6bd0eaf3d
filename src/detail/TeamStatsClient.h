#pragma once
#include "TeamStatLine.h"
#include "net/CancelToken.h"
#include "net/FetchError.h"
#include "net/Sleeper.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

// The season statistics of the clubs of a competition from the core API: one request per
// club, in batches of 8 that run one after another, then one more pass over the clubs
// still missing after a short pause. Any line at all is a success.
struct TeamStatsClient {
    static constexpr int batchSize = 8;
    static constexpr std::chrono::milliseconds retryPause{600};
    static constexpr std::chrono::seconds timeout{20};
    static constexpr qint64 maxBytes = 4 * 1024 * 1024; // a real one is tens of kilobytes
    static QString emptyText();

    // The pause before the second pass; tests pass one that returns when they say.
    Sleeper sleeper = Sleep::real();

    // Lines by team id for the clubs that could be fetched. Fails only with `empty` (no line
    // at all) or with cancellation. Ids may repeat; each occurrence is asked for. Main thread.
    QCoro::Task<Result<TeamStatLines>> fetch(QString leagueID, int seasonYear, QStringList teamIDs,
                                             CancelToken cancel = {}) const;

    // One statistics document as the line of the given club: badPayload or `empty` (no
    // "appearances" above 0). Any thread.
    static Result<TeamStatLine> parse(const QByteArray& data, const QString& teamID);

private:
    // One pass; failed clubs simply get no line.
    static QCoro::Task<TeamStatLines> fetchInBatches(QString leagueID, int seasonYear, QStringList teamIDs,
                                                     CancelToken cancel);
    // One club; an id that is not one plain path segment is badURL and sends nothing.
    static QCoro::Task<Result<TeamStatLine>> fetchOne(QString leagueID, int seasonYear, QString teamID,
                                                      CancelToken cancel);
    // fetchOne, filing a line as soon as it arrives.
    static QCoro::Task<> fetchInto(std::shared_ptr<TeamStatLines> lines, QString leagueID, int seasonYear,
                                   QString teamID, CancelToken cancel);
};
