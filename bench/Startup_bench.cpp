// Costs of the widget process on an X server (Xvfb with openbox), each against a baseline in the
// same run:
// - process start to first painted frame with a full cache, against an empty cache and against
//   a bare frameless Qt window of the same size;
// - resident memory and CPU time after a minute idle with a full cache, against the bare window
//   idle for the same minute (one long iteration).
// The widget talks to a fake ESPN server on 127.0.0.1 that answers every scoreboard with no
// events; the cached matches carry no logo addresses, so nothing reaches the internet.
#include "BenchSupport.h"
#include "fake-espn/FakeEspnServer.h"
#include "feed/MatchCache.h"
#include "model/Catalog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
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
                m_server->setFallback([](const FakeEspnServer::Request& request) {
                    if (request.path.endsWith(QLatin1String("/scoreboard")))
                        return FakeEspnServer::Response::json(R"({"events":[]})");
                    return FakeEspnServer::Response::withStatus(404);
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

private:
    QThread m_thread;
    QObject m_context;
    FakeEspnServer* m_server = nullptr;
    QString m_base;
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

    // The environment of the widget with the full cache, or with an empty one.
    QProcessEnvironment environment(bool fullCache) const
    {
        QProcessEnvironment env = m_environment;
        env.insert(QStringLiteral("XDG_DATA_HOME"), fullCache ? m_full.path() : m_empty.path());
        return env;
    }

    QString emptyData() const { return m_empty.path(); }

    // Month files for ten competitions, three months each, fetched just now.
    void fillCache() const
    {
        const double now = double(QDateTime::currentSecsSinceEpoch());
        const MatchCache cache(m_full.path() + QStringLiteral("/Scorelark/Cache"));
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
                fillCache();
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
    QTemporaryDir m_full;
    QTemporaryDir m_empty;
};

// A started program that has painted its first frame.
struct Started {
    std::unique_ptr<QProcess> process;
    double seconds = 0;
};

std::optional<Started> startUntilFirstFrame(const QString& program, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process->start(program);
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

double bareFirstFrame = 0;
double fullFirstFrame = 0;

// Times the first frame of each iteration; returns the mean, or 0 after an error.
double timeFirstFrames(benchmark::State& state, const QString& program, bool fullCache)
{
    std::string error;
    Session* session = Session::get(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return 0;
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        if (!fullCache)
            QDir(session->emptyData() + QStringLiteral("/Scorelark")).removeRecursively();
        std::optional<Started> started = startUntilFirstFrame(program, session->environment(fullCache));
        if (!started) {
            state.SkipWithError("no first frame");
            return 0;
        }
        state.SetIterationTime(started->seconds);
        total += started->seconds;
        ++runs;
        stop(*started->process);
    }
    return runs ? total / runs : 0;
}

void BM_FirstFrame_BareWindow(benchmark::State& state)
{
    bareFirstFrame = timeFirstFrames(state, bareProgram(), true);
}

void BM_FirstFrame_FullCache(benchmark::State& state)
{
    fullFirstFrame = timeFirstFrames(state, widgetProgram(), true);
    if (bareFirstFrame > 0)
        state.counters["x_bare"] = fullFirstFrame / bareFirstFrame;
}

void BM_FirstFrame_EmptyCache(benchmark::State& state)
{
    const double mean = timeFirstFrames(state, widgetProgram(), false);
    if (bareFirstFrame > 0)
        state.counters["x_bare"] = mean / bareFirstFrame;
    if (fullFirstFrame > 0)
        state.counters["x_full_cache"] = mean / fullFirstFrame;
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

void BM_IdleMinute_FullCache(benchmark::State& state)
{
    std::string error;
    Session* session = Session::get(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    session->fillCache();
    for (auto _ : state) {
        std::optional<Started> widget = startUntilFirstFrame(widgetProgram(), session->environment(true));
        std::optional<Started> bare = startUntilFirstFrame(bareProgram(), session->environment(true));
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

} // namespace

BENCHMARK(BM_FirstFrame_BareWindow)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_FullCache)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame_EmptyCache)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMinute_FullCache)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
