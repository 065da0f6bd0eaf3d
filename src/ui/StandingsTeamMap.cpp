#include "StandingsTeamMap.h"

QHash<QString, StandingRow> standingsTeamMap(const QList<StandingGroup>& groups)
{
    QHash<QString, StandingRow> map;
    for (const StandingGroup& group : groups) {
        for (const StandingRow& row : group.rows)
            map.insert(row.id, row);
    }
    return map;
}
