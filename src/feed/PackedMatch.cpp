#include "PackedMatch.h"

namespace {

enum Bit : quint8 { kHomeScore = 1, kAwayScore = 2, kHomeShootout = 4, kAwayShootout = 8 };

const QString* optionalNode(const std::optional<QString>& text, TextPool& pool)
{
    return text ? pool.node(*text) : nullptr;
}

std::optional<QString> optionalText(const QString* node)
{
    if (!node)
        return std::nullopt;
    return *node;
}

void packInteger(const std::optional<qint64>& value, qint64& out, quint8& present, Bit bit)
{
    if (value) {
        out = *value;
        present |= bit;
    }
}

std::optional<qint64> unpackInteger(qint64 value, quint8 present, Bit bit)
{
    if (!(present & bit))
        return std::nullopt;
    return value;
}

} // namespace

PackedMatch PackedMatch::pack(const Match& m, TextPool& pool)
{
    PackedMatch p;
    p.id = m.id;
    p.date = m.date;
    p.leagueID = pool.node(m.leagueID);
    p.home = pool.node(m.home);
    p.away = pool.node(m.away);
    p.homeShort = pool.node(m.homeShort);
    p.awayShort = pool.node(m.awayShort);
    p.homeLogo = optionalNode(m.homeLogo, pool);
    p.awayLogo = optionalNode(m.awayLogo, pool);
    p.homeColor = optionalNode(m.homeColor, pool);
    p.awayColor = optionalNode(m.awayColor, pool);
    p.state = pool.node(m.state);
    p.detail = pool.node(m.detail);
    p.venue = optionalNode(m.venue, pool);
    p.round = optionalNode(m.round, pool);
    packInteger(m.homeScore, p.homeScore, p.present, kHomeScore);
    packInteger(m.awayScore, p.awayScore, p.present, kAwayScore);
    packInteger(m.homeShootout, p.homeShootout, p.present, kHomeShootout);
    packInteger(m.awayShootout, p.awayShootout, p.present, kAwayShootout);
    p.timestamp = m.timestamp;
    p.odds = m.odds;
    p.homeWinner = m.homeWinner;
    p.awayWinner = m.awayWinner;
    return p;
}

Match PackedMatch::unpack() const
{
    Match m;
    m.id = id;
    m.leagueID = *leagueID;
    m.home = *home;
    m.away = *away;
    m.homeShort = *homeShort;
    m.awayShort = *awayShort;
    m.homeLogo = optionalText(homeLogo);
    m.awayLogo = optionalText(awayLogo);
    m.homeColor = optionalText(homeColor);
    m.awayColor = optionalText(awayColor);
    m.homeScore = unpackInteger(homeScore, present, kHomeScore);
    m.awayScore = unpackInteger(awayScore, present, kAwayScore);
    m.homeShootout = unpackInteger(homeShootout, present, kHomeShootout);
    m.awayShootout = unpackInteger(awayShootout, present, kAwayShootout);
    m.homeWinner = homeWinner;
    m.awayWinner = awayWinner;
    m.state = *state;
    m.detail = *detail;
    m.date = date;
    m.timestamp = timestamp;
    m.venue = optionalText(venue);
    m.round = optionalText(round);
    m.odds = odds;
    return m;
}
