/*
 * Turns a feed value into the matching store, either to hand it out or to reload it.
 */
#include "ModeStores.h"

#include "detail/NewsStore.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"

// Being const does not protect the stores: the members are references, so the result can still be
// changed.
DetailStore& ModeStores::detail(DetailFeed feed) const
{
    switch (feed) {
    case DetailFeed::standings:
        return standings;
    case DetailFeed::teamStats:
        return teamStats;
    case DetailFeed::players:
        return players;
    case DetailFeed::news:
        break;
    }
    return news;
}

// Reloads just the named store: players, for example, leaves the standings as they are.
void ModeStores::reload(DetailFeed feed) const
{
    switch (feed) {
    case DetailFeed::standings:
        standings.reload();
        break;
    case DetailFeed::teamStats:
        teamStats.reload();
        break;
    case DetailFeed::players:
        players.reload();
        break;
    case DetailFeed::news:
        news.reload();
        break;
    }
}
