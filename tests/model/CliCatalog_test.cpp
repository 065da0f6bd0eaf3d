#include "support/CliProcess.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using CliProcess::Outcome;

Outcome runCli(const QStringList& args, const QString& zone)
{
    return CliProcess::run(args, {{u"TZ"_s, zone}});
}

// The catalogue as printed, keyed by competition id.
QHash<QString, QJsonObject> catalog(double now, const QString& zone)
{
    const Outcome outcome = runCli({u"catalog"_s, u"--now"_s, QString::number(now, 'f', 0)}, zone);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QJsonDocument doc = outcome.json();
    EXPECT_TRUE(doc.isArray());
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue& value : doc.array())
        byId.insert(value[u"id"_s].toString(), value.toObject());
    return byId;
}

QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& item : value.toArray())
        out.append(item.toString());
    return out;
}

QList<int> ints(const QJsonValue& value)
{
    QList<int> out;
    for (const QJsonValue& item : value.toArray())
        out.append(item.toInt(-999));
    return out;
}

class CliCatalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(CliProcess::path()).isExecutable())
            FAIL() << "scorelark-cli not built at " << CliProcess::path().toStdString();
    }
};

} // namespace

TEST_F(CliCatalog, PrintsEveryCompetitionInCatalogueOrder)
{
    const Outcome outcome = runCli({u"catalog"_s, u"--now"_s, u"1767211200"_s}, u"UTC"_s);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(outcome.out).array();
    ASSERT_EQ(rows.size(), 39);
    EXPECT_EQ(rows.first()[u"id"_s].toString(), u"fifa.world"_s);
    EXPECT_EQ(rows.last()[u"id"_s].toString(), u"mex.1"_s);

    const QJsonObject champions = rows.at(8).toObject();
    EXPECT_EQ(champions[u"id"_s].toString(), u"uefa.champions"_s);
    EXPECT_EQ(champions[u"name"_s].toString(), QString::fromUtf8("欧冠"));
    EXPECT_EQ(champions[u"fullName"_s].toString(), QString::fromUtf8("欧洲冠军联赛"));
    EXPECT_EQ(champions[u"emoji"_s].toString(), QString::fromUtf8("\u2B50\uFE0F"));
    EXPECT_EQ(champions[u"colorHex"_s].toString(), u"5C8DFF"_s);
    EXPECT_EQ(champions[u"kind"_s].toString(), u"club"_s);
    EXPECT_EQ(champions[u"priority"_s].toInteger(), 10);
    EXPECT_EQ(champions[u"active"_s], QJsonValue(true));
    EXPECT_EQ(ints(champions[u"seasonStartMonths"_s]), QList<int>({9, 10}));

    const QJsonObject world = rows.first().toObject();
    EXPECT_EQ(world[u"kind"_s].toString(), u"tournament"_s);
    EXPECT_EQ(ints(world[u"seasonStartMonths"_s]), QList<int>({6, 7}));
}

TEST_F(CliCatalog, AgreesWithTheCalendarOfTheChosenZone)
{
    // 2025-07-31T20:00Z: 1 August 04:00 in Shanghai, 31 July 21:00 in London.
    {
        auto rows = catalog(1753992000, u"Asia/Shanghai"_s);
        const QJsonObject england = rows.value(u"eng.1"_s);
        EXPECT_EQ(england[u"seasonYear"_s].toInt(), 2025);
        EXPECT_EQ(strings(england[u"months"_s]), QStringList({u"202507"_s, u"202508"_s, u"202509"_s}));
        // 21 August 2025, 00:00 in Shanghai.
        EXPECT_EQ(england[u"estimatedSeasonStart"_s].toDouble(), 1755705600.0);
        EXPECT_EQ(rows.value(u"caf.nations"_s)[u"active"_s], QJsonValue(true));
        EXPECT_EQ(rows.value(u"fifa.world"_s)[u"active"_s], QJsonValue(false));
        EXPECT_EQ(strings(rows.value(u"caf.nations"_s)[u"months"_s]),
                  QStringList({u"202501"_s, u"202502"_s, u"202506"_s, u"202507"_s}));
    }
    {
        auto rows = catalog(1753992000, u"Europe/London"_s);
        const QJsonObject england = rows.value(u"eng.1"_s);
        EXPECT_EQ(england[u"seasonYear"_s].toInt(), 2024);
        EXPECT_EQ(strings(england[u"months"_s]), QStringList({u"202506"_s, u"202507"_s, u"202508"_s}));
        // 21 August 2024, 00:00 in London (summer time).
        EXPECT_EQ(england[u"estimatedSeasonStart"_s].toDouble(), 1724194800.0);
    }

    // 2025-12-31T20:00Z: already 2026 in Shanghai, still 2025 in London.
    {
        auto rows = catalog(1767211200, u"Asia/Shanghai"_s);
        EXPECT_EQ(strings(rows.value(u"eng.1"_s)[u"months"_s]),
                  QStringList({u"202512"_s, u"202601"_s, u"202602"_s}));
        EXPECT_EQ(rows.value(u"chn.1"_s)[u"seasonYear"_s].toInt(), 2025);
        EXPECT_EQ(rows.value(u"fifa.world"_s)[u"seasonYear"_s].toInt(), 2026);
        EXPECT_EQ(rows.value(u"fifa.world"_s)[u"active"_s], QJsonValue(true));
        EXPECT_EQ(rows.value(u"caf.nations"_s)[u"active"_s], QJsonValue(false));
        EXPECT_EQ(strings(rows.value(u"caf.nations"_s)[u"months"_s]),
                  QStringList({u"202601"_s, u"202602"_s, u"202606"_s, u"202607"_s}));
        // 10 September 2026, 00:00 in Shanghai.
        EXPECT_EQ(rows.value(u"uefa.nations"_s)[u"estimatedSeasonStart"_s].toDouble(), 1788969600.0);
    }
    {
        auto rows = catalog(1767211200, u"Europe/London"_s);
        EXPECT_EQ(strings(rows.value(u"eng.1"_s)[u"months"_s]),
                  QStringList({u"202511"_s, u"202512"_s, u"202601"_s}));
        EXPECT_EQ(rows.value(u"fifa.world"_s)[u"seasonYear"_s].toInt(), 2025);
        EXPECT_EQ(rows.value(u"fifa.world"_s)[u"active"_s], QJsonValue(false));
        EXPECT_EQ(rows.value(u"caf.nations"_s)[u"active"_s], QJsonValue(true));
        EXPECT_EQ(rows.value(u"eng.fa"_s)[u"seasonYear"_s].toInt(), 2025);
    }

    // 2027-01-09T20:00Z: 10 January in Shanghai, the Asian Cup's estimated start.
    {
        auto rows = catalog(1799524800, u"Asia/Shanghai"_s);
        EXPECT_EQ(rows.value(u"afc.asian.cup"_s)[u"estimatedSeasonStart"_s].toDouble(), 1799510400.0);
        EXPECT_EQ(rows.value(u"afc.asian.cup"_s)[u"active"_s], QJsonValue(true));
    }
    {
        auto rows = catalog(1799524800, u"Europe/London"_s);
        EXPECT_EQ(rows.value(u"afc.asian.cup"_s)[u"estimatedSeasonStart"_s].toDouble(), 1799539200.0);
    }
}

TEST_F(CliCatalog, RunsOnTheSystemClockWithoutNow)
{
    const Outcome outcome = runCli({u"catalog"_s}, u"UTC"_s);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(outcome.out).array().size(), 39);
}

TEST_F(CliCatalog, NamesWhatIsWrongWithTheArgumentsThenShowsTheUsage)
{
    struct Case {
        QStringList args;
        const char* problem;
    };
    const Case cases[] = {
        {{u"catalog"_s, u"--bogus"_s}, R"(unknown option "--bogus")"},
        {{u"catalog"_s, u"--now"_s}, "--now needs a value"},
        {{u"catalog"_s, u"--now"_s, u"soon"_s}, R"(--now "soon" is not a time in seconds since 1970)"},
        {{u"catalog"_s, u"--now"_s, u"12abc"_s}, R"(--now "12abc" is not a time in seconds since 1970)"},
        {{u"catalog"_s, u"--now"_s, u"inf"_s}, R"(--now "inf" is not a time in seconds since 1970)"},
        {{u"catalog"_s, u"--now"_s, u"nan"_s}, R"(--now "nan" is not a time in seconds since 1970)"},
        {{u"catalog"_s, u"--now"_s, u"1e300"_s}, R"(--now "1e300" is not a time in seconds since 1970)"},
        {{u"catalog"_s, u"--now"_s, u"1767211200"_s, u"extra"_s}, R"(unexpected argument "extra")"},
        {{u"catalog"_s, u"--now"_s, u"1"_s, u"--now"_s, u"2"_s}, "--now given twice"},
        {{u"catalog"_s, u"eng.1"_s}, R"(unexpected argument "eng.1")"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runCli(c.args, u"UTC"_s);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_EQ(outcome.err, "scorelark-cli: " + QByteArray(c.problem) +
                                   "\nusage: scorelark-cli catalog [--now EPOCH]\n");
    }
}

TEST_F(CliCatalog, AnUnknownCommandIsNamedBeforeTheListOfCommands)
{
    const Outcome outcome = runCli({u"catalogue"_s}, u"UTC"_s);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.out.isEmpty());
    const QList<QByteArray> lines = outcome.err.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), R"(scorelark-cli: unknown command "catalogue")");
    EXPECT_EQ(lines.at(1), "usage: scorelark-cli COMMAND [ARGS]");
    EXPECT_TRUE(lines.contains("  catalog [--now EPOCH]")) << outcome.err.toStdString();

    // Alone, it only lists the commands.
    const Outcome alone = runCli({}, u"UTC"_s);
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.err.startsWith("usage: scorelark-cli COMMAND [ARGS]\n")) << alone.err.toStdString();
}
