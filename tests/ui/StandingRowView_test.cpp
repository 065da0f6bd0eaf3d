// The standings row: its texts and colours, the highlight limit, the columns it shares with
// the header row, the recorded tables, and when it repaints.
#include "TableRowsTesting.h"
#include "support/QStringPrinter.h"
#include "ui/Paint.h"
#include "ui/StandingRowView.h"
#include "ui/StandingsTeamMap.h"
#include "ui/TableHeader.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace TableRowsTesting;

namespace {

// Baseline row for the tests below: each takes a fresh copy by value and changes just the fields
// it is about, so no state passes from one test to another. Rank 1 lies inside the limits 4 and 2
// that the tests pass, and the goal difference is a ready-made string with its sign. The id
// matters to the team map test, where it is the key.
StandingRow liverpool()
{
    StandingRow row;
    row.id = QStringLiteral("364");
    row.rank = 1;
    row.team = QStringLiteral("Liverpool");
    row.teamShort = QStringLiteral("Liverpool");
    row.played = 10;
    row.wins = 5;
    row.draws = 3;
    row.losses = 2;
    row.goalDiff = QStringLiteral("+12");
    row.points = 18;
    return row;
}

} // namespace

TEST(StandingRowView, TextsAndColours)
{
    // The layout is computed from the row, the highlight limit and the width alone, so texts and
    // colours can be checked without creating a widget.
    const StandingRowContent c = StandingRowView::layout(liverpool(), 4, kWidth);
    EXPECT_EQ(c.rank.text, QStringLiteral("1"));
    // The row carries the English name; the Chinese one comes from the lookup that displayName
    // also uses.
    EXPECT_EQ(c.name.text, QStringLiteral("利物浦"));
    EXPECT_EQ(c.name.color, Paint::withOpacity(Theme::textPrimary(), 0.94));
    EXPECT_EQ(c.record.text, QStringLiteral("5胜 3平 2负"));
    EXPECT_EQ(c.record.color, Theme::textTertiary());
    EXPECT_EQ(c.played.text, QStringLiteral("10"));
    EXPECT_EQ(c.played.color, Theme::textSecondary());
    EXPECT_EQ(c.goalDiff.color, Theme::textSecondary());
    EXPECT_EQ(c.points.text, QStringLiteral("18"));
    EXPECT_EQ(c.points.color, Theme::accent());
    // The logo has no team colour: its fallback circle is the grey-blue one.
    EXPECT_FALSE(c.logo.colorHex.has_value());
    EXPECT_EQ(c.logo.fallback, QStringLiteral("利物浦"));
    EXPECT_EQ(c.logo.rect.size(), QSizeF(15, 15));
}

// The goal difference travels as text and must not be parsed and formatted again: "45" stays
// without a plus sign, and "0" gains none. The full text of "-100" must survive too, so the column
// may not cut it short.
TEST(StandingRowView, GoalDifferenceIsShownAsDelivered)
{
    for (const QString& delivered : {QStringLiteral("0"), QStringLiteral("+45"), QStringLiteral("-3"),
                                     QStringLiteral("45"), QStringLiteral("-100")}) {
        StandingRow row = liverpool();
        row.goalDiff = delivered;
        EXPECT_EQ(StandingRowView::layout(row, 4, kWidth).goalDiff.text, delivered);
    }
}

TEST(StandingRowView, PositionsUpToTheLimitAreHighlighted)
{
    struct Case {
        qint64 rank;
        int highlightTop;
        bool accent;
    };
    // The limit itself counts as highlighted: rank 4 with limit 4 takes the accent colour, rank 5
    // does not. A limit of 0 switches the highlight off, even for first place.
    const Case cases[] = {
        {4, 4, true}, {5, 4, false}, {1, 4, true}, {2, 2, true}, {3, 2, false}, {1, 0, false},
    };
    for (const Case& c : cases) {
        StandingRow row = liverpool();
        row.rank = c.rank;
        EXPECT_EQ(StandingRowView::layout(row, c.highlightTop, kWidth).rank.color,
                  c.accent ? Theme::accent() : Theme::textSecondary())
            << c.rank << " with limit " << c.highlightTop;
    }
}

TEST(StandingRowView, ClubNamesComeFromTheNameTable)
{
    struct Case {
        QString team;
        QString teamShort;
        QString shown;
    };
    // The rows follow the lookup order: the full name, then the short name, then the untranslated
    // short name, and the full name if the short one is empty. "Nowhere Athletic" with "Liverpool"
    // therefore gives the Chinese name through its second key.
    const Case cases[] = {
        {"Manchester City", "Man City", "曼城"},      // the full name is known
        {"Nowhere Athletic", "Liverpool", "利物浦"},  // only the short one
        {"Nowhere Athletic", "Nowhere", "Nowhere"},   // neither: the short name
        {"Nowhere Athletic", "", "Nowhere Athletic"}, // no short name: the name itself
    };
    for (const Case& c : cases) {
        StandingRow row = liverpool();
        row.team = c.team;
        row.teamShort = c.teamShort;
        EXPECT_EQ(StandingRowView::layout(row, 4, kWidth).name.text, c.shown) << c.team.toStdString();
        // Layout and displayName must agree, because the recorded tables test uses displayName as
        // its reference for the laid-out text.
        EXPECT_EQ(StandingRowView::displayName(row), c.shown);
    }
}

TEST(StandingRowView, ColumnsLineUpWithTheHeader)
{
    const QList<TableColumn> columns = StandingRowView::columns();
    QStringList titles;
    for (const TableColumn& column : columns)
        titles << column.title;
    EXPECT_EQ(titles, (QStringList{"#", "球队", "场", "净", "分"}));

    // Several widths are tried because the number columns are anchored to the right edge while the
    // rank and logo stay at the left; an offset that happened to fit one width would fail at
    // another.
    for (const double width : {kWidth, 250.0, 400.0}) {
        const TableHeaderContent header = TableHeader::layout(columns, StandingRowView::kSpacing, width);
        const StandingRowContent row = StandingRowView::layout(liverpool(), 4, width);
        // This has to be an ASSERT, since the lines below index the labels up to 4.
        ASSERT_EQ(header.labels.size(), 5);
        EXPECT_DOUBLE_EQ(row.rank.rect.left(), header.labels[0].rect.left());
        // The row starts 2 in from the left, the same padding as on the right.
        EXPECT_DOUBLE_EQ(row.rank.rect.left(), 2);
        EXPECT_DOUBLE_EQ(row.logo.rect.left(), header.labels[1].rect.left());
        EXPECT_DOUBLE_EQ(row.played.rect.right(), header.labels[2].rect.right());
        EXPECT_DOUBLE_EQ(row.goalDiff.rect.right(), header.labels[3].rect.right());
        EXPECT_DOUBLE_EQ(row.points.rect.right(), header.labels[4].rect.right());
        // Points end at the trailing padding; the columns before them at their fixed widths.
        EXPECT_DOUBLE_EQ(row.points.rect.right(), width - 2);
        // Worked from the right edge: points are 28 wide, goal difference 30, with 6 between
        // columns. At width 250, points end at 248, goal difference at 214 and matches played at
        // 178.
        EXPECT_DOUBLE_EQ(row.goalDiff.rect.right(), width - 2 - 28 - 6);
        EXPECT_DOUBLE_EQ(row.played.rect.right(), width - 2 - 28 - 6 - 30 - 6);
        // The name follows the logo and keeps the spacer's 4 and two spacings before "场".
        EXPECT_DOUBLE_EQ(row.name.rect.left(), 2 + 20 + 6 + 15 + 6);
        // Subtracting the 22 of the played column, a spacing of 6, the spacer's 4 and another 6
        // leaves 140 as the limit at width 250. It is an upper bound because a short name may end
        // earlier; the 0.01 absorbs rounding in the text measurement.
        EXPECT_LE(row.name.rect.right(), row.played.rect.right() - 22 - 6 - 4 - 6 + 0.01);
    }
}

TEST(StandingRowView, HeaderRowStyle)
{
    const TableHeaderContent header =
        TableHeader::layout(StandingRowView::columns(), StandingRowView::kSpacing, kWidth);
    // The first label's font stands for the whole header here and also supplies the line height
    // for the total height below.
    const QFont font = header.labels.first().font;
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
    for (const PlacedText& label : header.labels) {
        EXPECT_EQ(label.color, Theme::textTertiary());
        EXPECT_DOUBLE_EQ(label.rect.top(), 7);
    }
    // The header is padded unevenly, 7 above the text and 3 below, so its height follows the font
    // and is not a fixed number.
    EXPECT_DOUBLE_EQ(header.size.height(), 7 + Paint::lineHeight(font) + 3);
}

TEST(StandingRowView, RowsAreEvenlyPaddedAndCentred)
{
    const StandingRowContent c = StandingRowView::layout(liverpool(), 4, kWidth);
    // Rank, numbers and logo differ in height, so their centres are compared with the middle of
    // the row, not their top edges.
    const double middle = c.size.height() / 2;
    for (const PlacedText* t : {&c.rank, &c.played, &c.goalDiff, &c.points})
        EXPECT_NEAR(t->rect.center().y(), middle, 0.01);
    EXPECT_NEAR(c.logo.rect.center().y(), middle, 0.01);
    // Name over record, 1 apart, the pair centred; 5 above and below the tallest part.
    EXPECT_LT(c.name.rect.bottom(), c.record.rect.top());
    // Name and record together reach both paddings, so this pair sets the row height and the other
    // parts are centred within it.
    EXPECT_NEAR(c.name.rect.top(), 5, 0.01);
    EXPECT_NEAR(c.record.rect.bottom(), c.size.height() - 5, 0.01);
}

TEST(StandingRowView, RecordedTablesFitTheirRows)
{
    struct Case {
        const char* file;
        const char* league;
        qsizetype clubs;
    };
    // Each recording holds a single group, so the first group is the whole table. The club count
    // guards against a parse that silently drops rows, which would let the loop below pass on too
    // little data.
    const Case cases[] = {
        {"eng.1_2024-25_standings_final.json", "eng.1", 20},
        {"uefa.champions_2024-25_standings_league-phase.json", "uefa.champions", 36},
    };
    for (const Case& c : cases) {
        const QList<StandingGroup> groups =
            recordedGroups(QString::fromUtf8(c.file), QString::fromUtf8(c.league));
        ASSERT_EQ(groups.size(), 1) << c.file;
        ASSERT_EQ(groups.first().rows.size(), c.clubs);
        // A negative height marks that no row has been laid out yet; the first row sets the
        // reference and later rows are compared with the one before.
        double height = -1;
        for (const StandingRow& row : groups.first().rows) {
            const StandingRowContent content = StandingRowView::layout(row, 4, kWidth);
            // Every club in Chinese, whole; every number whole in its column.
            EXPECT_EQ(content.name.text, StandingRowView::displayName(row));
            // An elided name would already differ from displayName above. This check catches a
            // club whose name falls through the lookup and comes out as its original full name.
            EXPECT_NE(content.name.text, row.team) << row.team.toStdString();
            // U+2026 is the ellipsis that elided text ends with; finding it would mean a number
            // did not fit its column.
            for (const PlacedText* t : {&content.played, &content.goalDiff, &content.points})
                EXPECT_FALSE(t->text.endsWith(QChar(0x2026))) << t->text.toStdString();
            EXPECT_EQ(content.goalDiff.text, row.goalDiff);
            // Rows of one table are equally tall.
            if (height >= 0) {
                EXPECT_DOUBLE_EQ(content.size.height(), height);
            }
            height = content.size.height();
        }
    }
}

TEST(StandingRowView, RepaintsOnlyWhenTheDrawingChanges)
{
    StandingRowView view(liverpool(), 4);
    view.resize(int(kWidth), view.sizeHint().height());
    showAndSettle(view);
    // The counter starts after the view has been shown and has settled, so the initial paints are
    // not counted.
    PaintCounter paints(&view);

    view.setRow(liverpool(), 4);
    // An update request is delivered through the event loop. Without this call the count would
    // still be 0 even if setRow had asked for a repaint.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // Another limit that leaves the first place highlighted draws the same.
    view.setRow(liverpool(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // The limit stays at 2, so the points, 18 to 21, are the one difference from the previous call
    // and must cause exactly one paint.
    StandingRow row = liverpool();
    row.points = 21;
    view.setRow(row, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(view.content().points.text, QStringLiteral("21"));
}

TEST(StandingRowView, PaintsTheHighlightedPositionAndPoints)
{
    // Rank 4 is the last highlighted position for limit 4, so moving to rank 5 further down
    // crosses the boundary with the smallest possible change.
    StandingRow row = liverpool();
    row.rank = 4;
    StandingRowView view(row, 4);
    view.resize(int(kWidth), view.sizeHint().height());
    showAndSettle(view);
    // The content height is fractional while widgets have whole pixels; the size hint rounds up so
    // that the bottom of the row is not cut off.
    EXPECT_EQ(view.height(), int(std::ceil(view.content().size.height())));
    QImage image = render(view);
    // The search is confined to the rectangle of one text. The points are drawn in the accent
    // colour too, so looking through the whole image would prove nothing about the rank.
    EXPECT_TRUE(hasColour(image, view.content().rank.rect, Theme::accent()));
    EXPECT_TRUE(hasColour(image, view.content().points.rect, Theme::accent()));

    row.rank = 5;
    view.setRow(row, 4);
    // The image has to be drawn again after setRow, as the earlier one still shows rank 4.
    image = render(view);
    EXPECT_FALSE(hasColour(image, view.content().rank.rect, Theme::accent()));
    EXPECT_TRUE(hasColour(image, view.content().rank.rect, Theme::textSecondary()));
}

TEST(StandingsTeamMap, TheLastGroupWins)
{
    // Rows a and later share the id 364 but differ in rank and points, which makes it visible
    // which of them the map kept. Row b occurs once and must come through unchanged.
    StandingRow a = liverpool();
    StandingRow b = liverpool();
    b.id = QStringLiteral("359");
    b.team = QStringLiteral("Arsenal");
    StandingRow later = liverpool();
    later.rank = 3;
    later.points = 7;
    const QList<StandingGroup> groups{
        {QStringLiteral("a"), QStringLiteral("A组"), {a, b}},
        {QStringLiteral("b"), QStringLiteral("B组"), {later}},
    };
    const QHash<QString, StandingRow> map = standingsTeamMap(groups);
    // Three rows with two distinct ids give two entries: the row from the second group replaces
    // the earlier one under the same key.
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("364")), later);
    EXPECT_EQ(map.value(QStringLiteral("359")), b);
    // No groups is valid input and gives an empty map.
    EXPECT_TRUE(standingsTeamMap({}).isEmpty());
}
