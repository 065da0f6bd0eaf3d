#include "ScoreboardPayload.h"

#include "model/ISO8601.h"
#include "model/NumberText.h"
#include "model/RoundNames.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <utility>

namespace ScoreboardPayload {

namespace {

// Walks the document by hand. A value of the wrong type clears `ok`, lists stop at
// that point and the caller throws the partial result away. Keys are Latin-1 views
// and values are read through const references, so nothing is copied or detached on
// the way down.
class Decoder {
public:
    bool ok = true;

    // The value under `key` when it is there and not null.
    template <class Read>
    auto present(const QJsonObject& object, QLatin1String key, Read read)
        -> decltype(read(std::declval<QJsonValueConstRef>()))
    {
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            return std::nullopt;
        const QJsonValueConstRef value = it.value();
        if (value.type() == QJsonValue::Null)
            return std::nullopt;
        return read(value);
    }

    std::optional<QString> text(const QJsonObject& object, QLatin1String key)
    {
        return present(object, key, [this](QJsonValueConstRef v) -> std::optional<QString> {
            if (v.type() != QJsonValue::String)
                return fail();
            return v.toString();
        });
    }

    std::optional<bool> boolean(const QJsonObject& object, QLatin1String key)
    {
        return present(object, key, [this](QJsonValueConstRef v) -> std::optional<bool> {
            if (v.type() != QJsonValue::Bool)
                return fail();
            return v.toBool();
        });
    }

    std::optional<double> number(const QJsonObject& object, QLatin1String key)
    {
        return present(object, key, [this](QJsonValueConstRef v) -> std::optional<double> {
            if (v.type() != QJsonValue::Double)
                return fail();
            return v.toDouble();
        });
    }

    // A JSON object under `key`, handed to `read`.
    template <class Read>
    auto object(const QJsonObject& parent, QLatin1String key, Read read)
        -> std::optional<std::invoke_result_t<Read, const QJsonObject&>>
    {
        return present(parent, key,
                       [this, &read](QJsonValueConstRef v)
                           -> std::optional<std::invoke_result_t<Read, const QJsonObject&>> {
                           if (v.type() != QJsonValue::Object)
                               return fail();
                           return read(v.toObject());
                       });
    }

    // A list of objects; a null element fails, unless `skipNulls` leaves it out.
    template <class T, class Read>
    std::optional<QList<T>> list(const QJsonObject& parent, QLatin1String key, Read read,
                                 bool skipNulls = false)
    {
        return present(parent, key, [&](QJsonValueConstRef v) -> std::optional<QList<T>> {
            if (v.type() != QJsonValue::Array)
                return fail();
            const QJsonArray array = v.toArray();
            QList<T> out;
            for (const QJsonValueConstRef element : array) {
                if (element.type() == QJsonValue::Object) {
                    if (out.isEmpty())
                        out.reserve(array.size());
                    out.append(read(element.toObject()));
                } else if (!(skipNulls && element.type() == QJsonValue::Null)) {
                    return fail();
                }
                if (!ok)
                    return std::nullopt;
            }
            return out;
        });
    }

    // Any JSON value: a string as it is, a number as its integer or shortest text;
    // anything else is no text, never a failure.
    static std::optional<QString> flexibleText(const QJsonObject& object, QLatin1String key)
    {
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            return std::nullopt;
        const QJsonValueConstRef v = it.value();
        switch (v.type()) {
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Double:
            if (const std::optional<qint64> whole = integerOf(v))
                return QString::number(*whole);
            return NumberText::decimal(v.toDouble());
        default:
            return std::nullopt;
        }
    }

    // A number that is a whole signed 64-bit integer, or a text of one; anything else
    // is no value, never a failure.
    static std::optional<qint64> flexibleInt(const QJsonObject& object, QLatin1String key)
    {
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            return std::nullopt;
        const QJsonValueConstRef v = it.value();
        switch (v.type()) {
        case QJsonValue::Double:
            return integerOf(v);
        case QJsonValue::String:
            return NumberText::integer(v.toString());
        default:
            return std::nullopt;
        }
    }

private:
    std::nullopt_t fail()
    {
        ok = false;
        return std::nullopt;
    }

    // toInteger() gives its default for fractions and out-of-range numbers; a zero
    // result is real only when the number itself is zero.
    static std::optional<qint64> integerOf(QJsonValueConstRef v)
    {
        const qint64 value = v.toInteger(0);
        if (value != 0 || v.toDouble() == 0.0)
            return value;
        return std::nullopt;
    }
};

Line readLine(Decoder& d, const QJsonObject& o)
{
    return Line{d.text(o, QLatin1String("line")), Decoder::flexibleText(o, QLatin1String("odds"))};
}

Side readSide(Decoder& d, const QJsonObject& o)
{
    const auto line = [&d](const QJsonObject& x) { return readLine(d, x); };
    return Side{d.object(o, QLatin1String("open"), line), d.object(o, QLatin1String("close"), line)};
}

Odds readOdds(Decoder& d, const QJsonObject& o)
{
    const auto side = [&d](const QJsonObject& x) { return readSide(d, x); };
    const auto teamOdds = [](const QJsonObject& x) {
        return TeamOdds{Decoder::flexibleText(x, QLatin1String("moneyLine")),
                        Decoder::flexibleText(x, QLatin1String("spreadOdds"))};
    };
    Odds odds;
    odds.providerName = d.object(o, QLatin1String("provider"), [&d](const QJsonObject& x) {
                             return d.text(x, QLatin1String("name"));
                         }).value_or(std::nullopt);
    odds.details = d.text(o, QLatin1String("details"));
    odds.overUnder = d.number(o, QLatin1String("overUnder"));
    odds.overOdds = Decoder::flexibleText(o, QLatin1String("overOdds"));
    odds.underOdds = Decoder::flexibleText(o, QLatin1String("underOdds"));
    odds.homeTeamOdds = d.object(o, QLatin1String("homeTeamOdds"), teamOdds);
    odds.awayTeamOdds = d.object(o, QLatin1String("awayTeamOdds"), teamOdds);
    odds.drawOdds = d.object(o, QLatin1String("drawOdds"), [](const QJsonObject& x) {
        return DrawOdds{Decoder::flexibleText(x, QLatin1String("moneyLine"))};
    });
    odds.moneyline = d.object(o, QLatin1String("moneyline"), [&](const QJsonObject& x) {
        return ThreeWayMarket{d.object(x, QLatin1String("home"), side),
                              d.object(x, QLatin1String("draw"), side),
                              d.object(x, QLatin1String("away"), side)};
    });
    odds.pointSpread = d.object(o, QLatin1String("pointSpread"), [&](const QJsonObject& x) {
        return TwoWayMarket{d.object(x, QLatin1String("home"), side),
                            d.object(x, QLatin1String("away"), side)};
    });
    odds.total = d.object(o, QLatin1String("total"), [&](const QJsonObject& x) {
        return TotalMarket{d.object(x, QLatin1String("over"), side),
                           d.object(x, QLatin1String("under"), side)};
    });
    return odds;
}

Competitor readCompetitor(Decoder& d, const QJsonObject& o)
{
    Competitor competitor;
    competitor.homeAway = d.text(o, QLatin1String("homeAway"));
    competitor.winner = d.boolean(o, QLatin1String("winner"));
    competitor.score = d.text(o, QLatin1String("score"));
    competitor.shootoutScore = Decoder::flexibleInt(o, QLatin1String("shootoutScore"));
    competitor.team = d.object(o, QLatin1String("team"), [&d](const QJsonObject& x) {
        return Team{d.text(x, QLatin1String("displayName")), d.text(x, QLatin1String("shortDisplayName")),
                    d.text(x, QLatin1String("logo")), d.text(x, QLatin1String("color"))};
    });
    return competitor;
}

Competition readCompetition(Decoder& d, const QJsonObject& o)
{
    Competition competition;
    competition.status = d.object(o, QLatin1String("status"), [&d](const QJsonObject& x) {
        return Status{d.text(x, QLatin1String("displayClock")),
                      d.object(x, QLatin1String("type"), [&d](const QJsonObject& t) {
                          return TypeInfo{d.text(t, QLatin1String("state")),
                                          d.text(t, QLatin1String("detail")),
                                          d.text(t, QLatin1String("shortDetail")),
                                          d.text(t, QLatin1String("description"))};
                      })};
    });
    competition.competitors = d.list<Competitor>(o, QLatin1String("competitors"),
                                                 [&d](const QJsonObject& x) { return readCompetitor(d, x); });
    competition.venueName = d.object(o, QLatin1String("venue"), [&d](const QJsonObject& x) {
                                 return d.text(x, QLatin1String("fullName"));
                             }).value_or(std::nullopt);
    competition.odds = d.list<Odds>(
        o, QLatin1String("odds"), [&d](const QJsonObject& x) { return readOdds(d, x); }, true);
    return competition;
}

Event readEvent(Decoder& d, const QJsonObject& o)
{
    Event event;
    // The only required keys of the whole document.
    const std::optional<QString> id = d.text(o, QLatin1String("id"));
    const std::optional<QString> date = d.text(o, QLatin1String("date"));
    if (!id || !date) {
        d.ok = false;
        return event;
    }
    event.id = *id;
    event.date = *date;
    event.seasonSlug = d.object(o, QLatin1String("season"), [&d](const QJsonObject& x) {
                            return d.text(x, QLatin1String("slug"));
                        }).value_or(std::nullopt);
    event.competitions = d.list<Competition>(o, QLatin1String("competitions"),
                                             [&d](const QJsonObject& x) { return readCompetition(d, x); });
    return event;
}

// "o2.5" and "u2.5" both read 2.5: the total line is the over side's, sign letter dropped.
QString cleanedTotal(const QString& line)
{
    if (line.startsWith(QLatin1Char('o')) || line.startsWith(QLatin1Char('u')))
        return line.mid(1);
    return line;
}

// A total line when present and not empty, cleaned; otherwise the entry's overUnder.
std::optional<QString> totalLine(const std::optional<Line>& line, std::optional<double> overUnder)
{
    if (line && line->line && !line->line->isEmpty())
        return cleanedTotal(*line->line);
    return numberText(overUnder);
}

const std::optional<Line>& openOf(const std::optional<Side>& side)
{
    static const std::optional<Line> none;
    return side ? side->open : none;
}

const std::optional<Line>& closeOf(const std::optional<Side>& side)
{
    static const std::optional<Line> none;
    return side ? side->close : none;
}

std::optional<QString> oddsOf(const std::optional<Line>& line)
{
    return line ? line->odds : std::nullopt;
}

std::optional<QString> lineOf(const std::optional<Line>& line)
{
    return line ? line->line : std::nullopt;
}

std::optional<QString> orElse(std::optional<QString> first, const std::optional<QString>& second)
{
    return first ? std::move(first) : second;
}

const Competitor* pick(const QList<Competitor>& competitors, QLatin1String side, qsizetype fallback)
{
    for (const Competitor& competitor : competitors) {
        if (competitor.homeAway && *competitor.homeAway == side)
            return &competitor;
    }
    return &competitors[fallback];
}

std::optional<QString> displayName(const Competitor& competitor)
{
    return competitor.team ? competitor.team->displayName : std::nullopt;
}

QString detailFor(const QString& state, const std::optional<Status>& status)
{
    const std::optional<TypeInfo> none;
    const std::optional<TypeInfo>& type = status ? status->type : none;
    const auto typeText = [&type](std::optional<QString> TypeInfo::*field) {
        return type ? (*type).*field : std::nullopt;
    };
    if (state == QLatin1String("post"))
        return orElse(typeText(&TypeInfo::detail), typeText(&TypeInfo::shortDetail))
            .value_or(QStringLiteral("FT"));
    if (state == QLatin1String("in")) {
        const std::optional<QString> clock = status ? status->displayClock : std::nullopt;
        return orElse(clock, typeText(&TypeInfo::shortDetail)).value_or(QStringLiteral("LIVE"));
    }
    return QStringLiteral("未开始");
}

} // namespace

std::optional<Scoreboard> decode(const QJsonObject& root)
{
    Decoder d;
    Scoreboard board;
    board.events =
        d.list<Event>(root, QLatin1String("events"), [&d](const QJsonObject& x) { return readEvent(d, x); });
    if (!d.ok)
        return std::nullopt;
    return board;
}

std::optional<QString> numberText(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return NumberText::decimal(*value);
}

std::optional<MatchOdds> makeOdds(const Odds& entry)
{
    const std::optional<ThreeWayMarket>& ml = entry.moneyline;
    const std::optional<TwoWayMarket>& ps = entry.pointSpread;
    const std::optional<TotalMarket>& tot = entry.total;
    const std::optional<Side> none;
    const auto side = [&none](const auto& market, auto member) -> const std::optional<Side>& {
        return market ? (*market).*member : none;
    };
    const auto teamPrice = [](const std::optional<TeamOdds>& team, std::optional<QString> TeamOdds::*member) {
        return team ? (*team).*member : std::nullopt;
    };

    const std::optional<Side>& mlHome = side(ml, &ThreeWayMarket::home);
    const std::optional<Side>& mlDraw = side(ml, &ThreeWayMarket::draw);
    const std::optional<Side>& mlAway = side(ml, &ThreeWayMarket::away);
    const std::optional<Side>& psHome = side(ps, &TwoWayMarket::home);
    const std::optional<Side>& psAway = side(ps, &TwoWayMarket::away);
    const std::optional<Side>& over = side(tot, &TotalMarket::over);
    const std::optional<Side>& under = side(tot, &TotalMarket::under);

    MatchOdds odds;
    odds.provider = entry.providerName;
    odds.details = entry.details;
    odds.homeML = orElse(oddsOf(closeOf(mlHome)), teamPrice(entry.homeTeamOdds, &TeamOdds::moneyLine));
    odds.drawML = orElse(oddsOf(closeOf(mlDraw)), entry.drawOdds ? entry.drawOdds->moneyLine : std::nullopt);
    odds.awayML = orElse(oddsOf(closeOf(mlAway)), teamPrice(entry.awayTeamOdds, &TeamOdds::moneyLine));
    odds.openHomeML = orElse(oddsOf(openOf(mlHome)), odds.homeML);
    odds.openDrawML = orElse(oddsOf(openOf(mlDraw)), odds.drawML);
    odds.openAwayML = orElse(oddsOf(openOf(mlAway)), odds.awayML);
    odds.homeSpread = lineOf(closeOf(psHome));
    odds.homeSpreadOdds =
        orElse(oddsOf(closeOf(psHome)), teamPrice(entry.homeTeamOdds, &TeamOdds::spreadOdds));
    odds.awaySpread = lineOf(closeOf(psAway));
    odds.awaySpreadOdds =
        orElse(oddsOf(closeOf(psAway)), teamPrice(entry.awayTeamOdds, &TeamOdds::spreadOdds));
    odds.openHomeSpread = orElse(lineOf(openOf(psHome)), odds.homeSpread);
    odds.openAwaySpread = orElse(lineOf(openOf(psAway)), odds.awaySpread);
    // Both total lines come from the over side; the under side's line texts are never read.
    odds.totalLine = totalLine(closeOf(over), entry.overUnder);
    odds.overOdds = orElse(oddsOf(closeOf(over)), entry.overOdds);
    odds.underOdds = orElse(oddsOf(closeOf(under)), entry.underOdds);
    odds.openTotalLine = totalLine(openOf(over), entry.overUnder);
    // The opening prices fall back to the entry's own top-level prices, not the current ones.
    odds.openOverOdds = orElse(oddsOf(openOf(over)), entry.overOdds);
    odds.openUnderOdds = orElse(oddsOf(openOf(under)), entry.underOdds);

    if (!odds.homeML && !odds.drawML && !odds.awayML && !odds.totalLine && !odds.homeSpread)
        return std::nullopt;
    return odds;
}

std::optional<Match> makeMatch(const Event& event, const QString& leagueID)
{
    if (!event.competitions || event.competitions->isEmpty())
        return std::nullopt;
    const Competition& competition = event.competitions->front();
    if (!competition.competitors || competition.competitors->size() < 2)
        return std::nullopt;
    const QList<Competitor>& competitors = *competition.competitors;
    // Chosen independently: a list with two "away" entries plays the first against itself.
    const Competitor& home = *pick(competitors, QLatin1String("home"), 0);
    const Competitor& away = *pick(competitors, QLatin1String("away"), 1);

    std::optional<QString> homeName = displayName(home);
    if (!homeName)
        return std::nullopt;
    std::optional<QString> awayName = displayName(away);
    if (!awayName)
        return std::nullopt;

    Match match;
    match.id = event.id;
    match.leagueID = leagueID;
    match.homeShort = home.team->shortDisplayName.value_or(*homeName);
    match.awayShort = away.team->shortDisplayName.value_or(*awayName);
    match.home = std::move(*homeName);
    match.away = std::move(*awayName);
    match.homeLogo = home.team->logo;
    match.awayLogo = away.team->logo;
    match.homeColor = home.team->color;
    match.awayColor = away.team->color;
    match.homeScore = home.score ? NumberText::integer(*home.score) : std::nullopt;
    match.awayScore = away.score ? NumberText::integer(*away.score) : std::nullopt;
    match.homeShootout = home.shootoutScore;
    match.awayShootout = away.shootoutScore;
    match.homeWinner = home.winner.value_or(false);
    match.awayWinner = away.winner.value_or(false);

    const std::optional<Status>& status = competition.status;
    match.state =
        (status && status->type ? status->type->state : std::nullopt).value_or(QStringLiteral("pre"));
    match.detail = detailFor(match.state, status);
    match.date = event.date;
    match.timestamp = ISO8601::parse(event.date).value_or(0.0);
    match.venue = competition.venueName;
    match.round = RoundNames::name(event.seasonSlug);

    if (competition.odds) {
        for (const Odds& entry : *competition.odds) {
            if (std::optional<MatchOdds> odds = makeOdds(entry)) {
                match.odds = std::move(odds);
                break;
            }
        }
    }
    return match;
}

} // namespace ScoreboardPayload
