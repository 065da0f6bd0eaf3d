#include "PlayerProfile.h"

#include "StrictJson.h"
#include "model/Hash.h"
#include "model/Text.h"

bool operator==(const PlayerProfile& a, const PlayerProfile& b)
{
    return Text::same(a.id, b.id) && Text::same(a.name, b.name) && Text::same(a.shortName, b.shortName) &&
           Text::same(a.position, b.position) && Text::same(a.jersey, b.jersey);
}

size_t qHash(const PlayerProfile& profile, size_t seed)
{
    size_t h = Hash::combine(seed, Text::hash(profile.id));
    h = Hash::combine(h, Text::hash(profile.name));
    h = Hash::combine(h, Text::hash(profile.shortName));
    h = Hash::combine(h, profile.position ? Text::hash(*profile.position) + 1 : 0);
    return Hash::combine(h, profile.jersey ? Text::hash(*profile.jersey) + 1 : 0);
}

QJsonObject toJson(const PlayerProfile& profile)
{
    QJsonObject out{
        {QStringLiteral("id"), profile.id},
        {QStringLiteral("name"), profile.name},
        {QStringLiteral("shortName"), profile.shortName},
    };
    if (profile.position)
        out.insert(QStringLiteral("position"), *profile.position);
    if (profile.jersey)
        out.insert(QStringLiteral("jersey"), *profile.jersey);
    return out;
}

std::optional<PlayerProfile> playerProfileFromJson(const QJsonValue& value)
{
    bool ok = true;
    const JsonReader in(value, ok);
    PlayerProfile profile;
    profile.id = in.requiredText(QLatin1String("id"));
    profile.name = in.requiredText(QLatin1String("name"));
    profile.shortName = in.requiredText(QLatin1String("shortName"));
    profile.position = in.text(QLatin1String("position"));
    profile.jersey = in.text(QLatin1String("jersey"));
    if (!ok)
        return std::nullopt;
    return profile;
}
