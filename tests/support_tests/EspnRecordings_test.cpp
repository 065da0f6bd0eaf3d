#include "fake-espn/EspnRecordings.h"
#include "fake-espn/FakeEspnServer.h"
#include "support/Fixtures.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Request = FakeEspnServer::Request;

Request get(const QString& pathAndQuery)
{
    Request request;
    request.method = "GET";
    const qsizetype mark = pathAndQuery.indexOf(QLatin1Char('?'));
    request.path = pathAndQuery.left(mark);
    if (mark >= 0) {
        for (const auto& [name, value] : QUrlQuery(pathAndQuery.mid(mark + 1)).queryItems(QUrl::FullyDecoded))
            request.query.append({name, value});
    }
    return request;
}

class EspnRecordingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        recordings = EspnRecordings::load(Fixtures::espnDir(), &error);
        ASSERT_TRUE(recordings.has_value()) << error.toStdString();
    }
    static void TearDownTestSuite() { recordings.reset(); }

    static QJsonArray events(const QString& pathAndQuery)
    {
        const FakeEspnServer::Response response = recordings->answer(get(pathAndQuery));
        EXPECT_EQ(response.status, 200) << pathAndQuery.toStdString();
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        EXPECT_TRUE(document.object().value("events").isArray()) << pathAndQuery.toStdString();
        return document.object().value("events").toArray();
    }

    static QStringList ids(const QJsonArray& events)
    {
        QStringList ids;
        for (const QJsonValue event : events)
            ids.append(event.toObject().value("id").toString());
        return ids;
    }

    // The knock-outs recorded on 2 July, alone: 10 results, then 22 scheduled matches, 11 of them
    // with lines.
    static std::optional<EspnRecordings> knockoutsOfTheSecondOfJuly(QTemporaryDir& folder)
    {
        const QString name = "fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json";
        if (!folder.isValid() || !QDir(folder.path()).mkdir("scoreboard") ||
            !QFile::copy(Fixtures::path("scoreboard/" + name), folder.filePath("scoreboard/" + name)))
            return std::nullopt;
        return EspnRecordings::load(folder.path());
    }

    static inline std::optional<EspnRecordings> recordings;
};

const QString scoreboard = QStringLiteral("/apis/site/v2/sports/soccer/%1/scoreboard?%2");

TEST_F(EspnRecordingsTest, ScoreboardServesTheEventsOfTheMonthOrUtcDay)
{
    struct Case {
        const char* league;
        const char* query;
        QStringList ids; // in kick-off order
    };
    const Case cases[] = {
        // Liga MX lives only in the multi-league recording; its events straddle the UTC midnight.
        {"mex.1", "dates=20260321&limit=300", {"401840916"}},
        {"mex.1", "dates=20260322&limit=300", {"401840918", "401840919", "401840920"}},
        {"mex.1", "dates=202603&limit=300", {"401840916", "401840918", "401840919", "401840920"}},
        {"mex.1", "dates=202603&limit=1", {"401840916"}},
        {"mex.1", "dates=202603&limit=0", {}},
        {"mex.1", "dates=202604&limit=300", {}},
        {"mex.1", "dates=20260320-20260321", {"401840916"}},
        // eng.1 merges its own recording with its part of the multi-league one.
        {"eng.1", "dates=20250524&limit=300", {}},
        {"eng.1", "dates=202603&limit=300", {"740898", "740902", "740905", "740899", "740900"}},
        {"fifa.world",
         "dates=20260628-20260630",
         {"760486", "760487", "760489", "760488", "760490", "760492"}},
        {"por.1", "dates=202603&limit=300", {}},
    };
    for (const Case& c : cases) {
        const QJsonArray served = events(scoreboard.arg(c.league, c.query));
        QStringList got = ids(served);
        // Same kick-off: order among them is not promised.
        if (QString(c.league) == "eng.1") {
            got.sort();
            QStringList want = c.ids;
            want.sort();
            EXPECT_EQ(got, want) << c.league << " " << c.query;
        } else {
            EXPECT_EQ(got, c.ids) << c.league << " " << c.query;
        }
    }
    EXPECT_EQ(events(scoreboard.arg("eng.1", "dates=20250525&limit=300")).size(), 10);
    EXPECT_EQ(events(scoreboard.arg("usa.1", "limit=300")).size(), 22);
}

TEST_F(EspnRecordingsTest, ScoreboardKeepsOneCopyPerEventFromTheLatestRecording)
{
    const QJsonArray july = events(scoreboard.arg("fifa.world", "dates=202607&limit=300"));
    const QStringList served = ids(july);
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(QSet<QString>(served.begin(), served.end()).size(), served.size());
    QString previous;
    for (const QJsonValue event : july) {
        const QString date = event.toObject().value("date").toString();
        EXPECT_LE(previous, date);
        previous = date;
        // The final was recorded at half-time and again when complete; the later file wins.
        if (event.toObject().value("id").toString() == "760517") {
            const QJsonObject status = event.toObject()["competitions"][0]["status"].toObject();
            EXPECT_EQ(status["type"]["name"].toString(), "STATUS_FINAL_AET");
        }
    }
    EXPECT_TRUE(served.contains("760517"));
}

TEST_F(EspnRecordingsTest, KickoffsCanBeMovedNextToTheClock)
{
    // The knock-outs recorded before the round of 32 ended, alone: 11 scheduled matches with lines.
    QTemporaryDir folder;
    std::optional<EspnRecordings> knockouts = knockoutsOfTheSecondOfJuly(folder);
    ASSERT_TRUE(knockouts.has_value());
    const auto served = [&](EspnRecordings& from, const QString& league, const QString& query) {
        const QJsonDocument document =
            QJsonDocument::fromJson(from.answer(get(scoreboard.arg(league, query))).body);
        return document.object().value("events").toArray();
    };
    const QJsonArray recorded = served(*knockouts, "fifa.world", "dates=20260601-20260731&limit=300");

    knockouts->setKickoffsNear([] { return QDateTime(QDate(2026, 12, 17), QTime(4, 21, 40), Qt::UTC); });
    // Picked by the moved kick-offs (13 December to 3 January); the recorded month is empty now.
    const QJsonArray moved = served(*knockouts, "fifa.world", "dates=20261201-20270131&limit=300");
    EXPECT_EQ(ids(moved), ids(recorded));
    EXPECT_TRUE(served(*knockouts, "fifa.world", "dates=202607&limit=300").isEmpty());
    // The first scheduled match (Spain against Austria, 2 July 19:00) now kicks off at 06:00,
    // the gaps between matches stay, and every date of an event moves alike.
    const qint64 shift = QDateTime(QDate(2026, 7, 2), QTime(19, 0), Qt::UTC)
                             .secsTo(QDateTime(QDate(2026, 12, 17), QTime(6, 0), Qt::UTC));
    ASSERT_EQ(moved.size(), recorded.size());
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const QJsonObject before = recorded.at(i).toObject();
        const QJsonObject after = moved.at(i).toObject();
        const auto date = [](const QJsonValue& v) {
            return QDateTime::fromString(v.toString(), "yyyy-MM-dd'T'HH:mm'Z'").toSecsSinceEpoch();
        };
        EXPECT_EQ(date(after["date"]), date(before["date"]) + shift)
            << before["date"].toString().toStdString();
        EXPECT_EQ(date(after["competitions"][0]["date"]), date(before["competitions"][0]["date"]) + shift);
        EXPECT_EQ(date(after["competitions"][0]["startDate"]),
                  date(before["competitions"][0]["startDate"]) + shift);
        // Nothing else changes.
        QJsonObject rest = after;
        rest.insert("date", before["date"]);
        QJsonArray competitions = rest["competitions"].toArray();
        QJsonObject competition = competitions.at(0).toObject();
        competition.insert("date", before["competitions"][0]["date"]);
        competition.insert("startDate", before["competitions"][0]["startDate"]);
        competitions.replace(0, competition);
        rest.insert("competitions", competitions);
        EXPECT_EQ(rest, before);
        if (after["id"].toString() == "760497") {
            EXPECT_EQ(after["date"].toString(), "2026-12-17T06:00Z");
        }
    }

    // Leagues without scheduled matches stay as recorded: the World Cup keeps its results in the
    // months the widget asks a tournament for.
    EspnRecordings all = *recordings;
    const QJsonArray worldCup = served(all, "fifa.world", "dates=202607&limit=300");
    const QJsonArray premierLeague = served(all, "eng.1", "dates=202505&limit=300");
    ASSERT_FALSE(worldCup.isEmpty());
    ASSERT_EQ(premierLeague.size(), 10);
    all.setKickoffsNear([] { return QDateTime(QDate(2026, 12, 17), QTime(23, 59), Qt::UTC); });
    EXPECT_EQ(served(all, "fifa.world", "dates=202607&limit=300"), worldCup);
    EXPECT_EQ(served(all, "eng.1", "dates=202505&limit=300"), premierLeague);
    EXPECT_TRUE(served(all, "eng.1", "dates=20261218&limit=300").isEmpty());

    // Off again: as recorded.
    knockouts->setKickoffsNear({});
    EXPECT_EQ(served(*knockouts, "fifa.world", "dates=20260601-20260731&limit=300"), recorded);
}

TEST_F(EspnRecordingsTest, MovedKickoffsAreFoundInTheMonthsAndDaysAroundAnyClock)
{
    // The knock-outs recorded on 2 July: the first scheduled match (760497) on 2 July 19:00, the
    // last (760517) on 19 July 19:00.
    QTemporaryDir folder;
    std::optional<EspnRecordings> knockouts = knockoutsOfTheSecondOfJuly(folder);
    ASSERT_TRUE(knockouts.has_value());
    const auto served = [&](const QString& dates) {
        const FakeEspnServer::Response response =
            knockouts->answer(get(scoreboard.arg("fifa.world", "limit=300&dates=" + dates)));
        EXPECT_EQ(response.status, 200) << dates.toStdString();
        return QJsonDocument::fromJson(response.body).object().value("events").toArray();
    };
    const auto kickoff = [](const QJsonValue& event) {
        QDateTime date = QDateTime::fromString(event["date"].toString(), "yyyy-MM-dd'T'HH:mm'Z'");
        date.setTimeSpec(Qt::UTC);
        return date;
    };
    const auto stateOf = [](const QJsonValue& event) { return event["status"]["type"]["state"].toString(); };

    struct Case {
        QDateTime now;
        QDateTime first; // where the first scheduled match moves
    };
    const Case cases[] = {
        // Far from the recordings, in the middle of a month.
        {QDateTime(QDate(2026, 12, 17), QTime(12, 34), Qt::UTC),
         QDateTime(QDate(2026, 12, 17), QTime(14, 0), Qt::UTC)},
        {QDateTime(QDate(2028, 3, 9), QTime(7, 5), Qt::UTC),
         QDateTime(QDate(2028, 3, 9), QTime(9, 0), Qt::UTC)},
        // The results fall in one month, the scheduled matches in the next.
        {QDateTime(QDate(2027, 1, 31), QTime(22, 59), Qt::UTC),
         QDateTime(QDate(2027, 2, 1), QTime(0, 0), Qt::UTC)},
        // Before the recordings.
        {QDateTime(QDate(2025, 5, 20), QTime(0, 0), Qt::UTC),
         QDateTime(QDate(2025, 5, 20), QTime(2, 0), Qt::UTC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        knockouts->setKickoffsNear([now = c.now] { return now; });
        const QString month = c.now.toString("yyyyMM");
        const QString previousMonth = c.now.addMonths(-1).toString("yyyyMM");
        const QString nextMonth = c.now.addMonths(1).toString("yyyyMM");

        // The day of the first scheduled match holds it, with its lines.
        const QJsonArray day = served(c.first.toString("yyyyMMdd"));
        ASSERT_FALSE(day.isEmpty());
        QJsonObject first;
        for (const QJsonValue event : day) {
            if (event["id"].toString() == "760497")
                first = event.toObject();
        }
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(kickoff(first), c.first);
        EXPECT_EQ(stateOf(first), "pre");
        EXPECT_FALSE(first["competitions"][0]["odds"].toArray().isEmpty());

        // The three months the widget asks for around the clock hold every match once: the
        // results before the clock, the scheduled matches after it.
        QStringList all;
        for (const QString& asked : {previousMonth, month, nextMonth}) {
            for (const QJsonValue event : served(asked)) {
                EXPECT_EQ(kickoff(event).toString("yyyyMM"), asked);
                EXPECT_EQ(stateOf(event) == "post", kickoff(event) < c.now)
                    << event["id"].toString().toStdString();
                all.append(event["id"].toString());
            }
        }
        EXPECT_EQ(all.size(), 32);
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 32);
        // The last result kicked off 19 hours before the first scheduled match.
        const QJsonArray results = served(c.first.addSecs(-(19 * 3600)).toString("yyyyMMdd"));
        ASSERT_FALSE(results.isEmpty());
        EXPECT_EQ(results.last()["id"].toString(), "760494");
        // Where they were recorded nothing is left.
        if (month != "202606" && month != "202607") {
            EXPECT_TRUE(served("202606").isEmpty());
            EXPECT_TRUE(served("202607").isEmpty());
        }
    }
}

TEST_F(EspnRecordingsTest, MalformedDatesAreRejected)
{
    for (const char* dates : {"2026-03", "202613", "20260230", "2026", "", "20260301-2026"}) {
        const FakeEspnServer::Response response =
            recordings->answer(get(scoreboard.arg("eng.1", QStringLiteral("dates=%1&limit=300").arg(dates))));
        EXPECT_EQ(response.status, 400) << dates;
    }
}

TEST_F(EspnRecordingsTest, DetailPathsServeTheRecordingsOrEmptyDocuments)
{
    struct Case {
        const char* request;
        int status;
        QByteArray body; // empty: not compared
    };
    const Case cases[] = {
        {"/apis/v2/sports/soccer/eng.1/standings?season=2025", 200,
         Fixtures::read("standings/eng.1_2024-25_standings_final.json")},
        {"/apis/v2/sports/soccer/uefa.champions/standings", 200,
         Fixtures::read("standings/uefa.champions_2024-25_standings_league-phase.json")},
        {"/apis/v2/sports/soccer/por.1/standings?season=2025", 200, R"({"children":[]})"},
        {"/apis/site/v2/sports/soccer/eng.1/news", 200, Fixtures::read("news/eng.1_2025-06-01_news.json")},
        {"/apis/site/v2/sports/soccer/esp.1/news", 200, R"({"articles":[]})"},
        {"/v2/sports/soccer/leagues/eng.1/seasons/2025/athletes/169532", 200,
         Fixtures::read(
             "athletes/eng.1_2025_athlete-169532_goalkeeper_core-doc_EXTRACTED-from-code-comment.json")},
        {"/v2/sports/soccer/leagues/ita.1/seasons/2023/athletes/169532", 200, {}},
        {"/v2/sports/soccer/leagues/eng.1/seasons/2025/athletes/1", 404, {}},
        {"/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders", 404, {}},
        {"/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/teams/359/statistics", 404, {}},
        {"/apis/site/v2/sports/soccer/eng.1/standings", 404, {}},
        {"/apis/site/v2/sports/soccer/eng.1/teams", 404, {}},
        {"/apis/site/v2/sports/soccer//scoreboard", 404, {}},
        {"/", 404, {}},
    };
    for (const Case& c : cases) {
        const FakeEspnServer::Response response = recordings->answer(get(c.request));
        EXPECT_EQ(response.status, c.status) << c.request;
        if (!c.body.isEmpty()) {
            EXPECT_EQ(response.body, c.body) << c.request;
        }
    }
    Request post = get("/apis/site/v2/sports/soccer/eng.1/news");
    post.method = "POST";
    EXPECT_EQ(recordings->answer(post).status, 405);
}

TEST_F(EspnRecordingsTest, ServedThroughTheServerTheDocumentsArriveWhole)
{
    FakeEspnServer server;
    server.setFallback([](const Request& request) { return recordings->answer(request); });
    QNetworkAccessManager manager;
    const auto fetch = [&](const QString& path) {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl().toString() + path)));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    const QByteArray standings = fetch("/apis/v2/sports/soccer/esp.1/standings?season=2024");
    EXPECT_EQ(standings, Fixtures::read("standings/esp.1_2024-25_standings_final.json"));
    const QJsonObject board =
        QJsonDocument::fromJson(fetch(scoreboard.arg("fifa.world", "dates=202607&limit=300"))).object();
    EXPECT_FALSE(board.value("events").toArray().isEmpty());
}

TEST(EspnRecordingsLoad, FolderWithoutRecordingsOrWithABrokenOneFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(EspnRecordings::load(dir.filePath("absent"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(EspnRecordings::load(dir.path(), &error).has_value());

    ASSERT_TRUE(QDir(dir.path()).mkpath("news"));
    QFile broken(dir.filePath("news/eng.1_x.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"articles\": [");
    broken.close();
    error.clear();
    EXPECT_FALSE(EspnRecordings::load(dir.path(), &error).has_value());
    EXPECT_TRUE(error.contains("eng.1_x.json")) << error.toStdString();
}

} // namespace
