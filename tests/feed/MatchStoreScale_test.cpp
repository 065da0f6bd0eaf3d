// The store's matches after start-up, a refresh and a live poll, against the rules worked out
// plainly here (every file read the ordinary way, whole lists joined, filtered and sorted), with a
// small cache of awkward files and with the cache of a user who follows every competition: 39
// competitions, 24 months, 40 matches a month (10 under the sanitizers).
#include "StoreSandbox.h"
#include "feed/ESPNClient.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "model/Text.h"

#include <QDir>
#include <algorithm>

using namespace Sandbox;
using Server = FakeEspnServer;

namespace {

QString slotOf(const Match& m)
{
    return m.leagueID + QLatin1Char('|') + YearMonth::of(m.timestamp).key();
}

// ---- the rules, plainly ----

struct Loaded {
    QList<Match> matches;
    std::optional<double> lastUpdated;
};

std::optional<CachedMonth> readPlainly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return cachedMonthFromJson(document.object());
}

// Every month file of the folder read with a JSON document, in listing order; earliest fetch
// first; the first copy of each id; the window and kick-off order.
Loaded loadPlainly(const QString& folder, double now)
{
    QList<CachedMonth> months;
    for (const QString& path : MatchCache(folder).jsonFiles()) {
        if (std::optional<CachedMonth> month = readPlainly(path))
            months << *month;
    }
    std::stable_sort(months.begin(), months.end(),
                     [](const CachedMonth& a, const CachedMonth& b) { return a.fetchedAt < b.fetchedAt; });
    Loaded loaded;
    QList<Match> kept;
    QSet<QString> seen;
    for (const CachedMonth& month : months) {
        loaded.lastUpdated = std::max(loaded.lastUpdated.value_or(month.fetchedAt), month.fetchedAt);
        for (const Match& m : month.matches) {
            const QString id = Text::canonical(m.id);
            if (!seen.contains(id)) {
                seen.insert(id);
                kept << m;
            }
        }
    }
    loaded.matches = MatchStore::relevant(kept, now);
    return loaded;
}

// The matches of months the refresh did not cover, then the covered months' lists in slot order.
QList<Match> refreshPlainly(const QList<Match>& before, const QMap<QString, QList<Match>>& lists, double now)
{
    QList<Match> joined;
    for (const Match& m : before) {
        if (!lists.contains(slotOf(m)))
            joined << m;
    }
    for (const QList<Match>& list : lists)
        joined << list;
    return MatchStore::relevant(joined, now);
}

// Polled copies replace their ids in place, new ids go at the end.
QList<Match> pollPlainly(const QList<Match>& before, const QList<Match>& polled, double now)
{
    QMap<QString, Match> byID;
    QStringList order;
    for (const Match& m : polled) {
        const QString id = Text::canonical(m.id);
        if (!byID.contains(id))
            order << id;
        byID[id] = m;
    }
    QList<Match> updated = before;
    QSet<QString> known;
    for (Match& m : updated) {
        const QString id = Text::canonical(m.id);
        known.insert(id);
        if (byID.contains(id))
            m = byID[id];
    }
    for (const QString& id : std::as_const(order)) {
        if (!known.contains(id))
            updated << byID[id];
    }
    return MatchStore::relevant(updated, now);
}

// ---- the caches ----

const double kOutside = kNow - 34'560'001;

// Under the sanitizers every allocation costs many times more, and making the files and working
// the rules out plainly (the store's own part is a small share) would take minutes on a busy
// machine. There a quarter of the matches a month, in the same files, still takes every path:
// every reader thread busy, copies across competitions, months outside the window.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMatchesAMonth = 10;
constexpr qsizetype kShownAtLeast = 4'500;
#else
constexpr int kMatchesAMonth = 40;
constexpr qsizetype kShownAtLeast = 20'000;
#endif

Match dressed(Match m, int n)
{
    m.homeLogo = QStringLiteral("https://a.example/logos/%1.png").arg(n % 23);
    if (n % 3)
        m.awayLogo = QStringLiteral("https://a.example/logos/%1.png").arg((n + 5) % 23);
    m.homeColor = QStringLiteral("c8102e");
    m.venue = QStringLiteral("Ground %1").arg(n % 11);
    if (m.state == QLatin1String("post")) {
        m.homeScore = n % 4;
        m.awayScore = n % 3;
        m.homeWinner = *m.homeScore > *m.awayScore;
        m.awayWinner = *m.awayScore > *m.homeScore;
        m.detail = QStringLiteral("FT");
    }
    if (n % 7 == 0) {
        MatchOdds odds;
        odds.provider = QStringLiteral("DraftKings");
        odds.homeML = QStringLiteral("-%1").arg(100 + n % 50);
        m.odds = odds;
    }
    if (n % 13 == 0)
        m.round = QStringLiteral("决赛");
    return m;
}

// Files that take every path of the start-up: copies of one id in several files, a copy
// outside the window claiming its id, a month named outside the window that holds a match
// inside it after all, the newest fetch in a month outside the window, a file that does not
// decode, a month file under another name, texts with escapes and characters beyond ASCII,
// kick-offs shared by several matches, and the eng.1 months that the refresh fetches.
void writeAwkwardFiles(Sandbox::Sandbox& box)
{
    box.writeMonth("esp.1", "202603", 1000,
                   {dressed(match("dup", "esp.1", kNow + 500), 1),
                    dressed(match("tie-b", "esp.1", kNow + 700), 2),
                    dressed(match("tie-a", "esp.1", kNow + 700), 3)});
    box.writeMonth("ger.1", "202603", 900, {dressed(match("dup", "ger.1", kNow + 600), 4)});
    box.writeMonth("ita.1", "202412", 800, {match("claimed", "ita.1", kOutside)});
    box.writeMonth("ita.1", "202603", 1200, {dressed(match("claimed", "ita.1", kNow + 800), 5)});
    box.writeMonth("fra.1", "202406", 1100,
                   {match("old-name", "fra.1", kNow + 900), match("really-old", "fra.1", kOutside - kDay)});
    box.writeMonth("fra.1", "202404", kNow - 10, {match("newest-fetch", "fra.1", kOutside - 10 * kDay)});
    Match odd = dressed(match("odd", "eng.1", kNow - 3 * kDay, "post"), 6);
    odd.home = QStringLiteral("Atlético \"Mineiro\"\\ \t/");
    odd.away = QStringLiteral("Bayern München ⚽ 🏆");
    odd.detail = QStringLiteral("第1轮\n\u0001");
    box.writeMonth("eng.1", "202603", 500,
                   {odd, dressed(match("live-1", "eng.1", kNow - 600, "in"), 7),
                    dressed(match("live-2", "eng.1", kNow - 1200, "in"), 8),
                    dressed(match("soon", "eng.1", kNow + 3600), 9),
                    dressed(match("dup", "eng.1", kNow + 400), 10)});
    box.writeMonth("eng.1", "202602", 400,
                   {dressed(match("feb-1", "eng.1", kNow - 20 * kDay, "post"), 11),
                    dressed(match("feb-2", "eng.1", kNow - 21 * kDay, "post"), 12)});
    QFile broken(box.monthFile("ger.1", "202602"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"leagueID":"ger.1","yearMonth":"202602","fetchedAt":5,"matches":[{"id":1}]})");
    broken.close();
    QFile renamed(box.cacheDir() + QStringLiteral("/notes.json"));
    ASSERT_TRUE(renamed.open(QIODevice::WriteOnly));
    renamed.write(QJsonDocument(toJson(CachedMonth{
                                    "usa.1", "202603", 700, {match("named-otherwise", "usa.1", kNow + 50)}}))
                      .toJson());
    renamed.close();
}

// Every catalogue competition, 24 months up to this one, kMatchesAMonth a month; the files fetched at
// times that do not follow their names, some at the same time, and every 97th match a copy of an
// id of another competition. The first file is saved by the cache; the others get the same bytes
// without the cache's wait for the disk, which for some 900 files would make the test as slow as
// the disk is busy.
void writeFullScale(Sandbox::Sandbox& box)
{
    const YearMonth current = YearMonth::of(kNow);
    const QList<Competition> all = Catalog::all();
    int n = 0;
    for (qsizetype c = 0; c < all.size(); ++c) {
        for (int back = 0; back < 24; ++back) {
            const YearMonth month = current.adding(-back);
            const double start = *LocalCalendar::seconds(QDate(int(month.year), int(month.month), 1));
            QList<Match> matches;
            for (int i = 0; i < kMatchesAMonth; ++i, ++n) {
                const double kickOff = start + (i / 2) * 1.4 * kDay + 15 * 3600; // pairs share a kick-off
                const QString state = kickOff < kNow ? QStringLiteral("post") : QStringLiteral("pre");
                const QString id = n % 97 == 0
                                       ? QStringLiteral("shared-%1").arg(n / 970)
                                       : QStringLiteral("%1-%2-%3").arg(all[c].id).arg(month.key()).arg(i);
                matches << dressed(match(id, all[c].id, kickOff, state), n);
            }
            const CachedMonth file{all[c].id, month.key(),
                                   kNow - 3600 - double((c * 7 + back * 13) % 50) * 60, matches};
            const QByteArray bytes = QJsonDocument(toJson(file)).toJson(QJsonDocument::Compact);
            const QString path = box.monthFile(file.leagueID, file.yearMonth);
            if (c == 0 && back == 0) {
                box.writeMonth(file.leagueID, file.yearMonth, file.fetchedAt, file.matches);
                ASSERT_EQ(FileBytes::read(path), bytes) << "the cache writes its files otherwise now";
            } else {
                FileBytes::write(path, bytes);
            }
        }
    }
}

void expectSame(const QList<Match>& actual, const QList<Match>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i])
            << "at " << i << ": " << actual[i].id.toStdString() << " vs " << expected[i].id.toStdString();
        // Equal texts, exactly as stored (not only canonically equal).
        const QJsonObject stored = toJson(actual[i]);
        const QJsonObject plain = toJson(expected[i]);
        ASSERT_TRUE(stored == plain) << QJsonDocument(stored).toJson().toStdString() << " vs "
                                     << QJsonDocument(plain).toJson().toStdString();
    }
}

void startRefreshAndPoll(bool fullScale)
{
    Sandbox::Sandbox box;
    if (fullScale) {
        ASSERT_NO_FATAL_FAILURE(writeFullScale(box));
    }
    writeAwkwardFiles(box);
    // The eng.1 months are stale: 202602 fails (its file is used), 202603 and 202604 come back with
    // new and moved matches, an id held by another competition, and one far outside the window.
    const QByteArray march = scoreboard({event("live-1", kNow - 600, "in"), event("soon", kNow + 7200),
                                         event("dup", kNow + 300), event("moved", kNow + 40 * kDay),
                                         event("far", kNow + 400 * kDay), event("tie-new", kNow + 700)});
    const QByteArray april = scoreboard({event("april-1", kNow + 20 * kDay), event("soon", kNow + 9000)});
    box.server.route(monthRoute("eng.1", "202603"), Server::Response::json(march));
    box.server.route(monthRoute("eng.1", "202604"), Server::Response::json(april));
    const QByteArray day =
        scoreboard({event("live-1", kNow - 660, "post"), event("live-2", kNow - 1200, "in"),
                    event("claimed", kNow - 300, "in"), event("day-new", kNow - 100, "in")});
    box.server.route(monthRoute("eng.1", "20260315"), Server::Response::json(day));

    ManualSleeper sleeper;
    MatchStore::Environment env = box.environment();
    env.sleep = sleeper.function();
    auto store = box.store(env);
    // Read after the store pruned the folder (nothing here is old enough).
    const Loaded plain = loadPlainly(box.cacheDir(), kNow);
    {
        SCOPED_TRACE("start-up");
        expectSame(store->matches(), plain.matches);
        EXPECT_EQ(store->lastUpdated(), plain.lastUpdated);
        EXPECT_EQ(store->lastUpdated(), kNow - 10); // from a month named outside the window
        EXPECT_TRUE(ids(store->matches()).contains("old-name"));
        EXPECT_FALSE(ids(store->matches()).contains("claimed"));
        EXPECT_TRUE(ids(store->matches()).contains("named-otherwise"));
        if (fullScale) {
            EXPECT_GT(store->matches().size(), kShownAtLeast);
        }
    }

    const QList<Match> beforeRefresh = store->matches();
    QMap<QString, QList<Match>> lists;
    lists.insert("eng.1|202602", readPlainly(box.monthFile("eng.1", "202602"))->matches);
    lists.insert("eng.1|202603", ESPNClient::parse(march, "eng.1").value());
    lists.insert("eng.1|202604", ESPNClient::parse(april, "eng.1").value());
    SignalCount refreshes(store.get(), &MatchStore::refreshFinished);
    SignalCount probes(store.get(), &MatchStore::seasonStartDatesChanged);
    store->start();
    ASSERT_TRUE(waitUntil([&] { return refreshes.count() == 1 && probes.count() == 1; }, kPatience));
    {
        SCOPED_TRACE("refresh");
        expectSame(store->matches(), refreshPlainly(beforeRefresh, lists, kNow));
        EXPECT_TRUE(ids(store->matches()).contains("april-1"));
    }

    const QList<Match> beforePoll = store->matches();
    box.clock = kNow + 30;
    ASSERT_EQ(sleeper.sleeping(), 1);
    sleeper.wake();
    ASSERT_TRUE(waitUntil([&] { return sleeper.sleeping() == 1; }, kPatience));
    {
        SCOPED_TRACE("live poll");
        expectSame(store->matches(),
                   pollPlainly(beforePoll, ESPNClient::parse(day, "eng.1").value(), kNow + 30));
        EXPECT_TRUE(ids(store->matches()).contains("day-new"));
        EXPECT_EQ(store->liveCount(), 3); // live-2, day-new and the eng.1 copy of "claimed"
    }
}

} // namespace

TEST(MatchStoreScale, SmallCacheStartRefreshAndPollKeepTheirMatchesAndOrder)
{
    startRefreshAndPoll(false);
}

TEST(MatchStoreScale, FullScaleCacheStartRefreshAndPollKeepTheirMatchesAndOrder)
{
    startRefreshAndPoll(true);
}
