#include "model/LocalCalendar.h"
#include "model/Text.h"

#include <gtest/gtest.h>

TEST(LocalCalendar, FollowsTheChosenZone)
{
    // 2024-08-31T16:30Z is already September in Shanghai.
    const double instant = 1725121800;
    LocalCalendar::setTimeZone(QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(LocalCalendar::date(instant), QDate(2024, 9, 1));
    LocalCalendar::setTimeZone(QTimeZone("Europe/London"));
    EXPECT_EQ(LocalCalendar::date(instant), QDate(2024, 8, 31));
    EXPECT_EQ(LocalCalendar::seconds(QDate(2024, 8, 31)), 1725058800.0);
    LocalCalendar::setTimeZone(std::nullopt);
    EXPECT_FALSE(LocalCalendar::seconds(QDate()).has_value());
}

TEST(LocalCalendar, ADayWithoutMidnightStartsAtItsFirstLocalTime)
{
    struct Case {
        const char* zone;
        QDate day;
        double start;
    };
    const Case cases[] = {
        {"America/Santiago", {2024, 9, 8}, 1725768000}, // 01:00 -03
        {"Asia/Tehran", {2022, 3, 22}, 1647894600},     // 01:00 +04:30
        {"America/Santiago", {2024, 9, 7}, 1725681600}, // the day before: 00:00 -04
    };
    for (const Case& c : cases) {
        LocalCalendar::setTimeZone(QTimeZone(c.zone));
        EXPECT_EQ(LocalCalendar::seconds(c.day), c.start)
            << c.zone << " " << c.day.toString(Qt::ISODate).toStdString();
    }
    LocalCalendar::setTimeZone(std::nullopt);
}

TEST(Text, CanonicallyEquivalentFormsAreEqual)
{
    const QString composed = QString::fromUtf8("Atl\u00e9tico");
    const QString decomposed = QString::fromUtf8("Atle\u0301tico");
    EXPECT_TRUE(Text::same(composed, decomposed));
    EXPECT_EQ(Text::hash(composed), Text::hash(decomposed));
    EXPECT_FALSE(Text::same(QStringLiteral("Atletico"), composed));
    EXPECT_FALSE(Text::same(QStringLiteral("arsenal"), QStringLiteral("Arsenal")));
}
