#include "LocalCalendar.h"

#include <cmath>

namespace {
std::optional<QTimeZone>& overrideZone()
{
    static std::optional<QTimeZone> zone;
    return zone;
}
} // namespace

namespace LocalCalendar {

void setTimeZone(std::optional<QTimeZone> zone)
{
    overrideZone() = std::move(zone);
}

QDateTime dateTime(double secs)
{
    // Far beyond any real date (and NaN) has no calendar day.
    if (!(std::abs(secs) < 1e14))
        return {};
    const auto ms = static_cast<qint64>(secs * 1000.0);
    if (const auto& zone = overrideZone())
        return QDateTime::fromMSecsSinceEpoch(ms, *zone);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QDate date(double secs)
{
    return dateTime(secs).date();
}

std::optional<double> seconds(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const auto& zone = overrideZone();
    QDateTime local;
    // A day begins at its first instant: where the clocks jump forward at midnight, 00:00 does
    // not exist and the day starts at the first local time that does.
    if (time == QTime(0, 0))
        local = zone ? date.startOfDay(*zone) : date.startOfDay(Qt::LocalTime);
    else
        local = zone ? QDateTime(date, time, *zone) : QDateTime(date, time, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return static_cast<double>(local.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace LocalCalendar
