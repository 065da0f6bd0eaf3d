#include "ModePages.h"

#include "FixturesPage.h"
#include "ModeStores.h"
#include "ResultsPage.h"
#include "StandingsPage.h"
#include "TeamStatsPage.h"

namespace ModePages {

Builder builder(DetailMode mode)
{
    switch (mode) {
    case DetailMode::fixtures:
        return [](const ModeStores& s) { return new FixturesPage(s.matches); };
    case DetailMode::results:
        return [](const ModeStores& s) { return new ResultsPage(s.matches); };
    case DetailMode::standings:
        return [](const ModeStores& s) { return new StandingsPage(s.matches, s.standings); };
    case DetailMode::team:
        return [](const ModeStores& s) { return new TeamStatsPage(s.matches, s.teamStats, s.standings); };
    case DetailMode::prediction:
    case DetailMode::players:
    case DetailMode::odds:
    case DetailMode::news:
        break;
    }
    return {};
}

} // namespace ModePages
