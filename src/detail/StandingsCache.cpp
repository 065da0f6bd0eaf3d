#include "StandingsCache.h"

#include "DetailFiles.h"
#include "StrictJson.h"

#include <QJsonArray>

QJsonObject toJson(const CachedStandings& record)
{
    QJsonArray groups;
    for (const StandingGroup& group : record.groups)
        groups.append(toJson(group));
    return QJsonObject{
        {QStringLiteral("leagueID"), record.leagueID},
        {QStringLiteral("seasonYear"), record.seasonYear},
        {QStringLiteral("fetchedAt"), record.fetchedAt},
        {QStringLiteral("groups"), groups},
    };
}

std::optional<CachedStandings> cachedStandingsFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    CachedStandings record;
    record.leagueID = in.requiredText(QLatin1String("leagueID"));
    record.seasonYear = in.requiredInteger(QLatin1String("seasonYear"));
    record.fetchedAt = in.requiredNumber(QLatin1String("fetchedAt"));
    for (const JsonReader& group : in.requiredObjects(QLatin1String("groups"))) {
        const auto parsed = standingGroupFromJson(group.members());
        if (!parsed)
            return std::nullopt;
        record.groups.append(*parsed);
    }
    if (!ok)
        return std::nullopt;
    return record;
}

StandingsCache::StandingsCache() : m_directory(DetailFiles::folder(QStringLiteral("Standings"))) {}

QString StandingsCache::filePath(const QString& leagueID, qint64 seasonYear) const
{
    return DetailFiles::seasonFile(m_directory, leagueID, seasonYear);
}

void StandingsCache::save(const CachedStandings& record) const
{
    DetailFiles::write(filePath(record.leagueID, record.seasonYear), toJson(record));
}
