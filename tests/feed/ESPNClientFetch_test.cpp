// Fetching scoreboards from the fake ESPN server: the request that goes out, the answers
// that come back, and the UTC day of a live poll.
#include "fake-espn/FakeEspnServer.h"
#include "feed/ESPNClient.h"
#include "model/LocalCalendar.h"
#include "net/Http.h"
#include "net/ServiceAddress.h"
#include "net/TestHooks.h"
#include "support/EnvironmentOverride.h"
#include "support/Fixtures.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QThread>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Response = FakeEspnServer::Response;
using Fetched = Result<QList<Match>>;

// Routes are registered either for this path alone, which answers whatever the query is, or for
// the path with its exact query.
const QString kPath = u"/apis/site/v2/sports/soccer/eng.1/scoreboard"_s;

// Waits for the task, noting the thread the caller resumed on.
Fetched wait(QCoro::Task<Fetched> task, QThread** resumedOn = nullptr)
{
    // The thread must be read inside a coroutine, right after co_await, because that is where a
    // caller's code would go on. The task and the pointer are parameters, so they are held in the
    // coroutine's own frame. The optional is filled by co_return in every finished run, which
    // makes the dereference below valid.
    auto run = [](QCoro::Task<Fetched> t, QThread** thread) -> QCoro::Task<std::optional<Fetched>> {
        Fetched result = co_await std::move(t);
        if (thread)
            *thread = QThread::currentThread();
        co_return result;
    };
    return *QCoro::waitFor(run(std::move(task), resumedOn));
}

// Sets the process zone (and the calendar's) for one scope.
class ZoneOverride {
public:
    // Built in place inside an optional so that the destructor can end the override at a chosen
    // moment.
    explicit ZoneOverride(const QByteArray& zone) : m_tz(std::in_place, "TZ", zone)
    {
        // Changing TZ does not reach the C library's zone data until tzset() reads it again. The
        // calendar keeps its own zone and has to be told separately.
        tzset();
        LocalCalendar::setTimeZone(QTimeZone(zone));
    }
    ~ZoneOverride()
    {
        // The order matters: TZ must have its old value back before tzset() reads it. Left to the
        // normal destruction of members, the override would end only after this body, and the C
        // library would keep the test's zone.
        m_tz.reset();
        tzset();
        LocalCalendar::setTimeZone(std::nullopt);
    }

private:
    std::optional<EnvironmentOverride> m_tz;
};

// googletest builds a new fixture for each test, so routes, recorded requests and counts do not
// carry over from one to the next.
class ESPNClientFetch : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
    // server that is not listening.
    void SetUp() override { ASSERT_TRUE(server.isListening()) << server.errorString().toStdString(); }
    // The observers installed below capture local variables by reference. One left in place would
    // write to a dead stack frame as soon as a later test sent a request.
    void TearDown() override { Http::setRequestObserver(nullptr); }

    ESPNClient client() const
    {
        // Built like a real service root, without a slash at the end. The league id and
        // "/scoreboard" are added by the fetch, which gives kPath for eng.1.
        return ESPNClient{server.baseUrl().toString() + u"/apis/site/v2/sports/soccer"_s, Http::userAgent()};
    }

    FakeEspnServer server;
};

TEST_F(ESPNClientFetch, SendsOneGetWithTheScoreboardQueryHeadersAndTimeout)
{
    const QByteArray body = Fixtures::read(u"scoreboard/eng.1_2025-05-25_scoreboard_final-matchday.json"_s);
    // The route includes the query, so the recording is served only for exactly these dates and
    // this limit.
    server.route(kPath + u"?dates=202505&limit=300"_s, Response::json(body));

    std::optional<Http::Request> sent;
    Http::setRequestObserver([&](const Http::Request& request) { sent = request; });
    QThread* resumedOn = nullptr;
    const Fetched result = wait(client().fetch(u"eng.1"_s, u"202505"_s), &resumedOn);

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), ESPNClient::parse(body, u"eng.1"_s).value());
    EXPECT_EQ(result.value().size(), 10);
    // The awaiting code goes on in the thread that started the fetch, so callers need no locking
    // to use the result.
    EXPECT_EQ(resumedOn, QThread::currentThread());

    // What we set on the request: three headers, in order, and the two-minute time-out.
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->rawHeaderList(), (QList<QByteArray>{"User-Agent", "Accept", "Accept-Language"}));
    EXPECT_EQ(sent->transferTimeout(), 120000);

    // What arrived.
    const QList<FakeEspnServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1);
    const FakeEspnServer::Request& request = seen.front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kPath);
    // The raw target is compared as well as the decoded query, which pins the order of the
    // parameters and their spelling on the wire.
    EXPECT_EQ(request.target, kPath.toLatin1() + "?dates=202505&limit=300");
    EXPECT_EQ(request.query,
              (QList<std::pair<QString, QString>>{{u"dates"_s, u"202505"_s}, {u"limit"_s, u"300"_s}}));
    EXPECT_EQ(request.header("User-Agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
              "Version/18.0 Safari/605.1.15");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Accept-Language"), "zh-CN,zh;q=0.9,en;q=0.8");
}

TEST_F(ESPNClientFetch, AnswersBecomeMatchesOrTheRightError)
{
    // When matches is set, only the number of matches is compared. Otherwise kind, status and
    // description must all agree.
    struct Case {
        const char* name;
        Response response;
        std::optional<qsizetype> matches; // success with this many matches
        FetchError::Kind kind;            // otherwise this error
        int status;
        const char* description;
    };
    // The status is judged before the body: the 404 row carries a valid empty list and is still an
    // HTTP error. Inside the 2xx range the body decides, so 204 with no content is a bad payload
    // and 299 with an empty list is a success. Payload errors report status 0.
    const Case cases[] = {
        {"200 with events",
         Response::json(R"({"events":[{"id":"1","date":"x","competitions":[{"competitors":[
            {"team":{"displayName":"A"}},{"team":{"displayName":"B"}}]}]}]})"),
         1,
         {},
         0,
         ""},
        {"204 empty", Response::withStatus(204), std::nullopt, FetchError::Kind::badPayload, 0,
         "数据格式异常"},
        {"299 with no events", Response::withStatus(299, R"({"events":[]})"), 0, {}, 0, ""},
        // A document without events is no scoreboard; only an empty list is an empty month.
        {"200 with {}", Response::json("{}"), std::nullopt, FetchError::Kind::badPayload, 0, "数据格式异常"},
        {"200 not JSON", Response::withStatus(200, "<html>busy</html>"), std::nullopt,
         FetchError::Kind::badPayload, 0, "数据格式异常"},
        {"200 numeric id", Response::json(R"({"events":[{"id":1,"date":"x"}]})"), std::nullopt,
         FetchError::Kind::badPayload, 0, "数据格式异常"},
        {"404", Response::withStatus(404, R"({"events":[]})"), std::nullopt, FetchError::Kind::http, 404,
         "请求失败（HTTP 404）"},
        {"500", Response::withStatus(500, "oops"), std::nullopt, FetchError::Kind::http, 500,
         "请求失败（HTTP 500）"},
        {"304", Response::withStatus(304), std::nullopt, FetchError::Kind::http, 304, "请求失败（HTTP 304）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round puts its answer on the same path in place of the last one.
        server.route(kPath, c.response);
        const Fetched result = wait(client().fetch(u"eng.1"_s, u"202608"_s));
        if (c.matches) {
            ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
            EXPECT_EQ(result.value().size(), *c.matches);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().kind, c.kind);
            EXPECT_EQ(result.error().status, c.status);
            EXPECT_EQ(result.error().description(), QString::fromUtf8(c.description));
        }
    }

    // A broken connection is the transport's own error, not one of ours.
    server.route(kPath, Response::resetConnection());
    // No HTTP status arrives when the connection is cut, so the error needs a kind of its own,
    // apart from http and badPayload.
    const Fetched reset = wait(client().fetch(u"eng.1"_s, u"202608"_s));
    ASSERT_FALSE(reset.ok());
    EXPECT_EQ(reset.error().kind, FetchError::Kind::transport);
}

TEST_F(ESPNClientFetch, AnAddressThatCannotBeFormedIsBadUrlAndNothingIsSent)
{
    // The server is ready with a good answer, so a request that slipped through would succeed and
    // fail the checks below.
    server.route(kPath, Response::json(R"({"events":[]})"));
    bool observed = false;
    Http::setRequestObserver([&](const Http::Request&) { observed = true; });

    const QString base = client().base;
    struct Case {
        QString base;
        QString leagueID;
    };
    // Seven rows keep a good base and vary the league id; the last two keep a good id and break
    // the base. The percent sign is refused even where "%2E" would decode to the dot of a real id.
    const Case cases[] = {
        {base, u"eng 1"_s},
        {base, u""_s},
        // Ids that would quietly reach another resource.
        {base, u"eng.1/../news"_s},
        {base, u"eng.1?x=1"_s},
        {base, u"eng.1#x"_s},
        {base, u"eng%2E1"_s},
        {base, u".."_s},
        {u"not a url"_s, u"eng.1"_s},
        {u""_s, u"eng.1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString() + " + " + c.leagueID.toStdString());
        const Fetched result = wait(ESPNClient{c.base, Http::userAgent()}.fetch(c.leagueID, u"202608"_s));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, FetchError::Kind::badURL);
        EXPECT_EQ(result.error().description(), u"接口地址无效"_s);
    }
    // The daily poll applies the same check to the id. The instant itself is fine: it is
    // 2026-03-01 00:00 UTC.
    const Fetched day = wait(client().fetchDay(u"eng 1"_s, 1772323200));
    ASSERT_FALSE(day.ok());
    EXPECT_EQ(day.error().kind, FetchError::Kind::badURL);

    // The observer sees every request as it is made: none was, so no connection can come later.
    EXPECT_FALSE(observed);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(server.peakOpen(), 0);
}

TEST_F(ESPNClientFetch, TheDateParameterIsOneEncodedQueryValue)
{
    server.route(kPath, Response::json(R"({"events":[]})"));
    // Without encoding, this text would end the dates value at 2026 and add a second limit of "1
    // x" before the real one.
    ASSERT_TRUE(wait(client().fetch(u"eng.1"_s, u"2026&limit=1 x"_s)).ok());
    const QList<FakeEspnServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front().query, (QList<std::pair<QString, QString>>{{u"dates"_s, u"2026&limit=1 x"_s},
                                                                      {u"limit"_s, u"300"_s}}));
}

TEST_F(ESPNClientFetch, TheTaskKeepsWhatItNeedsAfterTheCallerLetGo)
{
    server.route(kPath, Response::held(R"({"events":[{"id":"7","date":"x","competitions":[{"competitors":[
        {"team":{"displayName":"A"}},{"team":{"displayName":"B"}}]}]}]})"));
    // The client and both texts are gone before the answer arrives.
    QCoro::Task<Fetched> task = [&] {
        // The client dies when this lambda returns, and the two texts at the end of the return
        // statement, while the task is still waiting. A task that kept references to them would
        // read freed memory when it resumes.
        const ESPNClient temporary = client();
        return temporary.fetch(QString(u"eng.1"_s), QString(u"202608"_s));
    }();
    // Holds the release back until the request is at the server, so the answer cannot come before
    // the lambda's variables are gone.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    const Fetched result = wait(std::move(task));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    ASSERT_EQ(result.value().size(), 1);
    // The league id is not in the reply, so it must come from the task's own copy.
    EXPECT_EQ(result.value().front().leagueID, u"eng.1"_s);
}

TEST_F(ESPNClientFetch, TheStandardClientUsesTheConfiguredSiteApi)
{
    // The variable is set only inside this lambda. The later fetch still reaches the fake server,
    // so standard() reads it at once and keeps the result in base.
    const ESPNClient standard = [&] {
        const EnvironmentOverride site("SCORELARK_SITE_API", server.baseUrl().toString().toLatin1());
        return ESPNClient::standard();
    }();

    EXPECT_EQ(standard.userAgent, Http::userAgent());
    // The path is joined with a slash, so a base ending in one would double it and miss kPath.
    EXPECT_FALSE(standard.base.endsWith(u'/'));
    server.route(kPath, Response::json(R"({"events":[]})"));
    ASSERT_TRUE(wait(standard.fetch(u"eng.1"_s, u"202608"_s)).ok());
    EXPECT_EQ(server.requests(kPath).size(), 1);
}

TEST_F(ESPNClientFetch, ALivePollAsksForTheUtcDay)
{
    server.route(kPath, Response::json(R"({"events":[]})"));
    // 00:30 on 1 March in a zone eight hours ahead is still February in UTC.
    const ZoneOverride zone("Asia/Shanghai");
    struct Case {
        QDateTime instant;
        const char* day;
    };
    const QTimeZone shanghai("Asia/Shanghai");
    // Shanghai is eight hours ahead, so 00:30 on 1 March is 16:30 UTC the day before: 29 February
    // in the leap year 2024, 28 February in 2023. 08:00 is exactly 00:00 UTC, the first instant of
    // the new day.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 1), QTime(0, 30), shanghai), "20240229"},
        {QDateTime(QDate(2023, 3, 1), QTime(0, 30), shanghai), "20230228"},
        {QDateTime(QDate(2024, 3, 1), QTime(8, 0), shanghai), "20240301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        ASSERT_TRUE(c.instant.isValid());
        // Drops the requests recorded in earlier rounds, so that the size check sees just this
        // one.
        server.resetStats();
        ASSERT_TRUE(wait(client().fetchDay(u"eng.1"_s, double(c.instant.toSecsSinceEpoch()))).ok());
        const QList<FakeEspnServer::Request> seen = server.requests();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen.front().queryValue(u"dates"_s), QLatin1String(c.day));
        EXPECT_EQ(seen.front().queryValue(u"limit"_s), u"300"_s);
    }
}

TEST(ESPNClientDay, DayTextIsTheUtcCalendarDay)
{
    struct Case {
        double instant;
        const char* text;
    };
    // Fractions round down, not towards zero: -0.5 belongs to the last day of 1969, and
    // 1709251199.999 stays on 29 February. 253402300799 is the last second of the year 9999.
    // Values that are not finite or lie far beyond the calendar give an empty text.
    const Case cases[] = {
        {0, "19700101"},
        {-0.5, "19691231"},
        {1709251199.999, "20240229"}, // 23:59:59.999 UTC
        {1709251200, "20240301"},
        {1709224200, "20240229"}, // 00:30 on 1 March at UTC+8
        {253402300799, "99991231"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1e300, ""},
    };
    const ZoneOverride zone("Pacific/Kiritimati"); // UTC+14: the local day is always a different one
    for (const Case& c : cases)
        EXPECT_EQ(ESPNClient::dayText(c.instant), QLatin1String(c.text)) << c.instant;
}

} // namespace
