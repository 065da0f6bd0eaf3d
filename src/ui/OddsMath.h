#pragma once
#include <QString>
#include <optional>
#include <string_view>

// Betting arithmetic on American money-line texts ("+150", "-110"): decimal prices and the
// outcome percentages with the bookmaker's margin taken out. Pure, and independent of the
// user's locale: the texts are read and the numbers written with a full stop, whatever
// LC_NUMERIC says.
namespace OddsMath {

// Percentages of home win, draw and away win, unrounded; they add up to 100.
struct Implied {
    double home = 0;
    double draw = 0;
    double away = 0;
    friend bool operator==(const Implied&, const Implied&) = default;
};

// One money-line text as a number: horizontal white space (spaces, tabs, other Unicode
// spaces) around it is ignored, a line break is not; the rest must be one number as a whole
// (a leading plus sign, decimals, an exponent, hexadecimal, inf and nan all count). Zero is
// no price. Nothing when the text is absent or unusable.
std::optional<double> moneyLine(std::u16string_view text);
std::optional<double> moneyLine(const std::optional<QString>& text);

// The decimal price of a usable money line x: 1 + 100 / |x| below zero, else 1 + x / 100.
double decimalPrice(double moneyLine);

// Nothing as soon as one of the three texts is unusable, or when the inverse prices do not
// add up to more than zero.
std::optional<Implied> implied(const std::optional<QString>& home, const std::optional<QString>& draw,
                               const std::optional<QString>& away);

// The decimal price with `digits` decimals ("2.50"), rounded as printf does ("-800" gives
// 1.125, written "1.12"); "—" for an unusable text.
QString decimalText(const std::optional<QString>& text, int digits);

// `value` with `digits` decimals as printf's "%.<digits>f" writes it in the C locale; a NaN
// reads "nan". Negative digit counts count as 0.
QString fixed(double value, int digits);
// A whole percentage: "37%".
QString percentText(double value);

} // namespace OddsMath
