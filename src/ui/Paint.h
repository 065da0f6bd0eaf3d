#pragma once
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Small drawing rules shared by every view.
namespace Paint {

// "Colour at opacity x": the colour's own alpha multiplied by x (never replaced).
QColor withOpacity(const QColor& color, double opacity);
// White or black at an opacity.
QColor white(double opacity);
QColor black(double opacity);

// A rounded rectangle whose radius never exceeds half the shorter side.
QPainterPath roundedRect(const QRectF& rect, double radius);
// A capsule: fully rounded ends.
QPainterPath capsule(const QRectF& rect);
// A rectangle with a stroke of `width` drawn inside its edge, as a path to fill.
QRectF strokeInside(const QRectF& rect, double width);

// One line in `width`: the font shrunk down to `minimumScale` of its size when needed, then
// the text cut at the end with "…" when it still does not fit.
struct FittedLine {
    QString text;
    QFont font;
};
FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale = 1.0);
// The text cut at the end with "…" to fit `width` on one line.
QString elided(const QString& text, const QFont& font, double width);
// One line in `width` (below zero taken as zero) without shrinking: the text, cut at the end
// with "…" when wider, and the width it then takes, never more than `width`.
struct CutLine {
    QString text;
    double width = 0;
};
CutLine cutLine(const QString& text, const QFont& font, double width);
// The text wrapped to `width` in at most `maxLines` lines, the last one cut with "…".
QStringList wrapped(const QString& text, const QFont& font, double width, int maxLines);

// Width of a text in a font (letter spacing included).
double textWidth(const QString& text, const QFont& font);
// The same for an emoji badge, measured once per text and font for the process: Qt keeps no
// metrics for colour bitmap fonts and decodes the glyph's picture on every measure. Any thread
// (badges are measured ahead at start-up): the first thread to ask for a badge measures it, a
// second one asking meanwhile waits for that result.
double emojiWidth(const QString& emoji, const QFont& font);
// Height of one line of a font: ascent and descent, without leading.
double lineHeight(const QFont& font);
// Draws one line of text with its line box's top at `top`.
void drawLine(QPainter& painter, double x, double top, const QString& text, const QFont& font,
              const QColor& color);

} // namespace Paint
