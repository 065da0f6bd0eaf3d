#pragma once
#include "PlayerLeaderCategory.h"
#include "PlayerLeadersClient.h"
#include "PlayerProfile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One competition season's boards and profiles as stored in Players/<league>_<season>.json.
struct CachedPlayerLeaders {
    QString leagueID;
    qint64 seasonYear = 0;
    double fetchedAt = 0; // seconds since 1970
    QList<PlayerLeaderCategory> categories;
    PlayerProfiles profiles;
};

QJsonObject toJson(const CachedPlayerLeaders& record);
// Every key required; one bad board, entry or profile fails the whole record.
std::optional<CachedPlayerLeaders> cachedPlayerLeadersFromJson(const QJsonValue& value);

// The folder "Players" of the cache folder.
class PlayerLeadersCache {
public:
    PlayerLeadersCache(); // creates the folder; a failure is ignored

    const QString& directory() const { return m_directory; }
    QString filePath(const QString& leagueID, qint64 seasonYear) const;
    void save(const CachedPlayerLeaders& record) const;

private:
    QString m_directory;
};
