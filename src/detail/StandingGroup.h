#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// One club's line in a table; `id` is the ESPN club id the other feeds use.
struct StandingRow {
    QString id;
    qint64 rank = 0;
    QString team; // as delivered; views translate it
    QString teamShort;
    std::optional<QString> logo;
    qint64 played = 0;
    qint64 wins = 0;
    qint64 draws = 0;
    qint64 losses = 0;
    qint64 goalsFor = 0;
    qint64 goalsAgainst = 0;
    QString goalDiff; // as displayed by the service ("+45")
    qint64 points = 0;

    // Every field; texts compare canonically (NFC).
    friend bool operator==(const StandingRow& a, const StandingRow& b);
};

// One table, rows sorted by rank.
struct StandingGroup {
    QString id;
    QString title;
    QList<StandingRow> rows;

    friend bool operator==(const StandingGroup& a, const StandingGroup& b);
};

size_t qHash(const StandingRow& row, size_t seed = 0);
size_t qHash(const StandingGroup& group, size_t seed = 0);

// Keys are the field names; "logo" only when present. Reading: every other key required.
QJsonObject toJson(const StandingRow& row);
QJsonObject toJson(const StandingGroup& group);
std::optional<StandingRow> standingRowFromJson(const QJsonValue& value);
std::optional<StandingGroup> standingGroupFromJson(const QJsonValue& value);
