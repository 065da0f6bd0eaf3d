#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// One news item of one competition; `id` is its identity.
struct NewsArticle {
    QString id;       // a numeric id is kept as its decimal digits
    QString leagueID; // the competition whose feed delivered it
    QString headline;
    std::optional<QString> description;
    std::optional<double> published; // seconds since 1970
    std::optional<QString> imageURL;
    std::optional<QString> link;
    std::optional<QString> byline;

    friend bool operator==(const NewsArticle& a, const NewsArticle& b);
};

size_t qHash(const NewsArticle& article, size_t seed = 0);

// "id", "leagueID", "headline" always written and required; the others only when present,
// and a missing key or a null reads as absent.
QJsonObject toJson(const NewsArticle& article);
std::optional<NewsArticle> newsArticleFromJson(const QJsonValue& value);
// One bad article fails the list.
std::optional<QList<NewsArticle>> newsArticlesFromJson(const QJsonValue& value);
