#include "ZoneScope.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const char* const zones[] = {"Asia/Shanghai", "Europe/London"};

const Competition& row(const char* id)
{
    const Competition* found = Catalog::byID(QString::fromLatin1(id));
    if (!found)
        throw std::runtime_error(std::string("no catalogue row ") + id);
    return *found;
}

// Seconds of a local wall-clock time in the zone currently chosen.
double local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return LocalCalendar::seconds(QDate(year, month, day), QTime(hour, minute)).value();
}

QStringList ids(const QList<Competition>& list)
{
    QStringList out;
    for (const Competition& c : list)
        out.append(c.id);
    return out;
}

QStringList keys(const QList<YearMonth>& months)
{
    QStringList out;
    for (const YearMonth& m : months)
        out.append(m.key());
    return out;
}

QList<char32_t> codePoints(const QString& text)
{
    QList<char32_t> out;
    for (const char32_t c : text.toUcs4())
        out.append(c);
    return out;
}

QStringList clubIds()
{
    QStringList out;
    for (const Competition& c : Catalog::all()) {
        if (c.kind == Competition::Kind::club)
            out.append(c.id);
    }
    return out;
}

bool isUpperHex(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}

} // namespace

TEST(Catalog, TableKeepsItsInvariants)
{
    const QList<Competition>& all = Catalog::all();
    ASSERT_EQ(all.size(), 39);

    QSet<QString> seen;
    qsizetype tournaments = 0;
    for (const Competition& c : all) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_FALSE(seen.contains(c.id));
        seen.insert(c.id);
        EXPECT_FALSE(c.name.isEmpty());
        EXPECT_FALSE(c.fullName.isEmpty());
        EXPECT_FALSE(c.emoji.isEmpty());
        EXPECT_EQ(c.colorHex.size(), 6);
        EXPECT_TRUE(isUpperHex(c.colorHex));
        if (c.kind == Competition::Kind::tournament) {
            ++tournaments;
            ASSERT_TRUE(c.months.has_value());
            EXPECT_FALSE(c.months->isEmpty());
            EXPECT_TRUE(std::is_sorted(c.months->begin(), c.months->end()));
            EXPECT_TRUE(c.cycleStart.has_value());
            EXPECT_FALSE(c.seasonStartMonths.has_value());
            EXPECT_EQ(c.cycleInterval.value_or(2), 2);
        } else {
            ASSERT_TRUE(c.seasonStartMonths.has_value());
            EXPECT_FALSE(c.seasonStartMonths->isEmpty());
            EXPECT_FALSE(c.months.has_value());
            EXPECT_FALSE(c.cycleStart.has_value());
            EXPECT_FALSE(c.cycleInterval.has_value());
        }
        for (const auto& list : {c.months, c.seasonStartMonths}) {
            for (const int month : list.value_or(QList<int>{}))
                EXPECT_TRUE(month >= 1 && month <= 12) << month;
        }
    }
    EXPECT_EQ(tournaments, 8);

    // The table already stands in display order: tournaments, then priority.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const Competition& a, const Competition& b) {
        if (a.kind != b.kind)
            return a.kind == Competition::Kind::tournament;
        return a.priority < b.priority;
    }));

    // The fixed start days name clubs of the catalogue.
    const auto& starts = Catalog::estimatedClubStarts();
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        const Competition* c = Catalog::byID(it.key());
        ASSERT_NE(c, nullptr) << it.key().toStdString();
        EXPECT_EQ(c->kind, Competition::Kind::club);
        EXPECT_TRUE(QDate(2025, it->first, it->second).isValid());
    }
}

TEST(Catalog, TextsKeepTheirExactCodePoints)
{
    struct Case {
        const char* id;
        QList<char32_t> emoji;
    };
    const Case cases[] = {
        {"fifa.world", {0x1F3C6}},
        {"uefa.champions", {0x2B50, 0xFE0F}},
        // A bare black flag, without the tag sequence of a national flag.
        {"eng.fa", {0x1F3F4}},
        {"eng.league_cup", {0x1F3F4}},
        {"sco.1", {0x1F3F4}},
        {"esp.1", {0x1F1EA, 0x1F1F8}},
        {"aus.1", {0x1F1E6, 0x1F1FA}},
        {"mex.1", {0x1F1F2, 0x1F1FD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codePoints(row(c.id).emoji), c.emoji) << c.id;

    EXPECT_EQ(row("aus.1").fullName, QString::fromUtf8("澳大利亚 A 联赛"));
    EXPECT_EQ(row("aus.1").fullName.count(u' '), 2);
    EXPECT_EQ(row("jpn.1").name, u"J1"_s);
    EXPECT_EQ(row("eng.1").colorHex, u"8B5CF6"_s);
}

TEST(Catalog, LooksUpExactIdsOnly)
{
    const Competition* england = Catalog::byID(u"eng.1"_s);
    ASSERT_NE(england, nullptr);
    EXPECT_EQ(england->name, QString::fromUtf8("英超"));
    EXPECT_EQ(england->priority, 20);

    for (const QString& missing : {u"ENG.1"_s, u""_s, u" eng.1"_s, u"eng.1 "_s, u"eng"_s, u"eng.2"_s}) {
        EXPECT_EQ(Catalog::byID(missing), nullptr) << missing.toStdString();
        // Shown as delivered when the catalogue does not know it.
        EXPECT_EQ(Catalog::nameOrID(missing), missing);
    }
    EXPECT_EQ(Catalog::nameOrID(u"eng.1"_s), QString::fromUtf8("英超"));

    for (const Competition& c : Catalog::all()) {
        const Competition* found = Catalog::byID(c.id);
        ASSERT_NE(found, nullptr) << c.id.toStdString();
        EXPECT_EQ(found, &c);
    }
}

TEST(Catalog, ActiveYearsFollowEachTournamentsCycle)
{
    const QStringList clubs = clubIds();
    ASSERT_EQ(clubs.size(), 31);
    struct Case {
        int year;
        QStringList tournaments;
    };
    const QStringList evenA{u"uefa.euro"_s, u"conmebol.america"_s, u"uefa.nations"_s};
    const QStringList odd{u"afc.asian.cup"_s, u"caf.nations"_s, u"concacaf.gold"_s};
    const Case cases[] = {
        {2024, evenA},
        {2025, {u"fifa.cwc"_s, u"caf.nations"_s, u"concacaf.gold"_s}},
        {2026, {u"fifa.world"_s, u"uefa.nations"_s}},
        {2027, odd},
        {2028, evenA},
        // Years before an edition's listed start follow the same cycle.
        {2023, odd},
        {2022, {u"fifa.world"_s, u"uefa.nations"_s}},
        {2018, {u"fifa.world"_s, u"uefa.nations"_s}},
        {2020, evenA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(Catalog::active(c.year)), c.tournaments + clubs) << c.year;
}

TEST(Catalog, ActiveSortsTournamentsFirstThenByPriority)
{
    // The rule holds on its own; the table order is not what makes it right.
    QList<Competition> shuffled = Catalog::all();
    std::reverse(shuffled.begin(), shuffled.end());
    const auto byRule = [](const Competition& a, const Competition& b) {
        if (a.kind != b.kind)
            return a.kind == Competition::Kind::tournament;
        return a.priority < b.priority;
    };
    const QList<Competition> active = Catalog::active(2026);
    EXPECT_TRUE(std::is_sorted(active.begin(), active.end(), byRule));
}

TEST(Competition, EqualityAndHashingCoverEveryField)
{
    const Competition base = row("caf.nations");
    const Competition club = row("eng.1");
    EXPECT_EQ(base, row("caf.nations"));
    EXPECT_EQ(qHash(base), qHash(row("caf.nations")));
    EXPECT_FALSE(base == club);

    using Change = std::function<void(Competition&)>;
    const std::pair<const char*, Change> changes[] = {
        {"id", [](Competition& c) { c.id = u"caf.nations2"_s; }},
        {"name", [](Competition& c) { c.name += u'!'; }},
        {"fullName", [](Competition& c) { c.fullName += u'!'; }},
        {"emoji", [](Competition& c) { c.emoji = u"\U0001F3C6"_s; }},
        {"colorHex", [](Competition& c) { c.colorHex = u"e4574c"_s; }},
        {"kind", [](Competition& c) { c.kind = Competition::Kind::club; }},
        {"priority", [](Competition& c) { c.priority += 1; }},
        {"months",
         [](Competition& c) {
             c.months = QList<int>{1, 2, 6};
         }},
        {"months absent", [](Competition& c) { c.months.reset(); }},
        {"cycleStart", [](Competition& c) { c.cycleStart = 2027; }},
        {"cycleInterval absent", [](Competition& c) { c.cycleInterval.reset(); }},
        {"seasonStartMonths empty", [](Competition& c) { c.seasonStartMonths = QList<int>{}; }},
    };
    for (const auto& [field, change] : changes) {
        Competition changed = base;
        change(changed);
        EXPECT_FALSE(changed == base) << field;
        EXPECT_NE(qHash(changed), qHash(base)) << field;
    }

    // An empty list is not an absent one.
    Competition empty = club;
    empty.months = QList<int>{};
    EXPECT_FALSE(empty == club);

    // Canonically equivalent texts are the same text.
    Competition composed = club;
    Competition decomposed = club;
    composed.name = QString::fromUtf8("Caf\u00e9");
    decomposed.name = QString::fromUtf8("Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    EXPECT_EQ(kindName(Competition::Kind::club), u"club"_s);
    EXPECT_EQ(kindName(Competition::Kind::tournament), u"tournament"_s);
}

TEST(Catalog, MonthsToFetch)
{
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        // Tournaments: their own months of the year asked for, whatever now is.
        EXPECT_EQ(keys(Catalog::months(row("caf.nations"), 2025, local(2030, 5, 5))),
                  QStringList({u"202501"_s, u"202502"_s, u"202506"_s, u"202507"_s}));
        EXPECT_EQ(keys(Catalog::months(row("uefa.nations"), 2026, local(2026, 1, 1))),
                  QStringList({u"202609"_s, u"202610"_s, u"202611"_s}));
        // Clubs: the month of now and its neighbours; the year plays no part.
        for (const int year : {2026, 1999}) {
            EXPECT_EQ(keys(Catalog::months(row("eng.1"), year, local(2026, 1, 15))),
                      QStringList({u"202512"_s, u"202601"_s, u"202602"_s}));
        }
        EXPECT_EQ(keys(Catalog::months(row("chn.1"), 2025, local(2025, 12, 31, 23, 59))),
                  QStringList({u"202511"_s, u"202512"_s, u"202601"_s}));
    }

    // Entries outside 1...12 move into the neighbouring years; no entries, no months.
    Competition odd = row("fifa.world");
    odd.months = QList<int>{0, 13};
    EXPECT_EQ(keys(Catalog::months(odd, 2025, 0)), QStringList({u"202412"_s, u"202601"_s}));
    odd.months = QList<int>{};
    EXPECT_TRUE(Catalog::months(odd, 2025, 0).isEmpty());

    // 2025-12-31T20:00Z: January in Shanghai, December in London.
    const double instant = 1767211200;
    {
        ZoneScope scope("Asia/Shanghai");
        EXPECT_EQ(keys(Catalog::months(row("eng.1"), 2025, instant)),
                  QStringList({u"202512"_s, u"202601"_s, u"202602"_s}));
    }
    {
        ZoneScope scope("Europe/London");
        EXPECT_EQ(keys(Catalog::months(row("eng.1"), 2025, instant)),
                  QStringList({u"202511"_s, u"202512"_s, u"202601"_s}));
    }
}

TEST(Catalog, SeasonYearOfClubsAndTournaments)
{
    Competition noStarts = row("eng.1");
    noStarts.id = u"test.none"_s;
    noStarts.seasonStartMonths.reset();
    Competition emptyStarts = noStarts;
    emptyStarts.seasonStartMonths = QList<int>{};

    struct Case {
        const Competition& competition;
        QDate day;
        int hour, minute;
        int expected;
    };
    const Case cases[] = {
        {row("eng.1"), {2025, 7, 31}, 23, 59, 2024},
        {row("eng.1"), {2025, 8, 1}, 0, 0, 2025},
        {row("eng.1"), {2026, 3, 10}, 12, 0, 2025},
        {row("chn.1"), {2026, 1, 31}, 23, 59, 2025},
        {row("chn.1"), {2026, 2, 1}, 0, 0, 2026},
        {row("mex.1"), {2025, 6, 30}, 12, 0, 2024},
        {row("mex.1"), {2025, 7, 1}, 12, 0, 2025},
        // Only the first start month counts: the cup of the previous year runs to October's end.
        {row("eng.fa"), {2025, 10, 31}, 23, 59, 2024},
        {row("eng.fa"), {2025, 11, 1}, 0, 0, 2025},
        {row("eng.fa"), {2025, 12, 15}, 12, 0, 2025},
        {row("arg.1"), {2025, 1, 1}, 0, 0, 2025},
        // Tournaments: always the current year, whatever their months.
        {row("fifa.world"), {2026, 1, 1}, 0, 0, 2026},
        {row("uefa.nations"), {2025, 12, 31}, 23, 59, 2025},
        // Clubs without start months: the season turns after June.
        {noStarts, {2025, 6, 30}, 23, 59, 2024},
        {noStarts, {2025, 7, 1}, 0, 0, 2025},
        {emptyStarts, {2025, 6, 30}, 23, 59, 2024},
        {emptyStarts, {2025, 7, 1}, 0, 0, 2025},
    };
    for (const char* zone : zones) {
        ZoneScope scope(zone);
        for (const Case& c : cases) {
            const double now = local(c.day.year(), c.day.month(), c.day.day(), c.hour, c.minute);
            EXPECT_EQ(Catalog::seasonStartYear(c.competition, now), c.expected)
                << zone << " " << c.competition.id.toStdString() << " "
                << c.day.toString(Qt::ISODate).toStdString();
        }
    }

    // 2025-07-31T20:00Z is already August in Shanghai only.
    const double instant = 1753992000;
    {
        ZoneScope scope("Asia/Shanghai");
        EXPECT_EQ(Catalog::seasonStartYear(row("eng.1"), instant), 2025);
    }
    {
        ZoneScope scope("Europe/London");
        EXPECT_EQ(Catalog::seasonStartYear(row("eng.1"), instant), 2024);
    }
}

TEST(Catalog, EstimatedSeasonStartIsLocalMidnight)
{
    Competition noStarts = row("ned.1");
    noStarts.seasonStartMonths.reset();
    Competition noMonths = row("fifa.world");
    noMonths.months = QList<int>{};
    Competition mappedWithOtherMonths = row("eng.1");
    mappedWithOtherMonths.seasonStartMonths = QList<int>{3};

    struct Case {
        const Competition& competition;
        QDate now;
        QDate expected;
    };
    const Case cases[] = {
        {row("eng.1"), {2025, 9, 10}, {2025, 8, 21}},
        {row("eng.1"), {2026, 3, 10}, {2025, 8, 21}},
        {row("uefa.champions"), {2025, 9, 10}, {2025, 9, 8}},
        {row("esp.1"), {2025, 8, 1}, {2025, 8, 15}},
        // Not in the fixed map: the first start month, day 15.
        {row("bra.1"), {2025, 5, 10}, {2025, 3, 15}},
        {row("eng.fa"), {2025, 10, 1}, {2024, 11, 15}},
        // The fixed map wins over the start months.
        {mappedWithOtherMonths, {2025, 9, 10}, {2025, 8, 21}},
        {noStarts, {2025, 9, 10}, {2025, 8, 20}},
        // Tournaments: day 10 of the first month of the current year.
        {row("afc.asian.cup"), {2027, 3, 1}, {2027, 1, 10}},
        {row("uefa.nations"), {2026, 2, 1}, {2026, 9, 10}},
        {noMonths, {2026, 2, 1}, {2026, 6, 10}},
    };
    for (const char* zone : zones) {
        ZoneScope scope(zone);
        for (const Case& c : cases) {
            const double now = local(c.now.year(), c.now.month(), c.now.day());
            EXPECT_EQ(Catalog::estimatedSeasonStart(c.competition, now),
                      local(c.expected.year(), c.expected.month(), c.expected.day(), 0, 0))
                << zone << " " << c.competition.id.toStdString();
        }
    }

    // Absolute instants of 21 August 2025, 00:00 in each zone.
    {
        ZoneScope scope("Europe/London");
        EXPECT_EQ(Catalog::estimatedSeasonStart(row("eng.1"), 1757505600), 1755730800.0);
    }
    {
        ZoneScope scope("Asia/Shanghai");
        EXPECT_EQ(Catalog::estimatedSeasonStart(row("eng.1"), 1757505600), 1755705600.0);
    }

    // A month that names no date gives now back.
    Competition impossible = row("fifa.world");
    impossible.months = QList<int>{13};
    EXPECT_EQ(Catalog::estimatedSeasonStart(impossible, 1757505600.5), 1757505600.5);
}

// Where the clocks jump forward at midnight, the day starts at the first local time that exists.
TEST(Catalog, EstimatedSeasonStartWhereMidnightIsSkipped)
{
    Competition marchTournament = row("fifa.world");
    marchTournament.months = QList<int>{3};

    struct Case {
        const char* zone;
        const Competition& competition;
        double now;
        double expected;
    };
    const Case cases[] = {
        // 8 September 2024, 01:00 -03.
        {"America/Santiago", row("uefa.champions"), 1727794800, 1725768000},
        // 8 September 2019, 01:00 -03.
        {"America/Santiago", row("uefa.champions"), 1569931200, 1567915200},
        // 15 October 2017, 01:00 -02.
        {"America/Sao_Paulo", row("aus.1"), 1509537600, 1508036400},
        // 10 March 2024, 01:00 -04.
        {"America/Havana", marchTournament, 1714564800, 1710046800},
        // A day of the same zone whose midnight exists: 21 August 2024, 00:00 -04.
        {"America/Santiago", row("eng.1"), 1727794800, 1724212800},
    };
    for (const Case& c : cases) {
        ZoneScope scope(c.zone);
        EXPECT_EQ(Catalog::estimatedSeasonStart(c.competition, c.now), c.expected)
            << c.zone << " " << c.competition.id.toStdString() << " " << c.now;
    }
}

TEST(Catalog, SeasonStartMonthsToProbe)
{
    EXPECT_EQ(Catalog::seasonStartMonths(row("uefa.nations")), QList<int>({9, 10, 11}));
    EXPECT_EQ(Catalog::seasonStartMonths(row("eng.fa")), QList<int>({11, 12}));
    EXPECT_EQ(Catalog::seasonStartMonths(row("bra.1")), QList<int>({3, 4}));

    // Rows without either list fall back by id.
    struct Case {
        QString id;
        QList<int> expected;
    };
    const Case cases[] = {
        {u"uefa.champions"_s, {9, 10}}, {u"uefa.europa"_s, {9, 10}}, {u"uefa.europa.conf"_s, {9, 10}},
        {u"UEFA.europa"_s, {8, 9}},     {u"eng.1"_s, {8, 9}},        {u"fifa.world"_s, {8, 9}},
    };
    for (const Case& c : cases) {
        Competition bare{.id = c.id, .kind = Competition::Kind::club};
        EXPECT_EQ(Catalog::seasonStartMonths(bare), c.expected) << c.id.toStdString();
        bare.months = QList<int>{};
        bare.seasonStartMonths = QList<int>{};
        EXPECT_EQ(Catalog::seasonStartMonths(bare), c.expected) << "empty lists " << c.id.toStdString();
    }

    // Months come before start months when a row has both.
    Competition both{.id = u"x"_s, .months = QList<int>{6}, .seasonStartMonths = QList<int>{2}};
    EXPECT_EQ(Catalog::seasonStartMonths(both), QList<int>({6}));
}
