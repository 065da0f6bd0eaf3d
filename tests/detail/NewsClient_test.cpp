#include "DetailTesting.h"
#include "detail/NewsClient.h"
#include "support/Fixtures.h"

#include <QJsonArray>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

const QString eng1News = QStringLiteral("/apis/site/v2/sports/soccer/eng.1/news");

QByteArray newsDocument(const QJsonArray& articles)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("header"), QStringLiteral("News")},
                                     {QStringLiteral("articles"), articles}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject article(const QJsonValue& id, const QString& headline = QStringLiteral("Headline"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("headline"), headline}};
}

QList<NewsArticle> parsed(const QByteArray& body)
{
    const Result<QList<NewsArticle>> result = NewsClient::parse(body, QStringLiteral("eng.1"));
    EXPECT_TRUE(result.ok()) << body.toStdString();
    return result.ok() ? result.value() : QList<NewsArticle>();
}

} // namespace

class NewsClientTest : public DetailTest {};

TEST_F(NewsClientTest, RecordingGivesItsArticles)
{
    server.routeFile(eng1News, Fixtures::path(QStringLiteral("news/eng.1_2025-06-01_news.json")));
    const NewsClient client;
    const auto result = await(client.fetch(QStringLiteral("eng.1")));
    ASSERT_TRUE(result && result->ok());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, eng1News);
    EXPECT_TRUE(server.requests().first().query.isEmpty());
    EXPECT_EQ(server.requests().first().header("Accept"), QByteArray("application/json"));

    const QList<NewsArticle>& articles = result->value();
    QStringList ids;
    for (const NewsArticle& a : articles)
        ids.append(a.id);
    EXPECT_EQ(ids, QStringList({"45419698", "45342881", "45341965", "45406161", "45396379", "45404596"}));

    NewsArticle first = articles.first();
    EXPECT_EQ(first.leagueID, QStringLiteral("eng.1"));
    EXPECT_EQ(first.published, 1748785800.0);
    EXPECT_EQ(first.imageURL,
              QStringLiteral("https://a.espncdn.com/photo/2023/0728/r1203252_1296x729_16-9.jpg"));
    EXPECT_EQ(first.link, QStringLiteral("https://www.espn.com/soccer/story/_/id/45419698/"
                                         "david-beckham-criticises-tour-man-united-players-not-acceptable"));
    EXPECT_EQ(first.byline, QStringLiteral("ESPN"));
    EXPECT_TRUE(first.headline.startsWith(QStringLiteral("David Beckham criticises")));
    EXPECT_TRUE(first.description.has_value());
    EXPECT_EQ(articles[1].byline, QStringLiteral("Sam Tighe"));
    EXPECT_EQ(articles[5].published, 1748697120.0);
}

TEST_F(NewsClientTest, ArticlesWithoutAUsableIdOrHeadlineArePassedOver)
{
    QJsonArray list;
    list.append(article(77));
    list.append(article(1.5));
    list.append(article(true));
    list.append(article(QJsonObject()));
    list.append(article(QJsonValue()));
    list.append(QJsonObject{{QStringLiteral("headline"), QStringLiteral("no id")}});
    list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("no headline")}});
    list.append(article(QStringLiteral(""), QStringLiteral("")));
    list.append(article(-3));
    list.append(article(QStringLiteral("x-9")));
    list.append(article(9007199254740993.0));
    const QList<NewsArticle> articles = parsed(newsDocument(list));
    QStringList ids;
    for (const NewsArticle& a : articles)
        ids.append(a.id);
    EXPECT_EQ(ids, QStringList({"77", "", "-3", "x-9", "9007199254740992"}));
    EXPECT_EQ(articles[1].headline, QString());

    // The cap of 20 comes after the filter.
    QJsonArray many;
    for (int i = 0; i < 27; ++i)
        many.append(i % 9 == 0 ? article(QJsonValue()) : article(i));
    const QList<NewsArticle> capped = parsed(newsDocument(many));
    ASSERT_EQ(capped.size(), 20);
    EXPECT_EQ(capped.first().id, QStringLiteral("1"));
    EXPECT_EQ(capped.last().id, QStringLiteral("22"));
}

TEST_F(NewsClientTest, ImagesDatesAndLinks)
{
    const auto image = [](const QJsonValue& type, const QJsonValue& url) {
        QJsonObject out;
        if (!type.isUndefined())
            out.insert(QStringLiteral("type"), type);
        if (!url.isUndefined())
            out.insert(QStringLiteral("url"), url);
        return out;
    };
    const QJsonValue none(QJsonValue::Undefined);
    const struct {
        QJsonArray images;
        std::optional<QString> url;
    } imageCases[] = {
        {{image(QStringLiteral("inline"), QStringLiteral("a")),
          image(QStringLiteral("header"), QStringLiteral("b"))},
         QStringLiteral("b")},
        {{image(QStringLiteral("inline"), QStringLiteral("a")), image(none, QStringLiteral("b"))},
         QStringLiteral("a")},
        {{image(QStringLiteral("header"), none), image(QStringLiteral("header"), QStringLiteral("b"))},
         std::nullopt},
        {{image(QStringLiteral("Header"), QStringLiteral("a")),
          image(QStringLiteral("header "), QStringLiteral("b"))},
         QStringLiteral("a")},
        {{}, std::nullopt},
    };
    for (const auto& c : imageCases) {
        QJsonObject a = article(1);
        a.insert(QStringLiteral("images"), c.images);
        EXPECT_EQ(parsed(newsDocument({a})).first().imageURL, c.url);
    }

    const struct {
        QJsonValue published;
        std::optional<double> seconds;
    } dateCases[] = {
        {QStringLiteral("1970-01-01T00:01:40Z"), 100.0},
        {QStringLiteral("2025-06-01T13:50Z"), 1748785800.0},
        {QStringLiteral("2025-06-01"), std::nullopt},
        {QStringLiteral("yesterday"), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto& c : dateCases) {
        QJsonObject a = article(1);
        a.insert(QStringLiteral("published"), c.published);
        const QList<NewsArticle> articles = parsed(newsDocument({a}));
        ASSERT_EQ(articles.size(), 1); // an unreadable date never drops the article
        EXPECT_EQ(articles.first().published, c.seconds);
    }

    const struct {
        QJsonValue links;
        std::optional<QString> link;
    } linkCases[] = {
        {QJsonObject{
             {QStringLiteral("web"), QJsonObject{{QStringLiteral("href"), QStringLiteral("https://w/1")}}},
             {QStringLiteral("app"),
              QJsonObject{{QStringLiteral("href"), QStringLiteral("sportscenter://x")}}}},
         QStringLiteral("https://w/1")},
        {QJsonObject{{QStringLiteral("mobile"), QJsonObject{{QStringLiteral("href"), QStringLiteral("m")}}}},
         std::nullopt},
        {QJsonObject{{QStringLiteral("web"), QJsonObject()}}, std::nullopt},
    };
    for (const auto& c : linkCases) {
        QJsonObject a = article(1);
        a.insert(QStringLiteral("links"), c.links);
        EXPECT_EQ(parsed(newsDocument({a})).first().link, c.link);
    }
}

TEST_F(NewsClientTest, Failures)
{
    const struct {
        QByteArray body;
        FetchError::Kind kind;
    } cases[] = {
        {"{}", FetchError::Kind::empty},
        {R"({"articles":[]})", FetchError::Kind::empty},
        {R"({"articles":[{"id":null,"headline":"x"},{"headline":"y"}]})", FetchError::Kind::empty},
        {R"({"articles":{}})", FetchError::Kind::badPayload},
        {R"({"articles":[{"id":1,"headline":5}]})", FetchError::Kind::badPayload},
        {R"({"articles":[{"id":1,"headline":"x","images":{}}]})", FetchError::Kind::badPayload},
        {R"({"articles":[{"id":null,"headline":"x","byline":7}]})", FetchError::Kind::badPayload},
        {R"({"articles":[null]})", FetchError::Kind::badPayload},
        {"[]", FetchError::Kind::badPayload},
    };
    for (const auto& c : cases) {
        const auto result = NewsClient::parse(c.body, QStringLiteral("eng.1"));
        ASSERT_FALSE(result.ok()) << c.body.toStdString();
        EXPECT_EQ(result.error().kind, c.kind) << c.body.toStdString();
    }
    EXPECT_EQ(NewsClient::parse("{}", QStringLiteral("eng.1")).error().description(),
              QStringLiteral("暂无资讯"));

    server.route(eng1News, Response::withStatus(404));
    const NewsClient client;
    const auto notFound = await(client.fetch(QStringLiteral("eng.1")));
    ASSERT_TRUE(notFound && !notFound->ok());
    EXPECT_EQ(notFound->error().description(), QStringLiteral("请求失败（HTTP 404）"));
}
