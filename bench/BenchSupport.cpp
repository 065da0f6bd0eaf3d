#include "BenchSupport.h"

#include "fake-espn/EspnRecordings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTimeZone>
#include <QWidget>
#include <cstdio>

namespace BenchSupport {

QString espnFixturesDir()
{
    return EspnRecordings::findFolder(QDir::cleanPath(QStringLiteral(SCORELARK_SOURCE_DIR "/..")), 4);
}

Match generatedMatch(const QString& leagueID, int index, int home, int away, double kickOff, double now)
{
    Match m;
    m.id = QStringLiteral("%1-%2-%3").arg(leagueID).arg(qint64(kickOff)).arg(index);
    m.leagueID = leagueID;
    m.home = QStringLiteral("Home Team %1").arg(home);
    m.away = QStringLiteral("Away Team %1").arg(away);
    m.homeShort = QStringLiteral("HT%1").arg(home);
    m.awayShort = QStringLiteral("AT%1").arg(away);
    m.homeColor = QStringLiteral("c8102e");
    m.awayColor = QStringLiteral("034694");
    const bool played = kickOff < now;
    if (played) {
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

Recorder::Recorder() : ConsoleReporter(OO_Tabular) {}

void Recorder::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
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
    if (espn.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage paintWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void plainTextLines(benchmark::State& state, const QStringList& lines, const QSize& size)
{
    const double step = double(size.height()) / double(lines.size());
    QFont font;
    font.setPixelSize(12);
    for (auto _ : state) {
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    return true;
}

void printRatio(const Recorder& recorder, const std::string& name, const std::string& baseline,
                const std::string& shown, int decimals)
{
    const auto found = recorder.times.find(name);
    const auto base = recorder.times.find(baseline);
    if (found != recorder.times.end() && base != recorder.times.end() && base->second > 0)
        std::printf("time: %s / %s = %.*f\n", name.c_str(), (shown.empty() ? baseline : shown).c_str(),
                    decimals, found->second / base->second);
}

} // namespace BenchSupport
