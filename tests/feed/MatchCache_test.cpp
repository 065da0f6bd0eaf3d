#include "MonthFiles.h"
#include "feed/MatchCache.h"
#include "model/LocalCalendar.h"
#include "support/EnvironmentOverride.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using namespace MonthFiles;

double utc(int year, int month, int day, int hour = 12, int minute = 0)
{
    return static_cast<double>(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()).toSecsSinceEpoch());
}

Match fullMatch()
{
    Match m;
    m.id = "704512";
    m.leagueID = "eng.1";
    m.home = "Arsenal";
    m.away = "Chelsea";
    m.homeShort = "ARS";
    m.awayShort = "CHE";
    m.homeLogo = "https://a.example/ars.png";
    m.homeScore = 2;
    m.awayScore = 1;
    m.homeWinner = true;
    m.state = "post";
    m.detail = "FT";
    m.date = "2026-08-15T14:00Z";
    m.timestamp = 1786802400.25;
    m.round = "决赛";
    m.odds = MatchOdds{};
    m.odds->homeML = "-150";
    return m;
}

CachedMonth cachedMonth(const QString& leagueID, const QString& key, double fetchedAt, QList<Match> matches)
{
    return CachedMonth{leagueID, key, fetchedAt, std::move(matches)};
}

void expectSame(const CachedMonth& a, const CachedMonth& b)
{
    EXPECT_EQ(a.leagueID, b.leagueID);
    EXPECT_EQ(a.yearMonth, b.yearMonth);
    EXPECT_EQ(a.fetchedAt, b.fetchedAt);
    EXPECT_TRUE(a.matches == b.matches);
}

QStringList monthKeys(const QList<CachedMonth>& months)
{
    QStringList keys;
    for (const CachedMonth& m : months)
        keys << m.leagueID + "/" + m.yearMonth;
    keys.sort();
    return keys;
}

} // namespace

TEST(CachedMonthJson, EveryKeyIsRequiredAndOneBadMatchFailsTheMonth)
{
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    };
    const Case cases[] = {
        {"as written", [](QJsonObject&) {}, true},
        {"extra key", [](QJsonObject& o) { o["comment"] = "x"; }, true},
        {"no matches at all", [](QJsonObject& o) { o["matches"] = QJsonArray{}; }, true},
        {"leagueID missing", [](QJsonObject& o) { o.remove("leagueID"); }, false},
        {"yearMonth missing", [](QJsonObject& o) { o.remove("yearMonth"); }, false},
        {"fetchedAt missing", [](QJsonObject& o) { o.remove("fetchedAt"); }, false},
        {"matches missing", [](QJsonObject& o) { o.remove("matches"); }, false},
        {"leagueID null", [](QJsonObject& o) { o["leagueID"] = QJsonValue::Null; }, false},
        {"fetchedAt null", [](QJsonObject& o) { o["fetchedAt"] = QJsonValue::Null; }, false},
        {"yearMonth as a number", [](QJsonObject& o) { o["yearMonth"] = 202608; }, false},
        {"fetchedAt as text", [](QJsonObject& o) { o["fetchedAt"] = "1786000000"; }, false},
        {"matches as an object", [](QJsonObject& o) { o["matches"] = QJsonObject{}; }, false},
        {"second match lacks state",
         [](QJsonObject& o) {
             o["matches"] = QJsonArray{match("1"), matchWithoutState("2")};
         },
         false},
        {"a match that is not an object",
         [](QJsonObject& o) {
             o["matches"] = QJsonArray{match("1"), 7};
         },
         false},
    };
    for (const Case& c : cases) {
        QJsonObject object = month("eng.1", "202608", 1786000000.5, QJsonArray{match("1"), match("2")});
        c.change(object);
        const std::optional<CachedMonth> decoded = cachedMonthFromJson(object);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.what;
        if (decoded && QString(c.what) == "as written") {
            EXPECT_EQ(decoded->leagueID, "eng.1");
            EXPECT_EQ(decoded->yearMonth, "202608");
            EXPECT_EQ(decoded->fetchedAt, 1786000000.5);
            ASSERT_EQ(decoded->matches.size(), 2);
            EXPECT_EQ(decoded->matches[1].id, "2");
        }
    }
    EXPECT_FALSE(cachedMonthFromJson(QJsonArray{}).has_value());
}

TEST(MatchCache, SaveWritesOneCompactFileNamedByTheRecordAndReadsBack)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const MatchCache cache(root.filePath("Cache"));
    const CachedMonth saved = cachedMonth("eng.league_cup", "202608", 1786000000.125, {fullMatch()});
    cache.save(saved);

    EXPECT_EQ(tree(root.filePath("Cache")), QStringList{"eng.league_cup_202608.json"});
    const QByteArray content = read(root.filePath("Cache/eng.league_cup_202608.json"));
    EXPECT_FALSE(content.contains('\n'));
    EXPECT_FALSE(content.contains("  "));

    const std::optional<CachedMonth> loaded = cache.load("eng.league_cup", "202608");
    ASSERT_TRUE(loaded.has_value());
    expectSame(*loaded, saved);
    const QList<CachedMonth> all = cache.loadAll();
    ASSERT_EQ(all.size(), 1);
    expectSame(all[0], saved);

    // A later save replaces the file whole and leaves no temporary file behind.
    const CachedMonth later = cachedMonth("eng.league_cup", "202608", 1786900000, {});
    cache.save(later);
    EXPECT_EQ(tree(root.filePath("Cache")), QStringList{"eng.league_cup_202608.json"});
    expectSame(*cache.load("eng.league_cup", "202608"), later);
    EXPECT_FALSE(cache.load("eng.league_cup", "202607").has_value());
}

TEST(MatchCache, SaveRefusesNamesThatAreNotOnePlainSegmentAndADigitKey)
{
    struct Case {
        QString leagueID;
        QString yearMonth;
    };
    const Case cases[] = {
        {"../x", "202608"},  {"..", "202608"},          {".", "202608"},      {"", "202608"},
        {"a/b", "202608"},   {"a\\b", "202608"},        {"eng 1", "202608"},  {"eng.1\n", "202608"},
        {"eng.1", "20/401"}, {"eng.1", "2026"},         {"eng.1", "2026081"}, {"eng.1", "abcdef"},
        {"eng.1", "+20260"}, {"eng.1", "２０２６０８"}, {"eng.1", "/../x1"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // Folders that an unchecked name would write into.
        QDir().mkpath(root.filePath("Cache/eng.1_20"));
        QDir().mkpath(root.filePath("Cache/a"));
        const MatchCache cache(root.filePath("Cache"));
        cache.save(cachedMonth(c.leagueID, c.yearMonth, 1, {}));
        EXPECT_EQ(tree(root.path()), (QStringList{"Cache/", "Cache/a/", "Cache/eng.1_20/"}))
            << c.leagueID.toStdString() << " " << c.yearMonth.toStdString();
        EXPECT_TRUE(cache.filePath(c.leagueID, c.yearMonth).isEmpty());
        EXPECT_FALSE(cache.load(c.leagueID, c.yearMonth).has_value());
    }

    // Any plain segment will do for saving; the catalogue is the seed's concern.
    QTemporaryDir root;
    const MatchCache cache(root.path());
    cache.save(cachedMonth("test.league", "209912", 1, {}));
    EXPECT_EQ(tree(root.path()), QStringList{"test.league_209912.json"});
}

TEST(MatchCache, AFailedWriteLeavesTheOlderFileWhole)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const MatchCache cache(root.path());
    cache.save(cachedMonth("eng.1", "202608", 1, {fullMatch()}));
    const QString file = root.filePath("eng.1_202608.json");
    const QByteArray before = read(file);
    ASSERT_FALSE(before.isEmpty());

    // A file size limit binds every user, root included: the new, larger content cannot be written.
    QList<Match> many(200, fullMatch());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(before.size());
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    cache.save(cachedMonth("eng.1", "202608", 2, many));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(read(file), before);
    EXPECT_EQ(tree(root.path()), QStringList{"eng.1_202608.json"});
    ASSERT_TRUE(cache.load("eng.1", "202608").has_value());
    EXPECT_EQ(cache.load("eng.1", "202608")->fetchedAt, 1);
}

TEST(MatchCache, AFolderThatCannotExistIsQuietlyEmpty)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    write(root.filePath("plain"), "not a folder");
    const MatchCache cache(root.filePath("plain/Cache"));
    cache.save(cachedMonth("eng.1", "202608", 1, {}));
    EXPECT_TRUE(cache.loadAll().isEmpty());
    EXPECT_FALSE(cache.load("eng.1", "202608").has_value());
    cache.prune(utc(2026, 8, 15));
    EXPECT_EQ(tree(root.path()), QStringList{"plain"});
    EXPECT_EQ(read(root.filePath("plain")), "not a folder");
}

TEST(MatchCache, LoadAllReturnsOnlyDecodableJsonFilesDirectlyInTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.path();
    write(dir + "/eng.1_202608.json", bytes(month("eng.1", "202608")));
    write(dir + "/.esp.1_202607.json", bytes(month("esp.1", "202607"))); // hidden files count
    write(dir + "/SeasonStarts.json", R"({"eng.1-2026":1786000000})");
    write(dir + "/broken.json", "{\"leagueID\":");
    write(dir + "/empty.json", "");
    write(dir + "/eng.1_202606.json",
          bytes(month("eng.1", "202606", 1, QJsonArray{match("1"), matchWithoutState("2")})));
    write(dir + "/eng.1_202605.txt", bytes(month("eng.1", "202605")));
    write(dir + "/eng.1_202604.JSON", bytes(month("eng.1", "202604")));
    write(dir + "/eng.1_202603.json.bak", bytes(month("eng.1", "202603")));
    write(dir + "/Standings/eng.1_202602.json", bytes(month("eng.1", "202602")));
    QDir().mkpath(dir + "/folder.json");

    const MatchCache cache(dir);
    EXPECT_EQ(monthKeys(cache.loadAll()), (QStringList{"eng.1/202608", "esp.1/202607"}));
    // The refresh cycle's single-file read follows the same rule.
    EXPECT_FALSE(cache.load("eng.1", "202606").has_value());
}

TEST(MatchCache, LoadAllOnlyDetailFoldersAndSeasonStartsIsEmpty)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    write(root.filePath("SeasonStarts.json"), R"({"eng.1-2026":1786000000})");
    for (const char* sub : {"Standings", "Stats", "Players", "News"})
        write(root.filePath(QString(sub) + "/eng.1_2026.json"), bytes(month("eng.1", "202608")));
    EXPECT_TRUE(MatchCache(root.path()).loadAll().isEmpty());
}

TEST(MatchCache, PruneDeletesByNameMonthsBeforeTwoYearsAgo)
{
    // Starting in August 2026 the limit is August 2024.
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        {"eng.1_202407.json", false},
        {"eng.1_202408.json", true},
        {"eng.1_202409.json", true},
        {"eng.1_202312.json", false},
        {"eng.league_cup_202401.json", false}, // aged by its last piece
        {".eng.1_202001.json", false},         // hidden files too
        {"eng.1__202001_.json", false},        // empty pieces are dropped
        {"202001.json", false},
        {"notes.json", true},
        {"2024.json", true},
        {"x_2024AB.json", true},
        {"x_2020011.json", true},
        {"SeasonStarts.json", true},
        {"eng.1_202001.JSON", true},
        {"eng.1_202001.json.bak", true},
        {"eng.1_202001", true},
    };
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.path();
    for (const Case& c : cases)
        write(dir + "/" + c.name, "only the name decides");
    // The name decides even against a content that claims a recent month.
    write(dir + "/eng.1_202301.json", bytes(month("eng.1", "202608")));
    write(dir + "/Standings/eng.1_202001.json", "{}");
    QDir().mkpath(dir + "/eng.1_202002.json");

    MatchCache(dir).prune(utc(2026, 8, 15));

    const QStringList left = tree(dir);
    for (const Case& c : cases)
        EXPECT_EQ(left.contains(c.name), c.kept) << c.name;
    EXPECT_FALSE(left.contains("eng.1_202301.json"));
    EXPECT_TRUE(left.contains("Standings/eng.1_202001.json"));
    EXPECT_TRUE(left.contains("eng.1_202002.json/"));
}

TEST(MatchCache, PruneTakesTheMonthOfNowInTheUsersZone)
{
    struct Case {
        const char* zone; // empty: the process zone (UTC under ctest)
        double now;
        const char* firstKept;
        const char* lastDeleted;
    };
    const Case cases[] = {
        {"UTC", utc(2026, 7, 31, 16, 30), "202407", "202406"},
        // Already 1 August in Shanghai.
        {"Asia/Shanghai", utc(2026, 7, 31, 16, 30), "202408", "202407"},
        // The limit borrows a year: January 2026 keeps January 2024.
        {"UTC", utc(2026, 1, 10), "202401", "202312"},
        {"Asia/Shanghai", utc(2025, 12, 31, 17, 0), "202401", "202312"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        write(root.filePath(QString("eng.1_%1.json").arg(c.firstKept)), "{}");
        write(root.filePath(QString("eng.1_%1.json").arg(c.lastDeleted)), "{}");
        LocalCalendar::setTimeZone(QTimeZone(QByteArray(c.zone)));
        MatchCache(root.path()).prune(c.now);
        LocalCalendar::setTimeZone(std::nullopt);
        EXPECT_EQ(tree(root.path()), QStringList{QString("eng.1_%1.json").arg(c.firstKept)}) << c.zone;
    }
}

TEST(MatchCache, DefaultFolderIsScorelarkCacheInTheDataHome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        const EnvironmentOverride xdg("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
        const MatchCache cache;
        EXPECT_EQ(cache.directory(), root.filePath("data/Scorelark/Cache"));
        EXPECT_TRUE(QFileInfo(cache.directory()).isDir());
        cache.save(cachedMonth("eng.1", "202608", 1, {}));
        EXPECT_TRUE(QFileInfo::exists(root.filePath("data/Scorelark/Cache/eng.1_202608.json")));
    }
    {
        // No data home given: the home folder's .local/share.
        const EnvironmentOverride xdg("XDG_DATA_HOME", std::nullopt);
        const EnvironmentOverride home("HOME", root.filePath("home").toLocal8Bit());
        const MatchCache cache;
        EXPECT_EQ(cache.directory(), root.filePath("home/.local/share/Scorelark/Cache"));
        EXPECT_TRUE(QFileInfo(cache.directory()).isDir());
    }
}
