#pragma once
#include "DetailModePage.h"

#include <QString>
#include <optional>

class GroupedTables;
class MatchStore;
class SectionHeader;
class StandingsStore;
class TeamStatsStore;

// The team statistics ("球队"): per club of the standings, expected goals and against, goals
// minus expected goals, shots, shots on target and possession. The clubs, their order and
// groups come from the standings, the numbers from the statistics store. While either store
// loads and no statistics are known, a spinner with two lines; without statistics, an empty
// state giving the statistics store's status text, else the standings store's; otherwise the
// header "球队数据" (a reload button for the statistics alone), a table per standings group
// (titled when there are several), and the statistics store's status text as a note.
class TeamStatsPage : public DetailModePage {
    Q_OBJECT
public:
    enum class State { loading, empty, tables };

    TeamStatsPage(MatchStore& store, TeamStatsStore& teamStats, StandingsStore& standings,
                  QWidget* parent = nullptr);

    State state() const { return m_state; }
    // The empty state's explanation: the statistics store's text, the standings store's, or
    // the default one.
    static QString emptySubtitle(const std::optional<QString>& statsMessage,
                                 const std::optional<QString>& standingsMessage);

    QWidget* tablesView() const { return contentView(); }
    SectionHeader* header() const { return m_header; }
    GroupedTables* groups() const { return m_groups; }

protected:
    void readStore() override;

private:
    TeamStatsStore& m_teamStats;
    StandingsStore& m_standings;
    State m_state = State::loading;
    SectionHeader* m_header;
    GroupedTables* m_groups;
};
