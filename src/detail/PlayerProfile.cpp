#include "PlayerProfile.h"

#include "StrictJson.h"
#include "model/Text.h"

namespace {

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || Text::same(*a, *b);
}

size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

} // namespace

bool operator==(const PlayerProfile& a, const PlayerProfile& b)
{
    return Text::same(a.id, b.id) && Text::same(a.name, b.name) && Text::same(a.shortName, b.shortName) &&
           same(a.position, b.position) && same(a.jersey, b.jersey);
}

size_t qHash(const PlayerProfile& profile, size_t seed)
{
    size_t h = combine(seed, Text::hash(profile.id));
    h = combine(h, Text::hash(profile.name));
    h = combine(h, Text::hash(profile.shortName));
    h = combine(h, profile.position ? Text::hash(*profile.position) + 1 : 0);
    return combine(h, profile.jersey ? Text::hash(*profile.jersey) + 1 : 0);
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
