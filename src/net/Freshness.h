#pragma once

// Whether cached data are young enough to skip the network. One rule for every cache.
namespace Freshness {

// How far a fetch time may lie ahead of the clock and still count as now: a small
// difference between clocks, not a clock that was ahead and has since been corrected.
inline constexpr double allowedSkew = 60; // seconds

// True when data fetched at fetchedAt are younger than maxAge at now (all in seconds since
// 1970). An age of maxAge or more is due, and so is a fetch time more than allowedSkew
// after now: such a file would otherwise never be fetched again. NaN is due.
bool isFresh(double now, double fetchedAt, double maxAge);

} // namespace Freshness
