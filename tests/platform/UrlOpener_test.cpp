/*
 * Feeds addresses to UrlOpener::open with a recording opener in place, and checks both the result
 * and whether the opener was called. Only http and https addresses with a host get through, with
 * spaces around them tolerated. The opener is shared static state, so the test has to put it back.
 */
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

TEST(UrlOpener, HandsOnlyWebAddressesToTheOpener)
{
    QList<QUrl> opened;
    UrlOpener::setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://www.espn.com/soccer/match/_/gameId/704321", true},
        {"http://www.espn.com/soccer/story/_/id/1", true},
        {" https://www.espn.com/x ", true},
        {"", false},
        {"www.espn.com/soccer", false},
        {"file:///home/user/.bashrc", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ssh://host", false},
        {"https://", false},
        {"/soccer/match", false},
    };
    for (const auto& c : cases) {
        // The list grows over the whole table, so each row checks only its own increase.
        const int before = int(opened.size());
        EXPECT_EQ(UrlOpener::open(QString::fromLatin1(c.address)), c.opens) << c.address;
        EXPECT_EQ(int(opened.size()) - before, c.opens ? 1 : 0) << c.address;
    }
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.espn.com/soccer/match/_/gameId/704321")));

    // An opener that fails is reported as such.
    UrlOpener::setOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(UrlOpener::open(QStringLiteral("https://www.espn.com/")));
    // Drops the failing opener, which would otherwise stay set for later tests in this process.
    UrlOpener::setOpener({});
}
