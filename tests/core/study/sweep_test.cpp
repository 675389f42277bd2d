/*
 * Checks the sweep code, which moves one number of a saved circuit file through a range and solves
 * the circuit at each point. The tests follow the data: a range becomes values, a text such as
 * "x=1:2:3" becomes a plan, a path finds its number in the JSON, a run fills one row per point and
 * the table becomes CSV. Refused input is tested beside accepted input at the stages that can
 * refuse. For the run itself the reference is an independent single calculation of each point, so
 * the expected numbers are computed and not typed in.
 */
#include "study/sweep.h"

#include "files/circuit_file.h"
#include "study/sweep_plot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

using nlohmann::json;

// Both consumers in star, A unbalanced, B a motor, on a real line with its neutral and
// special source values: every kind of number a sweep can move.
constexpr const char *circuit_text = R"({
  "sources": {"preset": "Speziell", "U_q": [[230, 0], [230, -120], [230, 120]]},
  "line": {"conductors": 4, "ideal": false, "Z_L1": [0.5, 0.1], "Z_L2": [0.5, 0.1],
           "Z_L3": [0.5, 0.1], "Z_N": [1, 0.2]},
  "consumer_a": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]},
  "consumer_b": {"structure": "star", "motor": {"P_el": 3, "cos_phi": 0.8}}
})";

// A table with no rows yet (built member by member: GCC 12 warns wrongly about a
// braced SweepTable holding a path).
SweepTable empty_table(std::string path, SweepRange range, Selection selection)
{
    // Only path, range and selection are set here; a test pushes its own rows, so the CSV can be
    // checked without solving a circuit.
    SweepTable table;
    table.plan.path = std::move(path);
    table.plan.range = range;
    table.selection = std::move(selection);
    return table;
}

// Reads the short text over the start-up calculator and writes it out again, so the tests see the
// document in the form the program itself saves. That form holds more than the text above, for
// example the "version" number that a later test looks up.
json saved_circuit()
{
    return json::parse(write_circuit(read_circuit(circuit_text, start_up_calculator())));
}

// Compares with a tolerance inside the range and exactly at its two ends. In a logarithmic range
// neighbours have a constant ratio: 1 to 1000 in 4 points has 3 steps, each by 1000^(1/3) = 10.
// Ranges may fall, be negative, or have equal ends, which repeat the one value.
TEST(SweepValues, RunFromEndToEndEvenlyOrInAConstantRatio)
{
    struct Case {
        SweepRange range;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {{0, 1, 5, false}, {0, 0.25, 0.5, 0.75, 1}}, {{10, -10, 3, false}, {10, 0, -10}},
        {{0.1, 0.7, 2, false}, {0.1, 0.7}},          {{1, 1000, 4, true}, {1, 10, 100, 1000}},
        {{-1, -100, 3, true}, {-1, -10, -100}},      {{1000, 10, 3, true}, {1000, 100, 10}},
        {{0.3, 0.3, 3, true}, {0.3, 0.3, 0.3}},
    };
    for (const Case &c : cases) {
        const std::vector<double> values = sweep_values(c.range);
        // The size must stop the test when it is wrong, since the loop below indexes the expected
        // values by the position in the result.
        ASSERT_EQ(values.size(), c.expected.size()) << c.range.from << ":" << c.range.to;
        // The allowed error is relative, with 1e-15 added so that an expected 0 does not demand a
        // bit-exact result.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-12 * std::fabs(c.expected[i]) + 1e-15)
                << c.range.from << ":" << c.range.to << " point " << i;
        // The ends are the typed numbers themselves, not sums that round near them.
        EXPECT_EQ(values.front(), c.range.from);
        EXPECT_EQ(values.back(), c.range.to);
    }
}

TEST(SweepValues, ThousandsOfPointsKeepTheirSpacingAndExactEnds)
{
    // Both ranges use the largest count allowed. The literal 2000 below also pins
    // max_sweep_points, so raising the limit has to be reflected here and in the refusal text
    // tested further down.
    const std::vector<double> linear = sweep_values({0.1, 0.7, max_sweep_points, false});
    ASSERT_EQ(linear.size(), 2000U);
    EXPECT_EQ(linear.back(), 0.7); // 0.1 + 0.6 * 1 is 0.7000000000000001
    // 2000 points have 1999 gaps, so each is 0.6 / 1999, about 3.0e-4. Checking each gap, not only
    // the ends, would show an error that grows along the range or a last step bent to hit the end.
    for (std::size_t i = 1; i < linear.size(); ++i)
        EXPECT_NEAR(linear[i] - linear[i - 1], 0.6 / 1999, 1e-15);
    const std::vector<double> log = sweep_values({1e-3, 1e3, max_sweep_points, true});
    ASSERT_EQ(log.size(), 2000U);
    EXPECT_EQ(log.back(), 1e3);
    // The whole range spans a factor of 1e3 / 1e-3 = 1e6, shared by 1999 equal steps: about 1.0069
    // from one point to the next.
    const double ratio = std::pow(1e6, 1.0 / 1999);
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_NEAR(log[i] / log[i - 1], ratio, 1e-12);
    EXPECT_TRUE(sweep_values({0, 1, 1, false}).empty()); // refused ranges give no values
}

// Demands exact doubles, unlike the first test. Plain arithmetic does not give them: 0.2 + 0.4 in
// double is 0.6000000000000001, yet the third point of 0.2 to 0.8 in 4 points has to be the double
// written 0.6. These values reach the reader in the CSV, where such tails would show.
TEST(SweepValues, AreTheNumbersAPersonWouldTypeForThePoints)
{
    struct Case {
        SweepRange range;
        std::vector<double> expected; // exactly these doubles
    };
    const std::vector<Case> cases{
        {{0, 80, 9, false}, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
        {{0.1, 0.3, 3, false}, {0.1, 0.2, 0.3}},
        {{0.2, 0.8, 4, false}, {0.2, 0.4, 0.6, 0.8}},
        {{-0.3, 0.1, 5, false}, {-0.3, -0.2, -0.1, 0, 0.1}},
        {{-1, 1, 11, false}, {-1, -0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8, 1}},
        {{1.1, 2.2, 12, false}, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2, 2.1, 2.2}},
        {{250, 230, 5, false}, {250, 245, 240, 235, 230}},
        {{1e308, -1e308, 3, false}, {1e308, 0, -1e308}},
        {{-1e-3, 1e-3, 5, false}, {-1e-3, -5e-4, 0, 5e-4, 1e-3}},
        {{1, 1000, 4, true}, {1, 10, 100, 1000}},
        {{0.001, 1000, 7, true}, {0.001, 0.01, 0.1, 1, 10, 100, 1000}},
        {{100, 0.01, 5, true}, {100, 10, 1, 0.1, 0.01}},
        {{-1, -1000, 4, true}, {-1, -10, -100, -1000}},
        {{1e-300, 1e300, 7, true}, {1e-300, 1e-200, 1e-100, 1, 1e100, 1e200, 1e300}},
        {{0.3, 0.3, 3, false}, {0.3, 0.3, 0.3}},
    };
    for (const Case &c : cases) {
        const std::vector<double> values = sweep_values(c.range);
        // Vector equality compares the doubles with ==, which takes -0 and 0 as the same. A point
        // that came out as -0 would pass here, so the sign bit is looked at separately below.
        EXPECT_EQ(values, c.expected) << c.range.from << ":" << c.range.to << ":" << c.range.points
                                      << (c.range.logarithmic ? " log" : "");
        // A zero is +0, which the CSV writes "0", not "-0".
        for (const double value : values) {
            if (value == 0) {
                EXPECT_FALSE(std::signbit(value)) << c.range.from << ":" << c.range.to;
            }
        }
    }
}

// The counterpart of the exact test: points such as 1/7 have no short decimal, so only their
// distance from the exact point is bounded. A change to the rounding in sweep_values has to
// satisfy both tests, short where a short number exists and close everywhere else.
TEST(SweepValues, PointsWithoutAShortDecimalStayWithinAFewUnitsInTheLastPlace)
{
    struct Case {
        SweepRange range;
        // Of the exact point, relative to the larger end (linear) or to the point: the
        // rounding to a shorter decimal may take a few units in the last place.
        long double tolerance;
    };
    const double eps = std::numeric_limits<double>::epsilon();
    // The linear tolerances are absolute and scale with the larger end, hence the factors 7 and
    // 0.7; an end of 1 needs none. The logarithmic ones are relative and are multiplied by the
    // point itself below, because those points span several powers of ten.
    const std::vector<Case> cases{
        {{0, 1, 7, false}, 3 * eps},
        {{-3, 7, 1999, false}, 3 * eps * 7},
        {{0.1, 0.7, 2000, false}, 3 * eps * 0.7},
        {{1e-3, 1e3, 1000, true}, 3 * eps},
        {{-2, -3e5, 13, true}, 3 * eps},
    };
    for (const Case &c : cases) {
        const std::vector<double> values = sweep_values(c.range);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(c.range.points));
        // One less than the points, as the steps lie between them; with it t runs from 0 at the
        // first point to exactly 1 at the last.
        const long double n = c.range.points - 1;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const long double t = static_cast<long double>(i) / n;
            const long double from = c.range.from;
            const long double to = c.range.to;
            // The reference is worked out in long double, so that where this type is wider than
            // double its own rounding stays small beside the tolerance. For negative ends such as
            // -2 and -3e5 the quotient is positive, so the power is defined and from brings the
            // sign back.
            const long double exact =
                c.range.logarithmic ? from * std::pow(to / from, t) : from + (to - from) * t;
            const long double allowed =
                c.range.logarithmic ? c.tolerance * std::fabs(exact) : c.tolerance;
            EXPECT_LE(std::fabs(values[i] - exact), allowed)
                << c.range.from << ":" << c.range.to << " point " << i;
        }
    }
}

// Covers ends for which the obvious formula leaves the range of double: most - (-most) is
// infinite, and so is 1000 / 1e-307 = 1e310. The points themselves all lie between the ends, so
// each must still be finite.
TEST(SweepValues, StayFiniteAndBetweenTheEndsWhereTheirDifferenceOrRatioOverflows)
{
    const double most = std::numeric_limits<double>::max();
    const double least = std::numeric_limits<double>::denorm_min();
    // The linear ranges stress the difference of the ends, the logarithmic ones their ratio. Using
    // denorm_min as an end also brings in subnormal numbers, which carry fewer significant bits.
    const std::vector<SweepRange> ranges{
        {1e308, -1e308, 3, false}, {most, -most, 2000, false}, {-most, most, 7, false},
        {most, most, 5, false},    {1e-307, 1000, 4, true},    {least, most, 2000, true},
        {-most, -least, 9, true},  {most, 1e-300, 5, true},
    };
    for (const SweepRange &range : ranges) {
        const std::vector<double> values = sweep_values(range);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(range.points));
        EXPECT_EQ(values.front(), range.from);
        EXPECT_EQ(values.back(), range.to);
        const double low = std::min(range.from, range.to);
        const double high = std::max(range.from, range.to);
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(std::isfinite(values[i])) << range.from << ":" << range.to << " " << i;
            EXPECT_GE(values[i], low);
            EXPECT_LE(values[i], high);
            // The first point has no predecessor. In a rising range each value must exceed the one
            // before it, in a falling range it must not.
            if (i > 0 && range.from != range.to) { // every step goes the same way
                EXPECT_EQ(values[i] > values[i - 1], range.to > range.from)
                    << range.from << ":" << range.to << " " << i;
            }
        }
    }
    // 1e-307 ... 1000 in three equal steps of log10: 10^-203.67 and 10^-100.33.
    const std::vector<double> log = sweep_values({1e-307, 1000, 4, true});
    EXPECT_NEAR(std::log10(log[1]), -307 + 310.0 / 3, 1e-12);
    EXPECT_NEAR(std::log10(log[2]), -307 + 620.0 / 3, 1e-12);
    // The largest ends, evenly spaced in halves (a whole step would overflow).
    const std::vector<double> wide = sweep_values({-most, most, 7, false});
    // Seven points have six steps over a width of 2 * most, so one step is most / 3 and its half
    // most / 6. Halving each value before subtracting keeps the check itself far from overflow.
    for (std::size_t i = 1; i < wide.size(); ++i)
        EXPECT_NEAR(wide[i] / 2 - wide[i - 1] / 2, most / 6, most * 1e-15) << i;
}

// An empty text from range_problem means the range is accepted; otherwise the text is the reason
// shown to the user.
TEST(RangeProblem, RefusesWhatCannotBeSwept)
{
    const double inf = INFINITY;
    struct Case {
        SweepRange range;
        bool refused;
    };
    // Three rules are tried at their borders: the count lies in 2 to 2000 inclusive, both ends are
    // finite, and a logarithmic range has ends of the same sign, neither of them 0. So -1 to 1 is
    // accepted linearly but refused logarithmically, while -1 to -0.01 is fine in both senses of
    // the rule.
    const std::vector<Case> cases{
        {{0, 1, 2, false}, false},     {{0, 1, 2000, false}, false}, {{0, 1, 1, false}, true},
        {{0, 1, 2001, false}, true},   {{0, 1, -3, false}, true},    {{NAN, 1, 5, false}, true},
        {{0, inf, 5, false}, true},    {{-1, 1, 5, false}, false},   {{0, 1, 5, true}, true},
        {{1, 0, 5, true}, true},       {{-1, 1, 5, true}, true},     {{-1, -0.01, 5, true}, false},
        {{1e-6, 1e6, 5, true}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!range_problem(c.range).empty(), c.refused)
            << c.range.from << ":" << c.range.to << ":" << c.range.points
            << (c.range.logarithmic ? " log" : "");
    // Fixes the wording, which names both limits and the refused count.
    EXPECT_EQ(range_problem({0, 1, 1, false}),
              "Die Zahl der Punkte muss zwischen 2 und 2000 liegen, nicht 1.");
}

// The text has the form path=from:to:count. Whether the range is logarithmic is not part of it but
// a separate argument, and it can decide the outcome: "x=0:2:3" is read linearly and refused
// logarithmically, since 0 has no constant ratio to anything.
TEST(ParseSweepPlan, ReadsPathFromToAndCountOrSaysWhy)
{
    struct Case {
        const char *text;
        bool logarithmic;
        bool read;
        const char *path;
        double from;
        double to;
        int points;
    };
    // A prefix letter may follow the number or stand in place of its decimal point: 2.2m is
    // 2.2e-3, 4k7 is 4700 and -1k5 is -1500. Capital K is refused, whereas M means 1e6 and m 1e-3,
    // so ignoring case would change values. The refused texts cover missing and extra parts,
    // blanks, infinite or overflowing ends, and a count that is fractional, prefixed or too small.
    const std::vector<Case> cases{
        {"consumer_a.impedances[0][0]=10:1000:50", false, true, "consumer_a.impedances[0][0]", 10,
         1000, 50},
        {"line.Z_N[1]=-5:5e1:2", false, true, "line.Z_N[1]", -5, 50, 2},
        {"sources.U_q[2][1]=.5:1E-3:2000", true, true, "sources.U_q[2][1]", 0.5, 1e-3, 2000},
        {"", false, false, "", 0, 0, 0},
        {"=1:2:3", false, false, "", 0, 0, 0},
        {"x", false, false, "", 0, 0, 0},
        {"x=1:2", false, false, "", 0, 0, 0},
        {"x=1:2:3:4", false, false, "", 0, 0, 0},
        {"x=a:2:3", false, false, "", 0, 0, 0},
        {"x=1,5:2:3", false, false, "", 0, 0, 0}, // a German decimal comma is no number here
        {"x= 1:2:3", false, false, "", 0, 0, 0},
        {"x=1:2:3.5", false, false, "", 0, 0, 0},
        {"x=1:2:", false, false, "", 0, 0, 0},
        {"x=1:2:1", false, false, "", 0, 0, 0},
        {"x=inf:2:3", false, false, "", 0, 0, 0},
        {"x=1e999:2:3", false, false, "", 0, 0, 0},
        {"x=0:2:3", true, false, "", 0, 0, 0},
        {"x=0:2:3", false, true, "x", 0, 2, 3},
        // The ends as engineers type them; case matters.
        {"consumer_b.series_rl[0][1]=100n:2.2m:4", true, true, "consumer_b.series_rl[0][1]", 100e-9,
         2.2e-3, 4},
        {"line.Z_N[0]=4k7:2M2:5", false, true, "line.Z_N[0]", 4700, 2.2e6, 5},
        {"x=-1k5:1.5k:3", false, true, "x", -1500, 1500, 3},
        {"x=1K:2:3", false, false, "", 0, 0, 0},
        {"x=1m:1k:3k", false, false, "", 0, 0, 0}, // the count takes no prefix
        {"x=0k:1M:3", true, false, "", 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::string error;
        const std::optional<SweepPlan> plan = parse_sweep_plan(c.text, c.logarithmic, error);
        // Stops the test on a mismatch, so the code below can rely on the plan being there exactly
        // when the case expects it.
        ASSERT_EQ(plan.has_value(), c.read) << c.text << ": " << error;
        if (!plan) {
            // A missing plan must come with a reason, since the caller has nothing else to show.
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(plan->path, c.path);
        // Compared exactly: 100n has to give the very double that the literal 100e-9 gives, not a
        // neighbour left by a multiplication.
        EXPECT_EQ(plan->range.from, c.from) << c.text;
        EXPECT_EQ(plan->range.to, c.to) << c.text;
        EXPECT_EQ(plan->range.points, c.points) << c.text;
        EXPECT_EQ(plan->range.logarithmic, c.logarithmic) << c.text;
    }
    std::string error;
    (void)parse_sweep_plan("x=1,5:2:3", false, error);
    // The message quotes only the part that failed, not the whole text; the next check shows the
    // same for the second end.
    EXPECT_EQ(error, "1,5 ist keine Zahl.");
    (void)parse_sweep_plan("x=1:4K7:3", false, error);
    EXPECT_EQ(error, "4K7 ist keine Zahl.");
}

// number_paths lists what a user may sweep, and number_at must find each listed path. The reverse
// does not hold: number_at also reaches numbers that are not offered, such as line.conductors.
TEST(NumberPaths, NameEveryEnteredNumberOfASavedCircuitInFileOrder)
{
    const json document = saved_circuit();
    // Each pair in the file gives two paths, index 0 before index 1. That makes 6 for the sources,
    // 8 for the line with its neutral, 6 for consumer A and 2 for the motor, whose numbers are
    // named and not indexed. Consumer B has no impedance paths because it is entered as a motor.
    const std::vector<std::string> expected{
        "sources.U_q[0][0]",
        "sources.U_q[0][1]",
        "sources.U_q[1][0]",
        "sources.U_q[1][1]",
        "sources.U_q[2][0]",
        "sources.U_q[2][1]",
        "line.Z_L1[0]",
        "line.Z_L1[1]",
        "line.Z_L2[0]",
        "line.Z_L2[1]",
        "line.Z_L3[0]",
        "line.Z_L3[1]",
        "line.Z_N[0]",
        "line.Z_N[1]",
        "consumer_a.impedances[0][0]",
        "consumer_a.impedances[0][1]",
        "consumer_a.impedances[1][0]",
        "consumer_a.impedances[1][1]",
        "consumer_a.impedances[2][0]",
        "consumer_a.impedances[2][1]",
        "consumer_b.motor.P_el",
        "consumer_b.motor.cos_phi",
    };
    // Equality of the lists checks the order too, and that no further number, such as the version,
    // slips in.
    EXPECT_EQ(number_paths(document), expected);
    for (const std::string &path : expected)
        EXPECT_NE(number_at(document, path), nullptr) << path;
    // These are the numbers typed in circuit_text, so the lookup hits the right element and
    // reading and writing the file kept its value.
    EXPECT_EQ(number_at(document, "consumer_a.impedances[0][0]")->get<double>(), 20);
    EXPECT_EQ(number_at(document, "line.Z_N[1]")->get<double>(), 0.2);
    EXPECT_EQ(number_at(document, "sources.U_q[1][1]")->get<double>(), -120);
    EXPECT_EQ(number_at(document, "consumer_b.motor.cos_phi")->get<double>(), 0.8);
    // Choices are numbers of the file, but no values to move.
    EXPECT_NE(number_at(document, "line.conductors"), nullptr);
    EXPECT_NE(number_at(document, "version"), nullptr);

    // On a document that is not const, number_at gives a pointer into it, so assigning through the
    // pointer changes the file in place. The sweep test below relies on this to build the file of
    // a single point.
    json changed = document;
    *number_at(changed, "line.Z_L2[0]") = 7.5;
    EXPECT_EQ(changed["line"]["Z_L2"][0].get<double>(), 7.5);
}

// A path that does not lead to a number gives nullptr, without an exception and without a guess at
// what was meant.
TEST(NumberAt, FindsNothingWhereThePathNamesNoNumber)
{
    const json document = saved_circuit();
    // The paths fail in different ways: they stop at an object, array, bool or text, run past the
    // end of an array, go on below a number, name a key that is absent, or break the notation with
    // a stray dot, blank, letter or open bracket.
    for (const char *path : {"",
                             "line",
                             "line.Z_N",
                             "line.Z_N[2]",
                             "line.ideal",
                             "consumer_a.structure",
                             "consumer_a.impedances[0]",
                             "consumer_a.impedances[0][0][0]",
                             "consumer_a.impedances[0][0].re",
                             "consumer_a..impedances",
                             "consumer_a.impedances[a]",
                             "consumer_a.impedances[-1][0]",
                             "consumer_a.impedances[0]x",
                             "consumer_a.impedances[0",
                             "[0]",
                             "consumer_a.polar[0][0]",
                             "consumer_c.impedances[0][0]",
                             ".line.Z_N[0]",
                             "line.Z_N[0].",
                             "line[0]",
                             "sources.U_q[0][ 0]"})
        EXPECT_EQ(number_at(document, path), nullptr) << path;
    // The ideal line of the start-up circuit writes no impedances.
    const json ideal = circuit_json(start_up_calculator());
    EXPECT_EQ(number_at(ideal, "line.Z_N[1]"), nullptr);
    // A path without a number is an error of the whole request, so both functions throw. This
    // differs from a value the circuit refuses, which costs only its own row of the table.
    EXPECT_THROW((void)calculator_at(ideal, "line.Z_N[1]", 1, start_up_calculator()),
                 CircuitFileError);
    EXPECT_THROW(
        (void)run_sweep(ideal, {"line.Z_N[1]", {0, 1, 3, false}}, {}, start_up_calculator()),
        CircuitFileError);
}

// The chosen quantities of one circuit file read on its own, as kallistor-calc --json
// --select reads it, each as --json writes it ("" for none).
std::vector<std::string> single_run(const json &file, const Selection &selection,
                                    std::array<std::optional<Complex>, 2> &star_points,
                                    std::string &refusal)
{
    // Goes the long way on purpose: the changed file is turned into text and read by a new
    // calculator, so nothing can carry over from one point to the next.
    const Calculator start_up = start_up_calculator();
    std::vector<std::string> cells(selection.size());
    // Both outputs are cleared first, so a refused run leaves no star points or reason from an
    // earlier call.
    star_points = {};
    refusal.clear();
    try {
        Calculator calculator = read_circuit(file.dump(), start_up);
        (void)calculator.recalculate(nullptr);
        // A point can be refused here by the solution or below by the reader of the file. Both
        // give the same short text, because the caller compares only whether there was a refusal,
        // not its wording. The cells stay empty but keep one entry per chosen quantity.
        if (calculator.solution().refused()) {
            refusal = "refused";
            return cells;
        }
        std::vector<std::optional<Real>> values;
        selected_values(calculator.circuit(), calculator.solution(), selection, values);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i])
                cells[i] = shortest_number_text(static_cast<double>(*values[i]));
        // Only a consumer in star has a star point; for one in delta the entry stays empty.
        for (const ConsumerId id : consumer_ids)
            if (calculator.circuit()[id].star)
                star_points[static_cast<std::size_t>(id)] = calculator.solution()[id].U_SP.rect();
    } catch (const CircuitFileError &) {
        refusal = "refused";
    }
    return cells;
}

// The swept number is named as the swept circuit names its branches.
TEST(RunSweep, KeepsTheStructuresThatNameTheSweptNumber)
{
    // Puts consumer B in delta and leaves consumer A out of the text, yet A is expected as a star
    // in the table.
    const json document = json::parse(write_circuit(read_circuit(
        R"({"consumer_b": {"structure": "delta", "impedances": [[100, 0], [100, 0], [100, 0]]}})",
        start_up_calculator())));
    std::string error;
    const std::optional<Selection> selection = parse_selection("I_1.abs", error);
    ASSERT_TRUE(selection) << error;
    const SweepTable table =
        run_sweep(document, {"consumer_b.impedances[1][0]", {50, 150, 3, false}}, *selection,
                  start_up_calculator());
    EXPECT_EQ(table.stars, (ConsumerStars{true, false}));
    // Index [1][0] is the real part of the second branch, which in a delta lies between conductors
    // 2 and 3. In a star the branches are named differently, as in Z_1A, so the label is right
    // only if the table keeps the structures.
    EXPECT_EQ(swept_value_label(table), "Verbraucher B: Z_23 Realteil (Ohm)");
}

TEST(RunSweep, EveryRowIsTheSingleRunOfItsValueAndTheLocusItsStarPoints)
{
    std::string error;
    const std::optional<Selection> selection = parse_selection(
        "I_N.abs,U_Z2A.abs,U_Z1A.deg,I_1A.abs,sequence.A.unbalance_percent,S_Bges.re", error);
    ASSERT_TRUE(selection) << error;
    const json document = saved_circuit();
    const Calculator start_up = start_up_calculator();
    // One plan for each kind of number: the two parts of an impedance, the neutral conductor, a
    // source and the motor. Rising linear and logarithmic ranges are both used.
    const std::vector<SweepPlan> plans{
        {"consumer_a.impedances[0][0]", {5, 400, 7, false}},
        {"consumer_a.impedances[1][1]", {-150, 150, 5, false}},
        {"line.Z_N[0]", {1e-2, 1e4, 6, true}},
        {"sources.U_q[1][1]", {-170, -100, 4, false}},
        {"consumer_b.motor.cos_phi", {0.3, 1, 4, true}},
    };
    for (const SweepPlan &plan : plans) {
        const SweepTable table = run_sweep(document, plan, *selection, start_up);
        const StarPointLocus locus = star_point_locus(table);
        ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(plan.range.points));
        // The locus keeps one entry per row for each consumer, empty where there is no star point,
        // so index r means the same point in the table and in both curves.
        ASSERT_EQ(locus.points[0].size(), table.rows.size());
        ASSERT_EQ(locus.points[1].size(), table.rows.size());
        const std::vector<double> values = sweep_values(plan.range);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const SweepRow &row = table.rows[r];
            EXPECT_EQ(row.value, values[r]);
            // Each point starts from a new copy of the document, so only the swept number differs
            // from the saved file.
            json file = document;
            *number_at(file, plan.path) = values[r];
            std::array<std::optional<Complex>, 2> star_points{};
            std::string refusal;
            const std::vector<std::string> cells =
                single_run(file, *selection, star_points, refusal);
            // Compares whether both refused, since single_run does not keep the reason.
            EXPECT_EQ(row.refusal.empty(), refusal.empty()) << plan.path << " = " << values[r];
            ASSERT_EQ(row.values.size(), cells.size());
            // Both sides are compared as the text that is written out, with an empty text standing
            // for a missing value, so a value present on one side only is found as well.
            for (std::size_t q = 0; q < cells.size(); ++q)
                EXPECT_EQ(row.values[q] ? shortest_number_text(static_cast<double>(*row.values[q]))
                                        : std::string(),
                          cells[q])
                    << plan.path << " = " << values[r] << ": " << (*selection)[q].name;
            for (std::size_t id = 0; id < 2; ++id) {
                ASSERT_EQ(locus.points[id][r].has_value(), star_points[id].has_value());
                if (star_points[id]) { // the very same computation: exactly equal
                    EXPECT_EQ(locus.points[id][r]->re, star_points[id]->re) << plan.path << r;
                    EXPECT_EQ(locus.points[id][r]->im, star_points[id]->im) << plan.path << r;
                }
            }
            // calculator_at gives that point's circuit as well.
            const Calculator at = calculator_at(document, plan.path, values[r], start_up);
            // For a refused row star_points holds nothing to compare with. The solution is read
            // here without a call to recalculate, so calculator_at has to return a circuit that is
            // already solved.
            if (row.refusal.empty()) {
                EXPECT_EQ(at.solution()[ConsumerId::A].U_SP.re, star_points[0]->re);
                EXPECT_EQ(at.solution()[ConsumerId::A].U_SP.im, star_points[0]->im);
            }
        }
    }
}

// A refused point must not end the sweep or shorten the table. Its row stays, with the reason, and
// with a cell for each quantity that holds no value.
TEST(RunSweep, RefusedPointsKeepTheirRowWithTheReasonAndNoValues)
{
    std::string error;
    const std::optional<Selection> selection = parse_selection("I_N.abs,U_Z1B.abs", error);
    ASSERT_TRUE(selection) << error;
    const json document = saved_circuit();
    const Calculator start_up = start_up_calculator();
    // Z_1A = 0 fails the plausibility check; between refused points a good one.
    const SweepTable low = run_sweep(document, {"consumer_a.impedances[0][0]", {0, 20, 3, false}},
                                     *selection, start_up);
    // The three points are 0, 10 and 20, and only the first is refused.
    ASSERT_EQ(low.rows.size(), 3U);
    EXPECT_EQ(low.rows[0].refusal, "Z_1A zu niederohmig: 0.0000 Ohm");
    EXPECT_TRUE(low.rows[1].refusal.empty());
    EXPECT_TRUE(low.rows[2].refusal.empty());
    // A cos phi above 1 is refused by its field, as typing it is.
    const SweepTable motor = run_sweep(document, {"consumer_b.motor.cos_phi", {0.5, 1.5, 3, false}},
                                       *selection, start_up);
    // The points are 0.5, 1 and 1.5: exactly 1 is still accepted, and only 1.5 is refused. The
    // reason has to name the path of the field.
    ASSERT_EQ(motor.rows.size(), 3U);
    EXPECT_TRUE(motor.rows[0].refusal.empty());
    EXPECT_TRUE(motor.rows[1].refusal.empty());
    EXPECT_NE(motor.rows[2].refusal.find("consumer_b.motor.cos_phi"), std::string::npos)
        << motor.rows[2].refusal;
    // Values and star points go together with the refusal: a row has all of them or none. Both
    // consumers are in star here, so both star points are expected in an accepted row.
    for (const SweepTable *table : {&low, &motor})
        for (const SweepRow &row : table->rows) {
            for (const auto &value : row.values)
                EXPECT_EQ(value.has_value(), row.refusal.empty());
            EXPECT_EQ(row.star_point[0].has_value(), row.refusal.empty());
            EXPECT_EQ(row.star_point[1].has_value(), row.refusal.empty());
        }
    // The rows after a refusal equal a sweep that never met one.
    const SweepTable alone = run_sweep(
        document, {"consumer_a.impedances[0][0]", {10, 20, 2, false}}, *selection, start_up);
    // The second point of 10 to 20 and the third of 0 to 20 are both 20. Equal values show that
    // the refused first point left nothing behind in the calculation.
    EXPECT_EQ(alone.rows[1].values, low.rows[2].values);
}

TEST(AppendSweepCsv, WritesThePathHeaderShortestNumbersAndEmptyCells)
{
    std::string error;
    const std::optional<Selection> selection = parse_selection("I_N.abs,U_SPA.deg", error);
    ASSERT_TRUE(selection) << error;
    SweepTable table = empty_table("line.Z_N[1]", {0.1, 0.3, 3, false}, *selection);
    // The rows are filled by hand to cover what a cell can be: a plain number, a row without
    // values because it was refused, and a single missing value beside a present one.
    table.rows.push_back({0.1, {Real{1.5}, Real{-120}}, {}, {}});
    table.rows.push_back({0.2, {std::nullopt, std::nullopt}, {}, "refused"});
    table.rows.push_back({0.30000000000000004, {Real{1} / 3, std::nullopt}, {}, {}});
    std::string out;
    append_sweep_csv(out, table);
    // The first column is headed by the path, the others by the names of the quantities. Numbers
    // have as many digits as they need to be read back unchanged, so 0.30000000000000004 is not
    // shortened to 0.3. Missing values keep their commas, which holds the columns in place, and
    // the reason of a refusal is not written.
    EXPECT_EQ(out, "line.Z_N[1],I_N.abs,U_SPA.deg\n"
                   "0.1,1.5,-120\n"
                   "0.2,,\n"
                   "0.30000000000000004,0.3333333333333333,\n");
}

} // namespace
} // namespace kallistor::test
