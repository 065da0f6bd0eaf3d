/*
 * Builds the key of a detail load and runs the loads one mode needs, strictly one after another.
 * The mode table sets which feeds run and in what order, and the order matters: team statistics
 * take their club ids from the groups the standings feed left behind. A cancelled token or a
 * missing input ends the whole run instead of skipping one feed.
 */
#include "DetailTask.h"

#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "modes/ModeTable.h"

namespace DetailTask {

QString key(const std::optional<QString>& selectedID, DetailMode mode, double now)
{
    return selectedID.value_or(QStringLiteral("all")) + QLatin1Char('|') + ModeTable::spec(mode).raw +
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

// The arguments are taken by value because they must live in the coroutine frame across each
// co_await, when the caller's own may be gone.
QCoro::Task<> run(Request request, DetailLoads loads, CancelToken cancel)
{
    const ModeSpec& spec = ModeTable::spec(request.mode);
    // Each load is made before it is awaited (coroutine rule 1, net/Concurrency.h).
    for (DetailFeed feed : spec.loads) {
        if (cancel.isCancelled())
            co_return;
        if (feed == DetailFeed::news) {
            const QStringList ids =
                request.competition ? QStringList{request.competition->id} : request.visibleIDs;
            QCoro::Task<> news = loads.news(ids, cancel);
            co_await news;
            continue;
        }
        // News is the one feed that works without a selection; the others need a league id and a
        // season.
        if (!request.competition)
            co_return;
        const QString leagueID = request.competition->id;
        const int season = Catalog::seasonStartYear(*request.competition, request.now);
        switch (feed) {
        case DetailFeed::standings: {
            QCoro::Task<> standings = loads.standings(leagueID, season, cancel);
            co_await standings;
            break;
        }
        case DetailFeed::teamStats: {
            // The clubs of the tables the standings load left.
            const QStringList ids = clubIDs(loads.standingsGroups());
            if (ids.isEmpty())
                co_return;
            QCoro::Task<> stats = loads.teamStats(leagueID, season, ids, cancel);
            co_await stats;
            break;
        }
        case DetailFeed::players: {
            QCoro::Task<> players = loads.players(leagueID, season, cancel);
            co_await players;
            break;
        }
        // Handled before the switch; the case is here so that the switch names this feed too.
        case DetailFeed::news:
            break;
        }
    }
}

} // namespace DetailTask
