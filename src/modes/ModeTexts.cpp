/*
 * Derives the shared header texts and the league-line choice from the selection and the matches.
 * Overloads taking a store only fetch its values and pass them to the plain-value versions, which
 * hold the rules.
 */
#include "ModeTexts.h"

#include "feed/MatchStore.h"

#include <QSet>

namespace ModeTexts {

bool showLeague(const std::optional<QString>& selectedID, const std::optional<Competition>& selected)
{
    if (!selectedID)
        return true;
    // An id without a catalogue entry leaves selected empty, which gives false here.
    return selected && selected->kind == Competition::Kind::tournament;
}

bool showLeague(const MatchStore& store)
{
    return showLeague(store.selectedID(), store.selectedCompetition());
}

QString sectionSubtitle(const Competition& competition, const QList<Match>& matches, const QString& yearText,
                        const QString& seasonLabel)
{
    // A set merges repeats: matches with rounds "12", none and "12" leave one entry, so the text
    // ends in 12. Rounds "12" and "13" leave two, and an empty list none; both fall through to the
    // year or season.
    QSet<QString> rounds;
    for (const Match& match : matches) {
        if (match.round)
            rounds.insert(*match.round);
    }
    if (rounds.size() == 1)
        return competition.name + kJoin + *rounds.constBegin();
    if (competition.kind == Competition::Kind::tournament)
        return competition.name + kJoin + yearText;
    return competition.name + kJoin + seasonLabel;
}

QString sectionSubtitle(const MatchStore& store, const Competition& competition, const QList<Match>& matches)
{
    return sectionSubtitle(competition, matches, store.yearText(), store.seasonLabel(competition));
}

std::optional<QString> competitionSeasonText(const MatchStore& store)
{
    const std::optional<Competition> selected = store.selectedCompetition();
    if (!selected)
        return std::nullopt;
    return selected->name + kJoin + store.standingsSeasonLabel(*selected);
}

} // namespace ModeTexts
