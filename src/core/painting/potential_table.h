#pragma once

#include "network/node_equations.h"
#include "painting/canvas.h"
#include "results/solution.h"

#include <string>
#include <vector>

namespace kallistor {

// The lines of the node-potential table: node_potential_line_count of them with
// potentials, fewer in their place while the solution is refused.
inline constexpr int node_potential_line_count = 13;
using NodePotentialLines = std::vector<std::string>;

// Two header lines and one line per node 1 ... 11 with its potential against node 0,
// in rectangular and in polar form (V, degrees), whatever the display mode.
[[nodiscard]] NodePotentialLines node_potential_lines(const NodePotentials &potentials);

// The table of `solution`: its node potentials, or while a consumer stands refused
// the two header lines and, per refused consumer, a line saying there are no
// potentials and why: "Keine Knotenpotentiale: Verbraucher A zurückgewiesen, Z_1A zu
// niederohmig: 0.0005 Ohm".
[[nodiscard]] NodePotentialLines potential_table_lines(const Solution &solution);

// Wipes the strip at the bottom edge of the window (y from 720) with the current pen
// and leaves the brush clear. Every recalculation does, whether or not the table is
// on show.
void wipe_table_strip(Canvas &canvas);

} // namespace kallistor
