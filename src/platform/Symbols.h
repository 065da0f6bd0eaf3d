#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// The symbols of the widget are glyphs of the Material Icons font, looked up by the symbol
// names the views use ("calendar", "arrow.clockwise"). Drawn by codepoint, never by ligature
// name: codepoints survive letter spacing, elision and font fallback.
namespace Symbols {

struct Glyph {
    char32_t codepoint = 0;
    // Extra turn in degrees, clockwise: the font has one push-pin, so the unpinned state
    // draws it tilted.
    double rotation = 0;
};

// The glyph for a symbol name; nothing for a name the table does not hold.
std::optional<Glyph> glyph(const QString& name);
// Every name the table holds, sorted.
QStringList names();

// The family, loaded into the application's font database on first call; empty when the
// font file cannot be found or read.
QString family();
bool available();

// Material glyphs fill their em box while text glyphs do not; a symbol set "in the system
// font of n" is drawn with an em of n times this factor.
inline constexpr double kSizeFactor = 1.2;

// The icon font for a symbol that the layout calls "system font of `px`".
QFont font(double px);

// Draws the symbol centred in `rect`, turned by its own rotation plus `extraRotation`
// degrees about the centre. Unknown names draw nothing.
void paint(QPainter& painter, const QRectF& rect, const QString& name, double px, const QColor& color,
           double extraRotation = 0);

} // namespace Symbols
