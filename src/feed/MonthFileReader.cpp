/*
 * Parses the JSON of one cached month in a single pass over the bytes, filling a CachedMonth
 * without building a document tree. read() owns a Scanner, whose cursor is shared by the whole
 * descent: object() and array() call back into small readers, which go from the month to match(),
 * readField() and the leaf values. The accepted form is strict, so an unknown, repeated or missing
 * key, or an unusual value, ends in nullopt instead of a partial month. Strings are checked before
 * they are decoded, so the decoders carry no bounds checks of their own. A depth other than full
 * still checks everything but stores fewer texts.
 */
#include "MonthFileReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MonthFileReader {

namespace {

QString fromAscii(std::string_view raw)
{
    // Latin-1 and UTF-8 agree below 0x80, so this cheaper decoding is right only because string()
    // picks it when it saw neither an escape nor a high byte.
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

QString fromUtf8(std::string_view raw)
{
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1.
int hex4(const char* p)
{
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Noncharacters are left to the ordinary decoding.
bool plainCodePoint(char32_t cp)
{
    // The mask test catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
    // Zero is refused as well, so no accepted string holds a null character, written raw or as an
    // escape.
    return cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF) && !(cp >= 0xFDD0 && cp <= 0xFDEF) &&
           (cp & 0xFFFE) != 0xFFFE && cp <= 0x10FFFF;
}

// One UTF-8 sequence of a character above U+007F at p (its lead byte is at least 0x80): its
// length when it is well formed (shortest form, no surrogate) and a plain character, else 0.
int utf8Length(const char* p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p);
    int length = 0;
    char32_t cp = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they are left out here and two-byte
    // sequences need no check further down. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 gives
    // 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(p[i]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte & 0x3F);
    }
    // Overlong forms are found by value: E0 80 80 decodes to 0, which is below 0x800 and would
    // have fitted in fewer bytes.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000))
        return 0;
    return plainCodePoint(cp) ? length : 0;
}

// A string's content with escapes, already checked by the scanner.
QString unescape(std::string_view raw)
{
    QString out;
    // The byte count is an upper bound for the UTF-16 length: a four-byte sequence becomes two
    // units, an escape of two or six bytes becomes one. The appends below therefore stay within
    // this one reservation.
    out.reserve(qsizetype(raw.size()));
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            // Reading p[1], and the hex digits below, needs no end check because escape() has
            // already verified each sequence. Calling this on unchecked text could read past the
            // end.
            const char kind = p[1];
            p += 2;
            switch (kind) {
            case 'b':
                out += QChar(0x08);
                break;
            case 'f':
                out += QChar(0x0C);
                break;
            case 'n':
                out += QChar(0x0A);
                break;
            case 'r':
                out += QChar(0x0D);
                break;
            case 't':
                out += QChar(0x09);
                break;
            case 'u': {
                const int unit = hex4(p);
                p += 4;
                out += QChar(char16_t(unit));
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    out += QChar(char16_t(hex4(p + 2)));
                    p += 6;
                }
                break;
            }
            default: // '"', '\\', '/'
                out += QLatin1Char(kind);
                break;
            }
        } else if (c < 0x80) {
            out += QLatin1Char(char(c));
            ++p;
        } else {
            const int length = utf8Length(p, end);
            out += QString::fromUtf8(p, length);
            p += length;
        }
    }
    return out;
}

// The field whole is set only when integer is true, while value is set for both forms, so a reader
// that takes any number can use value alone.
struct Number {
    bool integer = false; // written without fraction or exponent
    qint64 whole = 0;
    double value = 0;
};

// A recursive-descent reader over the bytes; any surprise sets `gaveUp` and moves to the end, so
// every later step fails quickly.
class Scanner {
public:
    // Only a view of the bytes is held, and keys are handed out as views into them too, so the
    // buffer must outlive the scan.
    Scanner(QByteArrayView bytes, TextPool& pool, Depth depth)
        : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_pool(pool), m_depth(depth)
    {
    }

    bool gaveUp = false;

    // Asked before a text is stored. Validation never depends on it, so a file is accepted or
    // refused alike at either depth.
    bool keeps() const { return m_depth == Depth::full; }

    bool giveUp()
    {
        // The flag is never cleared. It is needed beside the cursor because a scanner that gave up
        // also stands at the end, just like one that finished.
        gaveUp = true;
        m_p = m_end;
        return false;
    }

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool atEnd()
    {
        space();
        return m_p == m_end;
    }

    // On a mismatch only white space has been consumed, so the caller can go on to try another
    // character. Use expect() where the character is mandatory.
    bool next(char c)
    {
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool expect(char c) { return next(c) || giveUp(); }

    // Walks an object's members: `member(key)` reads the value after the colon. Keys are plain
    // ASCII without escapes here; anything else gives up.
    template <class Member> bool object(Member member)
    {
        if (!expect('{'))
            return false;
        if (next('}'))
            return true;
        do {
            std::string_view key;
            // A callback may return false without giving up itself, for example on a repeated key;
            // turning that into giveUp() here keeps the flag and the cursor consistent. A trailing
            // comma fails here as well, since rawKey() then finds no quote.
            if (!rawKey(key) || !expect(':') || !member(key))
                return giveUp();
        } while (next(','));
        return expect('}');
    }

    // Walks an array's elements with `element()`.
    template <class Element> bool array(Element element)
    {
        if (!expect('['))
            return false;
        if (next(']'))
            return true;
        do {
            if (!element())
                return giveUp();
        } while (next(','));
        return expect(']');
    }

    enum class Text {
        shared, // through the pool
        single, // nearly one of a kind (a date)
        id,     // one of a kind, and kept by a skimming read too
    };

    // Checks the whole string first and decodes it at the closing quote, once it is known which
    // decoder fits. When the depth does not keep the text, out stays untouched but the result is
    // still true.
    bool string(QString& out, Text text = Text::shared)
    {
        space();
        if (m_p == m_end || *m_p != '"')
            return giveUp();
        const char* const start = ++m_p;
        bool ascii = true;
        bool escaped = false;
        while (m_p < m_end) {
            plainRun();
            if (m_p == m_end)
                break;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                const std::string_view raw(start, size_t(m_p - start));
                ++m_p;
                // The escape case must be tested first, because unescape() also copes with raw
                // UTF-8 while the other two decoders would leave backslash sequences as they are.
                QString (*decode)(std::string_view) = escaped ? unescape : ascii ? fromAscii : fromUtf8;
                // Texts that hardly repeat skip the pool, where a lookup would bring no sharing.
                // An id is decoded at either depth, a date only at full depth.
                if (text == Text::id || (keeps() && text == Text::single))
                    out = decode(raw);
                else if (keeps())
                    out = m_pool.text(raw, decode);
                return true;
            }
            if (c == '\\') {
                escaped = true;
                if (!escape())
                    return giveUp();
            } else if (c < 0x20) {
                return giveUp();
            } else if (c >= 0x80) {
                ascii = false;
                const int length = utf8Length(m_p, m_end);
                if (length == 0)
                    return giveUp();
                m_p += length;
            } else {
                ++m_p;
            }
        }
        return giveUp();
    }

    // null: consumed, and true.
    bool null()
    {
        space();
        if (m_end - m_p >= 4 && std::memcmp(m_p, "null", 4) == 0) {
            m_p += 4;
            return true;
        }
        // Not finding null is no failure: the cursor stays at the value, so the optional readers
        // can go on to parse a string, number or object there.
        return false;
    }

    bool boolean(bool& out)
    {
        space();
        if (m_end - m_p >= 4 && std::memcmp(m_p, "true", 4) == 0) {
            m_p += 4;
            out = true;
            return true;
        }
        if (m_end - m_p >= 5 && std::memcmp(m_p, "false", 5) == 0) {
            m_p += 5;
            out = false;
            return true;
        }
        return giveUp();
    }

    // A JSON number. Whole numbers of up to 15 digits are read exactly; a fraction or exponent is
    // read as the nearest double, except a zero (its sign is left to the ordinary decoding).
    bool number(Number& out)
    {
        space();
        const char* const start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        const char* const digits = m_p;
        // A leading zero ends the whole part at once. In 007 the cursor stops after the first 0,
        // and the caller then finds a 0 where it needs a comma or a closing bracket.
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else if (m_p < m_end && *m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        } else {
            return giveUp();
        }
        const qsizetype wholeDigits = m_p - digits;
        bool integer = true;
        if (m_p < m_end && *m_p == '.') {
            integer = false;
            ++m_p;
            if (!digitsFollow())
                return giveUp();
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integer = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digitsFollow())
                return giveUp();
        }
        if (m_p - start > 40)
            return giveUp();
        out.integer = integer;
        // Fifteen digits reach at most 999999999999999, below 2^53, so the conversion to double
        // further down loses nothing.
        if (integer) {
            // A negative zero is left to the ordinary decoding too.
            if (wholeDigits > 15 || (*start == '-' && wholeDigits == 1 && *digits == '0'))
                return giveUp();
            const auto [end, error] = std::from_chars(start, m_p, out.whole);
            if (error != std::errc() || end != m_p)
                return giveUp();
            out.value = double(out.whole);
            return true;
        }
        const auto [end, error] = std::from_chars(start, m_p, out.value);
        // Overflow and underflow are reported through error. Comparing end with m_p makes sure the
        // conversion used exactly the characters that the checks above walked over.
        if (error != std::errc() || end != m_p || !std::isfinite(out.value) || out.value == 0)
            return giveUp();
        return true;
    }

private:
    const char* m_p;
    const char* const m_end;
    TextPool& m_pool;
    const Depth m_depth;

    // Moves over plain ASCII: printable, neither quote nor backslash.
    void plainRun()
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        // A block is loaded only while 16 bytes remain, so the load never crosses the end; the
        // byte loop below takes the rest.
        while (m_end - m_p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            // A signed compare below 0x20 also catches every byte from 0x80 up.
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                             _mm_cmplt_epi8(bytes, space));
            const int mask = _mm_movemask_epi8(special);
            if (mask != 0) {
                // The lowest set bit is the first special byte. With a quote 7 bytes into the
                // block, bit 7 is the lowest, and the cursor moves 7 bytes to stand on that quote.
                m_p += __builtin_ctz(unsigned(mask));
                return;
            }
            m_p += 16;
        }
#endif
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                return;
            ++m_p;
        }
    }

    bool digitsFollow()
    {
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return true;
    }

    bool rawKey(std::string_view& out)
    {
        space();
        if (m_p == m_end || *m_p != '"')
            return false;
        const char* const start = ++m_p;
        // Only letters may appear in a key. An escape, digit or underscore stops the loop before
        // the closing quote and the key is refused, which lets keys be compared as raw bytes.
        while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')))
            ++m_p;
        if (m_p == m_end || *m_p != '"')
            return false;
        out = std::string_view(start, size_t(m_p - start));
        ++m_p;
        return true;
    }

    // An escape at m_p (a backslash): the simple ones, and \uXXXX of a plain character, a
    // surrogate pair included.
    bool escape()
    {
        if (m_end - m_p < 2)
            return false;
        switch (m_p[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            m_p += 2;
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        if (m_end - m_p < 6)
            return false;
        const int unit = hex4(m_p + 2);
        if (unit < 0)
            return false;
        m_p += 6;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            const int low = hex4(m_p + 2);
            // This also covers bad hex digits, since hex4() then returns -1. A lone low surrogate
            // never gets here; plainCodePoint() refuses it at the end.
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            m_p += 6;
            // For D83D followed by DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            return plainCodePoint(cp);
        }
        return plainCodePoint(char32_t(unit));
    }
};

// Keys are short: a plain loop beats a call to memcmp.
bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Each key once: the bit of a field is set when read.
class Seen {
public:
    // Returns false for a repeated key, and the callers chain it with && before reading the value,
    // so a duplicate refuses the file instead of overwriting the first value.
    bool first(int bit)
    {
        const quint32 mask = quint32(1) << bit;
        if (m_bits & mask)
            return false;
        m_bits |= mask;
        return true;
    }
    bool has(int bit) const { return m_bits & (quint32(1) << bit); }

private:
    quint32 m_bits = 0;
};

bool optionalText(Scanner& s, std::optional<QString>& out)
{
    if (s.null())
        return true;
    QString text;
    if (!s.string(text))
        return false;
    // Without this test a skimming read would store an empty string, making a text that was never
    // decoded look present.
    if (s.keeps())
        out = std::move(text);
    return true;
}

bool optionalInteger(Scanner& s, std::optional<qint64>& out)
{
    if (s.null())
        return true;
    Number n;
    // A number such as 2.0 is refused here, because any fraction or exponent clears integer even
    // when the value is whole.
    if (!s.number(n) || !n.integer)
        return false;
    out = n.whole;
    return true;
}

bool requiredNumber(Scanner& s, double& out)
{
    Number n;
    if (!s.number(n))
        return false;
    out = n.value;
    return true;
}

// Each odds field has a bit of its own in Seen.
static_assert(matchOddsFields.size() <= 32);

bool odds(Scanner& s, SharedOdds& out)
{
    if (s.null())
        return true;
    MatchOdds odds;
    Seen seen;
    const bool ok = s.object([&](std::string_view key) {
        // The table gives both the key and the member to fill, and the index serves as the bit in
        // Seen. A key outside the table refuses the whole file.
        for (int i = 0; i < int(matchOddsFields.size()); ++i) {
            if (sameKey(matchOddsFields[i].key, key))
                return seen.first(i) && optionalText(s, odds.*matchOddsFields[i].member);
        }
        return false;
    });
    if (!ok)
        return false;
    if (s.keeps())
        out = std::move(odds);
    return true;
}

// The bits of the 23 fields, in declaration order.
enum Field : int {
    fId,
    fLeagueID,
    fHome,
    fAway,
    fHomeShort,
    fAwayShort,
    fHomeLogo,
    fAwayLogo,
    fHomeColor,
    fAwayColor,
    fHomeScore,
    fAwayScore,
    fHomeShootout,
    fAwayShootout,
    fHomeWinner,
    fAwayWinner,
    fState,
    fDetail,
    fDate,
    fTimestamp,
    fVenue,
    fRound,
    fOdds,
    fieldCount
};

struct MatchKey {
    std::string_view key;
    Field field;
};

// In the order the cache writes them (sorted), so the next key is usually where the last one was.
constexpr MatchKey kMatchKeys[] = {
    {"away", fAway},
    {"awayColor", fAwayColor},
    {"awayLogo", fAwayLogo},
    {"awayScore", fAwayScore},
    {"awayShootout", fAwayShootout},
    {"awayShort", fAwayShort},
    {"awayWinner", fAwayWinner},
    {"date", fDate},
    {"detail", fDetail},
    {"home", fHome},
    {"homeColor", fHomeColor},
    {"homeLogo", fHomeLogo},
    {"homeScore", fHomeScore},
    {"homeShootout", fHomeShootout},
    {"homeShort", fHomeShort},
    {"homeWinner", fHomeWinner},
    {"id", fId},
    {"leagueID", fLeagueID},
    {"odds", fOdds},
    {"round", fRound},
    {"state", fState},
    {"timestamp", fTimestamp},
    {"venue", fVenue},
};

// The other 11 fields are optional: leaving one out has the same result as writing null. A field
// added here must also be in kMatchKeys, or no match could pass.
constexpr Field kRequired[] = {fId,         fLeagueID,   fHome,  fAway,   fHomeShort, fAwayShort,
                               fHomeWinner, fAwayWinner, fState, fDetail, fDate,      fTimestamp};

bool readField(Scanner& s, Field field, Match& m)
{
    switch (field) {
    case fId:
        return s.string(m.id, Scanner::Text::id);
    case fLeagueID:
        return s.string(m.leagueID);
    case fHome:
        return s.string(m.home);
    case fAway:
        return s.string(m.away);
    case fHomeShort:
        return s.string(m.homeShort);
    case fAwayShort:
        return s.string(m.awayShort);
    case fHomeLogo:
        return optionalText(s, m.homeLogo);
    case fAwayLogo:
        return optionalText(s, m.awayLogo);
    case fHomeColor:
        return optionalText(s, m.homeColor);
    case fAwayColor:
        return optionalText(s, m.awayColor);
    case fHomeScore:
        return optionalInteger(s, m.homeScore);
    case fAwayScore:
        return optionalInteger(s, m.awayScore);
    case fHomeShootout:
        return optionalInteger(s, m.homeShootout);
    case fAwayShootout:
        return optionalInteger(s, m.awayShootout);
    case fHomeWinner:
        return s.boolean(m.homeWinner);
    case fAwayWinner:
        return s.boolean(m.awayWinner);
    case fState:
        return s.string(m.state);
    case fDetail:
        return s.string(m.detail);
    case fDate:
        return s.string(m.date, Scanner::Text::single);
    case fTimestamp:
        return requiredNumber(s, m.timestamp);
    case fVenue:
        return optionalText(s, m.venue);
    case fRound:
        return optionalText(s, m.round);
    case fOdds:
        return odds(s, m.odds);
    case fieldCount:
        break;
    }
    return false;
}

bool match(Scanner& s, Match& m)
{
    Seen seen;
    int hint = 0;
    const bool ok = s.object([&](std::string_view key) {
        for (int n = 0; n < fieldCount; ++n) {
            const int i = (hint + n) % fieldCount;
            if (sameKey(kMatchKeys[i].key, key)) {
                // The search starts after the last hit and wraps round. After away (index 0) the
                // hint is 1; if awayLogo follows, index 1 fails, index 2 fits and the hint becomes
                // 3. Any order is accepted, only with more comparisons.
                hint = i + 1;
                // The bit comes from the field and not from the table index, since the table is
                // sorted by key while the enum is in declaration order.
                return seen.first(kMatchKeys[i].field) && readField(s, kMatchKeys[i].field, m);
            }
        }
        return false;
    });
    if (!ok)
        return false;
    for (const Field field : kRequired) {
        if (!seen.has(field))
            return false;
    }
    return true;
}

} // namespace

// The four top-level keys may come in any order, but each must appear exactly once. At a lesser
// depth the month's own leagueID and yearMonth are checked but left empty, like the shared texts
// of its matches.
std::optional<CachedMonth> read(QByteArrayView bytes, TextPool& pool, Depth depth)
{
    Scanner s(bytes, pool, depth);
    CachedMonth month;
    Seen seen;
    const bool ok = s.object([&](std::string_view key) {
        if (key == "leagueID")
            return seen.first(0) && s.string(month.leagueID);
        if (key == "yearMonth")
            return seen.first(1) && s.string(month.yearMonth);
        if (key == "fetchedAt")
            return seen.first(2) && requiredNumber(s, month.fetchedAt);
        if (key == "matches") {
            return seen.first(3) && s.array([&] {
                // The list is empty only before the first match, so the space is reserved once,
                // and an empty array reserves nothing.
                if (month.matches.isEmpty())
                    month.matches.reserve(64);
                Match m;
                if (!match(s, m))
                    return false;
                month.matches.append(std::move(m));
                return true;
            });
        }
        return false;
    });
    // Anything but white space after the closing brace refuses the file too.
    if (!ok || s.gaveUp || !s.atEnd())
        return std::nullopt;
    // The check asks whether a key was seen, not whether its value holds anything, so a month with
    // an empty matches array is valid.
    for (int bit = 0; bit < 4; ++bit) {
        if (!seen.has(bit))
            return std::nullopt;
    }
    return month;
}

} // namespace MonthFileReader
