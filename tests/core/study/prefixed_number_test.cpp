// The ends of a study's range as engineers type them: plain numbers, SI prefixes after
// the number and as its decimal point, exactly as typed, case and all.
#include "study/prefixed_number.h"

#include "circuit/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {
namespace {

// The double nearest to a decimal written out in full, read by from_chars alone.
double decimal(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

TEST(PrefixedNumber, ReadsPrefixesAfterTheNumberAndAsItsPointExactlyAsTyped)
{
    struct Case {
        const char *typed;
        const char *same_as; // the decimal it stands for, as from_chars reads it
    };
    const std::vector<Case> cases{
        // Plain numbers, as the main window's fields read them.
        {"230", "230"},
        {"-5", "-5"},
        {"+5", "5"},
        {"0.1", "0.1"},
        {".5", "0.5"},
        {"5.", "5"},
        {".", "0"},
        {"1e3", "1000"},
        {"1E-12", "1e-12"},
        {"-2.5e+02", "-250"},
        // A prefix after the number.
        {"100n", "100e-9"},
        {"2.2m", "2.2e-3"},
        {"1.5k", "1500"},
        {"-3.3M", "-3.3e6"},
        {"10G", "1e10"},
        {"47p", "47e-12"},
        {"4.7u", "4.7e-6"},
        {"4.7\u00b5", "4.7e-6"}, // the micro sign
        {"4.7\u03bc", "4.7e-6"}, // the Greek letter mu
        {".5k", "500"},
        {"5.k", "5000"},
        {"+1k", "1000"},
        {"0m", "0"},
        // The prefix as the decimal point.
        {"4k7", "4.7e3"},
        {"2M2", "2.2e6"},
        {"1n5", "1.5e-9"},
        {"3p3", "3.3e-12"},
        {"4u7", "4.7e-6"},
        {"6\u00b58", "6.8e-6"},
        {"0m5", "0.5e-3"},
        {"-4k7", "-4.7e3"},
        {"1k05", "1.05e3"},
        {"2G2", "2.2e9"},
        // Exactness: one rounding of the decimal, not a product of two roundings.
        {"0.3m", "0.3e-3"},
        {"0.7m", "0.7e-3"},
        {"1.1k", "1100"},
        {"8.2n", "8.2e-9"},
        {"2m2", "0.0022"},
    };
    for (const Case &c : cases) {
        const std::optional<double> value = read_prefixed_number(c.typed);
        ASSERT_TRUE(value.has_value()) << c.typed;
        EXPECT_EQ(*value, decimal(c.same_as)) << c.typed;
    }
    // A product would have rounded twice: 8.2 times 1e-9 is not the double of 8.2e-9,
    // nor 3.3 times 1e-12 that of 3.3e-12.
    EXPECT_NE(8.2 * 1e-9, decimal("8.2e-9"));
    EXPECT_EQ(*read_prefixed_number("8.2n"), decimal("8.2e-9"));
    EXPECT_EQ(*read_prefixed_number("8n2"), decimal("8.2e-9"));
    EXPECT_NE(3.3 * 1e-12, decimal("3.3e-12"));
    EXPECT_EQ(*read_prefixed_number("3p3"), decimal("3.3e-12"));
}

TEST(PrefixedNumber, CaseMatters)
{
    struct Case {
        const char *typed;
        std::optional<double> value;
    };
    const std::vector<Case> cases{
        {"1m", 1e-3},         {"1M", 1e6},          {"1k", 1e3},  {"1K", std::nullopt},
        {"1g", std::nullopt}, {"1G", 1e9},          {"1n", 1e-9}, {"1N", std::nullopt},
        {"1p", 1e-12},        {"1P", std::nullopt}, {"1u", 1e-6}, {"1U", std::nullopt},
        {"1m5", 1.5e-3},      {"1M5", 1.5e6},       {"1e3", 1e3}, {"1E3", 1e3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read_prefixed_number(c.typed), c.value) << c.typed;
}

TEST(PrefixedNumber, RefusesEverythingElse)
{
    const std::vector<std::string> refused{
        "",
        "+",
        "-",
        "k",
        "m5",
        "-k",
        "1kk",
        "1km",
        "1k7k",
        "4k7.",
        "4.7k7",
        "4k.7",
        ".5k5",
        "4k7e3",
        "1e3k",
        "1ke3",
        "1 k",
        " 1",
        "1 ",
        "4 k7",
        "1,5",
        "1.2.3",
        "e5",
        "1e",
        "1e+",
        "1e3.5",
        "0x10",
        "inf",
        "nan",
        "-inf",
        "1k-",
        "--1",
        "+-1",
        "1d",
        "1mm",
        "1\u00b5\u00b5",
        "\u00b5",
        "1\u00c2",
        "1\u00b5k",
        "1e400",
        "1e99999999999999999999",
        "1G1e2",
        "4K7",
        "4g7",
    };
    for (const std::string &text : refused)
        EXPECT_EQ(read_prefixed_number(text), std::nullopt) << text;
    // A UTF-8 sequence cut after its first byte is no prefix.
    EXPECT_EQ(read_prefixed_number(std::string_view("1\xc2", 2)), std::nullopt);
}

TEST(PrefixedNumber, TooSmallIsZeroTooLargeIsNoNumber)
{
    EXPECT_EQ(read_prefixed_number("1e-400"), 0.0);
    EXPECT_FALSE(std::signbit(*read_prefixed_number("-1e-400")));
    EXPECT_FALSE(std::signbit(*read_prefixed_number("-0")));
    EXPECT_FALSE(std::signbit(*read_prefixed_number("-0k")));
    EXPECT_EQ(read_prefixed_number("0.0000000000000000000000000000000000000000000000000000000000000"
                                   "000000000000000000000000000000000000000000000000000000000000000"
                                   "000000000000000000000000000000000000000000000000000000000000000"
                                   "000000000000000000000000000000000000000000000000000000000000000"
                                   "000000000000000000000000000000000000000000000000000000000000000"
                                   "0000000000000000000001p"),
              0.0);
    EXPECT_EQ(read_prefixed_number("4.9e-324"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(read_prefixed_number("1.7976931348623157e308"), std::numeric_limits<double>::max());
    EXPECT_EQ(read_prefixed_number("1.8e308"), std::nullopt);
    EXPECT_EQ(read_prefixed_number("179769313486231570814527423731704356798070567525844996598917476"
                                   "803157260780028538760589558632766878171540458953514382464234321"
                                   "326889464182768467546703537516986049910576551282076245490090389"
                                   "328944075868508455133942304583236903222948165808559332123348274"
                                   "797826204144723168738177180919299881250404026184124858368G"),
              std::nullopt);
    EXPECT_EQ(read_prefixed_number("1e-99999999999999999999"), 0.0);
}

// Without a prefix the reader takes what the main window's fields take, and reads the
// same number (to the double nearest to the decimal).
TEST(PrefixedNumber, WithoutAPrefixAgreesWithTheFieldsGrammar)
{
    const std::vector<std::string> texts{
        "0",
        "12",
        "-12",
        "+12",
        "1.",
        ".1",
        ".",
        "-.",
        "+.e5",
        "1e5",
        "1E5",
        "1e-5",
        "1e+5",
        "1e05",
        "-0.0",
        "1.5e",
        "1.5e+",
        "e",
        "1..2",
        "1e2e3",
        "--5",
        "+-5",
        "5-",
        "12a",
        "0x1p3",
        "inf",
        "1e309",
        "123456789012345678901234567890",
        "3.14159265358979323846264338327950288",
        "1e-320",
        "-.5E-3",
    };
    for (const std::string &text : texts) {
        const ParsedNumber field = parse_number(text);
        const std::optional<double> study = read_prefixed_number(text);
        const bool finite =
            field.status == ParseStatus::ok && std::isfinite(static_cast<double>(field.value));
        EXPECT_EQ(study.has_value(), finite) << text;
        if (study && finite) {
            EXPECT_NEAR(*study, static_cast<double>(field.value),
                        std::fabs(*study) * 2 * std::numeric_limits<double>::epsilon())
                << text;
        }
    }
}

} // namespace
} // namespace kallistor::test
