#include "NewsStore.h"

#include "DetailFiles.h"
#include "model/Text.h"
#include "net/Freshness.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr unsigned articlesBit = 1;

// What a competition's request came back with, in the order the requests ended.
using Delivery = std::pair<QString, std::optional<QList<NewsArticle>>>;

QCoro::Task<> deliver(std::shared_ptr<std::vector<Delivery>> into, NewsClient client, QString leagueID,
                      CancelToken cancel)
{
    Result<QList<NewsArticle>> result = co_await client.fetch(leagueID, cancel);
    // Any failure, `empty` included, is a missing list.
    into->emplace_back(leagueID, result.ok() ? std::optional<QList<NewsArticle>>(std::move(result).value())
                                             : std::nullopt);
}

std::optional<CachedNews> readFile(const QString& path)
{
    const auto file = DetailFiles::read(path);
    return file ? cachedNewsFromJson(*file) : std::nullopt;
}

} // namespace

struct NewsStore::Feed {
    using Args = QStringList; // normalized ids
    struct Outcome {
        QList<NewsArticle> collected;
        int failures = 0;
    };
    static constexpr bool clearsMessageWhenEmpty = false;

    NewsStore* store;
    // Copies: the fetch phase runs on without touching the store.
    NewsClient client;
    NewsCache cache;
    DetailStore::Clock clock;
    bool force = false;

    QString key(const Args& ids) const { return ids.join(QLatin1Char(',')); }
    void remember(const Args& ids) { store->m_lastRequest = ids; }
    void clear() { store->setArticles({}); }
    bool hasData() const { return !store->m_articles.isEmpty(); }
    // Files are read per competition in the fetch phase, not on a key change.
    std::optional<double> preload(const Args&) { return std::nullopt; }

    QCoro::Task<Result<Outcome>> fetch(Args ids, CancelToken cancel)
    {
        Outcome outcome;
        QStringList missing;
        for (const QString& id : ids) {
            if (force) {
                missing.append(id);
                continue;
            }
            const std::optional<CachedNews> file = readFile(cache.filePath(id));
            if (file && Freshness::isFresh(clock(), file->fetchedAt, DetailStore::freshFor))
                outcome.collected.append(file->articles);
            else
                missing.append(id);
        }
        if (missing.isEmpty())
            co_return outcome;

        // Every missing competition at once; results are taken as the requests end.
        auto deliveries = std::make_shared<std::vector<Delivery>>();
        std::vector<QCoro::Task<>> children;
        for (const QString& id : missing)
            children.push_back(deliver(deliveries, client, id, cancel));
        for (auto& child : children)
            co_await child;

        // Written before anyone asks whether the outcome is still wanted.
        for (auto& [id, articles] : *deliveries) {
            if (articles && !articles->isEmpty()) {
                DetailFiles::write(cache.filePath(id), toJson(CachedNews{id, clock(), *articles}));
                outcome.collected.append(*articles);
            } else {
                ++outcome.failures;
                if (const std::optional<CachedNews> file = readFile(cache.filePath(id)))
                    outcome.collected.append(file->articles); // whatever its age
            }
        }
        co_return outcome;
    }

    DetailStore::Applied apply(const Args&, Outcome outcome, double)
    {
        // The first copy of an id wins whole.
        QList<NewsArticle> list;
        QSet<QString> seen;
        for (NewsArticle& article : outcome.collected) {
            const QString id = Text::canonical(article.id);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            list.append(std::move(article));
        }
        std::stable_sort(list.begin(), list.end(), [](const NewsArticle& a, const NewsArticle& b) {
            return a.published.value_or(0) > b.published.value_or(0);
        });
        if (list.size() > maxArticles)
            list.resize(maxArticles);
        const bool empty = list.isEmpty();
        store->setArticles(std::move(list));

        std::optional<QString> message;
        if (outcome.failures > 0)
            message =
                empty ? QStringLiteral("资讯加载失败，请检查网络") : QStringLiteral("部分赛事资讯加载失败");
        else if (empty)
            message = QStringLiteral("暂无资讯");
        return {true, message};
    }

    // The fetch phase never fails: failed competitions are counted in the outcome.
    QString failureText(const FetchError&) const { return {}; }
};

NewsStore::NewsStore(QObject* parent) : DetailStore(parent) {}

NewsStore::Feed NewsStore::feed(bool force)
{
    return Feed{this, m_client, m_cache, clockFunction(), force};
}

QStringList NewsStore::normalized(const QStringList& leagueIDs)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : leagueIDs) {
        const QString canonical = Text::canonical(id);
        if (!seen.contains(canonical)) {
            seen.insert(canonical);
            ids.append(id);
        }
    }
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return ids;
}

QCoro::Task<> NewsStore::load(QStringList leagueIDs, bool force, CancelToken cancel)
{
    const QStringList ids = normalized(leagueIDs);
    if (ids.isEmpty()) {
        // Nothing to show; forgetting the key keeps a later load of it from stopping at the
        // gate with an empty list.
        setArticles({});
        setErrorMessage(std::nullopt);
        forgetLoaded();
        flush();
        return finished();
    }
    return runLoad(feed(force), ids, force, std::move(cancel));
}

void NewsStore::reload()
{
    startReload(feed(true), m_lastRequest);
}

void NewsStore::setArticles(QList<NewsArticle> articles)
{
    if (m_articles == articles)
        return;
    m_articles = std::move(articles);
    markDataChanged(articlesBit);
}

void NewsStore::emitDataChanged(unsigned bits)
{
    if (bits & articlesBit)
        emit articlesChanged();
}
