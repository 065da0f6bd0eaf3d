#pragma once
#include "detail/StandingGroup.h"
#include "model/Competition.h"
#include "modes/DetailMode.h"
#include "net/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The loads the main view asks of its detail stores for the mode on show. Each load is
// unforced and is awaited; a cancelled token makes the store publish nothing.
struct DetailLoads {
    std::function<QCoro::Task<>(QString leagueID, int seasonYear, CancelToken cancel)> standings;
    // The tables the standings store holds now.
    std::function<QList<StandingGroup>()> standingsGroups;
    std::function<QCoro::Task<>(QString leagueID, int seasonYear, QStringList teamIDs, CancelToken cancel)>
        teamStats;
    std::function<QCoro::Task<>(QString leagueID, int seasonYear, CancelToken cancel)> players;
    std::function<QCoro::Task<>(QStringList leagueIDs, CancelToken cancel)> news;
};

// The detail-loading task of the main view: one run per key (competition, mode, calendar
// year), the previous run cancelled when the key changes.
namespace DetailTask {

// What a run reads when it starts.
struct Request {
    DetailMode mode = DetailMode::fixtures;
    // The selected competition when the catalogue holds it.
    std::optional<Competition> competition;
    // The ids of the visible competitions, in display order (news without a selection).
    QStringList visibleIDs;
    double now = 0;
};

// The selected id or "all", the mode's raw value and the calendar year of `now`, joined by
// "|": "eng.1|standings|2025".
QString key(const std::optional<QString>& selectedID, DetailMode mode, double now);

// The club ids of the tables, group after group in row order; a club in two groups is
// listed twice.
QStringList clubIDs(const QList<StandingGroup>& groups);

// Asks the loads the mode table lists for the mode, in order. After each awaited load a
// cancelled token ends the run, so a late answer for an old key never starts another load.
QCoro::Task<> run(Request request, DetailLoads loads, CancelToken cancel);

} // namespace DetailTask
