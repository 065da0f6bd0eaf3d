// The team statistics row: the number cells (digits, zero band, signs, suffix, decimal point
// under any locale), the colour of the difference, the summary line, the columns it shares
// with the header row, and when it repaints.
#include "TableRowsTesting.h"
#include "support/QStringPrinter.h"
#include "ui/Paint.h"
#include "ui/StatsRowView.h"
#include "ui/TableHeader.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace TableRowsTesting;

namespace {

// Supplies the identity and rank of a row. The statistics come separately as a TeamStatLine, which
// may be absent, so the tests can combine this one row with different lines or with none.
StandingRow arsenal()
{
    StandingRow row;
    row.id = QStringLiteral("359");
    row.rank = 2;
    row.team = QStringLiteral("Arsenal");
    row.teamShort = QStringLiteral("Arsenal");
    return row;
}

// A line with each optional value that the cells need, chosen to reach the formatting rules as
// well: 0.04 falls in the zero band, and 14.25 is an exact binary tie that prints as 14.2. Tests
// change single fields of their own copy.
TeamStatLine fullLine()
{
    TeamStatLine line;
    line.teamID = QStringLiteral("359");
    line.played = 12;
    line.goals = 20;
    line.goalsAgainst = 8;
    line.xgPerGame = 1.234;
    line.xgaPerGame = 0.04;
    line.shotsPerGame = 14.25;
    line.shotsOnTargetPerGame = 5.0;
    line.possession = 55.3;
    return line;
}

// Expected colour of a difference below the zero band. The opacity is part of it, so comparisons
// with the plain warning colour would fail.
const QColor kWarning = Paint::withOpacity(Theme::warning(), 0.9);

// One call of metric with its expected text. An empty value stands for a statistic that was not
// delivered, which is different from 0.
struct MetricCase {
    std::optional<double> value;
    int digits;
    bool withSign;
    const char* suffix;
    const char* expected;
};

const MetricCase kMetricCases[] = {
    {1.234, 2, false, "", "1.23"},
    {0.04, 2, false, "", "0.00"},
    // The zero band also holds for two decimals, where printf would give 0.04 or 0.05.
    {0.045, 2, false, "", "0.00"},
    {-0.04, 2, false, "", "0.00"},
    {0.03, 1, true, "", "0.0"},
    {-0.03, 1, true, "", "0.0"},
    {0.0, 1, false, "%", "0.0%"},
    {-2.0, 1, true, "", "-2.0"},
    {1.0, 1, true, "", "+1.0"},
    {1.0, 1, false, "", "1.0"},
    {-1.26, 2, false, "", "-1.26"},
    // At the band's edge the value is written, rounded.
    {0.05, 1, true, "", "+0.1"},
    {-0.05, 2, true, "", "-0.05"},
    // Rounded to nearest as printf does: exact binary ties go to the even digit.
    {1.25, 1, false, "", "1.2"},
    {0.125, 2, false, "", "0.12"},
    {2.675, 2, false, "", "2.67"}, // 2.67499999... in binary
    {55.3, 1, false, "%", "55.3%"},
    {100.0, 1, false, "%", "100.0%"},
    {1234.5678, 2, false, "", "1234.57"}, // no grouping
    {std::nullopt, 1, false, "%", "—"},
    {std::nullopt, 2, true, "", "—"},
    {std::numeric_limits<double>::quiet_NaN(), 1, false, "", "—"},
    {std::numeric_limits<double>::infinity(), 1, true, "", "—"},
};

// Kept apart from the tests so that the same expectations can run before and after a locale
// change. The message checks the optional first, because an absent value cannot be dereferenced.
void expectMetricTable()
{
    for (const MetricCase& c : kMetricCases) {
        EXPECT_EQ(StatsRowView::metric(c.value, c.digits, c.withSign, QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.expected))
            << (c.value ? std::to_string(*c.value) : std::string("absent")) << " digits " << c.digits;
    }
}

// Line with the goals, matches and expected goals given.
TeamStatLine diffLine(qint64 goals, qint64 played, std::optional<double> xg)
{
    // Starting from the full line keeps the other cells filled. The difference is goals minus
    // expected goals per game times matches, so these three fields decide it.
    TeamStatLine line = fullLine();
    line.goals = goals;
    line.played = played;
    line.xgPerGame = xg;
    return line;
}

} // namespace

TEST(StatsRowView, MetricTable)
{
    expectMetricTable();
}

// A locale with a decimal comma makes printf write "1,23"; the cells keep the full stop.
TEST(StatsRowView, MetricKeepsTheFullStopUnderADecimalCommaLocale)
{
    // Passing a null pointer queries the locale without changing it. The result is copied into a
    // string because later setlocale calls may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Locale names and their spelling vary between systems, so several are tried and the first
    // usable one is taken.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",  "ru_RU.UTF-8",
                                "es_ES.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8", "pt_BR.UTF-8", "de_DE"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        // setlocale returns null for a locale that is not installed. The decimal point is checked
        // as well, since a successful call alone does not prove that it is a comma.
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
            chosen = name;
            break;
        }
    }
    if (!chosen) {
        // The loop may have switched to a locale that failed the comma check, and GTEST_SKIP
        // leaves the test at once, so the old setting has to be restored first.
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Qt keeps its own default locale, separate from the C library's. Both are set to use a
    // decimal comma, so that formatting through either one would be noticed.
    const QLocale savedQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // A failed EXPECT lets the test go on, so the restoring lines at the end are still reached; an
    // ASSERT would return early and leave the locale changed.
    EXPECT_STREQ(probe, "1,5") << chosen; // the locale is really in force

    expectMetricTable();
    // The finished row is checked too, in case layout formats a cell by another route than metric.
    const StatsRowContent row = StatsRowView::layout(arsenal(), fullLine(), kWidth);
    EXPECT_EQ(row.cells[0].text, QStringLiteral("1.23"));
    EXPECT_EQ(row.cells[5].text, QStringLiteral("55.3%"));

    // Both settings apply to the whole process, so leaving them changed would affect tests that
    // run later.
    QLocale::setDefault(savedQt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StatsRowView, DifferenceCellTextAndColour)
{
    struct Case {
        const char* name;
        std::optional<TeamStatLine> line;
        const char* text;
        QColor color;
    };
    // Worked from the formula: 10 - 1.5 x 8 = -2.0 is a shortfall, 13 - 12 = +1.0 a gain, and 3 -
    // 2.97 = 0.03 lies in the zero band and stays neutral. Zero matches give a real 0.0, while
    // missing expected goals or a missing line give a dash in the fainter colour.
    const Case cases[] = {
        {"10 goals in 8 at 1.5", diffLine(10, 8, 1.5), "-2.0", kWarning},
        {"13 goals in 8 at 1.5", diffLine(13, 8, 1.5), "+1.0", Theme::accent()},
        {"plus 0.03", diffLine(3, 1, 2.97), "0.0", Theme::textSecondary()},
        {"minus 0.03", diffLine(3, 1, 3.03), "0.0", Theme::textSecondary()},
        {"exactly level", diffLine(12, 8, 1.5), "0.0", Theme::textSecondary()},
        // 1 - 0.95 is a hair above 0.05 in doubles: written and coloured as a gain.
        {"just above the band", diffLine(1, 1, 0.95), "+0.1", Theme::accent()},
        {"no matches", diffLine(0, 0, 1.2), "0.0", Theme::textSecondary()},
        {"no expected goals", diffLine(10, 8, std::nullopt), "—", Theme::textTertiary()},
        {"no line", std::nullopt, "—", Theme::textTertiary()},
    };
    for (const Case& c : cases) {
        // diffColor and the laid-out cell are held to the same expected colour, so text and colour
        // cannot disagree about where the zero band ends.
        EXPECT_EQ(StatsRowView::diffColor(c.line), c.color) << c.name;
        const StatsRowContent row = StatsRowView::layout(arsenal(), c.line, kWidth);
        ASSERT_EQ(row.cells.size(), 6);
        EXPECT_EQ(row.cells[2].text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(row.cells[2].color, c.color) << c.name;
    }
}

TEST(StatsRowView, CellsOfAFullLine)
{
    const StatsRowContent row = StatsRowView::layout(arsenal(), fullLine(), kWidth);
    // The third cell is 20 - 1.234 x 12 = 5.192, shown as +5.2; it is the one cell here with a
    // sign. The others come straight from the line, 0.04 shown as 0.00 by the zero band.
    const QStringList texts{"1.23", "0.00", "+5.2", "14.2", "5.0", "55.3%"};
    const QColor colours[] = {Theme::accent(),        Theme::textSecondary(), Theme::accent(),
                              Theme::textSecondary(), Theme::textSecondary(), Theme::textSecondary()};
    ASSERT_EQ(row.cells.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row.cells[i].text, texts[i]) << i;
        EXPECT_EQ(row.cells[i].color, colours[i]) << i;
        // In a monospaced font digits are equally wide, so right-aligned numbers line up down the
        // table.
        EXPECT_EQ(row.cells[i].font.family(), QStringLiteral("DejaVu Sans Mono"));
    }
    EXPECT_EQ(row.rank.text, QStringLiteral("2"));
    EXPECT_EQ(row.rank.color, Theme::textTertiary()); // never highlighted
    EXPECT_EQ(row.name.text, QStringLiteral("阿森纳"));
    ASSERT_TRUE(row.subtitle.has_value());
    EXPECT_EQ(row.subtitle->text, QStringLiteral("12场 · 20进 8失"));
    EXPECT_EQ(row.subtitle->color, Theme::textTertiary());
    EXPECT_EQ(row.logo.rect.size(), QSizeF(13, 13));
}

TEST(StatsRowView, WithoutALineEveryCellIsADash)
{
    const StatsRowContent row = StatsRowView::layout(arsenal(), std::nullopt, kWidth);
    EXPECT_FALSE(row.subtitle.has_value());
    // Cell colours belong to the column, so the first dash keeps the accent colour. The difference
    // cell is the exception: without a value it has no sign to colour and turns fainter.
    const QColor colours[] = {Theme::accent(),        Theme::textSecondary(), Theme::textTertiary(),
                              Theme::textSecondary(), Theme::textSecondary(), Theme::textSecondary()};
    ASSERT_EQ(row.cells.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row.cells[i].text, QStringLiteral("—")) << i; // no percent sign either
        EXPECT_EQ(row.cells[i].color, colours[i]) << i;
    }
    // Without the summary the row is lower, and the name sits in the middle.
    const StatsRowContent full = StatsRowView::layout(arsenal(), fullLine(), kWidth);
    EXPECT_LT(row.size.height(), full.size.height());
    EXPECT_NEAR(row.name.rect.center().y(), row.size.height() / 2, 0.01);
}

TEST(StatsRowView, SummaryLine)
{
    TeamStatLine line = fullLine();
    // Goals against are optional, and their part of the summary is dropped when they are absent.
    // The zeros further down show that a delivered 0 is still written out.
    line.goalsAgainst.reset();
    EXPECT_EQ(StatsRowView::subtitle(line), QStringLiteral("12场 · 20进"));
    line.goalsAgainst = 8;
    EXPECT_EQ(StatsRowView::subtitle(line), QStringLiteral("12场 · 20进 8失"));
    line.played = 0;
    line.goals = 0;
    line.goalsAgainst = 0;
    EXPECT_EQ(StatsRowView::subtitle(line), QStringLiteral("0场 · 0进 0失"));
}

TEST(StatsRowView, ColumnsLineUpWithTheHeader)
{
    const QList<TableColumn> columns = StatsRowView::columns();
    QStringList titles;
    for (const TableColumn& column : columns)
        titles << column.title;
    EXPECT_EQ(titles, (QStringList{"#", "球队", "xG", "被xG", "进-xG", "射门", "射正", "控球"}));

    // The cells are fixed in width and anchored to the right, so the name takes up the change in
    // width. At 260 the first cell ends at 91 and is 30 wide, leaving the name the range from 36
    // to 58.
    for (const double width : {kWidth, 260.0, 400.0}) {
        const TableHeaderContent header = TableHeader::layout(columns, StatsRowView::kSpacing, width);
        const StatsRowContent row = StatsRowView::layout(arsenal(), fullLine(), width);
        ASSERT_EQ(header.labels.size(), 8);
        EXPECT_DOUBLE_EQ(row.rank.rect.left(), header.labels[0].rect.left());
        EXPECT_DOUBLE_EQ(row.logo.rect.left(), header.labels[1].rect.left());
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(row.cells[i].rect.right(), header.labels[i + 2].rect.right()) << i;
        // From the trailing padding leftwards: 32, 26, 26, 36, 32, 30 with 3 between.
        double right = width - 2;
        // Listed from right to left, the way the loop walks, hence the index 5 - i for cell i.
        const double widths[] = {32, 26, 26, 36, 32, 30};
        for (int i = 5; i >= 0; --i) {
            // Text is aligned to the right edge of its cell, so that edge is exact while the width
            // below is just an upper bound.
            EXPECT_DOUBLE_EQ(row.cells[i].rect.right(), right) << i;
            EXPECT_LE(row.cells[i].rect.width(), widths[5 - i] + 0.01);
            right -= widths[5 - i] + 3;
        }
        // The name starts 36 in, where the table's separators start.
        EXPECT_DOUBLE_EQ(row.name.rect.left(), 2 + 14 + 3 + 13 + 4);
        // After the loop, right has moved past the first cell and its spacing, which makes it the
        // furthest point the name may reach.
        EXPECT_LE(row.name.rect.right(), right + 0.01);
    }
}

// Both texts must stay complete while their rectangles keep within the column width, so an
// oversized value is drawn smaller and not elided.
TEST(StatsRowView, WideValuesShrinkIntoTheirCells)
{
    TeamStatLine line = fullLine();
    line.possession = 100.0;
    line.shotsPerGame = 123.4;
    const StatsRowContent row = StatsRowView::layout(arsenal(), line, kWidth);
    EXPECT_EQ(row.cells[5].text, QStringLiteral("100.0%"));
    EXPECT_LE(row.cells[5].rect.width(), StatsRowView::kPossessionWidth + 0.01);
    EXPECT_EQ(row.cells[3].text, QStringLiteral("123.4"));
    EXPECT_LE(row.cells[3].rect.width(), StatsRowView::kShotsWidth + 0.01);
}

TEST(StatsRowView, RepaintsOnlyWhenTheDrawingChanges)
{
    StatsRowView view(arsenal(), fullLine());
    view.resize(int(kWidth), view.sizeHint().height());
    showAndSettle(view);
    // Created once the view has settled, so that the paints caused by showing it do not count.
    PaintCounter paints(&view);

    view.setRow(arsenal(), fullLine());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // A change below the shown precision draws the same.
    TeamStatLine line = fullLine();
    // Neither affected cell changes: the average still rounds to 1.23, and the difference moves
    // from 5.192 to about 5.191, still +5.2. The repaint decision thus rests on what is drawn, not
    // on the raw numbers.
    line.xgPerGame = 1.2341;
    view.setRow(arsenal(), line);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // The line goes: dashes, no summary, a lower row.
    const int tall = view.sizeHint().height();
    view.setRow(arsenal(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    // The size hint must follow the new content, or a layout would keep reserving space for the
    // missing summary.
    EXPECT_LT(view.sizeHint().height(), tall);
}

TEST(StatsRowView, PaintsTheDifferenceInItsColour)
{
    // 10 goals against 12 expected give -2.0, well outside the zero band, so the cell is painted
    // in the warning colour.
    StatsRowView view(arsenal(), diffLine(10, 8, 1.5));
    view.resize(int(kWidth), view.sizeHint().height());
    showAndSettle(view);
    QImage image = render(view);
    EXPECT_TRUE(hasColour(image, view.content().cells[2].rect, kWarning));
    EXPECT_TRUE(hasColour(image, view.content().cells[0].rect, Theme::accent()));

    // Three more goals turn the difference into +1.0. The old colour must also be gone from the
    // cell, which shows that it was redrawn and not painted over.
    view.setRow(arsenal(), diffLine(13, 8, 1.5));
    image = render(view);
    EXPECT_TRUE(hasColour(image, view.content().cells[2].rect, Theme::accent()));
    EXPECT_FALSE(hasColour(image, view.content().cells[2].rect, kWarning));
}
