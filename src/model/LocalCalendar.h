#pragma once
#include <QDateTime>
#include <QTimeZone>
#include <optional>

// Calendar facts in the user's time zone, on the Gregorian calendar.
// Every year, month and day question of the model goes through here, so the
// zone can be fixed for tests and tools.
namespace LocalCalendar {

// Replaces the system zone for every later call; nullopt restores it.
// Set it before other threads start asking.
void setTimeZone(std::optional<QTimeZone> zone);

// The instant (seconds since 1970) as a date-time in the user's zone.
QDateTime dateTime(double secs);
QDate date(double secs);

// The instant at which a local date and time begins in the user's zone. 00:00 is the start
// of the day, also where the clocks skip midnight. nullopt when the date is invalid.
std::optional<double> seconds(QDate date, QTime time = QTime(0, 0));

} // namespace LocalCalendar
