// The news row: the age texts, what it shows of an article (the recorded news list among
// them), where the parts sit, what a click opens, and when it repaints.
#include "detail/NewsClient.h"
#include "platform/ImageLoader.h"
#include "platform/UrlOpener.h"
#include "support/Fixtures.h"
#include "support/PaintTesting.h"
#include "support/QStringPrinter.h"
#include "support/RecordingOpener.h"
#include "ui/NewsRowView.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using PaintTesting::PaintCounter;
using PaintTesting::render;
using PaintTesting::showAndSettle;

namespace {

// 2025-06-01 14:00 UTC, shortly after the recording.
constexpr double kNow = 1748786400;
// A whole number held as a double: the layout takes it as it is, and the int casts for the widget
// tests lose nothing.
constexpr double kWidth = 303;

// The baseline the tests change a field or two of. Published 600 seconds before kNow, it reads
// "10分钟前" unless a test moves the time.
NewsArticle article()
{
    NewsArticle a;
    a.id = QStringLiteral("45419698");
    a.leagueID = QStringLiteral("eng.1");
    a.headline = QStringLiteral("Beckham criticises on-tour players");
    a.description =
        QStringLiteral("Manchester United legend David Beckham has said the behaviour was wrong.");
    a.published = kNow - 600;
    a.link = QStringLiteral("https://www.espn.com/soccer/story/_/id/45419698/beckham");
    a.byline = QStringLiteral("ESPN");
    return a;
}

// The string has to carry its zone: without the trailing Z, Qt would read it as local time and the
// ages would depend on the machine. "2025-06-01T14:00:00Z" gives the same second as kNow.
double utc(const char* iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch());
}

} // namespace

// Each unit is cut down, not rounded: 3599 seconds is 59.98 minutes and reads 59, 86399 seconds is
// 23.99 hours and reads 23. Days are the largest unit tested, so ten days stay in days.
TEST(NewsRow, AgeTextAtItsBoundaries)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> ago; // seconds before now; absent: no publication time
        const char16_t* text;
    } cases[] = {
        {0, u"刚刚"},
        {59, u"刚刚"},
        {59.999, u"刚刚"},
        {60, u"1分钟前"},
        {3599, u"59分钟前"},
        {3600, u"1小时前"},
        {86399, u"23小时前"},
        {86400, u"1天前"},
        {10 * 86400 + 5, u"10天前"},
        // In the future.
        {-1, u"刚刚"},
        {-86400 * 400, u"刚刚"},
        {std::nullopt, u""},
        // Counts that cannot be written read as no time.
        {inf, u""},
        {1e300, u""},
        {std::numeric_limits<double>::quiet_NaN(), u""},
        {-inf, u"刚刚"},
    };
    for (const auto& c : cases) {
        // The age is turned back into a publication time, which flips the infinities: an age of
        // inf is published at minus infinity and has no text, while an age of -inf lies endlessly
        // in the future and reads "刚刚". NaN stays NaN through the subtraction.
        const std::optional<double> published = c.ago ? std::optional<double>(kNow - *c.ago) : std::nullopt;
        // In a failure message -0.5 stands for the absent time, as no case uses that age.
        EXPECT_EQ(NewsRowView::newsTime(published, kNow), QString::fromUtf16(c.text))
            << (c.ago ? *c.ago : -0.5);
    }
}

TEST(NewsRow, ShowsHeadlineDescriptionAndBottomLine)
{
    const NewsRowContent row = NewsRowView::layout(article(), kNow, kWidth);

    // Thumbnail at the leading edge, the column 8 after it.
    EXPECT_EQ(row.thumbnail, QRectF(0, 7, 76, 48));
    // 76 of thumbnail plus the gap of 8.
    const double left = 84;
    // This stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(row.headline.size(), 1);
    EXPECT_EQ(row.headline[0].text, QStringLiteral("Beckham criticises on-tour players"));
    EXPECT_EQ(row.headline[0].color, Paint::withOpacity(Theme::textPrimary(), 0.94));
    EXPECT_EQ(row.headline[0].rect.topLeft(), QPointF(left, 7));
    ASSERT_FALSE(row.description.isEmpty());
    EXPECT_EQ(row.description[0].color, Theme::textSecondary());
    EXPECT_NEAR(row.description[0].rect.top(), row.headline[0].rect.bottom() + 3, 1e-9);

    EXPECT_EQ(row.competition.text, QStringLiteral("英超"));
    EXPECT_EQ(row.competition.color, Paint::withOpacity(Theme::accent(), 0.85));
    EXPECT_EQ(row.competition.rect.left(), left);
    ASSERT_TRUE(row.byline.has_value());
    EXPECT_EQ(row.byline->text, QStringLiteral("· ESPN"));
    EXPECT_EQ(row.byline->color, Theme::textTertiary());
    EXPECT_NEAR(row.byline->rect.left(), row.competition.rect.right() + 4, 1e-9);
    EXPECT_EQ(row.age.text, QStringLiteral("10分钟前"));
    EXPECT_EQ(row.age.color, Theme::textTertiary());
    // The right edge is a sum of doubles, so it is compared with a tolerance, not exactly.
    EXPECT_NEAR(row.age.rect.right(), kWidth, 1e-9);
    EXPECT_NEAR(row.age.rect.top(), row.competition.rect.top(), 1e-9);
    // Measured from the last description line, as the description may take one line or two at this
    // width.
    EXPECT_NEAR(row.competition.rect.top(), row.description.last().rect.bottom() + 3, 1e-9);
    // The taller of the thumbnail (48) and the text column decides. The column starts at 7, so its
    // height is the bottom of the age less 7; the 14 is the padding of 7 above and below.
    EXPECT_NEAR(row.size.height(), std::max(48.0, row.age.rect.bottom() - 7) + 14, 1e-9);

    // Empty description and byline count as absent; an unknown competition shows its id.
    NewsArticle bare = article();
    // This is a present but empty value, a different state of the optional from the reset further
    // down.
    bare.description = QString();
    bare.byline = QString();
    bare.leagueID = QStringLiteral("xyz.9");
    bare.published.reset();
    const NewsRowContent plain = NewsRowView::layout(bare, kNow, kWidth);
    EXPECT_TRUE(plain.description.isEmpty());
    EXPECT_FALSE(plain.byline.has_value());
    EXPECT_EQ(plain.competition.text, QStringLiteral("xyz.9"));
    EXPECT_EQ(plain.competition.color, Paint::withOpacity(Theme::accent(), 0.85));
    EXPECT_EQ(plain.age.text, QString());
    // Without a description its gap goes too: the bottom line moves up to 3 below the headline
    // instead of leaving a hole.
    EXPECT_NEAR(plain.competition.rect.top(), plain.headline[0].rect.bottom() + 3, 1e-9);
    // Short texts: the thumbnail sets the height.
    EXPECT_EQ(plain.size.height(), 48 + 14);
    // Now the two fields are really absent. Comparing the whole content, not just the texts, shows
    // that positions and height match the empty case as well.
    bare.description.reset();
    bare.byline.reset();
    EXPECT_EQ(NewsRowView::layout(bare, kNow, kWidth), plain);
}

TEST(NewsRow, LongTextsWrapToTwoLinesAndAreCut)
{
    NewsArticle a = article();
    a.headline =
        QStringLiteral("Real Madrid edge Man United as world's most valuable club for the fourth straight "
                       "year while Barcelona and Liverpool follow close behind in the list");
    a.description = a.headline;
    a.byline = QStringLiteral("A very long list of authors who all worked on this article together");
    const NewsRowContent row = NewsRowView::layout(a, kNow, kWidth);
    ASSERT_EQ(row.headline.size(), 2);
    EXPECT_TRUE(row.headline[1].text.endsWith(QChar(0x2026))) << row.headline[1].text.toStdString();
    EXPECT_NEAR(row.headline[1].rect.left(), 84, 1e-9);
    ASSERT_EQ(row.description.size(), 2);
    EXPECT_TRUE(row.description[1].text.endsWith(QChar(0x2026)));
    // Joining the two lists checks all four lines at once: neither the wrapped nor the cut ones
    // may run past the row's right edge.
    for (const auto& line : row.headline + row.description)
        EXPECT_LE(line.rect.right(), kWidth + 1e-9);
    // The author is cut so that the age keeps its place, with at least 12 between them.
    ASSERT_TRUE(row.byline.has_value());
    EXPECT_TRUE(row.byline->text.endsWith(QChar(0x2026))) << row.byline->text.toStdString();
    EXPECT_LE(row.byline->rect.right(), row.age.rect.left() - 12 + 1e-9);
    EXPECT_EQ(row.age.text, QStringLiteral("10分钟前"));
    // Two headline lines and two description lines make the column taller than the thumbnail, so
    // the height rises above the minimum of 62.
    EXPECT_GT(row.size.height(), 48 + 14);
}

TEST(NewsRow, RowsOfTheRecordedNewsList)
{
    const Result<QList<NewsArticle>> parsed = NewsClient::parse(
        Fixtures::read(QStringLiteral("news/eng.1_2025-06-01_news.json")), QStringLiteral("eng.1"));
    ASSERT_TRUE(parsed.ok());
    const QList<NewsArticle>& articles = parsed.value();
    // The table below has six entries and is indexed by article, so another count must end the
    // test before the loop reads past it.
    ASSERT_EQ(articles.size(), 6);
    const double now = utc("2025-06-01T14:00:00Z");
    const struct {
        const char16_t* age;
        const char16_t* byline;
    } expected[] = {
        {u"10分钟前", u"· ESPN"}, {u"39分钟前", u"· Sam Tighe"}, {u"55分钟前", u"· ESPN"},
        {u"21小时前", u"· ESPN"}, {u"22小时前", u"· ESPN"},      {u"1天前", u"· Reuters"},
    };
    for (qsizetype i = 0; i < articles.size(); ++i) {
        const NewsRowContent row = NewsRowView::layout(articles[i], now, kWidth);
        EXPECT_EQ(row.age.text, QString::fromUtf16(expected[i].age)) << i;
        ASSERT_TRUE(row.byline.has_value()) << i;
        EXPECT_EQ(row.byline->text, QString::fromUtf16(expected[i].byline)) << i;
        EXPECT_EQ(row.competition.text, QStringLiteral("英超"));
        EXPECT_FALSE(row.headline.isEmpty());
        EXPECT_LE(row.headline.size(), 2);
        EXPECT_FALSE(row.description.isEmpty()) << i;
        // Every recorded article has a picture on ESPN's image host.
        EXPECT_TRUE(row.imageURL.has_value()) << i;
    }
}

TEST(NewsRow, OnlyWebLinksReachTheOpener)
{
    RecordingOpener opener;
    const struct {
        std::optional<QString> link;
        bool opens;
    } cases[] = {
        {QStringLiteral("https://www.espn.com/soccer/story/_/id/45419698/beckham"), true},
        {QStringLiteral("http://www.espn.com/soccer/story/_/id/1"), true},
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("JavaScript:alert(document.cookie)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("data:text/html,<script>alert(1)</script>"), false},
        {QStringLiteral("/soccer/story/_/id/1"), false},
        {QStringLiteral("story.html"), false},
        {QStringLiteral("not a link at all"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("https:///soccer/story"), false},
        {QStringLiteral("http://exa mple.com/"), false},
        {QStringLiteral("https://www.espn.com/a\nb"), false},
        {QStringLiteral("https://www.espn.com/a\x01") + QStringLiteral("b"), false},
        {QStringLiteral("https://www.espn\t.com/"), false},
        {QStringLiteral("smb://server/share"), false},
    };
    for (const auto& c : cases) {
        NewsArticle a = article();
        a.link = c.link;
        NewsRowView row(a, kNow);
        // The opener gathers links across all the cases, so each case is judged by how much the
        // list grew.
        const qsizetype before = opener.opened.size();
        EXPECT_EQ(row.openArticle(), c.opens) << (c.link ? c.link->toStdString() : "absent");
        // The return value and the recorded link must agree. A missing link ends the test here,
        // before last() could be called on an empty list.
        ASSERT_EQ(opener.opened.size() - before, c.opens ? 1 : 0)
            << (c.link ? c.link->toStdString() : "absent");
        if (c.opens) {
            EXPECT_EQ(opener.opened.last(), QUrl(*c.link));
        }
    }
}

TEST(NewsRow, AClickAnywhereOnTheRowOpensTheArticle)
{
    RecordingOpener opener;
    // Declared before the row, so it is destroyed after the row that was given its address.
    ImageLoader loader;
    NewsRowView row(article(), kNow);
    row.setLoader(&loader);
    row.resize(int(kWidth), row.heightForWidth(int(kWidth)));
    row.show();
    QCoreApplication::processEvents();

    // Corners of the padded rectangle, the thumbnail, the text, the empty space at the end.
    const QList<QPoint> points{{0, 0},
                               {1, row.height() - 1},
                               {int(kWidth) - 1, 1},
                               {38, 30},
                               {150, 12},
                               {int(kWidth) - 2, row.height() - 2}};
    for (const QPoint& p : points)
        QTest::mouseClick(&row, Qt::LeftButton, {}, p);
    // Exactly one link per click: a click that opened the article twice would fail here too.
    ASSERT_EQ(opener.opened.size(), points.size());
    for (const QUrl& url : opener.opened)
        EXPECT_EQ(url, QUrl(QStringLiteral("https://www.espn.com/soccer/story/_/id/45419698/beckham")));

    // An unsafe link: the click does nothing.
    NewsArticle unsafe = article();
    unsafe.link = QStringLiteral("file:///etc/passwd");
    // The same widget gets a new article, so this also shows that a click follows the current link
    // and not the one set at construction.
    row.setArticle(unsafe, kNow);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, 12));
    EXPECT_EQ(opener.opened.size(), points.size());
    // The right button is not a click.
    row.setArticle(article(), kNow);
    // The web link was put back first, so it is the button and not the link that keeps the count
    // unchanged.
    QTest::mouseClick(&row, Qt::RightButton, {}, QPoint(150, 12));
    EXPECT_EQ(opener.opened.size(), points.size());
}

TEST(NewsRow, WithoutALoadablePictureItShowsThePlaceholderAndLoadsNothing)
{
    ImageLoader loader;
    for (const std::optional<QString>& image :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("file:///tmp/a.jpg")),
          std::optional<QString>(QStringLiteral("/i/a.jpg")), std::optional<QString>(QString())}) {
        NewsArticle a = article();
        a.imageURL = image;
        NewsRowView row(a, kNow);
        row.setLoader(&loader);
        row.resize(int(kWidth), row.heightForWidth(int(kWidth)));
        EXPECT_FALSE(row.content().imageURL.has_value());
        // The row is drawn even though it has no picture, so a load started by painting would show
        // up in the request count at the end.
        const QImage picture = render(row);
        // White at 0.05 over black, beside the symbol; outside the rounded corner, nothing.
        EXPECT_NEAR(picture.pixelColor(10, 31).red(), 0.05 * 255, 2);
        // This is the top left pixel of the thumbnail frame, which starts at (0, 7).
        EXPECT_EQ(picture.pixelColor(0, 7).red(), 0);
        // The symbol in the middle of the frame.
        int brightest = 0;
        // The frame is 76 wide and 48 high from y = 7, so its middle is (38, 31). The scan covers
        // 8 pixels to each side, and 40 is well above the fill of about 13, so only the symbol can
        // reach it.
        for (int x = 30; x < 46; ++x)
            brightest = std::max(brightest, picture.pixelColor(x, 31).red());
        EXPECT_GT(brightest, 40);
    }
    // One loader serves all four rows, so a single request from any of them would show.
    EXPECT_EQ(loader.requestsSent(), 0);
}

TEST(NewsRow, TheClockRepaintsOnlyWhenTheAgeMoves)
{
    ImageLoader loader;
    NewsArticle a = article();
    a.published = kNow - 120;
    NewsRowView row(a, kNow);
    row.setLoader(&loader);
    row.resize(int(kWidth), row.heightForWidth(int(kWidth)));
    // The first paints have to be over before the counter is attached, or they would be counted as
    // repaints.
    showAndSettle(row);
    EXPECT_EQ(row.content().age.text, QStringLiteral("2分钟前"));

    PaintCounter paints(&row);
    row.setNow(kNow + 30);
    // The ages are now 150 and then 179 seconds, both still two minutes. Setting an equal article
    // must cost no paint either.
    row.setArticle(a, kNow + 59);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(row.content().age.text, QStringLiteral("2分钟前"));

    // 180 seconds is the first moment of the third minute.
    row.setNow(kNow + 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(row.content().age.text, QStringLiteral("3分钟前"));
    // The new text is laid out again from the trailing edge, not just swapped into the old
    // rectangle.
    EXPECT_NEAR(row.content().age.rect.right(), kWidth, 1e-9);
}

TEST(NewsRow, HeightFollowsTheWidth)
{
    NewsArticle a = article();
    a.headline = QStringLiteral("Summer transfer window: Grading big signings in men's soccer this year");
    NewsRowView row(a, kNow);
    EXPECT_TRUE(row.hasHeightForWidth());
    const int wide = row.heightForWidth(600);
    const int narrow = row.heightForWidth(200);
    // Widget heights are whole numbers, so the layout's height is rounded up; rounding down could
    // cut off the last fraction of a pixel.
    EXPECT_EQ(wide, int(std::ceil(NewsRowView::layout(a, kNow, 600).size.height())));
    EXPECT_GT(narrow, wide);
    row.resize(200, narrow);
    showAndSettle(row);
    // The size hint follows the width the row has now, so after the resize to 200 it gives the
    // narrow height.
    EXPECT_EQ(row.sizeHint().height(), narrow);
}
