#pragma once
#include "DetailStore.h"
#include "NewsArticle.h"
#include "NewsCache.h"
#include "NewsClient.h"

#include <QList>
#include <QString>
#include <QStringList>

// One merged news list for one or several competitions, newest first, at most 30. Each
// competition has its own file; an ordinary load uses the files younger than 600 seconds
// and fetches the others all at once. Main thread.
class NewsStore : public DetailStore {
    Q_OBJECT
public:
    static constexpr int maxArticles = 30;

    explicit NewsStore(QObject* parent = nullptr);

    const QList<NewsArticle>& articles() const { return m_articles; }
    // The sorted, duplicate-free ids of the last load that had any.
    const std::optional<QStringList>& lastRequest() const { return m_lastRequest; }
    const NewsCache& cache() const { return m_cache; }

    // Ids in any order, repeats allowed. No ids: the list is emptied and forgotten.
    QCoro::Task<> load(QStringList leagueIDs, bool force = false, CancelToken cancel = {});
    void reload();

    // Duplicate-free (canonically equal texts once) and sorted by code point.
    static QStringList normalized(const QStringList& leagueIDs);

signals:
    void articlesChanged();

private:
    struct Feed;
    Feed feed(bool force);
    void emitDataChanged(unsigned bits) override;
    void setArticles(QList<NewsArticle> articles);

    QList<NewsArticle> m_articles;
    NewsClient m_client;
    NewsCache m_cache;
    std::optional<QStringList> m_lastRequest;
};
