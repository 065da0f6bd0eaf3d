#include "DetailTask.h"

#include "model/Catalog.h"
#include "model/LocalCalendar.h"

namespace DetailTask {

QString key(const std::optional<QString>& selectedID, DetailMode mode, double now)
{
    return selectedID.value_or(QStringLiteral("all")) + QLatin1Char('|') + DetailModes::rawValue(mode) +
           QLatin1Char('|') + QString::number(LocalCalendar::date(now).year());
}

QStringList clubIDs(const QList<StandingGroup>& groups)
{
    QStringList ids;
    for (const StandingGroup& group : groups) {
        for (const StandingRow& row : group.rows)
            ids << row.id;
    }
    return ids;
}

QCoro::Task<> run(Request request, DetailLoads loads, CancelToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    if (request.mode == DetailMode::news) {
        const QStringList ids =
            request.competition ? QStringList{request.competition->id} : request.visibleIDs;
        QCoro::Task<> news = loads.news(ids, cancel);
        co_await news;
        co_return;
    }
    if (!request.competition)
        co_return;
    const QString leagueID = request.competition->id;
    const int season = Catalog::seasonStartYear(*request.competition, request.now);

    // Each load is made before it is awaited: GCC 12 destroys the temporaries of a call
    // written inside a co_await expression twice.
    switch (request.mode) {
    case DetailMode::standings: {
        QCoro::Task<> standings = loads.standings(leagueID, season, cancel);
        co_await standings;
        break;
    }
    case DetailMode::team: {
        QCoro::Task<> standings = loads.standings(leagueID, season, cancel);
        co_await standings;
        if (cancel.isCancelled())
            co_return;
        const QStringList ids = clubIDs(loads.standingsGroups());
        if (ids.isEmpty())
            co_return;
        QCoro::Task<> stats = loads.teamStats(leagueID, season, ids, cancel);
        co_await stats;
        break;
    }
    case DetailMode::players: {
        // The players table names each player's club from the standings rows.
        QCoro::Task<> standings = loads.standings(leagueID, season, cancel);
        co_await standings;
        if (cancel.isCancelled())
            co_return;
        QCoro::Task<> players = loads.players(leagueID, season, cancel);
        co_await players;
        break;
    }
    case DetailMode::fixtures:
    case DetailMode::results:
    case DetailMode::prediction:
    case DetailMode::odds:
    case DetailMode::news:
        // The match modes show the match store's own lists.
        break;
    }
}

} // namespace DetailTask
