/*
 * Maps a mode to a function that makes its page. Each function holds no state and only picks the
 * stores its page needs out of the ModeStores it is given when called.
 */
#include "ModePages.h"

#include "FixturesPage.h"
#include "ModeStores.h"
#include "NewsPage.h"
#include "OddsPage.h"
#include "PlayersPage.h"
#include "PredictionPage.h"
#include "ResultsPage.h"
#include "StandingsPage.h"
#include "TeamStatsPage.h"

namespace ModePages {

Builder builder(DetailMode mode)
{
    // Pages get references to the stores themselves, so the stores must outlive the page while the
    // ModeStores struct need not. Each page is made without a parent, which leaves its ownership
    // to the caller.
    switch (mode) {
    case DetailMode::fixtures:
        return [](const ModeStores& s) { return new FixturesPage(s.matches); };
    case DetailMode::results:
        return [](const ModeStores& s) { return new ResultsPage(s.matches); };
    case DetailMode::prediction:
        return [](const ModeStores& s) { return new PredictionPage(s.matches); };
    case DetailMode::odds:
        return [](const ModeStores& s) { return new OddsPage(s.matches); };
    case DetailMode::standings:
        return [](const ModeStores& s) { return new StandingsPage(s.matches, s.standings); };
    case DetailMode::team:
        return [](const ModeStores& s) { return new TeamStatsPage(s.matches, s.teamStats, s.standings); };
    case DetailMode::players:
        return
            [](const ModeStores& s) { return new PlayersPage(s.matches, s.standings, s.players, s.board); };
    case DetailMode::news:
        return [](const ModeStores& s) { return new NewsPage(s.matches, s.news); };
    }
    // An empty function: test it before calling, since calling it throws std::bad_function_call.
    return {};
}

} // namespace ModePages
