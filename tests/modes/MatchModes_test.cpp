// The schedule and results modes over a real match store whose cache holds recorded World Cup
// and league scoreboards (read and saved at test time), on a fixed clock and zone.
#include "feed/ESPNClient.h"
#include "mainview/ContentArea.h"
#include "mainview/MainViewTesting.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "modes/FixturesPage.h"
#include "modes/LoadingBlock.h"
#include "modes/MatchSection.h"
#include "modes/ModeEmpty.h"
#include "modes/ModeTexts.h"
#include "modes/ReloadButton.h"
#include "modes/ResultsPage.h"
#include "modes/SectionHeader.h"
#include "support/Fixtures.h"
#include "support/ManualSleeper.h"
#include "ui/LiveDot.h"
#include "ui/MatchRow.h"
#include "ui/QuietScrollArea.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimeZone>

using namespace MainViewTesting;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kExtraTime = u"fifa.world_knockouts_recorded-2026-07-07_in-play-extra-time-120min.json"_s;
const QString kPreMatch = u"fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json"_s;
const QString kInProgress =
    u"fifa.world_knockouts_recorded-2026-07-12_in-play_STATUS_IN_PROGRESS-generic.json"_s;
const QString kFinal = u"fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json"_s;
const QString kComplete = u"fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json"_s;
const QString kLeagues = u"all_2026-03-21_scoreboard_multi-league_postponed.json"_s;

// The moments the recordings were made (UTC).
constexpr double k0702 = 1783013160; // 2026-07-02 17:26
constexpr double k0707 = 1783463700; // 2026-07-07 22:35
constexpr double k0712 = 1783820820; // 2026-07-12 01:47
constexpr double k0719 = 1784491320; // 2026-07-19 20:02
constexpr double k0822 = 1787427720; // 2026-08-22 19:42
constexpr double k0322 = 1774152000; // 2026-03-22 04:00

QStringList ids(const MatchSection* section)
{
    QStringList out;
    for (const MatchRow* row : section->rows())
        out << row->match().id;
    return out;
}

QString monthKey(double timestamp)
{
    return QDateTime::fromSecsSinceEpoch(qint64(timestamp), QTimeZone::utc()).toString(u"yyyyMM"_s);
}

} // namespace

class MatchModesTest : public ::testing::Test {
protected:
    void SetUp() override { LocalCalendar::setTimeZone(QTimeZone("Asia/Shanghai")); }
    void TearDown() override
    {
        view.reset();
        store.reset();
        LocalCalendar::setTimeZone(std::nullopt);
    }

    // Recorded logos point at the fake server, which answers 404: rows keep their coloured
    // initials and nothing leaves this machine.
    QByteArray localLogos(QByteArray body) const
    {
        return body.replace("https://a.espncdn.com", sandbox.server.baseUrl().toString().toUtf8());
    }

    QList<Match> recorded(const QString& file, const QString& leagueID) const
    {
        Result<QList<Match>> parsed =
            ESPNClient::parse(localLogos(Fixtures::read(u"scoreboard/"_s + file)), leagueID);
        EXPECT_TRUE(parsed.ok()) << file.toStdString();
        return parsed.ok() ? parsed.value() : QList<Match>{};
    }

    // Saves the matches as the month files the feed would have written, fetched now.
    void cache(const QString& leagueID, const QList<Match>& matches)
    {
        QMap<QString, QList<Match>> months;
        for (const Match& m : matches)
            months[monthKey(m.timestamp)] << m;
        // Every month a refresh would plan is fresh, so a refresh fetches nothing.
        if (const Competition* competition = Catalog::byID(leagueID)) {
            for (const YearMonth& month :
                 Catalog::months(*competition, LocalCalendar::date(sandbox.clock).year(), sandbox.clock))
                months[month.key()];
        }
        for (auto it = months.begin(); it != months.end(); ++it)
            MatchCache(sandbox.cacheDir()).save(CachedMonth{leagueID, it.key(), sandbox.clock, it.value()});
    }

    // The league matches of the multi-league recording, split by their season.
    void cacheLeagues()
    {
        const QJsonArray events =
            QJsonDocument::fromJson(localLogos(Fixtures::read(u"scoreboard/"_s + kLeagues)))[u"events"_s]
                .toArray();
        const QList<std::pair<QString, QString>> leagues{{u"english-premier-league"_s, u"eng.1"_s},
                                                         {u"laliga"_s, u"esp.1"_s},
                                                         {u"german-bundesliga"_s, u"ger.1"_s},
                                                         {u"italian-serie-a"_s, u"ita.1"_s},
                                                         {u"ligue-1"_s, u"fra.1"_s}};
        for (const auto& [slug, leagueID] : leagues) {
            QJsonArray picked;
            for (const QJsonValue& event : events) {
                const QString season = event[u"season"_s][u"slug"_s].toString();
                if (season.endsWith(slug) && !season.contains(u"womens"_s))
                    picked << event;
            }
            ASSERT_FALSE(picked.isEmpty()) << slug.toStdString();
            const QByteArray body = QJsonDocument(QJsonObject{{u"events"_s, picked}}).toJson();
            Result<QList<Match>> parsed = ESPNClient::parse(body, leagueID);
            ASSERT_TRUE(parsed.ok());
            cache(leagueID, parsed.value());
        }
    }

    void makeStore(MatchSandbox::Sleep sleep = {}) { store = sandbox.makeStore(std::move(sleep)); }

    // The main view with the two modes, on screen, `selection` chosen before it appears.
    void makeView(std::optional<QString> selection)
    {
        if (!store)
            makeStore();
        store->setSelectedID(std::move(selection));
        view = std::make_unique<ContentView>(*store);
        view->setDetailLoads(recorded_.loads());
        view->installModePages();
        view->show();
        settle();
    }

    FixturesPage* fixtures() const
    {
        return qobject_cast<FixturesPage*>(view->modePage(DetailMode::fixtures));
    }
    ResultsPage* results()
    {
        view->setSelectedMode(DetailMode::results);
        settle();
        return qobject_cast<ResultsPage*>(view->modePage(DetailMode::results));
    }

    Sandbox sandbox;
    RecordedLoads recorded_;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<ContentView> view;
};

TEST_F(MatchModesTest, ExtraTimeRecordingShowsTheLiveMatchThenTheNextOnes)
{
    sandbox.clock = k0707;
    cache(u"fifa.world"_s, recorded(kExtraTime, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    FixturesPage* page = fixtures();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(view->contentArea()->current(), page);

    MatchSection* live = page->liveSection();
    ASSERT_TRUE(live->isVisible());
    EXPECT_EQ(live->header()->title(), u"正在进行"_s);
    EXPECT_TRUE(live->header()->liveDot()->isVisible());
    EXPECT_EQ(live->header()->titleLabel()->color(), Theme::live());
    EXPECT_EQ(live->header()->countLabel()->text(), u"1"_s);
    EXPECT_EQ(live->header()->detailLabel()->text(), u"世界杯 · 1/8 决赛"_s);
    EXPECT_EQ(ids(live), QStringList{u"760508"_s});
    const MatchRowContent& playing = live->rows().first()->content();
    EXPECT_EQ(playing.status.text, u"120'+1'"_s);
    EXPECT_EQ(playing.trailing->label.text, u"LIVE"_s);
    EXPECT_EQ(playing.home.name.text, u"瑞士"_s);
    ASSERT_TRUE(playing.home.score.has_value());
    EXPECT_EQ(playing.home.score->text, u"0"_s);

    MatchSection* upcoming = page->upcomingSection();
    ASSERT_TRUE(upcoming->isVisible());
    EXPECT_FALSE(upcoming->header()->liveDot()->isVisible());
    EXPECT_EQ(upcoming->header()->titleLabel()->color(), Theme::textSecondary());
    EXPECT_EQ(upcoming->header()->countLabel()->text(), u"8"_s);
    EXPECT_EQ(upcoming->header()->detailLabel()->text(), u"世界杯 · 2026"_s);
    EXPECT_EQ(ids(upcoming), (QStringList{u"760510"_s, u"760511"_s, u"760512"_s, u"760513"_s, u"760514"_s,
                                          u"760515"_s, u"760516"_s, u"760517"_s}));
    EXPECT_EQ(upcoming->separators().size(), 7);
    for (const MatchRow* row : upcoming->rows()) {
        // A tournament is selected: every row names it; the service's 0-0 is not shown yet.
        ASSERT_TRUE(row->content().league.has_value());
        EXPECT_EQ(row->content().league->name.text, u"世界杯"_s);
        EXPECT_FALSE(row->content().home.score.has_value());
        EXPECT_EQ(row->content().status.text, u"VS"_s);
    }
    // Kick-off 2026-07-09 20:00 UTC is 04:00 on the 10th in Shanghai, two days after 06:35.
    const MatchRowContent& next = upcoming->rows().first()->content();
    EXPECT_EQ(next.day.text, u"7/10"_s);
    EXPECT_EQ(next.clock.text, u"04:00"_s);
    EXPECT_EQ(next.trailing->label.text, u"1天后"_s);
    // Undecided places keep the service's short placeholder name.
    EXPECT_EQ(upcoming->rows().last()->content().home.name.text, u"SF W1"_s);

    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_LT(live->y(), upcoming->y());
}

TEST_F(MatchModesTest, ResultsAreTheTwelveNewestWithTheirOutcomes)
{
    sandbox.clock = k0707;
    cache(u"fifa.world"_s, recorded(kExtraTime, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    ResultsPage* page = results();
    ASSERT_NE(page, nullptr);
    MatchSection* section = page->resultsSection();
    ASSERT_TRUE(section->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_EQ(section->header()->title(), u"最新赛果"_s);
    EXPECT_EQ(section->header()->countLabel()->text(), u"12"_s);
    EXPECT_EQ(section->header()->detailLabel()->text(), u"世界杯 · 2026"_s);
    EXPECT_EQ(ids(section),
              (QStringList{u"760509"_s, u"760507"_s, u"760506"_s, u"760505"_s, u"760504"_s, u"760503"_s,
                           u"760502"_s, u"760501"_s, u"760500"_s, u"760499"_s, u"760498"_s, u"760496"_s}));
    QHash<QString, QString> status;
    for (const MatchRow* row : section->rows())
        status.insert(row->match().id, row->content().status.text);
    EXPECT_EQ(status[u"760509"_s], u"完场"_s);
    EXPECT_EQ(status[u"760500"_s], u"加时"_s);
    EXPECT_EQ(status[u"760499"_s], u"点球"_s);
    // Australia 1-1 Egypt, Egypt through on penalties: the match score, Egypt emphasised.
    const MatchRowContent& shootout = section->rows()[9]->content();
    EXPECT_EQ(shootout.home.score->text, u"1"_s);
    EXPECT_EQ(shootout.away.score->text, u"1"_s);
    EXPECT_EQ(shootout.away.score->color, Theme::accent());
    EXPECT_EQ(shootout.home.score->color, Theme::textSecondary());
    EXPECT_FALSE(shootout.trailing.has_value());
}

TEST_F(MatchModesTest, FinalAtHalfTimeIsTheOnlySection)
{
    sandbox.clock = k0719;
    cache(u"fifa.world"_s, recorded(kFinal, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    FixturesPage* page = fixtures();
    EXPECT_TRUE(page->liveSection()->isVisible());
    EXPECT_EQ(ids(page->liveSection()), QStringList{u"760517"_s});
    EXPECT_EQ(page->liveSection()->header()->detailLabel()->text(), u"世界杯 · 决赛"_s);
    EXPECT_EQ(page->liveSection()->rows().first()->content().status.text, u"45'+4'"_s);
    EXPECT_FALSE(page->upcomingSection()->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());

    EXPECT_EQ(ids(results()->resultsSection()).first(), u"760516"_s);
}

TEST_F(MatchModesTest, UpcomingListStopsAtTwelve)
{
    sandbox.clock = k0702;
    cache(u"fifa.world"_s, recorded(kPreMatch, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    FixturesPage* page = fixtures();
    EXPECT_FALSE(page->liveSection()->isVisible());
    MatchSection* upcoming = page->upcomingSection();
    EXPECT_EQ(upcoming->header()->countLabel()->text(), u"12"_s);
    EXPECT_EQ(ids(upcoming),
              (QStringList{u"760497"_s, u"760496"_s, u"760498"_s, u"760499"_s, u"760500"_s, u"760501"_s,
                           u"760502"_s, u"760503"_s, u"760504"_s, u"760505"_s, u"760506"_s, u"760507"_s}));
    // 19:00 UTC, 94 minutes after the recording.
    EXPECT_EQ(upcoming->rows().first()->content().trailing->label.text, u"1小时后"_s);
    // 01:26 and 03:00 of the same day in Shanghai.
    EXPECT_EQ(upcoming->rows().first()->content().day.text, u"今天"_s);
    EXPECT_EQ(upcoming->rows().first()->content().clock.text, u"03:00"_s);
}

TEST_F(MatchModesTest, AllFinishedPointsToTheResults)
{
    sandbox.clock = k0822;
    cache(u"fifa.world"_s, recorded(kComplete, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    FixturesPage* page = fixtures();
    EXPECT_FALSE(page->liveSection()->isVisible());
    EXPECT_FALSE(page->upcomingSection()->isVisible());
    ModeEmpty* empty = page->emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->icon(), u"calendar.badge.clock"_s);
    EXPECT_EQ(empty->title(), u"暂无近期赛程"_s);
    EXPECT_EQ(empty->subtitle(), u"可切换到「赛果」查看已结束的比赛"_s);

    MatchSection* section = results()->resultsSection();
    EXPECT_EQ(ids(section).first(), u"760517"_s);
    const MatchRowContent& final = section->rows().first()->content();
    EXPECT_EQ(final.status.text, u"加时"_s);
    EXPECT_EQ(final.home.name.text, u"西班牙"_s);
    EXPECT_TRUE(final.home.name.font.bold());
    EXPECT_EQ(final.league->round->text, u"决赛"_s);
}

TEST_F(MatchModesTest, NothingForTheSelectionShowsBothEmptyStates)
{
    sandbox.clock = k0822;
    cache(u"fifa.world"_s, recorded(kComplete, u"fifa.world"_s));
    makeView(u"eng.1"_s);
    ModeEmpty* empty = fixtures()->emptyState();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->subtitle(), u"该赛事暂无比赛数据"_s);

    ResultsPage* page = results();
    EXPECT_FALSE(page->resultsSection()->isVisible());
    ASSERT_TRUE(page->emptyState()->isVisible());
    EXPECT_EQ(page->emptyState()->icon(), u"flag.checkered"_s);
    EXPECT_EQ(page->emptyState()->title(), u"暂无赛果"_s);
    EXPECT_EQ(page->emptyState()->subtitle(), u"比赛结束后会自动更新"_s);
}

TEST_F(MatchModesTest, WithoutSelectionEveryVisibleCompetitionIsListed)
{
    sandbox.clock = k0322;
    cacheLeagues();
    // The World Cup's scheduled matches lie months ahead of this clock.
    QList<Match> worldCup = recorded(kPreMatch, u"fifa.world"_s);
    worldCup.removeIf([](const Match& m) { return m.state != QLatin1String("pre"); });
    cache(u"fifa.world"_s, worldCup);
    makeView(std::nullopt);

    // Results of five leagues, newest first, each row naming its league; no competition text.
    MatchSection* section = results()->resultsSection();
    EXPECT_EQ(section->header()->countLabel()->text(), u"12"_s);
    EXPECT_FALSE(section->header()->detailLabel()->isVisible());
    QSet<QString> leagues;
    double previous = std::numeric_limits<double>::infinity();
    for (const MatchRow* row : section->rows()) {
        ASSERT_TRUE(row->content().league.has_value());
        leagues.insert(row->content().league->name.text);
        EXPECT_LE(row->match().timestamp, previous);
        previous = row->match().timestamp;
    }
    EXPECT_GE(leagues.size(), 3);
    EXPECT_EQ(section->rows().first()->match().timestamp, 1774123500); // Ligue 1, 2026-03-21 20:05 UTC

    // The World Cup months ahead are upcoming.
    MatchSection* upcoming = fixtures()->upcomingSection();
    EXPECT_EQ(upcoming->header()->countLabel()->text(), u"12"_s);
    EXPECT_FALSE(upcoming->header()->detailLabel()->isVisible());
    EXPECT_EQ(upcoming->rows().first()->content().league->name.text, u"世界杯"_s);
    EXPECT_EQ(upcoming->rows().first()->content().trailing->label.text, u"102天后"_s);
}

TEST_F(MatchModesTest, ClubSelectionHidesTheLeagueLine)
{
    sandbox.clock = k0322;
    cacheLeagues();
    makeView(u"eng.1"_s);
    MatchSection* section = results()->resultsSection();
    EXPECT_EQ(section->header()->countLabel()->text(), u"5"_s);
    EXPECT_EQ(section->header()->detailLabel()->text(), u"英超 · 2025-26 赛季"_s);
    QStringList statuses;
    for (const MatchRow* row : section->rows()) {
        EXPECT_FALSE(row->content().league.has_value());
        EXPECT_EQ(row->content().padding, 6);
        statuses << row->content().status.text;
    }
    // The postponed match shows the service's word.
    EXPECT_TRUE(statuses.contains(u"Postponed"_s));
    EXPECT_EQ(statuses.count(u"完场"_s), 4);
}

TEST_F(MatchModesTest, ARefreshMovesMatchesBetweenSectionsAndKeepsTheirRows)
{
    sandbox.clock = k0707;
    cache(u"fifa.world"_s, recorded(kExtraTime, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    FixturesPage* page = fixtures();
    QHash<QString, QPointer<MatchRow>> before;
    for (MatchRow* row : page->upcomingSection()->rows())
        before.insert(row->match().id, row);
    QPointer<MatchRow> extraTime = page->liveSection()->rows().first();

    // Five days later the scoreboard has moved on: 760508 went to penalties, 760513 is playing.
    sandbox.clock = k0712;
    const QByteArray later = localLogos(Fixtures::read(u"scoreboard/"_s + kInProgress));
    sandbox.server.route(u"/apis/site/v2/sports/soccer/fifa.world/scoreboard"_s,
                         [later](const FakeEspnServer::Request& request) {
                             if (request.queryValue(u"limit"_s) == QLatin1String("1"))
                                 return FakeEspnServer::Response::json(R"({"events":[]})");
                             return FakeEspnServer::Response::json(later);
                         });
    QCoro::waitFor(store->refresh(true));
    settle();

    EXPECT_EQ(ids(page->liveSection()), QStringList{u"760513"_s});
    // It left the upcoming list, which dropped its row.
    EXPECT_TRUE(before.value(u"760513"_s).isNull());
    EXPECT_EQ(page->liveSection()->rows().first()->content().status.text, u"45'+1'"_s);
    EXPECT_TRUE(extraTime.isNull());
    EXPECT_EQ(ids(page->upcomingSection()),
              (QStringList{u"760514"_s, u"760515"_s, u"760516"_s, u"760517"_s}));
    for (MatchRow* row : page->upcomingSection()->rows())
        EXPECT_EQ(row, before.value(row->match().id).data()) << row->match().id.toStdString();
    // The semi-final now names England.
    EXPECT_EQ(page->upcomingSection()->rows()[1]->content().home.name.text, u"英格兰"_s);

    MatchSection* done = results()->resultsSection();
    EXPECT_EQ(ids(done).mid(0, 4), (QStringList{u"760512"_s, u"760511"_s, u"760510"_s, u"760508"_s}));
    EXPECT_EQ(done->rows()[3]->content().status.text, u"点球"_s);
}

TEST_F(MatchModesTest, ClockTickUpdatesRowsWithoutMovingTheScrollPosition)
{
    sandbox.clock = k0707;
    cache(u"fifa.world"_s, recorded(kExtraTime, u"fifa.world"_s));
    ManualSleeper sleeper;
    makeStore(sleeper.function());
    // A tall header leaves a short content area, so the list scrolls.
    auto* tall = new QWidget;
    tall->setFixedHeight(300);
    makeView(u"fifa.world"_s);
    view->setSlotContent(ContentView::Slot::header, tall);
    bool refreshed = false;
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&refreshed] { refreshed = true; });
    store->start();
    ASSERT_TRUE(waitUntil([&] { return refreshed && sleeper.sleeping(); }));
    settle();

    FixturesPage* page = fixtures();
    QScrollBar* bar = view->contentArea()->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    const QList<MatchRow*> rows = page->upcomingSection()->rows();
    const QString countdown = rows.first()->content().trailing->label.text;

    // One cycle of the store's loop, 30 seconds on.
    sandbox.clock += 30;
    sleeper.wake();
    settle();
    EXPECT_EQ(store->now(), k0707 + 30);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(page->upcomingSection()->rows(), rows);
    EXPECT_EQ(rows.first()->now(), k0707 + 30);
    EXPECT_EQ(rows.first()->content().trailing->label.text, countdown);
}

TEST_F(MatchModesTest, HiddenPageCatchesUpWhenShownAgain)
{
    sandbox.clock = k0707;
    cache(u"fifa.world"_s, recorded(kExtraTime, u"fifa.world"_s));
    makeView(u"fifa.world"_s);
    ResultsPage* page = results();
    view->setSelectedMode(DetailMode::fixtures);
    settle();
    ASSERT_TRUE(page->isHidden());

    // The selection changes while the results are out of sight.
    store->setSelectedID(u"eng.1"_s);
    settle();
    // The new selection's refresh finds nothing on the fake server.
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
    settle();
    view->setSelectedMode(DetailMode::results);
    settle();
    EXPECT_FALSE(page->resultsSection()->isVisible());
    EXPECT_TRUE(page->emptyState()->isVisible());
}
