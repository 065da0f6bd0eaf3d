#pragma once
#include "MatchCache.h"
#include "TextPool.h"

#include <QByteArrayView>
#include <optional>

// Reads a month file straight from its bytes, without building a JSON document first, which is
// several times faster than the ordinary decoding. It reads the form the cache writes (any key
// order and whitespace) and gives up on everything else: a repeated or unknown key, a value of
// another type, an escape or a number it does not know, a character that is not plainly valid,
// any syntax error. A file it gives up on is decoded the ordinary way, which then decides; what it
// does read is exactly what the ordinary decoding gives.
namespace MonthFileReader {

enum class Depth {
    full,
    // Every value checked as in a full read, but only the ids and kick-offs kept: enough to learn
    // whether the file decodes, when it was fetched and which matches it holds when.
    idsAndKickOffs,
};

// The month, or nothing when the reader gave up (not: when the file does not decode).
std::optional<CachedMonth> read(QByteArrayView bytes, TextPool& pool, Depth depth = Depth::full);

} // namespace MonthFileReader
