#include "TeamStatLine.h"

#include "StrictJson.h"
#include "model/Hash.h"
#include "model/Text.h"

#include <QHashFunctions>

namespace {

template <class T> void put(QJsonObject& out, const char* key, const std::optional<T>& value)
{
    if (value)
        out.insert(QLatin1String(key), *value);
}

} // namespace

bool operator==(const TeamStatLine& a, const TeamStatLine& b)
{
    return Text::same(a.teamID, b.teamID) && a.played == b.played && a.goals == b.goals &&
           a.goalsAgainst == b.goalsAgainst && a.xgPerGame == b.xgPerGame && a.xgaPerGame == b.xgaPerGame &&
           a.shotsPerGame == b.shotsPerGame && a.shotsOnTargetPerGame == b.shotsOnTargetPerGame &&
           a.possession == b.possession;
}

size_t qHash(const TeamStatLine& line, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(line.teamID));
    h = Hash::combine(h, ::qHash(line.played));
    h = Hash::combine(h, ::qHash(line.goals));
    h = Hash::optional(h, line.goalsAgainst);
    for (const auto* value : {&line.xgPerGame, &line.xgaPerGame, &line.shotsPerGame,
                              &line.shotsOnTargetPerGame, &line.possession})
        h = Hash::optional(h, *value);
    return h;
}

QJsonObject toJson(const TeamStatLine& line)
{
    QJsonObject out{
        {QStringLiteral("teamID"), line.teamID},
        {QStringLiteral("played"), line.played},
        {QStringLiteral("goals"), line.goals},
    };
    put(out, "goalsAgainst", line.goalsAgainst);
    put(out, "xgPerGame", line.xgPerGame);
    put(out, "xgaPerGame", line.xgaPerGame);
    put(out, "shotsPerGame", line.shotsPerGame);
    put(out, "shotsOnTargetPerGame", line.shotsOnTargetPerGame);
    put(out, "possession", line.possession);
    return out;
}

std::optional<TeamStatLine> teamStatLineFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    TeamStatLine line;
    line.teamID = in.requiredText(QLatin1String("teamID"));
    line.played = in.requiredInteger(QLatin1String("played"));
    line.goals = in.requiredInteger(QLatin1String("goals"));
    line.goalsAgainst = in.integer(QLatin1String("goalsAgainst"));
    line.xgPerGame = in.number(QLatin1String("xgPerGame"));
    line.xgaPerGame = in.number(QLatin1String("xgaPerGame"));
    line.shotsPerGame = in.number(QLatin1String("shotsPerGame"));
    line.shotsOnTargetPerGame = in.number(QLatin1String("shotsOnTargetPerGame"));
    line.possession = in.number(QLatin1String("possession"));
    if (!ok)
        return std::nullopt;
    return line;
}

QJsonObject toJson(const TeamStatLines& lines)
{
    QJsonObject out;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        out.insert(it.key(), toJson(it.value()));
    return out;
}
