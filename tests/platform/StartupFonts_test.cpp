#include "platform/StartupFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(StartupFonts, RunsTheWorkHandedOverBesideTheMainThreadOnceTold)
{
    std::thread::id ranOn;
    bool fontsKnown = false;
    int runs = 0;
    {
        StartupFonts fonts;
        fonts.applicationReady([&] {
            ranOn = std::this_thread::get_id();
            fontsKnown = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
            ++runs;
        });
        // A second call changes nothing.
        fonts.applicationReady([&] { ++runs; });
        fonts.wait();
        EXPECT_EQ(runs, 1);
        EXPECT_NE(ranOn, std::thread::id());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_TRUE(fontsKnown);
    }
    // Waited for again by the destructor: nothing runs twice.
    EXPECT_EQ(runs, 1);
}

TEST(StartupFonts, NeverToldItStopsAfterFontconfig)
{
    // The process that finds another one running ends at once; the thread ends with it.
    std::atomic<int> runs = 0;
    {
        StartupFonts fonts;
    }
    {
        StartupFonts fonts;
        fonts.wait();
        fonts.applicationReady([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
}
