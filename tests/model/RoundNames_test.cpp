#include "model/RoundNames.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(RoundNames, TableHoldsTheTenRounds)
{
    // The fractions carry one ASCII space; "决赛" is what marks a final.
    const QHash<QString, QString> expected = {
        {u8("group-stage"), u8("小组赛")},     {u8("league-phase"), u8("联赛阶段")},
        {u8("knockout-round"), u8("淘汰赛")},  {u8("knockout-round-playoffs"), u8("淘汰赛附加赛")},
        {u8("round-of-32"), u8("1/16 决赛")},  {u8("round-of-16"), u8("1/8 决赛")},
        {u8("quarterfinals"), u8("1/4 决赛")}, {u8("semifinals"), u8("半决赛")},
        {u8("3rd-place-match"), u8("季军赛")}, {u8("final"), u8("决赛")},
    };
    EXPECT_EQ(RoundNames::zh(), expected);
}

TEST(RoundNames, NameFollowsTheSlugRules)
{
    struct Case {
        std::optional<QString> slug;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {u8("final"), u8("决赛")},
        {u8("round-of-16"), u8("1/8 决赛")},
        {u8("3rd-place-match"), u8("季军赛")}, // starts with a digit, but not "20"
        {std::nullopt, std::nullopt},
        {u8("2024-25-english-premier-league"), std::nullopt},
        {u8("2025-uefa-champions-league"), std::nullopt},
        {u8("20"), std::nullopt},
        {u8("Final"), std::nullopt},
        {u8("FINAL"), std::nullopt},
        {u8("final "), std::nullopt},
        {u8("round of 16"), std::nullopt},
        {u8(""), std::nullopt},
        {u8("xyz"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundNames::name(c.slug), c.expected)
            << (c.slug ? c.slug->toStdString() : std::string("(no slug)"));
    }
}
