#include "PlayerLeadersStore.h"

#include "DetailFiles.h"

namespace {
constexpr unsigned categoriesBit = 1;
constexpr unsigned profilesBit = 2;
} // namespace

struct PlayerLeadersStore::Feed {
    using Args = Request;
    using Outcome = PlayerLeadersClient::Leaders;
    static constexpr bool clearsMessageWhenEmpty = true;

    PlayerLeadersStore* store;
    PlayerLeadersClient client;

    QString key(const Args& args) const
    {
        return args.leagueID + QLatin1Char('-') + QString::number(args.seasonYear);
    }

    void remember(const Args& args) { store->m_lastRequest = args; }

    void clear()
    {
        store->setCategories({});
        store->setProfiles({});
    }

    // Only the boards count as data shown; the profiles belong to them.
    bool hasData() const { return !store->m_categories.isEmpty(); }

    std::optional<double> preload(const Args& args)
    {
        const auto file = DetailFiles::read(store->m_cache.filePath(args.leagueID, args.seasonYear));
        const auto record = file ? cachedPlayerLeadersFromJson(*file) : std::nullopt;
        if (!record)
            return std::nullopt;
        store->setCategories(record->categories);
        store->setProfiles(record->profiles);
        return record->fetchedAt;
    }

    QCoro::Task<Result<Outcome>> fetch(Args args, CancelToken cancel)
    {
        return client.fetch(args.leagueID, args.seasonYear, std::move(cancel));
    }

    DetailStore::Applied apply(const Args& args, Outcome leaders, double now)
    {
        std::optional<QString> message;
        if (leaders.profiles.isEmpty())
            message = QStringLiteral("部分球员资料加载失败");
        // A player whose athlete request failed keeps the profile shown for this key (the
        // cache file's or the last fetch's): one bad answer must not wipe a good profile.
        if (store->loadedKey() == key(args)) {
            for (const PlayerLeaderCategory& board : std::as_const(leaders.categories)) {
                for (const PlayerLeaderEntry& entry : board.entries) {
                    const auto kept = store->m_profiles.constFind(entry.id);
                    if (kept != store->m_profiles.constEnd() && !leaders.profiles.contains(entry.id))
                        leaders.profiles.insert(entry.id, kept.value());
                }
            }
        }
        store->setCategories(leaders.categories);
        store->setProfiles(leaders.profiles);
        store->m_cache.save(CachedPlayerLeaders{args.leagueID, args.seasonYear, now,
                                                std::move(leaders.categories), std::move(leaders.profiles)});
        return {true, message};
    }

    QString failureText(const FetchError& error) const
    {
        return PlayerLeadersStore::failureText(error, hasData());
    }
};

PlayerLeadersStore::PlayerLeadersStore(QObject* parent) : DetailStore(parent) {}

std::optional<PlayerLeaderCategory> PlayerLeadersStore::category(PlayerStatCategory category) const
{
    const QString id = PlayerStatCategories::rawValue(category);
    for (const PlayerLeaderCategory& board : m_categories) {
        if (board.id == id)
            return board;
    }
    return std::nullopt;
}

std::optional<PlayerProfile> PlayerLeadersStore::profile(const QString& athleteID) const
{
    const auto it = m_profiles.constFind(athleteID);
    if (it == m_profiles.constEnd())
        return std::nullopt;
    return it.value();
}

QCoro::Task<> PlayerLeadersStore::load(QString leagueID, int seasonYear, bool force, CancelToken cancel)
{
    return runLoad(Feed{this, m_client}, Request{std::move(leagueID), seasonYear}, force, std::move(cancel));
}

void PlayerLeadersStore::reload()
{
    startReload(Feed{this, m_client}, m_lastRequest);
}

QString PlayerLeadersStore::failureText(const FetchError& error, bool boardsShown)
{
    if (error.kind == FetchError::Kind::empty)
        return boardsShown ? QStringLiteral("暂无最新球员数据，显示缓存")
                           : QStringLiteral("该赛事暂无球员数据");
    return boardsShown ? QStringLiteral("网络不稳定，显示缓存数据")
                       : QStringLiteral("球员数据加载失败，请检查网络");
}

void PlayerLeadersStore::setCategories(QList<PlayerLeaderCategory> categories)
{
    if (m_categories == categories)
        return;
    m_categories = std::move(categories);
    markDataChanged(categoriesBit);
}

void PlayerLeadersStore::setProfiles(PlayerProfiles profiles)
{
    if (m_profiles == profiles)
        return;
    m_profiles = std::move(profiles);
    markDataChanged(profilesBit);
}

void PlayerLeadersStore::emitDataChanged(unsigned bits)
{
    if (bits & categoriesBit)
        emit categoriesChanged();
    if (bits & profilesBit)
        emit profilesChanged();
}
