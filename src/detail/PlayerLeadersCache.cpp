#include "PlayerLeadersCache.h"

#include "DetailFiles.h"
#include "StrictJson.h"

#include <QJsonArray>

QJsonObject toJson(const CachedPlayerLeaders& record)
{
    QJsonArray categories;
    for (const PlayerLeaderCategory& category : record.categories)
        categories.append(toJson(category));
    QJsonObject profiles;
    for (auto it = record.profiles.begin(); it != record.profiles.end(); ++it)
        profiles.insert(it.key(), toJson(it.value()));
    return QJsonObject{
        {QStringLiteral("leagueID"), record.leagueID},   {QStringLiteral("seasonYear"), record.seasonYear},
        {QStringLiteral("fetchedAt"), record.fetchedAt}, {QStringLiteral("categories"), categories},
        {QStringLiteral("profiles"), profiles},
    };
}

std::optional<CachedPlayerLeaders> cachedPlayerLeadersFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    CachedPlayerLeaders record;
    record.leagueID = in.requiredText(QLatin1String("leagueID"));
    record.seasonYear = in.requiredInteger(QLatin1String("seasonYear"));
    record.fetchedAt = in.requiredNumber(QLatin1String("fetchedAt"));
    const QList<JsonReader> categories = in.requiredObjects(QLatin1String("categories"));
    const JsonReader profiles = in.requiredObject(QLatin1String("profiles"));
    if (!ok)
        return std::nullopt;
    for (const JsonReader& category : categories) {
        const auto parsed = playerLeaderCategoryFromJson(category.members());
        if (!parsed)
            return std::nullopt;
        record.categories.append(*parsed);
    }
    const QJsonObject& members = profiles.members();
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto parsed = playerProfileFromJson(it.value());
        if (!parsed)
            return std::nullopt;
        record.profiles.insert(it.key(), *parsed);
    }
    return record;
}

PlayerLeadersCache::PlayerLeadersCache() : m_directory(DetailFiles::folder(QStringLiteral("Players"))) {}

QString PlayerLeadersCache::filePath(const QString& leagueID, qint64 seasonYear) const
{
    return DetailFiles::seasonFile(m_directory, leagueID, seasonYear);
}

void PlayerLeadersCache::save(const CachedPlayerLeaders& record) const
{
    DetailFiles::write(filePath(record.leagueID, record.seasonYear), toJson(record));
}
