/*
 * Checks how a leaders document becomes six ranked boards and how a fetch then asks for the
 * profile of each athlete on them. The helpers turn short lists of leaders into JSON bytes. The
 * parsing tests hand such bytes straight to the static parse functions and need no server. The
 * fetch tests first give the fake server its replies, then run the client and compare the result
 * with the log of started requests. That order matters, since a reply must be in place before the
 * client asks for it.
 */
#include "DetailTesting.h"
#include "detail/PlayerLeadersClient.h"
#include "support/Fixtures.h"

#include <QJsonArray>

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

// The league and season here must match the arguments given to fetch in the tests below, eng.1 and
// 2024, or the routed reply is not found.
const QString leadersPath = QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/types/1/leaders");

// Path expected for one athlete's request. It carries no host and no query, although the links in
// the leaders document have both.
QString athletePath(const QString& id)
{
    return QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/athletes/") + id;
}

// The links point at another host on purpose: only their last piece may be used.
QJsonObject athleteRef(const QString& id)
{
    // The id is followed by a query, so a parser that took everything after the last slash would
    // get "101?lang=en&region=us" instead of "101".
    return {
        {QStringLiteral("$ref"),
         QStringLiteral("http://elsewhere.invalid/v2/sports/soccer/leagues/eng.1/seasons/2024/athletes/") +
             id + QStringLiteral("?lang=en&region=us")}};
}

// One row of a board before it becomes JSON. An unset optional leaves its key out of the row,
// while an empty string is written as an empty text, and the parser treats the two differently.
struct Leader {
    Leader(QString athlete, double value = 1, std::optional<QString> shortText = std::nullopt,
           std::optional<QString> displayText = std::nullopt,
           std::optional<QString> team = QStringLiteral("359"))
        : athlete(std::move(athlete)), value(value), shortText(std::move(shortText)),
          displayText(std::move(displayText)), team(std::move(team))
    {
    }
    QString athlete;
    double value;
    std::optional<QString> shortText;
    std::optional<QString> displayText;
    std::optional<QString> team;
};

// Writes the value and the athlete link unconditionally. Rows that lack one of them therefore have
// to be spelled out as raw JSON, as in LeadersWithoutAthleteIdOrValueAreLeftOut.
QJsonObject toJson(const Leader& leader)
{
    QJsonObject out{{QStringLiteral("value"), leader.value},
                    {QStringLiteral("athlete"), athleteRef(leader.athlete)}};
    // Tests whether the text is set, not whether it has content, so an empty short text still
    // reaches the document. DisplayTextRules depends on that case.
    if (leader.shortText)
        out.insert(QStringLiteral("shortDisplayValue"), *leader.shortText);
    if (leader.displayText)
        out.insert(QStringLiteral("displayValue"), *leader.displayText);
    if (leader.team) {
        out.insert(QStringLiteral("team"),
                   QJsonObject{{QStringLiteral("$ref"),
                                QStringLiteral(
                                    "http://x.invalid/v2/sports/soccer/leagues/eng.1/seasons/2024/teams/") +
                                    *leader.team + QStringLiteral("?lang=en")}});
    }
    return out;
}

// Takes a list of pairs and not a map, so the boards stay in the order the test gives them. That
// order counts, because the first matches and the first club found for an athlete are kept.
QByteArray leadersDocument(const QList<std::pair<QString, QList<Leader>>>& boards)
{
    QJsonArray categories;
    for (const auto& [name, leaders] : boards) {
        QJsonArray list;
        for (const Leader& leader : leaders)
            list.append(toJson(leader));
        categories.append(QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("displayName"), QStringLiteral("Board")},
                                      {QStringLiteral("leaders"), list}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("categories"), categories}})
        .toJson(QJsonDocument::Compact);
}

// A failed parse is recorded as a test failure here, and the caller goes on with an empty list, so
// value() is not called on a failed result.
QList<PlayerLeaderCategory> boardsOf(const QByteArray& document)
{
    const Result<QList<PlayerLeaderCategory>> result = PlayerLeadersClient::parseBoard(document);
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : QList<PlayerLeaderCategory>();
}

// Uses the position of the category in PlayerStatCategories::all() as the index into the boards,
// so goals is 0 and saves is 5. This needs the full list of six in declaration order, which the
// first test checks. The result refers into the given list, which must outlive it.
const PlayerLeaderCategory& board(const QList<PlayerLeaderCategory>& boards, PlayerStatCategory category)
{
    return boards[qsizetype(
        std::find(PlayerStatCategories::all().begin(), PlayerStatCategories::all().end(), category) -
        PlayerStatCategories::all().begin())];
}

// Keeps the order of the entries, so comparing the result checks the ranking as well as who is on
// the board.
QStringList idsOf(const PlayerLeaderCategory& board)
{
    QStringList ids;
    for (const PlayerLeaderEntry& entry : board.entries)
        ids.append(entry.id);
    return ids;
}

QByteArray athleteDocument(const QJsonObject& fields)
{
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

} // namespace

class PlayerLeadersClientTest : public DetailTest {};

// Fixes the raw names, the titles and the order of the boards. A board that the document does not
// mention must still be there, with no entries.
TEST_F(PlayerLeadersClientTest, SixBoardsAlwaysInDeclarationOrder)
{
    // Matched by index with PlayerStatCategories::all() and with the titles below. A new category
    // needs a new item in both lists and a change to the sixes in this test.
    const QStringList order = {"goalsLeaders",  "assistsLeaders", "totalShots",
                               "shotsOnTarget", "accuratePasses", "saves"};
    const QStringList titles = {"射手榜",
                                "助攻榜",
                                "球员数据 \u00B7 射门",
                                "球员数据 \u00B7 射正",
                                "球员数据 \u00B7 传球",
                                "球员数据 \u00B7 扑救"};
    for (size_t i = 0; i < PlayerStatCategories::all().size(); ++i) {
        EXPECT_EQ(PlayerStatCategories::rawValue(PlayerStatCategories::all()[i]), order[qsizetype(i)]);
        EXPECT_EQ(PlayerStatCategories::boardTitle(PlayerStatCategories::all()[i]), titles[qsizetype(i)]);
    }
    // No categories key, an empty array, and two names that are close but wrong. "GoalsLeaders"
    // differs from the raw name only in case and "goals" is the category's name in code; neither
    // may fill the goals board.
    for (const QByteArray& document :
         {QByteArray("{}"), QByteArray(R"({"categories":[]})"),
          leadersDocument({{QStringLiteral("GoalsLeaders"), {Leader{QStringLiteral("1")}}},
                           {QStringLiteral("goals"), {Leader{QStringLiteral("2")}}}})}) {
        const QList<PlayerLeaderCategory> boards = boardsOf(document);
        // Stops the test on a wrong size, because the loop below indexes six boards.
        ASSERT_EQ(boards.size(), 6);
        for (qsizetype i = 0; i < 6; ++i) {
            EXPECT_EQ(boards[i].id, order[i]);
            EXPECT_TRUE(boards[i].entries.isEmpty()) << document.toStdString();
        }
    }
}

TEST_F(PlayerLeadersClientTest, BoardsKeepTheBest25InOrder)
{
    // Multiples of 7 are worth 100 more than their number, so 7 counts 107 and outranks 30. The
    // best players are thus scattered through the document, and its order cannot pass for the
    // ranking.
    QList<Leader> leaders;
    for (int i = 1; i <= 30; ++i)
        leaders.append(Leader{QString::number(i), double(i % 7 == 0 ? 100 + i : i)});
    // Ties: the same value goes to the fewer matches, then to the lower athlete id.
    leaders.append(Leader{QStringLiteral("t2"), 50, QStringLiteral("M: 9")});
    leaders.append(Leader{QStringLiteral("t1"), 50, QStringLiteral("M: 12")});
    // Listed before t3 although it ranks after it. With 50 saves and 12 matches on both sides the
    // id has to decide, and keeping document order would give the wrong result.
    leaders.append(Leader{QStringLiteral("t4"), 50, QStringLiteral("M: 12")});
    leaders.append(Leader{QStringLiteral("t3"), 50, QStringLiteral("M: 12")});
    const QList<PlayerLeaderCategory> boards =
        boardsOf(leadersDocument({{QStringLiteral("saves"), leaders}}));
    const PlayerLeaderCategory& saves = board(boards, PlayerStatCategory::saves);
    // 30 numbered players and 4 tied ones go in, so 9 are cut off.
    ASSERT_EQ(saves.entries.size(), 25);
    EXPECT_EQ(idsOf(saves).mid(0, 10),
              QStringList({"28", "21", "14", "7", "t2", "t1", "t3", "t4", "30", "29"}));
    for (qsizetype i = 1; i < saves.entries.size(); ++i)
        EXPECT_GE(saves.entries[i - 1].value(PlayerStatCategory::saves),
                  saves.entries[i].value(PlayerStatCategory::saves));
    // The four multiples of 7 and the four tied players take 8 places. The other 17 go to 30, 29,
    // 27 to 22, 20 to 15, and 13 to 11, so player 11 is the last one in.
    EXPECT_EQ(saves.entries.last().id, QStringLiteral("11"));
}

// What the boards and the texts say about an athlete is gathered into one entry, and the boards
// are then filled from these entries. An athlete can therefore appear on a board whose own list
// does not name them.
TEST_F(PlayerLeadersClientTest, DisplayTextsMergeAcrossBoards)
{
    const QList<PlayerLeaderCategory> boards = boardsOf(leadersDocument({
        {QStringLiteral("goalsLeaders"),
         {Leader{QStringLiteral("10"), 7, QStringLiteral("M: 12, G: 9")},
          Leader{QStringLiteral("11"), 8, std::nullopt, QStringLiteral("Matches: 20, Goals: 8"),
                 std::nullopt}}},
        {QStringLiteral("totalShots"),
         {Leader{QStringLiteral("12"), 40, QStringLiteral("M: 30, G: 3")},
          Leader{QStringLiteral("13"), 35, QStringLiteral("M: 30")},
          Leader{QStringLiteral("11"), 33, QStringLiteral("M: 25, A: 4"), std::nullopt,
                 QStringLiteral("360")}}},
    }));
    const PlayerLeaderCategory& goals = board(boards, PlayerStatCategory::goals);
    // 10 counts 9 goals from its text, not the board's 7; 12 joins with the 3 of its shots text.
    EXPECT_EQ(idsOf(goals), QStringList({"10", "11", "12"}));
    EXPECT_EQ(goals.entries[0].value(PlayerStatCategory::goals), 9);
    EXPECT_EQ(goals.entries[0].matches, 12);
    EXPECT_EQ(goals.entries[0].teamID, QStringLiteral("359"));
    // The document has no assists board at all. Player 11 gets here through the "A: 4" in the text
    // of the shots row.
    EXPECT_EQ(idsOf(board(boards, PlayerStatCategory::assists)), QStringList({"11"}));
    // Ranked by the row values 40, 35 and 33. Player 10 has no shots value from any row or text
    // and stays off this board.
    EXPECT_EQ(idsOf(board(boards, PlayerStatCategory::shots)), QStringList({"12", "13", "11"}));

    // 11 is on three boards with the same merged entry: first matches and first club win.
    const PlayerLeaderEntry& eleven = goals.entries[1];
    // The goals row says 20 matches and comes before the shots row, which says 25.
    EXPECT_EQ(eleven.matches, 20);
    EXPECT_EQ(eleven.teamID, QStringLiteral("360")); // its first listing had no club
    EXPECT_EQ(eleven.value(PlayerStatCategory::shots), 33);
    EXPECT_EQ(eleven.value(PlayerStatCategory::assists), 4);
    // value() gives 0 for a stat the entry does not hold, so it cannot tell a missing stat from a
    // real zero.
    EXPECT_EQ(eleven.value(PlayerStatCategory::saves), 0);
    // Compares the whole entry, so both boards must carry the same values, matches and club and
    // not just the same id.
    EXPECT_EQ(board(boards, PlayerStatCategory::shots).entries[2], eleven);
}

// Each case is one player on the shots board with the value 10. Matches, goals and assists can
// then come from nowhere but the text.
TEST_F(PlayerLeadersClientTest, DisplayTextRules)
{
    // Repeated labels behave differently for matches and for stats. In "M: 4, M: x" the unreadable
    // second piece leaves the 4 in place, but in "G: 3, G: x" it takes the goals away again.
    // Labels are read without regard to case, and long ones work in the short text too. Tabs,
    // no-break spaces and ideographic spaces around a label or number are dropped, and a sign is
    // accepted, so "m :+3" means 3 matches.
    const struct {
        std::optional<QString> shortText;
        std::optional<QString> displayText;
        // 0 stands for no readable match count, as when the text is missing or has no such label.
        qint64 matches;
        // Unset means the entry has no such stat at all. That is the outcome for a number of
        // twenty nines, which does not fit in 64 bits, and for "Goals 3", which has no colon.
        std::optional<double> goals;
        std::optional<double> assists;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
        {std::nullopt, QStringLiteral("Matches: 12, Goals: 9"), 12, 9, std::nullopt},
        {QStringLiteral(""), QStringLiteral("M: 12, G: 9"), 0, std::nullopt,
         std::nullopt},                                                      // short wins even empty
        {QStringLiteral("M: 5, G: 2, A"), std::nullopt, 5, 2, std::nullopt}, // odd piece ignored
        {QStringLiteral("M: 4, M: x"), std::nullopt, 4, std::nullopt, std::nullopt},
        {QStringLiteral("G: 3, G: x"), std::nullopt, 0, std::nullopt, std::nullopt},
        {QStringLiteral("g: 4, assists: 2"), std::nullopt, 0, 4, 2},
        {QStringLiteral("G: 9\n"), std::nullopt, 0, std::nullopt,
         std::nullopt}, // line breaks are not trimmed
        {QStringLiteral("\tA:\u00A07\u3000, m :+3"), std::nullopt, 3, std::nullopt, 7},
        {QStringLiteral("G: 99999999999999999999"), std::nullopt, 0, std::nullopt, std::nullopt},
        {QStringLiteral("G: -2, , :A: 1"), std::nullopt, 0, -2, 1},
        {QStringLiteral("Goals 3"), std::nullopt, 0, std::nullopt, std::nullopt},
    };
    // Counts the cases from 1, so a failure message points to its row in the table.
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const QList<PlayerLeaderCategory> boards = boardsOf(leadersDocument(
            {{QStringLiteral("totalShots"), {Leader{QStringLiteral("1"), 10, c.shortText, c.displayText}}}}));
        // The row's own value of 10 keeps the player on the shots board whatever the text says, so
        // the first entry exists in each case.
        const PlayerLeaderEntry& entry = board(boards, PlayerStatCategory::shots).entries.at(0);
        EXPECT_EQ(entry.matches, c.matches) << n;
        // Looks the key up in values directly, because entry.value() would turn a missing stat
        // into 0 and hide the difference the table describes.
        const auto valueOf = [&](PlayerStatCategory category) -> std::optional<double> {
            const QString key = PlayerStatCategories::rawValue(category);
            return entry.values.contains(key) ? std::optional<double>(entry.values.value(key)) : std::nullopt;
        };
        EXPECT_EQ(valueOf(PlayerStatCategory::goals), c.goals) << n;
        EXPECT_EQ(valueOf(PlayerStatCategory::assists), c.assists) << n;
    }
}

// The part before the "?" is split at slashes, empty pieces are skipped and the last one is the
// id, so "a//b//" gives "b". With nothing before the "?", as in "?x=1", the first piece that is
// not empty is used instead. The function does not judge the id, so ".." comes back as it is.
TEST_F(PlayerLeadersClientTest, LinksGiveTheirLastPiece)
{
    const struct {
        const char* link;
        // Unset means that the link has no piece to use, as with an empty link or one made of
        // slashes alone.
        std::optional<QString> id;
    } cases[] = {
        {"http://sports.core.api.espn.com/v2/sports/soccer/leagues/eng.1/seasons/2024/athletes/12345?lang=en",
         QStringLiteral("12345")},
        {"http://h/athletes/12345/", QStringLiteral("12345")},
        {"12345", QStringLiteral("12345")},
        {"a//b//", QStringLiteral("b")},
        {"?x=1", QStringLiteral("x=1")},
        {"/athletes/..?q", QStringLiteral("..")},
        {"", std::nullopt},
        {"///", std::nullopt},
        {"??", QStringLiteral("??")}, // no piece before a "?": the whole link
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerLeadersClient::linkID(QString::fromUtf8(c.link)), c.id) << c.link;
}

// The first six rows lack a usable athlete id or a value and are dropped one by one, while the
// document as a whole still parses. The last two lack only a usable club, which costs them nothing
// but the team id.
TEST_F(PlayerLeadersClientTest, LeadersWithoutAthleteIdOrValueAreLeftOut)
{
    const QByteArray document = R"({"categories":[{"name":"saves","leaders":[
        {"value":9,"athlete":{"$ref":""}},
        {"value":8,"athlete":{"$ref":"///"}},
        {"value":7,"athlete":{}},
        {"value":6},
        {"athlete":{"$ref":"x/athletes/5"}},
        {"value":null,"athlete":{"$ref":"x/athletes/4"}},
        {"value":3,"athlete":{"$ref":"x/athletes/3"},"team":{}},
        {"value":2,"athlete":{"$ref":"x/athletes/2"},"team":{"$ref":"/"}}
    ]}]})";
    const QList<PlayerLeaderCategory> boards = boardsOf(document);
    const PlayerLeaderCategory& saves = board(boards, PlayerStatCategory::saves);
    EXPECT_EQ(idsOf(saves), QStringList({"3", "2"}));
    // QString treats null and empty as equal, so this accepts either form of "no club".
    EXPECT_EQ(saves.entries[0].teamID, QString());
    EXPECT_EQ(saves.entries[1].teamID, QString());
}

// A missing or null field costs one row, but a field of the wrong JSON type fails the document.
// The value "9" given as text is enough for that. Boards under a name that is not used, such as
// "other", are checked as strictly as the rest.
TEST_F(PlayerLeadersClientTest, DocumentsOfTheWrongShapeFailWhole)
{
    for (const char* body :
         {"", "[]", "not json", R"({"categories":{}})", R"({"categories":[null]})",
          R"({"categories":[{"name":7}]})",
          R"({"categories":[{"name":"saves","leaders":[{"value":"9","athlete":{"$ref":"a/1"}}]}]})",
          R"({"categories":[{"name":"other","leaders":[{"value":1,"athlete":{"$ref":5}}]}]})",
          R"({"categories":[{"name":"saves","leaders":[{"value":1,"athlete":"a/1"}]}]})"}) {
        const auto result = PlayerLeadersClient::parseBoard(QByteArray(body));
        // Must stop here on an unexpected success, since error() is read on the next line.
        ASSERT_FALSE(result.ok()) << body;
        EXPECT_EQ(result.error().kind, FetchError::Kind::badPayload) << body;
    }
}

// The id of a profile is the one passed in, so a document that says 999 still gives a profile for
// 101. Each of the two names falls back to the other and then to a text made from the id. An empty
// name counts as given and is kept, while a null one counts as missing.
TEST_F(PlayerLeadersClientTest, AthleteDocumentsGiveProfiles)
{
    const auto recorded = PlayerLeadersClient::parseAthlete(
        Fixtures::read(QStringLiteral(
            "athletes/eng.1_2025_athlete-169532_goalkeeper_core-doc_EXTRACTED-from-code-comment.json")),
        QStringLiteral("169532"));
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(recorded.value(), (PlayerProfile{QStringLiteral("169532"), QStringLiteral("Kepa Arrizabalaga"),
                                               QStringLiteral("K Arrizabalaga"), QStringLiteral("Goalkeeper"),
                                               QStringLiteral("13")}));

    // The text expected for both names when the document has neither. It ends in the requested id.
    const QString fallback = QStringLiteral("球员 101");
    const struct {
        QJsonObject document;
        PlayerProfile profile;
    } cases[] = {
        {{{QStringLiteral("id"), QStringLiteral("101")}},
         {QStringLiteral("101"), fallback, fallback, std::nullopt, std::nullopt}},
        {{{QStringLiteral("shortName"), QStringLiteral("X")}, {QStringLiteral("displayName"), QJsonValue()}},
         {QStringLiteral("101"), QStringLiteral("X"), QStringLiteral("X"), std::nullopt, std::nullopt}},
        {{{QStringLiteral("displayName"), QStringLiteral("")}, {QStringLiteral("position"), QJsonObject()}},
         {QStringLiteral("101"), QString(), QString(), std::nullopt, std::nullopt}},
        {{{QStringLiteral("id"), QStringLiteral("999")},
          {QStringLiteral("displayName"), QStringLiteral("Long Name")},
          {QStringLiteral("jersey"), QStringLiteral("07")},
          {QStringLiteral("position"),
           QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Forward")}}}},
         {QStringLiteral("101"), QStringLiteral("Long Name"), QStringLiteral("Long Name"),
          QStringLiteral("Forward"), QStringLiteral("07")}},
    };
    for (const auto& c : cases) {
        const auto result =
            PlayerLeadersClient::parseAthlete(athleteDocument(c.document), QStringLiteral("101"));
        // Stops before value() is read from a failed result.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), c.profile) << athleteDocument(c.document).toStdString();
    }
    // The unused id and the jersey are still texts: a number fails the profile.
    for (const QJsonObject& bad :
         {QJsonObject{{QStringLiteral("id"), 101}}, QJsonObject{{QStringLiteral("jersey"), 7}},
          QJsonObject{{QStringLiteral("position"), QStringLiteral("Forward")}}}) {
        const auto result = PlayerLeadersClient::parseAthlete(athleteDocument(bad), QStringLiteral("101"));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, FetchError::Kind::badPayload);
    }
}

// The board request comes first. The athletes found on the boards are then asked for in groups of
// at most eight, and a player on two boards is asked for once.
TEST_F(PlayerLeadersClientTest, LeadersFirstThenEachAthleteOnceInBatchesOfEight)
{
    // 17 players, several of them on more than one board.
    QList<Leader> goals;
    QList<Leader> shots;
    for (int i = 1; i <= 12; ++i)
        goals.append(Leader{QString::number(100 + i), double(30 - i)});
    // Players 108 to 112 are on the goals board as well, so 12 goals rows and 10 shots rows make
    // 17 different players.
    for (int i = 8; i <= 17; ++i)
        shots.append(Leader{QString::number(100 + i), double(90 - i)});
    server.route(leadersPath, Response::json(leadersDocument({{QStringLiteral("goalsLeaders"), goals},
                                                              {QStringLiteral("totalShots"), shots}})));
    // Answers the athlete paths, which have no route of their own. The last path piece becomes the
    // display name, so a profile shows which request it came from. The replies are held, which
    // keeps a group open until the test releases it.
    server.setFallback([](const FakeEspnServer::Request& request) {
        const QString id = request.path.section(QLatin1Char('/'), -1);
        return Response::held(
            athleteDocument({{QStringLiteral("id"), id}, {QStringLiteral("displayName"), id}}));
    });
    const PlayerLeadersClient client;
    // Runs the fetch without waiting for its end, since the held replies have to be released while
    // it is under way.
    const RunningFor<Result<PlayerLeadersClient::Leaders>> running(
        client.fetch(QStringLiteral("eng.1"), 2024));
    // Taken before the fetch is over, so its content may be looked at only once running.finished()
    // is true.
    const auto result = running.result();
    driveWaves(
        running, 17, [] { return false; }, 1);
    ASSERT_TRUE(running.finished());

    // The leaders request ends before the first athlete request starts.
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[0].path, leadersPath);
    EXPECT_GE(started[1].atMs, server.requests(leadersPath).first().finishedMs);
    // 8, 8 and 1 add up to the 17 athletes. The board request at index 0 of the log is not part of
    // these counts.
    expectWaves({8, 8, 1}, 1);
    QStringList asked;
    for (size_t i = 1; i < started.size(); ++i)
        asked.append(started[i].path);
    // The order inside a group is not fixed by this test, so the paths are sorted first. The ids
    // have three digits each, so sorting them as text gives the same order as counting from 101 to
    // 117.
    std::sort(asked.begin(), asked.end());
    QStringList expected;
    for (int i = 101; i <= 117; ++i)
        expected.append(athletePath(QString::number(i)));
    EXPECT_EQ(asked, expected); // each once, on our own host

    // Checked from the outside in: the fetch must have left a result, and that result must be a
    // success, before its value is read.
    ASSERT_TRUE(result->has_value() && (*result)->ok());
    const PlayerLeadersClient::Leaders& leaders = (*result)->value();
    EXPECT_EQ(leaders.categories.size(), 6);
    EXPECT_EQ(leaders.profiles.size(), 17);
    EXPECT_EQ(leaders.profiles.value(QStringLiteral("117")).name, QStringLiteral("117"));
}

// One athlete answers, one gets a 404, one has an id that cannot be asked for and one sends a
// document that does not parse. The fetch still succeeds, and just the profiles of the last three
// are absent.
TEST_F(PlayerLeadersClientTest, FailedProfilesAreOnlyMissing)
{
    server.route(leadersPath, Response::json(leadersDocument(
                                  {{QStringLiteral("saves"),
                                    {Leader{QStringLiteral("1")}, Leader{QStringLiteral("2")},
                                     Leader{QStringLiteral("..")}, Leader{QStringLiteral("4")}}}})));
    server.route(athletePath(QStringLiteral("1")),
                 Response::json(athleteDocument({{QStringLiteral("shortName"), QStringLiteral("One")}})));
    server.route(athletePath(QStringLiteral("2")), Response::withStatus(404));
    // The reply arrives without an HTTP error, but a jersey given as a number fails the profile,
    // so player 4 is missing just like player 2.
    server.route(athletePath(QStringLiteral("4")),
                 Response::json(athleteDocument({{QStringLiteral("jersey"), 4}})));
    const PlayerLeadersClient client;
    const auto result = await(client.fetch(QStringLiteral("eng.1"), 2024));
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->value().profiles.keys(), QList<QString>({QStringLiteral("1")}));
    // The boards keep the players whose profile is missing, so the code that shows them must cope
    // with an entry without a name.
    EXPECT_EQ(board(result->value().categories, PlayerStatCategory::saves).entries.size(), 4);
    // The id ".." keeps its place on the board, but as a path piece it would mean the parent
    // folder.
    EXPECT_EQ(startedCount(athletePath(QStringLiteral(".."))), 0); // never sent
    EXPECT_EQ(started.size(), 4u);                                 // the board and three athletes, no retry
}

// Boards without a single entry count as a failure of the kind empty here, although parseBoard
// accepts the same bytes as a success.
TEST_F(PlayerLeadersClientTest, FailuresOfTheBoardRequest)
{
    const PlayerLeadersClient client;
    const struct {
        Response response;
        FetchError::Kind kind;
        // Holds the HTTP status for the kind http and stays 0 for the other kinds.
        int status;
    } cases[] = {
        {Response::json(R"({"categories":[{"name":"saves","leaders":[]}]})"), FetchError::Kind::empty, 0},
        {Response::json("{}"), FetchError::Kind::empty, 0},
        {Response::withStatus(500), FetchError::Kind::http, 500},
        {Response::json("<html>"), FetchError::Kind::badPayload, 0},
    };
    for (const auto& c : cases) {
        // Replaces the reply for the same path on each pass, so the cases must run one after
        // another.
        server.route(leadersPath, c.response);
        const auto result = await(client.fetch(QStringLiteral("eng.1"), 2024));
        ASSERT_TRUE(result && !result->ok());
        EXPECT_EQ(result->error().kind, c.kind);
        EXPECT_EQ(result->error().status, c.status);
    }
    // One request for each of the four cases, which also shows that a failed board request is not
    // tried again.
    EXPECT_EQ(started.size(), 4u); // no athlete request after any of them
    EXPECT_EQ(PlayerLeadersClient::emptyText(), QStringLiteral("暂无球员数据"));
}

// Twenty athletes need three groups. The cancel comes while the first is open, so twelve athletes
// must never be asked for.
TEST_F(PlayerLeadersClientTest, CancelledFetchSendsNoFurtherAthleteRequest)
{
    QList<Leader> leaders;
    for (int i = 1; i <= 20; ++i)
        leaders.append(Leader{QString::number(i), double(i)});
    server.route(leadersPath, Response::json(leadersDocument({{QStringLiteral("saves"), leaders}})));
    // Held replies keep the first group from ending by itself, so nothing but the cancel can end
    // the fetch.
    server.setFallback([](const FakeEspnServer::Request&) { return Response::held(athleteDocument({})); });
    const PlayerLeadersClient client;
    const CancelToken cancel = CancelToken::create();
    // The client and the token are parameters and not captures. A coroutine copies its parameters
    // into its own frame, while captures live in the lambda object, which is gone at the end of
    // this statement although the coroutine is still running.
    const Running running([](PlayerLeadersClient c, CancelToken token) -> QCoro::Task<> {
        co_await c.fetch(QStringLiteral("eng.1"), 2024, token);
    }(client, cancel));
    // A held athlete reply shows that the board request is over and the first group is on its way.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() > 0; }));
    // The board request and the first eight athletes.
    EXPECT_EQ(started.size(), 9u);
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return running.finished(); }));
    // The athlete requests under way are aborted (some never left the client), not left to run.
    ASSERT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    // An upper limit and not an exact number, because a request the client has started may be
    // aborted before the server sees it. The client's own log below must stay at exactly nine.
    EXPECT_LE(server.requests().size(), 9);
    EXPECT_EQ(started.size(), 9u);
}
