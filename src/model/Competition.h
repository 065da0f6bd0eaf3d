#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>

// One entry of the built-in catalogue. Tournaments are held once in a cycle of
// years; clubs play seasons that may span two calendar years.
struct Competition {
    enum class Kind { club, tournament };

    QString id{}; // ESPN league slug, unique in the catalogue
    QString name{};
    QString fullName{};
    QString emoji{};
    QString colorHex{}; // six upper-case hex digits, no "#"
    Kind kind = Kind::club;
    qint64 priority = 0; // display order within its kind
    // Tournaments: the calendar months of an edition, one year of an edition
    // and the years between editions (absent means 4).
    std::optional<QList<int>> months{};
    std::optional<int> cycleStart{};
    std::optional<int> cycleInterval{};
    // Clubs: the months in which a season may start, earliest first.
    std::optional<QList<int>> seasonStartMonths{};

    // Every field counts; texts equal when canonically equivalent.
    bool operator==(const Competition& other) const;
};

size_t qHash(const Competition& value, size_t seed = 0);

// "club" or "tournament".
QString kindName(Competition::Kind kind);
