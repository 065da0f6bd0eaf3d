#pragma once
#include "PlayerStatCategory.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// One player on one board.
struct PlayerLeaderEntry {
    QString id;     // ESPN athlete id
    QString teamID; // ESPN club id; empty when the document gave none
    qint64 matches = 0;
    QHash<QString, double> values; // by board raw value

    // The value on that board, 0 when there is none.
    double value(PlayerStatCategory category) const;

    friend bool operator==(const PlayerLeaderEntry& a, const PlayerLeaderEntry& b);
};

// One board: entries best first, at most 25; `id` is its raw value.
struct PlayerLeaderCategory {
    QString id;
    QList<PlayerLeaderEntry> entries;

    friend bool operator==(const PlayerLeaderCategory& a, const PlayerLeaderCategory& b);
};

size_t qHash(const PlayerLeaderEntry& entry, size_t seed = 0);
size_t qHash(const PlayerLeaderCategory& category, size_t seed = 0);

// Keys "id", "teamID", "matches" (integer), "values" (object of numbers); "id" and "entries". All required.
QJsonObject toJson(const PlayerLeaderEntry& entry);
QJsonObject toJson(const PlayerLeaderCategory& category);
std::optional<PlayerLeaderEntry> playerLeaderEntryFromJson(const QJsonValue& value);
std::optional<PlayerLeaderCategory> playerLeaderCategoryFromJson(const QJsonValue& value);
