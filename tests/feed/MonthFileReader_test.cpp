// The quick month reader against the ordinary decoding: whatever it takes must read exactly as
// the JSON document does, and whatever it gives up on is left to the ordinary decoding.
#include "feed/MatchCache.h"
#include "feed/MonthFileReader.h"
#include "support/QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Gives the reference answer that the quick reader is measured against. Bytes that are not JSON
// and JSON whose top level is not an object, such as "[]", both end as nullopt before
// cachedMonthFromJson sees them.
std::optional<CachedMonth> plainly(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return cachedMonthFromJson(document.object());
}

// Turning a month back into compact JSON lets two results be compared as text, so a difference
// that the equality of Match overlooks still shows.
QByteArray written(const std::optional<CachedMonth>& month)
{
    return month ? QJsonDocument(toJson(*month)).toJson(QJsonDocument::Compact) : QByteArray("none");
}

// Both ways agree on whether the bytes decode and on every value (also on the exact texts and
// the sign of a zero, which equality would not tell).
void expectAgreement(const QByteArray& bytes)
{
    const std::optional<CachedMonth> expected = plainly(bytes);
    TextPool pool;
    const std::optional<CachedMonth> actual = MatchCache::decode(bytes, pool);
    // ASSERT_EQ leaves only this helper; the calling test runs on. Past it both sides are set or
    // both empty, so the return below covers the empty case before anything is dereferenced.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << bytes.toStdString();
    if (!expected)
        return;
    EXPECT_EQ(actual->leagueID, expected->leagueID);
    EXPECT_EQ(actual->yearMonth, expected->yearMonth);
    EXPECT_EQ(actual->fetchedAt, expected->fetchedAt);
    // -0.0 == 0.0 is true, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(actual->fetchedAt), std::signbit(expected->fetchedAt));
    EXPECT_EQ(actual->matches, expected->matches);
    EXPECT_EQ(written(actual), written(expected)) << bytes.toStdString();
    // The EXPECT on the lists does not stop the run, so they may differ in length here; the
    // smaller size keeps the index inside both.
    for (qsizetype i = 0; i < std::min(actual->matches.size(), expected->matches.size()); ++i) {
        EXPECT_EQ(std::signbit(actual->matches[i].timestamp), std::signbit(expected->matches[i].timestamp));
    }
}

// Asks the quick reader directly. MatchCache::decode returns the same kind of result whichever way
// it was decoded, so agreement alone would not reveal that the quick reader had given up.
bool taken(const QByteArray& bytes)
{
    TextPool pool;
    return MonthFileReader::read(bytes, pool).has_value();
}

// Left without its closing brace: monthWith appends the extra keys and then closes the object, so
// those keys must start with a comma. Some cases below replace exact pieces of this text, such as
// "detail":"FT", and replace changes nothing when the piece is not found.
const char* kMatch =
    R"({"id":"704512","leagueID":"eng.1","home":"Arsenal","away":"Chelsea","homeShort":"ARS",)"
    R"("awayShort":"CHE","homeWinner":true,"awayWinner":false,"state":"post","detail":"FT",)"
    R"("date":"2024-08-17T14:00Z","timestamp":1723903200)";

// A month file holding one match whose object ends with `rest` (after the required keys).
QByteArray monthWith(const QByteArray& rest, const QByteArray& fetchedAt = "1723900000.5")
{
    // The fetch time is pasted in as raw text, not as a number, so that callers can try spellings
    // like 01, -0 or 1.7239e9.
    return R"({"fetchedAt":)" + fetchedAt + R"(,"leagueID":"eng.1","matches":[)" + QByteArray(kMatch) + rest +
           R"(}],"yearMonth":"202408"})";
}

} // namespace

TEST(MonthFileReader, TakesTheCacheFormAndAgreesOnEveryValue)
{
    Match full;
    full.id = "704512";
    full.leagueID = "eng.1";
    // Quotes and backslashes have to be escaped in JSON, and the texts below add multi-byte
    // characters and control characters, so both the unescaping and the UTF-8 path are used.
    full.home = QString::fromUtf8("Atlético \"Mineiro\" \\ /");
    full.away = QString::fromUtf8("Bayern München ⚽ 🏆");
    full.homeShort = "ATL";
    full.awayShort = QString::fromUtf8("拜仁");
    full.homeLogo = "https://a.espncdn.com/i/teamlogos/soccer/500/359.png";
    full.homeColor = "e20520";
    full.homeScore = 2;
    full.awayScore = 1;
    full.homeShootout = 4;
    full.awayShootout = 0;
    full.homeWinner = true;
    full.state = "post";
    full.detail = QString::fromUtf8("第1轮\n\t\u0001");
    full.date = "2024-08-17T14:00Z";
    full.timestamp = 1723903200.25;
    // An empty text is a value and must not come back as an absent venue.
    full.venue = "";
    full.round = QString::fromUtf8("决赛");
    MatchOdds odds;
    odds.provider = "DraftKings";
    odds.homeML = "-150";
    full.odds = odds;
    // Copying full repeats its texts in the file, which the pointer comparison at the end of this
    // test depends on.
    Match minimal = full;
    minimal.homeLogo.reset();
    minimal.homeScore.reset();
    // Odds that are present but hold no line, as distinct from no odds at all.
    minimal.odds = MatchOdds{};
    // The fractions .5 and .25 are exact in binary, so the times can be compared for equality
    // after the round trip.
    const CachedMonth month{"eng.1", "202408", 1723900000.5, {full, minimal}};
    const QJsonDocument document(toJson(month));

    for (const QByteArray& bytes :
         {document.toJson(QJsonDocument::Compact), document.toJson(QJsonDocument::Indented),
          QJsonDocument(toJson(CachedMonth{"eng.1", "202408", 0, {}})).toJson()}) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        EXPECT_TRUE(taken(bytes));
        expectAgreement(bytes);
    }
    TextPool pool;
    const std::optional<CachedMonth> read = MonthFileReader::read(document.toJson(), pool);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->matches, month.matches);
    // Repeated texts are one copy.
    EXPECT_EQ(read->matches[0].home.constData(), read->matches[1].home.constData());
}

TEST(MonthFileReader, TakesAMatchWithEveryFieldOfMatchAndOddsSet)
{
    // Bound by name: a field added to Match or MatchOdds stops this from compiling until it is set
    // here too, so every key the cache can write is one the quick reader is seen to know.
    Match full;
    // The names attach to the members by declaration order and refer to full itself. Keep the list
    // in that order, since two swapped fields of one type would still compile.
    auto& [id, leagueID, home, away, homeShort, awayShort, homeLogo, awayLogo, homeColor, awayColor,
           homeScore, awayScore, homeShootout, awayShootout, homeWinner, awayWinner, state, detail, date,
           timestamp, venue, round, odds] = full;
    id = "704512";
    leagueID = "fifa.world";
    home = "Spain";
    away = "Argentina";
    homeShort = "ESP";
    awayShort = "ARG";
    homeLogo = "https://a.espncdn.com/i/teamlogos/countries/500/esp.png";
    awayLogo = "https://a.espncdn.com/i/teamlogos/countries/500/arg.png";
    homeColor = "c60b1e";
    awayColor = "75aadb";
    homeScore = 2;
    awayScore = 2;
    homeShootout = 4;
    awayShootout = 3;
    homeWinner = true;
    // Both sides win only so that each flag differs from false; no real result is meant.
    awayWinner = true;
    state = "post";
    detail = "FT-Pens";
    date = "2026-07-19T19:00Z";
    timestamp = 1784487600;
    venue = "MetLife Stadium";
    round = QString::fromUtf8("决赛");
    MatchOdds lines;
    auto& [provider, details, homeML, drawML, awayML, openHomeML, openDrawML, openAwayML, homeSpread,
           homeSpreadOdds, awaySpread, awaySpreadOdds, openHomeSpread, openAwaySpread, totalLine, overOdds,
           underOdds, openTotalLine, openOverOdds, openUnderOdds] = lines;
    provider = "DraftKings";
    details = "ESP -120";
    homeML = "-120";
    drawML = "+230";
    awayML = "+350";
    openHomeML = "-110";
    openDrawML = "+220";
    openAwayML = "+320";
    homeSpread = "-0.5";
    homeSpreadOdds = "-115";
    awaySpread = "+0.5";
    awaySpreadOdds = "-105";
    openHomeSpread = "-0.25";
    openAwaySpread = "+0.25";
    totalLine = "2.5";
    overOdds = "+105";
    underOdds = "-125";
    openTotalLine = "2.25";
    openOverOdds = "-110";
    openUnderOdds = "-110";
    // Copies the odds, so it has to come after the last of them is set.
    odds = lines;
    // Nothing left out of the written form: 23 keys of a match, 20 of its odds.
    ASSERT_EQ(toJson(full).size(), 23);
    // These counts must grow with the structs; a new field that toJson does not write makes them
    // fail.
    ASSERT_EQ(toJson(lines).size(), 20);

    const QJsonDocument document(toJson(CachedMonth{"fifa.world", "202607", 1784500000, {full}}));
    for (const QByteArray& bytes :
         {document.toJson(QJsonDocument::Compact), document.toJson(QJsonDocument::Indented)}) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        EXPECT_TRUE(taken(bytes));
        expectAgreement(bytes);
        TextPool pool;
        // Compared with the original match too, because a field lost by both decodings would still
        // pass expectAgreement.
        const std::optional<CachedMonth> read = MonthFileReader::read(bytes, pool);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->matches, QList<Match>{full});
    }
}

TEST(MonthFileReader, LeavesEverythingElseToTheOrdinaryDecoding)
{
    // A false taken means only that the quick reader declines; whether the month decodes at all is
    // settled by plainly.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool taken;
    };
    const QList<Case> cases{
        {"keys in another order", R"({"yearMonth":"202408","matches":[],"leagueID":"eng.1","fetchedAt":1})",
         true},
        {"escapes", monthWith(R"(,"venue":"a\"b\\c\/d\b\f\n\r\t\u00e9\ud83c\udfc6")"), true},
        {"a null optional", monthWith(R"(,"venue":null,"homeScore":null,"odds":null)"), true},
        {"empty odds", monthWith(R"(,"odds":{})"), true},
        {"an integer fetch time", monthWith("", "1723900000"), true},
        {"an exponent", monthWith("", "1.7239e9"), true},
        {"a lone surrogate", monthWith(R"(,"venue":"\ud800")"), false},
        {"an escaped nul", monthWith(R"(,"venue":"a\u0000b")"), false},
        {"a noncharacter", monthWith(",\"venue\":\"\xef\xbf\xbf\""), false},
        {"bad UTF-8", monthWith(",\"venue\":\"\xc3\x28\""), false},
        {"an overlong UTF-8 slash", monthWith(",\"venue\":\"\xc0\xaf\""), false},
        {"a raw control character", monthWith(",\"venue\":\"a\x01\""), false},
        {"an unknown key", monthWith(R"(,"comment":"x")"), false},
        {"a repeated key", monthWith(R"(,"venue":"a","venue":"b")"), false},
        {"a score of 2.0", monthWith(R"(,"homeScore":2.0)"), false},
        {"a score of 2.5", monthWith(R"(,"homeScore":2.5)"), false},
        {"a score as text", monthWith(R"(,"homeScore":"2")"), false},
        {"a huge score", monthWith(R"(,"homeScore":123456789012345678901)"), false},
        {"a negative zero time", monthWith("", "-0"), false},
        {"a zero fraction", monthWith("", "0.0"), false},
        {"a leading zero", monthWith("", "01"), false},
        {"a null required key", monthWith(R"(,"round":"x")").replace(R"("state":"post")", R"("state":null)"),
         false},
        {"a missing required key", monthWith("").replace(R"("detail":"FT",)", ""), false},
        {"odds of the wrong type", monthWith(R"(,"odds":[])"), false},
        {"an odds value of the wrong type", monthWith(R"(,"odds":{"homeML":-150})"), false},
        {"trailing bytes", monthWith("") + "x", false},
        {"trailing space", monthWith("") + " \n", true},
        {"cut short", monthWith("").chopped(3), false},
        {"a byte order mark", "\xef\xbb\xbf" + monthWith(""), false},
        {"an array", "[]", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(taken(c.bytes), c.taken);
        expectAgreement(c.bytes);
    }
}

TEST(MonthFileReader, AgreesOnEveryByteChangedOrCut)
{
    Match m;
    m.id = "1";
    m.leagueID = "eng.1";
    m.home = QString::fromUtf8("Brighton & Hove \"Albion\" é");
    m.away = QString::fromUtf8("热刺");
    m.homeShort = "BHA";
    m.awayShort = "TOT";
    m.homeScore = 3;
    m.state = "post";
    m.detail = "FT";
    m.date = "2025-01-01T15:00Z";
    m.timestamp = 1735743600;
    m.round = QString::fromUtf8("决赛");
    MatchOdds odds;
    odds.details = "BHA -120";
    m.odds = odds;
    // The same match twice gives repeated texts, so changes also strike one copy of a pair.
    const QByteArray base = QJsonDocument(toJson(CachedMonth{"eng.1", "202501", 1735700000.125, {m, m}}))
                                .toJson(QJsonDocument::Compact);
    expectAgreement(base);
    // A fixed seed replays the same changes on every run, so a failing round number can be
    // reproduced. An additional draw would shift all later rounds.
    QRandomGenerator random(20260315);
    // Mixes JSON punctuation, number characters and the letters of true, false and null with
    // troublesome bytes: a control character, a lone continuation byte, the two halves of é, and
    // ff, which UTF-8 never uses.
    const QByteArray alphabet = "{}[]\":,\\/ 0123456789.-+eEtrufalsn\x01\x80\xc3\xa9\xff";
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = base;
        const int at = random.bounded(int(bytes.size()));
        // Rounds take turns, 1000 each: overwrite a byte, cut one to three, insert one. Whether
        // the quick reader takes the outcome is not checked, since a change may leave the file
        // valid.
        switch (round % 3) {
        case 0:
            bytes[at] = alphabet[random.bounded(int(alphabet.size()))];
            break;
        case 1:
            // A cut reaching past the end just stops there: at the last byte, a length of 3
            // removes one.
            bytes.remove(at, 1 + random.bounded(3));
            break;
        default:
            bytes.insert(at, alphabet[random.bounded(int(alphabet.size()))]);
            break;
        }
        SCOPED_TRACE(round);
        expectAgreement(bytes);
        // Stops at the first disagreement, which the helper's own return cannot do, so the output
        // shows a single round.
        if (HasFailure())
            break;
    }
}
