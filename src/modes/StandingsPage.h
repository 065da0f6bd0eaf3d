#pragma once
#include "DetailModePage.h"

class GroupedTables;
class MatchStore;
class SectionHeader;
class StandingsStore;

// The standings ("排名"): the league table, or a table per group under the group titles, of
// the selected competition's season. While the store loads with nothing to show, a spinner
// over "正在获取积分榜…"; without tables, an empty state that gives the store's status text;
// otherwise the header "积分榜" (competition and season, a reload button for the standings
// alone), the tables, and the status text as a note below them.
class StandingsPage : public DetailModePage {
    Q_OBJECT
public:
    enum class State { loading, empty, tables };

    StandingsPage(MatchStore& store, StandingsStore& standings, QWidget* parent = nullptr);

    State state() const { return m_state; }
    // Positions drawn in the accent colour: 4 for one table, 2 when there are groups.
    static int highlightLimit(qsizetype groupCount);

    QWidget* tablesView() const { return contentView(); }
    SectionHeader* header() const { return m_header; }
    GroupedTables* groups() const { return m_groups; }

protected:
    void readStore() override;

private:
    StandingsStore& m_standings;
    State m_state = State::loading;
    SectionHeader* m_header;
    GroupedTables* m_groups;
};
