// Reading a scoreboard response, measured against the bare JSON parse of the same bytes:
// the strict walk and the mapping onto matches should cost less than the parse itself.
#include "BenchSupport.h"
#include "feed/ESPNClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>

namespace {

// The largest recorded scoreboard.
QByteArray largestScoreboard(QString* name)
{
    const QString espn = BenchSupport::espnFixturesDir();
    if (espn.isEmpty())
        return {};
    const QFileInfoList files = QDir(espn + QStringLiteral("/scoreboard"))
                                    .entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Size);
    if (files.isEmpty())
        return {};
    QFile file(files.front().absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    *name = files.front().fileName();
    return file.readAll();
}

QByteArray& body()
{
    static QByteArray bytes;
    return bytes;
}

void BM_JsonParseOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(body());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * body().size());
}
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);

void BM_ScoreboardParseAndMap(benchmark::State& state)
{
    const QString league = QStringLiteral("eng.1");
    for (auto _ : state) {
        Result<QList<Match>> matches = ESPNClient::parse(body(), league);
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(state.iterations() * body().size());
}
BENCHMARK(BM_ScoreboardParseAndMap)->Unit(benchmark::kMillisecond);

// Heap bytes in use while `make` holds its result.
template <class Make> size_t heldBytes(Make make)
{
    const size_t before = mallinfo2().uordblks;
    auto held = make();
    const size_t after = mallinfo2().uordblks;
    benchmark::DoNotOptimize(held);
    return after > before ? after - before : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QString name;
    body() = largestScoreboard(&name);
    if (body().isEmpty()) {
        std::fprintf(stderr, "no scoreboard recording found above %s\n", SCORELARK_SOURCE_DIR);
        return 1;
    }
    if (!ESPNClient::parse(body(), QStringLiteral("eng.1")).ok()) {
        std::fprintf(stderr, "%s does not parse\n", qPrintable(name));
        return 1;
    }
    std::printf("recording: %s (%lld bytes)\n", qPrintable(name), static_cast<long long>(body().size()));

    benchmark::Initialize(&argc, argv);
    BenchSupport::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    const size_t documentBytes = heldBytes([] { return QJsonDocument::fromJson(body()); });
    const size_t matchBytes = heldBytes([] { return ESPNClient::parse(body(), QStringLiteral("eng.1")); });
    std::printf("memory: the matches hold %zu bytes, the parsed document %zu (%.3f of it)\n", matchBytes,
                documentBytes, documentBytes ? double(matchBytes) / double(documentBytes) : 0.0);

    const auto json = recorder.times.find("BM_JsonParseOnly");
    const auto parse = recorder.times.find("BM_ScoreboardParseAndMap");
    if (json == recorder.times.end() || parse == recorder.times.end() || json->second <= 0)
        return 0; // filtered out
    const double ratio = parse->second / json->second;
    constexpr double limit = 2.0;
    std::printf("time: parse and map / JSON parse = %.3f (limit %.1f)\n", ratio, limit);
    return ratio < limit ? 0 : 1;
}
