#pragma once
#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// The eight modes of the main view, in rail order. Never saved: each start shows fixtures.
enum class DetailMode { fixtures, results, prediction, standings, team, players, odds, news };

namespace DetailModes {

// All eight, in rail order.
const QList<DetailMode>& all();

// The raw value, equal to the case name ("fixtures").
QString rawValue(DetailMode mode);
// The mode of a raw value; nothing for any other text.
std::optional<DetailMode> fromRawValue(const QString& raw);

// The rail chip of a mode: its title and its symbol name.
QString railTitle(DetailMode mode);
QString railSymbol(DetailMode mode);

} // namespace DetailModes

inline size_t qHash(DetailMode mode, size_t seed = 0)
{
    return size_t(mode) ^ seed;
}
