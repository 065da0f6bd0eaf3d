/*
 * Builds the inputs the benchmarks run on and measures the results. Recorded responses are read
 * from disk once, then cycled to make matches, month files or a scoreboard reply of the size asked
 * for, with new ids, kick-offs and picture addresses. The cache writers fill a folder,
 * storeEnvironment points a match store at it, and startAndWaitForRefresh brings that store up.
 * Times gathered by a Recorder during runBenchmarks are what printRatio divides afterwards, so it
 * has to come last.
 */
#include "BenchSupport.h"

#include "fake-espn/EspnRecordings.h"
#include "feed/ESPNClient.h"
#include "feed/MatchCache.h"
#include "feed/SeasonStarts.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "model/YearMonth.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSettings>
#include <QTimeZone>
#include <QWidget>
#include <cstdio>

namespace BenchSupport {

QString espnFixturesDir()
{
    // cleanPath folds the "/.." away, so the search starts at the plain path of the source tree's
    // parent: "/a/b/.." becomes "/a".
    return EspnRecordings::findFolder(QDir::cleanPath(QStringLiteral(SCORELARK_SOURCE_DIR "/..")), 4);
}

Match generatedMatch(const QString& leagueID, int index, int home, int away, double kickOff, double now)
{
    Match m;
    // The id holds whole seconds only, so matches of one league that kick off in the same second
    // need different indexes.
    m.id = QStringLiteral("%1-%2-%3").arg(leagueID).arg(qint64(kickOff)).arg(index);
    m.leagueID = leagueID;
    m.home = QStringLiteral("Home Team %1").arg(home);
    m.away = QStringLiteral("Away Team %1").arg(away);
    m.homeShort = QStringLiteral("HT%1").arg(home);
    m.awayShort = QStringLiteral("AT%1").arg(away);
    m.homeColor = QStringLiteral("c8102e");
    m.awayColor = QStringLiteral("034694");
    // A kick-off exactly at `now` counts as upcoming and gets no score.
    const bool played = kickOff < now;
    if (played) {
        // Index 5 gives 5 % 4 = 1 and 5 % 3 = 2, an away win; index 2 gives 2-2, a draw that
        // leaves both winner flags false.
        m.homeScore = index % 4;
        m.awayScore = index % 3;
        m.homeWinner = *m.homeScore > *m.awayScore;
        m.awayWinner = *m.awayScore > *m.homeScore;
    }
    m.state = played ? QStringLiteral("post") : QStringLiteral("pre");
    m.detail = played ? QStringLiteral("FT") : QStringLiteral("未开始");
    m.timestamp = kickOff;
    m.date = QDateTime::fromSecsSinceEpoch(qint64(kickOff), QTimeZone::utc()).toString(Qt::ISODate);
    m.venue = QStringLiteral("Stadium %1").arg(home);
    return m;
}

const RecordedMatches& recordedMatches()
{
    // The first call does the reading and later calls share the result, an empty one included, so
    // only that first call pays for disk and parsing.
    static const RecordedMatches recorded = [] {
        RecordedMatches out;
        const QString folder = espnFixturesDir();
        if (folder.isEmpty())
            return out;
        const QDir scoreboards(folder + QStringLiteral("/scoreboard"));
        // Sorting by name keeps the pools in the same order on every run, so picking by index
        // gives the same matches each time.
        for (const QString& name :
             scoreboards.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(scoreboards.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // The league id is a placeholder; copiedMatch replaces it. A file that can't be opened
            // or parsed is skipped.
            Result<QList<Match>> parsed = ESPNClient::parse(file.readAll(), QStringLiteral("recorded"));
            if (!parsed.ok())
                continue;
            for (const Match& match : parsed.value()) {
                if (match.isFinished())
                    out.played.append(match);
                else if (match.isUpcoming())
                    out.upcoming.append(match);
                else if (match.isLive())
                    out.live.append(match);
            }
        }
        return out;
    }();
    return recorded;
}

Match copiedMatch(const Match& recorded, const QString& leagueID, const QString& id, double kickOff,
                  const QString& logoBase)
{
    // Score, state and detail stay as recorded, so the caller must choose a finished match for a
    // past kick-off and an upcoming one for a future one, as writeCache does.
    Match m = recorded;
    m.id = id;
    m.leagueID = leagueID;
    m.timestamp = kickOff;
    // The text stops at the minute while the timestamp keeps the seconds: 17:26:45 is written as
    // 17:26Z.
    m.date =
        QDateTime::fromSecsSinceEpoch(qint64(kickOff), QTimeZone::utc()).toString(u"yyyy-MM-dd'T'HH:mm'Z'");
    if (!logoBase.isEmpty()) {
        // Only the file name survives, so "x/y/20.png" becomes the base plus "/20.png". A missing
        // logo stays missing.
        for (std::optional<QString>* logo : {&m.homeLogo, &m.awayLogo}) {
            if (*logo)
                *logo = logoBase + QLatin1Char('/') + (*logo)->section(QLatin1Char('/'), -1);
        }
    }
    return m;
}

qsizetype writeCache(const QString& directory, double now, double fetchedAt, const QString& logoBase,
                     CacheScale scale)
{
    const RecordedMatches& recorded = recordedMatches();
    // Both pools are needed, since the index below is taken modulo the pool's size; nothing is
    // written if either is empty.
    if (recorded.played.isEmpty() || recorded.upcoming.isEmpty())
        return 0;
    const MatchCache cache(directory);
    const YearMonth current = YearMonth::of(now);
    const QList<Competition> competitions = Catalog::all().mid(0, scale.competitions);
    qsizetype written = 0;
    for (qsizetype c = 0; c < competitions.size(); ++c) {
        const QString& league = competitions[c].id;
        for (int back = 0; back < scale.months; ++back) {
            const YearMonth month = current.adding(-back);
            const QDate first(int(month.year), int(month.month), 1);
            const double start = *LocalCalendar::seconds(first);
            QList<Match> matches;
            for (int i = 0; i < scale.perMonth; ++i) {
                // Spreads the matches evenly and never leaves the month: with 40 in a 31-day
                // month, i = 2 gives day 1 and i = 39 gives day 30, counted from 0.
                const int day = i * first.daysInMonth() / std::max(scale.perMonth, 1);
                // Kick-offs cycle through 12, 14, 16, 18 and 20 hours after the day's start.
                const double kickOff = start + day * 86400.0 + (12 + 2 * (i % 5)) * 3600.0;
                const QList<Match>& pool = kickOff < now ? recorded.played : recorded.upcoming;
                // Shifts the starting point by league and month, so that neighbouring files don't
                // all begin with the same recorded match.
                const int n = int(c * 7 + back * 3 + i);
                // Ids stay unique while months and matches per month are below 1000: c = 1, back =
                // 2, i = 5 gives 901002005.
                const QString id = QString::number(900000000LL + c * 1000000LL + back * 1000LL + i);
                matches.append(copiedMatch(pool[n % pool.size()], league, id, kickOff, logoBase));
            }
            // Counted before the list is moved into the saved month.
            written += matches.size();
            cache.save(CachedMonth{league, month.key(), fetchedAt, std::move(matches)});
        }
    }
    return written;
}

void knowEverySeasonStart(const QString& cacheDir, double now)
{
    QMap<QString, SeasonStartRecord> records;
    // Competitions are chosen by the local calendar year, but each record is keyed by the year
    // seasonStartYear returns for that competition.
    for (const Competition& competition : Catalog::active(LocalCalendar::date(now).year())) {
        const int year = Catalog::seasonStartYear(competition, now);
        records.insert(SeasonStartRecord::key(competition.id, year), {competition.id, year, now - 1, now});
    }
    SeasonStartCache(cacheDir).save(records);
}

MatchStore::Environment storeEnvironment(const QString& root, const QString& cacheDir, const double& clock,
                                         std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep)
{
    MatchStore::Environment env;
    // Held by reference, so a benchmark moves the store's time by changing its own variable; a
    // literal passed here would dangle.
    env.clock = [&clock] { return clock; };
    env.sleep = std::move(sleep);
    env.settings = std::make_shared<QSettings>(root + QStringLiteral("/settings.conf"), QSettings::IniFormat);
    env.cacheDirectory = cacheDir;
    env.seedPath = root + QStringLiteral("/no-seed.json");
    return env;
}

void startAndWaitForRefresh(MatchStore& store)
{
    bool refreshed = false;
    // Connected before start, so a refresh that finishes early is not missed.
    const QMetaObject::Connection connection =
        QObject::connect(&store, &MatchStore::refreshFinished, &store, [&refreshed] { refreshed = true; });
    store.start();
    // There is no time limit: only the signal ends this loop.
    while (!refreshed)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The handler writes to a local variable, so it must be gone before this function returns or
    // the next refresh would write to dead stack memory.
    QObject::disconnect(connection);
}

namespace {

// Every picture address in the value, moved to the base.
QJsonValue withPicturesAt(const QJsonValue& value, const QString& base)
{
    // Works on a copy and recurses into each member, so the value passed in keeps its addresses.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withPicturesAt(it.value(), base);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = withPicturesAt(*it, base);
        return array;
    }
    // Any non-string yields an empty text here and falls through unchanged, as does an address
    // with something after its extension.
    const QString text = value.toString();
    if (value.isString() && text.startsWith(QLatin1String("http")) &&
        (text.endsWith(QLatin1String(".png")) || text.endsWith(QLatin1String(".jpg"))))
        return base + QLatin1Char('/') + text.section(QLatin1Char('/'), -1);
    return value;
}

} // namespace

QByteArray recordedScoreboard(int count, qint64 firstID, double firstKickOff, double spacing,
                              const QString& state, const QString& logoBase)
{
    // The raw events are kept as JSON and read once; a file that isn't valid JSON simply adds
    // none.
    static const QJsonArray events = [] {
        QJsonArray all;
        const QString folder = espnFixturesDir();
        const QDir scoreboards(folder + QStringLiteral("/scoreboard"));
        if (folder.isEmpty())
            return all;
        for (const QString& name :
             scoreboards.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(scoreboards.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QJsonValue& event :
                 QJsonDocument::fromJson(file.readAll()).object().value("events").toArray())
                all.append(event);
        }
        return all;
    }();
    QJsonArray pool;
    for (const QJsonValue& event : events) {
        // The state is taken from the event's first competition.
        const QJsonObject competition = event[QStringLiteral("competitions")][0].toObject();
        if (state.isEmpty() ||
            competition[QStringLiteral("status")][QStringLiteral("type")][QStringLiteral("state")] == state)
            pool.append(event);
    }
    QJsonArray out;
    // With no event in the wanted state the reply is still valid, holding an empty list. A pool of
    // 2 and a count of 5 gives events 0, 1, 0, 1, 0.
    for (int i = 0; i < count && !pool.isEmpty(); ++i) {
        QJsonObject event = pool.at(i % pool.size()).toObject();
        if (!logoBase.isEmpty())
            event = withPicturesAt(event, logoBase).toObject();
        event.insert(QStringLiteral("id"), QString::number(firstID + i));
        // Seconds are cut off, so a spacing under 60 can give neighbouring events the same date.
        event.insert(QStringLiteral("date"),
                     QDateTime::fromSecsSinceEpoch(qint64(firstKickOff + i * spacing), QTimeZone::utc())
                         .toString(u"yyyy-MM-dd'T'HH:mm'Z'"));
        out.append(event);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), out}}).toJson(QJsonDocument::Compact);
}

// Tabular output without the colour option, so no colour codes are printed.
Recorder::Recorder() : ConsoleReporter(OO_Tabular) {}

void Recorder::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregates such as mean and median are left out; with repetitions the last one's time
        // stays. The adjusted time is in the run's own unit: 250 microseconds becomes 250 * 1e3 /
        // 1e6 = 0.25 ms.
        if (run.run_type == Run::RT_Iteration)
            times[run.benchmark_name()] =
                run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

QByteArray recording(const QString& relative)
{
    const QString espn = espnFixturesDir();
    QFile file(espn + QLatin1Char('/') + relative);
    // Without the check for an empty folder the path would start at the file system's root.
    if (espn.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage paintWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the widget's own window background, so the black fill shows
    // through where nothing is painted.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void plainTextLines(benchmark::State& state, const QStringList& lines, const QSize& size)
{
    const double step = double(size.height()) / double(lines.size());
    QFont font;
    font.setPixelSize(12);
    for (auto _ : state) {
        // The image is allocated inside the timed loop because paintWidget allocates one per call
        // too.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QRectF(0, double(i) * step, size.width(), step),
                             Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        painter.end();
        benchmark::DoNotOptimize(image);
    }
}

bool runBenchmarks(int& argc, char** argv, Recorder& recorder)
{
    // Initialize removes the flags it knows from argv and lowers argc, so whatever is left counts
    // as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    return true;
}

bool runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    // With no reporter passed, the library picks its own, following the output format flag.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

void printRatio(const Recorder& recorder, const std::string& name, const std::string& baseline,
                const std::string& shown, int decimals)
{
    const auto found = recorder.times.find(name);
    const auto base = recorder.times.find(baseline);
    // A filtered-out benchmark has no entry and prints nothing, and the zero check guards the
    // division. Times of 4.5 and 1.5 ms print 3.00 with two decimals.
    if (found != recorder.times.end() && base != recorder.times.end() && base->second > 0)
        std::printf("time: %s / %s = %.*f\n", name.c_str(), (shown.empty() ? baseline : shown).c_str(),
                    decimals, found->second / base->second);
}

namespace {

// Awaiting this always suspends and leaves the coroutine's handle in the sleeper's list, where it
// stays until wake resumes it. The list belongs to the sleeper, so the sleeper must outlive the
// call.
struct Parked {
    std::vector<std::coroutine_handle<>>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
    void await_resume() const noexcept {}
};

} // namespace

std::function<QCoro::Task<>(std::chrono::milliseconds)> ManualSleeper::function()
{
    // The duration is ignored. A QCoro task starts running at once, so hasWaiting is true as soon
    // as the call returns.
    return [this](std::chrono::milliseconds) -> QCoro::Task<> {
        // Named first (coroutine rule 1, net/Concurrency.h).
        Parked parked{&m_waiting};
        co_await parked;
    };
}

void ManualSleeper::wake()
{
    // The list is taken out first because a resumed coroutine may sleep again and push to
    // m_waiting, which would invalidate a loop over it. Such new sleeps wait for the next wake.
    auto woken = std::move(m_waiting);
    m_waiting.clear();
    for (auto handle : woken)
        handle.resume();
}

StallMeter::StallMeter()
{
    // A zero interval fires once per turn of the event loop, so the gap between two timeouts is
    // the time a turn took; a handler that blocks for 30 ms shows up as at least 30 ms.
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed());
        m_clock.restart();
    });
}

void StallMeter::start()
{
    // Resetting here lets one meter measure several stretches in turn.
    m_longest = 0;
    m_clock.start();
    m_timer.start();
}

double StallMeter::stop()
{
    // Work that blocked the loop right up to this call has had no timeout to record it. The clock
    // must be running, so start has to come first.
    m_longest = std::max(m_longest, m_clock.nsecsElapsed());
    m_timer.stop();
    // Nanoseconds to milliseconds: 16700000 becomes 16.7.
    return double(m_longest) / 1e6;
}

} // namespace BenchSupport
