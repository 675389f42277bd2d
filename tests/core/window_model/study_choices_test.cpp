/*
 * Checks what a study is offered at first: the sweep range proposed for a number from its path and
 * its present value, the quantities that can be plotted, and those chosen for a given circuit. The
 * circuits are short JSON texts read through read_circuit, and each starting choice must also be
 * among the quantities offered.
 */
#include "window_model/study_choices.h"

#include "calculator.h"
#include "files/circuit_file.h"
#include "study/quantities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kallistor {
namespace {

TEST(StudyChoices, DefaultRangeByTheKindOfNumber)
{
    struct Case {
        const char *path;
        double value;
        double from;
        double to;
    };
    // Halving and doubling is the general rule, with limits: 0.8 would give 0.4 to 1.6, but a
    // power factor stops at 1. Angles are not wrapped, so -120 gives -210 to -30. Zero halved and
    // doubled would leave no range at all, so it gets a fixed one.
    const Case cases[] = {
        {"consumer_b.impedances[1][0]", 200, 100, 400}, // half to twice
        {"consumer_a.polar[0][1]", 30, -60, 120},       // an angle, 90° either side
        {"sources.U_q2[1]", -120, -210, -30},           // a source's angle
        {"consumer_a.motor.cos_phi", 0.8, 0.4, 1},      // a power factor
        {"consumer_b.motor.eta", 0.9, 0.45, 1},         // an efficiency
        {"consumer_a.impedances[2][1]", 0, -100, 100},  // an imaginary part of zero
        {"line.Z_N[1]", 0, -100, 100},
        {"consumer_a.impedances[2][0]", 0, 0, 1}, // another zero
        {"consumer_b.capacitances[0]", 1e-6, 5e-7, 2e-6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const SweepRange range = default_range(c.path, c.value);
        EXPECT_DOUBLE_EQ(range.from, c.from);
        EXPECT_DOUBLE_EQ(range.to, c.to);
        EXPECT_EQ(range.points, default_sweep_points);
    }
}

// Every quantity offered is one kallistor-calc can select, with the unbalance factors
// and the power figures; the study starts with quantities the circuit has values for.
TEST(StudyChoices, OfferedAndDefaultQuantities)
{
    const std::vector<std::string> offered = plottable_quantities();
    const QuantityNames &names = quantity_names();
    for (const std::string &name : offered) {
        // A result is listed without its ending: "U_SPA.abs" is looked up as "U_SPA", four
        // characters shorter. Other names must stand among the numbers as they are.
        const bool result = name.ends_with(".abs") &&
                            std::ranges::find(names.results, name.substr(0, name.size() - 4)) !=
                                names.results.end();
        const bool number = std::ranges::find(names.numbers, name) != names.numbers.end();
        EXPECT_TRUE(result || number) << name;
    }
    for (const char *name : {"U_SPA.abs", "I_N.abs", "sequence.B.load.zero_unbalance_percent",
                             "powers.A.P", "powers.line.losses"})
        EXPECT_NE(std::ranges::find(offered, name), offered.end()) << name;

    struct Case {
        const char *circuit;
        std::vector<std::string> quantities;
    };
    const Case cases[] = {
        {"{}", {"I_N.abs"}},
        {R"({"line": {"opened": ["N"]}})", {"U_SPB.abs"}},
        {R"({"line": {"conductors": 3}})", {"U_SPA.abs", "U_SPB.abs"}},
        {R"({"line": {"conductors": 3},
             "consumer_a": {"structure": "delta", "impedances": [[100, 0], [100, 0], [100, 0]]},
             "consumer_b": {"structure": "delta", "impedances": [[100, 0], [100, 0], [100, 0]]}})",
         {"I_1.abs", "I_2.abs", "I_3.abs"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.circuit);
        const Calculator calculator = read_circuit(c.circuit, start_up_calculator());
        const std::vector<std::string> chosen = default_quantities(calculator.circuit());
        // Vectors compare element by element, so the order of the chosen quantities counts too.
        EXPECT_EQ(chosen, c.quantities);
        for (const std::string &name : chosen)
            EXPECT_NE(std::ranges::find(offered, name), offered.end()) << name;
    }
}

} // namespace
} // namespace kallistor
