#include "StandingGroup.h"

#include "StrictJson.h"
#include "model/Hash.h"
#include "model/Text.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

std::optional<StandingRow> readRow(const JsonReader& in)
{
    StandingRow row;
    row.id = in.requiredText(QLatin1String("id"));
    row.rank = in.requiredInteger(QLatin1String("rank"));
    row.team = in.requiredText(QLatin1String("team"));
    row.teamShort = in.requiredText(QLatin1String("teamShort"));
    row.logo = in.text(QLatin1String("logo"));
    row.played = in.requiredInteger(QLatin1String("played"));
    row.wins = in.requiredInteger(QLatin1String("wins"));
    row.draws = in.requiredInteger(QLatin1String("draws"));
    row.losses = in.requiredInteger(QLatin1String("losses"));
    row.goalsFor = in.requiredInteger(QLatin1String("goalsFor"));
    row.goalsAgainst = in.requiredInteger(QLatin1String("goalsAgainst"));
    row.goalDiff = in.requiredText(QLatin1String("goalDiff"));
    row.points = in.requiredInteger(QLatin1String("points"));
    if (!in.ok())
        return std::nullopt;
    return row;
}

} // namespace

bool operator==(const StandingRow& a, const StandingRow& b)
{
    return Text::same(a.id, b.id) && a.rank == b.rank && Text::same(a.team, b.team) &&
           Text::same(a.teamShort, b.teamShort) && Text::same(a.logo, b.logo) && a.played == b.played &&
           a.wins == b.wins && a.draws == b.draws && a.losses == b.losses && a.goalsFor == b.goalsFor &&
           a.goalsAgainst == b.goalsAgainst && Text::same(a.goalDiff, b.goalDiff) && a.points == b.points;
}

bool operator==(const StandingGroup& a, const StandingGroup& b)
{
    return Text::same(a.id, b.id) && Text::same(a.title, b.title) && a.rows == b.rows;
}

size_t qHash(const StandingRow& row, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(row.id));
    h = Hash::combine(h, ::qHash(row.rank));
    h = Hash::combine(h, Text::hash(row.team));
    h = Hash::combine(h, Text::hash(row.teamShort));
    h = Hash::combine(h, row.logo ? Text::hash(*row.logo) + 1 : 0);
    for (const qint64 n : {row.played, row.wins, row.draws, row.losses, row.goalsFor, row.goalsAgainst})
        h = Hash::combine(h, ::qHash(n));
    h = Hash::combine(h, Text::hash(row.goalDiff));
    return Hash::combine(h, ::qHash(row.points));
}

size_t qHash(const StandingGroup& group, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(group.id));
    h = Hash::combine(h, Text::hash(group.title));
    for (const StandingRow& row : group.rows)
        h = Hash::combine(h, qHash(row));
    return h;
}

QJsonObject toJson(const StandingRow& row)
{
    QJsonObject out{
        {QStringLiteral("id"), row.id},
        {QStringLiteral("rank"), row.rank},
        {QStringLiteral("team"), row.team},
        {QStringLiteral("teamShort"), row.teamShort},
        {QStringLiteral("played"), row.played},
        {QStringLiteral("wins"), row.wins},
        {QStringLiteral("draws"), row.draws},
        {QStringLiteral("losses"), row.losses},
        {QStringLiteral("goalsFor"), row.goalsFor},
        {QStringLiteral("goalsAgainst"), row.goalsAgainst},
        {QStringLiteral("goalDiff"), row.goalDiff},
        {QStringLiteral("points"), row.points},
    };
    if (row.logo)
        out.insert(QStringLiteral("logo"), *row.logo);
    return out;
}

QJsonObject toJson(const StandingGroup& group)
{
    QJsonArray rows;
    for (const StandingRow& row : group.rows)
        rows.append(toJson(row));
    return QJsonObject{
        {QStringLiteral("id"), group.id},
        {QStringLiteral("title"), group.title},
        {QStringLiteral("rows"), rows},
    };
}

std::optional<StandingRow> standingRowFromJson(const QJsonValue& value)
{
    bool ok = true;
    return readRow(JsonReader(value, ok));
}

std::optional<StandingGroup> standingGroupFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    StandingGroup group;
    group.id = in.requiredText(QLatin1String("id"));
    group.title = in.requiredText(QLatin1String("title"));
    for (const JsonReader& row : in.requiredObjects(QLatin1String("rows"))) {
        if (auto parsed = readRow(row))
            group.rows.append(std::move(*parsed));
    }
    if (!ok)
        return std::nullopt;
    return group;
}
