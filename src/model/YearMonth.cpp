#include "YearMonth.h"

#include "LocalCalendar.h"

#include <QHashFunctions>

YearMonth YearMonth::of(double secs)
{
    const QDate date = LocalCalendar::date(secs);
    if (!date.isValid())
        return {};
    return {date.year(), date.month()};
}

std::optional<YearMonth> YearMonth::fromKey(const QString& key)
{
    // Only an optional sign and ASCII digits; QString::toLongLong alone would
    // let surrounding spaces and other digit scripts through.
    if (key.size() != 6)
        return std::nullopt;
    qsizetype at = 0;
    bool negative = false;
    if (key.at(0) == u'+' || key.at(0) == u'-') {
        negative = key.at(0) == u'-';
        at = 1;
    }
    qint64 n = 0;
    for (qsizetype i = at; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    if (negative)
        n = -n;
    // Truncating division: the remainder keeps the sign of n, then normalises.
    return normalized(n / 100, n % 100);
}

YearMonth YearMonth::normalized(qint64 year, qint64 month)
{
    // Same result as stepping by twelve months at a time, without the loop.
    qint64 carry = month / 12;
    qint64 rest = month % 12;
    if (rest <= 0) {
        rest += 12;
        carry -= 1;
    }
    return {year + carry, rest};
}

YearMonth YearMonth::adding(qint64 months) const
{
    return normalized(year, month + months);
}

QString YearMonth::key() const
{
    return QString::asprintf("%04lld%02lld", static_cast<long long>(year), static_cast<long long>(month));
}

size_t qHash(const YearMonth& value, size_t seed)
{
    return qHashMulti(seed, value.year, value.month);
}
