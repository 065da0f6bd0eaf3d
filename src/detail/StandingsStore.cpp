#include "StandingsStore.h"

#include "DetailFiles.h"

namespace {
constexpr unsigned groupsBit = 1;
}

struct StandingsStore::Feed {
    using Args = Request;
    using Outcome = QList<StandingGroup>;
    static constexpr bool clearsMessageWhenEmpty = true;

    StandingsStore* store;
    StandingsClient client;

    QString key(const Args& args) const
    {
        return args.leagueID + QLatin1Char('-') + QString::number(args.seasonYear);
    }

    void remember(const Args& args) { store->m_lastRequest = args; }
    void clear() { store->setGroups({}); }
    bool hasData() const { return !store->m_groups.isEmpty(); }

    std::optional<double> preload(const Args& args)
    {
        const auto file = DetailFiles::read(store->m_cache.filePath(args.leagueID, args.seasonYear));
        const auto record = file ? cachedStandingsFromJson(*file) : std::nullopt;
        if (!record)
            return std::nullopt;
        store->setGroups(record->groups);
        return record->fetchedAt;
    }

    QCoro::Task<Result<Outcome>> fetch(Args args, CancelToken cancel)
    {
        return client.fetch(args.leagueID, args.seasonYear, std::move(cancel));
    }

    DetailStore::Applied apply(const Args& args, Outcome groups, double now)
    {
        // No table is not news: what is shown, its key and its file stay.
        if (groups.isEmpty()) {
            return {false, hasData() ? QStringLiteral("暂无最新积分榜，显示缓存")
                                     : QStringLiteral("该赛事暂无积分榜数据")};
        }
        store->setGroups(groups);
        store->m_cache.save(CachedStandings{args.leagueID, args.seasonYear, now, std::move(groups)});
        return {true, std::nullopt};
    }

    QString failureText(const FetchError&) const
    {
        return hasData() ? QStringLiteral("网络不稳定，显示缓存积分榜")
                         : QStringLiteral("积分榜加载失败，请检查网络");
    }
};

StandingsStore::StandingsStore(QObject* parent) : DetailStore(parent) {}

QCoro::Task<> StandingsStore::load(QString leagueID, int seasonYear, bool force, CancelToken cancel)
{
    return runLoad(Feed{this, m_client}, Request{std::move(leagueID), seasonYear}, force, std::move(cancel));
}

void StandingsStore::reload()
{
    startReload(Feed{this, m_client}, m_lastRequest);
}

void StandingsStore::setGroups(QList<StandingGroup> groups)
{
    if (m_groups == groups)
        return;
    m_groups = std::move(groups);
    markDataChanged(groupsBit);
}

void StandingsStore::emitDataChanged(unsigned bits)
{
    if (bits & groupsBit)
        emit groupsChanged();
}
