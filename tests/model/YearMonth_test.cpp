#include "ZoneScope.h"
#include "model/LocalCalendar.h"
#include "model/YearMonth.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

std::string show(const std::optional<YearMonth>& value)
{
    if (!value)
        return "none";
    return std::to_string(value->year) + "/" + std::to_string(value->month);
}

} // namespace

TEST(YearMonth, ParsesKeysIntoNormalisedMonths)
{
    struct Case {
        QString key;
        std::optional<YearMonth> expected;
    };
    const Case cases[] = {
        {QStringLiteral("202403"), YearMonth{2024, 3}},
        {QStringLiteral("202400"), YearMonth{2023, 12}},
        {QStringLiteral("202413"), YearMonth{2025, 1}},
        {QStringLiteral("202499"), YearMonth{2032, 3}},
        {QStringLiteral("000000"), YearMonth{-1, 12}},
        {QStringLiteral("+20241"), YearMonth{205, 5}},
        {QStringLiteral("-12345"), YearMonth{-127, 3}},
        {QStringLiteral("+00001"), YearMonth{0, 1}},
        {QStringLiteral("-00001"), YearMonth{-1, 11}},
        {QStringLiteral("-00012"), YearMonth{-2, 12}},
        {QStringLiteral("20241"), std::nullopt},
        {QStringLiteral("2024031"), std::nullopt},
        {QStringLiteral("2024-1"), std::nullopt},
        {QStringLiteral("abcdef"), std::nullopt},
        {QStringLiteral("20241 "), std::nullopt},
        {QStringLiteral(" 20241"), std::nullopt},
        {QStringLiteral("+-2024"), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QString(), std::nullopt},
        // Digits of other scripts are not key digits.
        {QString::fromUtf8("\uFF12\uFF10\uFF12\uFF14\uFF10\uFF13"), std::nullopt},
        {QString::fromUtf8("\u0662\u0660\u0662\u0664\u0660\u0663"), std::nullopt},
        // Six characters, but the last one is a digit with a combining mark.
        {QString::fromUtf8("202403\u0301"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(YearMonth::fromKey(c.key)), show(c.expected)) << c.key.toStdString();
}

TEST(YearMonth, KeyPadsYearToFourAndMonthToTwoDigits)
{
    EXPECT_EQ(YearMonth({987, 5}).key(), QStringLiteral("098705"));
    EXPECT_EQ(YearMonth({2024, 12}).key(), QStringLiteral("202412"));
    EXPECT_EQ(YearMonth({2024, 3}).key(), QStringLiteral("202403"));

    // Every month the system forms reads back as itself.
    for (qint64 year : {1, 999, 1970, 2024, 9999}) {
        for (qint64 month = 1; month <= 12; ++month) {
            const YearMonth value{year, month};
            EXPECT_EQ(YearMonth::fromKey(value.key()), value) << value.key().toStdString();
        }
    }
}

TEST(YearMonth, NormalisationBorrowsAndCarriesWholeYears)
{
    struct Case {
        qint64 year, month;
        YearMonth expected;
    };
    const Case cases[] = {
        {2025, 0, {2024, 12}},  {2025, -12, {2023, 12}}, {2025, -13, {2023, 11}}, {2025, 1, {2025, 1}},
        {2025, 12, {2025, 12}}, {2025, 13, {2026, 1}},   {2025, 24, {2026, 12}},  {2025, 99, {2033, 3}},
        {2025, -1, {2024, 11}}, {0, 0, {-1, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YearMonth::normalized(c.year, c.month), c.expected) << c.year << "/" << c.month;
    }
}

TEST(YearMonth, AddingMonthsCrossesYearEnds)
{
    EXPECT_EQ(YearMonth({2025, 1}).adding(-1), YearMonth({2024, 12}));
    EXPECT_EQ(YearMonth({2024, 12}).adding(1), YearMonth({2025, 1}));
    EXPECT_EQ(YearMonth({2026, 6}).adding(-24), YearMonth({2024, 6}));
    EXPECT_EQ(YearMonth({2025, 11}).adding(14), YearMonth({2027, 1}));
    EXPECT_EQ(YearMonth({2025, 3}).adding(0), YearMonth({2025, 3}));

    // Stepping one month at a time agrees with one large step, both ways.
    YearMonth stepped{2023, 7};
    for (int i = 0; i < 40; ++i)
        stepped = stepped.adding(1);
    EXPECT_EQ(stepped, YearMonth({2023, 7}).adding(40));
    for (int i = 0; i < 40; ++i)
        stepped = stepped.adding(-1);
    EXPECT_EQ(stepped, YearMonth({2023, 7}));
}

TEST(YearMonth, OrdersByYearThenMonthAndHashesLikeEquality)
{
    EXPECT_LT(YearMonth({2024, 12}), YearMonth({2025, 1}));
    EXPECT_LT(YearMonth({2025, 1}), YearMonth({2025, 2}));
    EXPECT_GE(YearMonth({2025, 1}), YearMonth({2025, 1}));
    EXPECT_GT(YearMonth({2025, 1}), YearMonth({2024, 12}));
    EXPECT_NE(YearMonth({2024, 1}), YearMonth({2025, 1}));

    const QSet<YearMonth> set{{2024, 12}, {2025, 1}, {2024, 12}};
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.contains(YearMonth{2025, 1}));
    EXPECT_NE(qHash(YearMonth{2024, 1}), qHash(YearMonth{1, 2024}));
}

TEST(YearMonth, MonthOfAnInstantFollowsTheUsersZone)
{
    struct Case {
        const char* zone;
        double instant;
        YearMonth expected;
    };
    const Case cases[] = {
        // 2024-08-31T16:30Z: already 1 September in Shanghai.
        {"Asia/Shanghai", 1725121800, {2024, 9}},
        {"Europe/London", 1725121800, {2024, 8}},
        {"UTC", 1725121800, {2024, 8}},
        // 2025-12-31T23:30Z: the new year has begun in Shanghai only.
        {"Asia/Shanghai", 1767223800, {2026, 1}},
        {"Europe/London", 1767223800, {2025, 12}},
        // 2025-03-01T02:00Z is still February in New York.
        {"America/New_York", 1740794400, {2025, 2}},
        {"Europe/London", 1740794400, {2025, 3}},
        // 2025-07-31T23:30Z is August in London (summer time) but not in UTC.
        {"Europe/London", 1754004600, {2025, 8}},
        {"UTC", 1754004600, {2025, 7}},
    };
    for (const Case& c : cases) {
        ZoneScope zone(c.zone);
        EXPECT_EQ(YearMonth::of(c.instant), c.expected) << c.zone << " " << c.instant;
    }
}
