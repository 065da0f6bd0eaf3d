#include "NewsArticle.h"

#include "StrictJson.h"
#include "model/Hash.h"
#include "model/Text.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

size_t hashText(const std::optional<QString>& text)
{
    return text ? Text::hash(*text) + 1 : 0;
}

void put(QJsonObject& out, const char* key, const std::optional<QString>& value)
{
    if (value)
        out.insert(QLatin1String(key), *value);
}

} // namespace

bool operator==(const NewsArticle& a, const NewsArticle& b)
{
    return Text::same(a.id, b.id) && Text::same(a.leagueID, b.leagueID) &&
           Text::same(a.headline, b.headline) && Text::same(a.description, b.description) &&
           a.published == b.published && Text::same(a.imageURL, b.imageURL) && Text::same(a.link, b.link) &&
           Text::same(a.byline, b.byline);
}

size_t qHash(const NewsArticle& article, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(article.id));
    h = Hash::combine(h, Text::hash(article.leagueID));
    h = Hash::combine(h, Text::hash(article.headline));
    h = Hash::combine(h, hashText(article.description));
    h = Hash::combine(h, article.published ? ::qHash(*article.published) + 1 : 0);
    h = Hash::combine(h, hashText(article.imageURL));
    h = Hash::combine(h, hashText(article.link));
    return Hash::combine(h, hashText(article.byline));
}

QJsonObject toJson(const NewsArticle& article)
{
    QJsonObject out{
        {QStringLiteral("id"), article.id},
        {QStringLiteral("leagueID"), article.leagueID},
        {QStringLiteral("headline"), article.headline},
    };
    put(out, "description", article.description);
    if (article.published)
        out.insert(QStringLiteral("published"), *article.published);
    put(out, "imageURL", article.imageURL);
    put(out, "link", article.link);
    put(out, "byline", article.byline);
    return out;
}

std::optional<NewsArticle> newsArticleFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    NewsArticle article;
    article.id = in.requiredText(QLatin1String("id"));
    article.leagueID = in.requiredText(QLatin1String("leagueID"));
    article.headline = in.requiredText(QLatin1String("headline"));
    article.description = in.text(QLatin1String("description"));
    article.published = in.number(QLatin1String("published"));
    article.imageURL = in.text(QLatin1String("imageURL"));
    article.link = in.text(QLatin1String("link"));
    article.byline = in.text(QLatin1String("byline"));
    if (!ok)
        return std::nullopt;
    return article;
}

std::optional<QList<NewsArticle>> newsArticlesFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<NewsArticle> articles;
    for (const QJsonValue& item : value.toArray()) {
        auto article = newsArticleFromJson(item);
        if (!article)
            return std::nullopt;
        articles.append(std::move(*article));
    }
    return articles;
}
