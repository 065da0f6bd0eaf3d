// The fullest schedule list (every match in play plus the 12 next ones, each row with its
// league line), built and painted, against painting the same number of plain text lines into
// an image of the same size. Also the 30-second clock tick over the built list, which should
// cost next to nothing when no countdown changes.
#include "BenchSupport.h"
#include "feed/ESPNClient.h"
#include "modes/LoadingBlock.h"
#include "modes/MatchSection.h"
#include "modes/ModeEmpty.h"
#include "modes/ModeTexts.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "ui/MatchRow.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr double kWidth = 303; // the content column of the widget

QList<Match> matchesOf(const QString& name, const QString& leagueID, const QString& state)
{
    QList<Match> out;
    Result<QList<Match>> parsed =
        ESPNClient::parse(BenchSupport::recording(QStringLiteral("scoreboard/") + name), leagueID);
    if (!parsed.ok())
        return out;
    for (Match m : parsed.value()) {
        if (m.state != state)
            continue;
        // Nothing is fetched: logos draw their coloured initials.
        m.homeLogo.reset();
        m.awayLogo.reset();
        out << m;
    }
    return out;
}

struct Schedule {
    QList<Match> live;
    QList<Match> upcoming;
    double now = 0;
    qsizetype rows() const { return live.size() + upcoming.size(); }
};

Schedule& schedule()
{
    static Schedule s;
    return s;
}

// Every match in play of the recordings, and the 12 earliest scheduled World Cup matches.
bool loadSchedule()
{
    Schedule& s = schedule();
    s.live << matchesOf(QStringLiteral("usa.1_2022-09-17_scoreboard_in-play_odds.json"),
                        QStringLiteral("usa.1"), QStringLiteral("in"));
    for (const char* name :
         {"fifa.world_knockouts_recorded-2026-07-07_in-play-extra-time-120min.json",
          "fifa.world_knockouts_recorded-2026-07-12_in-play_STATUS_IN_PROGRESS-generic.json",
          "fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json"})
        s.live << matchesOf(QString::fromLatin1(name), QStringLiteral("fifa.world"), QStringLiteral("in"));
    s.upcoming =
        matchesOf(
            QStringLiteral("fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json"),
            QStringLiteral("fifa.world"), QStringLiteral("pre"))
            .mid(0, 12);
    s.now = 1783013160; // 2026-07-02 17:26 UTC
    return !s.live.isEmpty() && s.upcoming.size() == 12;
}

// The schedule page as the mode builds it: live section, then upcoming section.
struct Page {
    std::unique_ptr<QWidget> widget;
    MatchSection* live;
    MatchSection* upcoming;
};

Page buildPage(double now)
{
    Page page;
    page.widget = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    page.live = new MatchSection(QStringLiteral("正在进行"), true);
    page.upcoming = new MatchSection(QStringLiteral("即将开赛"), false);
    layout->addWidget(page.live);
    layout->addWidget(page.upcoming);
    page.live->setMatches(schedule().live, true, now, std::nullopt);
    page.upcoming->setMatches(schedule().upcoming, true, now, std::nullopt);
    page.widget->resize(int(kWidth), page.widget->sizeHint().height());
    return page;
}

QSize& pageSize()
{
    static QSize size;
    return size;
}

void BM_BuildAndPaintSchedule(benchmark::State& state)
{
    for (auto _ : state) {
        Page page = buildPage(schedule().now);
        QImage image = BenchSupport::paintWidget(*page.widget);
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = double(schedule().rows());
}
BENCHMARK(BM_BuildAndPaintSchedule)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltSchedule(benchmark::State& state)
{
    Page page = buildPage(schedule().now);
    BenchSupport::paintWidget(*page.widget);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*page.widget);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltSchedule)->Unit(benchmark::kMillisecond);

// A tick that moves no countdown: every row compares and nothing repaints.
void BM_ClockTickOverBuiltSchedule(benchmark::State& state)
{
    Page page = buildPage(schedule().now);
    double now = schedule().now;
    for (auto _ : state) {
        now += 0.001;
        page.live->setMatches(schedule().live, true, now, std::nullopt);
        page.upcoming->setMatches(schedule().upcoming, true, now, std::nullopt);
    }
}
BENCHMARK(BM_ClockTickOverBuiltSchedule)->Unit(benchmark::kMicrosecond);

// The baseline: one plain text line per row into an image of the page's size.
void BM_PlainTextLines(benchmark::State& state)
{
    QStringList lines;
    for (const QList<Match>* list : {&schedule().live, &schedule().upcoming}) {
        for (const Match& m : *list)
            lines << m.home + QStringLiteral(" - ") + m.away;
    }
    BenchSupport::plainTextLines(state, lines, pageSize());
}
BENCHMARK(BM_PlainTextLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!loadSchedule()) {
        std::fprintf(stderr, "scoreboard recordings not found above %s\n", SCORELARK_SOURCE_DIR);
        return 1;
    }
    pageSize() = buildPage(schedule().now).widget->size();
    std::printf("schedule: %lld rows (%lld in play, 12 upcoming), page %dx%d\n",
                static_cast<long long>(schedule().rows()), static_cast<long long>(schedule().live.size()),
                pageSize().width(), pageSize().height());

    BenchSupport::Recorder recorder;
    if (!BenchSupport::runBenchmarks(argc, argv, recorder))
        return 1;

    for (const char* name :
         {"BM_BuildAndPaintSchedule", "BM_PaintBuiltSchedule", "BM_ClockTickOverBuiltSchedule"})
        BenchSupport::printRatio(recorder, name, "BM_PlainTextLines", "plain text lines");
    return 0;
}
