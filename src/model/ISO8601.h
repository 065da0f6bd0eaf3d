#pragma once
#include <QStringView>
#include <optional>

// The service's date texts, read strictly: the whole text must be
//   yyyy-MM-ddTHH:mm[:ss[.f]]zone
// with 1 to 9 fraction digits (kept to the millisecond, truncated) and the zone
// "Z", "+HH:MM" or "+HHMM" (or "-"). A bare date or a text without a zone gives no date.
namespace ISO8601 {

// Seconds since 1970-01-01 00:00 UTC. Safe on any thread.
std::optional<double> parse(QStringView text);

} // namespace ISO8601
