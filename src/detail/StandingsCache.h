#pragma once
#include "StandingGroup.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One competition season's tables as stored in Standings/<league>_<season>.json.
struct CachedStandings {
    QString leagueID;
    qint64 seasonYear = 0;
    double fetchedAt = 0; // seconds since 1970
    QList<StandingGroup> groups;
};

QJsonObject toJson(const CachedStandings& record);
// Every key required; one bad group or row fails the whole record.
std::optional<CachedStandings> cachedStandingsFromJson(const QJsonValue& value);

// The folder "Standings" of the cache folder. Writes only; the store reads its own file.
class StandingsCache {
public:
    StandingsCache(); // creates the folder; a failure is ignored

    const QString& directory() const { return m_directory; }
    // The file of a competition season; empty when the league id cannot name a file.
    QString filePath(const QString& leagueID, qint64 seasonYear) const;
    // Whole file, replaced atomically; every failure ignored.
    void save(const CachedStandings& record) const;

private:
    QString m_directory;
};
