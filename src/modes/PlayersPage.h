#pragma once
#include "DetailModePage.h"

class BoardMenu;
class ImageLoader;
class PlayerBoard;
class PlayerLeadersStore;
class PlayersTable;
class ReloadButton;
class StandingsStore;
class TextLabel;

// The players mode ("球员"): one leader board of the selected competition's season at a time,
// each player with the club the standings name. Exactly one of: the loading block (loading and
// no board held), the board (the chosen board has entries: a header with the board menu, the
// competition and season, and the reload button; the table; the store's status text as a note
// under it), or the empty state, which then stands for the whole mode, board menu included.
//
// Choosing a board in the menu only shows another board the store holds; it loads nothing.
// The reload button reloads the player store alone.
class PlayersPage : public DetailModePage {
    Q_OBJECT
public:
    enum class State { loading, board, empty };

    PlayersPage(MatchStore& store, StandingsStore& standings, PlayerLeadersStore& players, PlayerBoard& board,
                QWidget* parent = nullptr);

    State state() const { return m_state; }
    QWidget* boardView() const { return contentView(); }
    BoardMenu* boardMenu() const { return m_menu; }
    TextLabel* competitionLabel() const { return m_competition; }
    ReloadButton* reloadButton() const { return m_reload; }
    PlayersTable* table() const { return m_table; }

    // The loader the rows ask for club logos (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

protected:
    void readStore() override;

private:
    StandingsStore& m_standings;
    PlayerLeadersStore& m_players;
    PlayerBoard& m_board;
    State m_state = State::empty;
    BoardMenu* m_menu;
    TextLabel* m_competition;
    ReloadButton* m_reload;
    PlayersTable* m_table;
};
