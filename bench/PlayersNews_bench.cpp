// A full leader board (25 players with profiles and clubs from the recorded eng.1 standings)
// and a full news list (30 articles made from the recorded eng.1 news), each built and painted,
// against painting as many plain text lines into an image of the same size; painting the built
// lists alone tells building from painting. Also the clock tick
// over the built news list, which should cost next to nothing when no age changes.
#include "BenchSupport.h"
#include "detail/NewsClient.h"
#include "detail/StandingsClient.h"
#include "modes/PlayersTable.h"
#include "ui/NewsRowView.h"
#include "ui/Separator.h"
#include "ui/StandingsTeamMap.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr double kWidth = 303;      // the content column of the widget
constexpr double kNow = 1748786400; // 2025-06-01 14:00 UTC, shortly after the news recording

struct Data {
    PlayerLeaderCategory board;
    QHash<QString, PlayerProfile> profiles;
    QHash<QString, StandingRow> teams;
    QList<NewsArticle> articles;
};

Data& data()
{
    static Data d;
    return d;
}

bool loadData()
{
    Data& d = data();
    Result<QList<StandingGroup>> groups = StandingsClient::parse(
        BenchSupport::recording(QStringLiteral("standings/eng.1_2024-25_standings_final.json")),
        QStringLiteral("eng.1"));
    if (!groups.ok())
        return false;
    // Nothing is fetched: club logos draw their coloured initials.
    for (StandingGroup& group : groups.value()) {
        for (StandingRow& row : group.rows)
            row.logo.reset();
    }
    d.teams = standingsTeamMap(groups.value());
    const QStringList clubs = d.teams.keys();

    d.board.id = QStringLiteral("goalsLeaders");
    for (int i = 0; i < 25; ++i) {
        PlayerLeaderEntry e;
        e.id = QString::number(200000 + i);
        e.teamID = clubs.isEmpty() ? QString() : clubs[i % clubs.size()];
        e.matches = 38 - i % 6;
        e.values = {{QStringLiteral("goalsLeaders"), double(29 - i)},
                    {QStringLiteral("assistsLeaders"), double(i % 11)}};
        d.board.entries << e;
        // One player in eight has no profile and shows the fallback name.
        if (i % 8 != 5)
            d.profiles.insert(e.id, PlayerProfile{e.id, QStringLiteral("Forward Number %1").arg(i),
                                                  QStringLiteral("F. %1").arg(i), std::nullopt,
                                                  QString::number(i + 1)});
    }

    Result<QList<NewsArticle>> news = NewsClient::parse(
        BenchSupport::recording(QStringLiteral("news/eng.1_2025-06-01_news.json")), QStringLiteral("eng.1"));
    if (!news.ok() || news.value().isEmpty())
        return false;
    // Five copies of the recorded list, each an hour older than the one before: 30 articles.
    for (int copy = 0; copy < 5; ++copy) {
        for (NewsArticle a : news.value()) {
            a.id += QStringLiteral("-%1").arg(copy);
            if (a.published)
                *a.published -= copy * 3600.0;
            a.imageURL.reset(); // nothing is fetched: the placeholder
            d.articles << a;
        }
    }
    return d.articles.size() == 30 && d.teams.size() >= 20;
}

std::optional<PlayerProfile> profileOf(const QString& id)
{
    const auto found = data().profiles.constFind(id);
    return found == data().profiles.constEnd() ? std::nullopt : std::optional<PlayerProfile>(*found);
}

std::unique_ptr<PlayersTable> buildBoard()
{
    auto table = std::make_unique<PlayersTable>();
    table->setBoard(data().board, PlayerStatCategory::goals, profileOf, data().teams);
    table->resize(int(kWidth), table->sizeHint().height());
    return table;
}

// The news list as the mode lays it out: each row with a full-width rule under it.
struct NewsList {
    std::unique_ptr<QWidget> widget;
    QList<NewsRowView*> rows;
};

NewsList buildNews(double now)
{
    NewsList list;
    list.widget = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(list.widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const NewsArticle& article : data().articles) {
        auto* row = new NewsRowView(article, now);
        layout->addWidget(row);
        layout->addWidget(new Separator(Qt::Horizontal, 0));
        list.rows << row;
    }
    list.widget->resize(int(kWidth), layout->heightForWidth(int(kWidth)));
    return list;
}

struct Sizes {
    QSize board;
    QSize news;
};

Sizes& sizes()
{
    static Sizes s;
    return s;
}

void BM_BuildAndPaintBoard(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<PlayersTable> table = buildBoard();
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = double(data().board.entries.size());
}
BENCHMARK(BM_BuildAndPaintBoard)->Unit(benchmark::kMillisecond);

void BM_BuildAndPaintNews(benchmark::State& state)
{
    for (auto _ : state) {
        NewsList list = buildNews(kNow);
        QImage image = BenchSupport::paintWidget(*list.widget);
        benchmark::DoNotOptimize(image);
    }
    state.counters["rows"] = double(data().articles.size());
}
BENCHMARK(BM_BuildAndPaintNews)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltBoard(benchmark::State& state)
{
    std::unique_ptr<PlayersTable> table = buildBoard();
    BenchSupport::paintWidget(*table);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*table);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltBoard)->Unit(benchmark::kMillisecond);

void BM_PaintBuiltNews(benchmark::State& state)
{
    NewsList list = buildNews(kNow);
    BenchSupport::paintWidget(*list.widget);
    for (auto _ : state) {
        QImage image = BenchSupport::paintWidget(*list.widget);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintBuiltNews)->Unit(benchmark::kMillisecond);

// A tick that moves no age: every row compares its age text and nothing is laid out again.
void BM_ClockTickOverBuiltNews(benchmark::State& state)
{
    NewsList list = buildNews(kNow);
    double now = kNow;
    for (auto _ : state) {
        now += 0.001;
        for (NewsRowView* row : list.rows)
            row->setNow(now);
    }
}
BENCHMARK(BM_ClockTickOverBuiltNews)->Unit(benchmark::kMicrosecond);

// The baselines: one plain text line per row into an image of the list's size.
void BM_PlainTextLinesBoard(benchmark::State& state)
{
    QStringList lines;
    for (const PlayerLeaderEntry& e : data().board.entries)
        lines << profileOf(e.id).value_or(PlayerProfile{}).name + QStringLiteral(" ") +
                     QString::number(e.matches);
    BenchSupport::plainTextLines(state, lines, sizes().board);
}
BENCHMARK(BM_PlainTextLinesBoard)->Unit(benchmark::kMillisecond);

void BM_PlainTextLinesNews(benchmark::State& state)
{
    QStringList lines;
    for (const NewsArticle& a : data().articles)
        lines << a.headline;
    BenchSupport::plainTextLines(state, lines, sizes().news);
}
BENCHMARK(BM_PlainTextLinesNews)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!loadData()) {
        std::fprintf(stderr, "standings or news recordings not found above %s\n", SCORELARK_SOURCE_DIR);
        return 1;
    }
    sizes().board = buildBoard()->size();
    sizes().news = buildNews(kNow).widget->size();
    std::printf("board: 25 rows, %dx%d; news: 30 rows, %dx%d\n", sizes().board.width(),
                sizes().board.height(), sizes().news.width(), sizes().news.height());

    BenchSupport::Recorder recorder;
    if (!BenchSupport::runBenchmarks(argc, argv, recorder))
        return 1;

    BenchSupport::printRatio(recorder, "BM_BuildAndPaintBoard", "BM_PlainTextLinesBoard");
    BenchSupport::printRatio(recorder, "BM_PaintBuiltBoard", "BM_PlainTextLinesBoard");
    BenchSupport::printRatio(recorder, "BM_BuildAndPaintNews", "BM_PlainTextLinesNews");
    BenchSupport::printRatio(recorder, "BM_PaintBuiltNews", "BM_PlainTextLinesNews");
    BenchSupport::printRatio(recorder, "BM_ClockTickOverBuiltNews", "BM_PlainTextLinesNews");
    return 0;
}
