/*
 * Checks that StartupFonts runs the given work exactly once on another thread, and that both
 * wait() and the destructor block until it is done.
 */
#include "platform/StartupFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

TEST(StartupFonts, RunsTheWorkOnceBesideTheMainThreadWithTheFontsKnown)
{
    // A default id stands for no thread, so a changed value proves the work ran.
    std::thread::id ranOn;
    bool fontsKnown = false;
    int runs = 0;
    {
        StartupFonts fonts([&] {
            ranOn = std::this_thread::get_id();
            fontsKnown = QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"));
            ++runs;
        });
        // The captured variables are plain, so they may be read only after this returns.
        fonts.wait();
        EXPECT_EQ(runs, 1);
        EXPECT_NE(ranOn, std::thread::id());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_TRUE(fontsKnown);
        // Waiting again is harmless.
        fonts.wait();
    }
    // Waited for again by the destructor: nothing runs twice.
    EXPECT_EQ(runs, 1);
}

TEST(StartupFonts, TheDestructorWaitsForTheWork)
{
    int runs = 0;
    {
        StartupFonts fonts([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
}
