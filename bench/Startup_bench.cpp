// Costs of the widget process on an X server (Xvfb with openbox), each against a baseline in the
// same run, the bare frameless Qt window of the widget's size with a tray icon (for the first
// frame also that window drawing one line of the widget's texts):
// - process start to first painted frame with a small cache (ten competitions, three months), with
//   the cache of a user who follows every competition (39 competitions, 24 months, 40 copies of
//   recorded matches a month, about 37,000) and with an empty cache;
// - resident memory and CPU time after a minute idle with the small and the full-scale cache,
//   against the bare window idle for the same minute (one long iteration each);
// - CPU time of a minute with one live match on screen (full-scale cache), and resident memory
//   over ten such minutes (there only with SCORELARK_BENCH_LONG set; run it on its own:
//   SCORELARK_BENCH_LONG=1 Startup_bench --benchmark_filter=LiveTenMinutes).
// The widget talks to a fake ESPN server on 127.0.0.1 that answers every scoreboard with no
// events (the live day with its one match) and every logo with a small picture, so nothing
// reaches the internet.
#include "BenchSupport.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "model/Catalog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 30000;

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The live match of the live benchmarks: an in-play match of the recordings, moved to eng.1 and to
// half an hour ago.
constexpr const char* kLiveLeague = "eng.1";
const QString kLiveID = QStringLiteral("880000001");

QByteArray logoPicture()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0xc8, 0x10, 0x2e));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fake ESPN server on a thread of its own, since the benchmark thread blocks on processes.
class ServerThread {
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new FakeEspnServer(0);
                m_server->setRecording(false);
                m_server->setFallback([this, logo = logoPicture()](const FakeEspnServer::Request& request) {
                    if (request.path.startsWith(QLatin1String("/logos/"))) {
                        FakeEspnServer::Response picture = FakeEspnServer::Response::json(logo);
                        picture.contentType = "image/png";
                        return picture;
                    }
                    if (!request.path.endsWith(QLatin1String("/scoreboard")))
                        return FakeEspnServer::Response::withStatus(404);
                    // The day of the live match (a day query has eight digits).
                    const bool day = request.queryValue(QStringLiteral("dates")).size() == 8;
                    if (day && request.path.contains(QLatin1String(kLiveLeague))) {
                        const std::shared_ptr<const QByteArray> live = std::atomic_load(&m_live);
                        if (live)
                            return FakeEspnServer::Response::json(*live);
                    }
                    return FakeEspnServer::Response::json(R"({"events":[]})");
                });
                m_base = m_server->baseUrl().toString();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString base() const { return m_base; }
    // The day scoreboard of the live league from now on; empty: no events.
    void setLive(QByteArray scoreboard)
    {
        std::atomic_store(&m_live, scoreboard.isEmpty() ? std::shared_ptr<const QByteArray>()
                                                        : std::make_shared<const QByteArray>(scoreboard));
    }

private:
    QThread m_thread;
    QObject m_context;
    FakeEspnServer* m_server = nullptr;
    QString m_base;
    std::shared_ptr<const QByteArray> m_live;
};

Match cachedMatch(const QString& leagueID, int index, double kickOff, double now)
{
    Match m = BenchSupport::generatedMatch(leagueID, index, index % 20, (index + 7) % 20, kickOff, now);
    if (kickOff >= now && index % 2 == 0) {
        MatchOdds odds;
        odds.provider = QStringLiteral("DraftKings");
        odds.homeML = QStringLiteral("-120");
        odds.drawML = QStringLiteral("+260");
        odds.awayML = QStringLiteral("+310");
        odds.totalLine = QStringLiteral("2.5");
        m.odds = odds;
    }
    return m;
}

// The session every benchmark shares: the X server, the window manager, the fake server and
// the user folders. Made on first use.
class Session {
public:
    static Session* get(std::string& error)
    {
        static std::unique_ptr<Session> session;
        static std::string failure;
        if (!session && failure.empty()) {
            auto made = std::make_unique<Session>();
            if (made->start(failure))
                session = std::move(made);
        }
        error = failure;
        return session.get();
    }

    ~Session()
    {
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    enum class Cache { small, fullScale, live, empty };

    // The environment of the widget with one of the caches.
    QProcessEnvironment environment(Cache cache) const
    {
        QProcessEnvironment env = m_environment;
        env.insert(QStringLiteral("XDG_DATA_HOME"), data(cache).path());
        return env;
    }

    const QTemporaryDir& data(Cache cache) const
    {
        switch (cache) {
        case Cache::small:
            return m_small;
        case Cache::fullScale:
            return m_fullScale;
        case Cache::live:
            return m_live;
        case Cache::empty:
            break;
        }
        return m_empty;
    }

    ServerThread& server() { return m_server; }

    // Month files for ten competitions, three months each, fetched just now.
    void fillSmallCache() const
    {
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const MatchCache cache(cacheFolder(Cache::small));
        const QList<Competition> competitions = Catalog::active(QDate::currentDate().year()).mid(0, 10);
        for (const Competition& competition : competitions) {
            for (const YearMonth& month : Catalog::months(competition, QDate::currentDate().year(), now)) {
                const QDateTime first(QDate(month.year, month.month, 1), QTime(15, 0), QTimeZone::utc());
                QList<Match> matches;
                for (int i = 0; i < 40; ++i)
                    matches << cachedMatch(competition.id, i, double(first.toSecsSinceEpoch()) + i * 64800.0,
                                           now);
                cache.save(CachedMonth{competition.id, month.key(), now, matches});
            }
        }
    }

    // Every competition, 24 months up to this one, 40 recorded matches a month, fetched just now
    // (so the start-up refresh fetches nothing); logos served by the fake server. The live cache
    // adds one eng.1 match in play since half an hour ago.
    void fillFullScaleCaches()
    {
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const QString logos = m_server.base() + QStringLiteral("/logos");
        m_fullScaleMatches = BenchSupport::writeCache(cacheFolder(Cache::fullScale), now, now, logos);
        BenchSupport::writeCache(cacheFolder(Cache::live), now, now, logos);
        const MatchCache live(cacheFolder(Cache::live));
        const QString month = YearMonth::of(now).key();
        std::optional<CachedMonth> file = live.load(QLatin1String(kLiveLeague), month);
        const BenchSupport::RecordedMatches& recorded = BenchSupport::recordedMatches();
        if (file && !recorded.live.isEmpty()) {
            const double kickOff = now - 1800;
            file->matches.append(BenchSupport::copiedMatch(recorded.live.first(), QLatin1String(kLiveLeague),
                                                           kLiveID, kickOff, logos));
            live.save(*file);
            m_server.setLive(BenchSupport::recordedScoreboard(1, kLiveID.toLongLong(), kickOff, 0,
                                                              QStringLiteral("in"), logos));
        }
    }

    qsizetype fullScaleMatches() const { return m_fullScaleMatches; }

private:
    bool start(std::string& error)
    {
        for (const char* needed : {"Xvfb", "openbox", "xprop"}) {
            if (tool(needed).isEmpty()) {
                error = std::string(needed) + " is not installed (scripts/setup installs it)";
                return false;
            }
        }
        m_xvfb.start(tool("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")});
        while (!m_xvfb.canReadLine() && m_xvfb.waitForReadyRead(10000)) {
        }
        if (!m_xvfb.canReadLine()) {
            error = "Xvfb did not start";
            return false;
        }
        const QString display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine()).trimmed();

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=/nonexistent"));
        m_environment.insert(QStringLiteral("SCORELARK_SITE_API"), m_server.base());
        m_environment.insert(QStringLiteral("SCORELARK_CORE_API"), m_server.base());
        m_environment.insert(QStringLiteral("SCORELARK_REPORT_FIRST_FRAME"), QStringLiteral("1"));

        m_openbox.setProcessEnvironment(m_environment);
        m_openbox.start(tool("openbox"), {QStringLiteral("--sm-disable")});
        for (int attempt = 0; attempt < 200; ++attempt) {
            QProcess xprop;
            xprop.setProcessEnvironment(m_environment);
            xprop.start(tool("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished();
            if (xprop.readAllStandardOutput().contains("window id")) {
                fillSmallCache();
                fillFullScaleCaches();
                return true;
            }
            QThread::msleep(50);
        }
        error = "openbox did not start";
        return false;
    }

    ServerThread m_server;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcessEnvironment m_environment;
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QTemporaryDir m_small;
    QTemporaryDir m_fullScale;
    QTemporaryDir m_live;
    QTemporaryDir m_empty;
    qsizetype m_fullScaleMatches = 0;

    QString cacheFolder(Cache cache) const { return data(cache).path() + QStringLiteral("/Scorelark/Cache"); }
};

// A started program that has painted its first frame.
struct Started {
    std::unique_ptr<QProcess> process;
    double seconds = 0;
};

std::optional<Started> startUntilFirstFrame(const QString& program, const QProcessEnvironment& environment,
                                            const QStringList& arguments = {})
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process->start(program, arguments);
    while (process->state() != QProcess::NotRunning) {
        while (process->canReadLine()) {
            if (process->readLine().trimmed() == "first-frame")
                return Started{std::move(process), clock.nsecsElapsed() / 1e9};
        }
        if (clock.elapsed() > kStartTimeoutMs)
            break;
        process->waitForReadyRead(1000);
    }
    return std::nullopt;
}

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString widgetProgram()
{
    return QStringLiteral(SCORELARK_BINARY);
}

QString bareProgram()
{
    return QStringLiteral(BARE_WINDOW_BINARY);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration starts the bare window, the bare window drawing one line of text, and then the
// widget with the given cache, each until its first frame, so all see the same load on the
// machine; the iteration time is the widget's. Counters: the medians and the widget's ratios to
// both windows.
void timeFirstFrames(benchmark::State& state, Session::Cache cache)
{
    std::string error;
    Session* session = Session::get(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> widget;
    std::vector<double> bare;
    std::vector<double> text;
    for (auto _ : state) {
        if (cache == Session::Cache::empty)
            QDir(session->data(cache).path() + QStringLiteral("/Scorelark")).removeRecursively();
        std::optional<Started> baseline = startUntilFirstFrame(bareProgram(), session->environment(cache));
        if (baseline)
            stop(*baseline->process);
        std::optional<Started> withText =
            startUntilFirstFrame(bareProgram(), session->environment(cache), {QStringLiteral("--text")});
        if (withText)
            stop(*withText->process);
        std::optional<Started> started = startUntilFirstFrame(widgetProgram(), session->environment(cache));
        if (!started || !baseline || !withText) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(started->seconds);
        widget.push_back(started->seconds);
        bare.push_back(baseline->seconds);
        text.push_back(withText->seconds);
        stop(*started->process);
    }
    const double w = median(widget);
    const double b = median(bare);
    const double t = median(text);
    state.counters["median_ms"] = w * 1e3;
    state.counters["bare_median_ms"] = b * 1e3;
    state.counters["x_bare"] = b > 0 ? w / b : 0;
    state.counters["text_median_ms"] = t * 1e3;
    state.counters["text_x_bare"] = b > 0 ? t / b : 0;
    state.counters["x_text"] = t > 0 ? w / t : 0;
}

void BM_FirstFrame_SmallCache(benchmark::State& state)
{
    timeFirstFrames(state, Session::Cache::small);
}

void BM_FirstFrame_FullScaleCache(benchmark::State& state)
{
    timeFirstFrames(state, Session::Cache::fullScale);
    std::string error;
    if (Session* session = Session::get(error))
        state.counters["cached_matches"] = double(session->fullScaleMatches());
}

void BM_FirstFrame_EmptyCache(benchmark::State& state)
{
    timeFirstFrames(state, Session::Cache::empty);
}

// Resident set in MiB and CPU seconds (user and system) of a running process.
std::pair<double, double> usage(qint64 pid)
{
    double rss = 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    double cpu = 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command name, which may hold spaces: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            cpu = (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return {rss, cpu};
}

// The widget with the given cache and the bare window, started together and left alone for a
// minute; their resident memory at its end and the CPU time spent in it.
void idleMinute(benchmark::State& state, Session::Cache cache)
{
    std::string error;
    Session* session = Session::get(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (cache == Session::Cache::small)
        session->fillSmallCache(); // fresh, so the start-up refresh fetches nothing
    for (auto _ : state) {
        std::optional<Started> widget = startUntilFirstFrame(widgetProgram(), session->environment(cache));
        std::optional<Started> bare = startUntilFirstFrame(bareProgram(), session->environment(cache));
        if (!widget || !bare) {
            state.SkipWithError("no first frame");
            return;
        }
        const double widgetStartCpu = usage(widget->process->processId()).second;
        const double bareStartCpu = usage(bare->process->processId()).second;
        QThread::sleep(60);
        const auto [widgetRss, widgetCpu] = usage(widget->process->processId());
        const auto [bareRss, bareCpu] = usage(bare->process->processId());
        stop(*widget->process);
        stop(*bare->process);
        state.counters["rss_MiB"] = widgetRss;
        state.counters["bare_rss_MiB"] = bareRss;
        state.counters["rss_x_bare"] = bareRss > 0 ? widgetRss / bareRss : 0;
        // CPU time during the idle minute alone, and since the start.
        state.counters["idle_cpu_s"] = widgetCpu - widgetStartCpu;
        state.counters["bare_idle_cpu_s"] = bareCpu - bareStartCpu;
        state.counters["cpu_s"] = widgetCpu;
        state.counters["bare_cpu_s"] = bareCpu;
        state.counters["cpu_x_bare"] = bareCpu > 0 ? widgetCpu / bareCpu : 0;
    }
}

void BM_IdleMinute_SmallCache(benchmark::State& state)
{
    idleMinute(state, Session::Cache::small);
}

void BM_IdleMinute_FullScaleCache(benchmark::State& state)
{
    idleMinute(state, Session::Cache::fullScale);
}

// The widget with the full-scale cache and one eng.1 match in play, which the fake server keeps
// in play: the live badge and the live section pulse, and the store polls the day every 30
// seconds. CPU time and resident memory are sampled after each minute, from ten seconds after the
// first frame; the bare window runs beside it for the same time.
void liveMinutes(benchmark::State& state, int minutes)
{
    std::string error;
    Session* session = Session::get(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::optional<Started> widget =
            startUntilFirstFrame(widgetProgram(), session->environment(Session::Cache::live));
        std::optional<Started> bare =
            startUntilFirstFrame(bareProgram(), session->environment(Session::Cache::live));
        if (!widget || !bare) {
            state.SkipWithError("no first frame");
            return;
        }
        QThread::sleep(10);
        const auto [startRss, startCpu] = usage(widget->process->processId());
        const double bareStartCpu = usage(bare->process->processId()).second;
        double firstMinuteCpu = 0;
        double firstMinuteRss = 0;
        for (int minute = 1; minute <= minutes; ++minute) {
            QThread::sleep(60);
            if (minute == 1) {
                const auto [rss, cpu] = usage(widget->process->processId());
                firstMinuteCpu = cpu - startCpu;
                firstMinuteRss = rss;
            }
        }
        const auto [endRss, endCpu] = usage(widget->process->processId());
        const auto [bareRss, bareCpu] = usage(bare->process->processId());
        stop(*widget->process);
        stop(*bare->process);
        state.counters["first_minute_cpu_s"] = firstMinuteCpu;
        state.counters["cpu_s_per_minute"] = (endCpu - startCpu) / minutes;
        state.counters["bare_cpu_s_per_minute"] = (bareCpu - bareStartCpu) / minutes;
        state.counters["rss_start_MiB"] = startRss;
        state.counters["rss_after_1_min_MiB"] = firstMinuteRss;
        state.counters["rss_end_MiB"] = endRss;
        state.counters["rss_growth"] = startRss > 0 ? endRss / startRss - 1 : 0;
        state.counters["rss_x_bare"] = bareRss > 0 ? endRss / bareRss : 0;
    }
}

void BM_LiveMinute_FullScaleCache(benchmark::State& state)
{
    liveMinutes(state, 1);
}

void BM_LiveTenMinutes_FullScaleCache(benchmark::State& state)
{
    liveMinutes(state, 10);
}

} // namespace

BENCHMARK(BM_FirstFrame_SmallCache)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_FullScaleCache)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_EmptyCache)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMinute_SmallCache)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleMinute_FullScaleCache)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveMinute_FullScaleCache)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Ten minutes long: only when asked for (SCORELARK_BENCH_LONG=1).
    if (qEnvironmentVariableIsSet("SCORELARK_BENCH_LONG")) {
        benchmark::RegisterBenchmark("BM_LiveTenMinutes_FullScaleCache", BM_LiveTenMinutes_FullScaleCache)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    return BenchSupport::runBenchmarks(argc, argv) ? 0 : 1;
}
