#pragma once
#include <QHashFunctions>
#include <cstddef>
#include <optional>

// Combining field hashes in declaration order, for the records' qHash overloads.
namespace Hash {

inline size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

// An optional contributes its presence and, when present, its value.
template <class T>
size_t optional(size_t seed, const std::optional<T>& value)
{
    seed = combine(seed, value.has_value());
    return value ? combine(seed, ::qHash(*value)) : seed;
}

} // namespace Hash
