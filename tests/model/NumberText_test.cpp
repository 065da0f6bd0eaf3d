#include "model/NumberText.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct DecimalCase {
    double value;
    const char* text; // nullptr: no text
};

TEST(NumberTextDecimal, WritesWholeNumbersAsIntegersAndFractionsShortest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DecimalCase cases[] = {
        {3.0, "3"},
        {-1.0, "-1"},
        {-0.0, "0"},
        {0.0, "0"},
        {2.0, "2"},
        {150.0, "150"},
        {-110.0, "-110"},
        {2.5, "2.5"},
        {2.25, "2.25"},
        {1.91, "1.91"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789.5, "123456789.5"},
        {4503599627370495.5, "4503599627370495.5"},
        // The exponent starts strictly below 0.0001.
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {-0.00001, "-1e-05"},
        {1.2e-05, "1.2e-05"},
        {0.000099, "9.9e-05"},
        {5e-324, "5e-324"},
        // Whole numbers at and beyond the 64-bit edges.
        {9223372036854774784.0, "9223372036854774784"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {9223372036854775808.0, "9.223372036854776e+18"},
        {9.3e18, "9.3e+18"},
        {1e20, "1e+20"},
        {-1.25e20, "-1.25e+20"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {nan, nullptr},
        {inf, nullptr},
        {-inf, nullptr},
    };
    for (const DecimalCase& c : cases) {
        const std::optional<QString> text = NumberText::decimal(c.value);
        if (c.text == nullptr) {
            EXPECT_FALSE(text.has_value()) << c.value;
        } else {
            ASSERT_TRUE(text.has_value()) << c.text;
            EXPECT_EQ(*text, QLatin1String(c.text)) << c.text;
        }
    }
}

// Every text reads back as the very double it was made from, across magnitudes.
TEST(NumberTextDecimal, ReadsBackAsTheSameDouble)
{
    QRandomGenerator random(20260719);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = random.generateDouble() * 2.0 - 1.0;
        const double value = std::ldexp(mantissa, random.bounded(-80, 80));
        const std::optional<QString> text = NumberText::decimal(value);
        ASSERT_TRUE(text.has_value());
        bool ok = false;
        EXPECT_EQ(text->toDouble(&ok), value) << text->toStdString();
        EXPECT_TRUE(ok) << text->toStdString();
        EXPECT_FALSE(text->contains(u' '));
    }
}

struct IntegerCase {
    QString text;
    std::optional<qint64> value;
};

TEST(NumberTextInteger, AcceptsOnlySignedDigitsInRange)
{
    const IntegerCase cases[] = {
        {u"4"_s, 4},
        {u"+4"_s, 4},
        {u"-4"_s, -4},
        {u"0"_s, 0},
        {u"-0"_s, 0},
        {u"007"_s, 7},
        {u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808"_s, std::numeric_limits<qint64>::min()},
        {u"9223372036854775808"_s, std::nullopt},
        {u"-9223372036854775809"_s, std::nullopt},
        {u"99999999999999999999"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"+"_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u" 4"_s, std::nullopt},
        {u"4 "_s, std::nullopt},
        {u"4.0"_s, std::nullopt},
        {u"2-1"_s, std::nullopt},
        {u"1e3"_s, std::nullopt},
        {u"--4"_s, std::nullopt},
        {u"+-4"_s, std::nullopt},
        {u"0x10"_s, std::nullopt},
        {u"\u0663"_s, std::nullopt}, // ARABIC-INDIC DIGIT THREE
        {u"\uFF14"_s, std::nullopt}, // FULLWIDTH DIGIT FOUR
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(NumberText::integer(c.text), c.value) << "\"" << c.text.toStdString() << "\"";
}

} // namespace
