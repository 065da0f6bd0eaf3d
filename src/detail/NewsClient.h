#pragma once
#include "NewsArticle.h"
#include "net/CancelToken.h"
#include "net/FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>

// The news list of one competition from the site API.
struct NewsClient {
    static constexpr int maxArticles = 20;
    static constexpr std::chrono::seconds timeout{30};
    static constexpr qint64 maxBytes = 4 * 1024 * 1024; // a real one is tens of kilobytes
    static QString emptyText();

    // 1 to 20 articles in document order. Errors: badURL, http, badPayload, `empty` (no
    // usable article), the transport's own, or cancellation. Main thread.
    QCoro::Task<Result<QList<NewsArticle>>> fetch(QString leagueID, CancelToken cancel = {}) const;

    // Strict decode; every article gets leagueID. Any thread.
    static Result<QList<NewsArticle>> parse(const QByteArray& data, const QString& leagueID);
};
