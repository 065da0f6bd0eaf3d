#pragma once
#include <QString>
#include <cstddef>
#include <optional>

// Texts compare exactly, except that canonically equivalent Unicode forms are
// equal (a precomposed letter equals the letter with a combining mark).
namespace Text {

// The NFC form; returns the text itself when it is already plainly NFC.
QString canonical(const QString& text);
bool same(const QString& a, const QString& b);
// Two absent texts are the same; an absent and a present one are not.
bool same(const std::optional<QString>& a, const std::optional<QString>& b);
size_t hash(const QString& text, size_t seed = 0);

} // namespace Text
