#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace NumberText {

std::optional<QString> decimal(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;

    // Whole numbers that fit go through the integer, which also turns -0.0 into "0".
    // 2^63 itself is a double; the range is the half-open [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    const bool whole = value == std::trunc(value);
    if (whole && value >= -limit && value < limit)
        return QString::number(static_cast<qint64>(value));

    // The shortest digits that read back as the same double, as d.ddde±X.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return std::nullopt;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

    std::string out;
    if (negative)
        out.push_back('-');
    if (exponent < -4 || whole) {
        // Exponent form with a sign and at least two digits: 1e-05, 1.25e+20.
        out.push_back(digits.front());
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out.push_back('0');
        out.append(std::to_string(magnitude));
    } else if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        // A fraction with at least one digit after the point (whole numbers left earlier).
        const size_t point = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= point)
            digits.append(point - digits.size() + 1, '0');
        out.append(digits, 0, point);
        out.push_back('.');
        out.append(digits, point);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<qint64> integer(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        at = 1;
    }
    if (at == text.size())
        return std::nullopt;
    // Accumulate towards the negative side, whose range is one larger.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace NumberText
