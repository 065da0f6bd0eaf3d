// The key of the detail-loading task.
#include "MainViewTesting.h"
#include "model/LocalCalendar.h"

#include <QTimeZone>

using namespace MainViewTesting;

TEST(DetailTaskKey, JoinsSelectionModeAndCalendarYear)
{
    EXPECT_EQ(DetailTask::key(QStringLiteral("eng.1"), DetailMode::standings, kNow), "eng.1|standings|2025");
    EXPECT_EQ(DetailTask::key(std::nullopt, DetailMode::fixtures, kNow), "all|fixtures|2025");
    // An id the catalogue does not hold still goes in as it is.
    EXPECT_EQ(DetailTask::key(QStringLiteral("xyz.9"), DetailMode::news, kNow), "xyz.9|news|2025");
}

TEST(DetailTaskKey, YearIsTheUsersCalendarYear)
{
    // 2025-12-31 17:00 UTC is already 2026-01-01 in Shanghai.
    const double newYearsEve = 1767200400;
    EXPECT_EQ(DetailTask::key(std::nullopt, DetailMode::news, newYearsEve), "all|news|2025");
    LocalCalendar::setTimeZone(QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(DetailTask::key(std::nullopt, DetailMode::news, newYearsEve), "all|news|2026");
    LocalCalendar::setTimeZone(std::nullopt);
}
