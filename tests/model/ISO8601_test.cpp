#include "model/ISO8601.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* text;
    std::optional<double> expected;
};

void check(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const auto parsed = ISO8601::parse(text);
        SCOPED_TRACE(row.text);
        ASSERT_EQ(parsed.has_value(), row.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *row.expected);
        }
    }
}

} // namespace

TEST(ISO8601, ReadsTheServiceForms)
{
    check({
        {"2024-08-17T14:00:00Z", 1723903200},
        {"2024-08-17T14:00:00.000Z", 1723903200},
        {"2024-08-17T14:00Z", 1723903200}, // the scoreboard's usual form
        {"2024-08-17T14:00:00+0800", 1723874400},
        {"2024-08-17T14:00:00+08:00", 1723874400},
        {"2024-08-17T14:00+08:00", 1723874400},
        {"2024-08-17T14:00+0800", 1723874400},
        {"2024-08-17T14:00:00-03:00", 1723914000},
        {"2024-08-17T14:00:00-0530", 1723923000},
        {"2024-01-01T00:30:00+01:00", 1704065400}, // the offset crosses a year
        {"2024-12-31T23:59:59-12:00", 1735732799},
    });
}

TEST(ISO8601, KeepsMillisecondsOfTheFraction)
{
    check({
        {"2024-08-17T14:00:00.123Z", 1723903200123 / 1000.0},
        {"2024-08-17T14:00:00.5Z", 1723903200.5},
        {"2024-08-17T14:00:00.05+08:00", 1723874400050 / 1000.0},
        {"2024-08-17T14:00:00.9999Z", 1723903200999 / 1000.0}, // later digits are cut, not rounded
        {"2024-08-17T14:00:00.123456789Z", 1723903200123 / 1000.0},
        {"1969-12-31T23:59:59.250Z", -0.75},
    });
}

TEST(ISO8601, FollowsTheGregorianCalendar)
{
    check({
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"1900-01-01T00:00:00Z", -2208988800},
        {"0001-01-01T00:00:00Z", -62135596800},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"2024-02-29T00:00Z", 1709164800},
        {"2000-02-29T12:00Z", 951825600},
        {"2023-02-29T00:00Z", std::nullopt},
        {"1900-02-29T00:00Z", std::nullopt},
        {"2024-02-30T00:00Z", std::nullopt},
        {"2024-04-31T00:00Z", std::nullopt},
        {"2024-13-01T00:00Z", std::nullopt},
        {"2024-00-10T00:00Z", std::nullopt},
        {"2024-08-00T00:00Z", std::nullopt},
        {"2024-08-17T24:00Z", std::nullopt},
        {"2024-08-17T14:60Z", std::nullopt},
        {"2024-08-17T14:00:60Z", std::nullopt},
    });
}

TEST(ISO8601, RejectsAnythingElse)
{
    check({
        {"", std::nullopt},
        {"2024-08-17", std::nullopt},
        {"2024-08-17T14:00", std::nullopt}, // no zone: never read as local time
        {"2024-08-17T14:00:00", std::nullopt},
        {"2024-08-17T14:00:00.000", std::nullopt},
        {"2024-08-17 14:00:00Z", std::nullopt},
        {"2024-08-17t14:00:00Z", std::nullopt},
        {"2024-08-17T14:00:00z", std::nullopt},
        {" 2024-08-17T14:00Z", std::nullopt},
        {"2024-08-17T14:00Z ", std::nullopt},
        {"2024-08-17T14:00:00ZZ", std::nullopt},
        {"2024-08-17T14:00.5Z", std::nullopt},             // a fraction needs seconds
        {"2024-08-17T14:00:00.Z", std::nullopt},           // and at least one digit
        {"2024-08-17T14:00:00.1234567890Z", std::nullopt}, // and at most nine
        {"2024-08-17T14:00:00,5Z", std::nullopt},
        {"2024-08-17T14:00:00+08", std::nullopt},
        {"2024-08-17T14:00:00+8:00", std::nullopt},
        {"2024-08-17T14:00:00+08:0", std::nullopt},
        {"2024-08-17T14:00:00+08:000", std::nullopt},
        {"2024-08-17T14:00:00+24:00", std::nullopt},
        {"2024-08-17T14:00:00+08:60", std::nullopt},
        {"2024-08-17T14:00:00 +08:00", std::nullopt},
        {"2024-8-17T14:00Z", std::nullopt},
        {"24-08-17T14:00Z", std::nullopt},
        {"02024-08-17T14:00Z", std::nullopt},
        {"+2024-08-17T14:00Z", std::nullopt},
        {"2024/08/17T14:00Z", std::nullopt},
        {"2024-08-17T1400Z", std::nullopt},
        {"2024-08-17T14Z", std::nullopt},
        {"２０２４-08-17T14:00Z", std::nullopt}, // full-width digits
        {"garbage", std::nullopt},
    });
}

TEST(ISO8601, ReadsAViewIntoALargerText)
{
    const QString text = QStringLiteral("[2024-08-17T14:00Z]");
    EXPECT_EQ(ISO8601::parse(QStringView(text).mid(1, text.size() - 2)), 1723903200.0);
    EXPECT_FALSE(ISO8601::parse(QStringView(text).mid(1)).has_value());
}
