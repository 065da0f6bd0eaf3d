#include "platform/Fonts.h"
#include "ui/Paint.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <thread>

TEST(Paint, FitLineShrinksToTheMinimumScaleThenCutsTheEnd)
{
    const QFont font = Fonts::ui(12, Fonts::Weight::bold);
    const QString text = QStringLiteral("Wolverhampton Wanderers");
    const double needed = Paint::textWidth(text, font);

    // Fits: unchanged.
    Paint::FittedLine line = Paint::fitLine(text, font, needed + 1, 0.7);
    EXPECT_EQ(line.text, text);
    EXPECT_EQ(line.font.pointSizeF(), font.pointSizeF());

    // A little too wide: shrunk until it fits (glyph advances are whole pixels, so a bit more
    // than in proportion), the whole text kept.
    line = Paint::fitLine(text, font, needed * 0.9, 0.7);
    EXPECT_EQ(line.text, text);
    EXPECT_LT(line.font.pointSizeF(), font.pointSizeF() * 0.9);
    EXPECT_GT(line.font.pointSizeF(), font.pointSizeF() * 0.8);
    EXPECT_LE(Paint::textWidth(line.text, line.font), needed * 0.9);

    // Far too wide: shrunk to the minimum, then cut with an ellipsis.
    line = Paint::fitLine(text, font, needed * 0.4, 0.7);
    EXPECT_NEAR(line.font.pointSizeF(), font.pointSizeF() * 0.7, 0.01);
    EXPECT_TRUE(line.text.endsWith(QChar(0x2026)));
    EXPECT_LE(Paint::textWidth(line.text, line.font), needed * 0.4);

    // Without shrinking allowed it is only cut.
    line = Paint::fitLine(text, font, needed * 0.5);
    EXPECT_EQ(line.font.pointSizeF(), font.pointSizeF());
    EXPECT_TRUE(line.text.endsWith(QChar(0x2026)));
}

TEST(Paint, CutLineCutsTheEndAndNeverReportsMoreThanTheWidth)
{
    const QFont font = Fonts::ui(12, Fonts::Weight::bold);
    const QString text = QStringLiteral("Wolverhampton Wanderers");
    const double needed = Paint::textWidth(text, font);
    const double ellipsis = Paint::textWidth(QString(QChar(0x2026)), font);
    struct Case {
        const char* name;
        double width;
        bool cut;
        double shownWidth; // < 0: measured from the text shown
    };
    const Case cases[] = {
        {"fits", needed + 1, false, needed},
        {"exactly fits", needed, false, needed},
        {"too wide", needed * 0.5, true, -1},
        {"narrower than the ellipsis", ellipsis / 2, true, -1},
        {"no room", 0, true, 0},
        {"negative room", -5, true, 0},
    };
    for (const Case& c : cases) {
        const Paint::CutLine line = Paint::cutLine(text, font, c.width);
        if (c.cut)
            EXPECT_NE(line.text, text) << c.name;
        else
            EXPECT_EQ(line.text, text) << c.name;
        const double expected = c.shownWidth >= 0 ? c.shownWidth : Paint::textWidth(line.text, font);
        EXPECT_DOUBLE_EQ(line.width, expected) << c.name;
        EXPECT_LE(line.width, std::max(0.0, c.width)) << c.name;
    }
}

TEST(Paint, WrappedKeepsAtMostTheLinesAllowed)
{
    const QFont font = Fonts::ui(9);
    const QString text = QStringLiteral(
        "可切换到「赛果」查看已结束的比赛，可切换到「赛果」查看已结束的比赛，可切换到「赛果」查看");
    const double width = Paint::textWidth(QStringLiteral("可切换到「赛果」查"), font);
    const QStringList two = Paint::wrapped(text, font, width, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    for (const QString& line : two)
        EXPECT_LE(Paint::textWidth(line, font), width + 0.5) << line.toStdString();
    EXPECT_EQ(Paint::wrapped(QStringLiteral("短"), font, width, 2), QStringList{QStringLiteral("短")});
    EXPECT_TRUE(Paint::wrapped(QString(), font, width, 2).isEmpty());
}

TEST(Paint, RoundedShapesNeverOvershootTheirRectangle)
{
    const QRectF rect(0, 0, 40, 10);
    EXPECT_EQ(Paint::capsule(rect).boundingRect(), rect);
    // A radius beyond half the height is clamped instead of drawing a bulge.
    EXPECT_EQ(Paint::roundedRect(rect, 26).boundingRect(), rect);
    EXPECT_FALSE(Paint::roundedRect(rect, 26).contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(Paint::roundedRect(rect, 26).contains(QPointF(20, 5)));
}

TEST(Paint, EmojiWidthsAreTheMeasuredOnesForEachTextAndFont)
{
    // Kept per text and font: a badge measured in one size never answers for another, nor one
    // emoji for the next.
    const QString lion = QStringLiteral("\U0001F981");
    const QString spain = QStringLiteral("\U0001F1EA\U0001F1F8");
    for (int round = 0; round < 2; ++round) {
        for (double px : {9.0, 20.0}) {
            const QFont font = Fonts::emoji(px);
            for (const QString& emoji : {lion, spain, QStringLiteral("\u2B50\uFE0F")})
                EXPECT_EQ(Paint::emojiWidth(emoji, font), Paint::textWidth(emoji, font)) << px;
        }
    }
    EXPECT_NE(Paint::emojiWidth(lion, Fonts::emoji(9)), Paint::emojiWidth(lion, Fonts::emoji(20)));
    EXPECT_NE(Paint::emojiWidth(lion + lion, Fonts::emoji(9)), Paint::emojiWidth(lion, Fonts::emoji(9)));
}

TEST(Paint, EmojiWidthsMeasuredAheadOnAnotherThreadAreTheMainThreadsOnes)
{
    // Badges the main thread has not measured yet, at a size of their own.
    const double px = 13;
    const QStringList badges{QStringLiteral("\U0001F409"), QStringLiteral("\U0001F1EF\U0001F1F5"),
                             QStringLiteral("\U0001F30F"), QStringLiteral("\U0001F7E0")};
    QList<double> expected;
    for (const QString& badge : badges)
        expected.append(Paint::textWidth(badge, Fonts::emoji(px)));

    const double dpi = Fonts::logicalDpi();
    QList<double> ahead(badges.size());
    std::thread thread([&] {
        for (qsizetype i = 0; i < badges.size(); ++i)
            ahead[i] = Paint::emojiWidth(badges[i], Fonts::emojiAtDpi(px, dpi));
    });
    // Asked for meanwhile, last first: some measured here, some waited for.
    for (qsizetype i = badges.size() - 1; i >= 0; --i)
        EXPECT_EQ(Paint::emojiWidth(badges[i], Fonts::emoji(px)), expected[i]) << i;
    thread.join();
    EXPECT_EQ(ahead, expected);
}
