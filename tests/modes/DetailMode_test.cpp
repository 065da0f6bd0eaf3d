// The modes' raw values and rail chips.
#include "modes/ModeTable.h"
#include "platform/Symbols.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

TEST(DetailMode, RailOrderTitlesSymbolsAndRawValues)
{
    const struct {
        DetailMode mode;
        const char* raw;
        const char16_t* title;
        const char* symbol;
    } rail[] = {
        {DetailMode::fixtures, "fixtures", u"赛程", "calendar"},
        {DetailMode::results, "results", u"赛果", "flag.checkered"},
        {DetailMode::prediction, "prediction", u"预测", "sparkles"},
        {DetailMode::standings, "standings", u"排名", "list.number"},
        {DetailMode::team, "team", u"球队", "shield.lefthalf.filled"},
        {DetailMode::players, "players", u"球员", "person.2"},
        {DetailMode::odds, "odds", u"盘口", "chart.line.uptrend.xyaxis"},
        {DetailMode::news, "news", u"资讯", "newspaper"},
    };
    ASSERT_EQ(ModeTable::modes().size(), qsizetype(std::size(rail)));
    for (size_t i = 0; i < std::size(rail); ++i) {
        const auto& r = rail[i];
        EXPECT_EQ(ModeTable::modes()[qsizetype(i)], r.mode) << r.raw;
        EXPECT_EQ(ModeTable::spec(r.mode).raw, QLatin1String(r.raw));
        EXPECT_EQ(ModeTable::fromRawValue(QLatin1String(r.raw)), r.mode);
        EXPECT_EQ(ModeTable::spec(r.mode).railTitle, QString::fromUtf16(r.title));
        EXPECT_EQ(ModeTable::spec(r.mode).railSymbol, QLatin1String(r.symbol));
        // A symbol the table lacks would leave the chip without its icon.
        EXPECT_TRUE(Symbols::glyph(ModeTable::spec(r.mode).railSymbol).has_value()) << r.symbol;
    }
}

TEST(DetailMode, OnlyExactRawValuesMakeAMode)
{
    for (const char* text : {"", "Fixtures", "fixtures ", "team|", "赛程", "schedule"})
        EXPECT_FALSE(ModeTable::fromRawValue(QString::fromUtf8(text)).has_value()) << text;
}
