/*
 * Turns a folder of recorded responses into answers to requests. load() reads the files once into
 * maps keyed by league or athlete id and merges the scoreboard events into one sorted list per
 * league. answer() routes by the pieces of the path: standings, news and athletes go out as their
 * stored bytes, while a scoreboard is put together for each request from the event list. With a
 * clock set, kickoffShift() gives an offset per league, which both the date filter and the served
 * texts use.
 */
#include "EspnRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace {

using Response = FakeEspnServer::Response;

Response notFound()
{
    return Response::withStatus(404, R"({"code":404,"message":"Not Found"})");
}

// "s:600~l:700~e:740898" names league 700.
QString numericLeague(const QString& uid)
{
    // "l:" has to open a piece of the uid, at its start or after a "~". A uid without such a piece
    // gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("(?:^|~)l:(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(uid);
    return match.hasMatch() ? match.captured(1) : QString();
}

QDateTime parseDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm'Z'"));
        // The quoted 'Z' in the format is matched as a plain letter and says nothing about the
        // zone, so the date would count as local time without this.
        date.setTimeSpec(Qt::UTC);
    }
    return date.isValid() ? date.toUTC() : QDateTime();
}

QDate parseDay(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

// The half-open UTC interval a "dates" value asks for; nullopt when the value is malformed.
std::optional<std::pair<QDateTime, QDateTime>> interval(const QString& dates)
{
    // Six digits, eight digits and two groups of eight cannot be mistaken for each other, so the
    // order of the tests does not matter.
    static const QRegularExpression month(QStringLiteral("^(\\d{4})(\\d{2})$"));
    static const QRegularExpression day(QStringLiteral("^\\d{8}$"));
    static const QRegularExpression range(QStringLiteral("^(\\d{8})-(\\d{8})$"));
    const auto midnight = [](QDate date) { return QDateTime(date, QTime(0, 0), Qt::UTC); };
    if (const auto match = month.match(dates); match.hasMatch()) {
        const QDate first(match.captured(1).toInt(), match.captured(2).toInt(), 1);
        if (!first.isValid())
            return std::nullopt;
        // The end is the first day of the next month, also across a year: 202512 gives 2025-12-01
        // up to, but not including, 2026-01-01.
        return std::pair{midnight(first), midnight(first.addMonths(1))};
    }
    if (day.match(dates).hasMatch()) {
        const QDate date = parseDay(dates);
        if (!date.isValid())
            return std::nullopt;
        return std::pair{midnight(date), midnight(date.addDays(1))};
    }
    if (const auto match = range.match(dates); match.hasMatch()) {
        const QDate from = parseDay(match.captured(1));
        const QDate to = parseDay(match.captured(2));
        if (!from.isValid() || !to.isValid())
            return std::nullopt;
        // The last day counts in full: 20250501-20250503 ends at midnight of 2025-05-04. A range
        // written backwards is accepted and matches no event.
        return std::pair{midnight(from), midnight(to.addDays(1))};
    }
    return std::nullopt;
}

// The event with its kick-off texts moved by `seconds`.
QJsonObject shifted(QJsonObject event, qint64 seconds)
{
    // A text that is missing or does not parse is left as it is.
    const auto move = [seconds](QJsonObject& object, QLatin1String key) {
        const QString text = object.value(key).toString();
        const QDateTime date = parseDate(text);
        if (!date.isValid())
            return;
        // The length tells the two forms apart: "2026-07-02T19:00Z" has 17 characters,
        // "2026-07-02T19:00:00Z" has 20.
        const QDateTime moved = date.addSecs(seconds);
        // ESPN writes minutes only ("2026-07-02T19:00Z"); keep seconds where the recording has them.
        object.insert(key, text.size() > 17 ? moved.toString(Qt::ISODate)
                                            : moved.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm'Z'")));
    };
    move(event, QLatin1String("date"));
    QJsonArray competitions = event.value(QLatin1String("competitions")).toArray();
    for (qsizetype i = 0; i < competitions.size(); ++i) {
        QJsonObject competition = competitions.at(i).toObject();
        move(competition, QLatin1String("date"));
        move(competition, QLatin1String("startDate"));
        // toObject() returned a copy, so the changed competition has to be put back.
        competitions.replace(i, competition);
    }
    // Without this check an event recorded without competitions would gain an empty list.
    if (event.contains(QLatin1String("competitions")))
        event.insert(QLatin1String("competitions"), competitions);
    return event;
}

QString state(const QJsonObject& event)
{
    // A missing level reads as an empty object, so an event without a status gives an empty
    // string.
    return event.value(QLatin1String("status"))
        .toObject()
        .value(QLatin1String("type"))
        .toObject()
        .value(QLatin1String("state"))
        .toString();
}

} // namespace

// Works in two passes, files first and events after. An event from an "all" file may belong to a
// league whose number is learnt from a file read later, so no event is assigned before every file
// has been seen.
std::optional<EspnRecordings> EspnRecordings::load(const QString& folder, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<EspnRecordings> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QDir root(folder);
    if (!root.exists())
        return fail(QStringLiteral("no folder %1").arg(folder));

    EspnRecordings recordings;
    // ESPN's numeric league ids, learnt from the recordings; Liga MX appears only inside
    // multi-league scoreboards, so it is known beforehand.
    QHash<QString, QString> leagueByNumber = {{QStringLiteral("760"), QStringLiteral("mex.1")}};
    QList<std::pair<QString, QJsonObject>> scoreboards; // league (or "all") and document, by file name
    int files = 0;

    for (const QString& kind : {QStringLiteral("scoreboard"), QStringLiteral("standings"),
                                QStringLiteral("news"), QStringLiteral("athletes")}) {
        const QDir dir(root.filePath(kind));
        // Name order matters: where a league has several standings or news files, the last one
        // overwrites the others. A missing subfolder lists no names and is passed over.
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
            const QByteArray bytes = file.readAll();
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
            if (!document.isObject())
                return fail(QStringLiteral("%1 is not a JSON object: %2")
                                .arg(file.fileName(), parseError.errorString()));
            const QJsonObject object = document.object();
            // "eng.1_2025-05-25_scoreboard.json" gives "eng.1", and "all_..." gives "all".
            const QString league = name.section(QLatin1Char('_'), 0, 0);
            ++files;
            if (kind == QLatin1String("scoreboard")) {
                for (const QJsonValue entry : object.value(QLatin1String("leagues")).toArray()) {
                    const QJsonObject described = entry.toObject();
                    const QString slug = described.value(QLatin1String("slug")).toString();
                    const QString number = described.value(QLatin1String("id")).toString();
                    if (!slug.isEmpty() && !number.isEmpty())
                        leagueByNumber.insert(number, slug);
                }
                scoreboards.append({league, object});
            } else if (kind == QLatin1String("standings")) {
                recordings.m_standings.insert(league, bytes);
                const QString number = numericLeague(object.value(QLatin1String("uid")).toString());
                if (!number.isEmpty())
                    leagueByNumber.insert(number, league);
            } else if (kind == QLatin1String("news")) {
                recordings.m_news.insert(league, bytes);
            } else if (object.value(QLatin1String("id")).isString() &&
                       !object.contains(QLatin1String("items"))) {
                // The key is the id inside the document, not the file name. A document with
                // "items" or without a text id is left out, though it still counts as a file read.
                recordings.m_athletes.insert(object.value(QLatin1String("id")).toString(), bytes);
            }
        }
    }
    if (files == 0)
        return fail(QStringLiteral("no recordings in %1").arg(folder));

    QHash<QString, QHash<QString, qsizetype>> positions; // league -> event id -> index in m_events
    for (const auto& [fileLeague, document] : scoreboards) {
        for (const QJsonValue value : document.value(QLatin1String("events")).toArray()) {
            const QJsonObject json = value.toObject();
            const QString id = json.value(QLatin1String("id")).toString();
            if (id.isEmpty())
                continue;
            // The file name "all" stands for no league, so the uid decides: "s:600~l:700~e:740898"
            // is looked up as "700" in what the first pass learnt.
            QString league = fileLeague;
            if (league == QLatin1String("all"))
                league = leagueByNumber.value(numericLeague(json.value(QLatin1String("uid")).toString()));
            // A number no recording explained leaves the league empty; the event is dropped
            // instead of being filed under an empty name.
            if (league.isEmpty())
                continue;
            Event event{id, parseDate(json.value(QLatin1String("date")).toString()), json};
            QList<Event>& events = recordings.m_events[league];
            QHash<QString, qsizetype>& at = positions[league];
            if (const auto found = at.constFind(id); found != at.constEnd()) {
                // Replaced in place, which keeps the indexes in positions right. For the same
                // reason the lists may be sorted only after this loop.
                events[*found] = std::move(event);
            } else {
                at.insert(id, events.size());
                events.append(std::move(event));
            }
        }
    }
    for (QList<Event>& events : recordings.m_events) {
        // Events without a valid date go to the end, and validity is compared first so that such
        // dates are not ordered against real ones. Equal kick-offs keep the order in which they
        // were read.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            if (a.date.isValid() != b.date.isValid())
                return a.date.isValid();
            return a.date < b.date;
        });
    }
    return recordings;
}

QString EspnRecordings::findFolder(const QString& start, int levels)
{
    QDir dir(start);
    // start itself is level 0, so levels = 1 looks nowhere else. cdUp() fails at the top of the
    // file system and ends the search early.
    for (int level = 0; level < levels; ++level) {
        const QString candidate = dir.absoluteFilePath(QStringLiteral("shared/fixtures/espn"));
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    return {};
}

void EspnRecordings::setKickoffsNear(std::function<QDateTime()> clock)
{
    m_kickoffClock = std::move(clock);
}

qint64 EspnRecordings::kickoffShift(const QString& league) const
{
    if (!m_kickoffClock)
        return 0;
    const auto events = m_events.constFind(league);
    if (events == m_events.constEnd())
        return 0;
    // A league without scheduled matches stays as recorded: moving its results would take a
    // tournament's out of the months the widget asks for.
    const auto first = std::find_if(events->begin(), events->end(), [](const Event& event) { // by kick-off
        return event.date.isValid() && state(event.json) == QLatin1String("pre");
    });
    if (first == events->end())
        return 0;
    const QDateTime now = m_kickoffClock().toUTC();
    // The clock is cut down to the full hour before two hours are added: 14:35 becomes 14:00 and
    // the target 16:00, which is 85 minutes ahead. A first match recorded for 13:00 that day then
    // gives an offset of 3 hours, 10800 seconds. The result is negative when the recorded kick-off
    // lies after the target.
    const QDateTime onTheHour(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
    return first->date.secsTo(onTheHour.addSecs(2 * 3600));
}

QStringList EspnRecordings::scoreboardLeagues() const
{
    // load() creates a league's entry just before filing an event in it, so each key has at least
    // one event. The hash has no order of its own, hence the sort.
    QStringList leagues = m_events.keys();
    leagues.sort();
    return leagues;
}

FakeEspnServer::Response EspnRecordings::answer(const FakeEspnServer::Request& request) const
{
    if (request.method != "GET" && request.method != "HEAD")
        return Response::withStatus(405, R"({"code":405,"message":"Method Not Allowed"})");
    // The leading "/" makes the first part empty, which is why the prefix is compared from index
    // 1. "/apis/site/v2/sports/soccer/eng.1/news" gives 8 parts with the league at index 6. Empty
    // parts are kept, so a doubled slash changes the count and does not match.
    const QStringList parts = request.path.split(QLatin1Char('/'));
    // The size test keeps std::equal inside the list of parts.
    const auto is = [&](const QStringList& prefix) {
        return parts.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin() + 1);
    };
    // Site API: "/apis/site/v2/sports/soccer/L/scoreboard" and ".../L/news".
    if (parts.size() == 8 && is({"apis", "site", "v2", "sports", "soccer"}) && !parts.at(6).isEmpty()) {
        const QString& league = parts.at(6);
        if (parts.at(7) == QLatin1String("scoreboard"))
            return scoreboard(league, request);
        if (parts.at(7) == QLatin1String("news"))
            return Response::json(m_news.value(league, QByteArrayLiteral(R"({"articles":[]})")));
    }
    // Site API: "/apis/v2/sports/soccer/L/standings".
    if (parts.size() == 7 && is({"apis", "v2", "sports", "soccer"}) && !parts.at(5).isEmpty() &&
        parts.at(6) == QLatin1String("standings"))
        return Response::json(m_standings.value(parts.at(5), QByteArrayLiteral(R"({"children":[]})")));
    // Core API: "/v2/sports/soccer/leagues/L/seasons/Y/athletes/ID".
    if (parts.size() == 10 && is({"v2", "sports", "soccer", "leagues"}) &&
        parts.at(6) == QLatin1String("seasons") && parts.at(8) == QLatin1String("athletes")) {
        // An unknown athlete falls through to the 404, whereas an unknown league above gets an
        // empty list.
        const auto found = m_athletes.constFind(parts.at(9));
        if (found != m_athletes.constEnd())
            return Response::json(*found);
    }
    return notFound();
}

FakeEspnServer::Response EspnRecordings::scoreboard(const QString& league,
                                                    const FakeEspnServer::Request& request) const
{
    std::optional<std::pair<QDateTime, QDateTime>> window;
    if (request.hasQueryItem(QStringLiteral("dates"))) {
        window = interval(request.queryValue(QStringLiteral("dates")));
        if (!window)
            return Response::withStatus(400, R"({"code":400,"message":"Invalid dates"})");
    }
    // -1 means no cap. A limit that is negative or not a number is ignored, while 0 serves no
    // events.
    qsizetype limit = -1;
    if (request.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        const int value = request.queryValue(QStringLiteral("limit")).toInt(&ok);
        if (ok && value >= 0)
            limit = value;
    }
    // Taken once per answer, so all its events move by the same offset even if the clock passes a
    // full hour meanwhile.
    const qint64 shift = kickoffShift(league);
    QJsonArray events;
    for (const Event& event : m_events.value(league)) {
        // events holds just the ones already picked, so the cap counts events inside the window
        // and not those passed over.
        if (limit >= 0 && events.size() >= limit)
            break;
        // The widget asks for the months and days around its own time, so the kick-off it is
        // served is the one to pick by.
        const QDateTime date = event.date.addSecs(shift);
        // The end is excluded: a kick-off at 2025-06-01 00:00 UTC belongs to 202506, not 202505.
        // An event without a valid date is served only when no dates were asked for.
        if (window && !(date.isValid() && date >= window->first && date < window->second))
            continue;
        // With no offset the recorded texts go out unchanged instead of being parsed and written
        // anew.
        events.append(shift != 0 ? shifted(event.json, shift) : event.json);
    }
    return Response::json(
        QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact));
}
