#include "TeamStatsCache.h"

#include "DetailFiles.h"
#include "StrictJson.h"

QJsonObject toJson(const CachedTeamStats& record)
{
    return QJsonObject{
        {QStringLiteral("leagueID"), record.leagueID},
        {QStringLiteral("seasonYear"), record.seasonYear},
        {QStringLiteral("fetchedAt"), record.fetchedAt},
        {QStringLiteral("lines"), toJson(record.lines)},
    };
}

std::optional<CachedTeamStats> cachedTeamStatsFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    CachedTeamStats record;
    record.leagueID = in.requiredText(QLatin1String("leagueID"));
    record.seasonYear = in.requiredInteger(QLatin1String("seasonYear"));
    record.fetchedAt = in.requiredNumber(QLatin1String("fetchedAt"));
    const JsonReader lines = in.requiredObject(QLatin1String("lines"));
    if (!ok)
        return std::nullopt;
    const QJsonObject& members = lines.members();
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto line = teamStatLineFromJson(it.value());
        if (!line)
            return std::nullopt;
        record.lines.insert(it.key(), *line);
    }
    return record;
}

TeamStatsCache::TeamStatsCache() : m_directory(DetailFiles::folder(QStringLiteral("Stats"))) {}

QString TeamStatsCache::filePath(const QString& leagueID, qint64 seasonYear) const
{
    return DetailFiles::seasonFile(m_directory, leagueID, seasonYear);
}

void TeamStatsCache::save(const CachedTeamStats& record) const
{
    DetailFiles::write(filePath(record.leagueID, record.seasonYear), toJson(record));
}
