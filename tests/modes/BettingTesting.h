#pragma once
// Ground of the prediction and odds page tests: the main view over a match store whose month
// files hold the matches a test writes, on a clock the test sets; the cards read the same clock.
#include "mainview/ContentArea.h"
#include "mainview/MainViewTesting.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "modes/OddsPage.h"
#include "modes/PredictionPage.h"
#include "support/ManualSleeper.h"
#include "support/PaintTesting.h"

#include <QMap>
#include <QTimeZone>

namespace BettingTesting {

using namespace MainViewTesting;
using PaintTesting::PaintCounter;

// Upcoming (or, with `state`, another) match of `leagueID` kicking off `hours` after kNow.
inline Match fixture(const QString& id, const QString& leagueID, double hours,
                     const QString& state = QStringLiteral("pre"))
{
    return MainViewTesting::match(id, leagueID, kNow + hours * 3600, state);
}

// The same match with three-way money lines, a handicap and a total.
inline Match withLines(Match m, const QString& home = QStringLiteral("+150"),
                       const QString& draw = QStringLiteral("+220"),
                       const QString& away = QStringLiteral("+180"))
{
    MatchOdds o;
    o.provider = QStringLiteral("DraftKings");
    o.homeML = home;
    o.drawML = draw;
    o.awayML = away;
    o.homeSpread = QStringLiteral("-0.5");
    o.homeSpreadOdds = QStringLiteral("-110");
    o.awaySpread = QStringLiteral("+0.5");
    o.awaySpreadOdds = QStringLiteral("-110");
    o.totalLine = QStringLiteral("2.5");
    o.overOdds = QStringLiteral("-120");
    o.underOdds = QStringLiteral("+100");
    m.odds = o;
    return m;
}

class BettingPagesTest : public ::testing::Test {
protected:
    void SetUp() override { LocalCalendar::setTimeZone(QTimeZone("UTC")); }
    void TearDown() override
    {
        view.reset();
        store.reset();
        LocalCalendar::setTimeZone(std::nullopt);
    }

    // Saves the matches as the month files a refresh just wrote, every month the refresh of
    // the competition would plan included, so an unforced refresh fetches nothing.
    void hold(const QString& leagueID, const QList<Match>& matches)
    {
        QMap<QString, QList<Match>> months;
        for (const Match& m : matches)
            months[QDateTime::fromSecsSinceEpoch(qint64(m.timestamp), QTimeZone::utc()).toString(u"yyyyMM")]
                << m;
        if (const Competition* competition = Catalog::byID(leagueID)) {
            for (const YearMonth& month :
                 Catalog::months(*competition, LocalCalendar::date(sandbox.clock).year(), sandbox.clock))
                months[month.key()];
        }
        for (auto it = months.begin(); it != months.end(); ++it)
            sandbox.writeFreshMonth(leagueID, it.key(), it.value());
    }

    // The main view on screen with every mode's page, `selection` chosen before it appears.
    void makeView(std::optional<QString> selection, MatchSandbox::Sleep sleep = {})
    {
        if (!store)
            store = sandbox.makeStore(std::move(sleep));
        store->setSelectedID(std::move(selection));
        view = std::make_unique<ContentView>(*store);
        view->setDetailLoads(loads.loads());
        view->installModePages();
        view->show();
        settle();
    }

    template <class Page> Page* page(DetailMode mode)
    {
        view->setSelectedMode(mode);
        settle();
        auto* p = qobject_cast<Page*>(view->modePage(mode));
        if (p)
            p->setCardClock([this] { return sandbox.clock; });
        return p;
    }
    PredictionPage* prediction() { return page<PredictionPage>(DetailMode::prediction); }
    OddsPage* odds() { return page<OddsPage>(DetailMode::odds); }

    // Scoreboard requests for whole months (the season-start probe asks for one event).
    QStringList monthRequests() const
    {
        QStringList out;
        for (const FakeEspnServer::Request& r : sandbox.server.requests()) {
            if (r.path.endsWith(QLatin1String("/scoreboard")) &&
                r.queryValue(QStringLiteral("limit")) != u"1")
                out << r.path.section(QLatin1Char('/'), -2, -2) + QLatin1Char(' ') +
                           r.queryValue(QStringLiteral("dates"));
        }
        return out;
    }

    Sandbox sandbox;
    RecordedLoads loads;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<ContentView> view;
};

} // namespace BettingTesting
