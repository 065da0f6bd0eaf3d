#pragma once
#include "DetailStore.h"
#include "PlayerLeaderCategory.h"
#include "PlayerLeadersCache.h"
#include "PlayerLeadersClient.h"
#include "PlayerProfile.h"

#include <QList>
#include <QString>

// The player leader boards and the listed players' profiles of one competition season,
// for the players mode. Main thread.
class PlayerLeadersStore : public DetailStore {
    Q_OBJECT
public:
    struct Request {
        QString leagueID;
        int seasonYear = 0;
    };

    explicit PlayerLeadersStore(QObject* parent = nullptr);

    const QList<PlayerLeaderCategory>& categories() const { return m_categories; }
    const PlayerProfiles& profiles() const { return m_profiles; }
    const std::optional<Request>& lastRequest() const { return m_lastRequest; }
    const PlayerLeadersCache& cache() const { return m_cache; }

    // The first board with the category's raw value (also when it has no entries), or none.
    std::optional<PlayerLeaderCategory> category(PlayerStatCategory category) const;
    std::optional<PlayerProfile> profile(const QString& athleteID) const;

    QCoro::Task<> load(QString leagueID, int seasonYear, bool force = false, CancelToken cancel = {});
    void reload();

    // The status text after a failed fetch, by the error and by whether boards are shown.
    static QString failureText(const FetchError& error, bool boardsShown);

signals:
    void categoriesChanged();
    void profilesChanged();

private:
    struct Feed;
    void emitDataChanged(unsigned bits) override;
    void setCategories(QList<PlayerLeaderCategory> categories);
    void setProfiles(PlayerProfiles profiles);

    QList<PlayerLeaderCategory> m_categories;
    PlayerProfiles m_profiles;
    PlayerLeadersClient m_client;
    PlayerLeadersCache m_cache;
    std::optional<Request> m_lastRequest;
};
