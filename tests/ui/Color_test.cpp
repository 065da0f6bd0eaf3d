#include "platform/DarkPalette.h"
#include "ui/Color.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char16_t* text;
    double red, green, blue;
};

// Components are kept to 16 bits by QColor.
constexpr double kTolerance = 1.0 / 65535;

void expectColor(const QColor& color, double red, double green, double blue, const QString& label)
{
    EXPECT_NEAR(color.redF(), red, kTolerance) << label.toStdString();
    EXPECT_NEAR(color.greenF(), green, kTolerance) << label.toStdString();
    EXPECT_NEAR(color.blueF(), blue, kTolerance) << label.toStdString();
    EXPECT_EQ(color.alphaF(), 1.0f) << label.toStdString();
}

TEST(ColorFromHex, ReadsThreeAndSixCharacterTextsAndGivesGreyOtherwise)
{
    const double grey[] = {0.45, 0.47, 0.50};
    const HexCase cases[] = {
        // The leading "#" and surrounding spaces go; either letter case reads.
        {u"#57EB99", 0x57 / 255.0, 0xEB / 255.0, 0x99 / 255.0},
        {u"57eb99", 0x57 / 255.0, 0xEB / 255.0, 0x99 / 255.0},
        {u" F80 ", 1.0, 8 / 15.0, 0.0},
        // Counts other than 3 and 6 (8 included: there is no alpha) are grey.
        {u"", grey[0], grey[1], grey[2]},
        {u"12345", grey[0], grey[1], grey[2]},
        {u"FF000080", grey[0], grey[1], grey[2]},
        {u"#", grey[0], grey[1], grey[2]},
        // Six characters without leading digits: the number stays 0, so black.
        {u"GGGGGG", 0.0, 0.0, 0.0},
        // The scan stops at the first non-digit and uses what it read (0x12345).
        {u"12345G", 0x01 / 255.0, 0x23 / 255.0, 0x45 / 255.0},
        // A "0x" prefix is accepted by the scan but still counts as two characters.
        {u"0x1234", 0x00 / 255.0, 0x12 / 255.0, 0x34 / 255.0},
        // Inner characters stay: six characters, the scan stops at the space.
        {u"12 345", 0.0, 0.0, 0x12 / 255.0},
        // Full-width letters are letters, but not hexadecimal digits.
        {u"\uFF26\uFF26\uFF26", 0.0, 0.0, 0.0},
        // Only the ends are trimmed of non-alphanumerics, by whole code points.
        {u"--abc--", 0xA / 15.0, 0xB / 15.0, 0xC / 15.0},
        // Counted in user-perceived characters: "e" + combining acute is one, so 3 in all;
        // the scan stops at the mark (0xAE).
        {u"ae\u0301b", 0.0, 0xA / 15.0, 0xE / 15.0},
    };
    for (const HexCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        expectColor(colorFromHex(text), c.red, c.green, c.blue, QStringLiteral("input '%1'").arg(text));
    }
}

TEST(Theme, OpacityMultipliesTheColoursOwnAlpha)
{
    EXPECT_NEAR(Theme::textPrimary().alphaF(), 0.96, 1e-4);
    EXPECT_NEAR(Paint::withOpacity(Theme::textPrimary(), 0.94).alphaF(), 0.96 * 0.94, 1e-4);
    EXPECT_NEAR(Paint::withOpacity(Theme::textTertiary(), 0.72).alphaF(), 0.34 * 0.72, 1e-4);
    // The colour itself is kept.
    const QColor accent = Paint::withOpacity(Theme::accent(), 0.5);
    EXPECT_NEAR(accent.greenF(), 0.92, 1e-4);
    EXPECT_NEAR(accent.alphaF(), 0.5, 1e-4);
}

TEST(Theme, TheDarkControlsShareTheCardsColours)
{
    // The palette of menus, tool tips and the settings window sits below the views and keeps
    // its own copies of these colours.
    const QPalette dark = DarkPalette::palette();
    EXPECT_EQ(dark.color(QPalette::WindowText), Theme::textPrimary());
    EXPECT_EQ(dark.color(QPalette::ToolTipText), Theme::textPrimary());
    EXPECT_EQ(dark.color(QPalette::PlaceholderText), Theme::textTertiary());
    EXPECT_EQ(dark.color(QPalette::Disabled, QPalette::Text), Theme::textTertiary());
    EXPECT_EQ(dark.color(QPalette::Highlight), Theme::accent());
}

} // namespace
