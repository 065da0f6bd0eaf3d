#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// Short Simplified Chinese texts for dates. Calendar questions and clock texts
// follow the user's time zone (LocalCalendar). Every function takes the current
// time as an argument, so callers pass their own clock.
namespace Format {

// zh_CN, built once.
const QLocale& locale();

// "8月17日 星期一"
QString longDate(double date);
// "21:05"
QString time(double date);
// "今天", "明天", "昨天", else "8/17" in the same year as now, "25/8/17" otherwise.
QString dayLabel(double date, double now);
// Countdown to a kick-off: "刚刚" once it has passed, else "59秒后", "1分钟后", "1小时后", "2天后".
// A non-finite interval gives "刚刚"; a count beyond qint64 is still written in full.
QString relative(double date, double now);
// "尚未更新", "刚刚更新" (under 45 seconds, or in the future), "5 分钟前更新", "1 小时前更新", "1 天前更新".
// A non-finite interval, or one whose count does not fit qint64, reads as no update.
QString updatedText(std::optional<double> date, double now);

} // namespace Format
