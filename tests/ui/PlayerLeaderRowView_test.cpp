// The player leader row: its number texts, the fallback name, what it shows per board and per
// missing piece of data, where the columns sit, and what it paints.
#include "platform/ImageLoader.h"
#include "support/PaintTesting.h"
#include "support/QStringPrinter.h"
#include "ui/Paint.h"
#include "ui/PlayerLeaderRowView.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using PaintTesting::PaintCounter;
using PaintTesting::render;

namespace {

// A whole number on purpose: the tests pass it to layout as a double and the widget is resized to
// int(kWidth), so both give the same geometry and the width can be compared exactly.
constexpr double kWidth = 303;
using Row = PlayerLeaderRowView;

// The 30 matches are the default that the matches column is checked against. A category left out
// of the values stays absent here, not zero, so the row has to supply the zero itself.
PlayerLeaderEntry entry(const QString& id, QHash<QString, double> values, qint64 matches = 30)
{
    PlayerLeaderEntry e;
    e.id = id;
    e.teamID = QStringLiteral("359");
    e.matches = matches;
    e.values = std::move(values);
    return e;
}

// An absent jersey and an empty one are different inputs, and both have to end in the symbol
// avatar, so the caller passes an optional instead of a plain string.
PlayerProfile profile(const QString& name, std::optional<QString> jersey)
{
    PlayerProfile p;
    p.id = QStringLiteral("169532");
    p.name = name;
    p.shortName = name;
    p.jersey = std::move(jersey);
    return p;
}

// Carries the same id as the team of entry(), so the two describe one club. Layout still gets the
// standing as its own argument: leaving it out is what produces the dash.
StandingRow arsenal(std::optional<QString> logo)
{
    StandingRow r;
    r.id = QStringLiteral("359");
    r.rank = 2;
    r.team = QStringLiteral("Arsenal");
    r.teamShort = QStringLiteral("Arsenal");
    r.logo = std::move(logo);
    return r;
}

// Reduces the columns to their texts, so one comparison checks their values, order and number
// together.
QStringList texts(const QList<PlayerLeaderRowContent::Text>& list)
{
    QStringList out;
    for (const auto& t : list)
        out << t.text;
    return out;
}

} // namespace

TEST(PlayerLeaderRow, StatTextIsAWholeNumberOrOneDecimalNeverUndefined)
{
    const double max = std::numeric_limits<double>::max();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {41, "41"},
        {3.5, "3.5"},
        {7.0, "7"},
        {2.46, "2.5"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        // An exact binary tie rounds to even, as printf does.
        {0.25, "0.2"},
        {1e19, "10000000000000000000.0"},
        {0x1p63, "9223372036854775808.0"},
        {-0x1p63, "-9223372036854775808"},
        {std::nextafter(0x1p63, 0.0), "9223372036854774784"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    // Whole values that fit a signed 64-bit integer print bare, everything else with one decimal.
    // So -2^63 has no decimals, while +2^63, one past the largest such integer, gets ".0". The
    // neighbour below it, 2^63 - 1024, is bare again. Converting an out-of-range double to an
    // integer is undefined in C++, so these edges must be tested before any cast.
    for (const auto& c : cases)
        EXPECT_EQ(Row::statText(c.value), QString::fromLatin1(c.text)) << c.value;

    // The largest double: every one of its 309 digits, then ".0".
    const QString largest = Row::statText(max);
    EXPECT_EQ(largest.size(), 311);
    // Only the 17 leading digits are compared; the rest of the number is covered by the length and
    // the ending.
    EXPECT_TRUE(largest.startsWith(QLatin1String("17976931348623157"))) << largest.toStdString();
    EXPECT_TRUE(largest.endsWith(QLatin1String(".0"))) << largest.toStdString();
}

TEST(PlayerLeaderRow, StatTextIgnoresTheUserLocale)
{
    // Qt takes the user's locale into the C library when the application starts.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string behind the returned
    // pointer.
    const std::string saved = before ? before : "C";
    // A failed setlocale returns null and leaves the locale as it was, so skipping here needs no
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    // With plain printf this locale would give "2,5". The check must not be a fatal one: an ASSERT
    // would return before the locale is put back.
    EXPECT_EQ(Row::statText(2.46), QStringLiteral("2.5"));
    // The locale belongs to the whole process, so without this line the tests that run later would
    // format with a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PlayerLeaderRow, FallbackNameTakesFourWholeCharactersOfTheId)
{
    const struct {
        const char16_t* id;
        const char16_t* name;
    } cases[] = {
        {u"1234567", u"球员 1234"},
        {u"12", u"球员 12"},
        {u"", u"球员 "},
        {u"1234", u"球员 1234"},
        // A family emoji is one character of five code points joined; flags are pairs.
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467"
         u"12345",
         u"球员 \U0001F468\u200D\U0001F469\u200D\U0001F467"
         u"123"},
        {u"\U0001F1EC\U0001F1E7\U0001F1EB\U0001F1F7ab9", u"球员 \U0001F1EC\U0001F1E7\U0001F1EB\U0001F1F7ab"},
        // Letters with combining accents stay whole.
        {u"e\u0301e\u0301e\u0301e\u0301e\u0301", u"球员 e\u0301e\u0301e\u0301e\u0301"},
    };
    // Characters are counted as the reader sees them, not as code units. The family emoji is one,
    // so three digits follow it; two flags are two, so "ab" completes the four. An id shorter than
    // four is used whole, and an empty one leaves the prefix with its trailing space.
    for (const auto& c : cases)
        EXPECT_EQ(Row::fallbackName(QString::fromUtf16(c.id)), QString::fromUtf16(c.name));

    // A profile's name wins, even an empty one.
    EXPECT_EQ(Row::playerName(QStringLiteral("1234567"),
                              profile(QStringLiteral("Bukayo Saka"), QStringLiteral("7"))),
              QStringLiteral("Bukayo Saka"));
    // The fallback depends on the profile being absent, not on its name being empty. Qt treats a
    // null and an empty string as equal here.
    EXPECT_EQ(Row::playerName(QStringLiteral("1234567"), profile(QString(), std::nullopt)), QString());
    EXPECT_EQ(Row::playerName(QStringLiteral("1234567"), std::nullopt), QStringLiteral("球员 1234"));
}

TEST(PlayerLeaderRow, ColumnsFollowTheBoard)
{
    // Goals 12, no assists key at all; 41 shots.
    const PlayerLeaderEntry e = entry(
        QStringLiteral("1"), {{QStringLiteral("goalsLeaders"), 12}, {QStringLiteral("totalShots"), 41}});
    // The columns are laid out from this trailing edge inwards, so the checks below start here and
    // walk left.
    const double right = kWidth - Row::kHorizontalPadding;
    const struct {
        PlayerStatCategory board;
        QStringList texts;
        QList<double> widths;
    } cases[] = {
        {PlayerStatCategory::goals, {"12", "0"}, {26, 26}},
        {PlayerStatCategory::assists, {"0", "12"}, {26, 26}},
        {PlayerStatCategory::shots, {"41"}, {40}},
        {PlayerStatCategory::saves, {"0"}, {40}},
    };
    for (const auto& c : cases) {
        const PlayerLeaderRowContent row = Row::layout(5, e, std::nullopt, std::nullopt, c.board, kWidth);
        // Fatal, because the lines below index the stats and the widths by this count. A category
        // missing from the entry's values reads as "0", as with the assists.
        ASSERT_EQ(texts(row.stats), c.texts) << int(c.board);
        // The board's own value first, in the accent colour; the other in the secondary one.
        EXPECT_EQ(row.stats[0].color, Theme::accent());
        if (row.stats.size() == 2) {
            EXPECT_EQ(row.stats[1].color, Theme::textSecondary());
        }
        // Right-aligned in their frames, 6 apart, the last at the trailing padding.
        double frameRight = right;
        // Runs from the last column to the first. On the goals board the second frame ends at
        // right and the first 26 + 6 = 32 before it; after both, frameRight is 64 before right,
        // which is where the matches column must end. With the single 40 wide column of shots it
        // is 46.
        for (qsizetype i = row.stats.size() - 1; i >= 0; --i) {
            EXPECT_NEAR(row.stats[i].rect.right(), frameRight, 1e-9) << int(c.board) << " column " << i;
            frameRight -= c.widths[i] + Row::kSpacing;
        }
        // Matches: right-aligned in the 24 wide column before them.
        EXPECT_EQ(row.matches.text, QStringLiteral("30"));
        EXPECT_NEAR(row.matches.rect.right(), frameRight, 1e-9);
        EXPECT_EQ(row.matches.color, Theme::textSecondary());
        // The player block ends 6 before the matches column.
        EXPECT_LE(row.name.rect.right(), frameRight - Row::kMatchesWidth - Row::kSpacing + 1e-9);
    }
}

TEST(PlayerLeaderRow, PlaceAvatarNameAndClub)
{
    // The id is longer than four characters, so a row without a profile shows it shortened.
    const PlayerLeaderEntry e = entry(QStringLiteral("1234567"), {{QStringLiteral("goalsLeaders"), 9}});
    const auto goals = PlayerStatCategory::goals;

    // Place: accent up to the third.
    EXPECT_EQ(Row::layout(3, e, std::nullopt, std::nullopt, goals, kWidth).rank.color, Theme::accent());
    // Has neither profile nor standing, so it also serves below as the row with every fallback at
    // once.
    const PlayerLeaderRowContent fourth = Row::layout(4, e, std::nullopt, std::nullopt, goals, kWidth);
    EXPECT_EQ(fourth.rank.color, Theme::textTertiary());
    EXPECT_EQ(fourth.rank.text, QStringLiteral("4"));
    EXPECT_NEAR(fourth.rank.rect.left(), Row::kHorizontalPadding, 1e-9);

    // A shirt number on the brighter circle; no number (absent, empty, no profile): the symbol.
    const PlayerLeaderRowContent numbered = Row::layout(
        1, e, profile(QStringLiteral("Bukayo Saka"), QStringLiteral("7")), std::nullopt, goals, kWidth);
    // Fatal, as the optional is dereferenced in the lines that follow.
    ASSERT_TRUE(numbered.avatar.jersey.has_value());
    EXPECT_EQ(numbered.avatar.jersey->text, QStringLiteral("7"));
    EXPECT_EQ(numbered.avatar.jersey->color, Theme::textSecondary());
    EXPECT_FALSE(numbered.avatar.symbol.has_value());
    EXPECT_EQ(numbered.avatar.fill, Paint::white(0.07));
    EXPECT_EQ(numbered.avatar.circle.size(), QSizeF(16, 16));
    EXPECT_NEAR(numbered.avatar.circle.left(), Row::kHorizontalPadding + Row::kRankWidth + Row::kSpacing,
                1e-9);
    EXPECT_NEAR(numbered.avatar.jersey->rect.center().x(), numbered.avatar.circle.center().x(), 1e-9);
    EXPECT_EQ(numbered.name.text, QStringLiteral("Bukayo Saka"));
    EXPECT_EQ(numbered.name.color, Paint::withOpacity(Theme::textPrimary(), 0.94));
    EXPECT_NEAR(numbered.name.rect.left(), numbered.avatar.circle.right() + 5, 1e-9);

    // The three ways to have no number: an empty jersey, an absent one and no profile at all. All
    // must give the same symbol on the same dimmer circle.
    for (const std::optional<PlayerProfile>& p :
         {std::optional<PlayerProfile>(profile(QStringLiteral("A"), QString())),
          std::optional<PlayerProfile>(profile(QStringLiteral("A"), std::nullopt)),
          std::optional<PlayerProfile>()}) {
        const PlayerLeaderRowContent row = Row::layout(1, e, p, std::nullopt, goals, kWidth);
        EXPECT_FALSE(row.avatar.jersey.has_value());
        ASSERT_TRUE(row.avatar.symbol.has_value());
        EXPECT_EQ(row.avatar.symbol->name, QStringLiteral("person.fill"));
        EXPECT_EQ(row.avatar.symbol->color, Theme::textTertiary());
        EXPECT_EQ(row.avatar.fill, Paint::white(0.06));
    }
    EXPECT_EQ(fourth.name.text, QStringLiteral("球员 1234"));

    // A club from the standings: its Chinese name after its logo; none: a dash alone.
    const PlayerLeaderRowContent club = Row::layout(
        1, e, std::nullopt, arsenal(QStringLiteral("https://a.espncdn.com/i/teamlogos/soccer/500/359.png")),
        goals, kWidth);
    ASSERT_TRUE(club.clubLogo.has_value());
    EXPECT_EQ(club.clubLogo->url, QStringLiteral("https://a.espncdn.com/i/teamlogos/soccer/500/359.png"));
    // The translated name is also the logo's fallback, so the club can still be identified when no
    // image can be shown.
    EXPECT_EQ(club.clubLogo->fallback, QStringLiteral("阿森纳"));
    EXPECT_EQ(club.clubLogo->rect.size(), QSizeF(9, 9));
    EXPECT_EQ(club.club.text, QStringLiteral("阿森纳"));
    EXPECT_EQ(club.club.color, Theme::textTertiary());
    EXPECT_NEAR(club.club.rect.left(), club.clubLogo->rect.right() + 3, 1e-9);
    EXPECT_NEAR(club.clubLogo->rect.left(), club.name.rect.left(), 1e-9);
    EXPECT_GT(club.club.rect.top(), club.name.rect.top());

    EXPECT_FALSE(fourth.clubLogo.has_value());
    EXPECT_EQ(fourth.club.text, QStringLiteral("—"));
    // Without a logo its space is not kept: the dash starts where the logo would.
    EXPECT_NEAR(fourth.club.rect.left(), fourth.name.rect.left(), 1e-9);

    // Every part is centred on the row's middle.
    const double middle = club.size.height() / 2;
    // Name and club are left out because they are stacked, one above and one below the middle.
    for (const QRectF& r : {club.rank.rect, club.avatar.circle, club.matches.rect, club.stats[0].rect})
        EXPECT_NEAR(r.center().y(), middle, 0.01);
    // The height must not depend on which data is present, or rows in a list would differ in size.
    EXPECT_EQ(club.size.height(), fourth.size.height());
}

TEST(PlayerLeaderRow, ALongNameShrinksThenIsCutOnOneLine)
{
    const PlayerLeaderEntry e = entry(QStringLiteral("1"), {});
    const QString longName = QStringLiteral("Pierre-Emerick Emiliano François Aubameyang Junior");
    const PlayerLeaderRowContent row = Row::layout(1, e, profile(longName, QStringLiteral("9")), std::nullopt,
                                                   PlayerStatCategory::goals, kWidth);
    // The reference row: a name short enough to keep the full font size and the normal height.
    const PlayerLeaderRowContent plain =
        Row::layout(1, e, profile(QStringLiteral("Saka"), QStringLiteral("9")), std::nullopt,
                    PlayerStatCategory::goals, kWidth);
    const double full = plain.name.font.pointSizeF();
    // Shrinking stops at 0.8 of the full size, and only then is the end cut off.
    EXPECT_NEAR(row.name.font.pointSizeF(), full * 0.8, full * 0.01);
    EXPECT_TRUE(row.name.text.endsWith(QChar(0x2026))) << row.name.text.toStdString();
    EXPECT_FALSE(row.name.text.contains(QLatin1Char('\n')));
    // The name column ends where the matches column's spacing begins.
    EXPECT_LE(row.name.rect.right(), kWidth - 96 + 1e-6);
    // The row keeps its height.
    EXPECT_EQ(row.size.height(), plain.size.height());

    // A name a little too wide only shrinks: the name column is made 10 % too narrow for it.
    const QString name = QStringLiteral("Gabriel Martinelli Silva");
    // Comes to 96 plus the name's left edge, the width of everything but the name column. Adding
    // 0.9 of the text's width to it gives a row whose name column is exactly that wide.
    const double otherParts = kWidth - (kWidth - 96 - plain.name.rect.left());
    const PlayerLeaderRowContent narrow =
        Row::layout(1, e, profile(name, {}), std::nullopt, PlayerStatCategory::goals,
                    otherParts + 0.9 * Paint::textWidth(name, plain.name.font));
    EXPECT_EQ(narrow.name.text, name);
    EXPECT_LT(narrow.name.font.pointSizeF(), full);
    // The size may fall below 0.9 of the full one, because glyph widths do not shrink quite in
    // proportion, but not below the minimum scale.
    EXPECT_GE(narrow.name.font.pointSizeF(), full * 0.8 - 1e-6);
}

TEST(PlayerLeaderRow, PaintsItsPartsAndRepaintsOnlyOnChange)
{
    // Declared before the row: locals are destroyed in reverse order, so the loader outlives the
    // widget that is given its address.
    ImageLoader loader;
    const PlayerLeaderEntry e = entry(QStringLiteral("1"), {{QStringLiteral("goalsLeaders"), 12}});
    PlayerLeaderRowView row(1, e, profile(QStringLiteral("Saka"), QStringLiteral("7")), arsenal(std::nullopt),
                            PlayerStatCategory::goals);
    row.setLoader(&loader);
    row.resize(int(kWidth), row.sizeHint().height());
    row.show();
    // Delivers the first resize and paint now. Left pending, that paint would be counted by the
    // counter attached further down.
    QCoreApplication::processEvents();
    EXPECT_EQ(row.content().size.width(), kWidth);

    const QImage image = render(row);
    // Looks for one matching pixel in the area, widened to whole pixels. The tolerance of 40 per
    // channel allows for smoothed glyph edges, and the lower limit on green keeps a dark
    // background from matching.
    const auto hasColour = [&](const QRectF& area, const QColor& colour) {
        for (int y = int(area.top()); y < int(std::ceil(area.bottom())); ++y)
            for (int x = int(area.left()); x < int(std::ceil(area.right())); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40 && c.green() > 80)
                    return true;
            }
        return false;
    };
    // The place and the goals in the accent colour.
    EXPECT_TRUE(hasColour(row.content().rank.rect, Theme::accent()));
    EXPECT_TRUE(hasColour(row.content().stats[0].rect, Theme::accent()));
    // The avatar circle: white at 0.07 over black, off the number.
    const QRectF circle = row.content().avatar.circle;
    // White at 0.07 over black is 0.07 * 255 = 17.85, so a red value of 15 to 20 passes. Three
    // pixels in from the left edge stays clear of the digit in the middle.
    EXPECT_NEAR(image.pixelColor(int(circle.left()) + 3, int(circle.center().y())).red(), 0.07 * 255, 3);
    // A club without a logo address draws the grey circle and loads nothing.
    const QRectF logo = row.content().clubLogo->rect;
    EXPECT_GT(image.pixelColor(int(logo.center().x()), int(logo.top()) + 1).blue(), 20);
    EXPECT_EQ(loader.requestsSent(), 0);

    // Only a changed drawing repaints.
    PaintCounter paints(&row);
    // The profile and standing are built anew with equal contents, so the row has to compare
    // values, not objects, to see that nothing changed.
    row.setData(1, e, profile(QStringLiteral("Saka"), QStringLiteral("7")), arsenal(std::nullopt),
                PlayerStatCategory::goals);
    // Paint events arrive through the event loop, so the count means nothing until it has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    row.setData(1, e, profile(QStringLiteral("Saka"), QStringLiteral("7")), arsenal(std::nullopt),
                PlayerStatCategory::assists);
    QCoreApplication::processEvents();
    // Only the board changed, which swaps the two columns; that must cost one paint, not one per
    // changed part.
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(texts(row.content().stats), (QStringList{"0", "12"}));
}
