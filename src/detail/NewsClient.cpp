#include "NewsClient.h"

#include "StrictJson.h"
#include "model/ISO8601.h"
#include "net/CancellableRequest.h"
#include "net/Concurrency.h"
#include "net/ServiceAddress.h"

namespace {

// An article id: a text as it is, a whole number in 64 bits as its digits, anything else none.
std::optional<QString> flexibleID(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (const auto number = StrictJson::wholeNumber(value))
        return QString::number(*number);
    return std::nullopt;
}

struct Image {
    std::optional<QString> type;
    std::optional<QString> url;
};

} // namespace

QString NewsClient::emptyText()
{
    return QStringLiteral("暂无资讯");
}

QCoro::Task<Result<QList<NewsArticle>>> NewsClient::fetch(QString leagueID, CancelToken cancel) const
{
    if (!ServiceAddress::isPathSegment(leagueID))
        co_return FetchError::badURL();
    const QUrl url = CancellableRequest::fromText(ServiceAddress::siteApi(),
                                                  QStringLiteral("/apis/site/v2/sports/soccer/") + leagueID +
                                                      QStringLiteral("/news"));
    if (url.isEmpty())
        co_return FetchError::badURL();
    Result<QByteArray> body = co_await CancellableRequest::get(url, timeout, maxBytes, cancel);
    if (!body.ok())
        co_return body.error();
    // Named first (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value(), leagueID] { return parse(data, leagueID); };
    co_return co_await Concurrency::offMain(std::move(decode));
}

Result<QList<NewsArticle>> NewsClient::parse(const QByteArray& data, const QString& leagueID)
{
    const auto document = StrictJson::parseObject(data);
    if (!document)
        return FetchError::badPayload();

    bool ok = true;
    const JsonReader root(*document, ok);
    QList<NewsArticle> articles;
    const auto items = root.objects(QLatin1String("articles"));
    for (const JsonReader& item : items.value_or(QList<JsonReader>())) {
        // Read every field first: a wrong type anywhere fails the document, even in an
        // article that is passed over.
        const std::optional<QJsonValue> rawID = item.value(QLatin1String("id"));
        const auto headline = item.text(QLatin1String("headline"));
        const auto description = item.text(QLatin1String("description"));
        const auto published = item.text(QLatin1String("published"));
        const auto byline = item.text(QLatin1String("byline"));
        QList<Image> images;
        const auto imageList = item.objects(QLatin1String("images"));
        for (const JsonReader& image : imageList.value_or(QList<JsonReader>()))
            images.append(Image{image.text(QLatin1String("type")), image.text(QLatin1String("url"))});
        std::optional<QString> link;
        if (const auto links = item.object(QLatin1String("links"))) {
            if (const auto web = links->object(QLatin1String("web")))
                link = web->text(QLatin1String("href"));
        }
        if (!ok)
            return FetchError::badPayload();

        const std::optional<QString> id = rawID ? flexibleID(*rawID) : std::nullopt;
        if (!id || !headline)
            continue;
        NewsArticle article;
        article.id = *id;
        article.leagueID = leagueID;
        article.headline = *headline;
        article.description = description;
        article.byline = byline;
        article.link = link;
        if (published)
            article.published = ISO8601::parse(*published);
        if (!images.isEmpty()) {
            // The header image, else the first; its url as it is, even when it has none.
            const Image* chosen = &images.first();
            for (const Image& image : images) {
                if (image.type && *image.type == QLatin1String("header")) {
                    chosen = &image;
                    break;
                }
            }
            article.imageURL = chosen->url;
        }
        articles.append(std::move(article));
    }
    if (!ok)
        return FetchError::badPayload();
    if (articles.isEmpty())
        return FetchError::empty(emptyText());
    return articles.mid(0, maxArticles);
}
