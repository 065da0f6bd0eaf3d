#include "DetailTesting.h"
#include "detail/NewsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

QString newsPath(const QString& league)
{
    return QStringLiteral("/apis/site/v2/sports/soccer/") + league + QStringLiteral("/news");
}

NewsArticle article(const QString& id, std::optional<double> published,
                    const QString& league = QStringLiteral("eng.1"),
                    const QString& headline = QStringLiteral("H"))
{
    NewsArticle a;
    a.id = id;
    a.leagueID = league;
    a.headline = headline;
    a.published = published;
    return a;
}

// The service's document for these articles (times as date texts, whole seconds).
QByteArray newsDocument(const QList<NewsArticle>& articles)
{
    QJsonArray list;
    for (const NewsArticle& a : articles) {
        bool numeric = false;
        const qint64 number = a.id.toLongLong(&numeric);
        QJsonObject item{{QStringLiteral("id"), numeric ? QJsonValue(number) : QJsonValue(a.id)},
                         {QStringLiteral("headline"), a.headline}};
        if (a.published) {
            item.insert(QStringLiteral("published"),
                        QDateTime::fromSecsSinceEpoch(qint64(*a.published), Qt::UTC).toString(Qt::ISODate));
        }
        list.append(item);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("articles"), list}}).toJson(QJsonDocument::Compact);
}

QStringList idsOf(const QList<NewsArticle>& articles)
{
    QStringList ids;
    for (const NewsArticle& a : articles)
        ids.append(a.id);
    return ids;
}

} // namespace

class NewsStoreTest : public DetailTest {
protected:
    std::unique_ptr<NewsStore> makeStore()
    {
        auto store = std::make_unique<NewsStore>();
        store->setClock(clock());
        return store;
    }

    void cacheFile(const QString& league, double age, const QList<NewsArticle>& articles)
    {
        DetailFiles::write(filePath(league), toJson(CachedNews{league, now - age, articles}));
    }

    QString filePath(const QString& league) const { return NewsCache().filePath(league); }
};

TEST_F(NewsStoreTest, TheKeyIsTheSortedSetOfCompetitions)
{
    EXPECT_EQ(NewsStore::normalized({"esp.1", "eng.1", "esp.1"}), QStringList({"eng.1", "esp.1"}));
    EXPECT_EQ(NewsStore::normalized({"b", "B", "a.1", "a"}), QStringList({"B", "a", "a.1", "b"}));
    // Canonically equal texts count once (a precomposed letter and its combining form).
    EXPECT_EQ(NewsStore::normalized({QStringLiteral("\u00E9"), QStringLiteral("e\u0301")}).size(), 1);

    server.route(newsPath(QStringLiteral("eng.1")), Response::json(newsDocument({article("1", 100)})));
    server.route(newsPath(QStringLiteral("esp.1")),
                 Response::json(newsDocument({article("2", 200, "esp.1")})));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load({"esp.1", "eng.1", "esp.1"})));
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1,esp.1"));
    EXPECT_EQ(store->lastRequest(), QStringList({"eng.1", "esp.1"}));
    EXPECT_EQ(idsOf(store->articles()), QStringList({"2", "1"}));

    // The same set in another order is the same key: the list stays on show through a reload.
    server.route(newsPath(QStringLiteral("eng.1")), Response::held(newsDocument({article("1", 100)})));
    const Running running(store->load({"esp.1", "eng.1"}, true));
    EXPECT_EQ(idsOf(store->articles()), QStringList({"2", "1"}));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
}

TEST_F(NewsStoreTest, FreshFilesStandInForTheirRequests)
{
    server.route(newsPath(QStringLiteral("eng.1")), Response::held(newsDocument({article("10", 1000)})));
    server.route(newsPath(QStringLiteral("esp.1")),
                 Response::held(newsDocument({article("20", 2000, "esp.1")})));
    // A fetch time more than a minute ahead of the clock is due, like an old one.
    for (const double age : {599.999, 600.0, -60.0, -3600.0}) {
        const bool fresh = age < 600 && age >= -60;
        cacheFile(QStringLiteral("eng.1"), age, {article("1", 10), article("2", 30)});
        cacheFile(QStringLiteral("esp.1"), age, {article("3", 20, "esp.1")});
        const auto store = makeStore();
        const Running running(store->load({"eng.1", "esp.1"}));
        EXPECT_TRUE(store->isLoading() || running.finished());
        if (!fresh) {
            // Both requests are out together.
            ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
            server.releaseHeld();
        }
        ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
        EXPECT_FALSE(store->isLoading());
        EXPECT_FALSE(store->errorMessage());
        EXPECT_EQ(idsOf(store->articles()), fresh ? QStringList({"2", "3", "1"}) : QStringList({"20", "10"}));
    }
    EXPECT_EQ(server.requests().size(), 4);

    // Fresh files without articles: nothing to show, and that is said.
    cacheFile(QStringLiteral("eng.1"), 10, {});
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load({"eng.1"})));
    EXPECT_TRUE(store->articles().isEmpty());
    EXPECT_EQ(store->errorMessage(), QStringLiteral("暂无资讯"));
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(NewsStoreTest, FailedCompetitionsFallBackToFilesOfAnyAge)
{
    const struct {
        QList<Response> espAnswer;
        bool engFresh;
        bool espFile;
        QStringList ids;
        std::optional<QString> message;
    } cases[] = {
        {{Response::withStatus(500)}, true, true, {"1", "2"}, QStringLiteral("部分赛事资讯加载失败")},
        {{Response::withStatus(500)}, false, false, {}, QStringLiteral("资讯加载失败，请检查网络")},
        {{Response::json(R"({"articles":[]})")},
         false,
         false,
         {},
         QStringLiteral("资讯加载失败，请检查网络")},
        {{Response::json(R"({"articles":{}})")}, false, true, {"2"}, QStringLiteral("部分赛事资讯加载失败")},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        QDir(NewsCache().directory()).removeRecursively();
        QDir().mkpath(NewsCache().directory());
        server.routeSequence(newsPath(QStringLiteral("esp.1")), c.espAnswer);
        server.route(newsPath(QStringLiteral("eng.1")), Response::withStatus(503));
        if (c.engFresh)
            cacheFile(QStringLiteral("eng.1"), 100, {article("1", 50)});
        if (c.espFile)
            cacheFile(QStringLiteral("esp.1"), 7 * 86400, {article("2", 40, "esp.1")});
        const QByteArray espBefore = FileBytes::read(filePath(QStringLiteral("esp.1")));
        const auto store = makeStore();
        ASSERT_TRUE(finish(store->load({c.engFresh ? "eng.1" : "esp.1", "esp.1"})));
        EXPECT_EQ(idsOf(store->articles()), c.ids) << n;
        EXPECT_EQ(store->errorMessage(), c.message) << n;
        // A failure writes nothing.
        EXPECT_EQ(FileBytes::read(filePath(QStringLiteral("esp.1"))), espBefore) << n;
    }
}

TEST_F(NewsStoreTest, MergedListIsDeduplicatedNewestFirstAndCapped)
{
    // eng.1 from a fresh file first, then esp.1 fetched: the first copy of "shared" wins whole.
    QList<NewsArticle> eng;
    QList<NewsArticle> esp;
    for (int i = 0; i < 18; ++i)
        eng.append(article(QString::number(100 + i), 1000 + i));
    eng.append(article(QStringLiteral("shared"), 5000, "eng.1", "from eng"));
    eng.append(article(QStringLiteral("undated"), std::nullopt));
    for (int i = 0; i < 16; ++i)
        esp.append(article(QString::number(200 + i), 2000 + i, "esp.1"));
    esp.append(article(QStringLiteral("old"), -10, "esp.1"));
    esp.append(article(QStringLiteral("shared"), 7200, "esp.1", "from esp"));
    cacheFile(QStringLiteral("eng.1"), 10, eng);
    server.route(newsPath(QStringLiteral("esp.1")), Response::json(newsDocument(esp)));

    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load({"esp.1", "eng.1"})));
    const QList<NewsArticle>& articles = store->articles();
    ASSERT_EQ(articles.size(), 30);
    EXPECT_EQ(articles.first().id, QStringLiteral("shared"));
    EXPECT_EQ(articles.first().headline, QStringLiteral("from eng"));
    EXPECT_EQ(articles.first().leagueID, QStringLiteral("eng.1"));
    EXPECT_EQ(idsOf(articles).count(QStringLiteral("shared")), 1);
    for (qsizetype i = 1; i < articles.size(); ++i)
        EXPECT_GE(articles[i - 1].published.value_or(0), articles[i].published.value_or(0));
    // 37 distinct: the one dated before 1970 and the undated go first, then the oldest dated.
    EXPECT_FALSE(idsOf(articles).contains(QStringLiteral("undated")));
    EXPECT_FALSE(idsOf(articles).contains(QStringLiteral("old")));
    EXPECT_EQ(articles.last().id, QStringLiteral("105"));
    EXPECT_FALSE(store->errorMessage());
}

TEST_F(NewsStoreTest, ReloadFetchesEveryCompetitionAgain)
{
    cacheFile(QStringLiteral("eng.1"), 10, {article("1", 10)});
    cacheFile(QStringLiteral("esp.1"), 10, {article("2", 20, "esp.1")});
    server.route(newsPath(QStringLiteral("eng.1")), Response::json(newsDocument({article("11", 110)})));
    server.route(newsPath(QStringLiteral("esp.1")), Response::withStatus(500));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load({"eng.1", "esp.1"})));
    EXPECT_TRUE(server.requests().isEmpty());
    store->reload();
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(idsOf(store->articles()), QStringList({"11", "2"}));
    EXPECT_EQ(store->errorMessage(), QStringLiteral("部分赛事资讯加载失败"));
    const auto written = cachedNewsFromJson(*DetailFiles::read(filePath(QStringLiteral("eng.1"))));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->fetchedAt, now);
    EXPECT_EQ(idsOf(written->articles), QStringList({"11"}));
    EXPECT_EQ(written->articles.first().leagueID, QStringLiteral("eng.1"));
}

TEST_F(NewsStoreTest, SupersededAndCancelledLoadsStillWriteTheirFiles)
{
    server.route(newsPath(QStringLiteral("eng.1")), Response::held(newsDocument({article("1", 10)})));
    server.route(newsPath(QStringLiteral("esp.1")),
                 Response::held(newsDocument({article("2", 20, "esp.1")})));
    const auto store = makeStore();
    const Running first(store->load({"eng.1"}));
    const Running second(store->load({"esp.1"}));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
    server.releaseOne(newsPath(QStringLiteral("eng.1")));
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_TRUE(QFileInfo::exists(filePath(QStringLiteral("eng.1"))));
    EXPECT_TRUE(store->articles().isEmpty());
    EXPECT_TRUE(store->isLoading());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return second.finished(); }));
    EXPECT_EQ(idsOf(store->articles()), QStringList({"2"}));
    EXPECT_FALSE(store->isLoading());

    // Cancelled while its requests run: they end as failures, nothing is shown or written, and
    // the flag goes down at once.
    now += 1000;
    const QByteArray engBefore = FileBytes::read(filePath(QStringLiteral("eng.1")));
    server.route(newsPath(QStringLiteral("ita.1")),
                 Response::held(newsDocument({article("6", 60, "ita.1")})));
    const CancelToken cancel = CancelToken::create();
    const Running third(store->load({"eng.1", "ita.1"}, false, cancel));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return third.finished(); }));
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(store->articles().isEmpty()); // emptied by the key change, nothing published
    EXPECT_FALSE(store->errorMessage());
    EXPECT_EQ(FileBytes::read(filePath(QStringLiteral("eng.1"))), engBefore);
    EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("ita.1"))));
    server.releaseHeld();
}

TEST_F(NewsStoreTest, NoCompetitionsEmptiesTheListAndForgetsIt)
{
    cacheFile(QStringLiteral("eng.1"), 10, {article("1", 10)});
    server.route(newsPath(QStringLiteral("esp.1")), Response::withStatus(500));
    const auto store = makeStore();
    ASSERT_TRUE(finish(store->load({"esp.1"})));
    EXPECT_EQ(store->errorMessage(), QStringLiteral("资讯加载失败，请检查网络"));
    ASSERT_TRUE(finish(store->load({"eng.1"})));
    EXPECT_EQ(idsOf(store->articles()), QStringList({"1"}));

    ASSERT_TRUE(finish(store->load({})));
    EXPECT_TRUE(store->articles().isEmpty());
    EXPECT_FALSE(store->errorMessage());
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->currentKey(), QStringLiteral("eng.1"));
    EXPECT_EQ(store->lastRequest(), QStringList({"eng.1"}));

    // The same key again within 600 seconds shows its fresh file instead of an empty list.
    ASSERT_TRUE(finish(store->load({"eng.1"})));
    EXPECT_EQ(idsOf(store->articles()), QStringList({"1"}));
    EXPECT_EQ(server.requests().size(), 1);
}
