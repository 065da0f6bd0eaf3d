#include "MonthFiles.h"
#include "feed/MatchCache.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>

namespace {

using namespace MonthFiles;

constexpr int kYear = 2026;

QJsonObject seed(const QJsonArray& months, int seasonYear = kYear)
{
    return QJsonObject{
        {"version", 1}, {"generatedAt", 1785000000.5}, {"seasonYear", seasonYear}, {"months", months}};
}

// A temporary root holding the seed file and the cache folder "Cache" beside it.
struct SeedFolder {
    QTemporaryDir root;
    QString seedPath() const { return root.filePath("seed.json"); }
    QString cacheDir() const { return root.filePath("Cache"); }
    QString cacheFile(const QString& name) const { return cacheDir() + "/" + name; }
};

QStringList cacheFiles(const SeedFolder& s)
{
    return tree(s.cacheDir());
}

// Restores the working folder when the scope ends.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

TEST(SeedFileJson, EveryKeyIsRequiredAndOneBadMonthFailsTheSeed)
{
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    };
    const Case cases[] = {
        {"as written", [](QJsonObject&) {}, true},
        {"extra key", [](QJsonObject& o) { o["note"] = "x"; }, true},
        {"seasonYear written 2026.0", [](QJsonObject& o) { o["seasonYear"] = 2026.0; }, true},
        {"version missing", [](QJsonObject& o) { o.remove("version"); }, false},
        {"version null", [](QJsonObject& o) { o["version"] = QJsonValue::Null; }, false},
        {"version as text", [](QJsonObject& o) { o["version"] = "1"; }, false},
        {"version 1.5", [](QJsonObject& o) { o["version"] = 1.5; }, false},
        {"generatedAt missing", [](QJsonObject& o) { o.remove("generatedAt"); }, false},
        {"seasonYear missing", [](QJsonObject& o) { o.remove("seasonYear"); }, false},
        {"seasonYear as text", [](QJsonObject& o) { o["seasonYear"] = "2026"; }, false},
        {"months missing", [](QJsonObject& o) { o.remove("months"); }, false},
        {"months an object", [](QJsonObject& o) { o["months"] = QJsonObject{}; }, false},
        {"second month has a match without state",
         [](QJsonObject& o) {
             o["months"] = QJsonArray{month("eng.1", "202608"),
                                      month("eng.1", "202609", 1, QJsonArray{matchWithoutState("x")})};
         },
         false},
    };
    for (const Case& c : cases) {
        QJsonObject object = seed(QJsonArray{month("eng.1", "202608"), month("esp.1", "202609")});
        c.change(object);
        const std::optional<SeedFile> decoded = seedFileFromJson(object);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.what;
        if (decoded && QString(c.what) == "as written") {
            EXPECT_EQ(decoded->version, 1);
            EXPECT_EQ(decoded->generatedAt, 1785000000.5);
            EXPECT_EQ(decoded->seasonYear, kYear);
            ASSERT_EQ(decoded->months.size(), 2);
            EXPECT_EQ(decoded->months[1].leagueID, "esp.1");
        }
    }
}

TEST(SeedInstaller, InstallsOnlyASeedForTheCurrentYearThatDecodesWhole)
{
    const QJsonArray twoMonths{month("eng.1", "202608", 1785000100), month("esp.1", "202609", 1785000200)};
    struct Case {
        const char* what;
        std::optional<QByteArray> content; // nullopt: no seed file
        QStringList installed;
    };
    QJsonObject noVersion = seed(twoMonths);
    noVersion.remove("version");
    const Case cases[] = {
        {"current year", bytes(seed(twoMonths)), {"eng.1_202608.json", "esp.1_202609.json"}},
        {"last year", bytes(seed(twoMonths, kYear - 1)), {}},
        {"next year", bytes(seed(twoMonths, kYear + 1)), {}},
        {"no version", bytes(noVersion), {}},
        {"one bad match anywhere",
         bytes(seed(QJsonArray{month("eng.1", "202608"),
                               month("esp.1", "202609", 1, QJsonArray{matchWithoutState("x")})})),
         {}},
        {"not JSON", QByteArray("{\"version\":1,"), {}},
        {"a JSON array", QByteArray("[]"), {}},
        {"no seed file", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SeedFolder s;
        ASSERT_TRUE(s.root.isValid());
        if (c.content)
            write(s.seedPath(), *c.content);
        const MatchCache cache(s.cacheDir());
        SeedInstaller::installIfNeeded(cache, kYear, s.seedPath());
        EXPECT_EQ(cacheFiles(s), c.installed) << c.what;
    }

    // Installed months keep the seed's fetch time, so freshness is judged by it.
    SeedFolder s;
    write(s.seedPath(), bytes(seed(twoMonths)));
    const MatchCache cache(s.cacheDir());
    SeedInstaller::installIfNeeded(cache, kYear, s.seedPath());
    const std::optional<CachedMonth> installed = cache.load("esp.1", "202609");
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->fetchedAt, 1785000200);
    ASSERT_EQ(installed->matches.size(), 1);
    EXPECT_EQ(installed->matches[0].id, "esp.1202609");
}

TEST(SeedInstaller, NeverOverwritesADecodableMonthButReplacesAnUndecodableOne)
{
    SeedFolder s;
    ASSERT_TRUE(s.root.isValid());
    const MatchCache cache(s.cacheDir());
    // Old and different from the seed, but it decodes: it stays byte for byte.
    const QByteArray kept = bytes(month("eng.1", "202608", 0, QJsonArray{}));
    write(s.cacheFile("eng.1_202608.json"), kept);
    write(s.cacheFile("eng.1_202609.json"),
          bytes(month("eng.1", "202609", 5, QJsonArray{matchWithoutState("old")})));
    write(s.cacheFile("eng.1_202610.json"), "garbage");
    write(s.seedPath(),
          bytes(seed(QJsonArray{month("eng.1", "202608", 1785000000), month("eng.1", "202609", 1785000001),
                                month("eng.1", "202610", 1785000002)})));

    SeedInstaller::installIfNeeded(cache, kYear, s.seedPath());

    EXPECT_EQ(read(s.cacheFile("eng.1_202608.json")), kept);
    const std::optional<CachedMonth> replaced = cache.load("eng.1", "202609");
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->fetchedAt, 1785000001);
    ASSERT_EQ(replaced->matches.size(), 1);
    EXPECT_EQ(replaced->matches[0].id, "eng.1202609");
    ASSERT_TRUE(cache.load("eng.1", "202610").has_value());
    EXPECT_EQ(cache.load("eng.1", "202610")->fetchedAt, 1785000002);
}

TEST(SeedInstaller, SkipsMonthsWhoseNamesAreUnsafeAndInstallsTheRest)
{
    SeedFolder s;
    ASSERT_TRUE(s.root.isValid());
    // Targets that unchecked names would reach: a file beside the cache and a folder inside it.
    write(s.root.filePath("x_202608.json"), "precious");
    QDir().mkpath(s.cacheFile("eng.1_20"));
    const MatchCache cache(s.cacheDir());
    write(s.seedPath(), bytes(seed(QJsonArray{
                            month("../x", "202608"),
                            month("eng.1", "20/401"),
                            month("eng.1/../../x", "202608"),
                            month("xyz.9", "202608"), // a plain name, but no competition of ours
                            month("eng.1", "2026-8"),
                            month("eng.1", "+20260"),
                            month("ENG.1", "202608"),
                            month("esp.1", "202608"),
                        })));

    SeedInstaller::installIfNeeded(cache, kYear, s.seedPath());

    EXPECT_EQ(tree(s.root.path()), (QStringList{"Cache/", "Cache/eng.1_20/", "Cache/esp.1_202608.json",
                                                "seed.json", "x_202608.json"}));
    EXPECT_EQ(read(s.root.filePath("x_202608.json")), "precious");
}

TEST(SeedInstaller, NeverTakesTheSeedFromTheWorkingFolder)
{
    const QString bin = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(bin + "/../share/scorelark/seed.json") ||
        QFileInfo::exists(bin + "/share/scorelark/seed.json"))
        GTEST_SKIP() << "an installed seed lies beside the test program and would be found";

    // Whatever folder the widget is started from, its files are no data of ours.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const WorkingFolder here(work.path());
    write(work.filePath("Resources/seed.json"), bytes(seed(QJsonArray{month("ita.1", "202608")})));
    write(work.filePath("seed.json"), bytes(seed(QJsonArray{month("ita.1", "202608")})));
    EXPECT_FALSE(SeedInstaller::seedURL().has_value());

    const MatchCache cache(work.filePath("Cache"));
    SeedInstaller::installIfNeeded(cache, kYear);
    EXPECT_TRUE(tree(cache.directory()).isEmpty());
}
