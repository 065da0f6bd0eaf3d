#pragma once
#include <cstddef>

// The eight modes of the main view, in rail order. Never saved: each start shows fixtures.
enum class DetailMode { fixtures, results, prediction, standings, team, players, odds, news };

// The four detail stores, as the mode table names them.
enum class DetailFeed { standings, teamStats, players, news };

inline size_t qHash(DetailMode mode, size_t seed = 0)
{
    return size_t(mode) ^ seed;
}
