// The betting arithmetic: which money-line texts are read, the decimal prices and the implied
// percentages they give, and that none of it follows the user's numeric locale.
#include "support/QStringPrinter.h"
#include "ui/OddsMath.h"

#include <array>
#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using Texts = std::optional<QString>;

struct MoneyLineCase {
    const char* name;
    std::array<Texts, 3> lines; // home, draw, away
    std::array<QString, 3> decimals;
    std::optional<std::array<double, 3>> implied;
    std::array<QString, 3> labels; // the whole percentages, when implied
};

const std::nullopt_t none = std::nullopt;

// clang-format off
const MoneyLineCase kCases[] = {
    // The worked examples: the shown labels round independently and may add up to 99.
    {"Worked1", {"+150", "+220", "+180"}, {"2.50", "3.20", "2.80"},
     std::array{37.3957, 29.2154, 33.3890}, {"37%", "29%", "33%"}},
    {"Worked2", {"-110", "+250", "+300"}, {"1.91", "3.50", "4.00"},
     std::array{49.4382, 26.9663, 23.5955}, {"49%", "27%", "24%"}},
    {"EqualLines", {"+100", "+100", "+100"}, {"2.00", "2.00", "2.00"},
     std::array{33.3333, 33.3333, 33.3333}, {"33%", "33%", "33%"}},
    // -100 is the same price as +100.
    {"MinusHundredIsEven", {"-100", "+100", "-100"}, {"2.00", "2.00", "2.00"},
     std::array{33.3333, 33.3333, 33.3333}, {"33%", "33%", "33%"}},
    {"AwayAndDrawTie", {"+300", "+150", "+150"}, {"4.00", "2.50", "2.50"},
     std::array{23.8095, 38.0952, 38.0952}, {"24%", "38%", "38%"}},
    {"DrawAhead", {"+300", "+150", "+200"}, {"4.00", "2.50", "3.00"},
     std::array{25.4237, 40.6780, 33.8983}, {"25%", "41%", "34%"}},
    // 1.125 exactly: printf rounds the tie to even, Qt's number formatting would give 1.13.
    {"ExactTieRoundsToEven", {"-800", "+100", "+100"}, {"1.12", "2.00", "2.00"},
     std::array{47.0588, 26.4706, 26.4706}, {"47%", "26%", "26%"}},
    {"FractionalLine", {"+212.5", "+150", "-340"}, {"3.12", "2.50", "1.29"},
     std::array{21.4373, 26.7966, 51.7661}, {"21%", "27%", "52%"}},
    // Horizontal white space around a line is ignored: spaces, tabs, no-break and wide spaces.
    {"HorizontalSpaceTrimmed", {"\t+150 ", u"\u00A0+220\u2003"_s, u"+180\u3000\t"_s},
     {"2.50", "3.20", "2.80"}, std::array{37.3957, 29.2154, 33.3890}, {"37%", "29%", "33%"}},
    // A line break is not: before or after the number, the text is no number.
    {"TrailingLineBreak", {"+150\n", "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"LeadingLineBreak", {"+150", "\n+220", "+180\r"}, {"2.50", "—", "—"}, none, {}},
    {"LineBreakInsideSpaces", {" \n+150", "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    // Words, zeros, empty texts and trailing letters are unusable.
    {"Even", {"EVEN", "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"Zeros", {"0", "-0", "0.0"}, {"—", "—", "—"}, none, {}},
    {"ZeroAfterTrimming", {"+150", "  0  ", "+180"}, {"2.50", "—", "2.80"}, none, {}},
    {"EmptyAndBlank", {"", " \t ", "+180"}, {"—", "—", "2.80"}, none, {}},
    {"TrailingLetter", {"+150a", "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"InnerSpace", {"+ 150", "1 50", u"1\u00A050"_s}, {"—", "—", "—"}, none, {}},
    // A decimal comma is no number, whatever the locale.
    {"DecimalComma", {"+150,5", "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"FullWidthDigits", {u"\uFF0B\uFF11\uFF15\uFF10"_s, "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"NulInside", {QString::fromUtf16(u"+150\0", 5), "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    // Any one line absent: no percentages.
    {"HomeAbsent", {none, "+220", "+180"}, {"—", "3.20", "2.80"}, none, {}},
    {"AwayAbsent", {"+150", "+220", none}, {"2.50", "3.20", "—"}, none, {}},
    // The common number syntax: exponents and hexadecimal numbers count.
    {"Exponent", {"1e2", "+1.5E2", "-1e2"}, {"2.00", "2.50", "2.00"},
     std::array{35.7143, 28.5714, 35.7143}, {"36%", "29%", "36%"}},
    {"Hexadecimal", {"0x64", "+0x64", "-0X64"}, {"2.00", "2.00", "2.00"},
     std::array{33.3333, 33.3333, 33.3333}, {"33%", "33%", "33%"}},
    // Infinite and NaN forms are numbers too: an infinite price has no chance, and prices
    // without any chance leave no percentages; a NaN spoils them.
    {"Infinities", {"inf", "INFINITY", "-inf"}, {"inf", "inf", "1.00"},
     std::array{0.0, 0.0, 100.0}, {"0%", "0%", "100%"}},
    {"AllInfinite", {"inf", "inf", "inf"}, {"inf", "inf", "inf"}, none, {}},
    {"NotANumber", {"nan", "-nan", "+220"}, {"nan", "nan", "3.20"}, none, {}},
};
// clang-format on

void checkCase(const MoneyLineCase& c)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(OddsMath::decimalText(c.lines[i], 2), c.decimals[i]) << c.name << " line " << i;

    const std::optional<OddsMath::Implied> implied = OddsMath::implied(c.lines[0], c.lines[1], c.lines[2]);
    ASSERT_EQ(implied.has_value(), c.implied.has_value()) << c.name;
    if (!implied)
        return;
    EXPECT_NEAR(implied->home, (*c.implied)[0], 1e-4) << c.name;
    EXPECT_NEAR(implied->draw, (*c.implied)[1], 1e-4) << c.name;
    EXPECT_NEAR(implied->away, (*c.implied)[2], 1e-4) << c.name;
    EXPECT_NEAR(implied->home + implied->draw + implied->away, 100, 1e-9) << c.name;
    EXPECT_EQ(OddsMath::percentText(implied->home), c.labels[0]) << c.name;
    EXPECT_EQ(OddsMath::percentText(implied->draw), c.labels[1]) << c.name;
    EXPECT_EQ(OddsMath::percentText(implied->away), c.labels[2]) << c.name;
}

void PrintTo(const MoneyLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class MoneyLines : public ::testing::TestWithParam<MoneyLineCase> {};

// The locale for the whole numeric category; the previous one comes back afterwards.
class NumericLocale {
public:
    explicit NumericLocale(const char* name)
    {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            m_previous = current;
        m_active = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_previous = "C";
    bool m_active = false;
};

} // namespace

TEST_P(MoneyLines, DecimalPricesAndImpliedPercentages)
{
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyLines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MoneyLineCase>& info) {
                             return std::string(info.param.name);
                         });

// The same table where the C library writes and reads numbers with a decimal comma.
TEST(OddsMath, TableIsTheSameUnderACommaLocale)
{
    std::optional<NumericLocale> locale;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
        locale.emplace(name);
        if (locale->active())
            break;
        locale.reset();
    }
    if (!locale)
        GTEST_SKIP() << "no German or French locale is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The C library itself now reads "1,5" and writes "2,50".
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 2.5);
    ASSERT_STREQ(written, "2,50");

    for (const MoneyLineCase& c : kCases)
        checkCase(c);
    EXPECT_EQ(OddsMath::decimalText(QStringLiteral("150,0"), 2), QStringLiteral("—"));
}

TEST(OddsMath, DigitsFollowTheConversion)
{
    const Texts line = QStringLiteral("-110"); // 1.909090...
    EXPECT_EQ(OddsMath::decimalText(line, 0), QStringLiteral("2"));
    EXPECT_EQ(OddsMath::decimalText(line, 1), QStringLiteral("1.9"));
    EXPECT_EQ(OddsMath::decimalText(line, 3), QStringLiteral("1.909"));
    EXPECT_EQ(OddsMath::decimalText(line, -1), QStringLiteral("2"));
    // A huge line prints in full, without exponent.
    EXPECT_EQ(OddsMath::decimalText(QStringLiteral("1e20"), 2), QStringLiteral("1000000000000000000.00"));
    // Halves of whole percentages round to even, as printf does.
    EXPECT_EQ(OddsMath::percentText(0.5), QStringLiteral("0%"));
    EXPECT_EQ(OddsMath::percentText(49.5), QStringLiteral("50%"));
    EXPECT_EQ(OddsMath::percentText(99.6), QStringLiteral("100%"));
}
