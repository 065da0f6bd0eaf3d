#include "NewsCache.h"

#include "DetailFiles.h"
#include "StrictJson.h"

#include <QJsonArray>

QJsonObject toJson(const CachedNews& record)
{
    QJsonArray articles;
    for (const NewsArticle& article : record.articles)
        articles.append(toJson(article));
    return QJsonObject{
        {QStringLiteral("leagueID"), record.leagueID},
        {QStringLiteral("fetchedAt"), record.fetchedAt},
        {QStringLiteral("articles"), articles},
    };
}

std::optional<CachedNews> cachedNewsFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    CachedNews record;
    record.leagueID = in.requiredText(QLatin1String("leagueID"));
    record.fetchedAt = in.requiredNumber(QLatin1String("fetchedAt"));
    const std::optional<QJsonValue> articles = in.value(QLatin1String("articles"));
    if (!ok || !articles)
        return std::nullopt;
    auto list = newsArticlesFromJson(*articles);
    if (!list)
        return std::nullopt;
    record.articles = std::move(*list);
    return record;
}

NewsCache::NewsCache() : m_directory(DetailFiles::folder(QStringLiteral("News"))) {}

QString NewsCache::filePath(const QString& leagueID) const
{
    return DetailFiles::leagueFile(m_directory, leagueID);
}
