/*
 * Checks conversion between Real values and text in both directions, by tables and against the
 * standard library. The tables sit in plain functions rather than in the tests because they run
 * twice, once under the default locale and once under a German one, with the same expected
 * results. Random numbers from fixed seeds compare parse_number with from_chars and format_fixed
 * with snprintf, and a round trip feeds formatted text back to the parser. The locale belongs to
 * the whole process, so the fixture that changes it must also restore it.
 */
#include "circuit/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace kallistor {
namespace {

constexpr Real nan_value = std::numeric_limits<Real>::quiet_NaN();
constexpr Real inf_value = std::numeric_limits<Real>::infinity();

// Zero and magnitudes from 0.1 to 1000 are written with four decimals, padded to 11 characters;
// the rest takes the exponent form without padding. The choice is made on the value before
// rounding: 999.99996 stays fixed and prints 1000.0000, while 0.099999999 takes the exponent form
// although it rounds to 1.000E-001. The exponent has at least three digits and grows to four for
// 1e4000.
void expect_format_number_table()
{
    const struct {
        Real x;
        const char *text;
    } cases[] = {
        {0, "     0.0000"},         {-0.0L, "     0.0000"},   {0.1L, "     0.1000"},
        {-0.1L, "    -0.1000"},     {0.0999L, "9.990E-002"},  {0.05L, "5.000E-002"},
        {1, "     1.0000"},         {1.5L, "     1.5000"},    {-0.5L, "    -0.5000"},
        {60, "    60.0000"},        {230, "   230.0000"},     {199.18584287042089L, "   199.1858"},
        {1000, "  1000.0000"},      {-1000, " -1000.0000"},   {999.99996L, "  1000.0000"},
        {1000.01L, "1.000E+003"},   {1234.56L, "1.235E+003"}, {-12345.6L, "-1.235E+004"},
        {10000, "1.000E+004"},      {1e-6L, "1.000E-006"},    {1e-9L, "1.000E-009"},
        {1e-12L, "1.000E-012"},     {1e10L, "1.000E+010"},    {0.099999999L, "1.000E-001"},
        {9.99951e5L, "1.000E+006"}, {1e4000L, "1.000E+4000"}, {-1e-4000L, "-1.000E-4000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format_number(c.x), c.text) << static_cast<double>(c.x);
}

// The width is a minimum, and a negative width or number of decimals acts like 0, as the last row
// shows. Rounding uses the exact binary value: 0.125 is a true tie and goes to the even 0.12, and
// -179.9951 rounds to -180.00. The row with 20 decimals shows that long double precision is kept;
// a detour through double would already differ in the 17th decimal.
void expect_format_fixed_table()
{
    const struct {
        Real x;
        int width;
        int decimals;
        const char *text;
    } cases[] = {
        {230, 9, 4, " 230.0000"},
        {-115, 9, 4, "-115.0000"},
        {199.18584287042089L, 9, 4, " 199.1858"},
        {0, 9, 4, "   0.0000"},
        {0.0005L, 9, 4, "   0.0005"},
        {-0.00001L, 9, 4, "   0.0000"}, // a printed zero has no sign
        {-0.0L, 9, 4, "   0.0000"},
        {-0.00005001L, 9, 4, "  -0.0001"},
        {-0.4L, 3, 0, "  0"},
        {12345.6789L, 9, 4, "12345.6789"}, // widened, not cut
        {-99999.5L, 9, 4, "-99999.5000"},
        {120, 6, 2, "120.00"},
        {0, 6, 2, "  0.00"},
        {-179.9951L, 6, 2, "-180.00"},
        {-179.9949L, 6, 2, "-179.99"},
        {0.125L, 6, 2, "  0.12"}, // exact binary tie: to even, as printf
        {0.375L, 6, 2, "  0.38"},
        {2.5L, 3, 0, "  2"},
        {1.0L / 3, 0, 20, "0.33333333333333333334"},
        {nan_value, 9, 4, "      nan"},
        {inf_value, 9, 4, "      inf"},
        {-inf_value, 9, 4, "     -inf"},
        {5, -3, -1, "5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format_fixed(c.x, c.width, c.decimals), c.text)
            << static_cast<double>(c.x) << " " << c.width << "." << c.decimals;

    // The largest values need thousands of digits; the text grows, nothing is cut.
    const std::string huge = format_fixed(std::numeric_limits<Real>::max(), 9, 4);
    // The largest Real is about 1.19e4932, which has 4933 digits before the point; the other 5
    // characters are the point and four decimals.
    EXPECT_EQ(huge.size(), 4933u + 5u);
    EXPECT_EQ(huge.substr(0, 6), "118973");
    EXPECT_EQ(huge.substr(huge.size() - 5), ".0000");
}

// The digits argument counts places after the point, and with 0 the point goes as well, giving
// 7E+000. Rounding may carry into the exponent: 9.99951 with three places becomes 10.000 and is
// written 1.000E+001. Negative zero loses its sign, and nan and inf get no exponent.
void expect_format_exponent_table()
{
    const struct {
        Real x;
        int digits;
        const char *text;
    } cases[] = {
        {1234.56L, 3, "1.235E+003"},
        {0, 2, "0.00E+000"},
        {-0.0L, 2, "0.00E+000"},
        {500, 2, "5.00E+002"},
        {-360, 2, "-3.60E+002"},
        {360, 2, "3.60E+002"},
        {1e10L, 2, "1.00E+010"},
        {-1e10L, 2, "-1.00E+010"},
        {10000, 2, "1.00E+004"},
        {1e-12L, 2, "1.00E-012"},
        {100, 2, "1.00E+002"},
        {1e-6L, 2, "1.00E-006"},
        {1000, 2, "1.00E+003"},
        {0.1L, 2, "1.00E-001"},
        {1, 2, "1.00E+000"},
        {1e7L, 2, "1.00E+007"},
        {9.99951L, 3, "1.000E+001"},
        {7, 0, "7E+000"},
        {std::numeric_limits<Real>::max(), 3, "1.190E+4932"},
        {std::numeric_limits<Real>::denorm_min(), 2, "3.65E-4951"},
        {nan_value, 2, "nan"},
        {-inf_value, 2, "-inf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format_exponent(c.x, c.digits), c.text) << static_cast<double>(c.x);
}

// The text is a std::string and not a char pointer so that a case can contain a NUL character and
// keep its full length.
struct ParseCase {
    std::string text;
    ParseStatus status;
    Real value;
};

std::string repeated(char c, std::size_t n)
{
    return std::string(n, c);
}

// Accepted are leading spaces, one sign, digits with at most one point and an exponent that has
// digits of its own; whatever follows makes the text invalid, even a space. A lone point reads as
// 0, a lone sign does not. Too large is an error, whereas 1e-5000 is too small and reads as 0 with
// status ok. Size is judged with the exponent included: 0.001e4936 is 1e4933 and too large, and a
// 1 with 9994 zeros followed by e-9994 is 1.
void expect_parse_table()
{
    // The cases with a NUL pass the length 3, because the constructor without a length would stop
    // at the NUL. In the second one the literal is split, since \012 in one piece would be read as
    // a single octal escape.
    const ParseCase cases[] = {
        {"230", ParseStatus::ok, 230},
        {"  12", ParseStatus::ok, 12},
        {"+12", ParseStatus::ok, 12},
        {"-12", ParseStatus::ok, -12},
        {"   -0.5", ParseStatus::ok, -0.5L},
        {"1E3", ParseStatus::ok, 1000},
        {"1e3", ParseStatus::ok, 1000},
        {"1e+2", ParseStatus::ok, 100},
        {"25e-1", ParseStatus::ok, 2.5L},
        {"5.", ParseStatus::ok, 5},
        {".5", ParseStatus::ok, 0.5L},
        {"-.5", ParseStatus::ok, -0.5L},
        {".", ParseStatus::ok, 0},
        {"+.", ParseStatus::ok, 0},
        {".e5", ParseStatus::ok, 0},
        {"1.5", ParseStatus::ok, 1.5L},
        {"0.1", ParseStatus::ok, 0.1L}, // correctly rounded to long double
        {"1e-9", ParseStatus::ok, 1e-9L},
        {"000000000001", ParseStatus::ok, 1},
        {"0e99999999999999999999999", ParseStatus::ok, 0},
        {"1e4932", ParseStatus::ok, 1e4932L},
        {"1e-5000", ParseStatus::ok, 0},
        {"-1e-5000", ParseStatus::ok, 0},
        {"1e-99999999999999999999999", ParseStatus::ok, 0},
        {"0.0000000001e-4940", ParseStatus::ok, 0},
        {"1e4933", ParseStatus::too_large, 0},
        {"1e5000", ParseStatus::too_large, 0},
        {"-1e5000", ParseStatus::too_large, 0},
        {"1e99999999999999999999999", ParseStatus::too_large, 0},
        {"0.001e4936", ParseStatus::too_large, 0},
        {"", ParseStatus::invalid, 0},
        {" ", ParseStatus::invalid, 0},
        {"    ", ParseStatus::invalid, 0},
        {"+", ParseStatus::invalid, 0},
        {"-", ParseStatus::invalid, 0},
        {"  -", ParseStatus::invalid, 0},
        {"12 ", ParseStatus::invalid, 0},
        {"1 2", ParseStatus::invalid, 0},
        {"- 1", ParseStatus::invalid, 0},
        {"1e", ParseStatus::invalid, 0},
        {"1e+", ParseStatus::invalid, 0},
        {"1e 5", ParseStatus::invalid, 0},
        {"1e5.5", ParseStatus::invalid, 0},
        {"1e5e5", ParseStatus::invalid, 0},
        {"e5", ParseStatus::invalid, 0},
        {"E5", ParseStatus::invalid, 0},
        {"abc", ParseStatus::invalid, 0},
        {"12a", ParseStatus::invalid, 0},
        {"1,5", ParseStatus::invalid, 0}, // the entry field turns commas into points first
        {"1.000.5", ParseStatus::invalid, 0},
        {"1..2", ParseStatus::invalid, 0},
        {"..", ParseStatus::invalid, 0},
        {"--1", ParseStatus::invalid, 0},
        {"+-1", ParseStatus::invalid, 0},
        {"0x1p3", ParseStatus::invalid, 0},
        {"0X10", ParseStatus::invalid, 0},
        {"inf", ParseStatus::invalid, 0},
        {"-INF", ParseStatus::invalid, 0},
        {"infinity", ParseStatus::invalid, 0},
        {"nan", ParseStatus::invalid, 0},
        {"NaN(1)", ParseStatus::invalid, 0},
        {"\t12", ParseStatus::invalid, 0},
        {"12\n", ParseStatus::invalid, 0},
        {"\xEF\xBC\x91\xEF\xBC\x92", ParseStatus::invalid, 0}, // full-width "12"
        {"12\xC2\xB0", ParseStatus::invalid, 0},               // "12°"
        {"\xC2\xBD", ParseStatus::invalid, 0},                 // "½"
        {"\xD9\xA1", ParseStatus::invalid, 0},                 // Arabic-Indic one
        {std::string("12\0", 3), ParseStatus::invalid, 0},
        {std::string("\0"
                     "12",
                     3),
         ParseStatus::invalid, 0},
        // Ten thousand characters.
        {repeated('1', 10000), ParseStatus::too_large, 0},
        {"0." + repeated('0', 9997) + "1", ParseStatus::ok, 0},
        {"1" + repeated('0', 9994) + "e-9994", ParseStatus::ok, 1},
        {repeated(' ', 9999) + "7", ParseStatus::ok, 7},
        {repeated('1', 9999) + "x", ParseStatus::invalid, 0},
        {repeated('.', 10000), ParseStatus::invalid, 0},
    };
    for (const ParseCase &c : cases) {
        const ParsedNumber parsed = parse_number(c.text);
        // Long texts are cut for the failure message only; the parser has already been given the
        // whole text.
        const std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
        EXPECT_EQ(parsed.status, c.status) << '"' << shown << '"';
        // The value is compared only for ok. The 0 in the other rows is a filler and says nothing
        // about what parsed.value holds after a failure.
        if (c.status == ParseStatus::ok) {
            EXPECT_EQ(parsed.value, c.value) << '"' << shown << '"';
        }
    }
}

// Numbers of up to 19 significant digits and small exponents, which is what people
// type, are read by a quicker route than from_chars; every value is from_chars's,
// bit for bit, also at the ends of that route (19 and 20 digits, 10^27 and 10^28).
TEST(NumberText, ParseNumberReadsEveryDecimalAsFromChars)
{
    // The fixed seed gives the same texts on each run, so a reported failure can be repeated.
    std::mt19937_64 random(20261218);
    const auto digits_of = [&random](int count) {
        std::string text;
        for (int k = 0; k < count; ++k)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    for (int i = 0; i < 200'000; ++i) {
        // Up to 11 digits on each side of the point make up to 22 in all, so the texts fall on
        // both sides of the 19-digit limit.
        const int whole = static_cast<int>(random() % 12);
        const int fraction = static_cast<int>(random() % 12);
        std::string text;
        if (random() % 4 == 0)
            text += '-';
        text += digits_of(whole);
        // Without whole digits a point and at least one decimal are forced, so that the text
        // always contains a digit: 0 and 0 give something like .7, while 5 and 0 give five digits
        // and no point.
        if (fraction > 0 || whole == 0) {
            text += '.';
            text += digits_of(std::max(fraction, 1));
        }
        if (random() % 3 == 0) {
            text += 'e';
            // The remainder is cast to int before 35 is subtracted, as the unsigned result would
            // otherwise wrap round below zero. The exponents run from -35 to 34 and so pass the
            // limit of the quick route in both directions.
            text += std::to_string(static_cast<int>(random() % 70) - 35);
        }
        // from_chars does not accept a leading plus, which is why the generator only ever writes a
        // minus.
        Real expected = 0;
        std::from_chars(text.c_str(), text.c_str() + text.size(), expected);
        const ParsedNumber parsed = parse_number(text);
        // ASSERT ends the test at the first mismatch, where EXPECT could report up to 200,000 of
        // them.
        ASSERT_EQ(parsed.status, ParseStatus::ok) << text;
        ASSERT_EQ(parsed.value, expected) << text;
    }
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit integer, and the next number
    // no longer fits. 9999999999999999999 has 19 digits and fits unsigned, but not signed.
    for (const char *text :
         {"1234567890123456789", "12345678901234567891", "9999999999999999999", "1e27", "1e28",
          "3e-27", "3e-28", "0.000000000000000000000000001", "18446744073709551615",
          "18446744073709551616", "1000000000000000000000000000000"}) {
        Real expected = 0;
        std::from_chars(text, text + std::char_traits<char>::length(text), expected);
        EXPECT_EQ(parse_number(text).value, expected) << text;
    }
}

TEST(NumberText, FormatNumber)
{
    expect_format_number_table();
}

TEST(NumberText, FormatFixed)
{
    expect_format_fixed_table();
}

TEST(NumberText, FormatExponent)
{
    expect_format_exponent_table();
}

// The C library's rounding of the exact binary value is the reference for every
// fixed-point text, also for numbers a hair from a rounding boundary; only its minus
// before a printed zero is left out.
TEST(NumberText, FormatFixedRoundsLikeTheCLibrary)
{
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> exponent(-8, 13);
    std::uniform_int_distribution<int> decimals_of(0, 6);
    const auto check = [](Real x, int decimals) {
        // 256 characters are ample: magnitudes stay below about 1e13 and there are at most 6
        // decimals, so about 21 characters are needed.
        char printed[256];
        std::snprintf(printed, sizeof printed, "%9.*Lf", decimals, x);
        std::string expected = printed;
        // With no digit from 1 to 9 the printed number is zero. Its minus is overwritten with a
        // space instead of being erased, which keeps the width: -0.000000 fills all nine places
        // and must become a space and 0.000000.
        if (expected.find_first_of("123456789") == std::string::npos) {
            if (const std::size_t minus = expected.find('-'); minus != std::string::npos)
                expected[minus] = ' ';
        }
        ASSERT_EQ(format_fixed(x, 9, decimals), expected) << static_cast<double>(x);
        // printed_value is 0 exactly where the text shows nothing but zeros.
        ASSERT_EQ(printed_value(x, decimals) == 0,
                  expected.find_first_of("123456789") == std::string::npos)
            << static_cast<double>(x) << " " << decimals;
    };
    for (int i = 0; i < 200'000; ++i) {
        // Drawing the exponent evenly from -8 to 13 gives small and large magnitudes equal weight.
        // The small ones often round to zero, which exercises the rule for the sign.
        const Real magnitude = std::pow(10.0L, static_cast<Real>(exponent(random)));
        check(i % 2 ? -magnitude : magnitude, decimals_of(random));
    }
    // Exact halves and their neighbours.
    for (const Real x : {0.125L, 0.375L, 2.5L, 1.00005L, 0.00005L, 123.45675L, 1e-5L, -0.0L})
        for (const Real near : {std::nextafter(x, -1.0L), x, std::nextafter(x, 2.0L)})
            for (int decimals = 0; decimals <= 6; ++decimals)
                check(near, decimals);
}

TEST(NumberText, ParseNumber)
{
    expect_parse_table();
}

TEST(NumberText, ParseKeepsTheSignOfZeroAndOfTinyValues)
{
    // -0 == 0 is true, so the value comparison in the parse table cannot see a lost sign; signbit
    // can.
    EXPECT_TRUE(std::signbit(parse_number("-0").value));
    EXPECT_TRUE(std::signbit(parse_number("-1e-6000").value));
    EXPECT_FALSE(std::signbit(parse_number("1e-6000").value));
}

TEST(NumberText, WhatIsFormattedReadsBackTheSame)
{
    // The padding is on the left, where parse_number skips spaces, so the text can be read back as
    // it is. The tolerance allows for the three decimals of the exponent form: 1234.56 comes back
    // as 1235, off by 0.44 where 1.23 is allowed.
    for (const Real x : {0.1L, 230.0L, -0.5L, 1e-9L, 1234.56L, 1e10L, -1e-12L}) {
        for (const std::string &text : {format_number(x), format_exponent(x, 17)}) {
            const ParsedNumber parsed = parse_number(text);
            ASSERT_EQ(parsed.status, ParseStatus::ok) << text;
            EXPECT_NEAR(static_cast<double>(parsed.value), static_cast<double>(x),
                        std::fabs(static_cast<double>(x)) * 1e-3)
                << text;
        }
    }
}

// Qt sets the process locale from the environment at start; under a German locale
// printf writes and strtold reads a comma. The texts must not follow it.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a null pointer setlocale only reports the current locale. The text it returns may
        // be overwritten by the next call, so it is copied before the locale changes. This also
        // has to precede the skip, because TearDown runs after a skipped SetUp as well.
        const char *previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous != nullptr ? previous : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (./test.sh generates it)";
        // Proves that the locale really reaches printf; otherwise the tests below could pass
        // without having tried a comma. A failed ASSERT in SetUp keeps the test body from running.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5") << "the German locale should write a comma";
    }
    // Other tests in the same process compare with snprintf and expect a point, so they would fail
    // if the German locale stayed set.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(GermanLocale, FormatNumberKeepsThePoint)
{
    expect_format_number_table();
}

TEST_F(GermanLocale, FormatFixedAndExponentKeepThePoint)
{
    expect_format_fixed_table();
    expect_format_exponent_table();
}

// Two rows matter most here: 1.5 must still read as 1.5 and not stop at the point, and 1,5 must
// stay invalid although the locale would allow it.
TEST_F(GermanLocale, ParseReadsThePointAndRefusesTheComma)
{
    expect_parse_table();
}

} // namespace
} // namespace kallistor
