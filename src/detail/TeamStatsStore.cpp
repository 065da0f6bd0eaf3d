#include "TeamStatsStore.h"

#include "DetailFiles.h"

namespace {
constexpr unsigned linesBit = 1;
}

struct TeamStatsStore::Feed {
    using Args = Request;
    using Outcome = TeamStatLines;
    static constexpr bool clearsMessageWhenEmpty = true;

    TeamStatsStore* store;
    TeamStatsClient client;

    QString key(const Args& args) const
    {
        return args.leagueID + QLatin1Char('-') + QString::number(args.seasonYear) + QLatin1Char('-') +
               QString::number(args.teamIDs.size());
    }

    void remember(const Args& args) { store->m_lastRequest = args; }
    void clear() { store->setLines({}); }
    bool hasData() const { return !store->m_lines.isEmpty(); }

    std::optional<double> preload(const Args& args)
    {
        const auto file = DetailFiles::read(store->m_cache.filePath(args.leagueID, args.seasonYear));
        const auto record = file ? cachedTeamStatsFromJson(*file) : std::nullopt;
        if (!record)
            return std::nullopt;
        // Only the clubs asked for; the file may hold more.
        TeamStatLines shown;
        for (auto it = record->lines.begin(); it != record->lines.end(); ++it) {
            if (args.teamIDs.contains(it.key()))
                shown.insert(it.key(), it.value());
        }
        store->setLines(std::move(shown));
        return record->fetchedAt;
    }

    QCoro::Task<Result<Outcome>> fetch(Args args, CancelToken cancel)
    {
        return client.fetch(args.leagueID, args.seasonYear, args.teamIDs, std::move(cancel));
    }

    DetailStore::Applied apply(const Args& args, Outcome fetched, double now)
    {
        // Clubs missing from this fetch keep the lines they had.
        TeamStatLines merged = store->m_lines;
        for (auto it = fetched.begin(); it != fetched.end(); ++it)
            merged.insert(it.key(), it.value());
        store->setLines(merged);
        store->m_cache.save(CachedTeamStats{args.leagueID, args.seasonYear, now, std::move(merged)});
        return {true, std::nullopt};
    }

    QString failureText(const FetchError& error) const
    {
        return TeamStatsStore::failureText(error, hasData());
    }
};

TeamStatsStore::TeamStatsStore(QObject* parent) : DetailStore(parent) {}

QCoro::Task<> TeamStatsStore::load(QString leagueID, int seasonYear, QStringList teamIDs, bool force,
                                   CancelToken cancel)
{
    // No clubs, no load: not even the key or the last request change.
    if (teamIDs.isEmpty())
        return finished();
    return runLoad(Feed{this, m_client}, Request{std::move(leagueID), seasonYear, std::move(teamIDs)}, force,
                   std::move(cancel));
}

void TeamStatsStore::reload()
{
    startReload(Feed{this, m_client}, m_lastRequest);
}

QString TeamStatsStore::failureText(const FetchError& error, bool linesShown)
{
    // The client fails only with `empty` or a cancellation; the other row is for any other error.
    if (error.kind == FetchError::Kind::empty)
        return linesShown ? QStringLiteral("暂无最新数据，显示缓存")
                          : QStringLiteral("该赛事暂未提供球队数据");
    return linesShown ? QStringLiteral("网络不稳定，显示缓存数据")
                      : QStringLiteral("球队数据加载失败，请检查网络");
}

void TeamStatsStore::setLines(TeamStatLines lines)
{
    if (m_lines == lines)
        return;
    m_lines = std::move(lines);
    markDataChanged(linesBit);
}

void TeamStatsStore::emitDataChanged(unsigned bits)
{
    if (bits & linesBit)
        emit linesChanged();
}
