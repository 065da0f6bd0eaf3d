#include "DetailTesting.h"
#include "detail/StandingsClient.h"
#include "support/Fixtures.h"

using namespace DetailTesting;
using Response = FakeEspnServer::Response;

namespace {

const QString eng1Path = QStringLiteral("/apis/v2/sports/soccer/eng.1/standings");

// A table document with the given children (JSON text of each child).
QByteArray document(const QStringList& children)
{
    return (QStringLiteral(R"({"children":[)") + children.join(QLatin1Char(',')) + QStringLiteral("]}"))
        .toUtf8();
}

// A child with one club per (name, rank) pair; rank "-" leaves the stat out.
QString child(const QString& nameJson, const QList<std::pair<QString, QString>>& clubs)
{
    QStringList entries;
    for (const auto& [club, rank] : clubs) {
        const QString stats = rank == QLatin1String("-")
                                  ? QString()
                                  : QStringLiteral(R"({"name":"rank","value":%1})").arg(rank);
        entries.append(
            QStringLiteral(R"({"team":{"id":"%1","displayName":"%1"},"stats":[%2]})").arg(club, stats));
    }
    const QString name = nameJson.isEmpty() ? QString() : QStringLiteral(R"("name":%1,)").arg(nameJson);
    return QStringLiteral(R"({%1"standings":{"entries":[%2]}})").arg(name, entries.join(QLatin1Char(',')));
}

QList<StandingGroup> parsed(const QByteArray& body, const QString& league = QStringLiteral("eng.1"))
{
    const Result<QList<StandingGroup>> result = StandingsClient::parse(body, league);
    EXPECT_TRUE(result.ok()) << body.toStdString();
    return result.ok() ? result.value() : QList<StandingGroup>();
}

} // namespace

class StandingsClientTest : public DetailTest {};

TEST_F(StandingsClientTest, PremierLeagueRecordingGivesTheFinalTable)
{
    server.routeFile(eng1Path,
                     Fixtures::path(QStringLiteral("standings/eng.1_2024-25_standings_final.json")));
    const StandingsClient client;
    const auto result = await(client.fetch(QStringLiteral("eng.1"), 2024));
    ASSERT_TRUE(result && result->ok());
    const QList<StandingGroup>& groups = result->value();

    ASSERT_EQ(server.requests().size(), 1);
    const FakeEspnServer::Request request = server.requests().first();
    EXPECT_EQ(request.path, eng1Path);
    EXPECT_EQ(request.query,
              (QList<std::pair<QString, QString>>{{QStringLiteral("season"), QStringLiteral("2024")}}));
    EXPECT_EQ(request.header("User-Agent"), Http::userAgent());
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    EXPECT_NE(request.header("Accept-Language"), QByteArray(Http::kAcceptLanguage));

    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].id, QStringLiteral("eng.1-0-积分榜"));
    EXPECT_EQ(groups[0].title, QStringLiteral("积分榜"));
    ASSERT_EQ(groups[0].rows.size(), 20);
    for (qsizetype i = 0; i < groups[0].rows.size(); ++i)
        EXPECT_EQ(groups[0].rows[i].rank, i + 1);

    StandingRow leader;
    leader.id = QStringLiteral("364");
    leader.rank = 1;
    leader.team = leader.teamShort = QStringLiteral("Liverpool");
    leader.logo = QStringLiteral("https://a.espncdn.com/i/teamlogos/soccer/500/364.png");
    leader.played = 38;
    leader.wins = 25;
    leader.draws = 9;
    leader.losses = 4;
    leader.goalsFor = 86;
    leader.goalsAgainst = 41;
    leader.goalDiff = QStringLiteral("+45");
    leader.points = 84;
    EXPECT_EQ(groups[0].rows[0], leader);

    // Displayed differences, sign and all; short names as delivered.
    EXPECT_EQ(groups[0].rows[2].teamShort, QStringLiteral("Man City"));
    EXPECT_EQ(groups[0].rows[10].goalDiff, QStringLiteral("0"));
    EXPECT_EQ(groups[0].rows[19].goalDiff, QStringLiteral("-60"));
    EXPECT_EQ(groups[0].rows[19].points, 12);
}

TEST_F(StandingsClientTest, ChampionsLeagueRecordingGivesTheLeaguePhase)
{
    const QList<StandingGroup> groups =
        parsed(Fixtures::read(QStringLiteral("standings/uefa.champions_2024-25_standings_league-phase.json")),
               QStringLiteral("uefa.champions"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, QStringLiteral("联赛阶段"));
    EXPECT_EQ(groups[0].id, QStringLiteral("uefa.champions-0-联赛阶段"));
    ASSERT_EQ(groups[0].rows.size(), 36);
    EXPECT_EQ(groups[0].rows[0].id, QStringLiteral("364"));
    EXPECT_EQ(groups[0].rows[0].points, 21);
    EXPECT_EQ(groups[0].rows[0].goalDiff, QStringLiteral("+12"));
    EXPECT_EQ(groups[0].rows[0].played, 8);
    EXPECT_EQ(groups[0].rows[35].rank, 36);
}

TEST_F(StandingsClientTest, OtherRecordingsKeepTheirNamesAsTitles)
{
    const struct {
        const char* file;
        const char* league;
        const char* title;
    } cases[] = {
        {"standings/esp.1_2024-25_standings_final.json", "esp.1", "2024-25 LALIGA"},
        {"standings/ger.1_2024-25_standings_final.json", "ger.1", "2024-25 German Bundesliga"},
        {"standings/fra.1_2024-25_standings_final.json", "fra.1", "French Ligue 1 2024-25"},
    };
    for (const auto& c : cases) {
        const QList<StandingGroup> groups =
            parsed(Fixtures::read(QString::fromUtf8(c.file)), QString::fromUtf8(c.league));
        ASSERT_EQ(groups.size(), 1) << c.file;
        EXPECT_EQ(groups[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(groups[0].id,
                  QString::fromUtf8(c.league) + QStringLiteral("-0-") + QString::fromUtf8(c.title));
        EXPECT_EQ(groups[0].rows.first().rank, 1);
    }
}

TEST_F(StandingsClientTest, GroupTitlesFollowTheNameRules)
{
    const struct {
        QString nameJson; // empty: no "name" key
        QString title;
    } cases[] = {
        {QStringLiteral(R"("Group A")"), QStringLiteral("A组")},
        {QStringLiteral(R"("Group Stage")"), QStringLiteral("Stage组")}, // "Group " wins over "Group Stage"
        {QStringLiteral(R"("UEFA Group Stage")"), QStringLiteral("小组赛")},
        {QStringLiteral(R"("Group ")"), QStringLiteral("组")},
        {QStringLiteral(R"("League Phase")"), QStringLiteral("联赛阶段")},
        {QStringLiteral(R"("League Phase 2")"), QStringLiteral("League Phase 2")},
        {QStringLiteral(R"("group a")"), QStringLiteral("group a")},
        {QStringLiteral(R"("English Premier League 2025-26")"), QStringLiteral("积分榜")},
        {QStringLiteral(R"("")"), QStringLiteral("积分榜")},
        {QStringLiteral("null"), QStringLiteral("积分榜")},
        {QString(), QStringLiteral("积分榜")},
    };
    for (const auto& c : cases) {
        const QList<StandingGroup> groups =
            parsed(document({child(c.nameJson, {{QStringLiteral("1"), QStringLiteral("1")}})}));
        ASSERT_EQ(groups.size(), 1) << c.nameJson.toStdString();
        EXPECT_EQ(groups[0].title, c.title) << c.nameJson.toStdString();
    }
}

TEST_F(StandingsClientTest, PositionsCountEverySkippedChildAndEntry)
{
    const QByteArray body = document({
        child(QStringLiteral(R"("Group A")"), {{QStringLiteral("a"), QStringLiteral("1")}}),
        QStringLiteral(R"({"name":"Group B"})"), // no standings: skipped, i still counts
        QStringLiteral(R"({"name":"Group C","standings":{"entries":[]}})"), // no entries
        QStringLiteral(R"({"name":"Group D","standings":{"entries":[
            {"team":{"id":"x"}},
            {"stats":[]},
            {"team":{"displayName":"No Id FC","shortDisplayName":"NoId","logos":[]}},
            {"team":{"id":"y","displayName":"Y","logos":[{"alt":"no href"},{"href":"second"}]},"stats":[{"name":"rank"}]}
        ]}})"),
    });
    const QList<StandingGroup> groups = parsed(body);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].id, QStringLiteral("eng.1-0-A组"));
    EXPECT_EQ(groups[1].id, QStringLiteral("eng.1-3-D组"));
    ASSERT_EQ(groups[1].rows.size(), 2);
    // Entries 0 and 1 were passed over; the built id and fallback rank use positions 2 and 3.
    EXPECT_EQ(groups[1].rows[0].id, QStringLiteral("eng.1-3-2-No Id FC"));
    EXPECT_EQ(groups[1].rows[0].rank, 3);
    EXPECT_EQ(groups[1].rows[0].teamShort, QStringLiteral("NoId"));
    EXPECT_FALSE(groups[1].rows[0].logo.has_value());
    EXPECT_EQ(groups[1].rows[0].goalDiff, QStringLiteral("0"));
    EXPECT_EQ(groups[1].rows[0].points, 0);
    EXPECT_EQ(groups[1].rows[1].id, QStringLiteral("y"));
    EXPECT_EQ(groups[1].rows[1].rank, 4);
    EXPECT_EQ(groups[1].rows[1].teamShort, QStringLiteral("Y"));
    EXPECT_FALSE(groups[1].rows[1].logo.has_value()); // only the first logo is looked at
}

TEST_F(StandingsClientTest, RanksTruncateFallBackAndSortStably)
{
    // rank per club: 3, 2.9 -> 2, 0 -> position, missing, 1e300 -> position, 1, then 2 again
    const QByteArray body = document({child(QString(), {
                                                           {QStringLiteral("a"), QStringLiteral("3")},
                                                           {QStringLiteral("b"), QStringLiteral("2.9")},
                                                           {QStringLiteral("c"), QStringLiteral("0")},
                                                           {QStringLiteral("d"), QStringLiteral("-")},
                                                           {QStringLiteral("e"), QStringLiteral("1e300")},
                                                           {QStringLiteral("f"), QStringLiteral("1")},
                                                           {QStringLiteral("g"), QStringLiteral("2")},
                                                           {QStringLiteral("h"), QStringLiteral("null")},
                                                       })});
    const QList<StandingGroup> groups = parsed(body);
    ASSERT_EQ(groups.size(), 1);
    QStringList order;
    QList<qint64> ranks;
    for (const StandingRow& row : groups[0].rows) {
        order.append(row.id);
        ranks.append(row.rank);
    }
    // c: 3, d: 4, e: 5, h: 8; equal ranks keep document order (a before c, b before g).
    EXPECT_EQ(order, QStringList({"f", "b", "g", "a", "c", "d", "e", "h"}));
    EXPECT_EQ(ranks, QList<qint64>({1, 2, 2, 3, 3, 4, 5, 8}));
}

TEST_F(StandingsClientTest, NumbersTruncateAndFirstStatOfANameCounts)
{
    const QList<StandingGroup> groups = parsed(QByteArray(R"({"children":[{"standings":{"entries":[
        {"team":{"id":"1","displayName":"One"},"stats":[
            {"name":"points","value":-3.7},
            {"name":"points","value":99},
            {"name":"wins","value":null},
            {"name":"losses","value":1e300},
            {"displayValue":"no name","value":7},
            {"name":"pointDifferential","value":5},
            {"name":"gamesPlayed","value":38.99,"displayValue":"38"}
        ]},
        {"team":{"id":"1","displayName":"One again"}}
    ]}}]})"));
    ASSERT_EQ(groups.size(), 1);
    const StandingRow& row = groups[0].rows[0];
    EXPECT_EQ(row.points, -3);
    EXPECT_EQ(row.wins, 0);
    EXPECT_EQ(row.losses, 0);
    EXPECT_EQ(row.played, 38);
    EXPECT_EQ(row.goalDiff, QStringLiteral("0")); // the stat has no display text
    EXPECT_EQ(groups[0].rows.size(), 2);          // rows are never de-duplicated
}

TEST_F(StandingsClientTest, DocumentsOfTheWrongShapeFailWhole)
{
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {R"({})", true},
        {R"({"children":[]})", true},
        {R"({"children":null,"seasons":"ignored"})", true},
        {R"({"children":[{"standings":{"entries":[{"team":{"id":364,"displayName":"X"}}]}}]})", false},
        {R"({"children":[{"standings":{"entries":[{"team":{"displayName":"X"},"stats":[{"name":"points","value":"84"}]}]}}]})",
         false},
        {R"({"children":[{"name":5}]})", false},
        {R"({"children":[null]})", false},
        {R"({"children":{}})", false},
        {R"([])", false},
        {"", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        const Result<QList<StandingGroup>> result =
            StandingsClient::parse(QByteArray(c.body), QStringLiteral("eng.1"));
        EXPECT_EQ(result.ok(), c.ok) << c.body;
        if (result.ok())
            EXPECT_TRUE(result.value().isEmpty()) << c.body;
        else
            EXPECT_EQ(result.error().kind, FetchError::Kind::badPayload) << c.body;
    }
}

TEST_F(StandingsClientTest, FailuresOfTheRequest)
{
    server.route(eng1Path, Response::withStatus(404));
    const StandingsClient client;
    const auto notFound = await(client.fetch(QStringLiteral("eng.1"), 2024));
    ASSERT_TRUE(notFound && !notFound->ok());
    EXPECT_EQ(notFound->error().kind, FetchError::Kind::http);
    EXPECT_EQ(notFound->error().status, 404);
    EXPECT_EQ(notFound->error().description(), QStringLiteral("请求失败（HTTP 404）"));

    // A league id that is not one path segment never reaches the network.
    for (const QString& league : {QStringLiteral("../eng.1"), QStringLiteral("eng.1?x=1"), QString()}) {
        const auto bad = await(client.fetch(league, 2024));
        ASSERT_TRUE(bad && !bad->ok());
        EXPECT_EQ(bad->error().kind, FetchError::Kind::badURL) << league.toStdString();
    }
    EXPECT_EQ(server.requests().size(), 1);

    // Cancelled before it starts: nothing is sent.
    const CancelToken cancel = CancelToken::create();
    cancel.cancel();
    const auto cancelled = await(client.fetch(QStringLiteral("eng.1"), 2024, cancel));
    ASSERT_TRUE(cancelled && !cancelled->ok());
    EXPECT_EQ(cancelled->error().kind, FetchError::Kind::transport);
    EXPECT_EQ(server.requests().size(), 1);
}
