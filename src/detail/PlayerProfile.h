#pragma once
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <optional>

// The profile of one athlete, filed under the id that was asked for.
struct PlayerProfile {
    QString id;
    QString name;
    QString shortName;
    std::optional<QString> position;
    std::optional<QString> jersey; // the shirt number as delivered

    friend bool operator==(const PlayerProfile& a, const PlayerProfile& b);
};

size_t qHash(const PlayerProfile& profile, size_t seed = 0);

// "id", "name", "shortName" required; "position" and "jersey" only when present.
QJsonObject toJson(const PlayerProfile& profile);
std::optional<PlayerProfile> playerProfileFromJson(const QJsonValue& value);
