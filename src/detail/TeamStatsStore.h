#pragma once
#include "DetailStore.h"
#include "TeamStatLine.h"
#include "TeamStatsCache.h"
#include "TeamStatsClient.h"

#include <QString>
#include <QStringList>

// The season statistics of the clubs of one competition, by team id, for the statistics
// mode. The key counts the clubs rather than naming them. Main thread.
class TeamStatsStore : public DetailStore {
    Q_OBJECT
public:
    struct Request {
        QString leagueID;
        int seasonYear = 0;
        QStringList teamIDs;
    };

    explicit TeamStatsStore(QObject* parent = nullptr);

    const TeamStatLines& lines() const { return m_lines; }
    const std::optional<Request>& lastRequest() const { return m_lastRequest; }
    const TeamStatsCache& cache() const { return m_cache; }
    // Replaces the client (tests give it their own sleeper).
    void setClient(TeamStatsClient client) { m_client = std::move(client); }

    // teamIDs: the ids of the standings rows, group after group; an empty list changes
    // nothing. A success merges the new lines over those shown.
    QCoro::Task<> load(QString leagueID, int seasonYear, QStringList teamIDs, bool force = false,
                       CancelToken cancel = {});
    void reload();

    // The status text after a failed fetch, by the error and by whether lines are shown.
    static QString failureText(const FetchError& error, bool linesShown);

signals:
    void linesChanged();

private:
    struct Feed;
    void emitDataChanged(unsigned bits) override;
    void setLines(TeamStatLines lines);

    TeamStatLines m_lines;
    TeamStatsClient m_client;
    TeamStatsCache m_cache;
    std::optional<Request> m_lastRequest;
};
