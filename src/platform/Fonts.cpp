/*
 * Builds QFont objects from pixel sizes by turning them into point sizes at a logical DPI. ui()
 * and emoji() take that DPI from the device or the primary screen, while emojiAtDpi() gets it from
 * its caller and touches neither. The family lists are made on first use and handed out by
 * reference.
 */
#include "Fonts.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

namespace Fonts {

const QStringList& families()
{
    static const QStringList list{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Color Emoji")};
    return list;
}

const QStringList& monospacedFamilies()
{
    static const QStringList list{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                                  QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")};
    return list;
}

const QStringList& emojiFamilies()
{
    static const QStringList list{QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Noto Sans CJK SC")};
    return list;
}

QFont::Weight qtWeight(Weight weight)
{
    switch (weight) {
    case Weight::light:
        return QFont::Light;
    case Weight::regular:
        return QFont::Normal;
    case Weight::medium:
        return QFont::Medium;
    case Weight::semibold:
        return QFont::DemiBold;
    case Weight::bold:
        return QFont::Bold;
    case Weight::heavy:
        return QFont::ExtraBold;
    }
    // Reached only by a value outside the enumeration, which then counts as regular.
    return QFont::Normal;
}

double pointSizeForPixels(double px, double dpi)
{
    // A point is 1/72 inch: 16 px at 96 DPI gives 12 pt, at 144 DPI 8 pt. A DPI of zero or less
    // counts as 96, which also avoids dividing by zero.
    return px * 72.0 / (dpi > 0 ? dpi : 96.0);
}

double logicalDpi(const QPaintDevice* device)
{
    // A device that reports no usable DPI falls through to the screen.
    if (device && device->logicalDpiY() > 0)
        return device->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

QFont ui(double px, Weight weight, Design design, double tracking, const QPaintDevice* device)
{
    QFont font;
    font.setFamilies(design == Design::monospaced ? monospacedFamilies() : families());
    // Set in points because setPixelSize() takes whole pixels only and would lose fractions such
    // as 12.5.
    font.setPointSizeF(pointSizeForPixels(px, logicalDpi(device)));
    font.setWeight(qtWeight(weight));
    font.setStyleHint(design == Design::monospaced ? QFont::Monospace : QFont::SansSerif);
    // Sub-pixel advances: fractional sizes and tracking would otherwise be rounded per glyph.
    font.setHintingPreference(QFont::PreferNoHinting);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont emoji(double px, const QPaintDevice* device)
{
    return emojiAtDpi(px, logicalDpi(device));
}

QFont emojiAtDpi(double px, double dpi)
{
    QFont font;
    font.setFamilies(emojiFamilies());
    font.setPointSizeF(pointSizeForPixels(px, dpi));
    return font;
}

} // namespace Fonts
