// The fullest odds page (14 cards with the footnote) and the page of other competitions' lines
// (the empty state and 6 cards with their chips), each built from a match store and painted,
// against painting as many plain text lines as there are cards into an image of the page's
// size. Also the 30-second clock tick over the built pages (the page reads the store again
// and every card compares its match and day label) against the same plain repaint.
#include "BenchSupport.h"
#include "feed/ESPNClient.h"
#include "feed/MatchCache.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "modes/OddsPage.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr double kWidth = 303;      // the content column of the widget
constexpr double kNow = 1783013160; // 2026-07-02 17:26 UTC, when the lines were recorded

struct Ground {
    QTemporaryDir root;
    std::unique_ptr<MatchStore> store;
    double clock = kNow;
    qsizetype ownCards = 0;
    qsizetype otherCards = 0;
};

Ground& ground()
{
    static Ground g;
    return g;
}

// The recorded World Cup matches with lines, and three more made from them, so the odds list
// is full (14). Logos are left out: nothing is fetched.
bool fillStore()
{
    Ground& g = ground();
    Result<QList<Match>> parsed = ESPNClient::parse(
        BenchSupport::recording(QStringLiteral(
            "scoreboard/fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json")),
        QStringLiteral("fifa.world"));
    if (!parsed.ok())
        return false;
    QList<Match> withLines;
    for (Match m : parsed.value()) {
        if (!m.isUpcoming() || !m.odds)
            continue;
        m.homeLogo.reset();
        m.awayLogo.reset();
        withLines << m;
    }
    for (int i = 0; i < 3 && i < withLines.size(); ++i) {
        Match extra = withLines[i];
        extra.id += QStringLiteral("-late");
        extra.timestamp += 10 * 86400;
        withLines << extra;
    }
    const QString cacheDir = g.root.path() + QStringLiteral("/cache");
    QMap<QString, QList<Match>> months;
    for (const Match& m : withLines)
        months[YearMonth::of(m.timestamp).key()] << m;
    for (auto it = months.begin(); it != months.end(); ++it)
        MatchCache(cacheDir).save(CachedMonth{QStringLiteral("fifa.world"), it.key(), kNow, it.value()});

    g.store = std::make_unique<MatchStore>(BenchSupport::storeEnvironment(g.root.path(), cacheDir, g.clock));
    return withLines.size() >= 14;
}

// The odds page of `selection`, laid out at the column's width.
std::unique_ptr<OddsPage> buildPage(const QString& selection)
{
    ground().store->setSelectedID(selection);
    auto page = std::make_unique<OddsPage>(*ground().store);
    page->setCardClock([] { return ground().clock; });
    page->resize(int(kWidth), page->sizeHint().height());
    return page;
}

const QString kOwn = QStringLiteral("fifa.world");
const QString kOther = QStringLiteral("eng.1"); // no matches: the World Cup's lines stand in

void BM_BuildAndPaintFullOddsPage(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<OddsPage> page = buildPage(kOwn);
        QImage image = BenchSupport::paintWidget(*page);
        benchmark::DoNotOptimize(image);
    }
    state.counters["cards"] = double(ground().ownCards);
}
BENCHMARK(BM_BuildAndPaintFullOddsPage)->Unit(benchmark::kMillisecond);

void BM_BuildAndPaintOtherLinesPage(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<OddsPage> page = buildPage(kOther);
        QImage image = BenchSupport::paintWidget(*page);
        benchmark::DoNotOptimize(image);
    }
    state.counters["cards"] = double(ground().otherCards);
}
BENCHMARK(BM_BuildAndPaintOtherLinesPage)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltFullOddsPage(benchmark::State& state)
{
    std::unique_ptr<OddsPage> page = buildPage(kOwn);
    BenchSupport::paintWidget(*page);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*page);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltFullOddsPage)->Unit(benchmark::kMillisecond);

// A tick that moves no day label: the page reads the store's lists again, every card compares
// its match and nothing is laid out or repainted.
void BM_ClockTickOverFullOddsPage(benchmark::State& state)
{
    std::unique_ptr<OddsPage> page = buildPage(kOwn);
    for (auto _ : state) {
        ground().clock += 0.001;
        page->refresh();
    }
    ground().clock = kNow;
}
BENCHMARK(BM_ClockTickOverFullOddsPage)->Unit(benchmark::kMicrosecond);

void BM_ClockTickOverOtherLinesPage(benchmark::State& state)
{
    std::unique_ptr<OddsPage> page = buildPage(kOther);
    for (auto _ : state) {
        ground().clock += 0.001;
        page->refresh();
    }
    ground().clock = kNow;
}
BENCHMARK(BM_ClockTickOverOtherLinesPage)->Unit(benchmark::kMicrosecond);

QSize& pageSize()
{
    static QSize size;
    return size;
}

// The baseline: one plain text line per card into an image of the full page's size.
void BM_PlainTextLines(benchmark::State& state)
{
    QStringList lines;
    ground().store->setSelectedID(kOwn);
    for (const Match& m : ground().store->oddsMatches())
        lines << m.home + QStringLiteral(" - ") + m.away;
    state.counters["lines"] = double(lines.size());
    BenchSupport::plainTextLines(state, lines, pageSize());
}
BENCHMARK(BM_PlainTextLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!fillStore()) {
        std::fprintf(stderr, "scoreboard recordings not found above %s\n", SCORELARK_SOURCE_DIR);
        return 1;
    }
    {
        std::unique_ptr<OddsPage> own = buildPage(kOwn);
        pageSize() = own->size();
        ground().ownCards = own->cards().size();
        ground().otherCards =
            buildPage(kOther)->cards().size() == 0 ? ground().store->otherOddsMatches().size() : -1;
    }
    std::printf("odds page: %lld cards, page %dx%d; other lines page: %lld cards\n",
                static_cast<long long>(ground().ownCards), pageSize().width(), pageSize().height(),
                static_cast<long long>(ground().otherCards));

    BenchSupport::Recorder recorder;
    if (!BenchSupport::runBenchmarks(argc, argv, recorder))
        return 1;

    for (const char* name :
         {"BM_BuildAndPaintFullOddsPage", "BM_BuildAndPaintOtherLinesPage", "BM_PaintBuiltFullOddsPage",
          "BM_ClockTickOverFullOddsPage", "BM_ClockTickOverOtherLinesPage"})
        BenchSupport::printRatio(recorder, name, "BM_PlainTextLines", "plain text lines", 3);
    return 0;
}
