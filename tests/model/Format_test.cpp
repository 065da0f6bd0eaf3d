#include "model/Format.h"
#include "model/LocalCalendar.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Sets the user's zone for one test and restores the system zone afterwards.
class FormatInZone : public ::testing::Test {
protected:
    void TearDown() override { LocalCalendar::setTimeZone(std::nullopt); }

    static void useZone(const char* id) { LocalCalendar::setTimeZone(QTimeZone(QByteArray(id))); }

    // An instant given as a wall-clock time in the current zone.
    static double local(int y, int m, int d, int h = 12, int min = 0)
    {
        const auto secs = LocalCalendar::seconds(QDate(y, m, d), QTime(h, min));
        EXPECT_TRUE(secs.has_value());
        return secs.value_or(0);
    }
};

const char* const zones[] = {"Asia/Shanghai", "Europe/London"};

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Format, LocaleIsChineseAndShared)
{
    EXPECT_EQ(Format::locale().name(), "zh_CN");
    EXPECT_EQ(&Format::locale(), &Format::locale());
}

TEST(Format, UpdatedText)
{
    const double now = 1786968000;
    const struct {
        std::optional<double> ago; // now minus the update; nullopt: never updated
        const char* text;
    } rows[] = {
        {std::nullopt, "尚未更新"},
        {0, "刚刚更新"},
        {44.9, "刚刚更新"},
        {45, "0 分钟前更新"}, // the 45-second threshold meets a truncating count
        {59.9, "0 分钟前更新"},
        {60, "1 分钟前更新"},
        {300, "5 分钟前更新"},
        {3599, "59 分钟前更新"},
        {3600, "1 小时前更新"},
        {86399, "23 小时前更新"},
        {86400, "1 天前更新"},
        {86400 * 1000.0 + 5, "1000 天前更新"}, // no digit grouping
        {-600, "刚刚更新"},                    // a date in the future
        {-infinity, "尚未更新"},               // not "刚刚更新": non-finite counts as missing
        {infinity, "尚未更新"},
        {notANumber, "尚未更新"},
        {86400 * 4611686018427387904.0, "4611686018427387904 天前更新"}, // 2^62 days still fits
        {86400 * 9223372036854775808.0, "尚未更新"},                     // 2^63 days does not
        {1e300, "尚未更新"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ago ? *row.ago : -1);
        const std::optional<double> date = row.ago ? std::optional(now - *row.ago) : std::nullopt;
        EXPECT_EQ(Format::updatedText(date, now), QString::fromUtf8(row.text));
    }
    // Non-finite inputs on either side.
    EXPECT_EQ(Format::updatedText(notANumber, now), QString::fromUtf8("尚未更新"));
    EXPECT_EQ(Format::updatedText(now, infinity), QString::fromUtf8("尚未更新"));
    EXPECT_EQ(Format::updatedText(infinity, infinity), QString::fromUtf8("尚未更新"));
}

TEST(Format, Relative)
{
    const double now = 1786968000;
    const struct {
        double ahead; // kick-off minus now
        const char* text;
    } rows[] = {
        {-0.5, "刚刚"},       {-86400, "刚刚"},   {0, "0秒后"},
        {0.9, "0秒后"},       {59.9, "59秒后"},   {60, "1分钟后"},
        {119, "1分钟后"}, // truncated, not rounded
        {3599, "59分钟后"},   {3600, "1小时后"},  {86399, "23小时后"},
        {86400, "1天后"},     {172800, "2天后"},  {86400 * 12345.0, "12345天后"}, // no digit grouping
        {notANumber, "刚刚"}, {infinity, "刚刚"}, {-infinity, "刚刚"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ahead);
        EXPECT_EQ(Format::relative(now + row.ahead, now), QString::fromUtf8(row.text));
    }
    EXPECT_EQ(Format::relative(now, notANumber), QString::fromUtf8("刚刚"));

    // A count beyond qint64 is still written whole, in plain digits.
    const QString huge = Format::relative(1e300, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{295}天后$")).match(huge).hasMatch())
        << huge.toStdString();
    EXPECT_EQ(Format::relative(86400 * 9223372036854775808.0, 0),
              QString::fromUtf8("9223372036854775808天后"));
}

TEST_F(FormatInZone, LongDate)
{
    useZone("Asia/Shanghai");
    const char* week[] = {"8月17日 星期一", "8月18日 星期二", "8月19日 星期三", "8月20日 星期四",
                          "8月21日 星期五", "8月22日 星期六", "8月23日 星期日"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Format::longDate(local(2026, 8, 17 + i)), QString::fromUtf8(week[i]));
    EXPECT_EQ(Format::longDate(local(2026, 12, 5)), QString::fromUtf8("12月5日 星期六"));

    // The same instant (2026-08-16T20:00Z) is Monday in Beijing and still Sunday in London.
    const double instant = 1786910400;
    EXPECT_EQ(Format::longDate(instant), QString::fromUtf8("8月17日 星期一"));
    useZone("Europe/London");
    EXPECT_EQ(Format::longDate(instant), QString::fromUtf8("8月16日 星期日"));
}

TEST_F(FormatInZone, TimeFollowsTheUserZone)
{
    const struct {
        const char* zone;
        double instant;
        const char* text;
    } rows[] = {
        {"Asia/Shanghai", 1786968000, "20:00"}, // 2026-08-17T12:00Z
        {"Europe/London", 1786968000, "13:00"},
        {"UTC", 1786968000, "12:00"},
        {"Asia/Shanghai", 1786928700, "09:05"}, // 2026-08-17T01:05Z
        {"Europe/London", 1786928700, "02:05"},
        {"Europe/London", 1798761900, "00:05"}, // 2027-01-01T00:05Z, winter time
        {"Asia/Shanghai", 1786967999, "19:59"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zone);
        useZone(row.zone);
        EXPECT_EQ(Format::time(row.instant), QString::fromUtf8(row.text));
    }
}

TEST_F(FormatInZone, DayLabelByLocalCalendarDay)
{
    // Wall-clock times in the zone under test.
    const struct {
        int now[5];
        int date[5];
        const char* text;
    } rows[] = {
        {{2026, 8, 17, 0, 0}, {2026, 8, 17, 23, 59}, "今天"},
        {{2026, 8, 17, 23, 30}, {2026, 8, 18, 0, 30}, "明天"}, // an hour apart, yet the next day
        {{2026, 8, 17, 0, 30}, {2026, 8, 16, 23, 30}, "昨天"},
        {{2026, 8, 17, 0, 0}, {2026, 8, 18, 23, 59}, "明天"},
        {{2026, 8, 17, 12, 0}, {2026, 8, 19, 0, 0}, "8/19"},
        {{2026, 8, 17, 12, 0}, {2026, 8, 15, 23, 59}, "8/15"},
        {{2026, 1, 1, 10, 0}, {2025, 12, 31, 20, 0}, "昨天"},
        {{2025, 12, 31, 23, 0}, {2026, 1, 1, 1, 0}, "明天"},
        {{2026, 1, 1, 10, 0}, {2025, 1, 5, 20, 0}, "25/1/5"},
        {{2026, 1, 1, 10, 0}, {2025, 12, 30, 20, 0}, "25/12/30"},
        {{2026, 3, 1, 10, 0}, {2026, 8, 17, 20, 0}, "8/17"},
        {{2026, 3, 1, 10, 0}, {2027, 1, 2, 20, 0}, "27/1/2"},
        {{2026, 3, 1, 10, 0}, {2009, 3, 4, 20, 0}, "09/3/4"},
        {{2024, 2, 28, 12, 0}, {2024, 2, 29, 12, 0}, "明天"},
        {{2024, 2, 29, 12, 0}, {2024, 3, 1, 12, 0}, "明天"},
        // Across London's spring change (29 March 2026 has 23 hours there).
        {{2026, 3, 28, 23, 30}, {2026, 3, 29, 23, 0}, "明天"},
        {{2026, 3, 29, 23, 30}, {2026, 3, 28, 0, 30}, "昨天"},
        {{2026, 10, 24, 0, 0}, {2026, 10, 25, 23, 59}, "明天"},
    };
    for (const char* zone : zones) {
        useZone(zone);
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message()
                         << zone << " " << row.text << " " << row.date[1] << "/" << row.date[2]);
            const double now = local(row.now[0], row.now[1], row.now[2], row.now[3], row.now[4]);
            const double date = local(row.date[0], row.date[1], row.date[2], row.date[3], row.date[4]);
            EXPECT_EQ(Format::dayLabel(date, now), QString::fromUtf8(row.text));
        }
    }
}

TEST_F(FormatInZone, DayLabelOfTheSameInstantsDiffersByZone)
{
    const struct {
        double now;
        double date;
        const char* shanghai;
        const char* london;
    } rows[] = {
        // 15:30Z and 16:30Z: 23:30 and 00:30 in Beijing, both afternoon in London.
        {1786980600, 1786984200, "明天", "今天"},
        // 2025-12-31T17:00Z is already 2026 in Beijing; the kick-off on 20 December is last year there.
        {1767200400, 1766232000, "25/12/20", "12/20"},
        // 22:30Z and 23:30Z: both the next morning in Beijing, 23:30 and 00:30 in London.
        {1787005800, 1787009400, "今天", "明天"},
    };
    for (const auto& row : rows) {
        useZone("Asia/Shanghai");
        EXPECT_EQ(Format::dayLabel(row.date, row.now), QString::fromUtf8(row.shanghai));
        useZone("Europe/London");
        EXPECT_EQ(Format::dayLabel(row.date, row.now), QString::fromUtf8(row.london));
    }
}
