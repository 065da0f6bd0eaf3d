#include "ModePages.h"

#include "FixturesPage.h"
#include "ModeStores.h"
#include "ResultsPage.h"

namespace ModePages {

Builder builder(DetailMode mode)
{
    switch (mode) {
    case DetailMode::fixtures:
        return [](const ModeStores& s) { return new FixturesPage(s.matches); };
    case DetailMode::results:
        return [](const ModeStores& s) { return new ResultsPage(s.matches); };
    case DetailMode::prediction:
    case DetailMode::standings:
    case DetailMode::team:
    case DetailMode::players:
    case DetailMode::odds:
    case DetailMode::news:
        break;
    }
    return {};
}

} // namespace ModePages
