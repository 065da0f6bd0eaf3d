// The Champions League league phase (36 clubs, recorded) as a standings table and as a team
// statistics table (generated lines), each built and painted, against painting as many plain
// text lines into an image of the same size. Also: painting the built tables again, setting
// the same data again (what every store change and clock tick costs), and one scroll step of
// the standings in a 480 high viewport against plain lines filling that viewport.
#include "BenchSupport.h"
#include "detail/StandingsClient.h"
#include "modes/StandingsTable.h"
#include "modes/StatsTable.h"
#include "ui/StandingRowView.h"
#include "ui/StatsRowView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 303;          // the content column of the widget
constexpr int kViewportHeight = 480; // about what the content area shows

struct Tables {
    QList<StandingRow> rows;
    TeamStatLines lines;
    QSize standingsSize;
    QSize statsSize;
};

Tables& tables()
{
    static Tables t;
    return t;
}

bool loadTables()
{
    const Result<QList<StandingGroup>> parsed =
        StandingsClient::parse(BenchSupport::recording(QStringLiteral(
                                   "standings/uefa.champions_2024-25_standings_league-phase.json")),
                               QStringLiteral("uefa.champions"));
    if (!parsed.ok() || parsed.value().isEmpty())
        return false;
    Tables& t = tables();
    t.rows = parsed.value().first().rows;
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        StandingRow& row = t.rows[i];
        // Nothing is fetched: logos draw their initials.
        row.logo.reset();
        TeamStatLine line;
        line.teamID = row.id;
        line.played = row.played;
        line.goals = row.goalsFor;
        line.goalsAgainst = row.goalsAgainst;
        line.xgPerGame = 0.8 + 0.05 * double(i % 20);
        line.xgaPerGame = 1.9 - 0.04 * double(i % 25);
        line.shotsPerGame = 9.0 + 0.3 * double(i % 30);
        line.shotsOnTargetPerGame = 3.0 + 0.1 * double(i % 30);
        // Every seventh club without possession, one without a line at all.
        if (i % 7 != 3)
            line.possession = 40.0 + 0.6 * double(i);
        if (i != 30)
            t.lines.insert(row.id, line);
    }
    return t.rows.size() == 36;
}

std::unique_ptr<StandingsTable> buildStandings()
{
    auto table = std::make_unique<StandingsTable>();
    table->setRows(tables().rows, 4);
    table->resize(kWidth, table->sizeHint().height());
    return table;
}

std::unique_ptr<StatsTable> buildStats()
{
    auto table = std::make_unique<StatsTable>();
    table->setRows(tables().rows, tables().lines);
    table->resize(kWidth, table->sizeHint().height());
    return table;
}

void BM_BuildAndPaintStandings(benchmark::State& state)
{
    for (auto _ : state) {
        auto table = buildStandings();
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = double(tables().rows.size());
}
BENCHMARK(BM_BuildAndPaintStandings)->Unit(benchmark::kMillisecond);

void BM_BuildAndPaintStats(benchmark::State& state)
{
    for (auto _ : state) {
        auto table = buildStats();
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = double(tables().rows.size());
}
BENCHMARK(BM_BuildAndPaintStats)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltStandings(benchmark::State& state)
{
    auto table = buildStandings();
    BenchSupport::paintWidget(*table);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltStandings)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltStats(benchmark::State& state)
{
    auto table = buildStats();
    BenchSupport::paintWidget(*table);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltStats)->Unit(benchmark::kMillisecond);

// What a store change or clock tick costs when the data are the same: rows compare, none is
// laid out or painted again.
void BM_SameDataAgain(benchmark::State& state)
{
    auto standings = buildStandings();
    auto stats = buildStats();
    for (auto _ : state) {
        standings->setRows(tables().rows, 4);
        stats->setRows(tables().rows, tables().lines);
    }
}
BENCHMARK(BM_SameDataAgain)->Unit(benchmark::kMicrosecond);

// One step of scrolling the standings: the viewport moves 24 and is painted.
void BM_ScrollStepStandings(benchmark::State& state)
{
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(buildStandings().release());
    area.resize(kWidth, kViewportHeight);
    area.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = position + 24 > bar->maximum() ? 0 : position + 24;
        bar->setValue(position);
        QImage image = BenchSupport::paintWidget(*area.viewport());
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ScrollStepStandings)->Unit(benchmark::kMillisecond);

// The baseline: plain text lines, one per club, filling an image of the given size.
void plainLines(benchmark::State& state, QSize size, qsizetype count)
{
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i) {
        const StandingRow& row = tables().rows[i % tables().rows.size()];
        lines << QString::number(row.rank) + QLatin1Char(' ') + row.team + QLatin1Char(' ') +
                     QString::number(row.points);
    }
    BenchSupport::plainTextLines(state, lines, size);
}

void BM_PlainTextLinesStandingsSize(benchmark::State& state)
{
    plainLines(state, tables().standingsSize, tables().rows.size());
}
BENCHMARK(BM_PlainTextLinesStandingsSize)->Unit(benchmark::kMillisecond);

void BM_PlainTextLinesStatsSize(benchmark::State& state)
{
    plainLines(state, tables().statsSize, tables().rows.size());
}
BENCHMARK(BM_PlainTextLinesStatsSize)->Unit(benchmark::kMillisecond);

// As many lines as the viewport shows rows.
void BM_PlainTextLinesViewport(benchmark::State& state)
{
    const double rowHeight = double(tables().standingsSize.height()) / double(tables().rows.size());
    plainLines(state, QSize(kWidth, kViewportHeight), qsizetype(kViewportHeight / rowHeight) + 1);
}
BENCHMARK(BM_PlainTextLinesViewport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!loadTables()) {
        std::fprintf(stderr, "standings recording not found above %s\n", SCORELARK_SOURCE_DIR);
        return 1;
    }
    tables().standingsSize = buildStandings()->size();
    tables().statsSize = buildStats()->size();
    std::printf("tables: %lld clubs, standings %dx%d, statistics %dx%d\n",
                static_cast<long long>(tables().rows.size()), tables().standingsSize.width(),
                tables().standingsSize.height(), tables().statsSize.width(), tables().statsSize.height());

    BenchSupport::Recorder recorder;
    if (!BenchSupport::runBenchmarks(argc, argv, recorder))
        return 1;

    BenchSupport::printRatio(recorder, "BM_BuildAndPaintStandings", "BM_PlainTextLinesStandingsSize");
    BenchSupport::printRatio(recorder, "BM_PaintBuiltStandings", "BM_PlainTextLinesStandingsSize");
    BenchSupport::printRatio(recorder, "BM_BuildAndPaintStats", "BM_PlainTextLinesStatsSize");
    BenchSupport::printRatio(recorder, "BM_PaintBuiltStats", "BM_PlainTextLinesStatsSize");
    BenchSupport::printRatio(recorder, "BM_SameDataAgain", "BM_PlainTextLinesStandingsSize");
    BenchSupport::printRatio(recorder, "BM_ScrollStepStandings", "BM_PlainTextLinesViewport");
    return 0;
}
