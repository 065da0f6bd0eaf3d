/*
 * Holds the fixed table of competitions and answers questions about it: lookup by id, which
 * competitions belong to a year, which months to look at and when a season begins. all() owns the
 * rows; byID() hands out pointers into them and active() returns sorted copies. The season
 * functions work from the Competition and the time they are given, and treat tournaments and club
 * competitions differently. estimatedSeasonStart() takes its year from seasonStartYear() and its
 * day, where one is known, from estimatedClubStarts().
 */
#include "Catalog.h"

#include "LocalCalendar.h"
#include "Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Catalog {

// Built on the first call and constant until the program ends, so pointers into it stay valid.
// Tournament rows carry their playing months and a cycle year; club rows carry season start months
// instead. Priorities rise from row to row, so the table already stands in the order active()
// gives.
const QList<Competition>& all()
{
    static const QList<Competition> table{
        {u"fifa.world"_s, u"世界杯"_s, u"国际足联世界杯"_s, u"\U0001F3C6"_s, u"F2C14E"_s,
         Competition::Kind::tournament, 0, QList<int>{6, 7}, 2026, std::nullopt, std::nullopt},
        {u"uefa.euro"_s, u"欧洲杯"_s, u"欧洲足球锦标赛"_s, u"\U0001F3C6"_s, u"4F8DFD"_s,
         Competition::Kind::tournament, 1, QList<int>{6, 7}, 2028, std::nullopt, std::nullopt},
        {u"conmebol.america"_s, u"美洲杯"_s, u"南美足球锦标赛"_s, u"\U0001F3C6"_s, u"35C77A"_s,
         Competition::Kind::tournament, 2, QList<int>{6, 7}, 2024, std::nullopt, std::nullopt},
        {u"afc.asian.cup"_s, u"亚洲杯"_s, u"亚足联亚洲杯"_s, u"\U0001F3C6"_s, u"E4574C"_s,
         Competition::Kind::tournament, 3, QList<int>{1, 2}, 2027, std::nullopt, std::nullopt},
        {u"fifa.cwc"_s, u"世俱杯"_s, u"国际足联俱乐部世界杯"_s, u"\U0001F3C6"_s, u"C9A24B"_s,
         Competition::Kind::tournament, 4, QList<int>{6, 7}, 2025, std::nullopt, std::nullopt},
        {u"caf.nations"_s, u"非洲杯"_s, u"非洲国家杯"_s, u"\U0001F30D"_s, u"E4574C"_s,
         Competition::Kind::tournament, 5, QList<int>{1, 2, 6, 7}, 2025, 2, std::nullopt},
        {u"concacaf.gold"_s, u"金杯赛"_s, u"中北美及加勒比海金杯赛"_s, u"\U0001F3C6"_s, u"4F8DFD"_s,
         Competition::Kind::tournament, 6, QList<int>{6, 7}, 2025, 2, std::nullopt},
        {u"uefa.nations"_s, u"欧国联"_s, u"欧洲国家联赛"_s, u"\U0001F3C5"_s, u"5C8DFF"_s,
         Competition::Kind::tournament, 7, QList<int>{9, 10, 11}, 2024, 2, std::nullopt},
        {u"uefa.champions"_s, u"欧冠"_s, u"欧洲冠军联赛"_s, u"\u2B50\uFE0F"_s, u"5C8DFF"_s,
         Competition::Kind::club, 10, std::nullopt, std::nullopt, std::nullopt, QList<int>{9, 10}},
        {u"uefa.europa.conf"_s, u"欧协联"_s, u"欧洲协会联赛"_s, u"\U0001F7E2"_s, u"35C77A"_s,
         Competition::Kind::club, 11, std::nullopt, std::nullopt, std::nullopt, QList<int>{9, 10}},
        {u"afc.champions"_s, u"亚冠"_s, u"亚足联冠军联赛精英赛"_s, u"\U0001F30F"_s, u"E4574C"_s,
         Competition::Kind::club, 12, std::nullopt, std::nullopt, std::nullopt, QList<int>{9, 10}},
        {u"chn.1"_s, u"中超"_s, u"中国足球协会超级联赛"_s, u"\U0001F409"_s, u"E4574C"_s,
         Competition::Kind::club, 13, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"conmebol.libertadores"_s, u"解放者杯"_s, u"南美解放者杯"_s, u"\U0001F3C6"_s, u"F2C14E"_s,
         Competition::Kind::club, 14, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"conmebol.sudamericana"_s, u"南美杯"_s, u"南美杯"_s, u"\U0001F3C6"_s, u"C9A24B"_s,
         Competition::Kind::club, 15, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"caf.champions"_s, u"非冠"_s, u"非洲冠军联赛"_s, u"\U0001F30D"_s, u"22C55E"_s,
         Competition::Kind::club, 16, std::nullopt, std::nullopt, std::nullopt, QList<int>{9, 10}},
        {u"concacaf.champions"_s, u"美冠"_s, u"中北美及加勒比海冠军杯"_s, u"\U0001F30E"_s, u"4F8DFD"_s,
         Competition::Kind::club, 17, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"eng.1"_s, u"英超"_s, u"英格兰超级联赛"_s, u"\U0001F981"_s, u"8B5CF6"_s, Competition::Kind::club,
         20, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"eng.fa"_s, u"足总杯"_s, u"英格兰足总杯"_s, u"\U0001F3F4"_s, u"8B5CF6"_s, Competition::Kind::club,
         21, std::nullopt, std::nullopt, std::nullopt, QList<int>{11, 12}},
        {u"eng.league_cup"_s, u"联赛杯"_s, u"英格兰联赛杯"_s, u"\U0001F3F4"_s, u"8B5CF6"_s,
         Competition::Kind::club, 22, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"esp.1"_s, u"西甲"_s, u"西班牙甲级联赛"_s, u"\U0001F1EA\U0001F1F8"_s, u"F59E0B"_s,
         Competition::Kind::club, 30, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"esp.copa_del_rey"_s, u"国王杯"_s, u"西班牙国王杯"_s, u"\U0001F1EA\U0001F1F8"_s, u"F59E0B"_s,
         Competition::Kind::club, 31, std::nullopt, std::nullopt, std::nullopt, QList<int>{10, 11}},
        {u"ita.1"_s, u"意甲"_s, u"意大利甲级联赛"_s, u"\U0001F1EE\U0001F1F9"_s, u"22C55E"_s,
         Competition::Kind::club, 40, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"ita.coppa_italia"_s, u"意大利杯"_s, u"意大利杯"_s, u"\U0001F1EE\U0001F1F9"_s, u"22C55E"_s,
         Competition::Kind::club, 41, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"ger.1"_s, u"德甲"_s, u"德国甲级联赛"_s, u"\U0001F1E9\U0001F1EA"_s, u"EF4444"_s,
         Competition::Kind::club, 50, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"ger.dfb_pokal"_s, u"德国杯"_s, u"德国足协杯"_s, u"\U0001F1E9\U0001F1EA"_s, u"EF4444"_s,
         Competition::Kind::club, 51, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"fra.1"_s, u"法甲"_s, u"法国甲级联赛"_s, u"\U0001F1EB\U0001F1F7"_s, u"38BDF8"_s,
         Competition::Kind::club, 60, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"fra.coupe_de_france"_s, u"法国杯"_s, u"法国杯"_s, u"\U0001F1EB\U0001F1F7"_s, u"38BDF8"_s,
         Competition::Kind::club, 61, std::nullopt, std::nullopt, std::nullopt, QList<int>{11, 12}},
        {u"uefa.europa"_s, u"欧联杯"_s, u"欧足联欧洲联赛"_s, u"\U0001F7E0"_s, u"FB923C"_s,
         Competition::Kind::club, 70, std::nullopt, std::nullopt, std::nullopt, QList<int>{9, 10}},
        {u"jpn.1"_s, u"J1"_s, u"日本职业足球甲级联赛"_s, u"\U0001F1EF\U0001F1F5"_s, u"EF4444"_s,
         Competition::Kind::club, 80, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"aus.1"_s, u"澳超"_s, u"澳大利亚 A 联赛"_s, u"\U0001F1E6\U0001F1FA"_s, u"F59E0B"_s,
         Competition::Kind::club, 81, std::nullopt, std::nullopt, std::nullopt, QList<int>{10, 11}},
        {u"ned.1"_s, u"荷甲"_s, u"荷兰甲级联赛"_s, u"\U0001F1F3\U0001F1F1"_s, u"F97316"_s,
         Competition::Kind::club, 82, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"por.1"_s, u"葡超"_s, u"葡萄牙超级联赛"_s, u"\U0001F1F5\U0001F1F9"_s, u"22C55E"_s,
         Competition::Kind::club, 83, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"sco.1"_s, u"苏超"_s, u"苏格兰超级联赛"_s, u"\U0001F3F4"_s, u"4F8DFD"_s, Competition::Kind::club,
         84, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"tur.1"_s, u"土超"_s, u"土耳其超级联赛"_s, u"\U0001F1F9\U0001F1F7"_s, u"E4574C"_s,
         Competition::Kind::club, 85, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"bel.1"_s, u"比甲"_s, u"比利时甲级联赛"_s, u"\U0001F1E7\U0001F1EA"_s, u"F2C14E"_s,
         Competition::Kind::club, 86, std::nullopt, std::nullopt, std::nullopt, QList<int>{8, 9}},
        {u"bra.1"_s, u"巴甲"_s, u"巴西甲级联赛"_s, u"\U0001F1E7\U0001F1F7"_s, u"22C55E"_s,
         Competition::Kind::club, 87, std::nullopt, std::nullopt, std::nullopt, QList<int>{3, 4}},
        {u"arg.1"_s, u"阿甲"_s, u"阿根廷甲级联赛"_s, u"\U0001F1E6\U0001F1F7"_s, u"38BDF8"_s,
         Competition::Kind::club, 88, std::nullopt, std::nullopt, std::nullopt, QList<int>{1, 2}},
        {u"usa.1"_s, u"美职联"_s, u"美国职业足球大联盟"_s, u"\U0001F1FA\U0001F1F8"_s, u"4F8DFD"_s,
         Competition::Kind::club, 89, std::nullopt, std::nullopt, std::nullopt, QList<int>{2, 3}},
        {u"mex.1"_s, u"墨超"_s, u"墨西哥超级联赛"_s, u"\U0001F1F2\U0001F1FD"_s, u"22C55E"_s,
         Competition::Kind::club, 90, std::nullopt, std::nullopt, std::nullopt, QList<int>{7, 8}},
    };
    return table;
}

// Converts the id to the canonical form the index was filled with and gives null for an unknown
// id. The result points into the table, so the caller must not delete it.
const Competition* byID(const QString& id)
{
    // Filled once, on the first lookup. The row addresses can be kept because the table does not
    // grow or move; if two ids had the same canonical form, the later row would win.
    static const QHash<QString, const Competition*> index = [] {
        QHash<QString, const Competition*> map;
        for (const Competition& competition : all())
            map.insert(Text::canonical(competition.id), &competition);
        return map;
    }();
    return index.value(Text::canonical(id), nullptr);
}

QString nameOrID(const QString& id)
{
    const Competition* competition = byID(id);
    return competition ? competition->name : id;
}

namespace {
// Tells whether the year lies on the competition's cycle. With a start of 2026 and an interval of
// 4, 2030 has offset 4 and passes, 2022 has offset -4 and passes too, while 2027 leaves 1 and
// fails. A competition without a start year passes for any year.
bool heldIn(const Competition& competition, int year)
{
    if (!competition.cycleStart)
        return true;
    // A missing interval means 4 years. An interval of 0 means the start year alone and is tested
    // apart below, because a remainder by 0 is undefined.
    const qint64 interval = competition.cycleInterval.value_or(4);
    const qint64 offset = qint64(year) - *competition.cycleStart;
    // Years before the first listed edition follow the same cycle.
    return interval == 0 ? offset == 0 : offset % interval == 0;
}

bool isTournament(const Competition& competition)
{
    return competition.kind == Competition::Kind::tournament;
}
} // namespace

// Club competitions stay in for any year, a tournament only in a year of its cycle. For 2025 the
// tournaments kept are fifa.cwc, caf.nations and concacaf.gold.
QList<Competition> active(int year)
{
    QList<Competition> kept;
    for (const Competition& competition : all()) {
        if (!isTournament(competition) || heldIn(competition, year))
            kept.append(competition);
    }
    // Tournaments go first, then lower priority numbers; the stable sort leaves equal rows in
    // table order.
    std::stable_sort(kept.begin(), kept.end(), [](const Competition& a, const Competition& b) {
        if (a.kind != b.kind)
            return isTournament(a);
        return a.priority < b.priority;
    });
    return kept;
}

// Listed months are placed in the given year and now is ignored; without a list the result is the
// month of now with its two neighbours, and the year is ignored. A list that is present but empty
// gives an empty result, not the three months.
QList<YearMonth> months(const Competition& competition, int year, double now)
{
    QList<YearMonth> result;
    if (competition.months) {
        for (const int month : *competition.months)
            result.append(YearMonth::normalized(year, month));
        return result;
    }
    const YearMonth current = YearMonth::of(now);
    return {current.adding(-1), current, current.adding(1)};
}

// Gives the year in which the running season began. eng.1 starts in month 8, so October 2025 gives
// 2025 and March 2026 gives 2025 as well. A tournament takes the current year whatever the month.
int seasonStartYear(const Competition& competition, double now)
{
    const YearMonth current = YearMonth::of(now);
    const int year = int(current.year);
    if (isTournament(competition))
        return year;
    // Without start months a season counts as started from July on, the first month greater than
    // 6.
    const auto& starts = competition.seasonStartMonths;
    // Only the earliest start month decides which season is running.
    const bool started = starts && !starts->isEmpty() ? current.month >= starts->first() : current.month > 6;
    return started ? year : year - 1;
}

// Estimates the first day of the season, trying in turn the tournament rule, the known club dates,
// the first start month and last 20 August. The result can lie after now: on 3 August eng.1 gives
// 21 August of that year, because month 8 already counts as started.
double estimatedSeasonStart(const Competition& competition, double now)
{
    int month = 8;
    int day = 20;
    if (isTournament(competition)) {
        // June stands in when no months are listed. fifa.world has 6 first, which gives 10 June of
        // the current year.
        month = competition.months && !competition.months->isEmpty() ? competition.months->first() : 6;
        day = 10;
    } else if (const auto known = estimatedClubStarts().constFind(Text::canonical(competition.id));
               known != estimatedClubStarts().constEnd()) {
        // The iterator was compared with an end from a second call, which is valid because both
        // calls return the same static hash.
        month = known->first;
        day = known->second;
    } else if (competition.seasonStartMonths && !competition.seasonStartMonths->isEmpty()) {
        // The middle of the first start month: jpn.1 has no known date and gets 15 February.
        month = competition.seasonStartMonths->first();
        day = 15;
    }
    const QDate date(seasonStartYear(competition, now), month, day);
    return LocalCalendar::seconds(date).value_or(now);
}

// Returns the first list that is not empty, playing months before season start months, and
// otherwise a default, so the result is not empty.
QList<int> seasonStartMonths(const Competition& competition)
{
    if (competition.months && !competition.months->isEmpty())
        return *competition.months;
    if (competition.seasonStartMonths && !competition.seasonStartMonths->isEmpty())
        return *competition.seasonStartMonths;
    // The catalogue rows with these ids list 9 and 10 themselves, so this branch serves a
    // Competition that carries no months.
    if (competition.id == u"uefa.champions"_s || competition.id == u"uefa.europa"_s ||
        competition.id == u"uefa.europa.conf"_s)
        return {9, 10};
    return {8, 9};
}

// Month and day by competition id. Keys must be in the form Text::canonical() gives, because
// estimatedSeasonStart() converts the id before it searches.
const QHash<QString, std::pair<int, int>>& estimatedClubStarts()
{
    static const QHash<QString, std::pair<int, int>> starts{
        {u"uefa.europa"_s, {9, 16}}, {u"uefa.champions"_s, {9, 8}}, {u"ger.1"_s, {8, 28}},
        {u"ita.1"_s, {8, 22}},       {u"eng.1"_s, {8, 21}},         {u"fra.1"_s, {8, 21}},
        {u"esp.1"_s, {8, 15}},
    };
    return starts;
}

} // namespace Catalog
