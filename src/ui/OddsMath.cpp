#include "OddsMath.h"

#include <QChar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace OddsMath {

namespace {

bool isHorizontalSpace(char16_t c)
{
    return c == u'\t' || QChar::category(char32_t(c)) == QChar::Separator_Space;
}

// The C locale, made once: strtod would otherwise follow LC_NUMERIC, which the application
// object sets from the environment.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<double> moneyLine(std::u16string_view text)
{
    while (!text.empty() && isHorizontalSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isHorizontalSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    // A number is plain ASCII. strtod would skip the white space that is left (line breaks),
    // so that must not lead.
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t c : text) {
        if (c == 0 || c > 0x7E)
            return std::nullopt;
        ascii.push_back(char(c));
    }
    const unsigned char first = static_cast<unsigned char>(ascii.front());
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return std::nullopt;

    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, cLocale());
    if (end != ascii.c_str() + ascii.size())
        return std::nullopt;
    if (value == 0) // 0, -0, 0.0, and what underflows to zero; a NaN passes
        return std::nullopt;
    return value;
}

std::optional<double> moneyLine(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return moneyLine(
        std::u16string_view(reinterpret_cast<const char16_t*>(text->utf16()), size_t(text->size())));
}

double decimalPrice(double x)
{
    return x < 0 ? 1 + 100 / std::fabs(x) : 1 + x / 100;
}

std::optional<Implied> implied(const std::optional<QString>& home, const std::optional<QString>& draw,
                               const std::optional<QString>& away)
{
    const std::optional<double> h = moneyLine(home);
    if (!h)
        return std::nullopt;
    const std::optional<double> d = moneyLine(draw);
    if (!d)
        return std::nullopt;
    const std::optional<double> a = moneyLine(away);
    if (!a)
        return std::nullopt;
    const double pHome = 1 / decimalPrice(*h);
    const double pDraw = 1 / decimalPrice(*d);
    const double pAway = 1 / decimalPrice(*a);
    const double total = pDraw + pHome + pAway;
    if (!(total > 0)) // a NaN total included
        return std::nullopt;
    return Implied{pHome / total * 100, pDraw / total * 100, pAway / total * 100};
}

QString fixed(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    digits = std::max(0, digits);
    // Room for the 309 integer digits of the largest double, its sign and the decimals.
    std::vector<char> buffer(size_t(digits) + 330);
    const std::to_chars_result result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    if (result.ec != std::errc())
        return QStringLiteral("nan");
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString decimalText(const std::optional<QString>& text, int digits)
{
    const std::optional<double> x = moneyLine(text);
    if (!x)
        return QStringLiteral("\u2014");
    return fixed(decimalPrice(*x), digits);
}

QString percentText(double value)
{
    return fixed(value, 0) + QLatin1Char('%');
}

} // namespace OddsMath
