#pragma once
#include "model/Competition.h"
#include "model/Match.h"

#include <QList>
#include <QString>
#include <optional>

class MatchStore;

// The texts the mode pages share.
namespace ModeTexts {

// " · " (space, middle dot, space): joins a competition with its round, year or season.
inline const QString kJoin = QStringLiteral(" · ");

// Whether match rows show their league line: when nothing is selected (every visible
// competition is listed) or the selected competition is a tournament; not for a club
// competition nor for a selected id that the catalogue does not hold.
bool showLeague(const std::optional<QString>& selectedID, const std::optional<Competition>& selected);
bool showLeague(const MatchStore& store);

// The competition text of a match section: the one round all its matches share (matches
// without a round do not count), else the tournament's year, else the club season.
QString sectionSubtitle(const Competition& competition, const QList<Match>& matches, const QString& yearText,
                        const QString& seasonLabel);
QString sectionSubtitle(const MatchStore& store, const Competition& competition, const QList<Match>& matches);

// The competition text of the standings and team statistics headers: name and the season
// without words ("英超 · 2025-26"); nothing without a selected catalogue competition.
std::optional<QString> competitionSeasonText(const MatchStore& store);

} // namespace ModeTexts
