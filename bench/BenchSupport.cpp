#include "BenchSupport.h"

#include "fake-espn/EspnRecordings.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>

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

} // namespace BenchSupport
