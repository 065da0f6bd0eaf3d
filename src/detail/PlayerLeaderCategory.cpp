#include "PlayerLeaderCategory.h"

#include "StrictJson.h"
#include "model/Hash.h"
#include "model/Text.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <algorithm>

double PlayerLeaderEntry::value(PlayerStatCategory category) const
{
    return values.value(PlayerStatCategories::rawValue(category), 0.0);
}

bool operator==(const PlayerLeaderEntry& a, const PlayerLeaderEntry& b)
{
    return Text::same(a.id, b.id) && Text::same(a.teamID, b.teamID) && a.matches == b.matches &&
           a.values == b.values;
}

bool operator==(const PlayerLeaderCategory& a, const PlayerLeaderCategory& b)
{
    return Text::same(a.id, b.id) && a.entries == b.entries;
}

size_t qHash(const PlayerLeaderEntry& entry, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(entry.id));
    h = Hash::combine(h, Text::hash(entry.teamID));
    h = Hash::combine(h, ::qHash(entry.matches));
    // Order-free over the map, like its equality.
    size_t values = 0;
    for (auto it = entry.values.begin(); it != entry.values.end(); ++it)
        values += Hash::combine(::qHash(it.key()), ::qHash(it.value()));
    return Hash::combine(h, values);
}

size_t qHash(const PlayerLeaderCategory& category, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(category.id));
    for (const PlayerLeaderEntry& entry : category.entries)
        h = Hash::combine(h, qHash(entry));
    return h;
}

QJsonObject toJson(const PlayerLeaderEntry& entry)
{
    QJsonObject values;
    for (auto it = entry.values.begin(); it != entry.values.end(); ++it)
        values.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("teamID"), entry.teamID},
        {QStringLiteral("matches"), entry.matches},
        {QStringLiteral("values"), values},
    };
}

QJsonObject toJson(const PlayerLeaderCategory& category)
{
    QJsonArray entries;
    for (const PlayerLeaderEntry& entry : category.entries)
        entries.append(toJson(entry));
    return QJsonObject{{QStringLiteral("id"), category.id}, {QStringLiteral("entries"), entries}};
}

std::optional<PlayerLeaderEntry> playerLeaderEntryFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    PlayerLeaderEntry entry;
    entry.id = in.requiredText(QLatin1String("id"));
    entry.teamID = in.requiredText(QLatin1String("teamID"));
    entry.matches = in.requiredInteger(QLatin1String("matches"));
    const JsonReader values = in.requiredObject(QLatin1String("values"));
    if (!ok)
        return std::nullopt;
    const QJsonObject& members = values.members();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        entry.values.insert(it.key(), it.value().toDouble());
    }
    return entry;
}

std::optional<PlayerLeaderCategory> playerLeaderCategoryFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    PlayerLeaderCategory category;
    category.id = in.requiredText(QLatin1String("id"));
    for (const JsonReader& entry : in.requiredObjects(QLatin1String("entries"))) {
        const auto parsed = playerLeaderEntryFromJson(entry.members());
        if (!parsed)
            return std::nullopt;
        category.entries.append(*parsed);
    }
    if (!ok)
        return std::nullopt;
    return category;
}
