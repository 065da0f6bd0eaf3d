#include "Match.h"

#include "Hash.h"
#include "Text.h"

#include <QHashFunctions>
#include <optional>

namespace {

QLatin1String keyOf(const MatchOddsField& field)
{
    return QLatin1String(field.key.data(), qsizetype(field.key.size()));
}

size_t hashText(size_t seed, const QString& text)
{
    return Hash::combine(seed, Text::hash(text));
}

size_t hashText(size_t seed, const std::optional<QString>& text)
{
    seed = Hash::combine(seed, text.has_value());
    return text ? hashText(seed, *text) : seed;
}

// Reads one object strictly; the first bad value clears `ok` and later reads do nothing.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : object(object) {}

    bool ok = true;

    void text(QLatin1String key, QString& out)
    {
        const QJsonValue v = required(key);
        if (ok && expect(v.isString()))
            out = v.toString();
    }

    void text(QLatin1String key, std::optional<QString>& out)
    {
        const QJsonValue v = optional(key);
        if (ok && !v.isUndefined() && expect(v.isString()))
            out = v.toString();
    }

    void boolean(QLatin1String key, bool& out)
    {
        const QJsonValue v = required(key);
        if (ok && expect(v.isBool()))
            out = v.toBool();
    }

    void number(QLatin1String key, double& out)
    {
        const QJsonValue v = required(key);
        if (ok && expect(v.isDouble()))
            out = v.toDouble();
    }

    // A whole number that fits qint64 (4.0 is 4); 4.5, 1e20 and "4" fail.
    void integer(QLatin1String key, std::optional<qint64>& out)
    {
        const QJsonValue v = optional(key);
        if (!ok || v.isUndefined() || !expect(v.isDouble()))
            return;
        // toInteger falls back to its default for anything that is not such a number,
        // so two different defaults agree only on a real value.
        const qint64 a = v.toInteger(0);
        if (expect(a == v.toInteger(1)))
            out = a;
    }

    void odds(QLatin1String key, SharedOdds& out)
    {
        const QJsonValue v = optional(key);
        if (!ok || v.isUndefined())
            return;
        std::optional<MatchOdds> odds = matchOddsFromJson(v);
        if (expect(odds.has_value()))
            out = std::move(*odds);
    }

private:
    const QJsonObject& object;

    bool expect(bool condition)
    {
        ok = ok && condition;
        return ok;
    }

    QJsonValue required(QLatin1String key)
    {
        if (!ok)
            return {};
        const QJsonValue v = object.value(key);
        expect(!v.isUndefined() && !v.isNull());
        return v;
    }

    // Missing and null both come back undefined.
    QJsonValue optional(QLatin1String key)
    {
        if (!ok)
            return QJsonValue(QJsonValue::Undefined);
        const QJsonValue v = object.value(key);
        return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
    }
};

void insert(QJsonObject& object, QLatin1String key, const std::optional<QString>& text)
{
    if (text)
        object.insert(key, *text);
}

void insert(QJsonObject& object, QLatin1String key, const std::optional<qint64>& value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

} // namespace

const MatchOdds& SharedOdds::value() const
{
    if (!m_odds)
        throw std::bad_optional_access();
    return *m_odds;
}

std::optional<MatchOdds> SharedOdds::toOptional() const
{
    if (!m_odds)
        return std::nullopt;
    return *m_odds;
}

MatchOdds* SharedOdds::own()
{
    if (m_odds && m_odds.use_count() > 1)
        m_odds = std::make_shared<MatchOdds>(*m_odds);
    return m_odds.get();
}

bool operator==(const SharedOdds& a, const SharedOdds& b)
{
    if (a.m_odds == b.m_odds)
        return true;
    return a.m_odds && b.m_odds && *a.m_odds == *b.m_odds;
}

bool operator==(const SharedOdds& a, const std::optional<MatchOdds>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !b || *a.m_odds == *b;
}

bool operator==(const MatchOdds& a, const MatchOdds& b)
{
    for (const MatchOddsField& field : matchOddsFields) {
        if (!Text::same(a.*field.member, b.*field.member))
            return false;
    }
    return true;
}

bool operator==(const Match& a, const Match& b)
{
    return Text::same(a.id, b.id) && Text::same(a.leagueID, b.leagueID) && Text::same(a.home, b.home) &&
           Text::same(a.away, b.away) && Text::same(a.homeShort, b.homeShort) &&
           Text::same(a.awayShort, b.awayShort) && Text::same(a.homeLogo, b.homeLogo) &&
           Text::same(a.awayLogo, b.awayLogo) && Text::same(a.homeColor, b.homeColor) &&
           Text::same(a.awayColor, b.awayColor) && a.homeScore == b.homeScore && a.awayScore == b.awayScore &&
           a.homeShootout == b.homeShootout && a.awayShootout == b.awayShootout &&
           a.homeWinner == b.homeWinner && a.awayWinner == b.awayWinner && Text::same(a.state, b.state) &&
           Text::same(a.detail, b.detail) && Text::same(a.date, b.date) && a.timestamp == b.timestamp &&
           Text::same(a.venue, b.venue) && Text::same(a.round, b.round) && a.odds == b.odds;
}

size_t qHash(const MatchOdds& odds, size_t seed)
{
    for (const MatchOddsField& field : matchOddsFields)
        seed = hashText(seed, odds.*field.member);
    return seed;
}

size_t qHash(const Match& m, size_t seed)
{
    seed = hashText(seed, m.id);
    seed = hashText(seed, m.leagueID);
    seed = hashText(seed, m.home);
    seed = hashText(seed, m.away);
    seed = hashText(seed, m.homeShort);
    seed = hashText(seed, m.awayShort);
    seed = hashText(seed, m.homeLogo);
    seed = hashText(seed, m.awayLogo);
    seed = hashText(seed, m.homeColor);
    seed = hashText(seed, m.awayColor);
    seed = Hash::optional(seed, m.homeScore);
    seed = Hash::optional(seed, m.awayScore);
    seed = Hash::optional(seed, m.homeShootout);
    seed = Hash::optional(seed, m.awayShootout);
    seed = Hash::combine(seed, m.homeWinner);
    seed = Hash::combine(seed, m.awayWinner);
    seed = hashText(seed, m.state);
    seed = hashText(seed, m.detail);
    seed = hashText(seed, m.date);
    seed = Hash::combine(seed, qHash(m.timestamp + 0.0)); // -0 and 0 are equal, so they hash alike
    seed = hashText(seed, m.venue);
    seed = hashText(seed, m.round);
    seed = Hash::combine(seed, m.odds.has_value());
    return m.odds ? Hash::combine(seed, qHash(*m.odds)) : seed;
}

QJsonObject toJson(const MatchOdds& odds)
{
    QJsonObject object;
    for (const MatchOddsField& field : matchOddsFields)
        insert(object, keyOf(field), odds.*field.member);
    return object;
}

QJsonObject toJson(const Match& m)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), m.id);
    o.insert(QLatin1String("leagueID"), m.leagueID);
    o.insert(QLatin1String("home"), m.home);
    o.insert(QLatin1String("away"), m.away);
    o.insert(QLatin1String("homeShort"), m.homeShort);
    o.insert(QLatin1String("awayShort"), m.awayShort);
    insert(o, QLatin1String("homeLogo"), m.homeLogo);
    insert(o, QLatin1String("awayLogo"), m.awayLogo);
    insert(o, QLatin1String("homeColor"), m.homeColor);
    insert(o, QLatin1String("awayColor"), m.awayColor);
    insert(o, QLatin1String("homeScore"), m.homeScore);
    insert(o, QLatin1String("awayScore"), m.awayScore);
    insert(o, QLatin1String("homeShootout"), m.homeShootout);
    insert(o, QLatin1String("awayShootout"), m.awayShootout);
    o.insert(QLatin1String("homeWinner"), m.homeWinner);
    o.insert(QLatin1String("awayWinner"), m.awayWinner);
    o.insert(QLatin1String("state"), m.state);
    o.insert(QLatin1String("detail"), m.detail);
    o.insert(QLatin1String("date"), m.date);
    o.insert(QLatin1String("timestamp"), m.timestamp);
    insert(o, QLatin1String("venue"), m.venue);
    insert(o, QLatin1String("round"), m.round);
    if (m.odds)
        o.insert(QLatin1String("odds"), toJson(*m.odds));
    return o;
}

QJsonArray toJson(const QList<Match>& matches)
{
    QJsonArray array;
    for (const Match& m : matches)
        array.append(toJson(m));
    return array;
}

std::optional<MatchOdds> matchOddsFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader r(object);
    MatchOdds odds;
    for (const MatchOddsField& field : matchOddsFields)
        r.text(keyOf(field), odds.*field.member);
    if (!r.ok)
        return std::nullopt;
    return odds;
}

std::optional<Match> matchFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader r(object);
    Match m;
    r.text(QLatin1String("id"), m.id);
    r.text(QLatin1String("leagueID"), m.leagueID);
    r.text(QLatin1String("home"), m.home);
    r.text(QLatin1String("away"), m.away);
    r.text(QLatin1String("homeShort"), m.homeShort);
    r.text(QLatin1String("awayShort"), m.awayShort);
    r.text(QLatin1String("homeLogo"), m.homeLogo);
    r.text(QLatin1String("awayLogo"), m.awayLogo);
    r.text(QLatin1String("homeColor"), m.homeColor);
    r.text(QLatin1String("awayColor"), m.awayColor);
    r.integer(QLatin1String("homeScore"), m.homeScore);
    r.integer(QLatin1String("awayScore"), m.awayScore);
    r.integer(QLatin1String("homeShootout"), m.homeShootout);
    r.integer(QLatin1String("awayShootout"), m.awayShootout);
    r.boolean(QLatin1String("homeWinner"), m.homeWinner);
    r.boolean(QLatin1String("awayWinner"), m.awayWinner);
    r.text(QLatin1String("state"), m.state);
    r.text(QLatin1String("detail"), m.detail);
    r.text(QLatin1String("date"), m.date);
    r.number(QLatin1String("timestamp"), m.timestamp);
    r.text(QLatin1String("venue"), m.venue);
    r.text(QLatin1String("round"), m.round);
    r.odds(QLatin1String("odds"), m.odds);
    if (!r.ok)
        return std::nullopt;
    return m;
}

std::optional<QList<Match>> matchesFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<Match> matches;
    matches.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<Match> m = matchFromJson(element);
        if (!m)
            return std::nullopt;
        matches.append(std::move(*m));
    }
    return matches;
}
