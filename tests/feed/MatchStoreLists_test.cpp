// Derived match lists, labels and champions, from stores built on small cached fixtures.
#include "StoreSandbox.h"
#include "feed/ESPNClient.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "model/TeamNames.h"
#include "support/Fixtures.h"

#include <QScopeGuard>

using namespace Sandbox;
using Server = FakeEspnServer;

namespace {

Match withOdds(Match m)
{
    MatchOdds odds;
    odds.homeML = QStringLiteral("-150");
    m.odds = odds;
    return m;
}

// Writes the matches as one fresh month file per competition and month.
void cache(Sandbox::Sandbox& box, const QList<Match>& matches)
{
    QMap<QString, QList<Match>> files;
    for (const Match& m : matches)
        files[m.leagueID + "_" + YearMonth::of(m.timestamp).key()] << m;
    for (auto it = files.begin(); it != files.end(); ++it)
        box.writeMonth(it.key().section('_', 0, -2), it.key().section('_', -1), box.clock, it.value());
}

void hide(Sandbox::Sandbox& box, const QStringList& ids)
{
    QSettings settings(box.settingsPath, QSettings::IniFormat);
    settings.setValue("hiddenCompetitionIDs", ids);
}

QStringList allActive()
{
    QStringList ids;
    for (const Competition& c : Catalog::active(2026))
        ids << c.id;
    return ids;
}

} // namespace

TEST(MatchStoreLists, FilterSortAndCapTheSelectedCompetitionsMatches)
{
    QList<Match> fixture;
    for (int i = 1; i <= 15; ++i)
        fixture << withOdds(match(QString("p%1").arg(i), "eng.1", kNow + i * 3600));
    fixture << withOdds(match("late", "eng.1", kNow - 7200)); // kicked off, still "pre"
    fixture << match("r0", "eng.1", kNow - 3 * kDay, "post") << match("r1", "eng.1", kNow - 2 * kDay, "post")
            << match("r2", "eng.1", kNow - 2 * kDay, "post");
    fixture << match("live", "eng.1", kNow - 1800, "in") << match("x", "eng.1", kNow + kDay, "postponed");
    for (int i = 1; i <= 7; ++i)
        fixture << withOdds(match(QString("e%1").arg(i), "esp.1", kNow + i * 3600 + 60));
    fixture << match("e8", "esp.1", kNow + 8 * 3600 + 60);
    fixture << withOdds(match("g1", "ger.1", kNow + 10))
            << match("postponedOnly", "ita.1", kNow, "postponed");

    struct Case {
        const char* name;
        std::optional<QString> selected;
        QStringList hidden;
        QStringList live, upcoming, results, odds, otherOdds;
        bool hasMatches;
    };
    const QStringList p = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12", "p13"};
    const QList<Case> cases{
        {"eng.1 selected",
         QString("eng.1"),
         {},
         {"live"},
         QStringList{"late"} + p.mid(0, 11),
         {"r1", "r2", "r0"},
         QStringList{"late"} + p.mid(0, 13),
         {"g1", "e1", "e2", "e3", "e4", "e5"},
         true},
        {"another state only",
         QString("ita.1"),
         {},
         {},
         {},
         {},
         {},
         {"late", "g1", "p1", "e1", "p2", "e2"},
         true},
        {"a hidden selection still restricts",
         QString("esp.1"),
         {"esp.1"},
         {},
         {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"},
         {},
         {"e1", "e2", "e3", "e4", "e5", "e6", "e7"},
         {"late", "g1", "p1", "p2", "p3", "p4"},
         true},
        {"nothing selected: the visible competitions",
         std::nullopt,
         {"ger.1"},
         {"live"},
         {"late", "p1", "e1", "p2", "e2", "p3", "e3", "p4", "e4", "p5", "e5", "p6"},
         {"r1", "r2", "r0"},
         {"late", "p1", "e1", "p2", "e2", "p3", "e3", "p4", "e4", "p5", "e5", "p6", "e6", "p7"},
         {"g1"},
         true},
        {"nothing selected and everything hidden",
         std::nullopt,
         allActive(),
         {},
         {},
         {},
         {},
         {"late", "g1", "p1", "e1", "p2", "e2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        cache(box, fixture);
        hide(box, c.hidden);
        auto store = box.store();
        store->setSelectedID(c.selected);
        EXPECT_EQ(ids(store->liveMatches()), c.live);
        EXPECT_EQ(store->liveCount(), c.live.size());
        EXPECT_EQ(store->hasLive(), !c.live.isEmpty());
        EXPECT_EQ(ids(store->upcomingMatches()), c.upcoming);
        EXPECT_EQ(ids(store->resultMatches()), c.results);
        EXPECT_EQ(ids(store->oddsMatches()), c.odds);
        EXPECT_EQ(ids(store->otherOddsMatches()), c.otherOdds);
        EXPECT_EQ(store->selectedHasMatches(), c.hasMatches);
    }
}

TEST(MatchStoreLists, CapsTakeTheEarliestTwelve)
{
    for (const int count : {12, 13}) {
        SCOPED_TRACE(count);
        Sandbox::Sandbox box;
        QList<Match> fixture;
        QStringList expected;
        for (int i = count; i >= 1; --i) // stored latest first: the list must sort
            fixture << match(QString("u%1").arg(i), "eng.1", kNow + i * 60);
        for (int i = 1; i <= std::min(count, 12); ++i)
            expected << QString("u%1").arg(i);
        cache(box, fixture);
        EXPECT_EQ(ids(box.store()->upcomingMatches()), expected);
    }
}

TEST(MatchStoreLabels, SeasonTextsFollowTheStoresClockAndZone)
{
    Competition noStartMonths = *Catalog::byID("eng.1");
    noStartMonths.seasonStartMonths = std::nullopt;
    struct Case {
        const char* name;
        double now;
        const char* zone;
        std::optional<Competition> competition;
        const char* label;
        const char* standings; // nullptr: no competition
        const char* seasonText;
        const char* year;
    };
    const double may = 1778414400; // 2026-05-10 12:00 UTC
    const QList<Case> cases{
        {"March, no competition", kNow, "UTC", std::nullopt, "2025-26 赛季", nullptr, "2025-26 赛季", "2026"},
        {"a tournament", kNow, "UTC", *Catalog::byID("fifa.world"), "2026 年度", "2026", "2025-26 赛季",
         "2026"},
        {"a club across two years", kNow, "UTC", *Catalog::byID("eng.1"), "2025-26 赛季", "2025-26",
         "2025-26 赛季", "2026"},
        {"a club inside one year", kNow, "UTC", *Catalog::byID("chn.1"), "2026 赛季", "2026", "2025-26 赛季",
         "2026"},
        {"May, first start month 2", may, "UTC", *Catalog::byID("arg.1"), "2026 赛季", "2026", "2025-26 赛季",
         "2026"},
        {"May, no start months", may, "UTC", noStartMonths, "2025-26 赛季", "2025-26", "2025-26 赛季",
         "2026"},
        {"May, first start month 7", may, "UTC", *Catalog::byID("mex.1"), "2025-26 赛季", "2025-26",
         "2025-26 赛季", "2026"},
        {"last minute of June in Shanghai", 1782835140, "Asia/Shanghai", std::nullopt, "2025-26 赛季",
         nullptr, "2025-26 赛季", "2026"},
        {"first minute of July in Shanghai", 1782835200, "Asia/Shanghai", std::nullopt, "2026-27 赛季",
         nullptr, "2026-27 赛季", "2026"},
        {"a century's last season", 4099766400, "UTC", *Catalog::byID("eng.1"), "2099-00 赛季", "2099-00",
         "2099-00 赛季", "2099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalCalendar::setTimeZone(QTimeZone(c.zone));
        auto restore = qScopeGuard([] { LocalCalendar::setTimeZone(std::nullopt); });
        Sandbox::Sandbox box;
        box.clock = c.now;
        auto store = box.store();
        EXPECT_EQ(store->seasonLabel(c.competition), QString::fromUtf8(c.label));
        if (c.standings) {
            EXPECT_EQ(store->standingsSeasonLabel(*c.competition), QString::fromUtf8(c.standings));
        }
        EXPECT_EQ(store->seasonText(), QString::fromUtf8(c.seasonText));
        EXPECT_EQ(store->yearText(), QString::fromUtf8(c.year));
    }
}

TEST(MatchStoreLabels, TheFooterMarksOfflineDataOnlyWhenMatchesRemain)
{
    struct Case {
        const char* name;
        QList<Match> cached;
        bool fail;
        const char* footer;
    };
    const QList<Case> cases{
        {"never updated", {}, false, "尚未更新"},
        {"updated and fine", {match("m", "eng.1", kNow + 60)}, false, "2 分钟前更新"},
        {"a failure with matches", {match("m", "esp.1", kNow + 60)}, true, "离线数据 · 2 分钟前更新"},
        {"a failure without matches", {}, true, "尚未更新"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        box.server.setFallback([&](const Server::Request& request) {
            if (request.queryValue("limit") == "300")
                return c.fail ? Server::Response::withStatus(500) : Server::Response::json(scoreboard({}));
            return Server::Response::json(R"({"events":[]})");
        });
        box.clock = kNow - 150;
        cache(box, c.cached);
        box.clock = kNow;
        auto store = box.store();
        if (c.fail)
            refreshAndSettle(*store);
        EXPECT_EQ(store->errorMessage().has_value(), c.fail);
        EXPECT_EQ(store->footerText(), QString::fromUtf8(c.footer));
    }
}

namespace {

Match final(const QString& id, const QString& league, double kickOff, bool homeWins, bool awayWins)
{
    Match m = match(id, league, kickOff, "post");
    m.round = QStringLiteral("决赛");
    m.homeWinner = homeWins;
    m.awayWinner = awayWins;
    m.home = QStringLiteral("Spain");
    m.homeShort = QStringLiteral("ESP");
    m.away = QStringLiteral("Argentina");
    m.awayShort = QStringLiteral("ARG");
    m.homeScore = 2;
    m.awayScore = 1;
    return m;
}

} // namespace

TEST(MatchStoreChampions, OnlyAPlayedFinalOfThisYearWithAWinnerCounts)
{
    const double kickOff = 1784473200;      // 2026-07-19 15:00 UTC
    const double nationsFinal = 1797796800; // 2026-12-20 20:00 UTC
    const double newYear = 1798761600;
    Match twoLegsFirst = final("leg1", "uefa.nations", nationsFinal - 7 * kDay, true, false);
    Match noScore = final("w", "fifa.world", kickOff, true, false);
    noScore.homeScore.reset();
    noScore.homeShootout = 4;
    noScore.awayShootout = 3;
    Match zeroShootout = final("w", "fifa.world", kickOff, false, true);
    zeroShootout.homeShootout = 0;
    zeroShootout.awayShootout = 0;
    Match unknownTeams = final("w", "fifa.world", kickOff, true, true);
    unknownTeams.home = QStringLiteral("Atlantis FC");
    unknownTeams.homeShort = QStringLiteral("ATL");
    unknownTeams.away = QString();
    unknownTeams.awayShort = QString();
    Match notFinal = final("w", "fifa.world", kickOff, true, false);
    notFinal.round.reset();

    struct Case {
        const char* name;
        QList<Match> matches;
        double now;
        QStringList expected; // competition id: winner / detailText
    };
    const QList<Case> cases{
        {"at kick-off", {final("w", "fifa.world", kickOff, true, false)}, kickOff, {}},
        {"a second later",
         {final("w", "fifa.world", kickOff, true, false)},
         kickOff + 1,
         {"fifa.world: 西班牙 / 决赛 2 - 1 · 阿根廷"}},
        {"no winner flag", {final("w", "fifa.world", kickOff, false, false)}, kickOff + 1, {}},
        {"both flags: the home side", {unknownTeams}, kickOff + 1, {"fifa.world: ATL / 决赛 2 - 1"}},
        {"a missing score and a shoot-out",
         {noScore},
         kickOff + 1,
         {"fifa.world: 西班牙 / 决赛  · 点球 4-3 · 阿根廷"}},
        {"shoot-out 0-0 shows no penalty line",
         {zeroShootout},
         kickOff + 1,
         {"fifa.world: 阿根廷 / 决赛 2 - 1 · 西班牙"}},
        {"no round", {notFinal}, kickOff + 1, {}},
        {"equal kick-offs: the first in matches decides",
         {final("w1", "fifa.world", kickOff, true, false), final("w2", "fifa.world", kickOff, false, false)},
         kickOff + 1,
         {"fifa.world: 西班牙 / 决赛 2 - 1 · 阿根廷"}},
        {"the later leg decides, with its own flags",
         {twoLegsFirst, final("leg2", "uefa.nations", nationsFinal, false, false)},
         nationsFinal + kDay,
         {}},
        {"newest final first",
         {final("w", "fifa.world", kickOff, true, false),
          final("leg2", "uefa.nations", nationsFinal, false, true), twoLegsFirst},
         nationsFinal + kDay,
         {"uefa.nations: 阿根廷 / 决赛 2 - 1 · 西班牙", "fifa.world: 西班牙 / 决赛 2 - 1 · 阿根廷"}},
        {"last year's final on new year's day",
         {final("w", "fifa.world", kickOff, true, false)},
         newYear,
         {}},
        {"a club's final", {final("c", "eng.fa", kickOff, true, false)}, kickOff + 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        box.clock = c.now;
        cache(box, c.matches);
        auto store = box.store();
        store->setSelectedID(std::nullopt);
        QStringList found;
        for (const Champion& champion : store->champions()) {
            EXPECT_EQ(champion.id(), champion.competition.id);
            found << champion.competition.id + ": " + champion.winner + " / " + champion.detailText();
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST(MatchStoreChampions, DisplayedChampionsFollowTheSelectionAndIgnoreHiding)
{
    const double nationsFinal = 1797796800;
    Sandbox::Sandbox box;
    box.clock = nationsFinal + kDay;
    cache(box, {final("w", "fifa.world", 1784473200, true, false),
                final("n", "uefa.nations", nationsFinal, false, true)});
    hide(box, {"fifa.world"});
    auto store = box.store();
    auto shown = [&] {
        QStringList out;
        for (const Champion& champion : store->displayedChampions())
            out << champion.competition.id;
        return out;
    };
    store->setSelectedID(QString("fifa.world"));
    EXPECT_EQ(shown(), QStringList{"fifa.world"});
    store->setSelectedID(QString("eng.1"));
    EXPECT_TRUE(shown().isEmpty());
    store->setSelectedID(std::nullopt);
    EXPECT_EQ(shown(), (QStringList{"uefa.nations", "fifa.world"}));
}

TEST(MatchStoreChampions, TheWorldCupRecordingsCrownTheWinnerIn2026Only)
{
    // Later recordings replace earlier copies of a match; each month goes to its own file.
    const QStringList recordings{
        "scoreboard/fifa.world_2026-06-12_scoreboard_group-stage.json",
        "scoreboard/fifa.world_2026-06-29_scoreboard_round-of-32_two-shootouts.json",
        "scoreboard/fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json",
        "scoreboard/fifa.world_knockouts_recorded-2026-07-07_in-play-extra-time-120min.json",
        "scoreboard/fifa.world_knockouts_recorded-2026-07-12_in-play_STATUS_IN_PROGRESS-generic.json",
        "scoreboard/fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json",
        "scoreboard/fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json",
    };
    QMap<QString, Match> byID;
    QStringList order;
    for (const QString& recording : recordings) {
        const Result<QList<Match>> parsed = ESPNClient::parse(Fixtures::read(recording), "fifa.world");
        ASSERT_TRUE(parsed.ok()) << recording.toStdString();
        for (const Match& m : parsed.value()) {
            if (!byID.contains(m.id))
                order << m.id;
            byID.insert(m.id, m);
        }
    }
    QList<Match> all;
    for (const QString& id : order)
        all << byID.value(id);

    struct Case {
        const char* name;
        double now;
        bool crowned;
    };
    const QList<Case> cases{
        {"August 2026", 1785585600, true},
        {"January 2027", 1799150400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox::Sandbox box;
        box.clock = 1785585600;
        cache(box, all);
        box.clock = c.now;
        auto store = box.store();
        ASSERT_FALSE(store->matches().isEmpty());
        store->setSelectedID(QString("fifa.world"));
        const QList<Champion> shown = store->displayedChampions();
        if (!c.crowned) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        const Champion& champion = shown.first();
        EXPECT_EQ(champion.final.round, QString::fromUtf8("决赛"));
        EXPECT_EQ(champion.final.home, "Spain");
        EXPECT_EQ(champion.winner, TeamNames::localized("Spain", "Spain"));
        EXPECT_EQ(champion.winner, QString::fromUtf8("西班牙"));
        EXPECT_EQ(champion.loser, QString::fromUtf8("阿根廷"));
        EXPECT_EQ(champion.scoreLine(), "1 - 0");
        EXPECT_EQ(champion.penaltyLine(), std::nullopt);
        EXPECT_EQ(champion.detailText(), QString::fromUtf8("决赛 1 - 0 · 阿根廷"));
    }
}

namespace {

struct Lists {
    QStringList live, upcoming, results, odds, otherOdds;
    qint64 liveCount = 0;
    bool hasMatches = false;
    bool operator==(const Lists&) const = default;
};

void PrintTo(const Lists& lists, std::ostream* out)
{
    for (const QStringList* list :
         {&lists.live, &lists.upcoming, &lists.results, &lists.odds, &lists.otherOdds})
        *out << "[" << list->join(",").toStdString() << "] ";
    *out << lists.liveCount << " " << lists.hasMatches;
}

// The lists worked out from matches() on the spot: filter, stable sort, cap.
Lists plainLists(const MatchStore& store)
{
    QSet<QString> allowed;
    if (store.selectedID()) {
        allowed.insert(*store.selectedID());
    } else {
        for (const Competition& c : store.visibleCompetitions())
            allowed.insert(c.id);
    }
    const auto pick = [&](bool inAllowed, const char* state, bool withOdds, bool latestFirst, qsizetype cap) {
        QList<Match> picked;
        for (const Match& m : store.matches()) {
            if (allowed.contains(m.leagueID) == inAllowed && m.state == QLatin1String(state) &&
                (!withOdds || m.odds))
                picked << m;
        }
        std::stable_sort(picked.begin(), picked.end(), [latestFirst](const Match& a, const Match& b) {
            return latestFirst ? a.timestamp > b.timestamp : a.timestamp < b.timestamp;
        });
        return ids(cap < 0 ? picked : picked.mid(0, cap));
    };
    Lists lists{pick(true, "in", false, false, -1), pick(true, "pre", false, false, 12),
                pick(true, "post", false, true, 12), pick(true, "pre", true, false, 14),
                pick(false, "pre", true, false, 6)};
    lists.liveCount = lists.live.size();
    lists.hasMatches = std::any_of(store.matches().begin(), store.matches().end(),
                                   [&](const Match& m) { return allowed.contains(m.leagueID); });
    return lists;
}

Lists storeLists(const MatchStore& store)
{
    Lists lists{ids(store.liveMatches()), ids(store.upcomingMatches()), ids(store.resultMatches()),
                ids(store.oddsMatches()), ids(store.otherOddsMatches())};
    lists.liveCount = store.liveCount();
    lists.hasMatches = store.selectedHasMatches();
    return lists;
}

QStringList championIDs(const MatchStore& store)
{
    QStringList out;
    for (const Champion& champion : store.champions())
        out << champion.competition.id;
    return out;
}

} // namespace

TEST(MatchStoreLists, ListsAndChampionsFollowEveryChangeOfTheirInputs)
{
    const double worldFinal = 1784473200; // 2026-07-19 15:00 UTC
    Sandbox::Sandbox box;
    box.clock = worldFinal - 3600;
    QList<Match> fixture;
    for (int i = 0; i < 16; ++i) {
        const QString league = QStringList{"eng.1", "esp.1", "ger.1", "fifa.world"}[i % 4];
        fixture << withOdds(match(QString("u%1").arg(i), league, box.clock + (i / 2) * 600)) // pairs tie
                << match(QString("r%1").arg(i), league, box.clock - (i / 3 + 1) * kDay, "post");
    }
    fixture << match("l1", "esp.1", box.clock - 600, "in")
            << final("world", "fifa.world", worldFinal, true, false);
    cache(box, fixture);
    auto store = box.store();
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(storeLists(*store), plainLists(*store));
    };
    check("eng.1 selected");
    const Lists engOnly = storeLists(*store);
    store->setSelectedID(QString("esp.1"));
    check("esp.1 selected");
    EXPECT_NE(storeLists(*store), engOnly);
    EXPECT_EQ(store->liveCount(), 1);
    store->setSelectedID(std::nullopt);
    check("nothing selected");
    store->setCompetitionVisible(*Catalog::byID("esp.1"), false);
    check("esp.1 hidden");
    EXPECT_EQ(store->liveCount(), 0);
    EXPECT_TRUE(championIDs(*store).isEmpty());

    // New matches from a refresh, then the clock past the final.
    store->setSelectedID(QString("eng.1"));
    box.server.route(monthRoute("eng.1", "202607"),
                     Server::Response::json(
                         scoreboard({event("n1", box.clock - 300, "in"), event("n2", box.clock + 60)})));
    refreshAndSettle(*store, true);
    check("after a refresh");
    EXPECT_EQ(store->liveCount(), 1);
    box.clock = worldFinal + 60;
    refreshAndSettle(*store, true);
    check("after the final");
    EXPECT_EQ(championIDs(*store), QStringList{"fifa.world"});

    // Into the next year, with nothing selected: the visible competitions are those of 2027, also
    // for the views that read the lists as soon as the clock moves.
    store->setSelectedID(std::nullopt);
    const Lists lastYear = storeLists(*store);
    box.clock = 1798761600 + 30; // 2027-01-01 00:00:30 UTC
    int ticks = 0;
    QObject::connect(store.get(), &MatchStore::nowChanged, [&] {
        ++ticks;
        EXPECT_EQ(storeLists(*store), plainLists(*store));
    });
    refreshAndSettle(*store);
    EXPECT_EQ(ticks, 1);
    check("next year");
    EXPECT_NE(storeLists(*store), lastYear);
    EXPECT_TRUE(championIDs(*store).isEmpty());
}

TEST(MatchStoreChampions, AClockTickBetweenFinalsFindsTheChampionsAsTheyWere)
{
    const double worldFinal = 1784473200; // 2026-07-19 15:00 UTC
    const double nationsFinal = worldFinal + 900;
    const double newYear = 1798761600; // 2027-01-01 00:00 UTC
    Sandbox::Sandbox box;
    box.clock = worldFinal - 60;
    cache(box, {final("w", "fifa.world", worldFinal, true, false),
                final("n", "uefa.nations", nationsFinal, false, true)});
    ManualSleeper sleeper;
    MatchStore::Environment env = box.environment();
    env.sleep = sleeper.function();
    auto store = box.store(env);
    SignalCount refreshes(store.get(), &MatchStore::refreshFinished);
    SignalCount probes(store.get(), &MatchStore::seasonStartDatesChanged);
    store->start();
    ASSERT_TRUE(waitUntil([&] { return refreshes.count() == 1 && probes.count() == 1; }, kPatience));
    // The chips read the champions as soon as the clock moves.
    std::optional<QStringList> onTick;
    QObject::connect(store.get(), &MatchStore::nowChanged, store.get(),
                     [&] { onTick = championIDs(*store); });

    struct Step {
        const char* name;
        double at;
        QStringList expected;
        bool workedOut; // anew, rather than kept from the last tick
    };
    const Step steps[] = {
        {"at the first final's kick-off", worldFinal, {}, false},
        {"a second later", worldFinal + 1, {"fifa.world"}, true},
        {"a tick later", worldFinal + 31, {"fifa.world"}, false},
        {"at the second final's kick-off", nationsFinal, {"fifa.world"}, false},
        {"a second after that", nationsFinal + 1, {"uefa.nations", "fifa.world"}, true},
        {"another tick later", nationsFinal + 31, {"uefa.nations", "fifa.world"}, false},
        {"the clock set back", nationsFinal - 30, {"fifa.world"}, true},
        {"the next year", newYear + 30, {}, true},
    };
    QList<Champion> last = store->champions();
    EXPECT_TRUE(last.isEmpty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        box.clock = step.at;
        onTick.reset();
        ASSERT_EQ(sleeper.sleeping(), 1);
        sleeper.wake();
        ASSERT_TRUE(waitUntil([&] { return sleeper.sleeping() == 1; }, kPatience));
        EXPECT_EQ(onTick, step.expected);
        const QList<Champion> now = store->champions();
        EXPECT_EQ(championIDs(*store), step.expected);
        // A list worked out anew is a new list; a kept one is shared with the one read last.
        if (!now.isEmpty() && !last.isEmpty()) {
            EXPECT_EQ(now.constData() != last.constData(), step.workedOut);
        }
        last = now;
    }
    // The new year started a refresh, and with it a probe; both end before the folders go.
    EXPECT_TRUE(waitUntil([&] { return probes.count() == refreshes.count(); }, kPatience));
    EXPECT_EQ(refreshes.count(), 2);
}
