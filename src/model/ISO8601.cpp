#include "ISO8601.h"

#include <QtGlobal>

namespace {

class Scanner {
public:
    explicit Scanner(QStringView text) : text(text) {}

    bool atEnd() const { return pos == text.size(); }

    bool take(char16_t c)
    {
        if (pos < text.size() && text[pos].unicode() == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Exactly `count` ASCII digits.
    bool digits(int count, int& out)
    {
        if (text.size() - pos < count)
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text[pos + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        pos += count;
        out = value;
        return true;
    }

    // 1 to 9 digits; returns the milliseconds they spell, later digits truncated.
    bool fraction(int& millis)
    {
        int count = 0;
        millis = 0;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            if (count < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count < 1 || count > 9)
            return false;
        for (int i = count; i < 3; ++i)
            millis *= 10;
        return true;
    }

private:
    QStringView text;
    qsizetype pos = 0;
};

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "Z", "+HH:MM" or "+HHMM", as seconds east of UTC.
bool zone(Scanner& s, int& offset)
{
    if (s.take(u'Z')) {
        offset = 0;
        return true;
    }
    int sign = 0;
    if (s.take(u'+'))
        sign = 1;
    else if (s.take(u'-'))
        sign = -1;
    else
        return false;
    int hours = 0;
    int minutes = 0;
    if (!s.digits(2, hours))
        return false;
    s.take(u':');
    if (!s.digits(2, minutes) || hours > 23 || minutes > 59)
        return false;
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

namespace ISO8601 {

std::optional<double> parse(QStringView text)
{
    Scanner s(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0, offset = 0;
    if (!(s.digits(4, year) && s.take(u'-') && s.digits(2, month) && s.take(u'-') && s.digits(2, day) &&
          s.take(u'T') && s.digits(2, hour) && s.take(u':') && s.digits(2, minute)))
        return std::nullopt;
    if (s.take(u':')) {
        if (!s.digits(2, second))
            return std::nullopt;
        if (s.take(u'.') && !s.fraction(millis))
            return std::nullopt;
    }
    if (!zone(s, offset) || !s.atEnd())
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    const qint64 secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return static_cast<double>(secs * 1000 + millis) / 1000.0;
}

} // namespace ISO8601
