#pragma once
#include <QString>
#include <QtGlobal>
#include <compare>
#include <cstddef>
#include <optional>

// One calendar month; the unit in which matches are fetched and cached.
// Its key ("yyyyMM") names the month in file names and service queries.
struct YearMonth {
    qint64 year = 2000;
    qint64 month = 1;

    // The month holding the instant (seconds since 1970) in the user's zone.
    static YearMonth of(double secs);
    // Parses a six-character key; a month outside 1...12 carries into the year.
    static std::optional<YearMonth> fromKey(const QString& key);
    // Brings the month into 1...12 by borrowing or carrying whole years.
    static YearMonth normalized(qint64 year, qint64 month);

    YearMonth adding(qint64 months) const;
    // The year in at least four digits and the month in two ("%04d%02d").
    QString key() const;

    auto operator<=>(const YearMonth&) const = default;
    bool operator==(const YearMonth&) const = default;
};

size_t qHash(const YearMonth& value, size_t seed = 0);
