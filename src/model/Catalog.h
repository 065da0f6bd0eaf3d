#pragma once
#include "Competition.h"
#include "YearMonth.h"

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// The fixed table of competitions and the calendar arithmetic built on it.
// Times are seconds since 1970; calendar facts are taken in the user's zone.
namespace Catalog {

// Tournaments first, then clubs, each by priority.
const QList<Competition>& all();
// nullptr when no competition has exactly this id.
const Competition* byID(const QString& id);
// The competition's short name, or the id itself when the catalogue does not know it.
QString nameOrID(const QString& id);
// Every club and the tournaments held in the year, in display order.
QList<Competition> active(int year);

// The months to fetch: a tournament's months of the given year; for a club
// the month of now and its two neighbours, whatever the year.
QList<YearMonth> months(const Competition& competition, int year, double now);
// A season is named by the calendar year in which it starts.
int seasonStartYear(const Competition& competition, double now);
// Local midnight of the assumed first match day of the current season, for
// use while the real one is unknown.
double estimatedSeasonStart(const Competition& competition, double now);
// The months in which the season may start, in the order to probe them.
QList<int> seasonStartMonths(const Competition& competition);
// Usual first match day (month, day) of a few club competitions.
const QHash<QString, std::pair<int, int>>& estimatedClubStarts();

} // namespace Catalog
