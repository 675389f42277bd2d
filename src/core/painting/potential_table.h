#pragma once

#include "network/node_equations.h"
#include "painting/canvas.h"

#include <array>
#include <string>

namespace kallistor {

inline constexpr int node_potential_line_count = 13;
using NodePotentialLines = std::array<std::string, node_potential_line_count>;

// Two header lines and one line per node 1 ... 11 with its potential against node 0,
// in rectangular and in polar form (V, degrees), whatever the display mode.
[[nodiscard]] NodePotentialLines node_potential_lines(const NodePotentials &potentials);

// Wipes the strip at the bottom edge of the window (y from 720) with the current pen
// and leaves the brush clear. Every recalculation does, whether or not the table is
// on show.
void wipe_table_strip(Canvas &canvas);

} // namespace kallistor
