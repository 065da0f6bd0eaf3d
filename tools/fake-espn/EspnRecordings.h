#pragma once
#include "FakeEspnServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Answers the widget's requests from a folder of recorded ESPN responses, laid out as
// scoreboard/, standings/, news/ and athletes/ with file names starting with the league id
// and "_" ("eng.1_2025-05-25_scoreboard.json"); a scoreboard file named "all_..." holds several
// leagues, each event's "uid" ("s:600~l:700~e:...") naming its league by ESPN's numeric id.
//
// - Scoreboard (site API "/apis/site/v2/sports/soccer/L/scoreboard"): the events of every
//   scoreboard recording of L, one per event id (a copy in a file whose name sorts later wins),
//   sorted by kick-off. "dates" picks a month (yyyyMM), a UTC day (yyyyMMdd) or a range of days
//   (yyyyMMdd-yyyyMMdd); without it every event is served; "limit" caps the list. A league without
//   events answers an empty "events" list; a malformed "dates" answers 400.
// - Standings (site API "/apis/v2/sports/soccer/L/standings"): the recording of L as stored (the
//   "season" query is not looked at); a league without one answers an empty "children" list.
// - News (site API "/apis/site/v2/sports/soccer/L/news"): the recording of L as stored; otherwise
//   an empty "articles" list.
// - Athletes (core API "/v2/sports/soccer/leagues/L/seasons/Y/athletes/ID"): the recorded athlete
//   document whose "id" is ID, whatever L and Y say.
// Every other path answers 404, and methods other than GET and HEAD 405.
//
// For pictures of a running widget the kick-offs can be moved next to the current time (see
// setKickoffsNear); the recordings are otherwise served as recorded.
class EspnRecordings {
public:
    // Reads every *.json below the folder; an empty optional and the reason when the folder cannot
    // be read, holds no recording, or a recording does not parse.
    static std::optional<EspnRecordings> load(const QString& folder, QString* error = nullptr);
    // The recordings folder, shared/fixtures/espn, in `start` or in a folder above it (`levels`
    // folders in all, `start` first); empty when there is none.
    static QString findFolder(const QString& start, int levels);

    FakeEspnServer::Response answer(const FakeEspnServer::Request& request) const;

    // Leagues with at least one scoreboard event, sorted.
    QStringList scoreboardLeagues() const;

    // Moves each league's served kick-offs by one offset, so that its first scheduled event
    // (state "pre"; its first event when none is scheduled) kicks off one to two hours after
    // the clock's time, on the hour; the gaps between events stay. The event's "date" and its
    // competitions' "date" and "startDate" move, and "dates" picks events by the moved kick-off,
    // so the widget finds them in the months and days around the clock's time. An empty clock
    // turns it off.
    void setKickoffsNear(std::function<QDateTime()> clock);

private:
    struct Event {
        QString id;
        QDateTime date; // UTC; invalid when the text does not parse
        QJsonObject json;
    };

    FakeEspnServer::Response scoreboard(const QString& league, const FakeEspnServer::Request& request) const;

    // Seconds to move the league's kick-offs by now; 0 when not moving them.
    qint64 kickoffShift(const QString& league) const;

    QHash<QString, QList<Event>> m_events; // by league, sorted by kick-off
    QHash<QString, QByteArray> m_standings;
    QHash<QString, QByteArray> m_news;
    QHash<QString, QByteArray> m_athletes; // by athlete id
    std::function<QDateTime()> m_kickoffClock;
};
