#pragma once
#include "PlayerLeaderCategory.h"
#include "PlayerProfile.h"
#include "net/CancelToken.h"
#include "net/FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

using PlayerProfiles = QHash<QString, PlayerProfile>;

// The six leader boards of a competition season from the core API, then one athlete
// document per listed player (batches of 8, one after another) for names and numbers.
struct PlayerLeadersClient {
    static constexpr int boardSize = 25;
    static constexpr int batchSize = 8;
    static constexpr std::chrono::seconds boardTimeout{45};
    static constexpr std::chrono::seconds athleteTimeout{20};
    // Far above real documents: a board is hundreds of kilobytes, an athlete a few.
    static constexpr qint64 boardMaxBytes = 8 * 1024 * 1024;
    static constexpr qint64 athleteMaxBytes = 1024 * 1024;
    static QString emptyText();

    struct Leaders {
        QList<PlayerLeaderCategory> categories; // the six boards in declaration order
        PlayerProfiles profiles;                // those that could be fetched
    };

    // Fails with badURL, http, badPayload, `empty` (no board has an entry; then no athlete is
    // asked for), the transport's own error or cancellation. A failed profile is only missing.
    // Main thread.
    QCoro::Task<Result<Leaders>> fetch(QString leagueID, int seasonYear, CancelToken cancel = {}) const;

    // The six boards, best first and at most 25 each; badPayload when the bytes do not decode.
    // Ties in value and matches are ordered by athlete id. Any thread.
    static Result<QList<PlayerLeaderCategory>> parseBoard(const QByteArray& data);
    // One athlete document as the profile of the id that was asked for. Any thread.
    static Result<PlayerProfile> parseAthlete(const QByteArray& data, const QString& id);
    // The last path piece of a link, its query left out; none when there is no piece.
    // The link itself is never followed.
    static std::optional<QString> linkID(const QString& link);

private:
    struct Stats {
        qint64 matches = 0;
        std::optional<qint64> goals;
        std::optional<qint64> assists;
    };
    static Stats parseStats(const std::optional<QString>& text);

    static QCoro::Task<PlayerProfiles> fetchProfiles(QString leagueID, int seasonYear, QStringList ids,
                                                     CancelToken cancel);
    static QCoro::Task<Result<PlayerProfile>> fetchProfile(QString leagueID, int seasonYear, QString id,
                                                           CancelToken cancel);
    static QCoro::Task<> fetchInto(std::shared_ptr<PlayerProfiles> profiles, QString leagueID, int seasonYear,
                                   QString id, CancelToken cancel);
};
