#pragma once

#include "circuit/circuit.h"
#include "study/sweep.h"

#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// The parameter study's choices before the user makes any: what it offers to plot,
// what it starts with, and the range it proposes for a number.

// Points of a sweep unless the user asks for others.
inline constexpr int default_sweep_points = 101;

// The quantities a sweep can plot: every result's magnitude ("I_N.abs", "U_SPA.abs",
// ...), the unbalance factors and the power figures, in the order of
// quantity_names().
[[nodiscard]] std::vector<std::string> plottable_quantities();

// The quantities a study starts with: of the star-point voltages, those the report of
// `circuit` shows (a star point that wanders: opened N, three conductors); without
// any, the neutral current on four conductors, else the three conductor currents.
// Each of them has a value wherever the circuit has results.
[[nodiscard]] std::vector<std::string> default_quantities(const Circuit &circuit);

// A start for the range of a number: half to twice its value, an angle 90° either
// side, up to 1 for a power factor or an efficiency, -100 ... 100 for an imaginary
// part of zero, 0 ... 1 for another zero.
[[nodiscard]] SweepRange default_range(std::string_view path, double value);

} // namespace kallistor
