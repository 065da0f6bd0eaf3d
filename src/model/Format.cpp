#include "Format.h"

#include "LocalCalendar.h"

#include <cmath>

namespace {

constexpr double int64Limit = 9223372036854775808.0; // 2^63

// The integer part of interval / unit; nullopt when it would not fit qint64.
std::optional<qint64> count(double interval, double unit)
{
    const double n = std::trunc(interval / unit);
    if (!(n >= -int64Limit && n < int64Limit))
        return std::nullopt;
    return static_cast<qint64>(n);
}

// The integer part of interval / unit in plain decimal, also beyond qint64.
QString countText(double interval, double unit)
{
    if (const auto n = count(interval, unit))
        return QString::number(*n);
    return QString::number(std::trunc(interval / unit), 'f', 0);
}

} // namespace

namespace Format {

const QLocale& locale()
{
    static const QLocale zhCN(QStringLiteral("zh_CN"));
    return zhCN;
}

QString longDate(double date)
{
    return locale().toString(LocalCalendar::dateTime(date), u"M月d日 dddd");
}

QString time(double date)
{
    return locale().toString(LocalCalendar::dateTime(date), u"HH:mm");
}

QString dayLabel(double date, double now)
{
    const QDate day = LocalCalendar::date(date);
    const QDate today = LocalCalendar::date(now);
    if (day == today)
        return QStringLiteral("今天");
    if (const QDate tomorrow = today.addDays(1); tomorrow.isValid() && day == tomorrow)
        return QStringLiteral("明天");
    if (const QDate yesterday = today.addDays(-1); yesterday.isValid() && day == yesterday)
        return QStringLiteral("昨天");
    return locale().toString(day, day.year() == today.year() ? u"M/d" : u"yy/M/d");
}

QString relative(double date, double now)
{
    const double x = date - now;
    if (!std::isfinite(x) || x < 0)
        return QStringLiteral("刚刚");
    if (x < 60)
        return countText(x, 1) + QStringLiteral("秒后");
    if (x < 3600)
        return countText(x, 60) + QStringLiteral("分钟后");
    if (x < 86400)
        return countText(x, 3600) + QStringLiteral("小时后");
    return countText(x, 86400) + QStringLiteral("天后");
}

QString updatedText(std::optional<double> date, double now)
{
    static const QString never = QStringLiteral("尚未更新");
    if (!date)
        return never;
    const double s = now - *date;
    if (!std::isfinite(s))
        return never;
    if (s < 45)
        return QStringLiteral("刚刚更新");
    const auto [unit, suffix] = s < 3600    ? std::pair(60.0, QStringLiteral(" 分钟前更新"))
                                : s < 86400 ? std::pair(3600.0, QStringLiteral(" 小时前更新"))
                                            : std::pair(86400.0, QStringLiteral(" 天前更新"));
    const auto n = count(s, unit);
    if (!n)
        return never;
    return QString::number(*n) + suffix;
}

} // namespace Format
