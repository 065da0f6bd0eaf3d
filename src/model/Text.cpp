#include "Text.h"

#include <QHashFunctions>

namespace {
// Below U+0300 there are no combining marks and no singleton decompositions,
// so such a text is already in NFC.
bool plainlyCanonical(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}
} // namespace

namespace Text {

QString canonical(const QString& text)
{
    if (plainlyCanonical(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

bool same(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (plainlyCanonical(a) && plainlyCanonical(b))
        return false;
    return canonical(a) == canonical(b);
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || same(*a, *b);
}

size_t hash(const QString& text, size_t seed)
{
    return qHash(canonical(text), seed);
}

} // namespace Text
