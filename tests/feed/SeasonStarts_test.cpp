#include "StoreSandbox.h"
#include "feed/SeasonStarts.h"
#include "net/Http.h"

#include <QFileInfo>

using namespace Sandbox;
using Server = FakeEspnServer;

namespace {

const QString kPath = QStringLiteral("/apis/site/v2/sports/soccer/%1/scoreboard");

QByteArray firstEvent(const char* date)
{
    return QByteArray(R"({"events":[{"date":")") + date + R"("},{"date":"2030-01-01T00:00Z"}]})";
}

struct Probe {
    Sandbox::Sandbox box;
    std::unique_ptr<SeasonStartStore> store;
    double clock = kNow;

    Probe() { reopen(); }
    void reopen()
    {
        store = std::make_unique<SeasonStartStore>(SeasonStartCache(box.cacheDir()),
                                                   SeasonStartClient::standard(), [this] { return clock; });
    }
    QString file() const { return box.cacheDir() + QStringLiteral("/SeasonStarts.json"); }
};

SeasonStartRequest request(const QString& league, int year, QList<int> months)
{
    return SeasonStartRequest{league, year, std::move(months)};
}

} // namespace

TEST(SeasonStartClient, ParseTakesTheFirstEventsDateOfAWholeValidDocument)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<double> expected;
    };
    const QList<Case> cases{
        {"first event", firstEvent("2025-09-13T14:00Z"), 1757772000},
        {"no events key", R"({})", std::nullopt},
        {"null events", R"({"events":null})", std::nullopt},
        {"empty events", R"({"events":[]})", std::nullopt},
        {"first event without a date", R"({"events":[{},{"date":"2025-09-13T14:00Z"}]})", std::nullopt},
        {"a date that does not parse", R"({"events":[{"date":"13 Sep 2025"}]})", std::nullopt},
        {"events not a list", R"({"events":{}})", std::nullopt},
        {"a null event", R"({"events":[{"date":"2025-09-13T14:00Z"},null]})", std::nullopt},
        {"a later date of the wrong type", R"({"events":[{"date":"2025-09-13T14:00Z"},{"date":5}]})",
         std::nullopt},
        {"not an object", R"([])", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeasonStartClient::parse(c.body), c.expected);
    }
}

TEST(SeasonStartStore, WalksTheMonthsUntilOneGivesADateAndSendsTheProbeRequest)
{
    Probe probe;
    Server& server = probe.box.server;
    server.route(kPath.arg("eng.1") + "?dates=202508&limit=1", Server::Response::json(R"({"events":[]})"));
    server.route(kPath.arg("eng.1") + "?dates=202509&limit=1",
                 Server::Response::json(firstEvent("2025-09-13T14:00Z")));
    server.route(kPath.arg("eng.1") + "?dates=202510&limit=1",
                 Server::Response::json(firstEvent("2025-10-01T14:00Z")));
    // A date that does not parse is no date: the next month is asked.
    server.route(kPath.arg("esp.1") + "?dates=202508&limit=1", Server::Response::json(firstEvent("soon")));
    server.route(kPath.arg("esp.1") + "?dates=202509&limit=1", Server::Response::withStatus(500));
    server.route(kPath.arg("esp.1") + "?dates=202510&limit=1", Server::Response::resetConnection());

    const QMap<QString, double> dates =
        QCoro::waitFor(probe.store->ensure({request("eng.1", 2025, {8, 9, 10}),
                                            request("esp.1", 2025, {8, 9, 10}), request("ita.1", 2025, {})}));
    EXPECT_EQ(dates, (QMap<QString, double>{{"eng.1-2025", 1757772000}}));
    EXPECT_FALSE(probe.store->isFetching());

    QStringList asked;
    for (const Server::Request& r : server.requests()) {
        asked << r.path + "?" + r.queryValue("dates");
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.query.size(), 2);
        EXPECT_EQ(r.queryValue("limit"), "1");
        EXPECT_EQ(r.header("User-Agent"), Http::userAgent());
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_NE(r.header("Accept-Language"), Http::kAcceptLanguage);
    }
    asked.sort();
    asked.removeDuplicates(); // a reset connection may be retried once by the client
    EXPECT_EQ(asked, (QStringList{kPath.arg("eng.1") + "?202508", kPath.arg("eng.1") + "?202509",
                                  kPath.arg("esp.1") + "?202508", kPath.arg("esp.1") + "?202509",
                                  kPath.arg("esp.1") + "?202510"}));

    const std::optional<QMap<QString, SeasonStartRecord>> stored =
        SeasonStartCache(probe.box.cacheDir()).load();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->contains("eng.1-2025"));
    EXPECT_EQ(stored->value("eng.1-2025").leagueID, "eng.1");
    EXPECT_EQ(stored->value("eng.1-2025").seasonYear, 2025);
    EXPECT_EQ(stored->value("eng.1-2025").startDate, 1757772000);
    EXPECT_EQ(stored->value("eng.1-2025").fetchedAt, kNow);
}

TEST(SeasonStartStore, ProbesInBatchesOfFourAndWritesTheFileOnceAtTheEnd)
{
    Probe probe;
    Server& server = probe.box.server;
    server.setFallback(
        [](const Server::Request&) { return Server::Response::held(firstEvent("2025-08-16T14:00Z")); });
    QList<SeasonStartRequest> requests;
    for (int i = 1; i <= 9; ++i)
        requests << request(QStringLiteral("league%1").arg(i), 2025, {8});
    bool done = false;
    ClientTraffic traffic;
    auto task = probe.store->ensure(requests);
    task.then([&](const QMap<QString, double>&) { done = true; });

    for (const int batch : {4, 4, 1}) {
        SCOPED_TRACE(batch);
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == batch; }, kPatience));
        const int made = traffic.made();
        // Until every probe of the batch ended, no other starts.
        for (int released = 0; released < batch - 1; ++released) {
            const int answered = traffic.answered();
            server.releaseOne(server.requests().at(server.requests().size() - batch + released).path);
            // The answer is in and decoded, and the probe it belongs to has ended.
            ASSERT_TRUE(waitUntil([&] { return traffic.answered() == answered + 1; }, kPatience));
            settleOffMain();
            EXPECT_EQ(traffic.made(), made);
            EXPECT_EQ(server.heldCount(), batch - released - 1);
        }
        EXPECT_EQ(server.openNow(), 1);
        EXPECT_FALSE(QFile::exists(probe.file())) << "written before the last batch";
        server.releaseHeld();
    }
    ASSERT_TRUE(waitUntil([&] { return done; }, kPatience));
    EXPECT_EQ(server.requests().size(), 9);
    EXPECT_EQ(server.peakOpen(), 4);
    EXPECT_EQ(probe.store->allDates().size(), 9);
    const std::optional<QMap<QString, SeasonStartRecord>> stored =
        SeasonStartCache(probe.box.cacheDir()).load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keys(), probe.store->allDates().keys());
}

TEST(SeasonStartStore, FoundSeasonsAreNeverProbedAgainMissingOnesAlways)
{
    Probe probe;
    Server& server = probe.box.server;
    server.route(kPath.arg("eng.1"), Server::Response::json(firstEvent("2025-08-16T14:00Z")));
    server.route(kPath.arg("esp.1"), Server::Response::json(R"({"events":[]})"));
    const QList<SeasonStartRequest> requests{request("eng.1", 2025, {8, 9}), request("esp.1", 2025, {8, 9})};
    QCoro::waitFor(probe.store->ensure(requests));
    EXPECT_EQ(server.requests().size(), 3);
    const QByteArray written = FileBytes::read(probe.file());
    const QDateTime writtenAt = QFileInfo(probe.file()).lastModified();

    // After a restart too: the found season costs nothing, the missing one all its months again.
    probe.reopen();
    server.resetStats();
    const QMap<QString, double> dates = QCoro::waitFor(probe.store->ensure(requests));
    EXPECT_EQ(dates.keys(), QStringList{"eng.1-2025"});
    QStringList asked;
    for (const Server::Request& r : server.requests())
        asked << r.path + "?" + r.queryValue("dates");
    EXPECT_EQ(asked, (QStringList{kPath.arg("esp.1") + "?202508", kPath.arg("esp.1") + "?202509"}));
    EXPECT_EQ(FileBytes::read(probe.file()), written);
    EXPECT_EQ(QFileInfo(probe.file()).lastModified(), writtenAt);

    // Every request known: no request, no write, and records of other seasons stay.
    server.resetStats();
    QCoro::waitFor(probe.store->ensure({request("eng.1", 2025, {8, 9})}));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(FileBytes::read(probe.file()), written);
}

TEST(SeasonStartStore, AFileWithOneBadRecordCountsAsEmptyAndIsReplaced)
{
    struct Case {
        const char* name;
        QByteArray file;
    };
    const QList<Case> cases{
        {"season year as text",
         R"({"old.1-2024":{"leagueID":"old.1","seasonYear":2024,"startDate":1,"fetchedAt":1},)"
         R"("bad.1-2024":{"leagueID":"bad.1","seasonYear":"2024","startDate":1,"fetchedAt":1}})"},
        {"missing fetchedAt", R"({"old.1-2024":{"leagueID":"old.1","seasonYear":2024,"startDate":1}})"},
        {"not an object", R"([1])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        FileBytes::write(probe.file(), c.file);
        probe.reopen();
        EXPECT_TRUE(probe.store->allDates().isEmpty());
        probe.box.server.route(kPath.arg("eng.1"), Server::Response::json(firstEvent("2025-08-16T14:00Z")));
        QCoro::waitFor(probe.store->ensure({request("eng.1", 2025, {8})}));
        const std::optional<QMap<QString, SeasonStartRecord>> stored =
            SeasonStartCache(probe.box.cacheDir()).load();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->keys(), QStringList{"eng.1-2025"});
    }

    SCOPED_TRACE("a good file is read and kept whole");
    Probe probe;
    FileBytes::write(probe.file(),
                     R"({"old.1-2024":{"leagueID":"x","seasonYear":1,"startDate":5.5,"fetchedAt":1}})");
    probe.reopen();
    EXPECT_EQ(probe.store->allDates(), (QMap<QString, double>{{"old.1-2024", 5.5}}));
    probe.box.server.route(kPath.arg("eng.1"), Server::Response::json(firstEvent("2025-08-16T14:00Z")));
    QCoro::waitFor(probe.store->ensure({request("eng.1", 2025, {8})}));
    EXPECT_EQ(SeasonStartCache(probe.box.cacheDir()).load()->keys(),
              (QStringList{"eng.1-2025", "old.1-2024"}));
}

TEST(SeasonStartStore, ACallDuringAProbeReturnsTheKnownDatesAtOnce)
{
    Probe probe;
    Server& server = probe.box.server;
    FileBytes::write(probe.file(),
                     R"({"old.1-2024":{"leagueID":"old.1","seasonYear":2024,"startDate":7,"fetchedAt":1}})");
    probe.reopen();
    server.setFallback([](const Server::Request&) { return Server::Response::held(R"({"events":[]})"); });
    auto running = probe.store->ensure({request("eng.1", 2025, {8})});
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }, kPatience));
    EXPECT_TRUE(probe.store->isFetching());

    auto second = probe.store->ensure({request("esp.1", 2025, {8})});
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(QCoro::waitFor(second), (QMap<QString, double>{{"old.1-2024", 7}}));
    EXPECT_EQ(server.requests().size(), 1);

    server.releaseHeld();
    QCoro::waitFor(running);
    EXPECT_FALSE(probe.store->isFetching());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(SeasonStartStore, AStoreDestroyedDuringAProbeIsNotTouched)
{
    Probe probe;
    probe.box.server.setFallback(
        [](const Server::Request&) { return Server::Response::held(firstEvent("2025-08-16T14:00Z")); });
    auto running = probe.store->ensure({request("eng.1", 2025, {8})});
    ASSERT_TRUE(waitUntil([&] { return probe.box.server.heldCount() == 1; }, kPatience));
    probe.store.reset();
    probe.box.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return running.isReady(); }, kPatience));
    EXPECT_FALSE(QFile::exists(probe.file()));
}
