/*
 * Holds one fixed table with a row per mode and answers every lookup from it. The table is built
 * on first use and kept for the rest of the run, so the references handed out stay valid; the mode
 * list is derived from it and therefore has the same order.
 */
#include "ModeTable.h"

using namespace Qt::StringLiterals;

namespace ModeTable {

namespace {

using F = DetailFeed;

// The three lists in a row are loads, reloads and spinners. They share one type, so swapping them
// would still compile. They may differ: the team mode loads standings and then teamStats, but
// reloads teamStats alone.
QList<ModeSpec> makeTable()
{
    // The match modes show the match store's own lists, which its refresh keeps current.
    return {
        {DetailMode::fixtures, u"fixtures"_s, u"赛程"_s, u"calendar"_s, {}, {}, {}, true},
        {DetailMode::results, u"results"_s, u"赛果"_s, u"flag.checkered"_s, {}, {}, {}, true},
        {DetailMode::prediction, u"prediction"_s, u"预测"_s, u"sparkles"_s, {}, {}, {}, true},
        {DetailMode::standings,
         u"standings"_s,
         u"排名"_s,
         u"list.number"_s,
         {F::standings},
         {F::standings},
         {F::standings},
         true},
        {DetailMode::team,
         u"team"_s,
         u"球队"_s,
         u"shield.lefthalf.filled"_s,
         {F::standings, F::teamStats},
         {F::teamStats},
         {F::teamStats, F::standings},
         true},
        // The players table names each player's club from the standings rows.
        {DetailMode::players,
         u"players"_s,
         u"球员"_s,
         u"person.2"_s,
         {F::standings, F::players},
         {F::players},
         {F::players, F::standings},
         true},
        {DetailMode::odds, u"odds"_s, u"盘口"_s, u"chart.line.uptrend.xyaxis"_s, {}, {}, {}, true},
        // News is never hidden behind the first-load placeholder.
        {DetailMode::news, u"news"_s, u"资讯"_s, u"newspaper"_s, {F::news}, {F::news}, {F::news}, false},
    };
}

} // namespace

const QList<ModeSpec>& all()
{
    static const QList<ModeSpec> table = makeTable();
    return table;
}

const QList<DetailMode>& modes()
{
    static const QList<DetailMode> list = [] {
        QList<DetailMode> out;
        for (const ModeSpec& s : all())
            out << s.mode;
        return out;
    }();
    return list;
}

// Uses the mode's numeric value as the index, so each row must stand at the position of its
// enumerator.
const ModeSpec& spec(DetailMode mode)
{
    return all()[qsizetype(mode)];
}

// The match is exact and case-sensitive: "news" finds a mode, "News" does not.
std::optional<DetailMode> fromRawValue(const QString& raw)
{
    for (const ModeSpec& s : all()) {
        if (s.raw == raw)
            return s.mode;
    }
    return std::nullopt;
}

} // namespace ModeTable
