/*
 * Derives the parameter study's starting choices from the circuit and from the text of a
 * parameter's path. The functions keep no state and do not call each other; quantities are
 * returned as names, with ".abs" appended for a magnitude.
 */
#include "window_model/study_choices.h"

#include "circuit/network_facts.h"
#include "painting/network_report.h"
#include "study/quantities.h"

namespace kallistor {

std::vector<std::string> default_quantities(const Circuit &circuit)
{
    std::vector<std::string> star_points;
    for (const ConsumerId id : consumer_ids)
        if (star_point_shown(circuit, id))
            star_points.push_back(std::string("U_SP") + facts_of(id).letter + ".abs");
    if (!star_points.empty())
        return star_points;
    if (!circuit.three_wire)
        return {"I_N.abs"};
    return {"I_1.abs", "I_2.abs", "I_3.abs"};
}

std::vector<std::string> plottable_quantities()
{
    const QuantityNames &names = quantity_names();
    std::vector<std::string> out;
    out.reserve(names.results.size() + names.numbers.size());
    for (const std::string &result : names.results)
        out.push_back(result + ".abs");
    // Of the plain numbers, only the unbalance percentages and the power figures are offered,
    // without a suffix.
    for (const std::string &number : names.numbers)
        if (number.ends_with("unbalance_percent") || number.starts_with("powers."))
            out.push_back(number);
    return out;
}

SweepRange default_range(std::string_view path, double value)
{
    SweepRange range;
    range.points = default_sweep_points;
    // The second element of a pair is an angle in polar form and for the sources, but an imaginary
    // part for impedances, so the path decides.
    const bool second = path.ends_with("[1]");
    const bool angle = second && (path.find(".polar[") != std::string_view::npos ||
                                  path.starts_with("sources.U_q"));
    if (angle) {
        // An angle of 120 gives 30 to 210.
        range.from = value - 90;
        range.to = value + 90;
    } else if (path.ends_with(".cos_phi") || path.ends_with(".eta")) {
        // Tested before zero: 0.8 gives 0.4 to 1, and 0 gives 0 to 1.
        range.from = value / 2;
        range.to = 1;
    } else if (value == 0) {
        // Halving and doubling zero would give a range without width, so it gets fixed bounds.
        const bool imaginary = second && (path.find(".impedances[") != std::string_view::npos ||
                                          path.starts_with("line.Z_"));
        range.from = imaginary ? -100 : 0;
        range.to = imaginary ? 100 : 1;
    } else {
        range.from = value / 2;
        range.to = value * 2;
    }
    return range;
}

} // namespace kallistor
