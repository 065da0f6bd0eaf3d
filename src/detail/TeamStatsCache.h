#pragma once
#include "TeamStatLine.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One competition season's club lines as stored in Stats/<league>_<season>.json.
struct CachedTeamStats {
    QString leagueID;
    qint64 seasonYear = 0;
    double fetchedAt = 0; // seconds since 1970
    TeamStatLines lines;
};

QJsonObject toJson(const CachedTeamStats& record);
// Every key required; one bad line fails the whole record.
std::optional<CachedTeamStats> cachedTeamStatsFromJson(const QJsonValue& value);

// The folder "Stats" of the cache folder; one file per competition season, whatever the clubs.
class TeamStatsCache {
public:
    TeamStatsCache(); // creates the folder; a failure is ignored

    const QString& directory() const { return m_directory; }
    QString filePath(const QString& leagueID, qint64 seasonYear) const;
    // Whole file, replaced atomically; every failure ignored (also a line holding a
    // number that JSON cannot carry, which leaves the older file).
    void save(const CachedTeamStats& record) const;

private:
    QString m_directory;
};
