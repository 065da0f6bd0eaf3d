/*
 * Checks the symbol table, the icon font behind it and the sizes of the text fonts. A name goes
 * through Symbols::glyph to a code point and a rotation, the font must hold that code point, and
 * Symbols::paint must leave visible pixels for it. The Fonts test covers the conversion from
 * pixels to points and the order of the families.
 */
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Symbols, NamesMapToMaterialCodepoints)
{
    const struct {
        const char* name;
        char32_t codepoint;
        double rotation;
    } table[] = {
        {"calendar", 0xE935, 0},
        {"flag.checkered", 0xF06E, 0},
        {"sparkles", 0xE65F, 0},
        {"list.number", 0xE242, 0},
        {"shield.lefthalf.filled", 0xE9E0, 0},
        {"person.2", 0xE7FB, 0},
        {"chart.line.uptrend.xyaxis", 0xE6E1, 0},
        {"newspaper", 0xEB81, 0},
        {"gearshape", 0xE8B8, 0},
        {"arrow.clockwise", 0xE5D5, 0},
        // One push-pin for both states; the unpinned one is drawn tilted. Never the "pin"
        // ligature, which is a number-pad badge.
        {"pin.fill", 0xF10D, 0},
        {"pin", 0xF10D, 45},
        {"chevron.right", 0xE5CC, 0},
        {"star", 0xE83A, 0},
        {"star.fill", 0xE838, 0},
    };
    for (const auto& row : table) {
        const auto glyph = Symbols::glyph(QString::fromLatin1(row.name));
        // Stops the test here, as the next lines dereference the optional.
        ASSERT_TRUE(glyph.has_value()) << row.name;
        EXPECT_EQ(glyph->codepoint, row.codepoint) << row.name;
        EXPECT_EQ(glyph->rotation, row.rotation) << row.name;
    }
    // Lookup is exact: case counts, and a known name with another suffix is not matched to its
    // base.
    for (const char* unknown : {"", "Calendar", "calendar.fill", "pin.slash"})
        EXPECT_FALSE(Symbols::glyph(QString::fromLatin1(unknown)).has_value()) << unknown;
}

TEST(Symbols, EveryGlyphOfTheTableIsInTheFont)
{
    ASSERT_TRUE(Symbols::available()) << "MaterialIcons-Regular.ttf could not be loaded";
    const QFontMetricsF metrics(Symbols::font(10));
    for (const QString& name : Symbols::names()) {
        // Dereferenced unchecked, so each entry of names() must also resolve through glyph().
        const char32_t cp = Symbols::glyph(name)->codepoint;
        EXPECT_TRUE(metrics.inFontUcs4(cp)) << name.toStdString();
    }
}

TEST(Symbols, PaintsInkInsideTheBoxAndNothingForAnUnknownName)
{
    // Counts the pixels with any alpha at all, out of 576, so faint antialiased edges count too.
    const auto inked = [](const QString& name) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this, leftovers would count as ink.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 24, 24), name, 12, Qt::white);
        painter.end();
        int count = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    };
    EXPECT_GT(inked(QStringLiteral("gearshape")), 40);
    EXPECT_EQ(inked(QStringLiteral("no.such.symbol")), 0);
}

TEST(Fonts, SizesAreDeviceIndependentPixels)
{
    // Points would be a third too large at 96 dpi; fractional sizes are kept.
    EXPECT_EQ(QFontInfo(Fonts::ui(26, Fonts::Weight::heavy)).pixelSize(), 26);
    // A point is 1/72 inch, so points = pixels * 72 / dpi: 10.5 * 72 / 96 = 7.875, and below 10 *
    // 72 / 120 = 6.
    EXPECT_DOUBLE_EQ(Fonts::pointSizeForPixels(10.5, 96), 7.875);
    EXPECT_DOUBLE_EQ(Fonts::pointSizeForPixels(10, 120), 6.0);
    // Letter spacing is kept in 1/64 pixel steps.
    EXPECT_NEAR(Fonts::ui(8, Fonts::Weight::heavy, Fonts::Design::standard, 1.7).letterSpacing(), 1.7,
                1.0 / 64);
    EXPECT_EQ(Fonts::ui(9).families().first(), Fonts::families().first());
    EXPECT_TRUE(Fonts::families().contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_EQ(Fonts::emoji(9).families().first(), QStringLiteral("Noto Color Emoji"));
}
