#pragma once
#include <QFont>
#include <QStringList>

class QPaintDevice;

// Fonts sized in device-independent pixels, as the layouts are. One fixed family list, so
// desktops and the offscreen test platform measure texts alike: Latin first, Chinese from
// Noto Sans CJK SC, emoji from Noto Color Emoji.
namespace Fonts {

enum class Weight { light, regular, medium, semibold, bold, heavy };
// There is no rounded face on Linux; rounded keeps the standard family.
enum class Design { standard, rounded, monospaced };

// The families in fallback order for ordinary and monospaced texts.
const QStringList& families();
const QStringList& monospacedFamilies();
// Emoji first, so badges and the trophy never come out as monochrome glyphs.
const QStringList& emojiFamilies();

QFont::Weight qtWeight(Weight weight);

// A font whose em is `px` device-independent pixels (fractions kept). `tracking` is extra
// space between characters, in pixels. The logical DPI is the primary screen's, or that
// of `device` when given.
QFont ui(double px, Weight weight = Weight::regular, Design design = Design::standard, double tracking = 0,
         const QPaintDevice* device = nullptr);
// For emoji badges: the same size rule, emoji family first.
QFont emoji(double px, const QPaintDevice* device = nullptr);
// The same at a given logical DPI (for threads other than the main one, which read no screen).
QFont emojiAtDpi(double px, double logicalDpi);

// The point size that renders as `px` pixels at the given logical DPI.
double pointSizeForPixels(double px, double logicalDpi);
// The logical DPI that sizes are converted with (96 without a screen).
double logicalDpi(const QPaintDevice* device = nullptr);

} // namespace Fonts
