#pragma once
#include "NewsArticle.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One competition's fetched news as stored in News/<league>.json; never written empty.
struct CachedNews {
    QString leagueID;
    double fetchedAt = 0; // seconds since 1970
    QList<NewsArticle> articles;
};

QJsonObject toJson(const CachedNews& record);
std::optional<CachedNews> cachedNewsFromJson(const QJsonValue& value);

// The folder "News" of the cache folder; the news store reads and writes its files itself.
class NewsCache {
public:
    NewsCache(); // creates the folder; a failure is ignored

    const QString& directory() const { return m_directory; }
    // The file of a competition; empty when the league id cannot name a file.
    QString filePath(const QString& leagueID) const;

private:
    QString m_directory;
};
