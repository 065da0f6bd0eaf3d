#pragma once
#include "DetailStore.h"
#include "StandingGroup.h"
#include "StandingsCache.h"
#include "StandingsClient.h"

#include <QList>
#include <QString>

// The tables of one competition season for the standings mode (and the club ids that the
// statistics and player modes look up). Main thread.
class StandingsStore : public DetailStore {
    Q_OBJECT
public:
    struct Request {
        QString leagueID;
        int seasonYear = 0;
    };

    explicit StandingsStore(QObject* parent = nullptr);

    const QList<StandingGroup>& groups() const { return m_groups; }
    const std::optional<Request>& lastRequest() const { return m_lastRequest; }
    const StandingsCache& cache() const { return m_cache; }

    // Shows the cached tables of a new key at once, then fetches unless the data are
    // younger than 600 seconds (force skips that). Never fails; a cancelled load
    // publishes nothing.
    QCoro::Task<> load(QString leagueID, int seasonYear, bool force = false, CancelToken cancel = {});
    // A forced load of the last arguments, not waited for; nothing before any load.
    void reload();

signals:
    void groupsChanged();

private:
    struct Feed;
    friend struct Feed;
    void emitDataChanged(unsigned bits) override;
    void setGroups(QList<StandingGroup> groups);

    QList<StandingGroup> m_groups;
    StandingsClient m_client;
    StandingsCache m_cache;
    std::optional<Request> m_lastRequest;
};
