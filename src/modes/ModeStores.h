#pragma once
#include "DetailMode.h"

class DetailStore;
class MatchStore;
class NewsStore;
class PlayerBoard;
class PlayerLeadersStore;
class StandingsStore;
class TeamStatsStore;

// What the mode pages and the main view's controls reach: the match store, the four detail
// stores and the players board. The main view owns them; a page is given these, not the view.
struct ModeStores {
    MatchStore& matches;
    StandingsStore& standings;
    TeamStatsStore& teamStats;
    PlayerLeadersStore& players;
    NewsStore& news;
    PlayerBoard& board;

    DetailStore& detail(DetailFeed feed) const;
    // A forced load of the feed's last request; nothing before its first load.
    void reload(DetailFeed feed) const;
};
