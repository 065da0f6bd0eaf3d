#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <optional>

// One club's season statistics, filed under the club id it was asked for.
struct TeamStatLine {
    QString teamID;
    qint64 played = 0;
    qint64 goals = 0;
    std::optional<qint64> goalsAgainst;
    std::optional<double> xgPerGame;
    std::optional<double> xgaPerGame;
    std::optional<double> shotsPerGame;
    std::optional<double> shotsOnTargetPerGame;
    std::optional<double> possession;

    friend bool operator==(const TeamStatLine& a, const TeamStatLine& b);
};

// Lines by team id.
using TeamStatLines = QHash<QString, TeamStatLine>;

size_t qHash(const TeamStatLine& line, size_t seed = 0);

// Keys are the field names; absent optionals are left out. Reading: "teamID", "played" and
// "goals" required, the others may be missing or null; a value of another type fails.
QJsonObject toJson(const TeamStatLine& line);
std::optional<TeamStatLine> teamStatLineFromJson(const QJsonValue& value);
// An object keyed by team id.
QJsonObject toJson(const TeamStatLines& lines);
