#pragma once
#include "model/LocalCalendar.h"

#include <QTimeZone>
#include <optional>

// Puts the calendar into a zone for one scope and restores the system zone.
struct ZoneScope {
    explicit ZoneScope(const char* zone) { LocalCalendar::setTimeZone(QTimeZone(zone)); }
    ~ZoneScope() { LocalCalendar::setTimeZone(std::nullopt); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;
};
