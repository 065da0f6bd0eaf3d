#pragma once
#include "detail/StandingGroup.h"

#include <QHash>
#include <QList>
#include <QString>

// Club id to its standings row, over every group in order: a club listed in several groups
// maps to its row in the last of them.
QHash<QString, StandingRow> standingsTeamMap(const QList<StandingGroup>& groups);
