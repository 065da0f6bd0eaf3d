/*
 * Checks what a team logo draws before and after its picture arrives: a half-transparent circle
 * with an initial, then the loaded image. The first tests call static helpers and need no widget,
 * while the later ones render the logo into a transparent QImage and read single pixels. The
 * loading test takes a local server and its own loader from the fixture, and registers the route
 * before the logo asks for it.
 */
#include "fake-espn/FakeEspnServer.h"
#include "platform/ImageLoader.h"
#include "support/PngImages.h"
#include "support/Wait.h"
#include "ui/Color.h"
#include "ui/TeamLogo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(TeamLogo, FallbackColourIsTheTeamColourOrGreyBlueAtHalfOpacity)
{
    const QColor absent = TeamLogo::fallbackColor(std::nullopt);
    // QColor::rgb() reports the colour as opaque, so the opacity needs its own check. It has a
    // tolerance because QColor keeps 16-bit channels: 0.5 comes back as 32768/65535.
    EXPECT_EQ(absent.rgb(), colorFromHex(QStringLiteral("6B7280")).rgb());
    EXPECT_NEAR(absent.alphaF(), 0.5, 1e-4);
    const QColor red = TeamLogo::fallbackColor(QStringLiteral("C8102E"));
    EXPECT_EQ(red.rgb(), QColor(0xC8, 0x10, 0x2E).rgb());
    EXPECT_NEAR(red.alphaF(), 0.5, 1e-4);
    // Present but empty is not absent: it reads as the unreadable grey.
    EXPECT_EQ(TeamLogo::fallbackColor(QString()).rgb(), unreadableHexGrey().rgb());
}

TEST(TeamLogo, InitialIsTheFirstUserPerceivedCharacter)
{
    // The last case is seven code points, all above U+FFFF, so its initial takes 14 UTF-16 units.
    // Taking one QChar would leave half a surrogate pair.
    const struct {
        const char16_t* fallback;
        const char16_t* initial;
    } cases[] = {
        {u"", u""},
        {u"Liverpool", u"L"},
        {u"利物浦", u"利"},
        // A flag is two regional indicators; an accented letter may be decomposed.
        {u"\U0001F1E8\U0001F1F3 China", u"\U0001F1E8\U0001F1F3"},
        {u"e\u0301toile", u"e\u0301"},
        {u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F England",
         u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamLogo::initial(QString::fromUtf16(c.fallback)), QString::fromUtf16(c.initial));
}

TEST(TeamLogo, InitialIsSizedAtNearlyHalfTheLogo)
{
    // Both sizes follow the factor 0.48: 15 × 0.48 = 7.2 and 9 × 0.48 = 4.32.
    EXPECT_DOUBLE_EQ(TeamLogo::initialFontSize(15), 7.2);
    EXPECT_DOUBLE_EQ(TeamLogo::initialFontSize(9), 4.32);
}

TEST(TeamLogo, WithoutALoadableAddressItDrawsTheCircleAndLoadsNothing)
{
    ImageLoader loader;
    for (const std::optional<QString>& url :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("file:///etc/passwd")),
          std::optional<QString>(QStringLiteral("not a url")), std::optional<QString>(QString())}) {
        TeamLogo logo(url, std::nullopt, QStringLiteral("A"), 20);
        logo.setLoader(&loader);
        EXPECT_FALSE(logo.showsImage());
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so the corner check below depends on this fill.
        // Rendering with DrawChildren alone also leaves out the window background, which would
        // otherwise cover the corners.
        image.fill(Qt::transparent);
        logo.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Off the letter, inside the circle: the grey-blue at half opacity; outside: nothing.
        const QColor fill = image.pixelColor(10, 2);
        // Premultiplied 8-bit storage rounds the colour: red 107 at alpha 128 is kept as 54 and
        // reads back as about 108.
        EXPECT_NEAR(fill.alphaF(), 0.5, 0.02);
        EXPECT_NEAR(fill.red(), 0x6B, 3);
        EXPECT_NEAR(fill.blue(), 0x80, 3);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
    // One loader serves all four addresses, so a single count covers them.
    EXPECT_EQ(loader.requestsSent(), 0);
}

namespace {

class ImageLoaderTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    QString address(const QString& path) const { return server.baseUrl().toString() + path; }

    // Members are destroyed in reverse order, so the loader goes before the server it talks to.
    FakeEspnServer server;
    ImageLoader loader;
};

using PngImages::image;
using PngImages::png;

} // namespace

TEST_F(ImageLoaderTest, TeamLogoSwitchesToTheImageOnceLoaded)
{
    server.route(QStringLiteral("/364.png"), image(png(50, 50)));
    TeamLogo logo(address(QStringLiteral("/364.png")), QStringLiteral("C8102E"), QStringLiteral("利物浦"),
                  22);
    logo.setLoader(&loader);
    // The load starts when the logo is made, before any painting.
    EXPECT_EQ(loader.state(*logo.url()), ImageLoader::State::loading);
    EXPECT_FALSE(logo.showsImage());
    ASSERT_TRUE(waitUntil([&] { return logo.showsImage(); }));

    // The expected pixel has the same RGB as the team colour C8102E, but the comparison includes
    // alpha, so the half-transparent circle cannot pass for the image.
    QImage drawn(22, 22, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    logo.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // The square image fills the frame, corners included (a circle would leave them empty).
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(200, 16, 46));
}
