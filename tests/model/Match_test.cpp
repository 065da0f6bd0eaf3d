#include "model/Match.h"

#include <QJsonDocument>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

QJsonObject parseObject(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// A stored match with every field, as a month file holds it.
const char* fullJson = R"({
    "id": "704512", "leagueID": "eng.1", "home": "Arsenal", "away": "Chelsea",
    "homeShort": "ARS", "awayShort": "CHE",
    "homeLogo": "https://a.example/ars.png", "awayLogo": "https://a.example/che.png",
    "homeColor": "e20520", "awayColor": "034694",
    "homeScore": 2, "awayScore": 1, "homeShootout": 4, "awayShootout": 3,
    "homeWinner": true, "awayWinner": false,
    "state": "post", "detail": "FT", "date": "2024-08-17T14:00Z", "timestamp": 1723903200,
    "venue": "Emirates Stadium", "round": "决赛",
    "odds": {"provider": "DraftKings", "details": "ARS -150", "homeML": "-150", "drawML": "+280",
             "awayML": "+400", "totalLine": "2.5", "overOdds": "-110", "underOdds": "-110"}
})";

// The same match with only the required fields.
const char* minimalJson = R"({
    "id": "704512", "leagueID": "eng.1", "home": "Arsenal", "away": "Chelsea",
    "homeShort": "ARS", "awayShort": "CHE", "homeWinner": false, "awayWinner": false,
    "state": "pre", "detail": "未开始", "date": "2024-08-17T14:00Z", "timestamp": 1723903200
})";

const QStringList requiredKeys = {"id",         "leagueID",   "home",  "away",   "homeShort", "awayShort",
                                  "homeWinner", "awayWinner", "state", "detail", "date",      "timestamp"};
const QStringList optionalKeys = {"homeLogo",  "awayLogo",  "homeColor",    "awayColor",
                                  "homeScore", "awayScore", "homeShootout", "awayShootout",
                                  "venue",     "round",     "odds"};

Match fullMatch()
{
    MatchOdds odds;
    odds.provider = "DraftKings";
    odds.details = "ARS -150";
    odds.homeML = "-150";
    odds.drawML = "+280";
    odds.awayML = "+400";
    odds.totalLine = "2.5";
    odds.overOdds = "-110";
    odds.underOdds = "-110";
    Match m;
    m.id = "704512";
    m.leagueID = "eng.1";
    m.home = "Arsenal";
    m.away = "Chelsea";
    m.homeShort = "ARS";
    m.awayShort = "CHE";
    m.homeLogo = "https://a.example/ars.png";
    m.awayLogo = "https://a.example/che.png";
    m.homeColor = "e20520";
    m.awayColor = "034694";
    m.homeScore = 2;
    m.awayScore = 1;
    m.homeShootout = 4;
    m.awayShootout = 3;
    m.homeWinner = true;
    m.state = "post";
    m.detail = "FT";
    m.date = "2024-08-17T14:00Z";
    m.timestamp = 1723903200;
    m.venue = "Emirates Stadium";
    m.round = QStringLiteral("决赛");
    m.odds = odds;
    return m;
}

QSet<QString> keys(const QJsonObject& object)
{
    const QStringList list = object.keys();
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

TEST(MatchJson, ReadsAFullStoredMatch)
{
    const auto decoded = matchFromJson(parseObject(fullJson));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, fullMatch());
    ASSERT_TRUE(decoded->odds.has_value());
    EXPECT_FALSE(decoded->odds->openHomeML.has_value());
}

TEST(MatchJson, WritesOnlyPresentOptionals)
{
    Match m = *matchFromJson(parseObject(minimalJson));
    const QJsonObject written = toJson(m);
    EXPECT_EQ(keys(written), QSet<QString>(requiredKeys.begin(), requiredKeys.end()));
    EXPECT_EQ(written, parseObject(minimalJson));

    // Empty odds are odds: written as {} and read back as present.
    m.odds = MatchOdds{};
    const QJsonObject withOdds = toJson(m);
    EXPECT_EQ(keys(withOdds).size(), requiredKeys.size() + 1);
    EXPECT_EQ(withOdds.value("odds"), QJsonObject());
    const auto back = matchFromJson(withOdds);
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->odds.has_value());
    EXPECT_EQ(*back->odds, MatchOdds{});
    EXPECT_EQ(*back, m);
}

TEST(MatchJson, RoundTripsThroughFileBytes)
{
    Match full = fullMatch();
    full.timestamp = 1723903200.125;
    full.homeScore = std::numeric_limits<qint64>::max();
    full.awayScore = std::numeric_limits<qint64>::min();
    full.odds->openUnderOdds = "";
    full.home = QString::fromUtf8("Atle\u0301tico \"Madrid\" / 马德里"); // kept in its own form
    Match minimal = *matchFromJson(parseObject(minimalJson));
    const QList<Match> matches{full, minimal};

    const QByteArray bytes = QJsonDocument(toJson(matches)).toJson(QJsonDocument::Compact);
    const auto back = matchesFromJson(QJsonDocument::fromJson(bytes).array());
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0), full);
    EXPECT_EQ(back->at(0).home, full.home); // not normalised on the way
    EXPECT_EQ(back->at(0).timestamp, 1723903200.125);
    EXPECT_EQ(back->at(1), minimal);
    EXPECT_EQ(toJson(back->at(0)), toJson(full));
}

TEST(MatchJson, DecodingTable)
{
    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> change;
        std::function<void(const Match&)> check; // empty: the record must fail
    };
    const auto set = [](const char* key, QJsonValue value) {
        return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
    };
    const auto setJson = [](const char* key, const char* json) {
        return [key, json](QJsonObject& o) {
            o.insert(QLatin1String(key), QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0));
        };
    };
    const std::vector<Row> rows = {
        {"unknown key ignored", set("comment", "x"), [](const Match& m) { EXPECT_EQ(m, fullMatch()); }},
        {"homeScore null is absent", set("homeScore", QJsonValue::Null),
         [](const Match& m) { EXPECT_FALSE(m.homeScore.has_value()); }},
        {"homeScore \"2\"", set("homeScore", "2"), {}},
        {"homeScore 2.0 is 2", setJson("homeScore", "2.0"),
         [](const Match& m) { EXPECT_EQ(m.homeScore, 2); }},
        {"awayScore -1", setJson("awayScore", "-1"), [](const Match& m) { EXPECT_EQ(m.awayScore, -1); }},
        {"homeShootout 2.5", setJson("homeShootout", "2.5"), {}},
        {"awayShootout 1e20", setJson("awayShootout", "1e20"), {}},
        {"homeScore max qint64", setJson("homeScore", "9223372036854775807"),
         [](const Match& m) { EXPECT_EQ(m.homeScore, std::numeric_limits<qint64>::max()); }},
        {"homeScore beyond qint64", setJson("homeScore", "9223372036854775808"), {}},
        {"homeScore true", set("homeScore", true), {}},
        {"timestamp integer", setJson("timestamp", "1723903200"),
         [](const Match& m) { EXPECT_EQ(m.timestamp, 1723903200.0); }},
        {"timestamp fraction", setJson("timestamp", "1723903200.5"),
         [](const Match& m) { EXPECT_EQ(m.timestamp, 1723903200.5); }},
        {"timestamp text", set("timestamp", "1723903200"), {}},
        {"homeWinner \"true\"", set("homeWinner", "true"), {}},
        {"homeWinner 1", set("homeWinner", 1), {}},
        {"home number", set("home", 5), {}},
        {"state array", set("state", QJsonArray{"post"}), {}},
        {"homeLogo number", set("homeLogo", 5), {}},
        {"venue false", set("venue", false), {}},
        {"round object", set("round", QJsonObject()), {}},
        {"empty texts are texts", set("venue", ""), [](const Match& m) { EXPECT_EQ(m.venue, QString()); }},
        {"odds {}", set("odds", QJsonObject()),
         [](const Match& m) {
             ASSERT_TRUE(m.odds.has_value());
             EXPECT_EQ(*m.odds, MatchOdds{});
         }},
        {"odds null is absent", set("odds", QJsonValue::Null),
         [](const Match& m) { EXPECT_FALSE(m.odds.has_value()); }},
        {"odds text", set("odds", "-110"), {}},
        {"odds array", set("odds", QJsonArray()), {}},
        {"odds price as number", setJson("odds", R"({"homeML": -110})"), {}},
        {"odds provider as bool", setJson("odds", R"({"provider": true})"), {}},
        {"odds null field and unknown key",
         setJson("odds", R"({"homeML": null, "spread": 1, "drawML": "+250"})"),
         [](const Match& m) {
             ASSERT_TRUE(m.odds.has_value());
             EXPECT_FALSE(m.odds->homeML.has_value());
             EXPECT_EQ(m.odds->drawML, "+250");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject object = parseObject(fullJson);
        row.change(object);
        const auto decoded = matchFromJson(object);
        if (!row.check) {
            EXPECT_FALSE(decoded.has_value());
        } else {
            ASSERT_TRUE(decoded.has_value());
            row.check(*decoded);
        }
    }
}

TEST(MatchJson, RequiredAndOptionalKeys)
{
    for (const QString& key : requiredKeys) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = parseObject(fullJson);
        missing.remove(key);
        EXPECT_FALSE(matchFromJson(missing).has_value());
        QJsonObject null = parseObject(fullJson);
        null.insert(key, QJsonValue::Null);
        EXPECT_FALSE(matchFromJson(null).has_value());
    }
    // Missing and null optionals both read as absent; the rest of the record is intact.
    for (const QString& key : optionalKeys) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = parseObject(fullJson);
        missing.remove(key);
        QJsonObject null = parseObject(fullJson);
        null.insert(key, QJsonValue::Null);
        const auto a = matchFromJson(missing);
        const auto b = matchFromJson(null);
        ASSERT_TRUE(a.has_value());
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(*a, *b);
        EXPECT_NE(*a, fullMatch());
        EXPECT_FALSE(toJson(*a).contains(key));
        EXPECT_EQ(toJson(*a).size(), parseObject(fullJson).size() - 1);
    }
}

TEST(MatchJson, NotAnObject)
{
    for (const QJsonValue& value : {QJsonValue(), QJsonValue(QJsonValue::Null), QJsonValue("x"),
                                    QJsonValue(QJsonArray{parseObject(fullJson)})}) {
        EXPECT_FALSE(matchFromJson(value).has_value());
        EXPECT_FALSE(matchOddsFromJson(value).has_value());
    }
}

TEST(MatchJson, AListFailsAsAWhole)
{
    QJsonObject bad = parseObject(fullJson);
    bad.remove("homeWinner");
    const QJsonObject good = parseObject(fullJson);

    EXPECT_FALSE(matchesFromJson(QJsonArray{good, bad, good}).has_value());
    EXPECT_FALSE(matchesFromJson(QJsonArray{good, "704512"}).has_value());
    EXPECT_FALSE(matchesFromJson(QJsonArray{good, QJsonValue::Null}).has_value());
    EXPECT_FALSE(matchesFromJson(good).has_value());
    EXPECT_FALSE(matchesFromJson(QJsonValue::Null).has_value());

    const auto empty = matchesFromJson(QJsonArray());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    const auto two = matchesFromJson(QJsonArray{good, parseObject(minimalJson)});
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->size(), 2);
    EXPECT_EQ(two->at(0).state, "post");
    EXPECT_EQ(two->at(1).state, "pre");
}

TEST(MatchEquality, EveryFieldCounts)
{
    struct Row {
        const char* name;
        std::function<void(Match&)> change;
    };
    const std::vector<Row> rows = {
        {"id", [](Match& m) { m.id = "704513"; }},
        {"leagueID", [](Match& m) { m.leagueID = "eng.fa"; }},
        {"home", [](Match& m) { m.home = "arsenal"; }}, // no case folding
        {"away", [](Match& m) { m.away = "Chelsea "; }},
        {"homeShort", [](Match& m) { m.homeShort = "AFC"; }},
        {"awayShort", [](Match& m) { m.awayShort = "CFC"; }},
        {"homeLogo absent", [](Match& m) { m.homeLogo.reset(); }},
        {"awayLogo empty", [](Match& m) { m.awayLogo = ""; }},
        {"homeColor", [](Match& m) { m.homeColor = "E20520"; }},
        {"awayColor", [](Match& m) { m.awayColor.reset(); }},
        {"homeScore", [](Match& m) { m.homeScore = 3; }},
        {"awayScore absent", [](Match& m) { m.awayScore.reset(); }},
        {"homeShootout", [](Match& m) { m.homeShootout = 5; }},
        {"awayShootout", [](Match& m) { m.awayShootout.reset(); }},
        {"homeWinner", [](Match& m) { m.homeWinner = false; }},
        {"awayWinner", [](Match& m) { m.awayWinner = true; }},
        {"state", [](Match& m) { m.state = "in"; }},
        {"detail", [](Match& m) { m.detail = "AET"; }},
        {"date", [](Match& m) { m.date = "2024-08-17T14:00:00Z"; }},
        {"timestamp", [](Match& m) { m.timestamp += 0.001; }},
        {"venue", [](Match& m) { m.venue.reset(); }},
        {"round", [](Match& m) { m.round = QStringLiteral("半决赛"); }},
        {"odds absent", [](Match& m) { m.odds.reset(); }},
        {"odds empty", [](Match& m) { m.odds = MatchOdds{}; }},
        {"odds provider", [](Match& m) { m.odds->provider.reset(); }},
        {"odds openUnderOdds", [](Match& m) { m.odds->openUnderOdds = "-110"; }},
        {"odds homeML", [](Match& m) { m.odds->homeML = "-151"; }},
        {"odds overOdds vs underOdds", [](Match& m) { m.odds->overOdds = "-105"; }},
    };
    const Match base = fullMatch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Match changed = base;
        row.change(changed);
        EXPECT_NE(changed, base);
        EXPECT_NE(qHash(changed), qHash(base)); // a field left out of the hash would collide here
        if (changed.odds && base.odds && *changed.odds != *base.odds) {
            EXPECT_NE(qHash(*changed.odds), qHash(*base.odds));
        }
    }
}

TEST(MatchEquality, EmptyOddsAreNotNoOdds)
{
    Match withEmpty = fullMatch();
    withEmpty.odds = MatchOdds{};
    Match without = fullMatch();
    without.odds.reset();
    EXPECT_NE(withEmpty, without);
    EXPECT_EQ(withEmpty.id, without.id);
    EXPECT_EQ(QSet<Match>({withEmpty, without, withEmpty}).size(), 2);
}

TEST(MatchEquality, CanonicallyEquivalentTextsAreEqual)
{
    const QString composed = QString::fromUtf8("Atl\u00e9tico Madrid");
    const QString decomposed = QString::fromUtf8("Atle\u0301tico Madrid");
    ASSERT_NE(composed, decomposed);

    const std::vector<std::function<void(Match&, const QString&)>> places = {
        [](Match& m, const QString& t) { m.home = t; },
        [](Match& m, const QString& t) { m.awayShort = t; },
        [](Match& m, const QString& t) { m.venue = t; },
        [](Match& m, const QString& t) { m.detail = t; },
        [](Match& m, const QString& t) { m.odds->provider = t; },
        [](Match& m, const QString& t) { m.odds->openUnderOdds = t; },
    };
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        Match a = fullMatch();
        Match b = fullMatch();
        places[i](a, composed);
        places[i](b, decomposed);
        EXPECT_EQ(a, b);
        EXPECT_EQ(qHash(a), qHash(b));
        EXPECT_EQ(qHash(a, 42), qHash(b, 42));
        EXPECT_EQ(QSet<Match>({a, b}).size(), 1);
    }

    MatchOdds x;
    MatchOdds y;
    x.details = composed;
    y.details = decomposed;
    EXPECT_EQ(x, y);
    EXPECT_EQ(qHash(x), qHash(y));
}

TEST(MatchEquality, TimestampComparesAsANumber)
{
    Match a = fullMatch();
    Match b = fullMatch();
    a.timestamp = 0.0;
    b.timestamp = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}
