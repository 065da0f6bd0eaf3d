// Reading scoreboard documents: the recorded responses, then the strict decoding and the
// mapping rules over small inline documents.
#include "feed/ESPNClient.h"
#include "model/NumberText.h"
#include "support/Fixtures.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;

// Expected records name only the fields that are set; the rest stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Readable failure messages.
static void PrintTo(const MatchOdds& odds, std::ostream* out)
{
    *out << QJsonDocument(toJson(odds)).toJson(QJsonDocument::Compact).toStdString();
}

// googletest finds PrintTo through the argument's own namespace, so it stands outside the unnamed
// one. The stored JSON form shows which fields are absent as well as what the others hold.
static void PrintTo(const Match& match, std::ostream* out)
{
    *out << QJsonDocument(toJson(match)).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// Joined with a bare file name to give a fixture path, and used alone to list the folder.
const QString kScoreboards = u"scoreboard/"_s;

// The matches of a body that must decode.
QList<Match> matchesOf(const QByteArray& body, const QString& leagueID = u"fifa.world"_s)
{
    // A body that does not decode adds a failure showing its first 300 bytes and then yields an
    // empty list. The caller's test goes on, and value() is never called on an error.
    const Result<QList<Match>> result = ESPNClient::parse(body, leagueID);
    EXPECT_TRUE(result.ok()) << body.left(300).toStdString();
    return result.ok() ? result.value() : QList<Match>{};
}

// True when the body fails as a whole with badPayload.
bool failsAsBadPayload(const QByteArray& body)
{
    // Returns false without a failure of its own when the body decodes, so callers must check the
    // result. An error of another kind is reported here and still returns true, because the body
    // did fail.
    const Result<QList<Match>> result = ESPNClient::parse(body, u"eng.1"_s);
    if (result.ok())
        return false;
    EXPECT_EQ(result.error().kind, FetchError::Kind::badPayload);
    EXPECT_EQ(result.error().description(), u"数据格式异常"_s);
    return true;
}

// The only match of a body with one event.
std::optional<Match> onlyMatch(const QByteArray& body)
{
    // nullopt means that the event was decoded and then dropped. A body that fails to decode also
    // ends up as nullopt, but matchesOf has reported a failure by then, so the two cannot be
    // confused in the results.
    const QList<Match> matches = matchesOf(body);
    EXPECT_LE(matches.size(), 1);
    if (matches.isEmpty())
        return std::nullopt;
    return matches.front();
}

// The pointer refers to an element of the list passed in, so that list must outlive it and stay
// unchanged. Pass a named list, not a temporary. A missing id adds a failure and returns nullptr,
// which is why callers test the pointer before using it.
const Match* findMatch(const QList<Match>& matches, const QString& id)
{
    for (const Match& match : matches) {
        if (match.id == id)
            return &match;
    }
    ADD_FAILURE() << "no match " << id.toStdString();
    return nullptr;
}

// One event whose first competition is the given JSON object text.
QByteArray eventWith(const QByteArray& competition, const QByteArray& eventKeys = {})
{
    // eventKeys is inserted between the date and the competitions as it stands, so it must bring
    // its own trailing comma, as in "season":{"slug":"final"}, with the comma included.
    return R"({"events":[{"id":"9","date":"2026-07-19T19:00Z",)" + eventKeys + R"("competitions":[)" +
           competition + "]}]}";
}

// Two competitor objects separated by a comma, without the brackets of a list. The helpers that
// use it add those.
const QByteArray kPair =
    R"({"homeAway":"home","team":{"displayName":"Spain"}},{"homeAway":"away","team":{"displayName":"Argentina"}})";

// One event with these competitors and, optionally, more keys of the competition.
QByteArray competitorsWith(const QByteArray& competitors, const QByteArray& competitionKeys = {})
{
    // The comma after the extra keys is added here, unlike in eventWith. Callers pass the keys
    // without one, and an empty text leaves no stray comma behind.
    const QByteArray extra = competitionKeys.isEmpty() ? QByteArray() : competitionKeys + ',';
    return eventWith("{" + extra + R"("competitors":[)" + competitors + "]}");
}

QByteArray oddsWith(const QByteArray& oddsList)
{
    // The argument is the whole JSON value and not the inside of a list, so a test can also pass
    // null.
    return competitorsWith(kPair, R"("odds":)" + oddsList);
}

QByteArray statusWith(const QByteArray& status)
{
    // Takes any JSON value for the status, null included. A missing status key is tested with
    // competitorsWith instead.
    return competitorsWith(kPair, R"("status":)" + status);
}

// ---------------------------------------------------------------------------------------------
// Recordings

TEST(ESPNClientRecordings, EveryRecordingParsesIntoAMatchPerEvent)
{
    struct Case {
        const char* file;
        qsizetype matches;
    };
    // The file names are both the fixtures to read and the expected content of the folder, so a
    // renamed or deleted recording fails as well as a new one.
    const Case cases[] = {
        {"all_2026-03-21_scoreboard_multi-league_postponed.json", 50},
        {"eng.1_2025-05-25_scoreboard_final-matchday.json", 10},
        {"fifa.world_2022-12-18_scoreboard-event_final_shootout_EXTRACTED.json", 1},
        {"fifa.world_2026-06-12_scoreboard_group-stage.json", 2},
        {"fifa.world_2026-06-29_scoreboard_round-of-32_two-shootouts.json", 3},
        {"fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json", 32},
        {"fifa.world_knockouts_recorded-2026-07-07_in-play-extra-time-120min.json", 32},
        {"fifa.world_knockouts_recorded-2026-07-12_in-play_STATUS_IN_PROGRESS-generic.json", 32},
        {"fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json", 32},
        {"fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json", 32},
        {"usa.1_2022-09-17_scoreboard_in-play_odds.json", 11},
        {"usa.1_2025-06-01_scoreboard_scheduled_odds.json", 1},
    };
    // A new recording must join the table.
    const QStringList onDisk = QDir(Fixtures::path(kScoreboards)).entryList({u"*.json"_s}, QDir::Files);
    QStringList listed;
    for (const Case& c : cases)
        listed.append(QString::fromLatin1(c.file));
    // entryList returns names in order by default, so the table is sorted too before the
    // comparison. The rows above may then stand in whatever order is easiest to read.
    listed.sort();
    EXPECT_EQ(onDisk, listed);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A made-up league id that no recording would contain. Finding it in each match shows that
        // leagueID comes from the argument and not from the document.
        const QList<Match> matches =
            matchesOf(Fixtures::read(kScoreboards + QLatin1String(c.file)), u"x.league"_s);
        EXPECT_EQ(matches.size(), c.matches);
        QSet<QString> ids;
        for (const Match& match : matches) {
            ids.insert(match.id);
            EXPECT_EQ(match.leagueID, u"x.league"_s);
            EXPECT_FALSE(match.home.isEmpty());
            EXPECT_FALSE(match.away.isEmpty());
            // 1.0e9 seconds is a moment in September 2001. A date that cannot be read gives
            // timestamp 0, so this bound catches recordings whose dates were not understood.
            EXPECT_GT(match.timestamp, 1.0e9) << match.date.toStdString();
            // The stored form reads back as the same match.
            EXPECT_EQ(matchFromJson(toJson(match)), match);
        }
        // A repeated id would make the set smaller than the list.
        EXPECT_EQ(ids.size(), matches.size());
    }
}

TEST(ESPNClientRecordings, WorldCupFinal2022EndsThreeAllAndFourTwoOnPenalties)
{
    const QList<Match> matches = matchesOf(
        Fixtures::read(u"scoreboard/fifa.world_2022-12-18_scoreboard-event_final_shootout_EXTRACTED.json"_s));
    ASSERT_EQ(matches.size(), 1);
    // The record is compared as a whole, so a field that is wrongly set or wrongly absent also
    // fails. The score is level at 3-3; the winner flags agree with the shoot-out, 4-2. The
    // timestamp is 2022-12-18 15:00 UTC.
    const Match expected{
        .id = u"633850"_s,
        .leagueID = u"fifa.world"_s,
        .home = u"Argentina"_s,
        .away = u"France"_s,
        .homeShort = u"Argentina"_s,
        .awayShort = u"France"_s,
        .homeLogo = u"https://a.espncdn.com/i/teamlogos/countries/500/arg.png"_s,
        .awayLogo = u"https://a.espncdn.com/i/teamlogos/countries/500/fra.png"_s,
        .homeColor = u"43A1D5"_s,
        .awayColor = u"112855"_s,
        .homeScore = 3,
        .awayScore = 3,
        .homeShootout = 4,
        .awayShootout = 2,
        .homeWinner = true,
        .awayWinner = false,
        .state = u"post"_s,
        .detail = u"FT-Pens"_s,
        .date = u"2022-12-18T15:00Z"_s,
        .timestamp = 1671375600,
        .venue = u"Lusail Iconic Stadium"_s,
        .round = u"决赛"_s,
        .odds = std::nullopt,
    };
    EXPECT_EQ(matches.front(), expected);
}

TEST(ESPNClientRecordings, KnockoutsBeforeMatchesCarryRoundsPlaceholdersAndDraftKingsLines)
{
    const QList<Match> matches = matchesOf(Fixtures::read(
        u"scoreboard/fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json"_s));
    ASSERT_EQ(matches.size(), 32);

    QMap<QString, int> rounds;
    QMap<QString, int> states;
    int withOdds = 0;
    for (const Match& match : matches) {
        // QMap creates a missing entry with the value 0, so each first sight of a round counts as
        // one. A match without a round would show up as an extra "none" entry and fail the
        // comparison.
        rounds[match.round.value_or(u"none"_s)]++;
        states[match.state]++;
        // The recording has its own wording for matches to come; the mapped detail replaces it
        // with one fixed text.
        if (match.state == u"pre"_s) {
            EXPECT_EQ(match.detail, u"未开始"_s);
        }
        if (match.odds) {
            ++withOdds;
            EXPECT_EQ(match.odds->provider, u"DraftKings"_s);
        }
    }
    // The rounds of a bracket of 32 teams: 16 + 8 + 4 + 2 + 1 + 1 = 32, the same as the number of
    // matches.
    const QMap<QString, int> expectedRounds{{u"1/16 决赛"_s, 16}, {u"1/8 决赛"_s, 8}, {u"1/4 决赛"_s, 4},
                                            {u"半决赛"_s, 2},     {u"季军赛"_s, 1},   {u"决赛"_s, 1}};
    EXPECT_EQ(rounds, expectedRounds);
    // 10 finished and 22 to come, again 32 together. A state spelled in another way would appear
    // here as a third entry.
    EXPECT_EQ(states, (QMap<QString, int>{{u"post"_s, 10}, {u"pre"_s, 22}}));
    EXPECT_EQ(withOdds, 11);

    // Finished: an extra-time result keeps its detail; shoot-outs have their scores.
    if (const Match* m = findMatch(matches, u"760493"_s)) {
        EXPECT_EQ(m->detail, u"AET"_s);
        EXPECT_EQ(m->homeScore, 3);
        EXPECT_EQ(m->awayScore, 2);
        EXPECT_TRUE(m->homeWinner);
    }
    if (const Match* m = findMatch(matches, u"760489"_s)) {
        EXPECT_EQ(m->detail, u"FT-Pens"_s);
        // The away side wins this shoot-out 4-3, so swapping the two sides would show up in the
        // scores and in both winner flags.
        EXPECT_EQ(m->homeShootout, 3);
        EXPECT_EQ(m->awayShootout, 4);
        EXPECT_FALSE(m->homeWinner);
        EXPECT_TRUE(m->awayWinner);
    }

    // Current and opening lines of one DraftKings entry; "o2.5" loses its letter.
    if (const Match* m = findMatch(matches, u"760497"_s)) {
        // Current and opening prices differ here, with -340 against -350 for the home win and -155
        // against -110 for the over. Reading one set in place of the other would therefore fail.
        const MatchOdds expected{
            .provider = u"DraftKings"_s,
            .details = u"ESP -340"_s,
            .homeML = u"-340"_s,
            .drawML = u"+450"_s,
            .awayML = u"+1100"_s,
            .openHomeML = u"-350"_s,
            .openDrawML = u"+450"_s,
            .openAwayML = u"+1100"_s,
            .homeSpread = u"-1.5"_s,
            .homeSpreadOdds = u"-120"_s,
            .awaySpread = u"+1.5"_s,
            .awaySpreadOdds = u"-105"_s,
            .openHomeSpread = u"-1.5"_s,
            .openAwaySpread = u"+1.5"_s,
            .totalLine = u"2.5"_s,
            .overOdds = u"-155"_s,
            .underOdds = u"+125"_s,
            .openTotalLine = u"2.5"_s,
            .openOverOdds = u"-110"_s,
            .openUnderOdds = u"-115"_s,
        };
        EXPECT_EQ(m->odds, expected);
        EXPECT_EQ(m->round, u"1/16 决赛"_s);
    }

    // Undecided slots keep the service's placeholder names and empty logos.
    if (const Match* m = findMatch(matches, u"760506"_s)) {
        EXPECT_EQ(m->home, u"Round of 32 11 Winner"_s);
        EXPECT_EQ(m->away, u"Round of 32 12 Winner"_s);
        EXPECT_EQ(m->homeShort, u"RD32 W11"_s);
        // Present but empty, which differs from a missing logo: an absent key would leave the
        // optional without a value.
        EXPECT_EQ(m->homeLogo, u""_s);
        EXPECT_EQ(m->homeColor, u"000000"_s);
        // The score is 0 and not absent, although the match has not started, because the recording
        // carries a score for it.
        EXPECT_EQ(m->homeScore, 0);
        EXPECT_EQ(m->round, u"1/8 决赛"_s);
        EXPECT_FALSE(m->odds.has_value());
    }
    if (const Match* m = findMatch(matches, u"760517"_s)) {
        EXPECT_EQ(m->home, u"Semifinal 1 Winner"_s);
        EXPECT_EQ(m->awayShort, u"SF W2"_s);
        EXPECT_EQ(m->round, u"决赛"_s);
        EXPECT_EQ(m->venue, u"MetLife Stadium"_s);
    }
}

TEST(ESPNClientRecordings, LiveMatchesShowTheClockAndClosingLines)
{
    struct Case {
        const char* file;
        const char* id;
        const char* detail;
    };
    // Clock texts are kept as they come, stoppage time included. The last World Cup row was
    // recorded at half-time and still shows the clock, 45'+4', because the clock goes before the
    // short status text.
    const Case cases[] = {
        {"fifa.world_knockouts_recorded-2026-07-07_in-play-extra-time-120min.json", "760508", "120'+1'"},
        {"fifa.world_knockouts_recorded-2026-07-12_in-play_STATUS_IN_PROGRESS-generic.json", "760513",
         "45'+1'"},
        {"fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json", "760517",
         "45'+4'"},
        {"usa.1_2022-09-17_scoreboard_in-play_odds.json", "623601", "58'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QList<Match> matches = matchesOf(Fixtures::read(kScoreboards + QLatin1String(c.file)));
        if (const Match* m = findMatch(matches, QLatin1String(c.id))) {
            EXPECT_EQ(m->state, u"in"_s);
            EXPECT_EQ(m->detail, QString::fromUtf8(c.detail));
        }
    }

    // The final at half-time: the live "current" lines are not read, the closing ones are.
    const QList<Match> final = matchesOf(Fixtures::read(
        u"scoreboard/fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json"_s));
    if (const Match* m = findMatch(final, u"760517"_s)) {
        ASSERT_TRUE(m->odds.has_value());
        // The draw price moved from +195 at opening to +205 at close, so the two checks on it
        // below tell the sources apart.
        EXPECT_EQ(m->odds->homeML, u"+125"_s);
        EXPECT_EQ(m->odds->drawML, u"+205"_s);
        EXPECT_EQ(m->odds->openDrawML, u"+195"_s);
        EXPECT_EQ(m->odds->totalLine, u"2.5"_s);
        EXPECT_EQ(m->odds->overOdds, u"+130"_s);
        EXPECT_EQ(m->round, u"决赛"_s);
    }
}

TEST(ESPNClientRecordings, CompletedBracketAndPostponedMatch)
{
    const QList<Match> bracket = matchesOf(Fixtures::read(
        u"scoreboard/fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json"_s));
    QMap<QString, int> details;
    int shootouts = 0;
    for (const Match& match : bracket) {
        EXPECT_EQ(match.state, u"post"_s);
        details[match.detail]++;
        // Only matches with both shoot-out scores count. The tally must then equal the number of
        // "FT-Pens" details, which is four.
        if (match.homeShootout && match.awayShootout) {
            ++shootouts;
            EXPECT_NE(*match.homeShootout, *match.awayShootout);
            // With level scores the shoot-out decides, so the home winner flag must follow the
            // larger number. The check before it rules out a tie, for which this comparison would
            // say nothing.
            EXPECT_EQ(match.homeWinner, *match.homeShootout > *match.awayShootout);
        }
    }
    // 23 + 4 + 5 = 32, so no match of the bracket ended with another detail.
    EXPECT_EQ(details, (QMap<QString, int>{{u"FT"_s, 23}, {u"FT-Pens"_s, 4}, {u"AET"_s, 5}}));
    EXPECT_EQ(shootouts, 4);

    // A postponed match is "post" to the service; its detail says so.
    const QList<Match> all =
        matchesOf(Fixtures::read(u"scoreboard/all_2026-03-21_scoreboard_multi-league_postponed.json"_s));
    if (const Match* m = findMatch(all, u"740902"_s)) {
        // State alone cannot tell a postponed match from a finished one, so code that needs the
        // difference has to look at the detail.
        EXPECT_EQ(m->state, u"post"_s);
        EXPECT_EQ(m->detail, u"Postponed"_s);
        EXPECT_FALSE(m->round.has_value()); // a season slug names no round
        EXPECT_FALSE(m->odds.has_value());  // "odds": [null]
    }
}

TEST(ESPNClientRecordings, AnEntryWithoutLinesGivesWayToTheNextProvider)
{
    // Bet 365 sends only fractional summaries and decimal values; ESPN BET supplies the lines.
    const QList<Match> matches = matchesOf(
        Fixtures::read(u"scoreboard/usa.1_2025-06-01_scoreboard_scheduled_odds.json"_s), u"usa.1"_s);
    ASSERT_EQ(matches.size(), 1);
    // Provider, details and prices all come from one entry; nothing is carried over from the entry
    // that was passed over. "EVEN" is a price given as text and is kept as it is, so prices cannot
    // be assumed to be numeric.
    const MatchOdds expected{
        .provider = u"ESPN BET"_s,
        .details = u"SEA -110"_s,
        .homeML = u"-110"_s,
        .drawML = u"+250"_s,
        .awayML = u"+300"_s,
        .openHomeML = u"-125"_s,
        .openDrawML = u"+280"_s,
        .openAwayML = u"+310"_s,
        .homeSpread = u"-0.5"_s,
        .homeSpreadOdds = u"-115"_s,
        .awaySpread = u"+0.5"_s,
        .awaySpreadOdds = u"-115"_s,
        .openHomeSpread = u"-0.5"_s,
        .openAwaySpread = u"+0.5"_s,
        .totalLine = u"2.5"_s,
        .overOdds = u"EVEN"_s,
        .underOdds = u"-130"_s,
        .openTotalLine = u"2.5"_s,
        .openOverOdds = u"-115"_s,
        .openUnderOdds = u"-115"_s,
    };
    EXPECT_EQ(matches.front().odds, expected);

    // The 2022 shape: numeric prices and an overUnder number, no markets.
    const QList<Match> older =
        matchesOf(Fixtures::read(u"scoreboard/usa.1_2022-09-17_scoreboard_in-play_odds.json"_s), u"usa.1"_s);
    int withOdds = 0;
    for (const Match& match : older) {
        // Matches without a betting line are allowed in this recording. The count after the loop
        // makes sure that exactly nine of the eleven do have one, so the loop cannot pass by
        // skipping them all.
        if (!match.odds)
            continue;
        ++withOdds;
        ASSERT_TRUE(match.odds->drawML.has_value());
        // The price was a JSON number and is stored as text. Reading it back as an integer shows
        // that it was not written with a fraction or an exponent.
        EXPECT_TRUE(NumberText::integer(*match.odds->drawML).has_value())
            << match.odds->drawML->toStdString();
        EXPECT_TRUE(match.odds->totalLine.has_value());
    }
    EXPECT_EQ(withOdds, 9);
}

// ---------------------------------------------------------------------------------------------
// Strict decoding

TEST(ESPNClientDecode, DocumentLevelCases)
{
    struct Case {
        const char* name;
        QByteArray body;
        // Zero and -1 are different outcomes: zero is a document that decodes but yields no match,
        // -1 is one that is refused as a whole.
        int matches; // -1: badPayload
    };
    // An event must have an id and a date, both as texts; one bad event spoils the whole document.
    // Competitions and competitors may be missing, which only drops the event. A null inside a
    // list is refused here, while null in place of the competitions list counts as missing.
    const Case cases[] = {
        // Without "events" the document is no scoreboard; only an empty list is an empty month.
        {"empty object", "{}", -1},
        {"events null", R"({"events":null})", -1},
        {"events empty", R"({"events":[]})", 0},
        {"unknown keys only", R"({"leagues":[1,"x",null],"day":{"date":5}})", -1},
        {"unknown keys beside events", R"({"leagues":[1,"x",null],"events":[]})", 0},
        {"empty body", "", -1},
        {"not JSON", "<html>busy</html>", -1},
        {"trailing garbage", R"({"events":[]} x)", -1},
        {"top-level list", "[]", -1},
        {"top-level number", "5", -1},
        {"events an object", R"({"events":{}})", -1},
        {"events a text", R"({"events":"none"})", -1},
        {"null event", R"({"events":[null]})", -1},
        {"event a number", R"({"events":[1]})", -1},
        {"event without id", R"({"events":[{"date":"2026-07-19T19:00Z"}]})", -1},
        {"event with null id", R"({"events":[{"id":null,"date":"2026-07-19T19:00Z"}]})", -1},
        {"event with numeric id", R"({"events":[{"id":401,"date":"2026-07-19T19:00Z"}]})", -1},
        {"event without date", R"({"events":[{"id":"1"}]})", -1},
        {"event with numeric date", R"({"events":[{"id":"1","date":20260719}]})", -1},
        {"event without competitions", R"({"events":[{"id":"1","date":"x"}]})", 0},
        {"competitions null", R"({"events":[{"id":"1","date":"x","competitions":null}]})", 0},
        {"competitions empty", R"({"events":[{"id":"1","date":"x","competitions":[]}]})", 0},
        {"null competition", R"({"events":[{"id":"1","date":"x","competitions":[null]}]})", -1},
        {"competition without competitors", R"({"events":[{"id":"1","date":"x","competitions":[{}]}]})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.matches < 0) {
            EXPECT_TRUE(failsAsBadPayload(c.body));
        } else {
            EXPECT_EQ(matchesOf(c.body).size(), c.matches);
        }
    }
}

// One complete document; each row changes one fragment of it.
const QByteArray kFullDocument = R"({"events":[{"id":"1","date":"2026-07-19T19:00Z","season":{"slug":"final"},
"competitions":[{"status":{"displayClock":"90'","type":{"state":"post","detail":"FT","shortDetail":"FT","description":"Full Time"}},
"venue":{"fullName":"MetLife Stadium"},
"competitors":[{"homeAway":"home","winner":true,"score":"2","shootoutScore":null,
  "team":{"displayName":"Spain","shortDisplayName":"ESP","logo":"https://x/esp.png","color":"c60b1e"}},
 {"homeAway":"away","winner":false,"score":"1",
  "team":{"displayName":"Argentina","shortDisplayName":"ARG","logo":"https://x/arg.png","color":"43A1D5"}}],
"odds":[null,{"provider":{"name":"DraftKings"},"details":"ESP -120","overUnder":2.5,"overOdds":-110,"underOdds":-110,
 "homeTeamOdds":{"moneyLine":-120,"spreadOdds":-105},"awayTeamOdds":{"moneyLine":300,"spreadOdds":-115},
 "drawOdds":{"moneyLine":250},
 "moneyline":{"home":{"open":{"odds":"-110"},"close":{"odds":"-120"}},"draw":{"close":{"odds":"+250"}},"away":{"close":{"odds":"+300"}}},
 "pointSpread":{"home":{"open":{"line":"-0.5","odds":"+100"},"close":{"line":"-0.5","odds":"-105"}},"away":{"close":{"line":"+0.5","odds":"-115"}}},
 "total":{"over":{"open":{"line":"o2.5","odds":"-110"},"close":{"line":"o2.5","odds":"-120"}},"under":{"open":{"line":"u2.5","odds":"-110"},"close":{"line":"u2.5","odds":"+100"}}}}]},
 {"competitors":[]}]}]})";

TEST(ESPNClientDecode, WrongTypesAtEveryDepthFailTheWholeDocument)
{
    // The unchanged document must decode and have odds first. Only then can a failure in the table
    // be put down to the one fragment that the row replaces.
    const std::optional<Match> base = onlyMatch(kFullDocument);
    ASSERT_TRUE(base.has_value());
    ASSERT_TRUE(base->odds.has_value());
    EXPECT_EQ(base->odds->homeML, u"-120"_s);

    // from is the exact text to find in kFullDocument, to is what takes its place, and decodes
    // says whether the result should still be accepted.
    struct Case {
        const char* from;
        const char* to;
        bool decodes;
    };
    // Some rows turn an object into another type with a replacement such as "status":[],"unused":{
    // which keeps the braces balanced. The old content moves under a key that is not read, so the
    // document stays valid JSON and only the type of the first key is wrong.
    const Case cases[] = {
        // Event
        {R"("id":"1")", R"("id":1)", false},
        {R"("date":"2026-07-19T19:00Z")", R"("date":null)", false},
        {R"("season":{"slug":"final"})", R"("season":"final")", false},
        {R"("season":{"slug":"final"})", R"("season":{"slug":7})", false},
        {R"("season":{"slug":"final"})", R"("season":null)", true},
        {R"("season":{"slug":"final"})", R"("season":{"slug":"final","year":2026,"type":{"x":[1]}})", true},
        {R"({"events":[)", R"({"events":[null,)", false},
        // Status, venue
        {R"("displayClock":"90'")", R"("displayClock":90)", false},
        {R"("state":"post")", R"("state":true)", false},
        {R"("description":"Full Time")", R"("description":1)", false}, // never used, still checked
        {R"("status":{)", R"("status":[],"unused":{)", false},
        {R"("venue":{"fullName":"MetLife Stadium"})", R"("venue":"MetLife Stadium")", false},
        {R"("fullName":"MetLife Stadium")", R"("fullName":5)", false},
        // Competitors
        {R"("competitors":[{"homeAway":"home")", R"("competitors":[null,{"homeAway":"home")", false},
        {R"("score":"2")", R"("score":2)", false},
        {R"("score":"2")", R"("score":null)", true},
        {R"("winner":true)", R"("winner":"true")", false},
        {R"("winner":true)", R"("winner":1)", false},
        {R"("homeAway":"home")", R"("homeAway":0)", false},
        {R"("shootoutScore":null)", R"("shootoutScore":{"value":4})", true},
        {R"("shootoutScore":null)", R"("shootoutScore":"x")", true},
        {R"("displayName":"Spain")", R"("displayName":7)", false},
        {R"("logo":"https://x/esp.png")", R"("logo":[])", false},
        {R"("color":"c60b1e")", R"("color":12)", false},
        // A later competition is checked as strictly as the first.
        {R"({"competitors":[]})", R"({"competitors":[{"score":1}]})", false},
        {R"({"competitors":[]})", R"({"competitors":{}})", false},
        {R"({"competitors":[]})", R"(null)", false},
        // Odds
        {R"("odds":[null,)", R"("odds":[1,)", false},
        {R"("odds":[null,)", R"("odds":[null,null,)", true},
        {R"("provider":{"name":"DraftKings"})", R"("provider":"DraftKings")", false},
        {R"("details":"ESP -120")", R"("details":-120)", false},
        {R"("overUnder":2.5)", R"("overUnder":"2.5")", false},
        {R"("overUnder":2.5)", R"("overUnder":null)", true},
        {R"("overOdds":-110)", R"("overOdds":[1])", true},
        {R"("homeTeamOdds":{)", R"("homeTeamOdds":7,"unused":{)", false},
        {R"("moneyLine":-120)", R"("moneyLine":true)", true},
        {R"("drawOdds":{"moneyLine":250})", R"("drawOdds":[250])", false},
        {R"("moneyline":{)", R"("moneyline":[],"unused":{)", false},
        {R"("home":{"open":{"odds":"-110"})", R"("home":{"open":{"odds":"-110","line":-1})", false},
        {R"("home":{"open":{"odds":"-110"})", R"("home":{"open":"-110")", false},
        {R"("draw":{"close":{"odds":"+250"}})", R"("draw":"+250")", false},
        {R"("close":{"line":"-0.5","odds":"-105"})", R"("close":{"line":-0.5,"odds":"-105"})", false},
        {R"("close":{"line":"-0.5","odds":"-105"})", R"("close":{"line":"-0.5","odds":{}})", true},
        // The under side's lines are never read, but they are checked.
        {R"("under":{"open":{"line":"u2.5")", R"("under":{"open":{"line":2.5)", false},
        {R"("total":{)", R"("total":"o2.5","unused":{)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        QByteArray body = kFullDocument;
        // replace() changes every occurrence and does nothing when there is none. Each fragment
        // must therefore occur exactly once, or the row would test something other than what it
        // says. Keep this in mind when editing kFullDocument.
        ASSERT_EQ(body.count(c.from), 1);
        body.replace(c.from, c.to);
        if (c.decodes) {
            // The event must also survive the change: a document that decodes but loses its match
            // would not pass.
            EXPECT_EQ(matchesOf(body).size(), 1);
        } else {
            EXPECT_TRUE(failsAsBadPayload(body));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Flexible values

TEST(ESPNClientDecode, FlexibleTextTakesTextsAndNumbersAndNothingElse)
{
    // json is the raw value put in the place of a price, and text is how that price should read;
    // nullopt means that the price is absent.
    struct Case {
        const char* json;
        std::optional<QString> text;
    };
    // Texts pass unchanged, even empty ones. Numbers lose a needless fraction, so 2.0 becomes "2"
    // and -0.0 becomes "0". Very small and very large ones take an exponent: 0.0001 stays plain
    // and 0.00001 becomes "1e-05". Booleans, objects, lists and null count as missing and do not
    // fail the document.
    const Case cases[] = {
        {R"("+150")", u"+150"_s},
        {R"("EVEN")", u"EVEN"_s},
        {R"("")", u""_s},
        {"150", u"150"_s},
        {"-110", u"-110"_s},
        {"2.0", u"2"_s},
        {"-0.0", u"0"_s},
        {"2.5", u"2.5"_s},
        {"1.91", u"1.91"_s},
        {"0.0001", u"0.0001"_s},
        {"0.00001", u"1e-05"_s},
        {"1.5e2", u"150"_s},
        {"9007199254740993", u"9007199254740993"_s}, // exact, not through a double
        {"1e20", u"1e+20"_s},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"{}", std::nullopt},
        {"[-110]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The overUnder keeps the entry a betting line whatever the price reads as.
        const std::optional<Match> match = onlyMatch(
            oddsWith(R"([{"overUnder":2.5,"homeTeamOdds":{"moneyLine":)" + QByteArray(c.json) + "}}]"));
        // Both optionals must be filled before the checks below dereference them.
        ASSERT_TRUE(match && match->odds);
        EXPECT_EQ(match->odds->homeML, c.text);
        // Only one price is given, so the opening price falls back to it and must read the same,
        // or be absent with it.
        EXPECT_EQ(match->odds->openHomeML, c.text);
    }
}

TEST(ESPNClientDecode, FlexibleIntTakesWholeNumbersAndIntegerTexts)
{
    struct Case {
        const char* json;
        std::optional<qint64> value;
    };
    // A number may be written as 4.0 as long as its value is whole, but a text must be a plain
    // integer, so "4.0" in quotes is refused. A sign is allowed, spaces are not. The largest
    // qint64 has to come out exactly, which a detour through a double could not do. Values out of
    // range are absent, not cut to fit.
    const Case cases[] = {
        {"4", 4},
        {"4.0", 4},
        {"0", 0},
        {"-0.0", 0},
        {"-2", -2},
        {R"("4")", 4},
        {R"("+4")", 4},
        {R"("-4")", -4},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {R"("4.0")", std::nullopt},
        {R"(" 4")", std::nullopt},
        {R"("4 ")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("+")", std::nullopt},
        {R"("99999999999999999999")", std::nullopt},
        {"4.5", std::nullopt},
        {"1e20", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
        {"[4]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<Match> match = onlyMatch(competitorsWith(
            R"({"homeAway":"home","shootoutScore":)" + QByteArray(c.json) +
            R"(,"team":{"displayName":"A"}},{"homeAway":"away","team":{"displayName":"B"}})"));
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->homeShootout, c.value);
        // The away side has no shoot-out score in any row. It must stay absent, whatever the home
        // side has.
        EXPECT_FALSE(match->awayShootout.has_value());
    }
}

// ---------------------------------------------------------------------------------------------
// Event mapping

TEST(ESPNClientMapping, HomeAndAwayAreChosenIndependently)
{
    // home and away are the names expected on each side after the choice. Both are nullptr where
    // the event is dropped.
    struct Case {
        const char* name;
        QByteArray competitors;
        const char* home; // nullptr: the event is dropped
        const char* away;
    };
    // Builds one competitor with the given marker; nullptr leaves the homeAway key out altogether,
    // which differs from an unknown value such as "x".
    const auto side = [](const char* homeAway, const char* name) {
        const QByteArray marker =
            homeAway ? R"("homeAway":")" + QByteArray(homeAway) + R"(",)" : QByteArray();
        return "{" + marker + R"("team":{"displayName":")" + QByteArray(name) + R"("}})";
    };
    // Home is the first entry marked "home", or else the first entry; away is the first marked
    // "away", or else the second. The two choices do not look at each other, so one team can fill
    // both sides: with two entries marked "away", A is the first entry and also the first marked
    // one. Markers are case-sensitive: in "capital Away", B is marked home and is also the second
    // entry. Fewer than two competitors drop the event.
    const Case cases[] = {
        {"marked", side("home", "A") + "," + side("away", "B"), "A", "B"},
        {"unmarked", side(nullptr, "A") + "," + side(nullptr, "B"), "A", "B"},
        {"away then home", side("away", "A") + "," + side("home", "B"), "B", "A"},
        {"two away", side("away", "A") + "," + side("away", "B"), "A", "A"},
        {"two home", side("home", "A") + "," + side("home", "B"), "A", "B"},
        {"capital Home", side("x", "A") + "," + side("Home", "B"), "A", "B"},
        {"capital Away", side("Away", "A") + "," + side("home", "B"), "B", "B"},
        {"third entry", side(nullptr, "A") + "," + side("away", "B") + "," + side("home", "C"), "C", "B"},
        {"one competitor", side("home", "A"), nullptr, nullptr},
        {"no competitors", QByteArray(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Match> match = onlyMatch(competitorsWith(c.competitors));
        if (c.home == nullptr) {
            EXPECT_FALSE(match.has_value());
            // A dropped event has no sides to compare, and the name pointers of such a row are
            // null.
            continue;
        }
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->home, QLatin1String(c.home));
        EXPECT_EQ(match->away, QLatin1String(c.away));
    }

    // Only the first competition counts, even when a later one has both teams.
    EXPECT_TRUE(matchesOf(R"({"events":[{"id":"1","date":"x","competitions":[
        {"competitors":[{"team":{"displayName":"A"}}]},
        {"competitors":[{"team":{"displayName":"A"}},{"team":{"displayName":"B"}}]}]}]})")
                    .isEmpty());
}

TEST(ESPNClientMapping, TeamNamesDecideWhetherAnEventIsShown)
{
    struct Case {
        const char* name;
        QByteArray home;
        QByteArray away;
        // When this is false, the two expected names that follow are not used.
        bool shown;
        const char* homeName;
        const char* homeShort;
    };
    // A missing or null display name on either side drops the event, while an empty one counts as
    // a name and is shown. The short name falls back to the display name only when it is absent;
    // an empty short name stays empty.
    const Case cases[] = {
        {"no team", R"({"homeAway":"home"})", R"({"homeAway":"away","team":{"displayName":"B"}})", false, "",
         ""},
        {"no display name", R"({"homeAway":"home","team":{"shortDisplayName":"A"}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", false, "", ""},
        {"null display name", R"({"homeAway":"home","team":{"displayName":null}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", false, "", ""},
        {"away without name", R"({"homeAway":"home","team":{"displayName":"A"}})",
         R"({"homeAway":"away","team":{}})", false, "", ""},
        {"empty name", R"({"homeAway":"home","team":{"displayName":""}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", true, "", ""},
        {"no short name", R"({"homeAway":"home","team":{"displayName":"Spain"}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", true, "Spain", "Spain"},
        {"empty short name", R"({"homeAway":"home","team":{"displayName":"Spain","shortDisplayName":""}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", true, "Spain", ""},
        {"short name", R"({"homeAway":"home","team":{"displayName":"Spain","shortDisplayName":"ESP"}})",
         R"({"homeAway":"away","team":{"displayName":"B"}})", true, "Spain", "ESP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Match> match = onlyMatch(competitorsWith(c.home + "," + c.away));
        // Has to match in both directions: an event that should be dropped but is shown fails as
        // well.
        ASSERT_EQ(match.has_value(), c.shown);
        if (match) {
            EXPECT_EQ(match->home, QLatin1String(c.homeName));
            EXPECT_EQ(match->homeShort, QLatin1String(c.homeShort));
            // The away side never has a short name in these rows, so this is the fallback to its
            // display name.
            EXPECT_EQ(match->awayShort, u"B"_s);
            EXPECT_FALSE(match->homeLogo.has_value());
            EXPECT_FALSE(match->homeColor.has_value());
        }
    }
}

TEST(ESPNClientMapping, DroppedEventsLeaveTheOthersInDocumentOrder)
{
    // The middle event has no competitions and is dropped. The others keep their order, 3 before
    // 2, which shows that the list is not sorted by id.
    const QList<Match> matches = matchesOf(R"({"events":[
        {"id":"3","date":"x","competitions":[{"competitors":[{"team":{"displayName":"A"}},{"team":{"displayName":"B"}}]}]},
        {"id":"1","date":"x"},
        {"id":"2","date":"x","competitions":[{"competitors":[{"team":{"displayName":"C"}},{"team":{"displayName":"D"}}]}]}]})",
                                           u"eng.1"_s);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].id, u"3"_s);
    EXPECT_EQ(matches[1].id, u"2"_s);
    EXPECT_EQ(matches[1].leagueID, u"eng.1"_s);
}

TEST(ESPNClientMapping, StateAndDetail)
{
    // The status is raw JSON, so a row can leave out single keys at either level; state and detail
    // are the mapped texts.
    struct Case {
        const char* status; // nullptr: no status key
        const char* state;
        const char* detail;
    };
    // For "in" the detail is the clock, then the short detail, then "LIVE". For "post" it is the
    // detail, then the short detail, then "FT"; the clock is ignored. Any other state gets the
    // text for a match not started, even "In" with a running clock, since states are compared
    // exactly. A step is skipped only when its key is missing: an empty clock gives an empty
    // detail, not "HT". The state itself is passed on as it came, and is "pre" when missing.
    const Case cases[] = {
        {nullptr, "pre", "未开始"},
        {"null", "pre", "未开始"},
        {"{}", "pre", "未开始"},
        {R"({"type":{}})", "pre", "未开始"},
        {R"({"type":{"state":"pre","detail":"Sun, July 19th","shortDetail":"Scheduled"}})", "pre", "未开始"},
        {R"({"displayClock":"67'","type":{"state":"in","shortDetail":"HT"}})", "in", "67'"},
        {R"({"displayClock":"","type":{"state":"in","shortDetail":"HT"}})", "in", ""},
        {R"({"type":{"state":"in","shortDetail":"HT","detail":"Halftime"}})", "in", "HT"},
        {R"({"type":{"state":"in","detail":"Halftime"}})", "in", "LIVE"},
        {R"({"displayClock":"90'","type":{"state":"post","detail":"FT-Pens","shortDetail":"Pens"}})", "post",
         "FT-Pens"},
        {R"({"displayClock":"90'","type":{"state":"post","shortDetail":"AET"}})", "post", "AET"},
        {R"({"displayClock":"90'","type":{"state":"post"}})", "post", "FT"},
        {R"({"type":{"state":"post","detail":""}})", "post", ""},
        {R"({"type":{"state":"postponed","detail":"Postponed"}})", "postponed", "未开始"},
        {R"({"displayClock":"67'","type":{"state":"In"}})", "In", "未开始"},
        {R"({"type":{"state":""}})", "", "未开始"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no status");
        const std::optional<Match> match =
            onlyMatch(c.status ? statusWith(c.status) : competitorsWith(kPair));
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->state, QString::fromUtf8(c.state));
        EXPECT_EQ(match->detail, QString::fromUtf8(c.detail));
    }
}

TEST(ESPNClientMapping, ScoreTextsAndWinnerFlags)
{
    struct Case {
        const char* score; // JSON value; nullptr: no key
        std::optional<qint64> value;
    };
    // Only a text that is a whole integer counts, with an optional sign. Everything else here
    // leaves the score absent instead of 0, so a score that could not be read is not shown as a
    // goalless one. A score given as a JSON number does not belong in this table, because it makes
    // the whole document fail.
    const Case cases[] = {
        {R"("2")", 2},
        {R"("+2")", 2},
        {R"("-1")", -1},
        {R"("0")", 0},
        {R"("2-1")", {}},
        {R"("")", {}},
        {R"("2.0")", {}},
        {R"(" 2")", {}},
        {"null", {}},
        {nullptr, {}},
        {R"("99999999999999999999")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score ? c.score : "no score");
        // Brings its own comma, so that leaving the key out still gives valid JSON.
        const QByteArray score = c.score ? R"("score":)" + QByteArray(c.score) + "," : QByteArray();
        const std::optional<Match> match =
            onlyMatch(competitorsWith("{" + score + R"("winner":true,"team":{"displayName":"A"}},)" +
                                      R"({"score":"5","winner":false,"team":{"displayName":"B"}})"));
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->homeScore, c.value);
        EXPECT_EQ(match->awayScore, 5);
        // The flag is taken as sent and not worked out from the score: the home side is the winner
        // here even with -1 against 5.
        EXPECT_TRUE(match->homeWinner);
        EXPECT_FALSE(match->awayWinner);
    }

    // A missing or null winner is false.
    const std::optional<Match> match = onlyMatch(
        competitorsWith(R"({"team":{"displayName":"A"}},{"winner":null,"team":{"displayName":"B"}})"));
    ASSERT_TRUE(match.has_value());
    EXPECT_FALSE(match->homeWinner);
    EXPECT_FALSE(match->awayWinner);
}

TEST(ESPNClientMapping, KickOffVenueRoundAndTeamDetails)
{
    // The extra event keys end with a comma, as eventWith requires. The competition is written out
    // in full because it needs a venue and team details that kPair does not have.
    const std::optional<Match> match = onlyMatch(eventWith(
        R"({"venue":{"fullName":"Estadio Azteca"},"competitors":[
            {"homeAway":"home","team":{"displayName":"Mexico","logo":"https://x/mex.png","color":"006847"}},
            {"homeAway":"away","team":{"displayName":"Ghana","logo":"","color":""}}]})",
        R"("season":{"slug":"round-of-16"},)"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->date, u"2026-07-19T19:00Z"_s);
    // The same instant as the date text above it. The text has no seconds, and they are taken as
    // zero.
    EXPECT_EQ(match->timestamp, 1784487600.0);
    EXPECT_EQ(match->venue, u"Estadio Azteca"_s);
    EXPECT_EQ(match->round, u"1/8 决赛"_s);
    EXPECT_EQ(match->homeLogo, u"https://x/mex.png"_s);
    EXPECT_EQ(match->homeColor, u"006847"_s);
    // An empty logo or colour is kept as an empty text. Only a missing key leaves the field
    // without a value.
    EXPECT_EQ(match->awayLogo, u""_s);
    EXPECT_EQ(match->awayColor, u""_s);

    struct Case {
        const char* eventKeys;
        double timestamp;
        const char* date;
        std::optional<QString> round;
    };
    // A date that cannot be read gives timestamp 0 and keeps its text, and the match is still
    // shown. Milliseconds are accepted. A round comes only from a known slug in exact lower case,
    // so "Final" and a slug that names a league season give none.
    const Case cases[] = {
        {R"("date":"garbage",)", 0, "garbage", std::nullopt},
        {R"("date":"",)", 0, "", std::nullopt},
        {R"("date":"2022-12-18T15:00:00.000Z","season":{"slug":"final"},)", 1671375600,
         "2022-12-18T15:00:00.000Z", u"决赛"_s},
        {R"("date":"2022-12-18T15:00Z","season":{},)", 1671375600, "2022-12-18T15:00Z", std::nullopt},
        {R"("date":"2022-12-18T15:00Z","season":{"slug":"Final"},)", 1671375600, "2022-12-18T15:00Z",
         std::nullopt},
        {R"("date":"2022-12-18T15:00Z","season":{"slug":"2022-23-english-premier-league"},)", 1671375600,
         "2022-12-18T15:00Z", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventKeys);
        // Put together by hand because eventWith already writes a date, and each row brings its
        // own.
        QByteArray body = R"({"events":[{"id":"9",)" + QByteArray(c.eventKeys) +
                          R"("competitions":[{"competitors":[)" + kPair + "]}]}]}";
        const std::optional<Match> m = onlyMatch(body);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->timestamp, c.timestamp);
        EXPECT_EQ(m->date, QLatin1String(c.date));
        EXPECT_EQ(m->round, c.round);
        EXPECT_FALSE(m->venue.has_value());
    }
}

// ---------------------------------------------------------------------------------------------
// Betting lines

TEST(ESPNClientOdds, SourcesAndFallbacks)
{
    // The first entry with a line is used and the search ends there. What counts as a line in
    // these rows is a money line price, a current home spread or a total. An away spread alone,
    // spread prices, over and under prices, an opening home spread, a provider name or a details
    // text do not make an entry usable.
    struct Case {
        const char* name;
        const char* odds; // the competition's "odds" list
        // Fields not named in a row are expected to be absent, so a value that turns up where none
        // should be fails the comparison.
        std::optional<MatchOdds> expected;
    };
    // A current price comes from the market's close, or else from the older key. A money line
    // opens at the market's open price, or else at the current one: with -150 in the older key,
    // close -160 and open -140, the result is -160 and -140. The spread line falls back in the
    // same way. The opening total and its prices fall back to the entry's own overUnder, overOdds
    // and underOdds, never to the current market value. With overOdds -110 and close -105, current
    // is -105 and opening -110.
    const Case cases[] = {
        {"no list", "null", std::nullopt},
        {"empty list", "[]", std::nullopt},
        {"only nulls", "[null,null]", std::nullopt},
        {"the first entry with lines wins",
         R"([{"details":"ESP -120"},{"provider":{"name":"DK"},"moneyline":{"home":{"close":{"odds":"-120"}}}}])",
         MatchOdds{.provider = u"DK"_s, .homeML = u"-120"_s, .openHomeML = u"-120"_s}},
        {"null entries are skipped",
         R"([null,{"moneyline":{"draw":{"open":{"odds":"+200"},"close":{"odds":"+210"}}}}])",
         MatchOdds{.drawML = u"+210"_s, .openDrawML = u"+200"_s}},
        {"later entries never add",
         R"([{"moneyline":{"home":{"close":{"odds":"-120"}}}},{"moneyline":{"draw":{"close":{"odds":"+250"}}},"overUnder":2.5}])",
         MatchOdds{.homeML = u"-120"_s, .openHomeML = u"-120"_s}},
        {"prices of the older shape",
         R"([{"homeTeamOdds":{"moneyLine":-150,"spreadOdds":-110},"awayTeamOdds":{"moneyLine":"+400","spreadOdds":-110.5},"drawOdds":{"moneyLine":275}}])",
         MatchOdds{.homeML = u"-150"_s,
                   .drawML = u"275"_s,
                   .awayML = u"+400"_s,
                   .openHomeML = u"-150"_s,
                   .openDrawML = u"275"_s,
                   .openAwayML = u"+400"_s,
                   .homeSpreadOdds = u"-110"_s,
                   .awaySpreadOdds = u"-110.5"_s}},
        {"markets win over the older prices",
         R"([{"homeTeamOdds":{"moneyLine":-150},"moneyline":{"home":{"open":{"odds":"-140"},"close":{"odds":"-160"}}}}])",
         MatchOdds{.homeML = u"-160"_s, .openHomeML = u"-140"_s}},
        {"opening price falls back to the final current one",
         R"([{"homeTeamOdds":{"moneyLine":-150},"moneyline":{"home":{"open":{"line":"x"}}}}])",
         MatchOdds{.homeML = u"-150"_s, .openHomeML = u"-150"_s}},
        {"a price that is not text or number is missing",
         R"([{"homeTeamOdds":{"moneyLine":true},"moneyline":{"home":{"close":{"odds":false}}},"overUnder":3}])",
         MatchOdds{.totalLine = u"3"_s, .openTotalLine = u"3"_s}},
        {"only overUnder 2.5", R"([{"overUnder":2.5}])",
         MatchOdds{.totalLine = u"2.5"_s, .openTotalLine = u"2.5"_s}},
        {"overUnder 3", R"([{"overUnder":3}])", MatchOdds{.totalLine = u"3"_s, .openTotalLine = u"3"_s}},
        {"overUnder 3.0", R"([{"overUnder":3.0}])", MatchOdds{.totalLine = u"3"_s, .openTotalLine = u"3"_s}},
        {"overUnder 2.25", R"([{"overUnder":2.25}])",
         MatchOdds{.totalLine = u"2.25"_s, .openTotalLine = u"2.25"_s}},
        {"overUnder -1.0", R"([{"overUnder":-1.0}])",
         MatchOdds{.totalLine = u"-1"_s, .openTotalLine = u"-1"_s}},
        {"overUnder -0.0", R"([{"overUnder":-0.0}])",
         MatchOdds{.totalLine = u"0"_s, .openTotalLine = u"0"_s}},
        {"overUnder 0.00001", R"([{"overUnder":0.00001}])",
         MatchOdds{.totalLine = u"1e-05"_s, .openTotalLine = u"1e-05"_s}},
        {"overUnder 1e20", R"([{"overUnder":1e20}])",
         MatchOdds{.totalLine = u"1e+20"_s, .openTotalLine = u"1e+20"_s}},
        {"total lines lose one o or u",
         R"([{"total":{"over":{"open":{"line":"u3"},"close":{"line":"o2.5"}}}}])",
         MatchOdds{.totalLine = u"2.5"_s, .openTotalLine = u"3"_s}},
        {"capital O stays", R"([{"total":{"over":{"close":{"line":"O2.5"}}}}])",
         MatchOdds{.totalLine = u"O2.5"_s}},
        {"only one letter goes", R"([{"total":{"over":{"close":{"line":"ou2"}}}}])",
         MatchOdds{.totalLine = u"u2"_s}},
        {"a line of just o is empty and present",
         R"([{"overUnder":2.5,"total":{"over":{"close":{"line":"o"}}}}])",
         MatchOdds{.totalLine = u""_s, .openTotalLine = u"2.5"_s}},
        {"an empty line falls back to overUnder",
         R"([{"overUnder":2.5,"total":{"over":{"open":{"line":""},"close":{"line":""}}}}])",
         MatchOdds{.totalLine = u"2.5"_s, .openTotalLine = u"2.5"_s}},
        {"opening total does not follow the current one", R"([{"total":{"over":{"close":{"line":"o2.5"}}}}])",
         MatchOdds{.totalLine = u"2.5"_s}},
        {"under lines are never read",
         R"([{"total":{"under":{"open":{"line":"u2.5"},"close":{"line":"u2.5"}}}}])", std::nullopt},
        {"over and under prices",
         R"([{"overUnder":2.5,"overOdds":-110,"underOdds":"-110","total":{"over":{"close":{"odds":"-105"}},"under":{"open":{"odds":"+100"}}}}])",
         MatchOdds{.totalLine = u"2.5"_s,
                   .overOdds = u"-105"_s,
                   .underOdds = u"-110"_s,
                   .openTotalLine = u"2.5"_s,
                   .openOverOdds = u"-110"_s,
                   .openUnderOdds = u"+100"_s}},
        {"a current over price has no opening fallback",
         R"([{"overUnder":2.5,"total":{"over":{"close":{"odds":"-105"}}}}])",
         MatchOdds{.totalLine = u"2.5"_s, .overOdds = u"-105"_s, .openTotalLine = u"2.5"_s}},
        {"home spread", R"([{"pointSpread":{"home":{"close":{"line":"-0.5","odds":"-105"}}}}])",
         MatchOdds{.homeSpread = u"-0.5"_s, .homeSpreadOdds = u"-105"_s, .openHomeSpread = u"-0.5"_s}},
        {"opening spreads",
         R"([{"pointSpread":{"home":{"open":{"line":"-1"},"close":{"line":"-0.5"}},"away":{"open":{"line":"+1"},"close":{"line":"+0.5"}}}}])",
         MatchOdds{.homeSpread = u"-0.5"_s,
                   .awaySpread = u"+0.5"_s,
                   .openHomeSpread = u"-1"_s,
                   .openAwaySpread = u"+1"_s}},
        {"an away spread alone is not enough",
         R"([{"pointSpread":{"away":{"close":{"line":"+0.5","odds":"-115"}}}}])", std::nullopt},
        {"prices, provider and details alone are not enough",
         R"([{"provider":{"name":"DK"},"details":"x","overOdds":-110,"underOdds":-110,"homeTeamOdds":{"spreadOdds":-110},"awayTeamOdds":{"spreadOdds":-110},"pointSpread":{"home":{"open":{"line":"-1"}}}}])",
         std::nullopt},
        {"moneyline keys are case-sensitive",
         R"([{"moneyLine":{"home":{"close":{"odds":"-120"}}},"homeTeamOdds":{"moneyline":-120}}])",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Match> match = onlyMatch(oddsWith(c.odds));
        // Whatever the odds hold, the match itself must be there; an entry without lines costs
        // only the odds.
        ASSERT_TRUE(match.has_value());
        // Compares the whole record, or its absence, so each row also proves that no other field
        // was filled.
        EXPECT_EQ(match->odds, c.expected);
    }
}

} // namespace
