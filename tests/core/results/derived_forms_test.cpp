// The numbers-only recalculation that leaves forms to complete_phasor against the
// one that makes every form: on random circuits each quantity, as selected_values
// and complete_phasor give it, is bit for bit the one made in full.

#include "calculator.h"
#include "files/circuit_file.h"
#include "study/quantities.h"

#include "../files/random_circuits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace kallistor {
namespace {

// The same long double, NaN equal to NaN; 0 and -0 differ (a CSV cell shows the sign).
bool same_bits(Real a, Real b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

bool same_phasor(const Phasor &a, const Phasor &b)
{
    return same_bits(a.re, b.re) && same_bits(a.im, b.im) && same_bits(a.abs, b.abs) &&
           same_bits(a.deg, b.deg);
}

// Every quantity any circuit can have, each part.
Selection every_quantity()
{
    std::string list;
    const QuantityNames &names = quantity_names();
    for (const std::string &result : names.results)
        for (const char *part : {".re", ".im", ".abs", ".deg"})
            list += (list.empty() ? "" : ",") + result + part;
    for (const std::string &phasor : names.phasors)
        for (const char *part : {".re", ".im", ".abs", ".deg"})
            list += ',' + phasor + part;
    for (const std::string &number : names.numbers)
        list += ',' + number;
    std::string error;
    std::optional<Selection> selection = parse_selection(list, error);
    EXPECT_TRUE(selection) << error;
    return selection.value_or(Selection{});
}

TEST(DerivedForms, OnDemandGivesTheFullFormsBitForBit)
{
    const Calculator start_up = start_up_calculator();
    const Selection selection = every_quantity();
    test::RandomInputs inputs(2116);
    std::vector<std::optional<Real>> full_values;
    std::vector<std::optional<Real>> on_demand_values;
    int solved = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string text = inputs.circuit().dump();
        Calculator full = start_up;
        try {
            read_circuit_into(text, start_up, full);
        } catch (const CircuitFileError &) {
            continue; // a refused value: nothing to compare
        }
        Calculator on_demand = full;
        full.recalculate(nullptr);
        on_demand.recalculate(nullptr, SequenceFigures::figured, DerivedForms::on_demand);
        const Solution &made = full.solution();
        const Solution &left = on_demand.solution();
        ASSERT_EQ(made.refused(), left.refused()) << text;
        if (made.refused())
            continue;
        ++solved;

        std::vector<Phasor> shown;
        visit_shown_results(full.circuit(), made,
                            [&](std::string_view, const Phasor &value) { shown.push_back(value); });
        std::size_t k = 0;
        visit_shown_results(on_demand.circuit(), left,
                            [&](std::string_view name, const Phasor &value) {
                                ASSERT_LT(k, shown.size());
                                EXPECT_TRUE(same_phasor(complete_phasor(left, value), shown[k]))
                                    << name << " of " << text;
                                ++k;
                            });
        EXPECT_EQ(k, shown.size());

        selected_values(full.circuit(), made, selection, full_values);
        selected_values(on_demand.circuit(), left, selection, on_demand_values);
        ASSERT_EQ(full_values.size(), on_demand_values.size());
        for (std::size_t i = 0; i < full_values.size(); ++i) {
            ASSERT_EQ(full_values[i].has_value(), on_demand_values[i].has_value())
                << selection[i].name << " of " << text;
            if (full_values[i]) {
                EXPECT_TRUE(same_bits(*full_values[i], *on_demand_values[i]))
                    << selection[i].name << " of " << text;
            }
        }
    }
    // Most random circuits pass the plausibility check.
    EXPECT_GT(solved, 1500);
}

} // namespace
} // namespace kallistor
