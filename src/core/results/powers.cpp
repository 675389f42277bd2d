#include "results/powers.h"

#include <algorithm>
#include <cmath>

namespace kallistor {

namespace {

// Relative to the largest power a figure is summed from. A product U · conj(I) carries
// some 1e-18 of its size in rounding, a sum of three of them a few times that; the
// typed values they come from have 16 digits. As with the sequence components, a part
// this far below is none.
constexpr Real power_rounding = 1e-12L;

// A power of its own, as the solution holds it (completed where it left the form out).
PowerFigure figure_of(const Solution &solution, const Phasor &power)
{
    const Phasor S = complete_phasor(solution, power);
    return power_figure(S.rect(), S.abs, S.abs);
}

// A sum of powers: its magnitude as the solution holds it, its scale the largest part.
PowerFigure total_of(const Solution &solution, const Phasor &total,
                     const std::array<PowerFigure, 3> &parts)
{
    const Phasor S = complete_phasor(solution, total);
    Real largest = 0;
    for (const PowerFigure &part : parts)
        largest = std::max(largest, part.S);
    return power_figure(S.rect(), S.abs, largest);
}

} // namespace

PowerFigure power_figure(Complex S, Real magnitude, Real scale)
{
    PowerFigure figure{S.re, S.im, magnitude, std::nullopt, PowerSense::none};
    const Real rounding = power_rounding * scale;
    if (!(magnitude > rounding))
        return figure;
    figure.cos_phi = std::fabs(S.re) <= rounding ? 0 : S.re / magnitude;
    if (S.im > rounding)
        figure.sense = PowerSense::inductive;
    else if (S.im < -rounding)
        figure.sense = PowerSense::capacitive;
    return figure;
}

std::optional<PowerFigures> power_figures(const Circuit &circuit, const Solution &solution)
{
    if (solution.refused())
        return std::nullopt;
    PowerFigures figures;
    for (const ConsumerId id : consumer_ids) {
        const ConsumerSolution &c = solution[id];
        LoadPowers &load = figures.loads[static_cast<std::size_t>(id)];
        load.star = circuit[id].star;
        const std::array<Phasor, 3> &branches = load.star ? c.S_star : c.S_delta;
        for (std::size_t k = 0; k < 3; ++k)
            load.branches[k] = figure_of(solution, branches[k]);
        load.total = total_of(solution, c.S_total, load.branches);
    }

    const std::array<const Phasor *, 3> sources{&solution.S_q1, &solution.S_q2, &solution.S_q3};
    for (std::size_t k = 0; k < 3; ++k)
        figures.sources.sources[k] = figure_of(solution, *sources[k]);
    figures.sources.total = total_of(solution, solution.S_ges, figures.sources.sources);

    const std::array<const Phasor *, 3> line{&solution.S_L1, &solution.S_L2, &solution.S_L3};
    LinePowers &powers = figures.line;
    for (std::size_t k = 0; k < 3; ++k) {
        powers.conductors[k] = figure_of(solution, *line[k]);
        powers.losses += powers.conductors[k].P;
    }
    // With three conductors S_LN is not worked out: it holds an older solution's value.
    if (!circuit.three_wire) {
        powers.N = figure_of(solution, solution.S_LN);
        powers.losses += powers.N->P;
    }
    return figures;
}

std::string_view power_sense_name(PowerSense sense)
{
    switch (sense) {
    case PowerSense::inductive:
        return "inductive";
    case PowerSense::capacitive:
        return "capacitive";
    case PowerSense::none:
        break;
    }
    return {};
}

} // namespace kallistor
