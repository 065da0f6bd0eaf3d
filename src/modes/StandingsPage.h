#pragma once
#include "DetailModePage.h"

class GroupedTables;
class LoadingBlock;
class MatchStore;
class ModeEmpty;
class SectionHeader;
class StandingsStore;
class TextLabel;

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

    LoadingBlock* loadingBlock() const { return m_loading; }
    ModeEmpty* emptyState() const { return m_empty; }
    QWidget* tablesView() const { return m_tables; }
    SectionHeader* header() const { return m_header; }
    GroupedTables* groups() const { return m_groups; }
    TextLabel* errorNote() const { return m_note; }

protected:
    void readStore() override;

private:
    StandingsStore& m_standings;
    State m_state = State::loading;
    LoadingBlock* m_loading;
    ModeEmpty* m_empty;
    QWidget* m_tables;
    SectionHeader* m_header;
    GroupedTables* m_groups;
    TextLabel* m_note;
};
