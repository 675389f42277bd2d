/*
 * Pins the exact text of the report's value lines and the exact pixels where its lines are placed.
 * A parameterized test feeds value_line numbers that sit at a rounding, sign or width limit and
 * compares whole strings, so spacing counts too. The remaining tests check NaN, the grid constants
 * and the positions BlockWriter stores in the vector of blocks it is given.
 */
#include "painting/report_grid.h"

#include "canvas_queries.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace kallistor {
namespace {

// first and second are magnitude and angle in degrees when display_polar is set, otherwise real
// and imaginary part. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct ValueLineCase {
    const char *name;
    bool display_polar;
    Real first;
    Real second;
    const char *suffix;
    const char *expected;
};

class ValueLine : public ::testing::TestWithParam<ValueLineCase> {};

TEST_P(ValueLine, ComposesLabelNumbersAndSeparatorBySignOfPrintedValue)
{
    const ValueLineCase &c = GetParam();
    // The separator carries the sign, plus form first, and the second number prints without one:
    // -120 gives "exp(-j 120.00° )".
    const SeparatorPair separators = c.display_polar ? SeparatorPair{" · exp(+j ", " · exp(-j "}
                                                     : SeparatorPair{" + j ", " - j "};
    EXPECT_EQ(value_line("Q = ", separators, c.display_polar, c.first, c.second, c.suffix),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueLine,
    ::testing::Values(
        ValueLineCase{"angle_zero", true, 0.23L, 0, "", "Q =    0.2300 · exp(+j   0.00° )"},
        ValueLineCase{"angle_180", true, 1, 180, "", "Q =    1.0000 · exp(+j 180.00° )"},
        ValueLineCase{"angle_minus_180", true, 1, -180, "", "Q =    1.0000 · exp(-j 180.00° )"},
        ValueLineCase{"angle_rounds_to_zero_from_below", true, 5, -0.004L, "",
                      "Q =    5.0000 · exp(+j   0.00° )"},
        ValueLineCase{"angle_just_below_zero", true, 5, -0.005001L, "",
                      "Q =    5.0000 · exp(-j   0.01° )"},
        ValueLineCase{"no_angle_for_a_printed_zero", true, 0.00004L, -45, "",
                      "Q =    0.0000 · exp(+j   0.00° )"},
        ValueLineCase{"angle_of_a_printed_magnitude", true, 0.00005001L, -45, "",
                      "Q =    0.0001 · exp(-j  45.00° )"},
        ValueLineCase{"negative_zero_real_part", false, -0.00001L, 3, "",
                      "Q =    0.0000 + j    3.0000"},
        ValueLineCase{"angle_minus_120", true, 230, -120, "", "Q =  230.0000 · exp(-j 120.00° )"},
        ValueLineCase{"polar_ignores_rect_suffix", true, 1, 90, " ) A",
                      "Q =    1.0000 · exp(+j  90.00° )"},
        ValueLineCase{"magnitude_widens_field", true, 1.25e6L, 45, "",
                      "Q = 1250000.0000 · exp(+j  45.00° )"},
        ValueLineCase{"imag_exactly_zero", false, -115, 0, "", "Q = -115.0000 + j    0.0000"},
        ValueLineCase{"imag_negative_zero_is_not_negative", false, 1, -0.0L, "",
                      "Q =    1.0000 + j    0.0000"},
        ValueLineCase{"imag_rounds_to_zero_from_below", false, 1, -0.00001L, "",
                      "Q =    1.0000 + j    0.0000"},
        ValueLineCase{"imag_negative", false, -115, -199.185843L, "",
                      "Q = -115.0000 - j  199.1858"},
        ValueLineCase{"rect_suffix", false, 0.5L, 2, " ) A", "Q =    0.5000 + j    2.0000 ) A"},
        ValueLineCase{"real_widens_field", false, -12345.6L, 1.25e6L, "",
                      "Q = -12345.6000 + j 1250000.0000"}),
    [](const ::testing::TestParamInfo<ValueLineCase> &info) {
        return std::string(info.param.name);
    });

TEST(ValueLineNaN, NotANumberTakesThePlusSeparatorInBothForms)
{
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    // Matching stops at the separator, which leaves the printed spelling of NaN open.
    EXPECT_NE(value_line("Q = ", {"+", "-"}, true, 1, nan).find(" 1.0000+"), std::string::npos);
    EXPECT_NE(value_line("Q = ", {"+", "-"}, false, 1, nan).find(" 1.0000+"), std::string::npos);
}

TEST(ReportGrid, RowLinesAre85ApartFrom303AndTextStarts20RightOfTheColumnEdge)
{
    // The rows share one pitch but the columns do not: their text positions lie 321, 328 and 374
    // apart.
    EXPECT_EQ(report_rows, (std::array<int, 6>{303, 388, 473, 558, 643, 728}));
    EXPECT_EQ(report_text_x(0), 21);
    EXPECT_EQ(report_text_x(1), 342);
    EXPECT_EQ(report_text_x(2), 670);
    EXPECT_EQ(report_text_x(3), 1044);
}

TEST(BlockWriter, PlacesTheTitleOnItsRowThenValueLinesOnePitchApart)
{
    std::vector<ReportBlock> blocks;
    // The title lands at 388 + 5 = 393, the first value 20 below it at 413, and later values 15
    // apart.
    BlockWriter block(blocks, 21, 388, 5, "Title", 20);
    block.line("first");
    block.line("second");
    block.line("third");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(
        blocks[0].lines,
        (std::vector<PlacedText>{
            {21, 393, "Title"}, {21, 413, "first"}, {21, 428, "second"}, {21, 443, "third"}}));
}

TEST(BlockWriter, FurtherTitleLinesFollowTheTitleWithoutMovingTheValueLines)
{
    std::vector<ReportBlock> blocks;
    // The first value line is measured from the title, not from the last title line: 473 + 10 + 46
    // = 529, although the extra lines reach 509.
    BlockWriter block(blocks, 670, 473, 10, "one", 46);
    block.title_line("two", 13);
    block.title_line("three", 13);
    block.line("value");
    EXPECT_EQ(blocks[0].lines,
              (std::vector<PlacedText>{
                  {670, 483, "one"}, {670, 496, "two"}, {670, 509, "three"}, {670, 529, "value"}}));
}

TEST(BlockWriter, EachWriterAppendsItsOwnBlockWithItsOwnCursor)
{
    // A block already in the vector must stay untouched by the writers that append after it.
    std::vector<ReportBlock> blocks{ReportBlock{{{1, 2, "earlier"}}}};
    {
        BlockWriter left(blocks, 21, 303, 5, "left", 20);
        left.line("l1");
    }
    BlockWriter right(blocks, 342, 303, 3, "right", 15);
    right.line("r1");
    right.line("r2");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].lines, (std::vector<PlacedText>{{1, 2, "earlier"}}));
    EXPECT_EQ(blocks[1].lines, (std::vector<PlacedText>{{21, 308, "left"}, {21, 328, "l1"}}));
    EXPECT_EQ(blocks[2].lines,
              (std::vector<PlacedText>{{342, 306, "right"}, {342, 321, "r1"}, {342, 336, "r2"}}));
}

} // namespace
} // namespace kallistor
