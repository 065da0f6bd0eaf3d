#include "Competition.h"

#include "Text.h"

#include <QHashFunctions>

bool Competition::operator==(const Competition& other) const
{
    return Text::same(id, other.id) && Text::same(name, other.name) && Text::same(fullName, other.fullName) &&
           Text::same(emoji, other.emoji) && Text::same(colorHex, other.colorHex) && kind == other.kind &&
           priority == other.priority && months == other.months && cycleStart == other.cycleStart &&
           cycleInterval == other.cycleInterval && seasonStartMonths == other.seasonStartMonths;
}

namespace {
// An absent value hashes apart from every present one, including an empty list.
size_t hashOptional(const std::optional<QList<int>>& list)
{
    return list ? qHashMulti(0, true, qHashRange(list->begin(), list->end())) : qHash(false);
}

size_t hashOptional(const std::optional<int>& number)
{
    return number ? qHashMulti(0, true, *number) : qHash(false);
}
} // namespace

size_t qHash(const Competition& value, size_t seed)
{
    return qHashMulti(seed, Text::hash(value.id), Text::hash(value.name), Text::hash(value.fullName),
                      Text::hash(value.emoji), Text::hash(value.colorHex), static_cast<int>(value.kind),
                      value.priority, hashOptional(value.months), hashOptional(value.cycleStart),
                      hashOptional(value.cycleInterval), hashOptional(value.seasonStartMonths));
}

QString kindName(Competition::Kind kind)
{
    switch (kind) {
    case Competition::Kind::club:
        return QStringLiteral("club");
    case Competition::Kind::tournament:
        return QStringLiteral("tournament");
    }
    return {};
}
